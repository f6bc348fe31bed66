#pragma once
// TfrmZYSF_BRDBQF_SETUP0 "病人入院": the admission desk's guarantee entry. In
// mode "担保" the cashier names the guarantor, in "欠费" the approver of the
// allowed arrears, with that employee's password, the amount and the end of
// the guarantee. It registers nothing: after OK the admission form reads the
// amount, the employee number, the end date and the end time and registers
// them in the admission's transaction.
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <QList>
#include <QString>

#include "core/db/database.h"
#include "deposits/guarantee_entry_service.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace his::deposits {

class TfrmZYSF_BRDBQF_SETUP0 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRDBQF_SETUP0(Database& db, QWidget* parent = nullptr);

  // "担保" or "欠费"; called before showing.
  void SetMode(const QString& mode);
  // The moment the checks compare with; the workstation's clock unless set.
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }

  // What the caller reads after OK.
  QString amountText() const;
  int guarantorNo() const;
  QString endDateText() const;  // 'YYYYMMDD'
  QString endTimeText() const;  // 'HH:NN:SS'

  QLabel* lblName;
  QComboBox* edZWXM00;  // guarantor (first item blank)
  QLineEdit* edDBKL00;
  QLabel* lblAmount;
  QLineEdit* edDBJE00;
  QDateEdit* edEndDate;
  QTimeEdit* edEndTime;
  QPushButton* BitBtn1;  // 确定(&Q)
  QPushButton* BitBtn2;  // 取消(&C)

 public slots:
  void BitBtn1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QDateTime now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

  Database& db_;
  QString kind_ = QStringLiteral("1");
  QList<Guarantor> guarantors_;
  std::function<QDateTime()> now_;
};

}  // namespace his::deposits

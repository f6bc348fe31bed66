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
#include <optional>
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

// What the guarantee dialogs share (this one and the lists' registration
// TfrmZYSF_DanBao_ADD000). The days a guarantee (kind "1") or an allowed
// arrears runs at the most: ZY_XTDBQX / ZY_XTQFQX.
int GuaranteeDayLimit(const QString& kind);
// The end fields set to that many days after `now`.
void ShowGuaranteeEnd(QDateEdit* endDate, QTimeEdit* endTime, const QString& kind, const QDateTime& now);
// The dialog's fields as the checks take them; the typed password of the
// chosen employee (none: the name field is blank) is checked where it lives.
GuaranteeEntry ShownGuaranteeEntry(Database& db, const QString& kind, const QLabel* nameLabel,
                                   std::optional<Guarantor> chosen, const QLineEdit* password,
                                   const QLineEdit* amount, const QDateEdit* endDate, const QTimeEdit* endTime);
// Runs the checks; the first refusal is shown and its field in `dialog`
// takes the focus. True when the entry passes.
bool PassesGuaranteeChecks(QWidget* dialog, const GuaranteeEntry& entry, const QDateTime& now);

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

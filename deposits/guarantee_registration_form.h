#pragma once
// TfrmZYSF_DanBao_ADD000 "添加新的担保欠费信息": registers a guarantee ("担保")
// or an allowed arrears ("欠费") on a stay in hospital, named to a guarantor
// or approver of the kind who types his password. The guarantee and
// allowed-arrears lists open it; OK means the record was committed. After a
// guarantee the notice TfrmZYSF_PrintDanBaoTZS may be previewed.
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <functional>

#include "core/db/database.h"
#include "deposits/payment_list_service.h"
#include "printing/prepared_report.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace his {
class TInputEditBDE;
}

namespace his::deposits {

struct GuaranteeNoticeTexts {
  QString guarantor, wardName, bed, patientName, stayNo, amount;
  QDateTime at;
};
// The notice's two parts filled (qrlbXM*, qrlbMC0*, qrlbMC2*, qrlbJE0*).
printing::PreparedReport BuildGuaranteeNotice(const GuaranteeNoticeTexts& t);

class TfrmZYSF_DanBao_ADD000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_DanBao_ADD000(Database& db, QWidget* parent = nullptr);

  void SetMode(const QString& mode);
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }
  // The preview of the last notice, if one was opened.
  QWidget* noticePreview() const { return notice_; }

  QLineEdit* edICKH00;
  QPushButton* SpeedButton1;  // 读卡(&R)
  QLineEdit* edZYH000;
  QPushButton* BtnQuery;
  QLineEdit *edZYH000_1, *edMRN000, *edXM0000, *edXB0000, *edFBMC00, *edBRZHMC, *edDQBQMC, *edDQKSMC, *edCWH000;
  QTableWidget* DBGridZHMC;
  QGroupBox* gbGuarantor;
  QLabel* lblName;
  TInputEditBDE* edZWXM00;
  QLineEdit *edXKH000, *edBMMC00, *edDBKL00;
  QLabel* lblAmount;
  QLineEdit* edDBJE00;
  QLineEdit* edBEIZHU;
  QDateEdit* edEndDate;
  QTimeEdit* edEndTime;
  QPushButton* BitBtn1;  // 确定(&Q)
  QPushButton* BitBtn2;  // 取消(&C)

 public slots:
  void BtnQueryClick();
  void SpeedButton1Click();
  void edZWXM00Exit();
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDateTime now() const { return now_ ? now_() : QDateTime::currentDateTime(); }
  void showStay(const QVariantMap& row);
  void clearStay();

  Database& db_;
  QString kind_ = QStringLiteral("1");
  qint64 patientId_ = 0;
  int accountCategory_ = 2;
  int guarantorNo_ = -1;  // none chosen
  Rows stays_;
  std::function<QDateTime()> now_;
  QPointer<QWidget> notice_;
};

}  // namespace his::deposits

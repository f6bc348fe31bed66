#pragma once
// TFrmMZSF_POS "POS刷卡金额": the amount and the earlier transaction of a
// bank-terminal sale ("00"), void ("01"), refund ("02") or receipt reprint
// ("04"). The caller sets the deposit mode, the patient, the default amount
// and the type, shows the dialog modally and, after OK, reads the four
// outputs; the dialog never closes with OK while the ledger check refuses.

#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace his::insurance {

// The payment-detail picker of the deposit desk, chosen for a type and a
// patient: the ledger row picked, or nothing. Installed by the deposit desk.
using POSRowPicker = std::function<std::optional<QVariantMap>(QWidget* parent, const QString& type, qint64 patientId)>;
void SetPOSRowPicker(POSRowPicker picker);

class TFrmMZSF_POS : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmMZSF_POS(QWidget* parent = nullptr);

  void SetYJJMode(const QString& mode) { yjjMode_ = mode; }
  void SetBRID00(qint64 patientId) { patientId_ = patientId; }
  void SetDefaultAmount(const QString& amount);
  void SetTransType(const QString& type);

  // The outputs after OK.
  QString POSRequestAmount, POSRequestMIS, POSRequestPrior, POSRequestReference;

  QLabel* lbAmount;
  QLineEdit* edAmount;      // 交易金额 / 撤销金额 / 退款金额
  QLabel* lbMIS;
  QLineEdit* edMIS;         // MIS流水号
  QLabel* lbTrace;
  QLineEdit* edTrace;       // 交易流水号
  QLabel* lbDate;
  QLineEdit* edDate;        // 原交易日期
  QLabel* lbReference;
  QLineEdit* edReference;   // 系统参考号
  QPushButton* btnJYXX;     // 交易信息
  QPushButton* btok;        // 确定
  QPushButton* btcancel;    // 取消

  void btokClick();
  void btnJYXXClick();
  // Fills the dialog from a chosen ledger row, as the picker hands it back.
  void FillFromLedgerRow(const QVariantMap& row);
  QString CheckTransaction();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QLineEdit*> shownEdits() const;
  bool refuse(QLineEdit* edit, const QString& text, const QString& caption);

  QString yjjMode_;
  qint64 patientId_ = 0;
  QString defaultAmount_ = "0";
  QString type_ = "00";
};

}  // namespace his::insurance

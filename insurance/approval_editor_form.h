#pragma once
// TfrmYK_BRYBMLSPBJ "病人医保目录审批编辑": one charge line's drug or item
// approved for the stay of ApprovalPatient ("审批(&S)"), or its approval
// voided ("作废(&C)"). The list of charges that need approval creates it,
// sets the six inputs and shows it modally; the result is OK once an
// approval or a void was stored.
#include <QDialog>

#include "insurance/yb_approval_service.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace his::insurance {

// Tells why an approval's store was refused (a warning) or failed (the error
// dialog "错误"); true when it was stored. The register says it the same way.
bool TellApprovalOutcome(const ApprovalSaveOutcome& out);

class TfrmYK_BRYBMLSPBJ : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmYK_BRYBMLSPBJ(QWidget* parent = nullptr);

  // The inputs, set before the dialog is shown.
  void SetApprovalNo(const QString& v) { inputs_.no = v; }
  void SetApprovalClass(const QString& v) { inputs_.cls = v; }
  void SetApprovalDrugNo(const QString& v) { inputs_.drugNo = v; }
  void SetApprovalItemNo(const QString& v) { inputs_.itemNo = v; }
  void SetApprovalChargeAmount(const QString& v) { inputs_.chargeAmount = v; }
  void SetApprovalAdmissionDate(const QString& v) { inputs_.admissionDate = v; }
  const ApprovalInputs& Inputs() const { return inputs_; }
  // The approval as loaded when the dialog was shown, with the typed amount
  // and remark.
  ApprovalDraft Draft() const;

  void btnApproveClick();
  void btnVoidClick();

  QLabel *mmo1, *lblEntry, *Label4;
  QLineEdit *IEdtYPMC, *EditSPJE, *EdtBZ;
  QPushButton *btnApprove, *btnVoid, *btnExit;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  ApprovalInputs inputs_;
  ApprovalDraft draft_;
};

}  // namespace his::insurance

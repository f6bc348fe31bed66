#pragma once
// TfrmZYSF_FYXX00_TuiKuan "病人费用退款处理" (费用管理 → 费用退款处理 through
// the charge finder): the approval pages of a settled stay's reversed
// charges, as the re-settlement window has them, and 退款(&Q), which refunds
// the approved items of their one settlement: refund documents, the
// settlement settled anew, the cash told and the new invoice printed.
//
// The opener sets YBZYH0, the header edits and the stay (TakeFinderStay),
// then calls LoadBR with the patient and shows the form.
#include <QString>

#include "settlement/resettle_form.h"

namespace his::settlement {

class TfrmZYSF_FYXX00_TuiKuan : public TfrmZYSF_FYXX00_CXJS00 {
  Q_OBJECT
  Q_PROPERTY(QString YBZYH0 MEMBER YBZYH0)
 public:
  explicit TfrmZYSF_FYXX00_TuiKuan(QWidget* parent = nullptr);

  // Clears the approvals, reads the insured stay's insurance values and the
  // four lists; false (the form closing) when an insured stay's records are
  // incomplete.
  Q_INVOKABLE bool LoadBR(qint64 patient);
  void btnOKClick();
  void ExitClick();

  QString YBZYH0;
  // The insured stay's insurance card, insured person, category, rural flag
  // and centre name ("0" and empty for others).
  QString YBKH00 = QStringLiteral("0"), YBID00 = QStringLiteral("0"), YBLB00 = QStringLiteral("0"),
          SFXNH0 = QStringLiteral("0"), YBMC00;

 private:
  bool Insured() const;
  void TabChanged();
};

}  // namespace his::settlement

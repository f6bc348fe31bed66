#pragma once
// The default disease code of an insured stay: the code that admission,
// upload and settlement requests send when no other is chosen. Work-injury
// and maternity stays get fixed codes; a rural-cooperative maternity stay
// may ask whether the delivery was normal; a rural-cooperative stay may have
// its discharge diagnosis confirmed by the cashier in a dialog.

#include <QString>

#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"

namespace his::insurance {

struct DefaultDiseaseDecision {
  QString code;                // the answer when nothing is to be asked
  bool askDelivery = false;    // ask "是否正常分娩病人？" (Yes "O80.901", No "O82.901")
  bool askDiagnosis = false;   // show the diagnosis-code dialog (its code, or empty)
  QString oldCode, oldName;    // the stay's main discharge diagnosis for the dialog
};

DefaultDiseaseDecision DecideYBDefaultDiseaseCode(Database& db, const YBExchangeSettings& s, qint64 patientId,
                                                  qint64 stayId);

inline const QString kNormalDeliveryCode = QStringLiteral("O80.901");
inline const QString kOtherDeliveryCode = QStringLiteral("O82.901");
QString DeliveryQuestion();

}  // namespace his::insurance

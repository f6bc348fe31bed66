#pragma once
// TfrmZYSF_FYJMSQSP "已记账费用减免(按申请)": service half. The reduction
// applications made elsewhere in the hospital, listed by ward, inpatient
// number, card, application day and state; one approved (its reduction
// recorded on the stay's unsettled charges of its invoice item) or an
// approved one undone while its reduction is unsettled, each in one
// transaction of its own.
// No widgets, no session globals: the form passes the operator.
#include <QDate>
#include <QString>
#include <optional>

#include "charges/stay_reductions_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

inline const QString kAllWardsByName = QStringLiteral("所有病区");

struct ApplicationFilter {
  QString ward;        // a ward's name; blank or "所有病区": every ward
  QString stayPrefix;  // the inpatient number's beginning, as typed
  qint64 patient = 0;  // the patient of a card; 0: not a criterion
  bool byDay = false;  // the application day between from and to
  QDate from, to;
  QString state;       // "0", "1", "2"; "-1" or blank: every state
};
// The applications of VW_ZY_FYJMSQ the filter lets through.
GridRowSet ReductionApplications(Database& db, const ApplicationFilter& filter);
// The patient holding the valid card; nullopt for none.
std::optional<qint64> PatientOfCard(Database& db, const QString& card);
// What the stay's unsettled charges of the invoice item come to.
Money UnsettledInvoiceItemTotal(Database& db, qint64 stay, int invoiceItem);
// The settlement that took the charge document (0: unsettled).
qint64 DocumentSettlement(Database& db, qint64 document);

struct ApplicationRequest {
  qint64 application = 0, stay = 0, patient = 0, document = 0;
  Money reduced;  // SJJMJE as the list read it (undo)
  int operatorId = 0, operatorDept = 0;
  QString operatorName;
};
// SP_ZY_BRFYJMSP_LN and SP_ZY_FYJMCX_SQ, each committed on success and
// rolled back on a refusal. Throw DbError.
ReductionRefusal ApproveReductionApplication(Database& db, const ApplicationRequest& request);
ReductionRefusal UndoReductionApplication(Database& db, const ApplicationRequest& request);

}  // namespace his::charges

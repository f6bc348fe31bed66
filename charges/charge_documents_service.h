#pragma once
// TfrmZYSF_FYXX00_REG000's prescriptions and medical-tech documents, service
// half: the rows a prescription (with its decoctions) or a medical-tech
// document (with its whole group) puts into the item grid, the duplicate
// checks, and the prescriptions' cash flag, which follows the account
// category while a prescription stands in the grid.
#include <QString>
#include <QStringList>
#include <vector>

#include "charges/charge_entry_service.h"
#include "core/db/database.h"

namespace his::charges {

// What the form knows that shapes a document's rows.
struct DocumentRowsContext {
  QString centreCategory;          // YBZXLB; blank or "0": no insurance mapping
  bool insuranceInvoiceCode = false;  // ZY_YBFPBH "Y"
  bool orderingDoctorDefault = false; // ZY_ZXYSSFMRKDYS "Y"
  QString attendingNo, attendingName;
  int categoryId = 0;              // the account category chosen (0: cash)
  bool setsCashFlag = true;        // approved-charge entry sets none
  bool approvedFromCash = false;   // approved-charge entry: "自费" starts as the row's cash part
};

enum class AddDocumentStatus { Added, DuplicatePrescription, DuplicateDocument, NotFound, TooMany };
QString AddDocumentText(AddDocumentStatus s);  // the operator's text
QString AddDocumentCaption();

// Adds one document to the grid's rows (a blank last row is filled first).
// kind "0" prescription: its cash flag is set for the category and committed
// on its own before its rows are read; a DbError there leaves the rows as
// they were. kind "1" medical-tech document: every document of its group,
// under the number added.
AddDocumentStatus AddDocumentRows(Database& db, std::vector<ChargeRow>& rows, const QString& number,
                                  const QString& kind, const DocumentRowsContext& ctx);

// The numbers of a medical-tech document's group (itself when it has none).
QStringList MedicalDocumentGroup(Database& db, qint64 number);

// The cash flag of an uncharged prescription that reverses none: '1' for a
// charge settled at once (category 0), '0' for an account. Committed on its
// own; refused while the session holds another form's writes.
void SetPrescriptionCashFlag(Database& db, const QString& serial, bool cash);
// After a change of category: each listed prescription standing in the grid
// is flagged for the category and its rows re-priced from its lines.
void ReflagPrescriptions(Database& db, std::vector<ChargeRow>& rows, const QStringList& prescriptions, int categoryId);
// When the form closes with category 0: the flags it set go back to '0'.
void ReleaseCashPrescriptions(Database& db, const std::vector<ChargeRow>& rows, const QStringList& prescriptions,
                              int categoryId);

}  // namespace his::charges

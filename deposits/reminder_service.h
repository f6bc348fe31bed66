#pragma once
// TfrmZYSF_YJJCJ0_LIST00 "预交金催交病人列表": service half. A refresh copies
// the stays in hospital into scratch rows under a batch number of its own
// (in a transaction holding nothing else, committed at once), then lists the
// batch's stays whose account fell to its alarm limit by one of four tests.
// Only the window's own batch is ever removed. The notices' texts come from
// the schema's views, for the ids chosen.
#include <QList>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/payment_list_service.h"
#include "printing/prepared_report.h"

namespace his::deposits {

enum class ReminderTest { ActualBalance, AvailableAmount, PermittedAmount, LongTermOrders };

struct ReminderSearch {
  ReminderTest test = ReminderTest::AvailableAmount;
  QString stayNo;
  QString category;  // admission category; blank or "全部": any
  QString route;     // admission route; blank or "全部": any ("直接入院" also finds stays without one)
  int ward = -1;
  QString bed;       // prefix + bed as stored
  std::optional<Money> balanceBound;
  bool byAdmissionDate = false;
  QString from, to;  // YYYYMMDD
  bool shortFeeName = false;  // fee category 1 shows its name up to "("
  // The grid title clicked: a column of the list (A.…) and its direction;
  // empty: by ward.
  QString sortColumn;
  bool sortDescending = false;
};

// The columns of the list the grid may be sorted by, in the grid's order.
QStringList ReminderSortColumns();

// A new batch of the stays in hospital (state "2…" or "3…") the search
// narrows; the window's previous batch (0: none) goes. Committed.
qint64 FillReminderBatch(Database& db, const ReminderSearch& s, qint64 previousBatch);
// The batch's stays the test lists, by ward.
Rows LoadReminders(Database& db, qint64 batch, const ReminderSearch& s);
// The batch removed (0: nothing). Committed.
void DiscardReminderBatch(Database& db, qint64 batch);

// The patient of a row as the patient detail window is filled with (BRXM00,
// BRXB00, BRCSRQ of BM_BRXXB0); empty when there is no such patient.
QVariantMap ReminderPatient(Database& db, qint64 patientId);

// The ids as the notices take them: each in front, the list ending in "0".
QString ReminderIdList(const QList<qint64>& stayIds);

// Row colours: insured (YBZYH0 not "0") and not in arrears lime, insured in
// arrears red, not insured in arrears fuchsia, else black.
QColor ReminderRowColour(const QVariantMap& row);

// The notices of the stays: VW_ZY_CJXX01 for the long-term-orders test, else
// VW_ZY_CJXX00_FK when asked (withCharges), else VW_ZY_CJXX00.
Rows LoadReminderNotices(Database& db, const QList<qint64>& stayIds, bool longTermOrders, bool withCharges);

struct NoticePaper {
  QString width, height, orientation;  // the operator's page settings
};
// The layout TfrmZYSF_PreviewYJJCJ0_1 over the notices, dated today.
printing::PreparedReport BuildReminderNotices(const Rows& notices, const NoticePaper& paper);
// The template "病人预交金催缴单(住院).fr3" over the notices, Memo5 the ward and
// Memo6 today; empty with `missing` set when the template file is not there.
printing::PreparedReport BuildReminderTemplate(const Rows& notices, const QString& wardName, QString* missing);

}  // namespace his::deposits

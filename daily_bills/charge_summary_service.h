#pragma once
// TfrmBQ_BRFYXXCX "病人费用汇总查询": service half. Stays found by ward, bed
// and number (each bound), a stay's charges summed by invoice item and by
// day with the lines behind them, the item totals' print, and the stay's two
// marks.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/db/money.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"

namespace his::daily_bills {

struct StaySearch {
  QString ward;         // the ward's name, empty for none
  QString inpatientNo;
  QString bed;          // as typed
  QString bedPrefix;    // the ward's prefix
  bool inHospital = true, discharged = false;
  bool periodChecked = true;
  QDate from, to;
};
// FindPatients' statement: every stay column with BQMC00, KSMC00 and FBMC00,
// ordered by inpatient number.
BillListingSql StaySearchSql(const StaySearch& search);

// The charges' period: both days whole, or none.
struct ChargePeriod {
  bool checked = false;
  QDate from, to;
};
// One total of a list: an invoice item or a day.
struct ChargeTotal {
  QString key;   // FPXMID or the day CZRQ00
  QString name;  // the item's name or the day
  Money amount, selfPaid;
};
struct ChargeTotals {
  std::vector<ChargeTotal> rows;
  Money amount, selfPaid;
  QString firstDay, lastDay;  // the status bar's period
};
// ShowItemTotals' sums per invoice item, ordered by item; only lines whose
// item maps to an invoice item count.
ChargeTotals ItemTotals(Database& db, qint64 stayId, const ChargePeriod& period);
// ShowDayTotals' sums per day, and the period shown: the checked one, else
// the stay's first and last document day.
ChargeTotals DayTotals(Database& db, qint64 stayId, const ChargePeriod& period);
// The list lines of the totals, the grand total last.
QStringList ItemTotalLines(const ChargeTotals& totals);
QStringList DayTotalLines(const ChargeTotals& totals);

// The rows the two trees grow from: one per invoice item and day.
struct ItemDayAmount {
  QString itemId, itemName, itemNo, day;
  Money amount;
};
std::vector<ItemDayAmount> ItemDayAmounts(Database& db, qint64 stayId, const ChargePeriod& period, bool byDay);

// The lines behind a node: of an invoice item and/or a day (empty: any).
// `byOperator` (ZY_ZYBRFYHZCXSFXSXMLRRXX "Y") reads the documents' lines
// with who charged and who entered them, summed per item, day and persons.
BillListingSql NodeLinesSql(qint64 stayId, const ChargePeriod& period, const QString& itemId, const QString& day,
                            bool byOperator);

// The print: the item totals on TfrmZYSF_PreviewZYRQD_DL.QuickRep1.
struct ChargeSummaryHeader {
  QString name, inpatientNo, ward, bed;
};
FilledBill FillChargeSummaryPrint(const BillPrintSettings& settings, const ChargeSummaryHeader& header,
                                  const ChargeTotals& totals);

// The wards of the ward box (VW_ZY_BQMC00), by code.
QStringList ChargeSummaryWards(Database& db);
// The stay's marks as the boxes show them: 单病种 with a disease code, 传明细
// with CSLX00, 校对 unless FYHDBZ is "0"; none without the stay.
struct StayMarks {
  bool singleDisease = false, detailSent = false, checked = false;
};
std::optional<StayMarks> ReadStayMarks(Database& db, qint64 stayId);
// A mark written and committed; a failure rolls back and is thrown.
void SetStayMark(Database& db, qint64 stayId, const QString& column, const QString& value);

}  // namespace his::daily_bills

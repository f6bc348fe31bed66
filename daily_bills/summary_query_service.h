#pragma once
// TfrmZYSF_PrintZYHuiZongRQD "住院日清单汇总": service half. Lists the daily
// bills of a period by inpatient number, name, ward, bed, operator,
// department and stay situation, fills the period from a stay, and finds
// the listed stays that have charges awaiting correction. Every typed value
// is bound; lists of stays are bound, however long.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_search_input.h"
#include "printing/report_filler.h"

namespace his::daily_bills {

struct SummaryQueryInput : BillSearchInput {
  int stayState = 0;  // CbB_ZYQK: 0 所有病人, 1 在院病人, 2 出院病人
};
// The row filter over alias A: " and ..." pieces with their binds.
BillWhere BuildSummaryWhere(const SummaryQueryInput& input);

struct SummaryListing {
  QString viewName = QStringLiteral("VW_ZY_RQD000");  // VW_ZY_RQD000_MY, or VW_ZY_RQDWJZ while unbilled
  bool motherInfantShown = false;
  int motherInfant = 0;  // 0 全部, 1 母亲, 2 婴儿
  bool unbilled = false;  // 未结算费用: JZDH00 = 0
  QString order = QStringLiteral("2");  // ZY_RQDBRPXFS
};
// The list statement with its order and binds.
BillListingSql BuildSummaryListingSql(const SummaryListing& listing, const BillWhere& where);

// The period of the latest stay of an inpatient number: its admission day
// and its discharge day or, still in hospital, the server's today; none
// without a stay.
std::optional<QueryPeriod> StayPeriod(Database& db, const QString& inpatientNo);

// The stays among `stays` that have charges awaiting correction
// (VW_ZY_WGZFYMX), each once, in no particular order. The list is bound in
// pieces of at most 990 values.
std::vector<qint64> UncorrectedStays(Database& db, const std::vector<qint64>& stays);

// One entry of the invoice-item menus of "打印单项单(&N)".
struct clsFPItem {
  int fpxmid = 0;
  QString xmmc00;  // trimmed
  QString bh0000;  // the item's code, which the bill lines carry
};
// Every invoice item (BM_FPXM00) by its code.
std::vector<clsFPItem> InvoiceItemList(Database& db);

// "(未结算)" while only unsettled charges are listed, else empty.
QString GetUnbilledSuffix(bool unbilled);

}  // namespace his::daily_bills

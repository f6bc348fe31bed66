#pragma once
// TfrmZYSF_ZYBRFY_TJMX00 "病人汇总费用详细信息" and TfrmZYSF_ZYBRFY_YSDJXX
// "原始单据信息": service half. The charge lines behind a settlement (day
// by day), a charge document, an invoice item or an accounting item of a
// stay, or a caller's filter on a stay's lines; and the vouchers a charge
// document was made from.
//
// A caller narrows the lines with a condition on the lines' own columns
// carrying its values as named binds, and orders them by the line grid's
// columns; a condition holding values as text, or a query of its own, and an
// ordering by anything else are refused with a DbError.
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

struct ChargeDetailCondition {
  QString condition;    // "XMMC00 like :pattern and CZRQ00 >= :from"; empty: none
  Binds binds;          // the condition's values
  QStringList orderBy;  // line grid columns, each with an optional " desc"
};

// The columns the line grid shows and the lines may be ordered by.
const QStringList& ChargeLineColumns();

// Per day of the settlement's lines: CZRQ00, AMOUNT, in day order.
GridRowSet SettlementChargeDays(Database& db, qint64 settlement, const ChargeDetailCondition& extra);
// The settlement's lines of one day ("YYYYMMDD").
GridRowSet SettlementChargeLines(Database& db, qint64 settlement, const ChargeDetailCondition& extra, const QString& day);
GridRowSet DocumentChargeLines(Database& db, qint64 document, const ChargeDetailCondition& extra);
// The stay's lines whose items print under the invoice item of that code
// (BM_FPXM00.BH0000), with the item's name as FPXM00.
GridRowSet InvoiceItemChargeLines(Database& db, qint64 stay, const QString& code, const ChargeDetailCondition& extra);
// The same by the accounting item of the statistics (BM_PARAMS.XLH000);
// "80" ("其它") also takes the lines of every item that has no column of its
// own (AccountingItemColumn).
GridRowSet AccountingItemChargeLines(Database& db, qint64 stay, const QString& serial,
                                     const ChargeDetailCondition& extra);
// The stay's lines (with their invoice item) that the filter keeps; the
// filter is a condition as above, its ordering included.
GridRowSet FilteredChargeLines(Database& db, qint64 stay, const ChargeDetailCondition& filter);

// The column a line of an accounting item with that serial (BM_PARAMS.XLH000;
// empty: an item not set up) is counted in: "01" to "79" their own, any other
// 80 ("其它").
int AccountingItemColumn(const QString& serial);
constexpr int kOtherAccountingColumn = 80;

// VW_ZY_YSDJXX of the document.
GridRowSet SourceVouchers(Database& db, qint64 document);

}  // namespace his::charges

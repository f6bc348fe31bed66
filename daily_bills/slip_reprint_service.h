#pragma once
// TfrmZYSF_PrintJZD "补打记帐单": service half. The charge documents of a
// period that hold a registered line, found by exact matches (each bound),
// each under its own stay's header.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QDate>
#include <QString>

#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_search_input.h"

namespace his::daily_bills {

// The window has no operator field: operatorName is not read.
using ChargeDocumentInput = BillSearchInput;
// BuildWhereClause: exact matches over VW_ZY_JZDBRX A and ZY_BRFY00 C, bound.
BillWhere BuildChargeDocumentWhere(const ChargeDocumentInput& input);
// QueryDocuments' statement: one row per document (DJH000, BRID00, ZYID00,
// ZYH000, MRN000, XM0000, XB0000, CSRQ00, RYBQMC, RZKSMC, RYCWH0), ordered by
// document number.
BillListingSql ChargeDocumentsSql(const BillWhere& where);

}  // namespace his::daily_bills

#pragma once
// SP_ZY_WJFYBB: the charges not yet settled at one moment, by ward or by
// executing department, over the item columns, with last month's figures
// beside them, as a batch of BM_YYSFTJ.
//
// In as_TJRQ00, as_TJSJ00 (the moment, "YYYYMMDD" and "HH:NN:SS"),
// as_TJLB00 (0 invoice items, SFXMnn of BM_FPXM00.BH0000 nn; 1 first-level
// accounting items, nn their two-digit code; 2 second-level accounting
// items, nn the item's HSXMID), as_TJKS00 ("0" by the line's executing
// department ZXKS00, "-1" by the stay's present ward), as_YYID00 (the
// branch of that ward or department, "0" every one); out ad_ID0000,
// as_YHMSG0, as_SYSMSG.
//
// Unsettled at a moment: the receivables' closing figure (income::
// ReceivablesSelect), the lines whose document was charged up to it less
// those whose settlement was made up to it. A row per ward or department
// with any (BMBH00 its number): SFXMnn its lines under item nn, XMHJ00 all
// of them, YPHJ00 the drug lines; then BMBH00 -1 the rows' sum, -2 the same
// sum at that moment a month earlier, -3 the first less the second. The
// rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerUnsettledCharges();

}  // namespace his::schema::procedures

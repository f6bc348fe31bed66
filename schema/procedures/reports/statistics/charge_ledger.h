#pragma once
// SP_ZY_BRMXZ0_TJ0000: a stay's charge ledger day by day, as a batch of
// BM_GHKSTJ.
//
// In as_ZYH000 (an inpatient number, "0" every stay; a number several stays
// carry takes them all), as_TJBZ00 ("0" by invoice item, GHKSnn of
// BM_FPXM00.BH0000 nn; "1" by accounting item of the statistics,
// BM_PARAMS.XLH000 nn, 80 what no column of its own takes); out ad_ID0000,
// as_YHMSG0, as_SYSMSG.
//
// A row per day (GHRQ00, the line's CZRQ00) and kind (DYID00): 0 the day's
// charges, 2 its refunds (the counter-lines of a refund of settled charges,
// CXBZ00 "-" with no reversed document), 3 its corrections (counter-lines
// reversing a document, CXDJH0 set), 1 an interim settlement made that day
// (CZBZ00 "0", not cancelled) with the lines it took; XMHJ00 the row's
// lines, GHKSnn those under item nn. The first row of a day carries the
// day's deposits (paid, refunded, voided) in GHKS41 and the deposits less
// the charges up to the day's end in GHKS42; a day of deposits alone has a
// row of kind -1 for them. The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerChargeLedger();

}  // namespace his::schema::procedures

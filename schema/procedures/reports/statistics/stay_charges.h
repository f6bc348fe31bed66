#pragma once
// SP_ZY_BQBRFY_TJ0000 (by invoice item) and SP_ZY_ZYHSXM_SRTJ00 (by the
// accounting items of the statistics, BM_PARAMS): each stay's charges over
// the item columns, as a batch of BM_YYSFTJ.
//
// In as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period), as_KSMC00 (a
// ward's name, "所有病区" every ward), as_ZYH000 (an inpatient number, "0"
// every stay), as_SFYB00 (an insurance category's name, IC_YBBRLB.YBMC00 of
// the stay's fee and insurance category; "所有" every one), as_SFCY00 ("0"
// every stay, "1" those not discharged, "2" the discharged), as_SFKDBQ ("Y"
// the ward is the one that ordered the line, KDBQ00; "N" the stay's present
// ward), as_SFJZSJ and as_TSTJFS; out ad_ID0000, as_YHMSG0, as_SYSMSG.
//
// as_SFJZSJ picks the stays and lines:
//   "Y" charge time: the lines charged in the period (the line's CZRQ00 ||
//       CZSJ00, both ends included), a row for each stay they belong to;
//   "N" in-hospital time: the stays in hospital at the period's start (in
//       at or before it, not out by then), each with its lines charged up
//       to that moment, a stay without any too;
//   "M" discharge time: the stays discharged in the period with all their
//       lines, a stay without any too.
// A cancelled admission (BRZT00 "9") is no stay. By the ordering ward with a
// ward named only that ward's lines count, and only stays with some.
//
// A row (BMBH00 the stay): SFXMnn its lines under invoice item nn
// (BM_FPXM00.BH0000) or accounting item nn (BM_PARAMS.XLH000 "01" to "79";
// a line of any other accounting item, or of none, in 80 "其它"); XMHJ00 all
// its lines; YPHJ00 its drug lines (the invoice item's class); BZSM01 the
// drug share of XMHJ00 as the window shows it ("45.45%"); SFXM98 its days,
// the day rule from the admission (as_TSTJFS "0") or from the later of the
// admission and the period's first day to the earlier of the discharge,
// today and the period's last day ("1"); SFXM99 the row's ward (the ward
// named by the ordering ward, else the stay's present ward). The total row,
// BMBH00 0, sums the rows. The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerStayChargeStatistics();

}  // namespace his::schema::procedures

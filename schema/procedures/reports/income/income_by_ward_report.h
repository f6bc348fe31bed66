#pragma once
// SP_ZY_BQSRMX_RBB000 and SP_ZY_KSSRMX_RBB000: the inpatient income of a
// period cross-tabulated by ward and ordering department against items, as a
// batch of BM_GHKSTJ with its column captions in BM_GHKSTJ_KSDY00 under the
// same batch number.
//
// In as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00 (the period), as_TJLB00 ("0"
// lines by their charge time, "1" settled lines by their settlement's time),
// as_KSMC00 (by ward: a ward's name or "所有病区"; by department: an ordering
// department's name or "所有科室"), as_YBMC00 (the stays of one insurance
// category by its name, or "所有病人"), as_jzlb00 (the amount counted: "0"
// the whole HJJE00, "1" the self-paid ZFJE00, "2" the billed JZJE00, "3" the
// reduction GFJE00), as_tjlb01 (the columns: "0" invoice items, "1"
// first-level, "2" second-level accounting items), AS_YJHSXM (at the
// accounting levels, only the lines of one first-level accounting item by
// its code; "00" all), as_YYID00 (the ordering department's branch, "0"
// all); by ward also as_TXICU0. Out ad_ID0000, as_YHMSG0, as_SYSMSG. A
// malformed period, a code out of its list or a name that is no ward or
// department is refused.
//
// How income is credited. A line's ward is the ward it was ordered in (its
// KDBQ00), else the ward the stay lies in (ZY_BRXXB0.DQBQ00); under
// as_TXICU0 "N" every line goes to the stay's ward instead, so a stay's time
// in an intensive-care unit (or any ward it was ordered in on the way) shows
// under the ward it belongs to. A line's department is its ordering
// department KDKS00; a ward that ordered its own lines is that ward's own
// department ("本科室"). 0 stands for a line with none.
//
// Rows (DYID00, GHRQ00, GHKS99, GHKS81, BEIZH1 the order):
//   by ward, for each ward a caption row (DYID00 1, GHRQ00 the ward's name,
//   the ward's sums), then a row for each department that ordered lines
//   credited to the ward (DYID00 the department, 9999999990 the ward itself;
//   GHKS99 2: shown only in the plain view); then, for the summarised view
//   ("科室汇总", GHKS99 3), a caption row "科室汇总" and a row for each
//   department with its sums over all the wards; last the total row (DYID00
//   0, GHRQ00 "合计").
//   By department the same with the roles swapped: a caption row for each
//   ordering department, a row for each ward its lines were credited to
//   (9999999990 the department itself, where a ward ordered), no summary.
// GHKS81 repeats DYID00 (the summarised view's department key), DJH000 the
// row's department or ward number, BEIZH2 its caption row's key.
// GHKS01…GHKS80 the amounts of the columns the lines touch, in code order;
// with more than 80 the 80th column "其它项目" holds the rest. XMHJ00 the
// row's whole amount. The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerIncomeByWardReports();

}  // namespace his::schema::procedures

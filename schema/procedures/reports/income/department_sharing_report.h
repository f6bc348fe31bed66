#pragma once
// SP_ZY_ZYKSSRFCBB: the inpatient income of a period by accounting item for
// every ward, ordering department or doctor group it is credited to, for
// sharing income between departments or allocating bonus income, as a batch
// of BM_YYSFTJ with its column map in BM_GHKSTJ_KSDY00.
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), AS_KSBH00 (a
// department or ward number, -1 all), AS_TJLB00 ("0" lines by their charge
// time, "1" settled lines by their settlement's time), AS_BBLB00 ("0" income
// sharing, "1" bonus allocation), AS_HSLB00 ("1" first-level, "2"
// second-level accounting items), AS_CXFS00 (credited to: "0" the ward the
// patient lies in, the line's ward or else the stay's; "1" the ordering
// department KDKS00; "2" the group of the ordering doctor KDYS00, ZS_YSZYS0),
// ad_YSZID0 (one doctor group, -1 all); out AD_ID0000, AD_ID0001 (the
// column map's own batch: the map's table takes its numbers from another
// sequence than the rows', so one number could name two runs' maps),
// AS_YHMSG0/AD_YHMSG0, AS_SYSMSG/AD_SYSMSG. A malformed period or a code out of its list is
// refused.
//
// Income sharing counts each line's whole amount HJJE00. Bonus allocation
// counts what the hospital earns by the work: the drugs (invoice items of a
// drug class, BM_FPXM00.TJLB00) are left out and so are the reductions (the
// line's HJJE00 less its GFJE00).
//
// Each row, BMBH00 the key:
//   the ward, department or group credited; 0 a line credited to none (no
//   ordering department, a doctor in no group); 999999999 the total row
//   SFXM01…SFXM80   the amount of the n-th item of the column map, which
//                   lists the items the lines touch in code order
//                   (GHKSBH "1"…, GHKSMC the item's code); past the
//                   80th they share the last column (GHKSMC "*")
//   XMHJ00          the row's whole amount
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerDepartmentSharingReport();

}  // namespace his::schema::procedures

#pragma once
// SP_ZY_YSHSXMSR_BB: the inpatient income of a period by item for each
// ordering doctor, under rows of the doctors' groups, as a batch of BM_YYSFTJ
// with its column map in BM_GHKSTJ_KSDY00.
//
// In AS_KSRQ00, AS_KSSJ00, AS_JSRQ00, AS_JSSJ00 (the period), AS_JSJZ00 ("0"
// settled lines by their settlement's time, "1" lines by their charge time),
// AS_TJLB00 (0 invoice items, 1 first-level, 2 second-level accounting
// items); out AD_ID0000, AD_ID0001 (the column map's own batch), AS_YHMSG0,
// AS_SYSMSG. A malformed period or a code out of its list is refused.
//
// A line is credited to the doctor who ordered it (ZY_FYMX00.KDYS00), a line
// of no doctor to the row 0 "未指定医生"; a doctor's group is his row of
// ZS_YSZYS0. Each row:
//   BMBH00   the doctor's YGBH00; -1 a group's row; 999999999 the total row
//   BZSM01   the doctor's name, the group's name ("未分组" for the doctors of
//            no group) or "合计"
//   BZSM02   the doctor's department
//   BZSM04   "1" a doctor, "2" the total row (the doctors' order)
//   BZSM05   the group's place, four digits (its XSXH00; "9998" no group,
//            "9999" the total), shared by the group's row and its doctors
//   SFXM01…SFXM70   the amount of the n-th item of the column map, which
//            lists the items the lines touch in code order (GHKSMC the
//            invoice item's BH0000 at level 0, else the accounting item's code)
//   XMHJ00   the row's whole amount; YPHJ00 its drugs (BM_FPXM00.TJLB00)
//   SFXM98   discharged patients: the stays among the row's lines
//            discharged within the period (CYRQ00)
// A group's row and the total row sum their doctors. The rows stay in the
// caller's transaction.
//
// SP_ZY_BQHSXMSR_ZQBR00: the same inputs and outputs; the transferred stays
// (a stay whose lines of the period lie in more than one ward, each line's
// ward the one that ordered it, else the stay's), a row for each of their
// wards:
//   BMBH00   the stay ZYID00 (0 on the total row)
//   SFXM99   the ward credited; 999999999 the total row
//   BZSM01   "在区" for the ward the patient lies in now, else "转出"
//   SFXM100  the stay's days in hospital: from its admission to its
//            discharge, or to the period's last day while open, one at least
//   XMHJ00, YPHJ00, SFXM01…SFXM70   as above
// The total row sums the rows.
namespace his::schema::procedures {

void registerDoctorIncomeReport();

}  // namespace his::schema::procedures

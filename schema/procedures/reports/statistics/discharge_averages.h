#pragma once
// SP_ZY_CYBRCJFYXX: the discharges of a period (ZY_BRXXB0.CYRQ00 from
// AS_KSRQ00 to AS_JSRQ00, "YYYYMMDD", a cancelled stay never) against those
// of the same days a year earlier, into a batch of BM_YYSFTJ, a row per
// discharging department (the stay's present one, DQKS00) or, with
// AS_KSYS00 "1", per attending doctor (ZZYS00; -1 a stay without one);
// BMBH00 the key, 999999999 the total row; SFXM99 99 on every row.
//
// Narrowed by AS_KSBH00 the department and AS_YSBH00 the doctor (each "-1"
// any) and AS_YBZXLB the stay's insurance centre (YBZXLB; "-1" any).
// A stay's charges are its charge lines (ZY_FYMX00), whenever charged; a
// drug line is one of the pharmacy (SFYP00 'Y') or of an invoice item of a
// drug class. The inclusion flags, each "1" to include:
//   AS_SFBH00  the stays of the health-care scheme's fee categories (the
//              list ZY_SFBKGFBR names; "0" leaves them out);
//   AS_SFBHZJ  the lines of herbal drugs and in-house preparations (invoice
//              classes 'CY' and 'ZJ');
//   AS_SFMXB0  the stays with a chronic (special) disease settlement
//              (ZY_JZB000.TSBZBH).
//
// SFXM01/07 the discharges now/a year ago, 02/08 their charges, 03/09 their
// drugs, 05/10 charges and 06/11 drugs per discharge, 04 drugs in % of
// charges, 12 and 13 the growth of 05 over 10 and of 06 over 11 in per
// cent, 16 the rural stays' (statistics group 3) drugs outside the
// catalogue in % of their drugs, 17 the insured stays' self-paid part in %
// of their charges; 18/19 and 20/21 those shares' parts. Two decimals, a
// zero divisor giving 0; the total row's figures from its own sums.
// Out AD_ID0000, AS_YHMSG0, AS_SYSMSG; the rows stay in the caller's
// transaction.
namespace his::schema::procedures {

void registerDischargeAverages();

}  // namespace his::schema::procedures

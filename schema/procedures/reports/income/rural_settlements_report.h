#pragma once
// SP_ZY_XNHBRJSTJ: the rural cooperative scheme's settlements of a period,
// for the whole hospital and ward by ward, as a batch of BM_GHKSTJ.
//
// In AS_KSRQ00, AS_JSRQ00, AS_KSSJ00, AS_JSSJ00 (the period), AS_WSQK00 ("0"
// all, "1" trauma, "2" not); out AD_ID0000, AS_YHMSG0, AS_SYSMSG. A
// malformed period is refused.
//
// A rural settlement is one of an insurance category marked SFXNH0 '1',
// counted on its day and a cancelled one back on its cancel's (VW_ZY_JSBBXX).
// A trauma case is a stay whose discharge diagnosis, else its admission
// diagnosis, is a code of ZS_ICD900 marked SFWS00 '1'. A block a ward (the
// stay's ward; GHRQ00 its name, DYID00 its place in the wards' code order)
// and one for the whole hospital (GHRQ00 "病区合计", DYID00 0); in each a row
// per rural category that has settlements (GHKS01 its place, BEIZHU its
// name) and the total row (GHKS01 999, BEIZHU "合计"):
//   XMHJ00  the charges settled (BRZJE0)     GHKS11  the stays settled
//   GHKS12  the patients' own part (ZFJE00)  GHKS13  the scheme's fund (XNHZF0)
//   GHKS14  the charges a stay (XMHJ00 / GHKS11, to the cent)
// The rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerRuralSettlementsReport();

}  // namespace his::schema::procedures

#pragma once
// The insured patients' settlement report: four procedures that one run of
// the report executes in turn, each leaving a batch, and the classed
// report's one, each summing in the engine the settlements
// income::InsuredSettlementRows selects (reports/income/insured_settlements.h)
// from these inputs:
//
//   as_KSRQ00, as_KSSJ00, as_JSRQ00, as_JSSJ00  the period;
//   as_ZTJS00 / as_TJFS00  "1" by the insurer's discharge time, else by the
//                          settlement's;
//   as_YBZXMC / as_YBMC00  the centre's name ("0", "" or "所有医保病人" every
//                          centre); as_SFDZX0 "Y" a main centre, "异地医保"
//                          the out-of-area categories;
//   as_BRYBZX  the insured-person class ("-1" every class);
//   as_BQMC00  a ward's name ("所有病区" every ward);
//   as_YYID00  the branch of the settling operator's department ("0" all);
//   as_WSQK00  0 all, 1 with an injury registration, 2 without;
//   as_SFKCGF  "1" leaves out the fee categories ZY_SFBKGFBR lists (a
//              value that is not a list of numbers is refused, named);
//   as_HSFDBF  "1" takes the meal and agency fees off the total and cash.
// Out ad_ID0000, as_YHMSG0, as_SYSMSG. The rows stay in the caller's
// transaction.
//
// SP_ZY_YBBRJS_BB0000, a batch of BM_GHKSTJ with rows of five kinds (DYID00):
//   1 a cashier in a centre   GHKS02 the operator, BEIZHU the name, GHRQ00 the centre
//   2 a settled stay          GHKS18 the stay, GHKS01 the patient, BEIZHU
//                             the operator who settled it (the last by name
//                             of several), GHRQ00 its centre (the first by
//                             name of several); GHKS18 999999999 the total
//                             row, "合计" in GHRQ00
//   3 a ward in a centre      GHKS10 the ward, BEIZHU its name, GHRQ00
//   5 a centre                GHRQ00
//   6 a department in a centre  GHKS12, BEIZHU its name, GHRQ00
// each with the same values: GHKS30 the persons (distinct stays), GHKS11
// their days (each stay once, the day rule), GHKS88 the total, XMHJ00 the
// insured subtotal, GHKS03 cash, 04 personal account, 05 pooled fund, 06/07
// commercial account and fund, 08 billed, 09 reduced, 13 health-care fund
// payment, 14 commercial insurance, 15 commercial fund, 16 health-care fund,
// 19 civil servant, 21–24 the out-of-list and part-paid drugs and items, 25
// drugs, 26 civil affairs, 27 hospital, 28 fully self-paid, 31 serious
// illness.
//
// SP_ZY_YBBRJS_JSTJ00, a batch of BM_YYSFTJ, a row per settlement: BMBH00
// the settlement, SFXM01 the stay's ward, SFXM02 its days, SFXM(20 + n) its
// amount of invoice item FPXMID n (1…79), XMHJ00 the total, YPHJ00 the
// drugs, BMMC00 the special disease.
//
// SP_ZY_YBBRJS_DBZTJB (single diseases, DBZBM0) and SP_ZY_YBBRJS_TSBZTJB
// (special diseases, TSBZBH), batches of BM_GHKSTJ, a row per settlement of
// such a stay: GHKS01 the patient, GHKS02 the operator, GHKS10 the ward,
// DYID00 and GHKS18 the stay, BEIZHU the disease, GHRQ00 the centre,
// XMHJ00 and GHKS88 the total, GHKS03 cash, 04 account, 05 fund, 06/07
// commercial, 08 billed, 09 the insurer's cash, 11 days, 12 health-care
// fund payment, 13 outside the insurance, 14 the total less the reduction,
// 17 civil servant, 26 civil affairs, 27 hospital, 31 serious illness.
//
// SP_ZY_YBBRJS_BB0NEW (fee category 3 only; as_TJLB00 "0" all, "1"
// employees, "2" residents, "3" rural), a batch of BM_GHKSTJ, a row per
// settlement: GHKS99 the category's statistics group (income::
// StatisticsClassGroupSql, 7 out of area), BEIZHU its text, GHRQ00 the centre,
// GHKS98 1, XMHJ00 the total, GHKS03 cash, 04, 05, 06, 07, 08 billed, 09
// reduced, 13 health-care fund payment, 14 commercial insurance, 15
// commercial fund, 16 health-care fund, 95 serious illness, 96 the day
// settled, 97 the settlement, GHKS01 the stay, GHKS02 the operator, GHKS10
// the ward.
namespace his::schema::procedures {

void registerInsuredSettlementReport();

}  // namespace his::schema::procedures

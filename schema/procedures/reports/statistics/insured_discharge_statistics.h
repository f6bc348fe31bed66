#pragma once
// SP_ZY_YBCYBRJSTJ: the insured discharges of a period, settled and summed
// into a batch of BM_GHKSTJ. The settlements are income::InsuredSettlementRows
// (reports/income/insured_settlements.h) by the insurer's discharge time
// (YBCYRQ || YBCYSJ) between AS_KSRQ00 AS_KSSJ00 and AS_JSRQ00 AS_JSSJ00,
// narrowed by
//   AS_TJLB00  -1 everyone, 1 the special population (settlements of a
//              special disease), 0 the rest;
//   AS_YBZXLB  the statistics class: "-1" all, "0" employees, "2" residents,
//              "1" rural, "3" out of area, "4" railway;
//   AS_BQBM00  the stay's present ward by number ("-1" every ward);
//   AS_WSQK00  0 all, 1 with an injury registration, 2 without;
//   AS_YYID00  the branch of the settling operator's department ("0" all).
// AS_TJFS00 the view: "0" a row per present ward (GHKS01 the ward), "1" per
// stay (GHKS01 its ward, GHKS02 the stay, BEIZH1 the inpatient number,
// BEIZH2 the name, BEIZH3 the attending doctor, GHKS99 1), "2" per present
// department (GHKS01), "3" per statistics group (GHKS01 the group,
// GHRQ00 its text).
//
// Every row, over its stays' settlements:
//   GHKS11 the stays, GHKS12 their days (each stay once, by the day rule),
//   XMHJ00 the total, GHKS13 the drugs (items of a drug class), GHKS14 cash,
//   GHKS15 the deductible (YBQFJE), GHKS17 partly self-paid (YPBFZF +
//   XMBFZF), GHKS18 fully self-paid (YPWQZF + XMWQZF), GHKS19 of it drugs
//   (YPWQZF), GHKS26 partly self-paid drugs (YPBFZF), GHKS51 the pooled
//   fund, GHKS52 the personal account, GHKS54 the commercial fund (SBZFE0),
//   GHKS20 the insurer's part, their sum;
//   GHKS29 the drugs the anaesthesia department ordered (its number the
//   system parameter ZY_MZKSBH; none when unset), GHKS30 of them outside the
//   catalogue (self-paid 100 %), GHKS31 all its orders outside the catalogue;
//   GHKS63 the materials (invoice class 'CL') outside the catalogue;
//   and, by the window's footer formulas (a zero divisor gives 0, two
//   decimals): GHKS16 cash less fully and partly self-paid and the
//   deductible, GHKS21 days per stay, GHKS22 total per stay, GHKS23
//   18/total, GHKS24 drugs/total, GHKS25 19/drugs, GHKS27 (19+26)/drugs,
//   GHKS28 (18+17)/total, GHKS32 31/total, GHKS33 29/total, GHKS34
//   30/drugs, GHKS62 63/total, shares in per cent.
// GHKS01 9999 is the rows' sum, 9998 their average (each sum over the
// rows). Out AD_ID0000, AS_YHMSG0, AS_SYSMSG; the rows stay in the caller's
// transaction.
namespace his::schema::procedures {

void registerInsuredDischargeStatistics();

}  // namespace his::schema::procedures

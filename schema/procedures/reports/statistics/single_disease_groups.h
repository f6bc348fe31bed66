#pragma once
// SP_ZY_ZDDBZHZB (summary) and SP_ZY_ZDDBZMXB (detail): the settlements of a
// period (JZRQ00 || JZSJ00 between AS_KSRQ00 AS_KSSJ00 and AS_JSRQ00
// AS_JSSJ00) of single-disease stays (a registered group, ZY_BRXXB0.DBZBM0),
// as income::InsuredSettlementRows selects them (every category but
// self-pay), narrowed to the stay's present ward AS_BQBH00 and present
// department AS_KSBH00 by number ("0" every one), into a batch of BM_YYSFTJ.
//
// The groups of a settlement's stay:
//   age         at admission from the birth date: "18岁以下", "18-59岁",
//               "60岁及以上", "未知" without a birth date;
//   operation   "有手术" with a coded operation of the stay (BA_BRSSXX with
//               an operation code), else "无手术";
//   working     the patient's working status (BM_BRXXB0.BRZTQK).
// The payers, SFXM02 to SFXM13: the total, cash, personal account, pooled
// fund, hospital (YBYL05), health-care fund (BJZFE0), commercial account and
// fund, outside the catalogue (YPWQZF + XMWQZF), within it (the total less
// that), civil servant (GWYBZ0), civil affairs (YBYL01 + YBYL18).
//
// Summary: a row per ward (BZSM01), department (02), group (03, its name
// DBZMC0), centre (04), working status (05), age group (06) and operation
// group (07): SFXM01 the stays, the payers summed, XMHJ00 the total.
// Detail: a row per settlement (BMBH00): BZSM14 the centre, 15 the insured
// class, 16 the inpatient number, 17 the insurer's, 18 the card, 19 the
// name, 20 the sex, 21 the age ("NN岁"), 22 the working status, 01 the
// unit, 02 ward, 03 department, 04 bed, 05 group, 06 the first discharge
// diagnosis (else the admission one), 07 the first coded operation, 08
// admitted and 09 discharged ("YYYYMMDD HH:NN:SS"), 10 the attending doctor,
// 11 the settling operator, 12 address, 13 telephone; SFXM01 the days (the
// day rule), the payers, XMHJ00 the total.
// Out AD_ID0000, AD_YHMSG0, AD_SYSMSG; the rows stay in the caller's
// transaction.
namespace his::schema::procedures {

void registerSingleDiseaseGroups();

}  // namespace his::schema::procedures

#pragma once
// SP_ZY_JZSFMXCX: the charge lines of inpatients in a period, grouped by
// patient and receipt, as a batch of BM_YYSFTJ; and SF_SF_GETBRID, the
// patient a card belongs to.
//
// In AS_KSRQ00, AS_JSRQ00 (whole days of the documents' CZRQ00), AS_YBMC00
// (an insurance category's name, IC_YBBRLB.YBMC00 of the stay's fee and
// insurance category; "全部" every one), AS_TYDWMC (the name of the stay's
// contracted unit, BM_TYDWB0.DWMC00; empty every one), AS_BRID00 (a patient,
// 0 every one), AS_TJFS00 ("0" a group per stay, "1" per charge document),
// AS_YYID00 (the branch of the stay's present ward, "0" every one),
// AS_ZYH000 (an inpatient number, empty every one); out AD_ID0000,
// AS_YHMSG0, AS_SYSMSG.
//
// A row per line: BZSM01 "病历号\姓名\医保名称\收据号" of its group (the
// record number, name, insurance category, and the document number, or the
// inpatient number by stay), BZSM02 the line's invoice item, BZSM03 its
// charge day, BZSM04 the item's name, BZSM05 its size or strength (XMGG00), BZSM06 its
// unit, SFXM01 quantity, SFXM02 price, SFXM03 amount, SFXM04 the stay;
// ordered by BMBH00 (the stay), XMHJ00 (the document, 0 by stay) and YPHJ00
// (the line). The rows stay in the caller's transaction.
//
// SF_SF_GETBRID(card): the patient of the valid card (IC_YHXX00, ZT0000
// "1") of that number; 0 for an empty or unknown one.
namespace his::schema::procedures {

void registerChargeSummaryQuery();

}  // namespace his::schema::procedures

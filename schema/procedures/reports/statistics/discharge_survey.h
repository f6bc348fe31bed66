#pragma once
// SP_ZY_CYBRDC: the charges of the discharged-patient survey form into a
// batch of BM_YYSFTJ, a row per stay (BMBH00 the stay): XMHJ00 all its
// charge lines (ZY_FYMX00, whenever charged), SFXM01 … SFXM21 the same
// lines by the form's category of their invoice item (BM_CYDCXM; an item
// it does not list by its drug class, else the last), so the categories add
// up to the whole. A stay without a line has a row of zeros.
//
// AS_DYFS00 "0": the stay AS_ZYID00 alone. "1": every stay the survey's
// search finds with AS_MRN000, AS_ZYH000, AS_XM0000, AS_FBMC00, AS_DQBQMC,
// AS_DQKSMC (each "-1" any), AS_KSRQ00 … AS_JSRQ00 ("YYYYMMDD") as the
// admission (AS_RQFS00 "0") or the discharge day ("1"); only settled
// discharges. Out AD_ID0000; the rows stay in the caller's transaction.
namespace his::schema::procedures {

void registerDischargeSurvey();

}  // namespace his::schema::procedures

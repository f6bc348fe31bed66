#pragma once
// SP_ZY_BQ_BRLDTJ (the ordinary stays) and SP_ZY_ZY_BRLDTJ (AS_TJFS00 "0"
// every stay, "1" the temporary ones, ZY_BRXXB0.LSZYBZ '1'): the patient
// flow of a day (PSTARTRQ, PENDRQ00 empty) or a period (PSTARTRQ to
// PENDRQ00, "YYYYMMDD") into a batch of ZY_BRLDTJ00 (out AD_ID0000), read
// through vw_bq_brldtj and vw_zy_bq_brldtj.
//
// A stay lies in the ward of its transfer row (ZY_BRLDB0) from the row's
// first day until the day it left (the end of that day it is in the next
// ward), else in its present ward; a ward's department is the first
// BM_BQKS00 gives it (else the stay's own). In hospital at the end of a day
// and the days are the day rules (reports/statistics/stay_days.h); a
// cancelled stay counts nowhere. Rows: per ward (PBQKSBZ0 0) or per
// department (1), every ward of the branch PYYID00 ("0" all; the ward's
// YYID00) with its beds (BM_CWK000) even without patients, and per ward
// and its department. Figures as ZY_BRLDTJ00 says; a period's end is its
// start + admitted + in − discharged − out, its bed days the patients in
// hospital at the end of each of its days. PFLAG00 "0" done, else why not
// (a malformed day, a reversed period).
namespace his::schema::procedures {

void registerPatientFlow();

}  // namespace his::schema::procedures

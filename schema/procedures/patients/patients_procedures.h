#pragma once
// The groups of the patients subsystem's stored procedures and functions.

namespace his::schema::procedures {

void registerPatientIdentityFunctions();  // SP_SF_CHECKSFZH, SF_SF_BRZJBH, SF_ZY_BRZJBH_CHECKCHANGE
void registerAdmissionProcedures();       // SP_ZY_BRXX00_REG000, SP_ZY_BRRYDJ, SP_ZY_BRDB00_REG000
void registerPatientStayFunctions();      // SF_GET_HMDBR0, SF_ZY_ZYID00, SF_ZY_ZRZYFY
void registerFeeCategoryProcedures();     // SP_ZY_BRFB00_EDIT00, SP_ZY_ZFZQYB_EDIT00
void registerBloodInfoProcedures();       // SP_ZY_XYBRXXDJ
void registerAdmissionNumberFunctions();  // SF_ZY_GETMAXZYH
void registerBedProcedures();             // SP_BQ_BRHC00, SP_BQ_BRBC00, SP_BQ_BRTC00, SP_BQ_GETBRXX
void registerStayCorrectionProcedures();   // SP_ZY_BRZYH0_EDIT00, SP_ZY_CHANGEBRID00
void registerPatientRecordProcedures();    // SP_SF_BRXXB0_EDIT00, SP_ZY_ICK000_CHANGE
void registerAdmissionCancelProcedures();  // SF_ZY_QXRYDJ_CHECKD, SP_ZY_CANCEL_RYDJ00, SP_ZY_CANCEL_CYDJ00
void registerAdmissionRecordProcedures();  // SP_ZY_YYBRGL, SP_ZY_BRXX00_EDIT00

}  // namespace his::schema::procedures

#pragma once
// The registration function of each group of stored procedures.

namespace his::schema::procedures {

void registerSequenceProcedures();  // SP_XT_SEQ000, SP_XT_CANSEQ
void registerLookupProcedures();    // SF_ZY_YGXZZF, SF_ZY_GETTWOCS, SF_SF_TYZD00, SF_BQ_CSRQTONL, SF_ZY_GETZDJKSJ, SP_SF_PJXTSJ
void registerOperatorSettingsProcedures();  // SP_ZY_PARAMS_SETUP0
void registerLoginFunctions();      // SF_SF_GETYYID00

}  // namespace his::schema::procedures

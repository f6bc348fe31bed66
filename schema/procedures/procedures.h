#pragma once
// The registration function of each group of stored procedures.

namespace his::schema::procedures {

void registerSequenceProcedures();  // SP_XT_SEQ000, SP_XT_CANSEQ
void registerOperatorSettingsProcedures();  // SP_ZY_PARAMS_SETUP0

}  // namespace his::schema::procedures

#pragma once
// The registration function of each group of stored procedures.

namespace his::schema::procedures {

void registerSequenceProcedures();  // SP_XT_SEQ000, SP_XT_CANSEQ
void registerLoginFunctions();      // SF_SF_GETYYID00

}  // namespace his::schema::procedures

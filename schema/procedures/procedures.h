#pragma once
// The registration function of each group of stored procedures.

namespace his::schema::procedures {

void registerSequenceProcedures();  // SP_XT_SEQ000, SP_XT_CANSEQ

}  // namespace his::schema::procedures

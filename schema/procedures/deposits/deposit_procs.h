#pragma once
// The deposit account's procedures and functions: SP_ZY_BRZHXX, SP_ZY_POSLSZ,
// SP_SF_KYJE00, SF_BQ_KYJE00, SF_ZY_GETTTZY, SF_ZY_GETTTZHYE, SF_ZY_CHECKTTBR,
// SF_ZY_BRZHFYXX.

namespace his::schema::procedures {

void registerDepositProcedures();
void registerWardExtraction();  // SP_BQ_YPYZTQ_DBRYTQ

}  // namespace his::schema::procedures

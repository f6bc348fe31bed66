#pragma once
// The groups of stored procedures and functions of the charges subsystem.

namespace his::schema::procedures {

void registerChargeDocumentProcedures();  // SP_ZY_FYMX00_REG000, SP_ZY_YFCF00, SP_ZY_YJDJ00, SP_ZY_BRFY00_REG000,
                                          // SP_SF_YJJJ00_EDIT00
void registerImmediateSettlementProcedures();
void registerScheduledAdmissionProcedures();  // SP_ZY_MZZRFYCL
void registerApprovalChargesProcedures();     // SF_ZY_ZLBRSPXM
void registerReductionProcedures();  // SP_ZY_FYMX00_JM0000, SP_ZY_FYXX00_XMZJE0, SP_ZY_BRFYJMSP_LN, SP_ZY_FYJMCX_SQ,
                                     // SP_ZY_BRWJZFYJMSP, SP_ZY_BRFYJMSP, SP_ZY_FYJMCX_REG000
void registerPrescriptionProcedures();  // SP_BQ_ZYCF00, SP_ZY_LSCFTFSQ, SP_ZY_DMQFJZ  // SP_ZY_JFJZB0_REG000, SP_ZY_JZMX00_REG000

}  // namespace his::schema::procedures

#pragma once
// The groups of stored procedures and functions of the charges subsystem.

namespace his::schema::procedures {

void registerChargeDocumentProcedures();  // SP_ZY_FYMX00_REG000, SP_ZY_YFCF00, SP_ZY_YJDJ00, SP_ZY_BRFY00_REG000,
                                          // SP_SF_YJJJ00_EDIT00
void registerImmediateSettlementProcedures();  // SP_ZY_JFJZB0_REG000, SP_ZY_JZMX00_REG000

}  // namespace his::schema::procedures

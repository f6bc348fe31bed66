#pragma once
// The stored functions behind the daily bill's balance lines and notes, and
// the procedure behind the settlement bill's invoice items.

namespace his::schema::procedures {

// Registers SF_ZY_GET_QDYJJE, SF_ZY_GET_QDZHYE, SF_ZY_GET_QDZFY, SF_ZY_DBZBRJYXZ, the bill
// notes SF_ZY_RQDXX0, SF_ZY_QDFJXX, SF_ZY_GetQDFPXX, and SF_SF_QDYJE0, SF_SF_QDFYLJ.
void registerDailyBillFunctions();
// Registers SP_ZY_QDFPMX, the invoice items of a settlement bill.
void registerSettlementBillProcedures();

}  // namespace his::schema::procedures

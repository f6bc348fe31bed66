#pragma once
// The stored functions behind the daily bill's balance lines.

namespace his::schema::procedures {

// Registers SF_ZY_GET_QDYJJE, SF_ZY_GET_QDZHYE, SF_ZY_GET_QDZFY and SF_ZY_DBZBRJYXZ.
void registerDailyBillFunctions();

}  // namespace his::schema::procedures

#pragma once
// The demo's integrated reports (part of seedDemo): the deposit payments of a
// period (dates, a cashier look-up and a required name) and the in-hospital
// census of a day (its pre-processing procedure fills a batch the report
// reads), both granted to the cashiers' group; and a report switched off.
#include "core/db/database.h"

namespace his::schema {

void seedIntegratedReportsDemo(Database& db);
// The demo's spreadsheet report kept in the database (XT_BBMC00), bound to
// the program's system, and the designer's module for the administrators.
void seedDatabaseReportsDemo(Database& db);

}  // namespace his::schema

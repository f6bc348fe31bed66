#pragma once
// TfrmZYSF_SetupPrinters "打印机设置": service half. The operator's four
// printer roles (other documents, invoices, insurance, wristbands), stored as
// operator settings in XT_YHCS00, and the frame in which a print routine
// makes a role's printer the program's current printer for one print.
// No widgets: the caller passes the database and the operator.

#include <QString>
#include <functional>

#include "core/db/database.h"

namespace his::printing {

struct PrinterRoles {
  QString other;      // SF_QTPrinterM, "其它票据打印机"
  QString invoice;    // SF_FPPrinterM, "发票打印机"
  QString insurance;  // SF_YBPrinterM, "医保打印机"
  QString wristband;  // SF_WDPrinterM, "腕带打印机"
};

// The roles this session prints with.
PrinterRoles SessionPrinterRoles();
void SetSessionPrinterRoles(const PrinterRoles& roles);

// Replaces the operator's printer rows: the other-documents row always, the
// other three only for a role whose trimmed name is not empty. Runs inside
// the caller's transaction (delete and inserts stand or fall together).
// Throws DbError.
void SavePrinterRows(Database& db, int operatorId, const PrinterRoles& roles);

// The frame of every print on a role's printer: the role's printer becomes
// the current printer, the print runs, and DefaultPrinterName is put back
// (the printer current before, when there was no default printer at start),
// also when the print throws (the exception then reaches the caller).
void PrintWithRolePrinter(const QString& rolePrinter, const std::function<void()>& print);

}  // namespace his::printing

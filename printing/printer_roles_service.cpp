/*
 * Moves the four printer roles between the session's state and the operator's stored rows, and
 * runs a print with a role's printer made current for its duration. Two roles live in Session()
 * and two in Params(); callers see them as one PrinterRoles value.
 */
#include "printing/printer_roles_service.h"

#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"

namespace his::printing {

PrinterRoles SessionPrinterRoles() {
  // Filled by position: the order must match the fields of PrinterRoles, or roles swap printers
  // without a compile error.
  return {Session().OtherPrinter, Session().InvoicePrinter, Params().YBPrinter, Params().WristbandPrinter};
}

void SetSessionPrinterRoles(const PrinterRoles& roles) {
  Session().InvoicePrinter = roles.invoice;
  Session().OtherPrinter = roles.other;
  Params().YBPrinter = roles.insurance;
  Params().WristbandPrinter = roles.wristband;
}

void SavePrinterRows(Database& db, int operatorId, const PrinterRoles& roles) {
  // All four names are deleted first, so a role that is now blank loses its old row instead of
  // keeping the former printer.
  db.exec(QStringLiteral("delete from XT_YHCS00 where YGBH00 = :lvYGBH00 and NAME00 in "
                         "('SF_YBPrinterM','SF_FPPrinterM','SF_QTPrinterM','SF_WDPrinterM')"),
          {{QStringLiteral(":lvYGBH00"), operatorId}});
  struct Row {
    const char* name;
    const char* note;
    // Refers to the caller's string without copying it, which holds because the rows are used only
    // within this call.
    const QString& value;
    bool always;
  };
  const Row rows[] = {{"SF_QTPrinterM", "其它票据打印机", roles.other, true},
                      {"SF_FPPrinterM", "发票打印机", roles.invoice, false},
                      {"SF_YBPrinterM", "医保打印机", roles.insurance, false},
                      {"SF_WDPrinterM", "腕带打印机", roles.wristband, false}};
  for (const Row& r : rows) {
    if (!r.always && r.value.trimmed().isEmpty()) continue;
    db.exec(QStringLiteral("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) "
                           "values (:lvYGBH00, :lvNAME00, :lvVALUE0, :lvBZ0000)"),
            {{QStringLiteral(":lvYGBH00"), operatorId},
             {QStringLiteral(":lvNAME00"), QString::fromLatin1(r.name)},
             {QStringLiteral(":lvVALUE0"), r.value},
             {QStringLiteral(":lvBZ0000"), QString::fromUtf8(r.note)}});
  }
}

void PrintWithRolePrinter(const QString& rolePrinter, const std::function<void()>& print) {
  // Must be declared before the switch below: it notes the current printer while that is still the
  // old one, and its destructor puts a printer back on return and on exception alike.
  struct Restore {
    QString before = CurrentPrinterName();
    ~Restore() {
      // Without a default printer at start there is none to go back to: the
      // role's printer must not stay current for the next papers.
      if (Session().DefaultPrinterName.trimmed().isEmpty())
        RestoreCurrentPrinter(before);
      else
        SetDefaultPrinter(Session().DefaultPrinterName);
    }
  } restore;
  SetDefaultPrinter(rolePrinter);
  print();
}

}  // namespace his::printing

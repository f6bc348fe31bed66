// SP_ZY_FPPAGE_SETUP0: the size of the pre-printed invoice paper, in
// millimetres, kept as the system parameters ZY_FPWidth and ZY_FPHeigh that
// every workstation reads at log-in. The caller ends the transaction.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

// Checks both paper sizes before storing either, so a bad height cannot leave a new width behind.
// Each size is then saved under its own name in XT_XTCS00, by updating the row if there is one and
// inserting it otherwise.
void storeParameter(Database& db, const QString& name, const QString& value, const QString& note) {
  const int rows = db.scalar(QStringLiteral("select count(*) from XT_XTCS00 where NAME00 = :lvNAME00"),
                             {{QStringLiteral(":lvNAME00"), name}})
                       .toInt();
  if (rows > 0) {
    // Only the value changes here; the note passed in is used for a new row alone, so an existing
    // description survives.
    db.exec(QStringLiteral("update XT_XTCS00 set VALUE0 = :lvVALUE0 where NAME00 = :lvNAME00"),
            {{QStringLiteral(":lvVALUE0"), value}, {QStringLiteral(":lvNAME00"), name}});
  } else {
    db.exec(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SM0000) values (:lvNAME00, :lvVALUE0, :lvSM0000)"),
            {{QStringLiteral(":lvNAME00"), name}, {QStringLiteral(":lvVALUE0"), value}, {QStringLiteral(":lvSM0000"), note}});
  }
}

void invoicePaperSetup(ProcCall& c) {
  bool okW = false, okH = false;
  const double width = c.text("AS_PWIDTH").toDouble(&okW);
  const double height = c.text("AS_PHEIGH").toDouble(&okH);
  // The flags catch text that is not a number, the comparisons zero and negative sizes: "210.5"
  // passes, while "21cm" and "0" are refused.
  if (!okW || !okH || width <= 0 || height <= 0) {
    c.fail(QStringLiteral("发票纸张的宽度和高度必须是大于零的数值!"),
           QStringLiteral("SP_ZY_FPPAGE_SETUP0: AS_PWIDTH = %1, AS_PHEIGH = %2").arg(c.rawText("AS_PWIDTH"), c.rawText("AS_PHEIGH")));
    return;
  }
  // The parameter keeps the caller's text; the parsed numbers serve only the check.
  storeParameter(c.db(), QStringLiteral("ZY_FPWidth"), c.text("AS_PWIDTH"), QStringLiteral("发票纸宽"));
  storeParameter(c.db(), QStringLiteral("ZY_FPHeigh"), c.text("AS_PHEIGH"), QStringLiteral("发票纸高"));
}

}  // namespace

void registerInvoicePaperProcedures() {
  procs::registerProcedure({"SP_ZY_FPPAGE_SETUP0", invoicePaperSetup, false, false});
}

}  // namespace his::schema::procedures

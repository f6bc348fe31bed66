/*
 * Checks paper width and height as typed text and hands them unconverted to a stored procedure;
 * recording does not repeat the check, so callers have to run it first.
 */
#include "printing/invoice_paper_service.h"

#include "core/db/stored_proc.h"

namespace his::printing {

PaperRefusal CheckInvoicePaper(const QString& widthText, const QString& heightText) {
  if (widthText.trimmed().isEmpty()) return PaperRefusal::WidthBlank;
  if (heightText.trimmed().isEmpty()) return PaperRefusal::HeightBlank;
  bool okW = false, okH = false;
  widthText.trimmed().toDouble(&okW);
  heightText.trimmed().toDouble(&okH);
  // Both texts are parsed before deciding: "210" with "abc" gives NotNumber.
  return okW && okH ? PaperRefusal::None : PaperRefusal::NotNumber;
}

PaperSaveResult RecordInvoicePaper(Database& db, const QString& widthText, const QString& heightText) {
  StoredProc sp(db, QStringLiteral("SP_ZY_FPPAGE_SETUP0"));
  sp.set(QStringLiteral("AS_PHEIGH"), heightText);
  sp.set(QStringLiteral("AS_PWIDTH"), widthText);
  sp.exec();
  return {sp.userMessage(), sp.systemMessage()};
}

}  // namespace his::printing

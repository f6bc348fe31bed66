/*
 * Supplies the named papers of the setup dialog and hands the operator's choice to a stored
 * procedure, which does the checking and the storing.
 */
#include "printing/page_setup_service.h"

#include <QStringList>

#include "core/db/stored_proc.h"

namespace his::printing {

QStringList PaperChoices() {
  return {QString::fromUtf8(kCustomPaper), QStringLiteral("A4"), QStringLiteral("B4"), QString::fromUtf8(kDefaultPaper)};
}

// Compares the exact list text. The custom paper and any unknown text both give nullopt, which the
// dialog takes as free entry.
std::optional<PaperSize> PaperOfChoice(const QString& choice) {
  // A4 and B4 as the hospital's report paper is cut, not the ISO sizes.
  if (choice == QLatin1String("A4")) return PaperSize{"210", "290.7"};
  if (choice == QLatin1String("B4")) return PaperSize{"250.7", "360.4"};
  if (choice == QString::fromUtf8(kDefaultPaper)) return PaperSize{"210", "270"};
  return std::nullopt;
}

// Passes width and height on as typed, without parsing them. The procedure's refusal comes back as
// message texts rather than as an exception, so the caller must test ok() before it commits.
PaperSaveResult SavePaperSetting(Database& db, const PaperSetting& setting) {
  StoredProc sp(db, "SP_SF_PAGE00_SETUP0");
  sp.set("AD_YGBH00", setting.operatorId)
      .set("AS_PDIREC", setting.landscape ? QStringLiteral("1") : QStringLiteral("0"))
      .set("AS_PHEIGH", setting.height)
      .set("AS_PWIDTH", setting.width);
  sp.exec();
  return {sp.userMessage(), sp.systemMessage()};
}

}  // namespace his::printing

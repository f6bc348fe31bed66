#pragma once
// TfrmZYSF_PageSetup "报表纸张设置": service half. The paper sizes the dialog
// offers, and the operator's report paper stored through SP_SF_PAGE00_SETUP0
// (rows of XT_YHCS00 the login reads as SF_USER_PageWidth, SF_USER_PageHeigh
// and SF_USER_PageDirect). No widgets, no session globals; the caller's
// transaction guard commits.
#include <QString>
#include <optional>

#include "core/db/database.h"

namespace his::printing {

// The choices of the paper list, in order.
inline const char* const kCustomPaper = "自定义纸张";
inline const char* const kDefaultPaper = "默认纸张大小";
QStringList PaperChoices();

// Width and length (millimetres, as the edits show them) of a named paper;
// nothing for the custom paper.
struct PaperSize {
  QString width, height;
};
std::optional<PaperSize> PaperOfChoice(const QString& choice);

struct PaperSetting {
  qint64 operatorId = 0;
  bool landscape = false;
  QString width, height;  // as typed
};
struct PaperSaveResult {
  QString userMessage, systemMessage;  // both empty on success
  bool ok() const { return userMessage.isEmpty(); }
};

// Stores the operator's paper. A width or length that is no positive number
// is refused with the procedure's message and nothing is written. Throws
// DbError.
PaperSaveResult SavePaperSetting(Database& db, const PaperSetting& setting);

}  // namespace his::printing

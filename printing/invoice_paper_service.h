#pragma once
// TfrmMZSF_FPPageSetup "套打纸张设置": service half. The size of the
// pre-printed invoice paper (ZY_FPWidth, ZY_FPHeigh, millimetres), checked and
// recorded through SP_ZY_FPPAGE_SETUP0 inside the caller's transaction.

#include <QString>

#include "core/db/database.h"

namespace his::printing {

enum class PaperRefusal { None, WidthBlank, HeightBlank, NotNumber };

// The checks made before anything is stored.
PaperRefusal CheckInvoicePaper(const QString& widthText, const QString& heightText);

struct PaperSaveResult {
  QString userMessage;  // AS_YHMSG0; empty: recorded
  QString systemMessage;
  bool ok() const { return userMessage.isEmpty(); }
};

// Calls SP_ZY_FPPAGE_SETUP0 with the texts as typed. Throws DbError.
PaperSaveResult RecordInvoicePaper(Database& db, const QString& widthText, const QString& heightText);

}  // namespace his::printing

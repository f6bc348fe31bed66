#pragma once
// The receipt stock: ranges of pre-numbered paper (BM_PJLYQK) that the
// receipt keeper issues to a cashier, one range in use per kind and holder,
// and the papers printed from them (ZY_PJSYQK).
//
// Every procedure that prints on numbered paper (deposit, refund, settlement,
// hand-in slip, void) takes its number through DrawPaper, inside its caller's
// transaction; it moves the range on as a digit text of the same width, never
// through a floating-point number. That is what keeps the paper sequence whole: a rollback of the
// caller gives the serial back, and a second workstation drawing from the same
// range waits for the first one's transaction and then takes the next number.
// Paper ids (PJH000) come from a sequence and may skip; serials never do. A
// drawn paper counts as printed (SFDY00 'Y') only once the print marks it.
//
// The functions SF_SF_GETPJH (kind, holder) and SF_ZY_GETPJXH (holder, kind)
// give the current number of the holder's range in use, "0" when there is none.
#include <QString>
#include <optional>

#include "core/db/database.h"

namespace his::schema::procedures {

// What the caller asks for: a paper of one kind from the holder's range in
// use, with the serial the form showed. An empty serial takes whatever number
// is current (the caller showed none, as the void of the current number).
struct PaperDraw {
  int kind = 0;         // PJLXBM in the stock, PLBH00 of the paper
  qint64 holder = 0;    // the cashier, PJSYR0; also the paper's CZY000
  QString serial;       // the number the form showed
  // False when the hospital does not take numbers from the stock (ZY_PJHSC0
  // not "1"): the paper is recorded with the serial as given and no range is
  // touched.
  bool fromStock = true;
  // A serial voided ahead (SF_ZFFPXH) is recorded as a voided paper when the
  // draw reaches it, and the draw takes the next one. The void of the
  // current serial takes it as it is.
  bool passOverVoided = true;
};

// The name (XM0000) of the paper of a voided serial: no patient's, the
// void's own mark.
inline constexpr const char* kVoidMarker = "票据作废";

// The outcome: either a refusal (nothing written) or the new paper row, to
// which the caller adds its amounts and patient.
struct DrawnPaper {
  QString refusal;      // the operator's message; empty on success
  qint64 paperId = 0;   // PJH000 of the new ZY_PJSYQK row
  QString serial;       // its PJXH00
  bool ok() const { return refusal.isEmpty(); }
};

// Whether the hospital takes paper numbers from the stock (the system
// parameter ZY_PJHSC0 "1").
bool TakesPapersFromStock(Database& db);

// Draws one paper; see above. Database errors reach the caller as DbError;
// a refusal leaves no row of its own behind.
DrawnPaper DrawPaper(Database& db, const PaperDraw& draw);

// Prepares the statements of a draw on the connection ahead of its first
// draw (a desk that draws opens with it); writes nothing.
void PrepareDrawStatements(Database& db);
// A printed paper taken back for `fresh` (its replacement): voided,
// pointing at the new one, and stamped with the day, time and operator of
// the taking back, which the take-back reports go by. `withParts` takes the
// papers printed as its parts (FZPJH0) along.
void TakeBackPaper(Database& db, qint64 paper, qint64 fresh, qint64 oper, bool withParts = false);
// Only the stamps, for a paper voided without a replacement (the invoice of a
// cancelled settlement).
void StampPaperTakenBack(Database& db, qint64 paper, qint64 oper, bool withParts = false);
// Compares two digit texts as whole numbers, leading zeros aside: <0, 0, >0.
int CompareSerials(const QString& a, const QString& b);

// The kind's name from the receipt kinds, or "票据类型" and its code.
QString ReceiptKindName(Database& db, int kind);

// Registers SF_SF_GETPJH and SF_ZY_GETPJXH.
void registerReceiptStockFunctions();

}  // namespace his::schema::procedures

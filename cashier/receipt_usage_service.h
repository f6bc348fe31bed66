#pragma once
// TfrmZYSF_ZYPJSYHXQK "住院收费票据使用核销情况": service half. Over one run of
// serials of a receipt kind, the papers used (count and amount) and the
// papers voided (count and serials) for the monthly write-off return, and
// the return's paper as the two parameters set it.
// No widgets and no session globals. Database errors reach the caller as
// DbError.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"

namespace his::cashier {

// A printed serial split into its prefix and the number its trailing digits
// make ("A0012" gives "A" and 12); nullopt when it does not end in digits.
struct PaperSerial {
  QString prefix;
  qint64 number = 0;
};
std::optional<PaperSerial> SplitPaperSerial(const QString& serial);

// The ASCII letters of a serial, in order (A1B2 gives AB).
QString SerialLetters(const QString& serial);

struct ReceiptUsage {
  QString refusal;
  bool focusLast = false;  // the refusal concerns the last serial
  QString usedCount = QStringLiteral("0"), usedAmount = QStringLiteral("0");
  int voidedCount = 0;
  QStringList voided;
};
// The serials must both be given, carry the same letters and be of one
// length; the papers are those of the kind whose trimmed serial lies between
// them and is as long.
ReceiptUsage CountReceiptUsage(Database& db, int kind, const QString& first, const QString& last);

// The return's paper in millimetres: ZY_PJHXTOPLEFT "left,right" and
// ZY_PJHXWIDTHHEIGH "width,length", each value read whole.
struct ReturnPaper {
  double left = 10, right = 10, width = 194, height = 106.1;
  QString error;  // "参数设置错误，请与管理员联系!" when a row could not be read
};
ReturnPaper ReadReturnPaper(Database& db);

}  // namespace his::cashier

/*
 * Counts the used and voided papers within a run of serials and reads the paper size for the
 * return. CountReceiptUsage checks the two ends as text, then runs two queries with the same
 * condition and binds, differing in the PJZT00 they ask for. SplitPaperSerial plays no part in
 * that count, which never turns serials into numbers.
 */
#include "cashier/receipt_usage_service.h"

#include <QSqlQuery>

#include "core/db/money.h"

namespace his::cashier {

std::optional<PaperSerial> SplitPaperSerial(const QString& serial) {
  const QString s = serial.trimmed();
  qsizetype i = s.size();
  while (i > 0 && s.at(i - 1) >= QLatin1Char('0') && s.at(i - 1) <= QLatin1Char('9')) --i;
  // Eighteen digits always fit a qint64 while nineteen may not, so a longer run of digits is
  // turned down just like a serial without any.
  if (i == s.size() || s.size() - i > 18) return std::nullopt;
  return PaperSerial{s.left(i), s.mid(i).toLongLong()};
}

QString SerialLetters(const QString& serial) {
  QString out;
  for (QChar c : serial)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

ReceiptUsage CountReceiptUsage(Database& db, int kind, const QString& first, const QString& last) {
  ReceiptUsage out;
  const QString a = first.trimmed(), b = last.trimmed();
  if (a.isEmpty() || b.isEmpty()) {
    out.refusal = QStringLiteral("请输入票据起讫号!");
    // With both ends blank the focus belongs on the first; only a given first serial moves it to
    // the last.
    out.focusLast = !a.isEmpty();
    return out;
  }
  if (SerialLetters(a) != SerialLetters(b)) {
    out.refusal = QStringLiteral("输入号码前缀不同,不在一个号码段不能统计!");
    return out;
  }
  // Text order agrees with number order only at equal length: "99" sorts after "100". The length
  // condition in the query is needed as well, since "00150" sorts between "0010" and "0020".
  if (a.size() != b.size()) {
    out.refusal = QStringLiteral("输入号码长度不同,不在一个号码段不能统计!");
    return out;
  }
  const Binds binds{{":k", kind}, {":f", a}, {":l", b}, {":n", int(a.size())}};
  // Serials are kept without blanks around them: compared as they stand,
  // the serial's index finds the run.
  const QString range = QStringLiteral(" and PLBH00 = :k and PJXH00 >= :f and PJXH00 <= :l and length(PJXH00) = :n");
  QSqlQuery used = db.select(
      QStringLiteral("select count(*), sum(PJJE00) from VW_ZY_PJHXCX where PJZT00 = '0'") + range, binds);
  // With no used papers the sum is null, so both texts keep their "0".
  if (used.next() && used.value(0).toInt() > 0) {
    out.usedCount = QString::number(used.value(0).toInt());
    out.usedAmount = Money::fromVariant(used.value(1)).toString(2);
  }
  used.finish();
  QSqlQuery voided = db.select(
      QStringLiteral("select PJXH00 from VW_ZY_PJHXCX where PJZT00 = '1'") + range + QStringLiteral(" order by PJXH00"),
      binds);
  while (voided.next()) out.voided << voided.value(0).toString().trimmed();
  out.voidedCount = int(out.voided.size());
  return out;
}

ReturnPaper ReadReturnPaper(Database& db) {
  ReturnPaper p;
  // Each value is the whole text on its side of the comma: 106.1 is 106.1.
  const auto pair = [&](const char* name, double* x, double* y) {
    const QVariant v =
        db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = :n"), {{":n", QString::fromLatin1(name)}});
    // A parameter that is not set is no error: the defaults of ReturnPaper stand.
    if (v.isNull()) return true;
    const QStringList parts = v.toString().split(QLatin1Char(','));
    if (parts.size() != 2) return false;
    bool okX = false, okY = false;
    // Both halves are parsed before either is stored, so a bad value never leaves a pair half
    // changed.
    const double a = parts[0].trimmed().toDouble(&okX), b = parts[1].trimmed().toDouble(&okY);
    if (!okX || !okY) return false;
    *x = a;
    *y = b;
    return true;
  };
  // The first bad pair stops the reading; width and height then keep 194 and 106.1.
  if (!pair("ZY_PJHXTOPLEFT", &p.left, &p.right) || !pair("ZY_PJHXWIDTHHEIGH", &p.width, &p.height))
    p.error = QStringLiteral("参数设置错误，请与管理员联系!");
  return p;
}

}  // namespace his::cashier

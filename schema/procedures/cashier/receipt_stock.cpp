#include "schema/procedures/cashier/receipt_stock.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"

namespace his::schema::procedures {

namespace {

bool isDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

QString withoutLeadingZeros(const QString& s) {
  int i = 0;
  while (i < s.size() - 1 && s[i] == '0') ++i;
  return s.mid(i);
}

struct InUseRange {
  qint64 id = 0;
  QString stored;   // PJDQH0 exactly as stored: the compare-and-set matches on it
  QString current;  // the same, trimmed
  QString last;
};

std::optional<InUseRange> readInUseRange(Database& db, int kind, qint64 holder) {
  QSqlQuery q = db.select(
      "select PJLYID, PJDQH0, PJZZH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y'",
      {{":k", kind}, {":h", holder}});
  if (!q.next()) return std::nullopt;
  InUseRange r;
  r.id = q.value(0).toLongLong();
  r.stored = q.value(1).toString();
  r.current = r.stored.trimmed();
  r.last = q.value(2).toString().trimmed();
  q.finish();
  return r;
}

QString currentNumberText(Database& db, const QVariantList& args, int kindAt, int holderAt) {
  const auto number = [&](int i) { return args.value(i).toString().trimmed().toLongLong(); };
  const QVariant v = db.scalar(
      "select PJDQH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y'",
      {{":k", number(kindAt)}, {":h", number(holderAt)}});
  return v.isNull() ? QStringLiteral("0") : v.toString();
}

qint64 insertPaper(Database& db, const PaperDraw& d, const QString& serial) {
  const qint64 id = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, DYSJ00, JKDID0, SFDY00, PJZT00) "
          "values (:id, :k, (select PLMC00 from BM_PJLXB0 where PLBH00 = :kn), :xh, :h, "
          "(select XM0000 from BM_YGBM00 where YGBH00 = :hn), SERVER_DATE(), SERVER_TIME(), 0, 'Y', '0')",
          {{":id", id}, {":k", d.kind}, {":kn", d.kind}, {":xh", serial}, {":h", d.holder}, {":hn", d.holder}});
  return id;
}

// Why the range cannot give `wanted` (empty: whatever is current); empty when it can.
QString refusalFor(Database& db, const PaperDraw& d, const std::optional<InUseRange>& r, const QString& wanted) {
  if (!r) return QString("没有在用的%1,请先领用票据!").arg(ReceiptKindName(db, d.kind));
  if (!isDigits(r->current) || !isDigits(r->last))
    return QString("%1的当前票据号[%2]或终止号[%3]不是数字,请检查票据领用情况!")
        .arg(ReceiptKindName(db, d.kind), r->current, r->last);
  if (CompareSerials(r->current, r->last) > 0)
    return QString("%1已用完(终止号%2),请领用新票据!").arg(ReceiptKindName(db, d.kind), r->last);
  if (!wanted.isEmpty() && wanted != r->current)
    return QString("票据号%1已被使用,当前%2票据号为%3,请核对后重新操作!")
        .arg(wanted, ReceiptKindName(db, d.kind), r->current);
  return {};
}

// Moves the range from its current number on, only if it still stands there:
// a second workstation's update waits on the row until the first one ends its
// transaction, then finds the number moved and touches nothing.
bool advanceRange(Database& db, const InUseRange& r, const QString& next) {
  const bool lastOne = CompareSerials(r.current, r.last) == 0;
  const QString sql = lastOne
      ? QStringLiteral("update BM_PJLYQK set PJDQH0 = :next, SYBZ00 = 'N', PJTZRQ = SERVER_DATE() "
                       "where PJLYID = :id and SYBZ00 = 'Y' and PJDQH0 = :cur")
      : QStringLiteral("update BM_PJLYQK set PJDQH0 = :next where PJLYID = :id and SYBZ00 = 'Y' and PJDQH0 = :cur");
  QSqlQuery q = db.select(sql, {{":next", next}, {":id", r.id}, {":cur", r.stored}});
  const int n = q.numRowsAffected();
  q.finish();
  return n == 1;
}

constexpr int kMaxAttempts = 1000;

}  // namespace

std::optional<QString> NextSerial(const QString& digits) {
  if (!isDigits(digits)) return std::nullopt;
  QString s = digits;
  int i = s.size() - 1;
  for (; i >= 0; --i) {
    if (s[i] != '9') {
      s[i] = QChar(s[i].unicode() + 1);
      return s;
    }
    s[i] = '0';
  }
  return "1" + s;
}

int CompareSerials(const QString& a, const QString& b) {
  const QString x = withoutLeadingZeros(a), y = withoutLeadingZeros(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

QString ReceiptKindName(Database& db, int kind) {
  const QString name = db.scalar("select PLMC00 from BM_PJLXB0 where PLBH00 = :k", {{":k", kind}}).toString().trimmed();
  return name.isEmpty() ? "票据类型" + QString::number(kind) : name;
}

DrawnPaper DrawPaper(Database& db, const PaperDraw& d) {
  const QString wanted = d.serial.trimmed();
  DrawnPaper out;
  if (!d.fromStock) {
    out.serial = wanted.isEmpty() ? QStringLiteral("0") : wanted;
    out.paperId = insertPaper(db, d, out.serial);
    return out;
  }
  // The paper row goes in before the range moves, so the range's row stays
  // locked only from its update to the caller's commit.
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const auto range = readInUseRange(db, d.kind, d.holder);
    out.refusal = refusalFor(db, d, range, wanted);
    if (!out.refusal.isEmpty()) break;
    if (out.paperId == 0) {
      out.paperId = insertPaper(db, d, range->current);
    } else if (out.serial != range->current) {
      db.exec("update ZY_PJSYQK set PJXH00 = :xh where PJH000 = :id", {{":xh", range->current}, {":id", out.paperId}});
    }
    out.serial = range->current;
    if (advanceRange(db, *range, *NextSerial(range->current))) return out;
    // Another workstation took the number meanwhile: read again.
  }
  if (out.refusal.isEmpty()) out.refusal = QString("%1正被其他收费员连续使用,请稍后重试!").arg(ReceiptKindName(db, d.kind));
  if (out.paperId != 0) db.exec("delete from ZY_PJSYQK where PJH000 = :id", {{":id", out.paperId}});
  out.paperId = 0;
  out.serial.clear();
  return out;
}

void registerReceiptStockFunctions() {
  // SF_SF_GETPJH(kind, holder) and SF_ZY_GETPJXH(holder, kind): the same
  // current number; each keeps the argument order its callers write.
  procs::registerFunction({"SF_SF_GETPJH", [](Database& db, const QVariantList& a) {
                             return QVariant(currentNumberText(db, a, 0, 1));
                           }});
  procs::registerFunction({"SF_ZY_GETPJXH", [](Database& db, const QVariantList& a) {
                             return QVariant(currentNumberText(db, a, 1, 0));
                           }});
}

}  // namespace his::schema::procedures

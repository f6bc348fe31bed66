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

// The draw's statements run while every other workstation drawing from the
// range waits (from the range's update to the caller's commit): they are kept
// prepared on the connection. The paper is not printed yet (SFDY00 'N'): the
// print marks it once its page reached a printer or a file. A serial voided
// ahead is recorded under the void's marker name, which the void log lists.
QString insertPaperText(bool voided) {
  return QStringLiteral(
             "insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, DYSJ00, JKDID0, "
             "SFDY00, PJZT00, XM0000) values (:id, :k, (select PLMC00 from BM_PJLXB0 where PLBH00 = :kn), :xh, :h, "
             "(select XM0000 from BM_YGBM00 where YGBH00 = :hn), SERVER_DATE(), SERVER_TIME(), 0, 'N', ") +
         (voided ? QStringLiteral("'1', '") + QString::fromUtf8(kVoidMarker) + QStringLiteral("')") : QStringLiteral("'0', null)"));
}

void insertPaper(Database& db, const PaperDraw& d, qint64 id, const QString& serial, bool voided = false) {
  db.execKept(insertPaperText(voided),
              {{":id", id}, {":k", d.kind}, {":kn", d.kind}, {":xh", serial}, {":h", d.holder}, {":hn", d.holder}});
}

const char* const kVoidedAhead = "select 1 from SF_ZFFPXH where PLBH00 = :k and PJSYR0 = :h and PJXH00 = :x";

// Whether the holder voided the serial ahead of the draw.
bool voidedAhead(Database& db, const PaperDraw& d, const QString& serial) {
  return db.firstRowKept(kVoidedAhead, {{":k", d.kind}, {":h", d.holder}, {":x", serial}}).size() > 0;
}

// Longest number the range's statement moves on exactly (a 64-bit integer).
constexpr int kMaxDigits = 18;

// Why the range cannot give `wanted` (empty: whatever is current); empty when it can.
QString refusalFor(Database& db, const PaperDraw& d, const std::optional<InUseRange>& r, const QString& wanted) {
  if (!r) return QString("没有在用的%1,请先领用票据!").arg(ReceiptKindName(db, d.kind));
  if (!isDigits(r->current) || !isDigits(r->last) || r->current.size() > kMaxDigits || r->last.size() > kMaxDigits)
    return QString("%1的当前票据号[%2]或终止号[%3]不是%4位以内的数字,请检查票据领用情况!")
        .arg(ReceiptKindName(db, d.kind), r->current, r->last)
        .arg(kMaxDigits);
  if (CompareSerials(r->current, r->last) > 0)
    return QString("%1已用完(终止号%2),请领用新票据!").arg(ReceiptKindName(db, d.kind), r->last);
  if (!wanted.isEmpty() && wanted != r->current)
    return QString("票据号%1已被使用,当前%2票据号为%3,请核对后重新操作!")
        .arg(wanted, ReceiptKindName(db, d.kind), r->current);
  return {};
}

// One statement takes the number: it locks the holder's range in use (the
// row lock on PostgreSQL, the write lock on SQLite), keeps the number it
// takes in PJSCH0, moves PJDQH0 on by one as a digit text of the same width
// (wider only past all nines) and closes the range after its last number.
// A second workstation's statement waits for the first one's transaction and
// then works on the moved number. Nothing matches a range that is missing,
// not in use, used up, damaged, or (with a shown serial) no longer at it.
// The row is found by its key (the one range in use of the kind and
// holder): SQLite then updates it in one pass; searched by kind and holder in
// the update itself, the draw took two to three times as long there.
const char* const kTakeNumber =
    "update BM_PJLYQK"
    "   set PJSCH0 = PJDQH0,"
    "       PJDQH0 = lpad(cast(cast(trim(PJDQH0) as bigint) + 1 as varchar(30)),"
    "                     greatest(length(trim(PJDQH0)), length(cast(cast(trim(PJDQH0) as bigint) + 1 as varchar(30)))), '0'),"
    "       SYBZ00 = case when cast(trim(PJDQH0) as bigint) = cast(trim(PJZZH0) as bigint) then 'N' else 'Y' end,"
    "       PJTZRQ = case when cast(trim(PJDQH0) as bigint) = cast(trim(PJZZH0) as bigint) then SERVER_DATE() else PJTZRQ end"
    " where PJLYID = (select PJLYID from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y')"
    "   and SYBZ00 = 'Y'"
    "   and case when length(trim(PJDQH0)) between 1 and 18 and ltrim(trim(PJDQH0), '0123456789') = ''"
    "             and length(trim(PJZZH0)) between 1 and 18 and ltrim(trim(PJZZH0), '0123456789') = ''"
    "            then cast(trim(PJDQH0) as bigint) <= cast(trim(PJZZH0) as bigint) else 1 = 0 end";

// The statement that takes the number; with the serial shown, only at it.
QString takeNumberText(bool atShownSerial) {
  return QString::fromLatin1(kTakeNumber) + (atShownSerial ? QStringLiteral(" and trim(PJDQH0) = :cur") : QString()) +
         QStringLiteral(" returning PJSCH0");
}

std::optional<QString> takeNumber(Database& db, const PaperDraw& d, const QString& wanted) {
  Binds binds{{":k", d.kind}, {":h", d.holder}};
  if (!wanted.isEmpty()) binds.push_back({":cur", wanted});
  // Kept prepared, as insertPaper.
  const QVariantList row = db.firstRowKept(takeNumberText(!wanted.isEmpty()), binds);
  if (row.isEmpty()) return std::nullopt;
  return row.value(0).toString().trimmed();
}

}  // namespace

void StampPaperTakenBack(Database& db, qint64 paper, qint64 oper, bool withParts) {
  db.exec(QStringLiteral("update ZY_PJSYQK set HSRQ00 = SERVER_DATE(), HSSJ00 = SERVER_TIME(), HSCZY0 = :op,"
                         " HSCZXM = (select XM0000 from BM_YGBM00 where YGBH00 = :opn) where PJH000 = :p") +
              (withParts ? QStringLiteral(" or FZPJH0 = :part") : QString()),
          withParts ? Binds{{":op", oper}, {":opn", oper}, {":p", paper}, {":part", paper}}
                    : Binds{{":op", oper}, {":opn", oper}, {":p", paper}});
}

void TakeBackPaper(Database& db, qint64 paper, qint64 fresh, qint64 oper, bool withParts) {
  db.exec(QStringLiteral("update ZY_PJSYQK set PJZT00 = '1', NEWPJH = :fresh where PJH000 = :p") +
              (withParts ? QStringLiteral(" or FZPJH0 = :part") : QString()),
          withParts ? Binds{{":fresh", fresh}, {":p", paper}, {":part", paper}} : Binds{{":fresh", fresh}, {":p", paper}});
  StampPaperTakenBack(db, paper, oper, withParts);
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

namespace {

DrawnPaper drawPaperInFrame(Database& db, const PaperDraw& d) {
  const QString wanted = d.serial.trimmed();
  DrawnPaper out;
  // The paper id first: a sequence never waits, and the range stays locked
  // only from its statement to the caller's commit.
  qint64 id = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  if (!d.fromStock) {
    out.serial = wanted.isEmpty() ? QStringLiteral("0") : wanted;
  } else if (auto taken = takeNumber(db, d, wanted)) {
    // Serials voided ahead are recorded voided as the draw passes them.
    while (d.passOverVoided && voidedAhead(db, d, *taken)) {
      insertPaper(db, d, id, *taken, true);
      id = db.nextVal("SQ_ZY_PJSYQK_PJH000");
      taken = takeNumber(db, d, QString());
      if (!taken) {
        out.refusal = QString("%1已用完,请领用新票据!").arg(ReceiptKindName(db, d.kind));
        return out;
      }
    }
    out.serial = *taken;
  } else {
    out.refusal = refusalFor(db, d, readInUseRange(db, d.kind, d.holder), wanted);
    // The statement found nothing, yet the range reads as fine: it changed
    // in between (a draw elsewhere ended), so the operator simply tries again.
    if (out.refusal.isEmpty()) out.refusal = QString("%1票据号刚被占用,请重新操作!").arg(ReceiptKindName(db, d.kind));
    return out;
  }
  insertPaper(db, d, id, out.serial);
  out.paperId = id;
  return out;
}

}  // namespace

bool TakesPapersFromStock(Database& db) {
  return db.scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_PJHSC0' limit 1")).toString().trimmed() ==
         "1";
}

DrawnPaper DrawPaper(Database& db, const PaperDraw& d) {
  // Inside a procedure (the deposit's, the settlement's) the caller's frame
  // already makes the draw fail with the call. Called on its own, the draw is
  // one call of its own: the range's move and the paper row stand or fall
  // together, and its statements need no savepoint each, which kept the
  // range locked for several round trips more than the move itself.
  if (db.procedureDepth() > 0) return drawPaperInFrame(db, d);
  db.enterProcedure();
  DrawnPaper out;
  try {
    out = drawPaperInFrame(db, d);
  } catch (const DbError& e) {
    try {
      db.leaveProcedure(false);
    } catch (const DbError& undo) {
      throw DbError(e.text() + "\n" + undo.text(), e.sql());
    }
    throw;
  }
  // A refusal after serials voided ahead were passed leaves none of them.
  db.leaveProcedure(out.ok());
  return out;
}

void PrepareDrawStatements(Database& db) {
  for (const bool shown : {false, true}) db.prepareKept(takeNumberText(shown));
  db.prepareKept(kVoidedAhead);
  db.prepareKept(insertPaperText(false));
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

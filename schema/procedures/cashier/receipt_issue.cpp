/*
 * Maintains the ranges of numbered receipt paper in BM_PJLYQK and records the serials a cashier
 * voids. Both procedure bodies run as registered calls: they read their parameters from the
 * ProcCall, check them, and end either in a refusal through fail or in their writes. An edit locks
 * the kind rows, then the range, and only then judges the range's state, so its checks hold until
 * the transaction ends. A void either draws the current number through DrawPaper and marks that
 * paper, or notes a number still ahead for a later draw to pass over.
 */
#include "schema/procedures/cashier/receipt_issue.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"

namespace his::schema::procedures {

namespace {

// Eighteen digits always fit a qint64, and so does the number after the largest of them, which the
// range check computes.
constexpr int kMaxDigits = 18;

// Only the ASCII digits 0 to 9 pass; blanks, signs and an empty text do not. Callers run this
// before toLongLong and CompareSerials, which rely on it.
bool isNumber(const QString& s) {
  if (s.isEmpty() || s.size() > kMaxDigits) return false;
  for (QChar ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A range as read under its lock. An add leaves the defaults in place, so its empty lastDrawn
// makes the range count as undrawn.
struct StoredRange {
  bool found = false;
  int kind = 0;
  qint64 holder = 0;
  QString prefix, first, last, current, lastDrawn, stopped, inUse;
};

// The row lock lasts until the transaction ends, so a draw cannot move the current number between
// the checks and the update. A missing row comes back with found false.
StoredRange lockRange(Database& db, qint64 id) {
  StoredRange r;
  QSqlQuery q = db.select(QStringLiteral("select PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJSCH0, PJTZRQ, SYBZ00 "
                                         "from BM_PJLYQK where PJLYID = :id for update"),
                          {{":id", id}});
  if (!q.next()) return r;
  r.found = true;
  r.kind = q.value(0).toInt();
  r.holder = q.value(1).toLongLong();
  r.prefix = q.value(2).toString().trimmed();
  r.first = q.value(3).toString().trimmed();
  r.last = q.value(4).toString().trimmed();
  r.current = q.value(5).toString().trimmed();
  r.lastDrawn = q.value(6).toString().trimmed();
  r.stopped = q.value(7).toString().trimmed();
  r.inUse = q.value(8).toString().trimmed();
  return r;
}

// The kinds' rows, in code order: every save of a kind's ranges passes here
// first, so saves of one kind follow one another.
void lockKinds(Database& db, int a, int b) {
  // The smaller code goes first: one save moving a range from kind 3 to 8 and another from 8 to 3
  // both start at 3, so neither holds what the other waits for. Equal codes are locked once.
  for (int k : {std::min(a, b), std::max(a, b)}) {
    db.select(QStringLiteral("select PLBH00 from BM_PJLXB0 where PLBH00 = :k for update"), {{":k", k}}).finish();
    if (a == b) break;
  }
}

// Falls back to the holder's number, so that a refusal still names someone when the staff row is
// missing or has no name.
QString holderName(Database& db, qint64 holder) {
  const QString name =
      db.scalar(QStringLiteral("select XM0000 from BM_YGBM00 where YGBH00 = :h"), {{":h", holder}}).toString().trimmed();
  return name.isEmpty() ? QString::number(holder) : name;
}

// Another range of the kind and prefix that shares a number with first ... last.
QString overlapOf(Database& db, qint64 self, int kind, const QString& prefix, const QString& first, const QString& last) {
  QSqlQuery q = db.select(QStringLiteral("select PJLYID, PJSYR0, PJQSH0, PJZZH0 from BM_PJLYQK where PJLXBM = :k "
                                         "and coalesce(trim(PJQZMC), '') = :p and PJLYID <> :id"),
                          {{":k", kind}, {":p", prefix}, {":id", self}});
  while (q.next()) {
    const QString f = q.value(2).toString().trimmed(), l = q.value(3).toString().trimmed();
    // A stored range whose bounds are not plain digits cannot be compared, so it is left out and
    // does not block the save.
    if (!isNumber(f) || !isNumber(l)) continue;
    // Two ranges meet when each starts no later than the other ends. Against a stored 100-199, a
    // new 150-250 meets it (150 <= 199 and 100 <= 250), while 200-250 does not, as 200 > 199.
    if (CompareSerials(first, l) <= 0 && CompareSerials(f, last) <= 0)
      return QStringLiteral("票据号段与%1领用的票据号段[%2-%3]重叠,请重新输入!")
          .arg(holderName(db, q.value(1).toLongLong()), f, l);
  }
  return {};
}

bool holdsOtherInUse(Database& db, qint64 self, int kind, qint64 holder) {
  return db.scalar(QStringLiteral("select count(*) from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y' "
                                  "and PJLYID <> :id"),
                   {{":k", kind}, {":h", holder}, {":id", self}})
             .toInt() > 0;
}

const QString kDuplicate =
    QStringLiteral("数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!");

void editRange(ProcCall& c) {
  Database& db = c.db();
  const QString op = c.text("as_CZBZ00");
  const qint64 id = c.integer("ad_PJSYID");
  const QString detail = QStringLiteral("SP_SF_PJLYQK_EDIT00: PJLYID=%1 CZBZ00=%2").arg(id).arg(op);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
  if (op != "1" && op != "2" && op != "3") return c.fail(QStringLiteral("操作类型[%1]不正确!").arg(op), detail);
  // The kind's name is needed for a delete as well, since the kind's row is locked before the
  // range is touched.
  const QString kindName = c.text("as_PJLXMC");
  QSqlQuery k = db.select(QStringLiteral("select PLBH00 from BM_PJLXB0 where trim(PLMC00) = :n"), {{":n", kindName}});
  if (!k.next()) return c.fail(QStringLiteral("票据类别[%1]不存在!").arg(kindName), detail);
  const int kind = k.value(0).toInt();
  k.finish();

  StoredRange stored;
  if (op != "1") {
    // This read takes no lock; it only tells which kind to lock first. The range may be deleted
    // before its own lock is taken, hence the second existence check below.
    const QVariant storedKind = db.scalar(QStringLiteral("select PJLXBM from BM_PJLYQK where PJLYID = :id"), {{":id", id}});
    if (storedKind.isNull()) return c.fail(QStringLiteral("票据领用记录[%1]不存在!").arg(id), detail);
    lockKinds(db, kind, storedKind.toInt());
    stored = lockRange(db, id);
    if (!stored.found) return c.fail(QStringLiteral("票据领用记录[%1]不存在!").arg(id), detail);
    if (!stored.stopped.isEmpty())
      return c.fail(op == "3" ? QStringLiteral("该票据已停止使用,不能进行删除操作!")
                              : QStringLiteral("该票据已停止使用,不能进行修改操作!"),
                    detail);
  } else {
    lockKinds(db, kind, kind);
  }
  const bool drawn = !stored.lastDrawn.isEmpty();
  if (op == "3") {
    if (drawn) return c.fail(QStringLiteral("该票据已有使用记录,不能删除!"), detail);
    db.exec(QStringLiteral("delete from BM_PJLYQK where PJLYID = :id"), {{":id", id}});
    return;
  }

  const qint64 holder = c.integer("ad_PJSYR0");
  const QString prefix = c.rawText("as_PJQZMC").trimmed();
  const QString first = c.text("ad_PJQSH0"), last = c.text("ad_PJZZH0"), current = c.text("ad_PJDQH0");
  if (!isNumber(first) || !isNumber(last) || !isNumber(current))
    return c.fail(QStringLiteral("起始号、终止号和当前号必须是%1位以内的数字!").arg(kMaxDigits), detail);
  if (CompareSerials(first, last) > 0) return c.fail(QStringLiteral("起始号不能大于终止号!"), detail);
  // One past the last number is accepted, the position a range reaches once its last paper is
  // drawn. With a last number of 0100, a current number of 0101 passes and 0102 is refused.
  if (CompareSerials(current, first) < 0 ||
      CompareSerials(current, QString::number(last.toLongLong() + 1)) > 0)
    return c.fail(QStringLiteral("当前号[%1]不在起始号[%2]与终止号[%3]之间!").arg(current, first, last), detail);
  if (db.scalar(QStringLiteral("select count(*) from BM_YGBM00 where YGBH00 = :h"), {{":h", holder}}).toInt() == 0)
    return c.fail(QStringLiteral("领用人[%1]不存在,请重新输入收费员!").arg(holder), detail);
  if (drawn) {
    // These are compared as texts, so changing 0001 to 1 counts as a change of the first number.
    if (kind != stored.kind || holder != stored.holder || prefix != stored.prefix || first != stored.first)
      return c.fail(QStringLiteral("该票据已有使用记录,票据类别、领用人、前缀和起始号不能修改!"), detail);
    // The last number may still shrink as far as the last drawn one: after 0057 was drawn, 0057
    // passes and 0056 is refused.
    if (CompareSerials(last, stored.lastDrawn) < 0)
      return c.fail(QStringLiteral("终止号不能小于已使用的票据号[%1]!").arg(stored.lastDrawn), detail);
    // A form opened before another draw still carries the old current number; saving it would set
    // the range back and issue the same serials twice.
    if (current != stored.current)
      return c.fail(QStringLiteral("该票据已有使用记录,当前号只能由使用或作废票据改变!"), detail);
  }
  if (const QString overlap = overlapOf(db, op == "1" ? 0 : id, kind, prefix, first, last); !overlap.isEmpty())
    return c.fail(overlap, detail);
  const QString date = c.text("as_PJLYRQ");
  if (op == "1") {
    const qint64 fresh = db.nextVal(QStringLiteral("SQ_BM_PJLYQK_PJLYID"));
    // The kind's lock is already held, so two adds for one holder cannot both find no range in use
    // and both become 'Y'.
    const QString inUse = holdsOtherInUse(db, fresh, kind, holder) ? QStringLiteral("N") : QStringLiteral("Y");
    db.exec(QStringLiteral("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, "
                           "PJFFRQ, CZY000, FSJKBZ) values (:id, :k, :h, :p, :f, :l, :c, :y, :d, :czy, '0')"),
            {{":id", fresh}, {":k", kind}, {":h", holder}, {":p", prefix}, {":f", first}, {":l", last},
             {":c", current}, {":y", inUse}, {":d", date}, {":czy", c.integer("ad_CZY000")}});
    c.set("ad_PJSYID", fresh);
    return;
  }
  // Only a range in use that changes kind or holder can give someone a second one in use, which
  // the draw's lookup by kind and holder does not allow for. The update below leaves SYBZ00 as it
  // is.
  if (stored.inUse == "Y" && (kind != stored.kind || holder != stored.holder) && holdsOtherInUse(db, id, kind, holder))
    return c.fail(kDuplicate, detail);
  db.exec(QStringLiteral("update BM_PJLYQK set PJLXBM = :k, PJSYR0 = :h, PJQZMC = :p, PJQSH0 = :f, PJZZH0 = :l, "
                         "PJDQH0 = :c, PJFFRQ = :d, CZY000 = :czy where PJLYID = :id"),
          {{":k", kind}, {":h", holder}, {":p", prefix}, {":f", first}, {":l", last}, {":c", current}, {":d", date},
           {":czy", c.integer("ad_CZY000")}, {":id", id}});
}

void voidSerial(ProcCall& c) {
  Database& db = c.db();
  const qint64 holder = c.integer("AD_CZY000");
  const int kind = int(c.integer("AD_PJBH00"));
  const QString serial = c.text("ad_FPXH00");
  const bool current = c.text("as_ZFDQXH") == "Y";
  const QString detail = QStringLiteral("SP_ZY_PJZF00_REG000: PJBH00=%1 CZY000=%2 FPXH00=%3").arg(kind).arg(holder).arg(serial);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
  if (current) {
    PaperDraw draw;
    draw.kind = kind;
    draw.holder = holder;
    draw.serial = serial;
    draw.fromStock = true;
    // If the current serial 0012 was already voided ahead, passing over it would draw 0013 and
    // void that one too.
    draw.passOverVoided = false;
    const DrawnPaper paper = DrawPaper(db, draw);
    if (!paper.ok()) return c.fail(paper.refusal, detail);
    // The draw has already filled in the cashier's name from the staff table; the name passed in
    // serves only where that is null.
    db.exec(QStringLiteral("update ZY_PJSYQK set PJZT00 = '1', CZYXM0 = coalesce(CZYXM0, :n), XM0000 = :mark where PJH000 = :p"),
            {{":n", c.text("AS_CZYXM0")}, {":mark", QString::fromUtf8(kVoidMarker)}, {":p", paper.paperId}});
    return;
  }
  // A later serial: it must lie ahead in the holder's range in use, and be
  // voided once. The range is taken first, as a draw takes it.
  QSqlQuery q = db.select(QStringLiteral("select PJDQH0, PJZZH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h "
                                         "and SYBZ00 = 'Y' for update"),
                          {{":k", kind}, {":h", holder}});
  if (!q.next()) return c.fail(QStringLiteral("没有在用的%1,请先领用票据!").arg(ReceiptKindName(db, kind)), detail);
  const QString now = q.value(0).toString().trimmed(), last = q.value(1).toString().trimmed();
  q.finish();
  if (!isNumber(serial)) return c.fail(QStringLiteral("票据序号[%1]不是数字!").arg(serial), detail);
  // The current number itself passes this check, as does the range's last number in the next one.
  if (CompareSerials(serial, now) < 0)
    return c.fail(QStringLiteral("发票序号不能小于当前序号,请重新输入要作废的发票序号!"), detail);
  if (CompareSerials(serial, last) > 0)
    return c.fail(QStringLiteral("票据序号[%1]超出了在用票据的终止号[%2]!").arg(serial, last), detail);
  // The range's lock is held here, so a second void of the same serial from this range waits and
  // then finds the first one's row.
  if (db.scalar(QStringLiteral("select count(*) from SF_ZFFPXH where PLBH00 = :k and PJSYR0 = :h and PJXH00 = :x"),
                {{":k", kind}, {":h", holder}, {":x", serial}})
          .toInt() > 0)
    return c.fail(QStringLiteral("该发票序号已经作废,请重新输入要作废的发票序号!"), detail);
  // No paper row is written and the range does not move; a later draw reaching this serial records
  // the voided paper.
  db.exec(QStringLiteral("insert into SF_ZFFPXH (PLBH00, PJSYR0, PJXH00, CZRQ00, CZSJ00) "
                         "values (:k, :h, :x, SERVER_DATE(), SERVER_TIME())"),
          {{":k", kind}, {":h", holder}, {":x", serial}});
}

}  // namespace

// Neither body commits by itself; both procedures are registered as taking the commit flag.
void registerReceiptIssue() {
  ProcInfo edit;
  edit.name = QStringLiteral("SP_SF_PJLYQK_EDIT00");
  edit.body = editRange;
  edit.takesCommitFlag = true;
  procs::registerProcedure(edit);
  ProcInfo voids;
  voids.name = QStringLiteral("SP_ZY_PJZF00_REG000");
  voids.body = voidSerial;
  voids.takesCommitFlag = true;
  procs::registerProcedure(voids);
}

}  // namespace his::schema::procedures

/*
 * Reads and changes the ranges of receipt numbers in the database for the forms. Queries let
 * DbError through to the caller, while the changing functions turn it into a StockOutcome with
 * caption, message and detail. Starting, voiding and sending a range share one pattern: open a
 * transaction, lock through lockRange, test the state just read, write, commit. A return before
 * the commit leaves the change undone. Saving differs, as a stored procedure does the work and
 * ends it itself.
 */
#include "cashier/receipt_issue_service.h"

#include <QSqlQuery>

#include "cashier/hand_in_grids.h"
#include "core/base/crypto.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

namespace {

QString text(const QVariantMap& row, const char* field) { return row.value(QLatin1String(field)).toString().trimmed(); }

// Used twice in SetRangeInUse, for the count made beforehand and for the index violation, so the
// user reads the same reason either way.
const QString kDuplicate =
    QStringLiteral("数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!");

// The kind's row, then the range's: the order the range's save takes them in.
// False when the range is gone.
bool lockRange(Database& db, qint64 id, QVariantMap* range) {
  // Read without a lock, only to learn which kind row to lock first. The locks last until the
  // transaction ends, so callers must have one open.
  const QVariant kind = db.scalar(QStringLiteral("select PJLXBM from BM_PJLYQK where PJLYID = :id"), {{":id", id}});
  if (kind.isNull()) return false;
  // Every start of a range of this kind waits here, so two of them cannot both count zero and go
  // on. The row itself is not needed.
  db.select(QStringLiteral("select PLBH00 from BM_PJLXB0 where PLBH00 = :k for update"), {{":k", kind}}).finish();
  // Read after the locks are held, so the caller tests current values and not those from before a
  // wait. The range may have been deleted meanwhile, hence the second empty test.
  const StockRows rows = RowsByName(db.select(
      QStringLiteral("select PJLXBM, PJSYR0, SYBZ00, PJTZRQ from BM_PJLYQK where PJLYID = :id for update"), {{":id", id}}));
  if (rows.isEmpty()) return false;
  *range = rows.first();
  return true;
}

// The form depends on both texts: the caption sends the outcome to the database error box in say,
// and the message does the same in the edit dialog.
StockOutcome failed(const DbError& e) {
  return {QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text()};
}

}  // namespace

StockRows InpatientReceiptKinds(Database& db) {
  return RowsByName(db.select(QStringLiteral("select PLBH00, PLMC00 from VW_BM_PJLXB0 where PLBH00 in (select PLBH00 from "
                                         "BM_PJLXB0 where MZZYBZ = '2' or MZZYBZ = '3') order by PLMC00")));
}

StockRows LoadRanges(Database& db, const RangeFilter& f) {
  // Both end days are included. PJFFRQ is compared with yyyyMMdd values, so 20240301 to 20240331
  // covers the whole of March.
  QString sql = QStringLiteral(
      "select * from VW_BM_PJLYQK where PJLXBM in (select PLBH00 from BM_PJLXB0 where MZZYBZ = '2' or MZZYBZ = '3') "
      "and PJFFRQ >= :from and PJFFRQ <= :to");
  Binds binds{{":from", f.from}, {":to", f.to}};
  const QString state = f.state.trimmed();
  // Null and blank stop days are treated alike. The three states do not overlap, and any other
  // text, such as the entry for all, adds no condition. A range with a stop day but SYBZ00 "Y"
  // shows only under all.
  if (state == kRangesStopped)
    sql += QStringLiteral(" and (coalesce(trim(PJTZRQ), '') <> '' and SYBZ00 = 'N')");
  else if (state == kRangesInUse)
    sql += QStringLiteral(" and (coalesce(trim(PJTZRQ), '') = '' and SYBZ00 = 'Y')");
  else if (state == kRangesNotInUse)
    sql += QStringLiteral(" and (coalesce(trim(PJTZRQ), '') = '' and SYBZ00 = 'N')");
  // Names must match in full after trimming; an empty one adds no condition. Values are bound, and
  // only fixed text is joined to the statement.
  if (!f.kindName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and trim(PJLXMC) = :kind");
    binds.push_back({":kind", f.kindName.trimmed()});
  }
  if (!f.holderName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and trim(SYRXM0) = :holder");
    binds.push_back({":holder", f.holderName.trimmed()});
  }
  if (!f.keeperName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and trim(CZYXM0) = :keeper");
    binds.push_back({":keeper", f.keeperName.trimmed()});
  }
  sql += QStringLiteral(" order by PJLXBM, PJQSH0, PJSYR0");
  return RowsByName(db.select(sql, binds));
}

// The flag is tested before the stop day, so a range not marked "N" stays plain even if it has
// one.
RangeColour RangeRowColour(const QVariantMap& range) {
  if (text(range, "SYBZ00") != QLatin1String("N")) return RangeColour::Plain;
  return text(range, "PJTZRQ").isEmpty() ? RangeColour::NotInUse : RangeColour::Stopped;
}

GridRowSet RangeUsage(Database& db, const QVariantMap& range) {
  // Serials compared as numbers: a text compare puts "100" before "99".
  // Serials that are no number of at most 18 digits belong to no range. On
  // PostgreSQL ZY_PJSYQK_CZXH indexes this very expression with the holder
  // and kind: the two are changed together.
  const QString number = QStringLiteral(
      "case when length(trim(PJXH00)) between 1 and 18 and ltrim(trim(PJXH00), '0123456789') = '' "
      "then cast(trim(PJXH00) as bigint) end");
  bool okFirst = false, okLast = false;
  const qint64 first = text(range, "PJQSH0").toLongLong(&okFirst), last = text(range, "PJZZH0").toLongLong(&okLast);
  // A bound that is not a whole number, such as "1001.5", gives an empty result without a query.
  if (!okFirst || !okLast) return {};
  // Kind, holder and issue day narrow the papers as well as the numbers do, so the same serials
  // used before this range was issued are left out.
  QSqlQuery q = db.select(
      QStringLiteral("select PJH000, PLMC00, PJXH00, CZYXM0, DYRQ00, DYSJ00, XM0000, XB0000, XJJE00, ZZJE00, YHKJE0, "
                     "JKDID0, PJZT00 from ZY_PJSYQK where PLBH00 = :k and CZY000 = :h and DYRQ00 >= :d and ") + number +
          QStringLiteral(" between :f and :l order by ") + number + QStringLiteral(" desc"),
      {{":k", range.value("PJLXBM").toInt()}, {":h", range.value("PJSYR0").toLongLong()},
       {":d", text(range, "PJFFRQ")}, {":f", first}, {":l", last}});
  // Money as money, the rest as fetched: a year of papers costs no object a cell.
  return GridRowSet::FromQuery(q, {{QStringLiteral("XJJE00"), GridValueType::Money},
                                   {QStringLiteral("ZZJE00"), GridValueType::Money},
                                   {QStringLiteral("YHKJE0"), GridValueType::Money}});
}

StockOutcome SetRangeInUse(Database& db, qint64 rangeId, bool inUse) {
  try {
    TransactionGuard tx(db);
    QVariantMap range;
    if (!lockRange(db, rangeId, &range)) return {QStringLiteral("提示"), QStringLiteral("该票据领用记录已不存在,请重新查询!")};
    if (!text(range, "PJTZRQ").isEmpty())
      return {QStringLiteral("非法操作"), QStringLiteral("该票据已停止使用,不能进行启用或停用操作!")};
    // Only a start can break the rule of one range in use per kind and holder, so a stop skips the
    // count. The range leaves itself out by id; otherwise starting one already in use would be
    // refused.
    if (inUse && db.scalar(QStringLiteral("select count(*) from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and "
                                          "SYBZ00 = 'Y' and PJLYID <> :id"),
                           {{":k", range.value("PJLXBM")}, {":h", range.value("PJSYR0")}, {":id", rangeId}})
                         .toInt() > 0)
      return {QStringLiteral("非法操作"), kDuplicate};
    db.exec(QStringLiteral("update BM_PJLYQK set SYBZ00 = :f where PJLYID = :id and coalesce(trim(PJTZRQ), '') = ''"),
            {{":f", inUse ? QStringLiteral("Y") : QStringLiteral("N")}, {":id", rangeId}});
    tx.commit();
    return {};
  } catch (const DbError& e) {
    // The guard has already been destroyed when the handler runs, so a rollback is made only if a
    // transaction is still open.
    if (db.inTransaction()) db.rollback();
    // The one-range-in-use index is the last word when a save elsewhere
    // slipped past the count.
    if (inUse && e.text().contains(QStringLiteral("UX_BM_PJLYQK_SYBZ00"), Qt::CaseInsensitive))
      return {QStringLiteral("非法操作"), kDuplicate};
    return failed(e);
  }
}

StockOutcome VoidRange(Database& db, qint64 rangeId) {
  try {
    TransactionGuard tx(db);
    QVariantMap range;
    if (!lockRange(db, rangeId, &range)) return {QStringLiteral("提示"), QStringLiteral("该票据领用记录已不存在,请重新查询!")};
    if (!text(range, "PJTZRQ").isEmpty())
      return {QStringLiteral("非法操作"), QStringLiteral("该票据已停止使用,不能再次作废!")};
    // The stop day comes from the database server, not the workstation's clock. Both columns
    // change in one statement because the stopped filter in LoadRanges and the stopped colour need
    // the day and the "N" together.
    db.exec(QStringLiteral("update BM_PJLYQK set PJTZRQ = SERVER_DATE(), SYBZ00 = 'N' where PJLYID = :id and "
                           "coalesce(trim(PJTZRQ), '') = ''"),
            {{":id", rangeId}});
    tx.commit();
    return {};
  } catch (const DbError& e) {
    if (db.inTransaction()) db.rollback();
    return failed(e);
  }
}

// The operation code decides whether the procedure adds, changes or deletes. No TransactionGuard
// is opened because as_COMMIT "Y" tells the procedure to commit by itself.
StockOutcome SaveRange(Database& db, const RangeEdit& e, qint64* created) {
  try {
    StoredProc sp(db, QStringLiteral("SP_SF_PJLYQK_EDIT00"));
    sp.set("ad_PJSYID", e.rangeId)
        .set("as_PJLXMC", e.kindName.trimmed())
        .set("ad_PJSYR0", e.holder)
        .set("as_PJQZMC", e.prefix.trimmed())
        .set("ad_PJQSH0", e.first.trimmed())
        .set("ad_PJZZH0", e.last.trimmed())
        .set("ad_PJDQH0", e.current.trimmed())
        .set("ad_CZY000", e.keeper)
        .set("as_CZBZ00", e.operation)
        .set("as_PJLYRQ", e.issueDate)
        .set("as_COMMIT", "Y")
        .set("AS_YHMSG0", QString())
        .set("AS_SYSMSG", QString());
    sp.exec();
    if (!sp.succeeded()) {
      // The save ends its own work: a refusal lets the kind and range go.
      if (db.inTransaction()) db.rollback();
      return {QStringLiteral("操作失败"), sp.userMessage(), sp.systemMessage()};
    }
    // ad_PJSYID carries the range id in and is read back after the call. created may be null when
    // the caller has no use for it.
    if (created) *created = sp.get("ad_PJSYID").toLongLong();
    return {};
  } catch (const DbError& err) {
    if (db.inTransaction()) db.rollback();
    return failed(err);
  }
}

bool HolderPasswordMatches(Database& db, qint64 employee, const QString& typed) {
  QSqlQuery q = db.select(QStringLiteral("select YHKL00, DLMM00 from BM_YGBM00 where YGBH00 = :n"), {{":n", employee}});
  // An employee number with no row matches no password.
  if (!q.next()) return false;
  const QString digest = q.value(0).toString().trimmed(), stored = q.value(1).toString().trimmed();
  q.finish();
  const QString password = typed.trimmed();
  // When YHKL00 is filled it alone decides; DLMM00 is looked at only for employees without it. The
  // digest is built from the employee number as well as the password, so both must be the ones it
  // was made with. Spaces around the typed text do not count.
  if (!digest.isEmpty()) return MakePasswordDigest(employee, password).trimmed() == digest;
  if (stored.isEmpty() || stored == EmptyPasswordMarker()) return password.isEmpty();
  return EncodePassword(password).trimmed() == stored;
}

StockOutcome SendRangeToEBill(Database& db, const EBillSettings& s, qint64 rangeId, bool issue) {
  const int state = GetEBillState(db, s);
  // These two states refuse before the shared record is touched or a lock is taken.
  if (state == 1 || state == 2)
    return {QStringLiteral("错误"), issue ? QStringLiteral("新财政发票远程连接失败,无法正常下发票据！")
                                          : QStringLiteral("新财政发票远程连接失败,无法正常回退票据！")};
  const int kind = issue ? kEBillIssueRange : kEBillRecallRange;
  // A reference to a record that outlives this call, so every field set below replaces what an
  // earlier bill may have left there.
  CallBillRecord& bill = CallBillInfo();
  bill.BillState = state;
  bill.Kind = kind;
  // A range belongs to no patient or settlement, so these are cleared; the service call and the
  // saved result pass zeros in the same way.
  bill.PatientId = bill.SettlementNo = bill.ReceiptId = 0;
  bill.BillNo.clear();
  bill.RangeId = rangeId;
  bill.CommitFlag = QStringLiteral("N");
  try {
    // Opened before the service is called, so the range stays locked until its answer is recorded
    // and no other desk can void it in between.
    TransactionGuard tx(db);
    QVariantMap range;
    if (!lockRange(db, rangeId, &range)) return {QStringLiteral("提示"), QStringLiteral("该票据领用记录已不存在,请重新查询!")};
    bill.Result = CallEBillService(db, s, QString(), kind, 0, 0, 0, rangeId);
    // The service says why itself.
    if (bill.Result != 0) {
      StockOutcome refused;
      // Makes say return true without opening a second box. The result code is kept in detail, and
      // the early return skips the commit.
      refused.said = true;
      refused.detail = QString::number(bill.Result);
      return refused;
    }
    // Runs only after the service has answered 0, within the same transaction as the lock, and
    // takes effect with the commit below.
    SaveEBillResult(db, QString(), QStringLiteral("N"), kind, 0, 0, 0, rangeId);
    tx.commit();
    return {};
  } catch (const DbError& e) {
    if (db.inTransaction()) db.rollback();
    return failed(e);
  }
}

}  // namespace his::cashier

// The in-stay reductions and discounts of a stay's charges. Each call is one
// unit (AS_COMMIT as usual): the stay's row and then its account are locked
// before anything is decided, so two desks on one line or one stay queue and
// the second decides on what the first left.
//
// SP_ZY_FYMX00_JM0000: one reduction (AS_CZBZ00 "1", mark '1') or discount
//   ("2", mark '2') of one ordinary line: a record of the line's item with
//   the negative amount, its self-paid share (amount x the line's ratio, to
//   the cent) and the rest billed, on a new unsettled document of the stay;
//   the line's JMJE00 raised by the amount. Refuses a reduction record, a
//   negative line, an amount that is not above 0.00, one that takes the
//   line's reductions beyond its amount, and one whose self-paid share passes
//   the stay's reducible total (the self-paid sum of all its lines).
// SP_ZY_FYXX00_XMZJE0: one reduction of the stay's total, a wholly self-paid
//   record of the item "项目总额减免费" (mark '1') within the reducible total.
//
// Each record moves its document's totals, and the account's pre-deducted
// balance YKZYE0 up by its self-paid part. AS_JMRQ00 (YYYYMMDD, blank for
// today) is the record's date: reports count the reduction on that day.
#include <QRegularExpression>

#include "charges/charge_amounts.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/charges/charges_procedures.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

const QString kTotalReductionItem = QStringLiteral("项目总额减免费");

struct ReductionRecord {
  qint64 stay = 0, patient = 0, item = 0;
  int account = 0, fee = 0;
  QString inpatientNo, patientName, name, unit, mark, approver, reason, day;
  Money amount, selfPaid, ratio;
  Money kept;  // the record's own JMJE00: the total's reduction; a line's stays on the line
};

// The stay's reducible total: the self-paid part of every line of every
// document of the stay, the reduction records counting negatively.
Money ReducibleTotal(Database& db, qint64 stay) {
  return Money::fromVariant(db.scalar("select coalesce(sum(a.ZFJE00), 0) from ZY_FYMX00 a where a.DJH000 in "
                                      "(select DJH000 from ZY_BRFY00 where ZYID00 = :lvZYID00)",
                                      {{":lvZYID00", stay}}));
}

// The record on a document of its own, and the account's pre-deducted
// balance raised by its self-paid part.
void WriteReductionRecord(ProcCall& c, const ReductionRecord& r) {
  Database& db = c.db();
  const qint64 document = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  const Money billed = r.amount - r.selfPaid;
  const Binds who{{":dj", document},        {":zy", r.stay},
                  {":br", r.patient},       {":zyh", r.inpatientNo},
                  {":rq", r.day},           {":czy", c.integer("AD_CZY000")},
                  {":czyxm", c.text("AS_CZYXM0")}, {":ks", c.integer("AD_CZYKS0")}};
  Binds line = who;
  line.insert(line.end(), {{":mx", db.nextVal("SQ_ZY_FYMX00_MXID00")},
                           {":xm", r.item},
                           {":mc", r.name},
                           {":dw", r.unit},
                           {":je", (-r.amount).toVariant()},
                           {":zf", (-r.selfPaid).toVariant()},
                           {":jz", (-billed).toVariant()},
                           {":bl", r.ratio.toVariant()},
                           {":bz", r.mark},
                           {":jm", r.kept.toVariant()},
                           {":shr", r.approver},
                           {":yy", r.reason}});
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, SFYDJ0, CXBZ00, JMBZ00, JMJE00, JMSHR0, JMYY00, JZDH00, CZRQ00, "
          "CZSJ00, CZYXM0) values (:mx, :dj, :zy, :br, :zyh, :xm, :mc, :dw, :je, 1, :je, :zf, :jz, 0, :bl, '1', 'Z', "
          ":bz, :jm, :shr, :yy, 0, :rq, SERVER_TIME(), :czyxm)",
          line);
  Binds doc = who;
  doc.insert(doc.end(), {{":xm", r.patientName},
                         {":lb", r.account},
                         {":fb", r.fee},
                         {":je", (-r.amount).toVariant()},
                         {":zf", (-r.selfPaid).toVariant()},
                         {":jz", (-billed).toVariant()}});
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, YBFSDH, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00) values (:dj, :zy, :br, :zyh, :xm, "
          ":lb, :fb, 0, '0', '0', :je, :zf, :jz, 0, :czy, :czyxm, :ks, :rq, SERVER_TIME())",
          doc);
  if (r.account != 0)
    db.exec("update ZY_BRZHXX set YKZYE0 = coalesce(YKZYE0, ZYE000) + :zf where BRID00 = :br and JFLBID = :lb",
            {{":zf", r.selfPaid.toVariant()}, {":br", r.patient}, {":lb", r.account}});
}

// What both procedures check first: a known line of a stay still in
// hospital (its row and account locked), an approval day, an amount above
// 0.00 once rounded to the cent. Fills the record's stay part; false after
// a refusal.
bool StartReduction(ProcCall& c, const QString& detail, ReductionRecord& r, QSqlQuery& line) {
  Database& db = c.db();
  const qint64 id = c.integer("AD_MXID00");
  const QVariant stay = db.scalar("select ZYID00 from ZY_FYMX00 where MXID00 = :mx", {{":mx", id}});
  if (stay.isNull()) {
    c.fail(QStringLiteral("非法操作,系统无法得到要减免的费用对应的信息,请稍候再试!"), detail);
    return false;
  }
  r.stay = stay.toLongLong();
  const LockedStay locked = LockStayMoney(db, r.stay);
  if (!locked.found || locked.discharged()) {
    c.fail(QStringLiteral("病人已出院或不存在,不能进行免收操作!"), detail);
    return false;
  }
  r.patient = locked.patient;
  line = db.select("select a.HJJE00, a.ZFBL00, a.JMBZ00, a.JMJE00, a.XMBH00, a.XMMC00, a.XMDW00, b.JFLBID, "
                   "b.FBBH00, b.ZYH000, b.XM0000, a.DJH000 from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000 "
                   "where a.MXID00 = :mx",
                   {{":mx", id}});
  if (!line.next()) {
    c.fail(QStringLiteral("非法操作,系统无法得到要减免的费用对应的信息,请稍候再试!"), detail);
    return false;
  }
  r.account = line.value(7).toInt();
  if (r.account != 0)
    db.select("select YKZYE0 from ZY_BRZHXX where BRID00 = :br and JFLBID = :lb for update",
              {{":br", r.patient}, {":lb", r.account}});
  r.fee = line.value(8).toInt();
  r.inpatientNo = line.value(9).toString().trimmed();
  r.patientName = line.value(10).toString().trimmed();
  r.approver = c.text("AS_JMSHR0");
  r.reason = c.text("AS_JMYY00");
  r.day = c.text("AS_JMRQ00");
  if (r.day.isEmpty()) r.day = db.scalar("select SERVER_DATE()").toString();
  static const QRegularExpression kDay(QStringLiteral("^\\d{8}$"));
  if (!kDay.match(r.day).hasMatch()) {
    c.fail(QStringLiteral("批准时间不正确!"), detail + QStringLiteral(" JMRQ00=") + r.day);
    return false;
  }
  r.amount = charges::RoundHalfEven(c.money("AD_JMJE00"), 2);
  if (r.amount <= Money()) {
    c.fail(QStringLiteral("减免金额应为大于零的数值,请重新输入!"), detail);
    return false;
  }
  return true;
}

void ReduceLine(ProcCall& c) {
  const QString detail = QStringLiteral("SP_ZY_FYMX00_JM0000: MXID00=%1 JMJE00=%2")
                             .arg(c.integer("AD_MXID00"))
                             .arg(c.text("AD_JMJE00"));
  const QString kind = c.text("AS_CZBZ00");
  if (kind != QLatin1String("1") && kind != QLatin1String("2")) {
    c.fail(QStringLiteral("非法操作,系统无法判断您所操作的类型!"), detail);
    return;
  }
  ReductionRecord r;
  QSqlQuery line;
  if (!StartReduction(c, detail, r, line)) return;
  const Money amount = Money::fromVariant(line.value(0));
  const Money before = Money::fromVariant(line.value(3));
  if (line.value(2).toString().trimmed() != QLatin1String("0")) {
    c.fail(QStringLiteral("单据号%1的记录不正常,不能进行免收操作!").arg(line.value(11).toLongLong()), detail);
    return;
  }
  if (amount < Money()) {
    c.fail(QStringLiteral("病人的金额为负的,没有必要进行免收操作!"), detail);
    return;
  }
  if (r.amount + before > amount) {
    c.fail(QStringLiteral("减免的累计金额不能大于原合计金额!"),
           QStringLiteral("历史累计的减免金额为:") + before.toString(2));
    return;
  }
  r.ratio = line.value(1).isNull() ? Money::fromUnits(Money::kUnit) : Money::fromVariant(line.value(1));
  r.selfPaid = charges::RoundHalfEven(charges::Multiply(charges::FromMoney(r.amount), charges::FromMoney(r.ratio)), 2);
  if (r.selfPaid > ReducibleTotal(c.db(), r.stay)) {
    c.fail(QStringLiteral("减免金额超过可减免数值,请重新输入!"), detail);
    return;
  }
  r.item = line.value(4).toLongLong();
  r.name = line.value(5).toString().trimmed();
  r.unit = line.value(6).toString().trimmed();
  r.mark = kind;
  WriteReductionRecord(c, r);
  c.db().exec("update ZY_FYMX00 set JMJE00 = coalesce(JMJE00, 0) + :je where MXID00 = :mx",
              {{":je", r.amount.toVariant()}, {":mx", c.integer("AD_MXID00")}});
}

void ReduceTotal(ProcCall& c) {
  const QString detail = QStringLiteral("SP_ZY_FYXX00_XMZJE0: MXID00=%1 JMJE00=%2")
                             .arg(c.integer("AD_MXID00"))
                             .arg(c.text("AD_JMJE00"));
  if (c.text("AS_CZBZ00") != QLatin1String("1")) {
    c.fail(QStringLiteral("非法操作,系统无法判断您所操作的类型!"), detail);
    return;
  }
  const QVariant item = c.db().scalar("select min(SFXMID) from BM_YYSFXM where FLAG00 = '1' and XMMC00 = :mc",
                                      {{":mc", kTotalReductionItem}});
  if (item.isNull()) {
    c.fail(QStringLiteral("系统查找不到收费项目名称为:<项目总额减免费>的收费项目,请与系统维护人员联系,添加该收费项目!"),
           QStringLiteral("收费项目不完整,请与系统维护人员联系!"));
    return;
  }
  ReductionRecord r;
  QSqlQuery line;
  if (!StartReduction(c, detail, r, line)) return;
  if (r.amount > ReducibleTotal(c.db(), r.stay)) {
    c.fail(QStringLiteral("您所输入的减免金额不能大于可减免的总额,请重新输入!"), detail);
    return;
  }
  r.item = item.toLongLong();
  r.name = kTotalReductionItem;
  r.selfPaid = r.amount;
  r.kept = r.amount;
  r.ratio = Money::fromUnits(Money::kUnit);
  r.mark = QStringLiteral("1");
  WriteReductionRecord(c, r);
}

}  // namespace

void registerReductionProcedures() {
  procs::registerProcedure({"SP_ZY_FYMX00_JM0000", ReduceLine, true, false});
  procs::registerProcedure({"SP_ZY_FYXX00_XMZJE0", ReduceTotal, true, false});
}

}  // namespace his::schema::procedures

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
// SP_ZY_BRFYJMSP_LN: the reduction an application asks for (JMJE00 a day for
//   JMTS00 days) recorded as a line of its invoice item's reduction item
//   (mark '3'), in whole days within what the stay's unsettled lines of that
//   invoice item still come to; the application approved ('1') with the days
//   and amount reduced and the document that carries them.
// SP_ZY_FYJMCX_SQ: an approved application's reduction taken back by a
//   reversing line while its document is unsettled and its amount is the one
//   the desk read; the application waits for review ('0') again.
// SP_ZY_BRWJZFYJMSP: a reduction of the stay's pending medical-tech items
//   (ordered, not yet charged) before they are charged: of one invoice
//   item's items (AD_JMFPXM), or of all of them (0) in the reduction items'
//   order, each item lowered to no less than 0.00. An item's unit price
//   becomes its reduced amount over its quantity (four decimals) and its
//   JMJE00 grows by what the price takes off, to the cent, and JMSHR0 names
//   the approver; the reduction is refused beyond what the items come to.
// SP_ZY_BRFYJMSP: a reduction after charging of the stay's charges in scope
//   (its unsettled documents, or with ad_JZDH00 a settlement and those it
//   re-settled): of one invoice item (AD_JMFPXM), or of the total (0) taken
//   invoice item by invoice item in the reduction items' order, each within
//   what the item's charges in scope still come to. Each part is a line of
//   the invoice item's reduction item (mark '3') on an unsettled document.
// SP_ZY_FYJMCX_REG000: part or all of what one reduction item took off the
//   stay given back by a line of that item.
//
// Each record moves its document's totals, and the account's pre-deducted
// balance YKZYE0 up by its self-paid part. AS_JMRQ00 (YYYYMMDD, blank for
// today) is the record's date: reports count the reduction on that day.
#include <QRegularExpression>
#include <algorithm>

#include "charges/charge_amounts.h"
#include "charges/charged_reductions_service.h"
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
qint64 WriteReductionRecord(ProcCall& c, const ReductionRecord& r) {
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
  return document;
}

// Locks the stay's row and then its account, and fills the record's stay
// part from the stay; false after a refusal (an unknown stay, or one that
// left hospital when inHospital).
bool LockReductionStay(ProcCall& c, qint64 stay, bool inHospital, const QString& detail, ReductionRecord& r) {
  Database& db = c.db();
  r.stay = stay;
  const LockedStay locked = LockStayMoney(db, stay);
  if (!locked.found || (inHospital && locked.discharged())) {
    c.fail(QStringLiteral("病人已出院或不存在,不能进行免收操作!"), detail);
    return false;
  }
  r.patient = locked.patient;
  QSqlQuery s = db.select("select LBBH00, FBBH00, ZYH000, XM0000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}});
  s.next();
  r.account = s.value(0).toString().trimmed().toInt();
  r.fee = s.value(1).toInt();
  r.inpatientNo = s.value(2).toString().trimmed();
  r.patientName = s.value(3).toString().trimmed();
  if (r.account != 0)
    db.select("select YKZYE0 from ZY_BRZHXX where BRID00 = :br and JFLBID = :lb for update",
              {{":br", r.patient}, {":lb", r.account}});
  r.approver = c.text("AS_JMSHR0");
  r.reason = c.text("AS_JMYY00");
  r.day = c.text("AS_JMRQ00");
  if (r.day.isEmpty()) r.day = db.scalar("select SERVER_DATE()").toString();
  static const QRegularExpression kDay(QStringLiteral("^\\d{8}$"));
  if (!kDay.match(r.day).hasMatch()) {
    c.fail(QStringLiteral("批准时间不正确!"), detail + QStringLiteral(" JMRQ00=") + r.day);
    return false;
  }
  return true;
}

// What both in-stay procedures check first: a known line of a stay still in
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
  if (!LockReductionStay(c, stay.toLongLong(), true, detail, r)) return false;
  line = db.select("select a.HJJE00, a.ZFBL00, a.JMBZ00, a.JMJE00, a.XMBH00, a.XMMC00, a.XMDW00, a.DJH000 "
                   "from ZY_FYMX00 a where a.MXID00 = :mx",
                   {{":mx", id}});
  line.next();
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
    c.fail(QStringLiteral("单据号%1的记录不正常,不能进行免收操作!").arg(line.value(7).toLongLong()), detail);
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

// A wholly self-paid line of a reduction item (mark '3') taking `amount`
// off the stay (a negative amount gives it back).
void AsReductionItemLine(ReductionRecord& r, Money amount) {
  r.amount = amount;
  r.selfPaid = amount;
  r.kept = amount;
  r.ratio = Money::fromUnits(Money::kUnit);
  r.mark = QStringLiteral("3");
}

// The reduction item of an invoice item (the first in the order of
// BM_JMXMSX); 0 for none.
qint64 ReductionItemOf(Database& db, int invoiceItem, QString* name) {
  QSqlQuery q = db.select("select s.SFXMID, s.XMMC00 from BM_JMXMSX c join BM_YYSFXM s on s.SFXMID = c.SFXMID "
                          "where s.ZYFPID = :f and s.SFXMID > 9999999900 and s.SFXMID < 9999999990 "
                          "order by c.JMYXSX, s.SFXMID",
                          {{":f", invoiceItem}});
  if (!q.next()) return 0;
  if (name) *name = q.value(1).toString().trimmed();
  return q.value(0).toLongLong();
}

// What the stay's unsettled lines of the invoice item still come to (its
// earlier reductions taken off).
Money UnsettledOfInvoiceItem(Database& db, qint64 stay, int invoiceItem) {
  return Money::fromVariant(db.scalar(
      "select coalesce(sum(b.HJJE00), 0) from ZY_BRFY00 a join ZY_FYMX00 b on b.DJH000 = a.DJH000 "
      "join BM_YYSFXM c on c.SFXMID = b.XMBH00 where a.ZYID00 = :z and a.JZDH00 = 0 and c.ZYFPID = :f",
      {{":z", stay}, {":f", invoiceItem}}));
}

// The application AD_SQID00 locked after its stay and account, in the state
// it must be in: its row read with SQZT00 first and the columns asked for;
// false after a refusal.
bool LockApplication(ProcCall& c, const QString& detail, const QString& state, const QString& refusal,
                     const char* columns, ReductionRecord& r, QSqlQuery& a) {
  Database& db = c.db();
  const qint64 id = c.integer("AD_SQID00");
  const QVariant stay = db.scalar("select ZYID00 from ZY_FYJMSQ where SQID00 = :id", {{":id", id}});
  if (stay.isNull()) {
    c.fail(QStringLiteral("减免申请不存在!"), detail);
    return false;
  }
  if (!LockReductionStay(c, stay.toLongLong(), false, detail, r)) return false;
  a = db.select(QStringLiteral("select SQZT00, %1 from ZY_FYJMSQ where SQID00 = :id for update")
                    .arg(QString::fromLatin1(columns)),
                {{":id", id}});
  a.next();
  if (a.value(0).toString().trimmed() != state) {
    c.fail(refusal, detail);
    return false;
  }
  return true;
}

void ApproveApplication(ProcCall& c) {
  Database& db = c.db();
  const qint64 id = c.integer("AD_SQID00");
  const QString detail = QStringLiteral("SP_ZY_BRFYJMSP_LN: SQID00=%1").arg(id);
  ReductionRecord r;
  QSqlQuery a;
  if (!LockApplication(c, detail, QStringLiteral("0"), QStringLiteral("该减免申请已审核或已作废,不能再审核!"),
                       "FPXMID, JMJE00, JMTS00, JMYY00", r, a))
    return;
  const int invoiceItem = a.value(1).toInt();
  r.item = ReductionItemOf(db, invoiceItem, &r.name);
  if (r.item == 0) {
    c.fail(QStringLiteral("该发票项目没有对应的减免项目,请与系统维护人员联系!"),
           detail + QStringLiteral(" FPXMID=%1").arg(invoiceItem));
    return;
  }
  // Whole days, as many as the invoice item's unsettled charges still carry.
  const Money daily = Money::fromVariant(a.value(2));
  const Money available = UnsettledOfInvoiceItem(db, r.stay, invoiceItem);
  qint64 days = a.value(3).toLongLong();
  if (daily > Money()) days = std::min<qint64>(days, available.units() / daily.units());
  if (daily <= Money() || days <= 0) {
    c.fail(QStringLiteral("对不起,没有可减免的费用明细!"), detail);
    return;
  }
  AsReductionItemLine(r, Money::fromUnits(daily.units() * days));
  r.approver = c.text("AS_JMCZXM");
  r.reason = a.value(4).toString().trimmed();
  const qint64 document = WriteReductionRecord(c, r);
  db.exec("update ZY_FYJMSQ set SQZT00 = '1', SJJMTS = :ts, SJJMJE = :je, DJH000 = :dj, SPR000 = :czy, "
          "SPRQ00 = SERVER_DATE(), SPSJ00 = SERVER_TIME() where SQID00 = :id",
          {{":ts", days}, {":je", r.amount.toVariant()}, {":dj", document}, {":czy", c.integer("AD_JMCZY0")},
           {":id", id}});
}

void UndoApplication(ProcCall& c) {
  Database& db = c.db();
  const qint64 id = c.integer("AD_SQID00");
  const QString detail = QStringLiteral("SP_ZY_FYJMCX_SQ: SQID00=%1").arg(id);
  ReductionRecord r;
  QSqlQuery a;
  if (!LockApplication(c, detail, QStringLiteral("1"), QStringLiteral("该减免申请未审核,不能撤销!"),
                       "FPXMID, SJJMJE, DJH000, JMYY00", r, a))
    return;
  if (db.scalar("select coalesce(JZDH00, 0) from ZY_BRFY00 where DJH000 = :d", {{":d", a.value(3)}}).toLongLong() > 0) {
    c.fail(QStringLiteral("减免金额已经结算,不能撤销!"), detail);
    return;
  }
  const Money reduced = Money::fromVariant(a.value(2));
  if (reduced != c.money("AD_CXJMJE") || a.value(3).toLongLong() != c.integer("AD_DJH000")) {
    c.fail(QStringLiteral("该减免申请已被修改,请刷新后再试!"), detail);
    return;
  }
  r.item = ReductionItemOf(db, a.value(1).toInt(), &r.name);
  AsReductionItemLine(r, -reduced);
  r.approver = c.text("AS_CZYXM0");
  r.reason = a.value(4).toString().trimmed();
  WriteReductionRecord(c, r);
  db.exec("update ZY_FYJMSQ set SQZT00 = '0', SJJMTS = 0, SJJMJE = 0, DJH000 = null, SPR000 = null, SPRQ00 = null, "
          "SPSJ00 = null where SQID00 = :id",
          {{":id", id}});
}

void ReduceCharges(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  const qint64 patient = c.integer("AD_BRID00");
  const qint64 settlement = c.integer("ad_JZDH00");
  const int invoiceItem = int(c.integer("AD_JMFPXM"));
  const QString detail = QStringLiteral("SP_ZY_BRFYJMSP: ZYID00=%1 JZDH00=%2 JMFPXM=%3 JMJE00=%4")
                             .arg(stay)
                             .arg(settlement)
                             .arg(invoiceItem)
                             .arg(c.text("AD_JMJE00"));
  ReductionRecord r;
  if (!LockReductionStay(c, stay, false, detail, r)) return;
  Money remaining = charges::RoundHalfEven(c.money("AD_JMJE00"), 2);
  if (remaining <= Money()) {
    c.fail(QStringLiteral("减免金额应为大于零的数值,请重新输入!"), detail);
    return;
  }
  const Binds binds{{":lvZYID00", stay}, {":lvBRID00", patient}, {":lvJZDH00", settlement}};
  // What each invoice item's charges in scope still come to; for a settled
  // scope, less what was reduced of them since, on unsettled documents.
  QString sql = QStringLiteral(
      "select s.ZYFPID, sum(b.HJJE00) from ZY_FYMX00 b join BM_YYSFXM s on s.SFXMID = b.XMBH00 where b.DJH000 in (") +
                charges::ReductionScopeDocuments(settlement) + QStringLiteral(")");
  if (settlement != 0)
    sql += QStringLiteral(" or (b.XMBH00 > 9999999900 and b.XMBH00 < 9999999990 and b.DJH000 in (select DJH000 "
                          "from ZY_BRFY00 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00 and JZDH00 = 0))");
  QHash<int, Money> left;
  QSqlQuery q = db.select(sql + QStringLiteral(" group by s.ZYFPID"), binds);
  while (q.next()) left[q.value(0).toInt()] += Money::fromVariant(q.value(1));
  QSqlQuery items = db.select("select r.ZYFPID, r.SFXMID, r.XMMC00 from BM_JMXMSX c join BM_YYSFXM r on r.SFXMID = c.SFXMID "
                              "where r.SFXMID > 9999999900 and r.SFXMID < 9999999990 order by c.JMYXSX, r.SFXMID");
  struct Target {
    int invoiceItem;
    qint64 item;
    QString name;
    Money left;
  };
  std::vector<Target> targets;
  Money available;
  while (items.next()) {
    const int f = items.value(0).toInt();
    if (invoiceItem != 0 && f != invoiceItem) continue;
    if (std::any_of(targets.begin(), targets.end(), [f](const Target& t) { return t.invoiceItem == f; })) continue;
    targets.push_back({f, items.value(1).toLongLong(), items.value(2).toString().trimmed(), left.value(f)});
    if (left.value(f) > Money()) available += left.value(f);
  }
  if (invoiceItem != 0 && targets.empty()) {
    c.fail(QStringLiteral("该发票项目没有对应的减免项目,请与系统维护人员联系!"), detail);
    return;
  }
  if (remaining > available) {
    c.fail(invoiceItem == 0 ? QStringLiteral("总额减免金额不能大于该病人的总费用,请重新操作!")
                            : QStringLiteral("项目减免金额不能大于该病人该项目的总费用,请重新操作!"),
           detail);
    return;
  }
  r.approver = c.text("AS_JMCZXM");
  r.reason = QStringLiteral("已记账费用减免");
  for (const Target& t : targets) {
    if (remaining <= Money()) break;
    const Money take = std::min(remaining, t.left);
    if (take <= Money()) continue;
    r.item = t.item;
    r.name = t.name;
    AsReductionItemLine(r, take);
    WriteReductionRecord(c, r);
    remaining -= take;
  }
}

void UndoChargeReduction(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  const qint64 item = c.integer("AD_XMBH00");
  const QString detail = QStringLiteral("SP_ZY_FYJMCX_REG000: ZYID00=%1 XMBH00=%2 CXJMJE=%3")
                             .arg(stay)
                             .arg(item)
                             .arg(c.text("AD_CXJMJE"));
  ReductionRecord r;
  if (!LockReductionStay(c, stay, false, detail, r)) return;
  const Money undo = charges::RoundHalfEven(c.money("AD_CXJMJE"), 2);
  const Money reduced = -Money::fromVariant(
      db.scalar("select coalesce(sum(b.HJJE00), 0) from ZY_FYMX00 b join ZY_BRFY00 a on a.DJH000 = b.DJH000 "
                "where a.ZYID00 = :z and b.XMBH00 = :x and b.XMBH00 > 9999999900 and b.XMBH00 < 9999999990",
                {{":z", stay}, {":x", item}}));
  if (undo <= Money()) {
    c.fail(QStringLiteral("取消减免金额要大于0,请重新操作!"), detail);
    return;
  }
  if (undo > reduced) {
    c.fail(QStringLiteral("取消减免金额不能大于该发票项目已减免的金额,请重新操作!"),
           detail + QStringLiteral(" 已减免:") + reduced.toString(2));
    return;
  }
  r.item = item;
  r.name = db.scalar("select XMMC00 from BM_YYSFXM where SFXMID = :x", {{":x", item}}).toString().trimmed();
  AsReductionItemLine(r, -undo);
  r.approver = c.text("AS_CZYXM0");
  r.reason = QStringLiteral("撤消已记账费用减免");
  WriteReductionRecord(c, r);
}

void ReducePendingItems(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  const int invoiceItem = int(c.integer("AD_JMFPXM"));
  const QString detail = QStringLiteral("SP_ZY_BRWJZFYJMSP: ZYID00=%1 JMFPXM=%2 JMJE00=%3")
                             .arg(stay)
                             .arg(invoiceItem)
                             .arg(c.text("AD_JMJE00"));
  ReductionRecord r;
  if (!LockReductionStay(c, stay, false, detail, r)) return;
  Money remaining = charges::RoundHalfEven(c.money("AD_JMJE00"), 2);
  if (remaining <= Money()) {
    c.fail(QStringLiteral("减免金额应为大于零的数值,请重新输入!"), detail);
    return;
  }
  // The approver goes with the item to its charge line.
  const QString approver = c.text("AS_JMCZXM").trimmed();
  QString sql = QStringLiteral(
      "select m.YJMXID, m.XMSL00, COALESCE(m.XMDJ00, a.SFJE00, 0), coalesce(m.JMJE00, 0), "
      "(select min(x.JMYXSX) from BM_JMXMSX x join BM_YYSFXM r on r.SFXMID = x.SFXMID where r.ZYFPID = a.ZYFPID) "
      "as JMYXSX from YJ_YWMX00 m join YJ_YW0000 d on d.YJDJH0 = m.YJDJH0 join BM_YYSFXM a on a.SFXMID = m.SFXMID "
      "where d.ZYID00 = :z and coalesce(d.SFDJH0, 0) = 0 and d.CXDJH0 is null and coalesce(d.XMZT00, '1') = '1'");
  Binds binds{{":z", stay}};
  if (invoiceItem != 0) {
    sql += QStringLiteral(" and a.ZYFPID = :f");
    binds.push_back({":f", invoiceItem});
  }
  struct Item {
    qint64 id;
    Money quantity, price, reduced;
  };
  std::vector<Item> items;
  Money total;
  QSqlQuery q = db.select(sql + QStringLiteral(" order by 5, m.YJMXID"), binds);
  while (q.next()) {
    Item i{q.value(0).toLongLong(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
           Money::fromVariant(q.value(3))};
    if (i.quantity <= Money()) continue;
    total += charges::LineAmount(i.price, i.quantity);
    items.push_back(i);
  }
  if (total <= Money()) {
    c.fail(QStringLiteral("对不起,没有可减免的费用明细!"), detail);
    return;
  }
  if (remaining > total) {
    c.fail(invoiceItem == 0 ? QStringLiteral("总额减免金额不能大于该病人的总金额,请重新操作!")
                            : QStringLiteral("减免金额不能大于该病人该发票项目的总金额,请重新操作!"),
           detail);
    return;
  }
  for (const Item& i : items) {
    if (remaining <= Money()) break;
    const Money amount = charges::LineAmount(i.price, i.quantity);
    const Money take = std::min(remaining, amount);
    if (take <= Money()) continue;
    const Money price =
        charges::DivideHalfUp(charges::FromMoney(amount - take), charges::FromMoney(i.quantity), 4).value_or(Money());
    // What the new price takes off, to the cent, is what the item records.
    const Money taken = amount - charges::LineAmount(price, i.quantity);
    db.exec("update YJ_YWMX00 set XMDJ00 = :dj, JMJE00 = :jm, JMSHR0 = :shr where YJMXID = :id",
            {{":dj", price.toVariant()}, {":jm", (i.reduced + taken).toVariant()}, {":shr", approver}, {":id", i.id}});
    remaining -= taken;
  }
}

}  // namespace

void registerReductionProcedures() {
  procs::registerProcedure({"SP_ZY_FYMX00_JM0000", ReduceLine, true, false});
  procs::registerProcedure({"SP_ZY_FYXX00_XMZJE0", ReduceTotal, true, false});
  procs::registerProcedure({"SP_ZY_BRFYJMSP_LN", ApproveApplication, true, false});
  procs::registerProcedure({"SP_ZY_FYJMCX_SQ", UndoApplication, true, false});
  procs::registerProcedure({"SP_ZY_BRWJZFYJMSP", ReducePendingItems, true, false});
  procs::registerProcedure({"SP_ZY_BRFYJMSP", ReduceCharges, true, false});
  procs::registerProcedure({"SP_ZY_FYJMCX_REG000", UndoChargeReduction, true, false});
}

}  // namespace his::schema::procedures

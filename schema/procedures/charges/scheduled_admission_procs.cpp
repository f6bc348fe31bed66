// SP_ZY_MZZRFYCL moves what a patient paid as an outpatient for a scheduled
// admission onto the stay, inside the caller's transaction (the window
// commits it):
//
// - the stay: the patient's first one not settled with that inpatient
//   number, locked first, then its deposit account (made when missing), as
//   every writer of a stay's money takes them;
// - the listed registrations (ad_GHID00, "1,2,3"), locked, each the
//   patient's own; the outpatient medical-tech documents of them that may
//   move (MovableExamCondition) and the lines below the unmovable items of
//   their charge documents not moved yet, locked; the registrations'
//   outpatient deposits not moved yet, locked. Nothing left: refused.
// - each outpatient charge document is reversed on its side by a document of
//   the lines taken back, each medical-tech document by a reversing one;
//   the lines are charged, wholly self-paid, on one new unsettled charge
//   document of the stay (SP_ZY_FYMX00_REG000, SP_ZY_BRFY00_REG000), and
//   each document is copied onto the stay, charged and confirmed;
// - each deposit becomes an open payment of the stay's deposit account
//   (CZLX00 '2', handed in already at the outpatient desk), its amount in
//   the account's balance by its way of payment;
// - the moves are recorded (SF_ZRZYMX a row per document, SF_ZRZYXX a row
//   per deposit) under one new serial, which every row touched carries in
//   its ZRZYLS, and which comes back in as_ZRZYLS.
#include <QSqlQuery>
#include <map>
#include <vector>

#include "charges/scheduled_admission_service.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/charges/charges_procedures.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

constexpr int kDepositAccount = 2;
constexpr int kCashMethod = 1;
const char* const kProc = "SP_ZY_MZZRFYCL";

struct Exam {
  qint64 document = 0, chargeDocument = 0, registration = 0;
};
struct OutpatientLine {
  qint64 id = 0, item = 0;
  QString name;
  Money price, quantity, amount;
  qint64 orderDept = 0, orderDoctor = 0, execDept = 0, execDoctor = 0;
};
struct Deposit {
  qint64 document = 0;
  int method = 0;
  QString methodName;
  Money amount;
};

// "1,2,3": the registration ids, each a whole number above 0; empty when the
// text is anything else.
QList<qint64> ParseIds(const QString& text) {
  QList<qint64> ids;
  for (const QString& part : text.split(',')) {
    bool ok = false;
    const qint64 id = part.trimmed().toLongLong(&ok);
    if (!ok || id <= 0) return {};
    if (!ids.contains(id)) ids << id;
  }
  return ids;
}

// " in (:lvGH0, :lvGH1 ...)" with the ids bound.
QString InIds(const QList<qint64>& ids, Binds& b) {
  QStringList names;
  for (int i = 0; i < ids.size(); ++i) {
    names << QStringLiteral(":lvGH%1").arg(i);
    b.emplace_back(names.last(), ids.at(i));
  }
  return QStringLiteral(" in (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
}

bool Fail(ProcCall& c, StoredProc& p) {
  if (p.succeeded()) return false;
  c.fail(p.userMessage(), p.systemMessage());
  return true;
}

void moveScheduledCharges(ProcCall& c) {
  Database& db = c.db();
  c.set("as_ZRZYLS", 0);
  const qint64 patient = c.integer("ad_BRID00");
  const QString inpatientNo = c.text("ad_ZYH000");
  const int oper = int(c.integer("ad_CZY000"));
  const int dept = int(c.integer("ad_CZYKS0"));
  const QString detail = QStringLiteral("%1: BRID00=%2 ZYH000=%3 GHID00=%4")
                             .arg(QLatin1String(kProc))
                             .arg(patient)
                             .arg(inpatientNo, c.rawText("ad_GHID00"));
  const QList<qint64> registrations = ParseIds(c.text("ad_GHID00"));
  if (registrations.isEmpty()) return c.fail(QStringLiteral("未找到有效的挂号,无法继续找到费用处理！"), detail);

  // The stay, then its account, then what moves.
  QSqlQuery s = db.select(
      "select ZYID00, XM0000, FBBH00 from ZY_BRXXB0 where BRID00 = :lvBRID00 and ZYH000 = :lvZYH000 "
      "and BRZT00 not in ('4', '5', '9') order by ZYID00 limit 1",
      {{":lvBRID00", patient}, {":lvZYH000", inpatientNo}});
  if (!s.next()) return c.fail(QStringLiteral("未找到有效的住院病人基本信息！"), detail);
  const qint64 stay = s.value(0).toLongLong();
  const QString name = s.value(1).toString().trimmed();
  const int fee = s.value(2).toInt();
  s.finish();
  const LockedStay locked = LockStayMoney(db, stay);
  if (!locked.found || locked.state == "4" || locked.state == "5" || locked.state == "9")
    return c.fail(QStringLiteral("病人已经结算出院或取消入院,不能处理择日住院费用!"), detail);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YBYJS0, YBYZF0) "
          "values (:b, :j, '0', 0, 0, 0, 0, 0, 0) on conflict (BRID00, JFLBID) do nothing",
          {{":b", patient}, {":j", kDepositAccount}});
  QSqlQuery a = db.select("select XJYE00, ZZYE00, ZYE000, YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update",
                          {{":b", patient}, {":j", kDepositAccount}});
  a.next();
  const Money cash = Money::fromVariant(a.value(0)), transfer = Money::fromVariant(a.value(1)),
              total = Money::fromVariant(a.value(2));
  a.finish();

  Binds ids;
  const QString inRegistrations = InIds(registrations, ids);
  Binds rb = ids;  // the ids and the patient
  rb.emplace_back(":lvBRID00", patient);
  std::map<qint64, QString> numbers;  // registration -> GHH000
  QSqlQuery g = db.select("select GHID00, BRID00, GHH000 from MZ_ZRZYGH where GHID00" + inRegistrations +
                              " order by GHID00 for update",
                          ids);
  while (g.next()) {
    if (g.value(1).toLongLong() != patient)
      return c.fail(QStringLiteral("挂号信息不属于该病人,无法进行择日费用处理!"), detail);
    numbers[g.value(0).toLongLong()] = g.value(2).toString().trimmed();
  }
  g.finish();
  if (int(numbers.size()) != registrations.size())
    return c.fail(QStringLiteral("未找到有效的挂号,无法继续找到费用处理！"), detail);

  // The documents that move, by charge document, and their lines.
  std::vector<Exam> exams;
  QSqlQuery e = db.select("select a.YJDJH0, a.SFDJH0, a.ZYGHID from YJ_YW0000 a where " + charges::MovableExamCondition() +
                              " and a.ZYGHID" + inRegistrations + " order by a.SFDJH0, a.YJDJH0 for update",
                          rb);
  while (e.next()) exams.push_back({e.value(0).toLongLong(), e.value(1).toLongLong(), e.value(2).toLongLong()});
  e.finish();
  std::map<qint64, std::vector<OutpatientLine>> lines;  // charge document -> lines still to move
  for (const Exam& x : exams) {
    if (lines.count(x.chargeDocument)) continue;
    QSqlQuery l = db.select(
        "select MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, ZXKS00, ZXYS00 from SF_FYMX00 "
        "where DJH000 = :d and COALESCE(ZRZYLS, 0) = 0 and XMBH00 < :max order by MXID00 for update",
        {{":d", x.chargeDocument}, {":max", charges::kFirstUnmovableItem}});
    std::vector<OutpatientLine>& list = lines[x.chargeDocument];
    while (l.next())
      list.push_back({l.value(0).toLongLong(), l.value(1).toLongLong(), l.value(2).toString().trimmed(),
                      Money::fromVariant(l.value(3)), Money::fromVariant(l.value(4)), Money::fromVariant(l.value(5)),
                      l.value(6).toLongLong(), l.value(7).toLongLong(), l.value(8).toLongLong(), l.value(9).toLongLong()});
  }
  std::vector<Deposit> deposits;
  QSqlQuery d = db.select("select DJH000, ZFFS00, ZFFSMC, JFJE00 from SF_BRJFB0 where BRID00 = :lvBRID00 and GHID00" +
                              inRegistrations + " and COALESCE(ZRZYLS, 0) = 0 and JFJE00 <> 0 order by DJH000 for update",
                          rb);
  while (d.next())
    deposits.push_back({d.value(0).toLongLong(), d.value(1).toInt(), d.value(2).toString().trimmed(),
                        Money::fromVariant(d.value(3))});
  d.finish();
  bool anyLine = false;
  for (const auto& [doc, list] : lines) anyLine = anyLine || !list.empty();
  if (!anyLine && deposits.empty())
    return c.fail(QStringLiteral("该病人的门诊择日费用已经处理,没有可以转为住院的费用!"), detail);

  const qint64 serial = db.nextVal("SQ_SF_ZRZYMX_ZRZYLS");
  const QString operName = db.scalar("select XM0000 from BM_YGBM00 where YGBH00 = :o", {{":o", oper}}).toString().trimmed();

  // The deposits first: the charge document lowers the pre-deducted balance
  // from what the account holds with them.
  Money movedCash, movedTransfer;
  for (const Deposit& x : deposits) (x.method == kCashMethod ? movedCash : movedTransfer) += x.amount;
  const Money moved = movedCash + movedTransfer;
  if (!(cash + movedCash).fitsColumn() || !(transfer + movedTransfer).fitsColumn() || !(total + moved).fitsColumn())
    return c.fail(QStringLiteral("金额超出病人账户能够记录的范围,操作失败!"), detail);
  for (const Deposit& x : deposits) {
    const qint64 payment = db.nextVal("SQ_ZY_BRJFB0_DJH000");
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
            "JFBZ00, JFCZY0, CZYXM0, CZYKS0, CZLX00, ZRZYLS, JKBID0, JZDH00, CZRQ00, CZSJ00) "
            "values (:d, :b, :z, :j, 0, SERVER_DATE(), SERVER_TIME(), :fs, :fsmc, :je, :bz, :op, :opn, :ks, '2', :s, "
            ":jk, 0, SERVER_DATE(), SERVER_TIME())",
            {{":d", payment}, {":b", patient}, {":z", stay}, {":j", kDepositAccount}, {":fs", x.method},
             {":fsmc", x.methodName}, {":je", x.amount.toVariant()}, {":bz", x.amount < Money() ? "1" : "0"},
             {":op", oper}, {":opn", operName}, {":ks", dept}, {":s", serial}, {":jk", charges::kHandedInOutpatient}});
    db.exec("insert into SF_ZRZYXX (BRID00, ZYID00, CZRQ00, CZSJ00, CZY000, ZRZYLS, ZT0000, MZYJJH, ZYYJJH, JFJE00) "
            "values (:b, :z, SERVER_DATE(), SERVER_TIME(), :op, :s, '1', :mz, :zy, :je)",
            {{":b", patient}, {":z", stay}, {":op", oper}, {":s", serial}, {":mz", x.document}, {":zy", payment},
             {":je", x.amount.toVariant()}});
    db.exec("update SF_BRJFB0 set ZRZYLS = :s where DJH000 = :d", {{":s", serial}, {":d", x.document}});
  }
  if (!moved.isZero())
    db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 + :x, ZZYE00 = ZZYE00 + :z, ZYE000 = ZYE000 + :t, "
            "YKZYE0 = YKZYE0 + :t2 where BRID00 = :b and JFLBID = :j",
            {{":x", movedCash.toVariant()}, {":z", movedTransfer.toVariant()}, {":t", moved.toVariant()},
             {":t2", moved.toVariant()}, {":b", patient}, {":j", kDepositAccount}});

  // The charges: reversed on the outpatient side, charged on the stay.
  const qint64 stayDocument = anyLine ? db.nextVal("SQ_ZY_BRJFB0_DJH000") : 0;
  std::map<qint64, qint64> reversals;  // outpatient charge document -> its reversal
  for (const auto& [doc, list] : lines) {
    if (list.empty()) continue;
    const qint64 reversal = db.nextVal("SQ_SF_BRFY00_DJH000");
    reversals[doc] = reversal;
    db.exec("insert into SF_BRFY00 (DJH000, BRID00, MZID00, JZDH00) select :r, BRID00, MZID00, JZDH00 from SF_BRFY00 "
            "where DJH000 = :d",
            {{":r", reversal}, {":d", doc}});
    for (const OutpatientLine& l : list) {
      db.exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, KDKS00, "
              "KDYS00, ZXKS00, ZXYS00, ZRZYLS) "
              "select :id, :r, BRID00, SERVER_DATE(), XMBH00, XMMC00, XMDJ00, 0 - XMSL00, 0 - HJJE00, KDKS00, KDYS00, "
              "ZXKS00, ZXYS00, :s from SF_FYMX00 where MXID00 = :l",
              {{":id", db.nextVal("SQ_SF_FYMX00_MXID00")}, {":r", reversal}, {":s", serial}, {":l", l.id}});
      db.exec("update SF_FYMX00 set ZRZYLS = :s where MXID00 = :l", {{":s", serial}, {":l", l.id}});
      StoredProc p(db, QStringLiteral("SP_ZY_FYMX00_REG000"));
      p.set("AD_DJH000", stayDocument).set("AD_ZYID00", stay).set("AD_XMBH00", l.item).set("AS_XMMC00", l.name)
          .set("AD_XMDJ00", l.price.toVariant()).set("AD_XMSL00", l.quantity.toVariant())
          .set("AD_HJJE00", l.amount.toVariant()).set("AD_ZFJE00", l.amount.toVariant()).set("AD_JZJE00", 0)
          .set("AD_GFJE00", 0).set("AD_ZFBL00", 1).set("AD_KDKS00", l.orderDept).set("AD_KDYS00", l.orderDoctor)
          .set("AD_ZXKS00", l.execDept).set("AD_ZXYS00", l.execDoctor).set("AS_SFYDJ0", QStringLiteral("0"));
      p.exec();
      if (Fail(c, p)) return;
    }
  }
  if (anyLine) {
    StoredProc p(db, QStringLiteral("SP_ZY_BRFY00_REG000"));
    p.set("AS_YBDJH0", QStringLiteral("0")).set("AS_ZYH000", inpatientNo).set("AD_ZYID00", stay)
        .set("AS_JFLBMC", QStringLiteral("住院预交金")).set("AD_BRID00", patient).set("AS_XM0000", name)
        .set("AD_BRFB00", fee).set("AD_CZY000", oper).set("AS_CZYXM0", operName).set("AD_CZYKS0", dept)
        .set("AD_DJH000", stayDocument).set("as_yexm00", QString());
    p.exec();
    if (Fail(c, p)) return;
    db.exec("update ZY_FYMX00 set ZRZYLS = :s where DJH000 = :d", {{":s", serial}, {":d", stayDocument}});
  }

  // The documents: each reversed on its side and copied onto the stay.
  std::map<qint64, bool> documentCounted;
  for (const Exam& x : exams) {
    if (!reversals.count(x.chargeDocument)) continue;
    const qint64 reversal = db.nextVal("SQ_YJ_YW0000_YJDJH0");
    const qint64 copy = db.nextVal("SQ_YJ_YW0000_YJDJH0");
    const char* const columns =
        "XMMC00, DW0000, KDKS00, KDYS00, YJKS00, ZXR000, LRR000, KDRQ00, KDSJ00, XMZT00, YJFZH0, FJDJBZ";
    db.exec(QStringLiteral("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, BRID00, MZZYBZ, SL0000, ZJE000, CXDJH0, "
                           "SFDJH0, ZRZYLS, %1) select :n, null, ZYGHID, BRID00, '0', 0 - SL0000, 0 - ZJE000, YJDJH0, "
                           ":sf, :s, %1 from YJ_YW0000 where YJDJH0 = :d")
                .arg(QLatin1String(columns)),
            {{":n", reversal}, {":sf", reversals[x.chargeDocument]}, {":s", serial}, {":d", x.document}});
    db.exec(QStringLiteral("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, BRID00, MZZYBZ, SL0000, ZJE000, SFDJH0, "
                           "ZRZYLS, JZQRR0, JZQRRQ, JZQRSJ, %1) select :n, :z, :z2, BRID00, '1', SL0000, ZJE000, :sf, :s, "
                           ":op, SERVER_DATE(), SERVER_TIME(), %1 from YJ_YW0000 where YJDJH0 = :d")
                .arg(QLatin1String(columns)),
            {{":n", copy}, {":z", stay}, {":z2", stay}, {":sf", stayDocument}, {":s", serial}, {":op", oper},
             {":d", x.document}});
    QSqlQuery items = db.select("select SFXMID, XMSL00, XMDJ00, ZFBL00, YBBZ00 from YJ_YWMX00 where YJDJH0 = :d "
                                "order by YJMXID",
                                {{":d", x.document}});
    std::vector<QVariantList> copied;
    while (items.next())
      copied.push_back({items.value(0), items.value(1), items.value(2), items.value(3), items.value(4)});
    items.finish();
    for (const QVariantList& i : copied)
      db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00, ZFBL00, YBBZ00) "
              "values (:id, :n, :xm, :sl, :dj, :bl, :yb)",
              {{":id", db.nextVal("SQ_YJ_YWMX00_YJMXID")}, {":n", copy}, {":xm", i[0]}, {":sl", i[1]}, {":dj", i[2]},
               {":bl", i[3]}, {":yb", i[4]}});
    db.exec("update YJ_YW0000 set CXSL00 = SL0000, ZRZYLS = :s where YJDJH0 = :d", {{":s", serial}, {":d", x.document}});
    // The lines of a charge document count once, on its first document.
    Money amount;
    if (!documentCounted[x.chargeDocument]) {
      documentCounted[x.chargeDocument] = true;
      for (const OutpatientLine& l : lines[x.chargeDocument]) amount += l.amount;
    }
    db.exec("insert into SF_ZRZYMX (BRID00, ZYID00, GHID00, GHH000, CZRQ00, CZSJ00, CZY000, ZRZYLS, HJJE00, MZYJDH, "
            "MZYJCX, ZYYJDH, MZSFDH, MZSFCX, ZYSFDH) "
            "values (:b, :z, :gh, :ghh, SERVER_DATE(), SERVER_TIME(), :op, :s, :je, :mzyj, :mzcx, :zyyj, :mzsf, :mzsfcx, "
            ":zysf)",
            {{":b", patient}, {":z", stay}, {":gh", x.registration}, {":ghh", numbers[x.registration]},
             {":op", oper}, {":s", serial}, {":je", amount.toVariant()}, {":mzyj", x.document}, {":mzcx", reversal},
             {":zyyj", copy}, {":mzsf", x.chargeDocument}, {":mzsfcx", reversals[x.chargeDocument]},
             {":zysf", stayDocument}});
  }
  ids.emplace_back(":s", serial);
  db.exec("update MZ_ZRZYGH set ZRZYLS = :s where GHID00" + inRegistrations, ids);
  c.set("as_ZRZYLS", serial);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

void registerScheduledAdmissionProcedures() {
  procs::registerProcedure({"SP_ZY_MZZRFYCL", moveScheduledCharges, false, false});
}

}  // namespace his::schema::procedures

// The deposit account's writers and its small functions.
//
// SP_ZY_BRZHXX posts one collection or refund onto a patient's account: the
// payment row, the receipt paper drawn from the cashier's stock and the
// account's new balances, as one unit. The payment's stay and then the
// account row are locked before the account is read, so two desks posting to
// one account wait for each other instead of losing an update, and a posting
// queues behind the stay's settlement; the stock's draw locks the cashier's
// range the same way.
//
// SP_ZY_POSLSZ records one bank-terminal transaction in the ledger.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

struct Account {
  bool exists = false;
  QString state;
  Money cash, transfer, total, preDeducted;
};

Account lockAccount(Database& db, qint64 patient, int category) {
  QSqlQuery q = db.select(
      "select SFDJ00, XJYE00, ZZYE00, ZYE000, YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update",
      {{":b", patient}, {":j", category}});
  Account a;
  if (q.next()) {
    a.exists = true;
    a.state = q.value(0).toString().trimmed();
    a.cash = Money::fromVariant(q.value(1));
    a.transfer = Money::fromVariant(q.value(2));
    a.total = Money::fromVariant(q.value(3));
    a.preDeducted = Money::fromVariant(q.value(4));
  }
  q.finish();
  return a;
}

QString stateRefusal(const QString& state) {
  if (state.isEmpty() || state == "0") return {};
  return state == "1" ? QStringLiteral("病人的账户已冻结,不能进行预交金操作!")
                      : QStringLiteral("病人的账户已停用,不能进行预交金操作!");
}

void postDeposit(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00");
  const qint64 oper = c.integer("AD_CZY000");
  const QString operation = c.text("AS_CZBZ00");
  const Money cash = c.money("AD_XJYE00");
  const Money transfer = c.money("AD_ZZYE00");
  const Money amount = cash + transfer;
  const bool refund = operation == "1" || operation == "3";
  const QString detail = QString("SP_ZY_BRZHXX: BRID00=%1 CZBZ00=%2 XJYE00=%3 ZZYE00=%4")
                             .arg(patient).arg(operation, cash.toString(2), transfer.toString(2));

  if (operation != "0" && !refund) return c.fail(QString("未知的预交金操作类型[%1]!").arg(operation), detail);
  QSqlQuery p = db.select("select BRXM00, BRXB00 from BM_BRXXB0 where BRID00 = :b", {{":b", patient}});
  if (!p.next()) return c.fail(QStringLiteral("系统中没有该病人的信息,操作失败!"), detail);
  const QString name = p.value(0).toString().trimmed();
  const QString sex = p.value(1).toString().trimmed();
  p.finish();

  const QVariant category =
      db.scalar("select JFLBID from BM_BRJFLB where JFLBMC = :m and JFLBID <> 0", {{":m", c.text("AS_JFLBMC")}});
  if (category.isNull()) return c.fail(QString("账户类别[%1]不存在!").arg(c.text("AS_JFLBMC")), detail);
  const QVariant method = db.scalar("select ZFFSBH from vw_bm_brzffs where ZFFSMC = :m", {{":m", c.text("AS_ZFFSMC")}});
  if (method.isNull()) return c.fail(QString("付款方式[%1]不存在!").arg(c.text("AS_ZFFSMC")), detail);
  const int methodCode = method.toInt();
  // A posting moves one side: cash for cash, the transfer balance otherwise.
  if ((methodCode == kCashMethod && !transfer.isZero()) || (methodCode != kCashMethod && !cash.isZero()))
    return c.fail(QStringLiteral("付款方式与记账金额不符!"), detail);
  if (amount.isZero()) return c.fail(QStringLiteral("病人的预交金额不能为零!"), detail);
  // What the money columns cannot hold is refused here, alike on both
  // engines (PostgreSQL would fail on it, SQLite would keep it).
  const QString beyondColumns = QStringLiteral("金额超出病人账户能够记录的范围,操作失败!");
  if (!amount.fitsEntry() || !c.money("AD_BJJE00").fitsColumn() || !c.money("AD_TYJE00").fitsColumn() ||
      !c.money("AD_YXQFJE").fitsColumn())
    return c.fail(beyondColumns, detail);
  if (refund != (amount < Money()))
    return c.fail(refund ? QStringLiteral("退款金额应为负数!") : QStringLiteral("交款金额应该为大于0的值!"), detail);

  // The stay the payment belongs to: the one in hospital, else the latest.
  QSqlQuery s = db.select(
      "select ZYID00, ZYH000 from ZY_BRXXB0 where BRID00 = :b "
      "order by case when CYRQ00 is null then 0 else 1 end, ZYID00 desc limit 1",
      {{":b", patient}});
  qint64 stay = 0;
  QString stayNo;
  if (s.next()) {
    stay = s.value(0).toLongLong();
    stayNo = s.value(1).toString().trimmed();
  }
  s.finish();

  // The stay before the account, the order every writer of a stay's money
  // takes them in.
  if (stay != 0) LockStayMoney(db, stay);
  const int cat = category.toInt();
  if (!refund) {
    // A new account takes the limits given; an existing one keeps its own.
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE, YBYJS0, YBYZF0) "
            "values (:b, :j, '0', 0, 0, 0, :bj, :ty, :qf, 0, 0) on conflict (BRID00, JFLBID) do nothing",
            {{":b", patient}, {":j", cat}, {":bj", c.money("AD_BJJE00").toVariant()},
             {":ty", c.money("AD_TYJE00").toVariant()}, {":qf", c.money("AD_YXQFJE").toVariant()}});
  }
  const Account account = lockAccount(db, patient, cat);
  if (!account.exists) return c.fail(QStringLiteral("病人没有该类别的账户,不能退款!"), detail);
  if (const QString r = stateRefusal(account.state); !r.isEmpty()) return c.fail(r, detail);
  if (!(account.cash + cash).fitsColumn() || !(account.transfer + transfer).fitsColumn() ||
      !(account.total + amount).fitsColumn() || !(account.preDeducted + amount).fitsColumn())
    return c.fail(beyondColumns, detail);
  if (refund && (account.cash + account.transfer + amount) < Money())
    return c.fail(QString("退款金额%1超过病人账户余额%2,操作失败!")
                      .arg(amount.abs().toString(2), (account.cash + account.transfer).toString(2)),
                  detail);
  if (refund && methodCode == kCashMethod && (account.cash + amount) < Money())
    return c.fail(QString("退款金额%1超过病人的现金余额%2,操作失败!").arg(amount.abs().toString(2), account.cash.toString(2)),
                  detail);

  const DrawnPaper paper = DrawDepositPaper(db, refund ? kRefundReceipt : kDepositReceipt, oper, c.text("AS_YJJXH0"));
  if (!paper.ok()) return c.fail(paper.refusal, detail);

  // The pre-deducted balance moves with the balance (while it is kept at all).
  db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 + :x, ZZYE00 = ZZYE00 + :z, ZYE000 = ZYE000 + :t, "
          "YKZYE0 = YKZYE0 + :t2 where BRID00 = :b and JFLBID = :j",
          {{":x", cash.toVariant()}, {":z", transfer.toVariant()}, {":t", amount.toVariant()}, {":t2", amount.toVariant()},
           {":b", patient}, {":j", cat}});

  const qint64 doc = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "ZPH000, ZPKHYH, ZPDWMC, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) "
          "values (:d, :b, :z, :j, :p, SERVER_DATE(), SERVER_TIME(), :fs, :fsmc, :je, :bz, :zph, :yh, :dw, :op, :opn, "
          "(select BMBH00 from BM_YGBM00 where YGBH00 = :opk), 0, :jz, SERVER_DATE(), SERVER_TIME())",
          {{":d", doc}, {":b", patient}, {":z", stay}, {":j", cat}, {":p", paper.paperId}, {":fs", methodCode},
           {":fsmc", c.text("AS_ZFFSMC")}, {":je", amount.toVariant()}, {":bz", refund ? "1" : "0"},
           {":zph", c.text("AS_ZPH000")}, {":yh", c.text("AS_ZPKHYH")}, {":dw", c.text("AS_ZPDWMC")}, {":op", oper},
           {":opn", c.text("AS_CZYXM0")}, {":opk", oper}, {":jz", c.integer("AD_JZDH00")}});

  const Money card = methodCode == kCardMethod ? amount : Money();
  db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, JFLBID = :j, "
          "ZFFS00 = :fs, XJJE00 = :xj, ZZJE00 = :zz, YHKJE0 = :yhk where PJH000 = :p",
          {{":b", patient}, {":z", stay}, {":zyh", stayNo}, {":xm", name}, {":xb", sex}, {":j", cat}, {":fs", methodCode},
           {":xj", cash.toVariant()}, {":zz", transfer.toVariant()}, {":yhk", card.toVariant()}, {":p", paper.paperId}});

  // A card payment books the terminal transaction behind its reference.
  if (methodCode == kCardMethod && !c.text("AS_ZPH000").isEmpty()) {
    db.exec("update ZY_POSLSZ set ZT0000 = '1', DJH000 = :d, JFJE00 = :je, JFRQ00 = SERVER_DATE(), JFSJ00 = SERVER_TIME() "
            "where BRID00 = :b and XTCKH0 = :ref and JYLX00 = :t and ZT0000 = '0'",
            {{":d", doc}, {":je", amount.toVariant()}, {":b", patient}, {":ref", c.text("AS_ZPH000")},
             {":t", refund ? "02" : "00"}});
  }
  c.set("AD_PJH000", paper.paperId);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

Money moneyOf(const QString& text) {
  const auto m = Money::parse(text.trimmed());
  return m ? *m : Money();
}

void postLedger(ProcCall& c) {
  Database& db = c.db();
  const qint64 id = db.nextVal("SQ_ZY_POSLSZ_XTGZH0");
  const QString type = c.text("AD_JYLX00");
  const Money requested = moneyOf(c.text("AD_SKJE00"));
  const Money answered = moneyOf(c.text("AD_JYJE00"));
  const qint64 doc = c.integer("AS_DJH000");
  // A refund counts against the sale it returns: the refunded amount is kept
  // on the refund row and added to the sale's TKJE00.
  const bool isRefund = type == "02";
  static const QStringList kTexts = {"SKLSH0", "SKZDH0", "SKRQ00", "SKCKH0", "SKQS00", "KTH000", "MISLSH", "JYSJ00",
                                     "JYRQ00", "KLX000", "FKHMC0", "JYMC00", "XTCKH0", "SQM000", "ZDH000", "KHH000",
                                     "ZDLSH0", "ZDPCH0", "ICKXLH", "PBHKH0", "YZDLSH", "YJYRQ0", "YXTCKH", "LJJG00",
                                     "FQQS00", "CWSM00"};
  QString cols = "XTGZH0, BRID00, ZYID00, ZYH000, BRXM00, CZY000, CZYXM0, CZLX00, CZRQ00, CZSJ00, JYLX00, SKJE00, TKJE00, "
                 "JYJE00, XFJFJE, XJYE00, CZBZ00, DJH000, ZT0000";
  QString vals = ":id, :b, :z, :zyh, :xm, :op, :opn, :lx, SERVER_DATE(), SERVER_TIME(), :t, :sk, :tk, :jy, :jf, :xj, :bz, "
                 ":d, :zt";
  Binds binds{{":id", id},
              {":b", c.integer("AD_BRID00")},
              {":z", c.integer("AD_ZYID00")},
              {":zyh", c.text("AD_ZYH000")},
              {":xm", c.text("AD_BRXM00")},
              {":op", c.integer("AD_CZY000")},
              {":opn", c.text("AD_CZYXM0")},
              {":lx", c.text("AD_CZLX00")},
              {":t", type},
              {":sk", (isRefund ? Money() : requested).toVariant()},
              {":tk", (isRefund ? answered : Money()).toVariant()},
              {":jy", answered.toVariant()},
              {":jf", moneyOf(c.text("AD_XFJFJE")).toVariant()},
              {":xj", moneyOf(c.text("AD_XJYE00")).toVariant()},
              {":bz", c.integer("AD_CZBZ00")},
              {":d", doc},
              {":zt", doc > 0 ? "1" : "0"}};
  for (const QString& f : kTexts) {
    cols += ", " + f;
    vals += ", :" + f.toLower();
    binds.push_back({":" + f.toLower(), c.text("AD_" + f)});
  }
  db.exec("insert into ZY_POSLSZ (" + cols + ") values (" + vals + ")", binds);
  if (type == "01") {
    // A void cancels the sale it names (by the sale's terminal serial).
    db.exec("update ZY_POSLSZ set ZT0000 = '2' where BRID00 = :b and JYLX00 = '00' and ZDLSH0 = :orig and ZT0000 <> '1'",
            {{":b", c.integer("AD_BRID00")}, {":orig", c.text("AD_YZDLSH")}});
  } else if (isRefund && !c.text("AD_YXTCKH").isEmpty()) {
    db.exec("update ZY_POSLSZ set TKJE00 = TKJE00 + :tk where BRID00 = :b and JYLX00 = '00' and XTCKH0 = :ref",
            {{":tk", answered.toVariant()}, {":b", c.integer("AD_BRID00")}, {":ref", c.text("AD_YXTCKH")}});
  }
  c.set("AD_XTGZH0", id);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

qint64 intArg(const QVariantList& a, int i) { return a.value(i).toString().trimmed().toLongLong(); }

// The patient's deposit account balance with its allowed arrears, less what
// the open stay has charged and not yet settled (summed from the lines).
Money availableAmount(Database& db, qint64 patient) {
  QSqlQuery q = db.select("select XJYE00, ZZYE00, YXQFJE from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}});
  Money total;
  if (q.next()) total = Money::fromVariant(q.value(0)) + Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2));
  q.finish();
  const Money charged = Money::fromVariant(db.scalar(
      "select coalesce(sum(m.ZFJE00), 0) from ZY_FYMX00 m, ZY_BRXXB0 s "
      "where m.ZYID00 = s.ZYID00 and s.BRID00 = :b and s.CYRQ00 is null and m.JZDH00 = 0",
      {{":b", patient}}));
  return total - charged;
}

// The same figure as the wards read it from the account alone: the
// pre-deducted balance (the balance less the unsettled self-paid charges,
// kept by every posting and charge document; the balance itself before the
// first charge) with the allowed arrears, and for an insured stay the
// insurer's advance not yet pre-settled. A stay of many lines costs no more
// than one of a few.
Money wardAvailableAmount(Database& db, qint64 patient, bool withInsurance) {
  QSqlQuery q = db.select("select YKZYE0, ZYE000, YXQFJE, YBYZF0, YBYJS0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                          {{":b", patient}});
  if (!q.next()) return Money();
  Money total = (q.value(0).isNull() ? Money::fromVariant(q.value(1)) : Money::fromVariant(q.value(0))) +
                Money::fromVariant(q.value(2));
  if (withInsurance) total += Money::fromVariant(q.value(3)) - Money::fromVariant(q.value(4));
  return total;
}

bool isInsured(Database& db, qint64 patient) {
  return db.scalar("select 1 from ZY_BRXXB0 where BRID00 = :b and CYRQ00 is null and FBBH00 = 3 limit 1", {{":b", patient}})
      .isValid();
}

}  // namespace

QString DepositSystemParam(Database& db, const QString& name) {
  return db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = :n limit 1", {{":n", name}}).toString().trimmed();
}

void StampPaperTakeBack(Database& db, qint64 doc) {
  db.exec(QStringLiteral(
              "update ZY_PJSYQK set HSRQ00 = (select HSRQ00 from ZY_BRJFB0 where DJH000 = :d1), "
              "HSSJ00 = (select HSSJ00 from ZY_BRJFB0 where DJH000 = :d2), "
              "HSCZY0 = (select HSCZY0 from ZY_BRJFB0 where DJH000 = :d3), "
              "HSCZXM = (select HSCZXM from ZY_BRJFB0 where DJH000 = :d4) "
              "where PJH000 = (select PJH000 from ZY_BRJFB0 where DJH000 = :d5) and PLBH00 in (4, 8)"),
          {{":d1", doc}, {":d2", doc}, {":d3", doc}, {":d4", doc}, {":d5", doc}});
}

DrawnPaper DrawDepositPaper(Database& db, int kind, qint64 holder, const QString& serial) {
  PaperDraw draw;
  draw.kind = kind;
  draw.holder = holder;
  draw.serial = serial;
  draw.fromStock = DepositSystemParam(db, "ZY_PJHSC0") == "1";
  return DrawPaper(db, draw);
}

void registerDepositProcedures() {
  // The posting's own statements run once each; its paper's draw is what
  // it keeps prepared.
  procs::registerProcedure({"SP_ZY_BRZHXX", postDeposit, true, false, {}, PrepareDrawStatements});
  procs::registerProcedure({"SP_ZY_POSLSZ", postLedger, true, false});

  // SP_SF_KYJE00(0, patient) and SF_BQ_KYJE00(0, patient): what the patient
  // may still spend; the wards' figure counts the insurer's allowance too.
  procs::registerFunction({"SP_SF_KYJE00", [](Database& db, const QVariantList& a) {
                             return availableAmount(db, intArg(a, 1)).toVariant();
                           }});
  procs::registerFunction({"SF_BQ_KYJE00", [](Database& db, const QVariantList& a) {
                             const qint64 patient = intArg(a, 1);
                             return wardAvailableAmount(db, patient, isInsured(db, patient)).toVariant();
                           }});
  // SF_ZY_GETTTZY(patient, unit, kind): 1 when the unit (the patient's own
  // unit when none is given) admits its patients as a group.
  procs::registerFunction({"SF_ZY_GETTTZY", [](Database& db, const QVariantList& a) {
                             QString unit = a.value(1).toString().trimmed();
                             if ((unit.isEmpty() || unit == "0") && intArg(a, 0) > 0)
                               unit = db.scalar("select TYDWID from BM_BRXXB0 where BRID00 = :b", {{":b", intArg(a, 0)}})
                                          .toString()
                                          .trimmed();
                             if (unit.isEmpty()) return QVariant(0);
                             const QString flag =
                                 db.scalar("select TTZYBZ from BM_TYDWB0 where DWID00 = :d and SFYX00 = 'Y'", {{":d", unit}})
                                     .toString()
                                     .trimmed();
                             return QVariant(flag == "1" ? 1 : 0);
                           }});
  // SF_ZY_GETTTZHYE(patient, kind): the balance of the group account that
  // covers the patient ("1" the whole balance, else what is not frozen).
  procs::registerFunction({"SF_ZY_GETTTZHYE", [](Database& db, const QVariantList& a) {
                             const qint64 group =
                                 db.scalar("select TTBRID from BM_BRXXB0 where BRID00 = :b", {{":b", intArg(a, 0)}}).toLongLong();
                             if (group <= 0) return Money().toVariant();
                             QSqlQuery q = db.select("select ZYE000, TTDJJE from ZY_BRZHXX where BRID00 = :g and JFLBID = 2",
                                                     {{":g", group}});
                             Money m;
                             if (q.next()) {
                               m = Money::fromVariant(q.value(0));
                               if (a.value(1).toString().trimmed() != "1") m -= Money::fromVariant(q.value(1));
                             }
                             return m.toVariant();
                           }});
  // SF_ZY_CHECKTTBR(patient, group patient, group kind): 2 when the patient
  // belongs to that group with that kind, 1 to another group, 0 to none.
  procs::registerFunction({"SF_ZY_CHECKTTBR", [](Database& db, const QVariantList& a) {
                             QSqlQuery q = db.select("select TTBRID, TTLX00 from BM_BRXXB0 where BRID00 = :b",
                                                     {{":b", intArg(a, 0)}});
                             if (!q.next() || q.value(0).toLongLong() <= 0) return QVariant(0);
                             const bool same = q.value(0).toLongLong() == intArg(a, 1) &&
                                               q.value(1).toString().trimmed() == a.value(2).toString().trimmed();
                             return QVariant(same ? 2 : 1);
                           }});
  // SF_ZY_BRZHFYXX(stay): the account summary line of the deposit form.
  procs::registerFunction({"SF_ZY_BRZHFYXX", [](Database& db, const QVariantList& a) {
                             const qint64 stay = intArg(a, 0);
                             const qint64 patient =
                                 db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toLongLong();
                             const Money paid = Money::fromVariant(db.scalar(
                                 "select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :z and JZDH00 = 0", {{":z", stay}}));
                             const Money insurer = Money::fromVariant(db.scalar(
                                 "select coalesce(sum(YBYZF0), 0) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}}));
                             const Money charged = Money::fromVariant(db.scalar(
                                 "select coalesce(sum(ZFJE00), 0) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", stay}}));
                             const Money available = availableAmount(db, patient);
                             return QVariant(QString("预交款 %1 医保支付 %2 已记帐 %3 未记帐 %4 可用余额 %5")
                                                 .arg(paid.toString(2), insurer.toString(2), charged.toString(2),
                                                      Money().toString(2), available.toString(2)));
                           }});
}

}  // namespace his::schema::procedures

// The settlement's writers. What each does is this schema's own definition,
// fixed by what the settling desks do with its answers:
//
// SP_ZY_BRFY00_JS0000 locks the stay and the account first, so that of two
//   desks settling one stay the second waits and then finds the documents
//   settled: it re-counts the run's unsettled documents (range, owner, and
//   for an interim settlement the cut-off day) against the total the desk
//   showed and refuses when they differ, and refuses a listed deposit that is
//   no longer open. It then stamps the documents, their lines and the
//   deposits with the new settlement number, draws the invoice paper of the
//   given serial (kind 3) when one is given, writes the settlement row and
//   its amounts by invoice item, and moves the account: the balance (cash and
//   transfer sides) down by the deposits taken back, the pre-deducted
//   balance YKZYE0 by the same less the settled self-paid charges. Out: the
//   settlement number, the cash and transfer due back, the documents of the
//   payer parts (insured settlements only; 0 otherwise) and of the cash
//   (always) and transfer (when any is due) movements, these two written as
//   the rows the cashier's hand-in takes in (WriteSettlementMoney). With
//   AD_CXJZDH a re-settlement settles the stay again (CXJZDH), also after the
//   discharge, once that old settlement was taken back in the same work.
// SP_ZY_YBSF00_BCREG0 writes the insurer's amounts, documents and texts onto
//   the settlement, its self-paid part included.
// SP_ZY_YBSF00_TKBC00 recounts the money due back of the settlement of the
//   cash document from its deposits and its self-paid part, and its money
//   documents with it (AS_SFYB00 "Y": a shortfall is left owing).
// SP_ZY_YKHTK0 records how the money due back of a settlement goes out: the
//   card part and the transfer part may not exceed the whole; a card part
//   with references the terminal ledger holds must match the terminal's
//   refunds of those references, which are then booked to the settlement; a
//   reference it does not hold (a stand-alone terminal) is recorded as typed.
//   The card and transfer parts get money documents of their own, and the
//   cash document pays out only the rest.
// SP_ZY_BRFYJS_FPCF00 files the settlement's invoice and a second paper
//   drawn now under the first paper (FZPJH0): the first carries the
//   patient's part, the second the rest. A second call gives the same id.
// SP_ZY_YBCYDJ discharges a stay (BRZT00 "4" discharged, "5" absconded, "6"
//   settled for the year and still in hospital): refused for a stay already
//   discharged and, for "4" and "5", while charges are unsettled; "4" and "5"
//   close the ward stay, free the bed and stamp the discharge day.
// SP_ZY_YBREPLY_DBZ000 joins the stored replies of the two parts of a split
//   single-disease settlement into one pending reply of the run, and marks
//   the two parts used.
// SF_ZY_YBFYJS(67 values) the patient's cash share: the total less the
//   payers' parts the reply names (fund, account, second account and fund,
//   supplementary fund, civil-servant subsidy, maternity, health-care and
//   commercial payments), never below 0. The total is the charge total
//   (value 46), else the reply's detail total (47), else, for a caller that
//   passes neither, the named parts plus the personal payments (8 and 9).
// SF_ZY_SFXYYBSP(stay) the approval mode of an insured stay's high-price
//   items, the system parameter ZY_SFXYYBSP (0 none, 1 warn, 2 refuse); 0 for
//   any other stay.
#include "schema/procedures/settlement/settlement_procs.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

constexpr int kInvoicePaper = 3;
constexpr int kCashMethodCode = 1;

QString systemParam(Database& db, const QString& name) {
  return db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = :n limit 1", {{":n", name}}).toString().trimmed();
}

// The owner part of a run: "全部" (or nothing) every owner, "母亲" the
// mother's charges, any other text one newborn's.
struct Owner {
  QString condition;  // appended to a where on ZY_BRFY00
  QVariant name;      // the newborn's name, null for the mother or all
  Binds binds;
};
Owner OwnerOf(const QString& text) {
  Owner o;
  if (text.isEmpty() || text == QStringLiteral("全部")) return o;
  if (text == QStringLiteral("母亲")) {
    o.condition = QStringLiteral(" and coalesce(YEXM00, '') = ''");
    return o;
  }
  o.condition = QStringLiteral(" and YEXM00 = :lvYEXM00");
  o.name = text;
  o.binds = {{":lvYEXM00", text}};
  return o;
}

Money Max0(const Money& m) { return std::max(Money(), m); }

constexpr int kTransferMethodCode = 2;
constexpr int kCardMethodCode = 8;
// A shortfall the patient leaves owing (the absconded patient's discharge):
// no money, the arrears the hand-in documents show apart.
constexpr int kArrearsMethodCode = 9;

// One money document of a settlement as the row the hand-in takes in: of no
// account (JFLBID 0), on the settlement's invoice paper, by the settling
// operator; positive money taken at the desk ('0'), negative money paid out
// ('1'). Written again when the settlement's amounts are recounted inside its
// own work.
void WriteMoneyRow(Database& db, const QSqlRecord& j, qint64 document, int method, const QString& methodName,
                   const Money& amount) {
  if (document == 0) return;
  const QString flag = amount < Money() ? QStringLiteral("1") : QStringLiteral("0");
  if (!db.scalar("select 1 from ZY_BRJFB0 where DJH000 = :d", {{":d", document}}).isNull()) {
    db.exec("update ZY_BRJFB0 set ZFFS00 = :fs, ZFFSMC = :fsmc, JFJE00 = :je, JFBZ00 = :bz where DJH000 = :d",
            {{":fs", method}, {":fsmc", methodName}, {":je", amount.toVariant()}, {":bz", flag}, {":d", document}});
    return;
  }
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
          "JFBZ00, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:d, :b, :z, 0, :p, SERVER_DATE(), "
          "SERVER_TIME(), :fs, :fsmc, :je, :bz, :op, :opn, :ks, 0, :n, SERVER_DATE(), SERVER_TIME())",
          {{":d", document}, {":b", j.value("BRID00")}, {":z", j.value("ZYID00")}, {":p", j.value("PJH000").toLongLong()},
           {":fs", method}, {":fsmc", methodName}, {":je", amount.toVariant()}, {":bz", flag}, {":op", j.value("JZY000")},
           {":opn", j.value("JZYXM0")}, {":ks", j.value("JZYKS0")}, {":n", j.value("JZDH00")}});
}

}  // namespace

void WriteSettlementMoney(Database& db, qint64 settlement, bool shortfallOwed) {
  QSqlQuery q = db.select("select JZDH00, BRID00, ZYID00, PJH000, JZY000, JZYXM0, JZYKS0, XJDJH0, ZZTKDH, YHKDJH, "
                          "YHZZDH, XJYE00, ZZYE00, coalesce(YHKTKJ, 0) YHKTKJ, coalesce(YHZZJE, 0) YHZZJE "
                          "from ZY_JZB000 where JZDH00 = :n",
                          {{":n", settlement}});
  if (!q.next()) return;
  const QSqlRecord j = q.record();
  q.finish();
  const auto money = [&](const char* column) { return Money::fromVariant(j.value(QLatin1String(column))); };
  const Money cashDue = money("XJYE00"), transferDue = money("ZZYE00"), card = money("YHKTKJ"),
              bankTransfer = money("YHZZJE");
  qint64 transferDoc = j.value("ZZTKDH").toLongLong();
  if (transferDoc == 0 && !transferDue.isZero()) {
    transferDoc = db.nextVal("SQ_ZY_BRJFB0_DJH000");
    db.exec("update ZY_JZB000 set ZZTKDH = :d where JZDH00 = :n", {{":d", transferDoc}, {":n", settlement}});
  }
  const qint64 cashDoc = j.value("XJDJH0").toLongLong();
  // The arrears kept on the settlement too: its cancel removes the row, the
  // settlement income of its day keeps them.
  db.exec("update ZY_JZB000 set CYQFJE = :q where JZDH00 = :n",
          {{":q", (cashDue < Money() && shortfallOwed ? -cashDue : Money()).toVariant()}, {":n", settlement}});
  if (cashDue < Money() && shortfallOwed)
    WriteMoneyRow(db, j, cashDoc, kArrearsMethodCode, QStringLiteral("欠费"), -cashDue);
  else
    WriteMoneyRow(db, j, cashDoc, kCashMethodCode, QStringLiteral("现金"), card + bankTransfer - cashDue);
  WriteMoneyRow(db, j, transferDoc, kTransferMethodCode, QStringLiteral("转账"), -transferDue);
  WriteMoneyRow(db, j, j.value("YHKDJH").toLongLong(), kCardMethodCode, QStringLiteral("银行卡"), -card);
  WriteMoneyRow(db, j, j.value("YHZZDH").toLongLong(), kTransferMethodCode, QStringLiteral("转账"), -bankTransfer);
}

namespace {

void settle(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00"), patient = c.integer("AD_BRID00"), account = c.integer("AD_JFLBID");
  const qint64 first = c.integer("AS_QSDJH0"), last = c.integer("AS_ZZDJH0"), oper = c.integer("AD_JZY000");
  const Money chargeTotal = c.money("AD_BRZJE0"), patientPart = c.money("AD_HJJE00");
  const QString kind = c.text("AS_CZBZ00"), cutoff = c.text("AS_JSZZRQ"), settleType = c.text("AD_YBJKLX");
  const QString detail = QString("SP_ZY_BRFY00_JS0000: ZYID00=%1 BRID00=%2 JFLBID=%3 QSDJH0=%4 ZZDJH0=%5")
                             .arg(stay).arg(patient).arg(account).arg(first).arg(last);
  for (const char* name : {"AD_BRZJE0", "AD_HJJE00", "AD_JZJE00", "AD_GFJE00", "AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00",
                           "AD_XFBXJE"})
    if (!c.money(name).fitsEntry()) return c.fail(QStringLiteral("结算金额超出能够记录的范围,操作失败!"), detail);

  // The stay first, then the account: every settling desk takes them in
  // this order, so two of them queue instead of crossing.
  QSqlQuery s = db.select("select BRZT00, FBBH00, DQBQ00, YBZYH0 from ZY_BRXXB0 where ZYID00 = :z and BRID00 = :b for update",
                          {{":z", stay}, {":b", patient}});
  if (!s.next()) return c.fail(QStringLiteral("找不到该病人的住院记录,不能结算!"), detail);
  const QString state = s.value(0).toString().trimmed();
  const QVariant feeCategory = s.value(1), ward = s.value(2), insuredStay = s.value(3);
  s.finish();
  // A re-settlement settles a discharged stay again once its old settlement
  // was taken back in the same work (AD_CXJZDH, 0 none).
  const qint64 resettled = c.integer("AD_CXJZDH");
  const bool replaces =
      resettled != 0 &&
      db.scalar("select count(*) from ZY_JZB000 where JZDH00 = :o and ZYID00 = :z and QXBZ00 = '1'",
                {{":o", resettled}, {":z", stay}})
              .toInt() == 1;
  if (resettled != 0 && !replaces)
    return c.fail(QStringLiteral("重新结算的原结算记录没有冲销,不能结算!"), detail);
  if ((state == "4" || state == "5") && !replaces)
    return c.fail(QStringLiteral("该病人已办理出院,不能再结算!"), detail);
  QSqlQuery a = db.select("select XJYE00, ZZYE00, ZYE000, coalesce(YKZYE0, ZYE000) from ZY_BRZHXX "
                          "where BRID00 = :b and JFLBID = :j for update",
                          {{":b", patient}, {":j", account}});
  if (!a.next()) return c.fail(QStringLiteral("病人没有该类别的账户,不能结算!"), detail);
  const Money cashBalance = Money::fromVariant(a.value(0)), transferBalance = Money::fromVariant(a.value(1));
  const Money balance = Money::fromVariant(a.value(2)), preDeducted = Money::fromVariant(a.value(3));
  a.finish();

  // The run's documents as they stand now.
  const Owner owner = OwnerOf(c.text("AD_YEXM00"));
  QString where = QStringLiteral(" from ZY_BRFY00 where ZYID00 = :z and BRID00 = :b and JFLBID = :j and JZDH00 + 0 = 0"
                                 " and DJH000 >= :f and DJH000 <= :l") +
                  owner.condition;
  Binds binds{{":z", stay}, {":b", patient}, {":j", account}, {":f", first}, {":l", last}};
  binds.insert(binds.end(), owner.binds.begin(), owner.binds.end());
  if (kind == "0" && !cutoff.isEmpty()) {
    where += QStringLiteral(" and CZRQ00 <= :c");
    binds.push_back({":c", cutoff});
  }
  QSqlQuery d = db.select("select count(*), coalesce(sum(HJJE00), 0), coalesce(sum(ZFJE00), 0), min(CZRQ00), max(CZRQ00)" +
                              where,
                          binds);
  d.next();
  const int documents = d.value(0).toInt();
  const Money documentsTotal = Money::fromVariant(d.value(1)), documentsSelfPaid = Money::fromVariant(d.value(2));
  const QVariant firstDay = d.value(3), lastDay = d.value(4);
  d.finish();
  if (documentsTotal != chargeTotal)
    return c.fail(QString("病人的未结算费用已发生变化(现为%1元,结算的是%2元),请重新结算!")
                      .arg(documentsTotal.toString(2), chargeTotal.toString(2)),
                  detail);

  // The deposits to take back: document numbers only, each bound, locked in
  // document order (the list comes sorted), the order a hand-in takes
  // payments in.
  const DepositList deposits = ParseDepositList(c.text("AS_JFDJHS"));
  if (!deposits.ok()) return c.fail(QString("预交金单据号[%1]不正确!").arg(deposits.refused), detail);
  const std::vector<qint64>& listed = deposits.documents;
  Money cashTaken, transferTaken;
  for (qint64 no : listed) {
    QSqlQuery j = db.select("select BRID00, JFLBID, JZDH00, JFBZ00, ZFFS00, JFJE00 from ZY_BRJFB0 where DJH000 = :d for update",
                            {{":d", no}});
    if (!j.next() || j.value(0).toLongLong() != patient || j.value(1).toLongLong() != account)
      return c.fail(QString("预交金单据[%1]不是该病人账户的,不能结算!").arg(no), detail);
    if (j.value(2).toLongLong() != 0 || j.value(3).toString().trimmed() == "2")
      return c.fail(QString("预交金单据[%1]已被结算或作废,请重新结算!").arg(no), detail);
    (j.value(4).toInt() == kCashMethodCode ? cashTaken : transferTaken) += Money::fromVariant(j.value(5));
  }
  const MoneyDueBack due = SplitDueBack(cashTaken, transferTaken, patientPart);
  const Money taken = cashTaken + transferTaken;
  if (!(cashBalance - cashTaken).fitsColumn() || !(transferBalance - transferTaken).fitsColumn() ||
      !(preDeducted - taken + documentsSelfPaid).fitsColumn())
    return c.fail(QStringLiteral("结算金额超出病人账户能够记录的范围,操作失败!"), detail);

  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  qint64 paper = 0;
  const QString serial = c.text("AS_YJJXH0");
  if (!serial.isEmpty() && serial != "0") {
    PaperDraw draw;
    draw.kind = kInvoicePaper;
    draw.holder = oper;
    draw.serial = serial;
    draw.fromStock = systemParam(db, "ZY_PJHSC0") == "1";
    const DrawnPaper drawn = DrawPaper(db, draw);
    if (!drawn.ok()) return c.fail(drawn.refusal, detail);
    paper = drawn.paperId;
  }

  // Insured settlements get one document per payer part, every settlement
  // one for its cash movement and one for a transfer due back.
  const bool insured = !settleType.isEmpty() && settleType != "-1";
  const auto document = [&](bool wanted) { return wanted ? db.nextVal("SQ_ZY_BRJFB0_DJH000") : qint64(0); };
  const qint64 tj = document(insured), gz = document(insured), sbzh = document(insured), sbtj = document(insured),
               jj = document(insured), sy = document(insured), sb = document(insured), bj = document(insured),
               gwy = document(insured), yyzf = document(insured);
  const qint64 cashDoc = document(true), transferDoc = document(!due.transfer.isZero());

  const QString ownerText = c.text("AD_YEXM00");
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, ZPZH00, "
          "YEXM00, QSDJH0, ZZDJH0, BRZJE0, HJJE00, JZJE00, GFJE00, JMJE00, JMYY00, ZFJE00, GRZHZF, TCJJZF, "
          "YSZJE0, ZZZJE0, XJYE00, ZZYE00, XJFKJE, CYYSK0, CYYTK0, PJH000, JZRQ00, JZSJ00, JZY000, JZYXM0, "
          "JZYKS0, JZBQH0, CZBZ00, SFYB00, JSZZRQ, FYQSRQ, FYJZRQ, TSBZBH, YBDJH0, YBJKLX, DBZBM0, XFBXJE, "
          "XFBXID, YBZYH0, XJDJH0, ZZTKDH, TJDJH0, GZDJH0, SBZHDH, SBTJDH, JJDJH0, SYDJH0, SBDJH0, BJDJH0, "
          "GWYDJH, YYZFDH, CXJZDH) values (:n, :z, :b, :zyh, :xm, :xb, :j, :fb, :yb, :yb2, :ye, :f, :l, :brzje, :hj, "
          ":jz, :gf, :jm, :jmyy, :zf, :grzh, :tc, :ys, :zz, :xjye, :zzye, :xjfk, :cyys, :cyyt, :pj, SERVER_DATE(), "
          "SERVER_TIME(), :op, :opn, :ks, :bq, :czbz, :sfyb, :jzrq, :fq, :fz, :ts, :ybdjh, :lx, :dbz, :xfbx, "
          ":xfbxid, :ybzyh, :xjd, :zzd, :tjd, :gzd, :sbzhd, :sbtjd, :jjd, :syd, :sbd, :bjd, :gwyd, :yyzfd, :cx)",
          {{":n", settlement}, {":z", stay}, {":b", patient}, {":zyh", c.text("AS_ZYH000")},
           {":xm", c.text("AS_XM0000")}, {":xb", c.text("AS_XB0000")}, {":j", account}, {":fb", feeCategory},
           {":yb", c.text("AS_ZPZH00")}, {":yb2", c.text("AS_ZPZH00")}, {":ye", owner.name}, {":f", first},
           {":l", last}, {":brzje", chargeTotal.toVariant()}, {":hj", patientPart.toVariant()},
           {":jz", c.money("AD_JZJE00").toVariant()}, {":gf", c.money("AD_GFJE00").toVariant()},
           {":jm", c.money("AD_JMJE00").toVariant()}, {":jmyy", c.text("AS_JMYY00")},
           {":zf", c.money("AD_ZFJE00").toVariant()}, {":grzh", c.money("AD_GRZHZF").toVariant()},
           {":tc", c.money("AD_TCJJZF").toVariant()}, {":ys", cashTaken.toVariant()},
           {":zz", transferTaken.toVariant()}, {":xjye", due.cash.toVariant()}, {":zzye", due.transfer.toVariant()},
           {":xjfk", Max0(-due.cash).toVariant()}, {":cyys", Max0(-due.total()).toVariant()},
           {":cyyt", Max0(due.total()).toVariant()}, {":pj", paper}, {":op", oper}, {":opn", c.text("AS_JZYXM0")},
           {":ks", c.integer("AD_JZYKS0")}, {":bq", ward}, {":czbz", kind}, {":sfyb", c.text("AS_SFYB00")},
           {":jzrq", cutoff}, {":fq", firstDay}, {":fz", lastDay}, {":ts", c.text("AS_TSBZBH")},
           {":ybdjh", c.text("AS_YBDJH0").isEmpty() ? QStringLiteral("0") : c.text("AS_YBDJH0")},
           {":lx", settleType}, {":dbz", c.text("AD_DBZBM0")}, {":xfbx", c.money("AD_XFBXJE").toVariant()},
           {":xfbxid", c.text("AD_XFBXID")}, {":ybzyh", insuredStay}, {":xjd", cashDoc}, {":zzd", transferDoc},
           {":tjd", tj}, {":gzd", gz}, {":sbzhd", sbzh}, {":sbtjd", sbtj}, {":jjd", jj}, {":syd", sy}, {":sbd", sb},
           {":bjd", bj}, {":gwyd", gwy}, {":yyzfd", yyzf}, {":cx", resettled}});

  Binds stamp = binds;
  stamp.push_back({":n", settlement});
  db.exec("update ZY_BRFY00 set JZDH00 = :n" + where.mid(QStringLiteral(" from ZY_BRFY00").size()), stamp);
  db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 in (select DJH000 from ZY_BRFY00 where JZDH00 = :n2)",
          {{":n", settlement}, {":n2", settlement}});
  if (db.scalar("select count(*) from ZY_BRFY00 where JZDH00 = :n", {{":n", settlement}}).toInt() != documents)
    return c.fail(QStringLiteral("病人的未结算费用已发生变化,请重新结算!"), detail);
  WriteSettlementItems(db, settlement);
  for (qint64 no : listed) {
    db.exec("update ZY_BRJFB0 set JZDH00 = :n, HSRQ00 = SERVER_DATE(), HSSJ00 = SERVER_TIME(), HSCZY0 = :op, "
            "HSCZXM = :opn where DJH000 = :d",
            {{":n", settlement}, {":op", oper}, {":opn", c.text("AS_JZYXM0")}, {":d", no}});
    StampPaperTakeBack(db, no);
  }
  db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 - :x, ZZYE00 = ZZYE00 - :t, ZYE000 = ZYE000 - :all, YKZYE0 = :yk "
          "where BRID00 = :b and JFLBID = :j",
          {{":x", cashTaken.toVariant()}, {":t", transferTaken.toVariant()}, {":all", taken.toVariant()},
           {":yk", (preDeducted - taken + documentsSelfPaid).toVariant()}, {":b", patient}, {":j", account}});
  if (paper != 0)
    db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, JZDH00 = :n, "
            "JFLBID = :j, XJJE00 = :hj where PJH000 = :p",
            {{":b", patient}, {":z", stay}, {":zyh", c.text("AS_ZYH000")}, {":xm", c.text("AS_XM0000")},
             {":xb", c.text("AS_XB0000")}, {":n", settlement}, {":j", account}, {":hj", patientPart.toVariant()},
             {":p", paper}});
  WritePaperLines(db, paper, settlement);
  (void)balance;
  // The patient left owing what the deposits did not cover when the stay is
  // settled as absconded: of a stay not insured the owner flag says so; the
  // insurer's recount of an insured stay (SP_ZY_YBSF00_TKBC00) is told apart.
  const bool insuredRecord = !insuredStay.toString().trimmed().isEmpty() && insuredStay.toString().trimmed() != "0";
  WriteSettlementMoney(db, settlement, !insuredRecord && c.text("AS_SFYB00") == QLatin1String("Y"));

  c.set("AD_JZDH00", settlement);
  c.set("AD_XJYE00", due.cash.toVariant());
  c.set("AD_ZZYE00", due.transfer.toVariant());
  c.set("AD_XJDJH0", cashDoc);
  c.set("AD_ZZDJH0", transferDoc);
  c.set("AD_TJDJH0", tj);
  c.set("AD_GZDJH0", gz);
  c.set("AD_SBZHDH", sbzh);
  c.set("AD_SBTJDH", sbtj);
  c.set("AD_JJDJH0", jj);
  c.set("AD_SYDJH0", sy);
  c.set("AD_SBDJH0", sb);
  c.set("AD_BJDJH0", bj);
  c.set("AD_GWYDJH", gwy);
  c.set("AD_YYZFDH", yyzf);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

void bookInsurerShare(ProcCall& c) {
  Database& db = c.db();
  const qint64 settlement = c.integer("AD_JZDH00");
  const QString detail = QString("SP_ZY_YBSF00_BCREG0: JZDH00=%1").arg(settlement);
  QSqlQuery q = db.select("select JZDH00 from ZY_JZB000 where JZDH00 = :n for update", {{":n", settlement}});
  if (!q.next()) return c.fail(QString("结算单[%1]不存在,医保结算信息不能登记!").arg(settlement), detail);
  q.finish();
  QStringList set;
  Binds binds{{":n", settlement}};
  const auto money = [&](const QString& column, const QString& param) {
    const Money m = c.money(param);
    set << QString("%1 = :%1").arg(column);
    binds.push_back({":" + column, m.toVariant()});
    return m.fitsEntry();
  };
  const auto text = [&](const QString& column, const QVariant& value) {
    set << QString("%1 = :%1").arg(column);
    binds.push_back({":" + column, value});
  };
  bool fits = true;
  const std::vector<std::pair<QString, QString>> amounts{
      {"ZFJE00", "AD_ZFJE00"}, {"TCJJZF", "AD_TCJJZF"}, {"GRZHZF", "AD_GRZHZF"}, {"YBXJZF", "AD_YBXJZF"},
      {"SBTCJJ", "AD_SBTJJE"}, {"SBGRZH", "AD_SBZHJE"}, {"YPWQZF", "AD_YPWQZF"}, {"XMWQZF", "AD_XMWQZF"},
      {"YPBFZF", "AD_YPBFZF"}, {"XMBFZF", "AD_XMBFZF"}, {"YBQFJE", "AD_YBQFJE"}, {"YBZHYE", "AD_YBZHYE"},
      {"GWYBZ0", "AD_GWYBZ0"}, {"JJZFE0", "AD_JJZFE0"}, {"SYBXZF", "AD_SYBXZF"}, {"FYBFY0", "AD_FYBFY0"},
      {"YLZFJE", "AD_YLZFJE"}, {"CFDXJE", "AD_CFDXJE"}, {"SBZFE0", "AD_SBZFE0"}, {"BJZFE0", "AD_BJZFE0"},
      {"CFXMS0", "AD_CFXMS0"}, {"BCBXF0", "AD_BCBXF0"}, {"MXZJE0", "AD_MXZJE0"}};
  for (const auto& [column, param] : amounts) fits = money(column, param) && fits;
  for (int i = 1; i <= 49; ++i) {
    const QString n = QString("%1").arg(i, 2, 10, QChar('0'));
    fits = money("YBYL" + n, "AD_YBYL" + n) && fits;
  }
  if (!fits) return c.fail(QStringLiteral("医保结算金额超出能够记录的范围,操作失败!"), detail);
  for (int i = 1; i <= 8; ++i) {
    const QString n = QString("%1").arg(i, 2, 10, QChar('0'));
    text("YBSM" + n, c.text("AD_YBSM" + n));
  }
  text("YBDJH0", c.text("AS_YBDJH0").isEmpty() ? QStringLiteral("0") : c.text("AS_YBDJH0"));
  text("YBJZRQ", c.text("AS_YBJZRQ"));
  text("YBJZSJ", c.text("AS_YBJZSJ"));
  text("BJJBIE", c.text("AS_BJJBIE"));
  text("DBZBM0", c.text("AD_DBZBM0"));
  text("SYZYH0", c.text("AD_SYZYH0"));
  text("BJZYH0", c.text("AD_BJZYH0"));
  text("SYLSH0", c.text("AD_SYLSH0"));
  text("BJLSH0", c.text("AD_BJLSH0"));
  text("BCKBCS", c.integer("AD_BCKBCS"));
  if (!c.text("ad_YBJKLX").isEmpty()) text("YBJKLX", c.text("ad_YBJKLX"));
  // The payer documents the booking gave; a caller without them keeps the row's.
  for (const auto& [column, param] :
       std::vector<std::pair<QString, QString>>{{"TJDJH0", "AD_TJDJH0"}, {"GZDJH0", "AD_GZDJH0"},
                                                {"SBTJDH", "AD_SBTJDH"}, {"SBZHDH", "AD_SBZHDH"},
                                                {"JJDJH0", "AD_JJDJH0"}, {"SYDJH0", "AD_SYDJH0"},
                                                {"SBDJH0", "AD_SBDJH0"}, {"BJDJH0", "AD_BJDJH0"},
                                                {"GWYDJH", "AD_GWYDJH"}, {"YYZFDH", "AD_YYYDJH"}})
    if (c.integer(param) != 0) text(column, c.integer(param));
  db.exec("update ZY_JZB000 set " + set.join(", ") + " where JZDH00 = :n", binds);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

void recountDueBack(ProcCall& c) {
  Database& db = c.db();
  const qint64 cashDoc = c.integer("AD_XJDJH0");
  const QString detail = QString("SP_ZY_YBSF00_TKBC00: XJDJH0=%1").arg(cashDoc);
  QSqlQuery q = db.select("select JZDH00, YSZJE0, ZZZJE0, ZFJE00 from ZY_JZB000 where XJDJH0 = :x and :x2 <> 0 for update",
                          {{":x", cashDoc}, {":x2", cashDoc}});
  if (!q.next()) return c.fail(QString("找不到现金单据[%1]的结算记录!").arg(cashDoc), detail);
  const qint64 settlement = q.value(0).toLongLong();
  const MoneyDueBack due = SplitDueBack(Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                                        Money::fromVariant(q.value(3)));
  q.finish();
  db.exec("update ZY_JZB000 set XJYE00 = :x, ZZYE00 = :z, XJFKJE = :fk, CYYSK0 = :ys, CYYTK0 = :yt where JZDH00 = :n",
          {{":x", due.cash.toVariant()}, {":z", due.transfer.toVariant()}, {":fk", Max0(-due.cash).toVariant()},
           {":ys", Max0(-due.total()).toVariant()}, {":yt", Max0(due.total()).toVariant()}, {":n", settlement}});
  WriteSettlementMoney(db, settlement, c.text("AS_SFYB00") == QLatin1String("Y"));
  c.set("AD_XJTCJE", due.cash.toVariant());
  c.set("AD_ZZTCJE", due.transfer.toVariant());
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

void refundWays(ProcCall& c) {
  Database& db = c.db();
  const qint64 settlement = c.integer("ad_JZDH00"), patient = c.integer("ad_BRID00");
  const Money whole = c.money("ad_YTHZE0"), card = c.money("ad_YTHYHK"), transfer = c.money("ad_ZZJE00");
  const QString detail = QString("SP_ZY_YKHTK0: JZDH00=%1 YTHZE0=%2 YTHYHK=%3 ZZJE00=%4")
                             .arg(settlement)
                             .arg(whole.toString(2), card.toString(2), transfer.toString(2));
  QSqlQuery q = db.select("select BRID00, ZYID00, XJDJH0, XJYE00, coalesce(YHKTKJ, 0), coalesce(YHZZJE, 0) "
                          "from ZY_JZB000 where JZDH00 = :n for update",
                          {{":n", settlement}});
  if (!q.next() || q.value(0).toLongLong() != patient || q.value(1).toLongLong() != c.integer("ad_ZYID00") ||
      q.value(2).toLongLong() != c.integer("ad_XJDJH0"))
    return c.fail(QString("结算单[%1]不是该病人的本次结算,不能退款!").arg(settlement), detail);
  const Money dueCash = Money::fromVariant(q.value(3));
  const bool done = !Money::fromVariant(q.value(4)).isZero() || !Money::fromVariant(q.value(5)).isZero();
  q.finish();
  if (done) return c.fail(QStringLiteral("该结算的退款方式已登记,不能重复登记!"), detail);
  if (whole != dueCash)
    return c.fail(QString("应退金额%1与结算的应退金额%2不符!").arg(whole.toString(2), dueCash.toString(2)), detail);
  if (card < Money() || transfer < Money() || card + transfer > whole)
    return c.fail(QString("银行卡退款%1与转账退款%2之和超过应退金额%3!")
                      .arg(card.toString(2), transfer.toString(2), whole.toString(2)),
                  detail);
  const QStringList refs = c.text("ad_JYLSH0").split(',', Qt::SkipEmptyParts);
  if (!card.isZero() && !refs.isEmpty()) {
    Money booked;
    for (const QString& r : refs) {
      booked += Money::fromVariant(db.scalar("select coalesce(sum(TKJE00), 0) from ZY_POSLSZ where BRID00 = :b "
                                             "and XTCKH0 = :r and JYLX00 = '02' and ZT0000 = '0'",
                                             {{":b", patient}, {":r", r.trimmed()}}));
    }
    // A reference the terminal ledger does not hold is a stand-alone
    // terminal's, typed by the cashier: it is recorded as given.
    if (!booked.isZero() && booked != card)
      return c.fail(QString("银行卡退款%1与终端的退款流水%2不符!").arg(card.toString(2), booked.toString(2)), detail);
  }
  const qint64 cardDoc = card.isZero() ? 0 : db.nextVal("SQ_ZY_BRJFB0_DJH000");
  const qint64 transferDoc = transfer.isZero() ? 0 : db.nextVal("SQ_ZY_BRJFB0_DJH000");
  for (const QString& r : refs)
    db.exec("update ZY_POSLSZ set ZT0000 = '1', JZDH00 = :n, DJH000 = :d where BRID00 = :b and XTCKH0 = :r "
            "and JYLX00 = '02' and ZT0000 = '0'",
            {{":n", settlement}, {":d", cardDoc}, {":b", patient}, {":r", r.trimmed()}});
  db.exec("update ZY_JZB000 set YHKTKJ = :k, YHKDJH = :kd, YHKMC0 = :km, YHKLSH = :kl, YHZZJE = :t, YHZZDH = :td, "
          "YHZZYH = :ty, YHZZLS = :tl where JZDH00 = :n",
          {{":k", card.toVariant()}, {":kd", cardDoc}, {":km", c.text("ad_YHKMC0")}, {":kl", c.text("ad_JYLSH0")},
           {":t", transfer.toVariant()}, {":td", transferDoc}, {":ty", c.text("ad_ZZYH00")},
           {":tl", c.text("ad_ZZJYH0")}, {":n", settlement}});
  WriteSettlementMoney(db, settlement, false);
  c.set("ad_YHKDJH", cardDoc);
  c.set("ad_ZZDJH0", transferDoc);
  c.set("as_YHMSG0", QString());
  c.set("as_SYSMSG", QString());
}

void splitInvoice(ProcCall& c) {
  Database& db = c.db();
  const qint64 settlement = c.integer("ad_JZDH00"), oper = c.integer("ad_JZY000");
  const QString detail = QString("SP_ZY_BRFYJS_FPCF00: JZDH00=%1").arg(settlement);
  QSqlQuery q = db.select("select PJH000, FZPJH0, BRID00, ZYID00, ZYH000, ZFJE00, BRZJE0 from ZY_JZB000 "
                          "where JZDH00 = :n and BRID00 = :b for update",
                          {{":n", settlement}, {":b", c.integer("ad_BRID00")}});
  if (!q.next()) return c.fail(QString("结算单[%1]不存在,发票不能拆分!").arg(settlement), detail);
  const qint64 invoice = q.value(0).toLongLong(), split = q.value(1).toLongLong();
  const QVariant patient = q.value(2), stay = q.value(3), number = q.value(4);
  const Money own = Money::fromVariant(q.value(5)), total = Money::fromVariant(q.value(6));
  q.finish();
  if (split != 0) {
    c.set("ad_PJH000", QString::number(split));
    c.set("as_YHMSG0", QString());
    return;
  }
  if (invoice == 0) return c.fail(QStringLiteral("该结算没有发票,不能拆分!"), detail);
  PaperDraw draw;
  draw.kind = kInvoicePaper;
  draw.holder = oper;
  draw.fromStock = systemParam(db, "ZY_PJHSC0") == "1";
  const DrawnPaper second = DrawPaper(db, draw);
  if (!second.ok()) return c.fail(second.refusal, detail);
  db.exec("update ZY_PJSYQK set FZPJH0 = :f, XJJE00 = :own where PJH000 = :p",
          {{":f", invoice}, {":own", own.toVariant()}, {":p", invoice}});
  db.exec("update ZY_PJSYQK set FZPJH0 = :f, BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, "
          "JZDH00 = :n, XJJE00 = :rest where PJH000 = :p",
          {{":f", invoice}, {":b", patient}, {":z", stay}, {":zyh", number}, {":xm", c.text("as_XM0000")},
           {":xb", c.text("as_XB0000")}, {":n", settlement}, {":rest", (total - own).toVariant()},
           {":p", second.paperId}});
  db.exec("update ZY_JZB000 set FZPJH0 = :f where JZDH00 = :n", {{":f", invoice}, {":n", settlement}});
  c.set("ad_PJH000", QString::number(invoice));
  c.set("as_YHMSG0", QString());
  c.set("as_SYSMSG", QString());
}

void discharge(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("ad_ZYID00"), patient = c.integer("ad_BRID00");
  const QString state = c.text("as_BRZT00");
  const QString detail = QString("SP_ZY_YBCYDJ: ZYID00=%1 BRZT00=%2").arg(stay).arg(state);
  if (state != "4" && state != "5" && state != "6") return c.fail(QString("出院状态[%1]不正确!").arg(state), detail);
  QSqlQuery s = db.select("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z and BRID00 = :b for update",
                          {{":z", stay}, {":b", patient}});
  if (!s.next()) return c.fail(QStringLiteral("找不到该病人的住院记录!"), detail);
  const QString now = s.value(0).toString().trimmed();
  s.finish();
  if (now == "4" || now == "5") return c.fail(QStringLiteral("该病人已经办理了出院手续!"), detail);
  if (state == "6") {
    db.exec("update ZY_BRXXB0 set BRZT00 = '6' where ZYID00 = :z", {{":z", stay}});
  } else {
    const Money open = Money::fromVariant(
        db.scalar("select coalesce(sum(HJJE00), 0) from ZY_BRFY00 where ZYID00 = :z and JZDH00 + 0 = 0", {{":z", stay}}));
    const int openDocs =
        db.scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 + 0 = 0", {{":z", stay}}).toInt();
    if (openDocs > 0 && !open.isZero())
      return c.fail(QString("该病人还有未结算的费用%1元,不能出院!").arg(open.toString(2)), detail);
    WriteStayDischarge(db, stay, state);
  }
  c.set("as_YHMSG0", QString());
  c.set("as_SYSMSG", QString());
}

void joinSplitReplies(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00");
  const qint64 part = c.integer("AD_DBZDJH"), rest = c.integer("AD_FBZDJH");
  const QString detail = QString("SP_ZY_YBREPLY_DBZ000: BRID00=%1 DBZDJH=%2 FBZDJH=%3").arg(patient).arg(part).arg(rest);
  QStringList sums;
  for (const char* col : {"HJJE00", "ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "SYBXZF", "BCBXF0", "YPWQZF",
                          "YPBFZF", "XMWQZF", "XMBFZF", "MXZJE0", "YBXJZF", "YBQFJE", "GWYBZ0", "JJZFE0", "SBZFE0",
                          "BJZFE0"})
    sums << QString(col);
  for (int i = 1; i <= 49; ++i) sums << QString("YBYL%1").arg(i, 2, 10, QChar('0'));
  QStringList select;
  for (const QString& s : sums) select << QString("coalesce(sum(%1), 0)").arg(s);
  const Binds parts{{":b", patient}, {":p", part}, {":r", rest}};
  const QString of = " from BM_YBJS00 where BRID00 = :b and (QSDJH0 = :p or QSDJH0 = :r) and JSZT00 = '1'";
  QSqlQuery q = db.select("select count(*), max(YBDJH0), max(YEXM00), " + select.join(", ") + of, parts);
  q.next();
  if (q.value(0).toInt() == 0) return c.fail(QStringLiteral("找不到单病种拆分结算的医保返回记录!"), detail);
  QStringList columns{"ID0000", "BRID00", "ZYID00", "MZZYBZ", "CZLBMC", "CZRQ00", "CZSJ00", "CZBZ00", "JSZT00",
                      "YBDJH0", "QSDJH0", "JSDJH0", "YEXM00", "DBZBM0"};
  QStringList values{":id", ":b", ":z", "'1'", ":mc", "SERVER_DATE()", "SERVER_TIME()", "'1'", "'1'",
                     ":ybdjh", ":qs", ":js", ":ye", ":dbz"};
  Binds binds{{":id", db.nextVal("SQ_BM_YBJS00_ID0000")},
              {":b", patient},
              {":z", c.integer("AD_ZYID00")},
              {":mc", QStringLiteral("住院结算_住院收费_住院收费")},
              {":ybdjh", q.value(1)},
              {":qs", c.integer("AD_QSDJH0")},
              {":js", c.integer("AD_JSDJH0")},
              {":ye", q.value(2)},
              {":dbz", c.text("AD_DBZBM0")}};
  for (int i = 0; i < sums.size(); ++i) {
    columns << sums[i];
    values << ":s" + QString::number(i);
    binds.push_back({":s" + QString::number(i), Money::fromVariant(q.value(3 + i)).toVariant()});
  }
  q.finish();
  db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :b and (QSDJH0 = :p or QSDJH0 = :r) and JSZT00 = '1'", parts);
  db.exec("insert into BM_YBJS00 (" + columns.join(", ") + ") values (" + values.join(", ") + ")", binds);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

// A reply value as the callers write it: a number's text, "" or anything
// else counting as 0.
Money ReplyAmount(const QVariantList& a, int i) {
  if (i >= a.size()) return {};
  return Money::parse(a[i].toString().trimmed()).value_or(Money());
}

QVariant cashShare(Database&, const QVariantList& a) {
  // Zero-based places of the payers' parts among the values.
  static const int kPayers[] = {1, 2, 3, 4, 5, 6, 23, 24, 27};
  Money payers;
  for (int i : kPayers) payers += ReplyAmount(a, i);
  Money total = ReplyAmount(a, 45);
  if (total.isZero()) total = ReplyAmount(a, 46);
  if (total.isZero()) total = payers + ReplyAmount(a, 7) + ReplyAmount(a, 8);
  return Max0(total - payers).toVariant();
}

QVariant approvalMode(Database& db, const QVariantList& a) {
  const qint64 stay = a.value(0).toString().trimmed().toLongLong();
  const int fee = db.scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toInt();
  if (fee != 3) return 0;
  return systemParam(db, "ZY_SFXYYBSP").toInt();
}

}  // namespace

void WriteStayDischarge(Database& db, qint64 stay, const QString& state) {
  db.exec("update ZY_BRXXB0 set BRZT00 = :s, CYRQ00 = coalesce(CYRQ00, SERVER_DATE()), "
          "CYSJ00 = coalesce(CYSJ00, SERVER_TIME()), SJCYRQ = SERVER_DATE(), SJCYSJ = SERVER_TIME() where ZYID00 = :z",
          {{":s", state}, {":z", stay}});
  db.exec("update BQ_BRLDXX set JSRQ00 = SERVER_DATE(), JSSJ00 = SERVER_TIME() "
          "where ZYID00 = :z and YXBZ00 = '1' and coalesce(JSRQ00, '') = ''",
          {{":z", stay}});
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where ZYID00 = :z", {{":z", stay}});
}

void WriteSettlementItems(Database& db, qint64 settlement) {
  WriteSettledIncomeLines(db, settlement);
  db.exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM) "
          "select :n, coalesce(F.BH0000, '99'), coalesce(max(F.XMMC00), '其他'), sum(M.HJJE00), sum(M.ZFJE00), 0, "
          "coalesce(max(F.SFYLXM), 'Y') "
          "from ZY_FYMX00 M "
          "left join BM_YYSFXM D on D.SFXMID = M.XMBH00 and coalesce(M.SFYP00, 'N') <> 'Y' "
          "left join BM_FPXM00 F on F.FPXMID = D.ZYFPID "
          "where M.JZDH00 = :n2 group by coalesce(F.BH0000, '99')",
          {{":n", settlement}, {":n2", settlement}});
}

void WriteSettledIncomeLines(Database& db, qint64 settlement) {
  // Grouped as the settlement income reports read them; `settlement` 0 every
  // settlement that has lines and none of these rows yet (a bulk load).
  const QString which = settlement != 0 ? QStringLiteral("M.JZDH00 = :n")
                                        : QStringLiteral("M.JZDH00 > 2 and not exists (select 1 from ZY_JZSRMX X where X.JZDH00 = M.JZDH00)");
  Binds binds;
  if (settlement != 0) binds.push_back({":n", settlement});
  db.exec("insert into ZY_JZSRMX (JZDH00, XMBH00, KDKS00, KDBQ00, ZXKS00, KDYS00, HJJE00, ZFJE00, JZJE00, GFJE00, JMJE00) "
          "select M.JZDH00, M.XMBH00, M.KDKS00, coalesce(nullif(M.KDBQ00, 0), S.DQBQ00), M.ZXKS00, M.KDYS00, sum(M.HJJE00), "
          "sum(M.ZFJE00), sum(M.JZJE00), sum(M.GFJE00), sum(case when M.JMBZ00 = '1' then M.JMJE00 else 0 end) "
          "from ZY_FYMX00 M join ZY_JZB000 J on J.JZDH00 = M.JZDH00 left join ZY_BRXXB0 S on S.ZYID00 = M.ZYID00 where " +
              which +
              " group by M.JZDH00, M.XMBH00, M.KDKS00, coalesce(nullif(M.KDBQ00, 0), S.DQBQ00), M.ZXKS00, M.KDYS00",
          binds);
}

void WritePaperLines(Database& db, qint64 paper, qint64 settlement) {
  if (paper == 0) return;
  db.exec("delete from ZY_PJSYMX where PJH000 = :p", {{":p", paper}});
  db.exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) "
          "select :p, XMBH00, XMMC00, XMJE00 from ZY_JZMX00 where JZDH00 = :n",
          {{":p", paper}, {":n", settlement}});
}

void registerSettlementBookingProcedures() {
  // Only SP_ZY_YKHTK0 takes a commit flag (its ad_COMMIT); the others
  // leave the commit to their caller always.
  procs::registerProcedure({"SP_ZY_BRFY00_JS0000", settle, false, false});
  procs::registerProcedure({"SP_ZY_YBSF00_BCREG0", bookInsurerShare, false, false});
  procs::registerProcedure({"SP_ZY_YBSF00_TKBC00", recountDueBack, false, false});
  procs::registerProcedure({"SP_ZY_YKHTK0", refundWays, true, false});
  procs::registerProcedure({"SP_ZY_BRFYJS_FPCF00", splitInvoice, false, false});
  procs::registerProcedure({"SP_ZY_YBCYDJ", discharge, false, false});
  procs::registerProcedure({"SP_ZY_YBREPLY_DBZ000", joinSplitReplies, false, false});
  procs::registerFunction({"SF_ZY_YBFYJS", cashShare});
  procs::registerFunction({"SF_ZY_SFXYYBSP", approvalMode});
}

}  // namespace his::schema::procedures

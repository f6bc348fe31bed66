// The procedures through which charge entry settles a charge document at
// once, inside its save transaction (none commits):
//
// SP_ZY_JFJZB0_REG000: the settlement row (ZY_JZB000) and its payment. A
//   cash payment (AS_SFJF00 "Y") is one payment row of no account, taken in
//   cash; otherwise the patient's account of the category pays: its row is
//   locked and its balance lowered (the pre-deducted balance was lowered by
//   the document already). Hands back the settlement and payment numbers.
// SP_ZY_JZMX00_REG000: settles the document's lines on the settlement, writes
//   the settlement's amounts by invoice item (ZY_JZMX00), draws the inpatient
//   invoice paper (kind 3) with the serial the desk showed and puts the
//   settlement's amounts and patient on it for the cashier's hand-in.
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

namespace {

constexpr int kInvoicePaper = 3;
// Written as ZFFS00 on the cash payment row and also on the invoice paper, the latter even when
// the patient's account paid.
constexpr int kCashMethod = 1;

// Runs before SP_ZY_JZMX00_REG000, which needs the settlement number handed back here. Every
// refusal comes before the first insert or update of its path, so a refused call leaves no row
// behind; at most a sequence number is skipped.
void registerSettlement(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00");
  // `account` is an amount, like `fund`, not the patient's account; that one is found further down
  // by patient and category.
  const Money due = c.money("AD_ZFJE00"), fund = c.money("AD_TCJJZF"), account = c.money("AD_GRZHZF");
  const bool cash = c.text("AS_SFJF00") == QLatin1String("Y");
  const QString detail = QStringLiteral("SP_ZY_JFJZB0_REG000: BRID00=%1 JFLBMC=%2 ZFJE00=%3 SFJF00=%4")
                             .arg(patient).arg(c.text("AS_JFLBMC"), due.toString(2), c.text("AS_SFJF00"));
  if (!due.fitsEntry() || !fund.fitsEntry() || !account.fitsEntry())
    return c.fail(QStringLiteral("结算金额超出范围,操作失败!"), detail);
  // The stay settled: the one in hospital, else the latest; charge entry's
  // detail procedure names it exactly.
  QSqlQuery s = db.select("select ZYID00, ZYH000, XM0000, XB0000, FBBH00 from ZY_BRXXB0 where BRID00 = :b "
                          "order by case when CYRQ00 is null then 0 else 1 end, ZYID00 desc limit 1",
                          {{":b", patient}});
  // The sort puts open stays first, then the highest ZYID00: with stay 90 discharged and stay 80
  // open, 80 is taken; with 70 and 90 both discharged, 90.
  if (!s.next()) return c.fail(QStringLiteral("病人住院信息不存在,不能结算!"), detail);
  // Provisional: the detail procedure overwrites ZYID00 on the settlement and on a cash payment
  // with the stay the desk names.
  const qint64 stay = s.value(0).toLongLong();
  const QString stayNo = s.value(1).toString().trimmed(), name = s.value(2).toString().trimmed(),
                sex = s.value(3).toString().trimmed();
  const int fee = s.value(4).toInt();
  s.finish();
  // Stays 0 for cash, and so reaches the settlement and, read back from there, the paper as "no
  // account".
  int category = 0;
  if (!cash) {
    const QVariant id = db.scalar("select JFLBID from BM_BRJFLB where JFLBMC = :m", {{":m", c.text("AS_JFLBMC")}});
    // An id of 0 is refused like an unknown name, because 0 on the settlement stands for cash.
    if (id.isNull() || id.toInt() == 0) return c.fail(QStringLiteral("病人账户类别不存在!"), detail);
    category = id.toInt();
  }
  // Drawn before either way of paying, since the cash payment row already carries it in JZDH00.
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  qint64 payment = 0;
  // Both stay zero for cash, so the settlement then records nothing drawn from an account and no
  // balance left.
  Money applied, cashLeft;
  if (cash) {
    // The same sequence numbers payments, the insurer's parts and, in the other procedures, charge
    // documents, so their numbers do not collide.
    payment = db.nextVal("SQ_ZY_BRJFB0_DJH000");
    // PJH000 is 0 until the detail procedure has drawn the paper and puts its number here. The
    // operator's department is looked up from the staff table, not passed in.
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
            "JFBZ00, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) "
            "values (:d, :b, :z, 0, 0, SERVER_DATE(), SERVER_TIME(), :fs, '现金', :je, '0', :op, :opn, "
            "(select BMBH00 from BM_YGBM00 where YGBH00 = :opk), 0, :jz, SERVER_DATE(), SERVER_TIME())",
            {{":d", payment}, {":b", patient}, {":z", stay}, {":fs", kCashMethod}, {":je", due.toVariant()},
             {":op", c.integer("AD_JFCZY0")}, {":opn", c.text("AS_CZYXM0")}, {":opk", c.integer("AD_JFCZY0")},
             {":jz", settlement}});
  } else {
    // The lock holds the balance still between this read and the update below; without it another
    // desk could change it in between and the settlement would record a wrong remainder.
    QSqlQuery a = db.select("select XJYE00, ZZYE00, ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update",
                            {{":b", patient}, {":j", category}});
    if (!a.next()) return c.fail(QStringLiteral("病人没有该类别的账户,不能结算!"), detail);
    const Money balance = Money::fromVariant(a.value(0));
    a.finish();
    applied = due;
    // The balance after payment, kept for the settlement's XJYE00: 500.00 less 120.50 records
    // 379.50.
    cashLeft = balance - due;
    if (!cashLeft.fitsColumn()) return c.fail(QStringLiteral("结算金额超出病人账户能够记录的范围,操作失败!"), detail);
    db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 - :je, ZYE000 = ZYE000 - :je2 where BRID00 = :b and JFLBID = :j",
            {{":je", due.toVariant()}, {":je2", due.toVariant()}, {":b", patient}, {":j", category}});
  }
  // The insurer's parts get numbers of their own when there are any.
  const qint64 fundDoc = fund.isZero() ? 0 : db.nextVal("SQ_ZY_BRJFB0_DJH000");
  const qint64 accountDoc = account.isZero() ? 0 : db.nextVal("SQ_ZY_BRJFB0_DJH000");
  // XJDJH0 is 0 when the account paid, and YSZJE0 is 0 when cash did. PJH000 is not set here; it
  // waits for the paper. Any AS_SFYB00 other than "Y" is stored as "N".
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, ZPZH00, "
          "ZFJE00, TCJJZF, GRZHZF, YSZJE0, XJYE00, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, JZFS00, SFYB00, XJDJH0, "
          "TJDJH0, GZDJH0, YBDJH0) "
          "values (:jz, :z, :b, :zyh, :xm, :xb, :j, :fb, :yb, :yb2, :zf, :tc, :gr, :ys, :ye, SERVER_DATE(), SERVER_TIME(), "
          ":op, :opn, (select BMBH00 from BM_YGBM00 where YGBH00 = :opk), '即时结算', :sfyb, :xj, :tj, :gz, '0')",
          {{":jz", settlement}, {":z", stay}, {":b", patient}, {":zyh", stayNo}, {":xm", name}, {":xb", sex},
           {":j", category}, {":fb", fee}, {":yb", c.text("AS_ZPZH00")}, {":yb2", c.text("AS_ZPZH00")},
           {":zf", due.toVariant()}, {":tc", fund.toVariant()}, {":gr", account.toVariant()},
           {":ys", applied.toVariant()}, {":ye", cashLeft.toVariant()}, {":op", c.integer("AD_JFCZY0")},
           {":opn", c.text("AS_CZYXM0")}, {":opk", c.integer("AD_JFCZY0")},
           {":sfyb", c.text("AS_SFYB00") == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N")},
           {":xj", payment}, {":tj", fundDoc}, {":gz", accountDoc}});
  // 0 when the account paid. The detail procedure tells the two ways of paying apart by the
  // payment number it receives.
  c.set("AD_DJH000", payment);
  c.set("AD_TJDJH0", fundDoc);
  c.set("AD_GZDJH0", accountDoc);
  // No numbers are drawn for these, so each is handed back as 0.
  for (const char* out : {"AD_SBZHDH", "AD_SBTJDH", "AD_JJDJH0", "AD_SYDJH0", "AD_SBDJH0", "AD_BJDJH0", "AD_GWYDJH"})
    c.set(QString::fromLatin1(out), 0);
  c.set("AD_JZDH00", settlement);
}

// Locks the settlement, then the document, and makes all its checks before the paper is drawn, so
// a refusal by those checks uses up no invoice.
void registerSettlementDetail(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00"), stay = c.integer("AD_ZYID00");
  // AD_DJH000 is the charge document here, whereas the first procedure hands back the payment
  // number under that name; the payment arrives as AD_JFDJH0.
  const qint64 payment = c.integer("AD_JFDJH0"), document = c.integer("AD_DJH000"), settlement = c.integer("AD_JZDH00");
  const qint64 oper = c.integer("AD_JFCZY0");
  const QString detail = QStringLiteral("SP_ZY_JZMX00_REG000: ZYID00=%1 DJH000=%2 JZDH00=%3 YJJXH0=%4")
                             .arg(stay).arg(document).arg(settlement).arg(c.text("AS_YJJXH0"));
  QSqlQuery j = db.select("select BRID00, JFLBID from ZY_JZB000 where JZDH00 = :jz for update", {{":jz", settlement}});
  // A settlement of another patient is refused just like a missing one.
  if (!j.next() || j.value(0).toLongLong() != patient) return c.fail(QStringLiteral("结算记录不存在!"), detail);
  const int category = j.value(1).toInt();
  j.finish();
  QSqlQuery d = db.select("select JZDH00, HJJE00, ZFJE00, JZJE00, GFJE00 from ZY_BRFY00 where DJH000 = :d and ZYID00 = :z "
                          "for update",
                          {{":d", document}, {":z", stay}});
  if (!d.next()) return c.fail(QStringLiteral("费用单据不存在,不能结算!"), detail);
  // The document is locked by now, so a second desk settling it waits, then finds the first one's
  // number here and is refused.
  if (d.value(0).toLongLong() != 0) return c.fail(QStringLiteral("该费用单据已经结算!"), detail);
  d.finish();
  QSqlQuery s = db.select("select ZYH000, XM0000, XB0000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}});
  if (!s.next()) return c.fail(QStringLiteral("病人住院信息不存在,不能结算!"), detail);
  const QString stayNo = s.value(0).toString().trimmed(), name = s.value(1).toString().trimmed(),
                sex = s.value(2).toString().trimmed();
  s.finish();

  // The last step that can refuse; from here on there are only writes.
  const DrawnPaper paper = DrawDepositPaper(db, kInvoicePaper, oper, c.text("AS_YJJXH0"));
  if (!paper.ok()) return c.fail(paper.refusal, detail);

  // Only lines still at 0 are taken, so a line already on another settlement stays there. This
  // comes before WriteSettlementItems, which is given nothing but the settlement number to find
  // its lines by.
  db.exec("update ZY_FYMX00 set JZDH00 = :jz where DJH000 = :d and JZDH00 = 0", {{":jz", settlement}, {":d", document}});
  db.exec("update ZY_BRFY00 set JZDH00 = :jz where DJH000 = :d", {{":jz", settlement}, {":d", document}});
  WriteSettlementItems(db, settlement);
  const Money cashPaid = c.money("AD_XJFKJE"), transferPaid = c.money("AD_ZZFKJE");
  // The totals are the desk's figures, not sums taken from the lines. One document is settled, so
  // QSDJH0 and ZZDJH0 both name it, and both ends of the period are today.
  db.exec("update ZY_JZB000 set ZYID00 = :z, ZYH000 = :zyh, PJH000 = :p, BRZJE0 = :br, HJJE00 = :hj, JZJE00 = :jzje, "
          "GFJE00 = :gf, JMJE00 = :jm, JMYY00 = :jmyy, XJFKJE = :xj, ZZFKJE = :zz, QSDJH0 = :d, ZZDJH0 = :d2, "
          "FYQSRQ = SERVER_DATE(), FYJZRQ = SERVER_DATE() where JZDH00 = :jz",
          {{":z", stay}, {":zyh", stayNo}, {":p", paper.paperId}, {":br", c.money("AD_BRZJE0").toVariant()},
           {":hj", c.money("AD_BRZJE0").toVariant()}, {":jzje", c.money("AD_JZJE00").toVariant()},
           {":gf", c.money("AD_GFJE00").toVariant()}, {":jm", c.money("AD_JMJE00").toVariant()},
           {":jmyy", c.text("AS_JMYY00")}, {":xj", cashPaid.toVariant()}, {":zz", transferPaid.toVariant()},
           {":d", document}, {":d2", document}, {":jz", settlement}});
  // Only a cash settlement has a payment row; this replaces its PJH000 of 0 and its provisional
  // stay.
  if (payment != 0)
    db.exec("update ZY_BRJFB0 set PJH000 = :p, ZYID00 = :z where DJH000 = :d", {{":p", paper.paperId}, {":z", stay}, {":d", payment}});
  // Paid in cash, the paper carries the cash for the hand-in; paid from the
  // account, it carries nothing taken at the desk.
  const Money onPaper = payment != 0 ? cashPaid : Money();
  // XJJE00 can differ from the settlement's XJFKJE: with payment 0 and 200.00 given as cash, the
  // settlement keeps 200.00 and the paper shows 0.00.
  db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, JZDH00 = :jz, "
          "JFLBID = :j, ZFFS00 = :fs, XJJE00 = :xj, ZZJE00 = :zz where PJH000 = :p",
          {{":b", patient}, {":z", stay}, {":zyh", stayNo}, {":xm", name}, {":xb", sex}, {":jz", settlement},
           {":j", category}, {":fs", kCashMethod}, {":xj", onPaper.toVariant()}, {":zz", transferPaid.toVariant()},
           {":p", paper.paperId}});
  WritePaperLines(db, paper.paperId, settlement);
  c.set("AD_PJH000", paper.paperId);
}

}  // namespace

// The reduction procedures, which honour AS_COMMIT, register with a first flag of true; these two
// pass false because the caller's save transaction commits them together with the charge document.
void registerImmediateSettlementProcedures() {
  procs::registerProcedure({"SP_ZY_JFJZB0_REG000", registerSettlement, false, false});
  procs::registerProcedure({"SP_ZY_JZMX00_REG000", registerSettlementDetail, false, false});
}

}  // namespace his::schema::procedures

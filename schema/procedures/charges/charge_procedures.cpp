// The procedures through which charge entry registers one charge document,
// all inside the caller's save transaction (none commits):
//
// SP_ZY_FYMX00_REG000: one typed line of the document (before the document
//   row exists). Refuses an unknown stay or item, a line whose parts do not
//   add up to its amount, and a negative amount or quantity.
// SP_ZY_YFCF00: charges one uncharged ward prescription on the document: its
//   drug lines become charge lines (wholly self-paid) and the prescription is
//   marked charged (CFZT00 '1', DJH000). A charged or reversing prescription
//   is refused.
// SP_ZY_YJDJ00: charges one medical-technology document, with the uncharged
//   documents of its group: their items become
//   charge lines at the item's price, done by the given department and
//   doctor, and the document points to the charge document (SFDJH0). An
//   item reduced before charging is charged at its reduced price, its line
//   marked '4' with the reduction in JMJE00.
// SP_ZY_BRFY00_REG000: the document row itself, its totals summed from its
//   lines, and, for a document on an account, the account's pre-deducted
//   balance YKZYE0 lowered by the self-paid total (the stay's row, then the
//   account row locked).
//   Returns the four totals.
// SP_SF_YJJJ00_EDIT00: adds ("1"), changes the count and price of ("2") or
//   removes ("3") one item line of an uncharged medical-tech document, and
//   keeps the document's total in line. A charged or reversed document, an
//   unknown item or line and a count not above 0 are refused.
#include <QDateTime>
#include <QSqlRecord>

#include "charges/charge_amounts.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

struct StayRow {
  bool found = false;
  qint64 patient = 0;
  QString inpatientNo;
};

StayRow readStay(Database& db, qint64 stay) {
  StayRow s;
  QSqlQuery q = db.select("select BRID00, ZYH000 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  if (q.next()) {
    s.found = true;
    s.patient = q.value(0).toLongLong();
    s.inpatientNo = q.value(1).toString().trimmed();
  }
  return s;
}

struct LineValues {
  qint64 document = 0, stay = 0, patient = 0, item = 0;
  QString inpatientNo, name, strength, unit, registered = QStringLiteral("1"), newborn, drug = QStringLiteral("N");
  Money price, quantity, amount, selfPaid, billed, other, ratio;
  // An item reduced before it was charged: mark '4' and the reduction.
  QString mark = QStringLiteral("0");
  Money reduced;
  QString approver;
  qint64 orderDept = 0, orderDoctor = 0, execDept = 0, execDoctor = 0;
};

void insertLine(Database& db, const LineValues& v) {
  const qint64 id = db.nextVal("SQ_ZY_FYMX00_MXID00");
  // Kept prepared: a document inserts many lines.
  db.execKept("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, "
              "XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, JMBZ00, "
              "JMJE00, JMSHR0, JZDH00, YEXM00, SFYP00, CZRQ00, CZSJ00) "
              "values (:id, :djh, :zy, :br, :zyh, :xm, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :bl, :kdks, :kdys, "
              ":zxks, :zxys, :ydj, 'Z', :bz, :jm, :shr, 0, :ye, :yp, SERVER_DATE(), SERVER_TIME())",
              {{":id", id}, {":djh", v.document}, {":zy", v.stay}, {":br", v.patient}, {":zyh", v.inpatientNo},
               {":xm", v.item}, {":mc", v.name}, {":gg", v.strength}, {":dw", v.unit}, {":dj", v.price.toVariant()},
               {":sl", v.quantity.toVariant()}, {":hj", v.amount.toVariant()}, {":zf", v.selfPaid.toVariant()},
               {":jz", v.billed.toVariant()}, {":gf", v.other.toVariant()}, {":bl", v.ratio.toVariant()},
               {":kdks", v.orderDept}, {":kdys", v.orderDoctor}, {":zxks", v.execDept}, {":zxys", v.execDoctor},
               {":ydj", v.registered}, {":ye", v.newborn.isEmpty() ? QVariant(QString()) : QVariant(v.newborn)},
               {":yp", v.drug}, {":bz", v.mark}, {":jm", v.reduced.toVariant()},
               {":shr", v.approver.isEmpty() ? QVariant(QString()) : QVariant(v.approver)}});
}

// What every line charged from a prescription or a medical-technology
// document shares: the charge document, the stay and its patient, the
// ordering department and doctor; such lines are not typed at the desk
// (SFYDJ0 '0') and are wholly self-paid.
LineValues documentLineBase(Database& db, qint64 document, qint64 stayId, qint64 orderDept, qint64 orderDoctor) {
  const StayRow stay = readStay(db, stayId);
  LineValues base;
  base.document = document;
  base.stay = stayId;
  base.patient = stay.patient;
  base.inpatientNo = stay.inpatientNo;
  base.orderDept = orderDept;
  base.orderDoctor = orderDoctor;
  base.registered = QStringLiteral("0");
  base.ratio = Money::fromUnits(Money::kUnit);
  return base;
}

// Charges the lines a document's select gives (item, name, strength, unit,
// price, quantity and, for drugs, the amount already worked out; otherwise
// the amount is price times quantity), wholly self-paid, on `base`'s
// document. A document without lines is refused with `emptyMessage`.
bool chargeLines(ProcCall& c, QSqlQuery& q, const LineValues& base, const QString& emptyMessage, const QString& detail) {
  const int amountColumn = q.record().indexOf(QStringLiteral("AMOUNT"));
  const int approvedColumn = q.record().indexOf(QStringLiteral("APPROVED"));
  const int reducedColumn = q.record().indexOf(QStringLiteral("REDUCED"));
  const int approverColumn = q.record().indexOf(QStringLiteral("APPROVER"));
  std::vector<LineValues> lines;
  while (q.next()) {
    LineValues v = base;
    v.item = q.value(0).toLongLong();
    v.name = q.value(1).toString().trimmed();
    v.strength = q.value(2).toString().trimmed();
    v.unit = q.value(3).toString().trimmed();
    v.price = Money::fromVariant(q.value(4));
    v.quantity = Money::fromVariant(q.value(5));
    v.amount = amountColumn >= 0 ? Money::fromVariant(q.value(amountColumn)) : charges::LineAmount(v.price, v.quantity);
    v.selfPaid = v.amount;
    if (reducedColumn >= 0 && Money::fromVariant(q.value(reducedColumn)) > Money()) {
      v.mark = QStringLiteral("4");
      v.reduced = Money::fromVariant(q.value(reducedColumn));
      if (approverColumn >= 0) v.approver = q.value(approverColumn).toString().trimmed();
    }
    // A line whose self-paid part the cashier approved puts the rest on the account.
    if (approvedColumn >= 0 && !q.value(approvedColumn).isNull()) {
      v.selfPaid = Money::fromVariant(q.value(approvedColumn));
      v.billed = v.amount - v.selfPaid;
      v.ratio = v.amount.isZero() ? Money()
                                  : Money::fromUnits(std::int64_t(__int128(v.selfPaid.units()) * Money::kUnit / v.amount.units()));
    }
    lines.push_back(v);
  }
  if (lines.empty()) {
    c.fail(emptyMessage, detail);
    return false;
  }
  for (const LineValues& v : lines) insertLine(c.db(), v);
  return true;
}

void registerLine(ProcCall& c) {
  Database& db = c.db();
  LineValues v;
  v.document = c.integer("AD_DJH000");
  v.stay = c.integer("AD_ZYID00");
  v.item = c.integer("AD_XMBH00");
  const QString detail = QStringLiteral("SP_ZY_FYMX00_REG000: DJH000=%1 ZYID00=%2 XMBH00=%3").arg(v.document).arg(v.stay).arg(v.item);
  v.name = c.text("AS_XMMC00");
  v.strength = c.text("AS_XMGG00");
  v.unit = c.text("AS_XMDW00");
  v.price = c.money("AD_XMDJ00");
  v.quantity = c.money("AD_XMSL00");
  v.amount = c.money("AD_HJJE00");
  v.selfPaid = c.money("AD_ZFJE00");
  v.billed = c.money("AD_JZJE00");
  v.other = c.money("AD_GFJE00");
  v.ratio = c.money("AD_ZFBL00");
  v.orderDept = c.integer("AD_KDKS00");
  v.orderDoctor = c.integer("AD_KDYS00");
  v.execDept = c.integer("AD_ZXKS00");
  v.execDoctor = c.integer("AD_ZXYS00");
  v.registered = c.text("AS_SFYDJ0").isEmpty() ? QStringLiteral("1") : c.text("AS_SFYDJ0");
  v.newborn = c.text("as_yexm00");
  // The stay, the item and the document as the refusals name them, in their
  // order: an unknown stay first, then an unknown item, then a document
  // registered already. True when one of them refused the line.
  const auto refusedByRows = [&] {
    const QVariantList k =
        db.firstRowKept("select s.BRID00, s.ZYH000, (select count(*) from BM_YYSFXM where SFXMID = :id), "
                        "(select count(*) from ZY_BRFY00 where DJH000 = :d) from ZY_BRXXB0 s where s.ZYID00 = :z",
                        {{":id", v.item}, {":d", v.document}, {":z", v.stay}});
    if (v.document <= 0 || k.isEmpty()) {
      c.fail(QStringLiteral("病人住院信息不存在,不能登记费用!"), detail);
      return true;
    }
    if (k.value(2).toInt() == 0) {
      c.fail(QStringLiteral("收费项目不存在,不能登记费用!"), detail);
      return true;
    }
    if (k.value(3).toInt() > 0) {
      c.fail(QStringLiteral("该单据号已经登记,不能再增加费用明细!"), detail);
      return true;
    }
    return false;
  };
  const Money zero;
  const bool negative = v.quantity < zero || v.amount < zero || v.selfPaid < zero || v.billed < zero || v.other < zero;
  const bool unbalanced = v.selfPaid + v.billed + v.other != v.amount;
  if (negative || unbalanced) {
    if (refusedByRows()) return;
    if (negative) {
      c.fail(QStringLiteral("费用金额或数量不能为负数!"), detail);
    } else {
      c.fail(QStringLiteral("费用的现金、记账和其它支付之和与金额不符!"),
             detail + QStringLiteral(" HJJE00=%1 ZFJE00=%2 JZJE00=%3 GFJE00=%4")
                          .arg(v.amount.toString(4), v.selfPaid.toString(4), v.billed.toString(4), v.other.toString(4)));
    }
    return;
  }
  // A good line is written by one statement that takes the stay's patient
  // and holds the checks above as its condition (a document of many lines
  // calls this once a line); only a line it did not write is looked into.
  if (v.document > 0) {
    const QVariantList written = db.firstRowKept(
        "insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, "
        "XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, JMBZ00, "
        "JMJE00, JMSHR0, JZDH00, YEXM00, SFYP00, CZRQ00, CZSJ00) "
        "select :id, :djh, s.ZYID00, s.BRID00, trim(s.ZYH000), :xm, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :bl, "
        ":kdks, :kdys, :zxks, :zxys, :ydj, 'Z', '0', 0, :shr, 0, :ye, 'N', SERVER_DATE(), SERVER_TIME() "
        "from ZY_BRXXB0 s where s.ZYID00 = :zy "
        "and exists (select 1 from BM_YYSFXM i where i.SFXMID = :xm) "
        "and not exists (select 1 from ZY_BRFY00 f where f.DJH000 = :djh) returning MXID00",
        {{":id", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":djh", v.document}, {":zy", v.stay}, {":xm", v.item},
         {":mc", v.name}, {":gg", v.strength}, {":dw", v.unit}, {":dj", v.price.toVariant()},
         {":sl", v.quantity.toVariant()}, {":hj", v.amount.toVariant()}, {":zf", v.selfPaid.toVariant()},
         {":jz", v.billed.toVariant()}, {":gf", v.other.toVariant()}, {":bl", v.ratio.toVariant()},
         {":kdks", v.orderDept}, {":kdys", v.orderDoctor}, {":zxks", v.execDept}, {":zxys", v.execDoctor},
         {":ydj", v.registered}, {":ye", v.newborn.isEmpty() ? QVariant(QString()) : QVariant(v.newborn)},
         {":shr", QVariant(QString())}});
    if (!written.isEmpty()) return;
  }
  if (!refusedByRows()) c.fail(QStringLiteral("病人住院信息不存在,不能登记费用!"), detail);
}

// SP_ZY_YFCF00, and SP_ZY_YFCF00_FYSP01 (approved: the lines' approved
// self-paid amounts are taken).
void chargePrescriptionAs(ProcCall& c, bool approved) {
  Database& db = c.db();
  const QString serial = c.text("AS_CFLSH0");
  bool numeric = false;
  const qint64 serialNo = serial.toLongLong(&numeric);
  const qint64 document = c.integer("AD_DJH000");
  const QString detail = QStringLiteral("%1: CFLSH0=%2 DJH000=%3")
                             .arg(approved ? QStringLiteral("SP_ZY_YFCF00_FYSP01") : QStringLiteral("SP_ZY_YFCF00"), serial)
                             .arg(document);
  QSqlQuery p = db.select("select ZYID00, CFZT00, BCCFH0, KDKS00, KDYS00, YFBH00, ZYDJS0 from YF_ZYCF00 where CFLSH0 = :s for update",
                          {{":s", serialNo}});
  if (!numeric || !p.next()) {
    c.fail(QStringLiteral("处方不存在!"), detail);
    return;
  }
  const bool reverses = !p.value(2).isNull() && !p.value(2).toString().trimmed().isEmpty();
  if (p.value(1).toString().trimmed() != QLatin1String("0") || reverses) {
    c.fail(QStringLiteral("该处方已经记账或是冲销处方,不能再记账!"), detail);
    return;
  }
  LineValues base = documentLineBase(db, document, p.value(0).toLongLong(), p.value(3).toLongLong(), p.value(4).toLongLong());
  base.execDept = p.value(5).toLongLong();
  base.execDoctor = base.orderDoctor;
  base.drug = QStringLiteral("Y");
  QSqlQuery l = db.select(approved ? "select YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00 as AMOUNT, "
                                     "QZFJE0 as APPROVED from YF_ZYCFMX where CFLSH0 = :s order by CFID00"
                                   : "select YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00 as AMOUNT from YF_ZYCFMX "
                                     "where CFLSH0 = :s order by CFID00",
                          {{":s", serialNo}});
  if (!chargeLines(c, l, base, QStringLiteral("处方没有明细,不能记账!"), detail)) return;
  // The decoctions a prescription asks for are charged with it, at the
  // decoction item's price, as charge entry shows them under its serial.
  const int decoctions = p.value(6).toInt();
  if (decoctions > 0) {
    QSqlQuery j = db.select("select a.SFXMID, a.XMMC00, a.XMGG00, a.DW0000, a.SFJE00, cast(:n as integer) from BM_YYSFXM a "
                            "where cast(a.SFXMID as varchar(20)) = (select trim(VALUE0) from XT_XTCS00 "
                            "where NAME00 = 'YF_ZYJYF_SFDM')",
                            {{":n", decoctions}});
    LineValues decoction = base;
    decoction.drug = QStringLiteral("N");
    if (!chargeLines(c, j, decoction, QStringLiteral("煎药费项目(YF_ZYJYF_SFDM)不存在,不能记账!"), detail)) return;
  }
  db.exec("update YF_ZYCF00 set CFZT00 = '1', DJH000 = :d where CFLSH0 = :s", {{":d", document}, {":s", serialNo}});
}

void chargeMedicalDocument(ProcCall& c) {
  Database& db = c.db();
  const qint64 yjdjh = c.integer("AD_YJDJH0");
  const qint64 document = c.integer("AD_DJH000");
  const QString detail = QStringLiteral("SP_ZY_YJDJ00: YJDJH0=%1 DJH000=%2").arg(yjdjh).arg(document);
  QSqlQuery d = db.select("select ZYID00, SFDJH0, CXDJH0, YJFZH0 from YJ_YW0000 where YJDJH0 = :n for update",
                          {{":n", yjdjh}});
  if (!d.next()) {
    c.fail(QStringLiteral("医技单据不存在!"), detail);
    return;
  }
  if (d.value(1).toLongLong() != 0 || !d.value(2).isNull()) {
    c.fail(QStringLiteral("该医技单据已经记账或是冲销单据,不能再记账!"), detail);
    return;
  }
  // The documents of one group are charged together, under the one number
  // the grid lists: the group's other uncharged documents of the stay too.
  QList<qint64> numbers{yjdjh};
  const QString group = d.value(3).toString().trimmed();
  if (!group.isEmpty()) {
    QSqlQuery g = db.select("select YJDJH0 from YJ_YW0000 where YJFZH0 = :g and ZYID00 = :z and YJDJH0 <> :n "
                            "and SFDJH0 = 0 and CXDJH0 is null order by YJDJH0 for update",
                            {{":g", group}, {":z", d.value(0).toLongLong()}, {":n", yjdjh}});
    while (g.next()) numbers << g.value(0).toLongLong();
  }
  for (const qint64 n : numbers) {
    const QVariantList k = db.firstRowKept("select ZYID00, KDKS00, KDYS00 from YJ_YW0000 where YJDJH0 = :n", {{":n", n}});
    LineValues base = documentLineBase(db, document, k.value(0).toLongLong(), k.value(1).toLongLong(), k.value(2).toLongLong());
    base.execDept = c.integer("AD_ZXKS00");
    base.execDoctor = c.integer("AD_ZXYS00");
      QSqlQuery l = db.select("select a.SFXMID, a.XMMC00, a.XMGG00, a.DW0000, COALESCE(m.XMDJ00, a.SFJE00, 0), m.XMSL00, "
                            "m.QZFJE0 as APPROVED, m.JMJE00 as REDUCED, m.JMSHR0 as APPROVER from YJ_YWMX00 m "
                            "join BM_YYSFXM a on a.SFXMID = m.SFXMID where m.YJDJH0 = :n order by m.YJMXID",
                            {{":n", n}});
    if (!chargeLines(c, l, base, QStringLiteral("医技单据没有收费项目,不能记账!"), detail)) return;
    db.exec("update YJ_YW0000 set SFDJH0 = :d where YJDJH0 = :n", {{":d", document}, {":n", n}});
  }
}

void registerDocument(ProcCall& c) {
  Database& db = c.db();
  const qint64 document = c.integer("AD_DJH000");
  const qint64 stayId = c.integer("AD_ZYID00");
  const QString detail = QStringLiteral("SP_ZY_BRFY00_REG000: DJH000=%1 ZYID00=%2").arg(document).arg(stayId);
  // The stay before its account: the order every writer of a stay's money
  // takes them in, so a charge and the stay's settlement queue.
  const LockedStay stay = LockStayMoney(db, stayId);
  if (!stay.found) {
    c.fail(QStringLiteral("病人住院信息不存在,不能登记费用!"), detail);
    return;
  }
  // Whether the document is registered already, the account category and
  // the lines' totals, read at once.
  QSqlQuery t = db.select("select (select count(*) from ZY_BRFY00 where DJH000 = :d), "
                          "(select min(JFLBID) from BM_BRJFLB where JFLBMC = :mc), "
                          "count(*), sum(HJJE00), sum(ZFJE00), sum(JZJE00), sum(GFJE00) from ZY_FYMX00 "
                          "where DJH000 = :d and ZYID00 = :zy",
                          {{":d", document}, {":mc", c.text("AS_JFLBMC")}, {":zy", stayId}});
  t.next();
  if (t.value(0).toInt() > 0) {
    c.fail(QStringLiteral("该单据号已经登记!"), detail);
    return;
  }
  if (t.value(1).isNull()) {
    c.fail(QStringLiteral("病人账户类别不存在!"), detail + QStringLiteral(" JFLBMC=") + c.text("AS_JFLBMC"));
    return;
  }
  const int categoryId = t.value(1).toInt();
  if (t.value(2).toInt() == 0) {
    c.fail(QStringLiteral("该单据没有费用明细,不能登记!"), detail);
    return;
  }
  const Money total = Money::fromVariant(t.value(3)), selfPaid = Money::fromVariant(t.value(4)),
              billed = Money::fromVariant(t.value(5)), other = Money::fromVariant(t.value(6));
  const qint64 patient = c.integer("AD_BRID00") != 0 ? c.integer("AD_BRID00") : stay.patient;
  if (categoryId != 0) {
    // The account row is locked for the rest of the save: two desks charging
    // one account never lose a deduction.
    QSqlQuery a = db.select("select YKZYE0, ZYE000 from ZY_BRZHXX where BRID00 = :br and JFLBID = :lb for update",
                            {{":br", patient}, {":lb", categoryId}});
    if (!a.next()) {
      c.fail(QStringLiteral("病人没有该类别的账户,不能记账!"), detail);
      return;
    }
    const Money before = a.value(0).isNull() ? Money::fromVariant(a.value(1)) : Money::fromVariant(a.value(0));
    db.exec("update ZY_BRZHXX set YKZYE0 = :ye where BRID00 = :br and JFLBID = :lb",
            {{":ye", (before - selfPaid).toVariant()}, {":br", patient}, {":lb", categoryId}});
  }
  const QString newborn = c.text("as_yexm00");
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, YBFSDH, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, YEXM00, CZRQ00, CZSJ00) "
          "values (:d, :zy, :br, :zyh, :xm, :lb, :fb, 0, :ybdjh, '0', :hj, :zf, :jz, :gf, :czy, :czyxm, :ks, :ye, "
          "SERVER_DATE(), SERVER_TIME())",
          {{":d", document}, {":zy", stayId}, {":br", patient}, {":zyh", c.text("AS_ZYH000")},
           {":xm", c.text("AS_XM0000")}, {":lb", categoryId}, {":fb", c.integer("AD_BRFB00")},
           {":ybdjh", c.text("AS_YBDJH0").isEmpty() ? QStringLiteral("0") : c.text("AS_YBDJH0")},
           {":hj", total.toVariant()}, {":zf", selfPaid.toVariant()}, {":jz", billed.toVariant()},
           {":gf", other.toVariant()}, {":czy", c.integer("AD_CZY000")}, {":czyxm", c.text("AS_CZYXM0")},
           {":ks", c.integer("AD_CZYKS0")}, {":ye", newborn.isEmpty() ? QVariant(QString()) : QVariant(newborn)}});
  c.set("AD_HJJE00", total.toVariant());
  c.set("AD_ZFJE00", selfPaid.toVariant());
  c.set("AD_JZJE00", billed.toVariant());
  c.set("AD_GFJE00", other.toVariant());
}

void chargePrescription(ProcCall& c) { chargePrescriptionAs(c, false); }
void chargeApprovedPrescription(ProcCall& c) { chargePrescriptionAs(c, true); }

// SP_ZY_YFCF00_FYSP00: a prescription about to get its lines' approved
// amounts: it must be uncharged and reverse none; earlier approvals that
// were never charged are cleared.
void startPrescriptionApproval(ProcCall& c) {
  Database& db = c.db();
  bool numeric = false;
  const qint64 serial = c.text("AS_CFLSH0").toLongLong(&numeric);
  const QString detail = QStringLiteral("SP_ZY_YFCF00_FYSP00: CFLSH0=%1 DJH000=%2").arg(c.text("AS_CFLSH0")).arg(c.integer("AD_DJH000"));
  QSqlQuery p = db.select("select CFZT00, BCCFH0 from YF_ZYCF00 where CFLSH0 = :s for update", {{":s", serial}});
  if (!numeric || !p.next()) return c.fail(QStringLiteral("处方不存在!"), detail);
  const bool reverses = !p.value(1).isNull() && !p.value(1).toString().trimmed().isEmpty();
  if (p.value(0).toString().trimmed() != QLatin1String("0") || reverses)
    return c.fail(QStringLiteral("该处方已经记账或是冲销处方,不能审批!"), detail);
  p.finish();
  db.exec("update YF_ZYCFMX set QZFJE0 = null where CFLSH0 = :s", {{":s", serial}});
}

// SP_ZY_YJCF00_QZFJE0: the approved self-paid amount of one line ("0" a
// prescription line, "1" a medical-tech document line), between 0 and the
// line's amount.
void approveLine(ProcCall& c) {
  Database& db = c.db();
  const qint64 line = c.integer("AD_ID0000");
  const Money approved = c.money("AD_JE0000");
  const bool prescription = c.text("AS_BZ0000") == QLatin1String("0");
  const QString detail = QStringLiteral("SP_ZY_YJCF00_QZFJE0: ID0000=%1 JE0000=%2 BZ0000=%3")
                             .arg(line).arg(approved.toString(2), c.text("AS_BZ0000"));
  QSqlQuery l = db.select(prescription ? "select YPJE00 from YF_ZYCFMX where CFID00 = :id"
                                       : "select AMOUNT from VW_ZY_YJYWMX where ID0000 = :id",
                          {{":id", line}});
  if (!l.next()) return c.fail(QStringLiteral("单据明细不存在!"), detail);
  const Money amount = Money::fromVariant(l.value(0));
  l.finish();
  if (approved < Money() || approved > amount)
    return c.fail(QStringLiteral("自费金额必须在零和明细金额%1之间!").arg(amount.toString(2)), detail);
  db.exec(prescription ? "update YF_ZYCFMX set QZFJE0 = :je where CFID00 = :id"
                       : "update YJ_YWMX00 set QZFJE0 = :je where YJMXID = :id",
          {{":je", approved.toVariant()}, {":id", line}});
}

void editMedicalDocumentItem(ProcCall& c) {
  Database& db = c.db();
  const qint64 line = c.integer("AD_ID0000");
  const qint64 document = c.integer("AD_YJDJH0");
  const qint64 item = c.integer("AD_SFXMID");
  const QString code = c.text("AS_CZBZ00");
  const Money price = c.money("AD_SFJE00"), count = c.money("AD_SFSL00");
  const QString detail = QStringLiteral("SP_SF_YJJJ00_EDIT00: ID0000=%1 YJDJH0=%2 SFXMID=%3 CZBZ00=%4")
                             .arg(line).arg(document).arg(item).arg(code);
  QSqlQuery d = db.select("select SFDJH0, CXDJH0 from YJ_YW0000 where YJDJH0 = :n for update", {{":n", document}});
  if (!d.next()) {
    c.fail(QStringLiteral("医技单据不存在!"), detail);
    return;
  }
  if (d.value(0).toLongLong() != 0 || !d.value(1).isNull()) {
    c.fail(QStringLiteral("该医技单据已经记账或是冲销单据,不能再维护!"), detail);
    return;
  }
  if (code != QLatin1String("3") && (count <= Money() || price < Money())) {
    c.fail(QStringLiteral("收费次数必须大于零,收费标准不能为负数!"), detail);
    return;
  }
  if (code == QLatin1String("1")) {
    if (db.scalar("select count(*) from BM_YYSFXM where SFXMID = :i", {{":i", item}}).toInt() == 0) {
      c.fail(QStringLiteral("收费项目不存在!"), detail);
      return;
    }
    db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00, ZFBL00, YBBZ00) "
            "values (:id, :n, :i, :sl, :dj, :bl, :yb)",
            {{":id", db.nextVal(QStringLiteral("SQ_YJ_YWMX00_YJMXID"))}, {":n", document}, {":i", item},
             {":sl", count.toVariant()}, {":dj", price.toVariant()}, {":bl", c.money("AD_ZFBL00").toVariant()},
             {":yb", c.text("AS_YBBZ00") == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N")}});
  } else if (code == QLatin1String("2") || code == QLatin1String("3")) {
    if (db.scalar("select count(*) from YJ_YWMX00 where YJMXID = :id and YJDJH0 = :n", {{":id", line}, {":n", document}})
            .toInt() == 0) {
      c.fail(QStringLiteral("医技单的收费项目不存在!"), detail);
      return;
    }
    if (code == QLatin1String("2"))
      db.exec("update YJ_YWMX00 set XMSL00 = :sl, XMDJ00 = :dj where YJMXID = :id",
              {{":sl", count.toVariant()}, {":dj", price.toVariant()}, {":id", line}});
    else
      db.exec("delete from YJ_YWMX00 where YJMXID = :id", {{":id", line}});
  } else {
    c.fail(QStringLiteral("操作类型不正确!"), detail);
    return;
  }
  Money total;
  QSqlQuery t = db.select("select XMDJ00, XMSL00 from VW_ZY_YJYWMX where YJDJH0 = :n", {{":n", document}});
  while (t.next()) total += charges::LineAmount(Money::fromVariant(t.value(0)), Money::fromVariant(t.value(1)));
  db.exec("update YJ_YW0000 set ZJE000 = :je where YJDJH0 = :n", {{":je", total.toVariant()}, {":n", document}});
}

}  // namespace

void registerChargeDocumentProcedures() {
  procs::registerProcedure({"SP_ZY_FYMX00_REG000", registerLine, false, false});
  procs::registerProcedure({"SP_ZY_YFCF00", chargePrescription, false, false});
  procs::registerProcedure({"SP_ZY_YJDJ00", chargeMedicalDocument, false, false});
  procs::registerProcedure({"SP_ZY_BRFY00_REG000", registerDocument, false, false});
  procs::registerProcedure({"SP_SF_YJJJ00_EDIT00", editMedicalDocumentItem, false, false});
  procs::registerProcedure({"SP_ZY_YFCF00_FYSP00", startPrescriptionApproval, false, false});
  procs::registerProcedure({"SP_ZY_YJCF00_QZFJE0", approveLine, false, false});
  procs::registerProcedure({"SP_ZY_YFCF00_FYSP01", chargeApprovedPrescription, false, false});
}

}  // namespace his::schema::procedures

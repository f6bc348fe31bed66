// The procedures of the prescriptions the cashier's desk writes, refunds and
// charges apart from charge entry. Each raises its refusal as a database
// error and leaves nothing of its own behind; none commits.
//
// SP_BQ_ZYCF00: a prescription header. Mode 0 writes a new one for the stay
//   (entered at the desk: CFSRBZ '2', not charged: CFZT00 '0') with the
//   patient as the stay names him; mode 1 changes the pharmacy, doctor,
//   category, doses and total of one the desk entered and nobody has
//   charged yet, its row locked, and marks it changed (CFSRBZ '4'). The
//   lines are the caller's, in the same transaction.
// SP_ZY_LSCFTFSQ: the refund application of a charged prescription not yet
//   dispensed: a reversing prescription (BCCFH0 the applied one) with its
//   remaining lines negated, not charged, for correction or refund to carry
//   out. Refuses one that is not charged, dispensed, a reversal itself,
//   applied for already, or whose state changed since the desk read it.
// The first two lock the stay's row before the prescription's, in the order
// every writer of a stay's money keeps.
// SP_ZY_DMQFJZ: charges one prescription on its stay's account as charge
//   entry charges it: a document number, the prescription's lines
//   (SP_ZY_YFCF00) and the document with its totals and the account's
//   pre-deducted balance (SP_ZY_BRFY00_REG000), under the department given.
//   The stay is locked first; one discharged or without an account (whose
//   charges are settled at once) is refused.
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/charges/charges_procedures.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

const char kZYCF[] = "SP_BQ_ZYCF00";
const char kTFSQ[] = "SP_ZY_LSCFTFSQ";
const char kDMJZ[] = "SP_ZY_DMQFJZ";

qint64 SerialOf(ProcCall& c, const char* proc, const QString& name) {
  bool ok = false;
  const qint64 serial = c.text(name).toLongLong(&ok);
  if (!ok || serial <= 0) throw procedureError(proc, QStringLiteral("处方号[%1]不正确!").arg(c.text(name)));
  return serial;
}

// The first row's values; empty without a row.
QVariantList FirstRow(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  QVariantList row;
  if (q.next())
    for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
  return row;
}

bool IsBlank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

void saveWardPrescription(ProcCall& c) {
  Database& db = c.db();
  const int mode = int(c.integer("P_MODE00"));
  const qint64 serial = SerialOf(c, kZYCF, "P_CFLSH0");
  const qint64 stay = c.integer("P_ZYID00");
  const qint64 pharmacy = c.integer("P_YFBMBH");
  const qint64 doctor = c.integer("P_YSGZH0");
  const QString category = c.text("P_YPDLBH");
  const qint64 doses = c.integer("P_ZYTS00"), decoctions = c.integer("P_ZYDJS0");
  const Money total = c.money("P_CFZJE0");
  if (mode != 0 && mode != 1) throw procedureError(kZYCF, QStringLiteral("处方操作方式[%1]不正确!").arg(mode));
  // The stay before its documents, as every writer of a stay's money takes them.
  LockStayMoney(db, stay);
  const QVariantList s = FirstRow(db, "select BRID00, ZYH000, XM0000, XB0000, CSRQ00, DQKS00, BRZT00 from ZY_BRXXB0 "
                                     "where ZYID00 = :z",
                                     {{":z", stay}});
  if (s.isEmpty()) throw procedureError(kZYCF, QStringLiteral("病人住院信息不存在!"));
  const QString state = s.value(6).toString().trimmed();
  if (state == QLatin1String("4") || state == QLatin1String("5") || state == QLatin1String("9"))
    throw procedureError(kZYCF, QStringLiteral("病人已结算出院或已取消入院,不能划价!"));
  if (db.scalar("select count(*) from BM_BMBM00 where BMBH00 = :b", {{":b", pharmacy}}).toInt() == 0)
    throw procedureError(kZYCF, QStringLiteral("药房[%1]不存在!").arg(pharmacy));
  // 0 is the administrator's number, which names no doctor.
  if (doctor <= 0 || db.scalar("select count(*) from BM_YGBM00 where YGBH00 = :y", {{":y", doctor}}).toInt() == 0)
    throw procedureError(kZYCF, QStringLiteral("开单医生[%1]不存在!").arg(doctor));
  if (category != QLatin1String("0") && category != QLatin1String("1") && category != QLatin1String("2"))
    throw procedureError(kZYCF, QStringLiteral("药品类别[%1]不正确!").arg(category));
  if (doses < 1 || decoctions < 0 || decoctions > doses)
    throw procedureError(kZYCF, QStringLiteral("贴数或代煎数不正确!"));
  if (total < Money() || !total.fitsEntry()) throw procedureError(kZYCF, QStringLiteral("处方总金额不正确!"));

  if (mode == 0) {
    if (db.scalar("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial}}).toInt() > 0)
      throw procedureError(kZYCF, QStringLiteral("处方号[%1]已经存在!").arg(serial));
    db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CSRQ00, YFBH00, KDKS00, DQKS00, "
            "KDYS00, YPDLBH, CFXZ00, ZYTS00, ZYDJS0, CFZJE0, CFZT00, SFXJJZ, CFSRBZ, CZY000, SRRQ00, SRSJ00, SFKSLY, "
            "PSZT00) values (:s, :z, :br, :zyh, :xm, :xb, :cs, :yf, :ks, :ks, :ys, :lb, :xz, :ts, :djs, :je, '0', '0', "
            ":srbz, :czy, SERVER_DATE(), SERVER_TIME(), :ly, :ps)",
            {{":s", serial}, {":z", stay}, {":br", s.value(0)}, {":zyh", s.value(1).toString().trimmed()},
             {":xm", s.value(2).toString().trimmed()}, {":xb", s.value(3).toString().trimmed()},
             {":cs", s.value(4).toString().trimmed()}, {":yf", pharmacy}, {":ks", s.value(5)}, {":ys", doctor},
             {":lb", category}, {":xz", c.text("P_CFXZ00").isEmpty() ? QStringLiteral("0") : c.text("P_CFXZ00")},
             {":ts", doses}, {":djs", decoctions}, {":je", total.toVariant()},
             {":srbz", c.text("P_CFSRBZ").isEmpty() ? QStringLiteral("2") : c.text("P_CFSRBZ")},
             {":czy", c.integer("P_CZY000")}, {":ly", c.text("P_SFKSLY").isEmpty() ? QStringLiteral("N") : c.text("P_SFKSLY")},
             {":ps", c.text("P_PSZT00").isEmpty() ? QStringLiteral("0") : c.text("P_PSZT00")}});
    return;
  }
  // A change: the row stays locked to the end of the caller's transaction,
  // so a charge at another desk waits for the change or the change for it.
  const QVariantList p = FirstRow(db, "select ZYID00, CFZT00, CFSRBZ, BCCFH0, NVL(CFXZ00, '0') from YF_ZYCF00 "
                                     "where CFLSH0 = :s for update",
                                     {{":s", serial}});
  if (p.isEmpty()) throw procedureError(kZYCF, QStringLiteral("处方[%1]不存在!").arg(serial));
  const QString entry = p.value(2).toString().trimmed();
  if (p.value(1).toString().trimmed() != QLatin1String("0") || !IsBlank(p.value(3)) ||
      p.value(4).toString().trimmed() != QLatin1String("0") ||
      (entry != QLatin1String("2") && entry != QLatin1String("4")))
    throw procedureError(kZYCF, QStringLiteral("处方[%1]已经记账或不是收费处输入的处方,不能修改!").arg(serial));
  if (p.value(0).toLongLong() != stay)
    throw procedureError(kZYCF, QStringLiteral("处方[%1]不是该病人的处方!").arg(serial));
  db.exec("update YF_ZYCF00 set YFBH00 = :yf, KDYS00 = :ys, YPDLBH = :lb, ZYTS00 = :ts, ZYDJS0 = :djs, CFZJE0 = :je, "
          "CFSRBZ = '4', CZY000 = :czy where CFLSH0 = :s",
          {{":yf", pharmacy}, {":ys", doctor}, {":lb", category}, {":ts", doses}, {":djs", decoctions},
           {":je", total.toVariant()}, {":czy", c.integer("P_CZY000")}, {":s", serial}});
}

void applyForRefund(ProcCall& c) {
  Database& db = c.db();
  const qint64 serial = SerialOf(c, kTFSQ, "P_CFLSH0");
  const qint64 stay = db.scalar("select ZYID00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial}}).toLongLong();
  // The stay before its documents, as every writer of a stay's money takes them.
  if (stay != 0) LockStayMoney(db, stay);
  // The applied prescription stays locked: a second desk applying for it
  // waits, then finds the reversal this one wrote.
  const QVariantList p = FirstRow(db, "select CFZT00, BCCFH0, NVL(FYRQ00, '20991231') from YF_ZYCF00 "
                                     "where CFLSH0 = :s for update",
                                     {{":s", serial}});
  if (p.isEmpty()) throw procedureError(kTFSQ, QStringLiteral("处方[%1]不存在!").arg(serial));
  const QString state = p.value(0).toString().trimmed();
  if (!IsBlank(p.value(1))) throw procedureError(kTFSQ, QStringLiteral("冲销处方不能申请退费!"));
  if (state == QLatin1String("0")) throw procedureError(kTFSQ, QStringLiteral("处方[%1]未记账,不能退费申请!").arg(serial));
  if (state != QLatin1String("1") || p.value(2).toString().trimmed() != QLatin1String("20991231"))
    throw procedureError(kTFSQ, QStringLiteral("处方[%1]已发药,不能退费申请!").arg(serial));
  if (!c.text("P_CFZT00").isEmpty() && c.text("P_CFZT00") != state)
    throw procedureError(kTFSQ, QStringLiteral("处方[%1]的状态已改变,请重新查询!").arg(serial));
  if (db.scalar("select count(*) from YF_ZYCF00 where BCCFH0 = :s", {{":s", serial}}).toInt() > 0)
    throw procedureError(kTFSQ, QStringLiteral("处方[%1]已经申请退费!").arg(serial));

  const qint64 reversal = callFunction(db, QStringLiteral("SF_YK_GETLSH"), {QStringLiteral("ZYYF_ZYCFH")}).toLongLong();
  if (reversal <= 0 || db.scalar("select count(*) from YF_ZYCF00 where CFLSH0 = :r", {{":r", reversal}}).toInt() > 0)
    throw procedureError(kTFSQ, QStringLiteral("取冲销处方号[%1]失败!").arg(reversal));
  // What of each line is not reversed yet goes back; a line reversed wholly
  // already has nothing left.
  struct Line { qint64 id; Money quantity, dose, amount; };
  std::vector<Line> lines;
  {
    QSqlQuery l = db.select("select CFID00, YPSL00 - COALESCE(ZCXSL0, 0), YPSL00, COALESCE(CSL000, YPSL00), YPJE00 "
                            "from YF_ZYCFMX where CFLSH0 = :s and NVL(SFZBY0, 'N') = 'N' order by CFID00",
                            {{":s", serial}});
    while (l.next()) {
      const Money left = Money::fromVariant(l.value(1)), whole = Money::fromVariant(l.value(2));
      if (left <= Money() || whole <= Money()) continue;
      const Money amount = Money::fromVariant(l.value(4));
      // A part left of a line: its dose and amount in the same share.
      const auto share = [&](Money m) {
        return left == whole ? m : Money::fromUnits(std::int64_t(__int128(m.units()) * left.units() / whole.units()));
      };
      lines.push_back({l.value(0).toLongLong(), left, share(Money::fromVariant(l.value(3))), share(amount).rounded(2)});
    }
  }
  if (lines.empty()) throw procedureError(kTFSQ, QStringLiteral("处方[%1]没有可退的药品!").arg(serial));
  Money total;
  for (const Line& l : lines) total += l.amount;
  db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CSRQ00, YFBH00, KDKS00, DQKS00, "
          "KDYS00, YPDLBH, CFXZ00, ZYTS00, ZYDJS0, CFZJE0, CFZT00, SFXJJZ, CFSRBZ, BCCFH0, CZY000, SRRQ00, SRSJ00, "
          "SFKSLY, PSZT00) "
          "select :r, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CSRQ00, YFBH00, KDKS00, DQKS00, KDYS00, YPDLBH, CFXZ00, "
          "ZYTS00, 0 - COALESCE(ZYDJS0, 0), :je, '0', '0', CFSRBZ, CFLSH0, :czy, SERVER_DATE(), SERVER_TIME(), 'N', '0' "
          "from YF_ZYCF00 where CFLSH0 = :s",
          {{":r", reversal}, {":je", (-total).toVariant()}, {":czy", c.integer("P_CZY000")}, {":s", serial}});
  for (const Line& l : lines) {
    db.exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00, JLDW00, "
            "CSL000, ZHL000, GJDJ00, PFDJ00, ZFBL00, YBLB00, PCMC00, YFSMMC, YPYFMC, ZJYFMC, XMYFMC, YYSJ00, YYSJDW, "
            "ZB0000, ZCXSL0, BCCXSL, SFZBY0, BZ0000) "
            "select :id, :r, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, :sl, :je, JLDW00, :csl, ZHL000, GJDJ00, PFDJ00, "
            "ZFBL00, YBLB00, PCMC00, YFSMMC, YPYFMC, ZJYFMC, XMYFMC, YYSJ00, YYSJDW, ZB0000, 0, :bc, 'N', BZ0000 "
            "from YF_ZYCFMX where CFID00 = :old",
            {{":id", db.nextVal(QStringLiteral("SQ_YS_CFMX00_CFID00"))}, {":r", reversal},
             {":sl", (-l.quantity).toVariant()}, {":je", (-l.amount).toVariant()}, {":csl", (-l.dose).toVariant()},
             {":bc", l.quantity.toVariant()}, {":old", l.id}});
    db.exec("update YF_ZYCFMX set ZCXSL0 = COALESCE(ZCXSL0, 0) + :sl where CFID00 = :old",
            {{":sl", l.quantity.toVariant()}, {":old", l.id}});
  }
}

void chargeNarcoticPrescription(ProcCall& c) {
  Database& db = c.db();
  const qint64 serial = SerialOf(c, kDMJZ, "P_CFLSH0");
  const qint64 stay = db.scalar("select ZYID00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial}}).toLongLong();
  if (stay == 0) throw procedureError(kDMJZ, QStringLiteral("处方[%1]不存在!").arg(serial));
  // The stay before its account and documents, as every charge locks them.
  const LockedStay locked = LockStayMoney(db, stay);
  if (!locked.found) throw procedureError(kDMJZ, QStringLiteral("病人住院信息不存在!"));
  if (locked.discharged() || locked.state == QLatin1String("9"))
    throw procedureError(kDMJZ, QStringLiteral("病人已出院,毒麻处方不能记账!"));
  const QVariantList s = FirstRow(db, "select BRID00, ZYH000, XM0000, FBBH00, LBBH00 from ZY_BRXXB0 where ZYID00 = :z",
                                  {{":z", stay}});
  const int category = s.value(4).toString().trimmed().toInt();
  const QString categoryName =
      db.scalar("select JFLBMC from BM_BRJFLB where JFLBID = :lb", {{":lb", category}}).toString().trimmed();
  if (category == 0 || categoryName.isEmpty() ||
      db.scalar("select count(*) from ZY_BRZHXX where BRID00 = :br and JFLBID = :lb",
                {{":br", s.value(0)}, {":lb", category}}).toInt() == 0)
    throw procedureError(kDMJZ, QStringLiteral("病人没有记账账户,费用须即时结算,请到费用登记处理!"));
  const QVariantList op = FirstRow(db, "select XM0000 from BM_YGBM00 where YGBH00 = :y", {{":y", c.integer("P_CZYBH0")}});

  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  StoredProc lines(db, QStringLiteral("SP_ZY_YFCF00"));
  lines.set("AS_CFLSH0", QString::number(serial)).set("AD_DJH000", document);
  lines.exec();
  if (!lines.succeeded()) throw procedureError(kDMJZ, lines.userMessage());
  StoredProc doc(db, QStringLiteral("SP_ZY_BRFY00_REG000"));
  doc.set("AS_YBDJH0", QStringLiteral("0"))
      .set("AS_ZYH000", s.value(1).toString().trimmed())
      .set("AD_ZYID00", stay)
      .set("AS_JFLBMC", categoryName)
      .set("AD_BRID00", s.value(0))
      .set("AS_XM0000", s.value(2).toString().trimmed())
      .set("AD_BRFB00", s.value(3))
      .set("AD_CZY000", c.integer("P_CZYBH0"))
      .set("AS_CZYXM0", op.value(0).toString().trimmed())
      .set("AD_CZYKS0", c.integer("P_BMBH00"))
      .set("AD_DJH000", document)
      .set("as_yexm00", QString());
  doc.exec();
  if (!doc.succeeded()) throw procedureError(kDMJZ, doc.userMessage());
}

}  // namespace

void registerPrescriptionProcedures() {
  procs::registerProcedure({"SP_BQ_ZYCF00", saveWardPrescription, false, false});
  procs::registerProcedure({"SP_ZY_LSCFTFSQ", applyForRefund, false, false});
  procs::registerProcedure({"SP_ZY_DMQFJZ", chargeNarcoticPrescription, false, false});
}

}  // namespace his::schema::procedures

/*
 * Reads the newborns, mother and settlements of a stay, prepares the charge batch, turns a
 * NewbornExchange into request lines, and writes back what the insurer gave. The serial lives in
 * YBZYH0 of BQ_JSXX00 and the upload's document in YBSM04 of ZY_JZB000; a reversal passes an empty
 * value to the same two writers. A NewbornExchange is filled either from these reads or from
 * picked rows by NewbornExchangeOfRow. For a charge the batch has to be prepared first, because
 * its id, line count and total go into the request.
 */
#include "insurance/newborn_insurance_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_rules_service.h"

namespace his::insurance {

namespace {

// Null and blank columns both become an empty string, so callers need to test for emptiness only.
QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Does not trim, so values must come in trimmed, as Text gives them.
bool Given(const QString& v) { return !v.isEmpty() && v != QLatin1String("0"); }

}  // namespace

std::vector<Newborn> ReadStayNewborns(Database& db, qint64 stay, const QString& name) {
  QString sql = QStringLiteral("select YEXM00, YBZYH0, YEXB00, CSRQ00 from BQ_JSXX00 where ZYID00 = :lvZYID00");
  Binds b{{":lvZYID00", stay}};
  if (!name.trimmed().isEmpty()) {
    sql += QStringLiteral(" and trim(YEXM00) = :lvYEXM00");
    b.push_back({":lvYEXM00", name.trimmed()});
  }
  QSqlQuery q = db.select(sql, b);
  // The select's column order must match the field order of Newborn: name, serial, sex, birth
  // date.
  std::vector<Newborn> out;
  while (q.next()) out.push_back({Text(q.value(0)), Text(q.value(1)), Text(q.value(2)), Text(q.value(3))});
  return out;
}

NewbornMother ReadNewbornMother(Database& db, qint64 stay) {
  NewbornMother m;
  // The joins are inner: a stay without a matching insurance category or current department gives
  // no row, and `found` stays false.
  QSqlQuery q = db.select(
      "select c.SFXNH0, a.YBKH00, a.YBID00, b.RYRQ00, b.RYSJ00, b.CYRQ00, b.CYSJ00, b.CZYXM0, d.BMMC00, d.YYKSBM, "
      "b.BRID00, c.YBMC00 from BM_BRXXB0 a join ZY_BRXXB0 b on b.BRID00 = a.BRID00 "
      "join IC_YBBRLB c on c.FBBH00 = b.FBBH00 and c.YBLB00 = b.YBLB00 "
      "join BM_BMBM00 d on d.BMBH00 = b.DQKS00 where b.ZYID00 = :lvZYID00",
      {{":lvZYID00", stay}});
  if (!q.next()) return m;
  m.found = true;
  m.ruralFlag = Text(q.value(0));
  m.cardNo = Text(q.value(1));
  m.insuredId = Text(q.value(2));
  m.admitted = Text(q.value(3));
  m.admittedAt = Text(q.value(4));
  m.discharged = Text(q.value(5));
  m.dischargedAt = Text(q.value(6));
  m.operatorName = Text(q.value(7));
  m.deptName = Text(q.value(8));
  m.deptCode = Text(q.value(9));
  m.patient = q.value(10).toLongLong();
  m.schemeName = Text(q.value(11));
  return m;
}

NewbornSettlementRow ReadNewbornSettlement(Database& db, qint64 stay, qint64 settlement) {
  NewbornSettlementRow r;
  // The left join keeps a settlement whose cashier is not in BM_YGBM00, with an empty name. The
  // stay is matched too, so a number belonging to another stay finds nothing.
  QSqlQuery q = db.select(
      "select a.JZDH00, a.JZRQ00, a.JZSJ00, b.ZWXM00, a.YBSM04, a.BCKBCS from ZY_JZB000 a "
      "left join BM_YGBM00 b on b.YGBH00 = a.JZY000 where a.ZYID00 = :lvZYID00 and a.JZDH00 = :lvJZDH00",
      {{":lvZYID00", stay}, {":lvJZDH00", settlement}});
  if (!q.next()) return r;
  r.found = true;
  r.no = q.value(0).toLongLong();
  r.date = Text(q.value(1));
  r.time = Text(q.value(2));
  r.cashierName = Text(q.value(3));
  r.document = Text(q.value(4));
  r.bckbcs = Text(q.value(5));
  return r;
}

qint64 GetNewbornJZDH(Database& db, const QString& newborn, const QString& kind, qint64 settlement, qint64 stay) {
  // The arguments are positional and in another order than this method's own. A null result
  // becomes 0, which the upload and the cancellation take as no settlement.
  return callFunction(db, QStringLiteral("SF_ZY_YEJZDH"), {kind, stay, settlement, newborn.trimmed()}).toLongLong();
}

QString CheckYBCardState(Database& db, const QString& stateName, qint64 patient) {
  return Text(callFunction(db, QStringLiteral("SF_ZY_CheckS_ICZTMC"), {patient, stateName.trimmed()}));
}

NewbornBatch PrepareNewbornBatch(Database& db, qint64 stay, qint64 settlement, const QString& newborn) {
  NewbornBatch b;
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_YBJK00_YEFJ00"));
  p.set("AD_ZYID00", stay).set("AD_JZDH00", settlement).set("AD_YEXM00", newborn.trimmed());
  p.exec();
  // On failure the method returns before the commit, with only the messages set; callers must test
  // `message` before using the batch.
  if (!p.succeeded()) {
    b.message = p.userMessage();
    b.detail = p.systemMessage();
    return b;
  }
  // The id is read as a double, so it is rounded, not truncated: 41.9999999 becomes 42.
  b.id = qRound64(p.get("AD_ID0000").toDouble());
  // The sum over no rows is null, hence the coalesce; an empty batch gives 0 lines and total 0,
  // which the upload reports as having no charges.
  QSqlQuery q = db.select(
      "select count(*), coalesce(sum(XMJE00), 0) from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000", {{":lvID0000", b.id}});
  if (q.next()) {
    b.lines = q.value(0).toInt();
    b.total = Money::fromVariant(q.value(1));
  }
  q.finish();
  tx.commit();
  return b;
}

// Whatever does not contain "女", an empty value included, is sent as "1".
QString NewbornSexCode(const QString& sex) { return sex.contains(QStringLiteral("女")) ? "2" : "1"; }

QString NewbornTime(const QString& time) {
  // Cuts by position: "08:35:20" gives "08" and "35", so "0835". The hour needs two digits and one
  // separator after it. An empty time stays empty.
  const QString t = time.trimmed();
  return t.mid(0, 2) + t.mid(3, 2);
}

QString NewbornFolder(const QString& ybDir, const QString& nhDir, const NewbornMother& mother) {
  // An empty card number equals an empty insured id, so equality alone would make such a mother
  // rural; the Given test below sends her to the insurance folder. With card and id both "123" and
  // a rural folder set, the rural folder is used.
  const bool rural = mother.cardNo == mother.insuredId || mother.ruralFlag == QLatin1String("1");
  return rural && Given(mother.insuredId) && !nhDir.trimmed().isEmpty() ? nhDir : ybDir;
}

NewbornRequest NewbornRequestLines(Database& db, const NewbornExchange& x, const QString& sendKind) {
  NewbornRequest r;
  QStringList& l = r.lines;
  const NewbornMother& m = x.mother;
  const QString card = QStringLiteral("mqcard=") + m.cardNo;
  if (x.code == kNewbornRegister) {
    l << "[xserydj]" << "request=TRUE" << card << "xbie00=" + NewbornSexCode(x.newborn.sex)
      << "csrqi0=" + x.newborn.birthDate << "ryksmc=" + m.deptName << "yyksbm=" + m.deptCode
      << "ryrq00=" + m.admitted << "rysj00=" + NewbornTime(m.admittedAt) << "cyrq00=" + m.discharged
      << "cysj00=" + NewbornTime(m.dischargedAt) << "rydjr0=" + m.operatorName << "cydjr0=" + m.operatorName;
  } else if (x.code == kNewbornRegisterReversal) {
    l << "[xserydjcx]" << "request=TRUE" << card << "cxlsh0=" + x.newborn.serial;
  } else if (x.code == kNewbornCharge) {
    const QString bckbcs = Given(x.bckbcs) ? x.bckbcs : QStringLiteral("1");
    l << "[xsezysf]" << "request=TRUE" << "success=TRUE" << "error=TRUE" << card << "zylsh0=" + x.newborn.serial
      << "cfxms0=" + QString::number(x.batch.lines) << "fpzje0=" + x.batch.total.toString(2)
      << "yyksbm=" + x.deptCode << "yszjhm=" + x.doctorIdNo << "yydjh0=" + QString::number(x.settlement.no)
      << "sfrq00=" + x.settlement.date << "sfsj00=" + NewbornTime(x.settlement.time)
      << "sfren0=" + x.settlement.cashierName << "bcsfcs=" + bckbcs;
    if (x.batch.id != 0 && x.batch.lines > 0) {
      // The lines gathered so far are returned along with a refusal, so the caller must test
      // `refusal` before writing anything.
      const YBBatchLines items = ReadYBBatchLines(db, x.batch.id, sendKind, false);
      if (!items.refusal.isEmpty()) {
        r.refusal = items.refusal;
        return r;
      }
      l << "[xsezysfmx]" << items.lines;
    }
  } else if (x.code == kNewbornChargeReversal) {
    l << "[xsezysfcx]" << "request=TRUE" << card << "cxdjh0=" + x.document;
  }
  return r;
}

void KeepNewbornSerial(Database& db, qint64 stay, const QString& newborn, const QString& serial, bool inWork) {
  const auto keep = [&] {
    // An update that matches no row raises no error, so the row is counted first. The DbError
    // makes RunNewbornExchange take a new registration back at the insurer.
    const Binds b{{":lvZYID00", stay}, {":lvYEXM00", newborn.trimmed()}};
    // A newborn taken off the stay meanwhile cannot keep what the insurer gave.
    if (db.scalar("select count(*) from BQ_JSXX00 where ZYID00 = :lvZYID00 and trim(YEXM00) = :lvYEXM00", b).toInt() == 0)
      throw DbError(QStringLiteral("找不到该婴儿的记录:") + newborn.trimmed());
    db.exec("update BQ_JSXX00 set YBZYH0 = :lvYBZYH0 where ZYID00 = :lvZYID00 and trim(YEXM00) = :lvYEXM00",
            {{":lvYBZYH0", serial.trimmed()}, {":lvZYID00", stay}, {":lvYEXM00", newborn.trimmed()}});
  };
  // Inside the caller's work there is no commit here: it would also make the caller's unfinished
  // changes permanent.
  if (inWork) return keep();
  TransactionGuard tx(db);
  keep();
  tx.commit();
}

void KeepNewbornDocument(Database& db, qint64 stay, qint64 settlement, const QString& document, bool inWork) {
  const auto keep = [&] {
    const Binds b{{":lvZYID00", stay}, {":lvJZDH00", settlement}};
    if (db.scalar("select count(*) from ZY_JZB000 where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00", b).toInt() == 0)
      throw DbError(QStringLiteral("找不到该婴儿的结算记录:%1").arg(settlement));
    db.exec("update ZY_JZB000 set YBSM04 = :lvYBSM04 where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00",
            {{":lvYBSM04", document.trimmed()}, {":lvZYID00", stay}, {":lvJZDH00", settlement}});
  };
  if (inWork) return keep();
  TransactionGuard tx(db);
  keep();
  tx.commit();
}

std::vector<UploadedNewbornSettlement> UploadedNewbornSettlements(Database& db, qint64 stay, const QString& newborn,
                                                                  qint64 settlement, bool one) {
  // Settlements with a zero or negative BRZJE0 are left out. With `one` false the settlement
  // number is ignored and all the newborn's uploaded settlements are listed.
  QString sql = QStringLiteral(
      "select JZDH00, YBSM04 from ZY_JZB000 where ZYID00 = :lvZYID00 and trim(YEXM00) = :lvYEXM00 "
      "and YBSM04 is not null and BRZJE0 > 0");
  Binds b{{":lvZYID00", stay}, {":lvYEXM00", newborn.trimmed()}};
  if (one) {
    sql += QStringLiteral(" and JZDH00 = :lvJZDH00");
    b.push_back({":lvJZDH00", settlement});
  }
  QSqlQuery q = db.select(sql + QStringLiteral(" order by JZDH00"), b);
  std::vector<UploadedNewbornSettlement> out;
  while (q.next()) out.push_back({q.value(0).toLongLong(), Text(q.value(1))});
  return out;
}

PickRows QueryNewbornRows(Database& db, const QString& fromDate, const QString& toDate, const QString& inpatientNo) {
  QString sql = QStringLiteral(
      "select * from VW_ZY_YEJSXX where FBBH00 = 3 and YECSRQ >= :lvKSRQ00 and YECSRQ <= :lvJSRQ00");
  Binds b{{":lvKSRQ00", fromDate}, {":lvJSRQ00", toDate}};
  if (!inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 = :lvZYH000");
    b.push_back({":lvZYH000", inpatientNo.trimmed()});
  }
  return ReadPickRows(db, sql + QStringLiteral(" order by ZYH000, YEXM00"), b);
}

PickRows QueryNewbornSettlementRows(Database& db, qint64 stay, const QString& newborn) {
  // NewbornExchangeOfRow reads these columns by name, so a renamed or dropped one would arrive
  // there as empty text. The inner joins leave out a settlement without a matching ZY_PJSYQK or
  // cashier row.
  return ReadPickRows(
      db,
      "select a.JZRQ00, a.JZSJ00, a.JZDH00, a.BRZJE0, a.TCJJZF, a.GRZHZF, a.ZFJE00, a.YEXM00, a.YBSM04, a.BCKBCS, "
      "c.ZWXM00 from ZY_JZB000 a join ZY_PJSYQK b on b.PJH000 = a.PJH000 join BM_YGBM00 c on c.YGBH00 = a.JZY000 "
      "where b.PJZT00 = '0' and a.ZYID00 = :lvZYID00 and trim(a.YEXM00) = :lvYEXM00 order by a.JZRQ00, a.JZDH00",
      {{":lvZYID00", stay}, {":lvYEXM00", newborn.trimmed()}});
}

NewbornExchange NewbornExchangeOfRow(Database& db, const QString& code, const QVariantMap& n,
                                     const QVariantMap& s) {
  const auto text = [](const QVariantMap& m, const char* column) { return m.value(column).toString().trimmed(); };
  NewbornExchange x;
  x.code = code;
  x.stay = n.value("ZYID00").toLongLong();
  NewbornMother& m = x.mother;
  m.found = true;
  m.patient = n.value("BRID00").toLongLong();
  m.ruralFlag = text(n, "SFXNH0");
  m.cardNo = text(n, "YBKH00");
  m.insuredId = text(n, "YBID00");
  m.admitted = text(n, "RYRQ00");
  m.admittedAt = text(n, "RYSJ00");
  m.discharged = text(n, "CYRQ00");
  m.dischargedAt = text(n, "CYSJ00");
  m.operatorName = text(n, "CZYXM0");
  m.deptName = text(n, "BMMC00");
  m.deptCode = text(n, "YYKSBM");
  m.schemeName = text(n, "YBMC00");
  x.newborn = {text(n, "YEXM00"), text(n, "YEZYH0"), text(n, "YEXB00"), text(n, "YECSRQ")};
  // Without a settlement row the settlement, count and document stay unset, which is enough for a
  // registration or its reversal. The batch is not filled here in either case; a charge needs it
  // set by the caller.
  if (!s.isEmpty()) {
    x.settlement.found = true;
    x.settlement.no = s.value("JZDH00").toLongLong();
    x.settlement.date = text(s, "JZRQ00");
    x.settlement.time = text(s, "JZSJ00");
    x.settlement.cashierName = text(s, "ZWXM00");
    x.settlement.document = text(s, "YBSM04");
    x.settlement.bckbcs = text(s, "BCKBCS");
    x.bckbcs = x.settlement.bckbcs;
    x.document = x.settlement.document;
  }
  // Only the charge request sends these two values; a registration sends the mother's own
  // department code, so the lookups are spared for the other codes.
  if (code == kNewbornCharge) {
    x.deptCode = GetYBDeptCode(db, 0, x.stay);
    x.doctorIdNo = GetYBDeptCode(db, 1, x.stay);
  }
  return x;
}

}  // namespace his::insurance

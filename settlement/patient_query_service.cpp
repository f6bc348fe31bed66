/*
 * Turns search criteria into bound SQL, reads back stays, a patient's pages, two ledgers and
 * single-disease data, and writes two registrations onto a stay. BuildPatientCondition yields text
 * and binds that QueryPatientRows appends to PatientSelect, so its clauses depend on the aliases
 * A, B and D used there. The page reads go through Rows and share one map of column types. The
 * ledgers work differently: a stored procedure is run for the stay, and the work-table rows under
 * the batch number it returns are read and then deleted in one transaction. A charge batch kept
 * for printing must later be passed to DropChargeLedger.
 */
#include "settlement/patient_query_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::settlement {

namespace {

// One map serves every read that goes through Rows, whatever columns that read selects; the
// ledgers pass maps of their own. The local static is built on the first call and then reused.
const QHash<QString, GridValueType>& QueryTypes() {
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("ZYID00"), GridValueType::Integer}, {QStringLiteral("BRID00"), GridValueType::Integer},
      {QStringLiteral("DJH000"), GridValueType::Integer}, {QStringLiteral("FBBH00"), GridValueType::Integer},
      {QStringLiteral("BAFSBZ"), GridValueType::Integer}, {QStringLiteral("ZDLRBZ"), GridValueType::Integer},
      {QStringLiteral("YZYBJE"), GridValueType::Money},   {QStringLiteral("ZYE000"), GridValueType::Money},
      {QStringLiteral("XJYE00"), GridValueType::Money},   {QStringLiteral("ZZYE00"), GridValueType::Money},
      {QStringLiteral("YXQFJE"), GridValueType::Money},   {QStringLiteral("BJJE00"), GridValueType::Money},
      {QStringLiteral("TYJE00"), GridValueType::Money},   {QStringLiteral("JFJE00"), GridValueType::Money},
      {QStringLiteral("BRYE00"), GridValueType::Money},   {QStringLiteral("HJJE00"), GridValueType::Money},
      {QStringLiteral("ZFJE00"), GridValueType::Money},   {QStringLiteral("JZJE00"), GridValueType::Money},
      {QStringLiteral("GFJE00"), GridValueType::Money},   {QStringLiteral("JMJE00"), GridValueType::Money},
      {QStringLiteral("XMDJ00"), GridValueType::Money},   {QStringLiteral("XMSL00"), GridValueType::Real}};
  return types;
}

GridRowSet Rows(Database& db, const QString& sql, const Binds& binds) {
  return charges::SelectGridRows(db, sql, binds, QueryTypes());
}

// The select list and joins of the patient query. The account columns come
// from the inpatient account alone, so a patient with two accounts is one
// row per stay and one without an account row is still listed.
QString PatientSelect() {
  // The closing "where 1 = 1" lets any number of clauses follow, each beginning with " and".
  // JFLBID = 2 is tested in the left join's "on" part; moved to the "where" it would drop the
  // stays that have no such account. The other joins are inner, so a stay needs its patient,
  // current ward, fee category and an insurance category matching on both YBLB00 and FBBH00 to
  // appear at all. YSZJHM is looked up by ZZYS00, or by SXYS00 when ZZYS00 is null or 0.
  return QStringLiteral(
      "select C.BMMC00 DQBQMC, B.*, A.BRXM00, A.BRXB00, A.BRCSRQ, A.BRHYZK, A.BRZJLX, A.BRZJBH, A.BRLX00, A.BRDH00, "
      "A.BRDYFW, A.BRJKQK, A.BRZY00, A.BRMZ00, A.BRJTDZ, A.BRYB00, A.BRXX00, A.TYDWMC, A.BRZTQK, A.BRGJ00, "
      "A.BRLXXM, A.BRLXDH, A.BRLXGX, A.BRLXDZ, A.BRBLH0, A.YBID00, A.BJJBIE, "
      "D.YBMC00, E.FBMC00 RYFBMC, F.YZCS00, F.YZYBJE, D.SFXNH0, "
      "case when coalesce(B.DBZBM0, '') in ('', '0') then ' ' else '已登记' end DBZDJ0, "
      "case when exists (select 1 from ZY_BASYXX G where G.ZYID00 = B.ZYID00 and G.FSCGBZ = '1') then 1 else 0 end "
      "BAFSBZ, "
      "case when exists (select 1 from BQ_BRZDXX H where H.ZYID00 = B.ZYID00 and H.ZDLB00 = '3') then 1 else 0 end "
      "ZDLRBZ, "
      "(select YSZJHM from BM_YGBM00 where YGBH00 = case when coalesce(B.ZZYS00, 0) = 0 then B.SXYS00 else B.ZZYS00 "
      "end) YSZJHM, "
      "(select BMMC00 from BM_BMBM00 where BMBH00 = B.RYBQ00) RYBQMC, "
      "(select BMMC00 from BM_BMBM00 where BMBH00 = B.DQKS00) DQKSMC "
      "from ZY_BRXXB0 B join BM_BRXXB0 A on A.BRID00 = B.BRID00 join BM_BMBM00 C on C.BMBH00 = B.DQBQ00 "
      "join IC_YBBRLB D on D.YBLB00 = B.YBLB00 and D.FBBH00 = B.FBBH00 join BM_BRFBB0 E on E.FBBH00 = B.FBBH00 "
      "left join ZY_BRZHXX F on F.BRID00 = B.BRID00 and F.JFLBID = 2 where 1 = 1");
}

// Column and bind names go into the SQL as text and must be literals from this code; the value
// travels as a bind. Only an empty value is skipped, so a lone blank still adds a clause.
void Clause(PatientCondition& out, const QString& value, const char* column, const char* bind) {
  if (value.isEmpty()) return;
  out.text += QStringLiteral(" and %1 = %2").arg(QLatin1String(column), QLatin1String(bind));
  out.binds.emplace_back(QString::fromLatin1(bind), value);
}

// "between" includes both ends. The two bounds are bound together whenever the range is on, even
// if one of them is empty.
void Range(PatientCondition& out, const DateRange& r, const char* column, const char* from, const char* to) {
  if (!r.on) return;
  out.text += QStringLiteral(" and %1 between %2 and %3").arg(QLatin1String(column), QLatin1String(from),
                                                              QLatin1String(to));
  out.binds.emplace_back(QString::fromLatin1(from), r.from);
  out.binds.emplace_back(QString::fromLatin1(to), r.to);
}

}  // namespace

// The bed is trimmed before joining and the whole once more after it: prefix "A" with bed " 12 "
// gives "A12" and seven blanks. A blank at the end of the prefix survives inside the text, so "A "
// gives "A 12".
QString PaddedBedText(const QString& prefix, const QString& bed) {
  return PadRight((prefix + bed.trimmed()).trimmed(), 10);
}

PatientCondition BuildPatientCondition(const PatientCriteria& c) {
  PatientCondition out;
  // Any state but 0 replaces the whole search: the function returns from this branch, and name,
  // ward, bed and the other criteria are ignored. State 1 can still be narrowed by discharge date;
  // other non-zero values get no date limit.
  if (c.sendState != 0) {
    if (c.sendState == 1) Range(out, c.discharged, "B.CYRQ00", ":lvCYQSRQ", ":lvCYJSRQ");
    if (!c.ruralWithUnsent) out.text += QStringLiteral(" and D.SFXNH0 <> '1'");
    // The "not exists" test is the opposite of the one behind BAFSBZ in PatientSelect, so the
    // stays found here are those whose BAFSBZ reads 0.
    out.text += QStringLiteral(
        " and B.BRZT00 in ('4', '5') and B.FBBH00 = 3 and not exists (select 1 from ZY_BASYXX G1 "
        "where G1.ZYID00 = B.ZYID00 and G1.FSCGBZ = '1')");
    return out;
  }
  if (!c.name.isEmpty()) {
    // The typed name is a pattern inside two wildcards; a typed % stays one.
    out.text += QStringLiteral(" and A.BRXM00 like :lvBRXM00");
    out.binds.emplace_back(QStringLiteral(":lvBRXM00"), QStringLiteral("%") + c.name + QStringLiteral("%"));
  }
  Clause(out, c.sex, "A.BRXB00", ":lvBRXB00");
  if (!c.cardNo.isEmpty()) {
    // The card is matched through a subquery instead of a join, so several matching card rows
    // cannot multiply a patient's stays. Cards whose ZT0000 is not '1' find nobody.
    out.text += QStringLiteral(" and A.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
    out.binds.emplace_back(QStringLiteral(":lvICKH00"), c.cardNo);
  }
  Clause(out, c.birthDate, "A.BRCSRQ", ":lvBRCSRQ");
  Clause(out, c.marital, "A.BRHYZK", ":lvBRHYZK");
  Clause(out, c.inpatientNo, "B.ZYH000", ":lvZYH000");
  Clause(out, c.recordNo, "A.MRN000", ":lvMRN000");
  Clause(out, c.idType, "A.BRZJLX", ":lvBRZJLX");
  Clause(out, c.idNo, "A.BRZJBH", ":lvBRZJBH");
  if (!c.feeName.isEmpty()) {
    // This tests the category on the patient record (A), while InsuranceKindFilter tests the one
    // on the stay (B). With "in", a name shared by several category numbers matches them all.
    out.text += QStringLiteral(" and A.FBBH00 in (select FBBH00 from BM_BRFBB0 where FBMC00 = :lvFBMC00)");
    out.binds.emplace_back(QStringLiteral(":lvFBMC00"), c.feeName);
  }
  Clause(out, c.region, "A.BRDYFW", ":lvBRDYFW");
  Clause(out, c.phone, "A.BRDH00", ":lvBRDH00");
  Clause(out, c.patientType, "A.BRLX00", ":lvBRLX00");
  Clause(out, c.health, "A.BRJKQK", ":lvBRJKQK");
  Clause(out, c.occupation, "A.BRZY00", ":lvBRZY00");
  Clause(out, c.nation, "A.BRMZ00", ":lvBRMZ00");
  Clause(out, c.address, "A.BRJTDZ", ":lvBRJTDZ");
  Clause(out, c.postcode, "A.BRYB00", ":lvBRYB00");
  Clause(out, c.bloodType, "A.BRXX00", ":lvBRXX00");
  Clause(out, c.unitName, "A.TYDWMC", ":lvTYDWMC");
  Clause(out, c.retirement, "A.BRZTQK", ":lvBRZTQK");
  Clause(out, c.nationality, "A.BRGJ00", ":lvBRGJ00");
  Clause(out, c.contact, "A.BRLXXM", ":lvBRLXXM");
  Clause(out, c.contactPhone, "A.BRLXDH", ":lvBRLXDH");
  Clause(out, c.contactRelation, "A.BRLXGX", ":lvBRLXGX");
  // Ward 0 is a real filter value; only a negative number means all wards.
  if (c.ward >= 0) {
    out.text += QStringLiteral(" and B.DQBQ00 = :lvDQBQ00");
    out.binds.emplace_back(QStringLiteral(":lvDQBQ00"), c.ward);
  }
  // The prefix alone adds nothing; it counts once a bed is typed. The stay is found through the
  // ZYID00 held in the bed's own row, not through a bed recorded on the stay.
  if (!c.bed.isEmpty()) {
    // Bed numbers are stored without trailing blanks: the padded text is
    // sought trimmed.
    out.text += QStringLiteral(" and B.ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)");
    out.binds.emplace_back(QStringLiteral(":lvCH0000"), PaddedBedText(c.bedPrefix, c.bed).trimmed());
  }
  Range(out, c.admitted, "B.RYRQ00", ":lvRYQSRQ", ":lvRYJSRQ");
  // These are the same bind names as in the unsent branch above. That branch has already returned,
  // so no name is bound twice.
  Range(out, c.discharged, "B.CYRQ00", ":lvCYQSRQ", ":lvCYJSRQ");
  Range(out, c.dischargeRegistered, "B.SJCYRQ", ":lvDJQSRQ", ":lvDJJSRQ");
  Range(out, c.wardEntered, "B.SJRYRQ", ":lvRKQSRQ", ":lvRKJSRQ");
  return out;
}

// The clauses split the stays by fee category 3 first and by SFXNH0 within it. A null SFXNH0
// satisfies neither case 1 nor case 2. Index 0 and unknown indexes add no clause.
QString InsuranceKindFilter(int index) {
  switch (index) {
    case 1: return QStringLiteral(" and D.SFXNH0 = '1' and B.FBBH00 = 3");
    case 2: return QStringLiteral(" and D.SFXNH0 <> '1' and B.FBBH00 = 3");
    case 3: return QStringLiteral(" and B.FBBH00 <> 3");
    default: return {};
  }
}

// The kind filter becomes part of the SQL without binds of its own, so it must be a fixed clause
// such as InsuranceKindFilter returns, not typed text. Both pieces have to stand before the "order
// by".
GridRowSet QueryPatientRows(Database& db, const PatientCondition& condition, const QString& kindFilter) {
  return Rows(db, PatientSelect() + condition.text + kindFilter + QStringLiteral(" order by B.ZYID00 desc"),
              condition.binds);
}

// Uses the same select as the list, so the row has the same columns as the one it refreshes. The
// result is empty when the stay is unknown or one of the inner joins finds no partner.
GridRowSet QueryStayRow(Database& db, qint64 stay) {
  return Rows(db, PatientSelect() + QStringLiteral(" and B.ZYID00 = :LVZYID00"), {{QStringLiteral(":LVZYID00"), stay}});
}

// The order of the tests decides: a missing diagnosis wins over a sent record. For category "3",
// sent "1" with diagnosed "0" is Grey, sent "1" with diagnosed "1" is Red, and sent "0" with
// diagnosed "1" is Purple. A blank diagnosed text is not "0" and so does not give Grey.
StayRowColour RowColourOf(const QString& feeCategory, const QString& sent, const QString& diagnosed) {
  if (feeCategory.trimmed() != QLatin1String("3")) return StayRowColour::Default;
  if (diagnosed.trimmed() == QLatin1String("0")) return StayRowColour::Grey;
  if (sent.trimmed() == QLatin1String("1")) return StayRowColour::Red;
  return StayRowColour::Purple;
}

// Lists the patient's accounts of every JFLBID, whereas PatientSelect takes its account columns
// from number 2 alone.
GridRowSet PatientAccountRows(Database& db, qint64 patient) {
  return Rows(db, QStringLiteral("select * from VW_ZY_BRZH00 where BRID00 = :lvBRID00 order by JFLBID"),
              {{QStringLiteral(":lvBRID00"), patient}});
}

// Payments of zero are left out, and the inner joins also leave out a payment whose JFLBID or
// cashier has no row of its own. A null or unlisted JFBZ00 reads '未知'.
GridRowSet PatientPaymentRows(Database& db, qint64 patient) {
  return Rows(db,
              QStringLiteral("select A.*, C.JFLBMC, D.XM0000 JFCZYX, case A.JFBZ00 when '0' then '交费' when '1' then "
                             "'退费' when '2' then '作废' else '未知' end JFBZMC "
                             "from ZY_BRJFB0 A join BM_BRJFLB C on C.JFLBID = A.JFLBID "
                             "join BM_YGBM00 D on D.YGBH00 = A.JFCZY0 "
                             "where A.JFJE00 <> 0 and A.BRID00 = :lvBRID00 order by A.DJH000"),
              {{QStringLiteral(":lvBRID00"), patient}});
}

GridRowSet PatientChargeDocumentRows(Database& db, qint64 patient) {
  return Rows(db, QStringLiteral("select * from VW_ZY_BRFYXX where BRID00 = :lvBRID00 order by DJH000"),
              {{QStringLiteral(":lvBRID00"), patient}});
}

// Keyed by DJH000, the column by which PatientChargeDocumentRows orders its documents, so a chosen
// document leads to its lines.
GridRowSet ChargeDocumentLineRows(Database& db, qint64 document) {
  return Rows(db, QStringLiteral("select * from ZY_FYMX00 where DJH000 = :lvDJH000 order by MXID00"),
              {{QStringLiteral(":lvDJH000"), document}});
}

// The ward is left-joined here, so a stay whose ward has no row is still listed, unlike in
// PatientSelect.
GridRowSet PatientStayRows(Database& db, qint64 patient) {
  return Rows(db,
              QStringLiteral("select A.*, B.BMMC00 DQBQMC from ZY_BRXXB0 A left join BM_BMBM00 B on B.BMBH00 = A.DQBQ00 "
                             "where A.BRID00 = :lvBRID00 order by A.ZYID00 desc"),
              {{QStringLiteral(":lvBRID00"), patient}});
}

// The number of each pair is what PatientCriteria::ward expects. The list has no entry for all
// wards; the caller has to supply that choice.
QList<std::pair<QString, qint64>> QueryWards(Database& db) {
  QList<std::pair<QString, qint64>> out;
  QSqlQuery q = db.select(QStringLiteral(
      "select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 = '9' and FLAG00 = '1' order by BMBH00"));
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toLongLong()});
  return out;
}

// The names are not trimmed: the feeName criterion compares for equality, so the text must reach
// it unchanged.
QStringList QueryFeeNames(Database& db) {
  QStringList out;
  QSqlQuery q = db.select(QStringLiteral("select FBMC00 from VW_BM_BRFBB0"));
  while (q.next()) out << q.value(0).toString();
  return out;
}

}  // namespace his::settlement

namespace his::settlement {

namespace {

// Outcome of one procedure run. The batch number is meant for use only when ok is true; the
// messages are filled either way.
struct LedgerBatch {
  bool ok = false;
  qint64 batch = 0;
  QString userMessage, systemMessage;
};

// Opens no transaction itself: both callers hold one and commit it, so the two tables lose the
// batch together.
void DeleteChargeBatch(Database& db, qint64 batch) {
  db.exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :lvID0000"), {{QStringLiteral(":lvID0000"), batch}});
  db.exec(QStringLiteral("delete from BM_GHKSTJ_KSDY00 where ID0000 = :lvID0000"), {{QStringLiteral(":lvID0000"), batch}});
}

// Must run inside the caller's transaction, which also covers the reading and deletion of the
// batch. The batch number comes back as a floating value and is rounded, not cut: 41.9999 would
// become 42, where a plain cast gives 41.
LedgerBatch RunLedgerProcedure(Database& db, const char* name, qint64 stay) {
  StoredProc p(db, QString::fromLatin1(name));
  p.set("AD_ZYID00", double(stay));
  p.exec();
  LedgerBatch out;
  out.userMessage = p.userMessage();
  out.systemMessage = p.systemMessage();
  out.ok = p.succeeded();
  out.batch = qRound64(p.get("AD_ID0000").toDouble());
  return out;
}

}  // namespace

StayLedger ReadPrepaidLedger(Database& db, qint64 stay) {
  StayLedger out;
  TransactionGuard tx(db);
  const LedgerBatch b = RunLedgerProcedure(db, "SP_ZY_YSYLKMXZ", stay);
  out.userMessage = b.userMessage;
  out.systemMessage = b.systemMessage;
  // A refusal leaves before the commit, with the messages already copied and the rows empty.
  if (!b.ok) return out;
  out.rows = charges::SelectGridRows(
      db,
      QStringLiteral("select BEIZHU PXBH00, BEIZH1 JFRQ00, BEIZH2 PJXH00, BEIZH3 CZYXM0, GHKS01 JFJE00, GHKS02 DFJE00, "
                     "GHKS03 YE0000 from BM_GHKSTJ where ID0000 = :lvID0000 order by BEIZHU, BEIZH1"),
      {{QStringLiteral(":lvID0000"), b.batch}},
      {{QStringLiteral("JFJE00"), GridValueType::Money},
       {QStringLiteral("DFJE00"), GridValueType::Money},
       {QStringLiteral("YE0000"), GridValueType::Money}});
  // The rows are in memory by now. The batch number is not handed to the caller, so this is the
  // place where the work rows have to go.
  db.exec(QStringLiteral("delete from BM_GHKSTJ where ID0000 = :lvID0000"), {{QStringLiteral(":lvID0000"), b.batch}});
  tx.commit();
  return out;
}

StayLedger ReadChargeLedger(Database& db, qint64 stay, bool keepBatch) {
  StayLedger out;
  TransactionGuard tx(db);
  const LedgerBatch b = RunLedgerProcedure(db, "SP_ZY_BRYYFYMXZ", stay);
  out.userMessage = b.userMessage;
  out.systemMessage = b.systemMessage;
  if (!b.ok) return out;
  QStringList items;
  QHash<QString, GridValueType> types{{QStringLiteral("XMHJ00"), GridValueType::Money},
                                      {QStringLiteral("YPHJ00"), GridValueType::Money},
                                      {QStringLiteral("SFXM98"), GridValueType::Money}};
  // Builds the names SFXM01 to SFXM40 with two digits (7 gives SFXM07). Select list and type map
  // are filled in the same pass, so the columns read and the columns typed as money stay in step.
  for (int i = 1; i <= 40; ++i) {
    const QString field = QStringLiteral("SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
    items << QStringLiteral("A.") + field;
    types.insert(field, GridValueType::Money);
  }
  // The item columns' captions (FeeColumnCaption), every column in one read:
  // the name of the invoice item the batch maps to the column.
  QSqlQuery captions = db.select(
      QStringLiteral("select B.GHKSBH, A.XMMC00 from BM_FPXM00 A, BM_GHKSTJ_KSDY00 B where B.ID0000 = :lvID0000 "
                     "and A.BH0000 = trim(B.GHKSMC)"),
      {{QStringLiteral(":lvID0000"), b.batch}});
  while (captions.next()) {
    // Text that is not a number converts to 0 and is dropped by the range test below; "7" and "07"
    // both lead to SFXM07. If two rows name the same column, the later caption replaces the
    // earlier.
    const int column = captions.value(0).toString().trimmed().toInt();
    const QString caption = captions.value(1).toString().trimmed();
    if (column >= 1 && column <= 40 && !caption.isEmpty())
      out.captions.insert(QStringLiteral("SFXM%1").arg(column, 2, 10, QLatin1Char('0')), caption);
  }
  // SFXM99 tells the kind of line: 2 is the month's total, 3 the year's, and anything else, null
  // included, the day's charges. SFXM97 gives the order, and %1 takes the forty item columns.
  out.rows = charges::SelectGridRows(
      db,
      QStringLiteral("select case when BMBH00 = 0 then ' ' else cast(BMBH00 as varchar(20)) end BMBH00, "
                     "case SFXM99 when 2 then '本月合计' when 3 then '本年累计' else '本日费用' end ZAIYAO, "
                     "XMHJ00, YPHJ00, SFXM98, %1 from BM_YYSFTJ A where ID0000 = :lvID0000 order by SFXM97")
          .arg(items.join(QStringLiteral(", "))),
      {{QStringLiteral(":lvID0000"), b.batch}}, types);
  // A kept batch hands its number to the caller, who then owes a call of DropChargeLedger;
  // otherwise out.batch stays 0. This comes after both reads, because captions and rows depend on
  // the batch.
  if (keepBatch) out.batch = b.batch;
  else DeleteChargeBatch(db, b.batch);
  tx.commit();
  return out;
}

// Second half of ReadChargeLedger with keepBatch: takes the batch number returned there and
// removes its rows in a transaction of its own.
void DropChargeLedger(Database& db, qint64 batch) {
  TransactionGuard tx(db);
  DeleteChargeBatch(db, batch);
  tx.commit();
}

}  // namespace his::settlement

namespace his::settlement {

SingleDiseaseStay ReadSingleDiseaseStay(Database& db, qint64 stay) {
  SingleDiseaseStay s;
  QSqlQuery q = db.select(
      QStringLiteral("select A.YBKH00, A.YBID00, A.YBBRLB, B.YBZYH0, B.XM0000, B.DBZBM0, B.DBZMC0, C.SFXNH0 "
                     "from BM_BRXXB0 A, ZY_BRXXB0 B, IC_YBBRLB C where A.BRID00 = B.BRID00 and B.FBBH00 = C.FBBH00 "
                     "and B.YBLB00 = C.YBLB00 and B.ZYID00 = :lvzyid00"),
      {{QStringLiteral(":lvzyid00"), stay}});
  // No row means that the stay, its patient or its insurance category is missing; found stays
  // false and the texts empty.
  if (!q.next()) return s;
  s.found = true;
  // Values are taken by position, so the order of the select list and these indexes must change
  // together. A null column becomes an empty text.
  s.cardNo = q.value(0).toString().trimmed();
  s.insuredId = q.value(1).toString().trimmed();
  s.insuredCategory = q.value(2).toString().trimmed();
  s.insurerSerial = q.value(3).toString().trimmed();
  s.name = q.value(4).toString().trimmed();
  s.code = q.value(5).toString().trimmed();
  s.diseaseName = q.value(6).toString().trimmed();
  s.ruralFlag = q.value(7).toString().trimmed();
  return s;
}

// The code is compared as given; ReadSingleDiseaseStay already delivers it trimmed.
QString DiseaseSerial(Database& db, const QString& code) {
  return db.scalar(QStringLiteral("select BQBMID from BM_DBZDEB where DBZBM0 = :lvDBZBM0"),
                   {{QStringLiteral(":lvDBZBM0"), code}})
      .toString()
      .trimmed();
}

// Code and name are written in one update so that they cannot disagree. PatientSelect derives
// DBZDJ0 from the code: an empty one or '0' shows the stay as not registered.
void StampSingleDisease(Database& db, qint64 stay, const QString& code, const QString& name) {
  TransactionGuard tx(db);
  db.exec(QStringLiteral("update ZY_BRXXB0 set DBZBM0 = :lvDBZBM0, DBZMC0 = :lvDBZMC0 where ZYID00 = :lvzyid00"),
          {{QStringLiteral(":lvDBZBM0"), code}, {QStringLiteral(":lvDBZMC0"), name}, {QStringLiteral(":lvzyid00"), stay}});
  tx.commit();
}

// Replaces whatever number the stay held before.
void StampWorkInjury(Database& db, qint64 stay, const QString& number) {
  TransactionGuard tx(db);
  db.exec(QStringLiteral("update ZY_BRXXB0 set GSDJH0 = :lvGSDJH0 where ZYID00 = :lvZYID00"),
          {{QStringLiteral(":lvGSDJH0"), number}, {QStringLiteral(":lvZYID00"), stay}});
  tx.commit();
}

}  // namespace his::settlement

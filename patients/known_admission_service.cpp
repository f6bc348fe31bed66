/*
 * Reads what an admission of a known patient starts from, and works out the record and inpatient
 * numbers to propose. The patient row, the last stay and the number rules feed ProposeNumbers,
 * which reaches the counters only through the NumberDrawer passed to it. No state is kept here
 * between calls: the ProposedNumbers result remembers which values were drawn, and GiveBackOnClose
 * needs that same result and the same holder to return them. A record number of "0" means none
 * throughout, so an absent number must be passed on as "0" or blank.
 */
#include "patients/known_admission_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "patients/admission_desk_service.h"
#include "patients/admission_service.h"

namespace his::patients {

namespace {

// Blank and "0" both count as no number, so a stored "0" is never proposed or given back as if it
// were real.
bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

QString Text(const QSqlQuery& q, const char* column) { return q.value(column).toString().trimmed(); }

}  // namespace

// The fee category and insurance centre are left joined, so a patient without either still loads,
// with those fields empty. Returns nullopt only when no row comes back for the id.
std::optional<KnownPatientRow> LoadKnownPatient(Database& db, qint64 patientId) {
  QSqlQuery q = db.select(
      "select a.BRID00, a.FBBH00, f.FBMC00, a.YBKH00, a.YBID00, a.YBLB00, c.YBMC00, c.SFJSDW, a.MRN000, a.BRXM00,"
      " a.BRCSRQ, a.BRXB00, a.BRZJBH, a.BRZJLX, a.BRMZ00, a.BRGJ00, a.TYDWMC, a.BRJTDZ, a.BRLXDH, a.BRDH00,"
      " a.BRLXXM, a.TSSXMC, a.BRXZDZ, a.ZJXXLY, a.BRZTQK, a.BRSZSF, a.BRSZS0, a.BRSZZ0, a.BRSZC0, a.BRXZSF,"
      " a.BRXZS0, a.BRXZZ0, a.BRXZC0, a.GZDWDH, a.BRGRDH, a.YYID00"
      " from BM_BRXXB0 a left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00"
      " left join IC_YBBRLB c on c.FBBH00 = a.FBBH00 and c.YBLB00 = a.YBLB00"
      " where a.BRID00 = :lvBRID00",
      {{":lvBRID00", patientId}});
  if (!q.next()) return std::nullopt;
  KnownPatientRow r;
  r.patientId = q.value("BRID00").toLongLong();
  r.feeNo = q.value("FBBH00").toInt();
  r.feeCategory = Text(q, "FBMC00");
  r.insuranceCardNo = Text(q, "YBKH00");
  r.insuredNo = Text(q, "YBID00");
  r.insuranceCategory = Text(q, "YBLB00");
  r.centreName = Text(q, "YBMC00");
  r.settlesThroughHospital = Text(q, "SFJSDW");
  r.recordNo = Text(q, "MRN000");
  if (r.recordNo.isEmpty()) r.recordNo = "0";
  r.name = Text(q, "BRXM00");
  r.birthDate = Text(q, "BRCSRQ");
  r.sex = Text(q, "BRXB00");
  r.identityNo = Text(q, "BRZJBH");
  r.documentKind = Text(q, "BRZJLX");
  r.nation = Text(q, "BRMZ00");
  r.nationality = Text(q, "BRGJ00");
  r.unitName = Text(q, "TYDWMC");
  r.homeAddress = Text(q, "BRJTDZ");
  // The contact phone falls back to BRDH00 when BRLXDH is blank.
  r.contactPhone = Text(q, "BRLXDH").isEmpty() ? Text(q, "BRDH00") : Text(q, "BRLXDH");
  r.contactName = Text(q, "BRLXXM");
  r.otherAttribute = Text(q, "TSSXMC");
  r.identitySource = Text(q, "ZJXXLY").isEmpty() ? QStringLiteral("0") : Text(q, "ZJXXLY");
  r.workStatus = Text(q, "BRZTQK");
  r.home = AddressLevels{Text(q, "BRSZSF"), Text(q, "BRSZS0"), Text(q, "BRSZZ0"), Text(q, "BRSZC0")};
  r.current = AddressLevels{Text(q, "BRXZSF"), Text(q, "BRXZS0"), Text(q, "BRXZZ0"), Text(q, "BRXZC0")};
  r.currentAddress = Text(q, "BRXZDZ");
  // Runs after the levels are filled, because a blank current address is composed from them.
  if (r.currentAddress.isEmpty()) r.currentAddress = r.current.Joined();
  r.workUnitPhone = Text(q, "GZDWDH");
  r.ownPhone = Text(q, "BRGRDH");
  r.hospitalId = Text(q, "YYID00");
  return r;
}

// A record number belonging to another branch becomes "0", which ProposeNumbers treats as missing.
// With a blank branch, or a patient row whose hospital is blank or "0", no comparison is possible
// and the number is kept.
QString RecordNoForBranch(const KnownPatientRow& row, const QString& branch) {
  if (!branch.trimmed().isEmpty() && Given(row.hospitalId) && row.hospitalId.trimmed() != branch.trimmed())
    return QStringLiteral("0");
  return row.recordNo;
}

// The last stay is the one with the highest ZYID00, not the latest date. With a branch given, only
// stays whose ward RYBQ00 belongs to that branch count, so a patient with stays elsewhere may come
// out as having none.
std::optional<LastStay> LoadLastStay(Database& db, qint64 patientId, const QString& branch) {
  QString sql = "select max(ZYID00) from ZY_BRXXB0 a where BRID00 = :lvBRID00";
  Binds binds{{":lvBRID00", patientId}};
  if (!branch.trimmed().isEmpty()) {
    sql += " and exists (select 1 from BM_BMBM00 where BMBH00 = a.RYBQ00 and YYID00 = :lvYYID00)";
    binds.emplace_back(":lvYYID00", branch.trimmed());
  }
  const QVariant last = db.scalar(sql, binds);
  // max() over no rows still returns one row holding null, so a patient without stays is
  // recognised here.
  if (last.isNull() || last.toLongLong() < 1) return std::nullopt;
  QSqlQuery q = db.select("select ZYH000, BRRYCS, BRZT00, ZYHBAK, CYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00",
                          {{":lvZYID00", last}});
  if (!q.next()) return std::nullopt;
  LastStay s;
  s.stayId = last.toLongLong();
  s.inpatientNo = Text(q, "ZYH000");
  s.stayCount = q.value("BRRYCS").toInt();
  s.state = Text(q, "BRZT00");
  s.baseNo = Text(q, "ZYHBAK");
  s.dischargeDate = Text(q, "CYRQ00");
  return s;
}

// The returned function holds the database by reference and must not outlive it; the holder is
// copied. Each call runs the procedure, so calling it twice asks the counter twice.
NumberDrawer CounterDrawer(Database& db, const QString& holder) {
  return [&db, holder](const QString& counter) {
    StoredProc sp(db, "SP_XT_SEQ000");
    sp.set("P_NAME00", counter).set("P_CYZ000", holder);
    sp.exec();
    return sp.get("P_VALUE0").toString().trimmed();
  };
}

// Proposes numbers for a returning or a first-time patient. Whatever is drawn is also kept in the
// drawn fields, even when a later rule replaces the proposed value, so that it can still be given
// back.
ProposedNumbers ProposeNumbers(const NumberRules& rules, const QString& recordNo,
                               const std::optional<LastStay>& last, const NumberDrawer& draw) {
  ProposedNumbers n;
  n.recordNo = Given(recordNo) ? recordNo.trimmed() : QStringLiteral("0");
  const QString mode = rules.mode.trimmed();
  const bool linked = rules.mrnZyh.trimmed() == QLatin1String("1");
  if (last) {
    n.stayCount = last->stayCount + 1;
    if (mode == QLatin1String("N") || mode == QLatin1String("YNN")) {
      n.inpatientNo = n.drawnInpatientNo = draw("ZYH000");
      n.inpatientReadOnly = true;
      if (mode == QLatin1String("YNN")) n.recordNo = n.inpatientNo;
    } else {
      // Other modes reuse the last inpatient number without drawing; only "YN" leaves it open to
      // editing.
      n.inpatientNo = last->inpatientNo;
      n.inpatientReadOnly = mode != QLatin1String("YN");
    }
    // The base number stays the same over all stays and the count is appended with at least two
    // digits: base 5001 and two earlier stays give count 3 and inpatient number 500103. An old
    // stay without a base number lends its inpatient number as the base.
    if (rules.baseNumberRule) {
      n.baseNo = Given(last->baseNo) ? last->baseNo : last->inpatientNo;
      n.recordNo = n.baseNo;
      n.inpatientNo = n.baseNo + QString::number(n.stayCount).rightJustified(2, '0');
    }
    return n;
  }
  // First stay without a record number: mode "N" has a separate counter for record numbers, while
  // the other modes draw from the inpatient counter.
  if (!Given(n.recordNo)) {
    n.drawnRecordCounter = mode == QLatin1String("N") ? QStringLiteral("MRN000") : QStringLiteral("ZYH000");
    n.recordNo = n.drawnRecordNo = draw(n.drawnRecordCounter);
  }
  if (mode == QLatin1String("YNN")) {
    // The new number stays remembered, so it is confirmed or given back like any drawn one.
    n.inpatientNo = n.drawnInpatientNo = draw("ZYH000");
    n.recordNo = n.inpatientNo;
  } else if (linked && mode == QLatin1String("N")) {
    n.inpatientNo = n.drawnInpatientNo = draw("ZYH000");
  } else {
    // One number serves as both, so a value drawn above is remembered only as the record number
    // and is not returned twice.
    n.inpatientNo = n.recordNo;
  }
  n.inpatientReadOnly = linked;
  n.stayCount = 1;
  // Must come after the inpatient number is settled, since that becomes the base: 7001 turns into
  // base 7001 and inpatient number 700101.
  if (rules.baseNumberRule) {
    n.baseNo = n.inpatientNo;
    n.inpatientNo = n.baseNo + QStringLiteral("01");
  }
  return n;
}

// Returns "counter:value" for each number handed back. Nothing is returned unless mrnZyh is "1",
// and blank or "0" values are skipped, so a desk that drew nothing gets an empty list.
QStringList GiveBackOnClose(Database& db, const NumberRules& rules, const ProposedNumbers& held,
                            const QString& holder) {
  QStringList given;
  if (rules.mrnZyh.trimmed() != QLatin1String("1")) return given;
  auto giveBack = [&](const QString& counter, const QString& value) {
    if (!Given(value)) return;
    GiveBackDrawnNumber(db, counter, value, holder);
    given << counter + ":" + value.trimmed();
  };
  giveBack(held.drawnRecordCounter, held.drawnRecordNo);
  giveBack(QStringLiteral("ZYH000"), held.drawnInpatientNo);
  // On SQLite the counter's bookkeeping joined the session's transaction.
  if (db.inTransaction()) db.commit();
  return given;
}

qint64 GetMaxMRNForLetter(Database& db, const QString& letter) {
  // Record numbers whose rest is not a number are no numbers of the letter.
  QSqlQuery q = db.select("select MRN000 from ZY_BRXXB0 where MRN000 like :lvPattern",
                          {{":lvPattern", letter + QStringLiteral("%")}});
  // The maximum is taken over parsed numbers because text order would put A9 above A10. For letter
  // A, the numbers A9, A10 and AB3 give 10; no match gives 0, so numbering starts at 1.
  qint64 max = 0;
  while (q.next()) {
    const QString rest = q.value(0).toString().trimmed().mid(letter.size());
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    if (ok && n > max) max = n;
  }
  return max;
}

LetterRecordNumber RecordNoForLetter(Database& db, const QString& letter, bool baseNumberRule) {
  LetterRecordNumber l;
  const QString number = letter + QString::number(GetMaxMRNForLetter(db, letter) + 1);
  l.recordNo = baseNumberRule ? number + QStringLiteral("01") : number;
  if (baseNumberRule) l.baseNo = number;
  return l;
}

// Nullopt means the patient has no account of this type, which is distinct from an account with
// zero balances. The type is matched by its name.
std::optional<AccountBalances> LoadAccountBalances(Database& db, qint64 patientId, const QString& accountType) {
  QSqlQuery q = db.select("select a.XJYE00, a.ZZYE00 from ZY_BRZHXX a, BM_BRJFLB b where a.JFLBID = b.JFLBID"
                          " and a.BRID00 = :lvBRID00 and b.JFLBMC = :lvJFLBMC",
                          {{":lvBRID00", patientId}, {":lvJFLBMC", accountType.trimmed()}});
  if (!q.next()) return std::nullopt;
  AccountBalances b;
  b.cash = Money::fromVariant(q.value(0));
  b.transfer = Money::fromVariant(q.value(1));
  return b;
}

namespace {

// Trimmed first column of every row, in the query's order, which the choice lists rely on.
QStringList Column(Database& db, const QString& sql, const Binds& binds = {}) {
  QStringList l;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) l << q.value(0).toString().trimmed();
  return l;
}

}  // namespace

DeskLists LoadDeskLists(Database& db, const QString& branch) {
  DeskLists l;
  l.wards = ListAdmissionWards(db, 0, branch);
  l.accountTypes = Column(db, "select JFLBMC from vw_zy_brjflb where JFLBID <> 0 order by JFLBID");
  l.payMethods = Column(db, "select ZFFSMC from vw_bm_brzffs order by ZFFSBH");
  // A category whose SFYX00 is null counts as in use; only an explicit 'N' hides it.
  l.feeCategories = Column(db, "select FBMC00 from BM_BRFBB0 where NVL(SFYX00, 'Y') <> 'N' order by XH0000, FBBH00");
  l.routes = Column(db, "select MC0000 from BM_TYZD00 where ZDMC00 = '入院途径' and YXBZ00 = '1' order by BH0000");
  l.treatmentCategories =
      Column(db, "select MC0000 from BM_TYZD00 where ZDMC00 = '治疗类别' and YXBZ00 = '1' order by XSXH00");
  // The view is optional: without it, or when it is empty, the list still offers one entry, 普通.
  if (db.hasTable("VW_BM_BRQTLB")) l.otherAttributes = Column(db, "select QTLBMC from VW_BM_BRQTLB order by QTLBBH");
  if (l.otherAttributes.isEmpty()) l.otherAttributes << QStringLiteral("普通");
  return l;
}

// The ward is looked up by name and its departments come through the link table BM_BQKS00. Those
// marked CZBZ00 '2' are left out, while a null mark counts as '0' and stays in.
QStringList DepartmentsLinkedToWard(Database& db, const QString& ward) {
  return Column(db,
                "select C.BMMC00 from BM_BMBM00 A, BM_BQKS00 B, BM_BMBM00 C where A.BMBH00 = B.BQH000"
                " and B.KSH000 = C.BMBH00 and NVL(C.CZBZ00, '0') <> '2' and A.BMMC00 = :lvBMMC00",
                {{":lvBMMC00", ward.trimmed()}});
}

// Each centre keeps its category code and fee number beside the name, so a chosen name can be
// turned back into its keys. The highest YBLB00 comes first.
QList<Centre> CentresOfFeeCategory(Database& db, const QString& feeCategory) {
  QList<Centre> l;
  QSqlQuery q = db.select("select A.YBMC00, A.YBLB00, A.FBBH00 from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00"
                          " and B.FBMC00 = :lvFBMC00 order by A.YBLB00 desc",
                          {{":lvFBMC00", feeCategory.trimmed()}});
  while (q.next()) l << Centre{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt()};
  return l;
}

}  // namespace his::patients

/*
 * Collects an inpatient stay's master data, diagnoses and operations and turns them into the
 * request files that send or withdraw its case front page. ReadFrontPageStay supplies the stay
 * record that most other functions take; BuildBASYRequest runs the diagnosis and operation
 * loaders, which fill a FrontPageValues, and writes the result out key by key. The layout decides
 * which diagnosis loader runs, and the extended flag decides how much detail the operations carry.
 * The insured category and the rural test choose the folder for sending. CheckBASYOperations tests
 * the codes a page needs, and SaveBASYRecord stores the outcome through a stored procedure,
 * reading diagnoses and operations afresh.
 */
#include "insurance/front_page.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "insurance/yb_rules_service.h"

namespace his::insurance {

namespace {

// Null becomes an empty string and outer blanks go, so callers can test for a missing value with
// isEmpty() alone.
QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Pads to two digits for numbered keys: 3 gives "03", 12 gives "12".
QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// "1" critical, "2" emergency, "3" ordinary, from the admission state.
QString AdmissionStateCode(const QString& state) {
  // The critical mark is tested first, so a text holding both marks gives "1". An empty or unknown
  // state falls through to "3".
  if (state.contains(QStringLiteral("危"))) return QStringLiteral("1");
  if (state.contains(QStringLiteral("急"))) return QStringLiteral("2");
  return QStringLiteral("3");
}

// Wards are looked up here too: they share the department table and its numbering.
QString DepartmentName(Database& db, qint64 number) {
  return Text(db.scalar(QStringLiteral("select BMMC00 from BM_BMBM00 where BMBH00 = :lvBMBH00"),
                        {{QStringLiteral(":lvBMBH00"), number}}));
}

// The identity number of the first employee of a ";"-separated list.
QString IdentityOfFirst(Database& db, const QString& staff) {
  bool ok = false;
  // A list "12;34" gives 12. An empty or non-numeric first entry ends here without a query, and
  // the identity number stays empty.
  const qint64 number = staff.section(';', 0, 0).trimmed().toLongLong(&ok);
  if (!ok) return {};
  return Text(db.scalar(QStringLiteral("select YSZJHM from BM_YGBM00 where YGBH00 = :lvYGBH00"),
                        {{QStringLiteral(":lvYGBH00"), number}}));
}

// The case-summary code of an anaesthesia: the last ";"-separated code of
// the record's methods.
QString AnaesthesiaCaseCode(Database& db, const QString& methods) {
  // A list "3;7" gives "7". A list ending in ";" has an empty last part and so gives no code,
  // which CheckBASYOperations then reports as missing.
  const QString last = methods.section(';', -1).trimmed();
  if (last.isEmpty()) return {};
  return Text(db.scalar(QStringLiteral("select MZBABH from BM_MZZD00 where MZBH00 = :lvMZBH00"),
                        {{QStringLiteral(":lvMZBH00"), last}}));
}

// The grade is the position in the list plus one, so the third entry gives "3". The match is exact
// after trimming; any other wording gives an empty grade.
QString OperationGrade(const QString& kind) {
  static const QStringList grades = {QStringLiteral("一级手术"), QStringLiteral("二级手术"), QStringLiteral("三级手术"),
                                     QStringLiteral("四级手术")};
  const int i = grades.indexOf(kind.trimmed());
  return i < 0 ? QString() : QString::number(i + 1);
}

// 'Ⅰ甲' .. 'Ⅲ丙' as 1..9; the theatre writes them 'Ⅰ/甲' .. 'Ⅲ/丙'.
QString WoundGrade(const QString& grade) {
  static const QStringList grades = {QStringLiteral("Ⅰ甲"), QStringLiteral("Ⅰ乙"), QStringLiteral("Ⅰ丙"),
                                     QStringLiteral("Ⅱ甲"), QStringLiteral("Ⅱ乙"), QStringLiteral("Ⅱ丙"),
                                     QStringLiteral("Ⅲ甲"), QStringLiteral("Ⅲ乙"), QStringLiteral("Ⅲ丙")};
  QString g = grade.trimmed();
  // Dropping the slash lets both spellings match one list: "Ⅱ/乙" becomes "Ⅱ乙", found at index 4,
  // and gives "5".
  g.remove('/');
  const int i = grades.indexOf(g);
  return i < 0 ? QString() : QString::number(i + 1);
}

// The "Y"/"N" of a yes-or-no field kept as "有"/"无", anything else as stored.
QString YesNo(const QString& v) {
  if (v == QStringLiteral("有")) return QStringLiteral("Y");
  if (v == QStringLiteral("无")) return QStringLiteral("N");
  return v;
}

// The finished inpatient theatre operations of the stay not yet in its records.
const char* const kUncopiedTheatre =
    " from VW_SS_YW0001 a where a.MZZYBZ = '1' and a.SSZT00 in ('2', '4') "
    "and not exists (select 1 from BQ_SSMZXX b where b.SSDH00 = a.SSDH00) and a.ZYGHID = :lvZYID00";

}  // namespace

// The values are read by column position, so a change to the select list must be matched in the
// assignments below. The left joins keep a stay whose patient row or category row is missing; the
// fields from those tables are then empty. With no stay row at all, found is not set to true and
// the caller has to test it.
FrontPageStay ReadFrontPageStay(Database& db, qint64 stay) {
  FrontPageStay s;
  // The stay's own card number wins over the patient's unless it is null or blank. The identity
  // number belongs to employee ZZYS00, or to SXYS00 when ZZYS00 is null or 0.
  QSqlQuery q = db.select(
      QStringLiteral(
          "select B.ZYID00, B.BRID00, B.ZYH000, B.FBBH00, B.YBLB00, coalesce(nullif(trim(B.YBKH00), ''), A.YBKH00), "
          "A.YBID00, B.YBZYH0, D.SFXNH0, B.GSDJH0, B.RYLB00, B.MRN000, B.RYSQK0, B.ZZYSXM, "
          "(select YSZJHM from BM_YGBM00 where YGBH00 = case when coalesce(B.ZZYS00, 0) = 0 then B.SXYS00 else "
          "B.ZZYS00 end), B.CYXJ00, B.XM0000, B.XB0000, B.RZKS00, B.RYBQ00, B.DQKS00, B.DQBQ00 "
          "from ZY_BRXXB0 B left join BM_BRXXB0 A on A.BRID00 = B.BRID00 "
          "left join IC_YBBRLB D on D.YBLB00 = B.YBLB00 and D.FBBH00 = B.FBBH00 where B.ZYID00 = :lvZYID00"),
      {{QStringLiteral(":lvZYID00"), stay}});
  if (!q.next()) return s;
  s.found = true;
  s.stay = q.value(0).toLongLong();
  s.patient = q.value(1).toLongLong();
  s.inpatientNo = Text(q.value(2));
  s.feeCategory = Text(q.value(3));
  s.insuredCategory = Text(q.value(4));
  s.cardNo = Text(q.value(5));
  s.insuredId = Text(q.value(6));
  s.insurerSerial = Text(q.value(7));
  s.ruralFlag = Text(q.value(8));
  s.workInjuryNo = Text(q.value(9));
  s.admissionKind = Text(q.value(10));
  s.recordNo = Text(q.value(11));
  s.admissionState = Text(q.value(12));
  s.attending = Text(q.value(13));
  s.attendingIdNo = Text(q.value(14));
  // Read without Text(), so the summary keeps its leading and trailing blanks and line breaks.
  s.dischargeSummary = q.value(15).toString();
  s.name = Text(q.value(16));
  s.sex = Text(q.value(17));
  s.admissionDept = q.value(18).toLongLong();
  s.admissionWard = q.value(19).toLongLong();
  s.currentDept = q.value(20).toLongLong();
  s.currentWard = q.value(21).toLongLong();
  return s;
}

// The numbers come from the caller, not from the stay, so a request can be judged by the card it
// was made with. Equal numbers are enough, whatever the stay's flag says; two empty ones also
// compare equal.
bool IsRuralFrontPage(const FrontPageStay& s, const QString& cardNo, const QString& insuredId) {
  return cardNo == insuredId || s.ruralFlag == QLatin1String("1");
}

// Fills v from the view VW_ZY_BRZDXX for the front page layout. Everything is cleared first, so a
// kind without a row leaves an empty entry and not one from an earlier stay. Unlike LoadDiagnoses,
// it packs the further diagnoses without gaps and gives no meaning to a slot beyond its order.
void LoadBASYDiagnoses(Database& db, qint64 stay, FrontPageValues* v) {
  v->outpatient = {};
  v->admission = {};
  for (FrontPageDiagnosis& d : v->further) d = {};
  // Takes the earliest row of a kind by ID0000; with no row the cleared entry stays as it is.
  const auto first = [&](const char* kind, FrontPageDiagnosis* d) {
    QSqlQuery q = db.select(QStringLiteral("select ZDM000, ZDMC00 from VW_ZY_BRZDXX where ZYID00 = :lvzyid00 and "
                                           "ZDLB00 = :lvZDLB00 order by ID0000 limit 1"),
                            {{QStringLiteral(":lvzyid00"), stay}, {QStringLiteral(":lvZDLB00"), QLatin1String(kind)}});
    if (!q.next()) return;
    d->code = Text(q.value(0));
    d->name = Text(q.value(1));
  };
  first("1", &v->outpatient);
  first("2", &v->admission);
  if (!v->admission.code.isEmpty()) v->admission.condition = QStringLiteral("1");
  // Kind '3' sorts as '0' and so lands in further[0], the slot written under the "00" keys. Rows
  // of kinds 5, 3 and 4 come out as 3, 4, 5.
  QSqlQuery q = db.select(
      QStringLiteral("select ZDM000, ZDMC00, ZLXG00 from VW_ZY_BRZDXX where ZYID00 = :lvzyid00 and ZDLB00 not in "
                     "('1', '2') order by case when ZDLB00 = '3' then '0' else ZDLB00 end, ID0000 limit 20"),
      {{QStringLiteral(":lvzyid00"), stay}});
  int n = 0;
  // The loop bound repeats the query's limit of 20; further must have at least that many slots.
  while (q.next() && n < 20) {
    FrontPageDiagnosis& d = v->further[n++];
    d.code = Text(q.value(0));
    d.name = Text(q.value(1));
    d.outcome = Text(q.value(2));
    // The comparison is by text, not by number. A missing outcome also becomes "5" here, whereas
    // LoadDiagnoses leaves it empty.
    if (d.outcome.isEmpty() || d.outcome > QLatin1String("5")) d.outcome = QStringLiteral("5");
    if (!d.code.isEmpty()) d.condition = QStringLiteral("1");
  }
}

// Fills v from BQ_BRZDXX for the settlement form, where slots have fixed roles: 0 holds kind '3',
// 1 to 5 hold kind '4' followed by kinds '5' to '8', and 6 holds kind '9'. BuildBASYRequest relies
// on slot 6 for the "Blzd00" value.
void LoadDiagnoses(Database& db, qint64 stay, FrontPageValues* v) {
  v->outpatient = {};
  v->admission = {};
  for (FrontPageDiagnosis& d : v->further) d = {};
  const Binds stayBind{{QStringLiteral(":lv_zyid00"), stay}};
  const auto first = [&](const QString& kind, FrontPageDiagnosis* d) {
    Binds b = stayBind;
    b.emplace_back(QStringLiteral(":lvZDLB00"), kind);
    QSqlQuery q = db.select(QStringLiteral("select ZDM000, ZDMC00, ZLXG00 from BQ_BRZDXX where ZDLB00 = :lvZDLB00 and "
                                           "ZYID00 = :lv_zyid00 order by ID0000 limit 1"),
                            b);
    if (!q.next()) return false;
    d->code = Text(q.value(0));
    d->name = Text(q.value(1));
    d->outcome = Text(q.value(2));
    return true;
  };
  first(QStringLiteral("1"), &v->outpatient);
  first(QStringLiteral("2"), &v->admission);
  first(QStringLiteral("3"), &v->further[0]);
  // Only the main discharge diagnosis is cut, to 60 characters; the other names go out at full
  // length.
  v->further[0].name = v->further[0].name.left(60);
  // The other discharge diagnoses, then one of each kind '5' to '8' in the
  // slots the kind-'4' rows leave.
  QSqlQuery q = db.select(QStringLiteral("select ZDM000, ZDMC00, ZLXG00 from BQ_BRZDXX where ZDLB00 = '4' and ZYID00 = "
                                         ":lv_zyid00 order by ID0000 limit 5"),
                          stayBind);
  int slot = 1;
  while (q.next() && slot <= 5) {
    FrontPageDiagnosis& d = v->further[slot++];
    d.code = Text(q.value(0));
    d.name = Text(q.value(1));
    d.outcome = Text(q.value(2));
  }
  // Counts all kind '4' rows, not just the five read above, so with more than five the slot
  // computed below is past the end and nothing gets overwritten.
  const int others =
      db.scalar(QStringLiteral("select count(*) from BQ_BRZDXX where ZDLB00 = '4' and ZYID00 = :lv_zyid00"), stayBind)
          .toInt();
  for (int kind = 5; kind <= 8; ++kind) {
    // With three kind '4' rows in slots 1 to 3, kind 5 goes to 5 - 3 + 2 = 4, kind 6 to 5, and
    // kind 7 would be 6, which ends the loop. With no kind '4' row, slot 1 stays empty and kind 5
    // still goes to slot 2.
    const int at = kind - 3 + std::max(0, others - 1);  // n <= 1: kind 5 in slot 2 (form slot 5)
    if (at > 5) break;
    first(QString::number(kind), &v->further[at]);
  }
  first(QStringLiteral("9"), &v->further[6]);
  // Caps the outcomes of the discharge slots only; slot 6 is left as stored, and an empty outcome
  // stays empty.
  for (int i = 0; i <= 5; ++i)
    if (v->further[i].outcome > QLatin1String("5")) v->further[i].outcome = QStringLiteral("5");
  // An entry without a code gets condition "4" here, where LoadBASYDiagnoses leaves the condition
  // empty.
  v->admission.condition = v->admission.code.isEmpty() ? QStringLiteral("4") : QStringLiteral("1");
  // Runs over the whole array, so unused slots also carry "4" and every numbered RYBQ key gets a
  // value.
  for (FrontPageDiagnosis& d : v->further) d.condition = d.code.isEmpty() ? QStringLiteral("4") : QStringLiteral("1");
}

// Reads the operations entered in BQ_SSMZXX, oldest ID0000 first. A row tied to an inpatient
// theatre record in a state other than '2' or '4' is left out; a row with no theatre record at all
// stays in. Grade, staff and wound fields are not filled.
QList<FrontPageOperation> RecordedOperations(Database& db, qint64 stay) {
  QList<FrontPageOperation> out;
  QSqlQuery q = db.select(
      QStringLiteral("select a.SSBH00, a.SSMC00, a.SSRQ00, a.MZBH00, a.MZMC00 from BQ_SSMZXX a where a.ZYID00 = "
                     ":lvZYID00 and not exists (select 1 from VW_SS_YW0001 t where t.SSDH00 = a.SSDH00 and "
                     "t.MZZYBZ = '1' and t.SSZT00 not in ('2', '4')) order by a.ID0000 limit 8"),
      {{QStringLiteral(":lvZYID00"), stay}});
  // All rows are fetched before AnaesthesiaCaseCode runs its own query for each of them. The
  // method list is kept raw, as that function trims the part it uses.
  QList<QStringList> rows;
  while (q.next())
    rows << QStringList{Text(q.value(0)), Text(q.value(1)), Text(q.value(2)), q.value(3).toString(), Text(q.value(4))};
  for (const QStringList& r : rows) {
    FrontPageOperation o;
    o.code = r[0];
    o.name = r[1];
    o.date = r[2];
    o.anaesthesia = AnaesthesiaCaseCode(db, r[3]);
    o.anaesthesiaName = r[4];
    out << o;
  }
  return out;
}

namespace {

// Up to 8 coded operations of a query: code, name, date, the anaesthesia's
// case-summary code, then for the extended page the grade, the surgeon, the
// two assistants, the anaesthetist and the incision and healing grade. The
// extended page takes a missing code by the operation's name.
QList<FrontPageOperation> CodedOperations(Database& db, const QString& sql, const Binds& binds, bool extended) {
  // The query must return ten columns in the order used below, even for the plain page, which uses
  // just the first four.
  QList<QStringList> rows;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    QStringList r;
    for (int i = 0; i < 10; ++i) r << Text(q.value(i));
    rows << r;
  }
  QList<FrontPageOperation> out;
  for (const QStringList& r : rows) {
    FrontPageOperation o;
    o.code = r[0];
    o.name = r[1];
    o.date = r[2];
    o.anaesthesia = r[3];
    if (extended) {
      // Looks the code up by an exact match on the trimmed operation name; without a match the
      // operation goes on with an empty code.
      if (o.code.isEmpty())
        o.code = Text(db.scalar(QStringLiteral("select CM3000 from XT_CM3000 where SSMC00 = :lvSSMC00 limit 1"),
                                {{QStringLiteral(":lvSSMC00"), o.name}}));
      o.grade = OperationGrade(r[4]);
      // Each staff column may hold several employees; only the first one's identity number is
      // sent.
      o.surgeon = IdentityOfFirst(db, r[5]);
      o.assistant1 = IdentityOfFirst(db, r[6]);
      o.assistant2 = IdentityOfFirst(db, r[7]);
      o.anaesthetist = IdentityOfFirst(db, r[8]);
      o.woundGrade = WoundGrade(r[9]);
    }
    out << o;
  }
  return out;
}

}  // namespace

void LoadBASYOperations(Database& db, const FrontPageStay& s, bool extended, FrontPageValues* v) {
  for (FrontPageOperation& o : v->operations) o = {};
  // The case record's coded operations of this stay. (Read by patient alone,
  // a second stay would send the first stay's operations as its own.)
  QList<FrontPageOperation> ops = CodedOperations(
      db,
      QStringLiteral("select SSM000, SSMC00, SSRQ00, MZBABH, SSZL00, SSYS00, IYS000, IIYS00, MZYS00, QKYHDJ "
                     "from VW_ZY_BASSXX where SSBRID = :lvBRID00 and LSH000 = :lvZYID00 order by SSRQ00, ID0000 limit 8"),
      {{QStringLiteral(":lvBRID00"), s.patient}, {QStringLiteral(":lvZYID00"), s.stay}}, extended);
  // The fallback depends on the page: the extended one turns to a second view with the same ten
  // columns, which has staff and grades, while the plain one turns to the operations recorded in
  // BQ_SSMZXX. Either is used only when the case record has no operation at all, so sources are
  // never mixed.
  if (ops.isEmpty() && extended)
    ops = CodedOperations(
        db,
        QStringLiteral("select SSBH00, SSMC00, SSRQ00, MZBABH, SSZL00, SSYS00, IYS000, IIYS00, MZYS00, QKYHDJ "
                       "from VW_ZS_SSYW00_BRSSXX where LSH000 = :lvZYID00 order by SSRQ00, SSDH00 limit 8"),
        {{QStringLiteral(":lvZYID00"), s.stay}}, true);
  else if (ops.isEmpty())
    ops = RecordedOperations(db, s.stay);
  // Operations beyond the eighth are dropped; slots without one keep the cleared value from the
  // start.
  for (int i = 0; i < ops.size() && i < 8; ++i) v->operations[i] = ops[i];
}

// Builds the whole request and, on the way, fills v with the diagnoses and operations it loads.
// The summary in v works the other way round: it is input, and the caller sets it before the call.
// The layout and the extended flag vary independently, so each branch below has to hold for its
// combinations. Keys differ in letter case between branches, so keep their spelling as written.
YBRequestFile BuildBASYRequest(Database& db, const FrontPageStay& s, FrontPageValues* v, const FrontPageRequest& r) {
  const bool form = r.layout == FrontPageLayout::SettlementForm;
  YBRequestFile f(QStringLiteral("[") + r.section + QStringLiteral("]"));
  if (form) {
    f.add(QStringLiteral("success"), QStringLiteral("TRUE")).add(QStringLiteral("error"), QString());
    if (IsRuralFrontPage(s, r.cardNo, r.insuredId)) f.addLine(QStringLiteral("SFXNH0=TRUE"));
    if (r.section == QLatin1String("gszybasy")) f.add(QStringLiteral("gsdjh0"), s.workInjuryNo);
    // Any value other than the two known ones is sent as a single blank, not as an empty string.
    const QString sex = s.sex == QStringLiteral("男")   ? QStringLiteral("0")
                        : s.sex == QStringLiteral("女") ? QStringLiteral("1")
                                                        : QStringLiteral(" ");
    f.add(QStringLiteral("id0000"), r.insuredId)
        .add(QStringLiteral("cardno"), r.cardNo)
        .add(QStringLiteral("CYRQ00"), r.dischargeDate)
        .add(QStringLiteral("xming0"), s.name)
        .add(QStringLiteral("xbie00"), sex)
        .add(QStringLiteral("zylsh0"), s.insurerSerial);
  } else {
    if (IsRuralFrontPage(s, r.cardNo, r.insuredId)) f.addLine(QStringLiteral("SFXNH0=TRUE"));
    if (r.extended)
      f.add(QStringLiteral("success"), QStringLiteral("TRUE"))
          .add(QStringLiteral("error"), QString())
          .add(QStringLiteral("cardno"), r.cardNo)
          .add(QStringLiteral("CYRQ00"), r.dischargeDate);
    else
      f.add(QStringLiteral("id0000"), r.insuredId).add(QStringLiteral("cardno"), r.cardNo);
    f.add(QStringLiteral("zylsh0"), s.insurerSerial);
    if (r.section == QLatin1String("gszybasy")) f.add(QStringLiteral("gsdjh0"), s.workInjuryNo);
  }
  f.add(QStringLiteral("yybah0"), s.recordNo);

  // The case summary of the stay (extended page only).
  QStringList summary(9);
  // The nine summary values start empty, so a stay without a case summary still writes its keys,
  // with nothing after them.
  if (r.extended) {
    // The third column is the first main or other discharge diagnosis whose FZBM00 begins with V,
    // W, X or Y. The order of the columns fixes the indexes 0 to 8 used further down.
    QSqlQuery q = db.select(
        QStringLiteral("select a.RYTJ00, a.SSZDWY, (select FZBM00 from BQ_BRZDXX where ZYID00 = a.LSH000 and ZDLB00 in "
                       "('3', '4') and substr(FZBM00, 1, 1) in ('V', 'W', 'X', 'Y') order by ID0000 limit 1), "
                       "a.SFYWGM, a.GMYW00, a.ZZYJH0, a.ZZYMD0, a.BLZDBM, a.BLH000 from BA_BRZYXX a "
                       "where a.LSH000 = :lvZYID00"),
        {{QStringLiteral(":lvZYID00"), s.stay}});
    if (q.next())
      for (int i = 0; i < 9; ++i) summary[i] = Text(q.value(i));
    f.add(QStringLiteral("Rytj00"), summary[0]);
  }
  // With certificateNumbers set, departments go out as their number instead of their name. Wards
  // do not pass through here and always go out by name.
  const auto department = [&](qint64 number) {
    return r.certificateNumbers ? QString::number(number) : DepartmentName(db, number);
  };
  f.add(QStringLiteral("Rykb00"), department(s.admissionDept))
      .add(QStringLiteral("Rybs00"), DepartmentName(db, s.admissionWard))
      .add(QStringLiteral("Zkkb00"), QString())
      .add(QStringLiteral("Cykb00"), department(s.currentDept))
      .add(QStringLiteral("Cybs00"), DepartmentName(db, s.currentWard))
      .add(QStringLiteral("Ryqk00"), AdmissionStateCode(s.admissionState));

  // Both loaders must run before the keys below are added, since add() is given the values held in
  // v at that moment.
  if (form) LoadDiagnoses(db, s.stay, v);
  else LoadBASYDiagnoses(db, s.stay, v);
  LoadBASYOperations(db, s, r.extended, v);

  // The second argument selects what GetYBDeptCode looks up; for 4 the number passed is the stay,
  // not a department.
  f.add(QStringLiteral("RYKSBM"), GetYBDeptCode(db, 2, s.admissionDept))
      .add(QStringLiteral("CYKSBM"), GetYBDeptCode(db, 3, s.currentDept))
      .add(QStringLiteral("ZYTS00"), GetYBDeptCode(db, 4, s.stay))
      .add(QStringLiteral("Mzzd00"), v->outpatient.code)
      .add(QStringLiteral("Mzzdmc"), v->outpatient.name)
      .add(QStringLiteral("RYZD00"), v->admission.code)
      .add(QStringLiteral("Ryzdqk"), v->admission.name)
      .add(QStringLiteral("RYBQ00"), v->admission.condition);
  // The settlement form's page spells the discharge diagnoses' keys in
  // lower case.
  const QString cyzd = form ? QStringLiteral("cyzd") : QStringLiteral("Cyzd");
  const QString cyqk = form ? QStringLiteral("cyqk") : QStringLiteral("Cyqk");
  // Slot 0 takes the "00" keys; its condition is not written, while slots 1 to 15 get one each.
  f.add(cyzd + QStringLiteral("00"), v->further[0].code)
      .add(QStringLiteral("Zdmc00"), v->further[0].name)
      .add(cyqk + QStringLiteral("00"), v->further[0].outcome);
  // All fifteen blocks are written even when empty. LoadBASYDiagnoses can fill slots up to 19;
  // those above 15 do not go out.
  for (int nn = 1; nn <= 15; ++nn) {
    const FrontPageDiagnosis& d = v->further[nn];
    f.add(QStringLiteral("RYBQ") + Two(nn), d.condition)
        .add(cyzd + Two(nn), d.code)
        .add(QStringLiteral("Zdmc") + Two(nn), d.name)
        .add(cyqk + Two(nn), d.outcome);
  }
  // The front page sends these three keys empty. The settlement form takes the name from slot 6,
  // and the other two values from the case summary if extended, otherwise from slot 6 and a fixed
  // empty line.
  if (!form)
    f.add(QStringLiteral("Blzd00"), QString()).add(QStringLiteral("Blzdbm"), QString()).add(QStringLiteral("Blhm00"), QString());
  else if (r.extended)
    f.add(QStringLiteral("Blzd00"), v->further[6].name)
        .add(QStringLiteral("Blzdbm"), summary[7])
        .add(QStringLiteral("Blhm00"), summary[8]);
  else
    f.add(QStringLiteral("Blzd00"), v->further[6].name)
        .add(QStringLiteral("BLZDBM"), v->further[6].code)
        .addLine(QStringLiteral("BLHM00="));
  if (r.extended) {
    f.add(QStringLiteral("Ssyy00"), summary[1])
        .add(QStringLiteral("SSyydm"), summary[2])
        .add(QStringLiteral("Sfywgm"), YesNo(summary[3]))
        .add(QStringLiteral("Ywgm00"), summary[4])
        .add(QStringLiteral("Cyjh00"), YesNo(summary[5]))
        .add(QStringLiteral("Cyjhmd"), summary[6]);
  } else {
    // The plain page has no case summary to draw on, so these keys go out with the same fixed
    // values for every stay.
    for (const char* line : {"YWGM00=1", "GMYWMC=", "SWSJ00=1", "XUEX00=6", "RH0000=3", "BAZL00=1", "ZKYS00=",
                             "ZKRQ00=", "LYFS00=1", "NJSJG0=", "CYJH00=1", "CYJHMD=", "SSYY00=", "SSYYDM="})
      f.addLine(QString::fromLatin1(line));
  }
  // The same switch that turns departments into numbers replaces the doctor's name with the
  // identity number.
  f.add(QStringLiteral("Zzysxm"), r.certificateNumbers ? s.attendingIdNo : s.attending);
  // Eight blocks are always written, numbered from 01 while the array counts from 0.
  for (int n = 1; n <= 8; ++n) {
    const FrontPageOperation& o = v->operations[n - 1];
    const QString k = Two(n);
    f.add(QStringLiteral("Ssbh") + k, o.code);
    // The extended settlement form is the one combination that leaves out the operation's name.
    if (!(form && r.extended)) f.add(QStringLiteral("Ssmc") + k, o.name);
    f.add(QStringLiteral("Ssrq") + k, o.date);
    if (r.extended)
      f.add(QStringLiteral("Ssjb") + k, o.grade)
          .add(QStringLiteral("Ssys") + k, o.surgeon)
          .add(QStringLiteral("Dyzs") + k, o.assistant1)
          .add(QStringLiteral("Dezs") + k, o.assistant2)
          .add(QStringLiteral("Yhdj") + k, o.woundGrade)
          .add(QStringLiteral("Mzfs") + k, o.anaesthesia)
          .add(QStringLiteral("Mzys") + k, o.anaesthetist);
    else
      f.add(QStringLiteral("Mzfs") + k, o.anaesthesia);
  }
  // The plain settlement form sends the summary stored with the stay; the other combinations send
  // the text the caller put in v.
  f.add(QStringLiteral("Cyxj00"), form && !r.extended ? s.dischargeSummary : v->summary);
  return f;
}

// The request to withdraw a page carries only the identifying numbers, all from the stay record,
// and needs no database access. An insured number of "0" is treated as none and sent empty.
YBRequestFile BuildBASYReversalRequest(const FrontPageStay& s, const QString& section) {
  YBRequestFile f(QStringLiteral("[") + section + QStringLiteral("]"));
  f.add(QStringLiteral("success"), QStringLiteral("TRUE"))
      .add(QStringLiteral("error"), QString())
      .add(QStringLiteral("id0000"), s.insuredId == QLatin1String("0") ? QString() : s.insuredId)
      .add(QStringLiteral("cardno"), s.cardNo)
      .add(QStringLiteral("zylsh0"), s.insurerSerial);
  return f;
}

FrontPageFolders SessionFrontPageFolders() {
  // The folders are matched to the struct's fields by position, so the order here must follow its
  // declaration.
  const auto& s = Session();
  return {s.YBExchangeDir, s.NHExchangeDir, s.TLExchangeDir, s.YBExchangeDirOrig};
}

QString FrontPageFolder(const FrontPageStay& s, const QString& cardNo, const QString& insuredId,
                        const FrontPageFolders& f) {
  // Category Z, in either letter case, is decided before the rural test and so wins over it. A
  // blank folder setting falls back to ybOrig, not to the regular yb folder.
  if (s.insuredCategory.toUpper() == QLatin1String("Z")) return f.tl.trimmed().isEmpty() ? f.ybOrig : f.tl;
  return IsRuralFrontPage(s, cardNo, insuredId) ? f.nh : f.yb;
}

// Has no request to go by, so the rural test uses the card and insured numbers stored with the
// stay.
QString FrontPageReversalFolder(const FrontPageStay& s, const FrontPageFolders& f) {
  return IsRuralFrontPage(s, s.cardNo, s.insuredId) ? f.nh : f.yb;
}

// Fills v as a side effect of building the request, even when the save then fails. The session's
// card port is changed only after the file has been saved.
bool WriteBASYRequest(Database& db, const FrontPageStay& s, FrontPageValues* v, const FrontPageRequest& r) {
  const YBRequestFile f = BuildBASYRequest(db, s, v, r);
  if (!SaveYBRequest(f, FrontPageFolder(s, r.cardNo, r.insuredId, SessionFrontPageFolders()))) return false;
  Session().CardPortInUse = QStringLiteral("1");
  return true;
}

bool WriteBASYReversalRequest(const FrontPageStay& s, const QString& section) {
  return SaveYBRequest(BuildBASYReversalRequest(s, section), FrontPageReversalFolder(s, SessionFrontPageFolders()));
}

// Returns true when the page may be sent; each refusal is shown to the user here, so callers need
// no message of their own. With copyFirst, finished theatre operations are first copied into
// BQ_SSMZXX, and the checks after that see the copies as well.
bool CheckBASYOperations(Database& db, qint64 stay, bool copyFirst) {
  const QString caption = QStringLiteral("提示框");
  const QString noOperationCode = QStringLiteral("传送病案首页操作终止，该病人以下手术没有对应好手术编码! ");
  const QString noAnaesthesiaCode = QStringLiteral("传送病案首页操作终止，该病人以下麻醉方式没有对应好麻醉编码! ");
  const Binds binds{{QStringLiteral(":lvZYID00"), stay}};
  if (copyFirst) {
    QString operations, anaesthesias;
    bool missingOperation = false, missingAnaesthesia = false;
    // The shared fragment supplies the from clause with alias a and the :lvZYID00 bind. This pass
    // only looks for missing codes; nothing is written until every row has passed.
    QSqlQuery q = db.select(QStringLiteral("select a.CM3000, a.SSMC00, a.MZBH00, a.MZMC00") +
                                QLatin1String(kUncopiedTheatre),
                            binds);
    while (q.next()) {
      if (Text(q.value(0)).isEmpty()) {
        missingOperation = true;
        operations += Text(q.value(1));
      }
      if (Text(q.value(2)).isEmpty()) {
        missingAnaesthesia = true;
        anaesthesias += Text(q.value(3));
      }
    }
    if (missingOperation || missingAnaesthesia) {
      // One box is shown even if both kinds of code are missing, the operations first. The
      // anaesthesia names appear once the operation codes are complete.
      ShowCaptionedBox(caption,
                       missingOperation ? noOperationCode + QStringLiteral("\r\n\r\n") + operations
                                        : noAnaesthesiaCode + QStringLiteral("\r\n\r\n") + anaesthesias,
                       BoxInfo);
      return false;
    }
    try {
      TransactionGuard tx(db);
      QSqlQuery rows = db.select(QStringLiteral("select a.SSDH00, a.BRID00, a.ZYGHID, a.CM3000, a.SSMC00, a.MZBH00, "
                                                "a.MZMC00, a.SSQSRQ, a.CZY000") +
                                     QLatin1String(kUncopiedTheatre) + QStringLiteral(" order by a.SSQSRQ, a.SSDH00"),
                                 binds);
      QList<QVariantList> copies;
      // The rows are gathered before the first insert, because the query excludes operations
      // already present in BQ_SSMZXX, the very table the next loop writes to.
      while (rows.next()) {
        QVariantList r;
        for (int i = 0; i < 9; ++i) r << rows.value(i);
        copies << r;
      }
      for (const QVariantList& r : copies) {
        // One sequence number serves as both SSID00 and ID0000. The rows come in order of surgery
        // date, so with a rising sequence RecordedOperations, which sorts by ID0000, lists the
        // copies in that order too.
        const qint64 id = db.nextVal(QStringLiteral("SQ_BQ_SSMZXX_ID0000"));
        db.exec(QStringLiteral("insert into BQ_SSMZXX (SSID00, ID0000, SSDH00, BRID00, ZYID00, SSBH00, SSMC00, MZBH00, "
                               "MZMC00, SSRQ00, YGBH00) values (:id, :id, :dh, :br, :zy, :bh, :mc, :mz, :mzmc, :rq, :yg)"),
                {{QStringLiteral(":id"), id}, {QStringLiteral(":dh"), r[0]}, {QStringLiteral(":br"), r[1]},
                 {QStringLiteral(":zy"), r[2]}, {QStringLiteral(":bh"), r[3]}, {QStringLiteral(":mc"), r[4]},
                 {QStringLiteral(":mz"), r[5]}, {QStringLiteral(":mzmc"), r[6]}, {QStringLiteral(":rq"), r[7]},
                 {QStringLiteral(":yg"), r[8]}});
      }
      tx.commit();
    } catch (const DbError& e) {
      // An error leaves the block before commit() and stops the sending.
      ShowCaptionedBox(caption, QStringLiteral("生成病案首页所需的数据时发生错误!  ") + e.text(), BoxInfo);
      return false;
    }
  }
  bool ok = true;
  QString operations, anaesthesias;
  bool missingOperation = false, missingAnaesthesia = false;
  // This pass is stricter on anaesthesia than the one above: it needs the code that
  // AnaesthesiaCaseCode finds, not just a filled MZBH00. It covers the first eight recorded
  // operations.
  for (const FrontPageOperation& o : RecordedOperations(db, stay)) {
    if (o.code.isEmpty()) {
      missingOperation = true;
      operations += o.name;
    }
    if (o.anaesthesia.isEmpty()) {
      missingAnaesthesia = true;
      anaesthesias += o.anaesthesiaName;
    }
  }
  // From here on a failure does not end the checks, so the user sees every gap in one run, each in
  // its own box.
  if (missingOperation) {
    ShowCaptionedBox(caption, noOperationCode + QStringLiteral("\r\n\r\n") + operations, BoxInfo);
    ok = false;
  }
  if (missingAnaesthesia) {
    ShowCaptionedBox(caption, noAnaesthesiaCode + QStringLiteral("\r\n\r\n") + anaesthesias, BoxInfo);
    ok = false;
  }
  // A page needs at least one diagnosis of kind '3', the main discharge diagnosis.
  if (db.scalar(QStringLiteral("select count(*) from VW_ZY_BRZDXX where ZYID00 = :lvzyid00 and ZDLB00 = '3'"),
                {{QStringLiteral(":lvzyid00"), stay}})
          .toInt() == 0) {
    ShowCaptionedBox(caption, QStringLiteral("传送病案首页操作终止，出院诊断未填写! \r\n\r\n"), BoxInfo);
    ok = false;
  }
  return ok;
}

namespace {

// The settlement form's stored diagnoses: each row of kinds '2' to '9' in
// the slot of its kind, a later row of a kind in place of an earlier one.
void DiagnosesByKind(Database& db, qint64 stay, FrontPageValues* v) {
  QSqlQuery q = db.select(QStringLiteral("select ZDLB00, ZDM000, ZDMC00, ZLXG00 from BQ_BRZDXX where ZDLB00 >= '2' and "
                                         "ZDLB00 <= '9' and ZYID00 = :lvZYID00 order by ZDLB00, ID0000"),
                          {{QStringLiteral(":lvZYID00"), stay}});
  // Does not clear v first, so the caller passes a fresh one.
  while (q.next()) {
    const int kind = Text(q.value(0)).toInt();
    if (kind == 2) {
      v->admission.name = Text(q.value(2));
    } else if (kind == 9) {
      v->further[6].name = Text(q.value(2));
    } else if (kind >= 3 && kind <= 8) {
      // Kind 3 goes to slot 0 and kind 8 to slot 5, the six slots SaveBASYRecord stores. There is
      // no shifting as in LoadDiagnoses: of several kind '4' rows only the last remains, in slot
      // 1.
      FrontPageDiagnosis& d = v->further[kind - 3];
      d.code = Text(q.value(1));
      d.name = Text(q.value(2));
      d.outcome = Text(q.value(3));
      if (d.outcome > QLatin1String("5")) d.outcome = QStringLiteral("5");
    }
  }
}

}  // namespace

// Records a sending attempt, successful or not, with its error text. The values are read again
// from the database instead of taken from the request, and the result says whether the record was
// committed, not whether the page was sent.
bool SaveBASYRecord(Database& db, const FrontPageStay& s, bool sent, const QString& error, bool showErrors,
                    FrontPageLayout layout) {
  const bool form = layout == FrontPageLayout::SettlementForm;
  try {
    FrontPageValues v;
    // Both reads come before the transaction opens; a DbError from them still reaches the handler
    // below.
    if (form) DiagnosesByKind(db, s.stay, &v);
    else LoadBASYDiagnoses(db, s.stay, &v);
    const QList<FrontPageOperation> ops = RecordedOperations(db, s.stay);
    TransactionGuard tx(db);
    StoredProc p(db, QStringLiteral("SP_ZY_BASYXX_REG000"));
    p.set(QStringLiteral("AD_ZYID00"), double(s.stay));
    p.set(QStringLiteral("AS_ZYLSH0"), s.insurerSerial);
    p.set(QStringLiteral("AS_CARDNO"), s.cardNo);
    p.set(QStringLiteral("AS_YYBAH0"), s.recordNo);
    p.set(QStringLiteral("AS_RYKB00"), DepartmentName(db, s.admissionDept));
    p.set(QStringLiteral("AS_RYBS00"), DepartmentName(db, s.admissionWard));
    p.set(QStringLiteral("AS_ZKKB00"), QString());
    p.set(QStringLiteral("AS_CYKB00"), DepartmentName(db, s.currentDept));
    p.set(QStringLiteral("AS_CYBS00"), DepartmentName(db, s.currentWard));
    p.set(QStringLiteral("AS_RYQK00"), AdmissionStateCode(s.admissionState));
    p.set(QStringLiteral("AS_RYZDQK"), v.admission.name);
    for (int i = 0; i <= 5; ++i) {
      const FrontPageDiagnosis& d = v.further[i];
      p.set(QStringLiteral("AS_CYZD") + Two(i), d.code);
      p.set(QStringLiteral("AS_ZDMC") + Two(i), d.name);
      p.set(QStringLiteral("AS_CYQK") + Two(i), d.outcome);
    }
    p.set(QStringLiteral("AS_BLZD00"), form ? v.further[6].name : v.further[6].code);
    p.set(QStringLiteral("AS_ZZYSXM"), s.attending);
    for (int n = 1; n <= 8; ++n) {
      // Missing operations are passed as empty ones, so all eight parameter groups are set
      // whatever the count.
      const FrontPageOperation o = n <= ops.size() ? ops[n - 1] : FrontPageOperation{};
      p.set(QStringLiteral("AS_SSBH") + Two(n), o.code);
      p.set(QStringLiteral("AS_SSMC") + Two(n), o.name);
      p.set(QStringLiteral("AS_SSRQ") + Two(n), o.date);
      p.set(QStringLiteral("AS_MZFS") + Two(n), o.anaesthesia);
    }
    p.set(QStringLiteral("AS_FSCGBZ"), sent ? QStringLiteral("1") : QStringLiteral("0"));
    p.set(QStringLiteral("AS_ERROR0"), error);
    p.exec();
    // A failure the procedure reports itself is turned into a DbError, so it skips the commit and
    // takes the same path as a database error.
    if (!p.succeeded()) throw DbError(p.userMessage() + QStringLiteral(" ") + p.systemMessage());
    tx.commit();
    return true;
  } catch (const DbError& e) {
    // With showErrors off the caller learns of the failure from the return value alone.
    if (showErrors) ShowMessageDialog(QStringLiteral("保存传送信息时发生错误!"), QStringLiteral("保存传送信息时发生错误!"), e.text());
    return false;
  }
}

// Overwrites the stored summary in its own transaction. There is no handler here, so a DbError
// passes to the caller. A FrontPageStay read earlier keeps the old text until it is read again.
void StoreDischargeSummary(Database& db, qint64 stay, const QString& text) {
  TransactionGuard tx(db);
  db.exec(QStringLiteral("update ZY_BRXXB0 set CYXJ00 = :lvCYXJ00 where ZYID00 = :lvZYID00"),
          {{QStringLiteral(":lvCYXJ00"), text}, {QStringLiteral(":lvZYID00"), stay}});
  tx.commit();
}

// Sets the flag to '0', the value SaveBASYRecord passes for a page that was not sent. The row
// itself stays, and a stay without one is simply not updated.
void MarkFrontPageWithdrawn(Database& db, qint64 stay) {
  TransactionGuard tx(db);
  db.exec(QStringLiteral("update ZY_BASYXX set FSCGBZ = '0' where ZYID00 = :lvZYID00"), {{QStringLiteral(":lvZYID00"), stay}});
  tx.commit();
}

// For a page that was sent but whose record could not be saved. The flag picks the advice: send
// again if the insurer's side was undone, otherwise check with the insurer first.
void ShowFrontPageTakenBack(bool undone) {
  ShowCaptionedBox(QStringLiteral("提示框"),
                   undone ? QStringLiteral("保存传送信息时发生错误,已在医保撤消该病案首页,请重新传送!")
                          : QStringLiteral("保存传送信息时发生错误,医保撤消该病案首页未确认,请与医保核对!"),
                   BoxError);
}

QString FrontPageLibraryParam(const FrontPageStay& s) {
  // Joins five parts by position: patient 12, inpatient number A7, stay 34 and rural flag 1 give
  // "12|A7|34|0|1". An empty flag leaves the string ending in "|".
  return QString::number(s.patient) + QLatin1Char('|') + s.inpatientNo + QLatin1Char('|') + QString::number(s.stay) +
         QStringLiteral("|0|") + s.ruralFlag;
}

}  // namespace his::insurance

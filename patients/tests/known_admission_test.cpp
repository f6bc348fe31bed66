// The known-patient desk's rules: the numbers proposed from the patient's
// last stay or the counters and given back when the desk closes, record
// numbers from a letter, and the admission of a known patient as one
// transaction (contact update, stay, deposit, guarantee, insurance
// registration, fee-category change).
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <thread>

#include "core/db/stored_proc.h"
#include "patients/admission_service.h"
#include "patients/known_admission_service.h"
#include "scripted_insurer.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::patients {
namespace {

using testing_support::ScriptedInsurer;

// Patients of the fixture: one with a discharged stay, one without a record
// number, one with a record number and no stay.
constexpr qint64 kReturning = 7001, kNoRecord = 7002, kRecordOnly = 7003, kBased = 7004;

// Seeds four patients and two finished stays, then holds everything RegisterAdmission takes as
// members. A test changes single members after SetUp, calls Admit() and reads the written rows
// back by SQL over the same connection. The members keep their values between admissions, so a
// test that admits twice has to call Reset() in between.
class KnownAdmissionTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp ends that function alone, not this one. Without
    // the return, the inserts below would run on a fixture that was never prepared.
    if (IsSkipped() || HasFatalFailure()) return;
    AddPatient(kReturning, "R007", "钱旧");
    AddPatient(kNoRecord, "", "孙无");
    AddPatient(kRecordOnly, "R100", "李有");
    AddPatient(kBased, "B55", "周基");
    // Base number "0" here against "B55" in the next stay: the first has no base number yet, so
    // the base-number case has to make one out of Z007, while the second continues its own.
    AddStay(9701, kReturning, "Z007", "R007", 2, "0");
    AddStay(9702, kBased, "B5502", "B55", 2, "B55");
    // Committed so that the rollback of a failed admission on this connection cannot take the
    // seeded rows with it.
    db().commit();
    Reset(kReturning);
  }

  // The contact 旧联系人 and unit 旧单位 differ from what Reset() types at the desk, so a test can tell
  // an updated patient row from an untouched one. Does not commit; the caller does.
  void AddPatient(qint64 id, const QString& mrn, const QString& name) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH,"
              " BRLXXM, TYDWMC, ZYZT00) values (:b, :m, :n, '男', '19700101', 1, '0', '身份证', '', '旧联系人',"
              " '旧单位', '0')",
              {{":b", id}, {":m", mrn}, {":n", name}});
  }
  // Every stay added here is in state '4' with fixed dates in January 2025; the tests vary the
  // numbers, the stay count and the base number. Does not commit.
  void AddStay(qint64 stay, qint64 patient, const QString& zyh, const QString& mrn, int count, const QString& base) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, ZYHBAK,"
              " RYRQ00, CYRQ00, RYBQ00, RZKS00) values (:z, :b, :h, :m, '旧', 1, :c, '4', :k, '20250101', '20250110',"
              " 301, 201)",
              {{":z", stay}, {":b", patient}, {":h", zyh}, {":m", mrn}, {":c", count}, {":k", base}});
  }

  // The desk filled in for a returning self-pay patient with a cash deposit.
  void Reset(qint64 id) {
    // Whole objects are replaced, not single fields, so that nothing a former case set (a changed
    // centre, an insurer pointer, a diagnosis) leaks into the next one. duringDeposit is left as
    // it is.
    patient = KnownPatient();
    admission = Admission();
    settings = AdmissionSettings();
    options = KnownAdmissionOptions();
    peers = AdmissionPeers();
    postings.clear();
    depositRefusal.clear();
    // Only the id follows the argument. Name, record number, inpatient number and stay count below
    // are those of kReturning, so a test that resets to another patient must overwrite them.
    patient.patientId = id;
    patient.recordNo = "R007";
    patient.name = "钱旧";
    patient.sex = "男";
    patient.birthDate = "19700101";
    patient.feeCategory = "自费";
    patient.feeNo = 1;
    patient.accountType = "住院预交金";
    patient.contactName = "钱新";
    patient.unitName = "新单位";
    patient.nation = "汉族";
    patient.identityNo = "330106197001010011";
    patient.centreName = "自费";
    admission.inpatientNo = "Z007";
    // One more than the count of 2 on the seeded last stay.
    admission.stayCount = 3;
    admission.wardName = "内科病区";
    admission.deptName = "内科";
    admission.category = "普通";
    admission.admissionDate = "20261214";
    admission.admissionTime = "10:00:00";
    admission.contactPhone = "13900000000";
    // 300.00 in cents; the automatic guarantee further down is 200.00, a different amount so that
    // the two cannot be confused in the written rows.
    admission.deposit = Money::fromCents(30000);
    admission.payMethod = "现金";
    settings.autoGuaranteeAmount = Money::fromCents(20000);
    cashier = {1, "系统管理员", 101};
    // Stands in for the cashier's deposit posting. It records the request and writes its row
    // through the Database it is handed, so the row belongs to the admission's own transaction and
    // must vanish with it.
    peers.postDeposit = [this](Database& d, const DepositPosting& p) {
      postings << p;
      // Inserted even when a refusal follows, so the "deposit refused" case proves that a row
      // already written is rolled back.
      d.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFJE00, ZFFSMC) values (:d, :b, :z, 2, :j, :m)",
             {{":d", d.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", p.patientId}, {":z", p.stayId},
              {":j", p.amount.toVariant()}, {":m", p.payMethod}});
      // Runs after the insert and before the admission can commit, which lets a test act while the
      // transaction is still open.
      if (duringDeposit) duringDeposit();
      StepResult r;
      // An empty text means the posting succeeded; any other text is the refusal the cashier is
      // expected to see as the outcome's message.
      r.userMessage = depositRefusal;
      r.id = 8802;
      return r;
    };
  }

  // Reads the members at the moment of the call, so all changes for a case have to be made before
  // it.
  AdmissionOutcome Admit() {
    return RegisterAdmission(db(), patient, admission, cashier, settings, peers, options);
  }
  qint64 Count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  // PostgreSQL refuses to drop a table that other objects depend on unless told to cascade; the
  // other engine gets the plain statement.
  QString Cascade() { return engine() == Engine::PostgreSQL ? QStringLiteral(" cascade") : QString(); }

  // The rows an admission writes and the patient's contact data.
  QStringList Footprint() {
    // One line per table with its row count, then one line per patient with the fields an
    // admission may change. Two lists taken around a failed admission must be equal. Changed
    // values inside an existing stay row do not show, as stays are only counted.
    QStringList n;
    // Some failure cases drop a table beforehand; counting a missing table would itself fail.
    for (const char* t : {"ZY_BRXXB0", "ZY_BRZHXX", "BQ_BRZDXX", "ZY_BRDB00", "ZY_BRJFB0"})
      if (db().hasTable(t)) n << QString("%1=%2").arg(t).arg(Count(QString("select count(*) from %1").arg(t)));
    QSqlQuery q = db().select("select BRID00, BRLXXM, TYDWMC, BRMZ00, ZYZT00, FBBH00 from BM_BRXXB0 order by BRID00");
    while (q.next())
      n << QString("%1:%2/%3/%4/%5/%6").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    return n;
  }

  // The numbers lying in XT_SEQHS0 as "counter:value", ordered by counter and value, so an
  // expected list has to be sorted the same way.
  QStringList GivenBack() {
    QStringList l;
    QSqlQuery q = db().select("select NAME00, VALUE0 from XT_SEQHS0 order by NAME00, VALUE0");
    while (q.next()) l << q.value(0).toString() + ":" + q.value(1).toString();
    return l;
  }

  KnownPatient patient;
  Admission admission;
  AdmissionSettings settings;
  KnownAdmissionOptions options;
  AdmissionPeers peers;
  Operator cashier;
  // What postDeposit was asked to post, in call order, including requests it then refused.
  QList<DepositPosting> postings;
  // Set by a test to make the deposit step refuse with this text.
  QString depositRefusal;
  // Optional hook called from inside the deposit step; when empty, the step just returns.
  std::function<void()> duringDeposit;
};

// Every case proposes numbers from a clean state and closes the desk at once. It checks both what
// the desk would show and which drawn numbers return to their counters.
TEST_P(KnownAdmissionTest, ProposedNumbersFollowTheRulesAndGoBackOnClose) {
  // Counters start at 0 with 8 digits: the first numbers drawn are 00000001, 00000002.
  const QString d1 = "00000001", d2 = "00000002";
  struct Case {
    const char* name;
    qint64 patient;
    // With "1" the drawn numbers go back on closing, with "0" none do, whatever the mode. The mode
    // decides whether a last number is kept or a new one drawn.
    QString mrnZyh, mode;
    // With a base number the inpatient number is the base followed by the stay count in two
    // digits: B55 and count 3 give B5503, and R100 on a first stay gives R10001.
    bool base;
    QString record, inpatient, baseNo;
    int count;
    bool readOnly;
    // What was drawn, which may differ from what is shown. For a patient without stay or record
    // under YNN, 00000001 is drawn as record number, then 00000002 as inpatient number, and the
    // record number follows to 00000002. Both draws are still remembered, so both can go back.
    QString drawnRecord, drawnCounter, drawnInpatient;
    QStringList givenBack;  // after closing, counter:value
  } cases[] = {
      {"last stay, Y keeps the last number", kReturning, "1", "Y", false, "R007", "Z007", "", 3, true, "", "", "", {}},
      {"last stay, an unknown mode counts as Y", kReturning, "1", "Q", false, "R007", "Z007", "", 3, true, "", "", "", {}},
      {"last stay, YN keeps it editable", kReturning, "1", "YN", false, "R007", "Z007", "", 3, false, "", "", "", {}},
      {"last stay, N draws a new number", kReturning, "1", "N", false, "R007", d1, "", 3, true, "", "", d1,
       {"ZYH000:" + d1}},
      {"last stay, YNN: the record number follows", kReturning, "1", "YNN", false, d1, d1, "", 3, true, "", "", d1,
       {"ZYH000:" + d1}},
      {"last stay, N unlinked: nothing goes back", kReturning, "0", "N", false, "R007", d1, "", 3, true, "", "", d1,
       {}},
      {"last stay, base number from the last number", kReturning, "1", "Y", true, "Z007", "Z00703", "Z007", 3, true,
       "", "", "", {}},
      {"last stay, base number kept", kBased, "1", "Y", true, "B55", "B5503", "B55", 3, true, "", "", "", {}},
      {"no stay, no record: drawn from ZYH000, editable", kNoRecord, "0", "Y", false, d1, d1, "", 1, false, d1,
       "ZYH000", "", {}},
      {"no stay, no record, linked: read-only and given back", kNoRecord, "1", "Y", false, d1, d1, "", 1, true, d1,
       "ZYH000", "", {"ZYH000:" + d1}},
      {"no stay, N: record from MRN000, inpatient from ZYH000", kNoRecord, "1", "N", false, d1, d1, "", 1, true, d1,
       "MRN000", d1, {"MRN000:" + d1, "ZYH000:" + d1}},
      {"no stay, YNN: both drawn numbers go back", kNoRecord, "1", "YNN", false, d2, d2, "", 1, true, d1, "ZYH000",
       d2, {"ZYH000:" + d1, "ZYH000:" + d2}},
      {"no stay, YNN unlinked: editable", kNoRecord, "0", "YNN", false, d2, d2, "", 1, false, d1, "ZYH000", d2, {}},
      {"no stay, own record number, linked", kRecordOnly, "1", "Y", false, "R100", "R100", "", 1, true, "", "", "",
       {}},
      {"no stay, own record number, N unlinked", kRecordOnly, "0", "N", false, "R100", "R100", "", 1, false, "", "",
       "", {}},
      {"no stay, base number", kRecordOnly, "1", "Y", true, "R100", "R10001", "R100", 1, true, "", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the returned numbers and sets the counters to 0, so that the first draw of each case
    // is 00000001 again and no earlier case's numbers appear among those given back.
    db().exec("delete from XT_SEQHS0");
    db().exec("update XT_SEQ000 set VALUE0 = 0");
    db().commit();
    const NumberRules rules{c.mrnZyh, c.mode, c.base};
    const auto row = LoadKnownPatient(db(), c.patient);
    ASSERT_TRUE(row);
    // Any drawing happens inside this call through the CounterDrawer; the row and the last stay
    // are only read.
    const ProposedNumbers n = ProposeNumbers(rules, row->recordNo, LoadLastStay(db(), c.patient), CounterDrawer(db()));
    EXPECT_EQ(n.recordNo, c.record);
    EXPECT_EQ(n.inpatientNo, c.inpatient);
    EXPECT_EQ(n.baseNo, c.baseNo);
    EXPECT_EQ(n.stayCount, c.count);
    EXPECT_EQ(n.inpatientReadOnly, c.readOnly);
    EXPECT_EQ(n.drawnRecordNo, c.drawnRecord);
    EXPECT_EQ(n.drawnRecordCounter, c.drawnCounter);
    EXPECT_EQ(n.drawnInpatientNo, c.drawnInpatient);
    // A draw can leave a transaction open. It is closed here so that the check after
    // GiveBackOnClose speaks for that call alone.
    if (db().inTransaction()) db().commit();
    const QStringList order = GiveBackOnClose(db(), rules, n);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(order, c.givenBack);
    // The returned list is compared in the order the numbers were given back; the table is read
    // sorted, so the expectation is sorted for the second comparison.
    QStringList sorted = c.givenBack;
    sorted.sort();
    EXPECT_EQ(GivenBack(), sorted);
  }
}

// The highest number is taken by value, not as text: as text "A9" would rank above "A10" and the
// next number would collide with an existing one. With 9 and 10 present the next is A11.
TEST_P(KnownAdmissionTest, RecordNumbersFromALetterTakeTheNextNumber) {
  AddStay(9801, kRecordOnly, "ZA1", "A9", 1, "0");
  AddStay(9802, kRecordOnly, "ZA2", "A10", 1, "0");
  AddStay(9803, kRecordOnly, "ZA3", "AB77", 1, "0");  // another letter's rest is no number of "A"
  AddStay(9804, kRecordOnly, "ZA4", "B99", 1, "0");
  db().commit();
  EXPECT_EQ(GetMaxMRNForLetter(db(), "A"), 10);
  // A letter no record number uses yet yields 0, not an error.
  EXPECT_EQ(GetMaxMRNForLetter(db(), "C"), 0);
  EXPECT_EQ(RecordNoForLetter(db(), "A", false).recordNo, "A11");
  // Still A11 as the base, now followed by stay count 01. The call above reserved nothing, so
  // asking twice gives the same number; that is how two desks can end up with one number.
  const LetterRecordNumber based = RecordNoForLetter(db(), "A", true);
  EXPECT_EQ(based.recordNo, "A1101");
  EXPECT_EQ(based.baseNo, "A11");
}


TEST_P(KnownAdmissionTest, ACashAdmissionWritesStayDepositGuaranteeAndContactTogether) {
  admission.drawnInpatientNo = "00000001";  // drawn, then replaced by the last stay's number
  // Puts the counter where drawing 00000001 would have left it.
  db().exec("update XT_SEQ000 set VALUE0 = 1 where NAME00 = 'ZYH000'");
  db().commit();
  // Lets the admission itself return a drawn number that was not used: 00000001 was drawn but Z007
  // is admitted, so it has to appear among the returned numbers at the end.
  options.settleDrawnNumbers = true;
  const AdmissionOutcome out = Admit();
  // Fatal, because everything below looks rows up by out.stayId.
  ASSERT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(out.receiptId, 8802);

  QSqlQuery s = db().select("select ZYH000, MRN000, BRZT00, BRRYCS, RYBQ00 from ZY_BRXXB0 where ZYID00 = :z and BRID00 = :b",
                            {{":z", out.stayId}, {":b", kReturning}});
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.value(0).toString(), "Z007");
  EXPECT_EQ(s.value(1).toString(), "R007");
  EXPECT_EQ(s.value(2).toString(), "1");
  EXPECT_EQ(s.value(3).toInt(), 3);
  EXPECT_EQ(s.value(4).toInt(), 301);
  QSqlQuery p = db().select("select BRLXXM, TYDWMC, BRMZ00, BRLXDH, TSSXMC, ZYZT00 from BM_BRXXB0 where BRID00 = :b",
                            {{":b", kReturning}});
  ASSERT_TRUE(p.next());
  EXPECT_EQ(p.value(0).toString(), "钱新");
  EXPECT_EQ(p.value(1).toString(), "新单位");
  EXPECT_EQ(p.value(2).toString(), "汉族");
  EXPECT_EQ(p.value(3).toString(), "13900000000");
  EXPECT_EQ(p.value(4).toString(), "普通");  // an empty other attribute is stored as the ordinary one
  EXPECT_EQ(p.value(5).toString(), "1");
  // Fatal, so that postings[0] is not read from an empty list.
  ASSERT_EQ(postings.size(), 1);
  EXPECT_EQ(postings[0].stayId, out.stayId);
  EXPECT_EQ(postings[0].amount, Money::fromCents(30000));
  QSqlQuery g = db().select("select YGBH00, DBJE00, DBYY00, ZYID00 from ZY_BRDB00 where BRID00 = :b", {{":b", kReturning}});
  ASSERT_TRUE(g.next());
  // The automatic guarantee carries employee number 0, not the cashier's 1.
  EXPECT_EQ(g.value(0).toInt(), 0);
  EXPECT_EQ(Money::fromVariant(g.value(1)), Money::fromCents(20000));
  EXPECT_EQ(g.value(2).toString(), "入院自动担保信息");
  EXPECT_EQ(g.value(3).toLongLong(), out.stayId);
  // There is exactly one guarantee for the patient.
  EXPECT_FALSE(g.next());
  // No diagnosis typed: no diagnosis row.
  EXPECT_EQ(Count("select count(*) from BQ_BRZDXX where ZYID00 = :z", {{":z", out.stayId}}), 0);
  // The replaced drawn number went back to its counter.
  EXPECT_EQ(GivenBack(), QStringList{"ZYH000:00000001"});

  // A reservation registers the stay in state "0".
  Reset(kRecordOnly);
  // Reset() typed the data of kReturning; these lines make the entry match the patient with a
  // record number and no stay.
  patient.recordNo = "R100";
  patient.name = "李有";
  admission.inpatientNo = "R100";
  admission.stayCount = 1;
  admission.stayState = "0";
  // A zero amount must skip the posting step. Reset() emptied the list, so it speaks for this
  // admission alone.
  admission.deposit = Money();
  const AdmissionOutcome reserved = Admit();
  ASSERT_TRUE(reserved.ok) << reserved.message.toStdString();
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", reserved.stayId}}).toString(), "0");
  EXPECT_TRUE(postings.isEmpty());  // no deposit, no posting
}

// Each case breaks one step and compares the footprint before and after. A registration made at
// the insurance centre lies outside the database transaction, so it cannot be rolled back and has
// to be cancelled by a call of its own.
TEST_P(KnownAdmissionTest, AFailureAtAnyStepLeavesNothingNotEvenTheContactUpdate) {
  ScriptedInsurer insurer;
  struct Case {
    const char* name;
    // Runs after the defaults of the loop below are in place, so it can override any of them.
    std::function<void()> arrange;
    QString message;
    // Expected calls to the insurer. The pair 1, 1 is the case where the centre had already
    // registered the stay when a later step failed; a centre that refuses leaves nothing to
    // cancel.
    int registrations, cancellations;
  } cases[] = {
      {"inpatient number of another patient, before the centre is asked",
       [&] { admission.inpatientNo = "B5502"; },
       "住院号重复:您所输入的住院号已被其它病人所使用,请重新输入住院号！", 0, 0},
      {"record number of another patient", [&] { patient.recordNo = "B55"; },
       "病案号[B55]已被其他病人使用,请重新输入!", 0, 0},
      {"stay refused", [&] { admission.deptName = "无此科室"; }, "请选择正确的入院科室名称!", 0, 0},
      {"deposit refused", [&] { depositRefusal = "预交金票据已用完"; }, "预交金票据已用完", 0, 0},
      {"centre refuses", [&] { insurer.reply.status = InsuranceReply::Status::Refused; insurer.reply.message = "已住院"; },
       "已住院", 1, 0},
      {"fee-category change refused after the centre registered",
       [&] {
         patient.centreChanged = true;
         patient.feeCategory = "公费";  // 市医保 is no centre of 公费
       },
       "投保中心[市医保]不是费别[公费]的投保中心,费别修改失败!", 1, 1},
      {"guarantee table fails", [&] { db().exec("drop table ZY_BRDB00" + Cascade()); db().commit(); },
       "系统操作失败!", 0, 0},
      // Last: the diagnosis table stays dropped.
      {"diagnosis fails",
       [&] {
         // The guarantee table is also still gone from the case before, yet the diagnosis message
         // is expected: the diagnosis is written before the guarantee.
         admission.diagnosisName = "肺炎";
         db().exec("drop table BQ_BRZDXX" + Cascade());
         // Committed before the admission starts, otherwise its rollback would bring the table
         // back.
         db().commit();
       },
       "增加病人病区诊断信息(BQ_BRZDXX)记录失败！", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kReturning);
    // The case's name decides more than the trace: a name containing "centre" makes the patient an
    // insured one. Renaming a case can therefore change the path it takes.
    const bool insured = QString(c.name).contains("centre");
    if (insured) {
      patient.feeCategory = "医保";
      patient.feeNo = 3;
      patient.insuredNo = "YB7";
      patient.insuranceCardNo = "YK7";
      patient.centreName = "市医保";
    }
    // A fresh insurer drops the calls recorded by the former case.
    insurer = ScriptedInsurer();
    insurer.reply.status = InsuranceReply::Status::Registered;
    insurer.reply.serial = "ZL7";
    // Reset() replaced the peers, so the pointer is set again in every pass. It is set for
    // self-pay patients too, which makes zero registrations mean that the centre was not asked.
    peers.insurance = &insurer;
    c.arrange();
    // Taken after arrange(), because a table dropped there is missing from the list and would
    // otherwise look like a difference.
    const QStringList start = Footprint();
    const AdmissionOutcome out = Admit();
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message) << out.detail.toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(Footprint(), start);
    EXPECT_EQ(insurer.registered.size(), c.registrations);
    EXPECT_EQ(insurer.cancelled.size(), c.cancellations);
    EXPECT_EQ(out.insuranceCancelled, c.cancellations == 1);
  }
}

// A self-pay patient becomes an insured one on admission: the fee category has to reach both the
// new stay and the patient row, and the centre's reply has to land in the stay.
TEST_P(KnownAdmissionTest, AChangedCentreChangesTheFeeCategoryInTheSameTransaction) {
  ScriptedInsurer insurer;
  insurer.reply.status = InsuranceReply::Status::Registered;
  insurer.reply.serial = "ZL0001";
  // The centre's own count of stays, kept in its own column; it need not agree with the desk's
  // stay count of 3.
  insurer.reply.stayCount = "2";
  insurer.reply.insurerCategoryCode = "11";
  insurer.reply.insurerCategoryName = "在职";
  peers.insurance = &insurer;
  patient.feeCategory = "医保";
  patient.feeNo = 3;
  patient.feeChanged = true;
  patient.insuredNo = "YB9";
  patient.insuranceCardNo = "YK9";
  patient.centreName = "省医保";
  patient.centreChanged = true;
  patient.insurerName = "钱旧";
  // Wins over the unit typed at the desk: the patient row ends with 省单位, not 新单位.
  patient.insurerEmployer = "省单位";
  const AdmissionOutcome out = Admit();
  ASSERT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
  EXPECT_FALSE(db().inTransaction());
  ASSERT_EQ(insurer.registered.size(), 1);
  EXPECT_EQ(insurer.registered[0].centreName, "省医保");
  QSqlQuery s = db().select("select FBBH00, YBLB00, YBZYH0, YBZYCS, YBKH00, DBLB00 from ZY_BRXXB0 where ZYID00 = :z",
                            {{":z", out.stayId}});
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.value(0).toInt(), 3);
  EXPECT_EQ(s.value(1).toString(), "02");
  EXPECT_EQ(s.value(2).toString(), "ZL0001");
  EXPECT_EQ(s.value(3).toString(), "2");
  EXPECT_EQ(s.value(4).toString(), "YK9");
  EXPECT_EQ(s.value(5).toString(), "11");
  QSqlQuery p = db().select("select FBBH00, YBLB00, YBID00, TYDWMC from BM_BRXXB0 where BRID00 = :b", {{":b", kReturning}});
  ASSERT_TRUE(p.next());
  EXPECT_EQ(p.value(0).toInt(), 3);
  EXPECT_EQ(p.value(1).toString(), "02");
  EXPECT_EQ(p.value(2).toString(), "YB9");
  EXPECT_EQ(p.value(3).toString(), "省单位");
}

// The second desk saves while the first is still inside its transaction. It must wait on the lock,
// then see the first desk's stay and refuse, instead of checking too early and admitting a second
// patient under A10.
TEST_P(KnownAdmissionTest, TwoDesksTakingTheSameLetterNumberAdmitOnlyOne) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  AddStay(9801, kRecordOnly, "ZA1", "A9", 1, "0");
  db().exec("update ZY_BRXXB0 set BRZT00 = '4', CYRQ00 = '20250101' where ZYID00 = 9801");
  db().commit();
  // Both desks made "A10" from the letter before either saved.
  ASSERT_EQ(RecordNoForLetter(db(), "A", false).recordNo, "A10");
  // Tells the admission that the record number was made from a letter.
  options.recordLetter = "A";
  patient.recordNo = "A10";
  admission.inpatientNo = "A10";

  // Read by this thread while the other may be writing it. The outcome beside it is a plain object
  // and is therefore read only after the join.
  std::atomic<bool> finished{false};
  AdmissionOutcome second;
  // Declared outside the hook so that it can be joined after Admit() returns. Joining inside the
  // hook would hang, as the second desk waits for a lock that this transaction releases only at
  // its end.
  std::thread t;
  const QString myPid = db().sessionId();
  bool started = false;
  duringDeposit = [&] {
    // A second run would assign to a thread that is still joinable, which terminates the program.
    if (started) return;
    started = true;
    // The first desk holds the record-number lock; the second desk saves now.
    t = std::thread([&] {
      testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
        KnownPatient other = patient;
        other.patientId = kNoRecord;
        other.name = "孙无";
        Admission a = admission;
        // A different inpatient number, so that the record number is the only thing the two desks
        // can collide on.
        a.inpatientNo = "A10X";
        a.deposit = Money();
        // Empty peers keep the second desk away from this test's deposit step, whose hook and list
        // belong to the first thread.
        AdmissionPeers none;
        second = RegisterAdmission(conn, other, a, cashier, settings, none, options);
      });
      finished = true;
    });
    // Proves that the two saves really overlap; run one after the other, they would give the same
    // refusal without testing the lock.
    EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
    EXPECT_FALSE(finished.load());
  };
  const AdmissionOutcome first = Admit();
  // Fails here if the hook never ran, since joining a thread that was not started throws.
  ASSERT_TRUE(t.joinable());
  // Comes before the further fatal checks: leaving the test with a joinable thread would terminate
  // the program.
  t.join();
  ASSERT_TRUE(first.ok) << first.message.toStdString();
  ASSERT_TRUE(finished.load());
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.message, "病案号[A10]已被其他病人使用,请重新输入!");
  EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where MRN000 = 'A10'"), 1);
  EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", kNoRecord}}), 0);
}

HIS_INSTANTIATE_DB_TEST(KnownAdmissionTest);

}  // namespace
}  // namespace his::patients

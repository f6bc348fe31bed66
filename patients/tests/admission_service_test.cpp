#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>
#include <functional>

#include "core/db/stored_proc.h"
#include "patients/admission_service.h"
#include "scripted_insurer.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

using testing_support::ScriptedInsurer;

// Builds the centre's prepared answer. The fields after the message may be left out, since a
// refusal carries no serial or balance. The balance is text in whole currency units: "123.45" has
// to end up as 12345 cents.
InsuranceReply Reply(InsuranceReply::Status status, const QString& message, const QString& serial = {},
                     const QString& stayCount = {}, const QString& balance = {}, const QString& code = {},
                     const QString& name = {}) {
  InsuranceReply r;
  r.status = status;
  r.message = message;
  r.serial = serial;
  r.stayCount = stayCount;
  r.balance = balance;
  r.insurerCategoryCode = code;
  r.insurerCategoryName = name;
  return r;
}

// Tests change the members and then call Admit. The deposit callback captures this fixture and
// reads depositResult only when it is called, so a case may still change the result after Reset.
class AdmissionServiceTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip in the base class does not end this function, and the inserts need an open database.
    if (IsSkipped() || HasFatalFailure()) return;
    // The guarantor and the approver the desk names hold their rights.
    db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00) values (2, '1', 1000000, 0)");
    // BZ0000 has the digit of the guarantee kind the person later appears under: employee 2 with
    // '1' for guarantees, employee 3 with '2' for arrears.
    db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00) values (3, '2', 1000000, 0)");
    db().commit();
    Reset();
  }

  // The desk filled in for a self-pay patient with a cash deposit.
  void Reset() {
    // Whole objects are replaced first, so nothing set by an earlier case survives. Only the
    // members are reset: rows that an earlier admission committed stay in the database.
    patient = NewPatient();
    admission = Admission();
    settings = AdmissionSettings();
    // This clears the deposit callback and the insurer. The callback is put back below; the
    // insurer stays unset until a test supplies one, which makes the default admission one without
    // insurance.
    peers = AdmissionPeers();
    depositResult = StepResult();
    postings.clear();
    patient.recordNo = "M0001   ";  // fixed-width text as the form pads it
    patient.name = " 赵新 ";
    patient.sex = "男";
    patient.birthDate = "19800101";
    patient.feeCategory = "自费";
    patient.accountType = "住院预交金";
    patient.cardNo = "C1001  ";
    patient.cardPassword = "stored-password";
    patient.contactName = "赵母";
    admission.inpatientNo = "Z0001   ";
    admission.wardName = "内科病区";
    admission.deptName = "内科";
    admission.bed = "N09";
    admission.attending = {11, "王主治"};
    admission.chief = {12, "李主任"};
    admission.resident = {13, "张住院"};
    admission.admitting = {14, "周收治"};
    admission.diagnosisCode = "J18.9";
    admission.diagnosisName = "肺炎";
    admission.admissionDate = "20261214";
    admission.admissionTime = "09:30:15";
    admission.deposit = Money::fromCents(50000);
    admission.payMethod = "现金";
    cashier = {1, "系统管理员", 101};
    peers.postDeposit = [this](Database& d, const DepositPosting& p) {
      // The posting is noted and its row written before the prepared result is returned. Even a
      // refused deposit therefore leaves a row in the open transaction, which the admission has to
      // roll back.
      postings << p;
      // The posting writes inside the admission's transaction, as the desk's does.
      d.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFJE00, ZFFSMC) values (:d, :b, :z, 2, :j, :m)",
             {{":d", d.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", p.patientId}, {":z", p.stayId}, {":j", p.amount.toVariant()},
              {":m", p.payMethod}});
      return depositResult;
    };
    // An arbitrary receipt id, unrelated to the number drawn for the row, so that a test can tell
    // that the admission passes on what the callback returned.
    depositResult.id = 8801;
  }

  AdmissionOutcome Admit() { return ExecBRSYDEAndRYDJ(db(), patient, admission, cashier, settings, peers); }

  // Views built on a table go with it on PostgreSQL only when asked.
  QString Cascade() { return engine() == Engine::PostgreSQL ? QStringLiteral(" cascade") : QString(); }

  qint64 Count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }

  // Rows of every table an admission writes, to show a failure left none.
  QList<qint64> Footprint() {
    // Tables are counted only if they exist, because some cases drop one. A table dropped before
    // the first count is missing from both lists, so they can still be compared.
    QList<qint64> n;
    for (const char* t : {"BM_BRXXB0", "ZY_BRXXB0", "ZY_BRZHXX", "IC_YHXX00", "BQ_BRZDXX", "ZY_BRDB00", "ZY_BRJFB0"})
      if (db().hasTable(t)) n << Count(QString("select count(*) from %1").arg(t));
    return n;
  }

  QString DrawNumber(const QString& counter) {
    StoredProc sp(db(), "SP_XT_SEQ000");
    sp.set("P_NAME00", counter);
    sp.exec();
    const QString v = sp.get("P_VALUE0").toString();
    // Committed at once, so that a later rollback of an admission does not undo the draw itself.
    if (db().inTransaction()) db().commit();
    return v;
  }

  NewPatient patient;
  Admission admission;
  Operator cashier;
  AdmissionSettings settings;
  AdmissionPeers peers;
  StepResult depositResult;
  QList<DepositPosting> postings;
};

TEST_P(AdmissionServiceTest, SelfPayAdmissionWritesPatientStayAccountDepositDiagnosisAndGuarantee) {
  // 1000.00 chosen by the cashier against 200.00 granted automatically: the test for guarantees
  // shows that only the larger chosen one is then written.
  admission.guarantee = {2, Money::fromCents(100000), "20261231", "18:00:00"};
  settings.autoGuaranteeAmount = Money::fromCents(20000);
  const AdmissionOutcome out = Admit();
  ASSERT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
  // By the time the admission reports success it has closed its transaction, so the caller has
  // nothing left to commit.
  EXPECT_FALSE(db().inTransaction());

  // Fixed-width codes are stored without their blanks.
  QSqlQuery p = db().select("select MRN000, BRXM00, FBBH00, ZYZT00, BRLXXM from BM_BRXXB0 where BRID00 = :b",
                            {{":b", out.patientId}});
  ASSERT_TRUE(p.next());
  EXPECT_EQ(p.value(0).toString(), "M0001");
  // Reset entered the name with a blank on both sides; both must be gone, as must the padding
  // after the record number and the card number.
  EXPECT_EQ(p.value(1).toString(), "赵新");
  EXPECT_EQ(p.value(2).toInt(), 1);
  // '1' marks the patient as in hospital. Registration without a ward, tested further down, leaves
  // '0'.
  EXPECT_EQ(p.value(3).toString(), "1");
  EXPECT_EQ(p.value(4).toString(), "赵母");
  EXPECT_EQ(Count("select count(*) from IC_YHXX00 where ICKH00 = 'C1001' and BRID00 = :b and ZT0000 = '1'",
                  {{":b", out.patientId}}), 1);
  // Account type 2 belongs to 住院预交金, the type chosen in Reset; the deposit, the guarantee and the
  // charge view refer to the same number.
  EXPECT_EQ(Count("select count(*) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", out.patientId}}), 1);

  QSqlQuery s = db().select("select ZYH000, MRN000, BRZT00, RYBQ00, RZKS00, RYCWH0, ZZYS00, ZRYSXM, SXYS00, SZYS00,"
                            " RYZDMC, YBZYH0 from ZY_BRXXB0 where ZYID00 = :z and BRID00 = :b",
                            {{":z", out.stayId}, {":b", out.patientId}});
  ASSERT_TRUE(s.next());
  EXPECT_EQ(s.value(0).toString(), "Z0001");
  EXPECT_EQ(s.value(1).toString(), "M0001");
  EXPECT_EQ(s.value(2).toString(), "1");
  // The desk supplies names only. The ward 内科病区 has to be resolved to 301 and the department 内科 to
  // 201.
  EXPECT_EQ(s.value(3).toInt(), 301);
  EXPECT_EQ(s.value(4).toInt(), 201);
  EXPECT_EQ(s.value(5).toString(), "N09");
  EXPECT_EQ(s.value(6).toInt(), 11);
  EXPECT_EQ(s.value(7).toString(), "李主任");
  EXPECT_EQ(s.value(8).toInt(), 13);
  EXPECT_EQ(s.value(9).toInt(), 14);
  EXPECT_EQ(s.value(10).toString(), "肺炎");
  // A stay that never went to an insurer stores "0" as its serial, not null.
  EXPECT_EQ(s.value(11).toString(), "0");
  // The stay charges to the deposit account the admission keeps: charge
  // entry reads its category from the stay.
  EXPECT_EQ(Count("select count(*) from VW_ZY_BRZY00 where ZYID00 = :z and LBBH00 = '2' and JFLBMC = '住院预交金'",
                  {{":z", out.stayId}}), 1);

  // Checked with ASSERT because the next lines read the first element, which would be out of range
  // in an empty list.
  ASSERT_EQ(postings.size(), 1);
  EXPECT_EQ(postings[0].stayId, out.stayId);
  EXPECT_EQ(postings[0].amount, Money::fromCents(50000));
  EXPECT_EQ(out.receiptId, 8801);
  EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where ZYID00 = :z", {{":z", out.stayId}}), 1);

  QSqlQuery d = db().select("select ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, LRR000 from BQ_BRZDXX where ZYID00 = :z",
                            {{":z", out.stayId}});
  ASSERT_TRUE(d.next());
  EXPECT_EQ(d.value(0).toString(), "2");
  EXPECT_EQ(d.value(1).toString(), "J18.9");
  // The diagnosis takes its date and time from the admission entered at the desk, not from the
  // moment of saving, and names the cashier as the one who entered it.
  EXPECT_EQ(d.value(3).toString(), "20261214");
  EXPECT_EQ(d.value(4).toString(), "09:30:15");
  EXPECT_EQ(d.value(5).toInt(), 1);
  // One admission writes exactly one diagnosis row.
  EXPECT_FALSE(d.next());
}

TEST_P(AdmissionServiceTest, GuaranteesFollowTheAutomaticAmount) {
  struct Row {
    QString kind;
    int guarantor;
    Money amount;
    QString reason;
  };
  // An automatic guarantee runs 365 days from the server's date and ends at 23:59:59, whatever end
  // date the desk entered for a chosen one.
  const QString inAYear = db().serverNow().date().addDays(365).toString("yyyyMMdd");
  // The chosen amount counts only if it is above the automatic one, and the two are never both
  // written. With 200.00 against 200.00 the row is the automatic one with guarantor 0; with
  // 1000.00 against 200.00 it belongs to employee 2. Arrears are a separate row of kind "2".
  struct Case {
    const char* name;
    Money chosen, automatic, arrears;
    QList<Row> expected;
  } cases[] = {
      {"chosen above automatic", Money::fromCents(100000), Money::fromCents(20000), Money(),
       {{"1", 2, Money::fromCents(100000), "入院设置担保信息"}}},
      {"chosen equal to automatic is the automatic one", Money::fromCents(20000), Money::fromCents(20000), Money(),
       {{"1", 0, Money::fromCents(20000), "入院自动担保信息"}}},
      {"automatic only", Money(), Money::fromCents(30000), Money(),
       {{"1", 0, Money::fromCents(30000), "入院自动担保信息"}}},
      {"nothing", Money(), Money(), Money(), {}},
      {"arrears beside the automatic guarantee", Money(), Money::fromCents(30000), Money::fromCents(8000),
       {{"1", 0, Money::fromCents(30000), "入院自动担保信息"}, {"2", 3, Money::fromCents(8000), "入院设置欠费信息"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Successful cases are committed, so each needs a record number and an inpatient number of its
    // own, MG1 and ZG1 for the first. Reset is not called in this loop; fields not set here keep
    // their values.
    patient.recordNo = QString("MG%1").arg(++n);
    admission.inpatientNo = QString("ZG%1").arg(n);
    // Card "0" is given in all five cases without a complaint about a card in use, so it does not
    // count as a card number.
    patient.cardNo = "0";
    // The guarantor and end date are filled in even where the amount is zero; the amount alone
    // decides whether a row is written.
    admission.guarantee = {2, c.chosen, "20261231", "18:00:00"};
    admission.arrears = {3, c.arrears, "20261220", "12:00:00"};
    settings.autoGuaranteeAmount = c.automatic;
    const AdmissionOutcome out = Admit();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // Sorted by kind so that a guarantee comes before arrears, the order in which the expected
    // rows are written.
    QSqlQuery q = db().select("select SSLB00, YGBH00, DBJE00, DBYY00, DBJSRQ, DBJSSJ, ZYID00, JFLBID from ZY_BRDB00"
                              " where BRID00 = :b order by SSLB00",
                              {{":b", out.patientId}});
    QList<Row> got;
    while (q.next()) {
      got << Row{q.value(0).toString(), q.value(1).toInt(), Money::fromVariant(q.value(2)), q.value(3).toString()};
      EXPECT_EQ(q.value(6).toLongLong(), out.stayId);
      EXPECT_EQ(q.value(7).toInt(), 2);
      if (got.last().guarantor == 0) {
        EXPECT_EQ(q.value(4).toString(), inAYear);
        EXPECT_EQ(q.value(5).toString(), "23:59:59");
      }
    }
    // The loop below indexes both lists by the same counter, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(got.size(), c.expected.size());
    for (int i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.expected[i].kind);
      EXPECT_EQ(got[i].guarantor, c.expected[i].guarantor);
      EXPECT_EQ(got[i].amount, c.expected[i].amount);
      EXPECT_EQ(got[i].reason, c.expected[i].reason);
    }
  }
}

TEST_P(AdmissionServiceTest, AFailureAtAnyStepLeavesNoRow) {
  ScriptedInsurer insurer;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString message;
    // True only where the centre had registered the stay before the failure. The default reply is
    // a registration, yet the deposit, guarantee and diagnosis failures expect false: those steps
    // must come before the centre is asked.
    bool centreHeldTheStay;
  } cases[] = {
      {"registration refused", [&] { patient.feeCategory = "无此费别"; },
       "请所输入的费别不是有效的费别,请重新输入!", false},
      {"admission refused", [&] { admission.deptName = "无此科室"; }, "请选择正确的入院科室名称!", false},
      {"deposit refused", [&] { depositResult.userMessage = "预交金票据已用完"; }, "预交金票据已用完", false},
      {"deposit statement fails",
       [&] { peers.postDeposit = [](Database& d, const DepositPosting&) {
               // A database error inside the callback, unlike a refusal with its own text, reaches
               // the cashier as the general failure message.
               d.exec("insert into NO_SUCH_TABLE (X) values (1)");
               return StepResult{};
             }; },
       "系统操作失败!", false},
      {"guarantee refused", [&] { admission.guarantee = {2, Money::fromCents(100000), "", ""}; },
       "担保结束日期不正确!", false},
      {"arrears refused", [&] { admission.arrears = {3, Money::fromCents(100), "2026", ""}; },
       "担保结束日期不正确!", false},
      {"centre refuses",
       [&] {
         insurer.reply = Reply(InsuranceReply::Status::Refused, "该参保人已住院");
       },
       "该参保人已住院", false},
      {"wait cancelled", [&] { insurer.reply = Reply(InsuranceReply::Status::Cancelled, ""); }, "", false},
      {"request not written", [&] { insurer.reply = Reply(InsuranceReply::Status::NotWritten, "disk full"); },
       "医保接口文件生成不成功,操作失败!", false},
      {"failure after the centre registered",
       [&] {
         // The centre's registration lies outside the database transaction, so a rollback cannot
         // take it back. When the balance update fails afterwards, the admission has to cancel the
         // stay at the centre with a separate call.
         insurer.reply = Reply(InsuranceReply::Status::Registered, "", "YB0001", "1", "10.00");
         // The account table vanishes under the admission: its balance update fails.
         insurer.duringRegistration = [&] { db().exec("drop table ZY_BRZHXX" + Cascade()); };
       },
       "系统操作失败!", true},
      // Last: the diagnosis table stays dropped.
      {"diagnosis fails", [&] { db().exec("drop table BQ_BRZDXX" + Cascade()); db().commit(); },
       "增加病人病区诊断信息(BQ_BRZDXX)记录失败！", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset has to come before the insured settings because it clears the insurer and restores the
    // deposit callback that an earlier case replaced.
    Reset();
    // Every case starts from an insured admission with a deposit, a guarantee and arrears.
    patient.feeCategory = "医保";
    patient.insuredNo = "YB123";
    patient.insuranceCardNo = "YK123";
    patient.centreName = "市医保";
    admission.guarantee = {2, Money::fromCents(100000), "20261231", "18:00:00"};
    admission.arrears = {3, Money::fromCents(5000), "20261220", "12:00:00"};
    // A fresh insurer also drops the recorded cancellations and the hook that deletes the account
    // table, which would otherwise run again in the next case.
    insurer = ScriptedInsurer();
    insurer.reply = Reply(InsuranceReply::Status::Registered, "", "YB0001", "1", "10.00");
    peers.insurance = &insurer;
    depositResult = {};
    depositResult.id = 8801;
    // The case is arranged after the defaults, so its settings win, and before the count, so that
    // a table it drops is absent from both footprints.
    c.arrange();
    const QList<qint64> start = Footprint();
    const AdmissionOutcome out = Admit();
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_FALSE(db().inTransaction());
    // A failed admission must not hand out the id of a stay that was rolled back.
    EXPECT_EQ(out.stayId, 0);
    EXPECT_EQ(Footprint(), start);
    EXPECT_EQ(out.insuranceRegistered, c.centreHeldTheStay);
    EXPECT_EQ(insurer.cancelled.size(), c.centreHeldTheStay ? 1 : 0);
    if (c.centreHeldTheStay) {
      // Two things are checked: that the outcome reports the cancellation, and that the request
      // named the right insured person.
      EXPECT_TRUE(out.insuranceCancelled);
      EXPECT_EQ(insurer.cancelled[0].insuredNo, "YB123");
    }
  }
}

// These faults have to be found before anything is written, before the deposit is posted and
// before the centre is asked. Names and numbers are judged without their blanks, so a name of one
// blank is missing, and 41 characters are one over the limit.
TEST_P(AdmissionServiceTest, RefusalsBeforeAnyWriteNameTheirCause) {
  ScriptedInsurer insurer;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString message;
  } cases[] = {
      {"record number of another patient", [&] { patient.recordNo = "0000000101  "; },
       "病历号[0000000101]已被其他病人使用,请重新输入!"},
      {"inpatient number of another patient's stay", [&] { admission.inpatientNo = "0000000102"; },
       "住院号重复:您所输入的住院号已被其它病人所使用,请重新输入住院号！"},
      {"no record number", [&] { patient.recordNo = "  "; }, "病历号不能为空!"},
      {"no name", [&] { patient.name = " "; }, "病人姓名不能为空!"},
      {"a name longer than its column", [&] { patient.name = QString(41, QChar(u'张')); }, "病人姓名不能超过40个字!"},
      {"ward not a ward", [&] { admission.wardName = "内科"; }, "请选择正确的入院病区名称!"},
      {"card in use", [&] { patient.cardNo = "C7777"; }, "卡号[C7777]已被使用,请更换新卡!"},
      {"centre not maintained",
       [&] {
         // The insurer is supplied here so that the unknown centre is the only fault. The next
         // case leaves it unset and names a known centre, which brings out the missing exchange
         // instead.
         patient.insuredNo = "YB9";
         patient.centreName = "外省医保";
         peers.insurance = &insurer;
       },
       "该医保病人所属医保中心名称[外省医保]在本院未维护!"},
      {"insured without the exchange", [&] { patient.insuredNo = "YB9"; patient.centreName = "市医保"; },
       "医保接口不可用,不能办理医保病人入院登记!"},
      {"deposit without the deposit desk", [&] { peers.postDeposit = nullptr; },
       "预交金收款功能不可用,不能收取预交金!"},
  };
  // The card is bound to patient 90001 and committed once before the loop, since Reset touches no
  // rows.
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C7777', 90001, '1')");
  db().commit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.arrange();
    const QList<qint64> start = Footprint();
    const AdmissionOutcome out = Admit();
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(Footprint(), start);
    // The insurer is shared by all cases and not renewed, so a single request in any of them would
    // show from then on.
    EXPECT_TRUE(insurer.registered.isEmpty());
    EXPECT_TRUE(postings.isEmpty());
  }
}

TEST_P(AdmissionServiceTest, InsuredAdmissionStoresTheCentresReply) {
  ScriptedInsurer insurer;
  // In order: serial, number of stays, balance, and the code and name of the insurer's category.
  // Each is looked for below in its own column.
  insurer.reply = Reply(InsuranceReply::Status::Registered, "", "YBZY0042", "2", "123.45", "11", "普通住院");
  peers.insurance = &insurer;
  patient.feeCategory = "医保";
  patient.insuredNo = "YB123 ";
  patient.insuranceCardNo = "YK123 ";
  patient.centreName = "市医保";
  admission.transferType = "1";
  // With this setting the centre is told the ward's name, 内科病区, in place of the department's, 内科.
  settings.wardAsInsuranceDept = true;
  const AdmissionOutcome out = Admit();
  ASSERT_TRUE(out.ok) << out.message.toStdString() << out.detail.toStdString();
  EXPECT_TRUE(out.insuranceRegistered);
  ASSERT_EQ(insurer.registered.size(), 1);
  const InsuredStay& sent = insurer.registered[0];
  // The centre receives the final stay id, so the id has to be assigned before the request goes
  // out.
  EXPECT_EQ(sent.stayId, out.stayId);
  EXPECT_EQ(sent.insuredNo, "YB123");
  EXPECT_EQ(sent.cardNo, "YK123");
  EXPECT_EQ(sent.admissionTime, "09:30");  // hours and minutes
  EXPECT_EQ(sent.deptName, "内科病区");
  EXPECT_EQ(sent.ruralFlag, "0");
  QSqlQuery s = db().select("select YBZYH0, YBZYCS, CSLX00, DBLB00, DBLBMC, FBBH00 from ZY_BRXXB0 where ZYID00 = :z",
                            {{":z", out.stayId}});
  ASSERT_TRUE(s.next());
  // The centre's serial replaces the "0" of an uninsured stay; stay count and category are stored
  // beside it, and the transfer type comes from the desk.
  EXPECT_EQ(s.value(0).toString(), "YBZY0042");
  EXPECT_EQ(s.value(1).toString(), "2");
  EXPECT_EQ(s.value(2).toString(), "1");
  EXPECT_EQ(s.value(3).toString(), "11");
  EXPECT_EQ(s.value(4).toString(), "普通住院");
  EXPECT_EQ(s.value(5).toInt(), 3);
  // The balance goes to the patient's deposit account, not to the stay, and is compared as money
  // so that 123.45 must equal 12345 cents exactly.
  EXPECT_EQ(Money::fromVariant(db().scalar("select YBZHYE from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                                           {{":b", out.patientId}})),
            Money::fromCents(12345));
  EXPECT_TRUE(insurer.cancelled.isEmpty());
}

TEST_P(AdmissionServiceTest, RegistrationWithoutAWardCommitsAlone) {
  // Without a ward the call only registers the patient. The deposit of 500.00 from Reset is still
  // filled in, yet it must not be posted, as there is no stay to book it to.
  admission.wardName = "";
  const AdmissionOutcome out = Admit();
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Count("select count(*) from BM_BRXXB0 where BRID00 = :b and MRN000 = 'M0001' and ZYZT00 = '0'",
                  {{":b", out.patientId}}), 1);
  EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", out.patientId}}), 0);
  EXPECT_TRUE(postings.isEmpty());
  EXPECT_EQ(Count("select count(*) from BQ_BRZDXX where BRID00 = :b", {{":b", out.patientId}}), 0);
}

TEST_P(AdmissionServiceTest, DrawnNumbersAreConfirmedOrGivenBackAfterTheCommit) {
  // The number used is confirmed: giving it back later, even twice, never
  // lets the counter hand it out again.
  const QString used = DrawNumber("ZYH000");
  admission.inpatientNo = used;
  admission.drawnInpatientNo = used;
  const AdmissionOutcome first = Admit();
  ASSERT_TRUE(first.ok) << first.message.toStdString() << first.detail.toStdString();
  GiveBackDrawnNumber(db(), "ZYH000", used);
  GiveBackDrawnNumber(db(), "ZYH000", used);
  if (db().inTransaction()) db().commit();
  EXPECT_NE(DrawNumber("ZYH000"), used);

  // A drawn number the cashier replaced goes back and comes out next.
  Reset();
  // The first admission is committed, so this one needs another record number and card. Drawn and
  // used number now differ, and the admission itself has to return the unused one.
  const QString replaced = DrawNumber("ZYH000");
  patient.recordNo = "M0002";
  patient.cardNo = "C1002";
  admission.inpatientNo = "Z7777";
  admission.drawnInpatientNo = replaced;
  const AdmissionOutcome second = Admit();
  ASSERT_TRUE(second.ok) << second.message.toStdString() << second.detail.toStdString();
  // Drawing again shows the return: the counter hands out a returned number before moving on to a
  // new one.
  EXPECT_EQ(DrawNumber("ZYH000"), replaced);

  // A failed admission settles nothing: the form still holds its number.
  Reset();
  const QString held = DrawNumber("ZYH000");
  patient.recordNo = "M0003";
  patient.cardNo = "C1003";
  admission.inpatientNo = held;
  admission.drawnInpatientNo = held;
  // An unknown department makes the admission fail after the number was drawn.
  admission.deptName = "无此科室";
  ASSERT_FALSE(Admit().ok);
  // No row for the held number may appear here after the failure, since another desk could then
  // draw a number that this form still shows. Only the explicit return below releases it.
  EXPECT_EQ(Count("select count(*) from XT_SEQHS0 where NAME00 = 'ZYH000' and VALUE0 = :v", {{":v", held}}), 0);
  GiveBackDrawnNumber(db(), "ZYH000", held);
  if (db().inTransaction()) db().commit();
  EXPECT_EQ(DrawNumber("ZYH000"), held);
}

// Runs the suite above; TEST_P bodies do nothing until they are instantiated.
HIS_INSTANTIATE_DB_TEST(AdmissionServiceTest);

// The procedures on the seeded hospital, called as the desk calls them.
class AdmissionProceduresTest : public testing::DbTest {
 protected:
  // Returns the executed call so that the test can read its message and the new stay id from it.
  // AS_COMMIT "N" leaves the transaction to the caller, which has to commit a success itself.
  StoredProc Admit(qint64 patient, const QString& zyh, const QString& bed = "W05") {
    StoredProc sp(db(), "SP_ZY_BRRYDJ");
    sp.set("AD_BRID00", patient).set("AS_MRN000", "").set("AS_ZYH000", zyh).set("AS_XM0000", "x")
        .set("AD_FBBH00", 1).set("AS_RYRQ00", "20261214").set("AS_RYSJ00", "10:00:00").set("AS_RYBQMC", "外科病区")
        .set("AS_RZKSMC", "外科").set("AS_RYCWH0", bed).set("AS_BRZT00", "1").set("AS_BRRYCS", "2")
        .set("AS_COMMIT", "N");
    sp.exec();
    return sp;
  }
};

TEST_P(AdmissionProceduresTest, AStayIsRefusedWhileThePatientIsInHospital) {
  struct Case {
    const char* name;
    qint64 patient;
    QString zyh, message;
  } cases[] = {
      {"in hospital", 90001, "0000000101", "该病人已在院,不能重复办理入院登记"},
      {"unknown patient", 999, "Z1", "病人信息不存在,不能办理入院登记!"},
      {"number of another patient", 90005, "0000000102", "住院号重复:您所输入的住院号已被其它病人所使用,请重新输入住院号！"},
      {"no number", 90005, " ", "住院号不能为空!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted again for each case, so a refusal that still wrote a stay is pinned to its own case.
    const qint64 stays = db().scalar("select count(*) from ZY_BRXXB0").toLongLong();
    StoredProc sp = Admit(c.patient, c.zyh);
    EXPECT_EQ(sp.userMessage(), c.message);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0").toLongLong(), stays);
  }
  // A discharged patient comes back under his own earlier number plus the stay count.
  StoredProc sp = Admit(90005, "0000000105" "02  ");
  ASSERT_TRUE(sp.succeeded()) << sp.userMessage().toStdString();
  db().commit();
  QSqlQuery q = db().select("select ZYH000, BRZT00, RYBQ00, RZKS00, BRRYCS, MRN000 from ZY_BRXXB0 where ZYID00 = :z",
                            {{":z", sp.get("AD_ZYID00")}});
  ASSERT_TRUE(q.next());
  // 0000000105 is the patient's earlier number and "02" stands for the second stay; the blanks
  // passed after it are not stored.
  EXPECT_EQ(q.value(0).toString(), "000000010502");
  EXPECT_EQ(q.value(1).toString(), "1");
  // 外科病区 resolves to ward 302 and 外科 to department 202.
  EXPECT_EQ(q.value(2).toInt(), 302);
  EXPECT_EQ(q.value(3).toInt(), 202);
  EXPECT_EQ(q.value(4).toInt(), 2);
  // The admission also sets the patient back to in hospital, the mark that would refuse another
  // one.
  EXPECT_EQ(db().scalar("select ZYZT00 from BM_BRXXB0 where BRID00 = 90005").toString(), "1");
}

// A bed of the ward's chart is taken with the stay that is admitted to it;
// a bed another stay holds refuses the admission, which then writes nothing.
TEST_P(AdmissionProceduresTest, TheAdmittedStayOccupiesItsBed) {
  db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values ('W05', 302, '0')");
  // W06 is held by stay 501, the current stay of another patient, while W05 is free.
  db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00, ZYID00) values ('W06', 302, '1', 501)");
  db().commit();
  const qint64 stays = db().scalar("select count(*) from ZY_BRXXB0").toLongLong();
  StoredProc refused = Admit(90005, "0000000105" "02", "W06");
  EXPECT_EQ(refused.userMessage(), "床位[W06]已被占用,请重新选择床位!");
  // The refused call ran without committing, so its transaction is ended here before counting; the
  // second attempt then starts afresh.
  db().rollback();
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0").toLongLong(), stays);
  StoredProc sp = Admit(90005, "0000000105" "02", "W05");
  ASSERT_TRUE(sp.succeeded()) << sp.userMessage().toStdString();
  db().commit();
  QSqlQuery q = db().select("select CWZT00, ZYID00 from BM_CWK000 where CH0000 = 'W05'");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "1");
  // The bed has to carry the id of exactly the stay that was returned, not merely be marked as
  // taken.
  EXPECT_EQ(q.value(1).toLongLong(), sp.get("AD_ZYID00").toLongLong());
  // A bed that is taken must not be listed in VW_ZY_CWK000.
  EXPECT_EQ(db().scalar("select count(*) from VW_ZY_CWK000 where CH0000 = 'W05'").toInt(), 0);
}

TEST_P(AdmissionProceduresTest, GuaranteeRefusalsWriteNothing) {
  struct Case {
    const char* name;
    QString kind, amount, endDate, message;
  } cases[] = {
      {"unknown kind", "3", "10", "20261231", "担保类别不正确!"},
      {"zero amount registers", "1", "0", "20261231", ""},
      {"negative amount", "2", "-5", "20261231", "担保金额不能为负数!"},
      {"no end date", "1", "10", "", "担保结束日期不正确!"},
      {"accepted", "2", "10.50", "20261231", ""},
  };
  // Employee 2 may stand guarantor and approve arrears.
  db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00) values (2, '1', 1000, 0)");
  // The same employee gets both rights, so the cases of kind "1" and "2" cannot fail for lack of
  // one.
  db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00) values (2, '2', 1000, 0)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read inside the loop because the accepted cases leave their rows in place for the following
    // ones.
    const qint64 before = db().scalar("select count(*) from ZY_BRDB00").toLongLong();
    StoredProc sp(db(), "SP_ZY_BRDB00_REG000");
    // No stay id is passed, only the patient; the last check of this test depends on that.
    sp.set("AD_YGBH00", 2).set("AD_JFLBID", 2).set("AD_BRID00", 90001).set("AD_DBJE00", c.amount)
        .set("AD_CZY000", 1).set("AS_CZYXM0", "op").set("AS_SSLB00", c.kind).set("AS_DBYY00", "r")
        .set("AS_DBJSRQ", c.endDate).set("AS_DBJSSJ", "23:59:59").set("AS_COMMIT", "N");
    sp.exec();
    EXPECT_EQ(sp.userMessage(), c.message);
    // An empty message means success and exactly one more row. A zero amount counts as success
    // here, although the admission itself writes no guarantee for a zero amount.
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRDB00").toLongLong(), before + (c.message.isEmpty() ? 1 : 0));
  }
  // The procedure has found the patient's current stay, 501, by itself.
  EXPECT_EQ(db().scalar("select ZYID00 from ZY_BRDB00 where BRID00 = 90001").toLongLong(), 501);
}

// Instantiated separately, because each fixture forms a suite of its own.
HIS_INSTANTIATE_DB_TEST(AdmissionProceduresTest);

}  // namespace
}  // namespace his::patients

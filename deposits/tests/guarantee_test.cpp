// Guarantees and allowed arrears on both engines: a registration names a
// guarantor or approver who holds a right of the kind with room for the
// amount and types his password; the dialog's checks run in order and a
// refusal writes nothing; a guarantee previews its notice; the rights window
// keeps the rights, never one's own, and never shows a password; records are
// cancelled and lapse at their end.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

#include "core/base/crypto.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/lookup_edit.h"
#include "correction_test_support.h"
#include "deposits/guarantee_list_form.h"
#include "deposits/guarantee_registration_form.h"
#include "deposits/guarantee_service.h"
#include "deposits/guarantor_rights_form.h"
#include "printing/rp_preview_form.h"
#include "testing/workstations.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// Tests the life of a guarantee or allowed arrears from the service calls up to the windows. The
// fixture seeds one holder of each kind of right, and a right's remainder is read from a view that
// subtracts the records in force. Registering lowers the remainder, while cancelling or lapsing
// raises it again, and several tests follow that figure step by step. Loading the list is also
// what makes overdue records lapse, so it writes as well as reads. The window tests call the
// handlers directly and feed prepared answers to the questions and modal dialogs that these open.
constexpr int kGuarantor = 9701;  // 李担保, badge B71, password "abc", may guarantee 500.00
constexpr int kApprover = 9702;   // 周审核, badge B72, no password, may allow arrears of 300.00

class GuaranteeTest : public CorrectionDbTest {
 protected:
  void SetUp() override {
    CorrectionDbTest::SetUp();
    if (IsSkipped()) return;
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, CZBZ00, PYSM00) values (9701, 'B71', '李担保', '1', 'LDB')");
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, CZBZ00, PYSM00) values (9702, 'B72', '周审核', '1', 'ZSH')");
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, CZBZ00, PYSM00) values (9703, 'B73', '吴新', '1', 'WX')");
    // The password is stored encoded, in the form in which a typed one is checked. The approver's
    // row below keeps an empty one, which means that none may be typed.
    db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00, DBKL00) values (9701, '1', 500, 0, :k)",
              {{":k", EncodePassword("abc")}});
    db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00, DBKL00) values (9702, '2', 300, 0, '')");
    db().exec("update ZY_BRXXB0 set LBBH00 = '2'");
    db().commit();
    // The limits are set on the loaded parameters, 30 days for guarantees and 7 for arrears, and
    // the refusal texts below quote these figures.
    Params().ParamXTDBQX = 30;
    Params().ParamXTQFQX = 7;
  }
  void TearDown() override {
    // The windows work on the test's connection and must go before the base class takes it down. A
    // window already deleted has left its pointer null, and deleting null does nothing.
    delete dialog.data();
    delete rights.data();
    CorrectionDbTest::TearDown();
  }
  // Registers through the service without a dialog. The connection is a parameter so that a second
  // workstation can use the same helper, and the end lies five days ahead, within both limits.
  ProcResult registerRecord(Database& on, int employee, const char* kind, qint64 cents, int stay = kStayCash) {
    GuaranteeRegistration r;
    r.employeeNo = employee;
    r.patientId = PatientOf(stay);
    r.amount = Money::fromCents(cents);
    r.operatorId = kCashier;
    r.operatorName = QStringLiteral("王收费");
    r.kind = QString::fromLatin1(kind);
    r.endDate = QDate::currentDate().addDays(5).toString("yyyyMMdd");
    r.endTime = QStringLiteral("12:00:00");
    return RegisterGuaranteeRecord(on, r);
  }
  // The remainder is read from the view, so it reflects the records in force at the moment of the
  // call.
  Money remainder(int employee, const char* kind) {
    return moneyAt("select SYJE00 from VW_ZY_DBQXB0 where YGBH00 = :y and BZ0000 = :k",
                   {{":y", employee}, {":k", QString::fromLatin1(kind)}});
  }
  int records() { return count("select count(*) from ZY_BRDB00"); }
  // Counts the log entries of one table. Comparing the figure before and after a call shows
  // whether a refusal left a trace.
  int logRows(const char* table) {
    return count("select count(*) from XT_XTCZRZ where CZTable = :t", {{":t", QString::fromLatin1(table)}});
  }
  TfrmZYSF_DanBao_ADD000* openDialog(const QString& mode) {
    dialog = new TfrmZYSF_DanBao_ADD000(db());
    // The dialog's clock stands at 10:00 of the current day. An end at 12:00 today is then still
    // ahead, whatever the real time of the run.
    dialog->SetClock([] { return QDateTime(QDate::currentDate(), QTime(10, 0)); });
    dialog->SetMode(mode);
    dialog->show();
    return dialog;
  }
  // The stay, the guarantor by badge, his password, the amount.
  void fill(const char* stayNo, const char* badge, const char* password, const char* amount) {
    dialog->edZYH000->setText(QString::fromUtf8(stayNo));
    // With no stay number the query is not run, so the dialog holds no patient and its first check
    // can fail.
    if (*stayNo) dialog->BtnQueryClick();
    // The person is entered by badge, such as B71, so EnterBh is set before the text. The lookup
    // and the exit handler are then called directly, because no real focus change takes place.
    dialog->edZWXM00->EnterBh = true;
    if (*badge) {
      dialog->edZWXM00->setText(QString::fromUtf8(badge));
      dialog->edZWXM00->LookupUnique(QString::fromUtf8(badge));
      dialog->edZWXM00Exit();
    }
    dialog->edDBKL00->setText(QString::fromUtf8(password));
    dialog->edDBJE00->setText(QString::fromUtf8(amount));
  }
  // These pointers turn null when their window is destroyed, which lets a test delete a window
  // itself without TearDown deleting it twice.
  QPointer<TfrmZYSF_DanBao_ADD000> dialog;
  QPointer<TfrmZYSF_DBQX00> rights;
};

TEST_P(GuaranteeTest, ARegistrationNeedsARightWithRoomForItsAmount) {
  struct Case {
    const char* what;
    int employee;
    const char* kind;
    qint64 cents;
    const char* refusal;  // nullptr: registered
  };
  // The cases build on each other, so their order matters. The right starts at 500.00, the zero
  // amount leaves it whole, and 400.00 brings it to 100.00. Then 100.01 is refused and 100.00 is
  // accepted, leaving nothing. Employee 0 passes with 999999.00 although it holds no right.
  const Case cases[] = {
      {"no right of the kind", kGuarantor, "2", 1000, "该员工没有欠费审核权限,不能作为欠费审核人!"},
      {"nobody's right", 9703, "1", 1000, "该员工没有担保权限,不能作为担保人!"},
      {"negative", kGuarantor, "1", -1, "担保金额不能为负数!"},
      {"0 registers", kGuarantor, "1", 0, nullptr},
      {"most of the right", kGuarantor, "1", 40000, nullptr},
      {"more than is left", kGuarantor, "1", 10001, "金额100.01超出该员工剩余的额度100.00,操作失败!"},
      {"exactly what is left", kGuarantor, "1", 10000, nullptr},
      {"the automatic guarantee needs no right", 0, "1", 99999900, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = records();
    const int logged = logRows("ZY_BRDB00");
    const ProcResult r = registerRecord(db(), c.employee, c.kind, c.cents);
    EXPECT_EQ(r.message, c.refusal ? QString::fromUtf8(c.refusal) : QString());
    EXPECT_EQ(records(), before + (c.refusal ? 0 : 1));
    // A registration writes one log entry together with its record, and a refusal writes neither.
    EXPECT_EQ(logRows("ZY_BRDB00"), logged + (c.refusal ? 0 : 1));
  }
  EXPECT_EQ(remainder(kGuarantor, "1"), Money());
  // A cancelled record gives its amount back to the right.
  const qint64 id = db().scalar("select max(DBID00) from ZY_BRDB00 where YGBH00 = 9701").toLongLong();
  const ProcResult cancelled = CancelGuaranteeRecord(
      db(), {id, 2, PatientOf(kStayCash), Money::fromCents(10000), "1", kCashier, QStringLiteral("王收费")});
  ASSERT_TRUE(cancelled.ok) << cancelled.message.toStdString();
  EXPECT_EQ(remainder(kGuarantor, "1"), Money::fromCents(10000));
  // Cancelling keeps the record, marks it N and stores the name of the operator who ended it.
  EXPECT_EQ(at("select SFYX00 || JSRXM0 from ZY_BRDB00 where DBID00 = :id", {{":id", id}}), "N王收费");
  // The same call a second time is refused, as the record is no longer in force.
  const ProcResult again = CancelGuaranteeRecord(
      db(), {id, 2, PatientOf(kStayCash), Money::fromCents(10000), "1", kCashier, QStringLiteral("王收费")});
  EXPECT_EQ(again.message, "您所选择的担保记录已失效！");
}

TEST_P(GuaranteeTest, TheLapseEndsRecordsWhoseEndHasPassed) {
  ASSERT_TRUE(registerRecord(db(), kApprover, "2", 5000).ok);
  ASSERT_TRUE(registerRecord(db(), kApprover, "2", 6000).ok);
  // The end of the 50.00 record is moved into the past, but its flag still says it is in force
  // until something makes it lapse.
  db().exec("update ZY_BRDB00 set DBJSRQ = '20200101' where DBJE00 = 50");
  db().commit();
  GuaranteeListSearch s;
  s.kind = "2";
  // Both records are asked for, so the count of two shows that a lapsed record is marked and not
  // removed.
  s.inForceOnly = false;
  // This load is what ends the overdue record, and no separate call is needed.
  const Rows rows = LoadGuaranteeRecords(db(), s);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(at("select SFYX00 from ZY_BRDB00 where DBJE00 = 50"), "N");
  EXPECT_EQ(at("select SFYX00 from ZY_BRDB00 where DBJE00 = 60"), "Y");
  // The lapsed 50.00 no longer counts against the right: 300.00 less 60.00 leaves 240.00.
  EXPECT_EQ(remainder(kApprover, "2"), Money::fromCents(24000));
}

TEST_P(GuaranteeTest, TheDialogChecksInOrderAndARefusalWritesNothing) {
  struct Case {
    const char* what;
    const char* mode;
    const char* stayNo;
    const char* badge;
    const char* password;
    const char* amount;
    int endDays;  // from today, at 12:00
    const char* text;
  };
  // Each case passes the checks before the one it names. An approver's badge in the guarantee mode
  // finds nobody and so gives the same text as a blank name. The limits fail one day past the
  // bound, at 31 and 8 days. The last case passes the dialog's own checks on day 30 and is refused
  // by the registration, as 500.01 exceeds 500.00.
  const Case cases[] = {
      {"no stay", "担保", "", "B71", "abc", "10", 1, "请先输入病人信息！"},
      {"no guarantor", "担保", "T19001", "", "", "10", 1, "请先输入姓    名信息！"},
      {"wrong password", "担保", "T19001", "B71", "abd", "10", 1, "口令不正确！"},
      {"a password where none is kept", "欠费", "T19001", "B72", "x", "10", 1, "口令不正确！"},
      {"an approver is no guarantor", "担保", "T19001", "B72", "", "10", 1, "请先输入姓    名信息！"},
      {"no amount", "担保", "T19001", "B71", "abc", "", 1, "请输入金额!"},
      {"letters in the amount", "担保", "T19001", "B71", "abc", "1o", 1, "请输入正确的担保金额!"},
      {"minus one cent", "担保", "T19001", "B71", "abc", "-0.01", 1, "金额不能为负的,请重新输入金额!"},
      {"ended yesterday", "担保", "T19001", "B71", "abc", "10", -1,
       "请重新输入截止时间,系统要求截止时间不能小于当前时间!"},
      {"past the guarantee's limit", "担保", "T19001", "B71", "abc", "10", 31,
       "请重新输入担保截止时间,系统所设定的担保的最长期限为 30 天!"},
      {"past the arrears' limit", "欠费", "T19001", "B72", "", "10", 8,
       "请重新输入欠费截止时间,系统所设定的欠费的最长期限为 7 天!"},
      {"more than the right holds", "担保", "T19001", "B71", "abc", "500.01", 30,
       "金额500.01超出该员工剩余的额度500.00,操作失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    openDialog(QString::fromUtf8(c.mode));
    fill(c.stayNo, c.badge, c.password, c.amount);
    dialog->edEndDate->setDate(QDate::currentDate().addDays(c.endDays));
    dialog->edEndTime->setTime(QTime(12, 0));
    dialog->BitBtn1Click();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
    // A refused dialog stays open so that the entry can be corrected.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(records(), 0);
    // The next case puts a new dialog into the same pointer, so this one has to be deleted while
    // it can still be reached.
    delete dialog.data();
  }
}

TEST_P(GuaranteeTest, AGuaranteeIsRegisteredAndItsNoticePreviewed) {
  // This answer is for the question about printing the notice, and the preview checked below
  // depends on it.
  messages.yesNoAnswers = {true};
  openDialog("担保");
  EXPECT_EQ(dialog->windowTitle(), "添加新的病人担保信息");
  // The smallest accepted amount is used, and the end below is the last allowed day at its last
  // second, so two limits are tested from their permitted side.
  fill("T19001", "B71", "abc", "0");
  EXPECT_EQ(dialog->edXM0000->text(), "张一");
  EXPECT_EQ(dialog->edXKH000->text(), "B71");
  dialog->edEndDate->setDate(QDate::currentDate().addDays(30));
  dialog->edEndTime->setTime(QTime(23, 59, 59));
  dialog->BitBtn1Click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(messages.sawText("恭喜！担保操作成功，是否要打印担保责任通知单吗?"));
  // The end time is stored to the second as entered, not cut back to the hour or minute.
  EXPECT_EQ(at("select SSLB00 || '/' || YGBH00 || '/' || SFYX00 || '/' || DBJSSJ from ZY_BRDB00"), "1/9701/Y/23:59:59");
  // The cast gives null when the dialog holds no preview of this type, and the assertion then
  // stops the test before the pages are read.
  auto* preview = qobject_cast<printing::TFormRpPreview*>(dialog->noticePreview());
  ASSERT_NE(preview, nullptr);
  const QStringList texts = preview->Pages().pages.at(0).texts();
  // The notice carries its text twice on the first page, so each phrase is expected two times.
  EXPECT_EQ(texts.count("李担保同志："), 2);
  EXPECT_EQ(texts.count("姓名为张一住院号为T19001的病人"), 2);
  EXPECT_EQ(texts.count("担保了0元！"), 2);
  EXPECT_TRUE(texts.join('|').contains("测试五病区A12床")) << texts.join('|').toStdString();
  delete preview;

  // An allowed arrears asks nothing about a notice.
  messages.clear();
  openDialog("欠费");
  // The amount takes the approver's whole right of 300.00, and the remainder checked at the end is
  // zero.
  fill("T19001", "B72", "", "300");
  dialog->edEndDate->setDate(QDate::currentDate().addDays(7));
  dialog->BitBtn1Click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(messages.texts().isEmpty());
  EXPECT_EQ(remainder(kApprover, "2"), Money());
}

TEST_P(GuaranteeTest, TheRightsWindowKeepsRightsButNeverOnesOwnOrAPassword) {
  rights = new TfrmZYSF_DBQX00;
  rights->setDatabase(&db());
  rights->SetMode("担保");
  rights->show();
  // The approver's right is of the other kind and does not appear here, so one row is expected of
  // the two that were seeded.
  ASSERT_EQ(rights->rows().size(), 1);
  EXPECT_EQ(rights->edXM0000->text(), "李担保");
  EXPECT_TRUE(rights->edDBMM00->text().isEmpty());
  // The password must be missing from the loaded rows too, since a blank field alone would not
  // show that it was never read.
  EXPECT_FALSE(rights->rows().first().contains("DBKL00"));
  // A new right for 吴新, with a password.
  rights->btnAddClick();
  EXPECT_EQ(rights->editState(), "1");
  // The new employee is found by badge, and the exit handler is called by hand to take over the
  // person found.
  rights->edXKH000->EnterBh = true;
  rights->edXKH000->setText("B73");
  rights->edXKH000->LookupUnique("B73");
  rights->edXKH000Exit();
  rights->edDBJE00->setText("");  // a blank amount saves 0
  rights->edDBMM00->setText("xyz");
  rights->btnSaveClick();
  ASSERT_EQ(rights->rows().size(), 2);
  EXPECT_EQ(rights->edXM0000->text(), "吴新");
  EXPECT_EQ(at("select DBJE00 from ZY_DBQXB0 where YGBH00 = 9703").toDouble(), 0.0);
  EXPECT_TRUE(GuarantorPasswordMatches(db(), 9703, "1", "xyz"));
  // A change with the password left blank keeps it.
  rights->edDBJE00->setText("800");
  rights->btnSaveClick();
  EXPECT_EQ(moneyAt("select DBJE00 from ZY_DBQXB0 where YGBH00 = 9703"), Money::fromCents(80000));
  EXPECT_TRUE(GuarantorPasswordMatches(db(), 9703, "1", "xyz"));
  // Two entries are expected, one for the new right and one for the change of its amount.
  EXPECT_EQ(logRows("ZY_DBQXB0"), 2);

  struct Refusal {
    const char* what;
    RightEdit edit;
    const char* text;
  };
  // The values of an edit are the employee, the amount, the password, the action, the kind and the
  // operator. Actions 1, 2 and 3 add, change and delete. In the first case employee and operator
  // are the same person, and the others use operator 1 to get past that check.
  const Refusal refusals[] = {
      {"one's own right", {kCashier, Money::fromCents(100), {}, "1", "1", kCashier}, "不能修改自己的担保权限!"},
      {"a right that exists again", {kGuarantor, Money::fromCents(100), {}, "1", "1", 1}, "该员工已经有担保权限,请直接修改!"},
      {"a change of no right", {kApprover, Money::fromCents(100), {}, "2", "1", 1}, "该员工没有担保权限!"},
      {"a delete of no right", {kApprover, Money::fromCents(100), {}, "3", "1", 1}, "该员工没有担保权限!"},
      {"an unknown employee", {424242, Money::fromCents(100), {}, "1", "1", 1}, "系统中没有该员工的信息!"},
  };
  // Operator 1 is added to the employee table before the refusals below use that number.
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, CZBZ00) values (1, 'B01', '管理员', '1')");
  db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00) values (1001, '1', 100)");
  db().commit();
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // The log count is taken anew for each case, because a refused edit must leave no entry
    // behind.
    const int logged = logRows("ZY_DBQXB0");
    EXPECT_EQ(SaveGuarantorRight(db(), r.edit).message, QString::fromUtf8(r.text));
    EXPECT_EQ(logRows("ZY_DBQXB0"), logged);
  }
  // Deleting the current row.
  rights->LoadRights();
  for (int r = 0; r < rights->rows().size(); ++r)
    if (rights->rows()[r].value("YGBH00").toInt() == kGuarantor) rights->DBGrid1->setCurrentCell(r, 0);
  // Deletion works on the grid's current row, which the loop has just set by employee number
  // instead of assuming a position.
  rights->btnDelClick();
  EXPECT_EQ(count("select count(*) from ZY_DBQXB0 where YGBH00 = 9701"), 0);
}

// Two workstations register on the right's last 100.00 at once: the right's
// row lock makes the second wait and then find nothing left.
TEST_P(GuaranteeTest, TwoRegistrationsOnARightsLastAmountOnlyOneLands) {
  // The test watches one session wait on another's row lock, so other engines skip it before any
  // record is written.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  ASSERT_TRUE(registerRecord(db(), kGuarantor, "1", 40000).ok);
  // The procedure is called directly with as_commit set to N, which keeps the transaction open.
  // The lock on the right is then held until the commit further down.
  StoredProc first(db(), "SP_ZY_BRDB00_REG000");
  first.set("ad_YGBH00", kGuarantor).set("ad_JFLBID", 2).set("ad_BRID00", PatientOf(kStayCash))
      .set("ad_DBJE00", Money::fromCents(10000).toVariant()).set("ad_CZY000", kCashier).set("as_CZYXM0", "王收费")
      .set("as_SSLB00", "1").set("as_DBYY00", "").set("as_DBJSRQ", "20991231").set("as_DBJSSJ", "12:00:00")
      .set("as_commit", "N");
  first.exec();
  ASSERT_TRUE(first.succeeded()) << first.userMessage().toStdString();
  // The flag is written by the thread and read here while it runs, so it has to be atomic. The
  // result itself is read after the join and needs no such protection.
  std::atomic<bool> finished{false};
  ProcResult second;
  // The session id is taken before the thread starts, so the connection is not used by both
  // threads, and it names the session whose lock is waited on.
  const QString myPid = db().sessionId();
  std::thread t([&] {
    // The second registration runs on a connection of its own, as a lock held by one session does
    // not stop that same session.
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      second = registerRecord(conn, kGuarantor, "1", 10000, kStayFrozen);
    });
    finished = true;
  });
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  // The second call must still be waiting, not refused early, because the first amount has not
  // been committed yet.
  EXPECT_FALSE(finished.load());
  // The commit has to come before the join. In the other order this thread would wait for the
  // second one while still holding the lock it needs.
  db().commit();
  t.join();
  EXPECT_FALSE(second.ok);
  // After the wait the second call sees the committed amount: 500.00 less 400.00 less 100.00
  // leaves 0.00.
  EXPECT_EQ(second.message, "金额100.00超出该员工剩余的额度0.00,操作失败!");
  EXPECT_EQ(records(), 2);
  EXPECT_EQ(remainder(kGuarantor, "1"), Money());
}

// The lists: records in force only while 在用的 is ticked, the others red;
// a guarantee cancelled through its dialog, an allowed arrears after the
// question; a record no longer in force is refused.
TEST_P(GuaranteeTest, TheListsShowCancelAndRefuseWhatIsNoLongerInForce) {
  // The three amounts differ, so the statements below can pick out each record by its amount
  // alone.
  ASSERT_TRUE(registerRecord(db(), kGuarantor, "1", 10000).ok);
  ASSERT_TRUE(registerRecord(db(), kGuarantor, "1", 20000, kStayFrozen).ok);
  ASSERT_TRUE(registerRecord(db(), kGuarantor, "1", 5000, kStayCard).ok);
  // One ended yesterday (not lapsed yet), one was cancelled.
  db().exec("update ZY_BRDB00 set DBJSRQ = :d where DBJE00 = 200",
            {{":d", QDate::currentDate().addDays(-1).toString("yyyyMMdd")}});
  db().exec("update ZY_BRDB00 set SFYX00 = 'N', JSRXM0 = '李收费' where DBJE00 = 50");
  db().commit();
  QPointer<TfrmZYSF_DanBaoCir> list = new TfrmZYSF_DanBaoCir;
  list->setDatabase(&db());
  list->show();
  list->LoadRecords();
  ASSERT_EQ(list->rows().size(), 1);
  EXPECT_EQ(list->rows().first().value("XM0000").toString().trimmed(), "张一");
  EXPECT_EQ(at("select SFYX00 from ZY_BRDB00 where DBJE00 = 200"), "N");  // lapsed by the load
  // The click unticks the box and reloads the list by itself, so all three records appear without
  // another call to LoadRecords.
  list->ckYX->click();
  ASSERT_EQ(list->rows().size(), 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(list->grid->item(r, 0)->foreground().color(),
              list->rows()[r].value("SFYX00").toString() == "Y" ? QColor(Qt::black) : QColor(Qt::red));
  // A record no longer in force cannot be cancelled.
  for (int r = 0; r < 3; ++r)
    if (list->rows()[r].value("SFYX00").toString() != "Y") list->grid->selectRow(r);
  // Earlier messages are cleared so that the refusal found below can only come from this attempt.
  messages.clear();
  // No dialog is expected, so no answer is prepared. The empty list of titles then shows that the
  // refusal came before the cancel dialog opened.
  answerDialogs({});
  list->BtnDeleteClick();
  dialogs.stop();
  EXPECT_TRUE(dialogs.titles.isEmpty());
  EXPECT_TRUE(messages.sawText("您所选择的担保记录已失效！"));
  // The one in force, through the cancel dialog.
  for (int r = 0; r < 3; ++r)
    if (list->rows()[r].value("SFYX00").toString() == "Y") list->grid->selectRow(r);
  QString shownAmount;
  // The handler runs while the deletion is held up in the modal dialog. The fields are copied
  // before the save button is pressed, because the dialog may be gone afterwards.
  answerDialogs({[&shownAmount](QDialog* d) {
    auto* c = static_cast<TfrmZYSF_DanBao_Cancel*>(d);
    shownAmount = c->edDBJE00->text() + "/" + c->edYGXM00->text();
    c->BtnSave->click();
  }});
  list->BtnDeleteClick();
  dialogs.stop();
  EXPECT_EQ(shownAmount, "100.00/李担保");
  // The record carries the name of the cashier who cancelled it, not that of the guarantor.
  EXPECT_EQ(at("select SFYX00 || JSRXM0 from ZY_BRDB00 where DBJE00 = 100"), "N王收费");
  EXPECT_EQ(count("select count(*) from ZY_BRDB00 where SFYX00 = 'Y'"), 0);
  // By ward and bed: the prefix of the ward goes before the bed typed.
  list->edRZBQMC->setCurrentIndex(list->edRZBQMC->findText("测试五病区"));
  // The ward's beds start with A, so 12 is searched as A12. The box is still unticked, so a record
  // no longer in force can be found as well.
  list->EdtCH->setText("12");
  list->LoadRecords();
  ASSERT_EQ(list->rows().size(), 1);
  EXPECT_EQ(list->rows().first().value("RYCWH0").toString().trimmed(), "A12");
  list->EdtCH->setText("99");
  messages.clear();
  list->LoadRecords();
  EXPECT_TRUE(messages.sawText("系统没有找到住院病人设置的担保信息！"));
  // With no rows there is nothing to cancel, and the button is switched off along with the
  // message.
  EXPECT_FALSE(list->BtnDelete->isEnabled());
  delete list.data();
}

TEST_P(GuaranteeTest, TheArrearsListCancelsAfterTheQuestionAndFiltersItsRows) {
  ASSERT_TRUE(registerRecord(db(), kApprover, "2", 10000).ok);
  ASSERT_TRUE(registerRecord(db(), kApprover, "2", 20000, kStayFrozen).ok);
  QPointer<TfrmZYSF_QianFeiGL> list = new TfrmZYSF_QianFeiGL;
  list->setDatabase(&db());
  list->show();
  // The filter button is hidden while the list is limited to records in force, and it appears once
  // the box is unticked.
  EXPECT_FALSE(list->BtnFilter->isVisible());
  list->LoadRecords();
  ASSERT_EQ(list->rows().size(), 2);
  list->grid->selectRow(0);
  // The answer no must leave both records in force. The same row stays selected, so the second
  // attempt needs no new selection.
  messages.yesNoAnswers = {false};
  list->BtnDeleteClick();
  EXPECT_TRUE(messages.sawText("确定取消该病人的欠费的金额设置吗?"));
  EXPECT_EQ(count("select count(*) from ZY_BRDB00 where SFYX00 = 'Y'"), 2);
  messages.yesNoAnswers = {true};
  list->BtnDeleteClick();
  EXPECT_EQ(count("select count(*) from ZY_BRDB00 where SFYX00 = 'Y'"), 1);
  EXPECT_EQ(list->rows().size(), 1);
  // The cancelled record was the one of 100.00, and the remaining 200.00 leaves 100.00 of the
  // 300.00.
  EXPECT_EQ(remainder(kApprover, "2"), Money::fromCents(10000));
  // Unticked: every record, and the filter button narrows them by name.
  list->ckYX->click();
  EXPECT_TRUE(list->BtnFilter->isVisible());
  ASSERT_EQ(list->rows().size(), 2);
  const int nameColumn = 4;
  // The filter dialog is confirmed below without typing, so it takes its value from the current
  // cell. The cell is therefore placed in the name column of the wanted patient.
  for (int r = 0; r < 2; ++r)
    if (list->rows()[r].value("XM0000").toString().trimmed() == "王三") list->grid->setCurrentCell(r, nameColumn);
  // The answer is prepared before the click, because the filter dialog blocks the test until it is
  // closed.
  answerDialogs({[](QDialog* d) { static_cast<TFrmLookFor_GridEh*>(d)->btnOK->click(); }});
  list->BtnFilter->click();
  dialogs.stop();
  // The rows that do not match are hidden and not removed, so the visible ones are counted.
  EXPECT_EQ(VisibleRows(list->grid).size(), 1);
  // Loading again drops the filter and both rows become visible.
  list->LoadRecords();
  EXPECT_EQ(VisibleRows(list->grid).size(), 2);
  delete list.data();
}

HIS_INSTANTIATE_DB_TEST(GuaranteeTest);

}  // namespace
}  // namespace his::deposits

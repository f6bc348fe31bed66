// The insurance item approvals: the register's checks, states, list switches
// and void; the editor's drafts, checks, overlap test and void; two desks
// approving one stay's item at once; and the register reached from the main
// window's menu on the demo: 赵军 chosen by card and by name, an item
// approval added, saved, voided and printed to PDF.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/base/ini_file.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/app_control.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "insurance/approval_editor_form.h"
#include "insurance/approval_patient_picker_form.h"
#include "insurance/approval_register_form.h"
#include "insurance/yb_approval_service.h"
#include "printing/print_grid_form.h"
#include "schema/schema.h"
#include "insurance/tests/office_desk_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::insurance {
namespace {

// Pins the approval rules from the inside out: the row and draft checks as plain functions, then
// the service calls that list, save and store rows of YK_YBMLSP, then the two forms driven by
// clicks and keys. The plain checks measure against this fixed moment, while the database tests
// ask the server for the day, because saves and voids are stamped by its clock. Most of the
// database tests work on one patient, read from the seeded data, and judge a call by counting the
// rows it left behind.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 30, 0));

// The mark tells how a row got into the list: 0 as read, 2 new, 3 changed. The default period
// surrounds kNow, so a row is valid unless a case says otherwise. List rows carry days with
// points, 2026.03.01, where the table holds 20260301.
ApprovalRow Row(const QString& item, int mark, const QString& from = "2026.03.01", const QString& to = "2026.03.20",
                const QString& voided = kLiveApproval) {
  ApprovalRow r;
  r.SFXMID = item;
  r.XGBZ00 = mark;
  r.KSSYRQ = from;
  // With the end time below the period covers whole days, from the first second of the start day
  // to the last of the end day.
  r.KSSYSJ = "00:00:00";
  r.JSSYRQ = to;
  r.JSSYSJ = "23:59:59";
  r.ZFRQ00 = voided;
  return r;
}

// Each case hands over a whole list, since a duplicate can only be seen against the other rows; an
// empty refusal means the list may be saved.
TEST(ApprovalRowChecks, TheRegistersChecksInTheirOrder) {
  // Takes the row by value and returns the changed copy; the member pointer lets one helper set
  // any text field.
  auto with = [](ApprovalRow r, QString ApprovalRow::*field, const QString& v) {
    r.*field = v;
    return r;
  };
  struct Case {
    const char* what;
    std::vector<ApprovalRow> rows;
    QString refusal;
  } cases[] = {
      {"a new item", {Row("5", 2)}, ""},
      {"an item valid in the list", {Row("5", 0), Row("5", 2)}, "请输入收费项目重复!"},
      {"the valid row after the new one", {Row("5", 2), Row("5", 0)}, ""},
      {"an item voided", {Row("5", 0, "2026.03.01", "2026.03.20", "20260305"), Row("5", 2)}, ""},
      {"an item expired on a day before", {Row("5", 0, "2026.03.01", "2026.03.09"), Row("5", 2)}, ""},
      {"an item expired an hour ago", {with(Row("5", 0, "2026.03.01", "2026.03.10"), &ApprovalRow::JSSYSJ, "09:30:00"),
                                       Row("5", 2)}, ""},
      {"an item valid until the end of today", {Row("5", 0, "2026.03.01", "2026.03.10"), Row("5", 2)},
       "请输入收费项目重复!"},
      {"twice new", {Row("5", 2), Row("5", 2)}, "请输入收费项目重复!"},
      {"a changed row and a new one", {Row("5", 3), Row("5", 2)}, "请输入收费项目重复!"},
      {"no item", {Row("", 2)}, "请输入收费项目!"},
      {"item 0", {Row("0", 3)}, "请输入收费项目!"},
      {"a start day that is none", {Row("5", 2, "2026.13.01")}, "[起日期]输入不正确!"},
      {"a start time cut short", {with(Row("5", 2), &ApprovalRow::KSSYSJ, " 8:00:0")}, "[起时间]输入不正确!"},
      {"no end time", {with(Row("5", 2), &ApprovalRow::JSSYSJ, "  :  :  ")}, "[止时间]输入不正确!"},
      {"an end day that is none", {Row("5", 2, "2026.03.01", "2026.02.30")}, "[止日期]输入不正确!"},
      {"start after end", {Row("5", 2, "2026.03.21", "2026.03.20")}, "[起日期]不能大于[止日期]!"},
      {"the first row's fault first", {Row("", 2), Row("6", 2, "2026.13.01")}, "请输入收费项目!"},
      {"a bad row as read is not checked", {Row("", 0), Row("6", 2)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Validity is judged to the second at 10:30. An item ending today at 09:30:00 no longer blocks
    // a new row, one ending today at 23:59:59 does. Order counts as well: a row as read followed
    // by the same item new is refused, the reverse passes.
    EXPECT_EQ(CheckApprovalRows(c.rows, kNow), c.refusal);
  }
}

TEST(ApprovalRowChecks, AnExpiredOrVoidedRowIsNotVoided) {
  EXPECT_EQ(VoidRefusal(Row("5", 0), kNow), "");
  EXPECT_EQ(VoidRefusal(Row("5", 0, "2026.03.01", "2026.03.09"), kNow), "记录已过期不能作废！");
  ApprovalRow minuteAgo = Row("5", 0, "2026.03.01", "2026.03.10");
  // One minute before kNow on the same day, which shows that the time is compared and not only the
  // day.
  minuteAgo.JSSYSJ = "10:29:00";
  EXPECT_EQ(VoidRefusal(minuteAgo, kNow), "记录已过期不能作废！");
  // The period still runs here, so the refusal can only come from the void day.
  EXPECT_EQ(VoidRefusal(Row("5", 0, "2026.03.01", "2026.03.20", "20260305"), kNow), "记录已作废不能再次作废!");
  // Expired and voided: the expiry is said.
  EXPECT_EQ(VoidRefusal(Row("5", 0, "2026.03.01", "2026.03.02", "20260305"), kNow), "记录已过期不能作废！");
}

TEST(ApprovalRowChecks, TheEditorsChecksInTheirOrder) {
  ApprovalDraft ok;
  // Position 2 is the name, which the check looks at; the last position is the unit.
  ok.entry = {"19", "SF019", "阑尾切除术", "", "", "", "1", "次"};
  // Drafts hold their days without points, as the table does and unlike the register's rows.
  ok.startDate = "20260301";
  ok.startTime = "00:00:00";
  ok.endDate = "20260310";
  ok.endTime = "23:59:59";
  // Copies the passing draft and alters the copy, so each case differs from it only in what it
  // names.
  auto with = [&ok](std::function<void(ApprovalDraft&)> change) {
    ApprovalDraft d = ok;
    change(d);
    return d;
  };
  struct Case {
    const char* what;
    ApprovalDraft draft;
    QString refusal;
  } cases[] = {
      {"passes", ok, ""},
      {"end day before start", with([](ApprovalDraft& d) { d.endDate = "20260228"; }), "截止日期应比开始日期大!"},
      {"same day, end not after start",
       with([](ApprovalDraft& d) { d.endDate = "20260301"; d.endTime = "00:00:00"; }), "截止日期应比开始日期大!"},
      {"ended before now", with([](ApprovalDraft& d) { d.endTime = "10:30:00"; }), "截止日期应应在当前日期后!"},
      {"ends tomorrow at midnight", with([](ApprovalDraft& d) { d.endDate = "20260311"; d.endTime = "00:00:00"; }), ""},
      {"no entry", with([](ApprovalDraft& d) { d.entry.clear(); }), "请先输入药品"},
      {"an entry without a name", with([](ApprovalDraft& d) { d.entry[2] = " "; }), "请先输入药品"},
      {"a quantity no number", with([](ApprovalDraft& d) { d.quantity = "1x"; }), "请输入有效数字!"},
      {"an amount no number", with([](ApprovalDraft& d) { d.amount = "1.2.3"; }), "请输入有效数字!"},
      {"end before start and no entry: the period first",
       with([](ApprovalDraft& d) { d.endDate = "20260228"; d.entry.clear(); }), "截止日期应比开始日期大!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both period limits are strict. An end equal to the start is refused, and so is an end at
    // 10:30:00 today, the very moment of kNow; midnight of the next day passes.
    EXPECT_EQ(CheckApprovalDraft(c.draft, kNow), c.refusal);
  }
}

// Gives each database case seeded stays, a signed-in operator and one patient, and restores the
// process-wide session and parameters afterwards.
class ApprovalTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The seeds below need a working database, so a skipped or failed base set-up ends here.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    schema::seedSettlementStays(db());
    schema::seedPrescriptionDemo(db());
    // Operator 1001 and department 101 are what stored rows and voids are checked for later; the
    // tests save as 1002 and 102 where a change of stamp has to show.
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    Session().DeptName = QStringLiteral("住院收费处");
    // Can only follow the seeds, as the patient is read back from them. The same person and stay,
    // 90007 and 507, are written out as literals in Stored.
    zhao = ApprovalPatientOf(ExactApprovalPatients(db(), "赵军", "").row(0));
  }
  void TearDown() override {
    Session() = saved_;
    Params() = savedParams_;
    DbTest::TearDown();
  }
  // A stored approval of 赵军's stay.
  qint64 Stored(const QString& item, const QString& drug, const QString& from, const QString& fromTime,
                const QString& to, const QString& toTime, const QString& voided = kLiveApproval,
                const QString& cls = "0", const QString& flag = "1", const QString& approved = "20260302") {
    // Numbers come from the sequence, so approvals stored later are expected to list later.
    const qint64 no = db().nextVal("SQ_YK_YK_YBMLSP_LSH000");
    // Callers give either an item or a drug and pass 0 for the other. Quantity 1 and amount 10 are
    // fixed, and the tests that load such a row expect exactly these.
    db().exec("insert into YK_YBMLSP (LSH000, BRID00, BRXM00, ZYID00, ZYH000, MZZYBZ, KSSYRQ, KSSYSJ, JSSYRQ, JSSYSJ, "
              "SPBM00, SPR000, SPJG00, SPRQ00, SPSJ00, SPLB00, SFXMID, YPNM00, SPSL00, SPJE00, ZFRQ00) "
              "values (:n, 90007, '赵军', 507, '0000000107', :f, :a, :at, :b, :bt, 101, 1001, '1', :sp, '09:00:00', :c, "
              ":x, :y, 1, 10, :z)",
              {{":n", no}, {":f", flag}, {":a", from}, {":at", fromTime}, {":b", to}, {":bt", toTime}, {":sp", approved},
               {":c", cls}, {":x", item.toLongLong()}, {":y", drug.toLongLong()}, {":z", voided}});
    // Committed at once, so that a rollback in the call under test cannot take the prepared row
    // with it.
    db().commit();
    return no;
  }
  // The condition is pasted into the statement as it is; values that vary go through the binds.
  int Count(const QString& where, const Binds& b = {}) {
    return db().scalar("select count(*) from YK_YBMLSP where " + where, b).toInt();
  }
  // Taken from the server and not from the workstation, whose clock may already show another day
  // around midnight.
  QString Today() { return db().serverNow().toString("yyyyMMdd"); }
  QString Tomorrow() { return db().serverNow().date().addDays(1).toString("yyyyMMdd"); }

  Tbrxx zhao;
  const SessionState saved_ = Session();
  const SystemParamValues savedParams_ = Params();
};

// Refresh lists the approval days asked, with or without the expired and
// the voided approvals, by the server's clock.
TEST_P(ApprovalTest, RefreshsBoxesShowTheExpiredAndTheVoided) {
  // Together with the end time 23:59:59 this lets the approval run out with the last second of the
  // day before.
  const QString yesterday = db().serverNow().date().addDays(-1).toString("yyyyMMdd");
  const qint64 live = Stored("19", "0", "20260301", "00:00:00", "20991231", "23:59:59");
  const qint64 expired = Stored("10", "0", "20260301", "00:00:00", yesterday, "23:59:59");
  const qint64 voided = Stored("1", "0", "20260301", "00:00:00", "20991231", "23:59:59", "20260303");
  // Approved on 20260101, before the first query's start day of 1 March, so none of the four cases
  // may list it although its period is valid.
  const qint64 early = Stored("6", "0", "20260301", "00:00:00", "20991231", "23:59:59", kLiveApproval, "0", "1", "20260101");
  struct Case {
    bool expired, voided;
    QList<qint64> listed;
  } cases[] = {
      {true, false, {live, expired}},
      {true, true, {live, expired, voided}},
      {false, false, {live}},
      {false, true, {live, voided}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.expired) + std::to_string(c.voided));
    ApprovalListQuery q;
    q.from = QDate(2026, 3, 1);
    q.to = db().serverNow().date();
    q.withExpired = c.expired;
    q.withVoided = c.voided;
    q.inpatientNo = "0000000107";
    QList<qint64> listed;
    for (const ApprovalRow& r : QueryApprovals(db(), q)) listed << r.LSH000.toLongLong();
    // The comparison covers the order too: the rows come in the order they were stored.
    EXPECT_EQ(listed, c.listed);
  }
  ApprovalListQuery q;
  q.from = QDate(2026, 1, 1);
  q.to = db().serverNow().date();
  // The two switches are left at their defaults. Three of the four stored rows come back, so
  // expired approvals are listed by default and voided ones are not.
  q.name = "赵军";
  const std::vector<ApprovalRow> rows = QueryApprovals(db(), q);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].LSH000.toLongLong(), live);
  EXPECT_EQ(rows[0].XMMC00, "阑尾切除术");
  EXPECT_EQ(rows[0].KSSYRQ, "2026.03.01");
  EXPECT_EQ(rows[0].JSSYRQ, "2099.12.31");
  EXPECT_EQ(rows[0].SPRXM0, "王收费");
  EXPECT_EQ(rows[0].BMMC00, "住院收费处");
  EXPECT_EQ(rows[0].SPJE00, "10.00");
  // The age grows with the server's date, so only its unit is compared.
  EXPECT_TRUE(rows[0].BRNL00.endsWith("岁"));
  EXPECT_EQ(rows[2].LSH000.toLongLong(), early);
}

// The register's save: one transaction stamped by the server, refused under
// the lock when the stay holds the item valid already.
TEST_P(ApprovalTest, TheRegistersSaveInsertsAndUpdatesInOneTransaction) {
  const qint64 existing = Stored("10", "0", "20260301", "00:00:00", "20991231", "23:59:59");
  // Mark 3 with the number of a stored row asks for an update; the row added below has mark 2 and
  // no number and asks for an insert.
  ApprovalRow changed = Row("10", 3, "2026.03.02", "2099.12.31");
  changed.LSH000 = QString::number(existing);
  changed.ZYID00 = "507";
  changed.SPSL00 = "2";
  changed.SPJE00 = "25.5";
  changed.BZ0000 = QStringLiteral("改");
  ApprovalRow added = Row("17", 2, "2026.03.01", "2099.12.31");
  added.BRID00 = "90007";
  added.ZYID00 = "507";
  added.BRXM00 = "赵军";
  added.ZYH000 = "0000000107";
  // Saved under another department and operator than the row was stored with, so the counts below
  // show that an update renews approver, department and approval day.
  ApprovalSaveOutcome out = SaveApprovalRows(db(), {changed, added}, 102, 1002);
  ASSERT_TRUE(out.ok()) << out.error.toStdString() << out.refusal.toStdString();
  EXPECT_EQ(out.written, 2);
  // A transaction left open would keep the stay locked for other desks.
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Count("LSH000 = :n and KSSYRQ = '20260302' and SPR000 = 1002 and SPBM00 = 102 and SPRQ00 = :d and BZ0000 = '改'",
                  {{":n", existing}, {":d", Today()}}),
            1);
  EXPECT_EQ(db().scalar("select SPJE00 from YK_YBMLSP where LSH000 = :n", {{":n", existing}}).toString().toDouble(), 25.5);
  // The added row set neither flag, class nor void day; the save has to supply '1', '0' and the
  // mark of a live approval.
  EXPECT_EQ(Count("SFXMID = 17 and JSSYRQ = '20991231' and MZZYBZ = '1' and SPLB00 = '0' and ZFRQ00 = '20991231' "
                  "and SPRQ00 = :d",
                  {{":d", Today()}}),
            1);
  // Another desk approved the item meanwhile: the stay holds it twice now,
  // and nothing of this save stays.
  Stored("6", "0", "20260301", "00:00:00", "20991231", "23:59:59");
  ApprovalRow again = added;
  again.SFXMID = "6";
  ApprovalRow other = added;
  other.SFXMID = "21";
  // The list itself holds items 21 and 6 once each and would pass the row checks. Only the look
  // into the table finds the second approval of item 6, and by then item 21 comes earlier in the
  // same save, so its absence proves the rollback.
  out = SaveApprovalRows(db(), {other, again}, 101, 1001);
  EXPECT_EQ(out.refusal, "请输入收费项目重复!");
  EXPECT_EQ(Count("SFXMID = 21"), 0);
  // A number the column cannot take fails with nothing kept.
  other.SPSL00 = "x";
  out = SaveApprovalRows(db(), {other}, 101, 1001);
  EXPECT_EQ(out.refusal, "请输入有效数字!");
  EXPECT_EQ(Count("SFXMID = 21"), 0);
}

// What the editor shows: a new drug or item approval from the charge line,
// an existing one from its row; a drug the catalogue does not hold, none.
TEST_P(ApprovalTest, TheEditorsDraftsForDrugAndItemNewAndExisting) {
  ApprovalInputs drug;
  drug.drugNo = "28";
  drug.admissionDate = "20260301";
  // Without an approval number the draft is made up anew: the start is the admission day and the
  // rest comes from the catalogue or the charge line.
  ApprovalDraft d = LoadApprovalDraft(db(), drug, zhao);
  EXPECT_TRUE(d.drug);
  EXPECT_EQ(d.entry, QStringList({"28", "X0028", "头孢曲松钠", "", "", "", "10", "盒"}));
  EXPECT_EQ(d.startDate, "20260301");
  // A new drug approval ends tomorrow at 00:00:00, a new item approval today at 23:59:59. The two
  // differ by one second, but a comparison by day alone would see different days.
  EXPECT_EQ(d.endDate, Tomorrow());
  EXPECT_EQ(d.startTime, "00:00:00");
  EXPECT_EQ(d.endTime, "00:00:00");
  // No charge amount was given for the drug, whereas the item below takes over its 800.00.
  EXPECT_EQ(d.amount, "0");
  EXPECT_EQ(d.flag, "1");
  ApprovalInputs item;
  item.itemNo = "19";
  item.chargeAmount = "800.00";
  item.admissionDate = "20260301";
  d = LoadApprovalDraft(db(), item, zhao);
  EXPECT_FALSE(d.drug);
  EXPECT_EQ(d.entry, QStringList({"19", "SF019", "阑尾切除术", "", "", "", "1", "次"}));
  EXPECT_EQ(d.endDate, Today());
  EXPECT_EQ(d.endTime, "23:59:59");
  EXPECT_EQ(d.amount, "800.00");
  const qint64 stored = Stored("0", "28", "20260302", "08:00:00", "20991231", "00:00:00");
  // With a number set the stored row wins: the start becomes 20260302 08:00:00 and no longer the
  // admission day.
  drug.no = QString::number(stored);
  d = LoadApprovalDraft(db(), drug, zhao);
  EXPECT_EQ(d.entryName(), "头孢曲松钠");
  EXPECT_EQ(d.startDate, "20260302");
  EXPECT_EQ(d.startTime, "08:00:00");
  EXPECT_EQ(d.endDate, "20991231");
  EXPECT_EQ(d.quantity, "1");
  const qint64 storedItem = Stored("19", "0", "20260302", "08:00:00", "20991231", "23:59:59");
  item.no = QString::number(storedItem);
  d = LoadApprovalDraft(db(), item, zhao);
  EXPECT_EQ(d.entryName(), "阑尾切除术");
  // The stored amount, not the 800.00 that the charge line still carries.
  EXPECT_EQ(d.amount, "10.00");
  ApprovalInputs unknown;
  unknown.drugNo = "999";
  // An empty entry is what the draft check refuses with the request to enter a drug first.
  EXPECT_TRUE(LoadApprovalDraft(db(), unknown, zhao).entry.isEmpty());
}

// The overlap test: a live approval of the stay, class and flag for the
// drug refuses a period that shares a moment with it, end points counted;
// the approval being changed, a voided one and another class do not.
TEST_P(ApprovalTest, TheOverlapTestCountsTheEndPoints) {
  ApprovalInputs in;
  in.drugNo = "28";
  in.admissionDate = "20260301";
  // Loaded once; each case replaces only the four period fields of its copy.
  ApprovalDraft base = LoadApprovalDraft(db(), in, zhao);
  struct Case {
    const char* what;
    QString from, fromTime, to, toTime;  // the draft's period
    bool refused;
  } cases[] = {
      {"touching its end at the start", "20260310", "12:00:00", "20260320", "00:00:00", true},
      {"touching its start at the end", "20260301", "00:00:00", "20260305", "08:00:00", true},
      {"lying inside", "20260306", "00:00:00", "20260307", "00:00:00", true},
      {"around it", "20260301", "00:00:00", "20260331", "00:00:00", true},
      {"a second after", "20260310", "12:00:01", "20260320", "00:00:00", false},
      {"a second before", "20260301", "00:00:00", "20260305", "07:59:59", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty table, so the one approval stored next is the only one that
    // can collide.
    db().exec("delete from YK_YBMLSP");
    db().commit();
    // Valid from 5 March 08:00:00 to 10 March 12:00:00. A draft that starts at 12:00:00 on the
    // last day shares that second and is refused; one that starts at 12:00:01 passes.
    const qint64 existing = Stored("0", "28", "20260305", "08:00:00", "20260310", "12:00:00");
    ApprovalDraft d = base;
    d.startDate = c.from;
    d.startTime = c.fromTime;
    d.endDate = c.to;
    d.endTime = c.toTime;
    ApprovalSaveOutcome out = StoreApproval(db(), in, zhao, d, 101, 1001);
    // Holds for the refused cases too: a refusal must end the transaction it was found in.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(out.refusal, c.refused ? "病人的有效审批记录，时间存在交叉，请修改!" : "");
    EXPECT_EQ(Count("YPNM00 = 28"), c.refused ? 1 : 2);
    if (!c.refused) {
      // A new approval stands until it is voided.
      EXPECT_EQ(Count("YPNM00 = 28 and LSH000 <> :n and JSSYRQ = '20991231' and JSSYSJ = :t and SFXMID = 0",
                      {{":n", existing}, {":t", c.toTime}}),
                1);
    }
  }
  // The approval changed is not counted against itself; a voided one, or one
  // of another class, not at all.
  db().exec("delete from YK_YBMLSP");
  db().commit();
  // The two approvals stored after this one, a voided one and one of class 1, both reach to
  // 20991231, so either would collide with the extended period if it were counted.
  const qint64 existing = Stored("0", "28", "20260305", "08:00:00", "20260310", "12:00:00");
  Stored("0", "28", "20260301", "00:00:00", "20991231", "00:00:00", "20260304");
  Stored("0", "28", "20260301", "00:00:00", "20991231", "00:00:00", kLiveApproval, "1");
  ApprovalInputs change = in;
  // The number turns the same call into an update and takes this row out of the overlap test;
  // without that, any change would collide with its own old period.
  change.no = QString::number(existing);
  ApprovalDraft d = LoadApprovalDraft(db(), change, zhao);
  d.endDate = "20991231";
  d.remark = QStringLiteral("延长");
  ApprovalSaveOutcome out = StoreApproval(db(), change, zhao, d, 102, 1002);
  ASSERT_TRUE(out.ok()) << out.refusal.toStdString() << out.error.toStdString();
  EXPECT_EQ(Count("LSH000 = :n and JSSYRQ = '20991231' and SPBZ00 = '延长' and SPR000 = 1002", {{":n", existing}}), 1);
}

// The editor as the list of charges that need approval drives it: an item
// approved and closed with OK; the same again refused and left open; a void
// closes with OK; a void that fails says "错误" and stays.
TEST_P(ApprovalTest, TheEditorApprovesAndVoidsAsTheListDrivesIt) {
  // The forms are made by name further down, which works only after they have been registered.
  RegisterInsuranceForms();
  ASSERT_TRUE(IsFormRegistered("TfrmYK_BRYBMLSPBJ"));
  ASSERT_TRUE(IsFormRegistered("TFrmZYSF_BRXZ"));
  const Tbrxx& z = zhao;
  // The patient is set for the editor ahead of its making; open passes only what belongs to the
  // approval, yet the window's heading shows him.
  SetYBMLSPPatientInfo(z.BRID00, z.BRXM00, z.BRXB00, z.FBMC00, z.BRNL00, z.BRDH00, z.BRBLH0, z.ZYH000, z.RYRQ00,
                       z.RYSJ00, z.ZYID00, "1", z.FBBH00, z.YBZXLB, z.YBBRLB, z.YBMC00);
  // Makes an editor as the calling list does, with every input set before the window is shown.
  // Drug 0 together with item 17 makes it an item approval. The caller owns the form, so assigning
  // a new one to f destroys the last.
  auto open = [](const QString& no) {
    std::unique_ptr<TfrmYK_BRYBMLSPBJ> f(static_cast<TfrmYK_BRYBMLSPBJ*>(CreateRegisteredForm("TfrmYK_BRYBMLSPBJ")));
    f->SetApprovalNo(no);
    f->SetApprovalClass("0");
    f->SetApprovalDrugNo("0");
    f->SetApprovalItemNo("17");
    f->SetApprovalChargeAmount("30.00");
    f->SetApprovalAdmissionDate("20260301");
    return f;
  };
  auto f = open("");
  f->show();
  EXPECT_EQ(f->mmo1->text(), QStringLiteral("赵军 男 ") + z.BRNL00 + QStringLiteral(" 医保(市医保)"));
  EXPECT_EQ(f->lblEntry->text(), "项  目：");
  EXPECT_EQ(f->IEdtYPMC->text(), "换药");
  EXPECT_EQ(f->Label4->text(), "次");
  EXPECT_EQ(f->EditSPJE->text(), "30.00");
  EXPECT_TRUE(f->EditSPJE->isEnabled());
  // Nothing is stored yet, so there is nothing to void.
  EXPECT_FALSE(f->btnVoid->isEnabled());
  // The amount takes digits and the point; Enter walks on to the remark.
  f->EditSPJE->setFocus();
  // Drops the selection and moves the cursor to the end, so typed keys are added and do not
  // replace the amount.
  f->EditSPJE->deselect();
  f->EditSPJE->end(false);
  QTest::keyClicks(f->EditSPJE, "a5");
  // The letter is swallowed and the digit is appended to 30.00.
  EXPECT_EQ(f->EditSPJE->text(), "30.005");
  f->EditSPJE->setText("28.50");
  QTest::keyClick(f->EditSPJE, Qt::Key_Return);
  // On a platform that activates no window there may be no focus widget at all, which is accepted
  // as well.
  EXPECT_TRUE(f->EdtBZ->hasFocus() || QApplication::focusWidget() == nullptr);
  f->EdtBZ->setText(QStringLiteral("清创后换药"));
  QTest::mouseClick(f->btnApprove, Qt::LeftButton);
  EXPECT_EQ(f->result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
  // The draft ended today, but the stored approval runs to 20991231; only the end time comes from
  // the draft.
  EXPECT_EQ(Count("SFXMID = 17 and SPJE00 = 28.5 and SPBZ00 = '清创后换药' and JSSYRQ = '20991231' and JSSYSJ = '23:59:59'"), 1);
  const qint64 no = db().scalar("select LSH000 from YK_YBMLSP where SFXMID = 17").toLongLong();

  f = open("");
  f->show();
  messages.clear();
  QTest::mouseClick(f->btnApprove, Qt::LeftButton);
  // The item approved a moment ago now covers the same period, so the second attempt is refused
  // and the editor stays open for a correction.
  EXPECT_NE(f->result(), QDialog::Accepted);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(messages.texts(), QStringList({"病人的有效审批记录，时间存在交叉，请修改!"}));
  EXPECT_EQ(Count("SFXMID = 17"), 1);

  // A void that fails: nothing changes, "错误", the dialog stays.
  f = open(QString::number(no));
  f->show();
  EXPECT_TRUE(f->btnVoid->isEnabled());
  // With the table renamed the void's statement cannot work, which forces a database error without
  // touching the approval.
  db().exec("alter table YK_YBMLSP rename to YK_YBMLSP_AWAY");
  db().commit();
  messages.clear();
  QTest::mouseClick(f->btnVoid, Qt::LeftButton);
  // The name has to be back before the counts and the second attempt, which use it.
  db().exec("alter table YK_YBMLSP_AWAY rename to YK_YBMLSP");
  db().commit();
  EXPECT_NE(f->result(), QDialog::Accepted);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "错误");
  EXPECT_EQ(Count("SFXMID = 17 and ZFRQ00 = '20991231'"), 1);
  // The same window is used again, so the failed void must have left the editor in working order.
  QTest::mouseClick(f->btnVoid, Qt::LeftButton);
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(Count("SFXMID = 17 and ZFRQ00 = :d and ZFR000 = 1001", {{":d", Today()}}), 1);
  // The editor's void of a voided approval keeps the first void.
  db().exec("update YK_YBMLSP set ZFRQ00 = '20260305' where LSH000 = :n", {{":n", no}});
  db().commit();
  f = open(QString::number(no));
  f->show();
  QTest::mouseClick(f->btnVoid, Qt::LeftButton);
  // The editor closes with OK here, whereas the register's check refuses to void an approval
  // twice.
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(Count("LSH000 = :n and ZFRQ00 = '20260305'", {{":n", no}}), 1);
}

// Two desks approve one stay's drug for overlapping periods at once: the
// second waits for the first and is refused; so are two register saves.
TEST_P(ApprovalTest, TwoDesksApprovingOneStayLandOnce) {
  // The test needs a second connection that blocks on a row lock, and it looks at the server's
  // sessions to see this happen.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks of two workstations: PostgreSQL";
  ApprovalInputs in;
  in.drugNo = "28";
  in.admissionDate = "20260301";
  const ApprovalDraft d = LoadApprovalDraft(db(), in, zhao);
  ApprovalRow row = Row("17", 2, "2026.03.01", "2099.12.31");
  row.BRID00 = "90007";
  row.ZYID00 = "507";
  row.BRXM00 = "赵军";
  row.ZYH000 = "0000000107";
  // The editor round uses drug 28 and the register round item 17, so the approval left by the
  // first round does not disturb the second.
  for (const bool editor : {true, false}) {
    SCOPED_TRACE(editor ? "the editor" : "the register");
    // Takes the lock in this connection's transaction and keeps it, so the other desk cannot get
    // past it until the first save ends.
    LockStayMoney(db(), 507);  // the first desk is storing
    ApprovalSaveOutcome second;
    const Tbrxx patient = zhao;
    // A Qt database connection may be used only in the thread that opened it, so the second desk
    // opens its own. The lambdas refer to locals of this round, which is why the thread must be
    // waited for before they go out of scope.
    QThread* other = QThread::create([&] {
      his::testing::OnWorkstation(db().settings(), "second_desk", [&](Database& conn) {
        second = editor ? StoreApproval(conn, in, patient, d, 101, 1002) : SaveApprovalRows(conn, {row}, 101, 1002);
      });
    });
    other->start();
    // Goes on only when the server reports a session blocked by this one, for at most ten seconds.
    // Without the wait the first save could be over before the second began, and the lock would go
    // untested.
    ASSERT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
    // Runs on the connection that holds the lock, so it is not held up itself; its commit lets the
    // other desk go on.
    const ApprovalSaveOutcome first =
        editor ? StoreApproval(db(), in, zhao, d, 101, 1001) : SaveApprovalRows(db(), {row}, 101, 1001);
    // The second outcome may be read only after the thread has ended; a thread made by
    // QThread::create belongs to the caller, hence the delete.
    other->wait();
    delete other;
    EXPECT_TRUE(first.ok()) << first.error.toStdString();
    // The second desk must look for overlaps after it has the lock, not before, or it would miss
    // the row just committed and both would be stored.
    EXPECT_EQ(second.refusal, editor ? "病人的有效审批记录，时间存在交叉，请修改!" : "请输入收费项目重复!");
    EXPECT_EQ(Count(editor ? "YPNM00 = 28" : "SFXMID = 17"), 1);
  }
}

// From the main window's menu on the demo: 赵军 by card, an item approved
// and saved, voided, and the list printed to PDF; then by name through the
// states; a cancelled picker adds no row.
TEST_P(ApprovalTest, TheMenuKeepsZhaoJunsApprovals) {
  schema::seedInsuranceAdministrationDemo(db());
  // The card number is read from an ini file, so the read button works without a device; the file
  // and the login setting must be there before the button is pressed.
  IniFile::writeValue(QDir(programDir()).filePath("card.ini"), "CARD", "NO", "P0107");
  setLoginIni("ICK", "STANDIN", "card.ini");
  Session().HospitalName = QStringLiteral("演示市第一人民医院");
  Params().LookupCodeKind = 2;  // the operator looks items up by pinyin
  Params().LookupMatchMode = 0;
  // Opened after session and parameters are set, so the register starts with this hospital name
  // and this way of looking items up.
  insurance::testing::OfficeMainWindow office;
  auto* f = office.Open<TFrmZYSF_BRSFXMSP>("Action_ZY_BRXMSP");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->EditState(), "REFRESH");
  // The boxes start as the list query does: expired approvals shown, voided ones hidden.
  EXPECT_TRUE(f->ChBSFGQ->isChecked());
  EXPECT_FALSE(f->ChBSFBHZF->isChecked());
  EXPECT_EQ(f->DTPFrom->date(), QDate(2001, 8, 28));

  // The card fills the edits with his latest stay; the patient is chosen by
  // 增加's exact search.
  QTest::mouseClick(f->btnReadCard, Qt::LeftButton);
  EXPECT_EQ(f->UMEdtZYH->text(), "0000000107");
  EXPECT_EQ(f->UMEdtBRXM->text(), "赵军");
  // Reading the card only fills the search fields; the patient counts as chosen once the add
  // button has searched for him.
  EXPECT_TRUE(f->ChosenPatient().isEmpty());
  // The start of the date range moves to his admission day.
  EXPECT_EQ(f->DTPFrom->date(), QDate(2026, 3, 1));
  // The demo's own number of rows is the baseline, so later checks speak of one more or the same
  // and not of a fixed total.
  const size_t seeded = f->Rows().size();
  EXPECT_GE(seeded, 3u);  // the demo's approvals of his stay, the voided one hidden
  QTest::mouseClick(f->btnAdd, Qt::LeftButton);
  EXPECT_EQ(f->ChosenPatient().value("ZYID00").toLongLong(), 507);
  EXPECT_EQ(f->EditState(), "ADD");
  // While a row is being added a refresh is barred; it would read the list anew and lose the
  // unsaved row.
  EXPECT_FALSE(f->btnRefresh->isEnabled());
  EXPECT_TRUE(f->btnSave->isEnabled());
  ASSERT_EQ(f->Rows().size(), seeded + 1);
  // Rows count from 0, so the added row, the last one, has the old size as its index.
  const int row = int(seeded);
  EXPECT_EQ(f->DBGridEh2->currentIndex(), f->model->index(row, f->ColumnOf("XMMC00")));
  EXPECT_EQ(f->Rows().back().KSSYRQ, "2026.03.01");
  EXPECT_EQ(f->Rows().back().JSSYSJ, "23:59:59");
  EXPECT_EQ(f->Rows().back().BRXM00, "赵军");

  // 换药 by its pinyin: the lookup opens over the cell.
  QTest::keyPress(f->DBGridEh2, Qt::Key_H, Qt::NoModifier);
  ASSERT_TRUE(f->IEdtXMMC->isVisible());
  // The press opened the edit over the cell, so the release goes to the edit, as it would from a
  // keyboard once the focus has moved.
  QTest::keyRelease(f->IEdtXMMC, Qt::Key_H, Qt::NoModifier);
  // Lets queued events run so that the popup can appear; the same is needed after each key that
  // makes the lookup search or close.
  QApplication::processEvents();
  TfrmdisplayinputBDE* popup = f->IEdtXMMC->Popup();
  ASSERT_TRUE(popup && popup->isVisible());
  // Adds to the h typed in the grid: hy are the pinyin initials of 换药.
  QTest::keyClicks(popup->EditInput, "y");
  QApplication::processEvents();
  ASSERT_GT(popup->rowCount(), 0);
  QTest::keyClick(popup->EditInput, Qt::Key_Return);
  QApplication::processEvents();
  // Taking a row from the popup may leave the edit over the cell open; a second Enter then puts
  // the choice into the row.
  if (f->IEdtXMMC->isVisible()) QTest::keyClick(f->IEdtXMMC, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(f->IEdtXMMC->isVisible());
  ASSERT_EQ(f->Rows().back().XMMC00, "换药");
  EXPECT_EQ(f->Rows().back().SFXMID, "17");
  // Choosing the item also fills quantity and price, so the row can be saved without typing
  // either.
  EXPECT_EQ(f->Rows().back().SPSL00, "1");
  EXPECT_EQ(f->Rows().back().SPJE00, "15.00");
  // Enter walks the typed fields.
  QTest::keyClick(f->DBGridEh2, Qt::Key_Return);
  EXPECT_EQ(f->DBGridEh2->currentIndex().column(), f->ColumnOf("SPSL00"));
  messages.clear();
  QTest::mouseClick(f->btnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(f->EditState(), "REFRESH");
  EXPECT_EQ(Count("ZYID00 = 507 and SFXMID = 17 and ZFRQ00 = '20991231' and SPJE00 = 15"), 1);
  // The list has been read again after the save and holds the new approval beside the demo's.
  ASSERT_EQ(f->Rows().size(), seeded + 1);

  // Voided from the register.
  int at = -1;
  // Searched by item, because after the refresh the approval need not be in the last row.
  for (int r = 0; r < int(f->Rows().size()); ++r)
    if (f->Rows()[size_t(r)].SFXMID == "17") at = r;
  ASSERT_GE(at, 0);
  // Makes it the current row, which is the one the void button acts on.
  f->DBGridEh2->setCurrentIndex(f->model->index(at, 1));
  QTest::mouseClick(f->btnVoid, Qt::LeftButton);
  EXPECT_EQ(Count("ZYID00 = 507 and SFXMID = 17 and ZFRQ00 = :d", {{":d", Today()}}), 1);
  EXPECT_EQ(f->Rows().size(), seeded);  // voided ones are not listed

  // Printed to PDF through the grid printer.
  QTemporaryDir dir;
  const QString pdf = dir.filePath("approvals.pdf");
  // The print window is modal and holds the click until it closes, so the answer has to be
  // prepared before the button is pressed.
  his::testing::DialogAnswerer answerer;
  QString printedTitle;
  answerer.answer({[&](QDialog* d) {
    auto* printer = qobject_cast<printing::TfrmPrintGrid*>(d);
    // A failed ASSERT leaves only this lambda, not the test around it.
    ASSERT_NE(printer, nullptr);
    QPrinter out(QPrinter::HighResolution);
    out.setOutputFormat(QPrinter::PdfFormat);
    out.setOutputFileName(pdf);
    EXPECT_TRUE(printing::PrintWorkbook(printer->Book(), out));
    // Closes the modal window, which lets the click on the print button return.
    printer->close();
  }});
  QTest::mouseClick(f->btnPrint, Qt::LeftButton);
  answerer.stop();
  EXPECT_EQ(answerer.titles.size(), 1);
  // The size shows only that pages were written; title and subtitle are checked on the print data.
  EXPECT_GT(QFile(pdf).size(), 1000);
  EXPECT_EQ(printing::PrintGridData().title, "演示市第一人民医院审批记录");
  // The subtitle repeats the filters of the list. It is compared up to the dash, as the end of the
  // range depends on the day of the run.
  EXPECT_TRUE(printing::PrintGridData().subtitle.startsWith("类别:住院 住院号:0000000107 含过期 不含作废 审批日期:20260301-"));

  // 选项: the columns chosen are kept for the operator and his department.
  his::testing::DialogAnswerer chooser;
  // Moves the first column of the right-hand list to the left and confirms; the checks below show
  // that this hides the patient's name in the grid.
  chooser.answer({[f](QDialog*) {
    f->GridAgent->lbRight->setCurrentRow(0);
    f->GridAgent->btnLeft->click();
    f->GridAgent->btnOK->click();
  }});
  QTest::mouseClick(f->btnOptions, Qt::LeftButton);
  chooser.stop();
  EXPECT_TRUE(f->DBGridEh2->isColumnHidden(f->ColumnOf("BRXM00")));
  // The layout must also reach the database, not only the grid on the screen.
  EXPECT_GT(db().scalar("select count(*) from XT_ZDYLXS where CTMC00 = 'FrmZYSF_BRSFXMSP' and DLXTMC = 'Wardfold'").toInt(), 0);

  // By name: the exact search takes him.
  f->UMEdtZYH->clear();
  f->UMEdtBRXM->setText("赵军");
  QTest::mouseClick(f->btnAdd, Qt::LeftButton);
  EXPECT_EQ(f->ChosenPatient().value("ZYH000").toString(), "0000000107");
  EXPECT_EQ(f->UMEdtZYH->text(), "0000000107");
  EXPECT_EQ(f->EditState(), "ADD");
  // Cancelling drops the unsaved row, so the list is back at the baseline.
  QTest::mouseClick(f->btnCancel, Qt::LeftButton);
  EXPECT_EQ(f->EditState(), "REFRESH");
  EXPECT_EQ(f->Rows().size(), seeded);
  // State names are accepted in any case and kept in capitals; an unknown one gives a message and
  // leaves the state as it was.
  f->SetEditState("save");
  EXPECT_EQ(f->EditState(), "SAVE");
  messages.clear();
  f->SetEditState("DELETE");
  EXPECT_EQ(messages.texts(), QStringList({"无此状态！"}));
  EXPECT_EQ(f->EditState(), "SAVE");

  // A name that finds several: the picker; cancelled, nothing is added.
  f->UMEdtZYH->clear();
  // Only part of a name, so the exact search finds nobody and the picker has to open.
  f->UMEdtBRXM->setText("孙");
  answerer.answer({[](QDialog* d) {
    auto* picker = qobject_cast<TFrmZYSF_BRXZ*>(d);
    ASSERT_NE(picker, nullptr);
    EXPECT_GE(picker->RowCount(), 2);
    QTest::keyClick(picker, Qt::Key_Escape);
  }});
  messages.clear();
  QTest::mouseClick(f->btnAdd, Qt::LeftButton);
  answerer.stop();
  EXPECT_EQ(answerer.titles, QStringList({"病人选择"}));
  // The patient chosen earlier must be gone as well, or a later step would work on him while the
  // fields show another name.
  EXPECT_TRUE(f->ChosenPatient().isEmpty());
  // Still the state set by hand above: a cancelled picker must not enter ADD.
  EXPECT_EQ(f->EditState(), "SAVE");
  EXPECT_TRUE(messages.texts().isEmpty());
}

// Needed for the database cases to run at all; the plain row and draft checks at the top run
// without it.
HIS_INSTANTIATE_DB_TEST(ApprovalTest);

}  // namespace
}  // namespace his::insurance

// System messages: who sees which message, the poll and its read log on a
// connection of its own, the pop-up's paging and the inbox.
#include <QCoreApplication>
#include <QDateEdit>
#include <QPointer>
#include <QTimer>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "core/messages/system_message_forms.h"
#include "core/messages/system_messages.h"
#include "core/params/system_params.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Each test starts with an empty message table and a fixed operator: number 1001, department 101,
// system 5. The expected counts and the log query in readRows rest on these values.
class SystemMessagesTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The base class may skip the test; there is then no database to prepare, and the session has
    // not been saved yet.
    if (IsSkipped()) return;
    saved_ = Session();
    Session().SystemCode = "5";
    Session().OperatorId = 1001;
    Session().OperatorName = "王收费";
    Session().OperatorBadge = "1001";
    Session().DeptId = 101;
    db().exec("delete from XT_XTTSXX");
    // The poller reads over another connection, which sees the emptied table only after the
    // commit.
    db().exec("Commit");
  }
  void TearDown() override {
    SysParams.reset();
    // After a skip saved_ was never filled, and copying it back would overwrite the session with
    // defaults.
    if (!IsSkipped()) Session() = saved_;
    DbTest::TearDown();
  }

  // Publishes one message as of today. An empty depts is stored as NULL and reaches all
  // departments; otherwise it is a comma-separated list. A negative validDays gives a message that
  // has already run out: -1 puts its last day at yesterday. The body comes in two parts, plain
  // text such as "第11条" and a piece of HTML.
  void addMessage(int no, const QString& system, const QString& nature, const QVariant& depts,
                  int validDays = 30, const QString& title = "标题") {
    db().exec("insert into XT_XTTSXX (XH0000, XTDM00, XXXZ00, JSKSBH, YXQ000, CZRQ00, CZYKS0, CZYBM0, CZYKSM, "
              "TITLE0, XXNR00, XXNR01, FOOTER) values (:xh, :xt, :xz, :ks, :yxq, :rq, 102, '财务科', '财务科', "
              ":t, :nr, :nr1, '信息科')",
              {{":xh", no},
               {":xt", system},
               {":xz", nature},
               {":ks", depts.isNull() ? QVariant(QMetaType::fromType<QString>()) : depts},
               {":yxq", QDate::currentDate().addDays(validDays).toString("yyyyMMdd")},
               {":rq", QDate::currentDate().toString("yyyyMMdd")},
               {":t", title},
               {":nr", "第" + QString::number(no) + "条"},
               {":nr1", QString("<p><b>加粗</b>内容</p>")}});
    db().exec("Commit");
  }
  // A parameter row, and the store loaded again as the next log-in loads it
  // (this desk: system 5, hospital 1001).
  void setParam(const QString& name, const QString& value, const QString& systems = "999",
                const QString& hospital = "0") {
    // Removes the name's rows of all systems and hospitals first, so that the row inserted next is
    // the only one the store can find.
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, :s, :y)",
              {{":n", name}, {":v", value}, {":s", systems}, {":y", hospital}});
    db().exec("Commit");
    // The store is given only the system, so the hospital has to be in the session before it is
    // built.
    Session().DeptHospitalId = "1001";
    SysParams = std::make_unique<Tparameter>("5");
  }
  // Counts over a fresh connection, so only committed log rows are seen. A result of 1 thus means
  // that the read was committed, and that it was logged just once.
  int readRows(int no) {
    auto other = openSecondConnection("msg_check");
    return other->scalar("select count(*) from XT_YHXXRZ where XH0000 = :xh and JSYGBH = 1001 and JSKSBH = '101'",
                         {{":xh", no}})
        .toInt();
  }

  SessionState saved_;
};

TEST_P(SystemMessagesTest, LoginCountFollowsTheScopeSwitch) {
  addMessage(1, "5", "1", {});    // notice of this system
  addMessage(2, "-1", "0", {});   // message of all systems
  addMessage(3, "7", "1", {});    // notice of another system
  addMessage(4, "5", "1", {}, -1);  // expired notice
  const QDate today = QDate::currentDate();
  // With the switch off only notice 1 counts. Switching it on adds number 2, which is both a
  // message and addressed to all systems. The expired number 4 counts in neither case.
  EXPECT_EQ(CountCurrentMessages(db(), "5", 101, today, false), 1);
  EXPECT_EQ(CountCurrentMessages(db(), "5", 101, today, true), 2);
  EXPECT_EQ(CountCurrentMessages(db(), "7", 101, today, false), 1);
}

// The list must be compared entry by entry. Searched as plain text, "101,202" would also match 10,
// 1 and 20; these departments, and 1011, may get only the second message, which has no list.
TEST_P(SystemMessagesTest, ReceivingDepartmentsMatchExactly) {
  addMessage(1, "5", "1", QString("101,202"));
  addMessage(2, "5", "1", {});
  struct Case {
    int dept;
    int expected;
  } cases[] = {{101, 2}, {202, 2}, {10, 1}, {1011, 1}, {1, 1}, {20, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(CountCurrentMessages(db(), "5", c.dept, QDate::currentDate(), false), c.expected) << c.dept;
}

TEST_P(SystemMessagesTest, PollShowsNewMessagesAndPagingLogsThemAsRead) {
  MessagePoller poller;
  // The first tick creates the pop-up even though there is nothing to show, and leaves the tray
  // icon unlit.
  poller.PollSystemMessages();
  ASSERT_NE(poller.FrmUserMessage(), nullptr);
  EXPECT_FALSE(poller.FrmUserMessage()->trayLit());

  // Published after the first tick: the next one finds them.
  addMessage(11, "5", "0", {});
  addMessage(12, "-1", "1", QString("101"));
  addMessage(13, "5", "1", QString("202"));  // another department
  poller.PollSystemMessages();
  TFrmUserMessage* popup = poller.FrmUserMessage();
  EXPECT_TRUE(popup->trayLit());
  // Numbers 11 and 12 wait; 13 is addressed to department 202 only.
  EXPECT_EQ(popup->remaining(), 2);

  popup->TrayIconDblClick();
  EXPECT_EQ(popup->LblTitle->text(), "王收费（1001），您好");
  EXPECT_TRUE(popup->redtMSG->toPlainText().startsWith("第11条"));
  // The two words stand together without tags, so the second part was rendered as HTML.
  EXPECT_TRUE(popup->redtMSG->toPlainText().contains("加粗内容"));
  EXPECT_EQ(popup->LblSender->text(), "财务科    " + QDate::currentDate().toString("yyyyMMdd"));
  EXPECT_EQ(readRows(11), 1);
  // Opening the pop-up logs only the message on display; number 12 is logged when it is paged to.
  EXPECT_EQ(readRows(12), 0);
  EXPECT_FALSE(popup->ImgNext->isHidden());

  popup->ImgNextClick();
  EXPECT_EQ(readRows(12), 1);
  // On the last message there is nothing to page to, and with nothing left unread the icon goes
  // out.
  EXPECT_TRUE(popup->ImgNext->isHidden());
  EXPECT_FALSE(popup->trayLit());

  popup->ImgCloseClick();
  // The next tick must not bring back what has been read. Number 13 was never shown to this
  // operator and so has no log row.
  poller.PollSystemMessages();
  EXPECT_FALSE(poller.FrmUserMessage()->trayLit());
  EXPECT_EQ(readRows(13), 0);
}

// Without this parameter the previous test gets both a notice and a message in its pop-up. With it
// set to Y, notice 61 is left out of the pop-up and stays unlogged, while message 62 still comes.
TEST_P(SystemMessagesTest, WithAllKindsSwitchedOnOnlyMessagesPopUp) {
  setParam("XT_SFTPTSXXGN", "Y");
  addMessage(61, "5", "1", {});
  addMessage(62, "-1", "0", {});
  MessagePoller poller;
  poller.PollSystemMessages();
  EXPECT_EQ(poller.FrmUserMessage()->remaining(), 1);
  poller.FrmUserMessage()->TrayIconDblClick();
  EXPECT_EQ(readRows(62), 1);
  EXPECT_EQ(readRows(61), 0);
}

TEST_P(SystemMessagesTest, AutomaticPopUpLogsEveryMessageWhenClosed) {
  setParam("JY_XTXXSFZDTC", "Y");
  addMessage(21, "5", "0", {});
  addMessage(22, "5", "0", {});
  addMessage(23, "5", "0", {});
  MessagePoller poller;
  poller.PollSystemMessages();
  TFrmUserMessage* popup = poller.FrmUserMessage();
  // The tick itself opens the window here; no double click on the tray icon is needed.
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(readRows(21), 0);  // shown, not yet logged
  // Closing logs all three messages, including the two that were never paged to.
  popup->ImgCloseClick();
  EXPECT_EQ(readRows(21) + readRows(22) + readRows(23), 3);
  EXPECT_FALSE(popup->isVisible());
}

// The pop-up switch is the store's: a row of another hospital or subsystem
// does not pop messages up at this desk.
TEST_P(SystemMessagesTest, PopUpSwitchOfAnotherHospitalOrSystemStaysOff) {
  // One message serves all the rows: it is not shown in the first two, so it is still unread when
  // the third expects it.
  addMessage(24, "5", "0", {});
  struct Case {
    const char* systems;
    const char* hospital;
    bool popsUp;
  } cases[] = {{"5", "2002", false}, {"3", "0", false}, {"5", "1001", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.systems) + " " + c.hospital);
    // Both parts have to fit this desk: "5" with 2002 fails on the hospital, "3" with "0" on the
    // system, and only "5" with 1001 opens the window.
    setParam("JY_XTXXSFZDTC", "Y", c.systems, c.hospital);
    MessagePoller poller;
    poller.PollSystemMessages();
    EXPECT_EQ(poller.FrmUserMessage()->isVisible(), c.popsUp);
  }
}

TEST_P(SystemMessagesTest, PollLeavesAnOpenBusinessTransactionAlone) {
  addMessage(31, "5", "0", {});
  // A working form's unfinished change on the session's connection.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('FORM_WORK', 'open', '999', '0')");
  // Makes sure the insert really opened a transaction; otherwise the checks below would prove
  // nothing.
  ASSERT_TRUE(db().inTransaction());

  MessagePoller poller;
  poller.PollSystemMessages();
  TFrmUserMessage* popup = poller.FrmUserMessage();
  ASSERT_EQ(popup->remaining(), 1);
  popup->TrayIconDblClick();

  // The form's change is still open: visible to itself, to no one else.
  EXPECT_TRUE(db().inTransaction());
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCS00 where NAME00 = 'FORM_WORK'").toInt(), 1);
  {
    auto other = openSecondConnection("msg_other");
    // Seen from outside the change does not exist, so neither the poll nor the read committed it
    // along with their own work. The block closes this connection before the next poll.
    EXPECT_EQ(other->scalar("select count(*) from XT_XTCS00 where NAME00 = 'FORM_WORK'").toInt(), 0);
  }
  // Read is read, whether the log row could be written at once or waits.
  poller.PollSystemMessages();
  // The message must not light the icon again, even while its log row is still waiting to be
  // written.
  EXPECT_FALSE(popup->trayLit());

  // Ends the form's transaction. That the row is gone afterwards shows that the poll had not made
  // it permanent.
  db().exec("RollBack");
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCS00 where NAME00 = 'FORM_WORK'").toInt(), 0);
  poller.PollSystemMessages();
  // This tick has written whatever was still waiting, and the message is logged once, not once per
  // attempt.
  EXPECT_EQ(poller.service().pendingCount(), 0);
  EXPECT_EQ(readRows(31), 1);
  EXPECT_FALSE(popup->trayLit());
}

TEST_P(SystemMessagesTest, PollingStartsOnlyWhenSwitchedOnAndKeepsOneTimer) {
  setParam("HT_SFQYXTXXTSGN", "N");
  // Switched off, the start creates no poller and returns null.
  EXPECT_EQ(StartMessagePolling(nullptr), nullptr);

  setParam("HT_SFQYXTXXTSGN", "Y");
  db().exec("delete from XT_XTCS00 where NAME00 = 'HT_XTXXTSSJJG'");
  db().exec("Commit");
  MessagePoller* first = StartMessagePolling(nullptr);
  ASSERT_NE(first, nullptr);
  // The interval in milliseconds when no parameter row gives one.
  EXPECT_EQ(first->MessageTimer.interval(), 10000);
  EXPECT_TRUE(first->MessageTimer.isActive());

  // A re-login reads the interval again and restarts the same timer.
  setParam("HT_XTXXTSSJJG", "3000");
  // A second start returns the existing poller. A new one would leave two timers polling side by
  // side.
  EXPECT_EQ(StartMessagePolling(nullptr), first);
  EXPECT_EQ(first->MessageTimer.interval(), 3000);
  // Deleting the poller also clears the current one, so later tests begin without a poller.
  delete first;
  EXPECT_EQ(CurrentMessagePoller(), nullptr);
}

// The poller the program starts belongs to the application; its pop-up
// window goes when the program's loop ends, not among the application's last
// children once the window system is gone.
TEST_P(SystemMessagesTest, ThePopUpGoesWhenTheProgramsLoopEnds) {
  setParam("HT_SFQYXTXXTSGN", "Y");
  MessagePoller* poller = StartMessagePolling(nullptr);
  ASSERT_NE(poller, nullptr);
  poller->PollSystemMessages();
  // A QPointer turns null when its widget is destroyed, so it can still be asked after the loop
  // has ended.
  QPointer<TFrmUserMessage> popup = poller->FrmUserMessage();
  ASSERT_FALSE(popup.isNull());
  // Queued before exec, which blocks; the timer fires once the loop is running and ends it.
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_TRUE(popup.isNull());
  // A timer still running could tick again and build a new pop-up after the old one has gone.
  EXPECT_FALSE(poller->MessageTimer.isActive());
  delete poller;
}

TEST_P(SystemMessagesTest, InboxFiltersAndShowsMessages) {
  addMessage(41, "5", "1", {}, 30, "收费通知");
  addMessage(42, "5", "0", {}, 30, "个人消息");
  addMessage(43, "5", "1", {}, -3, "过期通知");
  InboxFilter f;
  f.systemCode = "5";
  f.deptId = 101;
  f.today = QDate::currentDate();
  // Reduces the result to its titles in the order loaded, so one comparison checks both the
  // selection and the sorting.
  auto titles = [&](const InboxFilter& filter) {
    QStringList out;
    for (const SystemMessage& m : LoadInboxMessages(db(), filter)) out << m.title;
    return out;
  };
  // Unless a kind is set, the filter returns notices that are still valid.
  EXPECT_EQ(titles(f), QStringList{"收费通知"});
  f.kind = "全部";
  // Both rows have the same publishing date and expiry; they come in the order of their numbers,
  // 41 before 42, and newestFirst turns that round.
  EXPECT_EQ(titles(f), (QStringList{"收费通知", "个人消息"}));
  f.newestFirst = true;
  EXPECT_EQ(titles(f), (QStringList{"个人消息", "收费通知"}));
  f.kind = "消息";
  EXPECT_EQ(titles(f), QStringList{"个人消息"});
  f.kind = "通知";
  // Expired messages are shown instead of the current ones, not in addition to them.
  f.expired = true;
  EXPECT_EQ(titles(f), QStringList{"过期通知"});
  f.expired = false;
  // The rows were published by department 102, so 999 finds none.
  f.publishingDept = 999;
  EXPECT_TRUE(titles(f).isEmpty());

  // The form takes system and department from the session and starts with current notices, which
  // is why the personal message is absent from its text.
  TFrmXT_Message inbox;
  inbox.show();
  const QString text = inbox.RichEdit1->toPlainText();
  EXPECT_TRUE(text.contains("收费通知"));
  EXPECT_TRUE(text.contains("发布科室:财务科"));
  EXPECT_TRUE(text.contains("加粗内容"));
  EXPECT_TRUE(text.contains(QString(73, '-')));
  EXPECT_FALSE(text.contains("个人消息"));
  EXPECT_TRUE(inbox.RichEdit1->isReadOnly());
  EXPECT_EQ(inbox.ComKS->itemText(0), "--全部--");
  // Index 0 is the entry for all departments; the publishing departments follow it.
  EXPECT_EQ(inbox.ComKS->findText("财务科"), 1);
}

// The inbox opens over the main window at log-in: its dates read as the
// other dates of the program's screens do (2026-03-05), not in a format of
// their own.
TEST_P(SystemMessagesTest, TheInboxShowsItsDatesAsTheOtherScreensDo) {
  TFrmXT_Message inbox;
  for (QDateEdit* d : {inbox.StartDate, inbox.EndDate}) {
    // Month and day both have one digit, so a format without leading zeros would show.
    d->setDate(QDate(2026, 3, 5));
    EXPECT_EQ(d->text(), "2026-03-05");
  }
}

TEST_P(SystemMessagesTest, LoginCheckOpensTheInboxOnlyWhenSomethingIsCurrent) {
  static int opened = 0;
  // The static keeps its value between the runs of this parameterised test. It is static so that
  // the lambda can count without a capture.
  opened = 0;
  // Counts the openings instead of showing a window.
  SetInboxShower([] { ++opened; });
  CheckSystemMessages("5");
  EXPECT_EQ(opened, 0);
  addMessage(51, "5", "1", {});
  CheckSystemMessages("5");
  EXPECT_EQ(opened, 1);
  // Takes the counter out again, so that later log-in checks do not call it.
  SetInboxShower(nullptr);
}

// Tests written with TEST_P run only once they are instantiated.
HIS_INSTANTIATE_DB_TEST(SystemMessagesTest);

// A text without a comma is ignored as a whole, so "仿宋" alone gives the default 宋体 at 11 points.
// An unreadable size costs only the size: "黑体,ab,Bold" keeps family and weight and falls back to
// 11. A blank before a style is accepted.
TEST(MessageFont, FontTextGivesFamilySizeAndStyle) {
  testing::ensureApplication();
  struct Case {
    QString text, family;
    int size;
    bool bold, italic;
  } cases[] = {
      {"", "宋体", 11, false, false},
      {"黑体,12pt,Bold", "黑体", 12, true, false},
      {"黑体,ab,Bold", "黑体", 11, true, false},
      {"楷体,14pt", "楷体", 14, false, false},
      {"楷体,14pt,Bold, Italic", "楷体", 14, true, true},
      {"仿宋", "宋体", 11, false, false},
  };
  for (const Case& c : cases) {
    const QFont f = ParseMessageFont(c.text);
    EXPECT_EQ(f.family(), c.family) << c.text.toStdString();
    EXPECT_EQ(f.pointSize(), c.size) << c.text.toStdString();
    EXPECT_EQ(f.bold(), c.bold) << c.text.toStdString();
    EXPECT_EQ(f.italic(), c.italic) << c.text.toStdString();
  }
  EXPECT_EQ(ParseMessageColor("clRed"), QColor(Qt::red));
  // The lowest byte is red, the reverse of the usual #RRGGBB order: $000000FF gives (255, 0, 0)
  // and not blue. Text that is no colour gives black.
  EXPECT_EQ(ParseMessageColor("$000000FF"), QColor(255, 0, 0));
  EXPECT_EQ(ParseMessageColor("nonsense"), QColor(Qt::black));
}

}  // namespace
}  // namespace his

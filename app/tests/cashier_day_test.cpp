// A cashier's day on the demo as shipped, through the program's own start-up
// and main window: the log-in, the desks reached by their menu items and
// F-keys, keystrokes at the focus, the boxes answered, the database looked at
// after each step, and the end through 退出.
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

#include <QAbstractButton>
#include <QTimeEdit>
#include <ctime>

#include "app/tests/cashier_desks.h"
#include "printing/rp_preview_form.h"

namespace his::acceptance {
namespace {

class CashierDay : public CashierDesks {};

TEST_P(CashierDay, LogsInAndLeavesThroughExit) {
  const int code = runProgram([this](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    EXPECT_EQ(value("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt(), 1);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt(), 0);
}

// The day: a new self-pay patient admitted with 500.00 cash, then 300.00
// collected at F4 by the inpatient number, then three items charged at F5 by
// their pinyin letters typed at speed; the balances are exact to the cent.
// The stay is settled at F7, its deposits paying the charges and the rest
// paid back in cash. The day ends with 王收费's hand-in at 收费员缴款登记:
// the cash on his sheet is the cash he took before the day (the demo's
// deposits) and what the day moved, counted here from what was done.
TEST_P(CashierDay, TheDay) {
  QString zyh;
  // The hospital hands in up to the minute: the day's takings are seconds old.
  execute("update XT_XTCS00 set VALUE0 = '0' where NAME00 = 'XT_JKTQSJ'");
  const double before = value("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0 "
                              "and ZFFS00 = 1")
                            .toDouble();
  double moved = 0;  // the day's cash, as the cashier took it in and paid it out
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    // F2: the new patient's admission.
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    HIS_STEP(fill(c, "edBRXM00", "李秀英"));
    HIS_STEP(fill(c, "edBRLXDH", "13800000001"));
    HIS_STEP(tabTo(c, "edRZBQMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(tabTo(c, "edRZKSMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    // The stay's doctors: charge entry gives each item the resident doctor.
    HIS_STEP(pickDoctor(c, "edZYYSXM", "lm"));
    HIS_STEP(pickDoctor(c, "edSZYSXM", "lm"));
    HIS_STEP(fill(c, "edYJJE00", "500"));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto said_step = boxesUntil(c, "the admission to be saved", [this] {
      return value("select count(*) from ZY_BRXXB0 where XM0000 = '李秀英'").toInt() == 1;
    });
    const QStringList said = co_await said_step;
    const auto stay =
        rows("select ZYID00, BRID00, ZYH000, YBLB00, SXYSXM, SZYSXM from ZY_BRXXB0 where XM0000 = '李秀英'").front();
    zyh = stay.value("ZYH000").toString();
    const qlonglong zyid = stay.value("ZYID00").toLongLong();
    // A self-pay stay carries the code of its insurance category, as the demo's patients do.
    EXPECT_EQ(stay.value("YBLB00").toString(), "0");
    EXPECT_EQ(stay.value("SXYSXM").toString(), "李明");
    EXPECT_EQ(stay.value("SZYSXM").toString(), "李明");
    EXPECT_EQ(deposits(zyid), "500.00");
    moved += 500;
    // The cashier is told the inpatient number and the receipt's number.
    EXPECT_TRUE(said.join("\n").contains(zyh)) << said.join(" | ").toStdString();

    // F4: 300.00 more, found by the inpatient number.
    HIS_STEP(depositAtF4(c, zyh, "李秀英", "300"));
    auto paid_step = boxesUntil(c, "the deposit to be taken", [&] { return deposits(zyid) == "800.00"; }, "300");
    const QStringList paid = co_await paid_step;
    EXPECT_EQ(deposits(zyid), "800.00");
    moved += 300;
    // Both receipts printed (to the demo's PDF folder): no box says a print failed.
    for (const QString& box : said + paid) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    EXPECT_EQ(value("select count(*) from ZY_PJSYQK where ZYID00 = :z and SFDY00 = 'Y'", {{":z", zyid}}).toInt(), 2);
    EXPECT_GE(QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size(), 2);

    // F5: three items by their pinyin letters, typed at speed, then F12.
    HIS_STEP(openStay(c, Qt::Key_F5, zyh));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") != nullptr; }));
    for (const char* letters : {"syq", "xcg", "jmsy"}) HIS_STEP(chargeRow(c, letters));
    HIS_STEP(c.key(Qt::Key_F12));
    auto charged_step = boxesUntil(c, "the charges to be saved", [&] { return charges(zyid) != "0.00"; });
    co_await charged_step;
    EXPECT_EQ(charges(zyid), "28.50");
    EXPECT_EQ(items(zyid), "血常规 20.00, 静脉输液 5.00, 输液器 3.50");
    // The account: the 800.00 paid is kept whole and the charges are held
    // against it until the stay is settled.
    const Binds account{{":b", stay.value("BRID00")}};
    EXPECT_EQ(money("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", account), "800.00");
    EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", account), "771.50");

    // F7: the same stay in the interim settlement, its totals up to today.
    HIS_STEP(openStay(c, Qt::Key_F7, zyh));
    HIS_STEP(c.until("the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr || Cashier::activeModal(); }));
    QWidget* settle = desk("frmZYSF_FYJS00");
    if (!settle) throw ScenarioStopped{"a box instead of the settlement form: " + Cashier::read(Cashier::activeModal()).text};
    auto edit = [settle](const char* name) { return settle->findChild<QLineEdit*>(name)->text(); };
    EXPECT_EQ(settle->windowTitle(), "中途结算");
    EXPECT_EQ(edit("edZYH000"), zyh);
    EXPECT_EQ(edit("edBRXM00"), "李秀英");
    EXPECT_EQ(edit("edHJJE00"), "28.50");
    EXPECT_EQ(edit("edXJJE00"), "28.50");
    EXPECT_EQ(edit("edQFJE00"), "0.00");
    // 中途结算 of the 28.50 against the deposits; the 771.50 left goes back in cash.
    HIS_STEP(c.until("the settlement's totals", [settle] {
      auto* confirm = settle->findChild<QAbstractButton*>("BtnConfirm");
      return Cashier::activeModal() || (confirm && confirm->isEnabled());
    }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto settled_step = boxesUntil(c, "the interim settlement", [&] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", zyid}}).toInt() > 0;
    }, "0");
    const QStringList settled = co_await settled_step;
    for (const QString& box : settled) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    EXPECT_EQ(money("select XJYE00 from ZY_JZB000 where ZYID00 = :z", zyid), "771.50");
    moved -= 800 - 28.50;

    // 收费员缴款登记: his open takings up to now, handed in on his next slip.
    const auto handInDesk = [] { return deskOf("TfrmZYSF_SFY000_Settle"); };
    HIS_STEP(c.pick(frmMain->action("Action_FY_JK")));
    HIS_STEP(c.until("the hand-in desk", [&] { return handInDesk() || Cashier::activeModal(); }));
    QWidget* handIn = handInDesk();
    if (!handIn) throw ScenarioStopped{"a box instead of the hand-in desk: " + Cashier::read(Cashier::activeModal()).text};
    // The cut-off: now (the desk offers the day's hand-in time).
    const QString now = value("select SERVER_TIME() from DUAL").toString();
    // Tabbed into, the time's hours are selected; two digits fill a part
    // and move on to the next.
    HIS_STEP(tabTo(c, "edToTime"));
    HIS_STEP(c.type(QString(now).remove(':')));
    if (handIn->findChild<QTimeEdit*>("edToTime")->time().toString("HH:mm:ss") != now)
      throw ScenarioStopped{"the cut-off time typed is not " + now + ": " + handIn->findChild<QTimeEdit*>("edToTime")->time().toString("HH:mm:ss")};
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "the open takings", [handIn] {
      auto* list = handIn->findChild<QAbstractItemView*>("DBGrid1");
      return list && list->model()->rowCount() > 0;
    });
    co_await listed_step;
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto handed_step = boxesUntil(c, "the hand-in to be registered", [&] {
      return value("select count(*) from BM_JKB000 where SFY000 = 1001").toInt() > 0 && !handInDesk();
    });
    const QStringList handed = co_await handed_step;
    for (const QString& box : handed) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    const QString cash = QString::number(before + moved, 'f', 2);
    EXPECT_EQ(money("select XJJE00 from BM_JKB000 where SFY000 = 1001", Binds{}), cash);
    EXPECT_EQ(value("select count(*) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0").toInt(), 0);
    // The hand-in's sheet, the cashier's daily report he previews: its cash total.
    QStringList sheet;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible() && p->StatusText(3) == "缴款单据")
        for (const auto& page : p->Pages().pages) sheet << page.texts();
    EXPECT_TRUE(sheet.join("|").contains("(￥" + cash + ")")) << cash.toStdString() << ": " << sheet.join("|").toStdString();
    // The deposit lists: the interim settlement took both of 李秀英's
    // deposit receipts back, so the withdrawal list holds them.
    QStringList withdrawn;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w);
          p && p->isVisible() && p->Pages().title.endsWith("住院预交金退出明细表"))
        for (const auto& page : p->Pages().pages) withdrawn << page.texts();
    EXPECT_TRUE(withdrawn.contains("李秀英")) << handed.join(" | ").toStdString() << ": " << withdrawn.join("|").toStdString();
    // Her two receipts, amounts with their cents.
    EXPECT_EQ(withdrawn.count("李秀英"), 2) << withdrawn.join("|").toStdString();
    for (const char* amount : {"500.00", "300.00"})
      EXPECT_TRUE(withdrawn.contains(amount)) << amount << ": " << withdrawn.join("|").toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// The clock of the program and of its server set to a given time of day, as
// a workstation in another time zone would have it, and put back after.
class EveningClock {
 public:
  explicit EveningClock(QTime local) : tz_(qgetenv("TZ")), pgtz_(qgetenv("PGTZ")) {
    const QTime utc = QDateTime::currentDateTimeUtc().time();
    int behind = (utc.msecsSinceStartOfDay() - local.msecsSinceStartOfDay()) / 60000;
    if (behind > 12 * 60) behind -= 24 * 60;
    if (behind <= -12 * 60) behind += 24 * 60;
    // POSIX: the offset is what is added to local time to give UTC.
    const QByteArray zone = QStringLiteral("EVE%1%2:%3")
                                .arg(behind < 0 ? '-' : '+')
                                .arg(qAbs(behind) / 60, 2, 10, QLatin1Char('0'))
                                .arg(qAbs(behind) % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    qputenv("TZ", zone);
    qputenv("PGTZ", zone);
    tzset();
  }
  ~EveningClock() {
    tz_.isNull() ? qunsetenv("TZ") : qputenv("TZ", tz_);
    pgtz_.isNull() ? qunsetenv("PGTZ") : qputenv("PGTZ", pgtz_);
    tzset();
  }

 private:
  QByteArray tz_, pgtz_;
};

// At 20:20, long after the hospital's 17:30 hand-in time, 王收费 takes a
// deposit and hands in: 收费员缴款设置 offers a cut-off after it, lists it
// without a word about later payments, and the hand-in takes it.
TEST_P(CashierDay, AnEveningHandInTakesTheEveningsTakings) {
  execute("update XT_XTCS00 set VALUE0 = '0' where NAME00 = 'XT_JKTQSJ'");
  execute("update XT_YYXX00 set ZDJKSJ = '17:30:00'");
  const EveningClock evening(QTime(20, 20));
  const QString zyh = "0000000110";
  const qlonglong zyid = value("select ZYID00 from ZY_BRXXB0 where ZYH000 = :z", {{":z", zyh}}).toLongLong();
  const QString name = value("select XM0000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toString().trimmed();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    const QString before = deposits(zyid);
    HIS_STEP(depositAtF4(c, zyh, name, "66.60"));
    auto paid_step = boxesUntil(c, "the evening's deposit", [&] { return deposits(zyid) != before; }, "66.60");
    co_await paid_step;
    const auto paid = rows("select DJH000, JFSJ00 from ZY_BRJFB0 where ZYID00 = :z and JFJE00 = 66.6", {{":z", zyid}});
    if (paid.size() != 1) throw ScenarioStopped{"the evening's deposit is not booked once"};
    const QString paidAt = paid.front().value("JFSJ00").toString();
    EXPECT_GT(paidAt, QString("17:30:00"));

    const auto handInDesk = [] { return deskOf("TfrmZYSF_SFY000_Settle"); };
    HIS_STEP(c.pick(frmMain->action("Action_FY_JK")));
    HIS_STEP(c.until("the hand-in desk", [&] { return handInDesk() || Cashier::activeModal(); }));
    QWidget* handIn = handInDesk();
    if (!handIn) throw ScenarioStopped{"a box instead of the hand-in desk: " + Cashier::read(Cashier::activeModal()).text};
    // Offered as it opens: a cut-off that takes the evening's deposit.
    const QString offered = handIn->findChild<QTimeEdit*>("edToTime")->time().toString("HH:mm:ss");
    EXPECT_GE(offered, paidAt);
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "the open takings", [handIn] {
      auto* list = handIn->findChild<QAbstractItemView*>("DBGrid1");
      return list && list->model()->rowCount() > 0;
    });
    const QStringList listed = co_await listed_step;
    for (const QString& box : listed) EXPECT_FALSE(box.contains("截止时间之后")) << box.toStdString();
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    const qlonglong doc = paid.front().value("DJH000").toLongLong();
    auto handed_step = boxesUntil(c, "the hand-in to be registered", [&] {
      return value("select JKBID0 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}).toLongLong() > 0 && !handInDesk();
    });
    const QStringList handed = co_await handed_step;
    for (const QString& box : handed) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    // The slip's cut-off lies in the evening too.
    EXPECT_GE(value("select JSSJ00 from BM_JKB000 where JKDH00 = (select JKBID0 from ZY_BRJFB0 where DJH000 = :d)",
                    {{":d", doc}}).toString(),
              paidAt);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// One of the demo's own stays charged at F5 as it stands: its account and
// its resident doctor come from the stay, so one item and F12 save without
// a choice made by hand.
TEST_P(CashierDay, ASeededStayIsChargedAtF5) {
  const QString zyh = "0000000101";
  const qlonglong zyid = value("select ZYID00 from ZY_BRXXB0 where ZYH000 = :z", {{":z", zyh}}).toLongLong();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openStay(c, Qt::Key_F5, zyh));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") != nullptr || Cashier::activeModal(); }));
    if (!desk("frmZYSF_FYXX00_REG000"))
      throw ScenarioStopped{"a box instead of charge entry: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(chargeRow(c, "xcg"));
    const int before = int(QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size());
    HIS_STEP(c.key(Qt::Key_F12));
    // Every box answered as it offers until the question whether to charge
    // another patient, answered 否: charge entry closes, and its frame with
    // it (the exit looks for frames left empty).
    QStringList said;
    for (;;) {
      HIS_STEP(c.until("the charge to be saved", [] { return Cashier::activeModal() != nullptr; }));
      QWidget* box = Cashier::activeModal();
      said << Cashier::read(box).text;
      if (said.last().contains("是否继续对其它病人进行收费登记吗?")) {
        auto no_step = c.answer("否");
        co_await no_step;
        break;
      }
      auto answer_step = c.answer(Cashier::buttonOf(box, "是") ? "是" : "确定");
      co_await answer_step;
    }
    HIS_STEP(c.until("charge entry to close", [] { return desk("frmZYSF_FYXX00_REG000") == nullptr; }));
    EXPECT_GT(QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size(), before);
    EXPECT_EQ(items(zyid), "血常规 20.00");
    // The treatment slip of the saved document, announced and printed on the demo's printer.
    EXPECT_TRUE(said.join("\n").contains("请准备好打印机,放入诊疗单打印( 共1 张)!")) << said.join(" | ").toStdString();
    // "nk" typed into the department column at speed: its picker got both letters.
    EXPECT_EQ(value("select b.BMMC00 from ZY_FYMX00 f join BM_BMBM00 b on b.BMBH00 = f.ZXKS00 where f.ZYID00 = :z",
                    {{":z", zyid}}).toString().trimmed(),
              "内科");
    EXPECT_EQ(value("select ZXYS00 from ZY_FYMX00 where ZYID00 = :z", {{":z", zyid}}).toLongLong(),
              value("select SXYS00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toLongLong());
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// A returning patient: 复诊病人 on the admission desk, the patient found by
// name, a new stay on the 病人入院登记 desk with its lists filled and the
// deposit account the stay's own.
TEST_P(CashierDay, AReturningPatient) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    HIS_STEP(c.key(Qt::Key_V, Qt::AltModifier));
    auto finder_step = c.modal<QDialog>("the patient finder");
    QDialog* finder = co_await finder_step;
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(fill(c, "edBRXM00", "吴磊"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the patient's row", [finder] { return !finder->isVisible() || QApplication::focusWidget() != finder->findChild<QWidget*>("edBRXM00"); }));
    if (finder->isVisible()) HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the returning patient's desk", [] {
      return !Cashier::activeModal() && frmMain->activeChild() && frmMain->activeChild()->widget()->objectName() != "frmMZSF_BuyCardInfo";
    }));
    const QString deskName = frmMain->activeChild()->widget()->objectName();
    QWidget* d = frmMain->activeChild()->widget();
    auto* category = d->findChild<QComboBox*>("edRYLB00");
    if (!category || category->count() == 0) throw ScenarioStopped{"the 入院类别 list of " + deskName + " is empty"};
    auto* account = d->findChild<QComboBox*>("edJFLBMC");
    EXPECT_TRUE(account && account->currentText() == "住院预交金") << (account ? account->currentText().toStdString() : "");
    HIS_STEP(tabTo(c, "edRZBQMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(tabTo(c, "edRZKSMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    // The contact phone is the patient's stored one, shown and not typed.
    EXPECT_EQ(d->findChild<QLineEdit*>("edBRLXDH")->text(), "13900000105");
    HIS_STEP(fill(c, "edYJJE00", "200"));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    const QVariant patient = value("select BRID00 from BM_BRXXB0 where BRXM00 = '吴磊'");
    auto saved_step = boxesUntil(c, "the returning patient's stay to be saved", [this, patient] {
      return value("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", patient}}).toInt() == 2;
    }, "200");
    co_await saved_step;
    const auto stay =
        rows("select ZYID00, YBLB00 from ZY_BRXXB0 where BRID00 = :b order by ZYID00 desc", {{":b", patient}}).front();
    EXPECT_EQ(stay.value("YBLB00").toString(), "0");
    EXPECT_EQ(deposits(stay.value("ZYID00").toLongLong()), "200.00");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// Bad input at the desks, as a cashier types it: what each field keeps (or
// what it makes of it) once the cashier has left it.
TEST_P(CashierDay, BadInputAtTheDesks) {
  struct Case {
    const char* what;
    const char* field;
    QString typed;
    const char* shownIn;  // the field that shows the result
    QString shown;
  };
  const Case cases[] = {
      {"a name longer than the stored 40 characters", "edBRXM00", QString(60, QChar(u'张')), "edBRXM00",
       QString(40, QChar(u'张'))},
      {"an 18-digit identity number gives the birth date", "edBRZJBH", "330106196207070012", "edBRCSRQ", "19620707"},
      // A number with a wrong check digit is no identity number: the birth date stays.
      {"a wrong check digit gives no birth date", "edBRZJBH", "330106197003120010", "edBRCSRQ", "19620707"},
      // The box stays open to a typed number; a letter stands for that
      // letter's next number (the demo has none of X yet: X0).
      {"a letter typed into the inpatient number", "edZYH000", "X", "edZYH000", "X0"},
  };
  std::vector<QString> seen;
  const int stays = value("select count(*) from ZY_BRXXB0").toInt();  // the demo program's own
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    for (const Case& k : cases) {
      HIS_STEP(fill(c, k.field, k.typed));
      HIS_STEP(c.key(Qt::Key_Tab));
      // A box the input raises is read and closed as the cashier would.
      while (QWidget* m = Cashier::activeModal()) {
        HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
      }
      QWidget* f = desk("frmMZSF_BuyCardInfo")->findChild<QWidget*>(k.shownIn);
      if (auto* e = qobject_cast<QLineEdit*>(f))
        seen.push_back(e->text());
      else if (auto* d = qobject_cast<QDateEdit*>(f))
        seen.push_back(d->date().toString("yyyyMMdd"));
      else
        seen.push_back("(no field " + QString(k.shownIn) + ")");
    }
    // Nothing of it is stored: the desk is left with 退出 and its question answered 是.
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    auto left_step = boxesUntil(c, "the admission desk to close", [] { return desk("frmMZSF_BuyCardInfo") == nullptr; });
    co_await left_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select count(*) from ZY_BRXXB0").toInt(), stays);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], cases[i].shown) << cases[i].what;
}

// The deposit corrections reached by their menu items: a 500.00 cash deposit
// taken at F4 is given back whole at "住院预交金退款登记" (confirmation and
// the reason prompt; the demo keeps no approver's code), on the next serial
// of the cashier's refund receipts, which the receipt prints as
// "serial(old serial)"; then the void form and the deposit query open.
TEST_P(CashierDay, ADepositRefundedAndTheCorrectionsFromTheMenu) {
  const QString zyh = "0000000101";
  const Binds patient{{":z", zyh}};
  const QString refundSerial =
      value("select PJDQH0 from BM_PJLYQK where PJLXBM = 4 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toString().trimmed();
  const QString account = "select ZYE000 from ZY_BRZHXX where JFLBID = 2 and BRID00 = "
                          "(select BRID00 from ZY_BRXXB0 where ZYH000 = :z)";
  const QString before = money(account, patient);
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(depositAtF4(c, zyh, "陈明", "500"));
    const QString paid = QString::number(before.toDouble() + 500, 'f', 2);
    auto taken_step = boxesUntil(c, "the deposit to be taken", [&] { return money(account, patient) == paid; }, "500");
    co_await taken_step;
    const QString oldSerial = value("select p.PJXH00 from ZY_BRJFB0 a, ZY_PJSYQK p where a.PJH000 = p.PJH000 "
                                    "order by a.DJH000 desc limit 1")
                                  .toString()
                                  .trimmed();

    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_BACK")));
    HIS_STEP(c.until("the refund form", [] { return desk("frmZYSF_YJJTK0_REG000") != nullptr; }));
    HIS_STEP(fill(c, "edMRN000", zyh));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the receipts listed", [] {
      auto* list = desk("frmZYSF_YJJTK0_REG000")->findChild<QAbstractItemView*>("DBGridEh1");
      return Cashier::activeModal() || (list && list->model()->rowCount() > 0);
    }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto refunded_step = boxesUntil(c, "the refund to be booked", [] { return desk("frmZYSF_YJJTK0_REG000") == nullptr; });
    const QStringList refunded = co_await refunded_step;
    EXPECT_TRUE(refunded.join("\n").contains("确定收回病人陈明手中的预交金吗?")) << refunded.join(" | ").toStdString();
    EXPECT_EQ(money(account, patient), before);
    EXPECT_EQ(value("select p.PJXH00 || p.PLBH00 || p.SFDY00 from ZY_BRJFB0 a, ZY_PJSYQK p where a.PJH000 = p.PJH000 "
                    "and a.JFBZ00 = '1' and a.JFJE00 = -500")
                  .toString()
                  .trimmed(),
              refundSerial + "4Y");
    // The refund receipt, the newest print, names the refunded receipt.
    QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    if (jobs.isEmpty()) throw ScenarioStopped{"no refund receipt printed"};
    QProcess text;
    text.start("pdftotext", {programDir() + "/prints/" + jobs.last(), "-"});
    text.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(refundSerial + "(" + oldSerial + ")"));

    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_ZF")));
    HIS_STEP(c.until("the void form", [] { return desk("frmZYSF_YJJ000_TSCL00") != nullptr; }));
    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_Cir")));
    HIS_STEP(c.until("the deposit query", [] { return desk("frmMZSF_MZYJJ0_Cir000") != nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// A new patient admitted at F2 to the bed chosen from the 床位号 list with
// the mouse: the field keeps the bed, the stay occupies it on the ward's
// chart, and the returning-patient desk no longer offers it.
TEST_P(CashierDay, TheBedChosenWithTheMouseIsOccupiedByTheNewStay) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    QWidget* d = desk("frmMZSF_BuyCardInfo");
    HIS_STEP(fill(c, "edBRXM00", "周晓"));
    HIS_STEP(fill(c, "edBRLXDH", "13800000002"));
    HIS_STEP(tabTo(c, "edRZBQMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(tabTo(c, "edRZKSMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(pickDoctor(c, "edZYYSXM", "lm"));
    HIS_STEP(pickDoctor(c, "edSZYSXM", "lm"));
    // The mouse on the bed list's arrow, then on NK07 in the list that drops down.
    auto* beds = d->findChild<QComboBox*>("edZYCH00");
    if (!beds) throw ScenarioStopped{"no 床位号 on the admission desk"};
    HIS_STEP(c.clickAt(beds, QPoint(beds->width() - 6, beds->height() / 2)));
    HIS_STEP(c.until("the bed list to drop down", [beds] { return beds->view()->isVisible(); }));
    // A list just dropped down takes no click for a double-click's time, as
    // a person's hand needs it anyway to reach the row.
    {
      QElapsedTimer dropped;
      dropped.start();
      HIS_STEP(c.until("the hand to reach the row", [&dropped] {
        return dropped.elapsed() > QApplication::doubleClickInterval() + 100;
      }));
    }
    const int nk07 = beds->findText("NK07");
    if (nk07 < 0) throw ScenarioStopped{"NK07 is not offered: " + QString::number(beds->count()) + " beds"};
    QAbstractItemView* list = beds->view();
    HIS_STEP(c.clickAt(list->viewport(), list->visualRect(list->model()->index(nk07, 0)).center()));
    HIS_STEP(c.until("the bed list to close", [beds] { return !beds->view()->isVisible(); }));
    EXPECT_EQ(beds->currentText(), "NK07");
    HIS_STEP(fill(c, "edYJJE00", "500"));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto said_step = boxesUntil(c, "the admission to be saved", [this] {
      return value("select count(*) from ZY_BRXXB0 where XM0000 = '周晓'").toInt() == 1;
    });
    co_await said_step;
    const auto stay = rows("select ZYID00, RYCWH0 from ZY_BRXXB0 where XM0000 = '周晓'").front();
    EXPECT_EQ(stay.value("RYCWH0").toString().trimmed(), "NK07");
    EXPECT_EQ(value("select CWZT00 from BM_CWK000 where CH0000 = 'NK07'").toString().trimmed(), "1");
    EXPECT_EQ(value("select ZYID00 from BM_CWK000 where CH0000 = 'NK07'").toLongLong(), stay.value("ZYID00").toLongLong());
    EXPECT_EQ(value("select count(*) from VW_ZY_CWK000 where CH0000 = 'NK07'").toInt(), 0);
    // The deposit receipt and the patient's wristband, both PDFs of the demo's printer.
    const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    EXPECT_EQ(jobs.size(), 2);
    EXPECT_EQ(value("select count(*) from BQ_BRBSM0 where ZYID00 = :z", {{":z", stay.value("ZYID00")}}).toInt(), 1);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// A new stay on the demo carries one number as its inpatient and its record
// number: the admission desk fills 病案号 from 住院号 and keeps it so; the
// deposit receipt, the daily-bill window, the void desk's 住院号 column and
// the receipt's reprint all show that number as it is stored.
TEST_P(CashierDay, ANewStaysNumberIsTheSameOnEveryDeskAndPaper) {
  QString zyh;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    QWidget* admission = desk("frmMZSF_BuyCardInfo");
    HIS_STEP(fill(c, "edBRXM00", "郭玲"));
    HIS_STEP(fill(c, "edBRLXDH", "13800000003"));
    HIS_STEP(tabTo(c, "edRZBQMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(tabTo(c, "edRZKSMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(pickDoctor(c, "edZYYSXM", "lm"));
    HIS_STEP(pickDoctor(c, "edSZYSXM", "lm"));
    auto* record = admission->findChild<QLineEdit*>("edMRN000");
    const QString drawn = admission->findChild<QLineEdit*>("edZYH000")->text();
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(record->text(), drawn);
    EXPECT_FALSE(record->isEnabled()) << "the record number follows the inpatient number";
    HIS_STEP(fill(c, "edYJJE00", "500"));
    int before = printed();
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto said_step = boxesUntil(c, "the admission to be saved", [this] {
      return value("select count(*) from ZY_BRXXB0 where XM0000 = '郭玲'").toInt() == 1;
    });
    co_await said_step;
    const auto stay = rows("select ZYID00, ZYH000, MRN000 from ZY_BRXXB0 where XM0000 = '郭玲'").front();
    zyh = stay.value("ZYH000").toString().trimmed();
    const qlonglong zyid = stay.value("ZYID00").toLongLong();
    EXPECT_EQ(zyh, drawn);
    EXPECT_EQ(stay.value("MRN000").toString().trimmed(), zyh);
    // The deposit receipt (the one PDF naming the cashier) prints the number.
    HIS_STEP(c.until("the receipt and the wristband", [&] { return printed() >= before + 2; }));
    bool receiptNamesIt = false;
    for (const QString& text : printedSince(before))
      if (text.contains("王收费")) receiptNamesIt = text.contains(zyh);
    EXPECT_TRUE(receiptNamesIt) << printedSince(before).join(" | ").toStdString();

    // A charge at F5 makes today's bill.
    HIS_STEP(openStay(c, Qt::Key_F5, zyh));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") != nullptr; }));
    HIS_STEP(chargeRow(c, "xcg"));
    HIS_STEP(c.key(Qt::Key_F12));
    auto charged_step = boxesUntil(c, "the charge to be saved", [&] { return charges(zyid) == "20.00"; });
    co_await charged_step;

    // 住院日清单查询: the bill's 住院号 as stored (not the number it reads as).
    HIS_STEP(c.pick(frmMain->action("Action_TJ_RQD")));
    HIS_STEP(c.until("the daily-bill query", [] { return desk("frmZYSF_ZYRiQingDanCir") || Cashier::activeModal(); }));
    QWidget* bills = desk("frmZYSF_ZYRiQingDanCir");
    if (!bills) throw ScenarioStopped{"a box instead of the daily-bill query: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(fill(c, "edZYH", zyh));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto* billList = bills->findChild<QAbstractItemView*>("DBGridEh2");
    auto billed_step = boxesUntil(c, "today's bill", [billList] { return billList->model()->rowCount() > 0; });
    co_await billed_step;
    EXPECT_EQ(billList->model()->index(0, 3).data().toString(), zyh);

    // 住院预交金作废登记, searched by its 住院号: the row's 住院号.
    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_ZF")));
    HIS_STEP(c.until("the void desk", [] { return desk("frmZYSF_YJJ000_TSCL00") != nullptr; }));
    HIS_STEP(fill(c, "edMRN000", zyh));
    HIS_STEP(c.key(Qt::Key_Return));
    auto* voidList = desk("frmZYSF_YJJ000_TSCL00")->findChild<QAbstractItemView*>("DBGridEh1");
    auto voids_step = boxesUntil(c, "the receipt on the void desk", [voidList] { return voidList->model()->rowCount() > 0; });
    co_await voids_step;
    EXPECT_EQ(voidList->model()->index(0, 1).data().toString(), zyh);

    // 住院病人预交金查询 by the 住院号, then 补打预交金单: the reprint names
    // the stay as the receipt did, with its ward.
    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_Cir")));
    HIS_STEP(c.until("the deposit query", [] { return desk("frmMZSF_MZYJJ0_Cir000") != nullptr; }));
    QWidget* query = desk("frmMZSF_MZYJJ0_Cir000");
    HIS_STEP(fill(c, "edZYH000", zyh));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto* reprint = query->findChild<QAbstractButton*>("btnPrint");
    auto listed_step = boxesUntil(c, "the receipt in the query", [reprint] { return reprint->isEnabled(); });
    co_await listed_step;
    before = printed();
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    auto reprinted_step = boxesUntil(c, "the reprint", [&] { return printed() > before; });
    co_await reprinted_step;
    const QStringList reprinted = printedSince(before);
    EXPECT_EQ(reprinted.size(), 1);
    EXPECT_TRUE(reprinted.join("|").contains(zyh) && reprinted.join("|").contains("内科病区"))
        << reprinted.join(" | ").toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// The README's word on the demo cashier: he may stand guarantor and approve
// allowed arrears, so both desks are on his 预交金管理 menu and open there.
TEST_P(CashierDay, TheGuaranteeAndArrearsDesksAreOnTheCashiersMenu) {
  const struct {
    const char* action;
    const char* desk;
  } items[] = {{"Action_ZY_Manage", "TfrmZYSF_DanBaoCir"}, {"Action_ZY_QFCYGL", "TfrmZYSF_QianFeiGL"}};
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    for (const auto& item : items) {
      QAction* a = frmMain->action(item.action);
      if (!a) throw ScenarioStopped{QString("no menu item ") + item.action};
      EXPECT_TRUE(a->isVisible() && a->isEnabled()) << item.action;
      if (!a->isVisible() || !a->isEnabled()) continue;
      HIS_STEP(c.pick(a));
      const QString name = item.desk;
      auto opened = [name] {
        QWidget* w = frmMain->activeChild() ? frmMain->activeChild()->widget() : nullptr;
        return w && QString(w->metaObject()->className()).endsWith("::" + name);
      };
      HIS_STEP(c.until(name, [opened] { return opened() || Cashier::activeModal(); }));
      if (!opened()) throw ScenarioStopped{"a box instead of " + name + ": " + Cashier::read(Cashier::activeModal()).text};
      // Esc closes the desk and leaves no empty frame behind.
      HIS_STEP(c.key(Qt::Key_Escape));
      HIS_STEP(c.until(name + " to close", [opened] { return !opened(); }));
      HIS_STEP(c.until("its frame to go", [] {
        for (QMdiSubWindow* s : frmMain->mdiArea()->subWindowList())
          if (!s->isHidden()) return false;
        return true;
      }));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(CashierDay);

}  // namespace
}  // namespace his::acceptance

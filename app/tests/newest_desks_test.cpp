// The newest desks on the demo as shipped, reached from the main window as a
// cashier reaches them: the discharge settlement of a self-pay and of an
// insured stay, the daily bills and their summary, and the day's hand-in with
// the finance office's confirmation. The database is looked at after each
// step, and every print is a PDF of the demo's printer folder.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include "app/tests/cashier_desks.h"
#include "cashier/hand_in_query_form.h"
#include "printing/rp_preview_form.h"

namespace his::acceptance {
namespace {

class NewestDesks : public CashierDesks {
 protected:
  // The PDFs the demo's printers have made so far.
  int printed() const { return int(QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size()); }
  // The working window in front, by its form's class.
  static QWidget* deskOf(const char* className) {
    if (!frmMain || !frmMain->activeChild()) return nullptr;
    QWidget* w = frmMain->activeChild()->widget();
    return w && QString(w->metaObject()->className()).endsWith(QString("::") + className) ? w : nullptr;
  }
  // A date a day earlier, as the cashier moves it: Tab to its day and one
  // step down (on the first of a month, the month a step down instead).
  static Step<> dayBack(Cashier& c, QDateEdit* date) {
    HIS_STEP(c.walkTo("the date", [date](QWidget* w) { return w == date; }));
    const QDateTimeEdit::Section section = date->date().day() > 1 ? QDateTimeEdit::DaySection : QDateTimeEdit::MonthSection;
    const QDate before = date->date();
    for (int i = 0; i < 3 && date->currentSection() != section; ++i) HIS_STEP(c.key(Qt::Key_Tab));
    HIS_STEP(c.key(Qt::Key_Down));
    if (!(date->date() < before)) throw ScenarioStopped{"the date " + date->objectName() + " did not move back"};
  }
  template <typename T>
  static T* part(QWidget* desk, const char* name) {
    T* w = desk ? desk->findChild<T*>(name) : nullptr;
    if (!w) throw ScenarioStopped{QString("no ") + name + " on the desk"};
    return w;
  }
};

// 收费员缴款设置: the cashier's open payments listed and handed in on the
// next slip of his stock, the slip printed; then, at the finance office
// (ADMIN), the hand-in confirmed and found again in the hand-in query.
TEST_P(NewestDesks, TheCashiersDayIsHandedInConfirmedAndFound) {
  const int open = value("select count(*) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0").toInt();
  ASSERT_GT(open, 0);
  const QString slip = value("select PJDQH0 from BM_PJLYQK where PJLXBM = 6 and PJSYR0 = 1001").toString().trimmed();
  QString handIn;
  int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_FY_JK")));
    HIS_STEP(c.until("the hand-in desk", [] { return deskOf("TfrmZYSF_SFY000_Settle") || Cashier::activeModal(); }));
    QWidget* d = deskOf("TfrmZYSF_SFY000_Settle");
    if (!d) throw ScenarioStopped{"a box instead of the hand-in desk: " + Cashier::read(Cashier::activeModal()).text};
    EXPECT_EQ(part<QLineEdit>(d, "edYJJXH0")->text(), slip);
    // The cut-off offered is today at the demo hospital's hand-in time
    // (17:30), which lies ahead of the clock until then: the cashier hands
    // in up to yesterday's, a step down on the date's day (on its month on
    // the first of a month).
    HIS_STEP(dayBack(c, part<QDateEdit>(d, "edToSFDate")));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "the open payments", [d] { return part<QTableWidget>(d, "DBGrid1")->rowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    EXPECT_EQ(part<QTableWidget>(d, "DBGrid1")->rowCount(), open);
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto done_step = boxesUntil(c, "the hand-in to be registered", [] { return deskOf("TfrmZYSF_SFY000_Settle") == nullptr; });
    const QStringList said = co_await done_step;
    for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    handIn = value("select max(JKBID0) from ZY_BRJFB0 where JFCZY0 = 1001").toString();
    EXPECT_EQ(value("select count(*) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0").toInt(), 0);
    EXPECT_EQ(value("select count(*) from BM_JKB000 where SFY000 = 1001").toInt(), 1);
    EXPECT_EQ(value("select PJXH00 from BM_JKB000 where SFY000 = 1001").toString().trimmed(), slip);
    // The demo cashier's hand-in document is previewed (his ZYJKD0 "N"): the
    // cashier's daily report, then the deposit lists he asked for. 打印 with
    // 套打 ticked prints the slip of the hand-in; 退出 closes the lists.
    QList<printing::TFormRpPreview*> previews;
    printing::TFormRpPreview* report = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) {
        previews << p;
        if (p->StatusText(3) == "缴款单据") report = p;
      }
    EXPECT_EQ(previews.size(), 2);
    if (!report) throw ScenarioStopped{"no preview of the hand-in's report"};
    auto* slipBox = part<QAbstractButton>(report, "cdPrintPart");
    EXPECT_TRUE(slipBox->isEnabled() && slipBox->isChecked());
    HIS_STEP(c.click(part<QAbstractButton>(report, "BtnPrint")));
    auto slip_step = boxesUntil(c, "the slip to be printed", [&] { return printed() > before; });
    const QStringList slipSaid = co_await slip_step;
    EXPECT_TRUE(slipSaid.isEmpty()) << slipSaid.join(" | ").toStdString();
    EXPECT_EQ(printed(), before + 1);
    // His hand-in in the hand-in query.
    HIS_STEP(c.pick(frmMain->action("Action_TJ_JKCir")));
    HIS_STEP(c.until("the hand-in query", [] { return deskOf("TfrmZYSF_SFY000_Cir000") || Cashier::activeModal(); }));
    QWidget* q = deskOf("TfrmZYSF_SFY000_Cir000");
    if (!q) throw ScenarioStopped{"a box instead of the hand-in query: " + Cashier::read(Cashier::activeModal()).text};
    // His own hand-ins of today are offered; this one was cut at yesterday's time.
    HIS_STEP(dayBack(c, static_cast<cashier::TfrmZYSF_SFY000_Cir000*>(q)->edFromDate));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto found_step = boxesUntil(c, "the hand-in in the query", [q] { return part<QTableWidget>(q, "DBGrid1")->rowCount() > 0; });
    co_await found_step;
    // A row per kind of paper the hand-in took, each of this hand-in.
    for (const QVariantMap& row : static_cast<cashier::TfrmZYSF_SFY000_Cir000*>(q)->rows())
      EXPECT_EQ(row.value("JKDH00").toString().trimmed(), handIn);
    // The lists stay open until the program ends with them.
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);

  code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(c.pick(frmMain->action("Action_FY_JkQR")));
    HIS_STEP(c.until("the confirmation desk", [] { return deskOf("TfrmZYSF_BRJKQR_EDIT00") || Cashier::activeModal(); }));
    QWidget* d = deskOf("TfrmZYSF_BRJKQR_EDIT00");
    if (!d) throw ScenarioStopped{"a box instead of the confirmation desk: " + Cashier::read(Cashier::activeModal()).text};
    // The office's period starts after yesterday's cut-off; the hand-in up
    // to yesterday's lies a day earlier.
    QList<QDateEdit*> dates = d->findChildren<QDateEdit*>();
    dates.removeIf([](QDateEdit* e) { return !e->isVisible(); });
    if (dates.size() != 2) throw ScenarioStopped{"the confirmation page shows no period"};
    HIS_STEP(dayBack(c, dates.front()));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "the hand-ins awaiting confirmation", [d] {
      for (QTableWidget* t : d->findChildren<QTableWidget*>())
        if (t->isVisible() && t->rowCount() > 0) return true;
      return false;
    });
    co_await listed_step;
    HIS_STEP(c.key(Qt::Key_D, Qt::AltModifier));
    auto confirmed_step = boxesUntil(c, "the hand-in to be confirmed", [&] {
      return value("select count(*) from BM_JKB000 where SFY000 = 1001 and JKQRBZ = '1'").toInt() == 1;
    });
    co_await confirmed_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(NewestDesks);

}  // namespace
}  // namespace his::acceptance

// The insured charge uploads outside a settlement on the demo as shipped,
// reached from the main window's menus as the demo cashier reaches them, the
// insurance client simulator answering: the daily bill of the whole
// hospital. The database is looked at after each step.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class InsuredUploads : public CashierDesks {
 protected:
  static Step<QWidget*> openDeskOf(Cashier& c, const char* action, const char* form) {
    QAction* a = frmMain->action(action);
    if (!a || !a->isVisible() || !a->isEnabled()) throw ScenarioStopped{QString("no menu item ") + action};
    HIS_STEP(openDesk(c, action, form));
    co_return desk(form);
  }
  static Step<> leave(Cashier& c, const char* form) {
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    const QString name = form;
    HIS_STEP(c.until(name + " to close", [name] { return desk(name) == nullptr; }));
  }
};

// 全院医保日清单发送 twice: the first run sends the three stays charged today
// and records each, the second finds them sent.
TEST_P(InsuredUploads, TheWholeHospitalsDailyBillGoesOnceADay) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList first, second;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDeskOf(c, "Action_FY_YBRQDFS", "frmZYSF_YBBRRQDFS");
    QWidget* f = co_await open_step;
    auto* memo = part<QPlainTextEdit>(f, "Memo");
    QAbstractButton* all = nullptr;
    for (auto* b : f->findChildren<QAbstractButton*>())
      if (b->text() == "全院医保日清单发送") all = b;
    if (!all) throw ScenarioStopped{"no 全院医保日清单发送"};
    for (QStringList* log : {&first, &second}) {
      memo->clear();
      HIS_STEP(c.click(all));
      auto run_step = boxesUntil(c, "the run", [all, memo] { return all->isEnabled() && !memo->toPlainText().isEmpty(); });
      const QStringList boxes = co_await run_step;
      EXPECT_EQ(boxes, QStringList{"确定对全院的医保病人进行日清单发送处理吗?"});
      *log = memo->toPlainText().split('\n');
    }
    HIS_STEP(leave(c, "frmZYSF_YBBRRQDFS"));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  for (const char* number : {"0000000140", "0000000141", "0000000142"}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(first.contains(QString("◆√ 恭喜! 住院号: ") + number + "医保病人日清单发送成功!")) << first.join("\n").toStdString();
    EXPECT_FALSE(second.join("\n").contains(number)) << second.join("\n").toStdString();
    EXPECT_EQ(value(QString("select count(*) from BM_RQDFS0 r join ZY_BRXXB0 z on z.ZYID00 = r.ZYID00"
                            " where z.ZYH000 = '%1' and r.QDRQ00 = SERVER_DATE() and r.JSPC00 <> ''")
                        .arg(number))
                  .toInt(),
              1);
  }
}

HIS_INSTANTIATE_DB_TEST(InsuredUploads);

}  // namespace
}  // namespace his::acceptance

// 周婷's discharge on the demo as shipped, from the main window as a cashier
// does it: her ward has discharged her with her daughter 周婷之女 on her stay.
// At F8 the cashier settles the daughter's charges first (母婴 → 周婷之女),
// then hers; her settlement registers the daughter with the insurance
// client under her card and uploads the daughter's settlement. 费用管理 →
// 新生儿数据异常补传 then finds the daughter by her mother's number, takes the
// upload back and sends it again.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QPointer>

#include "app/tests/cashier_desks.h"
#include "insurance/newborn_reupload_form.h"

namespace his::acceptance {
namespace {

class NewbornWalk : public CashierDesks {
 protected:
  QString daughterDocument() {
    return value("select coalesce(YBSM04, '') from ZY_JZB000 where ZYID00 = 586 and YEXM00 = :n",
                 {{":n", QStringLiteral("周婷之女")}})
        .toString()
        .trimmed();
  }
};

TEST_P(NewbornWalk, TheMothersDischargeUploadsHerDaughterAndTheWindowRedoesIt) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList daughterBoxes, motherBoxes, windowBoxes;
  QString uploaded, again;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto opened = settlementFormAtF8(c, "0000000186");
    QWidget* form = co_await opened;
    QPointer<QAbstractButton> confirm = form->findChild<QAbstractButton*>("BtnConfirm");
    QPointer<QComboBox> owner = form->findChild<QComboBox*>("CBMYXM00");
    HIS_STEP(c.until("the stay's totals", [confirm] { return Cashier::activeModal() || (confirm && confirm->isEnabled()); }));
    if (!owner || !owner->isVisible()) throw ScenarioStopped{"no 母婴 choice on the form"};
    // The daughter's charges first: her name is the last of 母婴.
    HIS_STEP(c.clickAt(owner, owner->rect().center()));
    HIS_STEP(c.key(Qt::Key_End));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the daughter chosen", [owner] { return owner && owner->currentText() == "周婷之女"; }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto daughter = boxesUntil(c, "the daughter's settlement", [this, confirm, owner] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = 586 and YEXM00 = :n", {{":n", QStringLiteral("周婷之女")}})
                     .toInt() == 1 &&
             confirm && confirm->isEnabled() && owner && owner->currentText() == "母亲";
    });
    daughterBoxes = co_await daughter;
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto mother = boxesUntil(c, "her discharge settlement", [this] {
      return value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 586").toString().trimmed() == "4" &&
             desk("frmZYSF_FYJS00") == nullptr;
    });
    motherBoxes = co_await mother;
    uploaded = daughterDocument();

    // 费用管理 → 新生儿数据异常补传.
    QAction* item = nullptr;
    for (QAction* a : frmMain->findChildren<QAction*>())
      if (a->text().remove('&') == "新生儿数据异常补传" && a->isVisible() && a->isEnabled()) item = a;
    if (!item) throw ScenarioStopped{"no menu item 新生儿数据异常补传"};
    HIS_STEP(c.pick(item));
    HIS_STEP(c.until("the re-upload window", [] { return desk("FrmZYSF_XSEYCSJBC") || Cashier::activeModal(); }));
    if (!desk("FrmZYSF_XSEYCSJBC")) throw ScenarioStopped{"a box instead of the window: " + Cashier::read(Cashier::activeModal()).text};
    auto* w = static_cast<insurance::TFrmZYSF_XSEYCSJBC*>(desk("FrmZYSF_XSEYCSJBC"));
    // A year back: the arrow down on the from-date's year.
    HIS_STEP(tabTo(c, "edFromDate"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(c.until("a year back", [w] { return w->edFromDate->date() < QDate::currentDate().addYears(-1); }));
    HIS_STEP(fill(c, "edZYH000", "0000000186"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.settle(6));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box instead of the daughter: " + Cashier::read(Cashier::activeModal()).text};
    if (w->Newborns().size() != 1 || w->Settlements().size() != 1)
      throw ScenarioStopped{QString("listed %1 newborns and %2 settlements").arg(w->Newborns().size()).arg(w->Settlements().size())};
    HIS_STEP(c.click(w->bt_xsrfycx));
    auto back = boxesUntil(c, "her upload taken back", [this] { return daughterDocument().isEmpty(); });
    windowBoxes = co_await back;
    HIS_STEP(c.click(w->bt_xsrfyfs));
    auto sent = boxesUntil(c, "her upload sent again", [this] { return !daughterDocument().isEmpty(); });
    windowBoxes += co_await sent;
    again = daughterDocument();
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the window to close", [] { return desk("FrmZYSF_XSEYCSJBC") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(daughterBoxes.contains("该病人还有费用未结算,请继续操作！")) << daughterBoxes.join(" | ").toStdString();
  for (const QString& box : motherBoxes + windowBoxes) {
    EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    EXPECT_FALSE(box.contains("未上传")) << box.toStdString();
  }
  // Registered under her mother's card, her settlement uploaded, and sent
  // again under a new document after the reversal.
  EXPECT_FALSE(value("select coalesce(YBZYH0, '') from BQ_JSXX00 where ZYID00 = 586").toString().trimmed().isEmpty());
  EXPECT_TRUE(uploaded.startsWith("JS")) << uploaded.toStdString();
  EXPECT_TRUE(again.startsWith("JS")) << again.toStdString();
  EXPECT_NE(again, uploaded);
  EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = 586 and coalesce(YEXM00, '') = ''").toInt(), 1);
}

HIS_INSTANTIATE_DB_TEST(NewbornWalk);

}  // namespace
}  // namespace his::acceptance

// A mother's discharge on the demo, from the main window as a cashier does
// it: her ward has discharged her with her daughter on her stay. At F8 the
// cashier settles the daughter's charges first (母婴 → the daughter), then
// hers; her settlement registers the daughter with the insurance client
// under her card and uploads the daughter's settlement. 周婷 comes
// discharged with the demo; 孙丽, in hospital in the demo, is discharged by
// her ward first. 费用管理 → 新生儿数据异常补传 then finds 周婷's daughter by
// her mother's number, takes the upload back and sends it again.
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
  QString daughterDocument(qlonglong stay, const QString& daughter) {
    return value("select coalesce(YBSM04, '') from ZY_JZB000 where ZYID00 = :z and YEXM00 = :n",
                 {{":z", stay}, {":n", daughter}})
        .toString()
        .trimmed();
  }
  QString daughterSerial(qlonglong stay) {
    return value("select coalesce(YBZYH0, '') from BQ_JSXX00 where ZYID00 = :z", {{":z", stay}}).toString().trimmed();
  }
  // F8, the daughter's charges settled first (her name is the last of
  // 母婴), then the mother's discharge; the boxes of each.
  struct Discharge {
    QStringList daughterBoxes, motherBoxes;
  };
  Step<Discharge> settleDaughterThenMother(Cashier& c, QString zyh, qlonglong stay, QString daughter) {
    Discharge out;
    auto opened = settlementFormAtF8(c, zyh);
    QWidget* form = co_await opened;
    QPointer<QAbstractButton> confirm = form->findChild<QAbstractButton*>("BtnConfirm");
    QPointer<QComboBox> owner = form->findChild<QComboBox*>("CBMYXM00");
    HIS_STEP(c.until("the stay's totals", [confirm] { return Cashier::activeModal() || (confirm && confirm->isEnabled()); }));
    if (!owner || !owner->isVisible()) throw ScenarioStopped{"no 母婴 choice on the form"};
    HIS_STEP(c.clickAt(owner, owner->rect().center()));
    HIS_STEP(c.key(Qt::Key_End));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the daughter chosen", [owner, daughter] { return owner && owner->currentText() == daughter; }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto daughters = boxesUntil(c, "the daughter's settlement", [this, confirm, owner, stay, daughter] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = :z and YEXM00 = :n", {{":z", stay}, {":n", daughter}})
                     .toInt() == 1 &&
             confirm && confirm->isEnabled() && owner && owner->currentText() == "母亲";
    });
    out.daughterBoxes = co_await daughters;
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto mothers = boxesUntil(c, "her discharge settlement", [this, stay] {
      if (value("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toString().trimmed() != "4") return false;
      // The form closes, and its frame with it.
      for (QMdiSubWindow* s : frmMain->mdiArea()->subWindowList())
        if (!s->widget() || s->widget()->objectName() == "frmZYSF_FYJS00") return false;
      return true;
    });
    out.motherBoxes = co_await mothers;
    co_return out;
  }
  // What each discharge leaves: the daughter registered under her mother's
  // card and her settlement uploaded, the mother's own settlement apart.
  void expectDaughterUploaded(const Discharge& d, qlonglong stay, const QString& daughter) {
    EXPECT_TRUE(d.daughterBoxes.contains("该病人还有费用未结算,请继续操作！")) << d.daughterBoxes.join(" | ").toStdString();
    for (const QString& box : d.motherBoxes) {
      EXPECT_FALSE(box.contains("失败")) << box.toStdString();
      EXPECT_FALSE(box.contains("未上传")) << box.toStdString();
    }
    EXPECT_FALSE(daughterSerial(stay).isEmpty());
    EXPECT_TRUE(daughterDocument(stay, daughter).startsWith("JS")) << daughterDocument(stay, daughter).toStdString();
    EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = :z and coalesce(YEXM00, '') = ''", {{":z", stay}}).toInt(), 1);
  }
};

// 孙丽, whose daughter 孙丽之女 the demo records on her stay, once her
// ward has discharged her.
TEST_P(NewbornWalk, SunLisDischargeRegistersAndUploadsHerDaughter) {
  execute("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260305', CYDJSJ = '11:00:00', RCYFH0 = :zd, "
          "CYZD00 = 'R50.900' where ZYID00 = 506",
          {{":zd", QStringLiteral("发热")}});
  startInsuranceClient();
  if (HasFatalFailure()) return;
  Discharge d;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto discharged = settleDaughterThenMother(c, "0000000106", 506, "孙丽之女");
    d = co_await discharged;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  expectDaughterUploaded(d, 506, "孙丽之女");
}

TEST_P(NewbornWalk, TheMothersDischargeUploadsHerDaughterAndTheWindowRedoesIt) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const QString daughter = "周婷之女";
  Discharge d;
  QStringList windowBoxes;
  QString uploaded, again;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto discharged = settleDaughterThenMother(c, "0000000186", 586, daughter);
    d = co_await discharged;
    uploaded = daughterDocument(586, daughter);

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
    auto back = boxesUntil(c, "her upload taken back", [&] { return daughterDocument(586, daughter).isEmpty(); });
    windowBoxes = co_await back;
    HIS_STEP(c.click(w->bt_xsrfyfs));
    auto sent = boxesUntil(c, "her upload sent again", [&] { return !daughterDocument(586, daughter).isEmpty(); });
    windowBoxes += co_await sent;
    again = daughterDocument(586, daughter);
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the window to close", [] { return desk("FrmZYSF_XSEYCSJBC") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  expectDaughterUploaded(d, 586, daughter);
  for (const QString& box : windowBoxes) {
    EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    EXPECT_FALSE(box.contains("未上传")) << box.toStdString();
  }
  // Sent again under a new document after the reversal.
  EXPECT_TRUE(uploaded.startsWith("JS")) << uploaded.toStdString();
  EXPECT_TRUE(again.startsWith("JS")) << again.toStdString();
  EXPECT_NE(again, uploaded);
}

HIS_INSTANTIATE_DB_TEST(NewbornWalk);

}  // namespace
}  // namespace his::acceptance

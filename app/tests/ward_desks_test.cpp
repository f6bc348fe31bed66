// The ward-side desks on the demo as shipped, reached from 入院管理 as the
// cashier reaches them and worked by keys: a stay's main diagnosis through
// the lookups over the grid, an operation with its anaesthesia, and in the
// bed window a patient moved to a free bed through the placement dialog, a
// bed reserved and released. The database is looked at after each step.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class WardDesks : public CashierDesks {
 protected:
  // The bed window, a window of its own beside the main window.
  static QWidget* bedWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmBQ_Hcbccl" && w->isVisible()) return w;
    return nullptr;
  }
  static QString fieldText(QWidget* form, const char* name) {
    auto* e = form ? form->findChild<QLineEdit*>(name) : nullptr;
    return e ? e->text() : QString();
  }
  // A box the step raises, its text kept, answered with 是 or 确定.
  static Step<QString> answered(Cashier& c) {
    HIS_STEP(c.until("a box", [] { return Cashier::activeModal() != nullptr; }));
    QWidget* m = Cashier::activeModal();
    auto seen_step = c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定");
    const BoxSeen seen = co_await seen_step;
    co_return seen.text;
  }
};

TEST_P(WardDesks, ADiagnosisAndAnOperationAreRecordedForAStay) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_ZY_BRZDXX")));
    HIS_STEP(c.until("the diagnosis desk", [] { return desk("frmBQ_Diagnose") != nullptr; }));
    // The focus waits in the inpatient number; Enter loads the stay and goes to the grid.
    HIS_STEP(c.type("0000000101"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("陈明's stay", [] { return fieldText(desk("frmBQ_Diagnose"), "edtName") == "陈明"; }));
    // The stay is open for editing: Down appends a row to the empty grid.
    // Category 3, the ICD code by its pinyin, the date and time typed, then
    // the result and the suspected flag, each from the list a space opens.
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(c.key(Qt::Key_Space));
    HIS_STEP(c.type("3"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Space));
    HIS_STEP(c.type("jxzqgy"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Tab));
    HIS_STEP(c.type("2026.03.05"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.type("09:30:00"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Space));
    HIS_STEP(c.type("2"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Space));
    HIS_STEP(c.type("0"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    HIS_STEP(c.until("the diagnosis saved", [this] {
      return Cashier::activeModal() ||
             value("select count(*) from BQ_BRZDXX where ZYID00 = 501 and ZDLB00 = '3'").toInt() == 1;
    }));
    if (QWidget* m = Cashier::activeModal()) {
      QStringList cells;
      auto* grid = desk("frmBQ_Diagnose")->findChild<QAbstractItemView*>("DBGrid1");
      for (int col = 0; col < 15; ++col) cells << grid->model()->index(0, col).data().toString();
      throw ScenarioStopped{"a box at the save: " + Cashier::read(m).text + " row: " + cells.join("|")};
    }
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the diagnosis desk closed", [] { return desk("frmBQ_Diagnose") == nullptr; }));

    HIS_STEP(c.pick(frmMain->action("Action_ZY_SSMZXX")));
    HIS_STEP(c.until("the operation desk", [] { return desk("frmBQ_SsMzXx") != nullptr; }));
    HIS_STEP(c.type("0000000101"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("陈明's operations", [] { return fieldText(desk("frmBQ_SsMzXx"), "edtName") == "陈明"; }));
    HIS_STEP(c.key(Qt::Key_Down));
    // Letters typed on the code open its list with them; Enter takes the
    // first row and goes on; the name is passed; the anaesthesia likewise.
    HIS_STEP(c.type("fqjlwqcs"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.type("qsmz"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    HIS_STEP(c.until("the operation saved", [this] {
      return Cashier::activeModal() || value("select count(*) from BQ_SSMZXX where ZYID00 = 501").toInt() == 1;
    }));
    if (QWidget* m = Cashier::activeModal()) throw ScenarioStopped{"a box at the save: " + Cashier::read(m).text};
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the operation desk closed", [] { return desk("frmBQ_SsMzXx") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const auto diagnosis =
      rows("select ZDM000, ZDMC00, ZDRQ00, ZDSJ00, ZLXG00, SFYZ00, LRR000 from BQ_BRZDXX where ZYID00 = 501");
  ASSERT_EQ(diagnosis.size(), 1u);
  EXPECT_EQ(diagnosis[0].value("ZDM000").toString(), "J20.900");
  EXPECT_EQ(diagnosis[0].value("ZDMC00").toString(), "急性支气管炎");
  EXPECT_EQ(diagnosis[0].value("ZDRQ00").toString(), "20260305");
  EXPECT_EQ(diagnosis[0].value("ZDSJ00").toString(), "09:30:00");
  EXPECT_EQ(diagnosis[0].value("ZLXG00").toString(), "2");
  EXPECT_EQ(diagnosis[0].value("SFYZ00").toString(), "0");
  EXPECT_EQ(diagnosis[0].value("LRR000").toInt(), 1001);
  const auto operation = rows("select SSBH00, MZBH00, MZMC00, SSRQ00 from BQ_SSMZXX where ZYID00 = 501");
  ASSERT_EQ(operation.size(), 1u);
  EXPECT_EQ(operation[0].value("SSBH00").toString(), "47.0100");
  EXPECT_EQ(operation[0].value("MZMC00").toString(), "全身麻醉");
  EXPECT_EQ(operation[0].value("SSRQ00").toString().size(), 8);
}

// 病人换床包床处理: 陈明 (NK01, the first row) moves to the first free bed
// through the placement dialog, which offers his resident; 刘芳 reserves NK07
// and gives it back.
TEST_P(WardDesks, APatientMovesToAFreeBedAndABedIsReservedAndReleased) {
  const QString firstFree =
      value("select min(CH0000) from BM_CWK000 where BQH000 = 301 and CWZT00 = '0'").toString().trimmed();
  QStringList said;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_ZY_HCBCCL")));
    HIS_STEP(c.until("the bed window", [] { return bedWindow() != nullptr && fieldText(bedWindow(), "EdtXm") == "陈明"; }));
    QWidget* w = bedWindow();
    EXPECT_EQ(fieldText(w, "EdtJch"), "01");
    EXPECT_EQ(fieldText(w, "EdtXch"), firstFree.mid(2));
    HIS_STEP(c.key(Qt::Key_A, Qt::AltModifier));
    auto asked_step = answered(c);
    said << co_await asked_step;
    HIS_STEP(c.until("the placement dialog", [] {
      return Cashier::activeModal() && Cashier::activeModal()->objectName() == "frmBQ_Szys";
    }));
    EXPECT_EQ(fieldText(Cashier::activeModal(), "InpEdtZyys"), "李明");
    EXPECT_EQ(fieldText(Cashier::activeModal(), "InpEdtCh"), firstFree);
    HIS_STEP(c.until("the dialog's focus", [] {
      return QApplication::focusWidget() && Cashier::activeModal()->isAncestorOf(QApplication::focusWidget());
    }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto moved_step = answered(c);
    said << co_await moved_step;

    // 刘芳's bed typed without the prefix, the bed to reserve likewise.
    HIS_STEP(c.walkTo("the present bed", [](QWidget* f) { return f->objectName() == "EdtJch"; }));
    HIS_STEP(c.key(Qt::Key_A, Qt::ControlModifier));
    HIS_STEP(c.type("02"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("刘芳's details", [w] { return fieldText(w, "EdtXm") == "刘芳"; }));
    HIS_STEP(c.walkTo("the new bed", [](QWidget* f) { return f->objectName() == "EdtXch"; }));
    HIS_STEP(c.key(Qt::Key_A, Qt::ControlModifier));
    HIS_STEP(c.type("07"));
    HIS_STEP(c.key(Qt::Key_C, Qt::AltModifier));
    auto reserve_step = answered(c);
    said << co_await reserve_step;
    auto reserved_step = answered(c);
    said << co_await reserved_step;

    // The reservation's row, then 退床.
    HIS_STEP(c.walkTo("the present bed", [](QWidget* f) { return f->objectName() == "EdtJch"; }));
    HIS_STEP(c.key(Qt::Key_A, Qt::ControlModifier));
    HIS_STEP(c.type("07"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the release allowed", [w] {
      auto* b = w->findChild<QAbstractButton*>("TBtnTc");
      return b && b->isEnabled() && fieldText(w, "EdtXm") == "刘芳";
    }));
    HIS_STEP(c.key(Qt::Key_T, Qt::AltModifier));
    auto release_step = answered(c);
    said << co_await release_step;
    auto released_step = answered(c);
    said << co_await released_step;
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the bed window closed", [] { return bedWindow() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(said, (QStringList{"确定要换床吗？", "病人换床成功", "确定要包床吗？", "病人包床成功", "确定要退床吗？",
                               "病人退床成功"}));
  EXPECT_EQ(value("select RYCWH0 from ZY_BRXXB0 where ZYID00 = 501").toString(), firstFree);
  EXPECT_EQ(value("select CWZT00 || ':' || ZYID00 from BM_CWK000 where CH0000 = :c", {{":c", firstFree}}).toString(),
            "1:501");
  EXPECT_EQ(value("select NVL(CWZT00, '0') from BM_CWK000 where CH0000 = 'NK01'").toString(), "0");
  EXPECT_EQ(value("select NVL(CWZT00, '0') from BM_CWK000 where CH0000 = 'NK07'").toString(), "0");
  EXPECT_EQ(value("select CWZT00 || ':' || ZYID00 from BM_CWK000 where CH0000 = 'NK08'").toString(), "2:501")
      << "the demo's reservation stays";
}

HIS_INSTANTIATE_DB_TEST(WardDesks);

}  // namespace
}  // namespace his::acceptance

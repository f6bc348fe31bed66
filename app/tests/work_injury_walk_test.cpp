// 钱伟's work-injury charges declared to the fund on the demo as shipped,
// from the main window as a cashier declares them: his ward has discharged
// him, F8 finds him and hands him to the settlement form, whose "工伤申报"
// sends his charges to the work-injury fund through the insurance client,
// keeps the fund's declaration and registers his discharge with it; the
// button is then spent.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPointer>
#include <QPushButton>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class WorkInjuryWalk : public CashierDesks {};

TEST_P(WorkInjuryWalk, TheChargesAreDeclaredToTheFundFromTheSettlementForm) {
  execute("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '11:30:00', RCYFH0 = :zd, "
          "CYZD00 = 'S01.800' where ZYID00 = 508",
          {{":zd", QStringLiteral("头皮裂伤")}});
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList seen;
  bool spent = false;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto opened = settlementFormAtF8(c, "0000000108");
    QWidget* form = co_await opened;
    auto* declare = part<QPushButton>(form, "btnGSFYSB");
    HIS_STEP(c.until("工伤申报", [declare] { return Cashier::activeModal() || declare->isEnabled(); }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box on the form: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(c.click(declare));
    for (;;) {
      HIS_STEP(c.until("the declaration", [&] {
        return Cashier::activeModal() || (!declare->isEnabled() && !seen.isEmpty());
      }));
      QWidget* m = Cashier::activeModal();
      if (!m) break;
      if (QString(m->metaObject()->className()).endsWith("TfrmZYSF_Splash")) {
        QPointer<QWidget> waiting(m);
        HIS_STEP(c.until("the fund's answer", [waiting] { return !waiting || !waiting->isVisible(); }));
        continue;
      }
      if (QString(m->metaObject()->className()).endsWith("TFrmMZSF_JMJKDAOP")) {
        // "居民健康档案选项": confirmed as offered.
        QPointer<QWidget> options(m);
        HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
        HIS_STEP(c.until("the health-record options' question", [options] {
          return !options || !options->isVisible() || Cashier::activeModal() != options;
        }));
        continue;
      }
      seen << Cashier::read(m).text;
      if (!Cashier::buttonOf(m, "是") && !Cashier::buttonOf(m, "确定"))
        throw ScenarioStopped{QString("a window in the way of the declaration: ") + m->metaObject()->className()};
      HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
    }
    spent = !declare->isEnabled();
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the form to close", [] { return desk("frmZYSF_FYJS00") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(seen.contains("社保工伤记帐收费费用申报成功！!")) << seen.join(" | ").toStdString();
  EXPECT_TRUE(spent);
  const auto declared = rows("select GSDJH0, DJLSH0, FYSBRQ from ZY_GSSBDJ where ZYID00 = 508");
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_EQ(declared[0].value("GSDJH0").toString().trimmed(), "GS260008");
  EXPECT_TRUE(declared[0].value("DJLSH0").toString().startsWith("GS"));
  EXPECT_EQ(declared[0].value("FYSBRQ").toString().trimmed().size(), 8);
  // The declaration settles nothing here: the charges stay open for the fund.
  EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = 508").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(WorkInjuryWalk);

}  // namespace
}  // namespace his::acceptance

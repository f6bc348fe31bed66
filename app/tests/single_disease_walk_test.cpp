// 赵军's appendicitis settled by its quota on the demo as shipped, from the
// main window as a cashier settles it: his ward has discharged him, F8 finds
// him, the settlement form's 出院结算 asks the disease (his registered one
// ticked), the bed days and then shows his charges split into the disease's
// part and the rest in "单病种数据拆分"; "分开结算" settles each part with
// the insurance client, the quota's amounts are confirmed, and both parts'
// invoices print after their prompts. "合并结算" settles the stay once, and
// "取消结算" writes nothing.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QPointer>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class SingleDiseaseWalk : public CashierDesks {
 protected:
  // His ward discharges him, as it discharged 郑华.
  void dischargedByTheWard() {
    execute("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '11:00:00', RCYFH0 = :zd, "
            "CYZD00 = 'K35.800' where ZYID00 = 507",
            {{":zd", QStringLiteral("急性阑尾炎")}});
  }
  int printed() const { return QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size(); }

  // F8, 赵军 found and handed to the settlement form, 出院结算 pressed; then
  // every window answered as the cashier answers it (the split dialog with
  // `split`) until `done`; the texts of the boxes met.
  Step<QStringList> settleAtF8(Cashier& c, QString split, std::function<bool()> done) {
    auto opened = settlementFormAtF8(c, "0000000107");
    QWidget* form = co_await opened;
    HIS_STEP(c.until("the stay's totals", [form] {
      auto* confirm = form->findChild<QAbstractButton*>("BtnConfirm");
      return Cashier::activeModal() || (confirm && confirm->isEnabled());
    }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    QStringList seen;
    for (;;) {
      // Done only once the split was answered: right after Alt+Q the form
      // may still look as it did before the press.
      HIS_STEP(c.until("the settlement", [&] { return Cashier::activeModal() || (seen.contains("split") && done()); }));
      QWidget* m = Cashier::activeModal();
      if (!m) break;
      const QString cls = m->metaObject()->className();
      if (cls.endsWith("TfrmZYSF_Splash")) {
        QPointer<QWidget> waiting(m);
        HIS_STEP(c.until("the insurance client's answer", [waiting] { return !waiting || !waiting->isVisible(); }));
        continue;
      }
      if (cls.endsWith("TFrmMZSF_JMJKDAOP")) {
        // "居民健康档案选项" after an insured settlement: confirmed as offered.
        QPointer<QWidget> options(m);
        HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
        HIS_STEP(c.until("the health-record options' question", [options] {
          return !options || !options->isVisible() || Cashier::activeModal() != options;
        }));
        continue;
      }
      if (cls.endsWith("TFrmZYSF_DBZSJCF")) {
        seen << "split";
        HIS_STEP(c.answer(split));
        continue;
      }
      seen << Cashier::read(m).text;
      if (!Cashier::buttonOf(m, "是") && !Cashier::buttonOf(m, "确定"))
        throw ScenarioStopped{"a window in the way of the settlement: " + cls + " " + seen.last()};
      HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
    }
    co_return seen;
  }
};

TEST_P(SingleDiseaseWalk, SettledApartEachPartGoesToTheInsurerAndPrintsItsInvoice) {
  dischargedByTheWard();
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const int before = printed();
  QStringList seen;
  Q_UNUSED(before);
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled = settleAtF8(c, "分开结算", [this] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = 507").toInt() > 0 && desk("frmZYSF_FYJS00") == nullptr;
    });
    seen = co_await settled;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(seen.count("split"), 1) << seen.join(" | ").toStdString();
  for (const QString& box : seen) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
  // The two invoices, each after its prompt.
  EXPECT_EQ(seen.filter("正准备打印第【").size(), 2) << seen.join(" | ").toStdString();
  const auto settlement = rows("select JZDH00, BRZJE0, TCJJZF, ZFJE00 from ZY_JZB000 where ZYID00 = 507");
  ASSERT_EQ(settlement.size(), 1u);
  const qlonglong jz = settlement[0].value("JZDH00").toLongLong();
  const auto parts = rows("select JZDH00, HJJE00, TCJJZF, ZFJE00, YBDJH0, DBZBM0 from ZY_JZB000_DBZ000 "
                          "where ZCJZDH = :n order by JZDH00",
                          {{":n", jz}});
  ASSERT_EQ(parts.size(), 2u);
  // The disease's part (operation, antibiotic and bed: 800 + 38.40 + 90) and
  // the rest, each settled by the insurer.
  EXPECT_EQ(QString::number(parts[0].value("HJJE00").toDouble(), 'f', 2), "928.40");
  EXPECT_EQ(parts[0].value("DBZBM0").toString().trimmed(), "K35.800");
  double total = 0, fund = 0;
  for (const auto& p : parts) {
    EXPECT_TRUE(p.value("YBDJH0").toString().startsWith("JS"));
    total += p.value("HJJE00").toDouble();
    fund += p.value("TCJJZF").toDouble();
  }
  EXPECT_EQ(QString::number(total, 'f', 2), QString::number(settlement[0].value("BRZJE0").toDouble(), 'f', 2));
  EXPECT_EQ(QString::number(fund, 'f', 2), QString::number(settlement[0].value("TCJJZF").toDouble(), 'f', 2));
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 507").toString().trimmed(), "4");
  EXPECT_EQ(value("select count(*) from BM_YBJS00 where BRID00 = 90007 and JSZT00 = '1'").toInt(), 0);
  // Each part took the cashier's next invoice paper, the disease's first.
  const auto papers = rows("select P.PJXH00 from ZY_PJSYQK P join ZY_JZB000_DBZ000 D on D.JZDH00 = P.JZDH00 "
                           "where D.ZCJZDH = :n and P.PLBH00 = 3 order by P.PJXH00",
                           {{":n", jz}});
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(papers[1].value("PJXH00").toString().trimmed().toLongLong(),
            papers[0].value("PJXH00").toString().trimmed().toLongLong() + 1);
  EXPECT_GE(printed() - before, 1) << seen.join(" | ").toStdString();
}

TEST_P(SingleDiseaseWalk, TogetherSettlesOnceAndCancelWritesNothing) {
  dischargedByTheWard();
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList cancelled, together;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    // 取消结算: the form stays open with nothing settled.
    auto stop = settleAtF8(c, "取消结算", [] {
      QWidget* form = desk("frmZYSF_FYJS00");
      auto* confirm = form ? form->findChild<QAbstractButton*>("BtnConfirm") : nullptr;
      return confirm && confirm->isEnabled();
    });
    cancelled = co_await stop;
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the form to close", [] { return desk("frmZYSF_FYJS00") == nullptr; }));
    auto once = settleAtF8(c, "合并结算", [this] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = 507").toInt() > 0 && desk("frmZYSF_FYJS00") == nullptr;
    });
    together = co_await once;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(cancelled.count("split"), 1) << cancelled.join(" | ").toStdString();
  EXPECT_EQ(together.count("split"), 1) << together.join(" | ").toStdString();
  EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = 507").toInt(), 1);
  EXPECT_EQ(value("select count(*) from ZY_JZB000_DBZ000 where ZYID00 = 507").toInt(), 0);
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 507").toString().trimmed(), "4");
}

HIS_INSTANTIATE_DB_TEST(SingleDiseaseWalk);

}  // namespace
}  // namespace his::acceptance

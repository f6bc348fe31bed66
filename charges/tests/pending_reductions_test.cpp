// Reductions before charging on the demo: 蒋琳 (0000000120) has an abdominal
// ultrasound ordered twice at 50.00 (allowance 20.00) and a urine test three
// times at 10.00, not yet charged. Reduced by invoice item, by ratio and by
// total from the menu's approval form, with the refusals and their texts; a
// reduction taken back or set anew from the price and reduction the list
// read (never from stale ones); charged, the reduced item's line is marked
// '4' and carries its reduction.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <thread>

#include "charges/list_grid.h"
#include "charges/pending_reductions_form.h"
#include "charges/pending_reductions_service.h"
#include "charges/tests/list_grid_support.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "schema/schema.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

using testing::ChargeListTest;
using testing::GridColumn;

// These ids are fixed by the seeded demo, and the expected texts further down depend on them. The
// patient and the stay are separate keys, and the reducing service takes both.
constexpr qint64 kStay = 520;
constexpr qint64 kPatient = 90020;
constexpr qint64 kUltrasound = 5200102, kUrine = 5200103;
// Invoice item numbers, which group charges for a reduction. Passing 0 instead of one of them
// spreads the amount over all the stay's pending items.
constexpr int kExaminations = 3, kLaboratory = 4;

// Reductions are tried at two levels: through the services and stored procedures directly, and
// through the two forms opened from the menu. The helpers read the tables afterwards, so a form's
// message alone does not pass for a change that was stored.
class PendingReductionsTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so without this
    // check the seeding would go on without a usable database.
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedSettlementStays(db());
    schema::seedReductionsDemo(db());
    Session().OperatorName = QStringLiteral("王收费");
  }
  // Price and reduction of a pending item, as "price/reduction".
  QString Item(qint64 id) {
    // Reads the base table rather than the list's view. The price is rounded to cents here, so a
    // stored 3.3367 shows as 3.34.
    QSqlQuery q = db().select("select XMDJ00, JMJE00 from YJ_YWMX00 where YJMXID = :id", {{":id", id}});
    q.next();
    return Money::fromVariant(q.value(0)).toString(2) + "/" + Money::fromVariant(q.value(1)).toString(2);
  }
  // The amount must be a literal that parses, because value() is taken unchecked. The returned
  // refusal has an empty message when the reduction was recorded.
  ReductionRefusal Reduce(int invoiceItem, const char* amount) {
    return ReducePendingItems(db(), kPatient, kStay, invoiceItem, Money::parse(amount).value(), 1001,
                              QStringLiteral("王收费"), 101);
  }
  // Takes the same kind of snapshot a list holds: quantity, amount and reduction as they stood
  // when read. The adjusting and undoing services compare it with the stored row, so a test
  // decides by the moment of this call whether the read is fresh or stale.
  PendingItemRead Read(qint64 id, qint64 item) {
    QSqlQuery q = db().select("select XMSL00, AMOUNT, JMJE00 from VW_ZY_YJYWMX where ID0000 = :id", {{":id", id}});
    q.next();
    return {id, item, Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2))};
  }
  // The window belongs to main_, so the pointer is good only until main_ is reset or another
  // window is opened through Open, which replaces the main window.
  TfrmZYSF_FYJMSP_WJZ* OpenApproval() {
    auto* f = Open<TfrmZYSF_FYJMSP_WJZ>("Action_FY_WJZFYJMSP");
    if (!f) return nullptr;
    f->edZYH000->setText("0000000120");
    f->QueryPatients();
    return f;
  }
  // Makes the row with this name current, since the item handlers work on the grid's current row.
  // When no name matches, the previous row stays current.
  static void Choose(TDBGridEh* grid, const QString& name) {
    for (int r = 0; r < ListRowCount(grid); ++r)
      if (ListValueAt(grid, r, "XMMC00").toString().trimmed() == name) grid->setCurrentIndex(grid->model()->index(r, 0));
  }
};

// The cases build on each other: each starts from the prices and reductions the one before left,
// so their order matters.
TEST_P(PendingReductionsTest, TheProcedureLowersPricesWithinWhatTheItemsComeTo) {
  struct Case {
    const char* what;
    int invoiceItem;
    const char* amount;
    const char* message;  // empty: recorded
    const char* ultrasound;
    const char* urine;
  };
  // The examinations come to 2 x 50.00, so 100.01 is refused. 10.00 off leaves 90.00, or 45.00
  // each; 3.00 off 30.00 leaves 9.00 each. That leaves 90.00 + 27.00 = 117.00 in all. Of the last
  // 95.00 the ultrasound takes 90.00 and the urine test 5.00, leaving 22.00 over three, or 7.33,
  // with 3.00 + 5.00 = 8.00 reduced.
  const Case cases[] = {
      {"one cent beyond the examinations", kExaminations, "100.01", "减免金额不能大于该病人该发票项目的总金额,请重新操作!",
       "50.00/0.00", "10.00/0.00"},
      {"nothing", kExaminations, "0.004", "减免金额应为大于零的数值,请重新输入!", "50.00/0.00", "10.00/0.00"},
      {"10.00 off the ultrasound", kExaminations, "10", "", "45.00/10.00", "10.00/0.00"},
      {"3.00 off the urine test", kLaboratory, "3", "", "45.00/10.00", "9.00/3.00"},
      {"beyond what is left in all", 0, "117.01", "总额减免金额不能大于该病人的总金额,请重新操作!", "45.00/10.00",
       "9.00/3.00"},
      {"the total, item by item", 0, "95", "", "0.00/100.00", "7.33/8.00"},
  };
  for (const Case& c : cases) {
    const ReductionRefusal r = Reduce(c.invoiceItem, c.amount);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
    // Both items are checked after every case, so a refusal that changed something, or a reduction
    // that spilled into the other invoice item, shows up.
    EXPECT_EQ(Item(kUltrasound), c.ultrasound) << c.what;
    EXPECT_EQ(Item(kUrine), c.urine) << c.what;
  }
  // The ultrasound now stands at 0.00, so nothing is left to reduce. That gives a different text
  // from an amount that is too large.
  EXPECT_EQ(Reduce(kExaminations, "1").message, "对不起,没有可减免的费用明细!");
}

// Adjusting sets the whole new reduction, while undoing takes an amount off the present one. Both
// recompute the price from the unreduced amount: a reduction of 4.00 on 100.00 gives 96.00 over
// two, or 48.00.
TEST_P(PendingReductionsTest, AdjustmentsAndUndoWriteThePriceAndTheReduction) {
  ASSERT_FALSE(Reduce(kExaminations, "10").refused());  // 90.00 on two, reduced by 10.00
  ASSERT_FALSE(Reduce(kLaboratory, "3").refused());     // 27.00 on three, reduced by 3.00
  struct Case {
    const char* what;
    qint64 id, item;
    bool undo;
    const char* amount;
    const char* refusal;
    const char* after;
  };
  // The allowance of 20.00 limits an adjustment, although the approving procedure may go beyond
  // it. The refused 20.01 leaves the 48.00/4.00 of the case before.
  const Case cases[] = {
      {"down to 4.00", kUltrasound, 8, false, "4", "", "48.00/4.00"},
      {"above the allowance of 20.00", kUltrasound, 8, false, "20.01", "新减免金额不能大于该项目允许减免的金额",
       "48.00/4.00"},
      {"up to the allowance", kUltrasound, 8, false, "20", "", "40.00/20.00"},
      {"down to nothing", kUltrasound, 8, false, "0", "", "50.00/0.00"},
      {"3.00 of the urine test back", kUrine, 11, true, "3", "", "10.00/0.00"},
  };
  for (const Case& c : cases) {
    // Read anew for each case, because a successful case changes the row and would make an earlier
    // read stale.
    const PendingItemRead read = Read(c.id, c.item);
    const Money amount = Money::parse(c.amount).value();
    const QString refusal = c.undo ? UndoPendingReduction(db(), kStay, read, amount)
                                   : AdjustPendingReduction(db(), kStay, read, amount);
    EXPECT_TRUE(*c.refusal ? refusal.contains(QString::fromUtf8(c.refusal)) : refusal.isEmpty())
        << c.what << ": " << refusal.toStdString();
    EXPECT_EQ(Item(c.id), c.after) << c.what;
  }
  // A list read before another desk changed the item lands nothing.
  const PendingItemRead stale = Read(kUltrasound, 8);
  // Changes the row after the stale read was taken, from 50.00/0.00 to 47.50/5.00. The undo of
  // 1.00 also exceeds the 0.00 the stale read holds, yet the expected text is the one about the
  // change.
  ASSERT_FALSE(Reduce(kExaminations, "5").refused());
  EXPECT_TRUE(AdjustPendingReduction(db(), kStay, stale, Money::fromCents(100)).contains("已被修改"));
  EXPECT_TRUE(UndoPendingReduction(db(), kStay, stale, Money::fromCents(100)).contains("已被修改"));
  EXPECT_EQ(Item(kUltrasound), "47.50/5.00");
}

TEST_P(PendingReductionsTest, AnOddAmountKeepsItsCentsOverTheQuantity) {
  // 30.00 on three less 19.99 leaves 10.01: 3.3367 a time comes back to it.
  ASSERT_FALSE(Reduce(kLaboratory, "19.99").refused());
  // The unit price needs four decimals: 3 x 3.3367 = 10.0101, which rounds to 10.01, while 3 x
  // 3.34 would give 10.02, a cent too much.
  EXPECT_EQ(Money::fromVariant(db().scalar("select XMDJ00 from YJ_YWMX00 where YJMXID = :id", {{":id", kUrine}}))
                .toString(4),
            "3.3367");
  EXPECT_EQ(Money::fromVariant(db().scalar("select AMOUNT from VW_ZY_YJYWMX where ID0000 = :id", {{":id", kUrine}}))
                .toString(2),
            "10.01");
  EXPECT_EQ(Item(kUrine), "3.34/19.99");
}

TEST_P(PendingReductionsTest, AReducedItemIsChargedMarkedFour) {
  ASSERT_FALSE(Reduce(kExaminations, "10").refused());
  const qint64 document = db().nextVal("SQ_ZY_BRJFB0_DJH000");
  // Charges the whole document, which holds both items, under a charge number drawn beforehand so
  // that its lines can be found again.
  StoredProc p(db(), "SP_ZY_YJDJ00");
  p.set("AD_YJDJH0", 5200101).set("AD_DJH000", document).set("AD_ZXKS00", 201).set("AD_ZXYS00", 0);
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  QSqlQuery q = db().select(
      "select XMBH00, HJJE00, JMBZ00, JMJE00, JMSHR0 from ZY_FYMX00 where DJH000 = :d order by XMBH00",
      {{":d", document}});
  // Each charged line becomes item:amount:mark:reduction:approver. The amount is already net of
  // the reduction, so the ultrasound shows 90.00 beside its 10.00.
  QStringList lines;
  while (q.next())
    lines << q.value(0).toString() + ":" + Money::fromVariant(q.value(1)).toString(2) + ":" +
                 q.value(2).toString().trimmed() + ":" + Money::fromVariant(q.value(3)).toString(2) + ":" +
                 q.value(4).toString().trimmed();
  // The approver travels with the reduction; an unreduced line names none.
  EXPECT_EQ(lines, (QStringList{"8:90.00:4:10.00:王收费", "11:30.00:0:0.00:"}));
  // Drops whatever the charging call left uncommitted on this connection.
  db().rollback();
}

// Runs the approval form's three reducing handlers and its undo in one sitting, so the totals on
// the form must follow each successful step.
TEST_P(PendingReductionsTest, TheApprovalFormReducesAndTakesBackFromTheMenu) {
  TfrmZYSF_FYJMSP_WJZ* f = OpenApproval();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "住院病人未记账费用减免审批(事前减免)");
  ASSERT_EQ(f->Stay(), kStay);
  EXPECT_EQ(GridColumn(f->DBGrid2, "XMMC00"), (QStringList{"检查费", "化验费"}));
  EXPECT_EQ(f->edHJJE00->text(), "130.00");
  struct Prompt {
    const char* what;
    void (TfrmZYSF_FYJMSP_WJZ::*button)();
    const char* invoiceItem;
    const char* typed;
    const char* message;
  };
  // All the refusals come before the two successes, so the limits stay at 130.00 for the total and
  // 30.00 for the laboratory. A null message marks the blank answer, which closes the prompt
  // without any further text.
  const Prompt prompts[] = {
      {"total not a number", &TfrmZYSF_FYJMSP_WJZ::btnTotalClick, "检查费", "abc", "您输入的金额有误,请重新操作!"},
      {"total one cent over", &TfrmZYSF_FYJMSP_WJZ::btnTotalClick, "检查费", "130.01",
       "总额减免金额不能大于该病人的总金额,请重新操作!"},
      {"total nothing", &TfrmZYSF_FYJMSP_WJZ::btnTotalClick, "检查费", "0", "总额减免金额不能小于或等于0,请重新操作!"},
      {"item over", &TfrmZYSF_FYJMSP_WJZ::btnItemAmountClick, "化验费", "30.01",
       "减免金额不能大于该病人该发票项目的总金额,请重新操作!"},
      {"item nothing", &TfrmZYSF_FYJMSP_WJZ::btnItemAmountClick, "化验费", "-1", "项目减免金额不能小于或等于0,请重新操作!"},
      {"ratio 0", &TfrmZYSF_FYJMSP_WJZ::btnItemRatioClick, "化验费", "0", "减免比例应该在0~1之间,请重新操作!"},
      {"ratio 1.5", &TfrmZYSF_FYJMSP_WJZ::btnItemRatioClick, "化验费", "1.5", "减免比例应该在0~1之间,请重新操作!"},
      {"ratio not a number", &TfrmZYSF_FYJMSP_WJZ::btnItemRatioClick, "化验费", "x", "您输入的减免比例有误,请重新操作!"},
      {"a blank answer does nothing", &TfrmZYSF_FYJMSP_WJZ::btnTotalClick, "检查费", "", nullptr},
      {"ten off the examinations", &TfrmZYSF_FYJMSP_WJZ::btnItemAmountClick, "检查费", "10", "费用减免成功！"},
      {"ratio 1 takes the urine test whole", &TfrmZYSF_FYJMSP_WJZ::btnItemRatioClick, "化验费", "1", "费用减免成功！"},
  };
  for (const Prompt& p : prompts) {
    // Several cases share a text, so a message left from the case before could satisfy this one.
    // The answer is queued after the clear and before the handler runs, because the handler asks
    // for it at once.
    messages.clear();
    Choose(f->DBGrid2, QString::fromUtf8(p.invoiceItem));
    messages.inputAnswers.push_back({true, QString::fromUtf8(p.typed)});
    (f->*p.button)();
    if (p.message)
      EXPECT_TRUE(messages.sawText(QString::fromUtf8(p.message))) << p.what << ": " << messages.texts().join("|").toStdString();
    else
      EXPECT_EQ(messages.shown.size(), 1) << p.what;  // the prompt alone
  }
  EXPECT_EQ(Item(kUltrasound), "45.00/10.00");
  EXPECT_EQ(Item(kUrine), "0.00/30.00");
  EXPECT_EQ(GridColumn(f->DBGrid4, "XMMC00"), (QStringList{"腹部B超", "尿常规"}));
  // 10.00 and 30.00 reduced make 40.00, and 130.00 less 40.00 leaves 90.00 still to charge.
  EXPECT_EQ(f->edLJJMJE->text(), "40.00");
  EXPECT_EQ(f->edHJJE00->text(), "90.00");

  // Taking back: blank, nothing, beyond the reduction, then exactly all of it.
  struct Undo {
    const char* typed;
    const char* message;
  };
  // A blank answer is refused with a text here, unlike in the reducing prompts. The limit is the
  // item's own reduction of 10.00, and taking back exactly that much removes it from the reduced
  // items.
  const Undo undos[] = {{"", "您输入的取消减免金额有误,请重新操作!"},
                        {"0", "取消减免金额要大于0,请重新操作!"},
                        {"10.01", "取消减免金额不能大于该收费项目已减免的金额,请重新操作!"},
                        {"10", "撤消费用减免成功！"}};
  for (const Undo& u : undos) {
    messages.clear();
    Choose(f->DBGrid4, "腹部B超");
    messages.inputAnswers.push_back({true, QString::fromUtf8(u.typed)});
    f->btnUndoClick();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(u.message))) << u.typed;
  }
  EXPECT_EQ(Item(kUltrasound), "50.00/0.00");
  EXPECT_EQ(GridColumn(f->DBGrid4, "XMMC00"), QStringList{"尿常规"});
}

// The adjustment form lists only items that already carry a reduction, so the ultrasound is its
// single row and the button stays disabled until the query finds it.
TEST_P(PendingReductionsTest, TheAdjustmentFormSetsANewReduction) {
  ASSERT_FALSE(Reduce(kExaminations, "10").refused());
  auto* f = Open<TfrmZYSF_FYJMTZ_WJZ>("Action_FY_WJZFYJMTZ");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "住院病人未记账费用减免调整");
  EXPECT_FALSE(f->btnAdjust->isEnabled());
  f->edZYH000->setText("0000000120");
  f->QueryPatients();
  ASSERT_EQ(ListRowCount(f->DBGrid2), 1);
  EXPECT_TRUE(f->btnAdjust->isEnabled());
  EXPECT_EQ(f->edLJJMJE->text(), "10.00");
  struct Case {
    const char* typed;
    const char* message;
  };
  // Each refusal leaves the old reduction at 10.00, which is why every prompt quotes the same
  // figure. The 25 exceeds the allowance of 20.00, and the last case is the one that lands.
  const Case cases[] = {{"", "您输入的新减免金额有误,请重新操作!"},
                        {"10", "新减免金额跟旧减免金额一样,请重新操作!"},
                        {"-1", "新减免金额要大于等于0,请重新操作!"},
                        {"25", "新减免金额不能大于该项目允许减免的金额,请重新操作!"},
                        {"4", "调整减免金额成功！"}};
  for (const Case& c : cases) {
    messages.clear();
    messages.inputAnswers.push_back({true, QString::fromLatin1(c.typed)});
    f->btnAdjustClick();
    // Must stop the test when nothing was shown, as the next line reads the first message.
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown[0].text, "腹部B超_新减免金额(旧10.00)!");
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << c.typed;
    if (QString::fromLatin1(c.typed) == "4") break;
    EXPECT_EQ(Item(kUltrasound), "45.00/10.00") << c.typed;
  }
  EXPECT_EQ(Item(kUltrasound), "48.00/4.00");
  EXPECT_EQ(f->edLJJMJE->text(), "4.00");
  // A long name is cut to twelve bytes in the prompt.
  db().exec("update BM_YYSFXM set XMMC00 = :mc where SFXMID = 8", {{":mc", QStringLiteral("腹部彩色多普勒超声检查")}});
  db().commit();
  // The form keeps the name it read, so the renamed item appears in the prompt only after another
  // query.
  f->QueryPatients();
  messages.clear();
  messages.inputAnswers.push_back({false, QString()});
  f->btnAdjustClick();
  // At two bytes for a Chinese character, twelve bytes hold the first six. The false answer
  // cancels the prompt, so this press changes nothing.
  EXPECT_EQ(messages.shown[0].text, "腹部彩色多普_新减免金额(旧4.00)!");
}

TEST_P(PendingReductionsTest, TwoDesksOnOnePendingItemLandOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  // Calls the procedure directly with AS_COMMIT set to N, so the first desk's reduction stays
  // uncommitted and holds its locks while the second desk tries.
  StoredProc p(db(), "SP_ZY_BRWJZFYJMSP");
  p.set("AD_BRID00", kPatient).set("AD_ZYID00", kStay).set("AD_JMFPXM", kExaminations).set("AD_JMJE00", "100");
  p.set("AD_JMCZY0", 1001).set("AS_JMCZXM", "王收费").set("AD_CZYKS0", 101).set("AS_COMMIT", "N");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  ReductionRefusal second;
  std::thread desk([&] {
    ::his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      second = ReducePendingItems(conn, kPatient, kStay, kExaminations, Money::fromCents(1000), 1001,
                                  QStringLiteral("王收费"), 101);
    });
  });
  // Proves that the second desk is really waiting before the commit lets it go. It is an EXPECT
  // because leaving the test here would destroy a thread not yet joined, which ends the program.
  EXPECT_TRUE(::his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  // The second desk's result is written on the other thread and may be read only after this join.
  desk.join();
  EXPECT_EQ(second.message, "对不起,没有可减免的费用明细!");
  // The first desk took the full 100.00, so the second desk's 10.00 found nothing left to reduce.
  EXPECT_EQ(Item(kUltrasound), "0.00/100.00");
}

// Parameterized tests run only once their fixture is instantiated, so a new fixture needs its own
// line like this.
HIS_INSTANTIATE_DB_TEST(PendingReductionsTest);

}  // namespace
}  // namespace his::charges

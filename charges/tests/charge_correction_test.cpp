// The correction of unsettled charges from the main window on the demo's
// 宋雨: each kind of reversal charged onto the reversed document with the
// books still adding up, a run over all rows that stops at the third,
// the approval cancelled, the next-patient question, the tabs' button and
// the drug-return tab's switch, an insured stay without a patient record,
// and two desks on one line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <atomic>
#include <thread>

#include "charges/charge_correction_form.h"
#include "charges/charge_finder_form.h"
#include "charges/tests/list_grid_support.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "deposits/approval_prompt_form.h"
#include "schema/schema.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

using testing::ChargeListTest;
using testing::GridColumn;

constexpr qint64 kStay = 515;
constexpr qint64 kPatient = 90015;
const char* const kNumber = "0000000115";

class ChargeCorrectionTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Session().OperatorName = QStringLiteral("王收费");
    schema::seedCorrectionDemo(db());
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  void TearDown() override {
    dialogs.stop();
    SysParams.reset();
    ChargeListTest::TearDown();
  }

  void setParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '5', '0')",
              {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }

  // 费用管理 → 费用更正处理, the stay found by its number and chosen.
  TfrmZYSF_FYXX00_TuiFei* OpenCorrection(const QString& number = QString::fromLatin1(kNumber)) {
    auto* finder = Open<TfrmZYSF_FYXX00_Search>("Action_FY_TF");
    if (!finder) return nullptr;
    EXPECT_EQ(finder->Mode(), kModeCorrection);
    finder->PageControl1->setCurrentWidget(finder->TabStay);
    finder->edZYH000->setText(number);
    finder->Search();
    if (!finder->OpenSelected()) return nullptr;
    QApplication::processEvents();
    return main_->activeChild() ? qobject_cast<TfrmZYSF_FYXX00_TuiFei*>(main_->activeChild()->widget()) : nullptr;
  }

  // The prompt answered with a reason and an approver, or cancelled.
  void approve(bool ok = true) {
    if (!ok) return dialogs.answer({his::testing::DialogAnswerer::reject});
    dialogs.answer({[](QDialog* d) {
      auto* p = qobject_cast<deposits::TfrmZYSF_YJJTK0_TKSH00_REG000*>(d);
      ASSERT_TRUE(p);
      p->edTKYY00->setCurrentText(QStringLiteral("退款"));
      p->edTKSHR0->setText(QStringLiteral("李主任"));
      p->BtnConfirmClick();
    }});
  }

  Money money(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  Money preDeducted(qint64 patient = kPatient) {
    return money("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}});
  }

  // The stay's books to the cent: every unsettled document is the sum of
  // its lines, the balance is the open payments, and the pre-deducted
  // balance is the balance less what the unsettled documents leave to pay.
  void expectBooksAddUp(qint64 stay = kStay, qint64 patient = kPatient) {
    QSqlQuery q = db().select("select F.DJH000, F.HJJE00, F.ZFJE00, F.JZJE00, (select sum(HJJE00) from ZY_FYMX00 M "
                              "where M.DJH000 = F.DJH000), (select sum(ZFJE00) from ZY_FYMX00 M where M.DJH000 = F.DJH000), "
                              "(select sum(JZJE00) from ZY_FYMX00 M where M.DJH000 = F.DJH000) from ZY_BRFY00 F "
                              "where F.ZYID00 = :z",
                              {{":z", stay}});
    while (q.next())
      for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Money::fromVariant(q.value(i)), Money::fromVariant(q.value(i + 3)))
            << "document " << q.value(0).toLongLong() << " column " << i;
    const Money balance = money("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}});
    EXPECT_EQ(balance, money("select sum(JFJE00) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 and JZDH00 = 0",
                             {{":b", patient}}));
    EXPECT_EQ(preDeducted(patient),
              balance - money("select sum(ZFJE00) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", stay}}));
  }

  // Selects the rows whose field holds the value, the first of them current.
  static void choose(TDBGridEh* grid, const char* field, const QString& value) {
    grid->clearSelection();
    for (int r = 0; r < ListRowCount(grid); ++r)
      if (ListValueAt(grid, r, QString::fromLatin1(field)).toString().trimmed() == value) {
        grid->setCurrentIndex(grid->model()->index(r, 0));
        grid->selectRow(r);
        return;
      }
    ADD_FAILURE() << "no row " << field << "=" << value.toStdString();
  }

  his::testing::DialogAnswerer dialogs;
};

// Each kind of reversal, corrected from its own tab: the counter-line is
// charged on the reversed item's document with its share of self-pay, the
// reversal leaves its list, and the account's pre-deducted balance gives
// the amount back.
TEST_P(ChargeCorrectionTest, EachKindOfReversalIsChargedOntoTheReversedDocument) {
  TfrmZYSF_FYXX00_TuiFei* f = OpenCorrection();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "病人费用更正处理");
  EXPECT_EQ(f->edBRXM00->text(), "宋雨");
  EXPECT_EQ(f->edCWH000->text(), "NK11");
  EXPECT_EQ(f->PageControl1->currentIndex(), 1);
  EXPECT_TRUE(f->PageControl1->isTabVisible(3));
  EXPECT_EQ(GridColumn(f->DBGridEh1, "BCCFH0"), QStringList{"5150001"});
  EXPECT_EQ(GridColumn(f->DBGrid6, "YPMC00"), QStringList{"氯化钠注射液"});
  EXPECT_EQ(GridColumn(f->DBGridEh2, "LRXM00"), QStringList{"何护士"});
  EXPECT_EQ(GridColumn(f->DBGrid3, "SFXMMC"), QStringList{"血常规"});
  // Only the desk's own lines: the prescription's, the test's and the
  // request's lines were not typed at the desk.
  EXPECT_EQ(GridColumn(f->DBGridEh3, "XMMC00"), (QStringList{"普通床位费", "换药"}));
  EXPECT_EQ(GridColumn(f->DBGridEh4, "YPMC00"), QStringList{"葡萄糖注射液"});
  expectBooksAddUp();

  struct Case {
    int tab;
    TDBGridEh* grid;
    const char* field;
    const char* row;
    const char* said;
    const char* counterName;
    Money counter;
  };
  const Case cases[] = {
      {2, f->DBGridEh3, "XMMC00", "普通床位费", "未结算的费用更正操作成功!", "普通床位费", Money::fromCents(-3000)},
      {0, f->DBGridEh1, "BCCFH0", "5150001", "处方更正操作成功!", "氯化钠注射液", Money::fromCents(-420)},
      {1, f->DBGridEh2, "YJDJH0", "5150102", "非处方项目更正操作成功!", "血常规", Money::fromCents(-2000)},
      {3, f->DBGridEh4, "YPMC00", "葡萄糖注射液", "处方更正操作成功!", "葡萄糖注射液", Money::fromCents(-560)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counterName);
    f->PageControl1->setCurrentIndex(c.tab);
    ASSERT_TRUE(f->btnOK->isEnabled());
    choose(c.grid, c.field, QString::fromUtf8(c.row));
    const int rows = ListRowCount(c.grid);
    const Money before = preDeducted();
    messages.clear();
    messages.yesNoAnswers = {false};  // not all: the chosen row
    approve();
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    EXPECT_EQ(dialogs.titles, QStringList{"更正审核"});
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.said))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.sawText("    是否全部更正!"), c.tab == 0 || c.tab == 1);
    EXPECT_EQ(ListRowCount(c.grid), rows - 1);
    EXPECT_EQ(money("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '-' and XMMC00 = :mc",
                    {{":z", kStay}, {":mc", QString::fromUtf8(c.counterName)}}),
              c.counter);
    // The ward's return takes no approval of its own: its procedure has none.
    EXPECT_EQ(db().scalar("select NVL(CXPJR0, '') || '/' || NVL(CXYY00, '') from ZY_FYMX00 where ZYID00 = :z "
                          "and CXBZ00 = '1' and XMMC00 = :mc",
                          {{":z", kStay}, {":mc", QString::fromUtf8(c.counterName)}})
                  .toString(),
              c.tab == 3 ? "/" : "李主任/退款");
    EXPECT_EQ(preDeducted() - before, -c.counter);
    expectBooksAddUp();
  }
  // Nothing is left pending for the discharge.
  EXPECT_EQ(db().scalar("select count(*) from VW_ZY_WGZFYMX where ZYID00 = :z", {{":z", kStay}}).toInt(), 0);
  // The empty tabs take the button away; the one with a line left gives it back.
  f->PageControl1->setCurrentIndex(0);
  EXPECT_FALSE(f->btnOK->isEnabled());
  f->PageControl1->setCurrentIndex(2);
  EXPECT_TRUE(f->btnOK->isEnabled());
}

// 韩梅, insured, pays a fifth of her lines herself: each kind of counter-line
// takes the shares of the line it reverses, and only her part comes back
// to the pre-deducted balance.
TEST_P(ChargeCorrectionTest, AnInsuredStaysCounterLinesShareAsTheReversedLines) {
  TfrmZYSF_FYXX00_TuiFei* f = OpenCorrection(QStringLiteral("0000000119"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->edBRXM00->text(), "韩梅");
  expectBooksAddUp(519, 90019);
  const struct {
    int tab;
    TDBGridEh* grid;
    const char* name;
    Money counter;
  } cases[] = {{2, f->DBGridEh3, "普通床位费", Money::fromCents(-3000)},
               {0, f->DBGridEh1, "氯化钠注射液", Money::fromCents(-420)},
               {1, f->DBGridEh2, "血常规", Money::fromCents(-2000)},
               {3, f->DBGridEh4, "葡萄糖注射液", Money::fromCents(-560)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f->PageControl1->setCurrentIndex(c.tab);
    ASSERT_TRUE(f->btnOK->isEnabled());
    c.grid->setCurrentIndex(c.grid->model()->index(0, 0));
    c.grid->selectRow(0);
    const Money before = preDeducted(90019);
    messages.clear();
    messages.yesNoAnswers = {false};
    approve();
    QTest::mouseClick(f->btnOK, Qt::LeftButton);
    const Binds line{{":z", 519}, {":mc", QString::fromUtf8(c.name)}};
    EXPECT_EQ(money("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '-' and XMMC00 = :mc", line),
              c.counter)
        << messages.texts().join('|').toStdString();
    const Money selfPaid =
        money("select sum(ZFJE00) from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '-' and XMMC00 = :mc", line);
    EXPECT_EQ(selfPaid, Money::fromUnits(c.counter.units() / 5));
    EXPECT_EQ(preDeducted(90019) - before, -selfPaid);
    expectBooksAddUp(519, 90019);
  }
}

// 是否全部更正 Yes corrects every row from the first; a reversal another desk
// corrected meanwhile stops the run there with the procedure's message, and
// the two before it stay corrected.
TEST_P(ChargeCorrectionTest, AllRowsStopAtTheThirdRefusedAndKeepTheTwoBefore) {
  // Two more charged prescriptions on the same document, each returned;
  // the oldest return is the list's third row.
  const qint64 document = db().scalar("select DJH000 from YF_ZYCF00 where CFLSH0 = 5150001").toLongLong();
  for (int i = 1; i <= 2; ++i) {
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, ZYH000, BRXM00, CFZJE0, CFZT00, DJH000, SRRQ00, SRSJ00, CZY000) "
              "values (:cf, 515, :zyh, '宋雨', 4.2, '1', :d, '20260302', '10:00:00', 3013)",
              {{":cf", 5150010 + i}, {":zyh", kNumber}, {":d", document}});
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, ZYH000, BRXM00, CFZJE0, CFZT00, BCCFH0, SRRQ00, SRSJ00, CZY000) "
              "values (:cf, 515, :zyh, '宋雨', -4.2, '5', :bc, '20260303', :sj, 3013)",
              {{":cf", 5150020 + i}, {":zyh", kNumber}, {":bc", 5150010 + i}, {":sj", i == 1 ? "12:00:00" : "08:00:00"}});
    db().exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00) "
              "values (:id, :cf, 28, '头孢曲松钠', '1g', '支', 4.2, -1, -4.2)",
              {{":id", 5150030 + i}, {":cf", 5150020 + i}});
  }
  db().commit();
  TfrmZYSF_FYXX00_TuiFei* f = OpenCorrection();
  ASSERT_NE(f, nullptr);
  f->PageControl1->setCurrentIndex(0);
  ASSERT_EQ(GridColumn(f->DBGridEh1, "CFLSH0"), (QStringList{"5150021", "5150002", "5150022"}));
  // Another desk corrects the third meanwhile.
  auto other = openSecondConnection("desk2");
  other->exec("update YF_ZYCF00 set CFZT00 = '1', DJH000 = :d where CFLSH0 = 5150022", {{":d", document}});
  other->commit();
  messages.clear();
  messages.yesNoAnswers = {true};
  approve();
  f->btnOKClick();
  EXPECT_TRUE(messages.sawText("该处方没有待更正的冲销处方,可能已被更正!")) << messages.texts().join('|').toStdString();
  EXPECT_FALSE(messages.sawText("处方更正操作成功!"));
  EXPECT_EQ(db().scalar("select count(*) from YF_ZYCF00 where CFLSH0 in (5150021, 5150002) and CFZT00 = '1' "
                        "and DJH000 = :d",
                        {{":d", document}})
                .toInt(),
            2);
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d and CXBZ00 = '-'", {{":d", document}}).toInt(), 2);
  EXPECT_EQ(ListRowCount(f->DBGridEh1), 0);
  expectBooksAddUp();
}

// The approval cancelled corrects nothing and keeps the form; with
// ZY_FYGZJSSFTSJX "Y" a correction asks for the next patient: Yes opens the
// finder in its correction mode, and the form closes either way.
TEST_P(ChargeCorrectionTest, CancelledApprovalAndTheNextPatientQuestion) {
  setParam("ZY_FYGZJSSFTSJX", "Y");
  struct Case {
    const char* what;
    bool approved;
    bool next;
    bool formStays;
    bool finderOpens;
  };
  const Case cases[] = {{"approval cancelled", false, false, true, false},
                        {"corrected, no next patient", true, false, false, false},
                        {"corrected, next patient", true, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<TfrmZYSF_FYXX00_TuiFei> f = OpenCorrection();
    ASSERT_TRUE(f);
    f->PageControl1->setCurrentIndex(2);
    const int lines = ListRowCount(f->DBGridEh3);
    messages.clear();
    messages.yesNoAnswers = {c.next};
    approve(c.approved);
    f->btnOKClick();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(messages.sawText("病人费用更正成功! 是否继续对其它病人进行收费更正吗?"), c.approved);
    EXPECT_EQ(!f.isNull() && f->isVisible(), c.formStays);
    if (f) EXPECT_EQ(ListRowCount(f->DBGridEh3), lines);
    auto* finder = main_->activeChild() ? qobject_cast<TfrmZYSF_FYXX00_Search*>(main_->activeChild()->widget()) : nullptr;
    EXPECT_EQ(finder != nullptr, c.finderOpens);
    if (finder) EXPECT_EQ(finder->Mode(), kModeCorrection);
    expectBooksAddUp();
    delete f.data();
    delete finder;
  }
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '-'", {{":z", kStay}}).toInt(), 2);
}

// Without XT_TFXYSHBZ "Y" the drug-return tab is absent; an insured stay
// whose patient has no record is refused and the form closes.
TEST_P(ChargeCorrectionTest, TheDrugReturnSwitchAndAnInsuredStayWithoutRecord) {
  setParam("XT_TFXYSHBZ", "N");
  TfrmZYSF_FYXX00_TuiFei* f = OpenCorrection();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->PageControl1->isTabVisible(3));
  EXPECT_EQ(ListRowCount(f->DBGridEh4), 0);
  delete f;

  db().exec("update ZY_BRXXB0 set YBZYH0 = 'YB260015' where ZYID00 = 515");
  db().exec("delete from BM_BRXXB0 where BRID00 = :b", {{":b", kPatient}});
  db().commit();
  messages.clear();
  EXPECT_EQ(OpenCorrection(), nullptr);
  EXPECT_TRUE(messages.sawText("该医保病人数据不完整,查找不到该医保病人的就诊卡号！"));
  EXPECT_FALSE(messages.sawText("该功能的窗口尚未提供!"));
}

// The interim settlement's and the discharge list's "correct now?" roads open
// the form on the stay.
TEST_P(ChargeCorrectionTest, TheSettlementRoadsOpenTheForm) {
  main_ = std::make_unique<TfrmMain>();
  QVariantMap row;
  QSqlQuery q = db().select("select * from VW_ZY_BRZY00 where ZYID00 = 515");
  ASSERT_TRUE(q.next());
  for (int i = 0; i < q.record().count(); ++i) row.insert(q.record().fieldName(i).toUpper(), q.value(i));
  QWidget* w = OpenCorrectionForStay(row);
  ASSERT_NE(w, nullptr);
  auto* f = qobject_cast<TfrmZYSF_FYXX00_TuiFei*>(w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ZYID00, kStay);
  EXPECT_EQ(f->BRID00, kPatient);
  EXPECT_EQ(ListRowCount(f->DBGridEh2), 1);
  delete f;
}

// Two desks correct one line at once: the second waits for the first one's
// locks, then finds the line corrected and is refused; one counter-line.
TEST_P(ChargeCorrectionTest, TwoDesksOnOneLineOnlyOneLands) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  const QVariantList line = db().firstRowKept("select MXID00, DJH000 from ZY_FYMX00 where ZYID00 = 515 "
                                              "and XMMC00 = '普通床位费'");
  const CorrectionBy by{1001, 101, QStringLiteral("王收费"), QStringLiteral("李主任"), QStringLiteral("病区退药"),
                        QStringLiteral("宋雨"), QStringLiteral("女")};
  StoredProc first(db(), "SP_ZY_BRTF00_REG000");
  first.set("AD_FYMXID", line.value(0)).set("AD_DJH000", line.value(1)).set("AS_SHRXM0", by.approver);
  first.set("AS_SHRYY0", by.reason).set("AS_COMMIT", "N").set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  first.exec();
  ASSERT_TRUE(first.succeeded());
  std::atomic<bool> finished{false};
  CorrectionOutcome second;
  const QString myPid = db().sessionId();
  std::thread other([&] {
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      second = CorrectItems(conn, CorrectionKind::DeskLine,
                            {{line.value(0).toLongLong(), line.value(1).toLongLong()}}, by);
    });
    finished = true;
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  EXPECT_FALSE(finished.load());
  db().commit();
  other.join();
  EXPECT_EQ(second.corrected, 0);
  EXPECT_EQ(second.message, "该费用已经更正,不能重复更正!");
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = 515 and CXBZ00 = '-'").toInt(), 1);
  expectBooksAddUp();
}

HIS_INSTANTIATE_DB_TEST(ChargeCorrectionTest);

}  // namespace
}  // namespace his::charges

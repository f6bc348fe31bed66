// Reductions and discounts of a stay in hospital, from the menu on the demo:
// 蒋琳 (0000000120) with a bed-day charge of 60.00, a blood count of 20.00
// and two lines of 12.35. A line reduced shows as a red record; two lines
// discounted by 0.1 give 1.24 each in one transaction; the total reduced
// under "项目总额减免费". The refusals with their texts; after every change
// the documents add up to their lines and the account's pre-deducted balance
// to its balance less the unsettled self-paid charges; two desks on one
// line: one lands, the other is refused.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QPushButton>
#include <thread>

#include "charges/list_grid.h"
#include "charges/stay_reductions_form.h"
#include "charges/stay_reductions_service.h"
#include "charges/tests/list_grid_support.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "schema/schema.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

using testing::ChargeListTest;
using testing::GridColumn;

constexpr qint64 kStay = 520;
constexpr qint64 kPatient = 90020;
const QString kNumber = QStringLiteral("0000000120");

class StayReductionsTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedSettlementStays(db());
    schema::seedReductionsDemo(db());
    Session().OperatorName = QStringLiteral("王收费");
  }
  Money Sum(const QString& sql, const Binds& binds = {{":z", kStay}}) {
    return Money::fromVariant(db().scalar(sql, binds));
  }
  qint64 LineOf(const QString& name) {
    return db().scalar("select min(MXID00) from ZY_FYMX00 where ZYID00 = :z and XMMC00 = :mc and JMBZ00 = '0'",
                       {{":z", kStay}, {":mc", name}})
        .toLongLong();
  }
  // The books of the stay after a change: each document equals its lines,
  // and YKZYE0 is the balance less the unsettled self-paid charges.
  void ExpectBooksAgree() {
    QSqlQuery q = db().select("select b.DJH000, b.HJJE00, b.ZFJE00, (select sum(HJJE00) from ZY_FYMX00 a where "
                              "a.DJH000 = b.DJH000), (select sum(ZFJE00) from ZY_FYMX00 a where a.DJH000 = b.DJH000) "
                              "from ZY_BRFY00 b where b.ZYID00 = :z",
                              {{":z", kStay}});
    while (q.next()) {
      EXPECT_EQ(Money::fromVariant(q.value(1)), Money::fromVariant(q.value(3))) << q.value(0).toLongLong();
      EXPECT_EQ(Money::fromVariant(q.value(2)), Money::fromVariant(q.value(4))) << q.value(0).toLongLong();
    }
    const Money balance = Sum("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}});
    const Money unsettled = Sum("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0");
    EXPECT_EQ(Sum("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kPatient}}),
              balance - unsettled);
  }
  ReductionRequest Request(qint64 line, const char* amount, const char* code = "1") {
    ReductionRequest r;
    r.operatorId = 1001;
    r.operatorName = QStringLiteral("王收费");
    r.operatorDept = 101;
    r.line = line;
    r.amount = Money::parse(QString::fromLatin1(amount)).value();
    r.approver = QStringLiteral("王收费");
    r.reason = QStringLiteral("困难");
    r.day = QStringLiteral("20261215");
    r.code = QString::fromLatin1(code);
    return r;
  }
  TfrmZYSF_FYXX00_JianMian* OpenOn(const char* action, const QString& number = kNumber) {
    auto* f = Open<TfrmZYSF_FYXX00_JianMian>(action);
    if (!f) return nullptr;
    f->edZYH000->setText(number);
    f->QueryStay();
    return f;
  }
  static int RowOf(TfrmZYSF_FYXX00_JianMian* f, const QString& name, const char* mark = "0") {
    for (int r = 0; r < ListRowCount(f->DBGridEh1); ++r)
      if (ListValueAt(f->DBGridEh1, r, "XMMC00").toString().trimmed() == name &&
          ListValueAt(f->DBGridEh1, r, "JMBZ00").toString().trimmed() == QLatin1String(mark))
        return r;
    return -1;
  }
  static void Select(TfrmZYSF_FYXX00_JianMian* f, const QList<int>& rows) {
    f->DBGridEh1->clearSelection();
    for (int r : rows)
      f->DBGridEh1->selectionModel()->select(f->DBGridEh1->model()->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->DBGridEh1->selectionModel()->setCurrentIndex(f->DBGridEh1->model()->index(rows.first(), 0),
                                                    QItemSelectionModel::NoUpdate);
  }
};

TEST_P(StayReductionsTest, ALineReducedFromTheMenuShowsARedRecord) {
  TfrmZYSF_FYXX00_JianMian* f = OpenOn("Action_FY_JM");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "病人费用减免处理");
  EXPECT_EQ(f->btnJianMian->text(), "分项目减免(&O)");
  EXPECT_FALSE(f->btnZJEJM0->isHidden());
  ASSERT_EQ(f->Stay(), kStay);
  EXPECT_EQ(f->edDQBQMC->text(), "内科病区");
  EXPECT_EQ(f->Reducible().toString(2), "104.70");
  const int row = RowOf(f, "输液器");
  ASSERT_GE(row, 0);
  Select(f, {row});
  ::his::testing::DialogAnswerer answers;
  answers.answer({[](QDialog* d) {
    auto* one = static_cast<TfrmZYSF_JianMian_REG000*>(d);
    EXPECT_EQ(one->windowTitle(), "病人费用处理 - 减免");
    EXPECT_EQ(one->edHJJE00->text(), "12.35");
    EXPECT_EQ(one->edJMYY00->text(), "减免");
    one->edJMJE00->setText("2.5");
    EXPECT_EQ(one->edLJJM00->text(), "2.50");
    one->edPZR000->setText("王收费");
    one->btnOKClick();
    if (one->result() != QDialog::Accepted) one->reject();
  }});
  f->btnJianMianClick();
  answers.stop();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  const int record = RowOf(f, "输液器", "1");
  ASSERT_GE(record, 0);
  EXPECT_EQ(Money::fromVariant(ListValueAt(f->DBGridEh1, record, "HJJE00")).toString(2), "-2.50");
  EXPECT_EQ(ListValueAt(f->DBGridEh1, record, "JMSHR0").toString(), "王收费");
  EXPECT_EQ(f->RowColour(record), QColor(Qt::red));
  EXPECT_EQ(Money::fromVariant(ListValueAt(f->DBGridEh1, RowOf(f, "输液器"), "JMJE00")).toString(2), "2.50");
  EXPECT_EQ(f->DBGridEh1->currentIndex().row(), RowOf(f, "输液器"));  // back on the line reduced
  EXPECT_EQ(f->Reducible().toString(2), "102.20");
  EXPECT_EQ(ListFooter(f->DBGridEh2), "合计    原总金额：104.70    减免优惠金额：2.50");
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, TwoLinesDiscountedByATenthGetOneTwentyFourEach) {
  TfrmZYSF_FYXX00_JianMian* f = OpenOn("Action_FY_YH");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "病人费用优惠处理");
  EXPECT_EQ(f->btnJianMian->text(), "分项目优惠(&O)");
  EXPECT_TRUE(f->btnZJEJM0->isHidden());
  Select(f, {RowOf(f, "输液器"), RowOf(f, "医用纱布")});
  messages.inputAnswers.push_back({true, "0.1"});
  messages.yesNoAnswers.push_back(true);
  f->btnJianMianClick();
  ASSERT_EQ(messages.shown.size(), 2) << messages.texts().join("|").toStdString();
  EXPECT_EQ(messages.shown[1].caption, "优惠确认");
  EXPECT_EQ(messages.shown[1].text, "2个项目合计金额24.70元,优惠比例为0.10\r本次免收总金额2.48元,确认吗?");
  EXPECT_EQ(GridColumn(f->DBGridEh1, "JMBZ00").count("2"), 2);
  EXPECT_EQ(f->RowColour(RowOf(f, "医用纱布", "2")), QColor(Qt::blue));
  EXPECT_EQ(Sum("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '2'").toString(2), "-2.48");
  EXPECT_EQ(db().scalar("select count(distinct JMYY00 || JMSHR0) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '2'",
                        {{":z", kStay}})
                .toString(),
            "1");
  EXPECT_EQ(f->Reducible().toString(2), "102.22");
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, ARatioDiscountLandsOnEveryLineOrOnNone) {
  // The second line can take no more than 12.35 - 12.00: the first, which
  // passed, is not kept either.
  const qint64 first = LineOf("输液器"), second = LineOf("医用纱布");
  ASSERT_FALSE(ReduceLine(db(), Request(second, "12.00", "2")).refused());
  const QList<RatioLine> lines{{first, "d1", Money::fromCents(1235), Money(), "0"},
                               {second, "d2", Money::fromCents(1235), Money(), "0"}};
  const ExactDecimal tenth = *ParseExactDecimal("0.1");
  const ReductionRefusal r = DiscountLines(db(), lines, tenth, Request(0, "0"));
  EXPECT_EQ(r.message, "减免的累计金额不能大于原合计金额!");
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(Sum("select count(*) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '2'").toString(0), "1");
  EXPECT_EQ(Sum("select JMJE00 from ZY_FYMX00 where MXID00 = :m", {{":m", first}}).toString(2), "0.00");
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, TheTotalIsReducedUnderItsOwnItem) {
  TfrmZYSF_FYXX00_JianMian* f = OpenOn("Action_FY_JM");
  ASSERT_NE(f, nullptr);
  ::his::testing::DialogAnswerer answers;
  answers.answer({[](QDialog* d) {
    auto* total = static_cast<TfrmZYSF_FYXX00_ZJEJM0*>(d);
    EXPECT_EQ(total->windowTitle(), "按总金额减免");
    EXPECT_EQ(total->edKJMJE0->text(), "104.70");
    EXPECT_FALSE(total->btnOK->isEnabled());
    total->edSJJM00->setText("30.005");  // rounded as every reduction: 30.01
    total->edJMYY00->setText("困难");
    total->btnOKClick();
    if (total->result() != QDialog::Accepted) total->reject();
  }});
  f->btnZJEJM0Click();
  answers.stop();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  const int record = RowOf(f, kTotalReductionName, "1");
  ASSERT_GE(record, 0);
  EXPECT_EQ(Money::fromVariant(ListValueAt(f->DBGridEh1, record, "ZFJE00")).toString(2), "-30.01");
  EXPECT_EQ(GridColumn(f->DBGridEh2, "BH0000").last(), "999");
  EXPECT_EQ(Money::fromVariant(ListValueAt(f->DBGridEh2, ListRowCount(f->DBGridEh2) - 1, "JMJE00")).toString(2),
            "30.01");
  EXPECT_EQ(f->Reducible().toString(2), "74.69");
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, TheOneLineDialogRefusesWithThePartsTexts) {
  const qint64 line = LineOf("输液器");
  const qint64 record = [&] {
    EXPECT_FALSE(ReduceLine(db(), Request(LineOf("血常规"), "1.00")).refused());
    return db().scalar("select MXID00 from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '1'", {{":z", kStay}}).toLongLong();
  }();
  struct Case {
    const char* typed;
    qint64 line;
    const char* code;
    const char* message;  // empty: recorded
    const char* recorded;
  };
  const QString notAbove = QStringLiteral("减免金额应为大于零的数值,请重新输入!");
  const Case cases[] = {
      {"", line, "1", "请输入减免金额!", nullptr},
      {"1,5", line, "1", "您所输入的减免金额不是有效的数值,请重新输入!", nullptr},
      {"0.00005", line, "1", "减免金额应为大于零的数值,请重新输入!", nullptr},
      {"0.0001", line, "1", "减免金额应为大于零的数值,请重新输入!", nullptr},  // 0.00 once rounded
      {"0.00495", line, "1", "减免金额应为大于零的数值,请重新输入!", nullptr},
      {"12.36", line, "1", "减免的累计金额不能大于原合计金额!", nullptr},
      {"1.00", line, "3", "非法操作,系统无法判断您所操作的类型!", nullptr},
      {"1.00", record, "1", "记录不正常", nullptr},
      {"0.00496", line, "1", "", "0.01"},
      {"12.34", line, "2", "", "12.35"},
      {"0.01", line, "1", "减免的累计金额不能大于原合计金额!", nullptr},  // 12.35 taken already
  };
  for (const Case& c : cases) {
    messages.clear();
    TfrmZYSF_JianMian_REG000 d;
    d.SetMode(QString::fromLatin1(c.code) == "2" ? kModeDiscount : kModeReduce);
    if (QString::fromLatin1(c.code) == "3") d.ModeCode = "3";
    d.LineId = c.line;
    d.ReducedSoFar = Sum("select JMJE00 from ZY_FYMX00 where MXID00 = :m", {{":m", c.line}});
    d.edHJJE00->setText("12.35");
    {
      // Typing never leaves the field blank (it turns to "0"); a blank one is put there.
      QSignalBlocker quiet(*c.typed ? nullptr : d.edJMJE00);
      d.edJMJE00->setText(QString::fromUtf8(c.typed));
    }
    d.btnOKClick();
    if (*c.message) {
      EXPECT_NE(d.result(), QDialog::Accepted) << c.typed;
      EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << c.typed << ": "
                                                                  << messages.texts().join("|").toStdString();
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted) << c.typed << ": " << messages.texts().join("|").toStdString();
      EXPECT_EQ(Sum("select JMJE00 from ZY_FYMX00 where MXID00 = :m", {{":m", c.line}}).toString(2), c.recorded);
    }
  }
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, AShareBeyondTheReducibleTotalIsRefused) {
  // 100.00 of the 104.70 taken off the total: 5.00 more of a line fits the
  // line but not what the stay still pays.
  ASSERT_FALSE(ReduceTotal(db(), Request(LineOf("输液器"), "100.00")).refused());
  const ReductionRefusal r = ReduceLine(db(), Request(LineOf("输液器"), "5.00"));
  EXPECT_EQ(r.message, "减免金额超过可减免数值,请重新输入!");
  const ReductionRefusal over = ReduceTotal(db(), Request(LineOf("输液器"), "4.71"));
  EXPECT_EQ(over.message, "您所输入的减免金额不能大于可减免的总额,请重新输入!");
  EXPECT_FALSE(ReduceLine(db(), Request(LineOf("输液器"), "4.70")).refused());
  EXPECT_EQ(StayReducibleTotal(db(), kStay).toString(2), "0.00");
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, TheListRefusesWhatItCannotReduce) {
  struct Case {
    const char* what;
    const char* action;
    QString number;
    const char* message;
  };
  const Case stays[] = {
      {"insured in 减免", "Action_FY_JM", "0000000106", "查找不到该病人的住院信息,该病人已出院或该病人未登记或是医保病人!"},
      {"discharged in 优惠", "Action_FY_YH", "0000000105", "查找不到该病人的住院信息,该病人已出院或该病人未登记!"},
  };
  for (const Case& c : stays) {
    messages.clear();
    TfrmZYSF_FYXX00_JianMian* f = OpenOn(c.action, c.number);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Stay(), 0) << c.what;
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << c.what;
    EXPECT_FALSE(f->btnJianMian->isEnabled());
  }
  // The insured stay is found for a discount.
  EXPECT_EQ(OpenOn("Action_FY_YH", "0000000106")->Stay(), 506);

  TfrmZYSF_FYXX00_JianMian* f = OpenOn("Action_FY_YH");
  ASSERT_NE(f, nullptr);
  struct Ratio {
    const char* typed;
    const char* message;
  };
  const Ratio ratios[] = {{"1.01", "比例值错误，不能大于1，请重新输入！"}, {"abc", "比例值错误，请重新输入！"},
                          {"", "比例值错误，请重新输入！"}};
  for (const Ratio& r : ratios) {
    messages.clear();
    Select(f, {RowOf(f, "输液器"), RowOf(f, "医用纱布")});
    messages.inputAnswers.push_back({true, QString::fromLatin1(r.typed)});
    f->btnJianMianClick();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(r.message))) << r.typed;
  }
  // A ratio of exactly 1 takes the lines whole.
  messages.clear();
  Select(f, {RowOf(f, "输液器"), RowOf(f, "医用纱布")});
  messages.inputAnswers.push_back({true, "1"});
  messages.yesNoAnswers.push_back(true);
  f->btnJianMianClick();
  EXPECT_EQ(Sum("select sum(JMJE00) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '0'").toString(2), "24.70");
  // A discount record among the lines refuses the whole ratio (its amount
  // is negative), and so does a line charged reduced.
  messages.clear();
  Select(f, {RowOf(f, "血常规"), RowOf(f, "输液器", "2")});
  messages.inputAnswers.push_back({true, "0.5"});
  f->btnJianMianClick();
  EXPECT_TRUE(messages.sawText("的金额为负的,没有必要进行免收操作!")) << messages.texts().join("|").toStdString();
  db().exec("update ZY_FYMX00 set JMBZ00 = '4' where XMMC00 = :mc and ZYID00 = :z", {{":mc", "普通床位费"}, {":z", kStay}});
  db().commit();
  f->QueryStay();
  messages.clear();
  Select(f, {RowOf(f, "血常规"), RowOf(f, "普通床位费", "4")});
  messages.inputAnswers.push_back({true, "0.5"});
  f->btnJianMianClick();
  EXPECT_TRUE(messages.sawText("的记录不正常,不能进行免收操作!")) << messages.texts().join("|").toStdString();
  EXPECT_EQ(Sum("select JMJE00 from ZY_FYMX00 where MXID00 = :m", {{":m", LineOf("血常规")}}).toString(2), "0.00");
  ExpectBooksAgree();
}

TEST_P(StayReductionsTest, TheTotalDialogRefusesWithThePartsTexts) {
  TfrmZYSF_FYXX00_JianMian* f = OpenOn("Action_FY_JM");
  ASSERT_NE(f, nullptr);
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {{"0", "减免金额应为大于零的数值,请重新输入!"},
                        {"-5", "减免金额应为大于零的数值,请重新输入!"},
                        {"abc", "您所输入的减免金额不是有效的数值,请重新输入!"},
                        {"104.71", "您所输入的减免金额不能大于可减免的总额,请重新输入!"}};
  for (const Case& c : cases) {
    messages.clear();
    TfrmZYSF_FYXX00_ZJEJM0 d;
    d.LineId = LineOf("血常规");
    d.edKJMJE0->setText("104.70");
    d.edSJJM00->setText(QString::fromLatin1(c.typed));
    d.btnOKClick();
    EXPECT_NE(d.result(), QDialog::Accepted) << c.typed;
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.message))) << c.typed;
  }
  // An earlier approval day is asked about; No records nothing.
  messages.clear();
  TfrmZYSF_FYXX00_ZJEJM0 earlier;
  earlier.LineId = LineOf("血常规");
  earlier.edKJMJE0->setText("104.70");
  earlier.edSJJM00->setText("5");
  earlier.edPZSJ00->setDate(QDate::currentDate().addDays(-1));
  messages.yesNoAnswers.push_back(false);
  earlier.btnOKClick();
  EXPECT_TRUE(messages.sawText("比当前时间早"));
  EXPECT_EQ(Sum("select count(*) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '1'").toString(0), "0");
  // Without the item the button says what is missing.
  db().exec("update BM_YYSFXM set FLAG00 = '0' where XMMC00 = :mc", {{":mc", kTotalReductionName}});
  db().commit();
  messages.clear();
  f->btnZJEJM0Click();
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown[0].caption, "收费项目不完整");
  EXPECT_TRUE(messages.sawText("项目总额减免费"));
  const ReductionRefusal r = ReduceTotal(db(), Request(LineOf("血常规"), "5.00"));
  EXPECT_TRUE(r.message.contains("项目总额减免费")) << r.message.toStdString();
}

TEST_P(StayReductionsTest, RoundingFollowsTheOfficesRule) {
  const struct {
    const char* typed;
    const char* cents;
  } cases[] = {{"1.235", "1.24"}, {"0.00495", "0.00"}, {"0.00496", "0.01"}, {"0.0001", "0.00"},
               {"2.5", "2.50"},   {"1.225", "1.23"},   {"0.125", "0.13"},   {"1.2349", "1.23"}};
  for (const auto& c : cases)
    EXPECT_EQ(ReductionCents(*ParseExactDecimal(QString::fromLatin1(c.typed))).toString(2), c.cents) << c.typed;
  EXPECT_EQ(RatioAmount(*ParseExactDecimal("0.1"), Money::fromCents(1235)).toString(2), "1.24");
}

TEST_P(StayReductionsTest, TwoDesksOnOneLineLandOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  const qint64 line = LineOf("输液器");
  StoredProc p(db(), "SP_ZY_FYMX00_JM0000");
  p.set("AD_CZY000", 1001).set("AS_CZYXM0", "王收费").set("AD_CZYKS0", 101).set("AD_MXID00", line);
  p.set("AD_JMJE00", "10.00").set("AS_JMSHR0", "王收费").set("AS_JMYY00", "困难").set("AS_JMRQ00", "20261215");
  p.set("AS_CZBZ00", "1").set("AS_COMMIT", "N");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  ReductionRefusal second;
  std::thread desk([&] {
    ::his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      second = ReduceLine(conn, Request(line, "5.00"));
    });
  });
  EXPECT_TRUE(::his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk.join();
  EXPECT_EQ(second.message, "减免的累计金额不能大于原合计金额!");
  EXPECT_EQ(Sum("select JMJE00 from ZY_FYMX00 where MXID00 = :m", {{":m", line}}).toString(2), "10.00");
  ExpectBooksAgree();
}

HIS_INSTANTIATE_DB_TEST(StayReductionsTest);

}  // namespace
}  // namespace his::charges

// The insurer's pre-settlement from the settlement form through the
// insurance client simulator: what the cashier reads with and without the
// centre category 14, the insurer's refusal, the questions that stop it
// first, and that nothing of it stays in the database.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "settlement/pre_settle.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using testing::Document;
using testing::Line;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

const QString kBaby = QStringLiteral("林秀之子");
// The insurer's answer to 90.00 of charges: what it pays from the fund and
// the account, and the single-disease fund and account parts (the reading
// of the reply adds a supplementary fund part of 2.70 that the cash share
// takes off too).
const QString kReply = QStringLiteral(
    "bcbxf0=54.00 jjzfe0=30.00 zhzfe0=9.00 grzfe0=15.00 dbjjzf=10.00 dbzhzf=5.00 mxzje0=90.00");

class SettleFormPreSettleTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    yb = dir.path() + "/yb";
    QDir().mkpath(yb);
    Session().YBExchangeDir = yb;
    Session().YBExchangeDirOrig = yb;
    Session().NHExchangeDir.clear();
    Session().BJExchangeDir.clear();
    Session().TLExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    SettleSession() = SettleSessionValues{};
  }
  void TearDown() override {
    answerer.stop();
    sim.Stop();
    Session() = saved;
    SettleFormDbTest::TearDown();
  }
  // What a pre-settlement could leave behind.
  QStringList Footprint() {
    QStringList counts;
    for (const char* table : {"BM_ZYCFMX_TEMP00", "BM_ZYCF00_TEMP00", "ZY_JZB000", "ZY_YBLSZ0", "ZY_YBFS00"})
      counts << QString::number(db().scalar(QString("select count(*) from %1").arg(table)).toInt());
    counts << db().scalar("select sum(HJJE00) from ZY_BRFY00 where JZDH00 = 0").toString();
    return counts;
  }

  QTemporaryDir dir;
  QString yb;
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  his::testing::DialogAnswerer answerer;
  const SessionState saved = Session();
};

TEST_P(SettleFormPreSettleTest, TheCashierReadsWhatTheInsurerWouldPayAndNothingIsKept) {
  struct Case {
    const char* what;
    const char* centreCodes;  // YBBHSB
    bool baby;                // the stay has a baby's open charges too
    bool confirm;
    QString answer;
    QStringList requests;
    QString caption, text;
  };
  const QString common = QStringLiteral("预结算结果:本次总费用：90.00 元,医保返回总额:54.00 元,其中个人现金支付：");
  const Case cases[] = {
      {"centre 14: the insurer's own parts", "2,14", false, true, "next ok " + kReply + " gwybz0=3.00",
       {"[zysfyjs]"}, "医保预结算成功",
       common + "30.30 元,统筹基金：30.00 元,帐户支付：9.00 元,公务员补助: 3.00 元 ,保健基金:2.70 元 "},
      {"other centres: the single-disease parts added", "2", false, true, "next ok " + kReply + " gwybz0=0.00",
       {"[zysfyjs]"}, "医保预结算成功",
       common + "33.30 元,统筹基金：40.00 元,帐户支付：14.00 元,公务员补助: 0.00 元 ,保健基金:2.70 元 "},
      {"the insurer refuses", "2", false, true, "next error 该病人未办理入院登记", {"[zysfyjs]"}, "医保预结算失败",
       "●×失败! 住院号: %1医保病人预结算操作失败! 原因： 该病人未办理入院登记"},
      {"the cashier says No", "2", false, false, "", {}, "", ""},
      {"the mother before her baby", "2", true, true, "", {}, "", "母亲无法先结算，请先结算婴儿！"},
  };
  QStringList script;
  for (const Case& c : cases)
    if (!c.answer.isEmpty()) script << c.answer;
  sim.Start({yb}, script);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettleStaySpec s = testing::NthStay(++n, "Y");
    SeedSettleStay(db(), s);
    SeedDocument(db(), s, {9700 + n * 10, "20261205",
                           {{1, "普通床位费", Money::fromCents(3000), 2, Money()},
                            {10, "血常规", Money::fromCents(3000), 1, Money()}}});
    if (c.baby) SeedDocument(db(), s, {9701 + n * 10, "20261206", {{10, "血常规", Money::fromCents(2000), 1, Money()}}, kBaby});
    auto f = testing::OpenSettleForm(s);
    f->YBBHSB = QString::fromLatin1(c.centreCodes);
    if (c.baby) f->CBMYXM00->setCurrentIndex(f->CBMYXM00->findData(kOwnerMother));
    const QStringList before = Footprint();
    messages.clear();
    messages.yesNoAnswers = {c.confirm};
    answerer.answer({});  // the disease and bed-day dialogs cancelled
    f->btnYJS000Click();
    answerer.stop();
    EXPECT_EQ(sim.Requests(), c.requests);
    if (!c.caption.isEmpty()) {
      ASSERT_FALSE(messages.shown.isEmpty());
      EXPECT_EQ(messages.shown.last().caption, c.caption);
      // Success is told in an information box, a refusal in the error dialog.
      EXPECT_EQ(messages.shown.last().what, c.caption == "医保预结算成功" ? "box" : "dialog");
      if (c.caption == "医保预结算成功") EXPECT_EQ(messages.shown.last().kind, BoxInfo);
      EXPECT_EQ(messages.shown.last().text, c.text.contains("%1") ? c.text.arg(s.inpatientNo) : c.text)
          << messages.shown.last().text.toStdString();
    } else if (!c.text.isEmpty()) {
      EXPECT_TRUE(messages.sawText(c.text));
    }
    EXPECT_EQ(Footprint(), before);
    EXPECT_FALSE(db().holdsWrites());
  }
}

// The cash share's values: their number and places, every one bound as a
// value (a reply's text never becomes SQL).
TEST(SettleFormPreSettleArguments, SixtySevenValuesInTheirPlaces) {
  insurance::YBExchangeValues v;
  v.YBReplyBcbxf = Money::fromCents(100);
  v.YBReplyGrzfe = Money::fromCents(900);
  v.YBReplySybxzf = Money::fromCents(2400);
  v.YBReplySbzfe = Money::fromCents(2800);
  for (int i = 1; i <= 49; ++i) v.YBReplyAmounts[size_t(i)] = Money::fromCents(10000 + i);
  v.YBReplyMxzje = Money::fromCents(4700);
  v.YBReplyDbzbm = QStringLiteral("D'01");
  const QVariantList a = YBCashShareArguments(v, 700001, Money::fromCents(4600));
  ASSERT_EQ(a.size(), 67);
  auto money = [&](int place) { return Money::fromVariant(a[place - 1]); };
  EXPECT_EQ(money(1), Money::fromCents(100));
  EXPECT_EQ(money(9), Money::fromCents(900));
  EXPECT_EQ(a[9].toString(), "700001");
  EXPECT_EQ(money(11), Money::fromCents(10001));
  EXPECT_EQ(money(23), Money::fromCents(10013));
  EXPECT_EQ(money(24), Money::fromCents(2400));
  EXPECT_EQ(a[25].toString(), "1");
  EXPECT_EQ(a[26].toString(), "0");
  EXPECT_EQ(money(28), Money::fromCents(2800));
  EXPECT_EQ(money(29), Money::fromCents(10014));
  EXPECT_EQ(money(45), Money::fromCents(10030));
  EXPECT_EQ(money(46), Money::fromCents(4600));
  EXPECT_EQ(money(47), Money::fromCents(4700));
  EXPECT_EQ(money(48), Money::fromCents(10031));
  EXPECT_EQ(money(66), Money::fromCents(10049));
  EXPECT_EQ(a[66].toString(), "D'01");
}

// The text the cashier reads: with the centre category 14 the fund and
// account are the reply's own, otherwise the single-disease parts are added
// (a category merely containing 14 does not count); the hospital's part
// follows when there is one.
TEST(SettleFormPreSettleResult, TheCentreCategoryDecidesTheFundAndAccount) {
  insurance::YBExchangeValues v;
  v.YBReplyBcbxf = Money::fromCents(5400);
  v.YBReplyJjzfe = Money::fromCents(3000);
  v.YBReplyZhzfe = Money::fromCents(1000);
  v.YBReplyDbjjzf = Money::fromCents(500);
  v.YBReplyDbzhzf = Money::fromCents(200);
  v.YBReplyGwybz = Money::fromCents(300);
  const QString head = QStringLiteral("预结算结果:本次总费用：90.00 元,医保返回总额:54.00 元,其中个人现金支付：36.00 元,");
  struct Case {
    const char* codes;
    Money hospital;
    QString tail;
  };
  const Case cases[] = {
      {"2,14", Money(), "统筹基金：30.00 元,帐户支付：10.00 元,公务员补助: 3.00 元 "},
      {"14", Money(), "统筹基金：30.00 元,帐户支付：10.00 元,公务员补助: 3.00 元 "},
      {"2,141", Money(), "统筹基金：35.00 元,帐户支付：12.00 元,公务员补助: 3.00 元 "},
      {"2", Money::fromCents(1250), "统筹基金：35.00 元,帐户支付：12.00 元,公务员补助: 3.00 元 ,医院支付:12.50 元 "},
      // The health-care fund's part completes the sum (36 + 35 + 12 + 3 + 4 = 90).
      {"2 with the health-care fund", Money(),
       "统筹基金：35.00 元,帐户支付：12.00 元,公务员补助: 3.00 元 ,保健基金:4.00 元 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    v.YBReplyAmounts[5] = c.hospital;
    const bool healthCare = QString::fromLatin1(c.codes).endsWith("fund");
    v.YBReplyBjjjzf = healthCare ? Money::fromCents(400) : Money();
    EXPECT_EQ(PreSettleResultText(v, Money::fromCents(9000), Money::fromCents(3600),
                                  QString::fromLatin1(c.codes).section(' ', 0, 0)),
              head + c.tail);
  }
}

HIS_INSTANTIATE_DB_TEST(SettleFormPreSettleTest);

}  // namespace
}  // namespace his::settlement

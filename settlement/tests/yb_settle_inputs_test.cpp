// What the cashier adds to an insurance charge request: the rural scheme's
// medical card number and questions, the disease codes (the single disease,
// else special diseases, else the stay's default code) and the bed days,
// with the dialogs answered as the cashier would.
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/bed_days_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

namespace his::settlement {
namespace {

using his::testing::DialogAnswerer;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

// Fixture for the real settle form, with the dialogs it opens answered by callbacks in the order
// they appear.
class YBSettleInputsTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    // After a skip or a fatal failure in the base SetUp, the database may not be ready for the
    // statements below.
    if (IsSkipped() || HasFatalFailure()) return;
    // Empty the table first, so that D01 is the one disease on offer; its 800 is the quota
    // expected later as 80000 cents.
    db().exec("delete from BM_DBZDEB");
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE) "
              "values ('D01', '阑尾炎', '01', '01', 800, 100)");
    db().commit();
  }
  void TearDown() override {
    // Stop answering before the base class clears up, so that no callback reaches a window that is
    // being taken down.
    answerer.stop();
    SettleFormDbTest::TearDown();
  }
  DialogAnswerer answerer;
};

// Makes a callback that types both day counts and confirms. The cast is unchecked, so the callback
// must stand at the place in a case's list where the bed days dialog opens.
DialogAnswerer::Answer BedDays(const char* ordinary, const char* infectious) {
  return [=](QDialog* d) {
    auto* b = static_cast<insurance::TfrmZYSF_InputTS*>(d);
    b->edPTBCTS->setText(QString::fromLatin1(ordinary));
    b->edCLBCTS->setText(QString::fromLatin1(infectious));
    b->btnOKClick();
  };
}

TEST_P(YBSettleInputsTest, RuralQuestionsDiseaseCodesAndBedDays) {
  const DialogAnswerer::Answer cancel = DialogAnswerer::reject;
  // Confirms the disease box as it opens, without picking a row, so the choice is whatever the box
  // has selected.
  const DialogAnswerer::Answer chooseDBZ = [](QDialog* d) {
    static_cast<TfrmZYSF_InputBox*>(d)->BtnConfirmClick();
  };
  struct Case {
    const char* what;
    bool rural;
    const char* transferKind;  // CSLX00 already on the stay
    bool singleDisease;
    // Replies to the input prompts as pairs of accepted and text. Like the answers and dialogs
    // below, they are used up in the order of asking.
    std::deque<std::pair<bool, QString>> typed;
    std::deque<bool> answers;
    std::deque<DialogAnswerer::Answer> dialogs;
    // what is asked, the dialogs seen, and what the inputs leave
    QStringList asked;
    int dialogsSeen;
    QString card, province, transfer, dbzCode, ordinary, infectious;
    bool defaultCode;
  };
  const QString cardPrompt = QStringLiteral("请输入该合作医疗病人的医疗证号:");
  const QString province = QStringLiteral("是否省农保病人？");
  const QString realTime = QStringLiteral("农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？");
  // The rural cases show the rules: " NH123 " is stored trimmed, an empty entry keeps K0001, and a
  // stay already marked S is not asked about real-time settlement, while answering no to that
  // question gives M. A cancelled bed days dialog leaves 0 and 0, and choosing a single disease
  // drops the dialog for special diseases.
  const Case cases[] = {
      {"insured: no questions, only the dialogs", false, "", false, {}, {}, {cancel, BedDays("3", "1")},
       {}, 2, "K0001", "", "", "", "3", "1", true},
      {"rural: card typed, provincial, item details", true, "", false, {{true, " NH123 "}}, {true, false},
       {cancel, cancel}, {cardPrompt, province, realTime}, 2, "NH123", "Y", "M", "", "0", "0", true},
      {"rural already real-time, no card typed", true, "S", false, {{true, ""}}, {false}, {cancel, cancel},
       {cardPrompt, province}, 2, "K0001", "N", "S", "", "0", "0", true},
      {"single disease chosen: no special diseases", false, "", true, {}, {true}, {chooseDBZ, BedDays("2", "0")},
       {QStringLiteral("选择的单病种为:(D01→阑尾炎)是否继续结算?")}, 2, "K0001", "", "", "D01", "2", "0", false},
      {"single disease cancelled: special diseases, then the default", false, "", true, {}, {},
       {cancel, cancel, cancel}, {}, 3, "K0001", "", "", "", "0", "0", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool ruralParams = c.rural;
    testing::SetSystemParam(db(), "ZY_NHBRCYJNHZH", ruralParams ? "Y" : "N");
    testing::SetSystemParam(db(), "ZY_YBCYJSHZDCSBASY", "Y");
    testing::SetSystemParam(db(), "ZY_CYJSSFTSSNBBR", "Y");
    testing::SetSystemParam(db(), "ZY_XNHCSLX", "YN");
    SettleStaySpec s = testing::NthStay(++n, "P");
    SeedSettleStay(db(), s);
    // Gives the rural patient the id K0001, so that card and insured id are the same number when
    // no new card is typed.
    if (c.rural) db().exec("update BM_BRXXB0 set YBID00 = 'K0001' where BRID00 = :p", {{":p", s.patient}});
    db().commit();
    auto f = testing::OpenSettleForm(s);
    // Set on the open form before the inputs are prepared, as this value decides whether the
    // real-time question comes up.
    f->CSLX00 = QString::fromLatin1(c.transferKind);
    SettleSessionValues& ss = SettleSession();
    ss.CurInpatient.DBZFlag = c.singleDisease ? QStringLiteral("Y") : QStringLiteral("N");
    ss.DBZRegCode = QStringLiteral("D01");
    ss.DBZCode.clear();
    ss.DBZQuotaAmount = Money();
    // A marker: it survives only if a single disease was chosen, and otherwise the default code
    // has to replace it.
    ss.SpecialDiseaseCodes = QStringLiteral("OLD");
    // Asked for before the call, so that the expected code does not depend on anything the inputs
    // change.
    const QString defaultCode = insurance::GetYBDefaultDiseaseCode(s.patient, s.stay);
    messages.clear();
    messages.inputAnswers = c.typed;
    messages.yesNoAnswers = c.answers;
    answerer.answer(c.dialogs);
    f->PrepareYBSettleInputs();
    answerer.stop();
    // Keep just the questions and prompts; other messages shown on the way are not part of the
    // comparison.
    QStringList asked;
    for (const auto& m : messages.shown)
      if (m.what == "ask" || m.what == "input") asked << m.text;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(answerer.titles.size(), c.dialogsSeen) << answerer.titles.join('|').toStdString();
    EXPECT_EQ(f->CardNo2, c.card);
    // A typed rural card replaces the insured id as well as the card number, while the other
    // patients keep I0001.
    EXPECT_EQ(f->InsuredId2, c.rural ? c.card : QStringLiteral("I0001"));
    EXPECT_EQ(f->ProvincialRural, c.province);
    EXPECT_EQ(f->CSLX00, c.transfer);
    EXPECT_EQ(ss.DBZCode, c.dbzCode);
    EXPECT_EQ(ss.CurInpatient.DBZChosenCode, c.dbzCode);
    // The quota comes with the disease: 800 for D01, and nothing when no single disease was
    // chosen.
    EXPECT_EQ(ss.DBZQuotaAmount, c.dbzCode.isEmpty() ? Money() : Money::fromCents(80000));
    EXPECT_EQ(f->PTBCTS, c.ordinary);
    EXPECT_EQ(f->CRBCTS, c.infectious);
    // The day count must reach the shared exchange values too, not just the form.
    EXPECT_EQ(insurance::YB().YBReplyPtbcts, c.ordinary);
    if (c.defaultCode) {
      EXPECT_EQ(insurance::YB().YBDiagCode, defaultCode);
      EXPECT_EQ(ss.SpecialDiseaseCodes, defaultCode);
    } else {
      EXPECT_EQ(ss.SpecialDiseaseCodes, "OLD");
    }
  }
}

HIS_INSTANTIATE_DB_TEST(YBSettleInputsTest);

}  // namespace
}  // namespace his::settlement

// The operator settings form: shown from the session's values, checked,
// saved through SP_ZY_PARAMS_SETUP0, and the session follows at once.
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/params/operator_settings_form.h"
#include "core/session/session_state.h"
#include "core/params/system_params.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Runs each case as operator 1001 with no saved settings and with the catalogue's defaults in the
// session. Session and typed values are shared by the whole process, so SetUp copies both and
// TearDown writes the copies back; otherwise a setting saved here would show up in the tests that
// follow.
class OperatorSettingsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip raised in the base SetUp ends only that function, so this one has to leave by itself
    // before it touches the database. TearDown asks the same question, because saved_ then holds
    // no session to restore.
    if (IsSkipped()) return;
    saved_ = Session();
    Session().OperatorId = 1001;
    // The cases start from an operator who has saved nothing yet.
    db().exec("delete from XT_YHCS00 where YGBH00 = 1001");
    db().commit();
    // As after a log-in: the parameter store exists, so the session reloads.
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    // Copied before the reset, or TearDown would put back the defaults instead of what the process
    // held.
    savedParams_ = Params();
    ResetSystemParams();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      Session() = saved_;
      Params() = savedParams_;
    }
    SysParams.reset();
    DbTest::TearDown();
  }
  QString setting(const QString& code) {
    auto other = openSecondConnection("settings_check");
    const QVariant v = other->scalar("select VALUE0 from XT_YHCS00 where YGBH00 = 1001 and NAME00 = :c", {{":c", code}});
    return v.isNull() ? QStringLiteral("<none>") : v.toString();
  }
  SessionState saved_;
  SystemParamValues savedParams_;
};

// An empty mode is shown as a real choice, and a later save writes that choice: in the next case
// ZYYJJD and ZYRQD0 are stored as "Y" although nobody touched their buttons.
TEST_P(OperatorSettingsTest, EmptyPrintModesShowDirectPrinting) {
  TfrmZYSF_SysParams form(SessionOperatorSettings());
  EXPECT_TRUE(form.RadioButton1->isChecked());
  EXPECT_TRUE(form.RadioButton6->isChecked());
  EXPECT_TRUE(form.RadioButton3->isChecked());
  // The hand-in slip defaults to "N", the preview.
  EXPECT_TRUE(form.ckJKDPreview->isChecked());
  EXPECT_EQ(form.edPPFX00->currentText(), "前后模糊匹配");
  EXPECT_EQ(form.edJLS000->value(), 10);
  for (QCheckBox* c : {form.ckPJHSC0, form.ckMRN000, form.ckPrintYBFP, form.ckYBJSTKD}) EXPECT_FALSE(c->isEnabled());
}

TEST_P(OperatorSettingsTest, SaveStoresThroughTheProcedureAndReturnsTheNewValues) {
  OperatorSettings s = SessionOperatorSettings();
  // Confirming checks the name against the installed methods, so the case takes one that this
  // machine offers. The list must not be empty, as first() needs an element.
  s.ImeName = InstalledInputMethods().first();
  s.LookupCodeKindText = "拼音码";
  TfrmZYSF_SysParams form(s);
  form.edPPFX00->setCurrentText("向后模糊匹配");
  form.edJLS000->setValue(25);
  form.ckJKDPrint->setChecked(true);
  form.ckFPPreview->setChecked(true);
  form.ckShowKJ->setChecked(true);
  form.ckQYKPXT->setChecked(true);
  bool signalled = false;
  QObject::connect(&form, &TfrmZYSF_SysParams::settingsSaved, [&](const OperatorSettings&) { signalled = true; });
  // If the save is refused, the recorded boxes tell why. value(0) gives a blank entry when no box
  // was shown, where a plain index would be out of range.
  ASSERT_TRUE(form.BtnConfirmClick()) << messages.texts().join("|").toStdString()
                                      << messages.shown.value(0).detail.toStdString();
  EXPECT_TRUE(signalled);
  EXPECT_TRUE(messages.shown.isEmpty());

  struct Expect {
    const char* code;
    QString value;
  } rows[] = {{"HZSRF0", s.ImeName}, {"FZSRF0", "拼音码"}, {"IPTDRT", "Y"}, {"RTNRUM", "25"},
              {"ZYJKD0", "Y"},       {"ZYFP00", "N"},      {"ZYYJJD", "Y"}, {"ZYRQD0", "Y"},
              {"XSTBAR", "Y"},       {"QYKPXT", "Y"}};
  for (const Expect& e : rows) EXPECT_EQ(setting(e.code), e.value) << e.code;
  // The session follows at once: lookup edits opened now search the pinyin
  // column with the prefix match.
  const SystemParamValues& p = Params();
  EXPECT_EQ(p.HandInSlipMode, "Y");
  EXPECT_EQ(p.LookupRowLimit, 25);
  EXPECT_EQ(p.LookupMatchModeText, "Y");
  // Text and number are two forms of one setting: "Y" goes with 0, the prefix match, and "N" with
  // 1, the contains match.
  EXPECT_EQ(p.LookupMatchMode, 0);
  EXPECT_EQ(p.LookupCodeKindText, "拼音码");
  EXPECT_EQ(p.LookupCodeKind, 2);
  EXPECT_EQ(p.InvoicePrintMode, "N");
  EXPECT_EQ(p.ShowToolbar, "Y");

  // Opened again, the form shows what was saved.
  TfrmZYSF_SysParams again;
  EXPECT_TRUE(again.ckJKDPrint->isChecked());
  EXPECT_TRUE(again.ckFPPreview->isChecked());
  EXPECT_EQ(again.edJLS000->value(), 25);
  EXPECT_EQ(again.edPPFX00->currentText(), "向后模糊匹配");
}

// The contains match and the code column take effect the same way.
TEST_P(OperatorSettingsTest, SavingTheContainsMatchSwitchesTheSessionAtOnce) {
  // Starts from the opposite match and another code kind, so the values checked at the end can
  // only come from the save.
  Params().LookupMatchModeText = "Y";
  Params().LookupMatchMode = 0;
  Params().LookupCodeKind = 2;
  OperatorSettings s = SessionOperatorSettings();
  s.ImeName = InstalledInputMethods().first();
  s.LookupCodeKindText = "名称";
  TfrmZYSF_SysParams form(s);
  form.edPPFX00->setCurrentText("前后模糊匹配");
  ASSERT_TRUE(form.BtnConfirmClick());
  EXPECT_EQ(Params().LookupMatchModeText, "N");
  EXPECT_EQ(Params().LookupMatchMode, 1);
  EXPECT_EQ(Params().LookupCodeKind, 1);
}

// The form shows what the session holds, the values it only displays included.
TEST_P(OperatorSettingsTest, ShowsTheSessionsStatisticsTimesAndInputMethod) {
  Params().StatStartTime = "07:30:00";
  Params().StatEndTime = "07:29:59";
  Params().ImeName = InstalledInputMethods().first();
  Params().LookupCodeKindText = "五笔码";
  Session().YBExchangeDir = "/srv/yb";
  TfrmZYSF_SysParams form;
  EXPECT_EQ(form.edTJFromTime->text(), "07:30:00");
  EXPECT_EQ(form.edTJToTime->text(), "07:29:59");
  EXPECT_EQ(form.edInputMethod->currentText(), InstalledInputMethods().first());
  EXPECT_EQ(form.edInputMethodType->currentText(), "五笔码");
  EXPECT_EQ(form.lb_YBDir->text(), "/srv/yb");
}

TEST_P(OperatorSettingsTest, RefusalsKeepTheWindowOpenAndSaveNothing) {
  struct Case {
    QString ime, kind, caption, text;
  } cases[] = {
      {"", "编码", "系统提示", "请输入汉字输入法的内容!"},
      {InstalledInputMethods().first(), "", "系统提示", "请输入辅助输入法的查询方式!"},
      {"没有的输入法", "编码", "提示", "您所选择的汉字输入法不是有效的输入法,请重新输入!"},
      {InstalledInputMethods().first(), "笔画", "提示", "您所选择的辅助输入法的查询方式不是有效的方式,请重新输入!"},
  };
  // Each form has one bad field, so exactly one box is expected. The list is cleared first, or the
  // count would include the box of the previous case.
  for (const Case& c : cases) {
    messages.clear();
    OperatorSettings s;
    s.ImeName = c.ime;
    s.LookupCodeKindText = c.kind;
    TfrmZYSF_SysParams form(s);
    EXPECT_FALSE(form.BtnConfirmClick());
    ASSERT_EQ(messages.shown.size(), 1) << c.text.toStdString();
    EXPECT_EQ(messages.shown[0].caption, c.caption);
    EXPECT_EQ(messages.shown[0].text, c.text);
  }
  EXPECT_EQ(setting("HZSRF0"), "<none>");
}

// Calls the procedure directly, because a spin box cannot deliver such text: "1O" ends in the
// letter O, not in a zero. The refusal comes back as a flag with a message, and no row is written.
TEST_P(OperatorSettingsTest, ProcedureRefusesARowCountThatIsNoWholeNumber) {
  StoredProc sp(db(), "SP_ZY_PARAMS_SETUP0");
  sp.set("AD_YGBH00", 1001).set("AS_HZSRF0", "ibus").set("AS_FZSRF0", "编码").set("AS_FHJLS0", "1O");
  sp.exec();
  EXPECT_FALSE(sp.succeeded());
  EXPECT_EQ(sp.userMessage(), "返回记录数必须是整数!");
  EXPECT_EQ(setting("RTNRUM"), "<none>");
}

TEST_P(OperatorSettingsTest, PortAndSlipFormatChangeTheSessionWithoutSaving) {
  Session().CardPortInUse = "0";
  OperatorSettings s;
  TfrmZYSF_SysParams form(s);
  QString format;
  QObject::connect(&form, &TfrmZYSF_SysParams::handInSlipFormatChanged, [&](const QString& v) { format = v; });
  // click() emits the clicked signal, which setChecked() does not. Both changes apply at that
  // moment, so closing the window with reject() does not take them back.
  form.ckICKDK->click();
  form.ckNewGS->click();
  form.reject();
  EXPECT_EQ(Session().CardPortInUse, "1");
  EXPECT_EQ(format, "2");
  EXPECT_EQ(setting("HZSRF0"), "<none>");
}

// The cases are parameterised, so they run only through this instantiation.
HIS_INSTANTIATE_DB_TEST(OperatorSettingsTest);

}  // namespace
}  // namespace his

// "读卡设置" offscreen: what it shows for the session's readers, what OK
// writes to the session and Login.INI, and that Cancel changes nothing.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>

#include "core/base/ini_file.h"
#include "core/session/session_state.h"
#include "insurance/devices/card_reader_settings_form.h"
#include "insurance/devices/card_reading_service.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

// Drives TfrmICK_DKJXX against the global session and card state, then compares the form,
// Session(), CardState() and Login.INI. The start helper writes three lists matched by position
// under ICK, loads them with ReadLoginIni, blanks the card state and opens the form last, because
// the form shows what the session holds by then. Tests work the form's controls and finish with
// BitBtn3Click for OK or BitBtn4Click for Cancel. Session and card state outlive a test, so they
// are blanked both before and after it.
class CardReaderSettingsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp does not stop this one, so it has to check for
    // both itself.
    if (IsSkipped() || HasFatalFailure()) return;
    CardState() = CardReadState{};
    Session() = SessionState{};
  }
  void TearDown() override {
    CardState() = CardReadState{};
    Session() = SessionState{};
    DbTest::TearDown();
  }
  void start(const QString& com, const QString& types, const QString& kinds) {
    setLoginIni("ICK", "COM", com);
    setLoginIni("ICK", "ICKJ", types);
    setLoginIni("ICK", "BRKL", kinds);
    ReadLoginIni();
    // Drops lists parsed for an earlier start, which matters in a test that calls start twice.
    CardState() = CardReadState{};
    form = std::make_unique<TfrmICK_DKJXX>();
    form->show();
  }
  // Opens the file anew on each call, so the value is what OK stored and not a copy held by the
  // session.
  QString ini(const QString& key) { return IniFile(QDir(programDir()).filePath("Login.INI")).value("ICK", key); }
  bool offers(QComboBox* c, const QString& code) { return c->findData(code) >= 0; }

  std::unique_ptr<TfrmICK_DKJXX> form;
};

TEST_P(CardReaderSettingsTest, ShowsTheSessionsReaders) {
  start("7;2", "MW-RD-QV;YKT-1B1", "M1;YB-TQYB");
  EXPECT_EQ(form->windowTitle(), "读卡设置");
  EXPECT_EQ(form->RdGroupCOMIN->checkedId(), 0);
  EXPECT_EQ(form->chosenCount(), 2);
  EXPECT_TRUE(form->PageControl1->isTabVisible(1));
  EXPECT_FALSE(form->PageControl1->isTabVisible(2));
  EXPECT_EQ(form->RadioGroupKJ[0]->checkedId(), 4);  // port 7 shows "USB"
  // Port 2 checks the button with id 1, one below the port number, unlike port 7 above.
  EXPECT_EQ(form->RadioGroupKJ[1]->checkedId(), 1);
  EXPECT_EQ(form->EpCmbBoxKJ[0]->currentData().toString(), "MW-RD-QV");
  EXPECT_EQ(form->EpCmbBoxBRK[0]->currentData().toString(), "M1");
  EXPECT_EQ(form->EpCmbBoxKJ[1]->currentData().toString(), "YKT-1B1");
  EXPECT_EQ(form->EpCmbBoxBRK[1]->currentData().toString(), "YB-TQYB");
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  // The combined reader only on the last tab, and it offers insurance kinds only.
  EXPECT_FALSE(offers(form->EpCmbBoxKJ[0], "YKT-1B1"));
  EXPECT_TRUE(offers(form->EpCmbBoxKJ[1], "YKT-1B1"));
  EXPECT_FALSE(offers(form->EpCmbBoxBRK[1], "SLE4442"));
  EXPECT_TRUE(offers(form->EpCmbBoxBRK[0], "SLE4442"));
  EXPECT_FALSE(offers(form->EpCmbBoxYBK, "SLE4442"));
  EXPECT_TRUE(offers(form->EpCmbBoxYGK, "SLE4442"));

  form->BitBtn3Click();
  EXPECT_EQ(ini("COM"), "100;2");  // the port became 100
  // The session's list ends with a separator, which the file's list lacks.
  EXPECT_EQ(Session().CardReaderPorts, "100;2;");
}

TEST_P(CardReaderSettingsTest, OkWritesTheListsWithoutTheirLastSeparator) {
  setLoginIni("ICK", "YGKL2", "M1");
  start("1;2", "MW-RD-QV;MW-RD-QV", "SLE4442;M1");
  // click() also emits clicked, which setChecked would not; choosing one reader hides the second
  // reader's tab at once.
  form->RdGroupKJS->button(0)->click();
  EXPECT_FALSE(form->PageControl1->isTabVisible(1));
  EXPECT_EQ(Session().CardReaderPorts, "1;2;");  // not the session's until OK
  form->EpCmbBoxYGK->setCurrentIndex(form->EpCmbBoxYGK->findData("M1"));
  form->RdGroupCOMIN->button(1)->setChecked(true);
  form->BitBtn3Click();
  EXPECT_EQ(ini("COM"), "1");
  EXPECT_EQ(ini("ICKJ"), "MW-RD-QV");
  EXPECT_EQ(ini("BRKL"), "SLE4442");
  EXPECT_EQ(ini("YGKL"), "M1");
  EXPECT_EQ(ini("YGKL2"), "M1");  // kept as it was
  // The port in use goes to the session and not to the file: button 1 becomes CardPortInUse "1",
  // and no COMIN key appears.
  EXPECT_FALSE(IniFile(QDir(programDir()).filePath("Login.INI")).has("ICK", "COMIN"));
  EXPECT_EQ(Session().CardPortInUse, "1");
  EXPECT_EQ(CardState().tables.count, 1);
  EXPECT_EQ(CardState().tables.kindLists[0], QStringList({"SLE4442", "END"}));

  // A restart reads the same readers.
  Session() = SessionState{};
  ReadLoginIni();
  EXPECT_EQ(Session().CardReaderPorts, "1;");
  EXPECT_EQ(Session().CardReaderTypes, "MW-RD-QV;");
  EXPECT_EQ(Session().PatientCardKinds, "SLE4442;");
}

TEST_P(CardReaderSettingsTest, NoSecondEmployeeKindWrittenWhenThereIsNone) {
  start("1", "MW-RD-QV", "SLE4442");
  form->BitBtn3Click();
  EXPECT_FALSE(IniFile(QDir(programDir()).filePath("Login.INI")).has("ICK", "YGKL2"));
}

TEST_P(CardReaderSettingsTest, CancelChangesNothing) {
  start("1;2", "MW-RD-QV;MW-RD-QV", "SLE4442;M1");
  const QString before = IniFile(QDir(programDir()).filePath("Login.INI")).value("ICK", "COM");
  // This and the next line give Cancel something to discard: another reader count and another port
  // in use.
  form->RdGroupKJS->button(3)->click();
  form->RdGroupCOMIN->button(1)->setChecked(true);
  form->BitBtn4Click();
  EXPECT_EQ(Session().CardReaderPorts, "1;2;");
  EXPECT_EQ(Session().CardPortInUse, "0");
  EXPECT_EQ(CardState().tables.count, 2);
  EXPECT_EQ(ini("COM"), before);
}

TEST_P(CardReaderSettingsTest, AKindListSurvivesOk) {
  start("1", "MW-RD-QV", "ALL");
  form->BitBtn3Click();
  // The group word is stored as it was loaded; its expansion into single kinds stays in the parsed
  // tables.
  EXPECT_EQ(ini("BRKL"), "ALL");
  EXPECT_EQ(CardState().tables.kindLists[0].size(), 7);  // six kinds and "END"
  // Choosing another kind replaces the list.
  start("1", "MW-RD-QV", "SLE4442,M1");
  form->EpCmbBoxBRK[0]->setCurrentIndex(form->EpCmbBoxBRK[0]->findData("M1"));
  form->BitBtn3Click();
  EXPECT_EQ(ini("BRKL"), "M1");
}

TEST_P(CardReaderSettingsTest, ChoosingTheCombinedReaderLimitsTheKinds) {
  start("1;2", "MW-RD-QV;MW-RD-QV", "SLE4442;SLE4442");
  EXPECT_TRUE(offers(form->EpCmbBoxBRK[1], "SLE4442"));
  // Setting the index in code still emits currentIndexChanged, and the kinds of that tab are
  // refilled: SLE4442, offered a moment ago, is gone.
  form->EpCmbBoxKJ[1]->setCurrentIndex(form->EpCmbBoxKJ[1]->findData("YKT-1B1"));
  EXPECT_FALSE(offers(form->EpCmbBoxBRK[1], "SLE4442"));
  EXPECT_TRUE(offers(form->EpCmbBoxBRK[1], "YB-TQYB"));
}

HIS_INSTANTIATE_DB_TEST(CardReaderSettingsTest);

}  // namespace
}  // namespace his::insurance

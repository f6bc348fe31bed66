// The prescription desks as the cashier works them: the pricing form's
// road from an inpatient number through a drug picked in the lookup to the
// saved prescription and charge entry, its refusals before a save; the
// refund application form, the narcotic form's one press and the
// confirmation dialog's selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest/QTest>

#include "charges/charge_entry_form.h"
#include "charges/medtech_confirmation_form.h"
#include "charges/narcotic_charging_form.h"
#include "charges/pick_grid.h"
#include "charges/prescription_pricing_form.h"
#include "charges/prescription_refund_form.h"
#include "core/db/money.h"
#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"

namespace his::charges {
// Declared here by hand and called by SetUp once the application object exists and before a test
// makes a form.
void RegisterChargesForms();

namespace {

// The tests drive real forms with key presses and clicks, then check three things: the widgets,
// the texts collected in messages, and the rows in the database. Session and Params are shared by
// the whole process, so SetUp sets the values the tests depend on before each of them. Forms are
// made with new and left to TearDown.
class PrescriptionFormsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here. Otherwise the seeding below would run on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    RegisterChargesForms();
    schema::seedPrescriptionDemo(db());
    // The confirmation test counts records by this operator number, 1001. It also changes
    // OperWardNo to 302, which is why the ward is set back to 0 here each time.
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    Session().OperWardNo = 0;
    Params().LookupCodeKind = 2;  // pinyin
    Params().LookupMatchMode = 0;
    Params().LookupRowLimit = 30;
    // The pricing service's tests load the surcharge drug under this same number, 36, at a price
    // of 2.00.
    Params().ParamZYFJF_YPNM00 = QStringLiteral("36");
    Params().ParamXYCYTCF = QStringLiteral("N");
    Params().ParamAutoMatch = true;
    Params().ParamCFMXJE_SRWS = 2;
    Params().ParamCFZJE_SRWS = 2;
    Params().ParamCFZJE_SRWS_YB = 2;
    // 周静 has paid a deposit: her charges stay on her account.
    db().exec("update ZY_BRZHXX set XJYE00 = 100, ZYE000 = 100, YKZYE0 = 100 where BRID00 = 90004 and JFLBID = 2");
    // Committed at once, so that a rollback on this connection during a test cannot take the
    // deposit away again.
    db().commit();
  }
  void TearDown() override {
    // The forms are gathered before the first is deleted, because deleting changes the list of
    // top-level widgets. Deleting one form may also destroy another on the list; its QPointer then
    // reads null, and deleting null does nothing.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmOperateModel*>(w) || qobject_cast<QDialog*>(w)) forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    // Objects released with deleteLater are still alive until this event reaches them. It is sent
    // now so that they are gone before the base class tears down its part.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DbTest::TearDown();
  }
  // Handling one event can queue another, so a single round may not be enough. Five rounds let
  // such chains run out without waiting on a clock.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  template <class W>
  static W* Shown() {
    // Returns the first visible top-level widget of the type, or null. The hand-over tests use the
    // null to show that a form has closed or was not opened.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<W*>(w); f && f->isVisible()) return f;
    return nullptr;
  }
  QVariant Value(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b); }

  TfrmYF_ZYLXCFGJ* OpenPricing() {
    auto* f = new TfrmYF_ZYLXCFGJ;
    f->show();
    f->activateWindow();
    // Keyboard focus is only given inside the active window, so the key presses of the tests
    // depend on this wait. It is an EXPECT because a fatal assertion cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    Settle();
    return f;
  }
  // The inpatient number typed and Enter.
  static void EnterStay(TfrmYF_ZYLXCFGJ* f, const QString& number) {
    // setText replaces whatever number is there. It is the Enter after it that makes the form load
    // the stay.
    f->UEdtGHH->setFocus();
    f->UEdtGHH->setText(number);
    QTest::keyClick(f->UEdtGHH, Qt::Key_Return);
    Settle();
  }
  // A doctor as the lookup leaves him.
  static void ChooseDoctor(TfrmYF_ZYLXCFGJ* f, const QString& name, qint64 no) {
    f->IEdtYS->setText(name);
    // The name is in the first field and the doctor's number in the fifth. Both the text and the
    // fields are set, as no popup runs here to fill them.
    f->IEdtYS->ResultFields = {name, "", "", "", QString::number(no), ""};
  }
  // Letters typed in the drug column open the lookup; Enter takes its first
  // row, and the focus waits on the quantity.
  static void PickDrug(TfrmYF_ZYLXCFGJ* f, int row, const QString& letters) {
    // The letters must be Latin and at least one, since the first is turned into a key code by its
    // distance from A: "tbqsn" gives T, 19 after A, and so Key_T.
    QTableWidget* g = f->DBGridEh1;
    g->setFocus();
    g->setCurrentCell(row, 0);
    const Qt::Key first = Qt::Key(Qt::Key_A + (letters.at(0).toUpper().unicode() - 'A'));
    QTest::keyPress(g, first, Qt::NoModifier);
    ASSERT_TRUE(f->IEdtYPMC->isVisible());
    // The press went to the grid, but the lookup has appeared over it by now, so the release goes
    // to the lookup, as it would from a keyboard. The popup is looked for only after that.
    QTest::keyRelease(f->IEdtYPMC, first, Qt::NoModifier);
    Settle();
    TfrmdisplayinputBDE* popup = f->IEdtYPMC->Popup();
    ASSERT_TRUE(popup && popup->isVisible());
    // The first letter was spent on opening the lookup, so only the rest is typed: "amx" types
    // "mx" here.
    QTest::keyClicks(popup->EditInput, letters.mid(1));
    Settle();
    // Without a row, Enter would have nothing to take. A failure here leaves only this helper and
    // not the test, so a caller that cannot go on without the drug asserts the line's name itself.
    ASSERT_GT(popup->rowCount(), 0);
    QTest::keyClick(popup->EditInput, Qt::Key_Return);
    Settle();
  }
  static void TypeQuantity(TfrmYF_ZYLXCFGJ* f, const QString& q) {
    // Column 3 is the quantity. The digits are sent to the grid as a whole and land in its current
    // column, so a wrong column has to stop the helper before it types.
    ASSERT_EQ(f->DBGridEh1->currentColumn(), 3);
    QTest::keyClicks(f->DBGridEh1, q);
  }
};

// A presenter that answers the hand-over's question after the stay has
// gone, so the hand-over fails.
class StayGoesPresenter : public testing::RecordingPresenter {
 public:
  // Keeps a reference, so the database must outlive the presenter. The test passes the fixture's
  // own.
  explicit StayGoesPresenter(Database& db) : db_(db) {}
  bool askYesNo(const QString& text, const QString& caption) override {
    // Only the hand-over's question is tied to this caption, so other questions leave the stay
    // alone. The row is moved to number 999504 before the answer is returned; by the time the form
    // acts on the Yes, stay 504 can no longer be found.
    if (caption == QStringLiteral("收费确认")) {
      db_.exec("update ZY_BRXXB0 set ZYID00 = 999504 where ZYID00 = 504");
      db_.commit();
    }
    return RecordingPresenter::askYesNo(text, caption);
  }

 private:
  Database& db_;
};

// One prescription is followed through both forms: priced at the desk, saved, handed over with a
// Yes, and charged in the entry form. Its serial ties the steps together.
TEST_P(PrescriptionFormsTest, APricedPrescriptionIsHandedToChargeEntryAndCharged) {
  TfrmYF_ZYLXCFGJ* f = OpenPricing();
  EXPECT_EQ(f->edBMMC00->currentText(), "住院西药房");
  EXPECT_EQ(f->Category(), kWesternDrug);
  EXPECT_TRUE(f->RBtnXY->isChecked());
  EXPECT_FALSE(f->UEdtTS->isVisible());
  EXPECT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Browsing);
  // 周静's open desk prescription is loaded; 增加 starts a new one.
  EnterStay(f, "0000000104");
  EXPECT_EQ(f->EdtXM->text(), "周静");
  EXPECT_EQ(f->edFBMC00->text(), "公费");
  ASSERT_EQ(f->Lines().size(), 1u);
  EXPECT_EQ(f->Lines()[0].name, "阿莫西林胶囊");
  // Kept to show that the new prescription draws a number of its own and does not write over the
  // loaded one.
  const QString seeded = f->UEdtCFH->text();
  QTest::mouseClick(f->TBtnAdd, Qt::LeftButton);
  EXPECT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Adding);
  EXPECT_NE(f->UEdtCFH->text(), seeded);
  EXPECT_EQ(f->Lines().size(), 1u);
  EXPECT_TRUE(f->Lines()[0].blank());
  ChooseDoctor(f, "张华", 3002);
  PickDrug(f, 0, "amx");
  ASSERT_EQ(f->Lines()[0].name, "阿莫西林胶囊");
  // A box of 24 capsules costs 9.60, so one capsule is 9.60 / 24 = 0.40. Prices carry four places,
  // amounts two.
  EXPECT_EQ(f->Lines()[0].price.toString(4), "0.4000");
  EXPECT_FALSE(f->IEdtYPMC->isVisible());
  TypeQuantity(f, "2");
  // Column 5 holds the amount, here 2 x 0.40.
  EXPECT_EQ(f->DBGridEh1->item(0, 5)->text(), "0.80");
  // Enter on the quantity appends a line; the blank last line is dropped at the save.
  QTest::keyClick(f->DBGridEh1, Qt::Key_Return);
  EXPECT_EQ(f->Lines().size(), 2u);
  // Read before the save, because the pricing form is gone after the hand-over and its fields with
  // it.
  const QString serial = f->UEdtCFH->text();
  // One answer is enough for a western prescription. A herbal one is asked about its doses first
  // and needs two.
  messages.yesNoAnswers = {true};
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(messages.sawText("恭喜,处方划价保存成功,处方总金额: 0.80 元,是否进行收费登记吗?")) << messages.texts().join("|").toStdString();
  // "2" marks a prescription newly entered at the desk; a later change turns it into "4".
  EXPECT_EQ(Value("select CFSRBZ from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toString(), "2");
  EXPECT_EQ(Value("select count(*) from YF_ZYCFMX where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toInt(), 1);
  // Charge entry on 周静's stay in the pricing form's place.
  auto* entry = Shown<TfrmZYSF_FYXX00_REG000>();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ZYID00, 504);
  EXPECT_EQ(entry->edBRXM00->text(), "周静");
  EXPECT_EQ(entry->edBRZT00->text(), "在院病人");
  EXPECT_EQ(Shown<TfrmYF_ZYLXCFGJ>(), nullptr);
  ASSERT_TRUE(entry->AddDocument(serial, QStringLiteral("0")));
  messages.defaultYes = false;
  entry->btnOKClick();
  Settle();
  EXPECT_EQ(Value("select CFZT00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toString(), "1");
  // The join goes over the document number, so an amount comes back only if the charge was written
  // and its number was also entered on the prescription.
  EXPECT_EQ(Money::fromVariant(Value("select f.HJJE00 from ZY_BRFY00 f join YF_ZYCF00 c on c.DJH000 = f.DJH000 "
                                     "where c.CFLSH0 = :s",
                                     {{":s", serial.toLongLong()}}))
                .toString(2),
            "0.80");
}

// The refusals come in a fixed order, and each step repairs just enough to reach the next: stay,
// prescription number, doctor, drug, quantity, then the pharmacy on a later edit.
TEST_P(PrescriptionFormsTest, ASaveIsRefusedWithTheFormsTexts) {
  TfrmYF_ZYLXCFGJ* f = OpenPricing();
  QTest::mouseClick(f->TBtnAdd, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("请输入住院号."));
  EXPECT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Browsing);
  // 刘芳 has no open desk prescription: the stay goes straight to a new one.
  EnterStay(f, "0000000102");
  ASSERT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Adding);
  const QString serial = f->UEdtCFH->text();
  // change brings the fault about before the save, and undo puts right what the following case
  // needs. The first two have nothing to undo, as the form itself restores both numbers when it
  // refuses.
  struct Case { const char* what; std::function<void()> change; const char* text; std::function<void()> undo; };
  const Case cases[] = {
      {"inpatient number", [&] { f->UEdtGHH->setText("0000000101"); }, "挂号号不对！", [] {}},
      {"prescription number", [&] { f->UEdtCFH->setText("1"); }, "处方号不对！", [] {}},
      {"doctor", [] {}, "医生不能为空!", [&] { ChooseDoctor(f, "李明", 3001); }},
      {"no drug", [] {}, "药品名称不能为空!", [] {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a text left by an earlier refusal cannot satisfy this one.
    messages.clear();
    c.change();
    if (QString(c.what) == "no drug") {
      // a blank line before a priced one
      QTest::keyClick(f->DBGridEh1, Qt::Key_Insert);
    }
    QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << c.what << ": " << messages.texts().join("|").toStdString();
    EXPECT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Adding) << c.what;
    c.undo();
    // With the doctor in place the next refusal is about the drug. A priced line is needed for
    // that: a blank line at the end is dropped at the save, and only one ahead of a priced line is
    // refused.
    if (QString(c.what) == "doctor") PickDrug(f, 0, "tbqsn");
  }
  EXPECT_EQ(f->UEdtGHH->text(), "0000000102");  // reset to the loaded number
  EXPECT_EQ(f->UEdtCFH->text(), serial);
  // After all the refusals not even a header exists under this serial.
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toInt(), 0);
  // The blank line goes; the quantity is still missing.
  f->DBGridEh1->setCurrentCell(0, 0);
  QTest::keyClick(f->DBGridEh1, Qt::Key_Delete);
  messages.clear();
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("数量不能为空!"));
  // The refusal also moves the cursor to the quantity, so the keys that follow land there.
  EXPECT_EQ(f->DBGridEh1->currentColumn(), 3);
  // "-" and "e" never reach the quantity.
  QTest::keyClicks(f->DBGridEh1, "-1e");
  EXPECT_EQ(f->Lines()[0].quantity, "1");
  // No to the hand-over keeps the prescription saved and the form open, back in browsing.
  messages.yesNoAnswers = {false};
  messages.clear();
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  EXPECT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Browsing);
  EXPECT_EQ(Money::fromVariant(Value("select CFZJE0 from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}})).toString(2),
            "12.80");
  EXPECT_EQ(f->EdtCFJE->text(), "12.80");
  // No pharmacy: nothing is saved.
  QTest::mouseClick(f->TBtnEdit, Qt::LeftButton);
  ASSERT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Editing);
  // The name is blanked during an edit of a saved prescription, so the pharmacy is checked on a
  // change as well as on a new one.
  f->edBMMC00->setEditText(QString());
  messages.clear();
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("药房名称不对！"));
}

// The doses multiply every line, the surcharge included, yet the grid shows the price of one dose.
// The total in the message and the stored lines cover all of them.
TEST_P(PrescriptionFormsTest, HerbalDosesAreConfirmedAndTheSurchargeComesFirst) {
  TfrmYF_ZYLXCFGJ* f = OpenPricing();
  f->edBMMC00->setCurrentIndex(f->edBMMC00->findText("中药房"));
  EXPECT_EQ(f->Category(), kHerbalDrug);
  EXPECT_TRUE(f->UEdtTS->isVisible());
  EXPECT_TRUE(f->ckBoxFJF->isVisible());
  f->ckBoxFJF->setChecked(true);
  EnterStay(f, "0000000102");
  ASSERT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Adding);
  ASSERT_EQ(f->Lines().size(), 2u);
  EXPECT_EQ(f->Lines()[0].name, "中药附加费");
  EXPECT_EQ(f->Lines()[0].quantity, "1");
  ChooseDoctor(f, "李明", 3001);
  f->UEdtTS->setText("3");
  PickDrug(f, 1, "hq");
  ASSERT_EQ(f->Lines()[1].name, "黄芪");
  TypeQuantity(f, "10");
  EXPECT_EQ(f->DBGridEh1->item(1, 5)->text(), "0.80");  // one dose
  const QString serial = f->UEdtCFH->text();
  // No to the doses: nothing is written and the doses take the focus.
  messages.yesNoAnswers = {false};
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("确认中药处方的贴数为: 3 贴"));
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toInt(), 0);
  EXPECT_EQ(f->EditStateNow(), TfrmYF_ZYLXCFGJ::Adding);
  // Yes, then No to the hand-over: three doses of each line.
  messages.yesNoAnswers = {true, false};
  // The answers are used in the order of the questions, doses first. The total is 3 x (2.00 +
  // 0.80) = 8.40, where 2.00 is the surcharge and 0.80 is ten units of the herb.
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("恭喜,处方划价保存成功,处方总金额: 8.40 元,是否进行收费登记吗?")) << messages.texts().join("|").toStdString();
  EXPECT_EQ(Value("select ZYTS00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toInt(), 3);
  EXPECT_EQ(Money::fromVariant(Value("select sum(YPJE00) from YF_ZYCFMX where CFLSH0 = :s", {{":s", serial.toLongLong()}}))
                .toString(2),
            "8.40");
  // Choosing a category clears the surcharge.
  f->RBtnXY->click();
  f->RBtnZY->click();
  EXPECT_FALSE(f->ckBoxFJF->isChecked());
}

TEST_P(PrescriptionFormsTest, AHandOverThatFailsIsShownAndTheDeskStays) {
  TfrmYF_ZYLXCFGJ* f = OpenPricing();
  EnterStay(f, "0000000104");
  QTest::mouseClick(f->TBtnAdd, Qt::LeftButton);
  ChooseDoctor(f, "张华", 3002);
  PickDrug(f, 0, "amx");
  TypeQuantity(f, "1");
  // Made only now, when the prescription is ready, so that loading and pricing run on an intact
  // stay.
  StayGoesPresenter presenter(db());
  presenter.yesNoAnswers = {true};
  QTest::mouseClick(f->TBtnSave, Qt::LeftButton);
  Settle();
  // The lost stay may be noticed at more than one point of the hand-over, so either text will do.
  // What counts is below: the same pricing form is still shown and no entry form is.
  EXPECT_TRUE(presenter.sawText("转收费登记出错.") || presenter.sawText("病人住院信息不存在!"))
      << presenter.texts().join("|").toStdString();
  EXPECT_EQ(Shown<TfrmYF_ZYLXCFGJ>(), f);
  EXPECT_EQ(Shown<TfrmZYSF_FYXX00_REG000>(), nullptr);
}

// The application acts on the prescription that a search has listed. Both failed searches list
// nothing: the first number is unknown, and the second belongs to a stay without a charged
// prescription.
TEST_P(PrescriptionFormsTest, TheRefundApplicationTakesTheListedPrescriptionOnly) {
  auto* f = new TfrmYF_ZYCFTYKD;
  f->show();
  Settle();
  f->UEdtZYH->setText("0000000199");
  f->FindByInpatientNo();
  EXPECT_TRUE(messages.sawText("该住院号不存在！"));
  f->UEdtZYH->setText("0000000104");
  f->FindByInpatientNo();
  EXPECT_TRUE(messages.sawText("不存在或未记账处方,不能退费申请！"));
  // With nothing listed the command does nothing.
  messages.clear();
  f->TBtnAddClick();
  EXPECT_TRUE(messages.shown.isEmpty());
  const qint64 serial = Value("select CFLSH0 from YF_ZYCF00 where ZYID00 = 502 and CFZT00 = '1'").toLongLong();
  // The typed tail is completed before the search.
  f->UEdtCFH->setText(QString::number(serial).right(2));
  f->FindByNumber();
  EXPECT_EQ(f->UEdtCFH->text(), QString::number(serial));
  EXPECT_EQ(f->EdtXM->text(), "刘芳");
  EXPECT_EQ(f->UEdtZYH->text(), "0000000102");
  EXPECT_EQ(f->DBGridEh1->rowCount(), 2);
  ASSERT_EQ(f->CurrentSerial(), QString::number(serial));
  f->TBtnAddClick();
  EXPECT_TRUE(messages.sawText("退费申请成功!"));
  EXPECT_TRUE(f->DBGridEh2->rows().empty());
  EXPECT_EQ(f->CurrentSerial(), QString());
  // The refund is a prescription of its own that names the original in BCCFH0. Exactly one must
  // exist, and the form has let go of the original.
  EXPECT_EQ(Value("select count(*) from YF_ZYCF00 where BCCFH0 = :s", {{":s", serial}}).toInt(), 1);
}

// Two narcotic prescriptions of stay 503 are charged one after the other, the first as the current
// row and the second as the selected row. The count of fee rows goes from 1 to 2, and the list
// shrinks with each.
TEST_P(PrescriptionFormsTest, TheNarcoticDeskChargesTheSelectionOrTheCurrentOne) {
  auto* f = new TFrmZYSF_DMCFQFJZ;
  f->show();
  Settle();
  EXPECT_EQ(f->EcombBQ->currentText(), "<全部>");
  EXPECT_FALSE(f->btnBtFYDJ->isEnabled());
  f->edtZYH000->setText("0000000103");
  QTest::keyClick(f->edtZYH000, Qt::Key_Return);
  EXPECT_EQ(f->edtXM0000->text(), "黄强");
  EXPECT_EQ(f->EcombBQ->currentText(), "外科病区");
  EXPECT_EQ(f->edtCWH000->text(), "01");
  ASSERT_EQ(f->DBGridEh1->rows().size(), 2u);
  EXPECT_TRUE(f->btnBtFYDJ->isEnabled());
  EXPECT_EQ(f->DBGrid2->rows().size(), 1u);
  // Nothing selected: the current one alone.
  f->DBGridEh1->setCurrent(1);
  // The current row and the selection are separate in Qt. Clearing the selection keeps row 1
  // current, which is the case to be tested.
  f->DBGridEh1->selectionModel()->clearSelection();
  QTest::mouseClick(f->btnBtFYDJ, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("毒麻处方记账成功"));
  EXPECT_EQ(Value("select count(*) from ZY_BRFY00 where ZYID00 = 503").toInt(), 1);
  // The charge carries department 201, although the operator is signed in to department 101.
  EXPECT_EQ(Value("select CZYKS0 from ZY_BRFY00 where ZYID00 = 503").toInt(), 201);
  ASSERT_EQ(f->DBGridEh1->rows().size(), 1u);
  // A blank search finds nothing and leaves the list empty.
  f->edtZYH000->clear();
  f->EcombBQ->setCurrentIndex(0);
  f->edtCWH000->clear();
  QTest::keyClick(f->edtCWH000, Qt::Key_Return);
  // A stay of 0 means that no patient is loaded. The failed search must drop the former one, or
  // the button would still act for him.
  EXPECT_EQ(f->Stay(), 0);
  EXPECT_TRUE(f->DBGridEh1->rows().empty());
  EXPECT_FALSE(f->btnBtFYDJ->isEnabled());
  // The ward and the bed find him again; the selected one is charged.
  f->EcombBQ->setCurrentIndex(f->EcombBQ->findText("外科病区"));
  f->edtCWH000->setText("01");
  QTest::keyClick(f->edtCWH000, Qt::Key_Return);
  ASSERT_EQ(f->DBGridEh1->rows().size(), 1u);
  f->DBGridEh1->selectRow(0);
  QTest::mouseClick(f->btnBtFYDJ, Qt::LeftButton);
  EXPECT_EQ(Value("select count(*) from ZY_BRFY00 where ZYID00 = 503").toInt(), 2);
  EXPECT_TRUE(f->DBGridEh1->rows().empty());
}

// Unlike the narcotic desk, this dialog does not fall back on the current row: with nothing
// selected it only shows a text. Searches by number, by bed and under a bound ward follow the
// confirmation.
TEST_P(PrescriptionFormsTest, TheConfirmationDialogConfirmsTheSelectedDocuments) {
  auto* d = new TfrmZysf_YJDSFQR;
  d->show();
  Settle();
  d->edZYH000->setText("0000000102");
  QTest::keyClick(d->edZYH000, Qt::Key_Return);
  EXPECT_EQ(d->EditXM->text(), "刘芳");
  EXPECT_EQ(d->EcombBQ->currentText(), "内科病区");
  ASSERT_EQ(d->DBGridEh1->rows().size(), 3u);
  EXPECT_EQ(d->DBGridEh2->rows().size(), 1u);  // the current document's items
  EXPECT_EQ(d->lblDocuments->text(), "合计：127.00");  // the ECG with its ward items: 27.00
  EXPECT_EQ(d->lblItems->text(), "合计：80.00");
  QTest::mouseClick(d->btnSelect, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("请选中诊疗单后按确认"));
  // Rows 0 and 2 are taken and row 1 is left between them, so confirming a plain range would be
  // noticed. Select adds to the selection without clearing it.
  d->DBGridEh1->selectionModel()->select(d->DBGridEh1->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
  d->DBGridEh1->selectionModel()->select(d->DBGridEh1->model()->index(2, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::mouseClick(d->btnSelect, Qt::LeftButton);
  ASSERT_EQ(d->DBGridEh1->rows().size(), 1u);
  // This counts records, not picked rows: two rows were selected, and three records carry operator
  // 1001.
  EXPECT_EQ(Value("select count(*) from YJ_YW0000 where ZYID00 = 502 and JZQRR0 = 1001").toInt(), 3);
  // 已确认: the confirmed ones with their confirmer, 确认 disabled.
  d->TBtnYqr->setChecked(true);
  EXPECT_FALSE(d->btnSelect->isEnabled());
  EXPECT_FALSE(d->DBGridEh1->isColumnHidden(10));
  EXPECT_EQ(d->DBGridEh1->rows().size(), 3u);
  d->TBtnYqr->setChecked(false);
  // By bed with the ward's prefix.
  d->EcombBQ->setCurrentIndex(d->EcombBQ->findText("内科病区"));
  d->edCWH000->setText("02");
  QTest::keyClick(d->edCWH000, Qt::Key_Return);
  EXPECT_EQ(d->Stay(), 502);
  d->edCWH000->setText("07");  // a free bed (陈明 reserves 08 besides his own)
  QTest::keyClick(d->edCWH000, Qt::Key_Return);
  EXPECT_TRUE(messages.sawText("无此床位号，请确认！"));
  // A failed search resets the stay, so the patient found just before does not remain loaded.
  EXPECT_EQ(d->Stay(), 0);
  // A desk bound to the other ward finds no stay of this one.
  Session().OperWardNo = 302;
  d->edZYH000->setText("0000000102");
  QTest::keyClick(d->edZYH000, Qt::Key_Return);
  EXPECT_TRUE(messages.sawText("无此住院号，请确认！"));
  EXPECT_EQ(d->Stay(), 0);
}

// A TEST_P suite runs nothing until it is instantiated.
HIS_INSTANTIATE_DB_TEST(PrescriptionFormsTest);

}  // namespace
}  // namespace his::charges

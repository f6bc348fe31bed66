// The cashier's road through charge entry: the finder finds the stay and
// opens charge entry, the grid is filled through the item, department,
// doctor and combined-item pickers, F12 registers one document and lowers
// the account's pre-deducted balance, and Yes reopens the finder.
#include <QLabel>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "charges/charge_entry_form.h"
#include "charges/charge_finder_form.h"
#include "charges/cash_change_form.h"
#include "charges/combined_item_form.h"
#include "charges/document_finder_form.h"
#include "charges/document_picker_forms.h"
#include "charges/item_picker_form.h"
#include "charges/pick_grid.h"
#include "charges/staff_picker_forms.h"
#include "charges/tests/charge_test_support.h"
#include "core/devices/print_routines.h"
#include "core/rights/form_registry.h"
#include "deposits/payment_list_form.h"
#include "core/params/system_params.h"
#include "core/params/parameter_catalogue.h"
#include "core/base/app_paths.h"
#include "core/devices/printer_switch.h"
#include "core/session/session_state.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

namespace his::charges {
// Must stand outside the unnamed namespace: inside it, this would declare a different function
// with internal linkage, and the call in SetUp would not link.
void RegisterChargesForms();

namespace {

using testing::MoneyAt;
using testing::SeedStay;
using testing::StaySpec;

// Returns the first visible top-level window of class W, or null. Derived classes match too, so
// asking for TfrmZYSF_FYXX00_REG000 also finds its approved twin, and with two visible windows the
// order decides. The tests therefore keep one visible at a time.
template <class W>
W* TopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<W*>(w); f && f->isVisible()) return f;
  return nullptr;
}

// Acts on the modal dialog the next step opens, once it is up (a picker
// first takes the keys already typed, then shows).
template <class D>
void WhenShown(std::function<void(D*)> act, int turnsLeft = 200) {
  // Must be set up before the step that opens the dialog: that step blocks in the dialog's own
  // event loop, and the zero timer runs inside it. The lambda copies act, since WhenShown has
  // returned by then.
  QTimer::singleShot(0, [act, turnsLeft] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    // Another modal class, or none yet, counts as not up; the timer is set again, at most 200
    // times.
    if (!d && turnsLeft > 0) {
      WhenShown<D>(act, turnsLeft - 1);
      return;
    }
    // Giving up closes whatever modal window is there, because the test would otherwise stay
    // blocked in its event loop.
    if (!d) {
      ADD_FAILURE() << "the expected dialog did not open";
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    act(d);
    // A step that left the dialog open fails the test instead of hanging it.
    QPointer<QDialog> left(d);
    // Checked one turn later, so a dialog that closes through act is hidden by then. The QPointer
    // becomes null if the dialog was destroyed meanwhile.
    QTimer::singleShot(0, [left] {
      if (left && left->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        left->reject();
      }
    });
  });
}

// Runs the real forms against the seeded database. It sets the global session, parameters and
// print hook that the forms read, collects the slips they ask for, and offers two shared paths:
// from the finder into charge entry, and the bed fee into the first row.
class ChargeEntryFlowTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    RegisterChargesForms();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    Session().OperWardNo = 0;
    // Pickers start on pinyin lookup, which the codes typed below, such as PTCW and WK, rely on.
    Params().LookupCodeKindText = QStringLiteral("拼音码");
    Params().LookupMatchModeText = QStringLiteral("Y");
    // The slips of each saved document, with whether its work was already
    // committed (no transaction open) when the slips were asked for.
    PrintRoutines().printJZDSlips = [this](PatientId patient, ChargeDocumentNo document) {
      // The transaction state is taken at the moment of the call; asked later, it would be false
      // whether or not printing came too early.
      slips.push_back({patient.value, document.value, !db().inTransaction()});
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it is replaced before the fixture goes.
    PrintRoutines() = PrintRoutineSet{};
    // Collected first and deleted afterwards, because deleting changes the list of top-level
    // widgets. A form that goes with another one leaves a null QPointer, and deleting null does
    // nothing.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_FYXX00_REG000*>(w) || qobject_cast<TfrmZYSF_FYXX00_Search*>(w)) forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    // Forms closed earlier may still wait for deleteLater; they are deleted here, before the base
    // class takes the database down.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DbTest::TearDown();
  }

  // Charge entry (or, in mode "收费审批", its approved twin) for the stay.
  TfrmZYSF_FYXX00_REG000* OpenChargeEntryFor(const QString& inpatientNo,
                                             const QString& mode = QStringLiteral("收费登记")) {
    // Created by its registered name, so the test also fails if the registration is lost.
    QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search"));
    auto* finder = qobject_cast<TfrmZYSF_FYXX00_Search*>(w);
    // The function returns a value, and ASSERT_ macros can be used only in void functions; hence
    // EXPECT and an explicit return.
    EXPECT_TRUE(finder);
    if (!finder) return nullptr;
    // Set before show(), as the mode decides the title checked below and which charge form the
    // selection opens.
    SetFormMode(QStringLiteral("TfrmZYSF_FYXX00_Search"), finder, mode);
    finder->TabSetting = QStringLiteral("3");
    finder->show();
    EXPECT_EQ(finder->windowTitle(), QStringLiteral("查找 -> ") + mode + QStringLiteral("的住院病人"));
    QTest::keyClicks(finder->edZYH000, inpatientNo);
    QTest::mouseClick(finder->btnFindStay, Qt::LeftButton);
    EXPECT_TRUE(finder->btnSelect->isEnabled());
    QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
    // Lets the events posted by the selection run before the new form is looked up.
    QApplication::processEvents();
    return TopLevel<TfrmZYSF_FYXX00_REG000>();
  }

  // 普通床位费 into the first row, picked by its pinyin.
  void PickBedFee(TfrmZYSF_FYXX00_REG000* f) {
    QTableWidget* g = f->SGridSFXM00;
    g->setFocus();
    g->setCurrentCell(0, 1);
    // Armed before the key press at the end: keyClick returns only when the picker has closed.
    WhenShown<TfrmMZSF_ShowAllSFXMMC>([](TfrmMZSF_ShowAllSFXMMC* d) {
      // Replaces the opening letter P with the whole code, so that Enter takes the bed fee.
      d->edSRM->setText(QStringLiteral("PTCW"));
      QTest::keyClick(d->edSRM, Qt::Key_Return);
    });
    QTest::keyClick(g, Qt::Key_P, Qt::NoModifier);
  }

  // One request to print slips: for whom, for which charge document, and whether the save was
  // committed by then.
  struct Slip {
    qint64 patient, document;
    bool committed;
  };
  std::vector<Slip> slips;
};

TEST_P(ChargeEntryFlowTest, FinderToSavedDocumentAndBackToTheFinder) {
  StaySpec s;
  SeedStay(db(), s);
  TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->edBRZT00->text(), QStringLiteral("在院病人"));
  EXPECT_EQ(form->edYJJZH0->currentText(), QStringLiteral("住院预交金"));
  // The balance before the charge, from which the last checks subtract: 1000.00 less 145.00.
  EXPECT_EQ(form->edYKZYE0->text(), QStringLiteral("1000.00"));
  EXPECT_EQ(form->edZZYSXM->text(), QStringLiteral("李明"));
  // This stay pays from its account, so the invoice number is closed; the cash test sees the field
  // filled.
  EXPECT_FALSE(form->edFPXH00->isEnabled());
  QTableWidget* grid = form->SGridSFXM00;

  // "P" in the item column opens the picker on pinyin; the first item is taken.
  grid->setFocus();
  grid->setCurrentCell(0, 1);
  WhenShown<TfrmMZSF_ShowAllSFXMMC>([](TfrmMZSF_ShowAllSFXMMC* d) {
    EXPECT_EQ(d->edSRM->text().toUpper(), QStringLiteral("P"));
    EXPECT_GT(d->DBGrid1->rows().size(), 0u) << d->CKPYM->isChecked() << d->CKXH->isChecked()
                                              << d->edSFXMLB->currentText().toStdString() << d->FBBH00.toStdString();
    d->edSRM->setText(QStringLiteral("PTCW"));
    QTest::keyClick(d->edSRM, Qt::Key_Return);
  });
  QTest::keyClick(grid, Qt::Key_P, Qt::NoModifier);
  ASSERT_EQ(form->Rows()[0].itemName, QStringLiteral("普通床位费"));
  EXPECT_EQ(form->Rows()[0].price, QStringLiteral("30.00"));
  EXPECT_EQ(form->Rows()[0].doctorName, QStringLiteral("李明"));

  // Changing the cell makes the form recompute the row: 3 × 30.00 = 90.00.
  grid->item(0, 5)->setText(QStringLiteral("3"));
  EXPECT_EQ(form->Rows()[0].amount, QStringLiteral("90.00"));

  grid->setCurrentCell(0, 10);
  WhenShown<TfrmMZSF_ShowBMMC>([](TfrmMZSF_ShowBMMC* d) {
    d->edSRM->setText(QStringLiteral("WK"));
    QTest::keyClick(d->edSRM, Qt::Key_Return);
  });
  QTest::keyClick(grid, Qt::Key_W, Qt::NoModifier);
  EXPECT_EQ(form->Rows()[0].deptName, QStringLiteral("外科"));
  EXPECT_EQ(form->Rows()[0].deptNo, QStringLiteral("202"));

  grid->setCurrentCell(0, 11);
  WhenShown<TfrmMZSF_ShowInput>([](TfrmMZSF_ShowInput* d) {
    d->edSRM->setText(QStringLiteral("ZH"));
    QTest::keyClick(d->edSRM, Qt::Key_Return);
  });
  QTest::keyClick(grid, Qt::Key_Z, Qt::NoModifier);
  EXPECT_EQ(form->Rows()[0].doctorName, QStringLiteral("张华"));
  EXPECT_EQ(form->Rows()[0].doctorNo, QStringLiteral("3002"));

  // Ctrl: the combination "入院检查" with its default department.
  WhenShown<TfrmMZSF_ZHXMMCInput>([](TfrmMZSF_ZHXMMCInput* d) {
    d->edSRM->setText(QStringLiteral("RYJC"));
    EXPECT_EQ(d->Label6->text(), QStringLiteral("55.00元"));
    EXPECT_EQ(d->edZHKSID->text(), QStringLiteral("201"));
    d->btnSelectZHXM->click();
  });
  // Ctrl pressed alone opens the combined-item dialog; its 3 lines follow the bed fee, so 4 rows,
  // and 90.00 + 55.00 give the 145.00 checked below.
  QTest::keyClick(grid, Qt::Key_Control, Qt::NoModifier);
  ASSERT_EQ(form->Rows().size(), 4u);
  EXPECT_EQ(form->Rows()[3].deptName, QStringLiteral("内科"));
  EXPECT_EQ(form->Rows()[3].doctorName, QStringLiteral("李明"));
  EXPECT_EQ(form->edHJJE00->text(), QStringLiteral("145.00"));
  ASSERT_TRUE(form->btnOK->isEnabled());

  // Answers are queued before the question is asked, since the question comes up inside the F12
  // key press.
  messages.yesNoAnswers = {true};  // go on with the next patient
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F12);
  const qint64 document = form->LastDocument();  // the form closes and goes with the next events
  QApplication::processEvents();
  ASSERT_GT(document, 0) << messages.texts().join(" | ").toStdString();
  EXPECT_TRUE(messages.sawText(QStringLiteral("病人费用登记成功! 是否继续对其它病人进行收费登记吗?")));
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d", {{":d", document}}).toInt(), 4);
  EXPECT_EQ(MoneyAt(db(), "select HJJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}}), Money::fromCents(14500));
  EXPECT_EQ(MoneyAt(db(), "select ZFJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}}), Money::fromCents(14500));
  // Matches the bed fee alone, whose department and doctor were picked; the combined lines keep
  // department 201 and another doctor.
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d and ZXKS00 = 202 and ZXYS00 = 3002",
                        {{":d", document}}).toInt(), 1);
  EXPECT_EQ(MoneyAt(db(), "select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}),
            Money::fromCents(100000 - 14500));
  // The slips of the document, for its patient, once it is committed.
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(slips[0].patient, s.patient);
  EXPECT_EQ(slips[0].document, document);
  EXPECT_TRUE(slips[0].committed);
  EXPECT_TRUE(TopLevel<TfrmZYSF_FYXX00_Search>());
  EXPECT_FALSE(TopLevel<TfrmZYSF_FYXX00_REG000>());
}

// Follows documents from the pickers into a saved charge: 4.20 + 12.80 for the prescriptions and
// 20.00 for the medical document make 37.00.
TEST_P(ChargeEntryFlowTest, EndAndHomeAddTheStaysUnchargedDocumentsToTheSavedDocument) {
  StaySpec s;
  SeedStay(db(), s);
  testing::SeedPrescription(db(), "9601", s.stay, {Money::fromCents(420)});
  testing::SeedPrescription(db(), "9602", s.stay, {Money::fromCents(1280)});
  testing::SeedMedicalDocument(db(), 7601, s.stay, {10});
  // A row without a department is refused on saving, so the document gets one.
  db().exec("update YJ_YW0000 set YJKS00 = 202 where YJDJH0 = 7601");
  db().commit();
  TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
  ASSERT_TRUE(form);
  QTableWidget* grid = form->SGridSFXM00;
  grid->setFocus();
  // End: both prescriptions through "全选(&A)".
  WhenShown<TfrmZYSF_YFCFXX_ADD000>([](TfrmZYSF_YFCFXX_ADD000* d) {
    EXPECT_EQ(d->DBGrid1->rows().size(), 2u);
    d->btnAll->click();
  });
  QTest::keyClick(grid, Qt::Key_End);
  ASSERT_EQ(form->Rows().size(), 2u);
  EXPECT_EQ(form->Rows()[1].docNo, QStringLiteral("9602"));
  // End again: nothing left to list.
  WhenShown<TfrmZYSF_YFCFXX_ADD000>([](TfrmZYSF_YFCFXX_ADD000* d) {
    EXPECT_TRUE(d->DBGrid1->rows().empty());
    d->btnCancel->click();
  });
  // Documents already in the grid are passed to the picker as excluded, so the second End finds an
  // empty list.
  QTest::keyClick(grid, Qt::Key_End);
  // Home: the medical-tech document, the current one with nothing marked.
  WhenShown<TfrmZYSF_YJDJXX_ADD000>([](TfrmZYSF_YJDJXX_ADD000* d) { d->btnOK->click(); });
  QTest::keyClick(grid, Qt::Key_Home);
  ASSERT_EQ(form->Rows().size(), 3u);
  EXPECT_EQ(form->Rows()[2].docNo, QStringLiteral("7601"));
  EXPECT_EQ(form->edHJJE00->text(), QStringLiteral("37.00"));
  ASSERT_TRUE(form->btnOK->isEnabled()) << form->edFPXH00->text().toStdString();

  messages.yesNoAnswers = {false};
  QTest::keyClick(grid, Qt::Key_F12);
  const qint64 document = form->LastDocument();
  QApplication::processEvents();
  ASSERT_GT(document, 0) << messages.texts().join(" | ").toStdString();
  EXPECT_EQ(MoneyAt(db(), "select HJJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}}), Money::fromCents(3700));
  // The save stamps the prescriptions with the charge document's number and state '1'; the medical
  // document holds the same number in SFDJH0. These marks keep them out of the pickers afterwards.
  EXPECT_EQ(db().scalar("select count(*) from YF_ZYCF00 where DJH000 = :d and CFZT00 = '1'", {{":d", document}}).toInt(), 2);
  EXPECT_EQ(db().scalar("select SFDJH0 from YJ_YW0000 where YJDJH0 = 7601").toLongLong(), document);
}

// Covers a prescription of a current stay and a medical document of a discharged one; both open
// charge entry, the second with the state shown as discharged.
TEST_P(ChargeEntryFlowTest, ADocumentNumberOpensChargeEntryWithTheDocument) {
  StaySpec in;
  SeedStay(db(), in);
  StaySpec gone = testing::AnotherStay(3);
  gone.discharged = QStringLiteral("20261210");
  SeedStay(db(), gone);
  testing::SeedPrescription(db(), "9801", in.stay, {Money::fromCents(420)});
  testing::SeedMedicalDocument(db(), 7801, gone.stay, {10});
  struct Case {
    bool prescription;
    const char* number;
    const char* inpatientNo;
    const char* state;
  };
  const Case cases[] = {{true, "9801", "Z0001", "在院病人"}, {false, "7801", "Z0003", "病人已出院"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search"));
    // The finder may be destroyed once charge entry opens; the QPointer then turns null, and the
    // check below accepts a deleted or a hidden finder.
    QPointer<TfrmZYSF_FYXX00_Search> finder = qobject_cast<TfrmZYSF_FYXX00_Search*>(w);
    ASSERT_TRUE(finder);
    SetFormMode(QStringLiteral("TfrmZYSF_FYXX00_Search"), finder, QStringLiteral("收费登记"));
    finder->show();
    ASSERT_TRUE(finder->btnDJH->isVisible());
    messages.clear();
    WhenShown<TfrmZYSF_SelectDJH000>([&](TfrmZYSF_SelectDJH000* d) {
      // A blank number is refused and the dialog stays.
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
      EXPECT_TRUE(d->isVisible());
      // The dialog starts on prescriptions; the radio button swaps in the field for the other
      // kind.
      if (!c.prescription) d->rbYJ->setChecked(true);
      EXPECT_TRUE(c.prescription ? d->edCFLSH0->isVisibleTo(d) : d->edYJDJH0->isVisibleTo(d));
      (c.prescription ? d->edCFLSH0 : d->edYJDJH0)->setText(QString::fromLatin1(c.number));
      QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(finder->btnDJH, Qt::LeftButton);
    QApplication::processEvents();
    // The one message is the refusal of the blank number; finding the document adds none.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(!finder || !finder->isVisible());
    TfrmZYSF_FYXX00_REG000* form = TopLevel<TfrmZYSF_FYXX00_REG000>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->edZYH000->text(), QString::fromLatin1(c.inpatientNo));
    EXPECT_EQ(form->edBRZT00->text(), QString::fromUtf8(c.state));
    ASSERT_FALSE(form->Rows().empty());
    EXPECT_EQ(form->Rows()[0].docNo, QString::fromLatin1(c.number));
    // The test deletes the form itself, so closing must not schedule a second deletion.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    messages.yesNoAnswers = {true};  // leave without saving
    delete form;
  }
}

// Follows a cash charge of 123.40 from the grid to the settlement, the change, the customer
// display and the invoice record with its PDF.
TEST_P(ChargeEntryFlowTest, ACashChargeIsSettledAtOnceTheChangeCountedAndTheInvoicePrinted) {
  StaySpec s;
  s.account = 0;  // category 0: no account, paid in cash
  SeedStay(db(), s);
  // Session and Params are global; the copies are put back at the end so later tests see the
  // former values.
  const SessionState session = Session();
  const SystemParamValues params = Params();
  printing::testing::InstallShippedLayouts(programDir());
  const auto invoices = printing::testing::CleanTempDir();
  const QString printerBefore = CurrentPrinterName();
  // Both printers write below the same folder, so the PDF count at the end also catches a page
  // that went to the default printer.
  Session().DefaultPrinterName = QStringLiteral("pdf:") + invoices->path() + QStringLiteral("/default");
  SetDefaultPrinter(Session().DefaultPrinterName, true);
  Session().InvoicePrinter = QStringLiteral("pdf:") + invoices->path();
  Session().VoiceShowOn = QStringLiteral("Y");
  Params().InvoicePrintMode = QStringLiteral("Y");
  Params().ReceiptNoMode = QStringLiteral("1");
  // The serial the operator's next invoice should carry; it is compared with the form first and
  // with the stored invoice after the save.
  const QString serial = testing::CurrentInvoiceSerial(db());
  db().commit();
  ASSERT_FALSE(serial.isEmpty());

  TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->edFPXH00->text(), serial);
  PickBedFee(form);
  QTableWidget* grid = form->SGridSFXM00;
  // With the quantity left at 1 the total is the price, 123.40.
  grid->item(0, 4)->setText(QStringLiteral("123.40"));  // the bed fee's price stands open in this test
  form->RecalcGrid();
  ASSERT_EQ(form->edZFJE00->text(), QStringLiteral("123.40")) << form->Rows()[0].price.toStdString();
  grid->setCurrentCell(0, 10);
  WhenShown<TfrmMZSF_ShowBMMC>([](TfrmMZSF_ShowBMMC* d) {
    d->edSRM->setText(QStringLiteral("WK"));
    QTest::keyClick(d->edSRM, Qt::Key_Return);
  });
  QTest::keyClick(grid, Qt::Key_W, Qt::NoModifier);
  QStringList shown;
  WhenShown<TfrmZYSF_CASH00>([&](TfrmZYSF_CASH00* d) {
    shown << d->edYSXJ00->text() << d->edSSXJ00->text();
    // The received amount starts as the amount due, and typing replaces it: 200 less 123.40 gives
    // the change of 76.60.
    QTest::keyClicks(d->edSSXJ00, QStringLiteral("200"));
    shown << d->edXJZL00->text();
    // Counting the cash holds nothing: the settlement is committed already.
    EXPECT_FALSE(db().inTransaction());
    QTest::keyClick(d->edSSXJ00, Qt::Key_Return);
  });
  messages.yesNoAnswers = {false};
  ASSERT_TRUE(form->btnOK->isEnabled());
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F12);
  // Read before the events run, because the form closes after saving and may be deleted by them.
  const qint64 settlement = form->LastSettlement();
  QApplication::processEvents();
  ASSERT_GT(settlement, 0) << messages.texts().join(" | ").toStdString();
  EXPECT_EQ(shown, (QStringList{"123.40", "123.40", "76.60"}));
  QFile request(programFile(QStringLiteral("VoiceShowRequest.ini")));
  ASSERT_TRUE(request.open(QIODevice::ReadOnly));
  // The request file is written in GBK, so it is decoded before its text is searched.
  QStringDecoder gbk("GBK");
  const QString display = gbk(request.readAll());
  EXPECT_TRUE(display.contains(QStringLiteral("Act=5")) && display.contains(QStringLiteral("OutString=200-76.60")))
      << display.toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}}).toInt(), 1);
  EXPECT_EQ(MoneyAt(db(), "select ZFJE00 from ZY_JZB000 where JZDH00 = :j", {{":j", settlement}}), Money::fromCents(12340));
  // Amount, payments and item lines of the settlement must agree; each is 123.40.
  EXPECT_EQ(MoneyAt(db(), "select sum(JFJE00) from ZY_BRJFB0 where JZDH00 = :j and ZFFS00 = 1", {{":j", settlement}}),
            Money::fromCents(12340));
  EXPECT_EQ(MoneyAt(db(), "select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :j", {{":j", settlement}}),
            Money::fromCents(12340));
  QSqlQuery paper = db().select("select P.PLBH00, P.PJXH00, P.CZY000 from ZY_PJSYQK P, ZY_JZB000 J "
                                "where P.PJH000 = J.PJH000 and J.JZDH00 = :j",
                                {{":j", settlement}});
  ASSERT_TRUE(paper.next());
  EXPECT_EQ(paper.value(0).toInt(), 3);
  // The invoice used the serial the form showed, and below it stands the operator from the
  // session.
  EXPECT_EQ(paper.value(1).toString().trimmed(), serial);
  EXPECT_EQ(paper.value(2).toInt(), 1001);
  ASSERT_EQ(slips.size(), 1u);
  QStringList pdfs;
  for (QDirIterator it(invoices->path(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    pdfs << it.next().mid(invoices->path().size());
  EXPECT_EQ(pdfs.size(), 1) << pdfs.join(' ').toStdString()
      << messages.texts().join(" | ").toStdString();
  Session() = session;
  Params() = params;
  if (!printerBefore.isEmpty()) SetDefaultPrinter(printerBefore, true);
}

// Each row's amount is split in two: the approved part paid in cash and the rest billed to the
// account. One prescription with lines of 10.00 and 5.00 shows an accepted and a refused value.
TEST_P(ChargeEntryFlowTest, ApprovedChargeEntryPutsTheRestOfEachApprovedRowOnTheAccount) {
  StaySpec s;
  s.fee = 2;  // public expense: self-pay and insured stays are not approved
  SeedStay(db(), s);
  testing::SeedPrescription(db(), "9701", s.stay, {Money::fromCents(1000), Money::fromCents(500)});
  // The cast fails for ordinary charge entry, so it proves that the mode opened the approved form.
  auto* form = qobject_cast<TfrmZYSF_FYXX01_REG000*>(OpenChargeEntryFor(s.inpatientNo, QStringLiteral("收费审批")));
  ASSERT_TRUE(form) << messages.texts().join(" | ").toStdString();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("住院病人审批费用登记"));
  QTableWidget* grid = form->SGridSFXM00;
  // The approved part stands in column 10, where ordinary charge entry has the department; that
  // moves the columns behind it, so code meant for both forms needs DeptCol() and DoctorCol().
  ASSERT_EQ(grid->columnCount(), 13);
  EXPECT_EQ(grid->horizontalHeaderItem(10)->text(), QStringLiteral("自费"));
  EXPECT_FALSE(form->BitB_Yxqf->isVisible());
  grid->setFocus();
  WhenShown<TfrmZYSF_YFCFXX_ADD000>([](TfrmZYSF_YFCFXX_ADD000* d) { d->btnAll->click(); });
  QTest::keyClick(grid, Qt::Key_End);
  ASSERT_EQ(form->Rows().size(), 2u);
  EXPECT_EQ(form->Rows()[0].approvedSelfPaid, QStringLiteral("10.00"));  // starts as the cash part
  // No cash flag is set by approved charges.
  EXPECT_EQ(db().scalar("select SFXJJZ from YF_ZYCF00 where CFLSH0 = 9701").toString(), "0");
  struct Edit {
    int row;
    const char* typed;
    const char* approved;
    const char* cash;
    const char* billed;
    bool refused;
  };
  // Row 0: 4 of 10.00 leaves 6.00 billed. Row 1: 9 is more than its 5.00, so a message appears,
  // the approved part goes to 0 and the full 5.00 is billed.
  const Edit edits[] = {{0, "4", "4", "4.00", "6.00", false}, {1, "9", "0", "0.00", "5.00", true}};
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.typed);
    messages.clear();
    grid->item(e.row, 10)->setText(QString::fromLatin1(e.typed));
    const ChargeRow& r = form->Rows()[size_t(e.row)];
    EXPECT_EQ(r.approvedSelfPaid, QString::fromLatin1(e.approved));
    EXPECT_EQ(r.selfPaid, QString::fromLatin1(e.cash));
    EXPECT_EQ(r.billed, QString::fromLatin1(e.billed));
    EXPECT_EQ(messages.texts().size(), e.refused ? 1 : 0);
  }
  messages.clear();
  messages.yesNoAnswers = {false};
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F12);
  const qint64 document = form->LastDocument();
  QApplication::processEvents();
  ASSERT_GT(document, 0) << messages.texts().join(" | ").toStdString();
  EXPECT_TRUE(messages.sawText(QStringLiteral("病人费用审批成功! 是否继续对其它病人进行收费登记吗?")));
  // 4.00 + 0.00 as the approved part, and 6.00 + 5.00 as the part on the account.
  EXPECT_EQ(MoneyAt(db(), "select ZFJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}}), Money::fromCents(400));
  EXPECT_EQ(MoneyAt(db(), "select JZJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}}), Money::fromCents(1100));
  // Approval neither settles in cash nor prints slips.
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}}).toInt(), 0);
  EXPECT_TRUE(slips.empty());
}

// The approved twin takes an item and a combination as charge entry does,
// except that an approved charge carries neither the items' insurance
// relevance nor their restricted-use entries, and each combined line's
// approved part starts as its cash part, the item's price.
TEST_P(ChargeEntryFlowTest, ApprovedChargeEntryTakesItemsAndCombinationsWithTheirApprovedPart) {
  StaySpec s;
  s.fee = 2;
  SeedStay(db(), s);
  // Every item gets these values, so ordinary charge entry has something to carry into the row and
  // an empty field in the approved form is a real result.
  db().exec("update BM_YYSFXM set GJBM00 = 'G0001', LSCL00 = 'L1', JSXM00 = '0'");
  db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_LSCLSFXZ'");
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_LSCLSFXZ', 'Y', '999', '0')");
  db().commit();
  // Created after the parameter is stored and committed, so that the forms see it.
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  struct Mode {
    const char* mode;
    bool approved;
  };
  for (const Mode& m : {Mode{"收费登记", false}, Mode{"收费审批", true}}) {
    SCOPED_TRACE(m.mode);
    TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo, QString::fromUtf8(m.mode));
    ASSERT_TRUE(form) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(qobject_cast<TfrmZYSF_FYXX01_REG000*>(form) != nullptr, m.approved);
    PickBedFee(form);
    ASSERT_EQ(form->Rows()[0].itemName, QStringLiteral("普通床位费"));
    // Used only before the combination is added: new rows can move the stored ones and leave this
    // reference dangling.
    const ChargeRow& item = form->Rows()[0];
    EXPECT_EQ(item.doctorName, QStringLiteral("李明"));
    EXPECT_EQ(item.gjbm, m.approved ? ChargeRow{}.gjbm : QStringLiteral("G0001"));
    EXPECT_EQ(item.medicalRelevant.isEmpty(), m.approved);
    QTableWidget* grid = form->SGridSFXM00;
    grid->setFocus();
    WhenShown<TfrmMZSF_ZHXMMCInput>([](TfrmMZSF_ZHXMMCInput* d) {
      d->edSRM->setText(QStringLiteral("RYJC"));
      d->btnSelectZHXM->click();
    });
    QTest::keyClick(grid, Qt::Key_Control, Qt::NoModifier);
    ASSERT_EQ(form->Rows().size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
      const ChargeRow& r = form->Rows()[i];
      SCOPED_TRACE(r.itemName.toStdString());
      EXPECT_EQ(r.deptName, QStringLiteral("内科"));
      EXPECT_EQ(r.medicalRelevant.isEmpty(), m.approved);
      const Money amount = Money::parse(r.amount).value_or(Money());
      const Money price = Money::parse(r.price).value_or(Money());
      if (!m.approved) {
        EXPECT_EQ(r.selfPaid, r.amount);
        continue;
      }
      // Each line's approved part is its price, the rest goes on the account.
      EXPECT_EQ(Money::parse(r.approvedSelfPaid), price);
      EXPECT_EQ(Money::parse(r.selfPaid), price);
      // The difference is what the quantity adds: a line with quantity 1 bills 0.00, one with
      // quantity 2 bills its price once.
      EXPECT_EQ(Money::parse(r.billed), amount - price);
    }
    // Out of the way of the next mode's form; the fixture closes both.
    form->hide();
  }
  // SysParams is global, so the next test must not find this one.
  SysParams.reset();
}

// The settlement is committed before printing, so a failed print may cost neither the settlement
// nor the serial.
TEST_P(ChargeEntryFlowTest, AFailedInvoicePrintIsOfferedAgainOnTheSameSerialAndTheSettlementStays) {
  StaySpec s;
  s.account = 0;
  SeedStay(db(), s);
  const SystemParamValues params = Params();
  Params().InvoicePrintMode = QStringLiteral("Y");
  Params().ReceiptNoMode = QStringLiteral("1");
  // No layouts in the program folder: every print of the invoice fails.
  TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
  ASSERT_TRUE(form);
  // Read before the save, to be compared with the number in the reprint question.
  const QString serial = form->edFPXH00->text();
  PickBedFee(form);
  QTableWidget* grid = form->SGridSFXM00;
  grid->setCurrentCell(0, 10);
  WhenShown<TfrmMZSF_ShowBMMC>([](TfrmMZSF_ShowBMMC* d) {
    d->edSRM->setText(QStringLiteral("WK"));
    QTest::keyClick(d->edSRM, Qt::Key_Return);
  });
  QTest::keyClick(grid, Qt::Key_W, Qt::NoModifier);
  WhenShown<TfrmZYSF_CASH00>([](TfrmZYSF_CASH00* d) { QTest::keyClick(d->edSSXJ00, Qt::Key_Return); });
  // Print again once (it fails again), then leave it; then no next patient.
  messages.yesNoAnswers = {true, false, false};
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F12);
  const qint64 settlement = form->LastSettlement();
  QApplication::processEvents();
  ASSERT_GT(settlement, 0) << messages.texts().join(" | ").toStdString();
  const QString again = QStringLiteral("是否现在用发票号%1重新打印本发票?").arg(serial);
  // The first print fails, Yes tries again, that fails too and No ends it: two failures and two
  // questions, both naming the same serial.
  EXPECT_EQ(messages.texts().count(QStringLiteral("打印失败，请重新补打本发票!")), 2);
  EXPECT_EQ(messages.texts().count(again), 2);
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where JZDH00 = :j", {{":j", settlement}}).toInt(), 1);
  Params() = params;
}

TEST_P(ChargeEntryFlowTest, DepositButtonListsThePatientsPaymentsBesideTheGrid) {
  StaySpec s;
  SeedStay(db(), s);
  // An open payment and one already settled (not listed).
  for (int i : {1, 2}) {
    // Receipts 7701 and 7702 differ just in their numbers; the payments below refer to them
    // through PJH000.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, BRID00, ZYID00) "
              "values (:p, 8, :x, '0', 1001, :b, :z)",
              {{":p", 7700 + i}, {":x", QStringLiteral("000770%1").arg(i)}, {":b", s.patient}, {":z", s.stay}});
    // JZDH00 0 leaves payment 1 open, while 5 ties payment 2 to a settlement and keeps it out of
    // the list.
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
              "JFBZ00, JFCZY0, JZDH00) values (:d, :b, :z, 2, :p, '20261201', '09:00:00', 1, '现金', 500, '0', 1001, :jz)",
              {{":d", 7700 + i}, {":b", s.patient}, {":z", s.stay}, {":p", 7700 + i}, {":jz", i == 1 ? 0 : 5}});
  }
  db().commit();
  TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->BtnStat->isEnabled());
  // The list is not modal, so click() returns with it open and no WhenShown is needed.
  form->BtnStat->click();
  auto* list = form->findChild<deposits::TfrmMZSF_SFYYJS_SHOW00*>();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(list->isModal());  // the cashier keeps working in the grid
  EXPECT_FALSE(list->btnOK->isVisible());
  EXPECT_EQ(list->DBGridEh1->rowCount(), 1);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join(" | ").toStdString();
  list->close();
  // Closing only posts the deletion; this carries it out, so the check below can see that the list
  // is gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form->findChild<deposits::TfrmMZSF_SFYYJS_SHOW00*>());
}

// Each case opens charge entry anew, puts it into one state that must be refused, and expects the
// text together with empty charge tables.
TEST_P(ChargeEntryFlowTest, SaveRefusalsShowTheTextsAndWriteNothing) {
  StaySpec s;
  // 50.00 covers one bed fee of 30.00 but not three at 90.00, which the two balance cases use.
  s.deposit = Money::fromCents(5000);
  SeedStay(db(), s);
  struct Case {
    const char* what;
    std::function<void(TfrmZYSF_FYXX00_REG000*)> prepare;
    QString text;
    // Given to the yes/no questions in order; empty where the refusal asks nothing.
    std::deque<bool> answers;
  };
  // Leaves the department empty. The balance cases use such rows and still get their own texts, so
  // the balance is checked before the departments.
  auto fillRow = [this](TfrmZYSF_FYXX00_REG000* f, const QString& qty) {
    PickBedFee(f);
    f->SGridSFXM00->item(0, 5)->setText(qty);
  };
  const Case cases[] = {
      {"no account category", [](TfrmZYSF_FYXX00_REG000* f) { f->edYJJZH0->setCurrentIndex(-1); },
       "请先选择病人账户类别！", {}},
      {"zero total", [](TfrmZYSF_FYXX00_REG000*) {}, "病人登记的总费用为零,请重新输入收费项目!", {}},
      {"row without department", [&](TfrmZYSF_FYXX00_REG000* f) { fillRow(f, "1"); }, "请在第1行输入科室名称！", {}},
      {"balance short under SFJSDW Y", [&](TfrmZYSF_FYXX00_REG000* f) { fillRow(f, "3"); },
       "病人账户金额不够,请稍候再试!", {}},
      {"pre-deducted short, answered No", [&](TfrmZYSF_FYXX00_REG000* f) {
         // With N the shortage no longer refuses the save outright but asks the cashier, and No
         // ends it.
         f->edSFJSDW->setText("N");
         fillRow(f, "3");
       },
       "病人账户的预扣余额不够,可能导致其它的操作无法进行,是否继续吗?", {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.yesNoAnswers = c.answers;
    TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
    ASSERT_TRUE(form);
    c.prepare(form);
    // The handler is called directly, so the refusals are reached even where the button is
    // disabled.
    form->btnOKClick();
    EXPECT_TRUE(messages.sawText(c.text)) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00").toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00").toInt(), 0);
    EXPECT_TRUE(slips.empty());
    // Answers the question about unsaved rows, should the form ask it as it goes.
    messages.yesNoAnswers = {true};
    delete form;
  }
}

// The inpatient number typed into the finder and Enter: the stay opened is
// the one typed, though a longer number that begins with it came first.
TEST_P(ChargeEntryFlowTest, TheFinderOpensTheStayWhoseNumberWasTyped) {
  StaySpec longer;
  // Begins with the other stay's whole number, so a search by beginning finds both and this one,
  // seeded first, can come first.
  longer.inpatientNo = QStringLiteral("00000001") + QStringLiteral("01");
  longer.name = QStringLiteral("先入院");
  StaySpec own;
  own.patient = 500002;
  own.stay = 600002;
  own.inpatientNo = QStringLiteral("00000001");
  own.bed = QStringLiteral("A13");
  own.doctor = 0;  // admitted without a doctor
  for (const StaySpec& s : {longer, own}) SeedStay(db(), s);
  struct Case {
    QString typed;
    bool opens;
  };
  // Seven zeros begin both numbers but equal neither, so both are listed and none is selected.
  const Case cases[] = {{own.inpatientNo, true}, {QStringLiteral("0000000"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    auto* finder = qobject_cast<TfrmZYSF_FYXX00_Search*>(CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search")));
    ASSERT_TRUE(finder);
    SetFormMode(QStringLiteral("TfrmZYSF_FYXX00_Search"), finder, QStringLiteral("收费登记"));
    finder->TabSetting = QStringLiteral("3");
    finder->show();
    QTest::keyClicks(finder->edZYH000, c.typed);
    QTest::keyClick(finder->edZYH000, Qt::Key_Return);
    EXPECT_GE(finder->DBGrid1->rows().size(), 2u);
    // The button follows the current row: it is enabled only on an exact match. Finding rows is
    // not enough.
    EXPECT_EQ(finder->btnSelect->isEnabled(), c.opens);
    if (!c.opens) {
      // Nothing is current: Enter in the list opens nobody.
      QTest::keyClick(finder->DBGrid1, Qt::Key_Return);
      EXPECT_FALSE(TopLevel<TfrmZYSF_FYXX00_REG000>());
      delete finder;
      continue;
    }
    QTest::keyClick(finder->DBGrid1, Qt::Key_Return);
    QApplication::processEvents();
    TfrmZYSF_FYXX00_REG000* form = TopLevel<TfrmZYSF_FYXX00_REG000>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->ZYID00, own.stay);
    EXPECT_EQ(form->edZYH000->text(), own.inpatientNo);
    // A stay without a doctor names none; the cashier chooses each row's.
    EXPECT_EQ(form->edZZYSXM->text(), QString());
    delete form;
  }
}

// Charge entry opens ready for the first item: a letter typed at what holds
// the form's focus opens the item picker, not a read-only header field.
TEST_P(ChargeEntryFlowTest, ALetterTypedAsChargeEntryOpensReachesTheItemColumn) {
  StaySpec s;
  SeedStay(db(), s);
  TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
  ASSERT_TRUE(form);
  // The form's own focus widget, which is known even when the window is not the active one.
  QWidget* focus = form->focusWidget();
  ASSERT_EQ(focus, form->SGridSFXM00) << (focus ? focus->objectName().toStdString() : std::string("nothing"));
  EXPECT_EQ(form->SGridSFXM00->currentRow(), 0);
  EXPECT_EQ(form->SGridSFXM00->currentColumn(), 1);
  WhenShown<TfrmMZSF_ShowAllSFXMMC>([](TfrmMZSF_ShowAllSFXMMC* d) {
    d->edSRM->setText(QStringLiteral("SYQ"));
    QTest::keyClick(d->edSRM, Qt::Key_Return);
  });
  // Sent to the widget holding the focus, not to the grid by name; a header field there would
  // swallow the letter.
  QTest::keyClick(focus, Qt::Key_S, Qt::NoModifier);
  ASSERT_FALSE(form->Rows().empty());
  EXPECT_EQ(form->Rows()[0].itemName, QStringLiteral("输液器"));
  delete form;
}

// Every picker column of the grid, its letters and Enter typed faster than
// the picker opens (at key-repeat speed) or once it is up: every key reaches
// the search box in order, the first one included, and the row takes the
// first match: 输液器 by "syq", the department 内科 by "nk", the doctor 李明
// by "lm".
TEST_P(ChargeEntryFlowTest, EveryKeyTypedIntoAPickerColumnReachesThePickerInOrder) {
  StaySpec s;
  SeedStay(db(), s);
  enum Column { Item, Department, Doctor };
  struct Case {
    const char* what;
    Column column;
    bool beforeThePickerIsUp;
    QString typed, chosen;
  };
  const Case cases[] = {
      {"item, typed before the picker is up", Item, true, "syq", "输液器"},
      {"item, typed once the picker is up", Item, false, "syq", "输液器"},
      {"department, typed before the picker is up", Department, true, "nk", "内科"},
      {"department, typed once the picker is up", Department, false, "nk", "内科"},
      {"doctor, typed before the picker is up", Doctor, true, "lm", "李明"},
      {"doctor, typed once the picker is up", Doctor, false, "lm", "李明"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
    ASSERT_TRUE(form);
    form->activateWindow();
    QTableWidget* grid = form->SGridSFXM00;
    // Departments and doctors are chosen for a row that already has an item.
    if (c.column != Item) PickBedFee(form);
    grid->setFocus();
    grid->setCurrentCell(0, c.column == Item ? 1 : c.column == Department ? form->DeptCol() : form->DoctorCol());
    // A picker still open after the keys is a lost Enter: it is closed so
    // the case fails instead of waiting.
    QPointer<QWidget> left;
    auto closeLeftPicker = [&left] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
        left = d;
        d->reject();
      }
    };
    QList<QPair<int, QString>> keys;
    for (const QChar ch : c.typed) keys.append({Qt::Key_A + (ch.toLatin1() - 'a'), QString(ch)});
    keys.append({Qt::Key_Return, "\r"});
    if (c.beforeThePickerIsUp) {
      // Every key waits in the queue when the first one opens the picker.
      for (const auto& [key, text] : keys)
        QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
      // Fires inside the picker's own event loop, where the call to processEvents() below is stuck
      // as long as the picker is open.
      QTimer closer;
      QObject::connect(&closer, &QTimer::timeout, closeLeftPicker);
      closer.start(0);
      QApplication::processEvents();
      closer.stop();
    } else {
      // QDialog fits the three picker classes; what they share is the search box named edSRM.
      WhenShown<QDialog>([&](QDialog* d) {
        // The opening letter stands in the box unselected, the caret after it.
        auto* search = d->findChild<QLineEdit*>(QStringLiteral("edSRM"));
        ASSERT_TRUE(search);
        EXPECT_EQ(search->text(), c.typed.left(1));
        EXPECT_FALSE(search->hasSelectedText());
        // The first key has opened the picker and is in the box already, so sending starts with
        // the second.
        for (const auto& [key, text] : keys.mid(1)) {
          // Looked up for each key, because the focus may move from the search box to another
          // widget.
          QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : search;
          QTest::keyClick(target, Qt::Key(key), Qt::NoModifier);
          QApplication::processEvents();
        }
      });
      QTest::keyClick(grid, Qt::Key(keys[0].first), Qt::NoModifier);
    }
    EXPECT_FALSE(left) << "the picker stayed open";
    ASSERT_FALSE(form->Rows().empty());
    const ChargeRow& row = form->Rows()[0];
    EXPECT_EQ(c.column == Item ? row.itemName : c.column == Department ? row.deptName : row.doctorName, c.chosen);
    delete form;
  }
}

// The quantity of a typed row takes a number only: a minus or letters are
// refused with the message, so no negative or dropped quantity is charged.
// BackSpace edits the cell (on the cell as in its editor), and Enter keeps
// the editor's number once, without the grid's complaint of an editor kept
// twice.
TEST_P(ChargeEntryFlowTest, TheQuantityRefusesWhatIsNoNumberWithAMessage) {
  StaySpec s;
  SeedStay(db(), s);
  struct Case {
    QString typed;  // \b is BackSpace, \n Enter, < the cashier's step back to the quantity
    QString quantity;
    QString amount;
    bool refused;
  };
  // Worked through: "-5" loses the minus and gives 5 × 30.00 = 150.00; "35\b4" becomes 3, 35, 3,
  // 34 and gives 1020.00; "abc" leaves the 1 from picking the item.
  const Case cases[] = {
      {QStringLiteral("-5"), QStringLiteral("5"), QStringLiteral("150.00"), true},
      {QStringLiteral("abc"), QStringLiteral("1"), QStringLiteral("30.00"), true},
      {QStringLiteral("3a"), QStringLiteral("3"), QStringLiteral("90.00"), true},  // in the open editor
      {QStringLiteral("2.5"), QStringLiteral("2.5"), QStringLiteral("75.00"), false},
      {QStringLiteral("\b2"), QStringLiteral("2"), QStringLiteral("60.00"), false},  // the cell's 1 erased
      {QStringLiteral("35\b4"), QStringLiteral("34"), QStringLiteral("1020.00"), false},
      {QStringLiteral("12\n<\b"), QStringLiteral("1"), QStringLiteral("30.00"), false},  // the kept 12 edited
  };
  // Static because a Qt message handler is a plain function pointer: the lambda cannot capture, so
  // it can reach only static storage.
  static QStringList warnings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
    ASSERT_TRUE(form);
    form->activateWindow();
    QTableWidget* grid = form->SGridSFXM00;
    PickBedFee(form);
    ASSERT_EQ(form->Rows()[0].itemName, QStringLiteral("普通床位费"));
    // Activated again, as the closed picker had taken the focus away from the window.
    form->activateWindow();
    QApplication::processEvents();
    grid->setFocus();
    grid->setCurrentCell(0, 5);
    messages.clear();
    warnings.clear();
    // Catches Qt's messages while the keys run; the former handler is kept and put back before the
    // checks.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    // Each key goes where the cashier's would: the cell, then its editor.
    for (const QChar ch : c.typed) {
      // The first character opens an editor in the cell, and the following ones must go there
      // rather than to the grid.
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
      if (ch == QLatin1Char('\b'))
        QTest::keyClick(target, Qt::Key_Backspace);
      else if (ch == QLatin1Char('\n'))
        QTest::keyClick(target, Qt::Key_Return);
      else if (ch == QLatin1Char('<'))
        grid->setCurrentCell(0, 5);
      else
        QTest::keyClicks(target, QString(ch));
      QApplication::processEvents();
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
    // A last Enter stores an editor still open; the row is checked after that.
    QTest::keyClick(target, Qt::Key_Return);
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages.sawText(QStringLiteral("您所输入的数量不是有效的数值,请核对后重新输入!")), c.refused)
        << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(form->Rows()[0].quantity, c.quantity);
    EXPECT_EQ(form->Rows()[0].amount, c.amount);
    // Part of the warning Qt gives when a view is asked to store an editor it has already
    // released.
    EXPECT_FALSE(warnings.join('|').contains("does not belong to this view")) << warnings.join('|').toStdString();
    EXPECT_EQ(grid->currentColumn(), 10) << "Enter moves on to the executing department";
    delete form;
  }
}

// Values the form holds for the save take no place on it, and the newborn
// caption shows only with the newborn choice.
TEST_P(ChargeEntryFlowTest, OnlyCaptionedFieldsShowOnTheForm) {
  StaySpec s;
  SeedStay(db(), s);
  StaySpec mother = testing::AnotherStay(2);
  mother.bed = QStringLiteral("A13");
  SeedStay(db(), mother);
  // A newborn recorded for the second stay is what makes the newborn choice appear there.
  db().exec("insert into BQ_JSXX00 (ZYID00, YEXM00) values (:z, '小明')", {{":z", mother.stay}});
  db().commit();
  struct Case {
    QString inpatientNo;
    bool newbornShown;
  };
  for (const Case& c : {Case{s.inpatientNo, false}, Case{mother.inpatientNo, true}}) {
    SCOPED_TRACE(c.inpatientNo.toStdString());
    TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(c.inpatientNo);
    ASSERT_TRUE(form);
    for (QWidget* hidden : {form->edFBBH00, form->edSFJSDW, form->edDQKS00, form->edZZYS00})
      EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(form->LB_YE0000->isVisible(), c.newbornShown);
    EXPECT_EQ(form->EdCmbBoxYE->isVisible(), c.newbornShown);
    if (c.newbornShown) EXPECT_EQ(form->LB_YE0000->text(), QStringLiteral("母婴"));
    delete form;
  }
}

// TEST_P tests run only once their fixture is instantiated; without this line the flow would not
// be run on a database.
HIS_INSTANTIATE_DB_TEST(ChargeEntryFlowTest);

}  // namespace
}  // namespace his::charges

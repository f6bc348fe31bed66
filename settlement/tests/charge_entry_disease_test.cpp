// An insured charge settled at once from charge entry: the special disease
// the cashier ticks in the settlement desk's disease dialog goes with the
// settlement; without a choice the stay's default disease code does.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "charges/cash_change_form.h"
#include "charges/charge_entry_form.h"
#include "charges/charge_finder_form.h"
#include "charges/tests/charge_test_support.h"
#include "core/devices/print_routines.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "insurance/bed_days_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "settlement/disease_input_form.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::charges {
// Declared by hand here, like its settlement counterpart below; SetUp runs both registrations
// before the test asks CreateRegisteredForm for a form by its class name.
void RegisterChargesForms();
}

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using his::charges::testing::SeedMedicalDocument;
using his::charges::testing::SeedStay;
using his::charges::testing::StaySpec;
using his::testing::DialogAnswerer;

// Drives the real forms from the stay finder through charge entry to the stored settlement, with a
// simulated insurance client and scripted dialog answers in place of people. Session and print
// routines are process-wide, so SetUp changes them and TearDown puts them back.
class ChargeEntryDiseaseTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before anything uses the database.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    charges::RegisterChargesForms();
    RegisterSettlementForms();
    session_ = Session();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    // A no-op stands in for slip printing; TearDown drops it by assigning a fresh PrintRoutineSet.
    PrintRoutines().printJZDSlips = [](PatientId, ChargeDocumentNo) {};
  }
  void TearDown() override {
    answerer.stop();
    PrintRoutines() = PrintRoutineSet{};
    // The forms are collected first and deleted afterwards, so the widget list is not walked while
    // it changes. If deleting one form destroys another, its QPointer turns null and the later
    // delete does nothing.
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<charges::TfrmZYSF_FYXX00_REG000*>(w) || qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(w))
        forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    // Objects released with deleteLater are destroyed now, while the test's session and database
    // are still in place.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Session() = session_;
    DbTest::TearDown();
  }

  // Finds the stay the way a cashier does, by typing its number and pressing find and select. The
  // result is the first visible charge entry form among the top-level widgets, or null, so an
  // earlier form must be gone before the next call.
  charges::TfrmZYSF_FYXX00_REG000* OpenChargeEntryFor(const QString& inpatientNo) {
    auto* finder = qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(
        CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search")));
    // EXPECT with an explicit return, because ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(finder);
    if (!finder) return nullptr;
    SetFormMode(QStringLiteral("TfrmZYSF_FYXX00_Search"), finder, QStringLiteral("收费登记"));
    finder->TabSetting = QStringLiteral("3");
    finder->show();
    QTest::keyClicks(finder->edZYH000, inpatientNo);
    QTest::mouseClick(finder->btnFindStay, Qt::LeftButton);
    QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<charges::TfrmZYSF_FYXX00_REG000*>(w); f && f->isVisible()) return f;
    return nullptr;
  }

  DialogAnswerer answerer;
  SessionState session_;
};

TEST_P(ChargeEntryDiseaseTest, TheTickedSpecialDiseaseOrElseTheStaysDefaultGoesWithTheSettlement) {
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb", nh = dir.path() + "/nh";
  QDir().mkpath(yb);
  QDir().mkpath(nh);
  Session().YBExchangeDir = yb;
  Session().YBExchangeDirOrig = yb;
  Session().NHExchangeDir = nh;
  Session().BJExchangeDir.clear();
  Session().TLExchangeDir.clear();
  Session().YBInterfaceKind.clear();
  const SystemParamValues params = Params();
  Params().PrintYBInvoice = QStringLiteral("0");
  Params().InvoicePrintMode = QStringLiteral("Y");
  Params().ReceiptNoMode = QStringLiteral("1");
  Params().HasRailwayYB = false;
  // A work-injury stay has a default disease code of its own.
  Params().ParamSFQZGSYB = true;
  // The special diseases the dialog lists for the stay's insurance centre.
  const QString centre = db().scalar("select YBZXLB from IC_YBBRLB where YBLB00 = '01' and FBBH00 = 3").toString().trimmed();
  // The centre just read is looked up again as a category code, and that row's own YBZXLB decides
  // the list; a missing row or blank value becomes "0".
  QString listed = db().scalar("select YBZXLB from IC_YBBRLB where YBLB00 = :c", {{":c", centre}}).toString().trimmed();
  if (listed.isEmpty()) listed = QStringLiteral("0");
  // Two diseases are seeded and the second is ticked, so taking simply the first listed one would
  // fail the test.
  db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values ('T901', '测试病种甲', :c, '1')",
            {{":c", listed}});
  db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values ('T902', '测试病种乙', :c, '1')",
            {{":c", listed}});
  db().commit();

  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  // One scripted reply for each of the two cases; a further case needs a further reply.
  sim.Start({yb, nh}, {"next ok", "next ok"});
  struct Case {
    const char* what;
    const char* ticked;  // the code the cashier ticks; null: the dialog is cancelled
    bool fallsBack;      // the stay's default disease code is taken
  };
  const Case cases[] = {
      {"the ticked disease", "T902", false},
      {"cancelled: the stay's default", nullptr, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StaySpec s;
    ++n;
    // Shifting the default ids by n keeps the cases apart: the first uses stay number ZD1 and
    // document 9701, the second ZD2 and 9702.
    s.patient += n;
    s.stay += n;
    s.inpatientNo = QStringLiteral("ZD%1").arg(n);
    s.account = 0;
    s.fee = 3;
    s.insurance = QStringLiteral("01");
    s.insuranceStayNo = QStringLiteral("YB27%1").arg(n);
    SeedStay(db(), s);
    db().exec("update BM_BRXXB0 set YBKH00 = 'C1', YBID00 = 'I1' where BRID00 = :p", {{":p", s.patient}});
    db().exec("update ZY_BRXXB0 set RYLB00 = '工伤' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    const qint64 document = 9700 + n;
    SeedMedicalDocument(db(), document, s.stay, {1, 10});
    db().exec("update YJ_YW0000 set YJKS00 = 202 where YJDJH0 = :n", {{":n", document}});
    db().commit();
    const QString defaultCode = insurance::GetYBDefaultDiseaseCode(s.patient, s.stay);
    // With an empty default, the cancelled case would also pass when no disease code was stored at
    // all.
    ASSERT_FALSE(defaultCode.isEmpty());

    charges::TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->AddDocument(QString::number(document), QStringLiteral("1"))) << messages.texts().join(" | ").toStdString();
    QStringList listedCodes;
    const char* ticked = c.ticked;
    // The cashier at the desk: ticks (or cancels) the disease, gives the bed
    // days, waits for the insurer's client and leaves the change dialog.
    const DialogAnswerer::Answer cashier = [&listedCodes, ticked](QDialog* d) {
      if (auto* box = qobject_cast<TfrmZYSF_InputBox*>(d)) {
        for (int i = 0; i < box->ckTSBZ00->count(); ++i) {
          QListWidgetItem* item = box->ckTSBZ00->item(i);
          // The code is the part before the arrow. Codes are gathered whether or not one is
          // ticked, so both cases can check the list.
          listedCodes << item->text().section(QStringLiteral("→"), 0, 0);
          if (ticked && item->text().startsWith(QString::fromLatin1(ticked))) item->setCheckState(Qt::Checked);
        }
        if (ticked) box->BtnConfirmClick();
        else box->BtnCancelClick();
      } else if (auto* days = qobject_cast<insurance::TfrmZYSF_InputTS*>(d)) {
        days->edPTBCTS->setText(QStringLiteral("2"));
        days->edCLBCTS->setText(QStringLiteral("0"));
        days->btnOKClick();
      } else if (!qobject_cast<insurance::TfrmZYSF_Splash*>(d)) {
        // Rejects any dialog not handled above, such as the change dialog; the insurer's wait
        // dialog is excluded by the condition and left alone.
        d->reject();
      }
    };
    messages.clear();
    messages.yesNoAnswers = {true, false};  // the ticked codes confirmed; no further stay
    // The same callback is queued six times. It chooses its action by dialog type, so the order in
    // which the dialogs appear does not matter.
    answerer.answer({cashier, cashier, cashier, cashier, cashier, cashier});
    form->btnOKClick();
    answerer.stop();
    const qint64 settlement = form->LastSettlement();
    ASSERT_GT(settlement, 0) << messages.texts().join(" | ").toStdString() << answerer.titles.join('|').toStdString();
    EXPECT_TRUE(listedCodes.contains(QStringLiteral("T901")) && listedCodes.contains(QStringLiteral("T902")))
        << listedCodes.join(',').toStdString();
    // The first case expects T902, the cancelled one the default read before the settlement.
    const QString expected = c.fallsBack ? defaultCode : QString::fromLatin1(c.ticked);
    EXPECT_EQ(db().scalar("select TSBZBH from ZY_JZB000 where JZDH00 = :j", {{":j", settlement}}).toString().trimmed(),
              expected);
    // Both rounds expect a single request, so Requests() has to return only what arrived since the
    // previous round.
    EXPECT_EQ(sim.Requests(), QStringList{"[zysf]"});
    // A form left visible here could be returned by OpenChargeEntryFor in place of the next
    // stay's.
    delete form;
  }
  sim.Stop();
  Params() = params;
}

// TEST_P only defines the test; it needs this instantiation to run.
HIS_INSTANTIATE_DB_TEST(ChargeEntryDiseaseTest);

}  // namespace
}  // namespace his::settlement

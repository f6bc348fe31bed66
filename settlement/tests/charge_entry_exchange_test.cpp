// An insured charge settled at once from charge entry, through the insurance
// client program: the special disease the cashier ticks in the settlement
// desk's disease dialog (else the stay's default code), the rural scheme's
// folder and lines, and the railway insurance's folder.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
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
#include "settlement/tests/settle_test_support.h"
#include "insurance/yb_sequences.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::charges {
void RegisterChargesForms();
}

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using his::charges::testing::SeedMedicalDocument;
using his::charges::testing::SeedStay;
using his::charges::testing::StaySpec;
using his::testing::DialogAnswerer;

class ChargeEntryExchangeTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    charges::RegisterChargesForms();
    RegisterSettlementForms();
    session_ = Session();
    params_ = Params();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    PrintRoutines().printJZDSlips = [](PatientId, ChargeDocumentNo) {};
    yb = dir.path() + "/yb";
    nh = dir.path() + "/nh";
    tl = dir.path() + "/tl";
    for (const QString& d : {yb, nh, tl}) QDir().mkpath(d);
    Session().YBExchangeDir = yb;
    Session().YBExchangeDirOrig = yb;
    Session().NHExchangeDir = nh;
    Session().TLExchangeDir = tl;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    Params().PrintYBInvoice = QStringLiteral("0");
    Params().InvoicePrintMode = QStringLiteral("Y");
    Params().ReceiptNoMode = QStringLiteral("1");
    Params().HasRailwayYB = false;
  }
  void TearDown() override {
    answerer.stop();
    sim.Stop();
    PrintRoutines() = PrintRoutineSet{};
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<charges::TfrmZYSF_FYXX00_REG000*>(w) || qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(w))
        forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Session() = session_;
    Params() = params_;
    // The railway switch outlives the charge: later exchanges must not inherit it.
    insurance::RailwayYBConfirmed() = false;
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }

  // The n-th insured stay without an account (card C1, insured id I1) with an
  // uncharged medical-tech document of two insurance-relevant items.
  StaySpec SeedInsuredStay(int n, const QString& category, int fee = 3) {
    StaySpec s;
    s.patient += n;
    s.stay += n;
    s.inpatientNo = QStringLiteral("ZD%1").arg(n);
    s.account = 0;
    s.fee = fee;
    s.insurance = category;
    s.insuranceStayNo = QStringLiteral("YB27%1").arg(n);
    SeedStay(db(), s);
    db().exec("update BM_BRXXB0 set YBKH00 = 'C1', YBID00 = 'I1' where BRID00 = :p", {{":p", s.patient}});
    db().commit();
    SeedMedicalDocument(db(), 9700 + n, s.stay, {1, 10});
    db().exec("update YJ_YW0000 set YJKS00 = 202 where YJDJH0 = :n", {{":n", 9700 + n}});
    db().commit();
    return s;
  }

  charges::TfrmZYSF_FYXX00_REG000* OpenChargeEntryFor(const QString& inpatientNo) {
    auto* finder = qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(
        CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search")));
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

  // Charge entry for the n-th stay, its document added and saved (F12) by a
  // cashier who ticks `ticked` in the disease dialog (null: cancels it),
  // gives two bed days, waits for the insurer's client, leaves the change
  // dialog and answers the questions with `yesNo`. The settlement, 0 when
  // none was made.
  qint64 SaveAtDesk(const StaySpec& s, int n, const char* ticked, std::deque<bool> yesNo,
                    QStringList* listed = nullptr) {
    charges::TfrmZYSF_FYXX00_REG000* form = OpenChargeEntryFor(s.inpatientNo);
    EXPECT_TRUE(form);
    if (!form) return 0;
    EXPECT_TRUE(form->AddDocument(QString::number(9700 + n), QStringLiteral("1")))
        << messages.texts().join(" | ").toStdString();
    const DialogAnswerer::Answer cashier = [listed, ticked](QDialog* d) {
      if (auto* box = qobject_cast<TfrmZYSF_InputBox*>(d)) {
        for (int i = 0; i < box->ckTSBZ00->count(); ++i) {
          QListWidgetItem* item = box->ckTSBZ00->item(i);
          if (listed) *listed << item->text().section(QStringLiteral("→"), 0, 0);
          if (ticked && item->text().startsWith(QString::fromLatin1(ticked))) item->setCheckState(Qt::Checked);
        }
        if (ticked) box->BtnConfirmClick();
        else box->BtnCancelClick();
      } else if (auto* days = qobject_cast<insurance::TfrmZYSF_InputTS*>(d)) {
        days->edPTBCTS->setText(QStringLiteral("2"));
        days->edCLBCTS->setText(QStringLiteral("0"));
        days->btnOKClick();
      } else if (!qobject_cast<insurance::TfrmZYSF_Splash*>(d)) {
        d->reject();
      }
    };
    messages.clear();
    yesNo.push_back(false);  // no further stay
    messages.yesNoAnswers = yesNo;
    answerer.answer({cashier, cashier, cashier, cashier, cashier, cashier});
    form->btnOKClick();
    answerer.stop();
    const qint64 settlement = form->LastSettlement();
    EXPECT_GT(settlement, 0) << messages.texts().join(" | ").toStdString() << answerer.titles.join('|').toStdString();
    delete form;
    return settlement;
  }

  // The questions the cashier was asked.
  QStringList Asked() const {
    QStringList asked;
    for (const auto& m : messages.shown)
      if (m.what == "ask") asked << m.text;
    return asked;
  }

  QTemporaryDir dir;
  QString yb, nh, tl;
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  DialogAnswerer answerer;
  SessionState session_;
  SystemParamValues params_;
};

TEST_P(ChargeEntryExchangeTest, TheTickedSpecialDiseaseOrElseTheStaysDefaultGoesWithTheSettlement) {
  // A work-injury stay has a default disease code of its own.
  Params().ParamSFQZGSYB = true;
  // The special diseases the dialog lists for the stay's insurance centre.
  const QString centre = db().scalar("select YBZXLB from IC_YBBRLB where YBLB00 = '01' and FBBH00 = 3").toString().trimmed();
  QString listed = db().scalar("select YBZXLB from IC_YBBRLB where YBLB00 = :c", {{":c", centre}}).toString().trimmed();
  if (listed.isEmpty()) listed = QStringLiteral("0");
  db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values ('T901', '测试病种甲', :c, '1')",
            {{":c", listed}});
  db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values ('T902', '测试病种乙', :c, '1')",
            {{":c", listed}});
  db().commit();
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
    const StaySpec s = SeedInsuredStay(++n, QStringLiteral("01"));
    db().exec("update ZY_BRXXB0 set RYLB00 = '工伤' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    const QString defaultCode = insurance::GetYBDefaultDiseaseCode(s.patient, s.stay);
    ASSERT_FALSE(defaultCode.isEmpty());
    QStringList listedCodes;
    const qint64 settlement = SaveAtDesk(s, n, c.ticked, {true}, &listedCodes);
    ASSERT_GT(settlement, 0);
    EXPECT_TRUE(listedCodes.contains(QStringLiteral("T901")) && listedCodes.contains(QStringLiteral("T902")))
        << listedCodes.join(',').toStdString();
    const QString expected = c.fallsBack ? defaultCode : QString::fromLatin1(c.ticked);
    EXPECT_EQ(db().scalar("select TSBZBH from ZY_JZB000 where JZDH00 = :j", {{":j", settlement}}).toString().trimmed(),
              expected);
    const auto taken = sim.TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_TRUE(taken[0].lines.contains(QStringLiteral("bqbm00=") + expected)) << taken[0].lines.join('|').toStdString();
  }
}

// A rural-cooperative patient's charge goes to the rural scheme's folder;
// its card lines, the real-time question and today's date on each item
// follow the two switches.
TEST_P(ChargeEntryExchangeTest, ARuralChargeGoesThroughTheRuralFolderWithItsSwitchesLines) {
  const QString realTime = QStringLiteral("农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？");
  const QString today = db().serverNow().toString(QStringLiteral("yyyyMMdd"));
  struct Case {
    const char* what;
    const char* sendsCard;  // ZY_XNHBRSFCSICKH
    const char* cslx;       // ZY_XNHCSLX
    std::deque<bool> answers;
    QStringList head;  // the lines between "request=TRUE" and "zylsh0="
    bool asked, todayLine;
  };
  const Case cases[] = {
      {"the insured id only", "N", "N", {}, {"id0000=I1"}, false, false},
      {"today's date on each item", "N", "Y", {}, {"id0000=I1"}, false, true},
      {"card, name and settlement sent; settled now", "Y", "YN", {true},
       {"cardno=C1", "id0000=I1", "yy_xming0=测试病人", "yy_djlsh0=*", "cslx00=S"}, true, false},
      {"the lines sent", "N", "YN", {false}, {"id0000=I1", "cslx00=M"}, true, false},
  };
  QStringList script;
  for (size_t i = 0; i < std::size(cases); ++i) script << "next ok";
  sim.Start({yb, nh}, script);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SetSystemParam(db(), QStringLiteral("ZY_XNHBRSFCSICKH"), QString::fromLatin1(c.sendsCard));
    testing::SetSystemParam(db(), QStringLiteral("ZY_XNHCSLX"), QString::fromLatin1(c.cslx));
    const StaySpec s = SeedInsuredStay(++n, QStringLiteral("NH"));
    const qint64 settlement = SaveAtDesk(s, n, nullptr, c.answers);
    ASSERT_GT(settlement, 0);
    EXPECT_EQ(Asked().contains(realTime), c.asked) << Asked().join('|').toStdString();
    const auto taken = sim.TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].dir, nh);
    const QStringList& l = taken[0].lines;
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[0], "[zysf]");
    const int stayLine = int(l.indexOf(QRegularExpression("^zylsh0=.*")));
    QStringList head = c.head;
    for (QString& h : head)
      if (h.endsWith('*')) h = h.chopped(1) + QString::number(settlement);
    EXPECT_EQ(l.mid(2, stayLine - 2), head);
    // Each of the two items: ten lines, and today's date as the eleventh.
    const int detail = int(l.indexOf("[zysfmx]"));
    ASSERT_GE(detail, 0);
    const QStringList items = l.mid(detail + 1);
    ASSERT_EQ(items.size(), c.todayLine ? 22 : 20) << items.join('|').toStdString();
    if (c.todayLine) EXPECT_EQ(items[10], today);
    if (c.todayLine) EXPECT_EQ(items[21], today);
    // The rural scheme's invoice-item section (the items are outside its list).
    EXPECT_TRUE(l.contains("[fnh000]") && !l.contains("[fyb000]")) << l.join('|').toStdString();
  }
}

// Where the schema has the railway insurance, a railway patient's charge
// goes to the railway folder without the invoice-item sections; any other
// patient's to the usual folder.
TEST_P(ChargeEntryExchangeTest, ARailwayPatientsChargeGoesToTheRailwayFolder) {
  Params().HasRailwayYB = true;
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
            "values ('Z', 3, '铁路医保', '01', '0', 'Y', 9, '')");
  db().commit();
  struct Case {
    const char* what;
    const char* category;
    bool railway;
  };
  const Case cases[] = {
      {"railway patient", "Z", true},
      {"city insurance", "01", false},
      {"railway again after another", "Z", true},
  };
  sim.Start({yb, nh, tl}, {"next ok", "next ok", "next ok"});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StaySpec s = SeedInsuredStay(++n, QString::fromLatin1(c.category));
    ASSERT_GT(SaveAtDesk(s, n, nullptr, {}), 0);
    const auto taken = sim.TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].dir, c.railway ? tl : yb);
    EXPECT_EQ(taken[0].lines.contains("[yb0000]"), !c.railway) << taken[0].lines.join('|').toStdString();
    EXPECT_EQ(insurance::RailwayYBConfirmed(), c.railway);
  }
}

HIS_INSTANTIATE_DB_TEST(ChargeEntryExchangeTest);

}  // namespace
}  // namespace his::settlement

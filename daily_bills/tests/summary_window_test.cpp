// The daily-bill summary window over the fixture's ward: the period from a
// stay, the unbilled switch, stays with charges awaiting correction (the
// view on seeded data, blue rows, lists beyond 990 stays), the window as the
// discharge settlement opens it, and its summary, special and list prints.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "daily_bills/every_stay_summary.h"
#include "daily_bills/summary_bill_form.h"
#include "daily_bills/summary_query_service.h"
#include "daily_bills/summary_window_form.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/prepared_report.h"
#include "printing/tests/printing_test_support.h"

using namespace his;
using namespace his::daily_bills;

namespace his::daily_bills {
void RegisterDailyBillsForms();
}

namespace {

class SummaryWindowTest : public bill_tests::BillQueryFixture {
 protected:
  void SetUp() override {
    BillQueryFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    printing::testing::InstallShippedLayouts(programDir());
    UsePrintSession();
    savedParams_ = Params();
    savedSession_ = Session();
    Params().ParamRQDBRPXFS = "9";
    // Z97501 returns a charged prescription and Z97502 a charged medical-tech
    // document; Z97503's return is of a settled document, and Z97504's
    // return is charged already: neither awaits correction.
    exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (97999, 97503, 97403, 'Z97503', 5)");
    exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, DJH000) values (1, 97501, '1', 97601)");
    exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0) values (2, 97501, '5', 1)");
    exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, DJH000) values (3, 97503, '1', 97999)");
    exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0) values (4, 97503, '5', 3)");
    exec("insert into YJ_YW0000 (YJDJH0, ZYID00, SFDJH0) values (10, 97502, 97602)");
    exec("insert into YJ_YW0000 (YJDJH0, ZYID00, CXDJH0, SFDJH0) values (11, 97502, 10, 0)");
    exec("insert into YJ_YW0000 (YJDJH0, ZYID00, SFDJH0) values (12, 97504, 97604)");
    exec("insert into YJ_YW0000 (YJDJH0, ZYID00, CXDJH0, SFDJH0) values (13, 97504, 12, 97604)");
    db().commit();
  }
  void TearDown() override {
    Params() = savedParams_;
    Session() = savedSession_;
    SysParams.reset();
    BillQueryFixture::TearDown();
  }
  std::unique_ptr<TfrmZYSF_PrintZYHuiZongRQD> window() {
    auto w = std::make_unique<TfrmZYSF_PrintZYHuiZongRQD>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  // The window listing one stay's bills of the fixture's two days.
  std::unique_ptr<TfrmZYSF_PrintZYHuiZongRQD> listing(const QString& inpatientNo) {
    auto w = window();
    w->edZYH->setText(inpatientNo);
    w->DatesFromStay = true;
    period(*w);
    w->BtnQueryClick();
    return w;
  }
  // The window listing one stay's bills of the second day only.
  std::unique_ptr<TfrmZYSF_PrintZYHuiZongRQD> secondDay(const QString& inpatientNo) {
    auto w = window();
    w->edZYH->setText(inpatientNo);
    w->DatesFromStay = true;
    w->edFromCZRQ->setDate(QDate(2026, 12, 2));
    w->edEndCZRQ->setDate(QDate(2026, 12, 2));
    w->BtnQueryClick();
    return w;
  }
  void period(TfrmZYSF_PrintZYHuiZongRQD& w) {
    w.edFromCZRQ->setDate(QDate(2026, 12, 1));
    w.edEndCZRQ->setDate(QDate(2026, 12, 2));
  }
  static QStringList listed(const TfrmZYSF_PrintZYHuiZongRQD& w) {
    QStringList out;
    for (size_t r = 0; r < w.Listing().rows.size(); ++r)
      out << w.Listing().value(r, "QDH000").toString() + "/" + w.Listing().value(r, "ZYH000").toString();
    return out;
  }
  SystemParamValues savedParams_;
  SessionState savedSession_;
};

TEST_P(SummaryWindowTest, TheUncorrectedViewListsStaysWithReturnsOfUnsettledCharges) {
  QStringList rows;
  QSqlQuery q = db().select("select ZYID00, WGZLB0 from VW_ZY_WGZFYMX order by ZYID00");
  while (q.next()) rows << q.value(0).toString() + "/" + q.value(1).toString();
  EXPECT_EQ(rows, QStringList({"97501/CF", "97502/YJ"}));
  // Past 990 stays the list is bound in pieces and still finds them.
  std::vector<qint64> stays;
  for (qint64 i = 0; i < 1500; ++i) stays.push_back(8000000 + i);
  stays.push_back(kS2);
  stays.push_back(kS3);
  EXPECT_EQ(UncorrectedStays(db(), stays), std::vector<qint64>({kS2}));
}

TEST_P(SummaryWindowTest, ThePeriodComesFromTheStayOnceUntilTheNumberIsEdited) {
  auto w = window();
  EXPECT_EQ(w->edFromCZRQ->date(), QDate::currentDate());
  struct Case {
    const char* number;
    QDate from, to;
    bool filled;
  } cases[] = {
      {"Z97503", QDate(2026, 11, 20), QDate(2026, 12, 3), true},
      {"Z99999", QDate(2026, 1, 1), QDate(2026, 1, 2), false},
      {"Z97501", QDate(2026, 11, 20), QDate::currentDate(), true},
  };
  for (const Case& c : cases) {
    w->edFromCZRQ->setDate(QDate(2026, 1, 1));
    w->edEndCZRQ->setDate(QDate(2026, 1, 2));
    w->DatesFromStay = false;
    w->edZYH->setText(c.number);
    w->BtnQueryClick();
    EXPECT_EQ(w->DatesFromStay, c.filled) << c.number;
    EXPECT_EQ(w->edFromCZRQ->date(), c.from) << c.number;
    EXPECT_EQ(w->edEndCZRQ->date(), c.to) << c.number;
  }
  // Filled once, the period stays as the cashier changes it...
  w->edFromCZRQ->setDate(QDate(2026, 12, 2));
  w->BtnQueryClick();
  EXPECT_EQ(w->edFromCZRQ->date(), QDate(2026, 12, 2));
  EXPECT_EQ(listed(*w), QStringList({"20261202/Z97501"}));
  // ...until the number is edited.
  w->edZYH->setFocus();
  QTest::keyClick(w->edZYH, Qt::Key_1);
  EXPECT_FALSE(w->DatesFromStay);
}

TEST_P(SummaryWindowTest, TheUnbilledSwitchAndBack) {
  for (const char* apart : {"N", "Y"}) {
    UseParam("ZY_ZYRQDCXSFMYFKCX", apart);
    auto w = window();
    period(*w);
    const QString own = QString(apart) == "Y" ? "VW_ZY_RQD000_MY" : "VW_ZY_RQD000";
    EXPECT_EQ(w->SourceView, own);
    w->CB_WJSFY->click();
    EXPECT_EQ(w->SourceView, "VW_ZY_RQDWJZ");
    EXPECT_EQ(w->GetUnbilledSuffix(), "(未结算)");
    EXPECT_EQ(w->Listing().rows.size(), 5u) << "the unsettled bills are per stay and day";
    w->CB_WJSFY->click();
    EXPECT_EQ(w->SourceView, own) << apart;
    EXPECT_EQ(w->GetUnbilledSuffix(), "");
  }
}

TEST_P(SummaryWindowTest, BlueRowsNoRowsAndTheSettlementsOpening) {
  RegisterDailyBillsForms();
  // As the discharge settlement opens it: the inpatient number, the
  // admission day and the query button, before it is shown.
  QWidget* opened = CreateRegisteredForm("TfrmZYSF_PrintZYHuiZongRQD");
  ASSERT_NE(opened, nullptr);
  std::unique_ptr<QWidget> hold(opened);
  opened->setAttribute(Qt::WA_DeleteOnClose, false);
  opened->findChild<QLineEdit*>("edZYH")->setText("Z97502");
  opened->findChild<QDateEdit*>("edFromCZRQ")->setDate(QDate(2026, 11, 25));
  opened->findChild<QPushButton*>("BtnQuery")->click();
  opened->show();
  auto* w = static_cast<TfrmZYSF_PrintZYHuiZongRQD*>(opened);
  EXPECT_EQ(w->edFromCZRQ->date(), QDate(2026, 11, 20)) << "the stay's own admission day";
  EXPECT_EQ(listed(*w), QStringList({"20261202/Z97502"}));
  EXPECT_TRUE(w->RowIsBlue(0));
  EXPECT_EQ(w->DBRH_HZQD->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
  EXPECT_TRUE(w->BtnTsPrint->isEnabled());

  auto v = window();
  period(*v);
  v->BtnQueryClick();
  EXPECT_EQ(listed(*v).size(), 5);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(v->RowIsBlue(r), r < 3) << r;  // Z97501 twice, Z97502
  messages.clear();
  v->edZYH->setText("Z99999");
  v->BtnQueryClick();
  EXPECT_EQ(messages.texts(), QStringList({"系统查找不到满足条件的记录!"}));
  for (QPushButton* b : {v->BtnPrintOneZYRQD, v->btnPrintZYRQD, v->btnPrintZYRQD_New, v->BtnTsPrint})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(v->BtnQuery->isEnabled());
}

TEST_P(SummaryWindowTest, TheSummaryChoiceTheSpecialListAndTheListPrint) {
  auto w = window();
  w->edZYH->setText("Z97501");
  w->DatesFromStay = true;
  period(*w);
  w->BtnQueryClick();
  ASSERT_EQ(listed(*w).size(), 2);
  int dialogs = 0, events = 0;
  QStringList printed;
  w->showSummaryDialog = [&](TfrmZYSF_SelectHZZYRQDNo* d) {
    ++dialogs;
    EXPECT_EQ(d->CKListBox->count(), 2);
    EXPECT_EQ(d->CKListBox->item(0)->text(), "20261201_Z97501");
    EXPECT_EQ(d->request.stayId, kS1);
    EXPECT_EQ(d->request.dateTo, "20261203");
  };
  w->printGrid = [&](QTableView*, const QString& title, const QString& subtitle, const QString&) {
    printed << title + "|" + subtitle;
  };
  w->logEvaluation = [&](const QString& kind, qint64 stay) {
    EXPECT_EQ(kind, "住院汇总清单打印");
    EXPECT_EQ(stay, kS1);
    ++events;
  };
  struct Case {
    const char* mode;
    bool answer;
    int dialogs, specials;
  } cases[] = {{"N", false, 1, 0}, {"Y", true, 0, 1}, {"Y", false, 1, 0}, {"X", false, 0, 1}};
  for (const Case& c : cases) {
    Params().ParamQDHZSHTSDY = c.mode;
    dialogs = 0;
    printed.clear();
    messages.yesNoAnswers = {c.answer};
    w->btnPrintZYRQDClick();
    EXPECT_EQ(dialogs, c.dialogs) << c.mode << c.answer;
    EXPECT_EQ(printed.size(), c.specials) << c.mode << c.answer;
  }
  EXPECT_EQ(events, 4);
  // The special list: the period's bill days, the patient's own centre.
  ASSERT_EQ(w->SpecialItems().rows.size(), 0u) << "no centre ratio for the stay's items";
  exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00) values (970001, 'N', 3, 'C9', 20)");
  db().commit();
  Params().ParamQDHZSHTSDY = "X";
  printed.clear();
  w->btnPrintZYRQDClick();
  ASSERT_EQ(w->SpecialItems().rows.size(), 1u);
  EXPECT_EQ(Money::fromVariant(w->SpecialItems().value(0, "HJJE00")).toString(2), "240.00");
  ASSERT_EQ(printed.size(), 1);
  EXPECT_EQ(printed[0], "住院日清单病人汇总特殊打印|姓名:张一 住院号:Z97501 外科三病区区  A1床  外科三科  "
                        "起止时间:2026-12-01~2026-12-02");
  // The two-column summary hands the dialog its mode.
  dialogs = 0;
  w->btnPrintZYRQD_NewClick();
  EXPECT_EQ(dialogs, 1);
  // The list on the grid printer, titled by the ward and the stay situation.
  printed.clear();
  w->edBQMC->setText("外科三病区");
  w->CbB_ZYQK->setCurrentIndex(1);
  w->BtnTsPrintClick();
  ASSERT_EQ(printed.size(), 1);
  EXPECT_EQ(printed[0], "外科三病区在院病人住院日清单汇总表|起止时间：2026-12-01 至 2026-12-02");
}

// The window opens without a box: its invoice-item chooser holds the items
// in use behind its blank first entry, a retired one (SYBZ00 '1') left out.
TEST_P(SummaryWindowTest, TheItemChooserHoldsTheItemsInUse) {
  exec("update BM_FPXM00 set SYBZ00 = '1' where XMMC00 = '伙食费'");
  db().commit();
  const int inUse = db().scalar("select count(*) from BM_FPXM00 where NVL(SYBZ00, '0') <> '1'").toInt();
  messages.clear();
  auto w = window();
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
  QStringList items;
  for (int i = 0; i < w->ExbFPXM->count(); ++i) items << w->ExbFPXM->itemText(i).trimmed();
  EXPECT_EQ(items.size(), inUse + 1);
  EXPECT_TRUE(items.contains("床位费"));
  EXPECT_FALSE(items.contains("伙食费"));
}

TEST_P(SummaryWindowTest, TheItemMenuChosenAndDismissed) {
  Params().ParamQDHZSHTSDY = "N";
  auto w = window();
  w->edZYH->setText("Z97501");
  w->DatesFromStay = true;
  period(*w);
  w->BtnQueryClick();
  QStringList offered;
  int dialogs = 0;
  // The first item of that name by code, whose code the bill lines carry.
  const QString code =
      db().scalar("select BH0000 from BM_FPXM00 where XMMC00 = '伙食费' order by BH0000 limit 1").toString().trimmed();
  w->showSummaryDialog = [&](TfrmZYSF_SelectHZZYRQDNo* d) {
    ++dialogs;
    EXPECT_EQ(d->request.singleItemMode, 2);
    EXPECT_EQ(d->request.singleItemCode, code);
    EXPECT_EQ(d->request.singleItemName, "伙食费");
  };
  w->logEvaluation = [](const QString&, qint64) {};
  struct Case {
    const char* choice;  // nullptr: the menu is dismissed
    int dialogs;
  } cases[] = {{"伙食费", 1}, {nullptr, 0}};
  for (const Case& c : cases) {
    dialogs = 0;
    w->popupMenu = [&](QMenu* m) -> QAction* {
      offered.clear();
      QAction* found = nullptr;
      for (QAction* a : m->actions()) {
        offered << a->text();
        if (c.choice && a->text() == c.choice) found = a;
      }
      EXPECT_EQ(w->SummaryPrintMode, 2);
      return found;
    };
    w->btnPrintPartClick();
    EXPECT_TRUE(offered.contains("检查费") && offered.contains("伙食费")) << offered.join(',').toStdString();
    EXPECT_EQ(dialogs, c.dialogs) << (c.choice ? c.choice : "dismissed");
    EXPECT_EQ(w->SummaryPrintMode, 1) << "the next summary is an ordinary one";
  }
}

TEST_P(SummaryWindowTest, EveryPatientsBillsLeaveOutDischargingStaysButYNY) {
  exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = 97503");
  db().commit();
  struct Case {
    const char* family;
    const char* layout;
    QStringList bills;
  } cases[] = {
      {"N", "TfrmBQ_PreviewRQD", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
      {"Y", "TfrmBQ_PreviewRQD_QL", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
      {"YN", "TfrmBQ_PreviewRQD_NEW", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
      {"FYQD", "TfrmBQ_PreviewRQD_NEW", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
      {"YNY", "TfrmBQ_PreviewRQD",
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      // The narrow family has no every-patient layout: the plain one.
      {"NYN", "TfrmBQ_PreviewRQD", {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto w = window();
    period(*w);
    w->BtnQueryClick();
    ASSERT_EQ(w->Listing().rows.size(), 5u) << "the window lists the discharging stay";
    const AllBills all = FillAllBills(db(), w->EveryPatientRun());
    ASSERT_TRUE(all.bill.form) << c.family;
    EXPECT_EQ(all.bill.form->layout().name, c.layout) << c.family;
    EXPECT_EQ(all.billList, c.bills) << c.family;
  }
  // YNY: each bill with the stay's deposits, charges and what remains.
  Params().ParamRQDZZ0_SETUP0 = "YNY";
  auto w = window();
  period(*w);
  w->BtnQueryClick();
  const AllBills ynY = FillAllBills(db(), w->EveryPatientRun());
  QStringList texts;
  for (const auto& page : ynY.bill.form->Prepare(ynY.bill.page).pages) texts += page.texts();
  // No deposit: the second bill's stay owes the charges up to it.
  EXPECT_TRUE(texts.join('|').contains("预交金额:|0.00|累计费用:|255.00|剩余金额:|-255.00")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.join('|').contains("示范市人民医院住院日清单"));
}

TEST_P(SummaryWindowTest, AnInfantsBillAfterAMothersKeepsItsLines) {
  UseParam("ZY_ZYRQDCXSFMYFKCX", "Y");
  Params().ParamRQDZZ0_SETUP0 = "N";
  auto w = window();
  w->edZYH->setText("Z97501");
  w->DatesFromStay = true;
  period(*w);
  w->edFromCZRQ->setDate(QDate(2026, 12, 2));
  w->BtnQueryClick();
  ASSERT_EQ(w->Listing().rows.size(), 2u);
  const AllBills all = FillAllBills(db(), w->EveryPatientRun());
  EXPECT_EQ(all.billList, QStringList({"20261202/Z97501", "20261202/Z97501"}));
  QStringList texts;
  for (const auto& page : all.bill.form->Prepare(all.bill.page).pages) texts += page.texts();
  EXPECT_TRUE(texts.contains("伙食")) << "the infant's line under the infant's bill";
  EXPECT_TRUE(texts.contains("CT检查"));
}

TEST_P(SummaryWindowTest, EveryStaysSummaryOnBothTemplates) {
  exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFRQ00, JFJE00, JZDH00) "
       "values (97901, 97401, 97501, 2, '20261201', 100, 0)");
  db().commit();
  auto w = window();
  period(*w);
  w->edEndCZRQ->setDate(QDate(2026, 12, 1));
  w->BtnQueryClick();
  ASSERT_EQ(listed(*w), QStringList({"20261201/Z97501"}));
  // The whole period of the window's list, not only the listed bills: the
  // period here ends on the first day, so only that day's lines count.
  for (bool twoColumn : {false, true}) {
    const FilledBill b = w->EveryStaySummaryBill(twoColumn);
    ASSERT_TRUE(b.form) << twoColumn << b.message.toStdString();
    QStringList texts;
    for (const auto& page : b.form->Prepare(b.page).pages) texts += page.texts();
    const QString t = texts.join('|');
    EXPECT_TRUE(t.contains("示范市人民医院住院费用汇总清单")) << t.toStdString();
    EXPECT_TRUE(t.contains("张一") && t.contains("CT检查") && !t.contains("伙食")) << t.toStdString();
    EXPECT_TRUE(t.contains("操作员:李收费"));
  }
  // The balance as of the period's end: 100 paid, 120 charged up to then.
  EXPECT_EQ(StayBalanceText(db(), kS1, "20261201"),
            "截止到20261201 23:59:59 你的账户余额为:-20(医保病人的余额为预估值,以最后结算为准.)");
  // A missing template: its message, nothing printed.
  QFile::remove(programDir() + "/layouts/ZYFYHZQD_DOUBLE.layout");
  EXPECT_EQ(w->EveryStaySummaryBill(true).message, kEveryStayDoubleTemplateMissing);
  QFile::remove(programDir() + "/layouts/ZYFYHZQD_ALL.layout");
  EXPECT_EQ(w->EveryStaySummaryBill(false).message, kEveryStayTemplateMissing);
}

TEST_P(SummaryWindowTest, TheWheelMovesTheCurrentRowOfThisWindowsGridOnly) {
  auto w = window();
  period(*w);
  w->BtnQueryClick();
  ASSERT_EQ(w->CurrentRow(), 0);
  auto wheel = [](QWidget* target, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    QApplication::processEvents();
    return e.isAccepted();
  };
  w->DBRH_HZQD->setFocus();
  wheel(w->DBRH_HZQD->viewport(), -120);
  EXPECT_EQ(w->CurrentRow(), 1) << "towards the cashier: one row down";
  wheel(w->DBRH_HZQD->viewport(), 120);
  EXPECT_EQ(w->CurrentRow(), 0);
  // Another window's grid is left to itself.
  QTableView other;
  QStandardItemModel model(3, 1);
  other.setModel(&model);
  other.setCurrentIndex(model.index(0, 0));
  wheel(other.viewport(), -120);
  EXPECT_EQ(other.currentIndex().row(), 0);
}

TEST_P(SummaryWindowTest, OneBillFromTheWindow) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  Params().DailyBillForm = "N";
  auto w = window();
  w->edZYH->setText("Z97501");
  w->DatesFromStay = true;
  period(*w);
  w->BtnQueryClick();
  printing::testing::CloseAllPreviews();
  w->BtnPrintOneZYRQDClick();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  printing::testing::CloseAllPreviews();
  // A restriction stops it before anything is made.
  const FunctionInfo saved = *procs::findFunction("SF_ZY_DBZBRJYXZ");
  procs::registerFunction({"SF_ZY_DBZBRJYXZ", [](Database&, const QVariantList&) { return QVariant("不能打印"); }});
  messages.clear();
  w->BtnPrintOneZYRQDClick();
  procs::registerFunction(saved);
  EXPECT_EQ(messages.texts(), QStringList({"不能打印"}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
  // Family YN goes to the operator's bill printer, and the printer before it
  // comes back.
  UseParam("ZY_SFYDDYJ", "Y");
  Params().ParamRQDZZ0_SETUP0 = "YN";
  Params().ParamQDDYSFMRQTDYJ = "Y";
  Params().DailyBillForm = "Y";
  auto billPrinter = printing::testing::CleanTempDir();
  auto other = printing::testing::CleanTempDir();
  Params().DailyBillPrinter = "pdf:" + billPrinter->path();
  const QString savedPrinter = CurrentPrinterName();
  SetDefaultPrinter("pdf:" + other->path(), true);
  const QString before = CurrentPrinterName();
  w->BtnPrintOneZYRQDClick();
  w->btnPrintBRHZRQDClick();
  EXPECT_EQ(CurrentPrinterName(), before);
  RestoreCurrentPrinter(savedPrinter);
  EXPECT_EQ(QDir(billPrinter->path()).entryList({"*.pdf"}, QDir::Files).size(), 2);
  EXPECT_TRUE(QDir(other->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

// The one bill of the "YN" family follows the login hospital's variants (the
// insured notice, the price-supervision line) but not the query window's
// balance at the bill day's end; the site ZY_RQDHZQSRQYYID names reads from
// 2010-11-20.
TEST_P(SummaryWindowTest, TheHospitalVariantsOfTheWindow) {
  Params().ParamRQDZZ0_SETUP0 = "YN";
  Params().ParamQDXXZHYE = "Y";
  Params().ParamQDXXZHYE_LX = "0";
  Session().HospitalId = "H7";
  Session().DeptHospitalId = "D7";
  Session().SiteId = "S7";
  Params().ParamQDZHYEYYID = "D7";
  Params().ParamQDYBYETSYYID = "H7";
  UseParam("ZY_QDJGJDDHNR", "价格监督举报电话:12358");
  UseParam("ZY_QDJGJDYYID", "H7");
  for (const char* site : {"", "S8", "S7"}) {
    UseParam("ZY_RQDHZQSRQYYID", site);
    auto w = window();
    EXPECT_EQ(w->edFromCZRQ->date(), QString(site) == "S7" ? QDate(2010, 11, 20) : QDate::currentDate()) << site;
    EXPECT_EQ(w->edEndCZRQ->date(), QDate::currentDate()) << site;
  }
  auto w = secondDay("Z97501");
  const FilledBill bill = w->OneBill();
  ASSERT_TRUE(bill.form);
  const QString texts = bill.form->Prepare(bill.page).pages[0].texts().join('|');
  EXPECT_TRUE(texts.contains("预交总额:")) << texts.toStdString();
  EXPECT_TRUE(texts.contains("医保病人打印时余额不包含需扣除的起付线和分担比例"));
  EXPECT_TRUE(texts.contains("价格监督举报电话:12358"));
  EXPECT_FALSE(texts.contains("截止到"));
}

// This window prints "YNNOZFBL" as "YN": the one bill and every patient's
// bills keep the ratio column where the layouts have it.
TEST_P(SummaryWindowTest, TheRatioLessFamilyKeepsItsRatioColumnHere) {
  Params().ParamRQDZZ0_SETUP0 = "YNNOZFBL";
  auto w = listing("Z97501");
  const FilledBill one = w->OneBill();
  ASSERT_TRUE(one.form);
  EXPECT_TRUE(one.form->Prepare(one.page).pages[0].texts().contains("自付(%)"));
  const AllBills all = FillAllBills(db(), w->EveryPatientRun());
  ASSERT_TRUE(all.bill.form);
  EXPECT_TRUE(all.bill.form->Prepare(all.bill.page).pages[0].texts().contains("自付(%)"));
}

// Every patient's bills of the per-charge-time family: each bill's span and
// running statement end at the window's own times (its days run from
// 00:00:00 to 23:59:59), not at the day-end setting ZY_RQDSJD.
TEST_P(SummaryWindowTest, EveryPatientsPerChargeTimeBillsEndAtTheWindowsTimes) {
  Params().ParamRQDZZ0_SETUP0 = "BVNRK";
  Params().ParamQDXXZHYE = "Y";
  Params().ParamQDXXZHYE_LX = "2";
  Params().ParamRQDSJD = "18:00:00";
  auto w = listing("Z97501");
  const AllBills all = FillAllBills(db(), w->EveryPatientRun());
  ASSERT_TRUE(all.bill.form);
  QStringList texts;
  for (const auto& page : all.bill.form->Prepare(all.bill.page).pages) texts += page.texts();
  const QString joined = texts.join('|');
  EXPECT_EQ(texts.count(" 00:00:00-23:59:59"), 2) << joined.toStdString();
  EXPECT_TRUE(joined.contains("截止至20261201 23:59:59,")) << joined.toStdString();
  EXPECT_TRUE(joined.contains("截止至20261202 23:59:59,"));
  EXPECT_FALSE(joined.contains("18:00:00"));
}

// ZY_QDDYSFGJNRCDZDHH: "Y" breaks and wraps the coded bills' long names,
// 规格 and codes; otherwise they print on one line, the one bill's
// unbroken, the ward report's names unbroken and its codes still broken.
TEST_P(SummaryWindowTest, TheWrappingSwitchOfTheCodedBills) {
  exec("update ZY_FYMX00 set XMMC00 = 'CT检查增强扫描三维重建加强版本X' where ZYID00 = 97501");
  exec("update BM_YYSFXM set GJBM00 = 'G0123456789ABC' where SFXMID = 970001");
  db().commit();
  Params().ParamRQDZZ0_SETUP0 = "YN";
  struct Case {
    const char* value;
    const char* name;      // as the one bill draws it
    const char* wardName;  // as the ward report does
    bool wrap;
  } cases[] = {{"Y", "CT检查增强扫描三维重建 加强版本X", "CT检查增强扫描三维重建加强版本 X", true},
               {"N", "CT检查增强扫描三维重建加强版本X", "CT检查增强扫描三维重建加强版本X", false}};
  for (const Case& c : cases) {
    Params().ParamQDDYSFGJNRCDZDHH = c.value;
    auto w = listing("Z97501");
    const FilledBill one = w->OneBill();
    ASSERT_TRUE(one.form) << c.value;
    const printing::PreparedPage page = one.form->Prepare(one.page).pages[0];
    ASSERT_NE(page.find("QRDBText1"), nullptr) << c.value;
    EXPECT_EQ(page.find("QRDBText1")->text, c.name) << c.value;
    EXPECT_EQ(page.find("QRDBText1")->wrap, c.wrap) << c.value;
    EXPECT_EQ(page.find("QRDBText7")->wrap, c.wrap) << c.value;
    const AllBills all = FillAllBills(db(), w->EveryPatientRun());
    ASSERT_TRUE(all.bill.form) << c.value;
    const printing::PreparedPage ward = all.bill.form->Prepare(all.bill.page).pages[0];
    ASSERT_NE(ward.find("QRDBText7"), nullptr) << c.value;
    EXPECT_EQ(ward.find("QRDBText7")->text, c.wardName) << c.value;
    EXPECT_EQ(ward.find("QRDBText11")->text, "G0123456789A BC") << c.value;
    EXPECT_EQ(ward.find("QRDBText7")->wrap, c.wrap) << c.value;
    EXPECT_EQ(ward.find("QRDBText11")->wrap, c.wrap) << c.value;
  }
}

// Family NY of the every-patient print: each stay's summary over the period,
// its lines per item under the item's totals; a stay whose discharge the
// ward registered is left out.
TEST_P(SummaryWindowTest, EveryPatientsSummaryOfFamilyNYListsEachStayOnce) {
  exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = 97503");
  db().commit();
  Params().ParamRQDZZ0_SETUP0 = "NY";
  auto w = window();
  period(*w);
  w->BtnQueryClick();
  const AllBills all = FillAllBills(db(), w->EveryPatientRun());
  ASSERT_TRUE(all.bill.form);
  EXPECT_EQ(all.bill.form->layout().name, "TfrmBQ_PreviewRQD1");
  EXPECT_EQ(all.bill.page, "QuickRep1");
  EXPECT_EQ(all.bills, 3) << "three stays, the discharging one left out";
  QStringList texts;
  for (const auto& page : all.bill.form->Prepare(all.bill.page).pages) texts += page.texts();
  const QString t = texts.join('|');
  EXPECT_EQ(texts.count("Varnesh省医疗机构住院费用汇总清单"), 3) << t.toStdString();
  EXPECT_EQ(texts.count("张一"), 1) << "both of his bills in one summary";
  EXPECT_FALSE(texts.contains("王三"));
  EXPECT_TRUE(texts.contains("小计:"));
}

// The NY stay summary with a chosen centre: each item's price carries the
// centre's ratio and its self-paid part is the amount at that ratio; an
// item the centre has no ratio for keeps its line at 0%; the items'
// self-paid subtotals are not printed.
TEST_P(SummaryWindowTest, TheNYStaySummaryWithAChosenCentre) {
  exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, YBLB00, YBBRLB, ZFBL00, SFSX00) "
       "values (970001, 'N', 3, 'C9', '97', '11', 20, 100)");
  exec("update ZY_BRXXB0 set FBBH00 = 2 where ZYID00 = 97502");  // a category that prints self-paid figures
  db().commit();
  Params().ParamRQDZZ0_SETUP0 = "NY";
  Params().ParamQDZFBLSFYBBL = "Y";
  struct Case {
    const char* stay;
    bool centre;
    QStringList shown, absent;
  } cases[] = {
      {"Z97502", true, {"120[20%]", "24.00"}, {}},
      {"Z97502", false, {"120"}, {"[20%]", "24.00"}},
      {"Z97501", true, {"120[20%]", "伙食", "15[0%]", "255.00"}, {}},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.stay) + (c.centre ? " centre" : "");
    auto w = listing(c.stay);
    w->chk_printbyYBZX->setChecked(c.centre);
    w->Com_ybzx->setCurrentIndex(w->Com_ybzx->Values.indexOf("C9"));
    const AllBills all = FillAllBills(db(), w->EveryPatientRun());
    ASSERT_TRUE(all.bill.form) << label;
    const printing::PreparedPage page = all.bill.form->Prepare(all.bill.page).pages[0];
    const QString t = page.texts().join('|');
    for (const QString& s : c.shown) EXPECT_TRUE(t.contains(s)) << label << " lacks " << s.toStdString() << t.toStdString();
    for (const QString& s : c.absent) EXPECT_FALSE(t.contains(s)) << label << " shows " << s.toStdString();
    if (QString(c.stay) == "Z97502") {
      const printing::PreparedItem* itemSelfPaid = page.find("QRDBText29");
      EXPECT_EQ(itemSelfPaid != nullptr && !itemSelfPaid->text.isEmpty(), !c.centre) << label;
    }
  }
}

// One bill from this window, family by family (values compared exactly):
// the layout and report each family prints on, with the bill's head, total
// and title, and the title again with the unsettled box ticked.
TEST_P(SummaryWindowTest, OneBillOfEveryFamilyFromTheWindow) {
  const QString designed = "Varnesh省医疗机构住院费用清单";
  const QString plain = "示范市人民医院住院费用清单";
  const QString daily = "示范市人民医院住院费用日清单";
  struct Case {
    const char* family;
    const char* layout;
    const char* page;
    QString title;
    QString unsettledTitle;
  } cases[] = {
      {"N", "TfrmZYSF_PreviewZYRQD", "QuickRep", designed, designed},
      {"x", "TfrmZYSF_PreviewZYRQD", "QuickRep", designed, designed},
      {"y", "TfrmZYSF_PreviewZYRQD", "QuickRep", designed, designed},
      {"yn", "TfrmZYSF_PreviewZYRQD", "QuickRep", designed, designed},
      {"NYN", "TfrmZYSF_PreviewZYRQD", "QuickRep", designed, designed},
      {"YNY", "TfrmZYSF_PreviewZYRQD", "QuickRep", designed, designed},
      {"Y", "TfrmZYSF_PreviewZYRQD_DL", "QuickRep", plain, plain + "(未结算)"},
      {"NY", "TfrmZYSF_PreviewZYRQD_DL1", "QuickRep", plain, plain + "(未结算)"},
      {"YN", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", daily, daily + "(未结算)"},
      {"YNNOZFBL", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", daily, daily + "(未结算)"},
      {"BVNRK", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", daily, daily + "(未结算)"},
      {"FYQD", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", daily, daily + "(未结算)"},
      {"YNN", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep1", daily, daily + "(未结算)"},
      {"WUTREL", "TfrmZYSF_PreviewZYRQD_NEW", "QuickRep2", "Varnesh省" + daily, "Varnesh省" + daily + "(未结算)"},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto w = secondDay("Z97501");
    const FilledBill bill = w->OneBill();
    ASSERT_TRUE(bill.form) << c.family;
    EXPECT_EQ(bill.form->layout().name, c.layout) << c.family;
    EXPECT_EQ(bill.page, c.page) << c.family;
    const QStringList texts = bill.form->Prepare(bill.page).pages[0].texts();
    EXPECT_EQ(texts.value(0), c.title) << c.family;
    for (const QString& t : {QString("张一"), QString("Z97501"), QString("135.00")})
      EXPECT_TRUE(texts.join('|').contains(t)) << c.family << " lacks " << t.toStdString();
    w->CB_WJSFY->setChecked(true);
    w->CB_WJSFYClick();
    const FilledBill unsettled = w->OneBill();
    ASSERT_TRUE(unsettled.form) << c.family;
    EXPECT_EQ(unsettled.form->Prepare(unsettled.page).pages[0].texts().value(0), c.unsettledTitle) << c.family;
  }
}

// The every-patient bills follow the listing's department and ward orders;
// by bed only on the two-column family, and the bed register's order is not
// theirs: both fall back to ward, list number and inpatient number.
TEST_P(SummaryWindowTest, EveryPatientsBillsInTheirOwnOrder) {
  const QStringList byWard = {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503",
                              "20261202/Z97504"};
  const QStringList byBed = {"20261201/Z97501", "20261202/Z97501", "20261202/Z97504", "20261202/Z97503",
                             "20261202/Z97502"};
  struct Case {
    const char* family;
    const char* order;
    QStringList bills;
  } cases[] = {
      {"N", "3", byWard}, {"YN", "3", byWard}, {"Y", "3", byBed}, {"N", "4", byWard}, {"Y", "4", byWard},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    Params().ParamRQDBRPXFS = c.order;
    auto w = window();
    period(*w);
    w->BtnQueryClick();
    EXPECT_EQ(FillAllBills(db(), w->EveryPatientRun()).billList, c.bills) << c.family << " " << c.order;
  }
}

// Ctrl+F12 opens the item summary's template in the editor, or says where it
// was looked for.
TEST_P(SummaryWindowTest, CtrlF12OpensTheSummaryTemplateOrSaysItIsMissing) {
  auto w = window();
  QStringList opened;
  w->openInEditor = [&](const QString& path) {
    opened << path;
    return true;
  };
  const QString file = programDir() + "/layouts/ZYFYHZQD.layout";
  QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier);
  EXPECT_EQ(opened, QStringList({file}));
  EXPECT_TRUE(messages.shown.isEmpty());
  QFile::remove(file);
  opened.clear();
  QTest::keyClick(w.get(), Qt::Key_F12, Qt::ControlModifier);
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "提示");
  EXPECT_EQ(messages.shown[0].text,
            "系统找不到程序目录 " + programDir() + " 下的 ZYFYHZQD.fr3 文件，请确认是否存在该文件！");
}

// With the unsettled box the by-item bill's item subtotals count the printed,
// unsettled lines only: a settled CT of the same day is in neither.
TEST_P(SummaryWindowTest, TheUnsettledByItemBillTotalsItsUnsettledLines) {
  line(10, kS1, "Z97501", 970001, "20261202", "09:00:00", "30", "李收费");
  exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (97998, 97501, 97401, 'Z97501', 5)");
  exec("update ZY_FYMX00 set DJH000 = 97998, JZDH00 = 5 where MXID00 = 9770010");
  db().commit();
  Params().ParamRQDZZ0_SETUP0 = "NY";
  auto w = secondDay("Z97501");
  struct Case {
    bool unsettled;
    const char* subtotal;
  } cases[] = {{false, "检查费|小计:|150.00"}, {true, "检查费|小计:|120.00"}};
  for (const Case& c : cases) {
    w->CB_WJSFY->setChecked(c.unsettled);
    w->CB_WJSFYClick();
    const FilledBill bill = w->OneBill();
    ASSERT_TRUE(bill.form);
    const QString texts = bill.form->Prepare(bill.page).pages[0].texts().join('|');
    EXPECT_TRUE(texts.contains(c.subtotal)) << c.unsettled << ": " << texts.toStdString();
  }
}

// This window's plain, two-column and small bills print each item once with
// its quantities and amounts added (two CTs of the day: one line of 2 and
// 240.00), where the query window prints each charge; the small bill states
// the today balance for the running kind "2".
TEST_P(SummaryWindowTest, OneBillSumsEachItemsLinesAndTheSmallBillsTodayBalance) {
  line(11, kS1, "Z97501", 970001, "20261202", "10:00:00", "120", "李收费");
  db().commit();
  Params().ParamQDXXZHYE = "Y";
  Params().ParamQDXXZHYE_LX = "2";
  struct Case {
    const char* family;
    QString ct;
  } cases[] = {
      {"N", "CT检查||次|120.0000|2|240.00"},
      {"Y", "CT检查||次|120|2|240.00"},
      {"YNN", "CT检查||次|120.0000|2|240.00"},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto w = secondDay("Z97501");
    const FilledBill bill = w->OneBill();
    ASSERT_TRUE(bill.form) << c.family;
    const QString texts = bill.form->Prepare(bill.page).pages[0].texts().join('|');
    EXPECT_TRUE(texts.contains(c.ct)) << c.family << ": " << texts.toStdString();
    EXPECT_EQ(texts.count("CT检查"), 1) << c.family;
    if (QString(c.family) == "YNN") {
      EXPECT_TRUE(texts.contains("预交总额:")) << texts.toStdString();
      EXPECT_FALSE(texts.contains("截止至"));
    }
  }
}

// The summary bill through the window's own modal dialog, as the cashier
// prints it: the list numbers confirmed or cancelled, and the discharge
// date typed, left blank or cancelled. The dialog frees itself when it
// closes, so the window must not touch it afterwards.
TEST_P(SummaryWindowTest, TheSummaryBillPrintsThroughItsModalDialog) {
  UseParam("ZY_SFYDDYJ", "Y");
  Params().ParamQDHZSHTSDY = "N";
  Params().ParamRQDZZ0_SETUP0 = "YN";
  Params().ParamQDDYSFMRQTDYJ = "Y";
  Params().DailyBillForm = "Y";
  auto billPrinter = printing::testing::CleanTempDir();
  Params().DailyBillPrinter = "pdf:" + billPrinter->path();
  const QString savedPrinter = CurrentPrinterName();
  auto w = listing("Z97501");
  ASSERT_EQ(listed(*w).size(), 2);
  w->logEvaluation = [](const QString&, qint64) {};
  struct Case {
    bool confirm;  // 确定 on the list numbers, else 取消
    bool typedOk;  // 确定 on the discharge date box
    const char* typed;
    int pdfs;  // summary bills printed so far
  } cases[] = {{true, true, "", 1}, {true, true, "20261206", 2}, {true, false, "", 3}, {false, true, "", 3}};
  for (const Case& c : cases) {
    messages.clear();
    messages.inputAnswers.push_back({c.typedOk, c.typed});
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TfrmZYSF_SelectHZZYRQDNo*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      answered = true;
      (c.confirm ? d->btnSelectOK : d->BitBtn2)->click();
    });
    w->btnPrintZYRQDClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answered);
    EXPECT_EQ(w->findChildren<TfrmZYSF_SelectHZZYRQDNo*>().size(), 0) << "the dialog is freed";
    EXPECT_EQ(QDir(billPrinter->path()).entryList({"*.pdf"}, QDir::Files).size(), c.pdfs)
        << c.confirm << c.typed << messages.texts().join('|').toStdString();
    bool asked = false;
    for (const auto& m : messages.shown) asked = asked || m.what == "input";
    EXPECT_EQ(asked, c.confirm);
  }
  RestoreCurrentPrinter(savedPrinter);
}

HIS_INSTANTIATE_DB_TEST(SummaryWindowTest);

}  // namespace

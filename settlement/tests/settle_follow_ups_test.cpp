// What follows a settlement on the form: the blood-fee reimbursement
// registered around it, the invoice number of a cashier without stock, and
// the daily-bill summary offered after a discharge settlement.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/base/app_paths.h"
#include "insurance/devices/payer_libraries.h"
#include "printing/tests/invoice_test_support.h"
#include "printing/tests/printing_test_support.h"
#include "settlement/settle_follow_ups.h"
#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"

namespace his::settlement {
namespace {

using testing::SeedSettleStay;
using testing::SettleStaySpec;

// Fixture built on a committed stay with one settlement, 4711, of 100. The blood-fee cases mark
// and clear that row, and the scripted reimbursement reply is reset on both sides of a test.
class SettleFollowUpsTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    // A return in the base SetUp only leaves that function, so a skip or fatal failure there has
    // to be checked here before db() is used for seeding.
    if (IsSkipped() || HasFatalFailure()) return;
    SeedSettleStay(db(), stay);
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, HJJE00) values (4711, :z, :b, 100)",
              {{":z", stay.stay}, {":b", stay.patient}});
    // The blood-fee test calls rollback inside its loop; seed rows left uncommitted would
    // disappear with the first one.
    db().commit();
    insurance::XFBXReplyValues() = insurance::XFBXReply{};
  }
  void TearDown() override {
    // The registered factory captures local variables of its test by reference, so it must not
    // stay in the registry once that test has returned. The last summary case leaves it
    // registered.
    UnregisterForm("TfrmZYSF_PrintZYHuiZongRQD");
    insurance::XFBXReplyValues() = insurance::XFBXReply{};
    SettleFormDbTest::TearDown();
  }
  std::unique_ptr<TfrmZYSF_FYJS00> Open() { return testing::OpenSettleForm(stay); }
  // Gives one string per registration in ID0000 order, joined as kind/settlement/amount/id/result,
  // for example "1/4711/120.50/XF0001/1". The amount goes through Money with two decimals so that
  // the comparison does not depend on how the database returns it.
  QStringList Registrations() {
    QStringList rows;
    QSqlQuery q = db().select("select CZLX00, JZDH00, XFBXJE, XFBXID, XFBXJG from ZY_XFBXDJ where ZYID00 = :z order by ID0000",
                              {{":z", stay.stay}});
    while (q.next())
      rows << QStringList{q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)).toString(2),
                          q.value(3).toString(), q.value(4).toString()}
                  .join('/');
    return rows;
  }
  // Joins amount and id of settlement 4711: "120.50/XF0001" when marked, "0.00/" when cleared. A
  // missing row gives an empty string, which matches none of the expected marks.
  QString SettlementMark() {
    QSqlQuery q = db().select("select XFBXJE, XFBXID from ZY_JZB000 where JZDH00 = 4711");
    if (!q.next()) return {};
    return Money::fromVariant(q.value(0)).toString(2) + "/" + q.value(1).toString();
  }
  SettleStaySpec stay;
};

// The blood-fee registrations around a settlement: the query before it,
// the reimbursement marking the settlement and its reversal clearing the
// mark; a registration the procedure refuses is shown and re-enables the
// settlement button; one asked inside open work is refused without
// committing that work.
TEST_P(SettleFollowUpsTest, BloodFeeRegistrationsAroundASettlement) {
  auto f = Open();
  // Taken by reference, so the assignments below change the shared reply itself and not a local
  // copy.
  insurance::XFBXReply& reply = insurance::XFBXReplyValues();
  reply.refundable = QStringLiteral("120.50");
  reply.ownerId = QStringLiteral("XF0001");
  reply.queryState = QStringLiteral("1");
  struct Case {
    const char* what;
    const char* kind;
    qint64 settlement;
    bool openWork;
    bool taken;
    QStringList rows;
    QString mark;
    const char* refusal;
  };
  // The cases build on each other and cannot be reordered: rows lists everything registered so
  // far. The three accepted calls take it from one row to three, and the two refused ones must
  // leave those three and the cleared mark unchanged.
  const Case cases[] = {
      {"the query before the settlement", "0", 0, false, true, {"0/0/120.50/XF0001/1"}, "0.00/", ""},
      {"reimbursed", "1", 4711, false, true, {"0/0/120.50/XF0001/1", "1/4711/120.50/XF0001/1"}, "120.50/XF0001", ""},
      {"reversed", "2", 4711, false, true,
       {"0/0/120.50/XF0001/1", "1/4711/120.50/XF0001/1", "2/4711/120.50/XF0001/1"}, "0.00/", ""},
      {"a settlement of another stay", "1", 9999, false, false,
       {"0/0/120.50/XF0001/1", "1/4711/120.50/XF0001/1", "2/4711/120.50/XF0001/1"}, "0.00/",
       "血费报销登记找不到该病人的结算记录!"},
      {"inside open work", "1", 4711, true, false,
       {"0/0/120.50/XF0001/1", "1/4711/120.50/XF0001/1", "2/4711/120.50/XF0001/1"}, "0.00/",
       "血费报销登记不能在未完成的结算操作中进行,请在结算提交后再登记!"},
  };
  // The seeding insert does not set XFBXJE, so this gives the mark a known start of zero for the
  // first case.
  db().exec("update ZY_JZB000 set XFBXJE = 0 where JZDH00 = 4711");
  db().commit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // Disabled before the call, so an enabled button afterwards can only come from the refusal; an
    // accepted registration leaves it disabled.
    f->BtnConfirm->setEnabled(false);
    // This uncommitted change is the open work. Its value X9 is what the count at the end of the
    // loop looks for.
    if (c.openWork) db().exec("update ZY_BRXXB0 set RYCWH0 = 'X9' where ZYID00 = :z", {{":z", stay.stay}});
    EXPECT_EQ(f->RegisterXFBX(QString::fromLatin1(c.kind), "Y", stay.stay, 1001, c.settlement), c.taken);
    // Must come before the reads below: it drops whatever is uncommitted, so they see only what
    // the call itself committed. X9 would survive it only if the refused call had committed the
    // caller's work.
    db().rollback();
    EXPECT_EQ(Registrations(), c.rows);
    EXPECT_EQ(SettlementMark(), c.mark);
    EXPECT_EQ(f->BtnConfirm->isEnabled(), !c.taken);
    if (!c.taken) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.refusal))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where RYCWH0 = 'X9'").toInt(), 0);
  }
}

// A cashier without an invoice batch in use: the number is "0" and cannot
// be typed over.
TEST_P(SettleFollowUpsTest, ACashierWithoutInvoiceStockShowsNumberZero) {
  Params().ReceiptNoMode = QStringLiteral("1");
  db().exec("delete from BM_PJLYQK where PJSYR0 = 1001");
  db().commit();
  auto f = Open();
  // A number is put in first, so the "0" expected below must have been written by
  // ShowCurrentFPNumber.
  f->edFPH000->setText(QStringLiteral("123"));
  f->ShowCurrentFPNumber();
  EXPECT_EQ(f->edFPH000->text(), "0");
  EXPECT_TRUE(f->edFPH000->isReadOnly());
}

// The summary bill after a discharge settlement: asked only under
// ZY_CYJSTKAYJJ "Y" or "YN" and while the summary window is there; Yes opens
// it on the stay from the admission date with its query run.
TEST_P(SettleFollowUpsTest, TheSummaryBillIsOfferedWhenAskedFor) {
  struct Case {
    const char* param;
    bool registered;
    bool answer;
    bool asked, opened;
  };
  // The first three cases each stop at a different point: the parameter, the missing window, the
  // answer No. With "YN" and No the question appears, yet nothing opens and no query runs.
  const Case cases[] = {
      {"N", true, true, false, false},
      {"Y", false, true, false, false},
      {"YN", true, false, true, false},
      {"Y", true, true, true, true},
  };
  int queries = 0;
  // QPointer turns null when the widget is destroyed, so it can be tested after the call without
  // touching a deleted window.
  QPointer<QWidget> last;
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(c.param).arg(c.registered).arg(c.answer).toStdString());
    testing::SetSystemParam(db(), "ZY_CYJSTKAYJJ", QString::fromLatin1(c.param));
    if (c.registered)
      RegisterForm("TfrmZYSF_PrintZYHuiZongRQD", [&] {
        // A plain QWidget has no members for these fields, so they can be reached only as children
        // by object name; a changed name here would break the lookup.
        auto* w = new QWidget;
        (new QLineEdit(w))->setObjectName(QStringLiteral("edZYH"));
        (new QDateEdit(w))->setObjectName(QStringLiteral("edFromCZRQ"));
        auto* b = new QPushButton(w);
        b->setObjectName(QStringLiteral("BtnQuery"));
        QObject::connect(b, &QPushButton::clicked, [&] { ++queries; });
        last = w;
        return w;
      });
    else
      UnregisterForm("TfrmZYSF_PrintZYHuiZongRQD");
    auto f = Open();
    // Cleared after opening, so a message shown while the form opens is not counted.
    messages.clear();
    messages.yesNoAnswers = {c.answer};
    // The counter runs on across cases, so the check compares it with its value just before the
    // call.
    const int before = queries;
    last = nullptr;
    f->AskPrintSummaryBill();
    EXPECT_EQ(messages.sawText(QStringLiteral("是否打印汇总清单?")), c.asked);
    EXPECT_EQ(queries > before, c.opened);
    EXPECT_EQ(!last.isNull(), c.opened);
    if (last) {
      EXPECT_EQ(last->findChild<QLineEdit*>("edZYH")->text(), stay.inpatientNo);
      // A new QDateEdit starts at 2000-01-01, so this date shows that the field was filled in.
      EXPECT_EQ(last->findChild<QDateEdit*>("edFromCZRQ")->date(), QDate(2026, 12, 1));
      EXPECT_TRUE(last->isVisible());
      // The window has no parent to delete it, so the test does.
      delete last.data();
    }
  }
}

// The two invoices of a split single-disease settlement: each after the
// cashier is told which of the two goes in, the single-disease part's first.
TEST_P(SettleFollowUpsTest, TheTwoSingleDiseaseInvoicesComeOneAfterTheOther) {
  auto programDir = printing::testing::CleanTempDir();
  setProgramDir(programDir->path());
  printing::testing::InstallShippedLayouts(programDir->path());
  printing::testing::SeedInvoiceStay(db());
  printing::testing::SeedSettlement(db(), 60, {{"YSZJE0", "500"}});
  // Both parts point to settlement 60 through ZCJZDH, and each has a single detail line of 210
  // that equals its total.
  for (const qint64 part : {5050, 5051}) {
    db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00, BRID00, DBZBM0, HJJE00, ZFJE00, JZRQ00, JZY000)"
              " values (:n, 60, :z, :b, 'K35.800', 210, 50, '20261201', :c)",
              {{":n", part}, {":z", printing::testing::kStay}, {":b", printing::testing::kPatient},
               {":c", printing::testing::kCashier}});
    db().exec("insert into ZY_JZMX00_DBZ000 (JZDH00, XMBH00, XMMC00, XMJE00) values (:n, '01', '西药费', 210)",
              {{":n", part}});
  }
  db().commit();
  auto f = Open();
  messages.clear();
  f->PrintTwoDBZInvoices(printing::testing::kStay, 5050, 5051);
  QStringList boxes;
  // Only boxes with this caption are kept. Comparing the whole list checks wording, number and
  // order together, so swapped invoices would fail.
  for (const auto& m : messages.shown)
    if (m.caption == QStringLiteral("打印提示")) boxes << m.text;
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("请确认在打印机中已放好发票? 正准备打印第【1】张发票,共【2】张发票"),
                                QStringLiteral("请确认在打印机中已放好发票? 正准备打印第【2】张发票,共【2】张发票")}))
      << messages.texts().join('|').toStdString();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 2u);
  // Previews left open would be counted by a later test that asks for the open ones.
  printing::testing::CloseAllPreviews();
  // The program directory is global, so it is set back before the temporary one goes away.
  setProgramDir(QString());
}

// TEST_P bodies run only for an instantiated suite; without this line none of the tests above
// would execute.
HIS_INSTANTIATE_DB_TEST(SettleFollowUpsTest);

}  // namespace
}  // namespace his::settlement

// The deposit desk's small windows and the pending panel: the payment list in
// each mode, the cash change, and what a stay has ordered and not yet been
// charged.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/base/app_paths.h"
#include "deposits/cash_change_form.h"
#include "deposits/deposit_form.h"
#include "deposits/payment_list_form.h"
#include "deposits/pending_charges.h"
#include "deposits/pending_items_form.h"
#include "deposit_test_support.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// Exercises the desk's payment list, cash-change window, pending-charge sums and pending-items
// window by calling the forms' own handlers and reading their widgets back. The database tests
// seed rows through SQL, commit them, and then let a form or service work on the same connection.
// In the pending tests the sums come first and return a batch id, which the detail listing takes
// and the discard then removes. The cash test exchanges request and reply files in the program
// folder, so it clears old requests before it starts. The wheel test at the end needs no database,
// only a running application.
class DeskDialogsTest : public DepositDbTest {
 protected:
  // Amounts come in cents, so 20000 is stored as 200.00, and the paid amount fills both SKJE00 and
  // JYJE00. The id also sets the second of the time: id 2 gives 10:00:02, so a higher id is a
  // newer row, and ids have to stay below 60 to give a valid time. The caller commits.
  void ledgerRow(int id, const char* type, const char* state, qint64 paid, qint64 refunded, const char* reference) {
    db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, JYLX00, ZT0000, SKJE00, TKJE00, JYJE00, XTCKH0, CZRQ00, CZSJ00) "
              "values (:i, :b, :t, :s, :p, :r, :p2, :x, '20260301', :tm)",
              {{":i", id}, {":b", PatientOf(kStayCash)}, {":t", type}, {":s", state},
               {":p", Money::fromCents(paid).toVariant()}, {":r", Money::fromCents(refunded).toVariant()},
               {":p2", Money::fromCents(paid).toVariant()}, {":x", reference}, {":tm", QString("10:00:%1").arg(id, 2, 10, QChar('0'))}});
  }
  // Reads column 10 from the top row down, so a comparison with an expected list checks the order
  // of the rows as well as their content.
  QStringList references(QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, 10)->text();
    return out;
  }
};

TEST_P(DeskDialogsTest, ThePaymentListShowsWhatEachModeAsksFor) {
  ledgerRow(1, "00", "0", 10000, 0, "S-OPEN");
  ledgerRow(2, "00", "1", 20000, 5000, "S-BOOKED");
  ledgerRow(3, "00", "1", 30000, 30000, "S-SPENT");
  ledgerRow(4, "02", "0", 0, 4000, "R-OPEN");
  ledgerRow(5, "02", "1", 0, 3000, "R-BOOKED");
  ledgerRow(6, "01", "2", 10000, 0, "V-VOID");
  db().commit();
  struct Case {
    const char* mode;
    QStringList rows;  // newest first
    bool filterEditable;
    bool ok;
  };
  // Traced on the seeded rows: mode 02 keeps S-BOOKED because 200.00 less 50.00 leaves 150.00, and
  // drops S-SPENT because 300.00 less 300.00 leaves nothing. Mode 01 wants type 00 in state 0,
  // mode 00 wants type 00 in state 1, and mode 04 takes all six rows.
  const Case cases[] = {
      {"00", {"S-SPENT", "S-BOOKED"}, false, true},
      {"01", {"S-OPEN"}, false, true},
      {"02", {"S-BOOKED"}, false, true},  // booked sales with money left to refund
      {"04", {"V-VOID", "R-BOOKED", "R-OPEN", "S-SPENT", "S-BOOKED", "S-OPEN"}, true, true},
      {"POS补交", {"S-OPEN"}, false, true},
      {"POS补退", {"R-OPEN"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A new list for each case keeps the tab, filter and row of one mode out of the next. The
    // database and the mode are set before LoadBR, which fills the grid by them.
    TfrmMZSF_SFYYJS_SHOW00 list;
    list.setDatabase(&db());
    list.SetMode(QString::fromUtf8(c.mode));
    list.LoadBR(PatientOf(kStayCash));
    EXPECT_EQ(list.PageControl1->currentIndex(), 1);
    EXPECT_FALSE(list.PageControl1->isTabVisible(0));
    EXPECT_EQ(references(list.DBGridEh2), c.rows);
    EXPECT_EQ(list.CB_JYLX00->isEnabled(), c.filterEditable);
    EXPECT_EQ(list.btnOK->isEnabled(), c.ok);
    // The first row is already the current one after loading, with no click, so OK has a row to
    // work on at once.
    EXPECT_EQ(list.CurrentPOSRow().value("XTCKH0").toString(), c.rows.first());
  }
  // The filter of the free mode, and the colours: voided red, booked black, open blue.
  TfrmMZSF_SFYYJS_SHOW00 list;
  list.setDatabase(&db());
  list.SetMode("04");
  list.LoadBR(PatientOf(kStayCash));
  list.CB_JYLX00->setCurrentText(QStringLiteral("已撤销"));
  EXPECT_EQ(references(list.DBGridEh2), QStringList{"V-VOID"});
  EXPECT_EQ(list.DBGridEh2->item(0, 0)->foreground().color(), QColor(Qt::red));
  // This filter leaves R-OPEN in row 0, the refund still in state 0, and the next one leaves
  // R-BOOKED in state 1. The colour therefore follows the state and not the type.
  list.CB_JYLX00->setCurrentText(QStringLiteral("未退款"));
  EXPECT_EQ(list.DBGridEh2->item(0, 0)->foreground().color(), QColor(Qt::blue));
  list.CB_JYLX00->setCurrentText(QStringLiteral("已退款"));
  EXPECT_EQ(list.DBGridEh2->item(0, 0)->foreground().color(), QColor(Qt::black));
  list.CB_JYLX00->setCurrentText(QStringLiteral("未交款"));
  EXPECT_EQ(references(list.DBGridEh2), QStringList{"S-OPEN"});
  // With none left to book, OK stays off.
  db().exec("update ZY_POSLSZ set ZT0000 = '1'");
  db().commit();
  // The filter already stands at 未交款, and setting a combo box to the text it shows signals no
  // change. Going through 全部 first makes the second call reload the grid from the updated rows.
  list.CB_JYLX00->setCurrentText(QStringLiteral("全部"));
  list.CB_JYLX00->setCurrentText(QStringLiteral("未交款"));
  EXPECT_EQ(list.DBGridEh2->rowCount(), 0);
  EXPECT_FALSE(list.btnOK->isEnabled());
}

TEST_P(DeskDialogsTest, ThePaymentListOfTheDeskShowsOpenPayments) {
  auto* f = new TfrmMZSF_MZYJJ0_Reg000;
  f->setDatabase(&db());
  // The printer is replaced by a function that does nothing, so booking the deposit needs no
  // printing device.
  f->setReceiptPrinter([](const DepositReceipt&) {});
  f->SetMode(QStringLiteral("收预交金"));
  f->show();
  f->edMRN000_1->setText("T19001");
  f->BtnConfirmClick();
  f->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  f->edYJJE00->setText("66.60");
  f->btnOKClick();
  // Deferred deletes are normally carried out by the event loop, which this test does not run.
  // Sending them here lets a form that has scheduled its own deletion go before the list is
  // opened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  TfrmMZSF_SFYYJS_SHOW00 list;
  list.setDatabase(&db());
  list.SetMode(QString());
  list.LoadBR(PatientOf(kStayCash));
  // The empty mode hides tab 1 and lists the deposit just booked in the grid DBGridEh1, the
  // reverse of the POS modes above.
  EXPECT_FALSE(list.PageControl1->isTabVisible(1));
  EXPECT_FALSE(list.btnOK->isVisible());
  ASSERT_EQ(list.DBGridEh1->rowCount(), 1);
  EXPECT_EQ(list.DBGridEh1->item(0, 1)->text(), "0000001");
  EXPECT_EQ(list.DBGridEh1->item(0, 3)->text(), "MT19001");
  EXPECT_EQ(list.DBGridEh1->item(0, 7)->text(), "66.60");
  EXPECT_TRUE(messages.shown.isEmpty());

  // A patient without payments gives exactly one message and an empty grid, and this mode keeps
  // tab 1 available, unlike the empty mode.
  TfrmMZSF_SFYYJS_SHOW00 none;
  none.setDatabase(&db());
  none.SetMode(QStringLiteral("交款信息"));
  none.LoadBR(PatientOf(kStayNew));
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("系统未找到满足条件的病人交款信息！")});
  EXPECT_EQ(none.DBGridEh1->rowCount(), 0);
  EXPECT_TRUE(none.PageControl1->isTabVisible(1));
}

TEST_P(DeskDialogsTest, TheCashChangeWindowAnnouncesTheChange) {
  // The announcement is switched on for the session before a window opens, as the request file
  // read at the end belongs to it.
  Session().VoiceShowOn = "Y";
  struct Case {
    const char* due;
    const char* tendered;
    const char* change;
    const char* message;
  };
  // 200 less 180.00 gives 20.00, and two blank fields count as zero and give 0.00. A letter in
  // either field leaves the change blank, and the message tells which of the two amounts is wrong.
  const Case cases[] = {
      {"180.00", "200", "20.00", nullptr},
      {"", "", "0.00", nullptr},
      {"18x", "200", "", "应收病人现金的数值不是有效的数值，请重新输入！"},
      {"180", "2o0", "", "实收病人现金的数值不是有效的数值，请重新输入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    messages.clear();
    // A request left by the previous case would otherwise still be there when the next window
    // opens.
    QFile::remove(programFile("VoiceShowRequest.ini"));
    TfrmMZSF_CASH00 w;
    w.edYSXJ00->setText(QString::fromUtf8(c.due));
    w.edSSXJ00->setText(QString::fromUtf8(c.tendered));
    w.show();
    // No key has been pressed yet, so the change must already be worked out from the preset texts
    // once the window is shown.
    EXPECT_EQ(w.edXJZL00->text(), QString::fromUtf8(c.change));
    if (c.message) EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
  }
  // Enter announces tendered-change and closes with OK; editing recomputes.
  QFile::remove(programFile("VoiceShowRequest.ini"));
  TfrmMZSF_CASH00 w;
  w.edYSXJ00->setText("180.00");
  w.edSSXJ00->setText("100");
  w.show();
  QFile reply(programFile("VoiceShowReply.ini"));  // the device took the first request
  // An empty reply file is enough, since its presence and not its content is the answer. It has to
  // exist before the new amount is typed, so that the later announcement can replace the first.
  ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
  reply.close();
  w.edSSXJ00->clear();
  // The keys arrive one by one, so the field passes through 2 and 20 before it holds 200. The
  // change must match the final text, 200 less 180.00.
  QTest::keyClicks(w.edSSXJ00, "200");
  EXPECT_EQ(w.edXJZL00->text(), "20.00");
  QTest::keyClick(w.edSSXJ00, Qt::Key_Return);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  QFile request(programFile("VoiceShowRequest.ini"));
  ASSERT_TRUE(request.open(QIODevice::ReadOnly));
  // The request is written in GBK, so its bytes are decoded before the text is searched.
  QStringDecoder gbk("GBK");
  const QString text = gbk(request.readAll());
  EXPECT_TRUE(text.contains("Act=5")) << text.toStdString();
  // The announced string is the tendered amount as typed, a dash, and the change with two
  // decimals.
  EXPECT_TRUE(text.contains("OutString=200-20.00")) << text.toStdString();
}

// The pending panel on a stay with prescriptions, drug requests, a running
// drug order with its extra fee, an executed order's fee, a running bed-side
// item and medical-tech orders and documents.
class PendingChargesTest : public DepositDbTest {
 protected:
  void SetUp() override {
    DepositDbTest::SetUp();
    // A skip raised in the base SetUp returns from that method alone. Without this check the
    // inserts below would run although the fixture was not prepared.
    if (IsSkipped()) return;
    const int z = kStayCash;
    // Three prescriptions lead to 70.00: the open one counts, the one in state 1 does not, and the
    // row of -9 that refers back to prescription 1 is not subtracted, so the result is not 61.00.
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZJE0, CFZT00) values (1, :z, 70, '0')", {{":z", z}});
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZJE0, CFZT00) values (2, :z, 99, '1')", {{":z", z}});  // charged
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZJE0, CFZT00, BCCFH0) values (3, :z, -9, '0', 1)", {{":z", z}});
    // Two units at 10 give 20.00. The second request is the same but carries FYBZ00 = '1' and is
    // left out, otherwise the sum would be 40.00.
    db().exec("insert into YF_YZYPSQ (SQID00, ZYID00, YPZSL0, LSDJ00) values (1, :z, 2, 10)", {{":z", z}});
    db().exec("insert into YF_YZYPSQ (SQID00, ZYID00, YPZSL0, LSDJ00, FYBZ00) values (2, :z, 2, 10, '1')", {{":z", z}});
    db().exec("insert into BQ_YPYZ00 (YZID00, ZYID00, YPMC00, YPGG00, YPZSL0, LSDJ00) values (11, :z, '阿莫西林', '0.25g', 3, 10)",
              {{":z", z}});
    // The fee of order 11 is 2 × 1 = 2.00 and goes with the running drug order. Order 12 has no
    // row in BQ_YPYZ00, and its 3 × 2 = 6.00 counts through the execution record inserted next.
    db().exec("insert into BQ_YZFJXM (YZID00, ZYID00, SFJE00, CS0000) values (11, :z, 2, 1)", {{":z", z}});
    db().exec("insert into BQ_YZFJXM (YZID00, ZYID00, SFJE00, CS0000) values (12, :z, 3, 2)", {{":z", z}});
    db().exec("insert into BQ_YZZXJL (ZXID00, YZID00, ZYID00) values (1, 12, :z)", {{":z", z}});
    // The item counts once, 1 × 4 = 4.00, although its dates lie years back.
    db().exec("insert into BQ_BRJZXM (JZXMID, ZYID00, XMMC00, DW0000, QSRQ00, GZRQ00, CS0000, SFJE00) "
              "values (1, :z, '床位费', '天', '20000101', '20000102', 1, 4)",
              {{":z", z}});
    db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, XMMC00, DW0000, ZJE000) values (1, :z, 'B超', '次', 15)", {{":z", z}});
    db().commit();
    // A: 70 (the reversing row and the charged one do not count); B: 20; C: 30 → 处方 120. D: 2; E: 6; F: 4; G: 15 → 医技 27.
  }
};

TEST_P(PendingChargesTest, ThePanelSumsWhatIsPendingAndTheDetailListsIt) {
  const PendingSums s = ComputePendingCharges(db(), kStayCash, kCashier);
  // A second connection sees committed rows only, so finding the batch there proves that the
  // extraction has committed it.
  auto other = openSecondConnection("other");
  EXPECT_GT(other->scalar("select count(*) from BQ_YZYPSQ where ID0000 = :i", {{":i", s.batchId}}).toInt(), 0);
  EXPECT_GT(s.batchId, 0);
  EXPECT_EQ(s.drugs(), Money::fromCents(12000));
  EXPECT_EQ(s.tech(), Money::fromCents(2700));
  // The detail covers 30 + 4 + 15 + 2 = 51.00 of the 147.00 on the panel. The prescriptions, the
  // drug requests and the fee of order 12 are not listed. The extra fee is handed over from the
  // sums and appears as a line of its own.
  const QList<PendingItem> items = ListPendingItems(db(), kStayCash, s.batchId, s.extraFee);
  QStringList lines;
  for (const PendingItem& i : items) lines << i.name + "=" + i.amount.toString(2);
  // Sorting makes the comparison independent of the order in which the items are returned.
  lines.sort();
  EXPECT_EQ(lines, (QStringList{"B超=15.00", "床位费=4.00", "药品附加费=2.00", "阿莫西林=30.00"}));
  // The batch exists only for the detail listing, and discarding it must empty both work tables.
  DiscardPendingBatch(db(), s.batchId);
  EXPECT_EQ(count("select count(*) from BQ_YZYPSQ"), 0);
  EXPECT_EQ(count("select count(*) from BQ_ZBTQYZ"), 0);
  // Work of another form left open is never committed by the extraction.
  db().exec("update ZY_BRZHXX set XJYE00 = 1 where BRID00 = :b", {{":b", PatientOf(kStayCash)}});
  // With a transaction already open no batch is made, so its id is 0 and the running drug order's
  // 30.00 is missing: 70 + 20 = 90.00. Writing a batch would mean committing the open update along
  // with it.
  const PendingSums held = ComputePendingCharges(db(), kStayCash, kCashier);
  EXPECT_EQ(held.batchId, 0);
  EXPECT_EQ(held.drugs(), Money::fromCents(9000));
  EXPECT_EQ(Money::fromVariant(other->scalar("select XJYE00 from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayCash)}})),
            Money::fromCents(20000));  // still uncommitted
  // The update can still be rolled back and the balance returns to 200.00, which shows that the
  // calculation did not end the transaction.
  db().rollback();
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000));
}

TEST_P(PendingChargesTest, TheDifferenceIsWhatTheCashBalanceDoesNotCover) {
  // Only prescriptions of 120.00 and medical-tech of 30.00 pending.
  db().exec("delete from BQ_YPYZ00");
  db().exec("delete from BQ_YZFJXM");
  db().exec("delete from YF_YZYPSQ");
  db().exec("delete from BQ_BRJZXM");
  db().exec("update YF_ZYCF00 set CFZJE0 = 120 where CFLSH0 = 1");
  db().exec("update YJ_YW0000 set ZJE000 = 30");
  db().commit();
  // With this parameter at Y the confirmation ticks ckWJZ by itself, and the panel is filled
  // without a click.
  setParam("SF_ZY_SFZDXS", "Y");
  struct Case {
    qint64 cash;
    const char* difference;
  };
  // The pending total is 120.00 + 30.00 = 150.00. Cash of 200.00 covers it and gives 0.00, not a
  // negative figure, while cash of 100.00 leaves 50.00 open.
  for (const Case& c : {Case{20000, "0.00"}, Case{10000, "50.00"}}) {
    db().exec("update ZY_BRZHXX set XJYE00 = :x where BRID00 = :b",
              {{":x", Money::fromCents(c.cash).toVariant()}, {":b", PatientOf(kStayCash)}});
    db().commit();
    auto* f = new TfrmMZSF_MZYJJ0_Reg000;
    f->setDatabase(&db());
    f->SetMode(QStringLiteral("收预交金"));
    f->show();
    f->edMRN000_1->setText("T19001");
    f->BtnConfirmClick();
    EXPECT_TRUE(f->ckWJZ->isChecked());
    EXPECT_EQ(f->edCFJE00->text(), "120.00");
    EXPECT_EQ(f->edYJDJE0->text(), "30.00");
    EXPECT_EQ(f->E_CY->text(), QString::fromUtf8(c.difference));
    EXPECT_TRUE(f->Btdjmx->isEnabled());
    // The form is deleted inside the loop so that its batch is gone before the next case computes
    // a new one.
    delete f;
  }
  EXPECT_EQ(count("select count(*) from BQ_YZYPSQ"), 0);  // the batches went with the form
}

// The TEST_P cases of a fixture run only once it is instantiated. The wheel test below is a plain
// TEST and needs no such line.
HIS_INSTANTIATE_DB_TEST(DeskDialogsTest);
HIS_INSTANTIATE_DB_TEST(PendingChargesTest);

// While the pending-items window is open, a wheel turn over any grid of the
// program steps that grid's current row instead of scrolling it.
TEST(PendingItemsWheel, StepsTheRowOfAnyGridWhileTheWindowLives) {
  // This test has no fixture to prepare the application, and a widget cannot be created without
  // one.
  his::testing::ensureApplication();
  // Forty rows in a grid 150 pixels high leave room to scroll, which the last check depends on.
  QTableWidget other(40, 2);
  other.resize(200, 150);
  other.show();
  other.setCurrentCell(5, 0);
  auto turn = [&other](int delta) {
    const QPoint at(10, 10);
    QWheelEvent wheel(at, other.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The event goes to the viewport, where a scroll area receives its wheel turns, and it is
    // handled before the call returns, so the row can be checked at once.
    QCoreApplication::sendEvent(other.viewport(), &wheel);
  };
  struct Step {
    int delta;
    int row;
  };
  // Creating the window is enough and it is never shown. It lives on the heap so that the test can
  // end its life halfway through.
  auto* items = new TFrmMZSF_DJZMXB;
  // From row 5 the turns lead to 6, 7, back to 6, and to 7 again. The turn of -360 is three
  // notches but still moves one row.
  const Step steps[] = {{-120, 6}, {-120, 7}, {120, 6}, {-360, 7}};  // one row a turn, whatever its size
  for (const Step& s : steps) {
    turn(s.delta);
    EXPECT_EQ(other.currentRow(), s.row) << s.delta;
  }
  delete items;
  // Without the window the wheel scrolls the grid and leaves its row alone.
  const int scrolled = other.verticalScrollBar()->value();
  turn(-120);
  EXPECT_EQ(other.currentRow(), 7);
  EXPECT_GT(other.verticalScrollBar()->value(), scrolled);
}

}  // namespace
}  // namespace his::deposits

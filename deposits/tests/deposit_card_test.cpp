// The bank-card side of the deposit desk, on the terminal stand-in: the panel
// and its rights, a card sale booked on the terminal ledger and posted as a
// deposit, the terminal's refusals, a ledger that fails after the terminal
// took the money, booking an earlier terminal sale later, and the question
// after a refund to the card whether more can go back to it.
#include <QGroupBox>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "deposit_test_support.h"
#include "deposits/deposit_form.h"
#include "deposits/payment_list_form.h"
#include "insurance/devices/bank_pos_terminal.h"

namespace his::deposits {
namespace {

using namespace testing_support;
using insurance::POSRecord;

// The stand-in terminal, keeping every request it was sent with its answer.
class RecordingTerminal : public insurance::BankTerminal {
 public:
  explicit RecordingTerminal(const QString& script) : inner_(script) {}
  int bankcbc(const QByteArray& request, QByteArray* response) override {
    const int r = inner_.bankcbc(request, response);
    POSRecord rec;
    // Only the request part is taken from the buffer; setResponse then supplies the answer half of
    // the record.
    rec.bytes() = request.left(POSRecord::kRequestSize);
    rec.setResponse(*response);
    // Appended whatever the result was, so refused calls count too and the list keeps the order in
    // which the desk made them.
    calls.append(rec);
    return r;
  }
  QList<POSRecord> calls;

 private:
  insurance::StandInBankTerminal inner_;
};

const char* const kPanelRights[] = {"5POS00", "5POS01", "5POS02", "5POS03", "5POS04", "5POS05", "5POS06", "5POS07"};

// The fixture puts a recording terminal, a rights group for the cashier and a canned POS dialog
// around the deposit form. A test chooses the rights with grant(), opens the form, clicks, and
// then compares the terminal's calls, the ledger, the payments and the record files.
class DepositCardTest : public DepositFormDbTest {
 protected:
  void SetUp() override {
    DepositFormDbTest::SetUp();
    if (IsSkipped()) return;
    script = scriptDir.filePath("pos.ini");
    IniFile::writeValue(script, "SCRIPT", "CARD", "6222021234567890123");
    IniFile::writeValue(script, "SCRIPT", "BANK", QStringLiteral("演示银行"));
    // The fixture owns the terminal and the global setter gets only a raw pointer, so the object
    // has to outlive each form that may call it.
    terminal = std::make_unique<RecordingTerminal>(script);
    insurance::SetBankTerminal(terminal.get());
    for (const char* code : kPanelRights)
      db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:c, '5', :c2, :c3, '1')",
                {{":c", QString(code)}, {":c2", QString(code)}, {":c3", QString(code)}});
    // The cashier is put into the group once; after that grant() only has to change the rights of
    // the group.
    db().exec("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, 'POSDESK')");
    db().commit();
    // The switch is on for each test unless the test sets it otherwise before opening the form.
    setParam("ZY_SFQYPOSJK", "Y");
  }
  // The base is torn down first, while the terminal is still installed. The global pointer is then
  // cleared before the member that owns the terminal is destroyed, so nothing is left pointing at
  // a dead object.
  void TearDown() override {
    DepositFormDbTest::TearDown();
    insurance::SetBankTerminal(nullptr);
  }

  // The desk cashier's rights on the panel: exactly these.
  void grant(const QStringList& codes) {
    // The old rows go first, because a right left from an earlier case would enable a button that
    // the next case expects to be off.
    db().exec("delete from XT_ZBQX00 where ZBDM00 = 'POSDESK'");
    for (const QString& code : codes)
      db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('POSDESK', '5', :c)", {{":c", code}});
    db().commit();
  }
  void grantAll() {
    QStringList all;
    for (const char* c : kPanelRights) all << c;
    grant(all);
  }

  void prepare(TfrmMZSF_MZYJJ0_Reg000* f) override {
    // The real dialog would block the test, so the form is given a function instead. It reads
    // dialogAnswer when it is called, not when the form opens, so a test may still change the
    // answer after open().
    f->setPOSDialog([this](const QString& type) -> std::optional<TfrmMZSF_MZYJJ0_Reg000::POSDialogValues> {
      // The type is noted even when the answer is a cancel, which lets a test tell "never asked"
      // from "asked and cancelled".
      dialogTypes << type;
      return dialogAnswer;
    });
  }
  // The transaction record files written so far, by name.
  QStringList recordFiles() const {
    QStringList names;
    QDirIterator it(programDir(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // The marker is looked for in the whole path, so it may stand in a folder name; only the
      // file name is kept.
      if (path.contains(QStringLiteral("Pos交易记录"))) names << QFileInfo(path).fileName();
    }
    return names;
  }
  int ledgerRows(const QString& where = QStringLiteral("1 = 1")) { return count("select count(*) from ZY_POSLSZ where " + where); }

  QTemporaryDir scriptDir;
  QString script;
  std::unique_ptr<RecordingTerminal> terminal;
  QStringList dialogTypes;
  // An empty optional means that the cashier cancelled the dialog.
  std::optional<TfrmMZSF_MZYJJ0_Reg000::POSDialogValues> dialogAnswer =
      TfrmMZSF_MZYJJ0_Reg000::POSDialogValues{insurance::FormatPOSAmount("150"), {}, {}, {}};
};

// Each case sets the switch and the rights, opens the form in one mode and compares the visible
// panel, the eight buttons and the two captions. It ends by pressing F2, which has to follow the
// same rules as the sale button.
TEST_P(DepositCardTest, PanelFollowsTheSwitchTheRightsAndTheMode) {
  struct Case {
    const char* what;
    const char* posSwitch;
    QStringList rights;  // empty: every panel right
    const char* mode;
    bool searched;
    bool panel;
    // sign-in, sale/refund, reprint, void, balance, settlement, book later, ledger
    std::array<bool, 8> enabled;
    const char* saleCaption;
    const char* bookCaption;
  };
  const Case cases[] = {
      {"switch off", "N", {}, "收预交金", true, false, {false, false, false, false, false, false, false, false}, "刷卡消费",
       "POS补交"},
      {"no panel right", "Y", {"5POS01", "5POS02", "5POS04"}, "收预交金", true, false,
       {false, false, false, false, false, false, false, false}, "刷卡消费", "POS补交"},
      {"collecting, nobody found", "Y", {}, "收预交金", false, true, {true, false, false, false, false, true, false, true},
       "刷卡消费", "POS补交"},
      {"collecting", "Y", {}, "收预交金", true, true, {true, true, true, true, true, true, true, true}, "刷卡消费",
       "POS补交"},
      {"collecting without void right", "Y", {"5POS00", "5POS02", "5POS05"}, "收预交金", true, true,
       {false, true, false, false, true, false, true, true}, "刷卡消费", "POS补交"},
      {"refunding: no void for anyone", "Y", {}, "退预交金", true, true, {true, true, true, false, true, true, true, true},
       "刷卡退款", "POS补退"},
      {"refunding without refund right", "Y", {"5POS00", "5POS02"}, "退预交金", true, true,
       {false, false, false, false, false, false, true, true}, "刷卡退款", "POS补退"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setParam("ZY_SFQYPOSJK", c.posSwitch);
    // An empty list stands for all the rights, so the case without a panel has to name some: it
    // holds 5POS01, 5POS02 and 5POS04 but not 5POS00.
    if (c.rights.isEmpty())
      grantAll();
    else
      grant(c.rights);
    // The form is opened only after the switch and the rights are stored, so it starts under the
    // settings of this case.
    auto* f = open(QString::fromUtf8(c.mode));
    if (c.searched) search("T19001");
    EXPECT_EQ(f->Panel_POS->isVisible(), c.panel);
    // The buttons stand in the order of the flags in Case::enabled; a change to one list needs the
    // same change in the other.
    QPushButton* buttons[] = {f->bt_pos_qd, f->bt_pos_xf, f->bt_pos_cdy, f->bt_pos_cx,
                              f->bt_pos_cye, f->bt_pos_js, f->Bt_YHKBJ, f->bt_jycx};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buttons[i]->isEnabled(), c.enabled[size_t(i)]) << buttons[i]->text().toStdString();
    if (c.panel) {
      EXPECT_EQ(f->bt_pos_xf->text(), QString::fromUtf8(c.saleCaption));
      EXPECT_EQ(f->Bt_YHKBJ->text(), QString::fromUtf8(c.bookCaption));
    }
    // F2 is the sale or refund key, only while the switch is on and the button works.
    dialogTypes.clear();
    dialogAnswer.reset();  // cancelled: nothing reaches the terminal
    f->activateWindow();
    // Keyboard shortcuts reach only the active window. Without this wait a missing dialog could
    // mean a missing focus instead of a blocked key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->edYJJE00->setFocus();
    QTest::keyClick(f->edYJJE00, Qt::Key_F2);
    // A visible panel is not enough: in "refunding without refund right" it is shown, but
    // enabled[1] is false, so F2 must ask nothing.
    EXPECT_EQ(dialogTypes.size(), c.panel && c.enabled[1] ? 1 : 0);
    EXPECT_TRUE(terminal->calls.isEmpty());
    // The form was never completed and stays open, so it is removed before the next case opens its
    // own.
    delete f;
  }
}

// One click has to carry the whole sale: dialog, terminal, ledger row, deposit, receipt and
// closing of the form. The second half then tries to use the same terminal sale for another
// deposit by typing its reference.
TEST_P(DepositCardTest, CardSaleIsBookedOnTheLedgerThenPostedOnce) {
  grantAll();
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  f->bt_pos_xf->click();
  ASSERT_EQ(dialogTypes, QStringList{"00"});
  ASSERT_EQ(terminal->calls.size(), 1);
  const POSRecord sale = terminal->calls[0];
  EXPECT_EQ(sale.field("JYLX00"), "00");
  // The amount travels in cents, filled with zeros to twelve digits: 150 yuan is 15000 cents,
  // hence 000000015000.
  EXPECT_EQ(sale.field("SKJE00"), "000000015000");
  EXPECT_EQ(sale.field("CZY000"), "1001");
  EXPECT_EQ(sale.responseCode(), "00");
  // The terminal's reference ties the sale together: it is printed as the cheque number and is
  // what the repeat check below finds again.
  const QString reference = sale.field("XTCKH0");
  ASSERT_FALSE(reference.isEmpty());

  EXPECT_TRUE(messages.sawText(QStringLiteral("pos消费交易成功,请继续做院内交款操作！"))) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(closed());
  // One payment by card, its ledger row booked against it, the transfer side up.
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where ZFFSMC = '银行卡' and JFJE00 = 150"), 1);
  EXPECT_EQ(ledgerRows(), 1);
  // State '1' together with the payment's own document number marks the ledger row as used; an
  // unused one has '0' and document 0.
  EXPECT_EQ(db().scalar("select ZT0000 from ZY_POSLSZ").toString().trimmed(), "1");
  EXPECT_EQ(db().scalar("select DJH000 from ZY_POSLSZ").toLongLong(), db().scalar("select DJH000 from ZY_BRJFB0").toLongLong());
  // The card money goes to the transfer side: 100.00 from the seed plus 150.00 gives 250.00, while
  // the cash side keeps its 200.00.
  EXPECT_EQ(transferOf(kStayCash), Money::fromCents(25000));
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000));
  ASSERT_EQ(printed.size(), 1);
  EXPECT_EQ(printed[0].method, QStringLiteral("银行卡"));
  EXPECT_EQ(printed[0].chequeNo, reference);
  EXPECT_EQ(printed[0].bank, QStringLiteral("演示银行"));
  const QStringList files = recordFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].contains(QStringLiteral("(张一_消费)"))) << files[0].toStdString();

  // The same reference typed again is refused before anything is written.
  messages.clear();
  // This time the reference is typed by hand and the terminal is not involved, so the refusal has
  // to come from the save itself.
  auto* again = open(QStringLiteral("收预交金"));
  search("T19001");
  again->edBRZFFS->setCurrentText(QStringLiteral("银行卡"));
  again->edZPHM00->setText(reference);
  again->edYJJE00->setText("150");
  again->btnOKClick();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该银行交易流水号[") + reference + QStringLiteral("]已交款,无法操作！")});
  // Still the one payment of the first sale.
  EXPECT_EQ(payments(), 1);
  EXPECT_FALSE(closed());

  // A reference the ledger does not know asks first; No writes nothing.
  messages.clear();
  // The answer has to be queued before the click, because the question is asked inside it.
  messages.yesNoAnswers = {false};
  again->edZPHM00->setText("999999999999");
  again->btnOKClick();
  // The list was cleared above, so a size of one means the question was the only thing shown.
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].what, "ask");
  EXPECT_EQ(payments(), 1);
}

// First a declined sale, then the four actions that move no patient money. None of them may create
// a payment, and they differ in what else they leave behind.
TEST_P(DepositCardTest, WhatTheTerminalRefusesOrOnlyReportsWritesNoPayment) {
  grantAll();
  IniFile::writeValue(script, "SCRIPT", "NEXT", "decline");
  IniFile::writeValue(script, "SCRIPT", "CODE", "51");
  IniFile::writeValue(script, "SCRIPT", "CWSM00", QStringLiteral("余额不足"));
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  // An amount is typed first so that its clearing after the refusal can be seen.
  f->edYJJE00->setText("150");
  f->bt_pos_xf->click();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("POS刷卡错误原因:余额不足")});
  EXPECT_EQ(messages.shown[0].caption, QStringLiteral("pos刷卡交易失败"));
  EXPECT_TRUE(f->edYJJE00->text().isEmpty());
  EXPECT_EQ(f->focusRequest(), f->edYJJE00);
  EXPECT_EQ(ledgerRows(), 0);
  EXPECT_EQ(payments(), 0);
  EXPECT_EQ(recordFiles().size(), 1);  // the refused sale is on record too

  // Sign-in, balance and reprint leave neither a record file nor a ledger
  // row; the terminal's settlement is kept on the ledger, unbooked.
  messages.clear();
  f->bt_pos_qd->click();
  f->bt_pos_cye->click();
  f->bt_pos_cdy->click();
  // Only the sale and the reprint ask through the dialog; sign-in, balance and settlement go
  // straight to the terminal.
  EXPECT_EQ(dialogTypes, (QStringList{"00", "04"}));
  EXPECT_EQ(ledgerRows(), 0);
  f->bt_pos_js->click();
  // The declined sale is the first of the five calls; the other four are the clicks above, in
  // their order.
  ASSERT_EQ(terminal->calls.size(), 5);
  QStringList types;
  for (const POSRecord& r : terminal->calls) types << r.field("JYLX00");
  EXPECT_EQ(types, (QStringList{"00", "05", "03", "04", "06"}));
  EXPECT_EQ(ledgerRows("JYLX00 = '06' and ZT0000 = '0'"), 1);
  EXPECT_EQ(recordFiles().size(), 1);
  EXPECT_EQ(payments(), 0);
  // The refusal's message was cleared before these clicks, so none of the four may show one of its
  // own.
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_FALSE(closed());
}

// The terminal has taken the money when the ledger insert fails, so the desk must send it back
// with a void. The failure is forced by a trigger on the ledger table, which leaves the rest of
// the database working.
TEST_P(DepositCardTest, ASaleTheLedgerCannotBookIsVoidedOnTheTerminal) {
  grantAll();
  // SQLite can raise the error inside the trigger body; PostgreSQL needs a trigger function that
  // raises it.
  if (engine() == Engine::SQLite) {
    db().exec("create trigger ZY_POSLSZ_DOWN before insert on ZY_POSLSZ begin select raise(abort, 'ledger down'); end");
  } else {
    db().exec("create function ledger_down() returns trigger language plpgsql as $f$ begin raise exception 'ledger down'; end $f$");
    db().exec("create trigger ZY_POSLSZ_DOWN before insert on ZY_POSLSZ for each row execute function ledger_down()");
  }
  // Committed on its own, so that a rollback after the failed insert does not take the trigger
  // away with it.
  db().commit();
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  f->bt_pos_xf->click();
  // Exactly one sale and one void; the two references below point into this list and stay valid
  // because no further call is made.
  ASSERT_EQ(terminal->calls.size(), 2);
  const POSRecord& sale = terminal->calls[0];
  const POSRecord& voided = terminal->calls[1];
  EXPECT_EQ(sale.responseCode(), "00");
  // The void names the sale: its amount, MIS serial and terminal serial.
  EXPECT_EQ(voided.field("JYLX00"), "01");
  EXPECT_EQ(voided.field("SKJE00"), sale.field("JYJE00"));
  EXPECT_EQ(voided.field("SKLSH0"), sale.field("MISLSH"));
  EXPECT_EQ(voided.field("SKZDH0"), sale.field("ZDLSH0"));
  EXPECT_EQ(voided.responseCode(), "00");
  // The cashier is first told to present the card again and then gets the result of the void, in
  // this order.
  EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Pos交易失败,点击[确认]按钮后请刷卡撤销该笔交易！"),
                                          QStringLiteral("pos消费撤销交易成功！")}));
  // PostgreSQL refuses queries in a transaction that has failed, so an open one is ended before
  // the tables are read.
  if (db().inTransaction()) db().rollback();
  EXPECT_EQ(payments(), 0);
  EXPECT_EQ(ledgerRows(), 0);
  // Still the 100.00 of the seed: neither the sale nor its void touched the account.
  EXPECT_EQ(transferOf(kStayCash), Money::fromCents(10000));
  const QStringList files = recordFiles();
  // One file for the sale and one for the void; the failed ledger insert does not remove the
  // first.
  EXPECT_EQ(files.size(), 2);
  EXPECT_EQ(files.filter(QStringLiteral("_撤销)")).size(), 1) << files.join('|').toStdString();
  EXPECT_FALSE(closed());
}

// Covers the repair of a sale whose money was taken but never became a deposit: the cashier picks
// it from a list, the form is filled from the ledger row, and the normal save books it.
TEST_P(DepositCardTest, AnUnbookedTerminalSaleIsBookedLater) {
  grantAll();
  // A sale the terminal took and the ledger kept, whose posting never came.
  db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, ZYID00, ZYH000, JYLX00, SKJE00, TKJE00, JYJE00, ZT0000, DJH000, "
            "FKHMC0, XTCKH0, CZRQ00, CZSJ00) values (1, :b, :z, 'T19001', '00', 180, 0, 180, '0', 0, '演示银行', "
            "'REF000000001', '20261201', '10:00:00')",
            {{":b", PatientOf(kStayCash)}, {":z", kStayCash}});
  // The second row is already booked, with state '1' and a document number, and must not be
  // offered again.
  db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, ZYID00, ZYH000, JYLX00, SKJE00, TKJE00, JYJE00, ZT0000, DJH000, "
            "FKHMC0, XTCKH0, CZRQ00, CZSJ00) values (2, :b, :z, 'T19001', '00', 90, 0, 90, '1', 5, '演示银行', "
            "'REF000000002', '20261201', '09:00:00')",
            {{":b", PatientOf(kStayCash)}, {":z", kStayCash}});
  db().commit();
  auto* f = open(QStringLiteral("收预交金"));
  search("T19001");
  int listed = -1;
  // The click below blocks while the list is open as a modal dialog. The timer is therefore queued
  // first and fires inside the dialog's own event loop, where it picks the first row and confirms.
  QTimer::singleShot(0, [&listed] {
    // If another window is active the count stays -1, and the check after the click fails.
    auto* list = qobject_cast<TfrmMZSF_SFYYJS_SHOW00*>(QApplication::activeModalWidget());
    if (!list) return;
    listed = list->DBGridEh2->rowCount();
    list->DBGridEh2->setCurrentCell(0, 0);
    list->btnOK->click();
  });
  f->Bt_YHKBJ->click();
  EXPECT_EQ(listed, 1);  // only the unbooked sale
  // The ledger holds 180 and the box shows it with two decimals; method, bank and reference come
  // from the same row.
  EXPECT_EQ(f->edYJJE00->text(), "180.00");
  EXPECT_EQ(f->edBRZFFS->currentText(), QStringLiteral("银行卡"));
  EXPECT_EQ(f->edKHYH00->currentText(), QStringLiteral("演示银行"));
  EXPECT_EQ(f->edZPHM00->text(), "REF000000001");
  EXPECT_EQ(f->lblZPHM00->text(), QStringLiteral("交易号"));
  f->btnOKClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(closed());
  EXPECT_EQ(db().scalar("select ZT0000 from ZY_POSLSZ where XTGZH0 = 1").toString().trimmed(), "1");
  // The row started with document 0, so equality here means that the save wrote the new payment's
  // number back.
  EXPECT_EQ(db().scalar("select DJH000 from ZY_POSLSZ where XTGZH0 = 1").toLongLong(),
            db().scalar("select DJH000 from ZY_BRJFB0 where JFJE00 = 180").toLongLong());
  // The card was charged earlier, so booking must not reach the terminal again.
  EXPECT_TRUE(terminal->calls.isEmpty());
}

TEST_P(DepositCardTest, AfterARefundToTheCardTheDeskOffersWhatTheCardCanStillTake) {
  // With the switch off the card refund is posted from the typed reference alone.
  setParam("ZY_SFQYPOSJK", "N");
  setParam("ZY_YJJFXJZFZDXE", "0");
  struct Case {
    const char* what;
    int cardCents;  // booked card sales of the stay; 0: none
    int cashCents;  // the cash balance after the refund
    bool yes;
    const char* offered;  // empty: no question, the form closes
  };
  const Case cases[] = {
      {"card total below the cash", 15000, 20000, true, "150.00"},
      {"capped at the cash balance", 15000, 8000, false, "80.00"},
      {"no card sales", 0, 20000, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // The ledger is emptied for each case, as rows of an earlier one would raise the card total.
    db().exec("delete from ZY_POSLSZ");
    if (c.cardCents)
      db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, ZYID00, JYLX00, SKJE00, TKJE00, JYJE00, ZT0000, DJH000, XTCKH0) "
                "values (1, :b, :z, '00', :je, 0, :je, '1', 7, 'REF1')",
                {{":b", PatientOf(kStayCash)}, {":z", kStayCash}, {":je", Money::fromCents(c.cardCents).toVariant()}});
    // The total is kept equal to cash plus transfer: with 80.00 cash and 100.00 transfer it is
    // 180.00.
    db().exec("update ZY_BRZHXX set XJYE00 = :x, ZZYE00 = 100, ZYE000 = :t where BRID00 = :b",
              {{":x", Money::fromCents(c.cashCents).toVariant()}, {":t", Money::fromCents(c.cashCents + 10000).toVariant()},
               {":b", PatientOf(kStayCash)}});
    db().commit();
    messages.yesNoAnswers = {c.yes};
    // Payments pile up over the cases, so the check below compares with the count just before this
    // refund.
    const int before = payments();
    // The method and the stay number are passed in at opening, so the patient is found without a
    // search and the method is locked to the card.
    auto* f = open(QStringLiteral("退预交金"), QStringLiteral("POS退款"), QStringLiteral("T19001"));
    ASSERT_EQ(f->patientId(), PatientOf(kStayCash));
    EXPECT_EQ(f->edBRZFFS->currentText(), QStringLiteral("银行卡"));
    EXPECT_FALSE(f->edBRZFFS->isEnabled());
    EXPECT_FALSE(f->BtnConfirm->isEnabled());
    const QString serial = f->edYJJPJH->text();
    f->edZPHM00->setText("REF1");
    f->edYJJE00->setText("30");
    f->btnOKClick();
    EXPECT_EQ(payments(), before + 1);
    // The refund counts as saved before the question is answered; the answer decides only what
    // happens to the form.
    EXPECT_EQ(f->savedCount(), 1);
    const QString offered = QString::fromUtf8(c.offered);
    if (offered.isEmpty()) {
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
      EXPECT_TRUE(closed());
      continue;
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("该病人还有余额[") + offered + QStringLiteral("]可做银行卡退款，[是][否]继续做银行卡退款"));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("POS退款提示"));
    // No ends the work at the desk; the refund already made stays.
    if (!c.yes) {
      EXPECT_TRUE(closed());
      continue;
    }
    // Yes: the desk stays on the stay with the amount offered and a new receipt.
    EXPECT_FALSE(closed());
    EXPECT_EQ(f->edYJJE00->text(), offered);
    EXPECT_EQ(f->edBRZFFS->currentText(), QStringLiteral("银行卡"));
    // The old reference belongs to the refund just saved, so the next one starts with an empty
    // box.
    EXPECT_TRUE(f->edZPHM00->text().isEmpty());
    EXPECT_NE(f->edYJJPJH->text(), serial);
    // The next serial comes from stock 4, which the refund receipts use.
    EXPECT_EQ(f->edYJJPJH->text(), stockAt(4));
    EXPECT_TRUE(f->btnOK->isEnabled());
    // Only this path leaves the form open, so it is deleted here.
    delete f;
  }
}

HIS_INSTANTIATE_DB_TEST(DepositCardTest);

}  // namespace
}  // namespace his::deposits

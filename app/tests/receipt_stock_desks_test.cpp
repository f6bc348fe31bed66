// The receipt stock's desks on the demo as shipped, through the main window:
// the keeper issues a deposit book to the demo cashier (who confirms it with
// her password), stops her old book and starts the new one; the cashier
// takes a deposit on its first serial; the keeper sees the paper in the
// book's usage list, stops the book and voids it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "app/tests/cashier_desks.h"
#include "cashier/receipt_issue_form.h"
#include "cashier/receipt_swap_form.h"
#include "cashier/receipt_writeoff_form.h"
#include "printing/receipt_usage_form.h"
#include "printing/receipt_void_form.h"
#include "printing/rp_preview_form.h"
#include "core/widgets/lookup_edit.h"

namespace his::acceptance {
namespace {

// Plays the keeper, the cashier and the finance office at the receipt desks and dialogs, then
// checks the result in the database. Each scenario is a coroutine handed to runProgram, which runs
// one whole session from login to exit; its steps press keys, answer boxes and wait for a state
// before going on. The database carries the outcome from one session to the next, and variables
// captured by reference carry ids out to the checks. Desk helpers build on each other: the ranges
// must be listed before a row can be found, selected or toggled.
class ReceiptStockDesks : public CashierDesks {
 protected:
  void setParam(const char* name, const char* value) {
    // Deleting first makes the insert a replacement, whether or not the demo already has the
    // parameter. The delete goes by name alone, so rows of that name under another SYXT00 or
    // YYID00 are dropped too.
    execute("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    execute("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
            {{":n", name}, {":v", value}});
  }
  // The keeper's desk from its menu item, every range issued since November listed.
  static Step<cashier::TfrmZYSF_PJGL00*> keepersDesk(Cashier& c) {
    HIS_STEP(openDesk(c, "Action_XT_PJGL00", "frmZYSF_PJGL00"));
    auto* desk = static_cast<cashier::TfrmZYSF_PJGL00*>(CashierDesks::desk("frmZYSF_PJGL00"));
    // Both filters must be in place before Alt+U, since that key lists the ranges by them.
    desk->edFromDate->setDate(QDate(2026, 11, 1));
    desk->edPJZT00->setCurrentText(cashier::kRangesAll);
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    // An open box also ends the wait, so an unexpected message does not leave it waiting for rows.
    // The desk is then returned with its list possibly empty, and rowOf stops the scenario.
    HIS_STEP(c.until("the ranges", [desk] { return !desk->Ranges().isEmpty() || Cashier::activeModal(); }));
    co_return desk;
  }
  // Searches the desk's range records by PJLYID, not the visible grid. The tests use the result
  // both for SelectRow and as a row of DBGrid1, so records and grid rows must keep the same order.
  static int rowOf(cashier::TfrmZYSF_PJGL00* desk, qlonglong id) {
    for (int r = 0; r < desk->Ranges().size(); ++r)
      if (desk->Ranges()[r].value("PJLYID").toLongLong() == id) return r;
    // Stops the scenario here so that no caller ever passes an invalid row to the grid.
    throw ScenarioStopped{"range " + QString::number(id) + " not listed"};
  }
  // The range's row chosen and 启用/停用 pressed and confirmed.
  static Step<> toggle(Cashier& c, cashier::TfrmZYSF_PJGL00* desk, qlonglong id) {
    // The row is looked up at each call, because an index taken before an earlier change need not
    // still point at the same range.
    desk->SelectRow(rowOf(desk, id));
    // One button serves both directions: it starts a range that is not in use and stops one that
    // is. Callers must therefore know the range's state beforehand.
    HIS_STEP(c.click(desk->BtnOperate));
    HIS_STEP(c.answer("是"));
    // This must also return when a further box has opened: the refused start below leaves its
    // message for the caller to answer.
    HIS_STEP(c.settle());
  }
};

TEST_P(ReceiptStockDesks, TheKeeperIssuesABookTheCashierDrawsFromItAndTheKeeperVoidsIt) {
  // Written before the program starts, as the first session expects the confirmation dialog once
  // the range is entered.
  setParam("ZY_PJLYXYLYQR", "Y");
  // Filled in by the first session, then used by the third and by the checks between and after
  // them.
  qlonglong book = 0;
  const int keeper = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    auto desk_step = keepersDesk(c);
    auto* desk = co_await desk_step;
    // Every state as it is drawn: the waiting deposit book blue, the voided invoice book red.
    EXPECT_EQ(desk->DBGrid1->item(rowOf(desk, 8801), 1)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(desk->DBGrid1->item(rowOf(desk, 8803), 1)->foreground().color(), QColor(Qt::red));

    HIS_STEP(c.click(desk->BtnAdd));
    auto edit_step = c.modal<cashier::TfrmZYSF_PJGL00_Edit00>("the range dialog");
    auto* edit = co_await edit_step;
    edit->edPJLXMC->setCurrentText("预交金收据");
    HIS_STEP(fill(c, "edPJQSH0", "0007001"));
    HIS_STEP(fill(c, "edPJZZH0", "0007100"));
    // Nobody typed this field: the book's current serial follows its first one, 0007001.
    EXPECT_EQ(edit->edPJDQH0->text(), "0007001");
    // The recipient is put straight into the two fields, the name as the view gives it and the
    // staff number 1001, without going through the lookup.
    edit->edSFY000->setText(value("select ZWXM00 from VW_ZY_SFY000 where YGBH00 = 1001").toString());
    edit->edZWXM00->setText("1001");
    HIS_STEP(c.click(edit->BtnOK));
    // The cashier confirms the book with her password; a wrong one first.
    auto confirm_step = c.modal<cashier::TfrmZYSF_CZYQR0>("the cashier's confirmation");
    auto* confirm = co_await confirm_step;
    // Goes to whatever has the focus, so it relies on the confirmation opening with the password
    // field focused.
    HIS_STEP(c.type("wrong"));
    HIS_STEP(c.click(confirm->BtnOK));
    auto wrong_step = c.answer("确定");
    const BoxSeen wrong = co_await wrong_step;
    EXPECT_EQ(wrong.text, "您所输入的口令不对,请重新输入!");
    // The wrong password leaves the confirmation open, so the same dialog is filled and confirmed
    // again.
    HIS_STEP(fill(c, "edPassword", "Zysf@1001"));
    HIS_STEP(c.click(confirm->BtnOK));
    // No modal at all means that both the confirmation and the range dialog beneath it are gone;
    // only then is the new book looked up.
    HIS_STEP(c.until("the dialog closed", [] { return Cashier::activeModal() == nullptr; }));
    book = value("select PJLYID from BM_PJLYQK where PJLXBM = 8 and PJQSH0 = '0007001'").toLongLong();
    EXPECT_GT(book, 0);
    // She holds a deposit book in use already: the new one waits.
    EXPECT_EQ(value("select SYBZ00 from BM_PJLYQK where PJLYID = :id", {{":id", book}}).toString(), "N");
    // This start has to fail: range 4 is still in use. Only after 4 is stopped below does the same
    // toggle succeed, so the order of the three toggles matters.
    HIS_STEP(toggle(c, desk, book));
    auto refused_step = c.answer("确定");
    const BoxSeen refused = co_await refused_step;
    EXPECT_TRUE(refused.text.startsWith("数据重复")) << refused.text.toStdString();
    HIS_STEP(toggle(c, desk, 4));
    HIS_STEP(toggle(c, desk, book));
    EXPECT_EQ(value("select SYBZ00 from BM_PJLYQK where PJLYID = 4").toString(), "N");
    EXPECT_EQ(value("select SYBZ00 from BM_PJLYQK where PJLYID = :id", {{":id", book}}).toString(), "Y");
    HIS_STEP(exitProgram(c));
  });
  // Fatal, because the later sessions need the book issued and started here.
  ASSERT_EQ(keeper, 0);

  const int cashier = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(depositAtF4(c, "0000000101", "陈明", "100"));
    // The wait ends on the database, when a paper of kind 8 with serial 0007001 exists, which
    // shows that the deposit drew on the new book and not on range 4.
    auto paid_step = boxesUntil(c, "the deposit to be taken", [&] {
      return value("select count(*) from ZY_PJSYQK where PLBH00 = 8 and PJXH00 = '0007001'").toInt() > 0;
    }, "100");
    co_await paid_step;
    HIS_STEP(exitProgram(c));
  });
  ASSERT_EQ(cashier, 0);
  // One paper used moves the current serial on by one, 0007001 to 0007002, with the leading zeros
  // kept.
  EXPECT_EQ(value("select PJDQH0 from BM_PJLYQK where PJLYID = :id", {{":id", book}}).toString().trimmed(), "0007002");

  const int again = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    auto desk_step = keepersDesk(c);
    auto* desk = co_await desk_step;
    desk->SelectRow(rowOf(desk, book));
    HIS_STEP(c.key(Qt::Key_I, Qt::AltModifier));
    HIS_STEP(c.settle());
    EXPECT_EQ(desk->Usage().rowCount(), 1);
    // EXPECT_EQ does not leave the scenario, so this throw keeps the next line from reading a row
    // that is not there.
    if (desk->Usage().rowCount() != 1) throw ScenarioStopped{"the usage list"};
    EXPECT_EQ(desk->DBGrid2->model()->index(0, 1).data().toString(), "0007001");
    // The book is in use at this point, so the toggle stops it; it is voided only after that.
    HIS_STEP(toggle(c, desk, book));
    desk->SelectRow(rowOf(desk, book));
    HIS_STEP(c.click(desk->BtnVoid));
    HIS_STEP(c.answer("是"));
    HIS_STEP(c.settle());
    // A voided book can be neither started nor stopped again.
    EXPECT_FALSE(desk->BtnOperate->isEnabled());
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(again, 0);
  EXPECT_FALSE(value("select PJTZRQ from BM_PJLYQK where PJLYID = :id", {{":id", book}}).toString().trimmed().isEmpty());
  EXPECT_EQ(value("select SYBZ00 from BM_PJLYQK where PJLYID = :id", {{":id", book}}).toString(), "N");
}

// The cashier voids the invoice paper in her printer (the current serial
// ticked), then a later serial of the same book; the next invoice drawn
// passes over it.
TEST_P(ReceiptStockDesks, TheCashierVoidsHerCurrentInvoiceSerialAndALaterOne) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    // The first pass voids the current serial and the second a later one. The second also shows
    // the effect of the first: the dialog now offers 00000002.
    for (const bool current : {true, false}) {
      HIS_STEP(c.pick(frmMain->action("Action_GL_ZYPJDQHZF")));
      auto dialog_step = c.modal<printing::TfrmZYSF_PJZF00_REG000>("the void dialog");
      auto* dialog = co_await dialog_step;
      dialog->edHHPJLX->setCurrentText("住院发票");
      EXPECT_EQ(dialog->edPJXH00_1->text(), current ? "00000001" : "00000002");
      EXPECT_FALSE(dialog->CB_SFZFCZPJ->isVisible());
      if (current) {
        HIS_STEP(c.click(dialog->CBZFDQPJ));
        EXPECT_TRUE(dialog->edPJXH00_1->isReadOnly());
      } else {
        HIS_STEP(fill(c, "edPJXH00_1", "5"));
      }
      HIS_STEP(c.click(dialog->BtnConfirm));
      auto asked_step = c.answer("是");
      const BoxSeen asked = co_await asked_step;
      // The question repeats the serial as typed, a plain 5; the check at the end finds it stored
      // padded as 00000005.
      EXPECT_EQ(asked.text, current ? "确定要将住院发票当前序号: 00000001 进行作废吗?" : "确定要将住院发票当前序号: 5 进行作废吗?");
      // Declining to void another paper closes the dialog, so each pass opens it anew from the
      // menu.
      auto done_step = c.answer("否");
      const BoxSeen done = co_await done_step;
      EXPECT_EQ(done.text, "恭喜，您已成功作废票据序号！是否同时作废其他票据？");
      HIS_STEP(c.until("the dialog closed", [] { return Cashier::activeModal() == nullptr; }));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select PJZT00 from ZY_PJSYQK where PLBH00 = 3 and PJXH00 = '00000001'").toString(), "1");
  // Still 00000002 after both passes: voiding serial 5 ahead of time does not move the current
  // serial. That one is looked for in SF_ZFFPXH, while the voided current serial is in ZY_PJSYQK.
  EXPECT_EQ(value("select PJDQH0 from BM_PJLYQK where PJLYID = 1").toString().trimmed(), "00000002");
  EXPECT_EQ(value("select count(*) from SF_ZFFPXH where PLBH00 = 3 and PJSYR0 = 1001 and PJXH00 = '00000005'").toInt(), 1);
}

// Two deposits at F4 print on the cashier's first two receipts; fed in the
// wrong order, she swaps their serials back (the kind asked first).
TEST_P(ReceiptStockDesks, TheCashierSwapsTwoMisfedReceipts) {
  // PJH000 identifies the paper's record and PJXH00 is the serial on it. The swap exchanges the
  // serials and leaves the ids, so the ids are read before it and used to find both records
  // afterwards.
  const QString paperOf = "select PJH000 from ZY_PJSYQK where PLBH00 = 8 and PJXH00 = :x";
  qlonglong first = 0, second = 0;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    for (const char* amount : {"100", "200"}) {
      // Counted anew for each deposit, so the second wait cannot be satisfied by the first
      // deposit's receipt.
      const int before = value("select count(*) from ZY_PJSYQK where PLBH00 = 8 and SFDY00 = 'Y'").toInt();
      HIS_STEP(depositAtF4(c, "0000000101", "陈明", amount));
      auto paid_step = boxesUntil(c, "the deposit to be taken", [&] {
        return value("select count(*) from ZY_PJSYQK where PLBH00 = 8 and SFDY00 = 'Y'").toInt() > before;
      }, amount);
      co_await paid_step;
    }
    first = value(paperOf, {{":x", "0000001"}}).toLongLong();
    second = value(paperOf, {{":x", "0000002"}}).toLongLong();
    HIS_STEP(c.pick(frmMain->action("Action_XT_PJXHHH")));
    auto dialog_step = c.modal<cashier::TfrmZYSF_PJXHZH_REG000>("the swap dialog");
    auto* dialog = co_await dialog_step;
    EXPECT_TRUE(dialog->lbNotice->text().startsWith("注意:互换的票据序号应属于同一个操作员( "));
    HIS_STEP(fill(c, "edPJXH00_1", "0000001"));
    HIS_STEP(fill(c, "edPJXH00_2", "0000002"));
    // Confirmed with no kind chosen to bring up the prompt; the dialog stays open and keeps both
    // serials, so only the kind is added before the second try.
    HIS_STEP(c.click(dialog->BtnConfirm));
    auto kind_step = c.answer("确定");
    const BoxSeen kind = co_await kind_step;
    EXPECT_EQ(kind.text, "请输入要互换的票据类型!");
    dialog->edHHPJLX->setCurrentText("预交金收据");
    HIS_STEP(c.click(dialog->BtnConfirm));
    auto asked_step = c.answer("是");
    const BoxSeen asked = co_await asked_step;
    EXPECT_EQ(asked.text, "确定要将票据序号: 0000001 与 0000002 进行互换吗?");
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "恭喜，您已成功互换了票据序号！");
    HIS_STEP(c.until("the dialog closed", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  // Zero would mean that no paper was found under that serial, and the comparisons below would say
  // nothing about the swap.
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(value("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", first}}).toString(), "0000002");
  EXPECT_EQ(value("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", second}}).toString(), "0000001");
}

// The finance office writes off the cashier's first deposit book: 1-5000,
// 5000 papers counted from the numbers, the figures typed; the list shows it
// beside the demo's earlier write-off.
TEST_P(ReceiptStockDesks, TheFinanceOfficeWritesOffABook) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_ZY_PJHXGL", "FrmZYSF_PJHXGL"));
    auto* desk = static_cast<cashier::TFrmZYSF_PJHXGL*>(CashierDesks::desk("FrmZYSF_PJHXGL"));
    desk->edFromDate->setDate(QDate(2026, 11, 1));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("the demo's write-off", [desk] { return desk->Rows().size() == 1 || Cashier::activeModal(); }));
    HIS_STEP(c.click(desk->BtnAdd));
    auto entry_step = c.modal<cashier::TFrmZYSF_PJHX00>("the write-off entry");
    auto* entry = co_await entry_step;
    entry->edPJLXMC->setCurrentText("预交金收据");
    entry->edSFY000->setText(value("select XM0000 from BM_YGBM00 where YGBH00 = 1001").toString());
    // Stands in for a pick from the lookup list: the name comes first and the staff number sits at
    // positions 1 and 4. The number reappears as PJSYR0 in the final check.
    entry->edSFY000->ResultFields = QStringList{entry->edSFY000->text(), "1001", "", "", "1001"};
    HIS_STEP(fill(c, "edPJQSH0", "0000001"));
    HIS_STEP(fill(c, "edPJZZH0", "0005000"));
    // Leaving the last-serial field brings up the number of papers, both ends included: 5000 - 1 +
    // 1 = 5000.
    HIS_STEP(c.key(Qt::Key_Tab));
    EXPECT_EQ(entry->edPJZS00->text(), "5000");
    // The typed figures agree with each other: 4998 valid and 2 voided papers make 5000, and
    // 249900.50 plus 100 makes 250000.50.
    HIS_STEP(fill(c, "edZJE000", "250000.50"));
    HIS_STEP(fill(c, "edYXPJZS", "4998"));
    HIS_STEP(fill(c, "edYXPJJE", "249900.50"));
    HIS_STEP(fill(c, "edZFPJZS", "2"));
    HIS_STEP(fill(c, "edZFPJJE", "100"));
    HIS_STEP(c.click(entry->BtnConfirm));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "核销成功!");
    HIS_STEP(c.until("the list again", [desk] { return desk->Rows().size() == 2 || Cashier::activeModal(); }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select PJZS00 || '/' || YXPJZS || '/' || ZFPJZS || '/' || PJSYR0 from BM_PJHXMX where PJLXBM = 8")
                .toString(),
            "5000/4998/2/1001");
}

// The monthly return of the demo's invoice book 00000001-00001000: the used
// and voided papers counted as a hand-written count finds them, the return
// previewed on its paper and printed to the demo's printer.
TEST_P(ReceiptStockDesks, TheUsageReturnCountsABookAndPrints) {
  // Serials are compared as text, so the length test is needed: a six-character 000005 would
  // otherwise sort between 00000001 and 00001000 and be counted. The leading space separates the
  // condition from the "and" it is appended to.
  const QString range = " PLBH00 = 3 and trim(PJXH00) >= '00000001' and trim(PJXH00) <= '00001000' and "
                        "length(trim(PJXH00)) = 8";
  const QString used = value("select count(*) from ZY_PJSYQK where PJZT00 = '0' and" + range).toString();
  const QString voided = value("select count(*) from ZY_PJSYQK where PJZT00 = '1' and" + range).toString();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(openDesk(c, "Action_CX_PJSYHXQK", "frmZYSF_ZYPJSYHXQK"));
    auto* desk = static_cast<printing::TfrmZYSF_ZYPJSYHXQK*>(CashierDesks::desk("frmZYSF_ZYPJSYHXQK"));
    EXPECT_EQ(desk->ECbBox->currentText(), "住院发票");
    EXPECT_DOUBLE_EQ(desk->Paper().height, 106.1);
    HIS_STEP(fill(c, "edYear", "2026"));
    HIS_STEP(fill(c, "edYue", "12"));
    HIS_STEP(fill(c, "Edit3", "1"));
    HIS_STEP(fill(c, "Edit4", "1"));
    HIS_STEP(fill(c, "edQSPJH", "00000001"));
    HIS_STEP(fill(c, "edZZPJH", "00001000"));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    // The print button becoming enabled is the sign that the count is complete and its figures can
    // be read.
    HIS_STEP(c.until("the count", [desk] { return desk->BtnPrint->isEnabled() || Cashier::activeModal(); }));
    EXPECT_EQ(desk->edPJSYS->text(), used);
    EXPECT_EQ(desk->edPJZFS->text(), voided);
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    printing::TFormRpPreview* preview = nullptr;
    // The preview is sought among the visible top-level windows. A modal box ends the wait as
    // well, leaving the pointer null, hence the check that follows.
    HIS_STEP(c.until("the return's preview", [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) preview = p;
      return preview != nullptr || Cashier::activeModal();
    }));
    if (!preview) throw ScenarioStopped{"no preview of the return"};
    QStringList texts;
    for (const auto& page : preview->Pages().pages) texts << page.texts();
    EXPECT_TRUE(texts.join("|").contains("住院发票使用核销情况")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.join("|").contains("2026年12月")) << texts.join("|").toStdString();
    HIS_STEP(c.click(preview->btnPrint));
    // Compared with the count taken before the preview was opened, so earlier print jobs do not
    // matter.
    auto printed_step = boxesUntil(c, "the return to be printed", [&] { return printed() > before; });
    co_await printed_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// GoogleTest runs TEST_P cases only for a suite that has been instantiated, so the tests above
// depend on this line.
HIS_INSTANTIATE_DB_TEST(ReceiptStockDesks);

}  // namespace
}  // namespace his::acceptance

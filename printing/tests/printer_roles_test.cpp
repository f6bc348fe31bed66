// Printer roles and invoice paper on both engines: the operator's printer
// rows, the switch-and-restore frame of a print, and the paper dialog.
#include <QEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/invoice_layouts.h"
#include "printing/invoice_paper_form.h"
#include "printing/printer_roles_form.h"
#include "printing/printer_roles_service.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

namespace his::printing {
namespace {

// Session, parameters and the current printer are process-wide, so the fixture saves them before a
// test and puts them back afterwards. Each test then starts as operator 7 with no printer rows, no
// switching parameter and no paper size in the tables.
class PrinterRolesTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so it has to be checked here
    // before the database is touched.
    if (IsSkipped()) return;
    session_ = Session();
    params_ = Params();
    printer_ = CurrentPrinterName();
    Session().OperatorId = 7;
    db().exec(QStringLiteral("delete from XT_YHCS00"));
    db().exec(QStringLiteral("delete from XT_XTCS00 where NAME00 in ('ZY_SFYDDYJ','ZY_FPWidth','ZY_FPHeigh')"));
    db().commit();
  }
  void TearDown() override {
    // After a skip the saved copies were never filled, and restoring them would overwrite the live
    // session with defaults.
    if (!IsSkipped()) {
      Session() = session_;
      Params() = params_;
      SysParams.reset();
      // With no printer current before the test there is no name to hand over, so the call is left
      // out.
      if (!printer_.isEmpty()) SetDefaultPrinter(printer_, true);
    }
    DbTest::TearDown();
  }

  // The operator's printer rows as "NAME00=VALUE0|BZ0000", sorted.
  QStringList rows(int operatorId) {
    QStringList out;
    QSqlQuery q = db().select(QStringLiteral("select NAME00, VALUE0, BZ0000 from XT_YHCS00 where YGBH00 = :g order by NAME00"),
                              {{QStringLiteral(":g"), operatorId}});
    while (q.next()) out << q.value(0).toString() + "=" + q.value(1).toString() + "|" + q.value(2).toString();
    return out;
  }
  // Does not commit, unlike param(); the caller commits once its rows are in.
  void setting(int operatorId, const QString& name, const QString& value) {
    db().exec(QStringLiteral("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (:g, :n, :v)"),
              {{QStringLiteral(":g"), operatorId}, {QStringLiteral(":n"), name}, {QStringLiteral(":v"), value}});
  }
  void param(const QString& name, const QString& value) {
    db().exec(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values (:n, :v)"),
              {{QStringLiteral(":n"), name}, {QStringLiteral(":v"), value}});
    db().commit();
  }
  // The session's parameter store loaded again, as the next log-in loads it:
  // switches are read from the store, not from the table.
  void reloadStore() {
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    db().commit();
  }

  SessionState session_;
  SystemParamValues params_;
  QString printer_;
};

TEST_P(PrinterRolesTest, SavingWritesTheOperatorsRowsAndTakesEffectForTheSession) {
  setting(7, QStringLiteral("SF_FPPrinterM"), QStringLiteral("Old invoice"));
  // A setting of the same operator that is no printer role, and below it a row of another
  // operator: the save must leave both untouched.
  setting(7, QStringLiteral("HZSRF0"), QStringLiteral("拼音"));
  setting(8, QStringLiteral("SF_FPPrinterM"), QStringLiteral("Other desk"));
  db().commit();
  // Created with new because the form deletes itself once confirmed; the QPointer turns null when
  // that happens.
  auto* form = new TfrmZYSF_SetupPrinters;
  QPointer<TfrmZYSF_SetupPrinters> alive(form);
  form->cbPrinters->setCurrentText(QString());
  form->cbPrinters_FP->setCurrentText(QStringLiteral("  "));
  // The apostrophe must reach the table as part of the name and not end an SQL text.
  form->cbPrinters_YB->setCurrentText(QStringLiteral("O'Neil's YB"));
  form->cbPrinters_WD->setCurrentText(QStringLiteral("pdf:/srv/wristbands"));
  form->BtnSaveClick();
  // The other-documents row always; an empty invoice box drops its row.
  EXPECT_EQ(rows(7), (QStringList{"HZSRF0=拼音|", "SF_QTPrinterM=|其它票据打印机", "SF_WDPrinterM=pdf:/srv/wristbands|腕带打印机",
                                  "SF_YBPrinterM=O'Neil's YB|医保打印机"}));
  EXPECT_EQ(rows(8), QStringList{"SF_FPPrinterM=Other desk|"});
  // The session takes the box text as typed, two spaces here, although for the table that counts
  // as empty and the row is dropped.
  EXPECT_EQ(Session().InvoicePrinter, QStringLiteral("  "));
  EXPECT_EQ(Params().YBPrinter, QStringLiteral("O'Neil's YB"));
  EXPECT_EQ(Params().WristbandPrinter, QStringLiteral("pdf:/srv/wristbands"));
  EXPECT_FALSE(alive.isNull());  // "应用(&A)" stays open

  form->cbPrinters->setCurrentText(QStringLiteral("Laser 2"));
  form->cbPrinters_FP->setCurrentText(QStringLiteral("Invoice 1"));
  form->BtnConfirmClick();
  // Deletion is deferred to the event loop and none is running here, so the pending delete has to
  // be delivered by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(rows(7).contains(QStringLiteral("SF_FPPrinterM=Invoice 1|发票打印机")));
  EXPECT_TRUE(rows(7).contains(QStringLiteral("SF_QTPrinterM=Laser 2|其它票据打印机")));
  EXPECT_EQ(Session().OtherPrinter, QStringLiteral("Laser 2"));
  EXPECT_TRUE(messages.shown.isEmpty());
}

// The save replaces several rows in one transaction. A failure at one role must bring back the
// rows of the other roles, including one that was to be dropped.
TEST_P(PrinterRolesTest, AFailedSaveKeepsThePreviousRows) {
  // A table that refuses one printer name stands in for any failing insert.
  db().exec(QStringLiteral("drop table XT_YHCS00"));
  db().exec(QStringLiteral("create table XT_YHCS00 (YGBH00 integer not null, NAME00 varchar(40) not null, "
                           "VALUE0 varchar(500) check (VALUE0 <> 'broken'), BZ0000 varchar(100))"));
  // Committed so that the new table does not hang on the transaction which the failing save rolls
  // back.
  db().commit();
  setting(7, QStringLiteral("SF_QTPrinterM"), QStringLiteral("Kept"));
  setting(7, QStringLiteral("SF_FPPrinterM"), QStringLiteral("Kept invoice"));
  // These rows must be committed as well, or the rollback would remove them along with the save's
  // own changes.
  db().commit();
  TfrmZYSF_SetupPrinters form;
  form.cbPrinters->setCurrentText(QStringLiteral("New"));
  // An empty invoice box would drop the SF_FPPrinterM row, so finding Kept invoice afterwards
  // shows that the removal was undone too.
  form.cbPrinters_FP->setCurrentText(QString());
  form.cbPrinters_YB->setCurrentText(QString());
  form.cbPrinters_WD->setCurrentText(QStringLiteral("broken"));
  EXPECT_FALSE(form.SavePrinters());
  EXPECT_EQ(rows(7), (QStringList{"SF_FPPrinterM=Kept invoice|", "SF_QTPrinterM=Kept|"}));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].what, QStringLiteral("dialog"));
}

// Only the other-documents box falls back to the default printer when its role is empty. The empty
// YB role stays empty, so an unset role can be told from one set to the default.
TEST_P(PrinterRolesTest, TheDialogShowsTheSessionsRolesAndTheDefaultPrinter) {
  Session().DefaultPrinterName = QStringLiteral("Desk default");
  Session().OtherPrinter = QString();
  Session().InvoicePrinter = QStringLiteral("Invoice 1");
  Params().YBPrinter = QString();
  Params().WristbandPrinter = QStringLiteral("Band");
  auto* form = new TfrmZYSF_SetupPrinters;
  form->show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("打印机设置"));
  EXPECT_EQ(form->lvlPrinter->text(), QStringLiteral("Desk default"));
  EXPECT_EQ(form->cbPrinters->currentText(), QStringLiteral("Desk default"));
  EXPECT_EQ(form->cbPrinters_FP->currentText(), QStringLiteral("Invoice 1"));
  EXPECT_EQ(form->cbPrinters_YB->currentText(), QString());
  EXPECT_EQ(form->cbPrinters_WD->currentText(), QStringLiteral("Band"));
  form->BtnExitClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(rows(7).isEmpty());  // "退出(&X)" saves nothing
}

// The callback notes which printer is current while it runs, which tells a switch that held during
// the print from one seen only before or after it.
TEST_P(PrinterRolesTest, ARolesPrinterHoldsForOnePrintOnlyAndOnlyWhenSwitchingIsOn) {
  Session().DefaultPrinterName = QStringLiteral("pdf:/srv/default");
  // The session's default and the current printer start out the same, so any other name seen
  // during a print comes from the role.
  SetDefaultPrinter(QStringLiteral("pdf:/srv/default"), true);
  QString during;
  auto print = [&] { during = CurrentPrinterName(); };
  // No store yet, then ZY_SFYDDYJ absent, then "N": nothing switches.
  PrintWithRolePrinter(QStringLiteral("pdf:/srv/invoices"), print);
  EXPECT_EQ(during, QStringLiteral("pdf:/srv/default"));
  reloadStore();
  PrintWithRolePrinter(QStringLiteral("pdf:/srv/invoices"), print);
  EXPECT_EQ(during, QStringLiteral("pdf:/srv/default"));
  param(QStringLiteral("ZY_SFYDDYJ"), QStringLiteral("N"));
  reloadStore();
  PrintWithRolePrinter(QStringLiteral("pdf:/srv/invoices"), print);
  EXPECT_EQ(during, QStringLiteral("pdf:/srv/default"));
  // Blanks and lower case are deliberate: once loaded, ' y ' has to count as yes.
  db().exec(QStringLiteral("update XT_XTCS00 set VALUE0 = ' y ' where NAME00 = 'ZY_SFYDDYJ'"));
  db().commit();
  PrintWithRolePrinter(QStringLiteral("pdf:/srv/invoices"), print);
  EXPECT_EQ(during, QStringLiteral("pdf:/srv/default"));  // the table alone changes nothing mid-session
  reloadStore();
  PrintWithRolePrinter(QStringLiteral("pdf:/srv/invoices"), print);
  EXPECT_EQ(during, QStringLiteral("pdf:/srv/invoices"));
  // The role's printer is gone as soon as the print returns, so the next paper goes to the default
  // again.
  EXPECT_EQ(CurrentPrinterName(), QStringLiteral("pdf:/srv/default"));
  // A print that throws still puts the default back, and the error reaches the caller.
  EXPECT_THROW(PrintWithRolePrinter(QStringLiteral("pdf:/srv/invoices"),
                                    [&] {
                                      during = CurrentPrinterName();
                                      throw std::runtime_error("paper jam");
                                    }),
               std::runtime_error);
  EXPECT_EQ(during, QStringLiteral("pdf:/srv/invoices"));
  EXPECT_EQ(CurrentPrinterName(), QStringLiteral("pdf:/srv/default"));
}

// A workstation without a default printer at start (no printer installed,
// papers going to PDF folders): after a role's print the printer current
// before is current again, so the wristband's printer never takes the next
// receipt.
TEST_P(PrinterRolesTest, WithoutADefaultPrinterAtStartARolesPrinterStillHoldsForOnePrintOnly) {
  param(QStringLiteral("ZY_SFYDDYJ"), QStringLiteral("Y"));
  reloadStore();
  // With no default name in the session, the printer to return to must be the one that was current
  // just before the print.
  Session().DefaultPrinterName.clear();
  struct Case {
    const char* what;
    QString before;
  } cases[] = {{"nothing current", QString()}, {"the other papers' printer current", QStringLiteral("pdf:/srv/other")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets the starting printer of each case, none in the first, so that the final check can tell
    // it from the wristband printer.
    RestoreCurrentPrinter(c.before);
    QString during;
    PrintWithRolePrinter(QStringLiteral("pdf:/srv/wristbands"), [&] { during = CurrentPrinterName(); });
    EXPECT_EQ(during, QStringLiteral("pdf:/srv/wristbands"));
    EXPECT_EQ(CurrentPrinterName(), c.before);
  }
  // The last case leaves a test printer current, and TearDown restores only a non-empty name, so
  // the original state is put back here even if it was no printer at all.
  RestoreCurrentPrinter(printer_);
}

TEST_P(PrinterRolesTest, ThePaperDialogRefusesBlankAndNonNumericSizesAndStoresNothing) {
  struct Case {
    const char* width;
    const char* height;
    // A single blank counts as missing, and each side has its own message. Text that is present
    // but no number, such as a letter o for a zero or a decimal comma, gets a common third
    // message.
    const char* message;
  } cases[] = {{" ", "99", "请输入发票的宽度!"}, {"190", "", "请输入发票的高度!"}, {"19o", "99", "请输入有效的数值!"},
               {"190", "9,9", "请输入有效的数值!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The recorder would otherwise still hold the previous case's message and the count of one
    // would fail.
    messages.clear();
    TfrmMZSF_FPPageSetup form;
    form.edWidth->setText(QString::fromLatin1(c.width));
    form.edHeight->setText(QString::fromLatin1(c.height));
    form.BtnConfirmClick();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));
  }
  // SetUp removed the row, so an invalid value means that none of the refused sizes was written.
  EXPECT_FALSE(db().scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_FPWidth'")).isValid());
}

TEST_P(PrinterRolesTest, ASavedPaperSizeIsStoredAndUsedByTheNextInvoiceLayout) {
  // The invoice prepared at the end needs its layout in the program directory.
  testing::InstallShippedLayouts(programDir());
  Params().ParamFPWidth = 193.4;
  Params().ParamFPHeigh = 99.22;
  auto* form = new TfrmMZSF_FPPageSetup;
  QPointer<TfrmMZSF_FPPageSetup> alive(form);
  // The boxes show the sizes without padding zeros: 193.4, not 193.40.
  EXPECT_EQ(form->edWidth->text(), QStringLiteral("193.4"));
  EXPECT_EQ(form->edHeight->text(), QStringLiteral("99.22"));
  form->edWidth->setText(QStringLiteral("241"));
  // The leading blank must be dropped before the size is stored; the table is expected to hold
  // 93.1.
  form->edHeight->setText(QStringLiteral(" 93.1"));
  form->BtnConfirmClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(messages.shown.isEmpty());
  // Committed: another workstation reads it.
  auto other = openSecondConnection(QStringLiteral("other_desk"));
  EXPECT_EQ(other->scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_FPWidth'")).toString().trimmed(),
            QStringLiteral("241"));
  EXPECT_EQ(other->scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_FPHeigh'")).toString().trimmed(),
            QStringLiteral("93.1"));
  EXPECT_DOUBLE_EQ(Params().ParamFPWidth, 241);
  EXPECT_DOUBLE_EQ(Params().ParamFPHeigh, 93.1);
  TfrmZYSF_PrintZYZhiFeiSheet invoice;
  // The new size reaches the layout through the parameters in memory, with no new log-in: the page
  // comes out as 241 by 93.1 mm.
  invoice.ApplyInvoicePage();
  EXPECT_EQ(invoice.Prepare(QStringLiteral("QuickRepZYFP"), Face::Overprint).pages[0].size, QSizeF(241, 93.1));
}

// Zero is neither blank nor non-numeric, so it passes the checks that answer with 提示 and is
// refused later, under the caption 操作失败.
TEST_P(PrinterRolesTest, ARefusedPaperSizeIsRolledBackAndTheFormStaysOpen) {
  Params().ParamFPWidth = 193.4;
  auto* form = new TfrmMZSF_FPPageSetup;
  QPointer<TfrmMZSF_FPPageSetup> alive(form);
  form->edWidth->setText(QStringLiteral("0"));
  form->edHeight->setText(QStringLiteral("93.1"));
  form->BtnConfirmClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(alive.isNull());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, QStringLiteral("操作失败"));
  // The height was acceptable by itself, but both sizes are stored together or not at all.
  EXPECT_FALSE(db().scalar(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_FPHeigh'")).isValid());
  // The parameters in memory must keep the old width as well, or the next invoice would use a size
  // that was not stored.
  EXPECT_DOUBLE_EQ(Params().ParamFPWidth, 193.4);
  // A refused form has not closed and so has not deleted itself; the test still owns it.
  delete form;
}

// The TEST_P cases above run only through this instantiation, which supplies the database engines.
HIS_INSTANTIATE_DB_TEST(PrinterRolesTest);

}  // namespace
}  // namespace his::printing

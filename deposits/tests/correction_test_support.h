#pragma once
// The deposit fixture with what the refund, void and query tests share:
// deposits paid at the desk (in cash, by transfer, or by card through the
// terminal stand-in with its ledger row), the approver's code, the receipts
// printed onto the shipped layouts and recorded, and the modal dialogs the
// forms open answered in order.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/base/crypto.h"
#include "deposits/account_service.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/terminal_ledger_service.h"
#include "deposit_test_support.h"
#include "insurance/devices/bank_pos_record.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "printing/deposit_receipt.h"
#include "printing/prepared_report.h"
#include "testing/dialog_answerer.h"
#include "testing/test_paths.h"

namespace his::deposits::testing_support {

class CorrectionDbTest : public DepositDbTest {
 protected:
  void SetUp() override {
    DepositDbTest::SetUp();
    if (IsSkipped()) return;
    const QDir layouts(his::testing::SourceDir() + "/layouts");
    QDir(programDir()).mkpath("layouts");
    for (const QString& file : layouts.entryList({"*.layout"}, QDir::Files))
      QFile::copy(layouts.filePath(file), programDir() + "/layouts/" + file);
    params_ = Params();
    Params().YJJReceiptPrintMode = QStringLiteral("Y");
    Params().ParamYJJDJGS = QStringLiteral("0");
    printing::LastDepositReceipt() = {};
    printing::SetReceiptPrintSink([this](const printing::PreparedReport& r) {
      printed.push_back(r);
      return printerRefusal;
    });
    terminalScript = programDir() + "/pos.ini";
    terminal = std::make_unique<insurance::StandInBankTerminal>(terminalScript);
    insurance::SetBankTerminal(terminal.get());
  }
  void TearDown() override {
    dialogs.stop();
    insurance::SetBankTerminal(nullptr);
    printing::SetReceiptPrintSink(nullptr);
    if (!IsSkipped()) Params() = params_;
    DepositDbTest::TearDown();
  }

  // A deposit paid at the desk today; its document number.
  qint64 pay(int stay, const char* method, qint64 cents, const QString& number = {}) {
    DepositPosting p;
    p.patientId = PatientOf(stay);
    p.operatorId = kCashier;
    p.operatorName = QStringLiteral("王收费");
    p.category = kDepositCategoryName;
    p.method = QString::fromUtf8(method);
    p.amount = Money::fromCents(cents);
    p.number = number;
    p.operation = "0";
    p.serial = stockAt(8);
    const PostingResult r = PostDeposit(db(), p);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return PaymentOfPaper(db(), r.paperId);
  }
  // The stand-in's next answers ("approve", "decline", "silent").
  void scriptTerminal(const QString& next) {
    QFile f(terminalScript);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(("[SCRIPT]\nNEXT=" + next + "\nCODE=51\nCWSM00=余额不足\n").toUtf8());
  }
  // A sale on the terminal, its ledger row, and the card deposit booking it.
  qint64 payByCard(int stay, qint64 cents) {
    scriptTerminal("approve");
    insurance::POSRecord r;
    insurance::POSRequest q;
    q.type = "00";
    q.amount = insurance::FormatPOSAmount(Money::fromCents(cents).toString(2), 12);
    q.operatorId = "1001";
    insurance::FillPOSRequest(r, q);
    insurance::CallBankPos(r);
    EXPECT_EQ(r.responseCode(), "00");
    LedgerOwner o;
    o.patientId = PatientOf(stay);
    o.stayId = stay;
    o.operatorId = kCashier;
    o.kind = "0";
    EXPECT_TRUE(WriteTerminalLedger(db(), r, o).ok());
    db().commit();
    return pay(stay, "银行卡", cents, r.field("XTCKH0"));
  }
  void addApprover(const QString& code) {
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, CZBZ00, DLMM00) values (9901, 'FCT', '审核人', '1', :p)",
              {{":p", EncodePassword(code)}});
    db().commit();
  }
  // Answers the modal dialogs the form opens, in order; one with no answer
  // left is cancelled.
  void answerDialogs(std::deque<his::testing::DialogAnswerer::Answer> answers) { dialogs.answer(std::move(answers)); }
  static void accept(QDialog* d) { d->accept(); }

  QString at(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toString().trimmed(); }
  Money balanceOf(int stay) {
    return moneyAt("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", PatientOf(stay)}});
  }
  Money openSum(int stay) {
    return moneyAt("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 and JZDH00 = 0",
                   {{":b", PatientOf(stay)}});
  }
  int rowsWritten() {
    return count("select count(*) from ZY_BRJFB0") * 1000 + count("select count(*) from ZY_PJSYQK");
  }
  QStringList drawnTexts() const {
    QStringList out;
    for (const printing::PreparedReport& r : printed)
      for (const printing::PreparedPage& p : r.pages) out << p.texts();
    return out;
  }
  // The transaction record files the terminal work left.
  int terminalRecords() {
    int n = 0;
    QDirIterator it(programDir(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      if (it.next().contains(QStringLiteral("Pos交易记录"))) ++n;
    return n;
  }

  std::vector<printing::PreparedReport> printed;
  QString printerRefusal;
  QString terminalScript;
  std::unique_ptr<insurance::StandInBankTerminal> terminal;
  his::testing::DialogAnswerer dialogs;

 private:
  SystemParamValues params_;
};

}  // namespace his::deposits::testing_support

#pragma once
// The bank payment terminal: its library reads the request part of the
// transaction record and fills the response part. BankTerminal is that
// library; the workstation's one is chosen in Login.INI ([POS] STANDIN), and
// without one the library is missing.
//
// The stand-in plays the terminal in the program's own process. Its file:
//
//   [SCRIPT]
//   NEXT=approve,decline,silent   the answers of the next transactions, one
//                                 taken per call (approve when the list is
//                                 empty); "silent" leaves the response empty
//   CODE=51                       the response code of a decline
//   CWSM00=余额不足               and its error text
//   CARD=6222021234567890123      the card presented (answered masked)
//   BANK=演示银行                  the issuing bank
//
// Its journal (JOURNAL=, "pos_journal.txt" beside the file unless set) keeps
// every approved sale, void and refund with the terminal's own serials, so
// that voids and refunds find the sale they name; a void or refund of a sale
// it does not know is declined (code "25", "原交易不存在").

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "insurance/devices/bank_pos_record.h"

namespace his::insurance {

class BankTerminal {
 public:
  virtual ~BankTerminal() = default;
  // bankcbc: reads the request, fills the response; the library's result.
  virtual int bankcbc(const QByteArray& request, QByteArray* response) = 0;
};

class StandInBankTerminal : public BankTerminal {
 public:
  explicit StandInBankTerminal(QString scriptPath);
  int bankcbc(const QByteArray& request, QByteArray* response) override;

  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

 private:
  QString script_;
  QString journal_;
};

// The terminal configured in Login.INI; nullptr when the workstation has none.
std::unique_ptr<BankTerminal> CreateBankTerminal();
// Tests install their own (not owned; nullptr: the configured one).
void SetBankTerminal(BankTerminal* terminal);

// Runs one transaction: the response part is cleared first, then the
// library fills it. Without a library: the plain message
// "未找到BankPos.dll，请拷贝该文件到应用程序目录下！" and -1 (the response
// stays empty, so no caller finds a "00" in it).
int CallBankPos(POSRecord& record);

}  // namespace his::insurance

#pragma once
// What the deposit desk hands to the receipt printer after a posting: the
// texts of the deposit receipt or the refund receipt, in the order the
// receipt routines take them. The desk holds a printer callback so that the
// posting can be driven (and tested) without a printer.
#include <QString>
#include <functional>

namespace his::deposits {

struct DepositReceipt {
  bool refund = false;
  QString method, patientName;
  QString number;       // deposit: the medical-record number; refund: the typed inpatient number
  QString amount;       // the posted amount (negative for a refund)
  QString certificate;  // refund only: the certificate number
  QString unit, bank, chequeNo;
  QString paperNo, serial;
  QString documentNo;   // DJH000 of the payment row
  QString balance;      // the account's balance after the posting
  QString stayNo;       // deposit only: the loaded stay's inpatient number
  qint64 stayId = 0;
};

// Prints one receipt; throws on failure (the desk reports it).
using DepositReceiptPrinter = std::function<void(const DepositReceipt&)>;

// The printer new deposit forms start with (none until one is installed).
void SetDefaultDepositReceiptPrinter(DepositReceiptPrinter printer);
DepositReceiptPrinter DefaultDepositReceiptPrinter();

}  // namespace his::deposits

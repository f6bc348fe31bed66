#pragma once
// TfrmZYSF_PrintZYFP_ZDY "补打住院票据" (自定义发票打印): service half. An
// inpatient invoice written by hand for a case no settlement printed one for:
// the particulars, the amount of each invoice item and the payment lines as
// the cashier typed them; the recalculation the form shows; the checks that
// the amounts balance (exact to the cent); and the invoice stored as a print
// record on a paper drawn from the cashier's stock, written off there, in one
// transaction.
// No widgets and no session globals. Database errors reach the caller as
// DbError.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::printing {

// The nine payment lines, in the order the form walks them.
enum FreeFormPayment {
  kCashReceived, kCashToCollect, kCashRefund, kTransferReceived, kTransferToCollect, kTransferRefund,
  kAccount, kFund, kSelfPaid, kPaymentCount
};

struct FreeFormInvoice {
  QString name, dept, insuranceNo, stayNo;
  std::vector<std::pair<QString, QString>> items;  // item name, amount as typed (blank: none)
  QString payments[kPaymentCount];                 // as typed; blank counts "0.00"
};

// What the form shows after a change: the total and its words, and the two
// lines the form works out (cash received, self-paid). Texts that are no
// amount count 0 here; the checks refuse them.
struct FreeFormFigures {
  Money total;
  QString totalText, capitals, cashReceived, selfPaid;
};
FreeFormFigures RecalculateFreeForm(const FreeFormInvoice& inv);

// The checks before anything is stored, in order; empty when it may be
// stored: the name, the inpatient number, every amount a number, the
// deposit block and the payers each adding up to the total, to the cent.
QString CheckFreeForm(const FreeFormInvoice& inv);

// The invoice items of the grid, in FPXMID order.
std::vector<QString> FreeFormItemNames(Database& db);

struct FreeFormContext {
  int operatorId = 0;
  QString operatorName;
  QString serial;          // the form's new serial
  bool fromStock = false;  // ZY_PJHSC0 "1": the paper is written off
};
struct FreeFormResult {
  bool ok = false;
  QString message, detail;
  qint64 record = 0;
  QString serial;
};
// Stores the invoice: the paper drawn (its id the record's id), the item
// rows with an amount other than 0, the record, the write-off of the paper.
// directPrint, when given, prints inside the transaction (its failure text
// rolls everything back, as does any refusal); the transaction is committed
// before the call returns, so a preview opens on committed work.
FreeFormResult StoreFreeFormInvoice(Database& db, const FreeFormInvoice& inv, const FreeFormContext& ctx,
                                    const std::function<QString(qint64 record, const QString& serial)>& directPrint);

// The stored records of a cashier (blank: every cashier) printed between two
// days (yyyymmdd), newest first; and one record's item rows.
using FreeFormRows = QList<QVariantMap>;
FreeFormRows LoadFreeFormInvoices(Database& db, const QString& cashier, const QString& from, const QString& to);
std::vector<std::pair<QString, QString>> FreeFormItemsOf(Database& db, qint64 record);

}  // namespace his::printing

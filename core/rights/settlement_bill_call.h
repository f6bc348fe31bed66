#pragma once
// The daily-bill detail window in settlement-chain mode, as the invoice and
// patient windows open it: the charge lines of a settlement and of every
// settlement it replaced. The daily-bill subsystem lies above those windows,
// so it registers the opener here and they call it; with none registered the
// callers leave their item off.

#include <QString>
#include <functional>

namespace his {

// The settlement row the caller's window stands on.
struct SettlementBillRequest {
  QString inpatientNo;  // ZYH000
  QString name;         // XM0000
  QString ward;         // the ward name
  QString bed;          // RYCWH0
  qint64 stayId = 0;    // ZYID00
  qint64 settlementNo = 0;  // JZDH00
};

using SettlementBillOpener = std::function<void(const SettlementBillRequest&)>;

// Registers (or, with an empty opener, removes) the window's opener.
void RegisterSettlementBillOpener(SettlementBillOpener opener);
bool IsSettlementBillOpenerRegistered();
// Opens the window, not modal, and returns at once; false when no opener is
// registered.
bool OpenSettlementBill(const SettlementBillRequest& request);

}  // namespace his

#pragma once
// TfrmZYSF_showRQDDetail "日清单明细信息": service half. The charge lines
// behind one daily bill (list mode), or behind one settlement and every
// settlement it replaced (settlement-chain mode), and what the window's
// prints read of a settlement: its header, its self-paid part and its
// amounts by invoice item, and the invoice items two to a row that
// SP_ZY_QDFPMX stores for the settlement bill.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::daily_bills {

// One line of the detail grid. `key` is the list number in list mode and the
// line's own settlement number in settlement-chain mode (the first column).
struct DetailLine {
  QString key;          // QDH000
  QString code;         // BH0000
  QString name;         // XMMC00
  QString spec;         // XMGG00
  QString unit;         // XMDW00
  Money price;          // XMDJ00
  Money listPrice;      // XMDJ01
  Money quantity;       // XMSL00
  Money amount;         // HJJE00
  QString nationalCode;  // GJBM00
  Money ratio;          // ZFBL00, on the scale of the view it came from
};

// The bill's lines (VW_ZY_RQDMX0, or VW_ZY_RQDMX0_ZFFK with `mergedBySelfPaid`,
// ZY_RQDMX0_ZFHB "Y"), by item code and name. The inpatient number may carry
// the blanks of a fixed-width column.
std::vector<DetailLine> LoadBillLines(Database& db, const QString& listNo, const QString& inpatientNo,
                                      bool mergedBySelfPaid);
// The stay's lines of the settlement and of every settlement it replaced
// (VW_ZY_JZQDMX), each under its own settlement number, by item code and
// name. A chain that loops back on itself raises DbError.
std::vector<DetailLine> LoadSettlementChainLines(Database& db, qint64 stayId, qint64 settlementNo);
// The settlements of the chain, newest first.
std::vector<qint64> SettlementChain(Database& db, qint64 settlementNo);
// "ZYID00 = :lvZYID00 and JZDH00 in (...)" over the chain, its binds added.
QString SettlementChainCondition(Database& db, qint64 stayId, qint64 settlementNo, Binds* binds);

// The sum of the grid's amounts, the bill total the prints show.
Money LinesTotal(const std::vector<DetailLine>& lines);

// The settlement bill's header (vw_zy_brqdxxx); nullopt without a settlement.
struct SettlementHeader {
  qint64 settlementNo = 0;
  qint64 stayId = 0;
  QString name;         // XM0000
  QString inpatientNo;  // ZYH000
  QString invoiceNo;    // FPH000
  QString age;          // NL0000
  QString sex;          // XB0000
  QString settledAt;    // JZSJ00 "YYYYMMDD HH:MM:SS"
  QString stayPeriod;   // ZYRQ00
  Money amount;         // HJJE00
  QString admitted;     // RYRQ00
  QString discharged;   // CYRQ00
  QString department;   // RZKS00
  QString billDate;     // QDH000
};
std::optional<SettlementHeader> GetSettlementHeader(Database& db, qint64 settlementNo);

// "汇总": the settlement's own amounts by invoice item (ZY_JZMX00, summed by
// name) and its self-paid part, sum of XMJE00 * ZFBL00; the settlements it
// replaced are not counted.
struct InvoiceItemAmount {
  QString name;
  Money amount;
};
std::vector<InvoiceItemAmount> SettlementItemAmounts(Database& db, qint64 settlementNo);
Money SettlementSelfPaid(Database& db, qint64 settlementNo);

// SP_ZY_QDFPMX for the settlement: the batch of its invoice items two to a
// row, written and committed on its own. The session must hold no other
// uncommitted work (refused with DbError, nothing written); a message of the
// procedure comes back in `userMessage`/`systemMessage` with batch 0.
struct InvoiceItemBatch {
  qint64 batch = 0;
  QString userMessage;
  QString systemMessage;
};
InvoiceItemBatch StoreSettlementInvoiceItems(Database& db, qint64 settlementNo);
struct InvoiceItemPair {
  QString leftName;
  Money leftAmount;
  QString rightName;
  std::optional<Money> rightAmount;
};
std::vector<InvoiceItemPair> LoadInvoiceItemBatch(Database& db, qint64 batch);

}  // namespace his::daily_bills

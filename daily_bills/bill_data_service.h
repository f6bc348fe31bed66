#pragma once
// The daily bill's data: which bill-list view a listing reads, the order of
// its bills, finding a stay's bills, and each bill's notes and running
// figures. A bill is one stay and one charge day (the list number "YYYYMMDD");
// with mother and infant billed apart, also one YEXM00 ('全部' the mother).
// The bills are derived by the schema's views from the charge lines; nothing
// here writes.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::daily_bills {

// YEXM00 of the mother's own rows.
inline const QString kMotherRows = QStringLiteral("全部");

enum class BillListKind {
  Ordinary,           // VW_ZY_RQD000: one row per stay and list number
  MotherInfantApart,  // VW_ZY_RQD000_MY: one row per stay, list number and YEXM00
  PerChargeTime,      // VW_ZY_RQD000_BVNRK: one row per bill and charge time
  Unsettled,          // VW_ZY_RQDWJZ: bills of the lines not yet settled
};
QString BillListView(BillListKind kind);
// Mother and infant are billed apart only when ZY_ZYRQDCXSFMYFKCX is "Y"
// exactly.
bool MotherInfantApart(const QString& switchValue);

// The ORDER BY columns of a bill listing for ZY_RQDBRPXFS; `present` false
// when the parameter has no row (then "2").
QString BillOrderBy(const QString& value, bool present);

// Which bills: a stay, an inpatient number (as typed or as read from a fixed
// column, trailing blanks allowed) and a range of list numbers; empty fields
// do not restrict.
struct BillFilter {
  qint64 stayId = 0;
  QString inpatientNo;
  QString fromDay;
  QString toDay;
};

struct BillRow {
  qint64 stayId = 0;
  QString listNo;       // QDH000
  QString inpatientNo;  // ZYH000
  QString billKey;      // QDHZYH
  QString infant;       // YEXM00
  QString chargeTime;   // CZSJ00: the bill's last charge time, or the row's own
  Money amount;         // HJJE00
  Money selfPaid;       // ZFJE00
  Money payerPart;      // JZJE00
  Money reduction;      // GFJE00
  qint64 settlementNo = 0;
};
// The bills of `kind` that match, by list number, inpatient number, YEXM00
// and charge time.
std::vector<BillRow> FindBills(Database& db, BillListKind kind, const BillFilter& filter);

// The three note lines of a bill, each cut to 200 bytes as the listings take
// them: QDFJXX (SF_ZY_RQDXX0), FYFJXX (SF_ZY_QDFJXX), QDFPXX (SF_ZY_GetQDFPXX).
struct BillNotes {
  QString billNote;
  QString chargeNote;
  QString invoiceNote;
};
BillNotes GetBillNotes(Database& db, qint64 stayId, const QString& listNo);

// The stay's deposits (YJKE00, SF_SF_QDYJE0) and charges (FYLJE0,
// SF_SF_QDFYLJ) up to the end of the bill's day, and what remains (SYKE00).
struct BillRunningFigures {
  Money deposits;
  Money charges;
  Money remaining;
};
BillRunningFigures GetBillRunningFigures(Database& db, qint64 stayId, const QString& listNo);

// `text` cut to at most `maxBytes` bytes of UTF-8, never inside a character.
QString CutToBytes(const QString& text, int maxBytes);

}  // namespace his::daily_bills

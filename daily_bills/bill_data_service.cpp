/*
 * Reads daily bills, their notes and their running figures through the Database the caller passes
 * in, keeping no state between calls. FindBills turns a listing kind into a view name, adds a
 * bound condition for each filled filter field and copies the rows by column position. The notes
 * and figures come from database functions called with the stay and the trimmed list number.
 */
#include "daily_bills/bill_data_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"

namespace his::daily_bills {

// There is no default label, so a compiler can warn about a kind left out; Ordinary and a value
// outside the enum both end at the last return.
QString BillListView(BillListKind kind) {
  switch (kind) {
    case BillListKind::MotherInfantApart: return "VW_ZY_RQD000_MY";
    case BillListKind::PerChargeTime: return "VW_ZY_RQD000_BVNRK";
    case BillListKind::Unsettled: return "VW_ZY_RQDWJZ";
    case BillListKind::Ordinary: break;
  }
  return "VW_ZY_RQD000";
}

bool MotherInfantApart(const QString& switchValue) { return switchValue == QLatin1String("Y"); }

QString BillOrderBy(const QString& value, bool present) {
  // A missing row and a blank value differ: the first sorts as "2", the second matches no case and
  // ends at the last return, with ZYH000 as its third column.
  const QString v = present ? value.trimmed() : QStringLiteral("2");
  if (v == "1") return "RZKSBH, QDH000, RYCWH0";
  if (v == "2") return "RYBQBH, QDH000, RYCWH0";
  if (v == "3") return "RYCWH0, QDH000, RYBQBH";
  if (v == "4") return "PXXH00, QDH000, RYCWH0";
  return "RYBQBH, QDH000, ZYH000";
}

std::vector<BillRow> FindBills(Database& db, BillListKind kind, const BillFilter& filter) {
  // Inpatient numbers are stored without trailing blanks; a number read from
  // a fixed-width column or padded for the old binds is trimmed here.
  QString sql = "select ZYID00, QDH000, ZYH000, QDHZYH, YEXM00, CZSJ00, HJJE00, ZFJE00, JZJE00, GFJE00, JZDH00 from " +
                BillListView(kind) + " where 1 = 1";
  Binds binds;
  if (filter.stayId != 0) {
    sql += " and ZYID00 = :lvZYID00";
    binds.push_back({":lvZYID00", filter.stayId});
  }
  if (const QString no = filter.inpatientNo.trimmed(); !no.isEmpty()) {
    sql += " and ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", no});
  }
  // Both bounds are inclusive, and YYYYMMDD text sorts as the calendar does: "20240131" comes
  // before "20240201".
  if (!filter.fromDay.trimmed().isEmpty()) {
    sql += " and QDH000 >= :lvQSRQ00";
    binds.push_back({":lvQSRQ00", filter.fromDay.trimmed()});
  }
  if (!filter.toDay.trimmed().isEmpty()) {
    sql += " and QDH000 <= :lvZZRQ00";
    binds.push_back({":lvZZRQ00", filter.toDay.trimmed()});
  }
  sql += " order by QDH000, ZYH000, YEXM00, CZSJ00";
  QSqlQuery q = db.select(sql, binds);
  std::vector<BillRow> rows;
  while (q.next()) {
    BillRow r;
    // The indexes follow the select list, so a column inserted there shifts the reads after it.
    r.stayId = q.value(0).toLongLong();
    r.listNo = q.value(1).toString();
    r.inpatientNo = q.value(2).toString();
    r.billKey = q.value(3).toString();
    r.infant = q.value(4).toString();
    r.chargeTime = q.value(5).toString();
    r.amount = Money::fromVariant(q.value(6));
    r.selfPaid = Money::fromVariant(q.value(7));
    r.payerPart = Money::fromVariant(q.value(8));
    r.reduction = Money::fromVariant(q.value(9));
    r.settlementNo = q.value(10).toLongLong();
    rows.push_back(r);
  }
  return rows;
}

// Adds whole characters until the next one would pass the limit: at 200 bytes, 66 Chinese
// characters of 3 bytes give 198 and the 67th is dropped.
QString CutToBytes(const QString& text, int maxBytes) {
  int bytes = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    // A surrogate pair is measured as one 4-byte character, since half a pair has no UTF-8 form of
    // its own.
    const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size();
    const QString ch = text.mid(end, pair ? 2 : 1);
    const int width = static_cast<int>(ch.toUtf8().size());
    if (bytes + width > maxBytes) break;
    bytes += width;
    end += ch.size();
  }
  return text.left(end);
}

BillNotes GetBillNotes(Database& db, qint64 stayId, const QString& listNo) {
  constexpr int kNoteBytes = 200;
  const QString day = listNo.trimmed();
  auto note = [&](const char* function, const QVariantList& args) {
    return CutToBytes(callFunction(db, function, args).toString(), kNoteBytes);
  };
  return {note("SF_ZY_RQDXX0", {stayId, day, QVariant()}), note("SF_ZY_QDFJXX", {stayId, day}),
          note("SF_ZY_GetQDFPXX", {stayId, day})};
}

BillRunningFigures GetBillRunningFigures(Database& db, qint64 stayId, const QString& listNo) {
  const QString day = listNo.trimmed();
  BillRunningFigures f;
  f.deposits = Money::fromVariant(callFunction(db, "SF_SF_QDYJE0", {stayId, day}));
  f.charges = Money::fromVariant(callFunction(db, "SF_SF_QDFYLJ", {stayId, day}));
  // Goes below zero once the charges exceed the deposits.
  f.remaining = f.deposits - f.charges;
  return f;
}

}  // namespace his::daily_bills

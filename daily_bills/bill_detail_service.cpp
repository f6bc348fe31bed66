/*
 * Reads the daily-bill and settlement data from the database and turns result rows into plain
 * structs. Bill lines come either from one list number or from a whole chain of settlements, and
 * both routes end in the same row reader, so they share one column order. The invoice item pairs
 * take two calls: a stored procedure first writes a batch and returns its number, then the rows
 * are loaded by that number. No state is kept between calls; what they share is the Database
 * passed in.
 */
#include "daily_bills/bill_detail_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "daily_bills/bill_text_service.h"

namespace his::daily_bills {

namespace {

// The order matters: readLines picks values by position, not by name. Each query puts one key
// column in front, so the first name here is value 1 and the last is value 10. Adding or moving a
// column means renumbering there.
const char* const kLineColumns =
    "BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, XMDJ01, XMSL00, HJJE00, GJBM00, ZFBL00";

// Value 0 is the key of whichever query ran: the list number for a daily bill, the settlement
// number for a chain.
std::vector<DetailLine> readLines(QSqlQuery& q) {
  std::vector<DetailLine> lines;
  while (q.next()) {
    DetailLine l;
    l.key = q.value(0).toString().trimmed();
    l.code = q.value(1).toString().trimmed();
    l.name = q.value(2).toString().trimmed();
    l.spec = q.value(3).toString().trimmed();
    l.unit = q.value(4).toString().trimmed();
    l.price = Money::fromVariant(q.value(5));
    l.listPrice = Money::fromVariant(q.value(6));
    l.quantity = Money::fromVariant(q.value(7));
    l.amount = Money::fromVariant(q.value(8));
    l.nationalCode = q.value(9).toString().trimmed();
    l.ratio = Money::fromVariant(q.value(10));
    lines.push_back(l);
  }
  return lines;
}

}  // namespace

// Both views must offer the same columns, since only the view name changes with mergedBySelfPaid.
// The number and the inpatient number are trimmed before binding, so stray blanks in the caller's
// text don't spoil the match.
std::vector<DetailLine> LoadBillLines(Database& db, const QString& listNo, const QString& inpatientNo,
                                      bool mergedBySelfPaid) {
  QSqlQuery q = db.select(QStringLiteral("select QDH000, %1 from %2 where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000 "
                                         "order by BH0000, XMMC00")
                              .arg(QLatin1String(kLineColumns),
                                   mergedBySelfPaid ? QStringLiteral("VW_ZY_RQDMX0_ZFFK") : QStringLiteral("VW_ZY_RQDMX0")),
                          {{QStringLiteral(":lvQDH000"), listNo.trimmed()},
                           {QStringLiteral(":lvZYH000"), inpatientNo.trimmed()}});
  return readLines(q);
}

std::vector<qint64> SettlementChain(Database& db, qint64 settlementNo) {
  std::vector<qint64> chain;
  // Empty parts are dropped, so "12,,15" gives 12 and 15. A part that is not a number becomes 0,
  // because toLongLong reports no error here.
  for (const QString& n : GetCXJSChain(db, QString::number(settlementNo)).split(',', Qt::SkipEmptyParts))
    chain.push_back(n.toLongLong());
  return chain;
}

// Returns the condition text and appends its values to binds, one placeholder per settlement. A
// chain of 15 and 12 gives "JZDH00 in (:lvJZDH0, :lvJZDH1)". Text and binds belong together: the
// query must use both, and its own placeholders must not reuse these names.
QString SettlementChainCondition(Database& db, qint64 stayId, qint64 settlementNo, Binds* binds) {
  const std::vector<qint64> chain = SettlementChain(db, settlementNo);
  binds->push_back({QStringLiteral(":lvZYID00"), stayId});
  QStringList names;
  for (size_t i = 0; i < chain.size(); ++i) {
    names << QStringLiteral(":lvJZDH%1").arg(i);
    binds->push_back({names.last(), chain[i]});
  }
  return QStringLiteral("ZYID00 = :lvZYID00 and JZDH00 in (%1)").arg(names.join(QStringLiteral(", ")));
}

std::vector<DetailLine> LoadSettlementChainLines(Database& db, qint64 stayId, qint64 settlementNo) {
  Binds binds;
  const QString chain = SettlementChainCondition(db, stayId, settlementNo, &binds);
  QSqlQuery q = db.select(QStringLiteral("select JZDH00, %1 from VW_ZY_JZQDMX where %2 order by BH0000, XMMC00")
                              .arg(QLatin1String(kLineColumns), chain),
                          binds);
  return readLines(q);
}

Money LinesTotal(const std::vector<DetailLine>& lines) {
  Money total;
  for (const DetailLine& l : lines) total += l.amount;
  return total;
}

std::optional<SettlementHeader> GetSettlementHeader(Database& db, qint64 settlementNo) {
  QSqlQuery q = db.select(
      QStringLiteral("select JZDH00, ZYID00, XM0000, ZYH000, FPH000, NL0000, XB0000, JZSJ00, ZYRQ00, HJJE00, "
                     "RYRQ00, CYRQ00, RZKS00, QDH000 from vw_zy_brqdxxx where JZDH00 = :lvJZDH00"),
      {{QStringLiteral(":lvJZDH00"), settlementNo}});
  // An unknown settlement number yields nullopt, so callers must test the result before reading
  // it.
  if (!q.next()) return std::nullopt;
  auto text = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
  SettlementHeader h;
  h.settlementNo = q.value(0).toLongLong();
  h.stayId = q.value(1).toLongLong();
  h.name = text(2);
  h.inpatientNo = text(3);
  h.invoiceNo = text(4);
  h.age = text(5);
  h.sex = text(6);
  h.settledAt = text(7);
  h.stayPeriod = text(8);
  h.amount = Money::fromVariant(q.value(9));
  h.admitted = text(10);
  h.discharged = text(11);
  h.department = text(12);
  h.billDate = text(13);
  return h;
}

std::vector<InvoiceItemAmount> SettlementItemAmounts(Database& db, qint64 settlementNo) {
  // Rows of the same item name are summed into one. The order uses the lowest XMBH00 in each
  // group, so an item with numbers 7 and 3 sorts as 3.
  QSqlQuery q = db.select(QStringLiteral("select XMMC00, sum(XMJE00) from ZY_JZMX00 where JZDH00 = :lvJZDH00 "
                                         "group by XMMC00 order by min(XMBH00)"),
                          {{QStringLiteral(":lvJZDH00"), settlementNo}});
  std::vector<InvoiceItemAmount> items;
  while (q.next()) items.push_back({q.value(0).toString().trimmed(), Money::fromVariant(q.value(1))});
  return items;
}

// Weights each amount by its own ratio before summing: 100.00 at 0.2 and 50.00 at 1 give 70.00.
// SQL leaves out rows where either value is null.
Money SettlementSelfPaid(Database& db, qint64 settlementNo) {
  return Money::fromVariant(db.scalar(QStringLiteral("select sum(XMJE00 * ZFBL00) from ZY_JZMX00 where JZDH00 = :lvJZDH00"),
                                      {{QStringLiteral(":lvJZDH00"), settlementNo}}));
}

InvoiceItemBatch StoreSettlementInvoiceItems(Database& db, qint64 settlementNo) {
  // The procedure commits its batch; with other work open it would commit
  // that too, so it runs only on a session that holds nothing.
  if (db.holdsWrites())
    throw DbError(QStringLiteral("打印清单前有未提交的数据"), QStringLiteral("SP_ZY_QDFPMX: the session holds uncommitted work"));
  StoredProc sp(db, QStringLiteral("SP_ZY_QDFPMX"));
  sp.set(QStringLiteral("AD_JZDH00"), settlementNo);
  sp.exec();
  InvoiceItemBatch result;
  result.userMessage = sp.userMessage();
  result.systemMessage = sp.systemMessage();
  // The batch number is read only when the procedure gave no user message, so check userMessage
  // before passing batch to LoadInvoiceItemBatch.
  if (result.userMessage.isEmpty()) result.batch = sp.get(QStringLiteral("AD_ID0000")).toLongLong();
  return result;
}

std::vector<InvoiceItemPair> LoadInvoiceItemBatch(Database& db, qint64 batch) {
  QSqlQuery q = db.select(QStringLiteral("select FPXM00, XMJE00, FPXM01, XMJE01 from BM_QDFPMX where ID0000 = :lvID0000 "
                                         "order by XH0000"),
                          {{QStringLiteral(":lvID0000"), batch}});
  std::vector<InvoiceItemPair> rows;
  while (q.next()) {
    InvoiceItemPair p;
    p.leftName = q.value(0).toString().trimmed();
    p.leftAmount = Money::fromVariant(q.value(1));
    // The right half of a row may be null. The name then stays empty and rightAmount keeps its
    // initial value.
    p.rightName = q.value(2).isNull() ? QString() : q.value(2).toString().trimmed();
    if (!q.value(3).isNull()) p.rightAmount = Money::fromVariant(q.value(3));
    rows.push_back(p);
  }
  return rows;
}

}  // namespace his::daily_bills

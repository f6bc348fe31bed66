/*
 * Looks up the terminal sale behind a receipt, works out its age, and records terminal
 * transactions in the ledger and in a text file. A sale found by FindPayingSale feeds SaleAgeDays,
 * which needs its saleDate and saleTime untouched. The two writers turn failures into returned
 * text, while the lookups and BookTerminalRefund let database errors through. Nothing here
 * commits, and the functions share no state beyond the database passed in.
 */
#include "deposits/terminal_ledger_service.h"

#include <QDateTime>
#include <QSqlQuery>
#include <cmath>

#include "core/base/app_paths.h"
#include "core/db/stored_proc.h"

namespace his::deposits {

QString PayingSale::cardText() const { return QStringLiteral("发卡行：") + bank + QStringLiteral(" 卡号:") + maskedCard; }

std::optional<PayingSale> FindPayingSale(Database& db, qint64 patientId, const QString& reference) {
  QSqlQuery q = db.select(
      "select FKHMC0, PBHKH0, JYJE00, MISLSH, JYRQ00, XTCKH0, CZRQ00, CZSJ00 from VW_ZY_POSLSZ "
      "where BRID00 = :lvbrid00 and XTCKH0 = :lvXTCKH0 and JYLX00 = '00' and ZT0000 = '1'",
      {{":lvbrid00", patientId}, {":lvXTCKH0", reference.trimmed()}});
  // The query sets no order, so if several sales matched, whichever row came first would be taken.
  if (!q.next()) return std::nullopt;
  PayingSale s;
  s.bank = q.value(0).toString().trimmed();
  s.maskedCard = q.value(1).toString().trimmed();
  s.amount = Money::fromVariant(q.value(2)).toString(2);
  s.mis = q.value(3).toString().trimmed();
  s.date = q.value(4).toString().trimmed();
  s.reference = q.value(5).toString().trimmed();
  s.saleDate = q.value(6).toString().trimmed();
  s.saleTime = q.value(7).toString().trimmed();
  return s;
}

// The result is a fraction of days: a sale one hour old gives 3600 / 86400, rounded to 0.04167.
double SaleAgeDays(Database& db, const PayingSale& sale) {
  QSqlQuery q = db.select("select SERVER_DATE(), SERVER_TIME() from DUAL");
  q.next();
  const QDateTime now = QDateTime::fromString(q.value(0).toString().trimmed() + q.value(1).toString().trimmed(),
                                              "yyyyMMddHH:mm:ss");
  QDateTime at = QDateTime::fromString(sale.saleDate + sale.saleTime, "yyyyMMddHH:mm:ss");
  // Without a readable time the sale counts from midnight of its date, so it can look up to a day
  // older.
  if (!at.isValid()) at = QDateTime::fromString(sale.saleDate, "yyyyMMdd");
  // An unreadable clock or sale date gives 0, the same figure as a sale made this second.
  if (!now.isValid() || !at.isValid()) return 0;
  return std::round(double(at.secsTo(now)) / 86400.0 * 100000.0) / 100000.0;
}

LedgerOutcome WriteTerminalLedger(Database& db, const insurance::POSRecord& r, const LedgerOwner& o) {
  StoredProc sp(db, "SP_ZY_POSLSZ");
  sp.set("AD_BRID00", o.patientId)
      .set("AD_ZYID00", o.stayId)
      .set("AD_ZYH000", o.stayNo.trimmed())
      .set("AD_BRXM00", o.patientName.trimmed())
      .set("AD_CZY000", o.operatorId)
      .set("AD_CZYXM0", o.operatorName)
      .set("AD_CZLX00", o.kind)
      .set("AD_JYLX00", r.field("JYLX00"))
      .set("AD_SKJE00", insurance::ParsePOSAmount(r.field("SKJE00")))
      .set("AD_JYJE00", insurance::ParsePOSAmount(r.field("JYJE00")))
      .set("AD_XFJFJE", r.field("XFJFJE"))
      .set("AD_XJYE00", r.field("XJYE00"))
      .set("AD_CZBZ00", 0);
  // Each name serves twice, as the record's field and, behind "AD_", as the procedure's parameter,
  // so a name added here must exist on both sides.
  for (const char* f : {"SKLSH0", "SKZDH0", "SKRQ00", "SKCKH0", "SKQS00", "KTH000", "MISLSH", "JYSJ00", "JYRQ00", "KLX000",
                        "FKHMC0", "JYMC00", "XTCKH0", "SQM000", "ZDH000", "KHH000", "ZDLSH0", "ZDPCH0", "ICKXLH", "PBHKH0",
                        "YZDLSH", "YJYRQ0", "YXTCKH", "LJJG00", "FQQS00", "CWSM00"})
    sp.set(QStringLiteral("AD_") + f, r.field(f));
  LedgerOutcome out;
  try {
    sp.exec();
    out.message = sp.userMessage();
    out.detail = sp.systemMessage();
    // The number is read only after a success; a refusal or a database error leaves it 0.
    if (out.message.isEmpty()) out.ledgerNo = sp.get("AD_XTGZH0").toLongLong();
  } catch (const DbError& e) {
    out.message = QStringLiteral("保存pos交易流水帐错误!");
    out.detail = e.text();
  }
  return out;
}

QString WriteTerminalRecord(const insurance::POSRecord& record, const insurance::POSFileContext& context,
                            QString* error) {
  try {
    return insurance::WritePOSRecordFile(programDir(), record, context, QDateTime::currentDateTime());
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return {};
  }
}

int BookTerminalRefund(Database& db, qint64 patientId, const QString& reference, qint64 document, const Money& amount) {
  // Counted before the update, because the update sets DJH000 and the same condition would then
  // find nothing. Both conditions must stay identical for the returned count to be true.
  const int before = db.scalar("select count(*) from ZY_POSLSZ where BRID00 = :b and XTCKH0 = :r and DJH000 = 0",
                               {{":b", patientId}, {":r", reference}})
                         .toInt();
  db.exec("update ZY_POSLSZ set DJH000 = :lvDJH000, JFJE00 = :lvJFJE00, JFRQ00 = SERVER_DATE(), JFSJ00 = SERVER_TIME(), "
          "ZT0000 = '1' where BRID00 = :lvbrid00 and XTCKH0 = :lvXTCKH0 and DJH000 = 0",
          {{":lvDJH000", document}, {":lvJFJE00", amount.toVariant()}, {":lvbrid00", patientId}, {":lvXTCKH0", reference}});
  return before;
}

}  // namespace his::deposits

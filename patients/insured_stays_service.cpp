/*
 * Counts insured stays in ZY_BRXXB0 before a new admission, as a finished notice for the current
 * year or as a yes or no for the last days. Both queries compare RYRQ00 with a yyyyMMdd text,
 * where text order equals date order.
 */
#include "patients/insured_stays_service.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace his::patients {

namespace {
// Insured stays carry the fee category of the medical insurance.
constexpr int kInsuredFeeNo = 3;
}  // namespace

QString InsuredStaysThisYearNotice(Database& db, qint64 patientId, const QString& cardNo) {
  const QDate today = db.serverNow().date();
  // Every stay admitted since the first of January counts, that day's too.
  const QString yearStart = QDate(today.year(), 1, 1).toString("yyyyMMdd");
  const bool byPatient = patientId > 0;
  // Several patient rows can hold the same card, so the card branch counts the stays of all of
  // them together.
  QSqlQuery q = db.select(
      byPatient ? "select count(ZYID00), max(RYRQ00) from ZY_BRXXB0 where BRID00 = :lvBRID00"
                  " and RYRQ00 >= :lvYearStart and FBBH00 = :lvFBBH00"
                : "select count(ZYID00), max(RYRQ00) from ZY_BRXXB0 where BRID00 in"
                  " (select BRID00 from BM_BRXXB0 where YBKH00 = :lvYBKH00)"
                  " and RYRQ00 >= :lvYearStart and FBBH00 = :lvFBBH00",
      byPatient ? Binds{{":lvBRID00", patientId}, {":lvYearStart", yearStart}, {":lvFBBH00", kInsuredFeeNo}}
                : Binds{{":lvYBKH00", cardNo.trimmed()}, {":lvYearStart", yearStart}, {":lvFBBH00", kInsuredFeeNo}});
  // count() returns a row even when no stay matches, so the number itself must be tested; max()
  // would be null then.
  if (!q.next() || q.value(0).toLongLong() <= 0) return {};
  const QString count = QString::number(q.value(0).toLongLong());
  const QString latest = q.value(1).toString().trimmed();
  if (byPatient)
    return QStringLiteral(" 请注意! 病人本年度在本院已有") + count + QStringLiteral("次住院记录,其最后一次入院日期为:") +
           latest;
  return QStringLiteral(" 请注意! 医保卡号为:") + cardNo.trimmed() + QStringLiteral("的病人本年度在本院已有") + count +
         QStringLiteral("次住院记录,其最后一次入院日期为:") + latest;
}

bool InsuredStayWithinDays(Database& db, qint64 patientId, int days) {
  // With today 20240120 and 15 days the bound is 20240105, and a stay admitted on that day still
  // counts.
  const QString since = db.serverNow().date().addDays(-days).toString("yyyyMMdd");
  return db.scalar("select count(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00 and RYRQ00 >= :lvSince"
                   " and FBBH00 = :lvFBBH00",
                   {{":lvBRID00", patientId}, {":lvSince", since}, {":lvFBBH00", kInsuredFeeNo}})
             .toLongLong() > 0;
}

}  // namespace his::patients

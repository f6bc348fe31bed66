/*
 * Reads the discharged stays and the notice of one of them from VW_ZY_BRZY00. The list supplies
 * the ZYID00 with which the second query fetches a single stay; what the user types travels as
 * bound values, not as SQL text.
 */
#include "patients/discharge_notice_service.h"

#include <QSqlQuery>

namespace his::patients {

PickRows SearchDischarged(Database& db, const QString& cardNo, const QString& inpatientNo) {
  // Only what the list shows, its red and the notice's key: the view's other
  // columns cost a server round of joins for every discharged stay.
  QString sql = QStringLiteral(
      "select ZYID00, BRZT00, ZYH000, XM0000, XB0000, RYRQ00, RYSJ00, DQBQMC, DQKSMC, RYCWH0, CYRQ00 "
      "from VW_ZY_BRZY00 where BRZT00 in ('4', '5')");
  Binds binds;
  if (!cardNo.trimmed().isEmpty()) {
    // The card leads to its patient, so all of that patient's discharged stays are listed.
    sql += QStringLiteral(" and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
    binds.emplace_back(":lvICKH00", cardNo.trimmed());
  }
  if (!inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 like :lvZYH000");
    binds.emplace_back(":lvZYH000", inpatientNo.trimmed() + '%');
  }
  return ReadPickRows(db, sql + QStringLiteral(" order by ZYH000"), binds);
}

std::optional<QHash<QString, QString>> DischargeNoticeFields(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(
      "select ZYH000, XM0000, XB0000, DQBQMC, DQKSMC, RYCWH0, RYRQ00, CYRQ00,"
      " (select y.XM0000 from ZY_JZB000 j join BM_YGBM00 y on y.YGBH00 = j.JZY000 where j.ZYID00 = v.ZYID00"
      "  order by j.JZDH00 desc limit 1)"
      " from VW_ZY_BRZY00 v where ZYID00 = :lvZYID00",
      {{":lvZYID00", stayId}});
  if (!q.next()) return std::nullopt;
  // Matched to the select by position: column 3, DQBQMC, fills qrlb_DQBQ00, and column 8, the
  // subquery, fills qrlb_CZYXM0. A change to the select needs the same change here and in the
  // loop's bound of 9; a null column becomes an empty text.
  static const char* const kFields[] = {"qrlb_ZYH000", "qrlb_XM0000", "qrlb_XB0000", "qrlb_DQBQ00", "qrlb_DQKS00",
                                        "qrlb_CWH000", "qrlb_RYRQ00", "qrlb_CYRQ00", "qrlb_CZYXM0"};
  QHash<QString, QString> fields;
  for (int i = 0; i < 9; ++i) fields.insert(QString::fromLatin1(kFields[i]), q.value(i).toString().trimmed());
  return fields;
}

}  // namespace his::patients

/*
 * Reads a stay's scheme serials and its patient's insurance identity in one query, and tells
 * whether such a serial stands for a registration.
 */
#include "patients/stay_insurance_ids.h"

#include <QSqlQuery>

namespace his::patients {

StayInsuranceIds ReadStayInsuranceIds(Database &db, qint64 stayId) {
  // Left joins keep the stay's own serials available when the patient or the insurance category
  // has no matching row.
  QSqlQuery q = db.select(
      "select NVL(a.YBZYH0, '0'), NVL(a.SYZYH0, '0'), NVL(a.BJZYH0, '0'), "
      "a.GSDJH0, NVL(y.SFXNH0, '0'), b.YBID00,"
      " b.YBKH00 from ZY_BRXXB0 a left join BM_BRXXB0 b on b.BRID00 = a.BRID00"
      " left join IC_YBBRLB y on y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00 "
      "where a.ZYID00 = :lvZYID00",
      {{":lvZYID00", stayId}});
  StayInsuranceIds s;
  if (!q.next())
    return s;
  // Fields are taken by position, so a change to the select list must be matched in the numbers
  // below.
  const auto text = [&](int i) { return q.value(i).toString().trimmed(); };
  s.serial = text(0);
  s.maternitySerial = text(1);
  s.thirdSerial = text(2);
  s.workInjuryNo = text(3);
  s.ruralFlag = text(4);
  s.insuredNo = text(5);
  s.cardNo = text(6);
  return s;
}

bool HoldsSerial(const QString &serial) {
  // The comparison is exact and expects trimmed text, as ReadStayInsuranceIds delivers it.
  return !serial.isEmpty() && serial != QLatin1String("0");
}

} // namespace his::patients

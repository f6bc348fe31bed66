/*
 * Checks, saves, deletes and lists blood donations, and finds the stay they belong to. A save
 * expects an entry that CheckDonationEntry has passed, and reports a refusal by the procedure as a
 * SaveResult; only after success is the transaction committed.
 */
#include "patients/blood_info_service.h"

#include <cmath>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::patients {

QString CheckDonationEntry(const DonationEntry& e) {
  if (e.relation.trimmed().isEmpty()) return QStringLiteral("患者关系不能为空！");
  if (e.name.trimmed().isEmpty()) return QStringLiteral("姓   名不能为空！");
  if (e.idNumber.trimmed().isEmpty()) return QStringLiteral("身份证号不能为空！");
  const QString quantity = e.quantity.trimmed();
  bool ok = true;
  // An empty quantity is allowed and saved as 0. "12x" fails the conversion; "nan" and "inf"
  // convert, so isfinite has to turn them away.
  if (!quantity.isEmpty()) ok = std::isfinite(quantity.toDouble(&ok)) && ok;
  if (!ok) return QStringLiteral("献血量[%1]不是有效的数字,请重新输入！").arg(quantity);
  return {};
}

SaveResult SaveDonation(Database& db, const DonationStay& stay, qint64 rowId, const DonationEntry& e) {
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_XYBRXXDJ"));
  // Row id 0 sends P_CZZT00 "0" for an addition; another id sends "1" for a change of that row.
  sp.set("P_ID0000", rowId)
      .set("P_BRID00", stay.patientId)
      .set("P_ZYH000", stay.inpatientNo.trimmed())
      .set("P_ZYID00", stay.stayId)
      .set("P_XM0000", e.name.trimmed())
      .set("P_BRZJBH", e.idNumber.trimmed())
      .set("P_BRLXDH", e.phone.trimmed())
      .set("P_BRJSGX", e.relation.trimmed())
      .set("P_XXSL00", e.quantity.trimmed().isEmpty() ? 0.0 : e.quantity.trimmed().toDouble())
      .set("P_XXDW00", e.unit.trimmed())
      .set("P_XXRQ00", e.date)
      .set("P_BXRQ00", QVariant(QMetaType(QMetaType::QString)))
      .set("P_CZZT00", rowId == 0 ? "0" : "1");
  sp.exec();
  SaveResult r{sp.text("P_YHMSG0"), sp.text("P_SYSMSG")};
  if (!r.ok()) {
    tx.rollback();
    return r;
  }
  tx.commit();
  return r;
}

void DeleteDonation(Database& db, qint64 rowId) {
  TransactionGuard tx(db);
  db.exec("delete from ZY_XYBRXX where ID0000 = :lvID0000", {{":lvID0000", rowId}});
  tx.commit();
}

PickRows LoadDonations(Database& db, const QString& inpatientNo) {
  return ReadPickRows(db, "select * from ZY_XYBRXX where ZYH000 = :lvzyh000 order by ID0000",
                      {{":lvzyh000", inpatientNo.trimmed()}});
}

std::optional<DonationStay> LatestStay(Database& db, qint64 patientId) {
  // Without a stay the inner max is NULL, which equals no ZYID00, so the query returns no row.
  QSqlQuery q = db.select(
      "select ZYID00, ZYH000 from ZY_BRXXB0 where ZYID00 = (select max(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00)",
      {{":lvBRID00", patientId}});
  if (!q.next()) return std::nullopt;
  return DonationStay{patientId, q.value(0).toLongLong(), q.value(1).toString().trimmed()};
}

}  // namespace his::patients

#pragma once
// What the charge benchmarks share: a few catalogue items of the scaled
// demo and a charge of 50 typed lines over them (two of each, self-paid),
// done by the demo's internal-medicine department and doctor.
#include <vector>

#include "charges/charge_entry_service.h"
#include "core/db/database.h"

namespace his::bench {

struct ChargeItem {
  qint64 id;
  QString name, unit;
  Money price;
};

inline std::vector<ChargeItem> SomeChargeItems(Database& db, int count) {
  std::vector<ChargeItem> items;
  QSqlQuery q = db.select("select SFXMID, XMMC00, DW0000, SFJE00 from BM_YYSFXM where SFXMID >= 100000 and FLAG00 = '1' "
                          "order by SFXMID limit :n",
                          {{":n", count}});
  while (q.next())
    items.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                     Money::fromVariant(q.value(3))});
  return items;
}

inline std::vector<charges::ChargeRow> TwoOfEach(const std::vector<ChargeItem>& items) {
  std::vector<charges::ChargeRow> rows;
  for (const ChargeItem& i : items) {
    charges::ChargeRow r;
    r.itemId = QString::number(i.id);
    r.itemName = i.name;
    r.unit = i.unit;
    r.price = i.price.toString(4);
    r.quantity = QStringLiteral("2");
    r.amount = (i.price + i.price).toString(2);
    r.selfPaid = r.amount;
    r.billed = r.other = QStringLiteral("0");
    r.selfRatio = QStringLiteral("1");
    r.deptNo = QStringLiteral("201");
    r.doctorNo = QStringLiteral("3001");
    r.deptName = QStringLiteral("内科");
    r.doctorName = QStringLiteral("李明");
    r.registered = QStringLiteral("1");
    rows.push_back(r);
  }
  return rows;
}

// A charge of `rows` on the stay by the demo's cashier, fee category 1.
inline charges::SaveRequest CashierSaveRequest(qint64 stay, qint64 patient, const QString& inpatientNo,
                                               const QString& name, const QString& categoryName,
                                               std::vector<charges::ChargeRow> rows) {
  charges::SaveRequest req;
  req.stay = stay;
  req.patient = patient;
  req.inpatientNo = inpatientNo;
  req.patientName = name;
  req.categoryName = categoryName;
  req.feeCategory = 1;
  req.operatorId = 1001;
  req.operatorName = QStringLiteral("王收费");
  req.operatorDept = 101;
  req.rows = std::move(rows);
  return req;
}

// The plain-SQL floor's lines of TwoOfEach: one insert each into ZY_FYMX00
// under `document`, settled by `settlement` (0: not settled). Gives their
// total; the caller commits.
inline Money InsertTwoOfEachLines(Database& db, qint64 document, qint64 settlement, qint64 stay, qint64 patient,
                                  const QString& inpatientNo, const std::vector<ChargeItem>& items) {
  Money total;
  for (const ChargeItem& i : items) {
    const Money amount = i.price + i.price;
    total += amount;
    db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, "
            "XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CXBZ00, JMBZ00, "
            "JMJE00, JZDH00, YEXM00, SFYP00, CZRQ00, CZSJ00) values (:id, :djh, :zy, :br, :zyh, :xm, :mc, '', :dw, "
            ":dj, 2, :hj, :hj, 0, 0, 1, 201, 3001, 201, 3001, '1', 'Z', '0', 0, :jz, '', 'N', '20261214', '10:00:00')",
            {{":id", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":djh", document}, {":zy", stay}, {":br", patient},
             {":zyh", inpatientNo}, {":xm", i.id}, {":mc", i.name}, {":dw", i.unit}, {":dj", i.price.toVariant()},
             {":hj", amount.toVariant()}, {":jz", settlement}});
  }
  return total;
}

}  // namespace his::bench

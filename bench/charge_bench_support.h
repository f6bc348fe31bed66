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

}  // namespace his::bench

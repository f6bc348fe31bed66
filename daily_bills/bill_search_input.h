#pragma once
// What the daily-bill windows' search boxes type in: a stay's inpatient
// number, name, ward, bed, operator and department, and a period of whole
// days. Each window turns it into its own filter (by prefix or exact).
#include <QDate>
#include <QString>

namespace his::daily_bills {

struct BillSearchInput {
  QString inpatientNo;   // edZYH
  QString name;          // edXM
  QString ward;          // edBQMC
  QString bed;           // edCWH
  QString bedPrefix;     // the picked ward's prefix, put before the bed
  QString operatorName;  // edCZYXM; empty where the window has no operator field
  QString department;    // edKSMC
  QDate from, to;        // both days whole
};

}  // namespace his::daily_bills

/*
 * Turns a comma-separated deposit list into document numbers and an SQL condition, and splits the
 * money of deposits taken back against the patient's part.
 */
#include "core/db/deposit_takeback.h"

#include <algorithm>
#include <set>

namespace his {

DepositList ParseDepositList(const QString& text) {
  DepositList out;
  // The set drops repeats and sorts: "71002,71001,71002,0" gives 71001, 71002.
  std::set<qint64> listed;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 no = part.trimmed().toLongLong(&ok);
    if (!ok || no < 0) {
      out.refused = part.trimmed();
      return out;
    }
    if (no != 0) listed.insert(no);
  }
  out.documents.assign(listed.begin(), listed.end());
  return out;
}

QString DepositList::condition(const QString& column, Binds& binds) const {
  // An empty "in ()" is no valid SQL, so an empty list becomes a condition that is false for each
  // row.
  if (documents.empty()) return QStringLiteral(" and 1 = 0");
  QStringList names;
  for (qint64 no : documents) {
    const QString name = QStringLiteral(":lvJFDJH%1").arg(names.size() + 1);
    names << name;
    binds.push_back({name, no});
  }
  return QStringLiteral(" and %1 in (%2)").arg(column, names.join(QStringLiteral(", ")));
}

MoneyDueBack SplitDueBack(const Money& cashTaken, const Money& transferTaken, const Money& patientPart) {
  // Cash 100, transfer 50, part 80: transfer pays 50, cash 30, leaving 70 and 0.
  const Money fromTransfer = std::clamp(patientPart, Money(), std::max(Money(), transferTaken));
  return {cashTaken - (patientPart - fromTransfer), transferTaken - fromTransfer};
}

}  // namespace his

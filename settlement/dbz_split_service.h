#pragma once
// What the single-disease split dialog shows of a split: the disease's name
// and quota under the stay's interface flag and the item lines of the two
// documents the split made; and the rule that decides whether the two parts
// may be settled apart.

#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::settlement {

struct DBZSplitLine {
  QString name;  // XMMC00
  Money amount;  // HJJE00
};

struct DBZSplitView {
  bool diseaseFound = false;  // a BM_DBZDEB row of the code and flag
  QString diseaseName;        // DBZMC0
  Money quota;                // YBHDJE
  QList<DBZSplitLine> diseaseLines, otherLines;
};

DBZSplitView LoadDBZSplitView(Database& db, qint64 stayId, const QString& code, qint64 diseaseDoc, qint64 otherDoc);

// What keeps the parts from being settled apart: total − disease part −
// other part rounded to the cent (below half a cent is none).
Money DBZSplitDifference(Money total, Money diseasePart, Money otherPart);

// An amount as plain number text: no grouping, no trailing zeros ("4000.5").
QString PlainAmountText(Money amount);

}  // namespace his::settlement

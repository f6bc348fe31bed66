#pragma once
// TfrmZYSF_ShowSomeBR "病人类别选择": service half. The group of insured
// stays in hospital a batch run takes: by ward, insurance centre and
// hospital branch. The condition goes back as bound clauses with their
// values, never as text holding a value.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "settlement/yb_pre_settle_service.h"

namespace his::settlement {

inline const QString kAllWards = QStringLiteral("所有病区");
inline const QString kAllPatients = QStringLiteral("所有病人");
inline const QString kOtherRegion = QStringLiteral("异地医保");
inline const QString kAllBranches = QStringLiteral("全 部");

struct GroupChoice {
  QString text, value;
};
struct GroupLists {
  QStringList wards;                  // "所有病区" first
  std::vector<GroupChoice> centres;   // "所有病人" (-1) first, "异地医保" last
  std::vector<GroupChoice> branches;  // "全 部" (0) first
};
GroupLists LoadGroupLists(Database& db);

// The condition of the three choices (each at its first entry adds nothing).
BoundClause GroupCondition(const QString& ward, const GroupChoice& centre, const GroupChoice& branch);

struct GroupRow {
  QString ward, bed, inpatientNo, record, name, sex, admitDate, admitTime, category;
};
// The stays the condition lists; showRural false leaves the rural scheme out.
std::vector<GroupRow> ListGroup(Database& db, const BoundClause& condition, bool showRural);

}  // namespace his::settlement

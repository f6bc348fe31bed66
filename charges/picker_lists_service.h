#pragma once
// The small pick lists of charge entry, service half:
// TfrmMZSF_ZHXMMCInput "组合项目输入" (combined items with their lines and
// default executing department), TfrmMZSF_ShowInput "辅助输入医生信息"
// (doctors) and TfrmMZSF_ShowBMMC "选择部门名称" (departments, a department
// filter taking its sub-departments). Typed texts reach the SQL as bound
// patterns; a typed "%" stays a wildcard.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

#include "core/db/database.h"

namespace his::charges {

enum class PickKind { Code, Pinyin, Wubi };
// FZSRF0 as these pickers read it: anything unknown leaves pinyin.
PickKind PickKindOf(const QString& fzsrf0);

inline const QString kAllDepartments = QStringLiteral("所有科室");

// One row of a pick list, its values by upper-case column name. The rows of
// one list share their column names: a picker reads hundreds of rows a
// keystroke, and a map of its own for every row costs as much as the query.
class PickRow {
 public:
  using Columns = std::shared_ptr<const QHash<QString, int>>;
  PickRow() = default;
  PickRow(Columns columns, QVariantList values) : columns_(std::move(columns)), values_(std::move(values)) {}
  // The column's value; an invalid QVariant when the list has no such column.
  QVariant value(const QString& column) const {
    const int i = columns_ ? columns_->value(column, -1) : -1;
    return i < 0 ? QVariant() : values_.value(i);
  }
  QVariantMap toMap() const;

 private:
  Columns columns_;
  QVariantList values_;
};
using PickRows = std::vector<PickRow>;

PickRows SearchCombinations(Database& db, PickKind kind, const QString& text, bool prefixMatch);
// The lines of a combination for an insurance centre (patient category "0").
PickRows CombinationLines(Database& db, qint64 combination, const QString& centre);
// The default executing department of a combination: name and number, empty when none.
std::pair<QString, QString> CombinationDepartment(Database& db, qint64 combination);

PickRows SearchDoctors(Database& db, PickKind kind, const QString& text, bool prefixMatch, const QString& department);
QStringList DoctorFilterNames(Database& db);
PickRows SearchDepartments(Database& db, PickKind kind, const QString& text, bool prefixMatch, const QString& department);
QStringList DepartmentFilterNames(Database& db);

// Shared by the pickers: rows by upper-case column name.
PickRows ReadRows(QSqlQuery& q);

}  // namespace his::charges

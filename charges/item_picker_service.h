#pragma once
// TfrmMZSF_ShowAllSFXMMC "选择收费项目名称": service half. The item list
// within the patient's insurance centre, insurance patient category and fee
// category, searched by code, pinyin, wubi or sequence number, optionally
// within an item class, and, with ZY_LSCLSFXZ "Y", only among the items the
// stay's and the grid's eligible items allow (the restricted-use rule).
// What the cashier types and every value of the stay reach the SQL as binds;
// a typed "%" stays a wildcard.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

#include "charges/picker_lists_service.h"
#include "core/db/database.h"

namespace his::charges {

enum class ItemSearchKind { Code, Pinyin, Wubi, Sequence };
// The operator's search kind (FZSRF0) as the picker's radio buttons take it.
ItemSearchKind ItemSearchKindOf(const QString& fzsrf0);

// One row of the grid the restriction's grid clause walks.
struct RestrictionEntry {
  QString gjbm, lscl, jsxm, sfxmid;
};

struct ItemSearch {
  QString centre;           // YBZXLB; blank: "0"
  QString patientCategory;  // YBBRLB; blank: "0"
  QString feeCategory;      // FBBH00; blank: no condition
  ItemSearchKind kind = ItemSearchKind::Pinyin;
  QString text;
  bool prefixMatch = true;  // IPTDRT "Y"
  QString itemClass;        // a class name; "所有类别" or blank: every class
  bool restrict = false;    // ZY_LSCLSFXZ "Y"
  qint64 stay = 0;
  std::vector<RestrictionEntry> grid;
};

inline const QString kAllClasses = QStringLiteral("所有类别");

struct BuiltSql {
  QString sql;
  Binds binds;
};
// The first list, before anything is typed.
BuiltSql BuildFirstItemList(const ItemSearch& s);
// The search; reads the class prefix and the restriction data.
BuiltSql BuildItemSearch(Database& db, const ItemSearch& s);

// The stay clause of the restricted-use rule, with its binds.
BuiltSql BuildStayRestriction(Database& db, qint64 stay);
// The grid clause over the grid rows whose item is unrestricted ("0").
BuiltSql BuildGridRestriction(Database& db, const std::vector<RestrictionEntry>& grid);
// A comma list without entries that occur within the part already kept:
// "12,123,12" -> "12,123"; "123,12" -> "123".
QString DistinctCommaList(const QString& list);

// The lists carry the grid's columns, the insurance flag SFYBXM and the item
// SFXMID; ReadItemRow gives the chosen item's whole row.
PickRows RunItemQuery(Database& db, const BuiltSql& q, int limit = 500);
// The whole catalogue row of an item within the search's insurance centre,
// patient category and fee category; empty when there is none. Rows of one
// item that differ in the patient or fee category carry the same terms.
QVariantMap ReadItemRow(Database& db, const ItemSearch& s, qint64 item);
QStringList ItemClassNames(Database& db);

}  // namespace his::charges

#pragma once
// The address dictionary BM_BRXXZD behind the admission forms' address
// edits: provinces (level 1), cities or counties (2), towns (3) and villages
// (4), each entry under its parent (FJDID0, 0 = none), with the default entry
// of a level (SFMRZ0 '0'). What a level's lookup may offer, the default
// birthplace and area, and the full address the levels make.
// Ids are texts as the forms keep them ("0" = none); they reach SQL bound.
#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his::patients {

inline const QString kAddressTable = QStringLiteral("BM_BRXXZD");

// A condition for the lookup over the dictionary, with its binds.
struct AddressFilter {
  QString text;
  Binds binds;
};

// The valid entries of a level: a province, or (levels 2 to 4) an entry
// under the chosen entry of the level above or without a parent.
AddressFilter AddressLevelFilter(int level, const QString& parentId);
// The area of the new-patient form: the cities of the chosen birthplace, or
// every city while no birthplace is chosen.
AddressFilter AreaFilter(const QString& birthplaceId);

struct AddressEntry {
  QString name;
  QString id = QStringLiteral("0");
  bool found = false;
};
// The default entry of a level (SFMRZ0 '0'); found false without one.
AddressEntry DefaultAddressEntry(Database& db, int level);

// The full address of its levels: the trimmed levels joined without a
// separator; empty when every level is empty.
QString JoinAddressLevels(const QStringList& levels);

// The four levels of an address as a patient row keeps them.
struct AddressLevels {
  QString province, city, town, village;
  QStringList List() const { return {province, city, town, village}; }
  QString Joined() const { return JoinAddressLevels(List()); }
};
// The address as the admission stores it: the typed full address (trimmed),
// else its levels joined.
QString ComposedAddress(const QString& fullAddress, const AddressLevels& levels);

}  // namespace his::patients

/*
 * Builds the conditions that limit the address lookup, reads a level's default entry and joins
 * levels into one address. The filters are only text with binds and touch no database themselves;
 * DefaultAddressEntry alone runs a query.
 */
#include "patients/address_service.h"

namespace his::patients {

namespace {

// Blank or non-numeric ids become 0, the same as "no parent", so " 12 " gives 12 and "abc" gives
// 0.
qint64 IdValue(const QString& id) {
  bool ok = false;
  const qint64 v = id.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

}  // namespace

AddressFilter AddressLevelFilter(int level, const QString& parentId) {
  // The lookup's filter carries every value as a bind, constants included.
  if (level <= 1) return {QStringLiteral(" SFYX00=:lvSFYX00 and ZDLB00=1 "), {{":lvSFYX00", "Y"}}};
  // Level 3 with parent "57" offers the level 3 entries whose FJDID0 is 57 or 0; with parent "0"
  // only those without a parent remain. The brackets keep the OR from bypassing the level and
  // validity conditions.
  return {QStringLiteral(" SFYX00=:lvSFYX00 and ZDLB00=:lvZDLB00 and (FJDID0=0 OR FJDID0=:lvFJDID0)"),
          {{":lvSFYX00", "Y"}, {":lvZDLB00", level}, {":lvFJDID0", IdValue(parentId)}}};
}

AddressFilter AreaFilter(const QString& birthplaceId) {
  // Unlike the level filter, a chosen birthplace shuts out cities without a parent. The one id is
  // bound under two names: as 0 it makes the first test true and lets all valid cities through.
  return {QStringLiteral(" SFYX00=:lvSFYX00 and ZDLB00=2 and (:lvBirthplace=0 OR FJDID0=:lvFJDID0)"),
          {{":lvSFYX00", "Y"}, {":lvBirthplace", IdValue(birthplaceId)}, {":lvFJDID0", IdValue(birthplaceId)}}};
}

// If several entries are marked as default, the first by XXZDID is taken. Without a row the entry
// keeps its initial id "0" and an empty name.
AddressEntry DefaultAddressEntry(Database& db, int level) {
  QSqlQuery q = db.select("select MC0000, XXZDID from BM_BRXXZD where ZDLB00 = :lvZDLB00 and SFMRZ0 = '0' "
                          "order by XXZDID",
                          {{":lvZDLB00", level}});
  AddressEntry e;
  if (!q.next()) return e;
  e.name = q.value(0).toString().trimmed();
  e.id = q.value(1).toString().trimmed();
  e.found = true;
  return e;
}

// A full address of blanks only counts as empty and gives way to the levels.
QString ComposedAddress(const QString& fullAddress, const AddressLevels& levels) {
  return fullAddress.trimmed().isEmpty() ? levels.Joined() : fullAddress.trimmed();
}

QString JoinAddressLevels(const QStringList& levels) {
  QString joined;
  // An empty level leaves no gap: "福建省 ", "" and "石井镇" give "福建省石井镇".
  for (const QString& l : levels) joined += l.trimmed();
  return joined;
}

}  // namespace his::patients

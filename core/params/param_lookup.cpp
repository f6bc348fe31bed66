/*
 * Reads single parameters straight from the table: LookupParameter filters by system and hospital
 * and falls back to a default, ReadParameterRow goes by code alone, and NthField cuts one field
 * out of a list.
 */
#include "core/params/param_lookup.h"

#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his {

QString LookupParameter(const QString& name, const QString& def) {
  const SessionState& s = Session();
  // Commas around both texts make instr match whole codes: system 12 is found in "3,12" but not in
  // "3,123".
  QSqlQuery q = HisDb().select(
        "SELECT a.VALUE0 FROM XT_XTCS00 a where upper(trim(a.NAME00))=:n"
        " and (nvl(a.YYID00,'0')=:yy or trim(nvl(a.YYID00,'0'))='0')"
        " AND (a.SYXT00='999' or instr(','||a.SYXT00||',' , ','||:xt||',')>0 )",
        {{":n", name.trimmed().toUpper()}, {":yy", s.DeptHospitalId}, {":xt", s.SystemCode}});
  if (q.next()) {
    const QString v = q.value(0).toString().trimmed();
    return v.isEmpty() ? def : v;
  }
  return def;
}

QString ReadParameterRow(const QString& name, bool* found) {
  QSqlQuery q = HisDb().select("select VALUE0 from XT_XTCS00 WHERE NAME00=:n", {{":n", name}});
  *found = q.next();
  return *found ? q.value(0).toString() : QString();
}

// For "a,b" cut at commas, n = 0 gives "a" and n = 5 gives "b".
QString NthField(const QString& text, const QString& sep, int n) {
  QString t = text;
  if (!t.endsWith(sep)) t += sep;
  QStringList parts = t.split(sep);
  parts.removeLast();  // after the final separator
  if (parts.isEmpty()) return {};
  if (n < 1) n = 1;
  return n <= parts.size() ? parts.at(n - 1) : parts.last();
}

}  // namespace his

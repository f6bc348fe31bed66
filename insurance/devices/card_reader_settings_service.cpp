/*
 * Loads the choices for the reader settings and carries the chosen values into the session and the
 * ini file. Per-reader values travel as semicolon-separated lists whose position is the reader's
 * index, so the three lists must stay the same length and in the same order.
 */
#include "insurance/devices/card_reader_settings_service.h"

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"

namespace his::insurance {

QString CombinedReaderType() {
  // The ini file is read on each call, so a changed code takes effect without a restart.
  const QString v = IniFile(programFile("Login.INI")).value("ICK", "ZHKJDM").trimmed();
  return v.isEmpty() ? QStringLiteral("YKT-1B1") : v;
}

QList<CodeName> LoadReaderTypes(Database& db, bool withCombined) {
  QList<CodeName> out;
  const QString combined = CombinedReaderType();
  QSqlQuery q = db.select("select KJDH00,KJMC00 from IC_KJDM00 where SYBZ00 <> '0' order by SYBZ00");
  while (q.next()) {
    const QString code = q.value(0).toString().trimmed();
    // The combined type is left out unless the caller asks for it.
    if (!withCombined && code == combined) continue;
    out << CodeName{code, q.value(1).toString().trimmed()};
  }
  return out;
}

QList<CodeName> LoadCardKinds(Database& db, bool insuranceOnly) {
  QList<CodeName> out;
  QString sql = "select KLDH00,KLWBMC,KLLB00 from IC_KLDM00 where SYBZ00 <> '0'";
  if (insuranceOnly) sql += " and KLLB00='1'";
  QSqlQuery q = db.select(sql + " order by SYBZ00");
  while (q.next()) out << CodeName{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
  return out;
}

void ApplyReaderSettings(SessionState& s, const ReaderSettings& r) {
  s.CardPortInUse = r.portInUse;
  QString ports, types, kinds;
  // Each entry ends with a semicolon: ports 1 and 3 become "1;3;".
  for (int i = 0; i < r.count && i < 4; ++i) {
    ports += QString::number(r.ports[i]) + ";";
    types += r.types[i] + ";";
    kinds += r.kinds[i] + ";";
  }
  s.CardReaderPorts = ports;
  s.CardReaderTypes = types;
  s.PatientCardKinds = kinds;
  s.StaffCardKind = r.employeeKind;
  s.InsuranceCardKind = r.insuranceKind;
}

bool WriteReaderSettings(const QString& iniPath, const SessionState& s) {
  IniFile ini(iniPath);
  auto withoutLast = [](QString v) {
    // Only one semicolon is dropped, so "A;;" becomes "A;" and an empty last entry keeps its
    // place.
    if (v.endsWith(';')) v.chop(1);
    return v;
  };
  ini.setValue("ICK", "COM", withoutLast(s.CardReaderPorts));
  ini.setValue("ICK", "ICKJ", withoutLast(s.CardReaderTypes));
  ini.setValue("ICK", "BRKL", withoutLast(s.PatientCardKinds));
  ini.setValue("ICK", "YGKL", s.StaffCardKind);
  // An empty second staff kind leaves any existing YGKL2 entry untouched.
  if (!s.StaffCardKind2.isEmpty()) ini.setValue("ICK", "YGKL2", s.StaffCardKind2);
  ini.setValue("ICK", "YBKL", s.InsuranceCardKind);
  return ini.save();
}

}  // namespace his::insurance

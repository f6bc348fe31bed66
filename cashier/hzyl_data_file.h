#pragma once
// The rural cooperative scheme's data file of a settled stay, which the
// scheme's own program reads from ZY_HZYL_DATAPATH: DATAPATH/C/C_N.hzyl (C
// the patient's medical certificate number, N the name), in the scheme's
// code page with CR LF line ends. Line 1 is the discharge date
// ("YYYY-MM-DD") and the invoice serial (the settlement number when the
// serial is "0"), ";" between; then one line per charge of the stay
// (vw_zy_rqdmx4, by the time charged) with its eleven values joined by ";".
//
// The settlement, the re-settlement, the invoice reprint and the receipt
// audit write it after their commit. A patient outside the scheme, a stay
// not discharged or the file switched off write nothing and say nothing;
// every other refusal is told, and no part-written file is ever left: the
// file is written beside its name and renamed into place. What would take
// the file outside its folder (a certificate number or name holding a path
// separator or ".."), a value the code page cannot carry, and a value
// holding ";" or a line break are refused naming what holds them.
#include <QByteArray>
#include <QString>

#include "core/db/database.h"

namespace his::cashier {

struct HZYLSettings {
  QString on = QStringLiteral("N");           // ZY_HZYL_SFQYHZYLJK: anything but "N" writes the file
  QString dataPath;                           // ZY_HZYL_DATAPATH
  QString feeCategory = QStringLiteral("-2");  // ZY_HZYL_HZYLBRFB: the scheme's patients' fee category
  QByteArray codePage = "GBK";
};
// The settings as the program read them at start-up.
HZYLSettings SessionHZYLSettings();

// What became of one file: nothing to write (Silent), a refusal (a box
// with caption and text, or with `dialog` the error dialog with its
// detail), or the file written at `path`.
struct HZYLFileResult {
  enum Kind { Silent, Refused, Written } kind = Silent;
  QString caption, message, detail;
  bool dialog = false;
  QString path;
};

// The file of the settlement (ids as texts; an empty one counts as "0").
// Throws DbError.
HZYLFileResult MakeHZYLDataFile(Database& db, const HZYLSettings& s, const QString& patient, const QString& stay,
                                const QString& settlement);

// The same on the session's settings, told to the cashier by message boxes.
// Throws DbError (the caller reports it).
void WriteHZYLDataFile(const QString& patient, const QString& stay, const QString& settlement);

}  // namespace his::cashier

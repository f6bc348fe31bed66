#pragma once
// The workstation's card readers as "读卡设置" edits them: how many readers
// (one to four), each reader's port, type and patient card kinds, the
// employee and insurance card kinds and whether an insurance client holds the
// shared reader. The choices come from the reader types IC_KJDM00 and the
// card kinds IC_KLDM00; they take effect for the session and are written to
// Login.INI [ICK].

#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/session/session_state.h"

namespace his::insurance {

struct CodeName {
  QString code;
  QString name;
};

// The reader types in use, in their order; without the combined insurance
// reader's type when `withCombined` is false.
QList<CodeName> LoadReaderTypes(Database& db, bool withCombined);
// The card kinds in use, in their order; only insurance kinds when asked.
QList<CodeName> LoadCardKinds(Database& db, bool insuranceOnly);

// The reader type of the combined insurance reader: Login.INI [ICK] ZHKJDM,
// "YKT-1B1" unless set.
QString CombinedReaderType();

// A port as the settings store it: COM1..COM4 are 1..4, "USB" is 100.
constexpr int kUsbPort = 100;

struct ReaderSettings {
  QString portInUse = "0";  // "1": an insurance client holds the reader
  int count = 1;
  int ports[4] = {1, 1, 1, 1};
  QString types[4];
  QString kinds[4];  // each reader's kind text (one kind, or the list it had)
  QString employeeKind;
  QString insuranceKind;
};

// Takes the settings into the session (the lists each ended by ";").
void ApplyReaderSettings(SessionState& s, const ReaderSettings& r);
// Writes Login.INI [ICK]: COM, ICKJ and BRKL without their last ";", YGKL,
// YGKL2 only when the session has one, YBKL. COMIN stays as it is: the port
// state changes only for the session. False when the file cannot be written.
bool WriteReaderSettings(const QString& iniPath, const SessionState& s);

}  // namespace his::insurance

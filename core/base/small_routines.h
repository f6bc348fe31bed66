#pragma once
// Small routines several forms share: a running-program check, the 15 to 18
// digit identity-number conversion, the one-line text file, and the styling
// of card-number edits after the workstation's card configuration.

#include <QColor>
#include <QString>

class QWidget;
class QLineEdit;

namespace his {

// True when a running process's program, as file name or as full path,
// equals the name without regard to case.
bool IsProcessRunning(const QString& name);

// The check character of an 18-character resident identity number from its
// first 17 digits (ISO 7064 MOD 11-2; "x" for the value 10, lower case);
// QChar() when the text is not exactly 17 digits.
QChar IdNumberCheckChar(const QString& first17);

// The 18-digit resident identity number of a 15-digit one ("19" inserted
// after the sixth digit, the check character appended); "" for any text that
// is not exactly 15 digits.
QString ConvertIdNo15To18(const QString& number);

// Replaces the file with one holding the text as its only line (CR LF ended).
// False when the file cannot be written.
bool WriteTextFile(const QString& text, const QString& fileName);

// The card configuration the styling depends on; the card subsystem installs
// the real readers of it. Without one: no IC card kinds, no magnetic kind.
struct CardKindsInfo {
  bool hasIcCardKinds = false;
  // 0 no magnetic card kind, 1 encrypted magnetic card, 2 magnetic card with
  // manual entry allowed, 3 magnetic card without manual entry.
  int magCardMode = 0;
};
using CardKindsProvider = CardKindsInfo (*)();
void SetCardKindsProvider(CardKindsProvider provider);
CardKindsInfo CurrentCardKinds();

// How a card-number edit is to look for a card configuration.
struct CardNoEditStyle {
  bool buttonVisible = false;
  bool password = false;
  bool readOnly = false;
  bool tabStop = true;
  bool recolour = false;  // take the given colour (only when read-only)
};
CardNoEditStyle CardNoEditStyleFor(const CardKindsInfo& kinds);

}  // namespace his

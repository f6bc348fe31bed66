/*
 * Holds independent helpers: a process search through /proc, identity-number arithmetic, a text
 * file writer and the styling rules for card-number edits. The only shared state is the card-kinds
 * provider, which starts with a default so that CurrentCardKinds works before one is installed.
 * CardNoEditStyleFor works from its argument alone and does not ask the provider.
 */
#include "core/base/small_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace his {

namespace {

// Matches the full path or its last part. An empty candidate, as from an unreadable link, matches
// nothing.
bool sameName(const QString& candidate, const QString& name) {
  if (candidate.isEmpty()) return false;
  if (candidate.compare(name, Qt::CaseInsensitive) == 0) return true;
  return QFileInfo(candidate).fileName().compare(name, Qt::CaseInsensitive) == 0;
}

CardKindsInfo noCardKinds() { return {}; }
CardKindsProvider g_cardKinds = &noCardKinds;

}  // namespace

bool IsProcessRunning(const QString& name) {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return false;
  const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    bool numeric = false;
    pid.toInt(&numeric);
    // Process folders have numeric names; entries such as /proc/sys are passed over.
    if (!numeric) continue;
    const QString base = "/proc/" + pid;
    // The executable's path when readable; else the program of the command
    // line (other users' processes hide their executable link).
    if (sameName(QFileInfo(base + "/exe").symLinkTarget(), wanted)) return true;
    QFile cmd(base + "/cmdline");
    if (cmd.open(QIODevice::ReadOnly)) {
      const QByteArray all = cmd.read(4096);
      // Arguments are separated by zero bytes, so the program ends at the first one. Kernel
      // threads have an empty command line and are left to comm below.
      const QString argv0 = QString::fromLocal8Bit(all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0')));
      if (sameName(argv0, wanted)) return true;
    }
    // The kernel cuts this name to 15 characters, so a longer one can match only through the two
    // checks above.
    QFile comm(base + "/comm");
    if (comm.open(QIODevice::ReadOnly) && sameName(QString::fromLocal8Bit(comm.readAll()).trimmed(), wanted))
      return true;
  }
  return false;
}

QChar IdNumberCheckChar(const QString& first17) {
  if (first17.size() != 17) return {};
  // ISO 7064 MOD 11-2: weights 2^(17-i) mod 11, the check value 12 - sum mod 11.
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    const QChar c = first17.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    sum += (c.unicode() - '0') * weights[i];
  }
  // The remainder is the index: 0 gives "1", 1 gives "0" and 2 gives "x". A 1 followed by sixteen
  // zeros sums to 7 and gives "5".
  static const char checks[] = "10x98765432";
  return QLatin1Char(checks[sum % 11]);
}

QString ConvertIdNo15To18(const QString& number) {
  if (number.size() != 15) return {};
  // 6 + 2 + 9 characters make the 17 that IdNumberCheckChar requires; it also rejects non-digits,
  // which leads to the empty result.
  const QString n17 = number.left(6) + "19" + number.mid(6);
  const QChar check = IdNumberCheckChar(n17);
  return check.isNull() ? QString() : n17 + check;
}

bool WriteTextFile(const QString& text, const QString& fileName) {
  QFile::remove(fileName);
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray line = text.toUtf8() + "\r\n";
  return f.write(line) == line.size();
}

// A null provider restores the default, so the pointer can be called at any time.
void SetCardKindsProvider(CardKindsProvider provider) { g_cardKinds = provider ? provider : &noCardKinds; }

CardKindsInfo CurrentCardKinds() { return g_cardKinds(); }

CardNoEditStyle CardNoEditStyleFor(const CardKindsInfo& kinds) {
  CardNoEditStyle s;
  s.buttonVisible = kinds.hasIcCardKinds;
  switch (kinds.magCardMode) {
    case 0:
      // No magnetic card: the number only ever comes from the read button.
      s.password = kinds.hasIcCardKinds;
      s.readOnly = true;
      s.tabStop = false;
      // Set only in this branch, the one that makes the edit read-only.
      s.recolour = true;
      break;
    case 2:
      s.password = false;
      s.readOnly = false;
      s.tabStop = true;
      break;
    // Modes outside 0 to 3 land here too and get a masked but writable edit.
    default:  // 1 and 3: swiped, never typed
      s.password = true;
      s.readOnly = false;
      s.tabStop = true;
      break;
  }
  return s;
}


}  // namespace his

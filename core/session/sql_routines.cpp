/*
 * Sends statements to the session's connection, reads and writes date texts in Oracle masks, and
 * compares the workstation clock with the server's. Some routines let DbError through, others
 * catch it and give an agreed value instead. tokenize cuts a mask into fields and literals for
 * both FormatOracleMask and ParseOracleMask, so the two read a mask alike. The local clock and its
 * setter are replaceable function pointers, used by SyncClockWithServer and by the default setter.
 */
#include "core/session/sql_routines.h"

#include <QDebug>

#include "core/session/data_module.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"

namespace his {

void ExecSql(const QString& sql, const Binds& binds) { HisDb().exec(sql, binds); }

void RollbackQuietly() {
  try {
    ExecSql("RollBack");
  } catch (const DbError&) {
  }
}

std::optional<QString> TryQueryOneValue(const QString& sql, const Binds& binds) {
  try {
    const QVariant v = HisDb().scalar(sql, binds);
    // A NULL field becomes "", the same as no row; nullopt is kept for a DbError.
    return v.isNull() ? QString() : v.toString();
  } catch (const DbError&) {
    return std::nullopt;
  }
}

QString QueryOneValue(const QString& sql, const Binds& binds) {
  return TryQueryOneValue(sql, binds).value_or(QStringLiteral("-1"));
}

qint64 GetSequenceNextVal(const QString& sequence) { return HisDb().nextVal(sequence); }

QString GetNextSeqNo(const QString& counter) {
  try {
    StoredProc sp(HisDb(), "SP_XT_SEQ000");
    sp.set("P_NAME00", counter);
    sp.exec();
    // A refusal in the message pair is a failure as well: the caller gets "",
    // never a number the counter did not issue.
    return sp.succeeded() ? sp.get("P_VALUE0").toString().trimmed() : QString();
  } catch (const DbError&) {
    return {};
  }
}

void CancelSeqNo(const QString& counter, const QString& value, const QString& flag) {
  try {
    StoredProc sp(HisDb(), "SP_XT_CANSEQ");
    sp.set("P_NAME00", counter).set("P_VALUE0", value).set("P_FLAG00", flag);
    sp.exec();
  } catch (const DbError&) {
  }
}

QDateTime GetServerDateTime() { return HisDb().serverNow(); }

namespace {

struct MaskToken {
  QString field;  // YYYY, MM, DD, HH24, HH, MI, SS; empty for a literal
  QString literal;
};

QList<MaskToken> tokenize(const QString& mask) {
  // HH24 must stand before HH: the first match wins, and "HH24" would otherwise give HH and a
  // literal "24".
  static const char* fields[] = {"YYYY", "HH24", "MM", "DD", "HH", "MI", "SS"};
  QList<MaskToken> out;
  const QString m = mask.toUpper();
  int i = 0;
  while (i < m.size()) {
    bool matched = false;
    for (const char* f : fields) {
      const QString fs = QString::fromLatin1(f);
      if (m.mid(i, fs.size()) == fs) {
        out.append({fs, {}});
        i += fs.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      // Neighbouring literal characters join one token, taken from the mask as written and not
      // from its upper-case copy.
      if (!out.isEmpty() && out.last().field.isEmpty()) out.last().literal += mask.at(i);
      else out.append({{}, QString(mask.at(i))});
      ++i;
    }
  }
  return out;
}

}  // namespace

// HH is the twelve-hour clock: hour 0 gives (0 + 11) % 12 + 1 = 12, and hour 13 gives 1. The
// numbers are padded with zeros, so month 2 becomes "02".
QString FormatOracleMask(const QDateTime& t, const QString& mask) {
  QString out;
  for (const MaskToken& tok : tokenize(mask)) {
    if (tok.field.isEmpty()) out += tok.literal;
    else if (tok.field == "YYYY") out += QString::number(t.date().year()).rightJustified(4, '0');
    else if (tok.field == "MM") out += QString::number(t.date().month()).rightJustified(2, '0');
    else if (tok.field == "DD") out += QString::number(t.date().day()).rightJustified(2, '0');
    else if (tok.field == "HH24") out += QString::number(t.time().hour()).rightJustified(2, '0');
    else if (tok.field == "HH") out += QString::number((t.time().hour() + 11) % 12 + 1).rightJustified(2, '0');
    else if (tok.field == "MI") out += QString::number(t.time().minute()).rightJustified(2, '0');
    else if (tok.field == "SS") out += QString::number(t.time().second()).rightJustified(2, '0');
  }
  return out;
}

std::optional<QDateTime> ParseOracleMask(const QString& text, const QString& mask) {
  const QList<MaskToken> toks = tokenize(mask);
  const QString s = text.trimmed();
  int pos = 0;
  // Fields the mask lacks keep these values, so a mask of time alone still forms a valid date, 1
  // January of year 1.
  int y = 1, mo = 1, d = 1, h = 0, mi = 0, sec = 0;
  for (int k = 0; k < toks.size(); ++k) {
    const MaskToken& tok = toks[k];
    if (tok.field.isEmpty()) {
      // Separators match any run of non-digits, or none at all, as the
      // server's reading does ("20260203" reads with "YYYY.MM.DD").
      while (pos < s.size() && !(s[pos].unicode() >= '0' && s[pos].unicode() <= '9')) ++pos;
      continue;
    }
    const int width = tok.field == "YYYY" ? 4 : 2;
    // Without a separator after the field, it takes exactly its width.
    const bool fixed = k + 1 < toks.size() && !toks[k + 1].field.isEmpty();
    const int start = pos;
    while (pos < s.size() && s[pos].unicode() >= '0' && s[pos].unicode() <= '9' && pos - start < width) ++pos;
    if (pos == start || (fixed && pos - start != width)) return std::nullopt;
    const int v = s.mid(start, pos - start).toInt();
    if (tok.field == "YYYY") y = v;
    else if (tok.field == "MM") mo = v;
    else if (tok.field == "DD") d = v;
    else if (tok.field == "HH24" || tok.field == "HH") h = v;
    else if (tok.field == "MI") mi = v;
    else if (tok.field == "SS") sec = v;
  }
  // Text left after the last field refuses the whole: "2026.2.3x" stops before the "x".
  if (pos != s.size()) return std::nullopt;
  const QDate date(y, mo, d);
  const QTime time(h, mi, sec);
  // The ranges are checked here and not field by field, so 31 February or an hour of 24 ends as
  // nullopt.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

QString GetServerDateText(const QString& mask) {
  const QString m = mask.trimmed().isEmpty() ? QStringLiteral("YYYY.MM.DD") : mask;
  return FormatOracleMask(GetServerDateTime(), m);
}

QString NormalizeDateText(const QString& mask, const QString& text) {
  const QString m = mask.trimmed().isEmpty() ? QStringLiteral("YYYY.MM.DD") : mask;
  if (text.isEmpty()) return {};
  const auto t = ParseOracleMask(text, m);
  return t ? FormatOracleMask(*t, m) : QString();
}

bool IsValidDateText(const QString& text) {
  if (text.isEmpty()) return false;
  return ParseOracleMask(text, "YYYY.MM.DD").has_value();
}

bool IsValidTimeText(const QString& text) {
  if (text.trimmed().isEmpty()) return false;
  // All three parts are needed: "10:5" has no digits left for SS and is refused.
  return ParseOracleMask(text, "HH24:MI:SS").has_value();
}

namespace {
QDateTime systemClock() { return QDateTime::currentDateTime(); }
LocalClock g_localClock = systemClock;
bool noClockSetter(const QDateTime& t) {
  // On this platform the operating system's time service keeps the clock;
  // the program does not set it unless a setter is installed. It reports a
  // real difference only: a SQLite file is read on this machine, so its
  // server clock is the workstation's own.
  bool sameMachine = true;
  // When the engine cannot be asked, sameMachine stays true and no difference is logged.
  try {
    sameMachine = HisDb().engine() == Engine::SQLite;
  } catch (const DbError&) {
  }
  if (!sameMachine && qAbs(g_localClock().secsTo(t)) >= 1)
    qInfo() << "workstation clock differs from the server's:" << t.toString(Qt::ISODate);
  return false;
}
ClockSetter g_clockSetter = noClockSetter;
}  // namespace

// A null setter restores the default, so SyncClockWithServer can call the pointer without a check;
// SetLocalClock does the same.
void SetClockSetter(ClockSetter setter) { g_clockSetter = setter ? setter : noClockSetter; }
void SetLocalClock(LocalClock clock) { g_localClock = clock ? clock : systemClock; }

bool ClockNeedsSetting(const QDateTime& local, const QDateTime& server, int cardReadCount) {
  // The distance counts in either direction: 86,399 seconds apart leaves the clock alone, 86,400
  // does not.
  return cardReadCount == 0 || qAbs(local.secsTo(server)) >= 24 * 3600;
}

void SyncClockWithServer() {
  const QDateTime server = GetServerDateTime();
  // CardReadCount is read here but not raised, so while it is 0 each call goes to the setter.
  if (ClockNeedsSetting(g_localClock(), server, Session().CardReadCount)) g_clockSetter(server);
}

QDateTime AddDays(int days, const QDateTime& t) { return t.addDays(days); }

int GetDaysInMonth(int year, int month) {
  // A month outside 1 to 12 gives 0 days; the year decides February, 29 days in 2028.
  if (month < 1 || month > 12) return 0;
  return QDate(year, month, 1).daysInMonth();
}

// Looks at the characters and not at the form of a number; an empty text passes here, while
// IsDigitsOnly refuses it.
bool IsNumericText(const QString& text) {
  for (QChar c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  return true;
}

bool IsDigitsOnly(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Writes no leading zeros: 09:05:07 becomes "9:5:7", which IsValidTimeText still reads.
QString TimeToHmsText(const QTime& t) {
  return QString::number(t.hour()) + ":" + QString::number(t.minute()) + ":" + QString::number(t.second());
}

void GetDelimitedField(const QString& text, const QString& sep, int n, QString& output) {
  if (sep.isEmpty() || n < 1) return;
  QString t = text.trimmed();
  // Makes "a;b" and "a;b;" equal: both split into "a", "b" and the empty tail, so n = 2 gives "b"
  // and n = 3 leaves output untouched.
  if (!t.endsWith(sep)) t += sep;
  const QStringList parts = t.split(sep);
  // The text ends with the separator, so the last part is the empty tail.
  if (n <= parts.size() - 1) output = parts.at(n - 1);
}

}  // namespace his

#pragma once
// The shared routines every form uses to talk to the database. Each fails in
// a fixed way and callers rely on it:
//   ExecSql, GetSequenceNextVal, GetServerDateTime, GetServerDateText and
//   SyncClockWithServer pass the DbError on; QueryOneValue gives "-1";
//   GetNextSeqNo gives ""; CancelSeqNo is silent; NormalizeDateText and
//   IsValidDateText give "" or false for an invalid date.
// "-1" from QueryOneValue is a failure, never a value: callers check
// QueryFailed() or use TryQueryOneValue.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

#include "core/db/database.h"

namespace his {

// One statement on the session's connection; "Commit" and "RollBack" end the transaction.
void ExecSql(const QString& sql, const Binds& binds = {});
// "RollBack" for a routine that is already reporting a failure of its own
// (or must stay silent): a failing rollback is not reported again.
void RollbackQuietly();
// First field of the first row as text; "" for no row; "-1" on any error.
QString QueryOneValue(const QString& sql, const Binds& binds = {});
inline bool QueryFailed(const QString& v) { return v == QLatin1String("-1"); }
// The same, with the failure kept apart from the value: nullopt on error.
std::optional<QString> TryQueryOneValue(const QString& sql, const Binds& binds = {});

qint64 GetSequenceNextVal(const QString& sequence);
// Next number of a named counter ("ZYH000", "MRN000"); "" on any error.
QString GetNextSeqNo(const QString& counter);
// Gives a number back (flag "0") or confirms it (flag "1"); silent.
void CancelSeqNo(const QString& counter, const QString& value, const QString& flag);

QDateTime GetServerDateTime();
// The server's date and time in an Oracle mask (blank: "YYYY.MM.DD").
QString GetServerDateText(const QString& mask = {});
// The date text read with the mask and written back with it ("2026.2.3" ->
// "2026.02.03"); "" for an empty or impossible date.
QString NormalizeDateText(const QString& mask, const QString& text);
bool IsValidDateText(const QString& text);
// Whether the server reads the text as a time of day ('HH24:MI:SS', after a
// date): false for an empty text or an impossible time (an hour of 25). The
// text is read here, never pasted into a statement.
bool IsValidTimeText(const QString& text);

// Oracle masks (YYYY, MM, DD, HH24, MI, SS and separators) on dates.
QString FormatOracleMask(const QDateTime& t, const QString& mask);
std::optional<QDateTime> ParseOracleMask(const QString& text, const QString& mask);

// Sets the workstation clock from the server's on the session's first card
// read or when they differ by a day or more. The setter is the platform's.
using ClockSetter = bool (*)(const QDateTime&);
void SetClockSetter(ClockSetter setter);
// The workstation clock as the routine reads it (the system clock unless replaced).
using LocalClock = QDateTime (*)();
void SetLocalClock(LocalClock clock);
// The rule: the first card read of the session, or a day or more apart.
bool ClockNeedsSetting(const QDateTime& local, const QDateTime& server, int cardReadCount);
void SyncClockWithServer();

QDateTime AddDays(int days, const QDateTime& t);
int GetDaysInMonth(int year, int month);
bool IsNumericText(const QString& text);
bool IsDigitsOnly(const QString& text);
QString TimeToHmsText(const QTime& t);
// The n-th (from 1) field of the text between separators; `output` is left
// as passed when the text has fewer fields.
void GetDelimitedField(const QString& text, const QString& sep, int n, QString& output);

}  // namespace his

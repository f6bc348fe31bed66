#pragma once
// TFormZYSF_JKJZSJSZ "缴款截至时间设置": service half. Each branch hospital
// keeps an automatic daily hand-in time per weekday and side in XT_MRJKSJ;
// the hand-in confirmation and the report windows take their default period
// from it, the registration checks a manual cut-off against it.
// Times are parsed here and stored as "HH24:MI:SS"; weekdays are found by
// their number (1 Monday ... 7 Sunday), never by a name the database spells.
// No widgets, no session globals; the caller's transaction guard commits.
// Throws DbError.
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "core/db/database.h"

namespace his::cashier {

// The rows of no particular branch.
inline const QString kNoBranchId = QStringLiteral("0");

struct BranchChoice {
  QString name;  // YYJC00; "无" for kNoBranchId
  QString id;    // YYID00
};

// "无" first, then every hospital of XT_YYXX00 by id.
QList<BranchChoice> LoadBranchChoices(Database& db);

// The side the form edits: '1' inpatient for the system code "5", '0' outpatient otherwise.
QString CutOffSide(const QString& systemCode);

struct CutOffRow {
  int weekday = 0;       // XQXH00
  QString weekdayName;   // XQXH00's XQMC00
  QString time;          // MRJKSJ as stored, or as typed before a save
  QString branchName;    // "无" for kNoBranchId
  QString branchId;      // YYID00
};

// LoadCutOffTimes: the branch's rows of the side, by weekday.
QList<CutOffRow> LoadCutOffTimes(Database& db, const QString& side, const QString& branchId);

// A typed time as "HH:MM:SS" (one-digit parts take a leading zero); nullopt
// for anything that is no time of day.
std::optional<QString> NormalizedTimeText(const QString& text);
bool IsValidTimeText(const QString& text);

// Index of the first row whose time is not valid; -1 when all are.
int FirstInvalidTime(const QList<CutOffRow>& rows);

// Writes each row's time, normalised, to its own weekday of its branch and
// side. Rows must be valid (FirstInvalidTime); an invalid one throws
// std::invalid_argument before anything is written.
void SaveCutOffTimes(Database& db, const QString& side, const QList<CutOffRow>& rows);

// Copies a full set of times (both sides) to a branch: from branch '0' when
// it has rows, else from the lowest other branch id that has; weekdays and
// sides the branch already holds are left as they are. The number of rows
// inserted; nullopt when no branch holds a set to copy from.
std::optional<int> CopyCutOffTimes(Database& db, const QString& branchId);

// The automatic hand-in time of the date's weekday on the inpatient side:
// the branch's row, else that of branch '0'; nullopt without one (or for a
// stored text that is no time).
std::optional<QTime> DailyHandInTime(Database& db, const QDate& date, const QString& branchId);

}  // namespace his::cashier

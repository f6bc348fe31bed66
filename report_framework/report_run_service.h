#pragma once
// The runs every income and statistics report window makes, apart from its
// widgets: the period defaults (P1 configured times, P2 the daily hand-in
// cut-off, P3 whole days), a report procedure's batch read back into rows
// (R1, R1b, R1c), a composed select (R2), the captions and widths of the
// result's columns by field name (item columns captioned from the item tables
// or from the run's column map, an item nobody set up hidden), and the texts
// of titles, periods and footers.
//
// A run leaves nothing open and ends no other window's work: the procedure,
// the read of its batch and the commit are one short transaction, and the
// window's previous batch is deleted at its next run and when it closes. R1b
// rolls back its own run instead, so its scratch rows never reach the table.
// Every batch number, date and branch reaches SQL as a bind.
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::report_framework {

enum class PeriodDefault { P1, P2, P3 };

struct ReportPeriod {
  QDate fromDate, toDate;
  QTime fromTime, toTime;
  bool withTimes = true;
};

// P1: both days today with the configured statistics times ("00:00:01" and
// "23:59:59" when none is set). P2: today's hand-in cut-off; with one set up
// the period runs from one second after yesterday's cut-off, otherwise both
// days are today and the times keep `designFrom`/`designTo`. P3: today, no
// times.
ReportPeriod DefaultPeriod(Database& db, PeriodDefault kind, const QDate& today, const QString& statStart,
                           const QString& statEnd, const QString& branchId, const QTime& designFrom = QTime(0, 0, 0),
                           const QTime& designTo = QTime(23, 59, 59));
// Under P2 a changed day brings its time along: the cut-off of that day
// (plus one second for the period's start); nullopt without one.
std::optional<QTime> FollowCutOff(Database& db, const QDate& day, bool periodStart, const QString& branchId);

enum class RunKind { R1, R1b, R1c, R2 };

struct ProcInput {
  QString name;
  QVariant value;
};

struct CaptionSpec;

struct BatchRequest {
  QString procedure;
  std::vector<ProcInput> inputs;  // in the order the report declares them
  QString select;                 // over the scratch table, restricted by :lvID0000
  Binds selectBinds;              // the select's further values
  QStringList scratchTables;      // where the report's batches lie
  QStringList mapTables;          // where a column map's batch lies (ad_ID0001)
  RunKind kind = RunKind::R1;
  qint64 previousBatch = 0, previousMapBatch = 0;  // the window's last run
  const CaptionSpec* captions = nullptr;  // the columns, worked out while the batch is there
  // The report's own changes to those columns, with the batch still there.
  std::function<void(Database&, qint64 batch, std::vector<GridColumnSpec>&)> adjustColumns;
};

struct BatchResult {
  QString userMessage, systemMessage;
  qint64 batch = 0, mapBatch = 0;
  GridRowSet rows;
  std::vector<GridColumnSpec> columns;  // by the request's captions
  bool ok() const { return userMessage.trimmed().isEmpty(); }
};

// Runs the procedure and reads its batch. A procedure that answers with a
// message leaves nothing behind (its run rolled back, the previous batch
// kept). Throws DbError.
BatchResult RunReportBatch(Database& db, const BatchRequest& request);
// Deletes a window's batch (on its next run and when it closes); committed.
void DeleteReportBatch(Database& db, const QStringList& tables, qint64 batch, const QStringList& mapTables,
                       qint64 mapBatch);
// R2: the composed select with its binds, fetched whole; nothing left open.
// `types` reads computed columns as the report declares them.
GridRowSet RunComposedSelect(Database& db, const QString& sql, const Binds& binds,
                             const QHash<QString, GridValueType>& types = {});

// R2's period: the day pair narrows by whole days, the day-and-time pair cuts
// at the exact times ("   and  A.JFRQ00 >= :lvJFRQ00" ... "A.JFRQ00||A.JFSJ00
// >= :lvJFRQSJ"). `prefix` names the binds.
void AddPeriodConditions(QString& sql, Binds& binds, const QString& dayColumn, const QString& timeColumn,
                         const QString& prefix, const ReportPeriod& period);
// A branch other than "0": "(alias.YYID00= :lvYYID00)", its code bound as
// the code columns keep it (without the blanks a fixed-width column pads).
void AddBranchCondition(QString& sql, Binds& binds, const QString& column, const QString& branch);

// How a report's item columns (SFXM nn, GHKS nn) find their captions.
enum class ItemCaptions {
  None,             // no item columns
  InvoiceItems,     // BM_FPXM00 by the two digits
  FirstLevelMap,    // the run's column map onto VW_BM_YJHSXM
  SecondLevelMap,   // the run's column map onto VW_BM_EJHSXM
  InvoiceMap,       // the run's column map onto BM_FPXM00
  ColumnMap,        // BM_GHKSTJ_KSDY00's own captions by the two digits
  DepartmentMap,    // the column map's department numbers onto BM_BMBM00
};

struct NamedColumn {
  QString field;
  QString caption;
  int width = 0;  // characters; 0 keeps the grid's
};

struct CaptionSpec {
  std::vector<NamedColumn> named;
  QStringList shownKeys;  // key columns the report shows under a caption (BMBH00)
  ItemCaptions items = ItemCaptions::None;
  int itemWidth = 12;                 // characters
  QString floatFormat = QStringLiteral("#,###.00");
  QStringList unformatted;            // number columns kept as they are
  QStringList hidden;                 // columns the result carries but never shows
  // Computed columns whose type a row alone cannot tell (on SQLite a 0 and a
  // 45.45 of one expression are an integer and a real).
  QHash<QString, GridValueType> types;
};

// A column a report's list shows: the field, its caption, its width in
// pixels, its footer, and where the report says so its alignment and
// display format.
struct ListedColumn {
  const char* field;
  const char* caption;
  int width;
  GridFooter footer = GridFooter::None;
  const char* footerText = "";
  Qt::Alignment alignment = {};
  const char* format = "";
};
// Shows exactly the listed columns the result has, in the list's order (a
// field listed twice shows twice), titled, sized and footed as listed, the
// others hidden after them; the listed fields of `moneyFields` take
// `moneyFormat`.
void ShowListedColumns(std::vector<GridColumnSpec>& columns, const std::vector<ListedColumn>& listed,
                       const QStringList& moneyFields = {}, const QString& moneyFormat = QStringLiteral("#,###.00"));

// A grid column's width in pixels for a width in characters.
int CharacterPixels(int characters);

// Whether a field is an item column, and its number: "SFXM07" gives "07".
std::optional<QString> ItemColumnDigits(const QString& field);
// A batch's item columns SFXM01…SFXMnn, each after `prefix` (an alias such
// as "A.").
QStringList ItemColumns(const QString& prefix, int last);
// Reads those columns as money: on SQLite a column of whole amounts would
// come back as integers.
void TypeItemColumnsAsMoney(CaptionSpec& spec, int last);
// The columns of a result by field name. Looks the item captions up once
// per run (one query), by `batch` or the column map's `mapBatch`.
std::vector<GridColumnSpec> ReportColumns(Database& db, const GridRowSet& rows, const CaptionSpec& spec, qint64 batch,
                                          qint64 mapBatch);

// A site switch of the reports: the installation's hospital id (SiteIdCopy)
// is one of the ids Login.INI lists under [SWITCHES] for the key.
bool SiteSwitchOn(const QString& key);
// The same for another id of the session (HospitalId, DeptHospitalId).
bool HospitalSwitchOn(const QString& key, const QString& hospitalId);

// Title parts.
QString BranchTitle(const QString& branchText, bool allChosen, const QString& hospitalShortName);
QString AmountPartSuffix(int index);  // "", " 自付", " 记账", " 减免"
QString PeriodText(const QString& label, const ReportPeriod& period);
QString ReportFooter(const QString& operatorName, const QDate& today);

}  // namespace his::report_framework

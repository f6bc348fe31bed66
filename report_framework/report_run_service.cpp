/*
 * Turns a report request into grid rows, column settings and title texts. RunReportBatch carries
 * the main path: inside one transaction it runs the procedure, reads the rows under the batch
 * number it answered with, has ReportColumns work out the columns, and then commits or rolls back.
 * The batch numbers it returns belong to the caller, who passes them to the next run as the
 * previous ones or to DeleteReportBatch. For a composed select, AddPeriodConditions and
 * AddBranchCondition extend the SQL text and its binds together before RunComposedSelect fetches
 * it. ShowListedColumns can then rearrange finished columns.
 */
#include "report_framework/report_run_service.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include "cashier/cut_off_times_service.h"
#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/base/text_helpers.h"
#include "core/params/system_params.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::report_framework {

namespace {

// A grid character of the report font, in pixels, with the cell's margins.
constexpr int kCharPixels = 8;
constexpr int kCellMargin = 6;


// The text must match HH:mm:ss in full. An empty setting, or one without seconds such as "08:30",
// gives the fallback.
QTime timeOr(const QString& text, const QTime& fallback) {
  const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
  return t.isValid() ? t : fallback;
}

}  // namespace

ReportPeriod DefaultPeriod(Database& db, PeriodDefault kind, const QDate& today, const QString& statStart,
                           const QString& statEnd, const QString& branchId, const QTime& designFrom,
                           const QTime& designTo) {
  ReportPeriod p;
  p.fromDate = p.toDate = today;
  switch (kind) {
    case PeriodDefault::P1:
      p.fromTime = timeOr(statStart, QTime(0, 0, 1));
      p.toTime = timeOr(statEnd, QTime(23, 59, 59));
      break;
    case PeriodDefault::P2: {
      p.fromTime = designFrom;
      p.toTime = designTo;
      // The count is not limited to `branchId`, so FollowCutOff may still find nothing for this
      // branch. The dates then span two days while the design times stay.
      const bool configured =
          db.scalar(QStringLiteral("select count(*) from XT_MRJKSJ where MZZYBZ = '1'")).toInt() >= 1;
      if (configured) {
        // The date moves first because the next lookup asks for the cut-off of `fromDate`. With a
        // cut-off of 17:30:00 on both days and today the 10th, the period runs from the 9th
        // 17:30:01 to the 10th 17:30:00.
        p.fromDate = today.addDays(-1);
        if (const auto from = FollowCutOff(db, p.fromDate, true, branchId)) p.fromTime = *from;
        if (const auto to = FollowCutOff(db, p.toDate, false, branchId)) p.toTime = *to;
      }
      break;
    }
    case PeriodDefault::P3:
      p.withTimes = false;
      p.fromTime = QTime(0, 0, 0);
      p.toTime = QTime(23, 59, 59);
      break;
  }
  return p;
}

std::optional<QTime> FollowCutOff(Database& db, const QDate& day, bool periodStart, const QString& branchId) {
  const std::optional<QTime> cut = cashier::DailyHandInTime(db, day, branchId);
  // A cut-off of midnight sets nothing: the day keeps its time.
  if (!cut || cut->msecsSinceStartOfDay() <= 0) return std::nullopt;
  // The extra second keeps neighbouring periods apart: AddPeriodConditions includes both ends, so
  // a row at exactly 17:30:00 belongs to the period ending there and not to the next one too.
  return periodStart ? cut->addSecs(1) : *cut;
}

// The two table lists have separate batch numbers, and 0 means there is no batch for that list.
// Table names cannot be binds and go into the SQL text, so they must come from the program's own
// lists.
void DeleteReportBatch(Database& db, const QStringList& tables, qint64 batch, const QStringList& mapTables,
                       qint64 mapBatch) {
  if (batch == 0 && mapBatch == 0) return;
  TransactionGuard tx(db);
  for (const QString& t : tables)
    if (batch != 0) db.exec(QStringLiteral("delete from %1 where ID0000 = :id").arg(t), {{QStringLiteral(":id"), batch}});
  for (const QString& t : mapTables)
    if (mapBatch != 0)
      db.exec(QStringLiteral("delete from %1 where ID0000 = :id").arg(t), {{QStringLiteral(":id"), mapBatch}});
  tx.commit();
}

// The caller must keep `batch` and `mapBatch` from the result and hand them back as the previous
// numbers, or those rows stay in the scratch tables. A refused run returns both as 0, with no rows
// or columns, so the caller should then hold on to the numbers it already has.
BatchResult RunReportBatch(Database& db, const BatchRequest& r) {
  BatchResult out;
  // Opened before the deletes so that the rollback after a refusal also brings the previous batch
  // back.
  TransactionGuard tx(db);
  // The window's previous batch goes with this run; a refused run keeps it.
  if (r.kind != RunKind::R1b) {
    // R1b skips these deletes: it ends in a rollback, which would undo them, and it returns batch
    // numbers of 0.
    for (const QString& t : r.scratchTables)
      if (r.previousBatch != 0)
        db.exec(QStringLiteral("delete from %1 where ID0000 = :id").arg(t), {{QStringLiteral(":id"), r.previousBatch}});
    for (const QString& t : r.mapTables)
      if (r.previousMapBatch != 0)
        db.exec(QStringLiteral("delete from %1 where ID0000 = :id").arg(t),
                {{QStringLiteral(":id"), r.previousMapBatch}});
  }
  StoredProc p(db, r.procedure);
  for (const ProcInput& in : r.inputs) p.set(in.name, in.value);
  p.exec();
  out.userMessage = p.userMessage();
  out.systemMessage = p.systemMessage();
  // A few procedures answer under AD_ names.
  if (out.userMessage.isEmpty()) {
    // Both messages are replaced together, so a system message that came without a user message
    // gives way to the AD_SYSMSG value.
    out.userMessage = p.get(QStringLiteral("AD_YHMSG0")).toString();
    out.systemMessage = p.get(QStringLiteral("AD_SYSMSG")).toString();
  }
  // Only the user message decides; a system message alone does not stop the run.
  if (!out.ok()) {
    tx.rollback();
    return out;
  }
  // An answer that is no number becomes 0. For `mapBatch` that makes itemCaptions look the column
  // map up under `batch` instead.
  out.batch = p.get(QStringLiteral("AD_ID0000")).toLongLong();
  out.mapBatch = p.get(QStringLiteral("AD_ID0001")).toLongLong();
  Binds selectBinds = r.selectBinds;
  // The request's select must use :lvID0000 for the new batch, and its own `selectBinds` should
  // not contain that name.
  selectBinds.push_back({QStringLiteral(":lvID0000"), out.batch});
  QSqlQuery q = db.select(r.select, selectBinds);
  out.rows = r.captions ? GridRowSet::FromQuery(q, r.captions->types) : GridRowSet::FromQuery(q);
  // The rows are already held in `out`, so the cursor is closed before the caption queries and the
  // end of the transaction.
  q.finish();
  // This has to come before the transaction ends, since an R1b run's column map disappears with
  // the rollback. Without `captions` the columns stay empty, and `adjustColumns` receives that
  // empty list.
  if (r.captions) out.columns = ReportColumns(db, out.rows, *r.captions, out.batch, out.mapBatch);
  if (r.adjustColumns) r.adjustColumns(db, out.batch, out.columns);
  if (r.kind == RunKind::R1b) {
    tx.rollback();
    out.batch = out.mapBatch = 0;  // nothing of it is left to delete
  } else {
    tx.commit();
  }
  return out;
}

// The rows are fully read into memory before the rollback, so the result does not depend on the
// transaction.
GridRowSet RunComposedSelect(Database& db, const QString& sql, const Binds& binds, const QHash<QString, GridValueType>& types) {
  TransactionGuard tx(db);
  QSqlQuery q = db.select(sql, binds);
  GridRowSet rows = GridRowSet::FromQuery(q, types);
  q.finish();
  tx.rollback();
  return rows;
}

// Each condition starts with "and", so `sql` must already have a where clause. Two periods in one
// select need different prefixes, or their bind names collide.
void AddPeriodConditions(QString& sql, Binds& binds, const QString& dayColumn, const QString& timeColumn,
                         const QString& prefix, const ReportPeriod& p) {
  const QString from = p.fromDate.toString(QStringLiteral("yyyyMMdd"));
  const QString to = p.toDate.toString(QStringLiteral("yyyyMMdd"));
  const QString lv = QStringLiteral(":lv") + prefix;
  sql += QStringLiteral("   and  ") + dayColumn + QStringLiteral(" >= ") + lv + QStringLiteral("00");
  sql += QStringLiteral("   and  ") + dayColumn + QStringLiteral(" <= ") + lv + QStringLiteral("01");
  binds.push_back({lv + QStringLiteral("00"), from});
  binds.push_back({lv + QStringLiteral("01"), to});
  // Without times, or without a time column, the whole-day bounds stand alone, with both days
  // included.
  if (!p.withTimes || timeColumn.isEmpty()) return;
  // Day and time are compared as one text, which sorts by time because every part has a fixed
  // width: the 9th of March 2024 at 17:30:01 is bound as "2024030917:30:01". The columns must hold
  // the same yyyyMMdd and HH:mm:ss forms.
  const QString both = dayColumn + QStringLiteral("||") + timeColumn;
  sql += QStringLiteral("   and  ") + both + QStringLiteral(" >= ") + lv + QStringLiteral("SJ");
  sql += QStringLiteral("   and  ") + both + QStringLiteral(" <= ") + lv + QStringLiteral("SJ1");
  binds.push_back({lv + QStringLiteral("SJ"), from + p.fromTime.toString(QStringLiteral("HH:mm:ss"))});
  binds.push_back({lv + QStringLiteral("SJ1"), to + p.toTime.toString(QStringLiteral("HH:mm:ss"))});
}

// An empty branch or "0" adds neither text nor bind, so the select covers all branches. The bind
// name is fixed, which allows one such condition per select.
void AddBranchCondition(QString& sql, Binds& binds, const QString& column, const QString& branch) {
  if (branch.trimmed().isEmpty() || branch.trimmed() == QLatin1String("0")) return;
  sql += QStringLiteral("   and  (%1= :lvYYID00)").arg(column);
  // Codes are kept without trailing blanks: the branch is bound trimmed.
  binds.push_back({QStringLiteral(":lvYYID00"), branch.trimmed()});
}

// The id must equal a whole list entry, so "12" does not match "112". An empty id is off even if
// the list has an empty entry.
bool HospitalSwitchOn(const QString& key, const QString& hospitalId) {
  const QStringList ids = IniFile(programFile(QStringLiteral("Login.INI"))).listValue(QStringLiteral("SWITCHES"), key);
  const QString site = hospitalId.trimmed();
  return !site.isEmpty() && ids.contains(site);
}

bool SiteSwitchOn(const QString& key) { return HospitalSwitchOn(key, Params().SiteIdCopy); }

// A listed field missing from the result is skipped. Names are compared without regard to case, as
// databases differ in the case they return.
void ShowListedColumns(std::vector<GridColumnSpec>& columns, const std::vector<ListedColumn>& listed,
                       const QStringList& moneyFields, const QString& moneyFormat) {
  std::vector<GridColumnSpec> out;
  QStringList shown;
  for (const ListedColumn& k : listed) {
    const QString field = QString::fromLatin1(k.field);
    for (const GridColumnSpec& c : columns) {
      if (c.field.compare(field, Qt::CaseInsensitive) != 0) continue;
      GridColumnSpec col = c;
      // Overrides an earlier hiding, for instance of a key column by ReportColumns.
      col.visible = true;
      col.caption = QString::fromUtf8(k.caption);
      if (k.width > 0) col.width = k.width;  // 0 keeps the grid's own
      col.footer = k.footer;
      col.footerText = QString::fromUtf8(k.footerText);
      if (k.alignment) col.alignment = k.alignment;
      if (moneyFields.contains(field, Qt::CaseInsensitive)) col.displayFormat = moneyFormat;
      // Comes after the money format so that a format of the column's own wins. An empty one
      // leaves what was set before; the pointer must not be null.
      if (*k.format) col.displayFormat = QString::fromLatin1(k.format);
      out.push_back(col);
      shown << field.toUpper();
      break;
    }
  }
  for (GridColumnSpec c : columns) {
    if (shown.contains(c.field.toUpper())) continue;
    c.visible = false;
    out.push_back(c);
  }
  // Replaced only at the end, because both loops above still read the original columns.
  columns = std::move(out);
}

// The margin counts once per column: 12 characters give 12 * 8 + 6 = 102 pixels.
int CharacterPixels(int characters) { return characters * kCharPixels + kCellMargin; }

// The pattern covers the whole name with exactly two digits: "ghks12" gives "12", while "SFXM101"
// gives nothing and is treated as an auxiliary column by ReportColumns.
std::optional<QString> ItemColumnDigits(const QString& field) {
  static const QRegularExpression item(QStringLiteral("^(SFXM|GHKS)([0-9]{2})$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = item.match(field.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(2);
}

// Numbers are padded to two digits, so prefix "A." and n = 7 give "A.SFXM07". A `last` of 0 gives
// an empty list.
QStringList ItemColumns(const QString& prefix, int last) {
  QStringList out;
  for (int n = 1; n <= last; ++n) out << prefix + QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
  return out;
}

// Call it before the run, since the types apply while the rows are read. The names carry no alias
// because result fields have none.
void TypeItemColumnsAsMoney(CaptionSpec& spec, int last) {
  for (const QString& field : ItemColumns(QString(), last)) spec.types.insert(field, GridValueType::Money);
}

namespace {

// The captions of a run's item columns, read at once: by the two digits
// ("07") or, through a column map, by the number without its zero ("7").
QHash<QString, QString> itemCaptions(Database& db, ItemCaptions kind, qint64 batch, qint64 mapBatch) {
  QHash<QString, QString> out;
  const Binds map{{QStringLiteral(":id"), mapBatch != 0 ? mapBatch : batch}};
  // A number read again replaces its earlier caption, so the '*' row, read last, decides the
  // caption of its column.
  auto read = [&](const QString& sql, const Binds& binds) {
    QSqlQuery q = db.select(sql, binds);
    while (q.next()) out.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  };
  switch (kind) {
    case ItemCaptions::None:
      break;
    case ItemCaptions::InvoiceItems:
      read(QStringLiteral("select BH0000, XMMC00 from BM_FPXM00"), {});
      break;
    case ItemCaptions::FirstLevelMap:
      // In this and the other two item maps, GHKSBH holds the column's number and GHKSMC the item
      // code that is joined to its name.
      read(QStringLiteral("select B.GHKSBH, A.HSXMMC from VW_BM_YJHSXM A, BM_GHKSTJ_KSDY00 B"
                          " where B.ID0000 = :id and A.YJHSBH = trim(B.GHKSMC)"),
           map);
      break;
    case ItemCaptions::SecondLevelMap:
      read(QStringLiteral("select B.GHKSBH, A.HSXMMC from VW_BM_EJHSXM A, BM_GHKSTJ_KSDY00 B"
                          " where B.ID0000 = :id and A.EJHSBH = trim(B.GHKSMC)"),
           map);
      break;
    case ItemCaptions::InvoiceMap:
      read(QStringLiteral("select B.GHKSBH, A.XMMC00 from BM_FPXM00 A, BM_GHKSTJ_KSDY00 B"
                          " where B.ID0000 = :id and A.BH0000 = trim(B.GHKSMC)"),
           map);
      break;
    // Here GHKSMC is itself the caption and BH0000 the key, and the lookup uses `batch` even when
    // a `mapBatch` exists.
    case ItemCaptions::ColumnMap:
      read(QStringLiteral("select BH0000, GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id"),
           {{QStringLiteral(":id"), batch}});
      break;
    // Here GHKSBH holds the department number as text, hence the cast, and BH0000 is the column's
    // key.
    case ItemCaptions::DepartmentMap:
      read(QStringLiteral("select B.BH0000, D.BMMC00 from BM_GHKSTJ_KSDY00 B join BM_BMBM00 D"
                          " on cast(D.BMBH00 as varchar(20)) = trim(B.GHKSBH) where B.ID0000 = :id"),
           map);
      break;
  }
  // A map's last column may gather the items past the others.
  if (kind == ItemCaptions::FirstLevelMap || kind == ItemCaptions::SecondLevelMap || kind == ItemCaptions::InvoiceMap)
    read(QStringLiteral("select GHKSBH, '其它项目' from BM_GHKSTJ_KSDY00 where ID0000 = :id and GHKSMC = '*'"), map);
  return out;
}

// Must agree with the key column each kind selects in itemCaptions; a mismatch would find no
// captions and hide the item columns.
bool keyedByNumber(ItemCaptions kind) {
  return kind == ItemCaptions::FirstLevelMap || kind == ItemCaptions::SecondLevelMap || kind == ItemCaptions::InvoiceMap;
}

}  // namespace

// Visibility is settled in rising priority: the key columns start hidden, a named caption or an
// item caption then decides, and `hidden` has the last word. A named item column therefore keeps
// its own caption and never consults the item tables. With ItemCaptions::None, unnamed item
// columns stay visible under their field names.
std::vector<GridColumnSpec> ReportColumns(Database& db, const GridRowSet& rows, const CaptionSpec& spec, qint64 batch,
                                          qint64 mapBatch) {
  const QHash<QString, QString> items =
      spec.items == ItemCaptions::None ? QHash<QString, QString>() : itemCaptions(db, spec.items, batch, mapBatch);
  std::vector<GridColumnSpec> out;
  for (int f = 0; f < rows.fieldCount(); ++f) {
    const GridRowSet::Field& field = rows.field(f);
    GridColumnSpec c;
    c.field = field.name;
    c.caption = field.name;
    const bool number = field.type == GridValueType::Real || field.type == GridValueType::Money;
    if (number && !spec.unformatted.contains(field.name, Qt::CaseInsensitive)) c.displayFormat = spec.floatFormat;
    const QString upper = field.name.toUpper();
    // Keys and the scratch tables' auxiliary columns (the wide numbers past
    // the items, SFXM101 or GHKS100 on) show only under a caption of the report.
    static const QRegularExpression wide(QStringLiteral("^(SFXM|GHKS)[0-9]{3,}$"));
    const bool key = upper == QLatin1String("ID0000") || upper == QLatin1String("BMBH00") ||
                     upper == QLatin1String("GHRQ00") || upper == QLatin1String("DYID00") ||
                     upper.contains(QLatin1String("BEIZH")) || wide.match(upper).hasMatch();
    c.visible = !key;
    const auto named = std::find_if(spec.named.begin(), spec.named.end(),
                                    [&](const NamedColumn& n) { return n.field.compare(field.name, Qt::CaseInsensitive) == 0; });
    if (named != spec.named.end()) {
      // A report names the columns it shows, a key column under a caption too.
      c.caption = named->caption;
      if (named->width > 0) c.width = CharacterPixels(named->width);
      c.visible = true;
    } else if (const auto digits = ItemColumnDigits(field.name); digits && spec.items != ItemCaptions::None) {
      // For "SFXM07" the digits "07" become "7" when the map is keyed by number and stay "07"
      // otherwise.
      const QString key = keyedByNumber(spec.items) ? QString::number(digits->toInt()) : *digits;
      const auto caption = items.constFind(key);
      // A missing or blank caption means the item was not set up, so its column is hidden.
      c.visible = caption != items.constEnd() && !caption->isEmpty();
      if (c.visible) c.caption = *caption;
      c.width = CharacterPixels(spec.itemWidth);
    }
    // Checked last so that it also overrides a named column.
    if (spec.hidden.contains(field.name, Qt::CaseInsensitive)) c.visible = false;
    out.push_back(c);
  }
  return out;
}

QString BranchTitle(const QString& branchText, bool allChosen, const QString& hospitalShortName) {
  return allChosen ? hospitalShortName + QStringLiteral("(全部)") : branchText.trimmed();
}

// The suffixes bring their own leading blank, so they can be appended directly to a title. An
// index outside 0 to 3 gives an empty text, the same as 0.
QString AmountPartSuffix(int index) {
  static const char* const suffixes[] = {"", " 自付", " 记账", " 减免"};
  return index >= 0 && index < 4 ? QString::fromUtf8(suffixes[index]) : QString();
}

// `label` appears only when the period has times; a whole-day period uses the fixed heading
// instead.
QString PeriodText(const QString& label, const ReportPeriod& p) {
  const QString from = p.fromDate.toString(QStringLiteral("yyyy-MM-dd"));
  const QString to = p.toDate.toString(QStringLiteral("yyyy-MM-dd"));
  if (!p.withTimes) return QStringLiteral("统计时间:") + from + QStringLiteral(" 至 ") + to;
  return label + QStringLiteral(":") + from + QLatin1Char(' ') + p.fromTime.toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral(" 至 ") + to + QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss"));
}

QString ReportFooter(const QString& operatorName, const QDate& today) {
  return QStringLiteral("审核人:_________    制表人: ") + operatorName + QStringLiteral("   制表时间:") +
         today.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace his::report_framework

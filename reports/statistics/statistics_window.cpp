/*
 * Supplies the common frame of the statistics windows and helpers for their lists, lookups,
 * captions and scratch batches. Frame turns a StatisticsSpec into the report window's own spec by
 * wrapping its callbacks, so that pages, hidden columns and title sorting are added around what
 * each window declares. After a run the results are kept per page in the pageRows_, pageColumns_
 * and pageRead_ vectors, and ShowPage copies one of them into the single grid. The selects last
 * read are kept with their binds, since TitleSort repeats them in the order of the marked titles.
 */
#include "reports/statistics/statistics_window.h"

#include <algorithm>

#include <QBoxLayout>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeEdit>

#include "charges/list_grid.h"
#include "core/db/database.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_sort.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"

namespace his::statistics {

namespace rf = report_framework;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

// Starts a spec with the usual captions and buttons. The defaults are only a beginning: a window
// overwrites what differs, for instance the run kind R2 when it works over a batch.
StatisticsSpec StatisticsOf(const QString& caption) {
  StatisticsSpec s;
  s.report.caption = caption;
  s.report.failureCaption = caption + QStringLiteral("统计失败!");
  s.report.resultLabel = QStringLiteral("统计信息列表:");
  s.report.printCaption = QStringLiteral("打印列表(&P)");
  s.report.run = rf::RunKind::R2;
  s.report.hasShow = true;
  s.report.hasSpecial = true;
  return s;
}

// Refills a box from a select whose first column is the text and whose second, if there is one, is
// the value. An entry for all goes in front unless its text is empty.
void FillListWithAll(Database& db, QComboBox* box, const QString& allItem, const QString& allValue, const QString& sql,
                     const Binds& binds) {
  // Clearing and filling would otherwise fire change signals for half-filled lists. A caller that
  // depends on the change has to react by itself afterwards.
  const QSignalBlocker quiet(box);
  box->clear();
  QStringList values;
  if (!allItem.isEmpty()) {
    box->addItem(allItem);
    values << allValue;
  }
  QSqlQuery q = db.select(sql, binds);
  // With a single column the text doubles as the value, so the list of values always has as many
  // entries as the box.
  const bool valued = q.record().count() > 1;
  while (q.next()) {
    box->addItem(q.value(0).toString().trimmed());
    values << (valued ? q.value(1) : q.value(0)).toString().trimmed();
  }
  q.finish();
  // Only the expanding box can hold values. In a plain QComboBox they are dropped and just the
  // texts remain.
  if (auto* expand = qobject_cast<TExpandComboBox*>(box)) expand->setValues(values);
  // The entry for all is selected if it was added, otherwise nothing is.
  box->setCurrentIndex(allItem.isEmpty() ? -1 : 0);
}

// Lists the departments of kind '9', leaving out those with CZBZ00 '2'. A null there counts as '0'
// and stays in the list.
void FillWardList(Database& db, QComboBox* box, const QString& allItem, const QString& allValue) {
  FillListWithAll(db, box, allItem, allValue,
                  QStringLiteral("select BMMC00, BMBH00 from VW_ZY_BQMC00 where BMXZ00 = '9' and coalesce(CZBZ00, '0') <> '2'"
                                 " order by BH0000"));
}

// Creates a lookup over a view. The order of the columns matters to callers, since
// ChosenLookupValue picks a field by its position and compares the first one with the text.
TInputEditBDE* NewLookup(QWidget* parent, Database& db, const QString& view, const char* name,
                         std::initializer_list<LookupColumn> columns, const QString& codeField, const QString& nameField) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QLatin1String(name));
  e->setDatabase(&db);
  QStringList fields;
  for (const LookupColumn& c : columns)
    fields << QLatin1String(c.field) << QString::fromUtf8(c.caption) << QString::number(c.pixels) << QStringLiteral("是");
  // The columns PYSM00 and WBSM00 are named here for every lookup, so the view must have both.
  e->QueryOption = TQueryOption::Over(view, fields, codeField, nameField, QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  return e;
}

// Name first and code second: ChosenLookupValue at position 1 then yields the department's code.
TInputEditBDE* NewDepartmentLookup(QWidget* parent, Database& db, const QString& view, const char* name) {
  return NewLookup(parent, db, view, name,
                   {{"BMMC00", "部门名称", rf::CharacterPixels(30)},
                    {"BMBH00", "部门编码", rf::CharacterPixels(10)},
                    {"PYSM00", "拼音首码", rf::CharacterPixels(20)},
                    {"WBSM00", "五笔首码", rf::CharacterPixels(20)}},
                   QStringLiteral("BMBH00"), QStringLiteral("BMMC00"));
}

namespace {
// An invoice item out of use (SYBZ00 '1') captions no column.
const char* const kInvoiceItemsInUse = "select BH0000, XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '0') <> '1'";
}  // namespace

// The aggregate returns a row even when no item matches, so an unknown or unused code gives a null
// name and thus an empty caption. Of several names under one code the lowest is taken.
QString InvoiceItemCaption(Database& db, const QString& field) {
  const QVariant name = db.scalar(QStringLiteral("select min(XMMC00) from (%1) F where F.BH0000 = :bh")
                                      .arg(QLatin1String(kInvoiceItemsInUse)),
                                  {{QStringLiteral(":bh"), field.mid(4, 2)}});
  return name.toString().trimmed();
}

// Reads the names for a whole grid at once, keyed by the trimmed code. A code out of use is
// missing, so a lookup for it gives an empty caption, as InvoiceItemCaption does.
QHash<QString, QString> InvoiceItemsInUse(Database& db) {
  QHash<QString, QString> out;
  // The first name of a code, as the single lookup's min.
  QSqlQuery q = db.select(QLatin1String(kInvoiceItemsInUse) + QStringLiteral(" order by BH0000, XMMC00"));
  while (q.next())
    if (const QString code = q.value(0).toString().trimmed(); !out.contains(code)) out.insert(code, q.value(1).toString().trimmed());
  q.finish();
  return out;
}

// Finds the item behind a numbered column through the map stored with the batch. The left join
// keeps the map row even if no item has its number: a row marked "*" then gives the caption for
// other items, and any other unmatched row gives an empty text.
QString AccountingItemCaption(Database& db, const QString& field, bool secondLevel, qint64 mapBatch) {
  // The last column may gather the items past the others ("*").
  return db.scalar(QStringLiteral("select coalesce(min(A.HSXMMC), min(case when trim(B.GHKSMC) = '*' then '其它项目' end))"
                                  " from BM_GHKSTJ_KSDY00 B left join %1 A on A.%2 = trim(B.GHKSMC)"
                                  " where B.ID0000 = :id and B.BH0000 = :bh")
                       .arg(secondLevel ? QStringLiteral("VW_BM_EJHSXM") : QStringLiteral("VW_BM_YJHSXM"),
                            secondLevel ? QStringLiteral("EJHSBH") : QStringLiteral("YJHSBH")),
                   {{QStringLiteral(":id"), mapBatch}, {QStringLiteral(":bh"), field.mid(4, 2)}})
      .toString()
      .trimmed();
}

// Applies the configured code kind, row limit and match mode to the lookups of a form, so it has
// to be called after they are created. A limit of 0 or less is replaced by 30.
void ApplyFrameLookupDefaults(QWidget* form) {
  ApplyLookupDefaults(form, Params().LookupCodeKind, Params().LookupRowLimit > 0 ? Params().LookupRowLimit : 30,
                      TPPFXValue(Params().LookupMatchMode));
}

// Deletes the rows of the given batches and sets their numbers to 0. A database error is not
// reported: the numbers stay, so a later call can try again.
void DropBatches(Database& db, const QString& table, const std::vector<qint64*>& batches) {
  // With no batch to delete no transaction is opened.
  if (std::none_of(batches.begin(), batches.end(), [](const qint64* b) { return *b > 0; })) return;
  try {
    TransactionGuard tx(db);
    // The deletions share one transaction, so either every batch in the list goes or none does.
    // The table name is put into the text because SQL cannot bind it.
    for (qint64* b : batches)
      if (*b > 0) db.exec(QStringLiteral("delete from %1 where ID0000 = :id").arg(table), {{QStringLiteral(":id"), *b}});
    tx.commit();
    // A loop of its own after the commit, because numbers cleared earlier would be lost if a later
    // deletion failed.
    for (qint64* b : batches)
      if (*b > 0) *b = 0;
  } catch (const DbError&) {
    db.rollback();
  }
}

// Tells three cases apart: an empty string for a blank edit, nullopt for typed text, and the
// trimmed field for a choice. If the chosen fields are 内科 and 12, the text 内科 gives 12 at position
// 1, while a text shortened to 内 gives nullopt.
std::optional<QString> ChosenLookupValue(const TInputEditBDE* edit, int position) {
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) return QString();
  // A choice leaves its first field as the text; anything typed since is no choice.
  if (edit->ResultFields.size() <= position || edit->ResultFields.value(0).trimmed() != text) return std::nullopt;
  return edit->ResultFields.at(position).trimmed();
}

// Returns numerator times factor over denominator with two decimals. A factor of 100 makes it a
// percentage: 1 of 8 gives 12.50.
QString QuotientText(Money numerator, Money denominator, int factor) {
  if (denominator.isZero()) return QStringLiteral("0.00");
  // Hundredths of the quotient, exactly, then rounded half away from zero.
  const __int128 n = __int128(numerator.units()) * factor * 1000, d = denominator.units();
  // q holds thousandths cut off toward zero. For 2 over 3 with factor 1 that is 666, and the
  // digits lost cannot affect the rounding, which looks at the third decimal alone.
  __int128 q = n / d;
  const bool negative = (n < 0) != (d < 0);
  // The 5 is added away from zero before the last digit is cut: 666 becomes 67 and -666 becomes
  // -67.
  q = negative ? (q - 5) / 10 : (q + 5) / 10;
  // A hundredth is 100 of the units Money counts in, so 67 becomes 6700 units and prints as 0.67.
  return Money::fromUnits(std::int64_t(q) * 100).toString(2);
}

QString PeriodLine(const QString& prefix, const QDate& from, const QDate& to) {
  return prefix + from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
         to.toString(QStringLiteral("yyyy-MM-dd"));
}

// Translates the statistics spec into the report window's spec. It takes s by reference because it
// also changes s.columns, and it must only capture self, which is not yet constructed when this
// runs.
ReportSpec TfrmStatisticsWindow::Frame(StatisticsSpec& s, TfrmStatisticsWindow* self) {
  ReportSpec r = s.report;
  switch (s.period) {
    case PeriodDefault::D0:
    case PeriodDefault::D1: r.period = rf::PeriodDefault::P3; break;
    case PeriodDefault::D2:
    case PeriodDefault::D4: r.period = rf::PeriodDefault::P1; break;
    case PeriodDefault::D3:
      r.period = rf::PeriodDefault::P2;
      r.followCutOff = true;
      break;
  }
  if (s.period == PeriodDefault::D4) {
    // Fixed times, not the configured ones.
    auto fill = r.fillControls;
    // The fixed times are set before the window's own filling, so a window can still change them
    // there.
    r.fillControls = [fill](TfrmReportWindow& w) {
      if (w.edFromTime) w.edFromTime->setTime(QTime(0, 0, 0));
      if (w.edToTime) w.edToTime->setTime(QTime(23, 59, 59));
      if (fill) fill(w);
    };
  }
  r.enterMovesFocus = r.enterMovesFocus || s.enterNavigation;
  // A result of pages: the run is the first page's, the others are read after it.
  if (!s.pages.empty()) {
    const ResultPage& first = s.pages.front();
    if (!first.select.isEmpty()) r.select = first.select;
    if (first.compose)
      r.compose = [compose = first.compose, self](const TfrmReportWindow&, QString& sql, Binds& binds) {
        compose(*self, sql, binds);
      };
    // Columns declared for the window as a whole take precedence over those of the first page.
    if (s.columns.empty()) s.columns = first.columns;
    if (s.runBatches) {
      // The window's own run; the frame's R2 then reads nothing itself.
      auto before = r.beforeRun;
      r.beforeRun = [before, self](TfrmReportWindow& w) {
        // The window's own check goes first, and its refusal keeps the batches from being run at
        // all.
        if (before && !before(w)) return false;
        return self->stats_.runBatches(*self);
      };
      r.run = rf::RunKind::R2;
      // The run has already happened in beforeRun, so the frame is given an empty result and
      // ReadPages fetches the real rows.
      r.computeRows = [](const TfrmReportWindow&, Database&) { return GridRowSet(); };
      // Each page applies its own columns when read, so the first page's must not be laid over the
      // frame's empty result.
      s.columns.clear();
    }
    auto after = r.afterRun;
    r.afterRun = [after, self](TfrmReportWindow& w) {
      // The pages are read before the window's own afterRun, so that code finds them filled.
      self->ReadPages();
      if (after) after(w);
    };
  }
  r.hasSpecial = r.hasSpecial || s.special != SpecialPrint::None;
  r.listSums = s.list == ListPrint::L2;
  // The frame's captions of a batch: "合计" over the item total; the
  // batch's number, row kind, document and remarks never shown.
  const bool totalNamed = std::any_of(r.captions.named.begin(), r.captions.named.end(), [](const rf::NamedColumn& n) {
    return n.field.compare(QStringLiteral("XMHJ00"), Qt::CaseInsensitive) == 0;
  });
  if (!totalNamed) r.captions.named.push_back({QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0});
  r.captions.hidden << QStringLiteral("ID0000") << QStringLiteral("DYID00") << QStringLiteral("DJH000");
  {
    auto adjust = r.adjustColumns;
    // Remark columns are hidden before the window's own adjustment, which can therefore show one
    // again.
    r.adjustColumns = [adjust](const TfrmReportWindow& w, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
      for (GridColumnSpec& c : columns)
        if (c.field.contains(QStringLiteral("BEIZH"), Qt::CaseInsensitive)) c.visible = false;
      if (adjust) adjust(w, db, batch, columns);
    };
  }
  if (!s.columns.empty()) {
    // This wraps the adjustment built just above, so the order in a run is the declared columns,
    // then the hidden remarks, then the window's own changes.
    auto adjust = r.adjustColumns;
    r.adjustColumns = [adjust, declared = s.columns, money = s.moneyColumns, format = s.moneyFormat](
                          const TfrmReportWindow& w, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
      // The declaration first; the window's own changes (a column shown by
      // what is chosen) after it.
      rf::ShowListedColumns(columns, declared, money, format);
      if (adjust) adjust(w, db, batch, columns);
    };
  }
  // The composed select is kept for a title sort.
  if (r.compose) {
    auto compose = r.compose;
    r.compose = [compose, self](const TfrmReportWindow& w, QString& sql, Binds& binds) {
      compose(w, sql, binds);
      self->lastSql_ = sql;
      self->lastBinds_ = binds;
    };
  }
  // A run over a batch: the select of the run shown, bound to its batch, is
  // what a title sort re-reads.
  if (s.titleSort && r.run != rf::RunKind::R2) {
    auto after = r.afterRun;
    r.afterRun = [after, self](TfrmReportWindow& w) {
      // Taken from the window's current spec, because prepareRun may have chosen another select
      // for this run.
      self->lastSql_ = w.spec().select;
      self->lastBinds_ = {{QStringLiteral(":lvID0000"), w.batch()}};
      // A select with further placeholders needs their values again for the sort, such as the
      // current day in the settled charges.
      if (w.spec().selectBinds)
        for (auto& b : w.spec().selectBinds(w)) self->lastBinds_.push_back(std::move(b));
      if (after) after(w);
    };
  }
  // The standard prints are used only where the spec brings no handler of its own.
  if (!r.print) r.print = [self](TfrmReportWindow&) { self->ListPrintClick(); };
  if (!r.special && s.special != SpecialPrint::None) r.special = [self](TfrmReportWindow&) { self->SpecialPrintClick(); };
  return r;
}

// The base class is initialised before stats_, so Frame works on spec first and the changed spec
// is then moved into stats_. The callbacks that read self->stats_ rely on being called later than
// that.
TfrmStatisticsWindow::TfrmStatisticsWindow(Database& db, StatisticsSpec spec, QWidget* parent)
    : TfrmReportWindow(db, Frame(spec, this), parent), stats_(std::move(spec)) {
  // K2: a changed period empties the grid until the next run.
  if (stats_.change == ConditionChange::K2) {
    // A window with its own run has to drop the pages it has read as well, or changing the tab
    // would bring the old rows back.
    for (QDateEdit* d : {edFromDate, edToDate})
      connect(d, &QDateEdit::dateChanged, this, [this] { stats_.runBatches ? ClosePages() : CloseResult(); });
    for (QTimeEdit* t : {edFromTime, edToTime})
      if (t) connect(t, &QTimeEdit::timeChanged, this, [this] { stats_.runBatches ? ClosePages() : CloseResult(); });
  }
  bool pageSort = false;
  for (const ResultPage& p : stats_.pages) pageSort = pageSort || p.titleSort;
  // Connected once, even if only one page can be sorted. TitleSort checks for itself whether the
  // page shown allows it.
  if (stats_.titleSort || pageSort) connect(DBGridEh1, &TDBGridEh::sortMarkingChanged, this, &TfrmStatisticsWindow::TitleSort);
  // The footer row of the sums and counts the columns declare, under the grid.
  bool footers = stats_.footerRow;
  for (const rf::ListedColumn& c : stats_.columns) footers = footers || c.footer != GridFooter::None;
  // The pages are searched too, since Frame empties the window's own column list when there is a
  // separate run.
  for (const ResultPage& p : stats_.pages)
    for (const rf::ListedColumn& c : p.columns) footers = footers || c.footer != GridFooter::None;
  if (footers)
    if (auto* root = qobject_cast<QBoxLayout*>(layout()))
      root->insertWidget(root->indexOf(DBGridEh1) + 1, charges::NewFooterLabel(this, "lblFooter", DBGridEh1));
  if (!stats_.pages.empty()) {
    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (const ResultPage& p : stats_.pages) PageControl1->addTab(p.caption);
    // Inserted at the grid's own index, which pushes the grid down and puts the tabs above it.
    if (auto* root = qobject_cast<QBoxLayout*>(layout())) root->insertWidget(root->indexOf(DBGridEh1), PageControl1);
    // Connected after the tabs are added, because a QTabBar reports a change of the current tab
    // when it receives its first one.
    connect(PageControl1, &QTabBar::currentChanged, this, [this](int page) { ShowPage(page); });
    if (stats_.pages.front().rowColours) report_framework::ColourRows(*this, stats_.pages.front().rowColours);
  }
}

int TfrmStatisticsWindow::currentPage() const { return PageControl1 ? PageControl1->currentIndex() : 0; }

// Reads one page into the vectors at index i and keeps its select and binds for a title sort.
// Errors go to the caller, which ends the transaction.
void TfrmStatisticsWindow::ReadPage(size_t i) {
  const ResultPage& p = stats_.pages[i];
  QString sql = p.select;
  Binds binds{{QStringLiteral(":lvID0000"), batch()}};
  // A composed select brings its own binds, so the default batch bind is removed first.
  if (p.compose) {
    sql.clear();
    binds.clear();
    p.compose(*this, sql, binds);
  }
  pageRows_[i] = report_framework::RunComposedSelect(db(), sql, binds, spec().captions.types);
  pageColumns_[i] = report_framework::ReportColumns(db(), pageRows_[i], spec().captions, batch(), mapBatch());
  // A page of no declared columns shows the result's own, as a window's one result does.
  if (!p.columns.empty())
    report_framework::ShowListedColumns(pageColumns_[i], p.columns, stats_.moneyColumns, stats_.moneyFormat);
  // The page's own changes come after the declared columns, so they have the last word.
  if (p.adjustColumns) p.adjustColumns(*this, db(), pageColumns_[i]);
  pageSql_[i] = sql;
  pageBinds_[i] = binds;
  // Marked last, so a page whose reading failed still counts as unread.
  pageRead_[i] = true;
}

// Runs after each run and starts with empty vectors, so nothing of the previous result remains. A
// window with its own run shows the current tab and reads it then, while the others read their
// further pages at once.
void TfrmStatisticsWindow::ReadPages() {
  const size_t n = stats_.pages.size();
  pageRows_.assign(n, GridRowSet());
  pageColumns_.assign(n, {});
  pageRead_.assign(n, false);
  pageSql_.assign(n, QString());
  pageBinds_.assign(n, {});
  pagesOpen_ = true;
  // A window's own run: each page is read as it is shown.
  if (stats_.runBatches && stats_.readAllPages) {
    // If a page fails here, those before it stay usable, and ShowPage tries the page again when it
    // is shown.
    try {
      for (size_t i = 0; i < n; ++i) ReadPage(i);
      db().rollback();
    } catch (const DbError& e) {
      db().rollback();
      ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    }
  }
  if (stats_.runBatches) return ShowPage(currentPage());
  try {
    for (size_t i = 0; i < n; ++i) {
      // The frame has already read the first page into the grid, so it is copied from there and
      // not selected again.
      if (i == 0) {
        pageRows_[0] = Result->rows();
        pageColumns_[0] = Result->columns();
        pageRead_[0] = true;
        continue;
      }
      ReadPage(i);
    }
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
  // The grid holds the first page at this point, so only another tab needs to be brought in.
  if (currentPage() != 0) ShowPage(currentPage());
}

void TfrmStatisticsWindow::ClosePages() {
  // While this is false, changing the tab shows an empty list and reads nothing.
  pagesOpen_ = false;
  for (GridRowSet& rows : pageRows_) rows = GridRowSet();
  std::fill(pageRead_.begin(), pageRead_.end(), false);
  CloseResult();
}

// Puts a page into the grid. With a separate run an unread page is read first, and if that fails
// or no run is open, the grid is left empty under the page's headings.
void TfrmStatisticsWindow::ShowPage(int page) {
  // A tab bar reports -1 when it has no current tab.
  if (page < 0 || size_t(page) >= stats_.pages.size()) return;
  if (stats_.runBatches) {
    if (pagesOpen_ && !pageRead(page)) {
      try {
        ReadPage(size_t(page));
        db().rollback();
      } catch (const DbError& e) {
        db().rollback();
        ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
      }
    }
    if (!pagesOpen_ || !pageRead(page)) {
      // Nothing read: an empty list under the page's own columns.
      std::vector<GridColumnSpec> columns;
      // A column declared without a width gets 64 pixels here.
      for (const report_framework::ListedColumn& c : stats_.pages[size_t(page)].columns)
        columns.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width > 0 ? c.width : 64});
      DbGridEhFilter1->ClearFilter();
      Result->setRows(GridRowSet());
      Result->setColumns(columns);
      return;
    }
  }
  // Before the first run the vectors are empty, and changing the tab then leaves the grid alone.
  if (size_t(page) >= pageRows_.size()) return;
  // The filter belongs to the page shown before and must not act on the rows of the next one.
  DbGridEhFilter1->ClearFilter();
  Result->setRows(pageRows_[size_t(page)]);
  Result->setColumns(pageColumns_[size_t(page)]);
  if (!stats_.pages[size_t(page)].gridName.isEmpty()) DBGridEh1->setObjectName(stats_.pages[size_t(page)].gridName);
  if (stats_.runBatches) ApplyGridLayouts();
  if (stats_.pages[size_t(page)].rowColours) report_framework::ColourRows(*this, stats_.pages[size_t(page)].rowColours);
}

QString TfrmStatisticsWindow::PeriodLineText() const {
  if (stats_.periodLine) return stats_.periodLine(*this);
  return PeriodLine(stats_.periodPrefix, edFromDate->date(), edToDate->date());
}

QString TfrmStatisticsWindow::ListTitle() const {
  return stats_.listTitle ? stats_.listTitle(*this) : spec().caption;
}

QString TfrmStatisticsWindow::SpecialTitle() const {
  const QString title = stats_.specialTitle ? stats_.specialTitle(*this) : ListTitle();
  // A title marked as whole is printed as it stands. Otherwise the hospital's name goes in front,
  // the full one for S2 and the short one for the rest.
  if (stats_.specialTitleWhole) return title;
  const QString hospital =
      stats_.special == SpecialPrint::S2 ? Session().HospitalName : Session().HospitalShortName;
  return hospital.trimmed() + title;
}

// Prints the grid as a list. Title and period are worked out first and then handed to the preview
// form, with the footer values added for L2.
void TfrmStatisticsWindow::ListPrintClick() {
  const QString title = ListTitle();
  const QString period = PeriodLineText();
  const bool designOrientation = stats_.list == ListPrint::L4;
  const bool sums = stats_.list == ListPrint::L2;
  printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
    // L4 keeps the layout's own orientation (portrait) with the operator's paper.
    if (designOrientation) f.SetPaper(Params().PageWidth, Params().PageHeight, QStringLiteral("0"));
    // Emptied before listLabels runs, so a window that sets no labels prints none, and one that
    // does is not overwritten.
    f.qrlbHJJE00_L.clear();
    f.qrlbHJJE00_V.clear();
    f.lblYY = period;
    f.lblSFY = Session().OperatorName;
    if (stats_.listLabels) stats_.listLabels(*this, f);
    if (sums) {
      QStringList footers;
      // One entry per column, in the grid's order, so that the sums stand under their columns.
      for (int c = 0; c < Result->columnCount(); ++c) footers << Result->footerValue(c);
      printing::BuildQuickRepFromGridEhWithSums(DBGridEh1, f, title, footers);
    } else {
      printing::BuildQuickRepFromGridEh(DBGridEh1, f, title);
    }
  });
}

void TfrmStatisticsWindow::SpecialPrintClick() {
  printing::PrintGrid(DBGridEh1, SpecialTitle(), PeriodLineText(), spec().gridFooter ? spec().gridFooter(*this) : Footer(),
                      QString(), QString(), QString());
}

// Reads the shown result again, ordered by the marked titles. A page with titleSort uses its own
// stored select, otherwise the one kept from the last run is used.
void TfrmStatisticsWindow::TitleSort() {
  const int page = currentPage();
  // pageRead is tested because a page closed or not yet read has no current select to repeat.
  const bool ofPage = PageControl1 && pageRead(page) && stats_.pages[size_t(page)].titleSort;
  if (!ofPage && !stats_.titleSort) return;
  const QString& sql = ofPage ? pageSql_[size_t(page)] : lastSql_;
  const Binds& binds = ofPage ? pageBinds_[size_t(page)] : lastBinds_;
  if (sql.isEmpty() || Result->rowCount() == 0) return;
  try {
    ReloadSortedByGridTitles(db(), *Result, sql, binds, SortColumnsOf(*Result), spec().captions.types);
    // The sorted rows replace the stored ones, so the order survives a change to another tab and
    // back.
    if (ofPage) pageRows_[size_t(page)] = Result->rows();
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(windowTitle(), QStringLiteral("排序失败!"), e.text());
  }
}

}  // namespace his::statistics

#pragma once
// The extended grid of list and report windows: a model over a fetched row
// set, read by the grid printer, the list report, the exports, the filter,
// the title sort and the column chooser alike.
//
// The rows are held column by column, one typed vector per column (whole
// numbers, money in ten-thousandths, reals, date-times, texts) with a null
// mark per value, so a year of charge lines costs no object per cell. The
// columns a window shows are described by field name: caption ("|" splits it
// into two lines), width, visibility, alignment, display format, footer (sum
// and count over the rows shown, summed exactly as Money, or a fixed text) and
// the title's sort marker. A filter narrows the rows shown to an index list
// over the fetched rows; nothing is fetched again.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/money.h"

namespace his {

enum class GridValueType { Text, Integer, Real, Money, DateTime };
enum class GridFooter { None, Sum, Count, StaticText, FieldValue };
enum class SortMarker { None, Ascending, Descending };

// A text column's cells: each distinct text once, and per row the number of
// its text. The wards, items, operators and days of a million charge lines
// repeat, and a string of its own per cell was most of the memory and the
// time of filling such a grid. A null cell reads as a null text.
class GridTextColumn {
 public:
  GridTextColumn() : distinct_(1) {}
  const QString& operator[](size_t row) const { return distinct_[index_[row]]; }
  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  // The row's text's number: rows with equal numbers hold equal texts, and
  // 0 is the null cell's.
  quint32 indexAt(size_t row) const { return index_[row]; }
  size_t distinctCount() const { return distinct_.size() - 1; }
  void reserve(size_t rows) { index_.reserve(rows); }
  void appendNull() { index_.push_back(0); }
  // A row holding the text of an earlier row's number.
  void appendIndex(quint32 index) { index_.push_back(index); }
  // A row holding a text no earlier row holds (or one not looked for); its
  // number.
  quint32 appendNew(QString text) {
    distinct_.push_back(std::move(text));
    index_.push_back(quint32(distinct_.size() - 1));
    return index_.back();
  }
  const QString& distinct(quint32 index) const { return distinct_[index]; }

 private:
  std::vector<QString> distinct_;  // [0]: the null text
  std::vector<quint32> index_;
};

// The rows of one fetch, column by column.
class GridRowSet {
 public:
  struct Field {
    QString name;  // upper case
    GridValueType type = GridValueType::Text;
    std::vector<qint64> whole;   // Integer, Money (units), DateTime (ms since the epoch)
    std::vector<double> reals;   // Real
    GridTextColumn texts;        // Text
    std::vector<bool> nulls;
    bool timeOfDay = false;      // DateTime: some value shows a time of day
  };

  // Reads every row of an executed select. A field's type is the one given
  // for its name (upper case), else the type the engine reports; text fields
  // keep their text as fetched (trailing blanks of fixed-width codes cut).
  static GridRowSet FromQuery(QSqlQuery& query, const QHash<QString, GridValueType>& types = {});
  // Rows given as texts (tests, windows that compute their rows).
  static GridRowSet FromTexts(const QStringList& names, const std::vector<GridValueType>& types,
                              const std::vector<QStringList>& rows);

  // A field of the caller's after the read ones (a figure a window computes
  // beside its select), one value a row; a null value is a null cell.
  void addField(const QString& name, GridValueType type, const std::vector<QVariant>& values);

  int rowCount() const { return rows_; }
  int fieldCount() const { return int(fields_.size()); }
  int fieldIndex(const QString& name) const;  // -1 when missing; any case
  const Field& field(int f) const { return fields_[size_t(f)]; }

  bool isNull(int row, int f) const { return fields_[size_t(f)].nulls[size_t(row)]; }
  // The value as the data set's edit text would give it: numbers without
  // grouping, money with its decimals trimmed to at least two, date-times as
  // "yyyy-MM-dd HH:mm:ss" (the date alone when no value has a time).
  QString text(int row, int f) const;
  std::optional<double> number(int row, int f) const;
  std::optional<Money> money(int row, int f) const;
  std::optional<QDateTime> dateTime(int row, int f) const;
  QVariant value(int row, int f) const;

 private:
  void reserve(int rows);
  std::vector<Field> fields_;
  int rows_ = 0;
};

// One column a window shows.
struct GridColumnSpec {
  QString field;    // the row set's field
  QString caption;  // "|" splits it into two lines
  int width = 64;   // pixels
  bool visible = true;
  Qt::Alignment alignment = {};  // none: numbers right, texts left
  QString displayFormat;         // "0.00", "#,##0.00", "0.0000"; empty: the edit text
  GridFooter footer = GridFooter::None;
  QString footerText;  // a static footer's text
  SortMarker marker = SortMarker::None;
};

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridModel(QObject* parent = nullptr);

  // New rows (the filter is dropped, the columns kept). A column naming a
  // field the rows lack shows empty cells.
  void setRows(GridRowSet rows);
  const GridRowSet& rows() const { return rows_; }
  void setColumns(std::vector<GridColumnSpec> columns);
  const std::vector<GridColumnSpec>& columns() const { return columns_; }
  const GridColumnSpec& column(int c) const { return columns_[size_t(c)]; }
  int fieldOf(int column) const { return fieldOf_[size_t(column)]; }
  int columnOfField(const QString& field) const;  // -1 when missing; any case

  // Leading columns that stay in view while the grid scrolls sideways.
  void setFixedColumns(int count);
  int fixedColumns() const { return fixedColumns_; }

  void setColumnVisible(int column, bool visible);
  void setColumnWidth(int column, int width);
  void setSortMarker(int column, SortMarker marker);
  // Marked columns in the grid's left-to-right order.
  QList<std::pair<int, SortMarker>> sortMarkers() const;
  // The footer's sum, count or text of a column, over the rows shown;
  // sums in yuan with two decimals (whole for a column of the format "0").
  QString footerValue(int column) const;
  std::optional<Money> footerSum(int column) const;
  bool hasFooters() const;

  // Shows only the fetched rows the test accepts (by fetched row number);
  // an empty function shows them all.
  void setRowFilter(const std::function<bool(int)>& accepts);
  bool filtered() const { return filtered_; }
  // The fetched row behind a row shown.
  int sourceRow(int row) const { return filtered_ ? shown_[size_t(row)] : row; }
  int shownRowCount() const { return filtered_ ? int(shown_.size()) : rows_.rowCount(); }

  // The cell as displayed (display format applied) and as edited (raw).
  QString displayText(int row, int column) const;
  QString editText(int row, int column) const;
  bool rightAligned(int column) const;
  bool numeric(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // Visibility, width or sort marker of a column changed.
  void columnsChanged();
  // setRows put new rows in (a refetch).
  void rowsReplaced();

 private:
  void bindFields();
  GridRowSet rows_;
  std::vector<GridColumnSpec> columns_;
  std::vector<int> fieldOf_;
  std::vector<int> shown_;
  bool filtered_ = false;
  int fixedColumns_ = 0;
};

// A date or date-time as grids show them: "20261215", "2026-12-15",
// "2026.12.15", "2026/12/15", with or without the time of day (withTime
// tells which).
std::optional<QDateTime> ParseGridDateTime(const QString& text, bool* withTime = nullptr);
// A number as grids show it, amounts grouped by thousands included.
std::optional<double> ParseGridNumber(const QString& text);

// A number by a display format: the digits after "." are the decimals
// ("#" ones only where needed), a "," groups thousands; an empty format
// gives the shortest text.
QString FormatGridNumber(double value, const QString& format);

// TDBGridEh: the view over a GridModel. It follows the model's column
// widths and visibility, keeps the model's leading fixed columns in view
// while the rest scrolls sideways (a second view over the same rows and
// selection, laid over the first columns), and a click on a title cycles
// that column's sort marker (none, ascending, descending) and says so, as
// the grid's sort-marking event does.
class TDBGridEh : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGridEh(QWidget* parent = nullptr);
  void setGridModel(GridModel* model);
  GridModel* gridModel() const { return model_; }
  // The view of the fixed columns; hidden while the model fixes none.
  QTableView* fixedView() const { return fixed_; }

 signals:
  void sortMarkingChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  void syncColumns();
  void placeFixedView();
  void titleClicked(int column);
  GridModel* model_ = nullptr;
  QTableView* fixed_ = nullptr;
  bool syncing_ = false;
};

// The grid model behind a view, or nullptr.
GridModel* GridModelOf(const QTableView* view);

// A column shown or hidden, in the model when the view has one.
void SetGridColumnVisible(QTableView* view, int column, bool visible);

// While the grid lives, a wheel turn over its rows moves its current row as
// the arrow keys do (towards the user the next row, away the one before),
// and the grid does not scroll by the wheel itself.
void WheelMovesCurrentRow(QTableView* grid);

}  // namespace his

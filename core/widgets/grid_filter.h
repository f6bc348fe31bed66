#pragma once
// The grid filter lists and report windows share: a double click (or a filter
// button) asks for a keyword or a range for the column under the cursor, and
// the grid then shows only the rows that satisfy every condition given so far.
// It narrows the rows already fetched; nothing is queried again, so no typed
// text comes near SQL. Conditions accumulate until ClearFilter, and a grid
// refilled meanwhile is filtered again. On a GridModel the conditions test
// the typed values and the model shows the accepted rows by an index list;
// other grids hide the rows that fail.
//
// The conditions belong to one filter (one grid): clearing one window's
// filter leaves another window's rows as they were. A date-time range runs
// up to the midnight after its upper day, that midnight excluded; money,
// large-integer and wide-text columns compare as numbers or text.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace his {

// How a column's values compare; None opens no dialog.
enum class FilterKind { None, String, Date, Float, Int };

// One condition the filter applies: a keyword (lower = upper) for a string
// column, else a range, both ends included.
struct FilterCondition {
  int column = -1;
  QString field;    // the column's caption
  FilterKind kind = FilterKind::String;
  QString lower;
  QString upper;
};

// Whether a cell's text satisfies one condition.
bool FilterAccepts(const FilterCondition& condition, const QString& cellText);

// The message a range bound of the wrong type gets.
QString FilterTypeMessage(const QString& lower, const QString& upper, const QString& field);

// TFrmLookFor_GridEh "查询条件": the keyword or range the filter asks for.
class TFrmLookFor_GridEh : public QDialog {
  Q_OBJECT
 public:
  TFrmLookFor_GridEh(const QString& caption, const QString& field, FilterKind kind, const QString& proposal,
                     QWidget* parent = nullptr);

  // The bounds confirmed; both empty when the dialog was cancelled.
  QString lower() const { return lower_; }
  QString upper() const { return upper_; }

  QLineEdit* edKeyword = nullptr;
  QLineEdit* edFrom = nullptr;
  QLineEdit* edTo = nullptr;
  QDateEdit* dtFrom = nullptr;
  QDateEdit* dtTo = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QLabel* lblKeyword = nullptr;
  QLabel* lblRange = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  // Enter in the keyword edit: confirms here, moves on in TFrmLookFor.
  bool enterConfirmsKeyword_ = true;

 private:
  void btnOKClick();

  QString field_;
  FilterKind kind_;
  QStackedWidget* panels_ = nullptr;
  QString lower_;
  QString upper_;
};

// TFrmLookFor "查询条件": the plain grid's dialog; Enter in the keyword edit
// moves on to the next control instead of confirming.
class TFrmLookFor : public TFrmLookFor_GridEh {
  Q_OBJECT
 public:
  TFrmLookFor(const QString& caption, const QString& field, FilterKind kind, const QString& proposal,
              QWidget* parent = nullptr);
};

class GridModel;

// TDbGridEhFilter: the filter of one grid.
class TDbGridEhFilter : public QObject {
  Q_OBJECT
 public:
  explicit TDbGridEhFilter(QTableView* grid);

  // On a GridModel a column's kind follows its values' type (texts,
  // numbers, date-times), else columns are strings, unless set otherwise;
  // the field name is what a refused bound names (the model's field name,
  // else the column's caption, when none is given).
  void setColumnKind(int column, FilterKind kind, const QString& field = {});
  FilterKind columnKind(int column) const;

  // Asks for a condition on the grid's current column and applies it.
  void ShowFilterDialog();
  // Drops every condition of this grid and shows all its rows.
  void ClearFilter();

  // Adds a condition and filters the grid again; false when the filter
  // holds no more.
  bool addCondition(const FilterCondition& condition);
  const QList<FilterCondition>& conditions() const { return conditions_; }
  // Hides the rows that fail a condition; a current row that becomes hidden
  // moves to the first row shown (none when nothing is shown), so no action
  // works on a row the cashier cannot see.
  void apply();

 signals:
  // The rows shown changed.
  void filtered();

 protected:
  // The plain grid's filter holds a table of ten conditions.
  int maxConditions_ = 0;  // 0: no limit
  bool plainDialog_ = false;

 private:
  void scheduleApply();
  void applyToModel(GridModel* model);
  void keepCurrentRowShown();

  QPointer<QTableView> grid_;
  QMap<int, FilterKind> kinds_;
  QMap<int, QString> fields_;
  QList<FilterCondition> conditions_;
  bool pending_ = false;
};

// TDbGridFilter: the plain grid's filter, with the dialog TFrmLookFor and
// room for ten conditions.
class TDbGridFilter : public TDbGridEhFilter {
  Q_OBJECT
 public:
  static constexpr int kMaxConditions = 10;
  explicit TDbGridFilter(QTableView* grid);
};

// The rows of a grid that are shown, in order.
QList<int> VisibleRows(const QTableView* grid);

}  // namespace his

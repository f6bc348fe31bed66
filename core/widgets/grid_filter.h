#pragma once
// The grid filter lists and report windows share: a double click (or a filter
// button) asks for a keyword or a range for the column under the cursor, and
// the grid then shows only the rows that satisfy every condition given so far.
// It narrows the rows already fetched, hiding the others; nothing is queried
// again, so no typed text comes near SQL. Conditions accumulate until
// ClearFilter, and a grid refilled meanwhile is filtered again.
//
// The conditions belong to one filter (one grid): clearing one window's
// filter leaves another window's rows as they were.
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

 private:
  void btnOKClick();

  QString field_;
  FilterKind kind_;
  QStackedWidget* panels_ = nullptr;
  QString lower_;
  QString upper_;
};

// TDbGridEhFilter: the filter of one grid.
class TDbGridEhFilter : public QObject {
  Q_OBJECT
 public:
  explicit TDbGridEhFilter(QTableView* grid);

  // Columns are strings unless set otherwise; the field name is what a
  // refused bound names (the column's caption when none is given).
  void setColumnKind(int column, FilterKind kind, const QString& field = {});
  FilterKind columnKind(int column) const { return kinds_.value(column, FilterKind::String); }

  // Asks for a condition on the grid's current column and applies it.
  void ShowFilterDialog();
  // Drops every condition of this grid and shows all its rows.
  void ClearFilter();

  // Adds a condition and filters the grid again.
  void addCondition(const FilterCondition& condition);
  const QList<FilterCondition>& conditions() const { return conditions_; }
  // Hides the rows that fail a condition; a current row that becomes hidden
  // moves to the first row shown (none when nothing is shown), so no action
  // works on a row the cashier cannot see.
  void apply();

 signals:
  // The rows shown changed.
  void filtered();

 private:
  void scheduleApply();

  QPointer<QTableView> grid_;
  QMap<int, FilterKind> kinds_;
  QMap<int, QString> fields_;
  QList<FilterCondition> conditions_;
  bool pending_ = false;
};

// The rows of a grid that are shown, in order.
QList<int> VisibleRows(const QTableView* grid);

}  // namespace his

/*
 * Creates, lays out and reads the search fields that several windows share. A window calls
 * MakeSearchFields first, because placing, dating and reading all use the fields it creates.
 * ReadSearch then copies them into a plain struct for the services, which never touch a widget.
 */
#include "daily_bills/stay_search_window.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "charges/list_grid.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_window_widgets.h"

namespace his::daily_bills {

void StaySearchWindow::MakeSearchFields(QWidget* box, bool withOperator) {
  edZYH = NamedEdit(box, "edZYH");
  edXM = NamedEdit(box, "edXM");
  edBQMC = WardLookup(box, "edBQMC");
  edCWH = NamedEdit(box, "edCWH");
  edKSMC = DepartmentLookup(box, "edKSMC");
  if (withOperator) edCZYXM = OperatorLookup(box, "edCZYXM");
  edFromCZRQ = charges::RangeDateEdit(box, "edFromCZRQ");
  edEndCZRQ = charges::RangeDateEdit(box, "edEndCZRQ");
}

// Each pair takes two columns. Seven pairs from row 0 put four on row 0 and three on row 1, and 2
// is returned.
int StaySearchWindow::PlaceSearchFields(QGridLayout* grid, int row,
                                        std::initializer_list<std::pair<QString, QWidget*>> cells) {
  int col = 0;
  QWidget* previous = nullptr;
  for (const auto& [caption, field] : cells) {
    // Wrapping waits for the next pair, so exactly four pairs don't open an empty second row.
    if (col == 8) {
      col = 0;
      ++row;
    }
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, col);
    grid->addWidget(field, row, col + 1);
    // Chains each field to the one before; Enter follows the same chain through focusNextChild.
    if (previous) QWidget::setTabOrder(previous, field);
    previous = field;
    col += 2;
  }
  return row + 1;
}

void StaySearchWindow::SearchFromToday() {
  edFromCZRQ->setDate(QDate::currentDate());
  edEndCZRQ->setDate(QDate::currentDate());
}

BillSearchInput StaySearchWindow::ReadSearch(const QString& caption) const {
  // Must come before BedNoPrefix is read below, or the bed would get the prefix of a ward picked
  // earlier.
  LoadPickedWardBedPrefix(edBQMC, caption);
  BillSearchInput s;
  s.inpatientNo = edZYH->text();
  s.name = edXM->text();
  s.ward = edBQMC->text();
  s.bed = edCWH->text();
  s.bedPrefix = Session().BedNoPrefix;
  if (edCZYXM) s.operatorName = edCZYXM->text();
  s.department = edKSMC->text();
  s.from = edFromCZRQ->date();
  s.to = edEndCZRQ->date();
  return s;
}

void StaySearchWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    // The key stops here and doesn't reach the base window's handling.
    return;
  }
  TfrmOperateModel::keyPressEvent(e);
}

}  // namespace his::daily_bills

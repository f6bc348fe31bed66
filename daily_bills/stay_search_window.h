#pragma once
// The search box four daily-bill windows open with: inpatient number, name,
// ward, bed, department, operator (not every window) and a period, read the
// same way in each, so a typed value finds the same stays in every window.
// Enter moves on to the next field, as in every search box of the desk.
#include <initializer_list>
#include <utility>

#include "core/widgets/base_forms.h"
#include "core/widgets/lookup_edit.h"
#include "daily_bills/bill_search_input.h"

class QDateEdit;
class QGridLayout;
class QLineEdit;

namespace his::daily_bills {

class StaySearchWindow : public TfrmOperateModel {
 public:
  explicit StaySearchWindow(QWidget* parent = nullptr) : TfrmOperateModel(parent) {}

  QLineEdit* edZYH = nullptr;
  QLineEdit* edXM = nullptr;
  TInputEditBDE* edBQMC = nullptr;
  QLineEdit* edCWH = nullptr;
  TInputEditBDE* edKSMC = nullptr;
  TInputEditBDE* edCZYXM = nullptr;  // null where the window has no operator field
  QDateEdit* edFromCZRQ = nullptr;
  QDateEdit* edEndCZRQ = nullptr;

 protected:
  void MakeSearchFields(QWidget* box, bool withOperator);
  // Captions and fields four to a row from `row`, in the order Enter and Tab
  // go through them; returns the row after the last.
  int PlaceSearchFields(QGridLayout* grid, int row, std::initializer_list<std::pair<QString, QWidget*>> cells);
  void SearchFromToday();
  // The typed values; the picked ward's bed prefix is loaded first, a fault
  // said under `caption`.
  BillSearchInput ReadSearch(const QString& caption) const;
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace his::daily_bills

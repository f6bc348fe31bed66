#pragma once
// The charge statement "出院病人总费用明细表" (总费用明细卡): a stay's charges
// per invoice item on one page of the inpatient invoice layout, its
// admission and discharge dates on the date line, the total below. Not an
// invoice: it takes no paper and no number, and prints on the invoice
// printer or shows in a plain preview.
#include <QString>
#include <vector>

#include "core/db/money.h"

namespace his::printing {

struct ChargeStatement {
  QString name, inpatientNo, ward, feeCategory;
  QString admitted;    // "YYYYMMDD"
  QString discharged;  // "YYYYMMDD"; blank leaves the discharge date blank
  struct Item {
    QString name;
    Money amount;
  };
  std::vector<Item> items;  // in the order they print
  QString totalText;        // the total as the desk shows it
};

// Fills the invoice layout with the statement and previews it (preview
// true) or prints it on the session's invoice printer. Without items it
// says "查找不到打印的收费项目，发票不打印！" and prints nothing. More items
// than the layout's 18 lines: the 18th line carries the rest's sum, so the
// lines add up to the total. Every failure is shown; the result is empty
// when the statement went out (or the preview opened), else what was shown.
QString PrintChargeStatement(const ChargeStatement& statement, bool preview);

}  // namespace his::printing

/*
 * Builds the read-only tables of the hand-in windows and fills them from rows held as maps of
 * field values. NewHandInGrid stores the field names and the amount columns' indexes on the widget
 * as dynamic properties, and FillHandInGrid reads them back, so it shows cells only in grids built
 * there. RowsByName turns a query into such maps. ShowHandInStatistics stands apart: its columns
 * arrive with the data, so it rebuilds headers and cells on each call.
 */
#include "cashier/hand_in_grids.h"

#include <QSqlRecord>

#include "core/db/money.h"

namespace his::cashier {

QTableWidget* NewHandInGrid(QWidget* parent, const char* name, std::initializer_list<GridColumnDef> columns) {
  auto* grid = new QTableWidget(parent);
  if (name) grid->setObjectName(QString::fromLatin1(name));
  grid->setColumnCount(int(columns.size()));
  QStringList titles, fields;
  QList<int> money;
  for (const GridColumnDef& c : columns) {
    // The index is taken before the field is appended, so it is this column's own: JFJE00, eighth
    // in the deposit lists, is stored as 7.
    if (c.money) money << int(fields.size());
    titles << QString::fromUtf8(c.title);
    fields << QString::fromLatin1(c.field);
  }
  grid->setHorizontalHeaderLabels(titles);
  grid->setProperty("fields", fields);
  grid->setProperty("money", QVariant::fromValue(money));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  return grid;
}

QTableWidget* NewDepositIncomeGrid(QWidget* parent) {
  QTableWidget* grid = NewHandInGrid(parent, "DBGridEh1",
                            {{"单据号", "DJH000"}, {"票据序号", "PJXH00"}, {"病人姓名", "BRXM00"}, {"病案号", "MRN000"},
                             {"交款日期", "JFRQ00"}, {"交款时间", "JFSJ00"}, {"操作员", "CZYXM0"},
                             {"交款金额", "JFJE00", true}, {"支付方式", "ZFFSMC"}, {"支票号", "ZPH000"},
                             {"支票单位", "ZPDWMC"}, {"缴款单号", "JKBID0"}});
  // A child widget would appear with its parent; an explicit hide keeps it out of sight while it
  // can still be filled and printed.
  grid->hide();
  return grid;
}

QTableWidget* NewDepositWithdrawalGrid(QWidget* parent) {
  QTableWidget* grid = NewHandInGrid(parent, "DBGridEh2",
                            {{"单据号", "DJH000"}, {"票据序号", "PJXH00"}, {"病人姓名", "BRXM00"}, {"病案号", "MRN000"},
                             {"交款日期", "JFRQ00"}, {"交款时间", "JFSJ00"}, {"交款员", "CZYXM0"},
                             {"交款金额", "JFJE00", true}, {"回收日期", "HSRQ00"}, {"回收时间", "HSSJ00"},
                             {"回收员", "HSCZXM"}, {"缴款单号", "JKBID0"}});
  grid->hide();
  return grid;
}

void FillHandInGrid(QTableWidget* grid, const QList<QVariantMap>& rows, bool markPayments) {
  const QStringList fields = grid->property("fields").toStringList();
  const QList<int> money = grid->property("money").value<QList<int>>();
  // One repaint for the whole list.
  grid->setUpdatesEnabled(false);
  grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    // Read from the row and not from a column, so the colouring works in grids that don't show
    // JFBZ00.
    const QString flag = rows[r].value(QStringLiteral("JFBZ00")).toString().trimmed();
    for (int c = 0; c < fields.size(); ++c) {
      const QVariant value = rows[r].value(fields[c]);
      // A field the row lacks, a null or a blank stays an empty cell instead of turning into 0.00.
      const bool amount = money.contains(c) && !value.isNull() && !value.toString().trimmed().isEmpty();
      auto* item = new QTableWidgetItem(amount ? Money::fromVariant(value).toString(2) : value.toString().trimmed());
      if (amount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (markPayments && flag == "2") item->setForeground(Qt::red);
      if (markPayments && flag == "1") item->setForeground(Qt::blue);
      grid->setItem(r, c, item);
    }
  }
  grid->setUpdatesEnabled(true);
}

QList<QVariantMap> RowsByName(QSqlQuery q) {
  QList<QVariantMap> out;
  const QSqlRecord r = q.record();
  // The names once, not once a cell.
  QStringList names;
  // Callers look fields up in upper case, and map keys are case-sensitive. Of two columns with the
  // same name, the later one's value stays.
  for (int i = 0; i < r.count(); ++i) names << r.fieldName(i).toUpper();
  while (q.next()) {
    QVariantMap row;
    for (int i = 0; i < names.size(); ++i) row.insert(names[i], q.value(i));
    out << row;
  }
  return out;
}

void ShowHandInStatistics(QTableWidget* grid, const HandInStatistics& s) {
  // Drops the headers and cells of the previous run, whose columns may have been different ones.
  grid->clear();
  grid->setColumnCount(int(s.columns.size()));
  grid->setRowCount(int(s.rows.size()));
  QStringList titles;
  for (const StatisticsColumn& c : s.columns) titles << c.title;
  grid->setHorizontalHeaderLabels(titles);
  for (int r = 0; r < s.rows.size(); ++r)
    for (int c = 0; c < s.columns.size(); ++c) {
      const QVariant v = s.rows[r].value(s.columns[c].field);
      grid->setItem(r, c, new QTableWidgetItem(s.columns[c].amount ? GroupedAmount(v) : v.toString().trimmed()));
    }
  const int nameColumn = int(titles.indexOf(QStringLiteral("项目名称")));
  if (nameColumn >= 0) grid->setColumnWidth(nameColumn, grid->fontMetrics().averageCharWidth() * 35);
  // From five columns on, this fit comes last and replaces the name column's width set above.
  if (grid->columnCount() > 4) grid->resizeColumnsToContents();
}

}  // namespace his::cashier

/*
 * Turns a list of column descriptions into grid column specs once, at construction, then refills
 * the grid each time setRecords is given a result. The result is kept twice: as trimmed text in
 * the base model for display, and untouched in records_, which the colour callback reads.
 * footerLine builds its text from the same specs and the base model's footer values.
 */
#include "patients/record_grid.h"

#include <QHeaderView>

namespace his::patients {

RecordListModel::RecordListModel(const QList<RecordListColumn>& columns, QObject* parent, const QString& footerTitle)
    : GridModel(parent), columns_(columns) {
  std::vector<GridColumnSpec> specs;
  for (const RecordListColumn& c : columns) {
    GridColumnSpec s;
    s.field = QString::fromLatin1(c.field);
    s.caption = QString::fromUtf8(c.title);
    s.width = c.amount ? 80 : 90;
    if (c.amount) {
      s.displayFormat = QStringLiteral("0.00");
      s.footer = GridFooter::Sum;
    }
    specs.push_back(s);
  }
  // The title replaces the first column's footer, so if that column is an amount its sum is no
  // longer shown.
  if (!footerTitle.isEmpty() && !specs.empty()) {
    specs.front().footer = GridFooter::StaticText;
    specs.front().footerText = footerTitle;
  }
  setColumns(std::move(specs));
}

void RecordListModel::setRecords(PickRows rows) {
  records_ = std::move(rows);
  std::vector<GridValueType> types;
  // Types follow the result's own column order, not columns_; a field that is not a listed amount,
  // hidden ones included, stays text.
  for (const QString& name : records_.columns) {
    GridValueType t = GridValueType::Text;
    for (const RecordListColumn& c : columns_)
      if (c.amount && name == QLatin1String(c.field)) t = GridValueType::Money;
    types.push_back(t);
  }
  std::vector<QStringList> texts;
  texts.reserve(size_t(records_.size()));
  for (const QVariantList& r : records_.rows) {
    QStringList row;
    row.reserve(r.size());
    for (const QVariant& v : r) row << (v.isNull() ? QString() : v.toString().trimmed());
    texts.push_back(std::move(row));
  }
  setRows(GridRowSet::FromTexts(records_.columns, types, texts));
}

QString RecordListModel::footerLine() const {
  QStringList parts;
  for (int c = 0; c < columnCount(); ++c) {
    const GridColumnSpec& s = column(c);
    if (s.footer == GridFooter::StaticText) parts << s.footerText;
    if (s.footer == GridFooter::Sum) parts << s.caption + QStringLiteral(": ") + footerValue(c);
  }
  return parts.join(QStringLiteral("    "));
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  // The callback indexes records_, so the view's row is first mapped back to its source row.
  if (role == Qt::ForegroundRole && colour_ && index.isValid()) return colour_(records_, sourceRow(index.row()));
  return GridModel::data(index, role);
}

TDBGridEh* NewRecordGrid(QWidget* parent, const char* name, RecordListModel* model) {
  auto* grid = new TDBGridEh(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setGridModel(model);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  return grid;
}

}  // namespace his::patients

/*
 * Shows the weekday hand-in times of one branch in a grid, lets the time column be edited and
 * writes the whole grid back in one transaction. Choosing a branch reloads the grid through the
 * service functions, and the grid itself holds the working copy: saving reads its cells again,
 * hidden key column included. The side is fixed when the window is built and goes into both
 * loading and saving. Copying a set to a branch runs in its own transaction and ends with a
 * reload. A separate function gives other windows the hand-in time for the date in one of their
 * pickers.
 */
#include "cashier/cut_off_times_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/cut_off_times_service.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::cashier {

namespace {

// The order must match the header labels and the cells set in LoadCutOffTimes. ColumnCount stands
// last so that its value, 6, is the number of columns.
enum Column { ColWeekday, ColName, ColTime, ColBranch, ColBranchId, ColBranchKey, ColumnCount };

// The edit triggers apply to the whole table, so a column is kept read-only by clearing the flag
// on each of its items.
QTableWidgetItem* Cell(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

TFormZYSF_JKJZSJSZ::TFormZYSF_JKJZSJSZ(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormZYSF_JKJZSJSZ"));
  setWindowTitle(QStringLiteral("缴款截至时间设置"));
  side_ = CutOffSide(Session().SystemCode);

  lblTitle = new QLabel(QStringLiteral("缴款截至时间设置"), this);
  auto* branchLabel = new QLabel(QStringLiteral("分院简称:"), this);
  edYYJC00 = new QComboBox(this);
  BtnYYIDCopy = new QPushButton(QStringLiteral("初始分院设置"), this);
  StringGrid1 = new QTableWidget(0, ColumnCount, this);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the time column is typed into; editing starts when its cell is selected.
  StringGrid1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
  BitBtn1 = new QPushButton(QStringLiteral("确定&Q"), this);
  BitBtn2 = new QPushButton(QStringLiteral("取消&X"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(branchLabel);
  top->addWidget(edYYJC00, 1);
  top->addWidget(BtnYYIDCopy);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addLayout(top);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(buttons);

  // Filling the combo box changes its current index and fires this signal; loading_ keeps those
  // changes from querying a half-filled list.
  connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) LoadCutOffTimes();
  });
  connect(BtnYYIDCopy, &QPushButton::clicked, this, &TFormZYSF_JKJZSJSZ::BtnYYIDCopyClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TFormZYSF_JKJZSJSZ::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because it fills widgets made above and may open a message box that uses the window
  // title.
  FormShow();
}

void TFormZYSF_JKJZSJSZ::FormShow() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    loading_ = true;
    edYYJC00->clear();
    for (const BranchChoice& b : LoadBranchChoices(HisDb())) edYYJC00->addItem(b.name, b.id);
    edYYJC00->setCurrentIndex(0);
    // The signal was muted while the list was filled, so the grid is loaded once by the direct
    // call that follows.
    loading_ = false;
    LoadCutOffTimes();
  } catch (const DbError& e) {
    // Must be reset here too, or later choices in the combo box would be ignored.
    loading_ = false;
    ShowDbError(windowTitle(), QStringLiteral("读取缴款截至时间失败"), e.text());
  }
  QApplication::restoreOverrideCursor();
}

void TFormZYSF_JKJZSJSZ::LoadCutOffTimes() {
  // The grid is emptied before the query, so after a failed load it shows no rows of the branch
  // chosen before.
  StringGrid1->clearContents();
  StringGrid1->setRowCount(0);
  StringGrid1->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("星期"), QStringLiteral("默认缴款时间"), QStringLiteral("分院"),
       QStringLiteral("分院ID"), QString()});
  StringGrid1->setColumnHidden(ColBranchId, true);
  StringGrid1->setColumnHidden(ColBranchKey, true);
  QList<CutOffRow> rows;
  try {
    // The namespace is spelled out because the method of the same name hides the free function.
    rows = cashier::LoadCutOffTimes(HisDb(), side_, edYYJC00->currentData().toString());
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("读取缴款截至时间失败"), e.text());
    return;
  }
  StringGrid1->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) {
    const CutOffRow& r = rows.at(i);
    StringGrid1->setItem(i, ColWeekday, Cell(QString::number(r.weekday), false));
    StringGrid1->setItem(i, ColName, Cell(r.weekdayName, false));
    StringGrid1->setItem(i, ColTime, Cell(r.time, true));
    StringGrid1->setItem(i, ColBranch, Cell(r.branchName, false));
    StringGrid1->setItem(i, ColBranchId, Cell(r.branchId, false));
    // The branch id is stored in both hidden columns; saving reads it from this one.
    StringGrid1->setItem(i, ColBranchKey, Cell(r.branchId, false));
  }
}

void TFormZYSF_JKJZSJSZ::BitBtn1Click() {
  QList<CutOffRow> rows;
  for (int i = 0; i < StringGrid1->rowCount(); ++i) {
    CutOffRow r;
    r.weekday = StringGrid1->item(i, ColWeekday)->text().toInt();
    r.time = StringGrid1->item(i, ColTime)->text();
    r.branchId = StringGrid1->item(i, ColBranchKey)->text();
    // The weekday and branch names stay empty, since the update needs just number, time and branch
    // id.
    rows.append(r);
  }
  // Checked before the transaction opens. With "25:00:00" in the third row, bad is 2, the cursor
  // goes to that time cell and nothing is written. An empty grid gives -1 and passes.
  if (const int bad = FirstInvalidTime(rows); bad >= 0) {
    ShowWarningBox(QStringLiteral("填写的时间不正确，格式如:'05:00:00'"));
    StringGrid1->setCurrentCell(bad, ColTime);
    return;
  }
  try {
    // A DbError from any row skips the commit and leaves the window open with the typed times
    // still in the grid.
    TransactionGuard tx(HisDb());
    SaveCutOffTimes(HisDb(), side_, rows);
    tx.commit();
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("保存缴款截至时间失败"), e.text());
    return;
  }
  accept();
}

void TFormZYSF_JKJZSJSZ::BtnYYIDCopyClick() {
  // Index 0 is the "无" entry, which is no real branch to copy to, and -1 means nothing is
  // selected.
  if (edYYJC00->currentIndex() <= 0) {
    ShowWarningBox(QStringLiteral("请选择分院!"));
    return;
  }
  const QString failed = QStringLiteral("初始设置失败,请检查此分院是否已经初始了!");
  try {
    TransactionGuard tx(HisDb());
    // Tests whether there is a result, not how large it is: a count of 0 is still committed, and
    // only nullopt, when there was no set to copy from, is rolled back.
    if (!CopyCutOffTimes(HisDb(), edYYJC00->currentData().toString())) {
      tx.rollback();
      ShowMessageDialog(windowTitle(), failed, QStringLiteral("没有可以复制的缴款截至时间"));
    } else {
      tx.commit();
    }
  } catch (const DbError& e) {
    ShowMessageDialog(windowTitle(), failed, e.text());
  }
  // Reached after success and failure alike, once the transaction block has ended.
  LoadCutOffTimes();
}

// The cast gives null for a null pointer or another kind of widget. QTimeEdit also derives from
// QDateTimeEdit, so the displayed sections are checked to refuse a picker that shows no date.
std::optional<QTime> GetDailyJKTime(QWidget* control) {
  auto* picker = qobject_cast<QDateTimeEdit*>(control);
  if (!picker || !(picker->displayedSections() & QDateTimeEdit::DateSections_Mask)) return std::nullopt;
  return DailyHandInTime(HisDb(), picker->date(), Session().DeptHospitalId);
}

}  // namespace his::cashier

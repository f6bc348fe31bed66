/*
 * Builds two windows that break a charge down, one into its detail lines and one into its source
 * vouchers. A Show method runs its query, fills the grid and returns true; on false the window has
 * already told the user why and closed itself, so the caller need not report again. In the
 * settlement view a grid of days drives the grid of lines, while the other views hide the days. An
 * extra condition must be set before the Show call it is meant for, and stay_ must hold the stay
 * before an item or filter view is asked for.
 */
#include "charges/charge_detail_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"

namespace his::charges {

namespace {

const QString kNoLines = QStringLiteral("系统查找不到该费用所属的明细费用信息!");

std::vector<GridColumnSpec> LineColumns() {
  std::vector<GridColumnSpec> c = {ListColumn("DJH000", "单据号", 80),  ListColumn("XMMC00", "项目名称", 180),
                                   ListColumn("XMGG00", "规格", 90),    ListColumn("XMSL00", "数量", 60),
                                   ListColumn("XMDJ00", "单价", 70),    ListColumn("HJJE00", "金额", 80),
                                   ListColumn("CZRQ00", "操作日期", 80), ListColumn("CZSJ00", "操作时间", 70)};
  // Positions 4 and 5 are XMDJ00 and HJJE00; moving a column in the list above means changing
  // these indexes. A price of 12.5 shows as 12.50.
  c[4].displayFormat = c[5].displayFormat = QStringLiteral("0.00");
  return c;
}

QPushButton* ExitButton(QWidget* form) {
  auto* b = new QPushButton(QStringLiteral("退出(&X)"), form);
  b->setObjectName(QStringLiteral("BtnExit"));
  // Push buttons in a dialog are auto-default in Qt, so without this the Enter key could press 退出
  // and close the window.
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, form, &QWidget::close);
  return b;
}

// The header edits both windows show: 住院号, 姓名, 床号 and the item.
QGridLayout* Header(QWidget* form, QLineEdit*& zyh, QLineEdit*& xm, QLineEdit*& cwh, QLineEdit*& hzfy, QLabel*& hzfyLabel) {
  // The edits and the label go back through the reference parameters into the caller's pointers.
  // They are children of the form, which deletes them.
  zyh = ReadOnlyLineEdit(form, "edZYH000");
  xm = ReadOnlyLineEdit(form, "edXM0000");
  cwh = ReadOnlyLineEdit(form, "edCWH000");
  hzfy = ReadOnlyLineEdit(form, "edHZFY00");
  hzfyLabel = BuddyLabel(form, QStringLiteral("汇总费用"), hzfy);
  hzfyLabel->setObjectName(QStringLiteral("lblHZFY00"));
  auto* head = new QGridLayout;
  head->addWidget(BuddyLabel(form, QStringLiteral("住院号"), zyh), 0, 0);
  head->addWidget(zyh, 0, 1);
  head->addWidget(BuddyLabel(form, QStringLiteral("姓名"), xm), 0, 2);
  head->addWidget(xm, 0, 3);
  head->addWidget(BuddyLabel(form, QStringLiteral("床号"), cwh), 0, 4);
  head->addWidget(cwh, 0, 5);
  head->addWidget(hzfyLabel, 0, 6);
  head->addWidget(hzfy, 0, 7);
  return head;
}

}  // namespace

// QVariantMap iterates in key order, so the binds come out sorted by name and not in the order
// they were added. That suits named placeholders but would not suit positional ones.
Binds BindsOf(const QVariantMap& binds) {
  Binds out;
  for (auto it = binds.cbegin(); it != binds.cend(); ++it) out.emplace_back(it.key(), it.value());
  return out;
}

TfrmZYSF_ZYBRFY_TJMX00::TfrmZYSF_ZYBRFY_TJMX00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYBRFY_TJMX00"));
  setWindowTitle(QStringLiteral("病人汇总费用详细信息"));
  resize(900, 560);
  QGridLayout* head = Header(this, edZYH000, edXM0000, edCWH000, edHZFY00, lblHZFY00);
  std::vector<GridColumnSpec> days = {ListColumn("CZRQ00", "操作日期", 80), ListColumn("AMOUNT", "合计金额", 90)};
  days[1].displayFormat = QStringLiteral("0.00");
  DBGrid1 = NewListGrid(this, "DBGrid1", days);
  DBGrid1->setMaximumWidth(220);
  DBGridEh1 = NewListGrid(this, "DBGridEh1", LineColumns());
  BtnExit = ExitButton(this);
  auto* grids = new QHBoxLayout;
  grids->addWidget(DBGrid1);
  grids->addWidget(DBGridEh1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addLayout(grids, 1);
  layout->addLayout(buttons);
  // This ties ShowDay to the selection model the grid has now. Qt gives a view a new selection
  // model when setModel is called, so the grid must keep its model when rows are replaced, or day
  // changes would go unnoticed.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowDay(); });
}

// Replaces the whole condition, including the sort order, and reads nothing by itself. A
// settlement view that is already open picks it up at the next change of day, while its list of
// days stays as it was read.
void TfrmZYSF_ZYBRFY_TJMX00::SetExtraCondition(const QString& condition, const QVariantMap& binds,
                                                const QStringList& orderBy) {
  extra_ = ChargeDetailCondition{condition, BindsOf(binds), orderBy};
}

// Returns false in all cases, so that a catch block can report, close and fail in one return
// statement. NoLines follows the same pattern for an empty result.
bool TfrmZYSF_ZYBRFY_TJMX00::Refused(const DbError& e) {
  ShowDbError(QStringLiteral("错误"), QStringLiteral("读取费用明细出错."), e.text());
  close();
  return false;
}

bool TfrmZYSF_ZYBRFY_TJMX00::NoLines() {
  ShowCaptionedBox(QStringLiteral("系统"), kNoLines, BoxInfo);
  close();
  return false;
}

// The row count is tested before the rows are moved into the grid, as they are gone from the
// parameter afterwards. Without `required`, an empty result is shown as an empty grid and counts
// as success.
bool TfrmZYSF_ZYBRFY_TJMX00::Fill(GridRowSet lines, bool required) {
  if (required && lines.rowCount() == 0) return NoLines();
  SetListRows(DBGridEh1, std::move(lines));
  return true;
}

bool TfrmZYSF_ZYBRFY_TJMX00::ShowByJZDH(qint64 settlement) {
  // Must be stored before the days are filled, because filling makes a row current and that runs
  // ShowDay, which reads settlement_.
  settlement_ = settlement;
  DBGrid1->setVisible(true);
  try {
    GridRowSet days = SettlementChargeDays(HisDb(), settlement, extra_);
    if (days.rowCount() == 0) return NoLines();
    // The first day's lines follow as it becomes current.
    SetListRows(DBGrid1, std::move(days));
    return true;
  } catch (const DbError& e) {
    return Refused(e);
  }
}

// Runs on each change of the current day. An error here is reported but leaves the window open, so
// ShowByJZDH still returns true when the days were read and the first day's lines were not.
void TfrmZYSF_ZYBRFY_TJMX00::ShowDay() {
  const QString day = ListValue(DBGrid1, QStringLiteral("CZRQ00")).toString();
  if (day.isEmpty()) {
    ClearListRows(DBGridEh1);
    return;
  }
  try {
    SetListRows(DBGridEh1, SettlementChargeLines(HisDb(), settlement_, extra_, day));
  } catch (const DbError& e) {
    // Clears the lines of the day shown before, which would otherwise stand beside the newly
    // chosen day.
    ClearListRows(DBGridEh1);
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取费用明细出错."), e.text());
  }
}

bool TfrmZYSF_ZYBRFY_TJMX00::ShowByDJH(qint64 document) {
  DBGrid1->setVisible(false);
  try {
    return Fill(DocumentChargeLines(HisDb(), document, extra_), true);
  } catch (const DbError& e) {
    return Refused(e);
  }
}

// Takes the query as a callable so that it runs inside this try block and a DbError from it ends
// in Refused. Fill cannot fail here because no rows are required, hence its result is not used.
// The heading is taken from FPXM00 of the first line.
bool TfrmZYSF_ZYBRFY_TJMX00::ShowItem(const std::function<GridRowSet()>& read) {
  DBGrid1->setVisible(false);
  try {
    Fill(read(), false);
    edHZFY00->setText(ListValueAt(DBGridEh1, 0, QStringLiteral("FPXM00")).toString().trimmed());
    return true;
  } catch (const DbError& e) {
    return Refused(e);
  }
}

bool TfrmZYSF_ZYBRFY_TJMX00::ShowByFPXM(const QString& invoiceItem) {
  // Capturing by reference is sound because ShowItem calls the lambda before it returns.
  return ShowItem([&] { return InvoiceItemChargeLines(HisDb(), stay_, invoiceItem, extra_); });
}

// Selects by accounting item, yet the heading still shows the first line's FPXM00, as ShowItem
// does for both views.
bool TfrmZYSF_ZYBRFY_TJMX00::ShowByHSXM(const QString& accountingItem) {
  return ShowItem([&] { return AccountingItemChargeLines(HisDb(), stay_, accountingItem, extra_); });
}

bool TfrmZYSF_ZYBRFY_TJMX00::ShowByFilter(const QString& condition, const QVariantMap& binds,
                                          const QStringList& orderBy) {
  DBGrid1->setVisible(false);
  // A free filter can span several items, so the item heading is hidden. No other view shows it
  // again, so an item view should get a window of its own.
  lblHZFY00->setVisible(false);
  edHZFY00->setVisible(false);
  try {
    // The filter stands alone: an extra condition set before is not used.
    return Fill(FilteredChargeLines(HisDb(), stay_, ChargeDetailCondition{condition, BindsOf(binds), orderBy}), false);
  } catch (const DbError& e) {
    return Refused(e);
  }
}

TfrmZYSF_ZYBRFY_YSDJXX::TfrmZYSF_ZYBRFY_YSDJXX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYBRFY_YSDJXX"));
  setWindowTitle(QStringLiteral("原始单据信息"));
  resize(860, 480);
  // Header needs somewhere to put the label. This window does not hide it later, so the pointer is
  // not kept; the form still owns the label.
  QLabel* itemLabel = nullptr;
  QGridLayout* head = Header(this, edZYH000, edXM0000, edCWH000, edHZFY00, itemLabel);
  std::vector<GridColumnSpec> columns = {
      ListColumn("DJH000", "单据号", 80),   ListColumn("XMMC00", "项目名称", 180), ListColumn("DW0000", "单位", 50),
      ListColumn("SL0000", "数量", 60),     ListColumn("CZRQ00", "录入日期", 80),  ListColumn("CZSJ00", "录入时间", 70),
      ListColumn("CZYXM0", "录入员", 70),   ListColumn("LSH000", "流水号", 80),    ListColumn("LB0000", "类别", 60)};
  DBGridEh1 = NewListGrid(this, "DBGridEh1", columns);
  BtnExit = ExitButton(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGridEh1, 1);
  layout->addLayout(buttons);
}

// Both an empty result and a database error close the window and return false, with different
// messages. The rows are checked before they reach the grid, so a failed call leaves its contents
// alone. The header edits are not filled here.
bool TfrmZYSF_ZYBRFY_YSDJXX::ShowByDJH(qint64 document) {
  try {
    GridRowSet rows = SourceVouchers(HisDb(), document);
    if (rows.rowCount() == 0) {
      ShowCaptionedBox(QStringLiteral("系统"), QStringLiteral("系统查找不到该费用所属的原始单据信息!"), BoxInfo);
      close();
      return false;
    }
    SetListRows(DBGridEh1, std::move(rows));
    return true;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取原始单据出错."), e.text());
    close();
    return false;
  }
}

}  // namespace his::charges

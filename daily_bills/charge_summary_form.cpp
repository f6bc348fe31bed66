/*
 * Finds inpatient stays by ward, bed, number and period, and shows the charges of a chosen stay
 * totalled by bill item and by day. Selecting a stay fills the header and marks; a double click or
 * Enter stores it in CurrentStayId and loads both tabs. Each tab pairs a tree with a stack: the
 * root node shows the totals list, a node below it the grid of charge lines. Double-clicking a
 * root builds its branches from the database. The period applies to the stay search and the charge
 * queries alike, and printing uses the item totals kept in ItemTotalsShown.
 */
#include "daily_bills/charge_summary_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_window_widgets.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("病人费用汇总查询");
// Data roles on the tree nodes for the item id and the day. A node carries only the keys that
// narrow it: a first-level node has one, a second-level node both. showNodeLines reads them back
// to select the charge lines.
constexpr int kItemRole = Qt::UserRole, kDayRole = Qt::UserRole + 1;

// Covers the displayed fields only. srcBRZHDataChange also reads ZYID00, XB0000, KSMC00 and FBMC00
// from the selected row, so the stay query has to deliver those as well.
std::vector<GridColumnSpec> StayColumns() {
  using charges::ListColumn;
  return {ListColumn("ZYH000", "住院号", 90),   ListColumn("XM0000", "姓名", 70),     ListColumn("RYCWH0", "床位号", 60),
          ListColumn("RYRQ00", "入院日期", 70), ListColumn("CYRQ00", "出院日期", 70), ListColumn("BQMC00", "病区名称", 90)};
}

// The two person columns come last and exist only when asked for. The item tab is built with them
// and FormShow hides or shows them by parameter; the day tab never has them.
std::vector<GridColumnSpec> LineColumns(bool persons) {
  using charges::AmountColumn;
  using charges::ListColumn;
  std::vector<GridColumnSpec> c{ListColumn("XMMC00", "项目名称", 120), ListColumn("XMGG00", "规格", 70),
                                ListColumn("XMDW00", "单位", 40),      ListColumn("XMDJ00", "单价", 60),
                                ListColumn("XMSL00", "数量", 50),      AmountColumn("HJJE00", "金额", 70),
                                ListColumn("QDH000", "操作日期", 70)};
  if (persons) {
    c.push_back(ListColumn("JZRXM0", "记账人", 60));
    c.push_back(ListColumn("LRRXM0", "录入人", 60));
  }
  return c;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  QLineEdit* e = NamedEdit(parent, name);
  e->setReadOnly(true);
  return e;
}

}  // namespace

// Builds the widgets first and connects the signals last, so setting initial states here starts no
// query. Database reads wait for FormShow. Closing the window deletes it, so a pointer kept
// elsewhere does not outlive the close.
TfrmBQ_BRFYXXCX::TfrmBQ_BRFYXXCX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmBQ_BRFYXXCX"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* search = new QGroupBox(QStringLiteral("查询"), this);
  auto* g = new QGridLayout(search);
  edBQMC00 = new QComboBox(search);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  EdtCH = NamedEdit(search, "EdtCH");
  edZYH000 = NamedEdit(search, "edZYH000");
  ckZY = NamedCheck(search, QStringLiteral("在院病人"), "ckZY");
  ckCY = NamedCheck(search, QStringLiteral("出院病人"), "ckCY");
  ckZY->setChecked(true);
  BitBtn2 = NamedButton(search, QStringLiteral("查询(&U)"), "BitBtn2");
  BitBtn1 = NamedButton(search, QStringLiteral("退出(&X)"), "BitBtn1");
  g->addWidget(new QLabel(QStringLiteral("病区名称"), search), 0, 0);
  g->addWidget(edBQMC00, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("床号"), search), 1, 0);
  g->addWidget(EdtCH, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("住院号"), search), 2, 0);
  g->addWidget(edZYH000, 2, 1);
  g->addWidget(ckZY, 3, 0);
  g->addWidget(ckCY, 3, 1);
  g->addWidget(BitBtn2, 4, 0);
  g->addWidget(BitBtn1, 4, 1);
  top->addWidget(search);
  DBGrid1 = charges::NewListGrid(this, "DBGrid1", StayColumns());
  DBGrid1->setToolTip(QStringLiteral("双点鼠标,刷新该病人的费用汇总信息"));
  DBGrid1->installEventFilter(this);
  top->addWidget(DBGrid1, 1);
  auto* notice = new QVBoxLayout;
  for (const char* t : {"友情提示: ", "选中某个病人后,用鼠标", "双击,则显示该病人的费用。"})
    notice->addWidget(new QLabel(QString::fromUtf8(t), this));
  top->addLayout(notice);
  main->addLayout(top, 1);

  auto* head = new QGridLayout;
  edCWH = ReadOnlyEdit(this, "edCWH");
  edZYH = ReadOnlyEdit(this, "edZYH");
  edXM = ReadOnlyEdit(this, "edXM");
  edXB = ReadOnlyEdit(this, "edXB");
  edRYRQ = ReadOnlyEdit(this, "edRYRQ");
  edCYRQ = ReadOnlyEdit(this, "edCYRQ");
  edBQ = ReadOnlyEdit(this, "edBQ");
  edFB = ReadOnlyEdit(this, "edFB");
  edKS = ReadOnlyEdit(this, "edKS");
  const std::pair<const char*, QLineEdit*> fields[] = {{"床位号", edCWH}, {"住院号", edZYH},   {"姓名", edXM},
                                                       {"性别", edXB},     {"入院日期", edRYRQ}, {"出院日期", edCYRQ},
                                                       {"所在病区", edBQ}, {"费别", edFB},     {"科室", edKS}};
  // col counts grid cells, two for each field, with three fields to a row. The fifth field starts
  // at col 8: row 8 / 6 = 1, label in column 8 % 6 = 2 and edit in column 3.
  int col = 0;
  for (const auto& [caption, edit] : fields) {
    head->addWidget(new QLabel(QString::fromUtf8(caption), this), col / 6, col % 6);
    head->addWidget(edit, col / 6, col % 6 + 1);
    col += 2;
  }
  edFromDate = charges::RangeDateEdit(this, "edFromDate");
  edToDate = charges::RangeDateEdit(this, "edToDate");
  ckFromDate = NamedCheck(this, QString(), "ckFromDate");
  ckToDate = NamedCheck(this, QString(), "ckToDate");
  auto* period = new QHBoxLayout;
  period->addWidget(new QLabel(QStringLiteral("查询时间"), this));
  period->addWidget(ckFromDate);
  period->addWidget(edFromDate);
  period->addWidget(new QLabel(QStringLiteral("至"), this));
  period->addWidget(ckToDate);
  period->addWidget(edToDate);
  CheckBox1 = NamedCheck(this, QStringLiteral("传明细"), "CheckBox1");
  CheckBox2 = NamedCheck(this, QStringLiteral("校对"), "CheckBox2");
  CheckBox3 = NamedCheck(this, QStringLiteral("单病种"), "CheckBox3");
  btnprint = NamedButton(this, QStringLiteral("打印"), "btnprint");
  for (QWidget* w : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                     static_cast<QWidget*>(CheckBox3), static_cast<QWidget*>(btnprint)})
    period->addWidget(w);
  period->addStretch();
  main->addLayout(head);
  main->addLayout(period);

  pages = new QTabWidget(this);
  // Builds one tab and hands its widgets back through the reference parameters, which are the
  // form's own members. The list is added to the stack before the grid, so the totals list is the
  // page seen first.
  auto page = [&](const QString& caption, const char* treeName, QTreeWidget*& tree, QStackedWidget*& side,
                  QListWidget*& list, const char* listName, TDBGridEh*& grid, const char* gridName, bool persons) {
    auto* split = new QSplitter(pages);
    tree = new QTreeWidget(split);
    tree->setObjectName(QLatin1String(treeName));
    tree->setHeaderHidden(true);
    tree->setToolTip(QStringLiteral("双点鼠标,显示明细信息"));
    side = new QStackedWidget(split);
    list = new QListWidget(side);
    list->setObjectName(QLatin1String(listName));
    grid = charges::NewListGrid(side, gridName, LineColumns(persons));
    side->addWidget(list);
    side->addWidget(grid);
    split->setStretchFactor(1, 3);
    pages->addTab(split, caption);
  };
  page(QStringLiteral("按票据项目显示(&2) "), "TrVwBRFPRQ", TrVwBRFPRQ, itemSide, ListViewFYMX, "ListViewFYMX", DBGridEh1,
       "DBGridEh1", true);
  page(QStringLiteral("按日期显示(&3) "), "TrVwBRRQFP", TrVwBRRQFP, daySide, ListViewZMXX, "ListViewZMXX", DBGridEh2,
       "DBGridEh2", false);
  main->addWidget(pages, 2);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  main->addWidget(StatusBar1);

  // DBGrid1 got its filter above. These widgets need it too: eventFilter moves the focus through
  // the search fields and walks the cells of the detail grids.
  for (QWidget* w : {static_cast<QWidget*>(edBQMC00), static_cast<QWidget*>(EdtCH), static_cast<QWidget*>(edZYH000),
                     static_cast<QWidget*>(DBGridEh1), static_cast<QWidget*>(DBGridEh2)})
    w->installEventFilter(this);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { FindPatients(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
  // Changing the ward drops a typed inpatient number, so the next search is not still narrowed by
  // it.
  connect(edBQMC00, &QComboBox::currentTextChanged, this, [this] { edZYH000->clear(); });
  // A model reset clears the current index without emitting currentRowChanged, so a fresh result
  // needs its own connection beside the one for moving between rows.
  connect(DBGrid1->gridModel(), &QAbstractItemModel::modelReset, this, [this] { srcBRZHDataChange(); });
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { srcBRZHDataChange(); });
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { LoadStayCharges(); });
  connect(ckFromDate, &QCheckBox::toggled, this, [this] { edDateChange(ckFromDate); });
  connect(ckToDate, &QCheckBox::toggled, this, [this] { edDateChange(ckToDate); });
  // Each date edit passes the check box of its own side, so editing a date and toggling its box
  // take the same path through edDateChange.
  connect(edFromDate, &QDateEdit::dateChanged, this, [this] { edDateChange(ckFromDate); });
  connect(edToDate, &QDateEdit::dateChanged, this, [this] { edDateChange(ckToDate); });
  connect(TrVwBRFPRQ, &QTreeWidget::currentItemChanged, this, [this] { TrVwBRFPRQChange(); });
  connect(TrVwBRRQFP, &QTreeWidget::currentItemChanged, this, [this] { TrVwBRRQFPChange(); });
  // Only the root has no parent, so a double click on a branch does not rebuild the tree. The
  // rebuild deletes the clicked item, so i must not be used after the call.
  connect(TrVwBRFPRQ, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
    if (i && !i->parent()) BuildTreeByItem();
  });
  connect(TrVwBRRQFP, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
    if (i && !i->parent()) BuildTreeByDay();
  });
  connect(btnprint, &QPushButton::clicked, this, [this] { btnprintClick(); });
  // Only the cashier's own click sets a mark; 单病种 only shows.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  // clicked arrives after Qt has already toggled the box, so flipping it once more puts back the
  // state read from the stay.
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3->setChecked(!CheckBox3->isChecked()); });
}

// Show events can come more than once in a window's life. The flag keeps a later one from running
// FormShow again, which would refill the wards and reset the period the user has chosen.
void TfrmBQ_BRFYXXCX::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmBQ_BRFYXXCX::FormShow() {
  edBQMC00->clear();
  // The blank first entry lets the user search without naming a ward. It is added before the
  // query, so it is there even when the wards cannot be read.
  edBQMC00->addItem(QString());
  try {
    edBQMC00->addItems(ChargeSummaryWards(HisDb()));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取病区失败"), e.text());
  }
  // Only Y shows the recording persons; a missing parameter counts as N. showNodeLines applies the
  // same test when it builds its query, so the two have to change together.
  const bool persons =
      StoreParam(QStringLiteral("ZY_ZYBRFYHZCXSFXSXMLRRXX"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
  const int jz = DBGridEh1->gridModel()->columnOfField(QStringLiteral("JZRXM0"));
  const int lr = DBGridEh1->gridModel()->columnOfField(QStringLiteral("LRRXM0"));
  DBGridEh1->setColumnHidden(jz, !persons);
  DBGridEh1->setColumnHidden(lr, !persons);
  // Without these blockers each date and check box set below would call edDateChange and through
  // it LoadStayCharges.
  const QSignalBlocker b1(edFromDate), b2(edToDate), b3(ckFromDate), b4(ckToDate);
  // The period runs from ten days back up to the server's current day: on the 25th it starts at
  // the 15th. Taking the day from the server keeps a wrong workstation clock out of it.
  const QDate today = charges::ServerToday();
  edFromDate->setDate(today.addDays(-10));
  edToDate->setDate(today);
  // Here the default is the other way round: any value except N starts with the period switched
  // on.
  const bool limited =
      StoreParam(QStringLiteral("ZY_ZYBRFYHZCXSFMRACXSJ"), QStringLiteral("Y")).trimmed() != QLatin1String("N");
  ckFromDate->setChecked(limited);
  ckToDate->setChecked(limited);
  edBQMC00->setFocus();
}

// Reading one check box is enough, because FormShow sets both alike and edDateChange keeps them
// equal.
ChargePeriod TfrmBQ_BRFYXXCX::Period() const { return {ckFromDate->isChecked(), edFromDate->date(), edToDate->date()}; }

int TfrmBQ_BRFYXXCX::StayCount() const { return charges::ListRowCount(DBGrid1); }

// Runs the search and replaces the list. The model reset that follows brings the header and marks
// up to date, while the charge tabs wait until a stay is loaded.
void TfrmBQ_BRFYXXCX::FindPatients() {
  // Cleared first, because the prefix lives in the session: a search without a ward, or one whose
  // prefix cannot be read, must not use the prefix of the ward searched before.
  Session().BedNoPrefix.clear();
  const QString ward = edBQMC00->currentText().trimmed();
  if (!ward.isEmpty()) {
    try {
      LoadBedNoPrefix(ward, QString());
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("读取床号前缀失败"), e.text());
    }
  }
  StaySearch s{ward, edZYH000->text(), EdtCH->text(), Session().BedNoPrefix, ckZY->isChecked(), ckCY->isChecked(),
               ckFromDate->isChecked(), edFromDate->date(), edToDate->date()};
  // Emptied before the query, so a failed search does not leave the previous patients standing as
  // if they were the result.
  charges::ClearListRows(DBGrid1);
  try {
    const BillListingSql sql = StaySearchSql(s);
    charges::SetListRows(DBGrid1, charges::SelectGridRows(HisDb(), sql.sql, sql.binds, {}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询住院病人失败"), e.text());
  }
  if (StayCount() == 0) ShowWarningBox(QStringLiteral("系统查找不到满足条件的住院病人信息!"));
}

// Copies the selected row into the header edits and reads the three marks fresh from the database.
// When no marks are found for the stay, the boxes are left as they are. setChecked emits toggled
// but not clicked, so filling the boxes does not store the marks again.
void TfrmBQ_BRFYXXCX::srcBRZHDataChange() {
  if (StayCount() == 0) return;
  auto text = [this](const char* f) { return charges::ListValue(DBGrid1, QLatin1String(f)).toString().trimmed(); };
  edZYH->setText(text("ZYH000"));
  edXM->setText(text("XM0000"));
  edXB->setText(text("XB0000"));
  edCWH->setText(text("RYCWH0"));
  edKS->setText(text("KSMC00"));
  edFB->setText(text("FBMC00"));
  edBQ->setText(text("BQMC00"));
  edRYRQ->setText(text("RYRQ00"));
  edCYRQ->setText(text("CYRQ00"));
  try {
    if (const std::optional<StayMarks> m =
            ReadStayMarks(HisDb(), charges::ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong())) {
      CheckBox3->setChecked(m->singleDisease);
      CheckBox1->setChecked(m->detailSent);
      CheckBox2->setChecked(m->checked);
    }
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取病人标志失败"), e.text());
  }
}

// Takes the selected stay as the current one and starts both tabs over. It is reached from the
// patient list by double click or Enter, and from edDateChange when the period changes. With an
// empty list CurrentStayId keeps its value.
void TfrmBQ_BRFYXXCX::LoadStayCharges() {
  if (StayCount() > 0) CurrentStayId = charges::ListValue(DBGrid1, QStringLiteral("ZYID00")).toString();
  for (QTreeWidget* t : {TrVwBRFPRQ, TrVwBRRQFP}) {
    // Selecting the new root would otherwise fire currentItemChanged, which loads the totals
    // through showNodeLines, and the calls below would then query them a second time.
    const QSignalBlocker block(t);
    t->clear();
    auto* root = new QTreeWidgetItem(t, {edXM->text()});
    t->setCurrentItem(root);
  }
  // The period can be changed before a stay has been loaded; the trees are then reset but no query
  // is made.
  if (CurrentStayId.trimmed().isEmpty()) return;
  ShowItemTotals();
  ShowDayTotals();
}

// Also called by showNodeLines when the root of the item tree is selected.
void TfrmBQ_BRFYXXCX::ShowItemTotals() {
  itemSide->setCurrentWidget(ListViewFYMX);
  ListViewFYMX->clear();
  // Reset before the query, so after a failure neither the list nor a later print shows the totals
  // of an earlier stay or period.
  ItemTotalsShown = {};
  try {
    ItemTotalsShown = ItemTotals(HisDb(), CurrentStayId.toLongLong(), Period());
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("统计费用失败"), e.text());
  }
  ListViewFYMX->addItems(ItemTotalLines(ItemTotalsShown));
}

// Day totals live only in this call, unlike the item totals that are kept for printing. The first
// and last day in the status bar come from the result, so they can be narrower than the chosen
// period.
void TfrmBQ_BRFYXXCX::ShowDayTotals() {
  daySide->setCurrentWidget(ListViewZMXX);
  ListViewZMXX->clear();
  ChargeTotals t;
  try {
    t = DayTotals(HisDb(), CurrentStayId.toLongLong(), Period());
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("统计费用失败"), e.text());
  }
  StatusBar1->showMessage(QStringLiteral("费用发生日期:") + t.firstDay + QStringLiteral(" 至 ") + t.lastDay);
  ListViewZMXX->addItems(DayTotalLines(t));
}

// Builds item nodes with their days beneath from one ordered result. The rows are read before the
// tree is cleared, so a failed query leaves the old tree in place.
void TfrmBQ_BRFYXXCX::BuildTreeByItem() {
  std::vector<ItemDayAmount> rows;
  try {
    rows = ItemDayAmounts(HisDb(), CurrentStayId.toLongLong(), Period(), false);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("统计费用失败"), e.text());
    return;
  }
  const QSignalBlocker block(TrVwBRFPRQ);
  TrVwBRFPRQ->clear();
  auto* root = new QTreeWidgetItem(TrVwBRFPRQ, {edXM->text()});
  QTreeWidgetItem* item = nullptr;
  Money running;
  for (const ItemDayAmount& r : rows) {
    // A new node starts whenever the item id changes, which relies on the rows of one item
    // standing together; scattered rows would give the item several nodes with partial sums.
    // Comparing ids keeps two items with the same name apart.
    if (!item || item->data(0, kItemRole).toString() != r.itemId) {
      item = new QTreeWidgetItem(root);
      item->setData(0, kItemRole, r.itemId);
      running = Money();
    }
    running += r.amount;
    auto* day = new QTreeWidgetItem(item, {r.day + QStringLiteral("(") + r.amount.toString(2) + QStringLiteral("元)")});
    day->setData(0, kItemRole, r.itemId);
    day->setData(0, kDayRole, r.day);
    // The caption is rewritten with the running sum on each row, so the last row leaves the full
    // total. Days of 10 and 5.5 make the node read 10 first and then 15.5.
    item->setText(0, r.itemName + QStringLiteral("(") + running.toString(2) + QStringLiteral("元)"));
  }
  root->setExpanded(true);
  // Signals are let through again before the selection is set, although the blocker is still in
  // scope: this selection must fire TrVwBRFPRQChange to show the first item's lines. With no rows
  // the root is selected, which shows the totals.
  TrVwBRFPRQ->blockSignals(false);
  TrVwBRFPRQ->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
}

// The mirror of BuildTreeByItem: days on the first level, items beneath. The true passed to
// ItemDayAmounts asks for the day arrangement, and the grouping below needs the rows of a day to
// be adjacent.
void TfrmBQ_BRFYXXCX::BuildTreeByDay() {
  std::vector<ItemDayAmount> rows;
  try {
    rows = ItemDayAmounts(HisDb(), CurrentStayId.toLongLong(), Period(), true);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("统计费用失败"), e.text());
    return;
  }
  const QSignalBlocker block(TrVwBRRQFP);
  TrVwBRRQFP->clear();
  auto* root = new QTreeWidgetItem(TrVwBRRQFP, {edXM->text()});
  root->setData(0, Qt::UserRole + 2, edXB->text() == QStringLiteral("男") ? 0 : 1);
  QTreeWidgetItem* day = nullptr;
  Money running;
  for (const ItemDayAmount& r : rows) {
    if (!day || day->data(0, kDayRole).toString() != r.day) {
      day = new QTreeWidgetItem(root);
      day->setData(0, kDayRole, r.day);
      running = Money();
    }
    running += r.amount;
    auto* item = new QTreeWidgetItem(day, {r.itemName + QStringLiteral("(") + r.amount.toString(2) + QStringLiteral("元)")});
    item->setData(0, kItemRole, r.itemId);
    item->setData(0, kDayRole, r.day);
    day->setText(0, r.day + QStringLiteral("(") + running.toString(2) + QStringLiteral("元)"));
  }
  root->setExpanded(true);
  // Released early for the same reason as in the item tree: the selection that follows has to load
  // the first day's lines.
  TrVwBRRQFP->blockSignals(false);
  TrVwBRRQFP->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
}

// Serves both trees. The depth of the node decides what is shown: the root brings back the totals,
// a first-level node the lines of its whole item or day, a second-level node the lines of one item
// on one day.
void TfrmBQ_BRFYXXCX::showNodeLines(QTreeWidget* tree, QStackedWidget* side, TDBGridEh* grid, QListWidget* list,
                                    bool itemTree) {
  QTreeWidgetItem* node = tree->currentItem();
  // A tree can have no current item, for instance while it is being cleared.
  if (!node) return;
  if (!node->parent()) {
    itemTree ? ShowItemTotals() : ShowDayTotals();
    return;
  }
  side->setCurrentWidget(grid);
  // Persons are asked for on the item tab only, since the day grid has no columns for them.
  const bool persons = itemTree && StoreParam(QStringLiteral("ZY_ZYBRFYHZCXSFXSXMLRRXX"), QStringLiteral("N")).trimmed() ==
                                       QLatin1String("Y");
  // A key the node does not carry is passed as an empty string, so an item node in the item tree
  // gives its id and no day.
  const BillListingSql s = NodeLinesSql(CurrentStayId.toLongLong(), Period(), node->data(0, kItemRole).toString(),
                                        node->data(0, kDayRole).toString(), persons);
  // Cleared ahead of the query, so a failure does not leave another node's lines beside the
  // selected one. HJJE00 is read as Money to match its amount column.
  charges::ClearListRows(grid);
  try {
    charges::SetListRows(grid, charges::SelectGridRows(HisDb(), s.sql, s.binds, {{QStringLiteral("HJJE00"), GridValueType::Money}}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取费用明细失败"), e.text());
  }
  Q_UNUSED(list);
}

void TfrmBQ_BRFYXXCX::TrVwBRFPRQChange() { showNodeLines(TrVwBRFPRQ, itemSide, DBGridEh1, ListViewFYMX, true); }
void TfrmBQ_BRFYXXCX::TrVwBRRQFPChange() { showNodeLines(TrVwBRRQFP, daySide, DBGridEh2, ListViewZMXX, false); }

// Keeps the two check boxes equal, so the period is either limited at both ends or not at all.
// Unticking the from box unticks the to box, disables both dates and reloads the charges.
void TfrmBQ_BRFYXXCX::edDateChange(QCheckBox* changed) {
  QCheckBox* other = changed == ckFromDate ? ckToDate : ckFromDate;
  if (other->isChecked() != changed->isChecked()) {
    // Without the blocker the other box would call back into this method, and the charges would be
    // loaded twice for one click.
    const QSignalBlocker block(other);
    other->setChecked(changed->isChecked());
  }
  edFromDate->setEnabled(ckFromDate->isChecked());
  edToDate->setEnabled(ckToDate->isChecked());
  LoadStayCharges();
}

// Prints the item totals already on screen without querying them again. The guard ends the call
// when there are neither total rows nor list lines.
void TfrmBQ_BRFYXXCX::btnprintClick() {
  if (ItemTotalsShown.rows.empty() && ListViewFYMX->count() == 0) return;
  const BillPrintSettings settings = SessionBillPrintSettings();
  const ChargeSummaryHeader h{edXM->text(), edZYH->text(), edBQ->text(), edCWH->text()};
  BillPrintRun run = BillPrinterRun(settings);
  // Overrides the choice BillPrinterRun made from the layout family, so the summary stays off the
  // bill printer even where the settings prefer it.
  run.useBillPrinter = false;
  // Settings and header are captured by value, but ItemTotalsShown is read through this when the
  // output step runs, so the form must still exist at that point.
  run.output = [this, settings, h](bool direct) { OutputBill(FillChargeSummaryPrint(settings, h, ItemTotalsShown), direct); };
  RunBillPrintSaying(run, kCaption);
}

// Stores one mark for the stay selected in the patient list, which need not be the one whose
// charges are loaded. The click has already changed the box, so its present state is the value to
// store.
void TfrmBQ_BRFYXXCX::setMark(QCheckBox* box, const QString& column, const QString& on, const QString& off,
                              const QString& failed) {
  if (StayCount() == 0) return;
  const qint64 stay = charges::ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong();
  try {
    SetStayMark(HisDb(), stay, column, box->isChecked() ? on : off);
  } catch (const DbError&) {
    ShowCaptionedBox(QStringLiteral("提示"), failed, BoxInfo);
    // The box shows what the stay holds, not what failed to be stored.
    srcBRZHDataChange();
  }
}

void TfrmBQ_BRFYXXCX::CheckBox1Click() {
  setMark(CheckBox1, QStringLiteral("CSLX00"), QStringLiteral("M"), QString(), QStringLiteral("更新病人传送明细类别失败！"));
}

// Unticking stores 0 here, while CheckBox1 stores an empty string in its own column.
void TfrmBQ_BRFYXXCX::CheckBox2Click() {
  setMark(CheckBox2, QStringLiteral("FYHDBZ"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("更新病人费用核对标志失败！"));
}

// Returning true consumes the key, so the grid does not also act on it; keys not handled here go
// on to the base class.
bool TfrmBQ_BRFYXXCX::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == DBGridEh1 || watched == DBGridEh2)) {
    // In the detail grids Enter and Tab walk the columns, on to the next
    // row's first after the last; Shift+Tab walks back.
    auto* k = static_cast<QKeyEvent*>(event);
    auto* grid = static_cast<TDBGridEh*>(watched);
    // Qt normally reports Shift+Tab as Backtab; testing Tab with the Shift modifier as well covers
    // both forms.
    const bool back = k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && k->modifiers() & Qt::ShiftModifier);
    if (back || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      const QModelIndex at = grid->currentIndex();
      const int columns = grid->model()->columnCount(), rows = grid->model()->rowCount();
      if (!at.isValid() || columns == 0) return true;
      int row = at.row(), column = at.column();
      // Steps one cell at a time and passes over hidden columns. With nine columns and the last
      // two hidden, going forward from column 6 of row 2 passes 7 and 8, then wraps to column 0 of
      // row 3. Leaving the range of rows ends the loop, even if no column were visible.
      do {
        column += back ? -1 : 1;
        if (column >= columns) column = 0, ++row;
        if (column < 0) column = columns - 1, --row;
      } while (row >= 0 && row < rows && grid->isColumnHidden(column));
      // Past the first or last row the current cell stays where it is, and the key is still
      // consumed, so the focus remains in the grid.
      if (row >= 0 && row < rows) grid->setCurrentIndex(grid->model()->index(row, column));
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Enter leads from ward to bed to inpatient number and then starts the search; in the patient
    // list it loads the selected stay, as a double click does. Tab keeps its usual behaviour in
    // these widgets.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == DBGrid1) LoadStayCharges();
      else if (watched == edBQMC00) EdtCH->setFocus();
      else if (watched == EdtCH) edZYH000->setFocus();
      else if (watched == edZYH000) FindPatients();
      else return TfrmOperateModel::eventFilter(watched, event);
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::daily_bills

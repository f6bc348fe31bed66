/*
 * Lets a user pick a fee category, an insurance category and drugs or items, and shows the
 * matching catalogue rows in a grid. The constructor builds and wires the widgets without touching
 * the database; the first show reads the fee categories. Choosing one of them refills the
 * insurance categories, and the query button passes both texts to the catalogue service and puts
 * the rows into the model. Each read catches its own DbError and shows it, so a failed read leaves
 * the window usable. Key presses in the two lists and the grid pass through one event filter.
 */
#include "insurance/yb_catalogue_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/picker_keys.h"
#include "insurance/yb_catalogue_service.h"

namespace his::insurance {

TfrmMZSF_YBSFXM::TfrmMZSF_YBSFXM(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMZSF_YBSFXM"));
  setWindowTitle(QStringLiteral("医保收费项目查询"));
  setAttribute(Qt::WA_DeleteOnClose);
  cmbFB = new QComboBox(this);
  cmbFB->setObjectName(QStringLiteral("cmbFB"));
  cmbYBLB = new QComboBox(this);
  cmbYBLB->setObjectName(QStringLiteral("cmbYBLB"));
  for (QComboBox* c : {cmbFB, cmbYBLB}) {
    c->setMinimumWidth(120);
    c->installEventFilter(this);
  }
  rbYP = new QRadioButton(QStringLiteral("药品"), this);
  rbXM = new QRadioButton(QStringLiteral("医疗项目"), this);
  btnQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("费别："), this));
  head->addWidget(cmbFB);
  head->addWidget(new QLabel(QStringLiteral("医保类别："), this));
  head->addWidget(cmbYBLB);
  head->addWidget(rbYP);
  head->addWidget(rbXM);
  head->addStretch();
  head->addWidget(btnQuery);
  head->addWidget(btnExit);

  model = new GridModel(this);
  model->setColumns({
      {"XMMC00", QStringLiteral("收费名称"), 200},
      {"FBMC00", QStringLiteral("费别"), 70},
      {"YBMC00", QStringLiteral("医保类别"), 90},
      {"XMJE00", QStringLiteral("金额"), 80, true, {}, "0.00"},
      {"ZFBL00", QStringLiteral("自付比例"), 70},
      {"PYSM00", QStringLiteral("拼音首码"), 80},
      {"WBSM00", QStringLiteral("五笔首码"), 80},
  });
  DBGridEh1 = new TDBGridEh(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setGridModel(model);
  // The view's own Tab handling is switched off because eventFilter moves the current cell itself.
  DBGridEh1->setTabKeyNavigation(false);
  DBGridEh1->installEventFilter(this);
  GridFilter = new TDbGridEhFilter(DBGridEh1);
  connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { GridFilter->ShowFilterDialog(); });

  auto* navigator = new QHBoxLayout;
  // Pointers to the button members, so that one loop can create all four. The arrow texts below
  // are matched by position, so both arrays must keep the same order.
  const std::pair<QToolButton**, const char*> moves[] = {
      {&btnFirst, "首记录"}, {&btnPrior, "上一记录"}, {&btnNext, "下一记录"}, {&btnLast, "末记录"}};
  const char* const arrows[] = {"|<", "<", ">", ">|"};
  int n = 0;
  for (const auto& [button, hint] : moves) {
    *button = new QToolButton(this);
    (*button)->setText(QString::fromLatin1(arrows[n++]));
    (*button)->setToolTip(QString::fromUtf8(hint));
    navigator->addWidget(*button);
  }
  navigator->addStretch();
  connect(btnFirst, &QToolButton::clicked, this, [this] { MoveTo(0); });
  connect(btnPrior, &QToolButton::clicked, this, [this] { MoveTo(DBGridEh1->currentIndex().row() - 1); });
  connect(btnNext, &QToolButton::clicked, this, [this] { MoveTo(DBGridEh1->currentIndex().row() + 1); });
  connect(btnLast, &QToolButton::clicked, this, [this] { MoveTo(model->rowCount() - 1); });

  auto* root = new QVBoxLayout(this);
  root->addLayout(head);
  root->addLayout(navigator);
  root->addWidget(DBGridEh1, 1);
  resize(820, 520);

  // Connected before the list is filled, which is why showEvent has to block the signal while it
  // fills.
  connect(cmbFB, &QComboBox::currentIndexChanged, this, [this] { cmbFBChange(); });
  connect(btnQuery, &QPushButton::clicked, this, &TfrmMZSF_YBSFXM::btnQueryClick);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Loads once per window: shown_ is set before the read, so hiding and showing again keeps the
// user's choices, and a failed read is not repeated by a later show.
void TfrmMZSF_YBSFXM::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  try {
    // Without the blocker the first addItem would make item 0 current and start cmbFBChange. It
    // also covers the reset to -1, so the window opens with both lists blank, which the query
    // takes as no category condition.
    const QSignalBlocker block(cmbFB);
    cmbFB->clear();
    for (const CatalogueFeeCategory& f : CatalogueFeeCategories(HisDb())) cmbFB->addItem(f.name, f.no);
    cmbFB->setCurrentIndex(-1);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取费别出错!"), e.text());
  }
  rbYP->setChecked(true);
  cmbFB->setFocus();
}

// The old names are cleared before the read, so after a failure the list is empty rather than
// holding categories of another fee category. Otherwise the first name returned is selected.
void TfrmMZSF_YBSFXM::cmbFBChange() {
  cmbYBLB->clear();
  try {
    cmbYBLB->addItems(CatalogueInsuranceCategories(HisDb(), cmbFB->currentText()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取医保类别出错!"), e.text());
  }
  cmbYBLB->setCurrentIndex(cmbYBLB->count() > 0 ? 0 : -1);
}

// The filter is cleared first so that it does not carry over to the new rows. QueryCatalogue runs
// before setRows, so if it fails the previous rows stay in the grid.
void TfrmMZSF_YBSFXM::btnQueryClick() {
  GridFilter->ClearFilter();
  try {
    model->setRows(QueryCatalogue(HisDb(), rbYP->isChecked() ? CatalogueKind::Drugs : CatalogueKind::Items,
                                  cmbFB->currentText(), cmbYBLB->currentText()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询医保收费项目出错!"), e.text());
    return;
  }
  // Gives the navigator and the Tab walk a valid cell to start from; with no rows there is none to
  // select.
  if (model->rowCount() > 0) DBGridEh1->setCurrentIndex(model->index(0, 0));
}

// Takes any row number and clamps it, so the buttons need no range checks: with 5 rows, "next" on
// row 4 asks for 5 and stays on 4. With no current cell, row and column are -1, so "next" asks for
// 0 and the column becomes 0. The empty model returns early because the clamp needs an upper bound
// of at least 0.
void TfrmMZSF_YBSFXM::MoveTo(int row) {
  if (model->rowCount() == 0) return;
  const int column = std::max(0, DBGridEh1->currentIndex().column());
  DBGridEh1->setCurrentIndex(model->index(std::clamp(row, 0, model->rowCount() - 1), column));
}

void TfrmMZSF_YBSFXM::closeEvent(QCloseEvent* event) {
  GridFilter->ClearFilter();
  QWidget::closeEvent(event);
}

// Returning true swallows the key and false lets the widget handle it. Other events go straight to
// the base class.
bool TfrmMZSF_YBSFXM::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  if (watched == cmbFB || watched == cmbYBLB) {
    auto* combo = static_cast<QComboBox*>(watched);
    if (k->key() == Qt::Key_Space) {
      combo->showPopup();
      return true;
    }
    // Enter goes on to the insurance categories and Left, below, comes back, so both lists can be
    // filled in from the keyboard.
    if (watched == cmbFB && IsEnterKey(k->key())) {
      cmbYBLB->setFocus();
      return true;
    }
    if (watched == cmbYBLB && k->key() == Qt::Key_Left) {
      cmbFB->setFocus();
      return true;
    }
    return false;
  }
  if (watched == DBGridEh1 && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
    // Tab walks the cells row by row; the last column leads to the next
    // row's first, the first column back to the previous row's last.
    const QModelIndex i = DBGridEh1->currentIndex();
    // Without a current cell there is nowhere to step from; the key is still swallowed, so focus
    // stays in the grid.
    if (!i.isValid()) return true;
    QList<int> shown;
    for (int c = 0; c < model->columnCount(); ++c)
      if (!DBGridEh1->isColumnHidden(c)) shown << DBGridEh1->horizontalHeader()->logicalIndex(c);
    // Ordered by position on screen, so Tab follows the columns as the user sees them. The entries
    // stay logical numbers because model->index needs those.
    std::sort(shown.begin(), shown.end(), [this](int a, int b) {
      return DBGridEh1->horizontalHeader()->visualIndex(a) < DBGridEh1->horizontalHeader()->visualIndex(b);
    });
    const int at = shown.indexOf(i.column());
    // Shift+Tab normally arrives as Backtab; a Tab carrying the Shift modifier is treated the same
    // way.
    const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
    int row = i.row(), column;
    if (!back) {
      // On the last row the row is held by the minimum, so Tab in its last column returns to the
      // first column of that same row. Going back from the first column of row 0 likewise ends in
      // row 0's last column.
      if (at + 1 < shown.size()) column = shown.at(at + 1);
      else column = shown.first(), row = std::min(row + 1, model->rowCount() - 1);
    } else {
      if (at > 0) column = shown.at(at - 1);
      else column = shown.last(), row = std::max(row - 1, 0);
    }
    DBGridEh1->setCurrentIndex(model->index(row, column));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace his::insurance

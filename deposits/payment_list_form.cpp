/*
 * Builds a dialog with two read-only tables, a patient's payments and the bank-terminal ledger
 * rows, and loads them on demand. SetMode has to come before LoadBR, because LoadBR turns the mode
 * word into visible tabs, a preset filter and the state of the OK button. LoadBR also stores the
 * patient id that later reloads from the button, the tick box, the tabs and the filter use. The
 * ledger rows stay in ledger_ beside the grid, so after OK the caller gets the full row and not
 * just the displayed columns.
 */
#include "deposits/payment_list_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"

namespace his::deposits {

namespace {

struct Column {
  const char* title;
  const char* field;
};

// The field names have to be upper case, because RowsOf keys its maps that way and QVariantMap
// lookups are case-sensitive. A name the select does not return shows as an empty text cell, not
// as an error.
const Column kPaymentColumns[] = {{"流水号", "DJH000"}, {"票据序号", "PJXH00"}, {"姓名", "BRXM00"},
                                  {"病历号", "MRN000"}, {"交款日期", "JFRQ00"}, {"交款时间", "JFSJ00"},
                                  {"支付方式", "ZFFSMC"}, {"金额", "JFJE00"}, {"操作员", "CZYXM0"}};
const Column kLedgerColumns[] = {
    {"操作日期", "CZRQ00"}, {"操作时间", "CZSJ00"}, {"病人姓名", "BRXM00"},   {"住院号", "ZYH000"},
    {"交易类型", "JYLXMC"}, {"发卡行名称", "FKHMC0"}, {"屏蔽后的卡号", "PBHKH0"}, {"交易金额", "JYJE00"},
    {"MIS流水号", "MISLSH"}, {"终端流水号", "ZDLSH0"}, {"系统参考号", "XTCKH0"}, {"单据号", "DJH000"},
    {"状态名称", "ZTMCOO"}, {"操作员", "CZYXM0"},     {"交易名称", "JYMC00"},   {"卡类型", "KLX000"},
    {"授权码", "SQM000"},   {"终端号", "ZDH000"},     {"客户号", "KHH000"},     {"终端批次号", "ZDPCH0"},
    {"IC卡序列号", "ICKXLH"}};

// Fields named here are shown as amounts with two decimals; other fields are shown as trimmed
// text. A new amount column needs its field added here as well.
const QStringList kMoneyFields = {"JFJE00", "JYJE00"};

// N is deduced from the array, so the column count follows the table above when an entry is added
// or removed.
template <size_t N>
void setColumns(QTableWidget* grid, const Column (&cols)[N]) {
  grid->setColumnCount(int(N));
  QStringList titles;
  for (const Column& c : cols) titles << QString::fromUtf8(c.title);
  grid->setHorizontalHeaderLabels(titles);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

template <size_t N>
void fill(QTableWidget* grid, const Column (&cols)[N], const Rows& rows, bool colourByState) {
  // Going through zero rows drops the old items and the old current row, so a shorter or empty
  // result leaves nothing behind from the previous load.
  grid->setRowCount(0);
  grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QColor colour = colourByState ? LedgerRowColour(rows[r].value("ZT0000").toString()) : QColor(Qt::black);
    for (size_t c = 0; c < N; ++c) {
      const QString field = QString::fromLatin1(cols[c].field);
      const QVariant v = rows[r].value(field);
      const QString text = kMoneyFields.contains(field) ? Money::fromVariant(v).toString(2) : v.toString().trimmed();
      // The grid takes ownership of the item in setItem and deletes it when the rows are cleared.
      auto* item = new QTableWidgetItem(text);
      item->setForeground(colour);
      grid->setItem(r, int(c), item);
    }
  }
  // With no rows nothing becomes current, so currentRow() is -1 and CurrentPOSRow returns an empty
  // map.
  if (!rows.isEmpty()) grid->selectRow(0);
}

}  // namespace

// The state is trimmed first, so a padded "2 " still gives red. An empty or unknown state falls
// through to black.
QColor LedgerRowColour(const QString& state) {
  const QString s = state.trimmed();
  if (s == "2") return Qt::red;
  if (s == "0") return Qt::blue;
  return Qt::black;
}

// The signals are connected last, after the combo has its items and the tabs are added. Both steps
// change a current index, and with the connections in place they would start a query before a
// patient is set.
TfrmMZSF_SFYYJS_SHOW00::TfrmMZSF_SFYYJS_SHOW00(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmMZSF_SFYYJS_SHOW00");
  setWindowTitle(QStringLiteral("交款信息明细查询"));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  CB_JYLX00 = new QComboBox(this);
  CB_JYLX00->addItems(LedgerFilters());
  CBKTKJE0 = new QCheckBox(QStringLiteral("可退款银行交易信息"), this);
  BtnQuery = new QPushButton(QStringLiteral("查询"), this);
  top->addWidget(new QLabel(QStringLiteral("交易类型"), this));
  top->addWidget(CB_JYLX00);
  top->addWidget(CBKTKJE0);
  top->addWidget(BtnQuery);
  top->addStretch();
  root->addLayout(top);
  PageControl1 = new QTabWidget(this);
  TB_YN = new QWidget;
  TB_POS = new QWidget;
  DBGridEh1 = new QTableWidget(TB_YN);
  DBGridEh2 = new QTableWidget(TB_POS);
  (new QVBoxLayout(TB_YN))->addWidget(DBGridEh1);
  (new QVBoxLayout(TB_POS))->addWidget(DBGridEh2);
  setColumns(DBGridEh1, kPaymentColumns);
  setColumns(DBGridEh2, kLedgerColumns);
  PageControl1->addTab(TB_YN, QStringLiteral("院内预交金交款明细"));
  PageControl1->addTab(TB_POS, QStringLiteral("POS刷卡明细表"));
  root->addWidget(PageControl1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  BtnExit = new QPushButton(QStringLiteral("退出"), this);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(BtnExit);
  root->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  // A double click counts as OK only while the button could be pressed, so a mode that hides it
  // cannot be accepted this way.
  connect(DBGridEh2, &QTableWidget::cellDoubleClicked, this, [this] {
    if (btnOK->isVisible() && btnOK->isEnabled()) accept();
  });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmMZSF_SFYYJS_SHOW00::BtnQueryClick);
  // clicked fires for the user but not for setChecked, so LoadBR can set the box without starting
  // a query.
  connect(CBKTKJE0, &QCheckBox::clicked, this, &TfrmMZSF_SFYYJS_SHOW00::BtnQueryClick);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmMZSF_SFYYJS_SHOW00::BtnQueryClick);
  connect(CB_JYLX00, &QComboBox::currentIndexChanged, this, [this] { LoadPOSRows(); });
}

Database& TfrmMZSF_SFYYJS_SHOW00::database() const { return db_ ? *db_ : HisDb(); }

// For mode "00" this presets "已交款", locks the combo, hides the payments tab, shows OK and loads
// the ledger. For "交款信息" both tabs stay visible and the payments load first; the ledger loads when
// its tab is chosen.
void TfrmMZSF_SFYYJS_SHOW00::LoadBR(qint64 patientId) {
  patientId_ = patientId;
  CBKTKJE0->setChecked(false);
  CBKTKJE0->setVisible(false);
  const PaymentListMode m = PaymentListModeOf(mode_);
  {
    // Changing the filter or the tab would otherwise run a query while the controls are half set.
    // The blockers end with this scope, before the single load below.
    QSignalBlocker b1(CB_JYLX00), b2(PageControl1);
    if (!m.filter.isEmpty()) CB_JYLX00->setCurrentText(m.filter);
    if (!m.paymentsOnly) CB_JYLX00->setEnabled(m.filterEditable);
    if (m.refundable) {
      CBKTKJE0->setChecked(true);
      CBKTKJE0->setVisible(true);
    }
    PageControl1->setTabVisible(0, !m.ledgerOnly);
    PageControl1->setTabVisible(1, !m.paymentsOnly);
    btnOK->setVisible(m.okShown);
    // This follows the visibility calls because hiding the current tab makes the widget move to
    // another one.
    PageControl1->setCurrentIndex(m.ledgerOnly ? 1 : 0);
  }
  if (m.ledgerOnly)
    LoadPOSRows();
  else
    LoadPayments(patientId);
}

void TfrmMZSF_SFYYJS_SHOW00::LoadPayments(qint64 patientId) {
  const Rows rows = LoadPaymentRows(database(), patientId);
  fill(DBGridEh1, kPaymentColumns, rows, false);
  if (rows.isEmpty()) ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("系统未找到满足条件的病人交款信息！"), 0);
}

// ledger_ and the grid are filled together in the same order, which is what lets CurrentPOSRow use
// the grid's row number as an index. Sorting the grid on its own would break that.
void TfrmMZSF_SFYYJS_SHOW00::LoadPOSRows() {
  ledger_ = LoadLedgerRows(database(), patientId_, CB_JYLX00->currentText(), CBKTKJE0->isChecked());
  fill(DBGridEh2, kLedgerColumns, ledger_, true);
  btnOK->setEnabled(!ledger_.isEmpty());
}

void TfrmMZSF_SFYYJS_SHOW00::BtnQueryClick() {
  if (PageControl1->currentIndex() == 1)
    LoadPOSRows();
  else
    LoadPayments(patientId_);
}

QVariantMap TfrmMZSF_SFYYJS_SHOW00::CurrentPOSRow() const {
  const int r = DBGridEh2->currentRow();
  return r >= 0 && r < ledger_.size() ? ledger_[r] : QVariantMap();
}

}  // namespace his::deposits

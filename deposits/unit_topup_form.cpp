/*
 * Lists a contracted unit's patients, lets the cashier tick some, and hands the ticked rows to the
 * service for a top-up, a balance void, a move out of the unit or a deletion. LoadPatients is the
 * hub: it keeps the rows in patients_, fills the grid and sets the ticks. Grid row r must stay
 * patients_[r], since tickedRows and showStay find their data by row number. After work that
 * succeeded the list is loaded again without ticks, while a refusal leaves list and ticks as they
 * were.
 */
#include "deposits/unit_topup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "deposits/unit_topup_service.h"

namespace his::deposits {

namespace {

// The tick column has to stay first: setTicked and tickedRows address it as column 0.
const QList<GridColumn> kPatientColumns = {
    {"选择", "CHECK0"},     {"住院号", "ZYH000"},   {"姓名", "XM0000"},   {"性别", "XB0000"},     {"账户余额", "ZYE000"},
    {"转账余额", "ZZYE00"}, {"入院日期", "RYRQ00"}, {"出院日期", "CYRQ00"}, {"医保中心", "YBMC00"}, {"病区", "DQBQMC"},
    {"科室", "DQKSMC"},     {"床位号", "RYCWH0"},   {"特约单位", "TYDWMC"}};
const QList<GridColumn> kChargeColumns = {{"操作日期", "CZRQ00"}, {"项目名称", "XMMC00"}, {"规格", "XMGG00"},
                                          {"单位", "XMDW00"},     {"单价", "XMDJ00"},     {"数量", "XMSL00"},
                                          {"金额", "HJJE00"}};
const QList<GridColumn> kPaymentColumns = {
    {"交费日期", "JFRQ00"}, {"支付方式", "ZFFSMC"}, {"金额", "JFJE00"}, {"交费方式", "JFBZMC"}, {"票据号", "PJH000"}};

// Money columns to the cent, and "合计" with the sum of one of them.
void ShowMoney(QTableWidget* grid, const QList<GridColumn>& columns, const Rows& rows, QLabel* footer,
               const char* summed) {
  // Works on cells that already exist, so the grid must be filled from the same rows beforehand.
  // The sum is taken from the row values and not from the cell texts.
  Money sum;
  for (int c = 0; c < columns.size(); ++c) {
    const QString field = QString::fromLatin1(columns[c].field);
    // Only these fields are rewritten as money; dates, names and quantities stay as they were
    // filled in.
    if (field != "ZYE000" && field != "ZZYE00" && field != "HJJE00" && field != "JFJE00" && field != "XMDJ00") continue;
    for (int r = 0; r < rows.size(); ++r) grid->item(r, c)->setText(Money::fromVariant(rows[r].value(field)).toString(2));
  }
  if (summed)
    for (const QVariantMap& r : rows) sum += Money::fromVariant(r.value(QString::fromLatin1(summed)));
  // Without a field to sum, the footer counts the rows as patients.
  footer->setText(summed ? QStringLiteral("合计: %1").arg(sum.toString(2))
                         : QStringLiteral("合计: %1人").arg(rows.size()));
}

}  // namespace

TFrmZYSF_TYDWCZ::TFrmZYSF_TYDWCZ(QWidget* parent) : QDialog(parent) {
  setObjectName("TFrmZYSF_TYDWCZ");
  setWindowTitle(QStringLiteral("特约单位预交金充值"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  Com_dwmc = new QComboBox(this);
  Com_dwmc->setObjectName("Com_dwmc");
  edBRXM00 = new QLineEdit(this);
  edZYH000 = new QLineEdit(this);
  edCWH000 = new QLineEdit(this);
  CBRYRQ = new QCheckBox(QStringLiteral("入院日期"), this);
  edksrq00 = new QDateEdit(QDate::currentDate().addDays(-30), this);
  edJSRQ00 = new QDateEdit(QDate::currentDate(), this);
  CBBRZT00 = new QComboBox(this);
  CBBRZT00->addItems({QStringLiteral("全部"), QStringLiteral("在院"), QStringLiteral("出院")});
  // A first search lists patients in hospital unless the cashier picks another state.
  CBBRZT00->setCurrentText(QStringLiteral("在院"));
  int col = 0;
  for (const auto& [label, w] :
       {std::pair{"特约单位", static_cast<QWidget*>(Com_dwmc)}, std::pair{"病人姓名", static_cast<QWidget*>(edBRXM00)},
        std::pair{"住 院 号", static_cast<QWidget*>(edZYH000)}, std::pair{"床    号", static_cast<QWidget*>(edCWH000)},
        std::pair{"", static_cast<QWidget*>(CBRYRQ)}, std::pair{"", static_cast<QWidget*>(edksrq00)},
        std::pair{"至", static_cast<QWidget*>(edJSRQ00)}, std::pair{"病人状态", static_cast<QWidget*>(CBBRZT00)}}) {
    // The check box and the start date have an empty label and take a single column; the others
    // take two.
    if (*label) search->addWidget(new QLabel(QString::fromUtf8(label), this), 0, col++);
    search->addWidget(w, 0, col++);
  }
  root->addLayout(search);
  const auto table = [this](const char* name, const QList<GridColumn>& columns) {
    return NewPaymentGrid(this, name, columns);
  };
  gridPatients = table("DBGridEh1", kPatientColumns);
  gridCharges = table("DBGridEh2", kChargeColumns);
  gridPayments = table("DBGridEh3", kPaymentColumns);
  lblPatients = new QLabel(this);
  lblCharges = new QLabel(this);
  lblPayments = new QLabel(this);
  root->addWidget(gridPatients);
  root->addWidget(lblPatients);
  auto* lower = new QHBoxLayout;
  auto* chargeBox = new QVBoxLayout;
  chargeBox->addWidget(new QLabel(QStringLiteral("费用明细"), this));
  chargeBox->addWidget(gridCharges);
  chargeBox->addWidget(lblCharges);
  auto* paymentBox = new QVBoxLayout;
  paymentBox->addWidget(new QLabel(QStringLiteral("充值明细"), this));
  paymentBox->addWidget(gridPayments);
  paymentBox->addWidget(lblPayments);
  lower->addLayout(chargeBox);
  lower->addLayout(paymentBox);
  root->addLayout(lower);
  auto* buttons = new QHBoxLayout;
  Edit_je = new QLineEdit(this);
  Edit_je->setObjectName("Edit_je");
  const auto button = [this](const char* caption) { return new QPushButton(QString::fromUtf8(caption), this); };
  BitBtn_cx = button("查询");
  BitBtn6 = button("全选");
  BitBtn7 = button("全弃");
  Bitn_ok = button("充值");
  BitBtn2 = button("余额作废");
  BTYC = button("移出");
  BTYC->setToolTip(QStringLiteral("'移出'：指退出特约单位，就诊卡还可以正常使用！"));
  BtSC = button("删除");
  BitBtn_tc = button("退出");
  buttons->addWidget(new QLabel(QStringLiteral("充值额:"), this));
  buttons->addWidget(Edit_je);
  for (QPushButton* b : {BitBtn_cx, BitBtn6, BitBtn7, Bitn_ok, BitBtn2, BTYC, BtSC, BitBtn_tc}) {
    // Keeps Enter in a search or amount field from pressing a button, which here could post or
    // delete.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  root->addLayout(buttons);
  connect(BitBtn_cx, &QPushButton::clicked, this, &TFrmZYSF_TYDWCZ::BitBtn_cxClick);
  // Ticking all runs the search again with every row ticked, so changed search fields take effect
  // first and the ticks may fall on other patients than those shown before.
  connect(BitBtn6, &QPushButton::clicked, this, [this] {
    if (unitChosen()) LoadPatients(true);
  });
  connect(BitBtn7, &QPushButton::clicked, this, [this] {
    if (unitChosen()) LoadPatients(false);
  });
  connect(Bitn_ok, &QPushButton::clicked, this, &TFrmZYSF_TYDWCZ::Bitn_okClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TFrmZYSF_TYDWCZ::BitBtn2Click);
  connect(BTYC, &QPushButton::clicked, this, &TFrmZYSF_TYDWCZ::BTYCClick);
  connect(BtSC, &QPushButton::clicked, this, &TFrmZYSF_TYDWCZ::BtSCClick);
  connect(BitBtn_tc, &QPushButton::clicked, this, &QDialog::reject);
  // Runs only when the text changes, and lets a negative number through, so Bitn_okClick has to
  // check the amount again.
  connect(Edit_je, &QLineEdit::textChanged, this, [this](const QString& t) {
    const auto m = Money::parse(t.trimmed());
    Bitn_ok->setEnabled(m.has_value() && !m->isZero());
  });
  // Moving to another row loads that stay's charges and payments. The signal also comes with row
  // -1 when the grid loses its current cell.
  connect(gridPatients, &QTableWidget::currentCellChanged, this, [this](int row) { showStay(row); });
}

Database& TFrmZYSF_TYDWCZ::database() const { return db_ ? *db_ : HisDb(); }

void TFrmZYSF_TYDWCZ::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance on restoring a minimized
  // window. Refilling the list then would lose the unit the cashier had chosen.
  if (event->spontaneous()) return;
  Com_dwmc->clear();
  // The unit's id travels as item data; LoadPatients searches by it and not by the name.
  for (const auto& [name, id] : ListContractedUnits(database())) Com_dwmc->addItem(name, id);
}

// Guards the searches. A filled combo box selects its first entry by itself, so this mostly
// catches a list without units.
bool TFrmZYSF_TYDWCZ::unitChosen() {
  if (Com_dwmc->currentIndex() >= 0) return true;
  ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("单位名称不能为空"));
  Com_dwmc->setFocus();
  return false;
}

void TFrmZYSF_TYDWCZ::BitBtn_cxClick() {
  if (unitChosen()) LoadPatients(false);
}

// Reads the search fields afresh on each call, so a reload after a posting follows what they hold
// at that moment. It does not check the unit itself; the search buttons do that through
// unitChosen.
void TFrmZYSF_TYDWCZ::LoadPatients(bool ticked) {
  UnitPatientSearch s;
  s.unitId = Com_dwmc->currentData().toString();
  s.name = edBRXM00->text();
  s.stayNo = edZYH000->text();
  s.bed = edCWH000->text();
  s.byAdmission = CBRYRQ->isChecked();
  s.from = edksrq00->date().toString("yyyyMMdd");
  s.to = edJSRQ00->date().toString("yyyyMMdd");
  s.state = CBBRZT00->currentText();
  // Set before the grid is touched, because a change of the current cell calls showStay, which
  // reads patients_.
  patients_ = LoadUnitPatients(database(), s);
  loaded_ = true;
  FillPaymentGrid(gridPatients, kPatientColumns, patients_);
  ShowMoney(gridPatients, kPatientColumns, patients_, lblPatients, nullptr);
  // Ticks come after the fill, as they are set on the cells it made.
  for (int r = 0; r < patients_.size(); ++r) setTicked(r, ticked);
  // The details belong to the row selected before; an empty result must not leave them standing.
  gridCharges->setRowCount(0);
  gridPayments->setRowCount(0);
  // Selecting the first row is what loads its details, through currentCellChanged.
  if (!patients_.isEmpty()) gridPatients->setCurrentCell(0, 1);
}

void TFrmZYSF_TYDWCZ::setTicked(int row, bool on) {
  QTableWidgetItem* item = gridPatients->item(row, 0);
  if (!item) return;
  // The cell shows a check box alone, without the text the fill may have put there.
  item->setText(QString());
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Returns the whole data rows, so the service also gets fields the grid has no column for, such as
// BRID00.
Rows TFrmZYSF_TYDWCZ::tickedRows() const {
  Rows out;
  for (int r = 0; r < patients_.size(); ++r)
    if (gridPatients->item(r, 0) && gridPatients->item(r, 0)->checkState() == Qt::Checked) out << patients_[r];
  return out;
}

void TFrmZYSF_TYDWCZ::showStay(int row) {
  // Row -1 arrives when the grid is emptied.
  if (row < 0 || row >= patients_.size()) return;
  const qint64 stay = patients_[row].value("ZYID00").toLongLong();
  LoadChargeLines(stay);
  LoadStayPayments(stay);
}

void TFrmZYSF_TYDWCZ::LoadChargeLines(qint64 stayId) {
  const Rows rows = LoadStayChargeLines(database(), stayId);
  FillPaymentGrid(gridCharges, kChargeColumns, rows);
  // Unit prices are shown as money too, but only the line amounts are added up.
  ShowMoney(gridCharges, kChargeColumns, rows, lblCharges, "HJJE00");
}

void TFrmZYSF_TYDWCZ::LoadStayPayments(qint64 stayId) {
  const Rows rows = LoadStayDeposits(database(), stayId);
  FillPaymentGrid(gridPayments, kPaymentColumns, rows);
  ShowMoney(gridPayments, kPaymentColumns, rows, lblPayments, "JFJE00");
}

void TFrmZYSF_TYDWCZ::Bitn_okClick() {
  const auto amount = Money::parse(Edit_je->text().trimmed());
  // Zero would post nothing but a refusal; a negative amount is no top-up.
  if (!amount || *amount <= Money() || !amount->fitsEntry()) {
    ShowInfoBox(QStringLiteral("充值金额有错,请重新输入！"));
    Edit_je->setFocus();
    return;
  }
  // A click before the first search lists the patients unticked, so it ends in the message below
  // and the cashier ticks and clicks again.
  if (!loaded_ && unitChosen()) LoadPatients(false);
  const Rows ticked = tickedRows();
  if (ticked.isEmpty()) return ShowInfoBox(QStringLiteral("请选中要充值的病人！"));
  UnitWorkResult r;
  try {
    // All ticked patients go in one call, so the service can post or refuse them together. A
    // refusal comes back in r with its reason, a database failure as DbError; both leave the
    // amount and ticks for another try.
    r = TopUpUnitPatients(database(), ticked, *amount,
                          {Session().OperatorId, Session().OperatorName, StoreParam("ZY_PJHSC0", "0") == "1"});
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("住院病人预交金充值操作失败"), QStringLiteral("住院病人预交金充值操作失败"), e.text());
  }
  if (!r.ok) return ShowMessageDialog(QStringLiteral("住院病人预交金充值操作失败"), r.message, r.detail);
  ShowInfoBox(QStringLiteral("住院预交金操作充值成功！"));
  // Clearing the field also turns the button off through textChanged, and the reload drops the
  // ticks, so a repeated click cannot top up the same patients twice.
  Edit_je->clear();
  LoadPatients(false);
}

// Success shows no message; the reloaded balances are the answer.
void TFrmZYSF_TYDWCZ::BitBtn2Click() {
  const Rows ticked = tickedRows();
  if (ticked.isEmpty()) return ShowInfoBox(QStringLiteral("请选中要余额作废的病人！"));
  UnitWorkResult r;
  try {
    r = VoidUnitBalances(database(), ticked,
                         {Session().OperatorId, Session().OperatorName, StoreParam("ZY_PJHSC0", "0") == "1"});
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("住院病人预交金作废操作失败"), QStringLiteral("住院病人预交金作废操作失败"), e.text());
  }
  if (!r.ok) return ShowMessageDialog(QStringLiteral("住院病人预交金作废操作失败"), r.message, r.detail);
  Edit_je->clear();
  LoadPatients(false);
}

// Collects the patient ids before asking, so the cashier is not asked to confirm an empty
// selection. RemoveFromUnit returns no result here: failure shows only as a DbError.
void TFrmZYSF_TYDWCZ::BTYCClick() {
  QList<qint64> ids;
  for (const QVariantMap& r : tickedRows()) ids << r.value("BRID00").toLongLong();
  if (ids.isEmpty()) return ShowInfoBox(QStringLiteral("请选中要退出特约单位的病人！"));
  if (!AskYesNo(QStringLiteral("确认选中病人退出特约单位吗?"), QStringLiteral("确认"))) return;
  try {
    RemoveFromUnit(database(), ids, Session().OperatorId);
  } catch (const DbError&) {
    return ShowInfoBox(QStringLiteral("移出失败！"));
  }
  // The search is by unit, so the patients moved out drop off the list.
  LoadPatients(false);
}

// Works like the move out of the unit, but the service can also refuse, as for a patient in
// hospital or with money left. Deleting sets SFYX00 to 'N'; the patient's row stays.
void TFrmZYSF_TYDWCZ::BtSCClick() {
  QList<qint64> ids;
  for (const QVariantMap& r : tickedRows()) ids << r.value("BRID00").toLongLong();
  if (ids.isEmpty()) return ShowInfoBox(QStringLiteral("请选中要删除的病人！"));
  if (!AskYesNo(QStringLiteral("确认删除选中病人吗?"), QStringLiteral("确认"))) return;
  UnitWorkResult r;
  try {
    r = DeleteUnitPatients(database(), ids, Session().OperatorId);
  } catch (const DbError&) {
    return ShowInfoBox(QStringLiteral("删除失败！"));
  }
  // Returns without a reload, so the ticks stand and the cashier can untick the patient the
  // message names.
  if (!r.ok) return ShowInfoBox(r.message);
  LoadPatients(false);
}

}  // namespace his::deposits

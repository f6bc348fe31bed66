/*
 * Runs the screens on which office staff find an inpatient stay and then reduce its charges, take
 * reductions back or set new ones. A shared base searches for stays and lists them. A change of
 * the current row, or a reload of the list, calls StayChanged, and the concrete form then loads
 * that stay's amounts from the service functions. A middle class holds the approval layout and its
 * input checks, and two forms supply its data through virtual calls, one for uncharged items and
 * one for charges already made. Amounts are typed into prompts, checked here against the rows on
 * screen, then handed to the services, which can still refuse them. After a success the stay is
 * loaded again, so the grids and the stored total match the database.
 */
#include "charges/pending_reductions_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/charge_amounts.h"
#include "charges/charged_reductions_service.h"
#include "charges/list_grid.h"
#include "charges/reduction_applications_service.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"
#include "printing/charge_statement_print.h"

namespace his::charges {

namespace {

const QString kWarning = QStringLiteral("警告");

void Warn(const QString& text) { ShowCaptionedBox(kWarning, text, BoxWarning); }

// A typed amount to the cent; nullopt for one that is not a number.
std::optional<Money> TypedAmount(const QString& text) {
  // Digits past the cent are rounded half to even before a caller compares the amount: 0.125
  // becomes 0.12 and 0.135 becomes 0.14. An entry such as 0.004 therefore turns into 0.00, which
  // the approval checks then refuse as not above zero.
  const std::optional<ExactDecimal> d = ParseExactDecimal(text.trimmed());
  if (!d) return std::nullopt;
  return RoundHalfEven(*d, 2);
}

// The first `bytes` bytes of a name as the hospital's code page counts them
// (a Chinese character two), never half a character.
QString FirstBytes(const QString& name, int bytes) {
  // Counts one byte for a character below 0x80 and two for any other, so "CT检查" takes 1 + 1 + 2 +
  // 2 = 6 bytes.
  QString out;
  int used = 0;
  for (const QChar ch : name) {
    const int size = ch.unicode() < 0x80 ? 1 : 2;
    // Tested before the character is added, so the result can end one byte short: with 11 of 12
    // bytes used, a Chinese character would make 13 and is left out whole.
    if (used + size > bytes) break;
    used += size;
    out += ch;
  }
  return out;
}

// Returned fresh on each call, so TfrmZYSF_FYJMSP can append its own column without changing the
// list of the other desks.
std::vector<GridColumnSpec> PatientColumns() {
  return {ListColumn("DQBQMC", "病区名称", 80), ListColumn("DQKSMC", "科室名称", 80), ListColumn("RYCWH0", "床位号", 60),
          ListColumn("ZYH000", "住院号", 90),   ListColumn("MRN000", "病案号", 90),   ListColumn("XM0000", "姓名", 70),
          ListColumn("XB0000", "性别", 40),     ListColumn("FBMC00", "费别", 60),     ListColumn("RYRQ00", "入院日期", 80),
          ListColumn("RYSJ00", "入院时间", 70)};
}

// Ignores the row number, so a grid coloured with it shows every row in red.
QColor Red(int) { return QColor(Qt::red); }

}  // namespace

// ---- the shared stay search ---------------------------------------------------

PendingReductionDesk::PendingReductionDesk(QWidget* parent, const QString& caption, const QString& nobody)
    : TfrmOperateModel(parent), nobody_(nobody) {
  // Creates the search controls and the patient grid but sets no layout. Each derived form places
  // them itself and gets the search fields from SearchRow.
  setWindowTitle(caption);
  resize(1100, 680);
  edBQMC00 = new QComboBox(this);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  edZYH000 = NamedLineEdit(this, "edZYH000");
  edCH0000 = NamedLineEdit(this, "edCH0000");
  edICKH00 = NamedLineEdit(this, "edICKH00");
  btnReadCard = NamedButton(this, QStringLiteral("读卡(&R)"), "btnReadCard");
  btnRefresh = NamedButton(this, QStringLiteral("刷新(&D)"), "btnRefresh");
  btnExit = NamedButton(this, QStringLiteral("退出(&X)"), "btnExit");
  DBGrid1 = NewListGrid(this, "DBGrid1", PatientColumns());
  connect(btnRefresh, &QPushButton::clicked, this, [this] { QueryPatients(); });
  connect(btnReadCard, &QPushButton::clicked, this, [this] { btnReadCardClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  // Another ward drops the inpatient number and the card number typed for an earlier search. The
  // bed number stays.
  connect(edBQMC00, &QComboBox::currentTextChanged, this, [this] {
    edICKH00->clear();
    edZYH000->clear();
  });
  // Both connections are needed. When the model is reset, Qt's selection model drops its current
  // row without emitting currentRowChanged, so a reloaded list would otherwise leave the previous
  // stay's amounts on screen. StayChanged is pure virtual here, so neither signal may fire before
  // the derived constructor runs.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { StayChanged(); });
  connect(DBGrid1->gridModel(), &QAbstractItemModel::modelReset, this, [this] { StayChanged(); });
  // Lets eventFilter see the keys of the four search fields, for the card reader and for Enter.
  for (QWidget* w : std::initializer_list<QWidget*>{edBQMC00, edZYH000, edCH0000, edICKH00}) w->installEventFilter(this);
}

// Fills the ward list on the first showing. The flag is set before the database is read, so a
// failed read is reported once and not tried again when the window is shown later.
void PendingReductionDesk::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  SetupCardNoEdit(btnReadCard, edICKH00);
  try {
    // Adding the first entry changes the combo's current text, which would fire the handler that
    // empties the number and card fields. The blocker keeps that quiet while the list is filled.
    QSignalBlocker quiet(edBQMC00);
    // Must stay the first entry: QueryPatients takes index 0 to mean that no single ward is
    // chosen. It is added before the wards are read, so it is there even if that read fails.
    edBQMC00->addItem(kAllWardsByName);
    for (const auto& ward : deposits::ListWards(HisDb())) edBQMC00->addItem(ward.first.trimmed(), ward.second);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区信息出错!"), e.text());
  }
}

// Labels and fields alternate over columns 0 to 7 and the card button takes column 8. The layout
// returned has no parent until the caller adds it to its own.
QLayout* PendingReductionDesk::SearchRow() {
  auto* search = new QGridLayout;
  int column = 0;
  for (const auto& [caption, field] : {std::pair<const char*, QWidget*>{"病区", edBQMC00}, {"住院号", edZYH000},
                                       {"床号", edCH0000}, {"卡号", edICKH00}}) {
    search->addWidget(BuddyLabel(this, QString::fromUtf8(caption), field), 0, column++);
    search->addWidget(field, 0, column++);
  }
  search->addWidget(btnReadCard, 0, column);
  return search;
}

// Zero counts as "no stay selected" in LoadStay and LoadReductions. ZYID00 and BRID00 are read
// from the row set although PatientColumns shows neither.
qint64 PendingReductionDesk::Stay() const { return ListValue(DBGrid1, QStringLiteral("ZYID00")).toLongLong(); }
qint64 PendingReductionDesk::Patient() const { return ListValue(DBGrid1, QStringLiteral("BRID00")).toLongLong(); }

// Collects the search fields, asks FindPatients for the rows and shows them. The rest of the form
// follows through the patient grid's signals, not through a call from here.
void PendingReductionDesk::QueryPatients() {
  // The prefix is kept in the session, beyond this form. It is emptied first so that one left from
  // an earlier ward can't apply to a search over all wards or to a ward without a prefix.
  Session().BedNoPrefix.clear();
  PendingStaySearch s;
  s.ward = edBQMC00->currentText();
  s.stayPrefix = edZYH000->text();
  s.bedNo = edCH0000->text();
  s.cardNo = edICKH00->text();
  try {
    // Index 0 is the entry for all wards and -1 an empty combo, and neither has a ward number to
    // look up. For the others the number was stored as item data when the list was filled.
    if (edBQMC00->currentIndex() > 0)
      if (const auto prefix = deposits::WardBedPrefix(HisDb(), edBQMC00->currentData().toInt()))
        Session().BedNoPrefix = prefix->trimmed();
    s.bedPrefix = Session().BedNoPrefix;
    std::optional<GridRowSet> rows = FindPatients(s);
    // FindPatients has already told the user why it refused, so the present list stays and no
    // "nobody found" box follows.
    if (!rows) return;
    SetListRows(DBGrid1, std::move(*rows));
  } catch (const DbError& e) {
    // Empties the list so that patients from an earlier search don't pass for the result of the
    // one that failed.
    ClearListRows(DBGrid1);
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人信息出错!"), e.text());
    return;
  }
  if (ListRowCount(DBGrid1) == 0) ShowCaptionedBox(QStringLiteral("提示"), NobodyText(), BoxWarning);
}

std::optional<GridRowSet> PendingReductionDesk::FindPatients(const PendingStaySearch& search) {
  return PendingReductionPatients(HisDb(), search);
}

// The search runs only when ReadCardInto reports success; otherwise the patient list stays as it
// was.
void PendingReductionDesk::btnReadCardClick() {
  if (deposits::ReadCardInto(edICKH00)) QueryPatients();
}

// Gives the card reader the first look at a key, then handles Enter. A filled inpatient number or
// card number starts the search, while Enter on the ward or the bed moves to the next control, so
// a bed number is searched for with the refresh button or from one of the other two fields.
bool PendingReductionDesk::eventFilter(QObject* watched, QEvent* event) {
  if (deposits::CardReaderTookKey(watched, event, edICKH00)) return true;
  if (event->type() != QEvent::KeyPress || !IsEnterKey(static_cast<QKeyEvent*>(event)->key()))
    return TfrmOperateModel::eventFilter(watched, event);
  // Enter in a blank number field starts no search. From the inpatient number the focus moves on;
  // in the card field it stays, ready for a card.
  if ((watched == edZYH000 || watched == edICKH00) && static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty()) {
    if (watched == edZYH000) focusNextChild();
    return true;
  }
  if (watched == edZYH000 || watched == edICKH00) {
    QueryPatients();
    return true;
  }
  focusNextChild();
  return true;
}

// ---- the approval layout -------------------------------------------------------

ReductionApprovalDesk::ReductionApprovalDesk(QWidget* parent, const QString& caption, const QString& nobody,
                                             const Texts& texts)
    : PendingReductionDesk(parent, caption, nobody), texts_(texts) {
  // Builds the lower half of the approval forms: the invoice items still to reduce on the left,
  // the items behind the selected one with the totals in the middle, the reductions made on the
  // right. The texts passed in differ per form because the same limits are worded differently.
  DBGrid2 = NewListGrid(this, "DBGrid2", {ListColumn("XMMC00", "项目", 120), AmountColumn("JE0000", "金额")});
  DBGrid3 = NewListGrid(this, "DBGrid3",
                        {ListColumn("XMMC00", "项目名称", 140), ListColumn("XMDW00", "单位", 50),
                         ListColumn("XMSL00", "数量", 50), AmountColumn("HJJE00", "合计金额")});
  DBGrid4 = NewListGrid(this, "DBGrid4", {ListColumn("XMMC00", "项目", 120), AmountColumn("JE0000", "金额")});
  ColourListRows(DBGrid4, Red);
  edHJJE00 = ReadOnlyLineEdit(this, "edHJJE00");
  edZFJE00 = ReadOnlyLineEdit(this, "edZFJE00");
  edJZJE00 = ReadOnlyLineEdit(this, "edJZJE00");
  edGFJE00 = ReadOnlyLineEdit(this, "edGFJE00");
  edLJJMJE = ReadOnlyLineEdit(this, "edLJJMJE");
  btnTotal = NamedButton(this, QStringLiteral("按总额减免(&Z)"), "btnTotal");
  btnItemAmount = NamedButton(this, QStringLiteral("按发票项目金额减免(&J)"), "btnItemAmount");
  btnItemRatio = NamedButton(this, QStringLiteral("按发票项目比例减免(&B)"), "btnItemRatio");
  btnUndo = NamedButton(this, QStringLiteral("撤消发票项目减免(&C)"), "btnUndo");

  auto* totals = new QGridLayout;
  const std::pair<const char*, QLineEdit*> fields[] = {
      {"合计金额", edHJJE00}, {"现金支付", edZFJE00}, {"记账金额", edJZJE00}, {"其它支付", edGFJE00}};
  // Places four label and field pairs in two rows of two. For i = 3 the label goes to row 1,
  // column 2 and its field to column 3.
  for (int i = 0; i < 4; ++i) {
    totals->addWidget(BuddyLabel(this, QString::fromUtf8(fields[i].first), fields[i].second), i / 2, (i % 2) * 2);
    totals->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
  }
  auto* detail = new QVBoxLayout;
  detail->addWidget(DBGrid3, 1);
  detail->addLayout(totals);
  auto* reduced = new QVBoxLayout;
  reduced->addWidget(new QLabel(QStringLiteral("已减免的发票项目"), this));
  reduced->addWidget(DBGrid4, 1);
  auto* sum = new QHBoxLayout;
  sum->addWidget(BuddyLabel(this, QStringLiteral("累计减免金额"), edLJJMJE));
  sum->addWidget(edLJJMJE);
  reduced->addLayout(sum);
  auto* pending = new QVBoxLayout;
  pending->addWidget(new QLabel(QStringLiteral("待减免的发票项目"), this));
  pending->addWidget(DBGrid2, 1);
  auto* lower = new QHBoxLayout;
  lower->addLayout(pending, 1);
  lower->addLayout(detail, 2);
  lower->addLayout(reduced, 1);
  // Kept as a member so that a derived form can insert further controls into the row, as
  // TfrmZYSF_FYJMSP does.
  buttons_ = new QHBoxLayout;
  for (QPushButton* b : {btnRefresh, btnTotal, btnItemAmount, btnItemRatio, btnUndo, btnExit}) buttons_->addWidget(b);
  buttons_->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons_);
  layout->addLayout(SearchRow());
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(lower, 1);

  connect(btnTotal, &QPushButton::clicked, this, [this] { btnTotalClick(); });
  connect(btnItemAmount, &QPushButton::clicked, this, [this] { btnItemAmountClick(); });
  connect(btnItemRatio, &QPushButton::clicked, this, [this] { btnItemRatioClick(); });
  connect(btnUndo, &QPushButton::clicked, this, [this] { btnUndoClick(); });
  connect(DBGrid4, &QAbstractItemView::doubleClicked, this, [this] { btnUndoClick(); });
  // The same pair of signals as on the patient grid: DBGrid3 follows the current row of DBGrid2
  // and also its reloads, so LoadStay never fills DBGrid3 itself.
  connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LoadItemsOfInvoiceItem(); });
  connect(DBGrid2->gridModel(), &QAbstractItemModel::modelReset, this, [this] { LoadItemsOfInvoiceItem(); });
}

// Reads everything shown for the selected stay through the virtual calls. It runs when the patient
// row changes, after a successful reduction and after an undo, whether carried out or refused.
void ReductionApprovalDesk::LoadStay() {
  const bool rows = ListRowCount(DBGrid1) > 0;
  for (QPushButton* b : {btnTotal, btnItemAmount, btnItemRatio}) b->setEnabled(rows);
  // Cleared before the reads. If one fails before the total is known, the limit stays at zero and
  // btnTotalClick turns down every positive amount instead of checking it against the previous
  // stay's total.
  stayTotal_ = Money();
  for (QLineEdit* e : {edHJJE00, edZFJE00, edJZJE00, edGFJE00, edLJJMJE}) e->clear();
  if (Stay() == 0) {
    ClearListRows(DBGrid2);
    ClearListRows(DBGrid4);
    return;
  }
  try {
    SetListRows(DBGrid2, InvoiceItems());
    const PendingTotals t = Totals();
    edHJJE00->setText(t.total.toString(2));
    edZFJE00->setText(t.selfPaid.toString(2));
    edJZJE00->setText(t.billed.toString(2));
    edGFJE00->setText(t.other.toString(2));
    // The upper limit for a reduction by total, held as Money so that the check doesn't depend on
    // the text in edHJJE00.
    stayTotal_ = t.total;
    SetListRows(DBGrid4, Reductions());
    // Added up from the rows just listed, so the sum agrees with the grid: rows of 10.00 and 5.50
    // give 15.50, and an empty list gives 0.00.
    Money reduced;
    for (int r = 0; r < ListRowCount(DBGrid4); ++r)
      reduced += Money::fromVariant(ListValueAt(DBGrid4, r, QStringLiteral("JE0000")));
    edLJJMJE->setText(reduced.toString(2));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人未记账费用出错!"), e.text());
  }
}

// Lists the charges behind the invoice item selected in DBGrid2. An empty DBGrid2 has no FPXMID to
// ask for, so the detail is emptied without a query.
void ReductionApprovalDesk::LoadItemsOfInvoiceItem() {
  if (ListRowCount(DBGrid2) == 0) {
    ClearListRows(DBGrid3);
    return;
  }
  try {
    SetListRows(DBGrid3, ItemsOf(ListValue(DBGrid2, QStringLiteral("FPXMID")).toInt()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人未记账费用出错!"), e.text());
  }
}

// The common end of the three reduction buttons. An invoiceItem of 0 means the amount applies to
// the stay's total and not to one invoice item. A refusal or a database error leaves the screen as
// it was; a success reloads the stay, since the totals and limits have changed.
void ReductionApprovalDesk::ApplyReduction(int invoiceItem, Money amount) {
  try {
    const ReductionRefusal r = Reduce(invoiceItem, amount);
    if (r.refused()) {
      ShowMessageDialog(QStringLiteral("费用减免出错!"), r.message, r.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("费用减免出错!"), QStringLiteral("费用减免出错!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("费用减免成功！"), BoxInfo);
  LoadStay();
}

// A cancelled or blank prompt ends without a message. Otherwise the amount must be above zero and
// at most the stay's total: with a total of 100.00, an entry of 100.00 passes and 100.01 is
// refused.
void ReductionApprovalDesk::btnTotalClick() {
  QString typed;
  if (!ShowInputBox(QStringLiteral("请输入按总额减免的金额!"), &typed) || typed.trimmed().isEmpty()) return;
  const std::optional<Money> amount = TypedAmount(typed);
  if (!amount) return Warn(QStringLiteral("您输入的金额有误,请重新操作!"));
  if (*amount > stayTotal_) return Warn(texts_.totalOver);
  if (*amount <= Money()) return Warn(QStringLiteral("总额减免金额不能小于或等于0,请重新操作!"));
  ApplyReduction(0, *amount);
}

void ReductionApprovalDesk::btnItemAmountClick() {
  if (ListRowCount(DBGrid2) == 0) return;
  QString typed;
  if (!ShowInputBox(QStringLiteral("请输入按该发票项目减免的金额!"), &typed) || typed.trimmed().isEmpty()) return;
  const std::optional<Money> amount = TypedAmount(typed);
  if (!amount) return Warn(QStringLiteral("您输入的金额有误,请重新操作!"));
  // The limit is the JE0000 of the selected row, so the whole remaining amount of an invoice item
  // may be reduced but no more.
  if (*amount > Money::fromVariant(ListValue(DBGrid2, QStringLiteral("JE0000"))))
    return Warn(texts_.itemOver);
  if (*amount <= Money()) return Warn(QStringLiteral("项目减免金额不能小于或等于0,请重新操作!"));
  ApplyReduction(ListValue(DBGrid2, QStringLiteral("FPXMID")).toInt(), *amount);
}

void ReductionApprovalDesk::btnItemRatioClick() {
  if (ListRowCount(DBGrid2) == 0) return;
  QString typed;
  if (!ShowInputBox(QStringLiteral("请输入按该发票项目减免的比例!"), &typed) || typed.trimmed().isEmpty()) return;
  const std::optional<ExactDecimal> ratio = ParseExactDecimal(typed.trimmed());
  if (!ratio) return Warn(QStringLiteral("您输入的减免比例有误,请重新操作!"));
  // The ratio is a whole number with a decimal scale, so 1 is written as ten to the power of that
  // scale and the comparison stays exact. For 0.25, value 25 at scale 2 is checked against 100 and
  // passes; for 1.5, value 15 at scale 1 exceeds 10 and is refused. A ratio of exactly 1 is
  // allowed, 0 is not.
  __int128 one = 1;
  for (int i = 0; i < ratio->scale; ++i) one *= 10;
  if (ratio->value <= 0 || ratio->value > one) return Warn(QStringLiteral("减免比例应该在0~1之间,请重新操作!"));
  // The ratio's amount to the cent: nothing below a cent is recorded.
  const Money amount =
      RoundHalfEven(Multiply(*ratio, FromMoney(Money::fromVariant(ListValue(DBGrid2, QStringLiteral("JE0000"))))), 2);
  ApplyReduction(ListValue(DBGrid2, QStringLiteral("FPXMID")).toInt(), amount);
}

// Takes back part or all of the reduction selected in DBGrid4. The button isn't switched off with
// the other three, so the check for an empty list matters here; a double click on the grid leads
// here too.
void ReductionApprovalDesk::btnUndoClick() {
  if (ListRowCount(DBGrid4) == 0) return;
  const auto value = [this](const char* f) { return ListValue(DBGrid4, QString::fromLatin1(f)); };
  QString typed;
  const bool given =
      ShowInputBox(QStringLiteral("请输入要撤消%1的金额!").arg(value("XMMC00").toString().trimmed()), &typed);
  // Cancelling the prompt, leaving it blank and typing something that is no number all end in the
  // same warning, whereas the reduction buttons treat the first two as a silent exit.
  const std::optional<Money> undo = given ? TypedAmount(typed) : std::nullopt;
  if (!undo) return Warn(QStringLiteral("您输入的取消减免金额有误,请重新操作!"));
  if (*undo <= Money()) return Warn(QStringLiteral("取消减免金额要大于0,请重新操作!"));
  if (*undo > Money::fromVariant(value("JE0000"))) return Warn(texts_.undoOver);
  try {
    // An empty string from Undo means it was carried out. After a refusal the stay is reloaded, so
    // the next attempt starts from rows read anew.
    if (const QString refusal = Undo(*undo); !refusal.isEmpty()) {
      ShowMessageDialog(QStringLiteral("撤消费用减免出错!"), refusal);
      LoadStay();
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("撤消费用减免出错!"), QStringLiteral("撤消费用减免出错!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("撤消费用减免成功！"), BoxInfo);
  LoadStay();
}

// ---- the pending items' approval -------------------------------------------------

TfrmZYSF_FYJMSP_WJZ::TfrmZYSF_FYJMSP_WJZ(QWidget* parent)
    : ReductionApprovalDesk(parent, QStringLiteral("住院病人未记账费用减免审批(事前减免)"),
                            QStringLiteral("没有符合要求的出院病人信息,可能是已出院或病人信息未登记!"),
                            {QStringLiteral("总额减免金额不能大于该病人的总金额,请重新操作!"),
                             QStringLiteral("减免金额不能大于该病人该发票项目的总金额,请重新操作!"),
                             QStringLiteral("取消减免金额不能大于该收费项目已减免的金额,请重新操作!")}) {
  // The load at the end of the constructor sets the starting state: with no patient listed yet,
  // the reduction buttons are off and the amount fields blank.
  setObjectName(QStringLiteral("frmZYSF_FYJMSP_WJZ"));
  LoadStay();
}

GridRowSet TfrmZYSF_FYJMSP_WJZ::InvoiceItems() { return PendingInvoiceItems(HisDb(), Patient(), Stay()); }
GridRowSet TfrmZYSF_FYJMSP_WJZ::ItemsOf(int invoiceItem) {
  return PendingItemsOf(HisDb(), Patient(), Stay(), invoiceItem);
}
PendingTotals TfrmZYSF_FYJMSP_WJZ::Totals() { return PendingItemTotals(HisDb(), Patient(), Stay()); }
GridRowSet TfrmZYSF_FYJMSP_WJZ::Reductions() { return ReducedPendingItems(HisDb(), Stay(), true); }

// The operator and department come from the session at the moment of the call, not from when the
// form was opened.
ReductionRefusal TfrmZYSF_FYJMSP_WJZ::Reduce(int invoiceItem, Money amount) {
  return ReducePendingItems(HisDb(), Patient(), Stay(), invoiceItem, amount, Session().OperatorId,
                            Session().OperatorName, Session().DeptId);
}

QString TfrmZYSF_FYJMSP_WJZ::Undo(Money amount) {
  const auto value = [this](const char* f) { return ListValue(DBGrid4, QString::fromLatin1(f)); };
  // Passes the row's figures as they were read into the grid, along with the amount to take back.
  // The values are matched to the struct by position and three of them are Money, so a swapped
  // pair would still compile.
  const PendingItemRead read{value("ID0000").toLongLong(), value("XMBH00").toLongLong(),
                             Money::fromVariant(value("XMSL00")), Money::fromVariant(value("ZJE000")),
                             Money::fromVariant(value("JE0000"))};
  return UndoPendingReduction(HisDb(), Stay(), read, amount);
}

// ---- the charged fees' approval --------------------------------------------------

TfrmZYSF_FYJMSP::TfrmZYSF_FYJMSP(QWidget* parent)
    : ReductionApprovalDesk(parent, QStringLiteral("住院病人已记账费用减免审批(事后减免)"), QString(),
                            {QStringLiteral("总额减免金额不能大于该病人的总费用,请重新操作!"),
                             QStringLiteral("项目减免金额不能大于该病人该项目的总费用,请重新操作!"),
                             QStringLiteral("取消减免金额不能大于该发票项目已减免的金额,请重新操作!")}) {
  // The base receives an empty "nobody found" text because NobodyText is overridden here and picks
  // its message by the checkbox.
  setObjectName(QStringLiteral("frmZYSF_FYJMSP"));
  cbYJS = new QCheckBox(QStringLiteral("已结算"), this);
  cbYJS->setObjectName(QStringLiteral("cbYJS"));
  // Position 1 is directly after the refresh button. The statement button below is placed by
  // looking up the exit button, so it stays in front of it however many controls come earlier.
  buttons_->insertWidget(1, cbYJS);
  btnStatement = NamedButton(this, QStringLiteral("总费用明细卡(&T)"), "btnStatement");
  buttons_->insertWidget(buttons_->indexOf(btnExit), btnStatement);
  connect(btnStatement, &QPushButton::clicked, this, [this] { btnStatementClick(); });
  // Stays are found by number or card here, not by bed.
  edCH0000->hide();
  // SearchRow keeps no pointer to its labels, so the bed label is found through the field it is
  // the buddy of. This has to come after the base constructor, which builds that row.
  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == edCH0000) label->hide();
  // Replaces the patient columns with the same set plus a total that starts hidden; cbYJSClick
  // shows it for settled stays.
  DBGrid1->gridModel()->setColumns([] {
    std::vector<GridColumnSpec> columns = PatientColumns();
    columns.push_back(AmountColumn("HJJE00", "合计金额"));
    columns.back().visible = false;
    return columns;
  }());
  // Marks patients whose ZYE000 is below zero in red. An invalid QColor leaves the other rows in
  // their normal colour.
  ColourListRows(DBGrid1, [this](int row) {
    return Money::fromVariant(ListValueAt(DBGrid1, row, QStringLiteral("ZYE000"))) < Money() ? QColor(Qt::red)
                                                                                            : QColor();
  });
  connect(cbYJS, &QCheckBox::toggled, this, [this] { cbYJSClick(); });
  LoadStay();
}

// Goes with the patient and stay into the queries for items and totals and into Reduce, and so
// decides which of the stay's charges they cover.
qint64 TfrmZYSF_FYJMSP::Settlement() const { return ListValue(DBGrid1, QStringLiteral("JZDH00")).toLongLong(); }

// Switches the patient list between unsettled and settled stays, then searches again at once. The
// grid fields keep their names; only the captions change, because RYRQ00 and RYSJ00 carry the
// settlement's date and time in a settled row.
void TfrmZYSF_FYJMSP::cbYJSClick() {
  const bool settled = cbYJS->isChecked();
  GridModel* m = DBGrid1->gridModel();
  m->setColumnVisible(m->columnOfField(QStringLiteral("HJJE00")), settled);
  // Copied after the visibility was set, so that writing the columns back doesn't restore the
  // earlier state of HJJE00.
  std::vector<GridColumnSpec> columns = m->columns();
  for (GridColumnSpec& c : columns) {
    if (c.field == QLatin1String("RYRQ00")) c.caption = settled ? QStringLiteral("结算日期") : QStringLiteral("入院日期");
    if (c.field == QLatin1String("RYSJ00")) c.caption = settled ? QStringLiteral("结算时间") : QStringLiteral("入院时间");
  }
  m->setColumns(columns);
  QueryPatients();
}

// Builds the statement mostly from what the screen holds: the patient row, the invoice items in
// DBGrid2 and the total's text. Only the admission day is read from the database, and if that
// fails nothing is printed.
void TfrmZYSF_FYJMSP::btnStatementClick() {
  printing::ChargeStatement s;
  try {
    s.name = ListValue(DBGrid1, QStringLiteral("XM0000")).toString().trimmed();
    s.inpatientNo = ListValue(DBGrid1, QStringLiteral("ZYH000")).toString().trimmed();
    s.ward = ListValue(DBGrid1, QStringLiteral("DQBQMC")).toString().trimmed();
    s.feeCategory = ListValue(DBGrid1, QStringLiteral("FBMC00")).toString().trimmed();
    // A settled row's list date is its settlement's: the stay gives the
    // admission, and the ward's discharge registration only an unsettled row.
    if (Stay() != 0) s.admitted = StayAdmissionDay(HisDb(), Stay());
    if (!cbYJS->isChecked()) s.discharged = ListValue(DBGrid1, QStringLiteral("CYDJRQ")).toString().trimmed();
    for (int r = 0; r < ListRowCount(DBGrid2); ++r)
      s.items.push_back({ListValueAt(DBGrid2, r, QStringLiteral("XMMC00")).toString().trimmed(),
                         Money::fromVariant(ListValueAt(DBGrid2, r, QStringLiteral("JE0000")))});
    s.totalText = edHJJE00->text();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人住院信息出错!"), e.text());
    return;
  }
  // The flag is true only when the invoice print mode, trimmed, is exactly "N".
  printing::PrintChargeStatement(s, Params().InvoicePrintMode.trimmed() == QLatin1String("N"));
}

// Turns the shared search into the one for charged fees. The bed number and bed prefix are left
// out, since the bed field is hidden on this form.
std::optional<GridRowSet> TfrmZYSF_FYJMSP::FindPatients(const PendingStaySearch& search) {
  ChargedSearch s;
  s.settled = cbYJS->isChecked();
  s.ward = search.ward;
  s.stayPrefix = search.stayPrefix;
  s.cardNo = search.cardNo;
  // A settled search needs an inpatient number or a card. With the box ticked, choosing a ward
  // alone brings up the prompt, and the empty result tells QueryPatients to stop without touching
  // the list.
  if (s.settled && s.stayPrefix.trimmed().isEmpty() && s.cardNo.trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入住院号!"), BoxWarning);
    return std::nullopt;
  }
  return ChargedReductionPatients(HisDb(), s);
}

QString TfrmZYSF_FYJMSP::NobodyText() const {
  return cbYJS->isChecked() ? QStringLiteral("没有符合要求的结算病人信息!")
                            : QStringLiteral("没有符合要求的出院病人信息,可能是病区未做出院登记或病人信息未登记!");
}

GridRowSet TfrmZYSF_FYJMSP::InvoiceItems() { return ScopeInvoiceItems(HisDb(), Patient(), Stay(), Settlement()); }
GridRowSet TfrmZYSF_FYJMSP::ItemsOf(int invoiceItem) {
  return ScopeItemsOf(HisDb(), Patient(), Stay(), Settlement(), invoiceItem);
}
PendingTotals TfrmZYSF_FYJMSP::Totals() { return ScopeTotals(HisDb(), Patient(), Stay(), Settlement()); }
// Asks by stay alone, unlike the three calls above, so the list isn't narrowed to the selected
// settlement.
GridRowSet TfrmZYSF_FYJMSP::Reductions() { return StayReductionItems(HisDb(), Stay()); }

ReductionRefusal TfrmZYSF_FYJMSP::Reduce(int invoiceItem, Money amount) {
  return ReduceCharges(HisDb(), Patient(), Stay(), Settlement(), invoiceItem, amount, Session().OperatorId,
                       Session().OperatorName, Session().DeptId);
}

QString TfrmZYSF_FYJMSP::Undo(Money amount) {
  const ReductionRefusal r =
      UndoChargeReduction(HisDb(), Patient(), Stay(), ListValue(DBGrid4, QStringLiteral("XMBH00")).toLongLong(), amount,
                          Session().OperatorId, Session().OperatorName, Session().DeptId);
  // The base reads an empty message as success. The refusal's detail isn't passed on, because Undo
  // returns a single text.
  return r.message;
}

// ---- the adjustment form ------------------------------------------------------

TfrmZYSF_FYJMTZ_WJZ::TfrmZYSF_FYJMTZ_WJZ(QWidget* parent)
    : PendingReductionDesk(parent, QStringLiteral("住院病人未记账费用减免调整"),
                           QStringLiteral("没有符合要求的病人信息,可能是已出院或病人信息未登记!")) {
  // Unlike the approval forms this one has a single lower grid, with one row per reduced item, and
  // one action that sets a new figure for the selected row.
  setObjectName(QStringLiteral("frmZYSF_FYJMTZ_WJZ"));
  DBGrid2 = NewListGrid(this, "DBGrid2",
                        {ListColumn("XMMC00", "收费项目", 140), AmountColumn("ZJE000", "收费金额"),
                         AmountColumn("JE0000", "已减免金额"), ListColumn("BMMC00", "开单科室", 80),
                         ListColumn("KDYSXM", "开单医生", 70), ListColumn("KDRQ00", "开单日期", 80),
                         ListColumn("KDSJ00", "开单时间", 70), ListColumn("YJKSMC", "执行科室", 80)});
  ColourListRows(DBGrid2, Red);
  edLJJMJE = ReadOnlyLineEdit(this, "edLJJMJE");
  btnAdjust = NamedButton(this, QStringLiteral("调整未记帐减免金额(&Z)"), "btnAdjust");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnRefresh, btnAdjust, btnExit}) buttons->addWidget(b);
  buttons->addStretch();
  auto* sum = new QHBoxLayout;
  sum->addStretch();
  sum->addWidget(BuddyLabel(this, QStringLiteral("累计减免金额"), edLJJMJE));
  sum->addWidget(edLJJMJE);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(SearchRow());
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(new QLabel(QStringLiteral("已减免的收费明细项目"), this));
  layout->addWidget(DBGrid2, 1);
  layout->addLayout(sum);
  connect(btnAdjust, &QPushButton::clicked, this, [this] { btnAdjustClick(); });
  connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { btnAdjustClick(); });
  LoadReductions();
}

// Does for this form what LoadStay does for the approvals: empties the sum, lists the stay's
// reduced items and adds up their JE0000.
void TfrmZYSF_FYJMTZ_WJZ::LoadReductions() {
  edLJJMJE->clear();
  if (Stay() == 0) {
    ClearListRows(DBGrid2);
  } else {
    try {
      SetListRows(DBGrid2, ReducedPendingItems(HisDb(), Stay(), false));
      Money reduced;
      for (int r = 0; r < ListRowCount(DBGrid2); ++r)
        reduced += Money::fromVariant(ListValueAt(DBGrid2, r, QStringLiteral("JE0000")));
      edLJJMJE->setText(reduced.toString(2));
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取减免项目出错!"), e.text());
    }
  }
  // Comes after both branches, so the button goes by the rows the grid holds in the end, with or
  // without a selected stay.
  btnAdjust->setEnabled(ListRowCount(DBGrid2) > 0);
}

// The typed amount replaces the old reduction and isn't added to it: with 20.00 reduced, typing
// 5.00 leaves 5.00.
void TfrmZYSF_FYJMTZ_WJZ::btnAdjustClick() {
  if (ListRowCount(DBGrid2) == 0) return;
  const auto value = [this](const char* f) { return ListValue(DBGrid2, QString::fromLatin1(f)); };
  // Holds the row as it was listed, before the prompt opens. The prompt, the checks below and the
  // service call all work from these same figures.
  PendingItemRead read{value("ID0000").toLongLong(), value("XMBH00").toLongLong(),
                       Money::fromVariant(value("XMSL00")), Money::fromVariant(value("ZJE000")),
                       Money::fromVariant(value("JE0000"))};
  QString typed;
  // Shortens the item name to 12 bytes, six Chinese characters at most, and puts the old reduction
  // beside it, so the user sees which figure is being replaced.
  const bool given = ShowInputBox(FirstBytes(value("XMMC00").toString().trimmed(), 12) +
                                      QStringLiteral("_新减免金额(旧%1)!").arg(read.reduced.toString(2)),
                                  &typed);
  const std::optional<Money> reduction = given ? TypedAmount(typed) : std::nullopt;
  if (!reduction) return Warn(QStringLiteral("您输入的新减免金额有误,请重新操作!"));
  if (*reduction == read.reduced) return Warn(QStringLiteral("新减免金额跟旧减免金额一样,请重新操作!"));
  // Zero is allowed here, unlike in the approvals: it sets the item's reduction to nothing.
  if (*reduction < Money()) return Warn(QStringLiteral("新减免金额要大于等于0,请重新操作!"));
  try {
    // The allowance is looked up only when the reduction goes up. With 20.00 reduced and an
    // allowance of 15.00, lowering to 18.00 passes without a query, while 21.00 is refused. A
    // check on every change would block lowering a reduction that is already above the allowance.
    if (*reduction > read.reduced && *reduction > ReductionAllowance(HisDb(), read.item))
      return Warn(QStringLiteral("新减免金额不能大于该项目允许减免的金额,请重新操作!"));
    // A refusal changes nothing on screen by itself, so the list is read again before the user
    // makes another attempt.
    if (const QString refusal = AdjustPendingReduction(HisDb(), Stay(), read, *reduction); !refusal.isEmpty()) {
      ShowMessageDialog(QStringLiteral("调整减免金额出错!"), refusal);
      LoadReductions();
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("调整减免金额出错!"), QStringLiteral("调整减免金额出错!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("调整减免金额成功！"), BoxInfo);
  LoadReductions();
}

}  // namespace his::charges

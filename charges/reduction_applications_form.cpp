/*
 * Lists fee reduction applications and lets the operator approve or undo the current one.
 * QueryApplications turns the filter controls into an ApplicationFilter and fills DBGrid1; a
 * change of row or a model reset runs CurrentChanged, which enables the buttons by the row's state
 * SQZT00. Approving and undoing check that state again, call the service and then query anew.
 * cardPatient_ links a card lookup to the next query and counts only while the card field has
 * text.
 */
#include "charges/reduction_applications_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "charges/reduction_applications_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/mnemonics.h"
#include "core/widgets/picker_keys.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"

namespace his::charges {

namespace {

// RowColour and the legend share these two colours, so the legend cannot drift from the rows.
const QColor kApprovedColour(0, 106, 106);
const QColor kVoidedColour(Qt::darkMagenta);
// The two captions double as the button's state: btnReadCardClick compares the text to decide
// between reading and clearing, so the caption must be set from these constants only.
const QString kReadCard = QStringLiteral("读卡(&R)");
const QString kClearCard = QStringLiteral("清空");

// An invalid colour, as passed for 申请, keeps the label's normal text colour.
QLabel* Legend(QWidget* parent, const QString& text, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  if (colour.isValid()) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
  }
  return l;
}

}  // namespace

// Creates and wires the controls only; the wards, the dates and the first query wait for
// showEvent.
TfrmZYSF_FYJMSQSP::TfrmZYSF_FYJMSQSP(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYJMSQSP"));
  setWindowTitle(QStringLiteral("已记账费用减免(按申请)"));
  resize(1000, 560);
  edBQMC00 = new QComboBox(this);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  edZYH000 = NamedLineEdit(this, "edZYH000");
  edICKH00 = NamedLineEdit(this, "edICKH00");
  btnReadCard = NamedButton(this, kReadCard, "btnReadCard");
  cbSQRQ00 = new QCheckBox(QStringLiteral("申请日期"), this);
  cbSQRQ00->setObjectName(QStringLiteral("cbSQRQ00"));
  edFromDate = RangeDateEdit(this, "edFromDate");
  edToDate = RangeDateEdit(this, "edToDate");
  ExpComZT = new QComboBox(this);
  ExpComZT->setObjectName(QStringLiteral("ExpComZT"));
  // Each entry carries its state code as data, and QueryApplications passes that code on. "0", "1"
  // and "2" are the values RowColour and CurrentChanged test in SQZT00; "-1" stands for all.
  for (const auto& [name, value] : {std::pair{"申请", "0"}, {"已审核", "1"}, {"已作废", "2"}, {"全部", "-1"}})
    ExpComZT->addItem(QString::fromUtf8(name), QString::fromLatin1(value));
  DBGrid1 = NewListGrid(this, "DBGrid1",
                        {ListColumn("ZYH000", "住院号", 90), ListColumn("BRXM00", "姓名", 70),
                         ListColumn("FPXMMC", "减免发票项", 90), AmountColumn("JMJE00", "日减免金额"),
                         ListColumn("JMTS00", "减免天数", 60), ListColumn("JMYY00", "减免原因", 120),
                         ListColumn("SQRQ00", "申请日期", 80), ListColumn("SQRXM0", "申请人", 70),
                         ListColumn("SQZTMC", "状态", 60), ListColumn("SJJMTS", "实际减免天数", 80),
                         AmountColumn("SJJMJE", "实际减免金额", 90), ListColumn("ZFRXM0", "作废人", 70)});
  ColourListRows(DBGrid1, [this](int row) { return RowColour(row); });
  btnFirst = NamedButton(this, QStringLiteral("首记录"), "btnFirst");
  btnPrior = NamedButton(this, QStringLiteral("上一记录"), "btnPrior");
  btnNext = NamedButton(this, QStringLiteral("下一记录"), "btnNext");
  btnLast = NamedButton(this, QStringLiteral("末记录"), "btnLast");
  btnRefresh = NamedButton(this, QStringLiteral("刷新(&R)"), "btnRefresh");
  btnApprove = NamedButton(this, QStringLiteral("减免确认(&S)"), "btnApprove");
  btnUndo = NamedButton(this, QStringLiteral("撤销减免(&C)"), "btnUndo");
  btnExit = NamedButton(this, QStringLiteral("退出(&X)"), "btnExit");

  auto* tools = new QHBoxLayout;
  for (QPushButton* b : {btnRefresh, btnApprove, btnUndo, btnExit}) tools->addWidget(b);
  tools->addStretch();
  auto* filter = new QGridLayout;
  filter->addWidget(BuddyLabel(this, QStringLiteral("病区"), edBQMC00), 0, 0);
  filter->addWidget(edBQMC00, 0, 1);
  filter->addWidget(BuddyLabel(this, QStringLiteral("住院号"), edZYH000), 0, 2);
  filter->addWidget(edZYH000, 0, 3);
  filter->addWidget(BuddyLabel(this, QStringLiteral("卡号"), edICKH00), 0, 4);
  filter->addWidget(edICKH00, 0, 5);
  filter->addWidget(btnReadCard, 0, 6);
  filter->addWidget(cbSQRQ00, 1, 0);
  filter->addWidget(edFromDate, 1, 1);
  filter->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
  filter->addWidget(edToDate, 1, 3);
  filter->addWidget(BuddyLabel(this, QStringLiteral("状态"), ExpComZT), 1, 4);
  filter->addWidget(ExpComZT, 1, 5);
  auto* legend = new QHBoxLayout;
  legend->addWidget(new QLabel(QStringLiteral("颜色："), this));
  legend->addWidget(Legend(this, QStringLiteral("申请"), {}));
  legend->addWidget(Legend(this, QStringLiteral("已审核"), kApprovedColour));
  legend->addWidget(Legend(this, QStringLiteral("已作废"), kVoidedColour));
  legend->addStretch();
  for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) legend->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addLayout(filter);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(legend);
  setTabOrder(edBQMC00, edZYH000);
  setTabOrder(edZYH000, edICKH00);

  // The empty check must come first, since std::clamp needs a low bound not above the high one,
  // and no rows would give 0 and -1. Otherwise a step past an end stays there: with 5 rows, next
  // on row 4 asks for 5 and gets 4. With no current row the index is -1, so both prior and next
  // land on row 0.
  const auto moveTo = [this](int row) {
    if (ListRowCount(DBGrid1) == 0) return;
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(std::clamp(row, 0, ListRowCount(DBGrid1) - 1), 0));
  };
  connect(btnFirst, &QPushButton::clicked, this, [moveTo] { moveTo(0); });
  connect(btnPrior, &QPushButton::clicked, this, [this, moveTo] { moveTo(DBGrid1->currentIndex().row() - 1); });
  connect(btnNext, &QPushButton::clicked, this, [this, moveTo] { moveTo(DBGrid1->currentIndex().row() + 1); });
  connect(btnLast, &QPushButton::clicked, this, [this, moveTo] { moveTo(ListRowCount(DBGrid1) - 1); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] { QueryApplications(); });
  connect(btnApprove, &QPushButton::clicked, this, [this] { ApproveApplication(); });
  connect(btnUndo, &QPushButton::clicked, this, [this] { UndoApplication(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnReadCard, &QPushButton::clicked, this, [this] { btnReadCardClick(); });
  // activated fires only on a choice by the user, so setCurrentIndex in showEvent starts no extra
  // query.
  connect(ExpComZT, &QComboBox::activated, this, [this] { QueryApplications(); });
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { CurrentChanged(); });
  // A reset drops the current row without a currentRowChanged signal; without this connection the
  // buttons could keep the state of a row that is gone.
  connect(DBGrid1->gridModel(), &QAbstractItemModel::modelReset, this, [this] { CurrentChanged(); });
  for (QWidget* w : std::initializer_list<QWidget*>{edBQMC00, edZYH000, edICKH00, ExpComZT}) w->installEventFilter(this);
  // Its own Alt letters work wherever the focus is in it, before the main
  // window's menus.
  KeepOwnMnemonics(this);
  // No rows are loaded yet, so this starts with both action buttons disabled.
  CurrentChanged();
}

// The set-up runs at the first showing only; a later one keeps the filters and rows as they were
// left.
void TfrmZYSF_FYJMSQSP::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  SetupCardNoEdit(btnReadCard, edICKH00);
  try {
    // Added before the wards are read, so it is the first entry and the one selected, and it is
    // still there when that read fails.
    edBQMC00->addItem(kAllWardsByName);
    for (const auto& ward : deposits::ListWards(HisDb())) edBQMC00->addItem(ward.first.trimmed());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区信息出错!"), e.text());
  }
  // Both ends of the range start at the server's day, so a wrong clock on this computer does not
  // shift it. They are set before the first query below.
  edFromDate->setDate(ServerToday());
  edToDate->setDate(ServerToday());
  ExpComZT->setCurrentIndex(0);
  QueryApplications();
}

QVariant TfrmZYSF_FYJMSQSP::Current(const char* field) const {
  return ListValue(DBGrid1, QString::fromLatin1(field));
}

// Rows in a state other than "1" or "2" get an invalid colour, the same value the legend uses for
// 申请.
QColor TfrmZYSF_FYJMSQSP::RowColour(int row) const {
  const QString state = ListValueAt(DBGrid1, row, QStringLiteral("SQZT00")).toString().trimmed();
  if (state == QLatin1String("1")) return kApprovedColour;
  if (state == QLatin1String("2")) return kVoidedColour;
  return {};
}

// Only "0" can be approved and only "1" undone; a voided application, state "2", leaves both
// buttons disabled.
void TfrmZYSF_FYJMSQSP::CurrentChanged() {
  const QString state = Current("SQZT00").toString().trimmed();
  btnApprove->setEnabled(state == QLatin1String("0"));
  btnUndo->setEnabled(state == QLatin1String("1"));
}

void TfrmZYSF_FYJMSQSP::QueryApplications() {
  ApplicationFilter f;
  f.ward = edBQMC00->currentText();
  f.stayPrefix = edZYH000->text();
  // A blank card field means no patient filter, even when cardPatient_ still holds the patient of
  // an earlier card. The number typed in the field is not used here, only the patient that
  // FindCardPatient found for it.
  f.patient = edICKH00->text().trimmed().isEmpty() ? 0 : cardPatient_;
  f.byDay = cbSQRQ00->isChecked();
  f.from = edFromDate->date();
  f.to = edToDate->date();
  f.state = ExpComZT->currentData().toString();
  try {
    SetListRows(DBGrid1, ReductionApplications(HisDb(), f));
  } catch (const DbError& e) {
    // Rows of the previous query would not match the filters now shown, so a failed query empties
    // the grid.
    ClearListRows(DBGrid1);
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询费用减免申请出错!"), e.text());
  }
  CurrentChanged();
}

void TfrmZYSF_FYJMSQSP::BackToList() {
  // The box took the window's activation with it; the cashier goes on here.
  activateWindow();
  DBGrid1->setFocus();
}

// Reset before the lookup, so an unknown card or a DbError leaves no earlier patient behind. The
// DbError is not caught here; both callers handle it.
bool TfrmZYSF_FYJMSQSP::FindCardPatient() {
  cardPatient_ = 0;
  const std::optional<qint64> patient = PatientOfCard(HisDb(), edICKH00->text());
  if (!patient) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("找不到该卡对应的病人!"), 0);
    return false;
  }
  cardPatient_ = *patient;
  return true;
}

// One button serves two turns: it reads a card while it shows 读卡 and clears the field while it
// shows 清空. Clearing runs no query, so the listed rows stay until the next one.
void TfrmZYSF_FYJMSQSP::btnReadCardClick() {
  if (btnReadCard->text() == kClearCard) {
    btnReadCard->setText(kReadCard);
    edICKH00->clear();
    cardPatient_ = 0;
    return;
  }
  deposits::ReadCardInto(edICKH00);
  try {
    if (!FindCardPatient() || edICKH00->text().trimmed().isEmpty()) return;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询卡信息出错!"), e.text());
    return;
  }
  QueryApplications();
  // Reached only when a patient was found; after a failed lookup the caption stays at 读卡 and the
  // next click reads again.
  btnReadCard->setText(kClearCard);
}

// The state is tested here as well as in CurrentChanged, so the method does nothing when it is
// called for a row that is not "0".
void TfrmZYSF_FYJMSQSP::ApproveApplication() {
  if (Current("SQZT00").toString().trimmed() != QLatin1String("0")) return;
  if (!AskYesNo(QStringLiteral("请确认审批?"), QStringLiteral("确认"))) return;
  ApplicationRequest r;
  r.application = Current("SQID00").toLongLong();
  r.stay = Current("ZYID00").toLongLong();
  r.patient = Current("BRID00").toLongLong();
  r.operatorId = Session().OperatorId;
  r.operatorName = Session().OperatorName;
  r.operatorDept = Session().DeptId;
  try {
    // The stay must still have an unsettled amount above zero under the application's invoice
    // item. A total of 0.00 stops here with a warning, before anything is approved.
    if (UnsettledInvoiceItemTotal(HisDb(), r.stay, Current("FPXMID").toInt()) <= Money()) {
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("对不起,没有可减免的费用明细!"), BoxWarning);
      return;
    }
    // Failure comes in two forms: a refusal is returned with its message and detail, a database
    // error is thrown. Both leave without the success box and without a new query.
    const ReductionRefusal refusal = ApproveReductionApplication(HisDb(), r);
    if (refusal.refused()) {
      ShowMessageDialog(QStringLiteral("费用减免出错!"), refusal.message, refusal.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("费用减免出错!"), QStringLiteral("费用减免出错!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("费用减免成功！"), BoxInfo);
  // Queried again so that the row shows its new state, or drops out when the state filter no
  // longer matches it.
  QueryApplications();
  BackToList();
}

void TfrmZYSF_FYJMSQSP::UndoApplication() {
  if (ListRowCount(DBGrid1) == 0 || Current("SQZT00").toString().trimmed() != QLatin1String("1")) return;
  ApplicationRequest r;
  r.application = Current("SQID00").toLongLong();
  r.stay = Current("ZYID00").toLongLong();
  r.patient = Current("BRID00").toLongLong();
  r.document = Current("DJH000").toLongLong();
  // Takes the amount actually reduced, SJJMJE, and not the daily amount applied for in JMJE00.
  r.reduced = Money::fromVariant(Current("SJJMJE"));
  r.operatorId = Session().OperatorId;
  r.operatorName = Session().OperatorName;
  r.operatorDept = Session().DeptId;
  try {
    // A settlement number above 0 means that the reduction is already part of a settlement. This
    // is checked before the question, so the operator is not asked about an undo that cannot go
    // ahead.
    if (DocumentSettlement(HisDb(), r.document) > 0) {
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("减免金额已经结算,不能撤销!"), BoxWarning);
      return;
    }
    if (!AskYesNo(QStringLiteral("是否撤销[%1]的减免?").arg(Current("BRXM00").toString().trimmed()),
                  QStringLiteral("确认")))
      return;
    const ReductionRefusal refusal = UndoReductionApplication(HisDb(), r);
    if (refusal.refused()) {
      ShowMessageDialog(QStringLiteral("撤消费用减免出错!"), refusal.message, refusal.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("撤消费用减免出错!"), QStringLiteral("撤消费用减免出错!"), e.text());
    return;
  }
  ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("撤消费用减免成功！"), BoxInfo);
  QueryApplications();
  BackToList();
}

// The card reader gets the first look at each event, before Enter is given a meaning of its own.
// Enter then searches from a filled stay number or card field, and elsewhere moves on to the next
// control.
bool TfrmZYSF_FYJMSQSP::eventFilter(QObject* watched, QEvent* event) {
  if (deposits::CardReaderTookKey(watched, event, edICKH00)) return true;
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // The state list takes no typed keys; it is chosen from.
  if (watched == ExpComZT && !IsEnterKey(key) && key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Tab)
    return true;
  if (!IsEnterKey(key)) return QDialog::eventFilter(watched, event);
  // A blank stay number does not search; it falls through to the focus move at the end.
  if (watched == edZYH000 && !edZYH000->text().trimmed().isEmpty()) {
    QueryApplications();
    return true;
  }
  if (watched == edICKH00) {
    // Enter in a blank card field is consumed and the cursor stays there, with no lookup.
    if (edICKH00->text().trimmed().isEmpty()) return true;
    try {
      if (FindCardPatient()) QueryApplications();
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询卡信息出错!"), e.text());
    }
    return true;
  }
  // Returning true also keeps Enter from reaching QDialog, which would click its default button.
  focusNextChild();
  return true;
}

}  // namespace his::charges

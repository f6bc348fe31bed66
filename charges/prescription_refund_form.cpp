/*
 * Shows refundable prescriptions in DBGridEh2 and the lines of the current one in DBGridEh1. A
 * search by prescription number, inpatient number or card ends in ShowFound, which hands the rows
 * to ShowList. The grid's current-row signal then runs CurrentChanged, which stores the row's
 * number and state in serial_ and state_ and reads its lines. TBtnAddClick applies for exactly
 * that stored pair and then lists the stay again. Each handler catches DbError itself and shows it
 * in a box.
 */
#include "charges/prescription_refund_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "charges/pick_grid.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "insurance/devices/card_reading_service.h"

namespace his::charges {

namespace {

// The titles, the LineCol values and the cells array in CurrentChanged share one order, so a new
// column has to go into all three at the same place.
const QStringList kLineTitles = {"药品名称", "规格", "单剂量", "频次", "天数", "用药方法",
                                 "单位", "数量", "剩余数量", "冲销数量", "单价", "金额"};
// lCount stays last: it sizes both the table and the cells array.
enum LineCol { lName = 0, lStrength, lDose, lFrequency, lDays, lUsage, lUnit, lQty, lRemaining, lReversed, lPrice, lAmount,
               lCount };

// Used for quantities, which get no fixed number of decimals, unlike the price (4) and the amount
// (2).
QString Plain(const Money& m) { return FloatToStrSafe(m.toDouble(), QStringLiteral("0")); }


}  // namespace

// Builds and wires the widgets without touching the database; the parameter that decides which
// field is typed in is read in showEvent.
TfrmYF_ZYCFTYKD::TfrmYF_ZYCFTYKD(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmYF_ZYCFTYKD"));
  setWindowTitle(QStringLiteral("住院零星处方退费申请"));
  // Closing destroys the form, so a pointer kept to it is dead after the exit button's close().
  setAttribute(Qt::WA_DeleteOnClose);
  UEdtCFH = NamedLineEdit(this, "UEdtCFH");
  UEdtZYH = NamedLineEdit(this, "UEdtZYH");
  EdtXM = ReadOnlyLineEdit(this, "EdtXM");
  EdtXB = ReadOnlyLineEdit(this, "EdtXB");
  EdtNL = ReadOnlyLineEdit(this, "EdtNL");
  ToolButton1 = new QPushButton(QStringLiteral("读卡(&F2)"), this);
  TBtnAdd = new QPushButton(QStringLiteral("退费申请(&K)"), this);
  TBtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  btnFirst = new QPushButton(QStringLiteral("首记录"), this);
  btnPrior = new QPushButton(QStringLiteral("上一记录"), this);
  btnNext = new QPushButton(QStringLiteral("下一记录"), this);
  btnLast = new QPushButton(QStringLiteral("末记录"), this);
  const std::pair<QPushButton*, const char*> buttons[] = {{ToolButton1, "ToolButton1"}, {TBtnAdd, "TBtnAdd"},
                                                          {TBtnExit, "TBtnExit"},       {btnFirst, "btnFirst"},
                                                          {btnPrior, "btnPrior"},       {btnNext, "btnNext"},
                                                          {btnLast, "btnLast"}};
  // Without focus of their own, the buttons leave the cursor in the search field when clicked, and
  // Tab passes them by.
  for (const auto& [b, name] : buttons) {
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  // The second name of each pair is a column alias of the query in the service. The state is shown
  // by its caption ZTMC00, while CurrentChanged takes the code from CFZT00, which has no column
  // here.
  DBGridEh2 = new PickGrid({{"处方号", "CFLSH0"}, {"医生", "YSXM00"}, {"中药贴数", "ZYTS00"}, {"代煎数", "ZYDJS0"},
                            {"发药日期", "FYRQ00"}, {"记账日期", "JZRQ00"}, {"处方金额", "CFZJE0"}, {"处方状态", "ZTMC00"},
                            {"发药人", "FYR000"}, {"被冲处方号", "BCCFH0"}},
                           this);
  DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
  DBGridEh2->setMoneyFields({QStringLiteral("CFZJE0")});
  DBGridEh1 = new QTableWidget(0, lCount, this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setHorizontalHeaderLabels(kLineTitles);
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);

  lblPrescriptions = new QLabel(this);
  lblPrescriptions->setObjectName(QStringLiteral("lblPrescriptions"));
  lblLines = new QLabel(this);
  lblLines->setObjectName(QStringLiteral("lblLines"));
  auto* tools = new QHBoxLayout;
  for (QPushButton* b : {ToolButton1, TBtnAdd, TBtnExit}) tools->addWidget(b);
  tools->addStretch();
  auto* head = new QGridLayout;
  head->addWidget(BuddyLabel(this, QStringLiteral("处方号(&1)"), UEdtCFH), 0, 0);
  head->addWidget(UEdtCFH, 0, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("住院号(&2)"), UEdtZYH), 0, 2);
  head->addWidget(UEdtZYH, 0, 3);
  head->addWidget(BuddyLabel(this, QStringLiteral("姓名"), EdtXM), 1, 0);
  head->addWidget(EdtXM, 1, 1);
  head->addWidget(BuddyLabel(this, QStringLiteral("性别"), EdtXB), 1, 2);
  head->addWidget(EdtXB, 1, 3);
  head->addWidget(BuddyLabel(this, QStringLiteral("年龄"), EdtNL), 1, 4);
  head->addWidget(EdtNL, 1, 5);
  auto* navigator = new QHBoxLayout;
  for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) navigator->addWidget(b);
  navigator->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addLayout(head);
  layout->addLayout(navigator);
  layout->addWidget(DBGridEh2, 1);
  layout->addWidget(lblPrescriptions);
  layout->addWidget(DBGridEh1, 1);
  layout->addWidget(lblLines);

  connect(ToolButton1, &QPushButton::clicked, this, [this] { ToolButton1Click(); });
  connect(TBtnAdd, &QPushButton::clicked, this, [this] { TBtnAddClick(); });
  connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(btnFirst, &QPushButton::clicked, this, [this] { DBGridEh2->setCurrent(0); });
  connect(btnPrior, &QPushButton::clicked, this, [this] { DBGridEh2->moveCurrent(-1); });
  connect(btnNext, &QPushButton::clicked, this, [this] { DBGridEh2->moveCurrent(1); });
  // The cast comes before the subtraction, so an empty list gives -1 and no wrapped unsigned
  // value.
  connect(btnLast, &QPushButton::clicked, this, [this] { DBGridEh2->setCurrent(int(DBGridEh2->rows().size()) - 1); });
  // Searches and the four navigation buttons only move the current row; serial_, state_ and the
  // lines follow through this signal.
  connect(DBGridEh2, &PickGrid::currentChanged2, this, [this] { CurrentChanged(); });
  UEdtCFH->installEventFilter(this);
  UEdtZYH->installEventFilter(this);
}

// Qt calls this at each showing, but the set-up must run once, or a later showing would move the
// focus and reset the field mode; shown_ guards it.
void TfrmYF_ZYCFTYKD::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // This desk keeps its normal size inside the main window.
  QTimer::singleShot(0, this, [this] {
    // The cast gives null when the form does not sit in an MDI subwindow, and then nothing
    // happens.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showNormal();
  });
  // The override wins unless it is blank or "-1"; then the stored parameter decides.
  QString ident = Params().ParamZYXTSFSYZLKOverride.trimmed();
  if (ident.isEmpty() || ident == QLatin1String("-1")) ident = StoreParam(QStringLiteral("XT_ZYXTSFSYZLK"), QStringLiteral("0"));
  // "0", "2" and "3" let the inpatient number be typed, and "2" also hides the card button. Any
  // other value locks the field: with an override of "-1" and a stored "1", the number is
  // read-only and the cursor starts in the prescription number.
  if (ident == QLatin1String("0") || ident == QLatin1String("3") || ident == QLatin1String("2")) {
    UEdtZYH->setReadOnly(false);
    if (ident == QLatin1String("2")) ToolButton1->hide();
    UEdtZYH->setFocus();
  } else {
    UEdtZYH->setReadOnly(true);
    UEdtZYH->setStyleSheet(QStringLiteral("background-color: palette(button)"));
    UEdtCFH->setFocus();
  }
}

// Selecting the text lets the next typed number replace the old one.
void TfrmYF_ZYCFTYKD::Focus(QLineEdit* e) {
  e->setFocus();
  e->selectAll();
}

// serial_ and state_ are cleared before the rows go in, so the values CurrentChanged sets for the
// new rows are not wiped. For an empty list CurrentChanged leaves both alone, and this clearing is
// what keeps TBtnAddClick from applying for a prescription no longer listed.
void TfrmYF_ZYCFTYKD::ShowList(PickRows rows) {
  serial_.clear();
  state_.clear();
  DBGridEh1->setRowCount(0);
  DBGridEh2->setRows(std::move(rows));
}

// ShowFound calls this for row 0 only, so moving through the list leaves the patient fields as
// they are. It also fills the inpatient number, which TBtnAddClick needs to list the stay again
// after a search by prescription number or card.
void TfrmYF_ZYCFTYKD::ShowPatientOf(int row) {
  if (row < 0 || row >= int(DBGridEh2->rows().size())) return;
  const PickRow& r = DBGridEh2->rows()[size_t(row)];
  EdtXM->setText(r.value("BRXM00").toString().trimmed());
  EdtXB->setText(r.value("XB0000").toString().trimmed());
  EdtNL->setText(GetAgeText(r.value("CSRQ00").toString().trimmed()));
  UEdtZYH->setText(r.value("ZYH000").toString().trimmed());
}

// The footer is written before the row check, so an empty list shows its zero count too. Lines of
// the previous prescription are removed first and cannot stand beside a new number.
void TfrmYF_ZYCFTYKD::CurrentChanged() {
  const int row = DBGridEh2->currentIndex();
  DBGridEh1->setRowCount(0);
  lblPrescriptions->setText(QStringLiteral("合  计    %1 张    %2")
                                .arg(DBGridEh2->rows().size())
                                .arg(DBGridEh2->Sum(QStringLiteral("CFZJE0")).toString(2)));
  lblLines->clear();
  if (row < 0) return;
  const PickRow& r = DBGridEh2->rows()[size_t(row)];
  serial_ = r.value("CFLSH0").toString().trimmed();
  state_ = r.value("CFZT00").toString().trimmed();
  UEdtCFH->setText(serial_);
  // A total of zero counts as positive; only a negative one hides the remaining and reversed
  // quantities.
  const bool positive = Money::fromVariant(r.value("CFZJE0")) >= Money();
  DBGridEh1->setColumnHidden(lRemaining, !positive);
  DBGridEh1->setColumnHidden(lReversed, !positive);
  try {
    PrescriptionRounding rounding;
    rounding.lineMode = Params().ParamCFMXJE_CZFS;
    rounding.lineDecimals = Params().ParamCFMXJE_SRWS;
    const std::vector<RefundLine> lines = RefundLines(HisDb(), serial_.toLongLong());
    Money sum;
    // The footer adds the rounded line amounts and so agrees with the column above it. With
    // half-up rounding to two decimals, three lines of 0.333 add up to 0.99, not 1.00.
    for (const RefundLine& l : lines) sum += RefundLineAmount(l, rounding);
    lblLines->setText(QStringLiteral("合  计    %1 条    %2").arg(lines.size()).arg(sum.toString(2)));
    DBGridEh1->setRowCount(int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
      const RefundLine& l = lines[size_t(i)];
      const QString cells[lCount] = {l.name,  l.strength,         l.dose,                l.frequency,
                                     l.days,  l.usage,            l.unit,                Plain(l.quantity),
                                     Plain(l.remaining), Plain(l.reversed), l.price.toString(4),
                                     RefundLineAmount(l, rounding).toString(2)};
      // The table takes ownership of the items and deletes them when setRowCount(0) drops the
      // rows.
      for (int c = 0; c < lCount; ++c) DBGridEh1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方明细出错."), e.text());
  }
}

void TfrmYF_ZYCFTYKD::ShowFound(PickRows rows, const QString& refusal, QLineEdit* field) {
  // Asked before the move, since rows can no longer be relied on once ShowList has taken it.
  const bool found = !rows.empty();
  ShowList(std::move(rows));
  if (found) {
    ShowPatientOf(0);
    return;
  }
  // The list is already emptied here, so the refusal never stands over the results of an earlier
  // search.
  ShowInfoBox(refusal);
  Focus(field);
}

void TfrmYF_ZYCFTYKD::FindByNumber() {
  try {
    // The completed number replaces the typed one in the field, and the search reads it back from
    // there.
    if (Params().ParamAutoMatch) UEdtCFH->setText(CompletePrescriptionNumber(HisDb(), UEdtCFH->text()));
    ShowFound(RefundableByNumber(HisDb(), UEdtCFH->text().trimmed()), QStringLiteral("该处方未记账或不存在,不能退费申请！"),
              UEdtCFH);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找处方出错."), e.text());
  }
}

void TfrmYF_ZYCFTYKD::FindByInpatientNo() {
  try {
    const QString number = UEdtZYH->text().trimmed();
    // The stay is checked first so that an unknown number and a stay without refundable
    // prescriptions get different messages.
    if (!InpatientNoKnown(HisDb(), number)) {
      ShowList({});
      ShowInfoBox(QStringLiteral("该住院号不存在！"));
      Focus(UEdtZYH);
      return;
    }
    ShowFound(RefundableByInpatientNo(HisDb(), number), QStringLiteral("不存在或未记账处方,不能退费申请！"), UEdtZYH);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找处方出错."), e.text());
  }
}

void TfrmYF_ZYCFTYKD::ToolButton1Click() {
  QString card, account, patient;
  int employee = 0;
  if (!insurance::ReadICCardValid(QStringLiteral("1"), &card, &employee, &account, &patient)) return;
  try {
    // On a refusal the cursor goes to the prescription number, as the inpatient number may be
    // read-only at this desk.
    ShowFound(RefundableByPatient(HisDb(), patient.trimmed().toLongLong()), QStringLiteral("不存在或没有记账处方,不能退费申请！"),
              UEdtCFH);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找处方出错."), e.text());
  }
}

// Two try blocks keep two outcomes apart. Once ApplyForRefund returns, the application is
// committed, so a failure to read the list again is reported as a search error and not as a failed
// application.
void TfrmYF_ZYCFTYKD::TBtnAddClick() {
  // With nothing listed there is nothing to apply for.
  if (serial_.isEmpty()) return;
  try {
    ApplyForRefund(HisDb(), serial_, state_, Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QString(), e.text());
    return;
  }
  ShowInfoBox(QStringLiteral("退费申请成功!"));
  try {
    // ShowList is used instead of ShowFound: a stay with nothing left to refund is a normal end
    // here, not a refusal.
    ShowList(RefundableByInpatientNo(HisDb(), UEdtZYH->text().trimmed()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找处方出错."), e.text());
  }
}

// Enter in either search field starts its search and is consumed; other keys go on to the base
// class. The cast to QKeyEvent relies on the type check before it.
bool TfrmYF_ZYCFTYKD::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    if (watched == UEdtCFH) {
      FindByNumber();
      return true;
    }
    if (watched == UEdtZYH) {
      FindByInpatientNo();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// Each key acted on is set to 0 through the reference. Alt+1 and Alt+2 match the label mnemonics
// but also select the field's text, and F3 takes the same path as the button, including its check
// for an empty list.
void TfrmYF_ZYCFTYKD::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & Qt::AltModifier) && key == Qt::Key_1) {
    Focus(UEdtCFH);
    key = 0;
  } else if ((modifiers & Qt::AltModifier) && key == Qt::Key_2) {
    Focus(UEdtZYH);
    key = 0;
  } else if (key == Qt::Key_F3) {
    TBtnAddClick();
    key = 0;
  }
}

}  // namespace his::charges

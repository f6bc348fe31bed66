/*
 * Runs the charge entry desk for one stay, in an ordinary and an approved-charge variant.
 * FillChargeEntry hands over the stay and shows the form; items, combinations and documents then
 * become entries of rows_, which ShowRows draws into the grid, while CellEdited writes typed cells
 * back. RecalcGrid derives the totals and the lists of documents kept in lists_. btnOKClick checks
 * the account and SaveCharges saves, prints and closes. While showing_ is set, changes the form
 * makes itself are not taken for the cashier's input.
 */
#include "charges/charge_entry_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <memory>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "charges/charge_amounts.h"
#include "charges/charge_finder_service.h"
#include "core/widgets/input_controls.h"
#include "core/devices/print_routines.h"
#include "deposits/payment_list_form.h"
#include "charges/cash_change_form.h"
#include "charges/combined_item_form.h"
#include "charges/document_picker_forms.h"
#include "charges/item_picker_form.h"
#include "charges/staff_picker_forms.h"
#include "charges/working_forms.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/params/parameter_catalogue.h"
#include "core/rights/form_registry.h"
#include "printing/settlement_invoice_print.h"
#include "charges/charge_request_service.h"
#include "insurance/bed_days_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"
#include "insurance/yb_sequences.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/picker_keys.h"

namespace his::charges {

namespace {

// The titles stand in the order of Col, which is also the order of the fields in Cell; a new
// column has to go into all three.
const QStringList kTitles = {"单据号", "项目名称", "规格", "单位", "收费标准", "数量", "金额",
                             "现金支付", "记账金额", "其它支付", "执行科室", "执行医生"};
enum Col { cDoc = 0, cName, cStrength, cUnit, cPrice, cQty, cAmount, cSelf, cBilled, cOther, cDept, cDoctor, cCount };

// Compared with the text that FillChargeEntry puts into edBRZT00, so the two wordings must stay
// the same.
const QString kInHospital = QStringLiteral("在院病人");

// Approved-charge entry puts its approved self-paid column before the
// department and the doctor.
constexpr int cApproved = 10;
// The extra title stands at index 10, the value of cApproved, and pushes the department to 11 and
// the doctor to 12.
const QStringList kApprovedTitles = {"单据号", "项目名称", "规格", "单位", "收费标准", "数量", "金额",
                                     "现金",   "记账",     "其它", "自费", "执行科室", "执行医生"};

// The quantity takes digits, the point and a space; any other character
// typed into it is refused and the cashier told why.
bool QuantityRefuses(const QKeyEvent* k) {
  // Keys without text, such as the arrows, and combinations with Ctrl or Alt pass. So do control
  // characters such as BackSpace, because they are not printable.
  const QString t = k->text();
  if (t.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const QChar c = t.at(0);
  if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(' ')) return false;
  return c.isPrint();
}

// A plain function without arguments, so that the delegate can queue it; the text is the one the
// recalculation gives for a bad quantity.
void ShowQuantityRefused() {
  ShowCaptionedBox(QStringLiteral("输入错误"), RecalcErrorText(RecalcError::BadQuantity), BoxWarning);
}

// The editor of a typed cell (price, quantity, approved part). Enter keeps
// what it holds and closes it at once, then moves on as Enter on the cell
// does: the stock delegate would keep and close it only later, after the
// grid's Enter had already moved the current cell, and so keep it twice.
class CellEditDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The delegate must be created with the grid as its parent, because the repeated Enter is sent
  // to parent(). There the form's event filter takes it and calls GridEnter.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (IsEnterKey(k->key())) {
        auto* w = static_cast<QWidget*>(editor);
        // The value is committed first, which runs CellEdited, so that GridEnter finds it in the
        // row.
        emit commitData(w);
        emit closeEditor(w, QAbstractItemDelegate::NoHint);
        QKeyEvent enter(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        QCoreApplication::sendEvent(parent(), &enter);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }
};

// The quantity cell's editor keeps to the quantity's characters.
class QuantityDelegate : public CellEditDelegate {
 public:
  using CellEditDelegate::CellEditDelegate;

 protected:
  // Only the refused characters are handled here; Enter and the rest go on to the base delegate.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && QuantityRefuses(static_cast<QKeyEvent*>(event))) {
      // Told once the key is done with: the box takes the focus, which closes
      // and frees this editor, and that must not happen inside its own key.
      QMetaObject::invokeMethod(parent(), &ShowQuantityRefused, Qt::QueuedConnection);
      return true;
    }
    return CellEditDelegate::eventFilter(editor, event);
  }
};

}  // namespace

// In the approved form the columns after the extra one are moved back by one before the lookup:
// column 11 becomes 10, the department. The pointer leads into the row itself, so writing through
// it changes rows_, and it is good only as long as rows_ is not resized.
QString* TfrmZYSF_FYXX00_REG000::Cell(ChargeRow& r, int c) const {
  if (approved_ && c == cApproved) return &r.approvedSelfPaid;
  if (approved_ && c > cApproved) --c;
  QString* cells[cCount] = {&r.docNo, &r.itemName, &r.strength, &r.unit, &r.price, &r.quantity,
                            &r.amount, &r.selfPaid, &r.billed, &r.other, &r.deptName, &r.doctorName};
  return cells[c];
}

// Code that means the department or the doctor must ask these methods and not use cDept or
// cDoctor, which are one too low in the approved form.
int TfrmZYSF_FYXX00_REG000::DeptCol() const { return approved_ ? cDept + 1 : cDept; }
int TfrmZYSF_FYXX00_REG000::DoctorCol() const { return approved_ ? cDoctor + 1 : cDoctor; }
int TfrmZYSF_FYXX00_REG000::ColCount() const { return approved_ ? cCount + 1 : cCount; }

// Changes a form that the base constructor has fully built. The column count has to grow before
// the titles are set, and approved_ must be true first because ColCount depends on it. The closing
// ShowRows creates the cells of the new column.
void TfrmZYSF_FYXX00_REG000::MakeApproved() {
  approved_ = true;
  setObjectName(QStringLiteral("frmZYSF_FYXX01_REG000"));
  setWindowTitle(QStringLiteral("住院病人审批费用登记"));
  SGridSFXM00->setColumnCount(ColCount());
  SGridSFXM00->setHorizontalHeaderLabels(kApprovedTitles);
  SGridSFXM00->setItemDelegateForColumn(cQty, new CellEditDelegate(SGridSFXM00));  // the quantity takes any key here
  SGridSFXM00->setItemDelegateForColumn(cApproved, new CellEditDelegate(SGridSFXM00));
  BitB_Yxqf->hide();
  ShowRows();
}

TfrmZYSF_FYXX00_REG000::TfrmZYSF_FYXX00_REG000(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_REG000"));
  setWindowTitle(QStringLiteral("住院病人费用登记"));
  // The openers create the form with new, and Qt frees it after closing; nobody else deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  edZYH000 = ReadOnlyLineEdit(this, "edZYH000");
  edBRXM00 = ReadOnlyLineEdit(this, "edBRXM00");
  edXB0000 = ReadOnlyLineEdit(this, "edXB0000");
  edFBBH00 = ReadOnlyLineEdit(this, "edFBBH00");
  edFBMC00 = ReadOnlyLineEdit(this, "edFBMC00");
  edYBZXMC = ReadOnlyLineEdit(this, "edYBZXMC");
  edSFJSDW = ReadOnlyLineEdit(this, "edSFJSDW");
  edMRN000 = ReadOnlyLineEdit(this, "edMRN000");
  edRZBQMC = ReadOnlyLineEdit(this, "edRZBQMC");
  edCWH000 = ReadOnlyLineEdit(this, "edCWH000");
  edBRLB00 = ReadOnlyLineEdit(this, "edBRLB00");
  edDQKS00 = ReadOnlyLineEdit(this, "edDQKS00");
  edDQKSMC = ReadOnlyLineEdit(this, "edDQKSMC");
  edZZYS00 = ReadOnlyLineEdit(this, "edZZYS00");
  edZZYSXM = ReadOnlyLineEdit(this, "edZZYSXM");
  edBRZT00 = ReadOnlyLineEdit(this, "edBRZT00");
  edYJJZH0 = new QComboBox(this);
  edYJJZH0->setObjectName(QStringLiteral("edYJJZH0"));
  // The category stays locked until SetMode has filled the list.
  edYJJZH0->setEnabled(false);
  sptZHLBMC = new QPushButton(QStringLiteral("账户类别"), this);
  sptZHLBMC->setObjectName(QStringLiteral("sptZHLBMC"));
  sptZHLBMC->setEnabled(false);
  // The values the opener hands over without a place on the form.
  for (QLineEdit* e : {edFBBH00, edSFJSDW, edDQKS00, edZZYS00}) e->hide();
  LB_YE0000 = new QLabel(QStringLiteral("性别"), this);
  LB_YE0000->setObjectName(QStringLiteral("LB_YE0000"));
  LB_YE0000->hide();  // shown with the newborn choice
  EdCmbBoxYE = new QComboBox(this);
  EdCmbBoxYE->setObjectName(QStringLiteral("EdCmbBoxYE"));
  EdCmbBoxYE->hide();
  edHJJE00 = ReadOnlyLineEdit(this, "edHJJE00");
  edZFJE00 = ReadOnlyLineEdit(this, "edZFJE00");
  edJZJE00 = ReadOnlyLineEdit(this, "edJZJE00");
  edGFJE00 = ReadOnlyLineEdit(this, "edGFJE00");
  edFPXH00 = new QLineEdit(this);
  edFPXH00->setObjectName(QStringLiteral("edFPXH00"));
  edZHYE00 = ReadOnlyLineEdit(this, "edZHYE00");
  edYXQF00 = ReadOnlyLineEdit(this, "edYXQF00");
  edKYJE00 = ReadOnlyLineEdit(this, "edKYJE00");
  edYKZYE0 = ReadOnlyLineEdit(this, "edYKZYE0");
  BtnStat = new QPushButton(QStringLiteral("预交金(&T)"), this);
  btnKYJE00 = new QPushButton(QStringLiteral("公式"), this);
  btnKYJE00->setEnabled(false);
  SpeedButton1 = new QPushButton(QStringLiteral("添加处方单(End)"), this);
  SpeedButton2 = new QPushButton(QStringLiteral("添加医技单(Home)"), this);
  btnOK = new QPushButton(QStringLiteral("记 账(F12)"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setEnabled(false);
  BitB_Yxqf = new QPushButton(QStringLiteral("允许录入"), this);
  BitB_Yxqf->setObjectName(QStringLiteral("BitB_Yxqf"));
  BitB_Yxqf->hide();
  BitBtn2 = new QPushButton(QStringLiteral("放弃(Esc)"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  // Enter walks through the grid here, so no button may take it as a dialog's default button.
  for (QPushButton* b : {BtnStat, btnKYJE00, SpeedButton1, SpeedButton2, btnOK, BitB_Yxqf, BitBtn2}) b->setAutoDefault(false);

  SGridSFXM00 = new QTableWidget(1, cCount, this);
  SGridSFXM00->setObjectName(QStringLiteral("SGridSFXM00"));
  SGridSFXM00->setHorizontalHeaderLabels(kTitles);
  SGridSFXM00->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells start closed to typing; the currentCellChanged handler below opens them one at a time.
  SGridSFXM00->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGridSFXM00->setItemDelegateForColumn(cPrice, new CellEditDelegate(SGridSFXM00));
  SGridSFXM00->setItemDelegateForColumn(cQty, new QuantityDelegate(SGridSFXM00));
  // One blank entry matches the grid's single row. From here on rows_ and the grid keep the same
  // number of rows, since a grid row is used as an index into rows_.
  rows_.resize(1);

  auto* header = new QGridLayout;
  const std::pair<const char*, QWidget*> fields[] = {
      {"住院号", edZYH000}, {"姓名", edBRXM00}, {"性别", edXB0000}, {"费别", edFBMC00},
      {"医保中心", edYBZXMC}, {"病案号", edMRN000}, {"病区", edRZBQMC}, {"床位号", edCWH000},
      {"病人类别", edBRLB00}, {"科室", edDQKSMC}, {"主治医生", edZZYSXM}, {"状态", edBRZT00}};
  int i = 0;
  for (const auto& [caption, w] : fields) {
    // Six pairs of caption and field stand in a line: number 7, 床位号, goes to row 1, columns 2 and
    // 3. The twelve pairs fill rows 0 and 1, which leaves row 2 for the category and the newborn
    // choice.
    header->addWidget(new QLabel(QString::fromUtf8(caption), this), i / 6, (i % 6) * 2);
    header->addWidget(w, i / 6, (i % 6) * 2 + 1);
    ++i;
  }
  header->addWidget(sptZHLBMC, 2, 0);
  header->addWidget(edYJJZH0, 2, 1);
  header->addWidget(LB_YE0000, 2, 2);
  header->addWidget(EdCmbBoxYE, 2, 3);
  auto* totals = new QGridLayout;
  const std::pair<const char*, QWidget*> sums[] = {
      {"总金额", edHJJE00}, {"现金支付", edZFJE00}, {"记账金额", edJZJE00}, {"其它支付", edGFJE00}, {"发票号", edFPXH00},
      {"账户余额", edZHYE00}, {"允许欠费", edYXQF00}, {"可用金额", edKYJE00}, {"预扣余额", edYKZYE0}};
  i = 0;
  for (const auto& [caption, w] : sums) {
    // Here five pairs stand in a line, so number 5, 账户余额, begins the second row.
    totals->addWidget(new QLabel(QString::fromUtf8(caption), this), i / 5, (i % 5) * 2);
    totals->addWidget(w, i / 5, (i % 5) * 2 + 1);
    ++i;
  }
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnStat, btnKYJE00, SpeedButton1, SpeedButton2}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {BitB_Yxqf, btnOK, BitBtn2}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(SGridSFXM00, 1);
  layout->addLayout(totals);
  layout->addLayout(buttons);
  resize(1100, 640);

  restrict_ = StoreParam(QStringLiteral("ZY_LSCLSFXZ"), QStringLiteral("N")) == QLatin1String("Y");
  // The invoice number: from the operator's invoice roll when numbers come from
  // the stock, else typed from "0".
  if (Params().ReceiptNoMode == QLatin1String("1")) {
    // The number comes from the roll in use by this operator. Without such a roll the field shows
    // "0" and still cannot be typed in.
    const QVariant no = HisDb().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = :lvPJSYR0 "
                                       "and SYBZ00 = 'Y'",
                                       {{":lvPJSYR0", Session().OperatorId}});
    edFPXH00->setText(no.isNull() ? QStringLiteral("0") : no.toString().trimmed());
    edFPXH00->setReadOnly(true);
  } else {
    edFPXH00->setText(QStringLiteral("0"));
  }

  for (QLineEdit* e : {edHJJE00, edFPXH00, edZHYE00, edYXQF00, edKYJE00, edYKZYE0})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
  // Filling or clearing the list also changes the text. showing_ and the test for an empty text
  // keep that from counting as the cashier's choice.
  connect(edYJJZH0, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!showing_ && !t.trimmed().isEmpty()) CategoryChanged(t);
  });
  connect(sptZHLBMC, &QPushButton::clicked, this, [this] {
    if (edYJJZH0->isEnabled()) edYJJZH0->setFocus();
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(BtnStat, &QPushButton::clicked, this, [this] { BtnStatClick(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(BitB_Yxqf, &QPushButton::clicked, this, [this] { BitB_YxqfClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
  // The amount is asked for again at each click and not taken from edKYJE00; a failure changes the
  // text of the message and nothing else on the form.
  connect(btnKYJE00, &QPushButton::clicked, this, [this] {
    QString text;
    try {
      text = QStringLiteral("病人可用金额(若病人是医保病人,该部分金额还含系统所设置的医保许可欠费金额): ") +
             UsableAmount(HisDb(), ZYID00, BRID00).toString(2) + QStringLiteral(" 元");
    } catch (const DbError&) {
      text = QStringLiteral("病人可用金额重新提取失败,请稍候再试!");
    }
    ShowMessageDialog(QStringLiteral("病人可用金额计算"), text);
  });
  // ShowRows sets cell texts too and would come back here for each of them; showing_ breaks that
  // circle.
  connect(SGridSFXM00, &QTableWidget::cellChanged, this, [this](int r, int c) {
    if (!showing_) CellEdited(r, c);
  });
  // The edit triggers belong to the whole grid, so they are set again whenever the current cell
  // moves. Keyboard typing and double clicks then work only where the current cell may be changed.
  connect(SGridSFXM00, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
    if (r < 0 || r >= int(rows_.size())) return;
    const ChargeRow& row = rows_[size_t(r)];
    // Only the quantity of a typed row, and a price the item leaves open, are typed in.
    const bool typed = row.hasItem() && !row.isDocumentRow();
    // A price is open when the item is marked so or when it stands at zero: "0.00" can be typed
    // over, "12.50" with the mark "0" cannot. A blank price is not opened.
    bool editable =
        typed && (c == cQty || (c == cPrice && !row.price.trimmed().isEmpty() &&
                                (row.priceEditable == QLatin1String("1") ||
                                 ParseExactDecimal(row.price).value_or(ExactDecimal{}).value == 0)));
    // Approved-charge entry: the approved part of any row with an item too.
    if (approved_ && row.hasItem() && c == cApproved) editable = true;
    SGridSFXM00->setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                          : QAbstractItemView::NoEditTriggers);
  });
  SGridSFXM00->installEventFilter(this);
  ShowRows();
}

// Must run before LoadStay, which picks the patient's category from the list filled here. The list
// is left without a choice, and showing_ keeps the filling from counting as a change of category.
void TfrmZYSF_FYXX00_REG000::SetMode(const QString& mode) {
  mode_ = mode;
  setWindowTitle(approved_ ? QStringLiteral("住院病人审批费用登记") : QStringLiteral("住院病人费用登记"));
  sptZHLBMC->setEnabled(true);
  edYJJZH0->setEnabled(true);
  showing_ = true;
  edYJJZH0->clear();
  // Approved charges go only to the inpatient deposit account.
  edYJJZH0->addItems(approved_ ? DepositAccountCategoryNames(HisDb()) : AccountCategoryNames(HisDb()));
  edYJJZH0->setCurrentIndex(-1);
  showing_ = false;
}

// Both a blank number and "0" mean that the stay has no insurance number.
bool TfrmZYSF_FYXX00_REG000::Insured() const {
  const QString no = YBZYH0.trimmed();
  return !no.isEmpty() && no != QLatin1String("0");
}

// Expects the ids, the insurance number and the header edits to be filled already, since it reads
// the category name and the state of the stay from them. It ends early, with the OK button locked,
// when the insurance category of an ordinary entry cannot be found.
void TfrmZYSF_FYXX00_REG000::LoadStay(int accountCategory) {
  categoryId_ = accountCategory;
  btnKYJE00->setEnabled(Insured());
  insurance_ = LoadStayInsurance(HisDb(), BRID00);
  if (approved_) insurance_ = LoadApprovedStayInsurance(HisDb(), BRID00);
  if (!insurance_.categoryFound && !approved_) {
    ShowMessageDialog(QStringLiteral("操作失败"),
                      QStringLiteral("系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！"));
    btnOK->setEnabled(false);
    return;
  }
  // The category is already known from the stay, so choosing its name must not start
  // CategoryChanged and a second look-up.
  showing_ = true;
  edYJJZH0->setCurrentText(edBRLB00->text().trimmed());
  showing_ = false;
  sptZHLBMC->setText(QStringLiteral("账户类别"));
  if (categoryId_ != 0) {
    // With an account and the patient still in hospital no invoice number is wanted. GridEnter
    // asks for this state before it moves the focus to the field.
    if (edBRZT00->text().trimmed() == kInHospital) edFPXH00->setEnabled(false);
    ShowBalance(ReadAccountBalance(HisDb(), categoryId_, BRID00));
    // Approved-charge entry does not ask for newborns, so the choice stays hidden there.
    const QStringList newborns = approved_ ? QStringList() : NewbornNames(HisDb(), ZYID00);
    if (newborns.isEmpty()) {
      LB_YE0000->setText(QStringLiteral("性别"));
      LB_YE0000->hide();
      EdCmbBoxYE->hide();
    } else {
      LB_YE0000->setText(QStringLiteral("母婴"));
      LB_YE0000->show();
      EdCmbBoxYE->clear();
      // The first two entries carry an empty name as their data and a newborn's entry its own
      // name. SaveCharges sends the data and not the text, so neither 全部 nor 母亲 is sent as a
      // child's name.
      EdCmbBoxYE->addItem(QStringLiteral("全部"), QString());
      EdCmbBoxYE->addItem(QStringLiteral("母亲"), QString());
      for (const QString& n : newborns) EdCmbBoxYE->addItem(n, n);
      EdCmbBoxYE->setCurrentIndex(0);
      EdCmbBoxYE->show();
    }
  } else {
    // Category 0 is cash and has no account to read, so a default balance is shown.
    ShowBalance(AccountBalance{});
  }
  UpdateOkButton();
}

void TfrmZYSF_FYXX00_REG000::ShowBalance(const AccountBalance& a) {
  edYKZYE0->setText(a.preDeducted.toString(2));
  edZHYE00->setText(a.balance.toString(2));
  edYXQF00->setText(a.arrears.toString(2));
  edKYJE00->setText(a.usable.toString(2));
}

// Reads the account of the chosen category and shows it. A category for which no account is found
// counts as category 0, that is cash.
void TfrmZYSF_FYXX00_REG000::CategoryChanged(const QString& name) {
  edFPXH00->setEnabled(!(categoryId_ != 0 && edBRZT00->text().trimmed() == kInHospital));
  const AccountBalance a = ReadAccountByCategoryName(HisDb(), name, BRID00);
  categoryId_ = a.found ? a.categoryId : 0;
  edZHYE00->setText(a.balance.toString(2));
  edYXQF00->setText(a.arrears.toString(2));
  edKYJE00->setText(a.usable.toString(2));
  // categoryId_ is set by now, which this call needs: it re-flags the prescriptions in the grid
  // for the new category and prices them again. Approved charges leave the flag alone.
  if (!approved_) ShowYFZYCF00();
}

// Only the total and the invoice number decide, and "0" counts as a number. A total of zero is
// refused later, in btnOKClick.
void TfrmZYSF_FYXX00_REG000::UpdateOkButton() {
  btnOK->setEnabled(!edHJJE00->text().trimmed().isEmpty() && !edFPXH00->text().trimmed().isEmpty());
}

// Draws rows_ anew, creating missing cells and reusing the others. At the end showing_ is false
// whatever it was before, so a caller that needs it set must not call this in between.
void TfrmZYSF_FYXX00_REG000::ShowRows() {
  showing_ = true;
  SGridSFXM00->setRowCount(int(rows_.size()));
  for (int r = 0; r < int(rows_.size()); ++r) {
    ChargeRow& row = rows_[size_t(r)];
    for (int c = 0; c < ColCount(); ++c) {
      QTableWidgetItem* item = SGridSFXM00->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        SGridSFXM00->setItem(r, c, item);
      }
      item->setText(*Cell(row, c));
      // Items with the insurer's cover "Y" stand in red. The colour is set on both branches
      // because cells are reused when rows move up after a deletion.
      item->setForeground(row.ybCovered == QLatin1String("Y") ? Qt::red : Qt::black);
    }
  }
  showing_ = false;
}

void TfrmZYSF_FYXX00_REG000::ShowTotals(const GridTotals& t) {
  edHJJE00->setText(t.total.toString(2));
  edZFJE00->setText(t.selfPaid.toString(2));
  edJZJE00->setText(t.billed.toString(2));
  edGFJE00->setText(t.other.toString(2));
}

// Works on the grid's current row, so a caller has to make its row the current one first, as
// PickItem does. A blank row is left alone.
void TfrmZYSF_FYXX00_REG000::RecalcRow() {
  const int r = SGridSFXM00->currentRow();
  if (r < 0 || r >= int(rows_.size()) || !rows_[size_t(r)].hasItem()) return;
  RecalcOneRow(rows_[size_t(r)]);
  ShowRows();
}

void TfrmZYSF_FYXX00_REG000::RecalcGrid() {
  // An insured patient, or one of fee category "90", makes the recalculation treat the lines as
  // wholly self-paid; the approved form has its own calculation without this switch.
  const bool wholeSelfPaid = Insured() || edFBBH00->text().trimmed() == QLatin1String("90");
  const RecalcResult r = approved_ ? RecalcApprovedGrid(rows_) : charges::RecalcGrid(rows_, wholeSelfPaid);
  // The rows go in as they are and are drawn before the result is looked at, so the cashier sees
  // the grid that a message speaks of.
  ShowRows();
  if (r.error != RecalcError::None) {
    ShowCaptionedBox(QStringLiteral("输入错误"), RecalcErrorText(r.error), BoxWarning);
    return;
  }
  // The result is kept because the pickers leave out the documents listed in it and the save sends
  // the same lists.
  lists_ = r;
  ShowTotals(r.totals);
  // This moves the cursor to the blank row at the end. A caller that wants it elsewhere must set
  // the focus after RecalcGrid, as PickItem and AddDocument do.
  if (!rows_.empty() && !rows_.back().hasItem()) FocusGrid(int(rows_.size()) - 1, cName);
}

// Setting the current cell also runs the handler that decides whether the cell may be typed in.
void TfrmZYSF_FYXX00_REG000::FocusGrid(int row, int column) {
  SGridSFXM00->setFocus();
  SGridSFXM00->setCurrentCell(row, column);
}

// The limit on rows is not tested here; GridEnter and AddRowIfComplete do that before they call
// it.
void TfrmZYSF_FYXX00_REG000::AddRow() {
  rows_.push_back(ChargeRow{});
  ShowRows();
}

// Blank rows are included too, so there is one entry for each grid row, in the same order.
std::vector<RestrictionEntry> TfrmZYSF_FYXX00_REG000::RestrictionRows() const {
  std::vector<RestrictionEntry> out;
  for (const ChargeRow& r : rows_) out.push_back({r.gjbm, r.lscl, r.jsxm, r.sfxmid});
  return out;
}

void TfrmZYSF_FYXX00_REG000::PickItem(int row, const QString& typed) {
  TfrmMZSF_ShowAllSFXMMC picker(this);
  picker.FBBH00 = edFBBH00->text().trimmed();
  picker.SetInitialText(typed);
  picker.SetYBBRLB(insurance_.patientCategory);
  picker.SetRestriction(ZYID00, RestrictionRows());
  picker.SetYBZXLB(insurance_.centreCategory);
  // Leaving here keeps the row as it was; it is cleared only once an item has been chosen.
  if (picker.ExecTypedAhead() != QDialog::Accepted) return;
  const QVariantMap v = picker.ChosenRow();
  if (v.isEmpty()) return;
  ChargeRow& r = rows_[size_t(row)];
  // The row is reset first, so no quantity, doctor or amount of an earlier item stays with the new
  // one.
  r = ChargeRow{};
  auto text = [&](const char* f) { return v.value(QString::fromLatin1(f)).toString().trimmed(); };
  r.itemId = text("SFXMID");
  r.ybItemCode = text("YBXMBH");
  r.ybInvoiceName = text("YBFPMC");
  r.ybCovered = text("SFYBXM");
  r.registered = QStringLiteral("1");
  r.invoiceCode = text("YBFPXM");
  // Approved charges never settle with the insurer: the item's relevance and
  // restricted-use entries are not carried.
  if (!approved_) r.medicalRelevant = text("SFYLXM");
  r.selfRatio = Money::fromVariant(v.value("ZFBL00")).toString(4);
  r.reductionRatio = Money::fromVariant(v.value("JMBL00")).toString(4);
  r.itemName = text("XMMC00");
  r.strength = text("GG0000");
  r.unit = text("DW0000");
  const Money price = Money::fromVariant(v.value("SFJE00"));
  // A missing price is left blank, which is not the same as zero: zero is written as "0.00".
  r.price = v.value("SFJE00").isNull() ? QString() : price.toString(2);
  r.doctorNo = edZZYS00->text().trimmed();
  r.doctorName = edZZYSXM->text().trimmed();
  // The mark is "0" for a price such as 12.50 and "1" for a zero or missing one.
  r.priceEditable = (!r.price.isEmpty() && !price.isZero()) ? QStringLiteral("0") : QStringLiteral("1");
  // These four fields feed RestrictionRows, which hands them to the next picker. They are filled
  // only while the restriction parameter is on and not for approved charges.
  if (restrict_ && !approved_) {
    r.gjbm = text("GJBM00");
    r.lscl = text("LSCL00");
    r.jsxm = text("JSXM00");
    r.sfxmid = text("SFXMID");
  }
  // The order matters: RecalcRow works on the current row, and RecalcGrid may move the cursor to a
  // blank last row, so the focus is brought back afterwards.
  SGridSFXM00->setCurrentCell(row, cName);
  RecalcRow();
  RecalcGrid();
  FocusGrid(row, cName);
}

void TfrmZYSF_FYXX00_REG000::PickDoctor(int row, const QString& typed) {
  TfrmMZSF_ShowInput picker(this);
  picker.SetInitialText(typed);
  if (picker.ExecTypedAhead() != QDialog::Accepted) return;
  const QVariantMap v = picker.ChosenRow();
  const QString no = v.value("YGBH00").toString().trimmed(), name = v.value("ZWXM00").toString().trimmed();
  // Rows of one document share its number and get the doctor together. A typed row has no number,
  // and the test for an empty one keeps the other typed rows from changing with it.
  const QString doc = rows_[size_t(row)].docNo.trimmed();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (int(i) == row || (!doc.isEmpty() && rows_[i].docNo.trimmed() == doc)) {
      rows_[i].doctorNo = no;
      rows_[i].doctorName = name;
    }
  ShowRows();
}

void TfrmZYSF_FYXX00_REG000::PickDepartment(int row, const QString& typed) {
  TfrmMZSF_ShowBMMC picker(this);
  picker.SetInitialText(typed);
  if (picker.ExecTypedAhead() != QDialog::Accepted) return;
  const QVariantMap v = picker.ChosenRow();
  const QString no = v.value("BMBH00").toString().trimmed(), name = v.value("BMMC00").toString().trimmed();
  // The same rule as for the doctor: the whole document changes department, a typed row changes
  // alone.
  const QString doc = rows_[size_t(row)].docNo.trimmed();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (int(i) == row || (!doc.isEmpty() && rows_[i].docNo.trimmed() == doc)) {
      rows_[i].deptNo = no;
      rows_[i].deptName = name;
    }
  ShowRows();
}

// Puts the lines of a chosen combination into the grid, the first into the given row if that is
// blank and the others at the end. Department and doctor are settled once, before the loop, and
// are the same for the whole combination.
void TfrmZYSF_FYXX00_REG000::AddCombination(int row) {
  TfrmMZSF_ZHXMMCInput picker(this);
  picker.SetYBZXLB(insurance_.centreCategory);
  if (picker.exec() != QDialog::Accepted) return;
  QString deptName = picker.edZXKSMC->text().trimmed(), deptNo = picker.edZHKSID->text().trimmed();
  QString doctorName, doctorNo = picker.DoctorNo();
  // A name without a number is ignored; the stay's attending doctor then stands in with both name
  // and number.
  if (!doctorNo.isEmpty()) doctorName = picker.edZXYS00->text().trimmed();
  if (doctorName.isEmpty()) {
    doctorName = edZZYSXM->text().trimmed();
    doctorNo = edZZYS00->text().trimmed();
  }
  // Name and number of the department are needed together; if either is missing, both come from
  // the patient's current department.
  if (deptName.isEmpty() || deptNo.isEmpty()) {
    deptName = edDQKSMC->text().trimmed();
    deptNo = edDQKS00->text().trimmed();
  }
  int r = row;
  for (const PickRow& line : picker.Lines()) {
    if (int(rows_.size()) > kMaxChargeRows) break;
    // After the first line the row has an item, so each further line adds a row. At the limit the
    // cashier is told, the loop ends and the lines already placed stay.
    if (rows_[size_t(r)].hasItem()) {
      if (int(rows_.size()) >= kMaxChargeRows) {
        ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("您所输入的网格的行数已超出!"), BoxInfo);
        break;
      }
      rows_.push_back(ChargeRow{});
      r = int(rows_.size()) - 1;
    }
    auto text = [&](const char* f) { return line.value(QString::fromLatin1(f)).toString().trimmed(); };
    // The reference is taken after the push_back above, which may move the rows in memory.
    ChargeRow& c = rows_[size_t(r)];
    c = ChargeRow{};
    c.itemId = text("SFXMID");
    c.ybItemCode = text("YBXMBH");
    c.ybInvoiceName = text("YBFPMC");
    c.ybCovered = text("SFYBXM");
    c.registered = QStringLiteral("1");
    c.invoiceCode = text("YBFPXM");
    if (!approved_) {
      c.medicalRelevant = text("SFYLXM");
      c.selfRatio = Money::fromVariant(line.value("ZFBL00")).toString(2);
    }
    c.itemName = text("XMMC00");
    c.strength = text("GG0000");
    c.unit = text("DW0000");
    c.price = Money::fromVariant(line.value("SFJE00")).toString(2);
    c.quantity = Money::fromVariant(line.value("SFCS00")).toString(2);
    c.deptName = deptName;
    c.deptNo = deptNo;
    c.doctorName = doctorName;
    c.doctorNo = doctorNo;
    if (approved_) {
      // The approved part starts as the line's cash part, the item's price.
      c.approvedSelfPaid = c.price;
      // Price, quantity and the approved part must be set before this, since the amounts are
      // worked out from the row.
      RecalcApprovedRow(c);
    } else {
      charges::RecalcRow(c);
    }
  }
  ShowRows();
  RecalcGrid();
}

// A line of a document does not go alone. With a group number the rows of that group go, otherwise
// those with the same document number; a typed row takes only itself away.
void TfrmZYSF_FYXX00_REG000::DeleteRows(int row) {
  // A copy and not a reference, because the comparison needs the row for the whole run over rows_.
  const ChargeRow target = rows_[size_t(row)];
  auto same = [&](const ChargeRow& r) {
    if (!target.isDocumentRow()) return false;
    if (!target.groupNo.trimmed().isEmpty()) return r.groupNo.trimmed() == target.groupNo.trimmed();
    return r.docNo.trimmed() == target.docNo.trimmed();
  };
  std::vector<ChargeRow> kept;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (int(i) != row && !same(rows_[i])) kept.push_back(rows_[i]);
  // The last remaining row is blanked instead of removed.
  if (kept.empty()) kept.push_back(ChargeRow{});
  rows_ = std::move(kept);
  ShowRows();
  RecalcGrid();
}

// Enter leads from the name to the price or the quantity, then by way of the department to the
// doctor, and from there to the next row. The recalculation at the end brings the totals up to
// date after a typed cell.
void TfrmZYSF_FYXX00_REG000::GridEnter(int row, int column) {
  // A reference into rows_: AddRow may move the rows, so it must not be read after that call.
  const ChargeRow& r = rows_[size_t(row)];
  if (column == DoctorCol() && !r.doctorName.trimmed().isEmpty()) {
    if (int(rows_.size()) >= kMaxChargeRows) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("您所输入的网格的行数已超出!"), BoxInfo);
      return;
    }
    // A new row is added only from the last one; further up Enter goes to the row that is already
    // there.
    if (row == int(rows_.size()) - 1) AddRow();
    FocusGrid(row + 1, cName);
  } else if (column == cName) {
    if (r.hasItem()) {
      // An item with a set price goes straight to the quantity, one with a blank or zero price
      // stops at the price.
      const bool fixedPrice = !r.price.trimmed().isEmpty() && ParseExactDecimal(r.price).value_or(ExactDecimal{}).value != 0;
      FocusGrid(row, fixedPrice ? cQty : cPrice);
    } else if (edFPXH00->isEnabled()) {
      edFPXH00->setFocus();
    }
  } else if (column == cQty) {
    // The approved form has its own column between the quantity and the department, and Enter
    // stops there too.
    FocusGrid(row, approved_ ? cApproved : DeptCol());
  } else if (column == DeptCol()) {
    // A blank department holds the cursor, and so does a blank doctor, so a row is not left half
    // filled by Enter.
    if (!r.deptName.trimmed().isEmpty()) FocusGrid(row, DoctorCol());
  } else if (column < DoctorCol()) {
    FocusGrid(row, column + 1);
  }
  RecalcGrid();
}

// Called for keys the event filter does not use itself, such as the arrows. The last row must have
// an item and a text in each column from the price on, eight columns in the ordinary form and nine
// in the approved one. Unlike Enter it says nothing when the grid is full.
void TfrmZYSF_FYXX00_REG000::AddRowIfComplete(int row) {
  if (row != int(rows_.size()) - 1 || !rows_[size_t(row)].hasItem()) return;
  for (int c = cPrice; c < ColCount(); ++c)
    if (Cell(rows_[size_t(row)], c)->trimmed().isEmpty()) return;
  if (int(rows_.size()) >= kMaxChargeRows) return;
  AddRow();
  FocusGrid(row + 1, cName);
}

void TfrmZYSF_FYXX00_REG000::CellEdited(int row, int column) {
  if (row < 0 || row >= int(rows_.size())) return;
  *Cell(rows_[size_t(row)], column) = SGridSFXM00->item(row, column)->text();
  // Only this row is worked out again. The totals follow with the next RecalcGrid, on Enter at the
  // latest before the save, which recalculates by itself.
  RecalcOneRow(rows_[size_t(row)]);
  ShowRows();
}

// The tests run from the general to the particular: first the keys with one meaning in the whole
// grid, then those that depend on the column. A key that is used returns true and does not reach
// the table.
bool TfrmZYSF_FYXX00_REG000::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SGridSFXM00 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const int row = SGridSFXM00->currentRow(), column = SGridSFXM00->currentColumn();
    // Without a current cell there is no row to work on, so the key goes on to the table.
    if (row < 0 || row >= int(rows_.size())) return false;
    const ChargeRow& r = rows_[size_t(row)];
    const QString typed = k->text();
    // A letter, a digit or a space opens a picker. The space is trimmed before it is passed on, so
    // it opens the picker with no text.
    const bool printable = !typed.isEmpty() && (typed.at(0).isLetterOrNumber() || typed.at(0) == QLatin1Char(' ')) &&
                           !(k->modifiers() & Qt::ControlModifier);
    if (k->key() == Qt::Key_F12) {
      // The form's key preview takes F12 first while the grid has the focus.
      if (btnOK->isEnabled()) btnOKClick();
      return true;
    }
    // The Ctrl key by itself opens the combination, as soon as it is pressed.
    if (k->key() == Qt::Key_Control) {
      AddCombination(row);
      return true;
    }
    if (k->key() == Qt::Key_End || k->key() == Qt::Key_Home) {
      // The form's key preview takes them before the grid's own movement.
      if (k->key() == Qt::Key_End) SpeedButton1Click();
      else SpeedButton2Click();
      return true;
    }
    if (IsEnterKey(k->key())) {
      GridEnter(row, column);
      return true;
    }
    if (k->key() == Qt::Key_Delete) {
      DeleteRows(row);
      return true;
    }
    // The item of a document row is fixed by the document and cannot be picked anew.
    if (printable && column == cName && !r.isDocumentRow()) {
      PickItem(row, typed.trimmed());
      return true;
    }
    // Rows of a prescription keep the doctor and department they came with; typed and medical-tech
    // rows may change both.
    if (printable && column == DoctorCol() && r.kind != QLatin1String("0")) {
      PickDoctor(row, typed.trimmed());
      return true;
    }
    if (printable && column == DeptCol() && r.kind != QLatin1String("0")) {
      PickDepartment(row, typed.trimmed());
      return true;
    }
    // This is for a quantity cell without an open editor. The character is swallowed on every row,
    // but the message comes only where a quantity could be typed.
    if (column == cQty && !approved_ && QuantityRefuses(k)) {
      if (r.hasItem() && !r.isDocumentRow()) ShowQuantityRefused();
      return true;
    }
    if (k->key() == Qt::Key_Backspace && SGridSFXM00->editTriggers() != QAbstractItemView::NoEditTriggers) {
      // BackSpace on a typed cell edits it: its last character goes.
      SGridSFXM00->edit(SGridSFXM00->currentIndex());
      if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        editor->end(false);
        editor->backspace();
      }
      return true;
    }
    // What is left, such as the arrows or a digit in an open cell, first may complete the row and
    // then goes on to the table.
    AddRowIfComplete(row);
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// The same keys as in the grid, for when another field has the focus; Insert brings the cashier
// back to the grid. F12 asks for the enabled button, so a locked save cannot be started from the
// keyboard.
void TfrmZYSF_FYXX00_REG000::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Insert) {
    SGridSFXM00->setFocus();
    key = 0;
  } else if (key == Qt::Key_F12) {
    if (btnOK->isEnabled()) btnOKClick();
    key = 0;
  } else if (key == Qt::Key_End) {
    SpeedButton1Click();
    key = 0;
  } else if (key == Qt::Key_Home) {
    SpeedButton2Click();
    key = 0;
  } else if (key == Qt::Key_Escape) {
    close();
    key = 0;
  }
}

void TfrmZYSF_FYXX00_REG000::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Only the first showing moves the cursor; a form that is minimised and restored keeps its
  // place.
  if (shown_) return;
  shown_ = true;
  // The cashier comes to type items: the first letter must reach the item
  // column, not the read-only header that heads the tab order.
  FocusGrid(0, cName);
}

// The question comes only for unsaved rows with an item. Answering no ends here, before the
// prescriptions' flags are touched, so the open form keeps prices that match them.
void TfrmZYSF_FYXX00_REG000::closeEvent(QCloseEvent* event) {
  if (!saved_) {
    const bool anyRows = std::any_of(rows_.begin(), rows_.end(), [](const ChargeRow& r) { return r.hasItem(); });
    if (anyRows && !AskYesNo(QStringLiteral("该病人费用还没有登记,是否退出?"), QStringLiteral("退出确认"))) {
      event->ignore();
      return;
    }
  }
  // The flags go back only when closing is certain. The approved form has set none.
  if (!approved_) ReleaseCashPrescriptions();
  TfrmOperateModel::closeEvent(event);
}

// The checks run from the cheap to the costly: a category, the totals, the account, and then the
// save. Each of them may stop the charge with the grid unchanged.
void TfrmZYSF_FYXX00_REG000::btnOKClick() {
  if (edYJJZH0->currentText().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先选择病人账户类别！"), BoxInfo);
    if (edYJJZH0->isEnabled()) edYJJZH0->setFocus();
    return;
  }
  // A cell typed without Enter has changed its row but not the totals, so they are worked out once
  // more.
  RecalcGrid();
  if (lists_.error != RecalcError::None) return;
  if (lists_.totals.total.isZero()) {
    ShowCaptionedBox(QStringLiteral("非法操作"), QStringLiteral("病人登记的总费用为零,请重新输入收费项目!"), BoxWarning);
    return;
  }
  // The balance is read again because other charges may have reached the account since the form
  // was opened, and it is shown before the questions refer to it.
  const AccountBalance account = ReadAccountBalance(HisDb(), categoryId_, BRID00);
  ShowBalance(account);
  BalanceCheckInput in;
  in.approved = approved_;
  in.categoryId = categoryId_;
  in.insured = Insured();
  in.sfjsdw = edSFJSDW->text();
  in.noCheckParam = StoreParam(QStringLiteral("ZYSF_TDXMTDKS_YXQF"), QStringLiteral("N"));
  in.selfPaid = lists_.totals.selfPaid;
  in.account = account;
  const BalanceCheck check = CheckBalance(in);
  if (!check.displayText.isEmpty()) CallSendVoiceShowRequest(QStringLiteral("5"), check.displayText);
  if (check.askInsuredShortfall &&
      !AskYesNo(QStringLiteral("病人账户金额不够,是否继续吗?"), QStringLiteral("账户余额报警"))) {
    SGridSFXM00->setFocus();
    return;
  }
  if (check.refuseShortfall) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("病人账户金额不够,请稍候再试!"), BoxWarning);
    SGridSFXM00->setFocus();
    return;
  }
  if (check.askPreDeducted &&
      !AskYesNo(QStringLiteral("病人账户的预扣余额不够,可能导致其它的操作无法进行,是否继续吗?"),
                QStringLiteral("账户余额报警")))
    return;
  try {
    SaveCharges();
  } catch (const DbError& e) {
    // The error may come before the save has begun a transaction or after it has ended, so the
    // state is asked first.
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败！"), e.text());
    // SaveCharges locks the button before it saves; after an error the cashier must be able to try
    // again.
    btnOK->setEnabled(true);
  }
}

// Collects the request, checks the rows, saves, and does the follow-up work for a saved charge. A
// refusal leaves the form open with its rows; success ends by closing it.
void TfrmZYSF_FYXX00_REG000::SaveCharges() {
  SaveRequest req;
  req.stay = ZYID00;
  req.patient = BRID00;
  req.inpatientNo = edZYH000->text().trimmed();
  req.patientName = edBRXM00->text().trimmed();
  req.categoryName = edYJJZH0->currentText().trimmed();
  req.feeCategory = edFBBH00->text().trimmed().toInt();
  req.operatorId = Session().OperatorId;
  req.operatorName = Session().OperatorName;
  req.operatorDept = Session().DeptId;
  // The hidden box and the entry 全部 send no newborn.
  if (!EdCmbBoxYE->isHidden() && !EdCmbBoxYE->currentText().trimmed().isEmpty() &&
      EdCmbBoxYE->currentText().trimmed() != QStringLiteral("全部"))
    req.newborn = EdCmbBoxYE->currentData().toString();
  // Checked before anything is asked of the insurer. A negative row puts the cursor on its
  // quantity, any other refusal keeps the column the cashier was in.
  const RowCheck rowCheck = CheckRows(rows_);
  if (rowCheck.refusal != RowRefusal::None) {
    const bool negative = rowCheck.refusal == RowRefusal::Negative;
    ShowCaptionedBox(negative ? QStringLiteral("非法操作") : QStringLiteral("输入不完整"), RowRefusalText(rowCheck),
                     BoxWarning);
    FocusGrid(rowCheck.row, negative ? cQty : SGridSFXM00->currentColumn());
    return;
  }
  // The request gets its own copy, so rows_ is still what the cashier typed if the save fails.
  req.rows = rows_;
  req.prescriptions = lists_.prescriptions;
  req.documents = lists_.documents;
  req.invoiceText = edFPXH00->text().trimmed();
  req.insuranceCategory = insurance_.insuranceCategory;
  req.insured = Insured();
  req.approved = approved_;
  if (approved_) req.newborn.clear();
  // An insured charge settled at once asks its questions now, before the
  // save's transaction opens.
  if (!approved_ && req.insured && !ChargeStaysOnAccount(HisDb(), ZYID00, BRID00, req.categoryName)) PrepareChargeExchange(req);
  // Locked for the length of the save: F12 asks for the enabled button, so a second press during a
  // wait does not start a second save.
  btnOK->setEnabled(false);
  const SaveResult r = charges::SaveCharges(HisDb(), req);
  // Each refusal unlocks the button and leaves saved_ false, so the cashier can correct and
  // repeat, and closing still asks.
  switch (r.status) {
    case SaveStatus::ExchangeCancelled:
      // The wait's own failure is shown once the save is rolled back.
      if (!exchangeFailure_.message.isEmpty())
        ShowMessageDialog(exchangeFailure_.caption, exchangeFailure_.message, exchangeFailure_.detail);
      btnOK->setEnabled(true);
      return;
    case SaveStatus::BadDocumentNumber:
      ShowCaptionedBox(QStringLiteral("错误提示"), r.message, BoxError);
      btnOK->setEnabled(true);
      return;
    case SaveStatus::SettlementFailed:
    case SaveStatus::StayDischarged:
    case SaveStatus::ProcedureFailed:
    case SaveStatus::DocumentFailed:
      ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
      SGridSFXM00->setFocus();
      btnOK->setEnabled(true);
      return;
    case SaveStatus::Saved: break;
  }
  ShowTotals(r.totals);
  lastDocument_ = r.document;
  lastSettlement_ = r.settlement;
  // Set before the close() calls below, so that closeEvent does not ask about charges that are
  // already saved.
  saved_ = true;
  // Everything below comes after the commit: counting the cash, the slips
  // and the invoice never hold the settlement's rows.
  if (r.settled && r.cashPayment) ShowCashChange(this, r.cashDue);
  if (approved_) {
    // Approved charges stay on the account: nothing to print.
    if (AskYesNo(QStringLiteral("病人费用审批成功! 是否继续对其它病人进行收费登记吗?"), QStringLiteral("提示"))) {
      // The form steps out of the way first, so the finder opens in front; it is closed straight
      // afterwards.
      showMinimized();
      OpenChargeFinder(kModeApprovedCharge);
    }
    close();
    return;
  }
  // The slips show their own failures.
  PrintJZDSlips(PatientId{BRID00}, ChargeDocumentNo{r.document});
  // The slips are printed for each ordinary charge, the invoice and the health record only when it
  // was settled at once.
  if (r.settled) {
    PrintSettlementInvoice(r);
    OfferHealthRecord(r.settlement);
  }
  if (AskYesNo(QStringLiteral("病人费用登记成功! 是否继续对其它病人进行收费登记吗?"), QStringLiteral("提示"))) {
    showMinimized();
    OpenChargeFinder(kModeCharge);
  }
  close();
}

// The list is not modal, so the cashier can go on typing beside it; it frees itself when closed.
void TfrmZYSF_FYXX00_REG000::BtnStatClick() {
  // The patient's deposit payments beside the grid, while charges are entered.
  auto* list = new deposits::TfrmMZSF_SFYYJS_SHOW00(this);
  list->setAttribute(Qt::WA_DeleteOnClose);
  list->setModal(false);
  list->LoadBR(BRID00);
  list->show();
}

void TfrmZYSF_FYXX00_REG000::BitB_YxqfClick() {
  if (!AskYesNo(QStringLiteral("是否允许病人欠费录入?"), QStringLiteral("设置确认"))) return;
  try {
    // A refusal and a database error end in the same message, and neither changes the form.
    if (!AllowArrears(HisDb(), BRID00, categoryId_, Session().OperatorId)) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("病人允许欠费失败！请重试！"), BoxError);
      return;
    }
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("病人允许欠费成功,可以进行费用录入！"), BoxInfo);
  } catch (const DbError&) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("病人允许欠费失败！请重试！"), BoxError);
  }
}

// Made anew for each document, so it holds the category and attending doctor of that moment, not
// those of the opening.
DocumentRowsContext TfrmZYSF_FYXX00_REG000::DocumentContext() const {
  DocumentRowsContext c;
  c.centreCategory = insurance_.centreCategory;
  c.insuranceInvoiceCode = StoreParam(QStringLiteral("ZY_YBFPBH"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
  c.orderingDoctorDefault =
      StoreParam(QStringLiteral("ZY_ZXYSSFMRKDYS"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
  c.attendingNo = edZZYS00->text().trimmed();
  c.attendingName = edZZYSXM->text().trimmed();
  c.categoryId = categoryId_;
  if (approved_) {
    // Approved charges set no cash flag and take the attending doctor.
    c.setsCashFlag = false;
    c.orderingDoctorDefault = false;
    c.approvedFromCash = true;
  }
  return c;
}

// Adds one document and gives false when it was refused or failed; the cashier has seen the reason
// by then. Both callers ignore the result and go on with the next number.
bool TfrmZYSF_FYXX00_REG000::AddDocument(const QString& number, const QString& kind) {
  AddDocumentStatus status;
  try {
    status = AddDocumentRows(HisDb(), rows_, number, kind, DocumentContext());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败！"), e.text());
    return false;
  }
  if (status != AddDocumentStatus::Added) {
    ShowCaptionedBox(AddDocumentCaption(), AddDocumentText(status), BoxWarning);
    SGridSFXM00->setFocus();
    return false;
  }
  ShowRows();
  RecalcGrid();
  // Comes after RecalcGrid, which may move the cursor, and puts it on the doctor of the last row,
  // from where Enter adds a row.
  FocusGrid(int(rows_.size()) - 1, DoctorCol());
  return true;
}

namespace {

// The picker's choice: the single number first, then each chosen one.
template <class Picker>
QStringList PickedNumbers(const Picker& picker) {
  // Numbers are trimmed, and empty ones are dropped, as is a "0" among the chosen. A number that
  // is given twice stays twice; the second is then refused as a duplicate when it is added.
  QStringList out;
  if (!picker.Single().trimmed().isEmpty()) out << picker.Single().trimmed();
  for (const QString& n : picker.Chosen())
    if (!n.trimmed().isEmpty() && n.trimmed() != QLatin1String("0")) out << n.trimmed();
  return out;
}

}  // namespace

void TfrmZYSF_FYXX00_REG000::SpeedButton1Click() {
  TfrmZYSF_YFCFXX_ADD000 picker(this);
  picker.SetZYH000(edZYH000->text().trimmed());
  // The "0" in front keeps the list from being empty while the grid holds no prescription.
  picker.SetExcluded(QStringList{QStringLiteral("0")} + lists_.prescriptions);
  picker.LoadBR(BRID00);
  if (picker.exec() != QDialog::Accepted) return;
  // The numbers are added one by one, so a refused one does not hold back those after it.
  for (const QString& n : PickedNumbers(picker)) AddDocument(n, QStringLiteral("0"));
}

void TfrmZYSF_FYXX00_REG000::SpeedButton2Click() {
  TfrmZYSF_YJDJXX_ADD000 picker(this);
  // An empty insurance category is handed over as "0".
  picker.edYJJJ00_YBLB00->setText(insurance_.insuranceCategory.isEmpty() ? QStringLiteral("0")
                                                                       : insurance_.insuranceCategory);
  picker.edYJJJ00_YBZXLB->setText(insurance_.centreCategory);
  // Approved-charge entry treats the stay as not insured in the item dialog.
  picker.YBJK_ID0000_EDIT->setText(approved_ ? QString() : insurance_.insuredId);
  picker.YBBRLB = insurance_.patientCategory;
  picker.FBBH00 = edFBBH00->text().trimmed();
  picker.SetZYH000(edZYH000->text().trimmed());
  picker.SetExcluded(QStringList{QStringLiteral("0")} + lists_.documents);
  picker.LoadBR(BRID00);
  if (picker.exec() != QDialog::Accepted) return;
  for (const QString& n : PickedNumbers(picker)) AddDocument(n, QStringLiteral("1"));
}

// Runs after a change of category. With no prescription in the list there is nothing to flag and
// the grid is not recalculated.
void TfrmZYSF_FYXX00_REG000::ShowYFZYCF00() {
  if (lists_.prescriptions.isEmpty()) return;
  try {
    ReflagPrescriptions(HisDb(), rows_, lists_.prescriptions, categoryId_);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败！"), e.text());
  }
  // Drawn even after an error, because some prescriptions may already have been priced again.
  ShowRows();
  RecalcGrid();
}

void TfrmZYSF_FYXX00_REG000::ReleaseCashPrescriptions() {
  try {
    charges::ReleaseCashPrescriptions(HisDb(), rows_, lists_.prescriptions, categoryId_);
  } catch (const DbError&) {
    // Closing goes on: a flag left '1' only prices the prescription as cash
    // until the next form that takes it sets it again.
  }
}

// The pointer that is returned is not the caller's to delete: the form frees itself on closing.
TfrmZYSF_FYXX00_REG000* OpenChargeEntryForStay(const QVariantMap& row, const QString& mode, bool allowArrears) {
  auto* f = new TfrmZYSF_FYXX00_REG000;
  if (allowArrears) {
    f->BitB_Yxqf->show();
    f->edBRZT00->setMaximumWidth(45);
  }
  FillChargeEntry(f, row, mode);
  return f;
}

// The order is fixed: SetMode fills the category list, then come the ids and the header, and
// LoadStay last, because it reads all of these. Only then is the form shown.
void FillChargeEntry(TfrmZYSF_FYXX00_REG000* f, const QVariantMap& row, const QString& mode) {
  f->SetMode(mode);
  f->ZYID00 = row.value("ZYID00").toLongLong();
  f->BRID00 = row.value("BRID00").toLongLong();
  f->YBZYH0 = row.value("YBZYH0").toString().trimmed();
  auto text = [&](const char* c) { return row.value(QString::fromLatin1(c)).toString().trimmed(); };
  f->edZYH000->setText(text("ZYH000"));
  f->edBRXM00->setText(text("XM0000"));
  f->edXB0000->setText(text("XB0000"));
  f->edFBBH00->setText(text("FBBH00"));
  f->edFBMC00->setText(text("FBMC00"));
  f->edYBZXMC->setText(text("YBZXMC"));
  f->edSFJSDW->setText(text("SFJSDW"));
  f->edMRN000->setText(text("MRN000"));
  f->edRZBQMC->setText(text("DQBQMC"));
  f->edCWH000->setText(text("RYCWH0"));
  f->edBRLB00->setText(text("JFLBMC"));
  f->edDQKS00->setText(text("DQKS00"));
  f->edDQKSMC->setText(text("DQKSMC"));
  f->edZZYS00->setText(text("SXYS00"));
  f->edZZYSXM->setText(StayDoctorName(HisDb(), text("SXYS00").toLongLong()));
  // An empty CYRQ00 means the patient is still in. The text is not only for display: it is
  // compared with kInHospital to lock the invoice number.
  f->edBRZT00->setText(text("CYRQ00").isEmpty() ? QStringLiteral("在院病人") : QStringLiteral("病人已出院"));
  // A category that is missing or no number becomes 0, that is cash.
  f->LoadStay(text("LBBH00").toInt());
  ShowWorkingForm(f);
}

void TfrmZYSF_FYXX00_REG000::PrintSettlementInvoice(const SaveResult& r) {
  // An ordinary insurance patient's invoice comes from the insurer's client
  // program unless the operator prints it here.
  const bool ordinaryInsured = Insured() && insurance_.cardNo != insurance_.insuredId &&
                               insurance_.ruralFlag != QLatin1String("1");
  // Patients whose card number equals the insured id, or with the rural flag "1", do not count as
  // ordinary, and their invoice is printed here whatever the parameter says.
  if (ordinaryInsured && Params().PrintYBInvoice != QLatin1String("1")) return;
  // The settlement stays; the same serial may go to the printer again.
  printing::PrintJSFPAtDesk(HisDb(), edFPXH00->text().trimmed(), QString(), QStringLiteral("0"), r.settlement, r.paper);
}

void TfrmZYSF_FYXX00_REG000::OfferHealthRecord(qint64 settlement) {
  const QString option = StoreParam(QStringLiteral("JK_MZZYSFXZSCXX"), QStringLiteral("N,N"));
  // The option is the third character of the value: "N,Y" offers the record, while "N,N" and a
  // shorter text do not.
  if (option.mid(2, 1) != QLatin1String("Y") || settlement == 0) return;
  // The health-record dialog is another desk's: without it the option is skipped.
  std::unique_ptr<QWidget> dialog(CreateRegisteredForm(QStringLiteral("TFrmMZSF_JMJKDAOP")));
  if (!dialog) return;
  try {
    // The dialog is known here only by its registered name, so its method is called by name too.
    QMetaObject::invokeMethod(dialog.get(), "SetStay", Qt::DirectConnection, Q_ARG(QString, edZYH000->text().trimmed()),
                              Q_ARG(qint64, BRID00), Q_ARG(qint64, ZYID00), Q_ARG(QString, QString::number(settlement)));
    if (auto* d = qobject_cast<QDialog*>(dialog.get())) d->exec();
  } catch (const std::exception&) {
    // The option is a convenience: its failure leaves the charge as it is.
  }
}

// Asks the cashier everything the exchange needs and leaves two functions in the request: one that
// builds the insurer's file and one that sends it. The save calls them later, when the settlement
// number is known, so no question has to be asked from within them.
void TfrmZYSF_FYXX00_REG000::PrepareChargeExchange(SaveRequest& req) {
  insurance::YBExchangeValues& yb = insurance::YB();
  // The disease: the special-disease dialog of the settlement desk when it is
  // there (without it the choice counts as cancelled), else the stay's default.
  QString special;
  if (std::unique_ptr<QWidget> box{CreateRegisteredForm(QStringLiteral("TfrmZYSF_InputBox"))}) {
    QMetaObject::invokeMethod(box.get(), "LoadTSBZList", Qt::DirectConnection,
                              Q_ARG(QString, insurance_.centreCategory));
    auto* dialog = qobject_cast<QDialog*>(box.get());
    if (dialog && dialog->exec() == QDialog::Accepted) special = box->property("SpecialDiseaseCodes").toString();
  }
  yb.YBDiagCode = special;
  // The default serves three cases: the dialog is missing, it was cancelled, or it gave no code.
  // The request then carries the same code as the shared exchange values.
  if (yb.YBDiagCode.trimmed().isEmpty()) {
    yb.YBDiagCode = insurance::GetYBDefaultDiseaseCode(BRID00, ZYID00);
    special = yb.YBDiagCode;
  }
  req.specialDiseaseCodes = special;
  // A railway-insurance patient's charge goes through the railway folder.
  bool railway = false;
  // The folder is set for both outcomes. Otherwise an ordinary patient after a railway one would
  // still be sent through the railway folder.
  if (Params().HasRailwayYB) {
    railway = insurance::IsRailwayYBPatient(HisDb(), BRID00);
    Session().YBExchangeDir = railway ? Session().TLExchangeDir : Session().YBExchangeDirOrig;
    insurance::RailwayYBConfirmed() = railway;
  }
  const insurance::BedDays days = insurance::AskYBBedDays();
  ChargeRequestInput in;
  in.prefix = insurance::GetYBSectionPrefix(HisDb(), insurance::SessionYBSettings(), ZYID00);
  // The same test as for the invoice: ordinary means that the card number differs from the insured
  // id and the rural flag is not "1".
  in.ordinary = insurance_.cardNo != insurance_.insuredId && insurance_.ruralFlag != QLatin1String("1");
  in.cardNo = insurance_.cardNo;
  in.insuredId = insurance_.insuredId;
  in.patientName = edBRXM00->text().trimmed();
  in.ruralSendsCard = StoreParam(QStringLiteral("ZY_XNHBRSFCSICKH"), QStringLiteral("N")).trimmed();
  in.ruralCslx = StoreParam(QStringLiteral("ZY_XNHCSLX"), QStringLiteral("N")).trimmed();
  // The question is asked only for a rural patient under the value "YN"; yes sends "S", no sends
  // "M".
  if (!in.ordinary && in.ruralCslx == QLatin1String("YN"))
    in.cslx = AskYesNo(QStringLiteral("农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？"), QStringLiteral("选择"))
                  ? QStringLiteral("S")
                  : QStringLiteral("M");
  in.insuranceStayNo = YBZYH0.trimmed();
  in.diagCode = yb.YBDiagCode;
  in.ptbcts = days.ordinary;
  in.crbcts = days.infectious;
  in.sendRegistrationDept = StoreParam(QStringLiteral("SF_YBSFFSGHKSBM"), QStringLiteral("N")).trimmed() == "Y";
  in.sendDeptInfo = yb.YBSendDeptInfo;
  in.deptCode = yb.YBDeptCode;
  in.doctorIdNo = yb.YBDoctorIdNo;
  in.railway = railway;
  in.unlistedPrefix = insurance_.unlistedPrefix;
  in.listRestriction = insurance_.listRestriction;
  in.insuranceInvoiceCode = StoreParam(QStringLiteral("ZY_YBFPBH"), QStringLiteral("N")).trimmed() == "Y";
  in.printYBInvoice = Params().PrintYBInvoice == QLatin1String("1");
  in.today = HisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
  in.codePage = insurance::YBExchangeCodePage();
  // A doctor who is not found, or has no number stored, is sent as 无, so the field is not left
  // empty.
  in.doctorIdCard = [](const QString& name) {
    const QVariant v = HisDb().scalar("select YSZJHM from BM_YGBM00 where ZWXM00 = :lvZWXM00", {{":lvZWXM00", name}});
    return v.toString().trimmed().isEmpty() ? QStringLiteral("无") : v.toString().trimmed();
  };
  const QString inpatientNo = edZYH000->text().trimmed();
  const qint64 patient = BRID00;
  // The input, the inpatient number and the patient are captured by value, since this method has
  // returned by the time the save calls the function. The settlement and its count are filled into
  // a copy, so a second call starts from the same input.
  req.buildRequest = [in, inpatientNo, patient](std::vector<ChargeRow>& rows, qint64 settlement,
                                                insurance::YBRequestFile& file, Money& relevant) {
    ChargeRequestInput filled = in;
    filled.settlement = settlement;
    filled.settlementCount = SettlementCount(HisDb(), patient, inpatientNo);
    ChargeRequest request = BuildChargeRequest(rows, filled);
    file = request.file;
    relevant = request.relevantTotal;
  };
  const bool rural = !in.ordinary;
  // An earlier failure is cleared, so that SaveCharges does not show an old message for a new
  // attempt.
  exchangeFailure_ = {};
  // This one captures the form itself, to leave the failure where SaveCharges looks for it; the
  // form must therefore outlive the request.
  req.exchange = [this, rural](const insurance::YBRequestFile& file, bool, bool wait) {
    return RunChargeExchange(file, rural, wait, &exchangeFailure_);
  };
}

// Sends one request and gives the reply, or nothing when the file could not be written or the wait
// did not end well. Without `wait` the shared values come back at once, with their reply fields
// empty.
std::optional<insurance::YBExchangeValues> RunChargeExchange(const insurance::YBRequestFile& file, bool rural,
                                                             bool wait, insurance::YBWaitFailure* failure) {
  // Cleared before sending, so that values of an earlier reply cannot be taken for this one's.
  insurance::ClearYBReplyFields();
  if (!insurance::SaveYBRequest(file, rural ? insurance::NHExchangeDir() : insurance::YBExchangeDir()))
    return std::nullopt;
  if (!wait) return insurance::YB();
  if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), {}, failure) != insurance::YBWaitResult::Ok)
    return std::nullopt;
  return insurance::YB();
}

// The one place where the two forms part for a single row. In the approved form a part that is no
// valid amount has been set to zero by the calculation, and the cashier is told.
void TfrmZYSF_FYXX00_REG000::RecalcOneRow(ChargeRow& row) {
  if (!approved_) {
    charges::RecalcRow(row);
    return;
  }
  if (!RecalcApprovedRow(row))
    ShowCaptionedBox(QStringLiteral("输入错误"), QStringLiteral("您所输入的自费金额不是有效的金额,已置为零,请重新输入!"),
                     BoxWarning);
}

// The change is made here and not in the base constructor, since it needs the finished widgets.
TfrmZYSF_FYXX01_REG000::TfrmZYSF_FYXX01_REG000(QWidget* parent) : TfrmZYSF_FYXX00_REG000(parent) { MakeApproved(); }

// Works like the ordinary opener, but without the button that allows arrears, which MakeApproved
// hides.
TfrmZYSF_FYXX01_REG000* OpenApprovedChargeEntryForStay(const QVariantMap& row) {
  auto* f = new TfrmZYSF_FYXX01_REG000;
  FillChargeEntry(f, row, kModeApprovedCharge);
  return f;
}

}  // namespace his::charges

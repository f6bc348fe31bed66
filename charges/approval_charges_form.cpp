/*
 * Lets a cashier settle on one inpatient stay, list its charges and open the approval editor on
 * the current row. The member stay_ ties the steps together: ChoosePatient fills it by way of
 * ShowPatient, typing in either key field empties it through Forget, and the query and approval
 * handlers look up the database by it. The current grid row decides whether BtnSP is enabled,
 * which is worked out again when the row changes or the model is reset. Once the editor is
 * accepted the list is queried afresh, so the grid shows what the database holds and is not
 * patched in place.
 */
#include "charges/approval_charges_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "charges/approval_charges_service.h"
#include "charges/list_grid.h"
#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/sql_routines.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "insurance/approval_editor_form.h"
#include "insurance/approval_patient_picker_form.h"
#include "insurance/yb_approval_service.h"

namespace his::charges {

namespace {

// Draws a charge's row in the colour of its approval state.
class ApprovalRowDelegate : public QStyledItemDelegate {
 public:
  // The form is passed on as QObject parent because a view does not take ownership of its
  // delegate; form_ is a plain back pointer used for drawing.
  explicit ApprovalRowDelegate(TFrmZYSF_SHFYCX* form) : QStyledItemDelegate(form), form_(form) {}

 protected:
  // The base call has to come first: it fills the option from the model, and the palette changes
  // below would otherwise be made on an option not yet set up.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor colour = form_->RowColour(index.row());
    option->palette.setColor(QPalette::Text, colour);
    // A selected approved row gets the brighter cyan. Other rows keep their ordinary text colour
    // when selected, so selection does not hide the approval state.
    option->palette.setColor(QPalette::HighlightedText, colour == QColor(Qt::darkCyan) ? QColor(Qt::cyan) : colour);
  }

 private:
  TFrmZYSF_SHFYCX* form_;
};

// The palette is copied, changed and set back so that only the text colour departs from what the
// label had; the parent owns the label.
QLabel* Legend(QWidget* parent, const QString& text, const char* name, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

}  // namespace

TFrmZYSF_SHFYCX::TFrmZYSF_SHFYCX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_SHFYCX"));
  setWindowTitle(QStringLiteral("病人需审批费用明细"));
  resize(960, 600);
  EditZYH = NamedLineEdit(this, "EditZYH");
  EditBRXM = NamedLineEdit(this, "EditBRXM");
  EditXB = ReadOnlyLineEdit(this, "EditXB");
  EditRYRQ = ReadOnlyLineEdit(this, "EditRYRQ");
  EditFBMC = ReadOnlyLineEdit(this, "EditFBMC");
  EditBQMC = ReadOnlyLineEdit(this, "EditBQMC");
  BtnCX = NamedButton(this, QStringLiteral("查询"), "BtnCX");
  BtnSP = NamedButton(this, QStringLiteral("审批"), "BtnSP");
  BtnExit = NamedButton(this, QStringLiteral("退出(&X)"), "BtnExit");
  // Stays off until a current row passes CurrentOpenable.
  BtnSP->setEnabled(false);
  std::vector<GridColumnSpec> columns = {
      ListColumn("XMMC00", "费用名称", 160), ListColumn("BH0000", "项目编号", 90), ListColumn("XMGG00", "规格", 90),
      ListColumn("DW0000", "单位", 50),     AmountColumn("DJ0000", "单价", 70),   ListColumn("XMSL00", "数量", 60),
      AmountColumn("HJJE00", "金额", 80),   AmountColumn("SPJE00", "审批金额", 80), AmountColumn("ZFJE00", "自费金额", 80),
      ListColumn("SPBZ00", "审批标志", 70), ListColumn("LSH000", "LSH000"),        ListColumn("SFXMID", "SFXMID"),
      ListColumn("YPNM00", "YPNM00")};
  // Columns 10 to 12 (LSH000, SFXMID, YPNM00) are hidden but must stay in the list, since
  // BtnSPClick passes them to the editor and CurrentOpenable reads SFXMID. The index is
  // positional, so a visible column added before them means raising the 10.
  for (size_t c = 10; c < columns.size(); ++c) columns[c].visible = false;
  DBGridEh1 = NewListGrid(this, "DBGridEh1", columns);
  DBGridEh1->setItemDelegate(new ApprovalRowDelegate(this));
  lblLegend = new QLabel(QStringLiteral("颜色:"), this);
  lblNotApproved = Legend(this, kNotApproved, "lblNotApproved", palette().color(QPalette::WindowText));
  lblApproved = Legend(this, kApproved, "lblApproved", QColor(Qt::darkCyan));

  auto* head = new QGridLayout;
  const std::pair<const char*, QLineEdit*> fields[] = {{"住院号", EditZYH},  {"姓名", EditBRXM},     {"性别", EditXB},
                                                       {"入院日期", EditRYRQ}, {"费别", EditFBMC}, {"病  区", EditBQMC}};
  // Three fields to a row, each taking a label column and an edit column: i = 4 gives row 1,
  // columns 2 and 3.
  for (int i = 0; i < 6; ++i) {
    head->addWidget(BuddyLabel(this, QString::fromUtf8(fields[i].first), fields[i].second), i / 3, (i % 3) * 2);
    head->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblLegend);
  buttons->addWidget(lblNotApproved);
  buttons->addWidget(lblApproved);
  buttons->addStretch();
  for (QPushButton* b : {BtnCX, BtnSP, BtnExit}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGridEh1, 1);
  layout->addLayout(buttons);
  setTabOrder(EditZYH, EditBRXM);
  setTabOrder(EditBRXM, BtnCX);

  // textChanged also fires for setText, not just for typing, which is why Forget checks filling_
  // while ShowPatient writes these two fields.
  for (QLineEdit* e : {EditZYH, EditBRXM}) {
    connect(e, &QLineEdit::textChanged, this, [this] { Forget(); });
    e->installEventFilter(this);
  }
  connect(BtnCX, &QPushButton::clicked, this, [this] { BtnCXClick(); });
  connect(BtnSP, &QPushButton::clicked, this, [this] { BtnSPClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { QueryFYMXAfterScroll(); });
  // A model reset drops the current index without currentRowChanged being emitted, so the button
  // state has to be worked out here too.
  connect(DBGridEh1->gridModel(), &QAbstractItemModel::modelReset, this, [this] { QueryFYMXAfterScroll(); });
  // A double click does not pass through BtnSP, so its disabled state would not stop it; the same
  // test is made here.
  connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
    if (CurrentOpenable()) BtnSPClick();
  });
}

// Enter in the number field just moves on to the name; the lookup runs on Enter in the name field,
// when both keys can have been typed. Returning true consumes the key press, and other events go
// on to the base class.
bool TFrmZYSF_SHFYCX::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    if (watched == EditZYH) {
      EditBRXM->setFocus();
      return true;
    }
    if (watched == EditBRXM) {
      // May run the modal picker, so the focus is moved after it returns, whether or not a patient
      // was chosen.
      ChoosePatient();
      BtnCX->setFocus();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// Drops the chosen stay as soon as a key field is edited, so that the details shown cannot belong
// to someone other than the text typed. The two key fields are left alone because the user is
// typing in one of them.
void TFrmZYSF_SHFYCX::Forget() {
  if (filling_) return;
  stay_.clear();
  for (QLineEdit* e : {EditXB, EditRYRQ, EditFBMC, EditBQMC}) e->clear();
}

// Expects a row with the patient views' column names. filling_ is raised around the setText calls
// so that writing the number and name does not count as the user editing them.
void TFrmZYSF_SHFYCX::ShowPatient(const QVariantMap& row) {
  filling_ = true;
  EditZYH->setText(row.value(QStringLiteral("ZYH000")).toString().trimmed());
  EditBRXM->setText(row.value(QStringLiteral("BRXM00")).toString().trimmed());
  EditXB->setText(row.value(QStringLiteral("BRXB00")).toString().trimmed());
  EditRYRQ->setText(NormalizeDateText(QStringLiteral("YYYY.MM.DD"), row.value(QStringLiteral("RYRQ00")).toString().trimmed()));
  EditFBMC->setText(row.value(QStringLiteral("FBMC00")).toString().trimmed());
  filling_ = false;
  // Assigned before the ward is looked up: if StayWardName throws, the stay is already chosen and
  // ChoosePatient reports the error.
  stay_ = row.value(QStringLiteral("ZYID00")).toString().trimmed();
  EditBQMC->setText(StayWardName(HisDb(), stay_.toLongLong()));
}

// Does nothing when both keys are blank or a stay is already chosen, so it can be called again
// from the query button without asking twice. A single exact match is taken without asking; with
// several, the picker offers the rows that match by prefix.
void TFrmZYSF_SHFYCX::ChoosePatient() {
  const QString name = EditBRXM->text().trimmed(), number = EditZYH->text().trimmed();
  if ((name.isEmpty() && number.isEmpty()) || !stay_.isEmpty()) return;
  try {
    const his::PickRows exact = insurance::ExactApprovalPatients(HisDb(), name, number);
    if (exact.size() == 1) return ShowPatient(exact.row(0));
    if (exact.size() == 0) return;
    // The picker is a child of this form and exec runs a nested event loop. If it is destroyed in
    // that time the QPointer turns null, the test below fails and the delete has no effect.
    QPointer<insurance::TFrmZYSF_BRXZ> picker = new insurance::TFrmZYSF_BRXZ(this);
    picker->SetRows(insurance::PrefixApprovalPatients(HisDb(), name, number));
    picker->exec();
    if (picker && picker->Chosen()) ShowPatient(picker->CurrentRow());
    delete picker;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查找病人出错."), e.text());
  }
}

// Runs for the button and again after an approval is stored. The first test gives the typed keys a
// chance to be resolved without Enter having been pressed; the second stops when that found
// nobody.
void TFrmZYSF_SHFYCX::BtnCXClick() {
  if (stay_.isEmpty()) ChoosePatient();
  if (stay_.isEmpty()) {
    ShowWarningBox(QStringLiteral("请先选择病人!"));
    EditBRXM->setFocus();
    return;
  }
  try {
    SetListRows(DBGridEh1, ApprovalCharges(HisDb(), stay_.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("整理数据出错,请联系管理员!"), QString(), e.text());
  }
}

// The state text and the item number both come from the current row, so without a valid index
// there is nothing to judge and the answer is false.
bool TFrmZYSF_SHFYCX::CurrentOpenable() const {
  if (!DBGridEh1->currentIndex().isValid()) return false;
  return ApprovalOpenable(ListValue(DBGridEh1, QStringLiteral("SPBZ00")).toString().trimmed(),
                          ListValue(DBGridEh1, QStringLiteral("SFXMID")).toLongLong());
}

void TFrmZYSF_SHFYCX::QueryFYMXAfterScroll() { BtnSP->setEnabled(CurrentOpenable()); }

// Called by the delegate while cells are drawn, so it reads just the grid and the palette and
// never the database.
QColor TFrmZYSF_SHFYCX::RowColour(int row) const {
  return ApprovalRowColour(ListValueAt(DBGridEh1, row, QStringLiteral("SPBZ00")).toString().trimmed(),
                           palette().color(QPalette::Text));
}

// Reads the stay again from the database instead of trusting the edits, publishes the patient
// through SetYBMLSPPatientInfo, and then fills and runs the editor for the current row. A database
// error or a stay that is not found ends it before any editor is created.
void TFrmZYSF_SHFYCX::BtnSPClick() {
  if (!DBGridEh1->currentIndex().isValid()) return;
  std::optional<QVariantMap> patient;
  try {
    patient = ApprovalStay(HisDb(), stay_.toLongLong());
  } catch (const DbError& e) {
    ShowMessageBox(e.text(), BoxPlain);
    return;
  }
  if (!patient) {
    ShowWarningBox(QStringLiteral("没有病人信息！"));
    return;
  }
  const insurance::Tbrxx p = insurance::ApprovalPatientOf(*patient, QStringLiteral("1"));
  insurance::SetYBMLSPPatientInfo(p.BRID00, p.BRXM00, p.BRXB00, p.FBMC00, p.BRNL00, p.BRDH00, p.BRBLH0, p.ZYH000,
                                  p.RYRQ00, p.RYSJ00, p.ZYID00, p.MZZYBZ, p.FBBH00, p.YBZXLB, p.YBBRLB, p.YBMC00);
  // Reads a cell of the current row, which stays the one the editor is opened on throughout the
  // setters below.
  const auto text = [this](const char* field) { return ListValue(DBGridEh1, QString::fromLatin1(field)).toString().trimmed(); };
  QPointer<insurance::TfrmYK_BRYBMLSPBJ> editor = new insurance::TfrmYK_BRYBMLSPBJ(this);
  editor->SetApprovalNo(text("LSH000"));
  editor->SetApprovalClass(QStringLiteral("0"));
  editor->SetApprovalDrugNo(text("YPNM00"));
  editor->SetApprovalItemNo(text("SFXMID"));
  // Goes through Money so that the editor receives text with two decimals, such as 12.50, however
  // the cell holds the number.
  editor->SetApprovalChargeAmount(Money::fromVariant(ListValue(DBGridEh1, QStringLiteral("HJJE00"))).toString(2));
  editor->SetApprovalAdmissionDate(p.RYRQ00);
  // The result is kept in a variable because the editor is deleted before it is acted on.
  const bool stored = editor->exec() == QDialog::Accepted;
  delete editor;
  // What the editor stored shows in the list read again.
  if (stored) BtnCXClick();
}

}  // namespace his::charges

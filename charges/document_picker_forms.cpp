/*
 * Holds two pickers of uncharged documents and the dialog that edits one item line of a
 * medical-tech document. DocumentPickerBase owns the common flow: Refresh fills the upper grid
 * through Documents, ReadLines fills the lower one through Lines for the current row, and
 * UpdateButtons comes last. Choose turns the marked rows or the whole list into picked_ and
 * accepts. The derived pickers supply the queries, their button rules and their own keys.
 * EditItems fills the item dialog, which saves through SaveItemEdit, and an accepted edit leads
 * back to Refresh.
 */
#include "charges/document_picker_forms.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/item_picker_form.h"
#include "charges/list_grid.h"
#include "charges/pick_grid.h"
#include "core/widgets/input_controls.h"
#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"

namespace his::charges {

namespace {

// Qt reports the main Return key and the keypad's Enter as different keys.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

DocumentPickerBase::DocumentPickerBase(const QString& caption, const QString& numberCaption, const QString& allCaption,
                                       const QList<QPair<QString, QString>>& documentColumns,
                                       const QList<QPair<QString, QString>>& lineColumns, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  // The choice is kept in picked_, so the dialog object has to outlive its closing.
  setAttribute(Qt::WA_DeleteOnClose, false);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  edZYH000 = NamedLineEdit(Panel1, "edZYH000");
  edDJH000 = NamedLineEdit(Panel1, "edDJH000");
  btnRefresh = NamedButton(Panel1, QStringLiteral("刷新(&S)"), "btnRefresh");
  btnOK = NamedButton(Panel1, QStringLiteral("确定(&Q)"), "btnOK");
  btnAll = NamedButton(Panel1, allCaption, "btnAll");
  btnCancel = NamedButton(Panel1, QStringLiteral("取消(&C)"), "btnCancel");
  DBGrid1 = new PickGrid(documentColumns, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  // Several documents can be marked; Choose reads them with markedRows.
  DBGrid1->setMarkable(true);
  DBGrid2 = new PickGrid(lineColumns, this);
  DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
  auto* top = new QHBoxLayout(Panel1);
  top->addWidget(new QLabel(QStringLiteral("住院号"), Panel1));
  top->addWidget(edZYH000);
  top->addWidget(new QLabel(numberCaption, Panel1));
  top->addWidget(edDJH000);
  for (QPushButton* b : {btnRefresh, btnOK, btnAll, btnCancel}) top->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(DBGrid1, 3);
  layout->addWidget(Panel2);
  layout->addWidget(DBGrid2, 2);
  resize(900, 560);
  connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { Choose(false); });
  connect(btnAll, &QPushButton::clicked, this, [this] { Choose(true); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The lines are read before the buttons are updated, because the medical-tech picker enables its
  // buttons by the rows of DBGrid2.
  connect(DBGrid1, &PickGrid::currentChanged2, this, [this] {
    ReadLines();
    UpdateButtons();
  });
  for (QLineEdit* e : {edZYH000, edDJH000}) {
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    e->installEventFilter(this);
  }
}

// Reads the list at once, so SetZYH000 and SetExcluded are best called before it: SetZYH000 only
// updates the buttons, SetExcluded only stores its list, and both take effect at the next Refresh.
void DocumentPickerBase::LoadBR(qint64 patient) {
  patient_ = patient;
  Refresh();
}

void DocumentPickerBase::SetZYH000(const QString& inpatientNo) { edZYH000->setText(inpatientNo); }

void DocumentPickerBase::SetExcluded(const QStringList& numbers) { excluded_ = numbers; }

// Turns the picker into a plain view: both panels go, and with them the search boxes and the
// buttons that call Choose, while the two grids stay.
void DocumentPickerBase::ShowAsList(const QString& caption) {
  Panel1->hide();
  Panel2->hide();
  setWindowTitle(caption);
}

// Joins the patient, both typed texts and the excluded numbers into one filter. Lines and buttons
// are brought up to date here explicitly, in that order, so they also fit a list that came back
// empty.
void DocumentPickerBase::Refresh() {
  DocumentFilter f;
  f.patient = patient_;
  f.inpatientNo = edZYH000->text();
  f.numberPrefix = edDJH000->text();
  f.excluded = excluded_;
  DBGrid1->setRows(Documents(f));
  ReadLines();
  UpdateButtons();
}

// Without a current document the lower grid is cleared. Asking Lines with an empty row would turn
// the missing number into 0 and query for that.
void DocumentPickerBase::ReadLines() {
  const QVariantMap current = DBGrid1->currentRowValues();
  DBGrid2->setRows(current.isEmpty() ? PickRows{} : Lines(current));
}

// The basic rule is that something must be listed. The medical-tech picker replaces it, and the
// prescription picker adds a rule for btnRefresh.
void DocumentPickerBase::UpdateButtons() {
  btnOK->setEnabled(!DBGrid1->rows().empty());
  btnAll->setEnabled(!DBGrid1->rows().empty());
}

// Also reached by keys from the derived event filters, hence the test of the button. Documents
// left out are only reported; the dialog is accepted all the same.
void DocumentPickerBase::Choose(bool all) {
  if (!btnOK->isEnabled()) return;
  QStringList listed;
  // One entry per grid row, in grid order, because markedRows and currentIndex are positions in
  // that order. Skipping a row here would shift them onto other documents.
  for (const PickRow& r : DBGrid1->rows()) listed << r.value(NumberField()).toString().trimmed();
  picked_ = all ? ChooseAll(listed) : ChooseMarked(listed, DBGrid1->markedRows(), DBGrid1->currentIndex());
  if (picked_.leftOut > 0) ShowCaptionedBox(QStringLiteral("提示"), LeftOutText(picked_.leftOut), BoxInfo);
  accept();
}

// The arrows move through the documents while the focus stays in the search box. The derived
// filters handle their own keys first and pass the rest on to this one.
bool DocumentPickerBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == edZYH000 || watched == edDJH000)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      DBGrid1->moveCurrent(key == Qt::Key_Down ? 1 : -1);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// --- prescriptions ----------------------------------------------------------------

TfrmZYSF_YFCFXX_ADD000::TfrmZYSF_YFCFXX_ADD000(QWidget* parent)
    : DocumentPickerBase(QStringLiteral("添加病人处方信息"), QStringLiteral("处方号"), QStringLiteral("全选(&A)"),
                         {{"处方号", "CFLSH0"}, {"住院号", "ZYH000"}, {"姓名", "BRXM00"}, {"性别", "XB0000"},
                          {"操作日期", "SRRQ00"}, {"科室名称", "YFBMMC"}, {"医生", "YSXM00"}, {"项目名称", "SFXMMC"},
                          {"总金额", "CFZJE0"}, {"附加费", "ZYDJFY"}},
                         {{"处方号", "CFLSH0"}, {"药品名称", "YPMC00"}, {"规格", "YPGG00"}, {"单位", "CFDW00"},
                          {"收费标准", "LSDJ00"}, {"数量", "YPZSL0"}, {"金额", "AMOUNT"}},
                         parent) {
  setObjectName(QStringLiteral("TfrmZYSF_YFCFXX_ADD000"));
  // This picker puts no controls on the middle panel.
  Panel2->hide();
  // During the base constructor a virtual call would not reach this class's version, so the
  // starting state, with btnRefresh disabled while both boxes are empty, is set here.
  UpdateButtons();
}

PickRows TfrmZYSF_YFCFXX_ADD000::Documents(const DocumentFilter& f) { return ListUnchargedPrescriptions(HisDb(), f); }

PickRows TfrmZYSF_YFCFXX_ADD000::Lines(const QVariantMap& current) {
  return PrescriptionLines(HisDb(), current.value("CFLSH0").toLongLong());
}

// A search needs an inpatient number or a prescription number. LoadBR calls Refresh directly and
// is not held back by this.
void TfrmZYSF_YFCFXX_ADD000::UpdateButtons() {
  DocumentPickerBase::UpdateButtons();
  btnRefresh->setEnabled(!edZYH000->text().trimmed().isEmpty() || !edDJH000->text().trimmed().isEmpty());
}

// Enter or Space in either box picks the marked documents. Both keys are swallowed even while OK
// is disabled, so a blank does not get into the numbers.
bool TfrmZYSF_YFCFXX_ADD000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == edZYH000 || watched == edDJH000)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (IsEnter(key) || key == Qt::Key_Space) {
      if (btnOK->isEnabled()) Choose(false);
      return true;
    }
  }
  return DocumentPickerBase::eventFilter(watched, event);
}

// --- medical-tech documents ---------------------------------------------------------

TfrmZYSF_YJDJXX_ADD000::TfrmZYSF_YJDJXX_ADD000(QWidget* parent)
    : DocumentPickerBase(QStringLiteral("添加病人医技单信息"), QStringLiteral("医技单据号"), QStringLiteral("全选(&X)"),
                         {{"医技单据号", "YJDJH0"}, {"同组号", "YJFZH0"}, {"住院号", "ZYH000"}, {"姓名", "BRXM00"},
                          {"性别", "XB0000"}, {"诊疗项目简称", "ZLXMJC"}, {"总金额", "ZJE000"}, {"开单日期", "KDRQ00"},
                          {"开单时间", "KDSJ00"}, {"开单医生", "KDYSXM"}, {"开单科室", "KDKSMC"}, {"医技科室", "YJKSMC"},
                          {"执行医生", "ZXRXM0"}},
                         {{"医技单据号", "YJDJH0"}, {"收费项目", "SFXMMC"}, {"收费标准", "XMDJ00"}, {"数量", "XMSL00"},
                          {"金额", "AMOUNT"}, {"冲销标志", "CXBZ00"}},
                         parent) {
  setObjectName(QStringLiteral("TfrmZYSF_YJDJXX_ADD000"));
  // These three hidden edits only carry values: EditItems copies them into the item dialog, so
  // they have to be filled before an item is edited.
  edYJJJ00_YBLB00 = NamedLineEdit(this, "edYJJJ00_YBLB00");
  edYJJJ00_YBLB00->setText(QStringLiteral("0"));
  edYJJJ00_YBZXLB = NamedLineEdit(this, "edYJJJ00_YBZXLB");
  YBJK_ID0000_EDIT = NamedLineEdit(this, "YBJK_ID0000_EDIT");
  for (QLineEdit* e : {edYJJJ00_YBLB00, edYJJJ00_YBZXLB, YBJK_ID0000_EDIT}) e->hide();
  btnAdd = NamedButton(Panel2, QStringLiteral("增加(&A)"), "btnAdd");
  btnDelete = NamedButton(Panel2, QStringLiteral("删除(&D)"), "btnDelete");
  btnEdit = NamedButton(Panel2, QStringLiteral("修改(&E)"), "btnEdit");
  auto* items = new QHBoxLayout(Panel2);
  items->addWidget(new QLabel(QStringLiteral("说明:若医技单是同组的,系统按同组号来记账!"), Panel2));
  items->addStretch();
  for (QPushButton* b : {btnAdd, btnDelete, btnEdit}) items->addWidget(b);
  // Asked once, when the picker is built; a change of this permission shows only in a newly built
  // picker.
  const bool maintain = ItemMaintenanceAllowed(HisDb());
  for (QPushButton* b : {btnAdd, btnDelete, btnEdit}) b->setVisible(maintain);
  connect(btnAdd, &QPushButton::clicked, this, [this] { EditItems(ItemEditMode::Add); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { EditItems(ItemEditMode::Remove); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { EditItems(ItemEditMode::Change); });
  // Here each change of the document number reads the list again, while the prescription picker
  // waits for btnRefresh.
  connect(edDJH000, &QLineEdit::textChanged, this, [this] { Refresh(); });
  UpdateButtons();
}

PickRows TfrmZYSF_YJDJXX_ADD000::Documents(const DocumentFilter& f) { return ListUnchargedMedicalDocuments(HisDb(), f); }

// The group number goes along with the document number, since documents of one group are charged
// together, as the note on Panel2 tells the user.
PickRows TfrmZYSF_YJDJXX_ADD000::Lines(const QVariantMap& current) {
  return MedicalDocumentItems(HisDb(), current.value("YJDJH0").toLongLong(), current.value("YJFZH0").toString());
}

// Goes by the lines of the current document, not by the list of documents, so ReadLines must have
// run before. The item buttons are skipped while btnAdd is still null.
void TfrmZYSF_YJDJXX_ADD000::UpdateButtons() {
  const bool items = !DBGrid2->rows().empty();
  for (QPushButton* b : {btnOK, btnAll}) b->setEnabled(items);
  if (btnAdd)
    for (QPushButton* b : {btnAdd, btnDelete, btnEdit}) b->setEnabled(items);
}

// Add needs a current document, Change and Remove a current line; without one the method returns
// before the dialog is shown. The list is read again only after an accepted edit.
void TfrmZYSF_YJDJXX_ADD000::EditItems(ItemEditMode mode) {
  TfrmZYSF_YJJJ00_EDIT00 dialog(this);
  dialog.FBBH00 = FBBH00;
  dialog.SetYBBRLB(YBBRLB);
  if (mode == ItemEditMode::Add) {
    const QVariantMap doc = DBGrid1->currentRowValues();
    if (doc.isEmpty()) return;
    dialog.SetMode(QStringLiteral("添加"));
    // A new line has no id yet, so 0 is passed.
    dialog.LineId = 0;
    dialog.edYJDJH0->setText(doc.value("YJDJH0").toString().trimmed());
  } else {
    const QVariantMap line = DBGrid2->currentRowValues();
    if (line.isEmpty()) return;
    // SetMode comes before the fields are adjusted: it disables the price for a change, and the
    // zero-price case further down enables it again.
    dialog.SetMode(mode == ItemEditMode::Remove ? QStringLiteral("删除") : QStringLiteral("修改"));
    dialog.LineId = line.value("ID0000").toLongLong();
    // The document number is taken from the line itself, not from the current row of DBGrid1.
    dialog.edYJDJH0->setText(line.value("YJDJH0").toString().trimmed());
    dialog.edSFXM00->setText(line.value("SFXMMC").toString().trimmed());
    dialog.edSFXMID->setText(line.value("SFDM00").toString().trimmed());
    QString price = Money::fromVariant(line.value("XMDJ00")).toString(4);
    dialog.edSFJE00->setText(price);
    // Four decimals are written and the trailing zeros cut: 1.5000 becomes 1.5, and 10.0000
    // becomes "10." and then 10. The decimal point stops the loop, so the zero of 10 stays.
    QString count = Money::fromVariant(line.value("SFCS00")).toString(4);
    while (count.endsWith(QLatin1Char('0'))) count.chop(1);
    if (count.endsWith(QLatin1Char('.'))) count.chop(1);
    dialog.edSFCS00->setText(count);
    // A line without a price gets one typed when it is changed.
    if (mode == ItemEditMode::Change && Money::fromVariant(line.value("XMDJ00")).isZero()) dialog.edSFJE00->setEnabled(true);
  }
  dialog.edYBLB00_YJEDIT->setText(edYJJJ00_YBLB00->text());
  dialog.edYBZXLB_YJEDIT->setText(edYJJJ00_YBZXLB->text());
  dialog.YBJK_ID0000_edit->setText(YBJK_ID0000_EDIT->text());
  if (dialog.exec() == QDialog::Accepted) Refresh();
}

// Space picks only from the document number box; in the inpatient number box it is typed as usual.
// Enter moves on to the next control in both boxes instead of picking.
bool TfrmZYSF_YJDJXX_ADD000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edDJH000 && key == Qt::Key_Space) {
      if (btnOK->isEnabled()) Choose(false);
      return true;
    }
    if (IsEnter(key) && (watched == edZYH000 || watched == edDJH000)) {
      focusNextChild();
      return true;
    }
  }
  return DocumentPickerBase::eventFilter(watched, event);
}

// --- the item dialog ------------------------------------------------------------------

TfrmZYSF_YJJJ00_EDIT00::TfrmZYSF_YJJJ00_EDIT00(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmZYSF_YJJJ00_EDIT00"));
  setWindowTitle(QStringLiteral("医技单维护"));
  edYJDJH0 = NamedLineEdit(this, "edYJDJH0");
  edYJDJH0->setReadOnly(true);
  edSFXM00 = NamedLineEdit(this, "edSFXM00");
  edSFJE00 = NamedLineEdit(this, "edSFJE00");
  edSFCS00 = NamedLineEdit(this, "edSFCS00");
  // A new item is counted once unless the user changes it; EditItems overwrites this for an
  // existing line.
  edSFCS00->setText(QStringLiteral("1"));
  edSFXMID = NamedLineEdit(this, "edSFXMID");
  edYBLB00_YJEDIT = NamedLineEdit(this, "edYBLB00_YJEDIT");
  edYBZXLB_YJEDIT = NamedLineEdit(this, "edYBZXLB_YJEDIT");
  YBJK_ID0000_edit = NamedLineEdit(this, "YBJK_ID0000_edit");
  EDZFBL00 = NamedLineEdit(this, "EDZFBL00");
  // The hidden edits travel with the visible ones: PickItem fills the item id and the ratio,
  // EditItems the other values.
  for (QLineEdit* e : {edSFXMID, edYBLB00_YJEDIT, edYBZXLB_YJEDIT, YBJK_ID0000_edit, EDZFBL00}) e->hide();
  btnOK = NamedButton(this, QStringLiteral("确定(&Q)"), "btnOK");
  btnCancel = NamedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
  auto* layout = new QVBoxLayout(this);
  const std::pair<const char*, QLineEdit*> fields[] = {
      {"医技单号", edYJDJH0}, {"收费项目", edSFXM00}, {"收费标准", edSFJE00}, {"收费次数", edSFCS00}};
  for (const auto& [caption, e] : fields) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(caption), this));
    row->addWidget(e);
    layout->addLayout(row);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // Each visible edit updates the OK button on a change of its text and sends its keys through
  // eventFilter.
  for (QLineEdit* e : {edYJDJH0, edSFXM00, edSFJE00, edSFCS00}) {
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    e->installEventFilter(this);
  }
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  UpdateOk();
}

// All three inputs are enabled first, so a lock from an earlier mode does not remain. A change
// leaves only the count open, a removal nothing; any text other than these two means adding.
void TfrmZYSF_YJJJ00_EDIT00::SetMode(const QString& mode) {
  edSFXM00->setEnabled(true);
  edSFJE00->setEnabled(true);
  edSFCS00->setEnabled(true);
  if (mode == QStringLiteral("修改")) {
    mode_ = ItemEditMode::Change;
    edSFXM00->setEnabled(false);
    edSFJE00->setEnabled(false);
    // The item is locked in this mode, so PickItem cannot supply a ratio and "0" is set instead.
    EDZFBL00->setText(QStringLiteral("0"));
  } else if (mode == QStringLiteral("删除")) {
    mode_ = ItemEditMode::Remove;
    edSFXM00->setEnabled(false);
    edSFJE00->setEnabled(false);
    edSFCS00->setEnabled(false);
  } else {
    mode_ = ItemEditMode::Add;
  }
}

// Only the presence of the four texts is tested; price and count go on to SaveItemEdit as text.
void TfrmZYSF_YJJJ00_EDIT00::UpdateOk() {
  btnOK->setEnabled(!edYJDJH0->text().trimmed().isEmpty() && !edSFXM00->text().trimmed().isEmpty() &&
                    !edSFJE00->text().trimmed().isEmpty() && !edSFCS00->text().trimmed().isEmpty());
}

// Opens the item picker with the text typed so far. Cancelling it or choosing no row leaves the
// fields as they were.
void TfrmZYSF_YJJJ00_EDIT00::PickItem(const QString& typed) {
  TfrmMZSF_ShowAllSFXMMC picker(this);
  picker.FBBH00 = FBBH00;
  picker.SetInitialText(typed);
  // A blank category is passed on as "0".
  picker.SetYBBRLB(ybbrlb_.trimmed().isEmpty() ? QStringLiteral("0") : ybbrlb_);
  picker.SetYBZXLB(edYBZXLB_YJEDIT->text().trimmed());
  if (picker.ExecTypedAhead() != QDialog::Accepted) return;
  const QVariantMap v = picker.ChosenRow();
  if (v.isEmpty()) return;
  // Id, name, price and ratio are replaced together, because saving uses the hidden id and not the
  // name on screen. A price of 12.5 is shown as 12.50, a ratio of 0.1 is kept as 0.1000.
  edSFXMID->setText(v.value("SFXMID").toString().trimmed());
  edSFXM00->setText(v.value("XMMC00").toString().trimmed());
  edSFJE00->setText(Money::fromVariant(v.value("SFJE00")).toString(2));
  EDZFBL00->setText(Money::fromVariant(v.value("ZFBL00")).toString(4));
}

// The dialog closes only when the save succeeded. Otherwise it stays open with its input, and
// r.error separates a database error, shown by ShowDbError, from a refusal with message and
// detail.
void TfrmZYSF_YJJJ00_EDIT00::btnOKClick() {
  if (!btnOK->isEnabled()) return;
  ItemEdit e;
  e.mode = mode_;
  e.lineId = LineId;
  e.documentNo = edYJDJH0->text();
  e.itemId = edSFXMID->text();
  e.price = edSFJE00->text();
  e.count = edSFCS00->text();
  e.selfRatio = EDZFBL00->text();
  e.insuredId = YBJK_ID0000_edit->text();
  const ItemEditResult r = SaveItemEdit(HisDb(), e);
  if (r.ok) {
    accept();
    return;
  }
  if (r.error) ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), r.message);
  else ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
}

bool TfrmZYSF_YJJJ00_EDIT00::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // In each of the four edits Enter moves to the next control, so it does not press the OK
    // button from there.
    if (IsEnter(k->key())) {
      focusNextChild();
      return true;
    }
    const QString t = k->text();
    // A letter, digit or blank typed into the item name opens the picker instead of entering the
    // box, so the name comes from a chosen row. "a" starts the picker with "a", a blank with empty
    // text. Ctrl combinations such as copy, and keys like Backspace, still reach the box.
    if (watched == edSFXM00 && edSFXM00->isEnabled() && !t.isEmpty() &&
        (t.at(0).isLetterOrNumber() || t.at(0) == QLatin1Char(' ')) && !(k->modifiers() & Qt::ControlModifier)) {
      PickItem(t.trimmed());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace his::charges

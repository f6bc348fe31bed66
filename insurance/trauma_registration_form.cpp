/*
 * Shows the insured stays in a grid and lets the cashier collect injury texts there before one
 * save sends them to the trauma service. Queries run from the filter widgets into stays_, and from
 * there into the grid's model. Edited texts live only in the model until btnSaveClick gathers
 * them, so any reload of the list discards them. The edit mode decides which buttons work, whether
 * the text editor is writable and which service function saves. Starting a mode switches the
 * filter, and leaving it by save or cancel puts the remembered filter back.
 */
#include "insurance/trauma_registration_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "printing/print_grid_form.h"

namespace his::insurance {

namespace {

// Kept on the item in column 0, where btnSaveClick looks for the stay's id.
constexpr int kStayRole = Qt::UserRole + 1;
// Kept on the injury text's item and set when the editor's text is taken over.
constexpr int kChangedRole = Qt::UserRole + 2;

struct Column {
  const char* caption;
  const char* field;
};
// The order must match the value list in ShowStays, and the injury text must stay last because
// TextColumn() is taken as the last index.
const Column kColumns[] = {
    {"住院号", "ZYH000"}, {"姓名", "BRXM00"},     {"性别", "BRXB00"},     {"出生日期", "BRCSRQ"}, {"年龄", "BRNL00"},
    {"病区名称", "BQMC00"}, {"入院日期", "RYRQ00"}, {"出院日期", "CYRQ00"}, {"外伤情况", "TSJCJG"},
};

QString Dotted(const QDate& d) { return d.toString("yyyy.MM.dd"); }

}  // namespace

TfrmZYSF_WSBRDJ::TfrmZYSF_WSBRDJ(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_WSBRDJ"));
  setWindowTitle(QStringLiteral("外伤病人登记"));
  // The window deletes itself on closing, so it has to be created with new, and pointers to it are
  // dead after that.
  setAttribute(Qt::WA_DeleteOnClose);
  ToolBar1 = new QWidget(this);
  auto* tools = new QHBoxLayout(ToolBar1);
  tools->setContentsMargins(0, 0, 0, 0);
  // Holds the addresses of the button members, and the loop below creates the buttons through
  // them. The members have no initial value, so a button left out here would be a wild pointer in
  // the connects and in SetEditMode.
  const std::pair<QPushButton**, const char*> buttons[] = {
      {&btnQuery, "查询"},       {&btnRegister, "登记(&A)"}, {&btnChange, "修改(&E)"}, {&btnSave, "保存(&S)"},
      {&btnCancel, "取消(&C)"},  {&btnFind, "查找(&F)"},     {&btnRefresh, "刷新(&R)"}, {&btnExport, "导出(&D)"},
      {&btnExit, "退出(&X)"},
  };
  for (const auto& [button, caption] : buttons) {
    *button = new QPushButton(QString::fromUtf8(caption), ToolBar1);
    tools->addWidget(*button);
  }
  tools->addStretch();

  pnlFilter = new QWidget(this);
  auto* filters = new QHBoxLayout(pnlFilter);
  filters->setContentsMargins(0, 0, 0, 0);
  EcombSFDJ = new QComboBox(pnlFilter);
  EcombSFDJ->setObjectName(QStringLiteral("EcombSFDJ"));
  // The list's positions double as TraumaListed values, since CurrentQuery casts the index; the
  // texts and the enum must keep the same order.
  EcombSFDJ->addItems(kTraumaListedTexts);
  cbRYRQ = new QCheckBox(QStringLiteral("入院日期"), pnlFilter);
  edStart = new QDateEdit(QDate::currentDate(), pnlFilter);
  edEnd = new QDateEdit(QDate::currentDate(), pnlFilter);
  for (QDateEdit* d : {edStart, edEnd}) {
    d->setDisplayFormat("yyyy.MM.dd");
    d->setCalendarPopup(true);
    d->setEnabled(false);
  }
  edtZYH = new QLineEdit(pnlFilter);
  edtZYH->setObjectName(QStringLiteral("edtZYH"));
  filters->addWidget(new QLabel(QStringLiteral("是否登记"), pnlFilter));
  filters->addWidget(EcombSFDJ);
  filters->addWidget(cbRYRQ);
  filters->addWidget(edStart);
  filters->addWidget(new QLabel(QStringLiteral("至"), pnlFilter));
  filters->addWidget(edEnd);
  filters->addWidget(new QLabel(QStringLiteral("住院号"), pnlFilter));
  filters->addWidget(edtZYH);
  filters->addStretch();

  model = new QStandardItemModel(0, int(std::size(kColumns)), this);
  for (int c = 0; c < int(std::size(kColumns)); ++c) {
    model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].caption));
    model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kColumns[c].field), GridFieldNameRole);
  }
  DBGridEh1 = new QTableView(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setModel(model);
  // Cells cannot be typed into directly. A text goes through pnlEditor, where its length is
  // checked, and the double click stays free to open it.
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridEh1->verticalHeader()->hide();
  DBGridEh1->setColumnWidth(TextColumn(), 360);
  GridFilter = new TDbGridEhFilter(DBGridEh1);

  pnlEditor = new QFrame(this);
  pnlEditor->setObjectName(QStringLiteral("pnlEditor"));
  pnlEditor->setFrameShape(QFrame::StyledPanel);
  mmoWSQK = new QPlainTextEdit(pnlEditor);
  mmoWSQK->setObjectName(QStringLiteral("mmoWSQK"));
  lblCount = new QLabel(QStringLiteral("已使用 100 字节,剩余 100 字节！"), pnlEditor);
  btnMemoOK = new QPushButton(QStringLiteral("确定"), pnlEditor);
  btnMemoCancel = new QPushButton(QStringLiteral("取消"), pnlEditor);
  auto* editor = new QVBoxLayout(pnlEditor);
  editor->addWidget(new QLabel(QStringLiteral("外伤情况："), pnlEditor));
  editor->addWidget(mmoWSQK);
  auto* editorButtons = new QHBoxLayout;
  editorButtons->addWidget(lblCount);
  editorButtons->addStretch();
  editorButtons->addWidget(btnMemoOK);
  editorButtons->addWidget(btnMemoCancel);
  editor->addLayout(editorButtons);
  pnlEditor->hide();

  auto* root = new QVBoxLayout(this);
  root->addWidget(ToolBar1);
  root->addWidget(pnlFilter);
  root->addWidget(DBGridEh1, 1);
  root->addWidget(pnlEditor);

  connect(cbRYRQ, &QCheckBox::toggled, this, [this](bool on) {
    edStart->setEnabled(on);
    edEnd->setEnabled(on);
  });
  connect(btnQuery, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::RefreshList);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::RefreshList);
  connect(btnRegister, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnRegisterClick);
  connect(btnChange, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnChangeClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnCancelClick);
  connect(btnFind, &QPushButton::clicked, this, [this] { GridFilter->ShowFilterDialog(); });
  connect(btnExport, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnExportClick);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  // The clicked index is not passed on; EditInjuryText works from the grid's current cell.
  connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { EditInjuryText(); });
  connect(mmoWSQK, &QPlainTextEdit::textChanged, this,
          [this] { lblCount->setText(TraumaCounterText(mmoWSQK->toPlainText())); });
  connect(btnMemoOK, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnMemoOKClick);
  connect(btnMemoCancel, &QPushButton::clicked, this, &TfrmZYSF_WSBRDJ::btnMemoCancelClick);

  // As the window opens: every stay, today's admissions when the days are
  // ticked, nothing being edited.
  rememberedFilter_ = 0;
  SetEditMode(0);
  RefreshList();
}

int TfrmZYSF_WSBRDJ::TextColumn() const { return int(std::size(kColumns)) - 1; }

// Viewing and editing enable opposite sets of buttons, so an edit can end only through save or
// cancel while exit and reload are off. btnFind is in neither set and keeps its state.
void TfrmZYSF_WSBRDJ::SetEditMode(int mode) {
  mode_ = mode;
  const bool viewing = mode == 0;
  for (QPushButton* b : {btnRegister, btnChange, btnRefresh, btnQuery, btnExit, btnExport}) b->setEnabled(viewing);
  for (QPushButton* b : {btnSave, btnCancel}) b->setEnabled(!viewing);
}

TraumaQuery TfrmZYSF_WSBRDJ::CurrentQuery() const {
  TraumaQuery q;
  // A combo box without a selection has index -1; max turns that into 0, which is All.
  q.listed = static_cast<TraumaListed>(std::max(0, EcombSFDJ->currentIndex()));
  q.byAdmission = cbRYRQ->isChecked();
  q.from = edStart->date();
  q.to = edEnd->date();
  q.inpatientNo = edtZYH->text();
  return q;
}

// Reloads the list with the filter as it stands now. If the query throws, the assignment to stays_
// has not happened, so the old rows stay on screen together with the old stays_.
void TfrmZYSF_WSBRDJ::RefreshList() {
  DBGridEh1->setFocus();
  try {
    stays_ = QueryTraumaStays(HisDb(), CurrentQuery());
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("查询数据出错！"), e.text());
    return;
  }
  ShowStays();
  GridFilter->ClearFilter();
}

// Builds new items for all rows. They carry no kChangedRole, so every row counts as unchanged
// after a reload.
void TfrmZYSF_WSBRDJ::ShowStays() {
  model->removeRows(0, model->rowCount());
  for (const TraumaStay& s : stays_) {
    QList<QStandardItem*> items;
    for (const QString& v : {s.number, s.name, s.sex, s.birth, s.age, s.ward, s.admitted, s.discharged, s.text})
      items << new QStandardItem(v);
    items[0]->setData(s.stay, kStayRole);
    model->appendRow(items);
  }
  // Selects the text column at once, because EditInjuryText ignores other columns.
  if (model->rowCount() > 0) DBGridEh1->setCurrentIndex(model->index(0, TextColumn()));
}

// The row must be between 0 and rowCount() - 1; item() returns null outside that range.
QString TfrmZYSF_WSBRDJ::RowText(int row) const { return model->item(row, TextColumn())->text(); }

// An item never marked returns an invalid QVariant, which toBool() reads as false.
bool TfrmZYSF_WSBRDJ::RowChanged(int row) const { return model->item(row, TextColumn())->data(kChangedRole).toBool(); }

void TfrmZYSF_WSBRDJ::Remember() { rememberedFilter_ = EcombSFDJ->currentIndex(); }

void TfrmZYSF_WSBRDJ::btnRegisterClick() {
  // Has to come before the filter changes. With the filter on 0 this stores 0 and the next line
  // moves it to 2; the other way round, cancelling would return to the unregistered list.
  Remember();
  EcombSFDJ->setCurrentIndex(int(TraumaListed::Unregistered));
  RefreshList();
  SetEditMode(1);
}

// Works like btnRegisterClick, but lists the registered stays (index 1) and enters mode 2, where
// only marked rows are saved.
void TfrmZYSF_WSBRDJ::btnChangeClick() {
  Remember();
  EcombSFDJ->setCurrentIndex(int(TraumaListed::Registered));
  RefreshList();
  SetEditMode(2);
}

void TfrmZYSF_WSBRDJ::btnCancelClick() {
  // The filter goes back before RefreshList, which reads it for the query. The reload is also what
  // throws away the unsaved texts.
  EcombSFDJ->setCurrentIndex(rememberedFilter_);
  SetEditMode(0);
  RefreshList();
}

// Locks everything but the editor while it is open. The current cell therefore cannot move, and
// btnMemoOKClick can rely on it to find the row being edited.
void TfrmZYSF_WSBRDJ::EnableWork(bool on) {
  // The cast gives the braced list a single element type; with a QTableView* among QWidget* it
  // would not compile.
  for (QWidget* w : {ToolBar1, pnlFilter, static_cast<QWidget*>(DBGridEh1)}) w->setEnabled(on);
}

void TfrmZYSF_WSBRDJ::EditInjuryText() {
  const QModelIndex i = DBGridEh1->currentIndex();
  if (!i.isValid() || i.column() != TextColumn()) return;
  EnableWork(false);
  mmoWSQK->setPlainText(RowText(i.row()));
  lblCount->setText(TraumaCounterText(mmoWSQK->toPlainText()));
  // In view mode the same panel serves to read a long text without changing it.
  mmoWSQK->setReadOnly(mode_ == 0);
  btnMemoCancel->setVisible(mode_ == 0);
  pnlEditor->show();
  mmoWSQK->setFocus();
}

void TfrmZYSF_WSBRDJ::btnMemoOKClick() {
  const QString text = mmoWSQK->toPlainText();
  // A refused text returns before anything is unlocked or hidden, so the panel stays open with the
  // text for shortening.
  if (const QString refusal = TraumaLengthRefusal(text); !refusal.isEmpty()) {
    ShowWarningBox(refusal);
    return;
  }
  EnableWork(true);
  pnlEditor->hide();
  const QModelIndex i = DBGridEh1->currentIndex();
  // In view mode the button merely closes the panel. In an edit mode the cell takes the text and
  // is marked, even if the text is the same as before.
  if (mode_ != 0 && i.isValid()) {
    QStandardItem* cell = model->item(i.row(), TextColumn());
    cell->setText(text);
    cell->setData(true, kChangedRole);
  }
  mmoWSQK->clear();
  DBGridEh1->setFocus();
}

void TfrmZYSF_WSBRDJ::btnMemoCancelClick() {
  EnableWork(true);
  pnlEditor->hide();
  mmoWSQK->clear();
}

// Turns the grid's rows into TraumaText entries and hands them to the service as one save. The
// window stays in its mode after a failure and returns to viewing only after success.
void TfrmZYSF_WSBRDJ::btnSaveClick() {
  if (mode_ == 0) return;
  if (mode_ == 2 && model->rowCount() == 0) return;
  std::vector<TraumaText> texts;
  for (int r = 0; r < model->rowCount(); ++r) {
    // Registering writes every row with a text; changing the rows changed.
    if (mode_ == 2 && !RowChanged(r)) continue;
    texts.push_back({model->item(r, 0)->data(kStayRole).toLongLong(), model->item(r, 0)->text(), RowText(r)});
  }
  TraumaSaveOutcome out;
  try {
    out = mode_ == 1 ? RegisterTraumaTexts(HisDb(), texts, Session().OperatorId)
                     : ChangeTraumaTexts(HisDb(), texts, Session().OperatorId);
  } catch (const DbError& e) {
    // The service reports failed rows and commits in its outcome. A DbError that still escapes it
    // is put into the same field, so both kinds end in the message below.
    out.error = e.text();
  }
  if (!out.ok()) {
    // Nothing of the save was kept; the texts stay in the list to be saved again.
    const QString detail =
        out.failedNumber.isEmpty() ? out.error : QStringLiteral("住院号:") + out.failedNumber + "\n" + out.error;
    ShowMessageDialog(windowTitle(), QStringLiteral("保存数据出错！"), detail);
    return;
  }
  SetEditMode(0);
  // Must precede RefreshList, which would otherwise query with the filter of the mode just left.
  EcombSFDJ->setCurrentIndex(rememberedFilter_);
  RefreshList();
}

void TfrmZYSF_WSBRDJ::btnExportClick() {
  if (model->rowCount() == 0) return;
  const QString today = Dotted(QDate::currentDate());
  printing::PrintGrid(DBGridEh1, QStringLiteral("外伤病人登记表"),
                      QStringLiteral("入院日期:") + Dotted(edStart->date()) + "-" + Dotted(edEnd->date()),
                      QStringLiteral("制表人:") + Session().OperatorName + QString(21, QLatin1Char(' ')) +
                          QStringLiteral("打印日期:") + today,
                      {}, {}, {});
}

}  // namespace his::insurance

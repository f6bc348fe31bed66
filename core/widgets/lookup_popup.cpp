/*
 * Runs the pop-up list of a lookup edit: a search box, two switches for the searched column and
 * the match direction, and a table of the rows found. ShowOrHide opens it, building the columns
 * from the edit's QueryOption before RunSearch fills them; typing or a switch then runs the search
 * again. Keys from the search box and the table pass through one event filter, which moves the
 * current row or ends in AcceptChoice or CancelChoice. Both write back to the edit and close
 * through ShowOrHide, which reads Tag to tell closing from opening. The row's position within the
 * view is kept in the shared LookupState, where the Ctrl+digit choice reads it.
 */
#include "core/widgets/lookup_popup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/widgets/grid_layouts.h"
#include "core/widgets/lookup_edit.h"
#include "core/messages/messages.h"

namespace his {

namespace {

// Indexed by the numeric value of TSRMValue, and the next array by TPPFXValue, so the order must
// follow those enums.
const char* const kFieldCaptions[] = {"编码", "名称", "拼音", "五笔", "所有"};
const char* const kDirectionCaptions[] = {"向后", "前后", "完全"};

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Thrown by BuildColumns for a column width that is not a whole number; ShowOrHide catches it and
// shows its text.
struct BadWidth : std::runtime_error {
  explicit BadWidth(const QString& w)
      : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(w).toStdString()) {}
};

}  // namespace

// The edit is both the Qt parent, which deletes the pop-up along with itself, and the place where
// the settings are read and the choice is written.
TfrmdisplayinputBDE::TfrmdisplayinputBDE(TInputEditBDE* edit)
    : QWidget(edit, Qt::Popup | Qt::FramelessWindowHint), edit_(edit) {
  setObjectName("frmdisplayinputBDE");
  setWindowTitle(QStringLiteral("辅助输入法提示"));
  resize(400, 289);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  EditInput = new QLineEdit(ToolBar1);
  EditInput->setObjectName("EditInput");
  QPalette tip = EditInput->palette();
  tip.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
  EditInput->setPalette(tip);
  ToolBar1->addWidget(EditInput);

  auto* fieldMenu = new QMenu(this);
  fieldGroup_ = new QActionGroup(this);
  // Addresses of the action members, filled in the loop below. The position i doubles as the
  // TSRMValue given to setFieldIndex, so the three arrays must keep the order of the enum.
  QAction** fieldItems[] = {&menubm, &menumc, &menupym, &menuwbm, &MenuAll};
  const char* fieldNames[] = {"menubm", "menumc", "menupym", "menuwbm", "MenuAll"};
  const char* fieldTexts[] = {"编码", "名称", "拼音码", "五笔码", "所有"};
  for (int i = 0; i < 5; ++i) {
    QAction* a = fieldMenu->addAction(QString::fromUtf8(fieldTexts[i]));
    a->setObjectName(fieldNames[i]);
    a->setCheckable(true);
    fieldGroup_->addAction(a);
    // triggered comes from a user's choice or trigger(), not from setChecked, so ticking an item
    // in SyncToolButtons or setFieldIndex does not start another search.
    connect(a, &QAction::triggered, this, [this, i] { setFieldIndex(i); });
    *fieldItems[i] = a;
  }
  TlBtnInputField = new QToolButton(ToolBar1);
  TlBtnInputField->setObjectName("TlBtnInputField");
  TlBtnInputField->setText(QStringLiteral("编码"));
  TlBtnInputField->setToolTip(QStringLiteral("切换输入码(CTRL+M)"));
  TlBtnInputField->setMenu(fieldMenu);
  TlBtnInputField->setPopupMode(QToolButton::MenuButtonPopup);
  // Without focus on the button, a click leaves the keyboard in the search box and typing can go
  // on.
  TlBtnInputField->setFocusPolicy(Qt::NoFocus);
  ToolBar1->addWidget(TlBtnInputField);

  auto* directionMenu = new QMenu(this);
  directionGroup_ = new QActionGroup(this);
  // Same scheme as the field menu: i is the TPPFXValue passed to setDirection.
  QAction** directionItems[] = {&menuxhpp, &menuqhpp, &MenuWqpp};
  const char* directionNames[] = {"menuxhpp", "menuqhpp", "MenuWqpp"};
  const char* directionTexts[] = {"向后模糊匹配", "前后模糊匹配", "完全模糊匹配"};
  for (int i = 0; i < 3; ++i) {
    QAction* a = directionMenu->addAction(QString::fromUtf8(directionTexts[i]));
    a->setObjectName(directionNames[i]);
    a->setCheckable(true);
    directionGroup_->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { setDirection(i); });
    *directionItems[i] = a;
  }
  TlBtnPPFX = new QToolButton(ToolBar1);
  TlBtnPPFX->setObjectName("TlBtnPPFX");
  TlBtnPPFX->setText(QStringLiteral("向后"));
  TlBtnPPFX->setToolTip(QStringLiteral("切换匹配方向(CTRL+P)"));
  TlBtnPPFX->setMenu(directionMenu);
  TlBtnPPFX->setPopupMode(QToolButton::MenuButtonPopup);
  TlBtnPPFX->setFocusPolicy(Qt::NoFocus);
  ToolBar1->addWidget(TlBtnPPFX);

  // The two switches run from their buttons and from Ctrl+M / Ctrl+P typed
  // in the search text or the list (handled with the other keys below).
  ActionInputField = new QAction(QStringLiteral("切换输入码(CTRL+M)"), this);
  ActionPPFX = new QAction(QStringLiteral("切换匹配方向(CTRL+P)"), this);
  connect(ActionInputField, &QAction::triggered, this, &TfrmdisplayinputBDE::StepInputField);
  connect(ActionPPFX, &QAction::triggered, this, &TfrmdisplayinputBDE::StepPPFX);
  connect(TlBtnInputField, &QToolButton::clicked, ActionInputField, &QAction::trigger);
  connect(TlBtnPPFX, &QToolButton::clicked, ActionPPFX, &QAction::trigger);
  layout->addWidget(ToolBar1);

  StTxtResult = new QLabel(this);
  StTxtResult->setObjectName("StTxtResult");
  layout->addWidget(StTxtResult);

  model_ = new QStandardItemModel(this);
  DbGridEhInputHint = new QTableView(this);
  DbGridEhInputHint->setObjectName("DbGridEhInputHint");
  DbGridEhInputHint->setModel(model_);
  DbGridEhInputHint->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DbGridEhInputHint->setSelectionBehavior(QAbstractItemView::SelectRows);
  DbGridEhInputHint->setSelectionMode(QAbstractItemView::SingleSelection);
  // The bar is hidden but still exists and changes value as the table scrolls, which is what
  // drives updateRowNumbers through the connection below.
  DbGridEhInputHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DbGridEhInputHint->verticalHeader()->setDefaultSectionSize(18);
  layout->addWidget(DbGridEhInputHint, 1);

  DBMemo1 = new QPlainTextEdit(this);
  DBMemo1->setObjectName("DBMemo1");
  DBMemo1->setReadOnly(true);
  DBMemo1->setMaximumHeight(60);
  DBMemo1->hide();
  layout->addWidget(DBMemo1);

  connect(EditInput, &QLineEdit::textChanged, this, &TfrmdisplayinputBDE::onSearchTextChanged);
  // This connection is tied to the selection model that setModel created, so giving the table
  // another model would need it made again.
  connect(DbGridEhInputHint->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    showCurrentRow();
    updateCurrentPosition();
  });
  connect(DbGridEhInputHint->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &TfrmdisplayinputBDE::updateRowNumbers);
  connect(DbGridEhInputHint, &QTableView::doubleClicked, this, &TfrmdisplayinputBDE::AcceptChoice);
  connect(DbGridEhInputHint, &QTableView::clicked, this, &TfrmdisplayinputBDE::updateCurrentPosition);
  // Both widgets need the filter because either can hold the focus, and the accept, cancel and
  // switch keys must work the same from each.
  EditInput->installEventFilter(this);
  DbGridEhInputHint->installEventFilter(this);
}

TfrmdisplayinputBDE::~TfrmdisplayinputBDE() = default;

// Sets the search text without firing textChanged, so no search runs. The previous blocking state
// is put back, not simply switched off, so a caller that had already blocked signals keeps them
// blocked.
void TfrmdisplayinputBDE::setSearchTextSilently(const QString& text) {
  const bool was = EditInput->blockSignals(true);
  EditInput->setText(text);
  EditInput->blockSignals(was);
}

int TfrmdisplayinputBDE::rowCount() const { return model_->rowCount(); }

// Returns the row in select order, hidden columns included, so a memo or colour value is part of
// what AcceptChoice hands to the edit.
QStringList TfrmdisplayinputBDE::rowFields(int row) const {
  QStringList out;
  for (int c = 0; c < model_->columnCount(); ++c) out << model_->index(row, c).data(Qt::DisplayRole).toString();
  return out;
}

// Gives -1 when the table has no current row; callers check for that.
int TfrmdisplayinputBDE::currentRow() const { return DbGridEhInputHint->currentIndex().row(); }

// Tag is the request: a caller that wants to close sets it to 0 first, and any other value opens
// the list. Opening sets it to 1 once the window is shown.
void TfrmdisplayinputBDE::ShowOrHide() {
  LookupSharedState& s = LookupState();
  if (Tag == 0) {
    hide();
    // The receiver is settled here, before AcceptChoice or CancelChoice gives the focus back to
    // the edit. LookupCurrentForm is a QPointer, so it reads null once the form is gone, and the
    // edit is used instead. The event is posted, so it arrives after the caller has finished, and
    // it must be on the heap because Qt deletes it.
    QWidget* form = s.LookupCurrentForm;
    QWidget* target = form ? form->focusWidget() : nullptr;
    if (!target) target = edit_;
    // The form's own Enter handling moves the focus on from the edit.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                      QStringLiteral("\r")));
    return;
  }
  s.LookupCurrentForm = edit_->window();
  // The sort fields are copied at opening, so a change to them on the edit takes effect when the
  // list is next opened.
  orderField_ = edit_->OrderField;
  orderField1_ = edit_->OrderField1;
  try {
    FormShow();
  } catch (const std::exception& e) {
    // A bad option, such as a column width that is not a number, ends here before anything is
    // shown, and Tag goes back to 0 to match the hidden window.
    Tag = 0;
    hide();
    ShowErrorBox(QString::fromStdString(e.what()));
    return;
  }
  resize(edit_->DispWinWidth > 0 ? edit_->DispWinWidth : 400, 289);
  const QPoint below = edit_->mapToGlobal(QPoint(0, edit_->height()));
  int x = below.x() - 1;
  int y = below.y() - 2;
  QScreen* screen = edit_->screen() ? edit_->screen() : QApplication::primaryScreen();
  if (screen) {
    // A list that would run past the screen's right edge ends exactly on it.
    const QRect whole = screen->geometry();
    // With a screen from 0 to 1920 and a list 400 wide starting at 1700, the list would end at
    // 2100, so x becomes 1520.
    const int rightEnd = whole.x() + whole.width();
    if (x + width() > rightEnd) x = rightEnd - width();
    if (x < 0) x = 1;
    // The available area leaves out task bars. A list that would run below it goes above the edit
    // instead, its bottom 2 pixels over the edit's top.
    const QRect area = screen->availableGeometry();
    if (y + height() > area.y() + area.height()) y = edit_->mapToGlobal(QPoint(0, 0)).y() - height() - 2;
  }
  move(x, y);
  show();
  raise();
  Tag = 1;
  RunSearch();
  EditInput->setFocus(Qt::PopupFocusReason);
  // Puts the cursor at the end without selecting, so the next character adds to the text instead
  // of replacing it.
  EditInput->end(false);
}

void TfrmdisplayinputBDE::FormShow() {
  LookupSharedState& s = LookupState();
  ImeSwitched = false;
  // The setting is read once and shared by the lookup edits. LookupBoldRead is set only after the
  // select succeeds, so a database error leaves the first column as it is and the next opening
  // tries again.
  if (!s.LookupBoldRead) {
    try {
      QSqlQuery q = edit_->database().select("select substr(VALUE0, 1, 1) from XT_XTCS00 where NAME00 = 'XT_SRFSLXSCT'");
      if (q.next()) s.LookupBoldFirstColumn = q.value(0).toString() == "Y";
      s.LookupBoldRead = true;
    } catch (const DbError&) {
    }
  }
  SyncToolButtons();
}

// Brings the captions and menu ticks in line with the edit, whose settings may have changed since
// the last opening. Throws BadWidth through BuildColumns.
void TfrmdisplayinputBDE::SyncToolButtons() {
  const int field = edit_->InputFieldIndex;
  TlBtnInputField->setText(QString::fromUtf8(kFieldCaptions[field]));
  fieldGroup_->actions().at(field)->setChecked(true);
  const int direction = edit_->PPFX;
  TlBtnPPFX->setText(QString::fromUtf8(kDirectionCaptions[direction]));
  directionGroup_->actions().at(direction)->setChecked(true);
  BuildColumns();
}

void TfrmdisplayinputBDE::BuildColumns() {
  const TQueryOption& o = edit_->QueryOption;
  // Guards against a FieldList shorter than FieldNumber promises: FieldNumber 3 with 8 lines gives
  // 2 columns, not a read past the end.
  const int shown = qMin(o.FieldNumber, int(o.FieldList.size() / 4));
  // The memo and colour fields take hidden columns after the described ones, memo first. With 2
  // described fields and both extras, column 2 is the memo and column 3 the colour; showCurrentRow
  // and RunSearch rely on these places.
  fieldCount_ = shown + (o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty() ? 1 : 0) +
                (o.ColorFieldName.trimmed().isEmpty() ? 0 : 1);
  model_->clear();
  model_->setColumnCount(fieldCount_);
  QHeaderView* header = DbGridEhInputHint->horizontalHeader();
  header->setSectionResizeMode(edit_->DispWinAutoFitColWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
  for (int i = 0; i < fieldCount_; ++i) {
    if (i < shown) {
      const QString widthText = o.FieldList.at(i * 4 + 2).trimmed();
      bool ok = false;
      const int w = widthText.toInt(&ok);
      // The width is checked even when columns stretch to fit and the number goes unused, so a bad
      // option shows up in either mode.
      if (!ok) throw BadWidth(widthText);
      auto* item = new QStandardItem(o.FieldList.at(i * 4 + 1).trimmed());
      item->setData(StripTablePrefix(o.FieldList.at(i * 4)), GridFieldNameRole);
      if (i == 0 && LookupState().LookupBoldFirstColumn) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      model_->setHorizontalHeaderItem(i, item);
      // Set for shown columns too, because RunSearch may have hidden one during an earlier search.
      DbGridEhInputHint->setColumnHidden(i, o.FieldList.at(i * 4 + 3).trimmed() != QStringLiteral("是"));
      if (!edit_->DispWinAutoFitColWidth) DbGridEhInputHint->setColumnWidth(i, w);
    } else {
      DbGridEhInputHint->setColumnHidden(i, true);
    }
  }
  const bool memo = o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty();
  DBMemo1->setVisible(memo);
  if (!memo) DBMemo1->clear();
}

// Replaces the rows with those matching the search box under the edit's present settings. It does
// not touch ResultFields or the edit's text, so searching never alters an earlier choice.
void TfrmdisplayinputBDE::RunSearch() {
  LookupSharedState& s = LookupState();
  const TQueryOption& o = edit_->QueryOption;
  const int shown = qMin(o.FieldNumber, int(o.FieldList.size() / 4));
  model_->setRowCount(0);
  try {
    const LookupSql q = BuildLookupSql(o, edit_->InputFieldIndex, edit_->PPFX, orderField_, orderField1_,
                                       EditInput->text(), true);
    s.LookupSqlText = q.sql;
    SearchPattern = q.pattern;
    QSqlQuery rows = edit_->database().select(q.sql, q.binds);
    const bool coloured = !o.ColorFieldName.trimmed().isEmpty();
    while (rows.next()) {
      QList<QStandardItem*> items;
      const int n = rows.record().count();
      for (int c = 0; c < n; ++c) items << new QStandardItem(rows.value(c).toString());
      if (s.LookupBoldFirstColumn && n > 0) {
        QFont f = items.first()->font();
        f.setBold(true);
        items.first()->setFont(f);
      }
      if (coloured && n > 0) {
        bool whole = false;
        // The colour is the last field of the select. An empty or non-numeric value leaves whole
        // false, and "0" means no colour, so both keep the default font colour.
        const QString v = items.last()->text().trimmed();
        const qint64 colour = v.toLongLong(&whole);
        if (whole && v != "0") {
          const QColor c = NumberToColor(colour);
          if (c.isValid())
            for (QStandardItem* it : items) it->setForeground(c);
        }
      }
      // The model takes ownership of the items here.
      model_->appendRow(items);
    }
    rows.finish();
  } catch (...) {
    // The list stays empty; the chosen row is untouched.
    model_->setRowCount(0);
  }
  s.LookupCurrentRow = 0;
  if (model_->rowCount() > 0) DbGridEhInputHint->setCurrentIndex(model_->index(0, 0));
  DbGridEhInputHint->scrollToTop();
  updateRowNumbers();
  showCurrentRow();

  // Applied after each search because the searched column can change while the list is open. Of
  // the code, pinyin and wubi columns just the searched one stays visible, whatever its "是" line
  // says; with name or combined input all three are hidden. Names are compared without table
  // prefix or case.
  if (o.ShowAllFields) {
    const QString bm = o.InputFieldBM.trimmed().toUpper();
    const QString py = o.InputFieldPYM.trimmed().toUpper();
    const QString wb = o.InputFieldWBM.trimmed().toUpper();
    const TSRMValue field = edit_->InputFieldIndex;
    for (int i = 0; i < shown; ++i) {
      const QString name = StripTablePrefix(o.FieldList.at(i * 4)).trimmed().toUpper();
      if (name == bm || name == py || name == wb) {
        const bool searched = (field == svBM && name == bm) || (field == svPYM && name == py) ||
                              (field == svWBM && name == wb);
        DbGridEhInputHint->setColumnHidden(i, !searched);
      }
    }
  }
}

// Without a current row the list just closes: no Return is posted and the edit keeps its text and
// ResultFields. With one, the row is copied before closing, so the form's Enter handling already
// finds the new values.
void TfrmdisplayinputBDE::AcceptChoice() {
  const int row = currentRow();
  if (row < 0 || row >= rowCount()) {
    Tag = 0;
    hide();
    edit_->setFocus();
    return;
  }
  edit_->ResultFields = rowFields(row);
  edit_->setText(edit_->ResultFields.value(0));
  edit_->end(false);
  Tag = 0;
  ShowOrHide();
  edit_->setFocus();
}

// Puts back the code of the last chosen row if there is one; otherwise the edit's text stays as it
// is. It closes the same way as a choice, posted Return included.
void TfrmdisplayinputBDE::CancelChoice() {
  if (!edit_->ResultFields.isEmpty()) edit_->setText(edit_->ResultFields.first());
  Tag = 0;
  ShowOrHide();
  edit_->setFocus();
}

// Wraps round: from svALL (4) the next is (4 + 1) % 5 = 0, svBM.
void TfrmdisplayinputBDE::StepInputField() { setFieldIndex((edit_->InputFieldIndex + 1) % 5); }

void TfrmdisplayinputBDE::StepPPFX() { setDirection((edit_->PPFX + 1) % 3); }

// The choice is stored in the edit itself, so it still holds at the next opening. The index must
// be 0 to 4.
void TfrmdisplayinputBDE::setFieldIndex(int index) {
  edit_->InputFieldIndex = TSRMValue(index);
  fieldGroup_->actions().at(index)->setChecked(true);
  TlBtnInputField->setText(QString::fromUtf8(kFieldCaptions[index]));
  RunSearch();
}

void TfrmdisplayinputBDE::setDirection(int direction) {
  edit_->PPFX = TPPFXValue(direction);
  directionGroup_->actions().at(direction)->setChecked(true);
  TlBtnPPFX->setText(QString::fromUtf8(kDirectionCaptions[direction]));
  RunSearch();
}

void TfrmdisplayinputBDE::onSearchTextChanged(const QString& text) {
  // Space is an accept key, but its press still reaches the search box and adds a blank. Searching
  // then would put the current row back to the first before the release accepts it.
  if (text.contains(QLatin1Char(' '))) return;
  RunSearch();
}

void TfrmdisplayinputBDE::updateRowNumbers() {
  // The numbers beside the list count from its top row: Ctrl with a digit
  // takes the row showing that number.
  const int top = qMax(0, DbGridEhInputHint->rowAt(0));
  for (int r = 0; r < model_->rowCount(); ++r) {
    auto* item = new QStandardItem(QString::number(r - top));
    item->setForeground(QColor(Qt::blue));
    model_->setVerticalHeaderItem(r, item);
  }
}

void TfrmdisplayinputBDE::updateCurrentPosition() {
  const int top = qMax(0, DbGridEhInputHint->rowAt(0));
  const int row = currentRow();
  // Stored relative to the top visible row, not to the start of the list, because handleKeyRelease
  // uses it to work out where the view begins.
  LookupState().LookupCurrentRow = row < 0 ? 0 : row - top;
}

void TfrmdisplayinputBDE::showCurrentRow() {
  const int row = currentRow();
  const bool any = row >= 0 && row < model_->rowCount();
  StTxtResult->setText(any ? model_->index(row, 0).data().toString() : QString());
  const TQueryOption& o = edit_->QueryOption;
  // isVisibleTo asks whether the memo would show once the pop-up does, so the text is also filled
  // while the window itself is still hidden.
  if (DBMemo1->isVisibleTo(this) && o.DisplayMemo) {
    const int memoColumn = qMin(o.FieldNumber, int(o.FieldList.size() / 4));
    DBMemo1->setPlainText(any ? model_->index(row, memoColumn).data().toString() : QString());
  }
}

bool TfrmdisplayinputBDE::handleKeyRelease(QKeyEvent* e) {
  const int key = e->key();
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (isEnter(key) || (key == Qt::Key_Space && !ctrl)) {
    // A release that arrives when the list is already closed is swallowed without choosing again.
    if (isVisible()) AcceptChoice();
    return true;
  }
  if (key == Qt::Key_Escape) {
    CancelChoice();
    return true;
  }
  if (ctrl && key >= Qt::Key_0 && key <= Qt::Key_9) {
    const int n = key - Qt::Key_0;
    if (n < rowCount()) {
      // Current row minus stored position is the top row, so this is top + n. With top row 5,
      // current row 8 and stored position 3, Ctrl+2 gives 8 + 2 - 3 = 7, the row numbered 2.
      const int target = currentRow() + n - LookupState().LookupCurrentRow;
      if (target >= 0 && target < rowCount()) {
        DbGridEhInputHint->setCurrentIndex(model_->index(target, 0));
        AcceptChoice();
      }
    }
    return true;
  }
  return false;
}

bool TfrmdisplayinputBDE::eventFilter(QObject* watched, QEvent* event) {
  if (watched != EditInput && watched != DbGridEhInputHint) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(event);
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && key == Qt::Key_M) {
      StepInputField();
      return true;
    }
    if (ctrl && key == Qt::Key_P) {
      StepPPFX();
      return true;
    }
    // Acted on when released.
    if (isEnter(key) || key == Qt::Key_Escape || (ctrl && key >= Qt::Key_0 && key <= Qt::Key_9)) return true;
    if (watched == EditInput &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
      // Moves the table while the focus stays in the search box. The keypad flag, which some
      // platforms set on arrow keys, is removed. sendEvent returns once the key is handled, so a
      // local event will do; it passes this filter again as the table's own key and is let
      // through.
      QKeyEvent copy(QEvent::KeyPress, key, e->modifiers() & ~Qt::KeypadModifier);
      QCoreApplication::sendEvent(DbGridEhInputHint, &copy);
      // Taken again after the table has moved and scrolled, so the stored position fits the new
      // top row.
      updateCurrentPosition();
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::KeyRelease) return handleKeyRelease(static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

// Qt closes a pop-up window by itself on a click outside it, without going through ShowOrHide, so
// Tag is cleared here as well.
void TfrmdisplayinputBDE::hideEvent(QHideEvent* event) {
  Tag = 0;
  QWidget::hideEvent(event);
}

}  // namespace his

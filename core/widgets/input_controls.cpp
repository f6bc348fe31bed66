/*
 * Shows key presses to a form's handlers before the focused control gets them, and builds the
 * shared input controls on Qt widgets. One application-wide event filter finds the nearest form
 * with preview on and runs its handlers from a common registry keyed by form. TFormKey hooks into
 * that registry, puts its own handlers in front of the saved ones and moves the focus along Qt's
 * focus chain. TUserMaskEdit filters typed characters and takes a date from a pop-up calendar when
 * that calendar hides. The remaining functions fill combo boxes from a table and create or style
 * edits and their labels.
 */
#include "core/widgets/input_controls.h"

#include <QLabel>

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <stdexcept>

#include "core/session/data_module.h"
#include "core/base/small_routines.h"

namespace his {

// ---- key preview -------------------------------------------------------

namespace {

struct PreviewEntry {
  bool preview = false;
  FormKeyHandlers handlers;
};

QHash<QWidget*, PreviewEntry>& registry() {
  static QHash<QWidget*, PreviewEntry> r;
  return r;
}

// Creates the entry on first use and connects its removal just that once, so that a later widget
// at the same address does not inherit old handlers. The reference holds only until the hash next
// changes, so callers use it at once.
PreviewEntry& entryFor(QWidget* form) {
  auto& r = registry();
  if (!r.contains(form))
    QObject::connect(form, &QObject::destroyed, [form] { registry().remove(form); });
  return r[form];
}

// The search starts at the control itself and ends at its window, so a dialog's keys do not reach
// the form that owns the dialog.
QWidget* nearestPreviewForm(QWidget* control) {
  for (QWidget* w = control; w; w = w->parentWidget()) {
    auto it = registry().constFind(w);
    if (it != registry().constEnd() && it->preview) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// Shows the keys of focused controls to their form first, as the focus
// widget receives them (not again while they travel up to the parents).
class KeyPreviewFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w != QApplication::focusWidget() || w->property("hisOwnKeyPreview").toBool()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!RunFormKeyPreview(w, key)) return false;
    key->accept();
    return true;
  }
};

void ensurePreviewFilter() {
  // The filter belongs to the application, so the guarded pointer turns null when that goes, and a
  // new application gets a new filter.
  static QPointer<KeyPreviewFilter> filter;
  if (!filter && qApp) {
    filter = new KeyPreviewFilter(qApp);
    qApp->installEventFilter(filter);
  }
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

void SetFormKeyHandlers(QWidget* form, const FormKeyHandlers& handlers) { entryFor(form).handlers = handlers; }

FormKeyHandlers GetFormKeyHandlers(QWidget* form) { return registry().value(form).handlers; }

void SetKeyPreview(QWidget* form, bool on) {
  entryFor(form).preview = on;
  if (on) ensurePreviewFilter();
}

bool KeyPreview(QWidget* form) { return registry().value(form).preview; }

// Key-down runs first, key-press only for a key with text and only on its first character. Setting
// key to 0 or the character to QChar() takes the key; another value written there does not change
// the event, which goes on as typed.
bool RunFormKeyPreview(QWidget* control, QKeyEvent* event) {
  QWidget* form = nearestPreviewForm(control);
  if (!form) return false;
  // Copies: a handler may replace the form's handlers while it runs.
  const FormKeyHandlers h = registry().value(form).handlers;
  int key = event->key();
  if (h.onKeyDown) h.onKeyDown(key, event->modifiers());
  if (key == 0) return true;
  const QString text = event->text();
  if (!text.isEmpty() && h.onKeyPress) {
    QChar ch = text.at(0);
    h.onKeyPress(ch);
    if (ch.isNull()) return true;
  }
  return false;
}

// ---- TFormKey ----------------------------------------------------------

bool MoveFocusInForm(QWidget* form, bool previous) {
  if (!form) return false;
  QWidget* start = QApplication::focusWidget();
  if (!start || !form->isAncestorOf(start)) start = form->focusWidget();
  if (!start || !form->isAncestorOf(start)) start = form;
  QWidget* w = start;
  // The focus chain is a ring through the whole window, so coming back to the start means nothing
  // fits; widgets outside the form are passed over. The guard bounds the walk if the start is not
  // met again.
  for (int guard = 0; guard < 100000; ++guard) {
    w = previous ? w->previousInFocusChain() : w->nextInFocusChain();
    if (!w || w == start) return false;
    if (w != form && form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
        !w->focusProxy() && w->isVisibleTo(form) && w->isEnabled()) {
      w->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

TFormKey::TFormKey(QWidget* form) : QObject(nullptr), form_(form) {
  if (!form) throw std::logic_error("TFormKey needs a form");
  // This object has no parent yet, so the loop cannot find the object itself, and a refused one
  // leaves the form unchanged.
  for (QObject* child : form->children())
    if (qobject_cast<TFormKey*>(child)) throw std::logic_error("TFormKey can have only one instance per form");
  setParent(form);
  SetKeyPreview(form, true);
  // The present handlers are saved before they are replaced. Handlers set on the form afterwards
  // would displace both these and the saved ones, so a form sets its own first.
  const FormKeyHandlers saved = GetFormKeyHandlers(form);
  SavedOnKeyDown = saved.onKeyDown;
  SavedOnKeyPress = saved.onKeyPress;
  FormKeyHandlers own;
  own.onKeyDown = [this](int& key, Qt::KeyboardModifiers m) { keyDown(key, m); };
  own.onKeyPress = [this](QChar& ch) { keyPress(ch); };
  SetFormKeyHandlers(form, own);
}

TFormKey::~TFormKey() = default;

void TFormKey::keyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if (Active) {
    QWidget* fw = QApplication::focusWidget();
    // Noted before the focus moves, as keyPress runs afterwards, when the focus may already be on
    // a button.
    ActiveWasEdit = qobject_cast<QLineEdit*>(fw) || qobject_cast<QTextEdit*>(fw) || qobject_cast<QPlainTextEdit*>(fw);
    if (Options.testFlag(moUpDn)) {
      if (key == Qt::Key_Down) MoveFocusInForm(form_, false);
      else if (key == Qt::Key_Up) MoveFocusInForm(form_, true);
    }
    if (Options.testFlag(moEnter) && isEnter(key)) MoveFocusInForm(form_, false);
  }
  // The key goes on: to the form's own handler and then to the control it
  // was typed in, whose own key handling (a lookup on Enter) still runs.
  if (SavedOnKeyDown) SavedOnKeyDown(key, modifiers);
}

void TFormKey::keyPress(QChar& ch) {
  // An emptied character makes RunFormKeyPreview report the key as taken, so an Enter typed in an
  // edit does not reach that edit. The saved handler still runs and gets the emptied character.
  if (Active && EditNoBeep && ActiveWasEdit && (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))) ch = QChar();
  if (SavedOnKeyPress) SavedOnKeyPress(ch);
}

// ---- TUserMaskEdit -----------------------------------------------------

TUserMaskValues ResolveUserMask(TUserMaskValues oldSet, TUserMaskValues v) {
  if (v == oldSet) return v;
  // The test reads v as already reduced, so earlier rules win: uvInt and uvDate added together
  // leave uvInt. A class added to an existing set displaces the old one: from uvDate, adding uvInt
  // gives uvInt; from uvInt, adding uvDate gives uvDate alone. Digit classes may stay beside a
  // letter class.
  auto added = [&](TUserMaskValue m) { return v.testFlag(m) && !oldSet.testFlag(m); };
  for (TUserMaskValue m : {uvInt, uvMinusInt, uvFloat, uvMinusFloat})
    if (added(m)) v &= ~TUserMaskValues(uvDate);
  if (added(uvDate)) v = uvDate;
  if (added(uvLetter)) v &= ~TUserMaskValues(uvLowerLetter | uvUperLetter | uvDate);
  if (added(uvLowerLetter)) v &= ~TUserMaskValues(uvUperLetter | uvLetter | uvDate);
  if (added(uvUperLetter)) v &= ~TUserMaskValues(uvLowerLetter | uvLetter | uvDate);
  return v;
}

TUserMaskEdit::TUserMaskEdit(QWidget* parent) : QLineEdit(parent) {
  DatePicker = new QCalendarWidget(this);
  DatePicker->setWindowFlags(Qt::Popup);
  DatePicker->hide();
  DatePicker->installEventFilter(this);
  connect(DatePicker, &QCalendarWidget::clicked, DatePicker, &QWidget::hide);
  connect(DatePicker, &QCalendarWidget::activated, DatePicker, &QWidget::hide);
}

// The base class deletes the calendar after this class's part is gone, so the filter comes off
// first.
TUserMaskEdit::~TUserMaskEdit() { DatePicker->removeEventFilter(this); }

void TUserMaskEdit::setUserMaskType(TUserMaskValues value) {
  maskType_ = ResolveUserMask(maskType_, value);
  // The mask fixes the length and supplies the dashes, which is why FilterChar skips the length
  // test for dates and drops a typed dash.
  setInputMask(maskType_.testFlag(uvDate) ? QStringLiteral("9999-99-99;_") : QString());
}

QChar TUserMaskEdit::FilterChar(QChar ch) const {
  if (maskType_ == TUserMaskValues()) return ch;
  if (ch == QLatin1Char('\b')) return ch;
  // Qt's own "no limit" is 32767; only a length set on purpose counts.
  const int limit = maxLength() < 32767 ? maxLength() : 0;
  if (!maskType_.testFlag(uvDate) && limit > 0 && text().size() >= limit) return QChar();
  const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
  const bool letter = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
  bool ok = false;
  if (digit) ok = bool(maskType_ & (uvInt | uvMinusInt | uvFloat | uvMinusFloat | uvDate));
  else if (ch == QLatin1Char('-')) ok = bool(maskType_ & (uvMinusInt | uvMinusFloat));
  else if (ch == QLatin1Char('.')) ok = bool(maskType_ & (uvFloat | uvMinusFloat));
  else if (letter) ok = bool(maskType_ & (uvLetter | uvLowerLetter | uvUperLetter));
  if (!ok) return QChar();
  if (letter && maskType_.testFlag(uvLowerLetter) && !maskType_.testFlag(uvUperLetter)) return ch.toLower();
  if (letter && maskType_.testFlag(uvUperLetter) && !maskType_.testFlag(uvLowerLetter)) return ch.toUpper();
  return ch;
}

void TUserMaskEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (maskType_ == TUserMaskValues() || event->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QChar ch = FilterChar(text.at(0));
  if (ch.isNull()) {
    event->accept();
    return;
  }
  if (ch == text.at(0)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A converted letter needs a new event, as the base class inserts the event's text; its accepted
  // state is copied back to the event Qt is watching.
  QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(ch), event->isAutoRepeat(),
                    ushort(event->count()));
  QLineEdit::keyPressEvent(&changed);
  event->setAccepted(changed.isAccepted());
}

void TUserMaskEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  if (maskType_.testFlag(uvDate)) OpenDatePicker();
}

void TUserMaskEdit::OpenDatePicker() {
  const QDate d = QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
  if (d.isValid()) DatePicker->setSelectedDate(d);
  setFrame(false);
  DatePicker->move(mapToGlobal(QPoint(0, height())));
  DatePicker->show();
}

void TUserMaskEdit::TakePickedDate() {
  // The hide() below raises the Hide event that eventFilter answers with this same method; taking_
  // stops that second pass.
  if (taking_) return;
  taking_ = true;
  setText(DatePicker->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
  setFrame(true);
  DatePicker->hide();
  setFocus();
  taking_ = false;
}

bool TUserMaskEdit::eventFilter(QObject* watched, QEvent* event) {
  // The calendar closing, by a choice or otherwise, hands its date back.
  if (watched == DatePicker && event->type() == QEvent::Hide) TakePickedDate();
  return QLineEdit::eventFilter(watched, event);
}

// ---- TExpandComboBox ---------------------------------------------------

TExpandComboBox::TExpandComboBox(QWidget* parent) : QComboBox(parent) {}

TExpandComboBox::~TExpandComboBox() = default;

QString TExpandComboBox::currentValue() const {
  const int i = currentIndex();
  return i >= 0 && i < Values.size() ? Values.at(i) : QString();
}

void FillComboFromTable(TExpandComboBox* box, const QString& tableName, const QString& condition,
                        const QString& nameField, const QString& valueField, int itemIndex, bool addEmptyFirst,
                        const Binds& binds) {
  if (!box || tableName.isEmpty() || nameField.isEmpty() || valueField.isEmpty()) return;
  box->clearEditText();
  box->clear();
  box->Values.clear();
  // The names and the condition are pasted into the statement, so each is checked before it is
  // built.
  requireSqlTable(tableName);
  requireSqlName(nameField);
  requireSqlName(valueField);
  requireBoundCondition(condition);
  QString sql = "select " + nameField + "," + valueField + " from " + tableName;
  if (!condition.trimmed().isEmpty()) sql += " where " + condition;
  QSqlQuery q = HisDb().select(sql, binds);
  // The blank entry goes into both lists to keep their indexes equal; itemIndex counts it, so the
  // first row read is then entry 1.
  if (addEmptyFirst) {
    box->addItem(QString());
    box->Values << QString();
  }
  while (q.next()) {
    box->addItem(q.value(0).toString());
    box->Values << q.value(1).toString();
  }
  box->setCurrentIndex(itemIndex >= 0 && itemIndex < box->count() ? itemIndex : -1);
}

QLineEdit* NamedLineEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QLineEdit* ReadOnlyLineEdit(QWidget* parent, const char* name) {
  QLineEdit* e = NamedLineEdit(parent, name);
  e->setReadOnly(true);
  return e;
}

QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

void MarkRequiredField(QWidget* field) {
  if (!field || !field->window()) return;
  // Finds captions by their buddy, so the label must be linked and the field placed in its window
  // beforehand; each label with this buddy is marked.
  for (QLabel* l : field->window()->findChildren<QLabel*>()) {
    if (l->buddy() != field) continue;
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    l->setToolTip(QStringLiteral("必填"));
  }
}

void SetupCardNoEdit(QWidget* readButton, QLineEdit* cardEdit) {
  StyleCardNoEdit(readButton, cardEdit, QApplication::palette().color(QPalette::Window));
}

void StyleCardNoEdit(QWidget* button, QLineEdit* edit, const QColor& colour) {
  const CardNoEditStyle s = CardNoEditStyleFor(CurrentCardKinds());
  if (button) button->setVisible(s.buttonVisible);
  if (!edit) return;
  edit->setEchoMode(s.password ? QLineEdit::Password : QLineEdit::Normal);
  edit->setReadOnly(s.readOnly);
  // ClickFocus still lets the mouse in, but MoveFocusInForm passes over the edit.
  edit->setFocusPolicy(s.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  if (s.recolour) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
  }
}

}  // namespace his

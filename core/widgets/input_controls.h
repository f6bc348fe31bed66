#pragma once
// The input controls the working forms share besides the lookup edit: the
// masked edit for numbers, letters and dates, the combo box that carries a
// code behind each name, the component that turns Enter and the arrow keys
// into focus moves, and the key preview that forms use to see keys before
// their controls do.

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QFlags>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <functional>

#include "core/db/database.h"

class QKeyEvent;
class QLabel;

namespace his {

// ---- key preview -------------------------------------------------------

// A form's key handlers. The key-down handler sees every key first and sets
// the key to 0 to keep it from the control; the key-press handler sees the
// typed character and clears it (QChar()) to drop it.
struct FormKeyHandlers {
  std::function<void(int& key, Qt::KeyboardModifiers modifiers)> onKeyDown;
  std::function<void(QChar& ch)> onKeyPress;
};
void SetFormKeyHandlers(QWidget* form, const FormKeyHandlers& handlers);
FormKeyHandlers GetFormKeyHandlers(QWidget* form);
// With key preview on, the handlers see the keys of the form's controls
// before the controls do.
void SetKeyPreview(QWidget* form, bool on);
bool KeyPreview(QWidget* form);
// Runs the preview of the nearest previewing form of a control; true when
// the key was taken. Controls that decide first which keys reach their form
// (the lookup edit) set the property "hisOwnKeyPreview" and call this
// themselves for the keys they pass on.
bool RunFormKeyPreview(QWidget* control, QKeyEvent* event);

// ---- TFormKey ----------------------------------------------------------

enum TMoveOption { moEnter = 0x1, moUpDn = 0x2 };
Q_DECLARE_FLAGS(TMoveOptions, TMoveOption)

// Enter (moEnter) and Down move the focus to the next control, Up to the
// previous one (moUpDn), like Tab. At most one per form; the form's key
// handlers present at its creation still run after it.
class TFormKey : public QObject {
  Q_OBJECT
 public:
  // Throws std::logic_error "TFormKey can have only one instance per form".
  explicit TFormKey(QWidget* form);
  ~TFormKey() override;

  bool Active = false;
  TMoveOptions Options = TMoveOptions(moEnter | moUpDn);
  bool EditNoBeep = true;

 private:
  void keyDown(int& key, Qt::KeyboardModifiers modifiers);
  void keyPress(QChar& ch);

  QWidget* form_;
  std::function<void(int&, Qt::KeyboardModifiers)> SavedOnKeyDown;
  std::function<void(QChar&)> SavedOnKeyPress;
  bool ActiveWasEdit = false;
};

// Moves the focus to the next (or previous) control of the form that takes
// the focus by Tab; false when there is none.
bool MoveFocusInForm(QWidget* form, bool previous);

// ---- TUserMaskEdit -----------------------------------------------------

enum TUserMaskValue {
  uvInt = 0x01,
  uvMinusInt = 0x02,
  uvFloat = 0x04,
  uvMinusFloat = 0x08,
  uvDate = 0x10,
  uvLetter = 0x20,
  uvLowerLetter = 0x40,
  uvUperLetter = 0x80,
};
Q_DECLARE_FLAGS(TUserMaskValues, TUserMaskValue)

// The set a change of classes leaves: digit classes combine, the letter
// classes exclude each other, a date edit is nothing else.
TUserMaskValues ResolveUserMask(TUserMaskValues oldSet, TUserMaskValues newSet);

class TUserMaskEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TUserMaskEdit(QWidget* parent = nullptr);
  ~TUserMaskEdit() override;

  TUserMaskValues UserMaskType() const { return maskType_; }
  void setUserMaskType(TUserMaskValues value);

  // The calendar a double click on a date edit opens; hidden otherwise.
  QCalendarWidget* DatePicker = nullptr;
  void OpenDatePicker();
  void TakePickedDate();

  // The character the typing rules make of one typed; QChar() drops it.
  QChar FilterChar(QChar ch) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TUserMaskValues maskType_;
  bool taking_ = false;
};

// ---- TExpandComboBox ---------------------------------------------------

// Values[i] is the code of the entry Items[i].
class TExpandComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TExpandComboBox(QWidget* parent = nullptr);
  ~TExpandComboBox() override;

  QStringList Values;
  void setValues(const QStringList& values) { Values = values; }
  // The code of the chosen entry; "" when nothing is chosen.
  QString currentValue() const;
};

// Fills the box with nameField (shown) and valueField (the code) of the rows
// of tableName, with the condition (and its binds) when one is given; the
// condition may carry the ordering ("1=1 order by QTLBBH"). Database errors
// pass to the caller with the box already cleared; so does a DbError for a
// table or field that is not a plain name, for a condition holding a value
// in its text instead of a bind, and for one holding a query of its own.
void FillComboFromTable(TExpandComboBox* box, const QString& tableName, const QString& condition,
                        const QString& nameField, const QString& valueField, int itemIndex, bool addEmptyFirst,
                        const Binds& binds = {});

// A line edit under `parent` named as the form names it (its tests and the
// field rules find it by that name); the read-only one only shows.
QLineEdit* NamedLineEdit(QWidget* parent, const char* name);
QLineEdit* ReadOnlyLineEdit(QWidget* parent, const char* name);
// The caption of a field; its "&" letter (Alt) takes the cashier to the field.
QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy);
// Marks the caption of a field the desk will not go on without (its buddy
// label, in the colour of a required field, with the tip "必填"), so the
// cashier sees what to fill before the desk refuses.
void MarkRequiredField(QWidget* field);

// Styles a card-number edit and its read button after the workstation's card
// configuration, read-only edits on the menu colour.
void SetupCardNoEdit(QWidget* readButton, QLineEdit* cardEdit);

// Shows or hides the read-card button and sets the card edit's password
// echo, read-only state, tab stop and (read-only) background colour.
void StyleCardNoEdit(QWidget* button, QLineEdit* edit, const QColor& colour);

}  // namespace his

Q_DECLARE_OPERATORS_FOR_FLAGS(his::TMoveOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(his::TUserMaskValues)

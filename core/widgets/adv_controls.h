#pragma once
// The system's own input controls of the print templates' dialogs and
// preview: TCCAdvEdit (an edit with numeric display rules and a code/name
// pair), TCCAdvComboBox (a combo box carrying an id per item) and
// TCCAdvDatePicker (a date picker whose calendar names the weekdays 一…日),
// and TfrmQueryModel "子窗体模板--查询统计类", the base form of query windows.
//
// The properties for saving a value to a table are declared as the template
// files name them; no behaviour is attached to them.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStringList>

#include "core/widgets/base_forms.h"

namespace his {

class TCCAdvEdit : public QLineEdit {
  Q_OBJECT
 public:
  enum EditType { etString, etNumeric, etFloat, etMoney };

  explicit TCCAdvEdit(QWidget* parent = nullptr);

  EditType EditType_ = etString;
  int Precision = 0;
  QString Bm;  // the code of the current value
  QString Mc;  // the name of the current value
  bool AutoBmMc = false;
  bool ClearXsZero = true;
  bool ZeroToEmpty = true;
  int FixLength = 3;
  bool EnterToTab = false;
  // Declared for saving the value; without behaviour.
  bool AutoSaveBm = false;
  QString TableName, TableField, TableBmField;
  bool AutoSaveToDb = false;

  // What entering and leaving the control make of its text.
  void DoEnter();
  void DoExit();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  bool decimalType() const { return EditType_ == etFloat || EditType_ == etMoney; }
  void padNumeric();
  // Drops trailing zeros (and a final "."); at most `limit` characters.
  void trimZeros(int limit);
};

class TCCAdvComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TCCAdvComboBox(QWidget* parent = nullptr);
  // One id per item, at the item's position.
  QStringList ItemsId;
  void setItemsId(const QStringList& ids) { ItemsId = ids; }
  // The id of the chosen item; "" when nothing is chosen.
  QString currentId() const;
  // Declared for saving the value; without behaviour.
  QString TableName, TableField;
  bool AutoSaveToDb = false;
};

class TCCAdvDatePicker : public QDateEdit {
  Q_OBJECT
 public:
  explicit TCCAdvDatePicker(QWidget* parent = nullptr);
  // The calendar's name of a weekday (1 Monday … 7 Sunday).
  static QString DayName(int dayOfWeek);
};

class TfrmQueryModel : public TfrmRootModel {
  Q_OBJECT
 public:
  explicit TfrmQueryModel(QWidget* parent = nullptr);
  // The close command.
  void CloseClick() { close(); }
};

}  // namespace his

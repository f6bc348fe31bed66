#pragma once
// What the pick dialogs (the item picker of charge entry, the in-hospital
// patient picker, …) share around their list: a top row with a filter and the
// search box, and the keys typed in the search box that act on the list —
// Enter or Space choose the current row, the arrow keys move it by one row,
// the page keys by a page — while Enter in a filter goes back to the search
// box.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QDialog;
class QEvent;
class QGridLayout;
class QLineEdit;
class QObject;
class QWidget;

namespace his {

bool IsEnterKey(int key);

// A filter with its caption, then "输入码" and the search box, on one row.
QGridLayout* FilterAndSearchRow(QWidget* owner, const QString& filterCaption, QWidget* filter, QLineEdit* search);

class PickerKeys {
 public:
  PickerKeys(QLineEdit* search, std::vector<QObject*> filters, int pageRows, std::function<void()> choose,
             std::function<void(int)> move)
      : search_(search), filters_(std::move(filters)), pageRows_(pageRows), choose_(std::move(choose)),
        move_(std::move(move)) {}
  // Called from the dialog's event filter (the search box and the filters
  // installed on it); true when the key was taken.
  bool handle(QObject* watched, QEvent* event) const;

 private:
  QLineEdit* search_;
  std::vector<QObject*> filters_;
  int pageRows_;
  std::function<void()> choose_;
  std::function<void(int)> move_;
};

// Keys typed at speed while a pick dialog opens still reach the window that
// opened it (the dialog is not up, or not yet the active window). While
// this lives, such keys go on, in their order, into the dialog's search
// box, and that window takes no click and no close request.
class TypeAheadCatcher : public QObject {
 public:
  TypeAheadCatcher(QWidget* opener, QLineEdit* search);
  ~TypeAheadCatcher() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* opener_;
  QLineEdit* search_;
};

// Runs a pick dialog that a key typed into a grid or a field opened: the
// keys typed behind that one, before the dialog is up, go into its search box
// in order; then the dialog runs modally. Its result.
int ExecTypedAhead(QDialog* picker, QLineEdit* search);

}  // namespace his

/*
 * Gives pick dialogs their shared top row and keyboard handling, and carries keys typed while a
 * dialog opens into its search box. PickerKeys turns key presses from the search box and the
 * filters into callbacks or a focus change. ExecTypedAhead keeps a TypeAheadCatcher alive for its
 * whole run, flushes waiting events and then runs the dialog, unless a forwarded key has already
 * finished it.
 */
#include "core/widgets/picker_keys.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace his {

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QGridLayout* FilterAndSearchRow(QWidget* owner, const QString& filterCaption, QWidget* filter, QLineEdit* search) {
  auto* row = new QGridLayout;
  row->addWidget(new QLabel(filterCaption, owner), 0, 0);
  row->addWidget(filter, 0, 1);
  row->addWidget(new QLabel(QStringLiteral("输入码"), owner), 0, 2);
  row->addWidget(search, 0, 3);
  return row;
}

bool PickerKeys::handle(QObject* watched, QEvent* event) const {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == search_) {
    if (IsEnterKey(key) || key == Qt::Key_Space) {
      choose_();
      return true;
    }
    // The step goes to move_ unclamped: with pageRows_ 10, Page Up passes -10 even on the first
    // row, so the callback has to keep to the ends of the list.
    const int step = key == Qt::Key_Down       ? 1
                     : key == Qt::Key_Up       ? -1
                     : key == Qt::Key_PageDown ? pageRows_
                     : key == Qt::Key_PageUp   ? -pageRows_
                                               : 0;
    if (step != 0) {
      move_(step);
      return true;
    }
    return false;
  }
  if (IsEnterKey(key) && std::find(filters_.begin(), filters_.end(), watched) != filters_.end()) {
    search_->setFocus();
    return true;
  }
  return false;
}

TypeAheadCatcher::TypeAheadCatcher(QWidget* opener, QLineEdit* search) : opener_(opener), search_(search) {
  if (opener_) qApp->installEventFilter(this);
}

TypeAheadCatcher::~TypeAheadCatcher() {
  if (opener_) qApp->removeEventFilter(this);
}

bool TypeAheadCatcher::eventFilter(QObject* watched, QEvent* event) {
  // A forwarded key comes through this application-wide filter a second time; its target sits in
  // the picker's window, not in opener_, so it passes instead of looping.
  if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != opener_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* k = static_cast<QKeyEvent*>(event);
      QKeyEvent typed(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
      QCoreApplication::sendEvent(search_, &typed);
      return true;
    }
    case QEvent::ShortcutOverride:
      // Taken as a key for the search box, not as a menu shortcut.
      event->accept();
      return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

int ExecTypedAhead(QDialog* picker, QLineEdit* search) {
  const TypeAheadCatcher typeAhead(picker->parentWidget() ? picker->parentWidget()->window() : nullptr, search);
  search->setCursorPosition(search->text().size());
  // The keys already waiting are delivered while the opener's window still
  // takes them; once the picker is shown modally that window drops its keys.
  bool closed = false;
  const auto watch = QObject::connect(picker, &QDialog::finished, picker, [&closed] { closed = true; });
  QCoreApplication::processEvents();
  // The lambda writes to a local variable, so the connection must not outlive this call.
  QObject::disconnect(watch);
  // A waiting key may have finished the picker already; exec would show it again and wait for a
  // second answer.
  if (closed) return picker->result();
  return picker->exec();
}

}  // namespace his

#include "core/widgets/mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>

#include "core/widgets/input_controls.h"

namespace his {

namespace {

QChar UnderlinedLetter(const QString& text) {
  for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < text.size();
       i = text.indexOf(QLatin1Char('&'), i + 2)) {
    if (text.at(i + 1) != QLatin1Char('&')) return text.at(i + 1).toUpper();
  }
  return {};
}

bool Usable(const QWidget* w, const QWidget* window) { return w->isEnabled() && w->isVisibleTo(window); }

// What Alt+letter does inside the window; nullptr when nothing there underlines it.
QWidget* OwnerOf(QWidget* window, QChar letter) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (Usable(b, window) && UnderlinedLetter(b->text()) == letter) return b;
  for (QGroupBox* g : window->findChildren<QGroupBox*>())
    if (Usable(g, window) && UnderlinedLetter(g->title()) == letter) return g;
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->buddy() && Usable(l->buddy(), window) && UnderlinedLetter(l->text()) == letter) return l;
  return nullptr;
}

// Whether a shown but disabled control of the window underlines the letter:
// the letter is the window's then, and does nothing while it is disabled.
bool DisabledOwnerOf(QWidget* window, QChar letter) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (!b->isEnabled() && b->isVisibleTo(window) && UnderlinedLetter(b->text()) == letter) return true;
  for (QGroupBox* g : window->findChildren<QGroupBox*>())
    if (!g->isEnabled() && g->isVisibleTo(window) && UnderlinedLetter(g->title()) == letter) return true;
  return false;
}

void Activate(QWidget* owner) {
  if (auto* b = qobject_cast<QAbstractButton*>(owner)) {
    b->setFocus(Qt::ShortcutFocusReason);
    b->click();
  } else if (auto* l = qobject_cast<QLabel*>(owner)) {
    l->buddy()->setFocus(Qt::ShortcutFocusReason);
  } else {
    // A group box's letter goes to its first field.
    owner->setFocus(Qt::ShortcutFocusReason);
    if (QWidget* next = owner->nextInFocusChain(); next && owner->isAncestorOf(next))
      next->setFocus(Qt::ShortcutFocusReason);
  }
}

QChar AltLetter(const QKeyEvent* k) {
  if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != Qt::AltModifier) return {};
  if (k->key() < Qt::Key_A || k->key() > Qt::Key_Z) return {};
  return QChar(char16_t(u'A' + (k->key() - Qt::Key_A)));
}

const QString kKeeperName = QStringLiteral("his_OwnMnemonics");

class OwnMnemonics : public QObject {
 public:
  explicit OwnMnemonics(QWidget* window) : QObject(window), window_(window) {
    setObjectName(kKeeperName);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    if (!window_ || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w != QApplication::focusWidget() || (w != window_ && !window_->isAncestorOf(w))) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const QChar letter = AltLetter(k);
    if (letter.isNull()) return false;
    QWidget* owner = OwnerOf(window_, letter);
    // A desk's 查找(&U) switched off keeps its letter from the menu bar's
    // 系统维护(&U): the letter does nothing rather than open another menu.
    const bool ownDisabled = !owner && DisabledOwnerOf(window_, letter);
    if (event->type() == QEvent::ShortcutOverride) {
      // Taken here, the menu bar does not see the letter.
      if (owner || ownDisabled) k->accept();
      return false;
    }
    if (owner) {
      Activate(owner);
      return true;
    }
    if (ownDisabled) return true;
    // The window's own key handlers still see a letter nothing underlines;
    // it is a command, never text.
    RunFormKeyPreview(w, k);
    return true;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void KeepOwnMnemonics(QWidget* window) {
  // Once per window: a desk shown again keeps the keeper it has.
  if (!window || !qApp || window->findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly)) return;
  new OwnMnemonics(window);
}

}  // namespace his

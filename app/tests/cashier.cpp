/*
 * Plays a scenario, written as a coroutine, against the running program from inside its own event
 * loop. Each wait parks the coroutine's handle with a condition and a deadline; a timer polls the
 * condition and resumes the scenario when it holds or the time is up. Keys and clicks are posted
 * to the event loop instead of being sent from the coroutine, so a modal box they open cannot
 * block the scenario that has to answer it. Everything shares one waiting handle, so one wait is
 * pending at a time.
 */
#include "app/tests/cashier.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QPlainTextEdit>

namespace his::acceptance {

// Unset or empty gives 120 * 1000 = 120000 ms. Text that is no number reads as 0, which makes the
// deadline immediate: a wait whose condition does not already hold then fails almost at once.
qint64 Cashier::hangGuardMs() {
  const QByteArray v = qgetenv("HIS_ACCEPTANCE_HANG_SECONDS");
  return (v.isEmpty() ? 120 : v.toLongLong()) * 1000;
}

Cashier::Cashier() {
  poll_.setInterval(2);
  QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
}

Cashier::~Cashier() { poll_.stop(); }

// Runs nothing of the scenario yet: it is parked with a condition that always holds, so the first
// tick starts it inside the event loop.
void Cashier::start(Step<void> scenario) {
  scenario_.emplace(std::move(scenario));
  waiting_ = scenario_->handle();
  ready_ = [] { return true; };
  waitingFor_ = "the program's event loop";
  deadline_ = QDateTime::currentMSecsSinceEpoch() + hangGuardMs();
  poll_.start();
}

bool Cashier::finished() const { return !scenario_ || scenario_->handle().done(); }

void Cashier::tick() {
  // Code run by the scenario may process events and so fire the timer again; resuming a coroutine
  // that is already running is undefined behaviour.
  if (running_ || !waiting_) return;
  ++passes_;
  // Boxes the scenario answers whenever they come, before it looks at anything else.
  if (QWidget* m = activeModal(); m && m->isVisible()) {
    const BoxSeen seen = read(m);
    // The first entry that matches and has a usable button wins. The return leaves the scenario
    // parked for this tick, and the guarded pointer makes a click posted twice harmless once the
    // button is deleted.
    for (const StandingAnswer& a : standing_) {
      if (!seen.text.contains(a.text)) continue;
      if (QAbstractButton* b = buttonOf(m, a.button)) {
        QPointer<QAbstractButton> target(b);
        post([target] {
          if (target) QTest::mouseClick(target, Qt::LeftButton);
        });
        return;
      }
    }
  }
  bool go = false;
  // An exception must not escape into Qt's event loop; a condition that throws ends the wait
  // instead.
  try {
    go = ready_ && ready_();
  } catch (...) {
    go = true;
  }
  if (!go && QDateTime::currentMSecsSinceEpoch() > deadline_) {
    timedOut_ = true;
    go = true;
  }
  if (go) resumeNow();
}

void Cashier::resumeNow() {
  // Emptied before resuming, because the scenario's next wait fills both fields during resume();
  // clearing them afterwards would lose that wait.
  std::coroutine_handle<> h = std::exchange(waiting_, {});
  ready_ = nullptr;
  running_ = true;
  h.resume();
  running_ = false;
  if (finished()) {
    poll_.stop();
    if (auto e = scenario_->handle().promise().error) {
      try {
        std::rethrow_exception(e);
      } catch (const ScenarioStopped& s) {
        stopped_ = s.why;
      } catch (const std::exception& ex) {
        stopped_ = QString::fromUtf8(ex.what());
      } catch (...) {
        stopped_ = "an unknown exception";
      }
    }
    if (onEnd) onEnd();
  }
}

// Returns before the action runs. An action that opens a modal box then blocks in the box's nested
// event loop, where the poll timer keeps ticking.
void Cashier::post(std::function<void()> action) {
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
}

// The deadline starts afresh here, so the hang guard limits a single wait and not the whole
// scenario.
void Cashier::Wait::await_suspend(std::coroutine_handle<> h) {
  if (qEnvironmentVariableIsSet("HIS_ACCEPTANCE_TRACE") && what != "the event loop") qDebug("cashier waits for %s", qPrintable(what));
  c->waiting_ = h;
  c->ready_ = ready;
  c->waitingFor_ = what;
  c->timedOut_ = false;
  c->deadline_ = QDateTime::currentMSecsSinceEpoch() + hangGuardMs();
}

// Turns a timeout into an exception at the waiting line, naming the box in front and the focus as
// they are at that moment.
void Cashier::Wait::await_resume() {
  if (c->timedOut_) {
    c->timedOut_ = false;
    QString front;
    if (QWidget* m = activeModal()) front = QString(" (in front: ") + m->metaObject()->className() + " \"" + read(m).text + "\")";
    if (QWidget* f = QApplication::focusWidget())
      front += QString(" (focus on ") + f->metaObject()->className() + " " +
               (f->objectName().isEmpty() && f->parentWidget() ? f->parentWidget()->objectName() : f->objectName()) + ")";
    throw ScenarioStopped{"waited in vain for " + what + front};
  }
}

Cashier::Wait Cashier::until(QString what, std::function<bool()> ready) {
  return Wait{this, std::move(what), std::move(ready)};
}

// With passes_ at 40 and passes 2, the wait ends on the tick that brings the count to 42.
Cashier::Wait Cashier::settle(int passes) {
  const int until = passes_ + passes;
  return Wait{this, "the event loop", [this, until] { return passes_ >= until; }};
}

QWidget* Cashier::activeModal() { return QApplication::activeModalWidget(); }

QWidget* Cashier::focused() {
  if (QWidget* w = QApplication::focusWidget()) return w;
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  if (QWidget* a = QApplication::activeWindow()) return a;
  // No window is active once a box has closed on a screen without a window
  // manager; the cashier's eyes (and a desktop) go back to the program's window.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !qobject_cast<QMainWindow*>(w)) continue;
    w->activateWindow();
    QApplication::processEvents();
    return QApplication::focusWidget() ? QApplication::focusWidget() : w;
  }
  return nullptr;
}

// sent is set before the press, which may not return until a box it opened is closed. By then this
// step may have ended, so nothing captured by reference may be touched after the press.
Step<> Cashier::key(int k, Qt::KeyboardModifiers mods) {
  bool sent = false;
  QString target;
  post([&sent, &target, k, mods] {
    sent = true;
    QWidget* w = focused();
    if (!w) return;
    target = w->metaObject()->className();
    // The release goes where the focus is then, as a keyboard's does: the
    // press may have moved the focus or closed the widget it reached.
    QTest::keyPress(w, Qt::Key(k), mods);
    if (QWidget* now = focused()) QTest::keyRelease(now, Qt::Key(k), mods);
  });
  HIS_STEP(until("a key to be taken", [&] { return sent; }));
  HIS_STEP(settle());
}

Step<> Cashier::type(QString text) {
  for (const QChar ch : text) {
    bool sent = false;
    post([&sent, ch] {
      sent = true;
      QWidget* w = focused();
      if (!w) return;
      // A letter or digit goes with its key; other characters (a name in
      // Chinese, as an input method hands it over) as text alone.
      if (ch.unicode() < 0x80 && ch.isLetterOrNumber()) {
        QTest::keyPress(w, ch.toLatin1());
        if (QWidget* now = focused()) QTest::keyRelease(now, ch.toLatin1());
      } else {
        const Qt::Key code = ch == ' ' ? Qt::Key_Space : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, w, code, QString(ch), Qt::NoModifier);
        if (QWidget* now = focused()) QTest::sendKeyEvent(QTest::Release, now, code, QString(ch), Qt::NoModifier);
      }
    });
    HIS_STEP(until("a key to be taken", [&] { return sent; }));
    HIS_STEP(settle());
  }
}

// Looks before pressing, so a focus already in place costs no key. It asks for the real focus
// widget, without the fallback windows of focused().
Step<> Cashier::walkTo(QString what, std::function<bool(QWidget*)> accept, int advance, int maxPresses) {
  for (int i = 0; i < maxPresses; ++i) {
    HIS_STEP(settle());
    if (QWidget* w = QApplication::focusWidget(); w && accept(w)) co_return;
    HIS_STEP(key(advance));
  }
  QWidget* w = QApplication::focusWidget();
  throw ScenarioStopped{"the focus never reached " + what + " (it rests on " +
                        (w ? w->metaObject()->className() + QString(" ") + w->objectName() : QString("nothing")) + ")"};
}

Step<> Cashier::click(QAbstractButton* button) {
  QPointer<QAbstractButton> b(button);
  bool sent = false;
  post([&sent, b] {
    sent = true;
    if (b) QTest::mouseClick(b, Qt::LeftButton);
  });
  HIS_STEP(until("a click to be taken", [&] { return sent; }));
  HIS_STEP(settle());
}

Step<> Cashier::clickAt(QWidget* widget, QPoint at) {
  QPointer<QWidget> w(widget);
  bool sent = false;
  post([&sent, w, at] {
    sent = true;
    if (w) QTest::mouseClick(w, Qt::LeftButton, {}, at);
  });
  HIS_STEP(until("a click to be taken", [&] { return sent; }));
  HIS_STEP(settle());
}

// A negative cell means the first column shown: with columns 0 and 1 hidden, column 2 is clicked.
// Scrolling comes first, so that the rectangle lies inside the viewport.
Step<> Cashier::doubleClick(QAbstractItemView* view, int row, int cell) {
  QPointer<QAbstractItemView> v(view);
  bool sent = false;
  post([&sent, v, row, cell] {
    sent = true;
    if (!v || !v->model()) return;
    int column = cell < 0 ? 0 : cell;
    if (auto* t = qobject_cast<QTableView*>(v.data()); t && cell < 0)
      while (column + 1 < v->model()->columnCount() && t->isColumnHidden(column)) ++column;
    const QModelIndex at = v->model()->index(row, column);
    v->scrollTo(at);
    const QPoint centre = v->visualRect(at).center();
    // A double click is a click, then the double click, at one spot.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, centre);
  });
  HIS_STEP(until("a double click to be taken", [&] { return sent; }));
  HIS_STEP(settle());
}

// Triggering a disabled action does nothing, so without this check the scenario would fail later,
// at an unrelated wait.
Step<> Cashier::pick(QAction* item) {
  if (!item) throw ScenarioStopped{"a menu item the main window does not have"};
  if (!item->isEnabled() || !item->isVisible()) throw ScenarioStopped{"the menu item " + item->text() + " is not offered"};
  QPointer<QAction> a(item);
  bool sent = false;
  post([&sent, a] {
    sent = true;
    if (a) a->trigger();
  });
  HIS_STEP(until("a menu item to be taken", [&] { return sent; }));
  HIS_STEP(settle());
}

BoxSeen Cashier::read(QWidget* box) {
  BoxSeen seen;
  if (!box) return seen;
  seen.caption = box->windowTitle();
  QStringList parts;
  if (auto* mb = qobject_cast<QMessageBox*>(box)) {
    parts << mb->text();
  } else {
    for (QLabel* l : box->findChildren<QLabel*>())
      if (l->isVisible() && !l->text().isEmpty()) parts << l->text();
    for (QTextEdit* t : box->findChildren<QTextEdit*>()) parts << t->toPlainText();
    for (QPlainTextEdit* t : box->findChildren<QPlainTextEdit*>()) parts << t->toPlainText();
  }
  seen.text = parts.join('\n');
  return seen;
}

QAbstractButton* Cashier::buttonOf(QWidget* window, const QString& text) {
  if (!window) return nullptr;
  // A message box's standard buttons by their role, whatever language their
  // texts are in (Qt's Chinese texts are loaded once per process).
  if (auto* mb = qobject_cast<QMessageBox*>(window)) {
    const QHash<QString, QMessageBox::StandardButton> roles = {
        {"是", QMessageBox::Yes}, {"否", QMessageBox::No}, {"确定", QMessageBox::Ok}, {"取消", QMessageBox::Cancel}};
    if (roles.contains(text))
      if (QAbstractButton* b = mb->button(roles.value(text))) return b;
  }
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->isEnabled()) continue;
    QString t = b->text();
    // "是(&Y)" becomes "是(Y)", which starts with "是(" and so matches 是.
    t.remove('&');
    // "是(&Y)" and "是" both answer 是.
    if (t == text || t.startsWith(text + "(")) return b;
  }
  return nullptr;
}

// The box is read before the click, which may delete it. With last set, the click is posted and
// the step ends without waiting for the box to close.
Step<BoxSeen> Cashier::answer(QString button, bool last) {
  QWidget* box = nullptr;
  HIS_STEP(until("a box to answer with " + button, [&] {
    box = activeModal();
    return box && box->isVisible() && buttonOf(box, button);
  }));
  const BoxSeen seen = read(box);
  QPointer<QWidget> gone(box);
  if (last) {
    QPointer<QAbstractButton> b(buttonOf(box, button));
    post([b] {
      if (b) QTest::mouseClick(b, Qt::LeftButton);
    });
    co_return seen;
  }
  HIS_STEP(click(buttonOf(box, button)));
  // The box closes, or its answer opens another in front of it (the dialog's
  // 确定 that asks a question of its own before it closes).
  HIS_STEP(until("the box to close", [&] {
    return !gone || !gone->isVisible() || (activeModal() && activeModal() != gone);
  }));
  co_return seen;
}

// Entries are never removed here, so one answers every later box containing its text.
void Cashier::answerWhenever(QString text, QString button) { standing_.append({std::move(text), std::move(button)}); }

}  // namespace his::acceptance

/*
 * Counts idle seconds and calls the lock function once the configured minutes have passed. The
 * event filter and tick() meet in two fields: activity() clears idleSeconds_ and arms
 * timerEnabled_, while tick() raises the count and disarms the flag on locking.
 */
#include "core/login/idle_lock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace his {

IdleLock::IdleLock(std::function<void()> lock, std::function<bool()> lockShown, QObject* parent)
    : QObject(parent), lock_(std::move(lock)), lockShown_(std::move(lockShown)) {}

IdleLock::~IdleLock() {
  if (hookInstalled_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void IdleLock::setAutoLockMinutes(const QString& minutes) { minutes_ = minutes; }

int IdleLock::lockMinutes() const {
  bool ok = false;
  const int n = minutes_.trimmed().toInt(&ok);
  // The default "-1", an empty text and "5.5" all end at 0 or below, which tick() takes as off.
  return ok ? n : 0;
}

void IdleLock::installHook() {
  if (hookInstalled_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(this);
  hookInstalled_ = true;
}

void IdleLock::startTimer() {
  if (timer_) return;
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &IdleLock::tick);
  timer_->start();
}

void IdleLock::activity() {
  idleSeconds_ = 0;
  timerEnabled_ = true;
}

void IdleLock::tick() {
  if (!timerEnabled_) return;
  const int minutes = lockMinutes();
  if (minutes <= 0) return;
  // With 1 minute set, 61 ticks raise the count to 61 and the 62nd locks.
  if (idleSeconds_ <= minutes * 60) {
    ++idleSeconds_;
    return;
  }
  if (lockShown_ && lockShown_()) return;
  // Disarmed before lock_() runs: if the dialog spins its own event loop, further ticks must not
  // call it again.
  timerEnabled_ = false;
  if (lock_) lock_();
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event) {
  // Every window's events pass here once per target widget; any key-down or
  // mouse movement counts, and nothing is ever swallowed.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseMove) activity();
  return QObject::eventFilter(watched, event);
}

}  // namespace his

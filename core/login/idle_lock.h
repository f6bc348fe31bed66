#pragma once
// The idle lock of the main window: after the configured minutes without a
// key press or mouse movement anywhere in the program, the session is locked.
// Activity is seen by an application-wide event filter; the one-second ticks
// come from a timer, or from the caller (tests drive tick() themselves).

#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace his {

class IdleLock : public QObject {
  Q_OBJECT
 public:
  // lock runs the lock dialog; lockShown says whether it is on screen already.
  IdleLock(std::function<void()> lock, std::function<bool()> lockShown, QObject* parent = nullptr);
  ~IdleLock() override;

  // The minutes text (AutoLockMinutes): only a whole number above 0 turns the lock on.
  void setAutoLockMinutes(const QString& minutes);
  const QString& autoLockMinutes() const { return minutes_; }
  bool lockOn() const { return lockMinutes() > 0; }
  // Installs the activity filter on the application (once).
  void installHook();
  bool hookInstalled() const { return hookInstalled_; }
  // Starts the one-second timer (the program does; tests tick by hand).
  void startTimer();

  // One tick of tmrZDZX.
  void tick();
  // A key-down or mouse movement: the count starts again and the timer runs.
  void activity();

  int idleSeconds() const { return idleSeconds_; }
  bool timerEnabled() const { return timerEnabled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int lockMinutes() const;

  std::function<void()> lock_;
  std::function<bool()> lockShown_;
  QString minutes_ = "-1";
  int idleSeconds_ = 0;
  bool timerEnabled_ = true;
  bool hookInstalled_ = false;
  QTimer* timer_ = nullptr;
};

}  // namespace his

#pragma once
// One running copy per user and workstation: a local socket named after the
// application title marks the running copy. A second start that Login.INI
// does not allow asks the running copy to come to the front and ends; one
// that is allowed goes on by itself.

#include <QObject>
#include <QString>

class QLocalServer;

namespace his {

class SingleInstanceLock : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstanceLock(const QString& title, QObject* parent = nullptr);
  ~SingleInstanceLock() override;

  // True when this process now holds the lock; false when another copy holds it.
  bool tryLock();
  // Asks the copy holding the lock to come to the front; false when none answers.
  bool activateRunningCopy();
  bool isLocked() const { return server_ != nullptr; }
  void release();
  // The socket name of a title: per user, so users of one machine do not meet.
  static QString socketName(const QString& title);

 signals:
  // Another copy asked this one to come to the front.
  void activationRequested();

 private:
  QString title_;
  QLocalServer* server_ = nullptr;
};

// Restores the window when minimised and brings it to the front.
void BringToFront(class QWidget* window);

}  // namespace his

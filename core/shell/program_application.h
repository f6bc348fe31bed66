#pragma once
// The program's application object. A database failure that a working form
// leaves unhandled in one of its event handlers (a lost connection the next
// keystroke finds, a lock wait that ran out) ends that operation, not the
// program: the session's open work is rolled back, so nothing of it is half
// kept, and the cashier reads the failure in the error dialog. Every other
// exception leaves the event loop as before.

#include <QApplication>

#include "core/db/database.h"

namespace his {

class ProgramApplication : public QApplication {
 public:
  // Keeps the freed heap (KeepFreedHeap) before anything is read.
  ProgramApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What ProgramApplication does with a database failure that left an event
// handler: the session's work rolled back, the error dialog shown.
void EndFailedOperation(const QString& errorText);

// One event's delivery, a DbError leaving it ended there (counted as handled).
template <typename Deliver>
bool DeliverEndingFailedOperations(Deliver&& deliver) {
  try {
    return deliver();
  } catch (const DbError& e) {
    EndFailedOperation(e.text());
    return true;
  }
}

}  // namespace his

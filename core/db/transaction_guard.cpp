#include "core/db/transaction_guard.h"

#include <QDebug>

namespace his {

TransactionGuard::~TransactionGuard() {
  if (done_) return;
  try {
    // A transaction lost with its connection is ended too, so that the
    // reopened connection takes statements again.
    if (db_.isConnected() || db_.holdsLostWork()) db_.rollback();
  } catch (const std::exception& e) {
    // A destructor must not throw; the connection reports the failure itself
    // on its next statement.
    qWarning() << "rollback on leaving a transaction failed:" << e.what();
  }
}

void TransactionGuard::commit() {
  done_ = true;
  try {
    db_.commit();
  } catch (...) {
    try {
      if (db_.isConnected()) db_.rollback();
    } catch (...) {
    }
    throw;
  }
}

void TransactionGuard::rollback() {
  done_ = true;
  db_.rollback();
}

}  // namespace his

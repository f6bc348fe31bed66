#pragma once
// One business operation is one transaction: the guard rolls the session's
// open work back when it goes out of scope without commit(), so a throw or an
// early return anywhere in the operation leaves nothing half-written.
//
//   TransactionGuard tx(db);
//   ... statements and procedure calls ...
//   tx.commit();
//
// The session is never in auto-commit, so the guard opens nothing: it owns
// whatever the connection has open from its construction on.
#include "core/db/database.h"

namespace his {

class TransactionGuard {
 public:
  explicit TransactionGuard(Database& db) : db_(db) {}
  ~TransactionGuard();
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;

  // Commits; throws DbError when the commit fails (the work is rolled back then).
  void commit();
  // Rolls back now, for a refusal that is not an error.
  void rollback();
  bool done() const { return done_; }

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace his

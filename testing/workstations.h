#pragma once
// Other workstations of a PostgreSQL test: each on a connection and a thread
// of its own, and the wait until one of them is held on a row lock another
// session holds (the test's own connection, which has not committed yet).
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <atomic>

#include "core/db/database.h"

namespace his::testing {

// Runs `work` on a new connection named `name`; call it in the workstation's
// own thread (a connection belongs to the thread that opened it).
template <typename Work>
void OnWorkstation(const ConnectionSettings& settings, const QString& name, Work work) {
  Database conn(name);
  conn.connect(settings);
  work(conn);
  conn.disconnect();
}

// True once exactly `count` sessions of the database other than
// `holderSessionId` wait on a lock; false when they did not within
// `timeoutMs`. Each look is a connection of its own, so the holder's
// transaction is never touched.
inline bool WorkstationsWaitOnALock(const ConnectionSettings& settings, const QString& holderSessionId, int count,
                                    int timeoutMs) {
  // Watchers of several threads at once need connections of their own names.
  static std::atomic<int> watchers{0};
  const QString name = QStringLiteral("watch_%1").arg(++watchers);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    Database watch(name);
    watch.connect(settings);
    const bool waiting = watch.scalar("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                      "and datname = current_database() and pid <> :me",
                                      {{":me", holderSessionId.toInt()}}).toInt() == count;
    watch.disconnect();
    if (waiting) return true;
    QThread::msleep(20);
  }
  return false;
}

inline bool OneWorkstationWaitsOnALock(const ConnectionSettings& settings, const QString& holderSessionId,
                                       int timeoutMs) {
  return WorkstationsWaitOnALock(settings, holderSessionId, 1, timeoutMs);
}

}  // namespace his::testing

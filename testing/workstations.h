#pragma once
// Other workstations of a PostgreSQL test: each on a connection and a thread
// of its own, and the wait until one of them is held on a row lock another
// session holds (the test's own connection, which has not committed yet).
#include <QElapsedTimer>
#include <QString>
#include <QThread>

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

// True once exactly one session of the database other than `holderSessionId`
// waits on a lock; false when none did within `timeoutMs`. Each look is a
// connection of its own, so the holder's transaction is never touched.
inline bool OneWorkstationWaitsOnALock(const ConnectionSettings& settings, const QString& holderSessionId,
                                       int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    Database watch("watch");
    watch.connect(settings);
    const bool waiting = watch.scalar("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                      "and datname = current_database() and pid <> :me",
                                      {{":me", holderSessionId.toInt()}}).toInt() == 1;
    watch.disconnect();
    if (waiting) return true;
    QThread::msleep(20);
  }
  return false;
}

}  // namespace his::testing

/*
 * Runs one child process to its end, feeding it its whole input first, and returns its exit code
 * and both outputs.
 */
#include "testing/dbadmin_run.h"

#include <QProcess>

#include "testing/test_paths.h"

namespace his::testing {

AdminRun RunDbadmin(const QString& dir, const QStringList& args, const QProcessEnvironment& env,
                    const QByteArray& input) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(DbadminProgram(), QStringList{"--program-dir", dir} + args);
  p.write(input);
  // A child that reads to end of input would otherwise never finish, and the wait below has no
  // time limit.
  p.closeWriteChannel();
  AdminRun r;
  if (!p.waitForFinished(-1)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace his::testing

#pragma once
// his_dbadmin of this build run on a program folder, as an administrator runs it.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace his::testing {

struct AdminRun {
  int code = -1;  // -1: it did not end normally
  QString out, err;
};

// "his_dbadmin --program-dir DIR ARGS...", given `input` on its standard input.
AdminRun RunDbadmin(const QString& dir, const QStringList& args,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                    const QByteArray& input = {});

}  // namespace his::testing

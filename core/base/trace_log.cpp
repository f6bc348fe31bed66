/*
 * Appends trace entries to daily text files, opening and closing the file for each entry, so no
 * handle or buffered text stays between calls.
 */
#include "core/base/trace_log.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/base/app_paths.h"
#include "core/session/session_state.h"

namespace his {

QString TraceLogDir() { return QDir(programDir()).filePath(QStringLiteral("系统模块操作跟踪日志")); }

void WriteTraceLog(const QString& kind, const QString& errorText, const QString& namePart) {
  WriteTraceLogAt(QDateTime::currentDateTime(), kind, errorText, namePart);
}

void WriteTraceLogAt(const QDateTime& now, const QString& kind, const QString& errorText, const QString& namePart) {
  // Checked before the disk is touched: with any value but an exact "Y", even "y", no folder is
  // made and nothing throws.
  if (Session().TraceLogOn != QLatin1String("Y")) return;
  const QString dir = TraceLogDir();
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(dir)) throw std::runtime_error(("cannot create the folder " + dir).toStdString());
  const QString path = QDir(dir).filePath(namePart + now.toString(QStringLiteral("yyyyMMdd")) + ".txt");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
    throw std::runtime_error(("cannot open " + path + ": " + f.errorString()).toStdString());
  const QString line = now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 操作类型：") + kind +
                       QStringLiteral(" 错误信息:") + errorText;
  const QByteArray bytes = (line + '\n' + QString(80, QLatin1Char('-')) + '\n').toUtf8();
  // write() may only buffer, so flush() brings a full disk to light here.
  const bool ok = f.write(bytes) == bytes.size() && f.flush();
  // Taken before close(), which can clear the error text.
  const QString error = f.errorString();
  f.close();
  if (!ok) throw std::runtime_error(("cannot write " + path + ": " + error).toStdString());
}

}  // namespace his

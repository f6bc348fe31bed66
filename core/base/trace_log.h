#pragma once
// The optional operation trace log of a workstation (Login.INI [OTHER]
// CZRZKQ = "Y"): two lines per entry in one file per name part and day, in
// the folder "系统模块操作跟踪日志" under the program folder.

#include <QDateTime>
#include <QString>

namespace his {

// The folder the trace files go to (created on the first write).
QString TraceLogDir();
// Appends "HH:NN:SS 操作类型：kind 错误信息:errorText" and a line of 80 "-" to
// <namePart><YYYYMMDD>.txt when Session().TraceLogOn is "Y". A file that
// cannot be written throws std::runtime_error.
void WriteTraceLog(const QString& kind, const QString& errorText, const QString& namePart);
// The same at a given moment (the day and the time of the line).
void WriteTraceLogAt(const QDateTime& now, const QString& kind, const QString& errorText, const QString& namePart);

}  // namespace his

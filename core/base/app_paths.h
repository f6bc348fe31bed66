#pragma once
// Where the program finds its files: the program folder (Login.INI and the
// other workstation files) and the working folder (message and error files).

#include <QString>

namespace his {

// The folder of the running program, unless HIS_PROGRAM_DIR or
// setProgramDir() names another (tests, a shared installation).
QString programDir();
void setProgramDir(const QString& dir);
// A file in the program folder.
QString programFile(const QString& name);
// The working folder: the current folder of the process.
QString workingDir();
QString workingFile(const QString& name);

}  // namespace his

#pragma once
// What the outside libraries of the bill services share: the script of a
// library's stand-in named in Login.INI ([section] STANDIN, relative to the
// program folder), and the invoice printer made current for a call that
// prints, the previous printer back afterwards whatever the call does.

#include <QString>

namespace his {

// The stand-in's script; empty when none is named or the file is missing
// (the library counts as missing).
QString StandInScript(const QString& section);

// How long a peer may keep the caller waiting while the caller's open work
// holds rows: Login.INI [MAIN] PEERWAIT seconds, 5 unless set (1 to 3600).
int PeerWaitInWorkMs();
// A peer's result when it did not answer within the wait.
inline constexpr int kPeerNoAnswer = -2;

class PrinterScope {
 public:
  explicit PrinterScope(const QString& printer);
  ~PrinterScope();
  PrinterScope(const PrinterScope&) = delete;
  PrinterScope& operator=(const PrinterScope&) = delete;

 private:
  QString saved_;
};

}  // namespace his

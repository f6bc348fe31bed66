#pragma once
// The insurance client simulator (tools/insurance_sim.cpp) run as the
// separate program a desk talks to through its exchange folders: started on
// the folders with an answer script, the script rewritten between cases (the
// simulator reads it again), and the request sections it has taken.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

namespace his::testing {

class InsuranceSimProcess {
 public:
  // `program`: the simulator's path; `scriptPath`: where its script lives.
  InsuranceSimProcess(QString program, QString scriptPath)
      : program_(std::move(program)), scriptPath_(std::move(scriptPath)) {}
  ~InsuranceSimProcess() { Stop(); }

  // Rewritten while the simulator runs, the script holds only once the
  // simulator says it read it again: on a busy machine that can take longer
  // than any fixed pause, and a case would get the answer of the one before.
  void SetScript(const QStringList& script) {
    const bool running = sim_.state() == QProcess::Running;
    const QDateTime before = QFileInfo(scriptPath_).lastModified();
    const auto write = [&] {
      QFile f(scriptPath_);
      if (!f.open(QIODevice::WriteOnly)) return false;
      f.write(script.join('\n').toUtf8());
      return true;
    };
    ASSERT_TRUE(write());
    if (!running) return;
    // The simulator sees a change by the file's time: rewritten within its
    // resolution, the file is written again until the time moves.
    while (QFileInfo(scriptPath_).lastModified() == before) {
      QThread::msleep(5);
      ASSERT_TRUE(write());
    }
    const qsizetype from = log_.size();
    QDeadlineTimer deadline(60000);
    while (log_.indexOf(QLatin1String("script reloaded"), from) < 0 && !deadline.hasExpired()) {
      sim_.waitForReadyRead(100);
      const QString more = QString::fromUtf8(sim_.readAllStandardOutput());
      log_ += more;
      all_ += more;
    }
    ASSERT_GE(log_.indexOf(QLatin1String("script reloaded"), from), 0) << "the simulator did not read its new script";
    log_.remove(log_.indexOf(QLatin1String("script reloaded"), from), int(qstrlen("script reloaded\n")));
  }
  // `thirdFolders`: watched as the health-care scheme's.
  void Start(const QStringList& folders, const QStringList& script, int timeoutSeconds = 120,
             const QStringList& thirdFolders = {}) {
    SetScript(script);
    QStringList args;
    for (const QString& d : folders) args << "--dir" << d;
    for (const QString& d : thirdFolders) args << "--third" << d;
    sim_.start(program_, args << "--script" << scriptPath_ << "--timeout" << QString::number(timeoutSeconds));
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(sim_.waitForReadyRead(5000));
    log_ = QString::fromUtf8(sim_.readAllStandardOutput());
    all_ = log_;
  }
  // The serials of every "settled SERIAL" (or "reversed SERIAL") line since
  // the start, in order.
  QStringList Serials(const QString& what) {
    read();
    QStringList serials;
    for (const QString& line : all_.split('\n'))
      if (line.startsWith(what + ' ')) serials << line.section(' ', 1, 1).trimmed();
    return serials;
  }
  void Stop() {
    if (sim_.state() == QProcess::NotRunning) return;
    sim_.kill();
    sim_.waitForFinished(3000);
  }
  // Waits up to `ms` until every request taken since the start that gets an
  // answer at once has been answered: the client is idle, its last reply
  // written. False when it is still answering.
  bool WaitUntilAnswered(int ms) {
    for (int waited = 0;; waited += 20) {
      read();
      int expected = 0, answered = 0;
      for (const QString& line : all_.split('\n')) {
        if (line.startsWith("request ") && !line.endsWith(" -> never") && !line.endsWith(" -> late")) ++expected;
        if (line.startsWith("answered ")) ++answered;
      }
      if (answered >= expected) return true;
      if (waited >= ms) return false;
      QThread::msleep(20);
    }
  }
  // The sections of the requests taken since the last call, in order.
  QStringList Requests() {
    read();
    QStringList sections;
    for (const QString& line : log_.split('\n'))
      if (line.startsWith("request ")) sections << line.section(' ', 1, 1);
    log_.clear();
    return sections;
  }
  // The requests taken since the last call: the folder each was taken from
  // and its lines (the section first).
  struct Taken {
    QString dir;
    QStringList lines;
  };
  QList<Taken> TakenRequests() {
    read();
    // A long request's lines may still be on their way: take them all before
    // the block is parsed, or the lines that come later would be lost.
    while (log_.endsWith('\n') == false || LastLineInRequest()) {
      if (!sim_.waitForReadyRead(200)) break;
      const QString more = QString::fromUtf8(sim_.readAllStandardOutput());
      log_ += more;
      all_ += more;
    }
    QList<Taken> taken;
    for (const QString& line : log_.split('\n')) {
      if (line.startsWith("request ")) taken.append({line.section(" in ", 1).section(" -> ", 0, 0), {}});
      else if (line.startsWith("  | ") && !taken.isEmpty()) taken.last().lines << line.mid(4);
    }
    log_.clear();
    return taken;
  }

 private:
  bool LastLineInRequest() const {
    const QString last = log_.section('\n', -2, -2);
    return last.startsWith("request ") || last.startsWith("  | ");
  }
  void read() {
    sim_.waitForReadyRead(300);
    const QString more = QString::fromUtf8(sim_.readAllStandardOutput());
    log_ += more;
    all_ += more;
  }

  QString program_, scriptPath_, log_, all_;
  QProcess sim_;
};

}  // namespace his::testing

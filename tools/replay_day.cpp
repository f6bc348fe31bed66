// A hospital's day replayed by N workstations on the demo hospital, the
// day's books checked at the end.
//
//   his_replay_day [--program-dir DIR] [--workstations N] [--seed S] [--report DIR]
//                  [--admissions A] [--deposits D] [--charge-documents C] [--lines L]
//                  [--settlements T] [--corrections R] [--cancels X] [--think MS | --day-minutes M]
//   his_replay_day [--program-dir DIR] --check-only [--seed S] [--workstations N] [--report DIR]
//
// The day is generated from the seed (defaults: a day of the scale-1 demo's
// size) and split over N workstation processes, each with its own
// connection, cashier and books, stage by stage in the order a day runs.
// Every operation goes through the service its desk's window calls. With
// --day-minutes the day runs on its own clock, compressed into M minutes:
// each operation is issued at its time on that clock, and one whose
// workstation is still busy then counts its latency from that time, so that
// the wait counts. The
// report (report.md, report.csv) and the cash each desk took (cash.tsv) go to
// the report folder; the books are then checked and every break printed
// with the rows that show it. Exit codes: 0 the day balanced, 3 a break of
// the books, 1 a failure (an operation a desk refused among them), 2 a usage
// error (more than one workstation on SQLite among them). The replay refuses a database
// that does not hold the demo hospital.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <unistd.h>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/session/data_module.h"
#include "schema/schema.h"
#include "tools/replay_books.h"
#include "tools/replay_desks.h"
#include "tools/replay_plan.h"

namespace {

using his::Database;
using his::Money;
using namespace his::replay;

constexpr int kUsage = 2, kBroken = 3;

const char kUsageText[] =
    "usage: his_replay_day [--program-dir DIR] [--workstations N] [--seed S] [--report DIR]\n"
    "                      [--admissions A] [--deposits D] [--charge-documents C] [--lines L]\n"
    "                      [--settlements T] [--corrections R] [--cancels X] [--think MS | --day-minutes M]\n"
    "       his_replay_day [--program-dir DIR] --check-only [--seed S] [--workstations N] [--report DIR]\n";

struct Args {
  DayOptions day;
  QString reportDir;
  bool checkOnly = false;
  int worker = -1;
  bool everyDesk = false;  // a worker runs the stage's operations of every desk
  int thinkMs = 0;         // each workstation's pause after each of its operations
  qint64 dayMs = 0;        // the day on its own clock compressed into this long (0: as fast as it goes)
  QString documents, exchange;
};

bool ParseInt(const QString& text, int low, int* out) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < low) return false;
  *out = v;
  return true;
}

// One operation as a workstation reports it: a tab-separated line, with
// the time it started (ms since the epoch, the machine's clock), how late
// that was after its time on the day's clock and that time (0 without one).
QString OpLine(int index, qint64 started, qint64 late, qint64 due, const OpOutcome& o) {
  QString refusal = o.refusal;
  refusal.replace('\t', ' ').replace('\n', ' ');
  return QStringLiteral("op\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11\t%12")
      .arg(index)
      .arg(o.ms, 0, 'f', 3)
      .arg(o.ok ? 1 : 0)
      .arg(o.retries)
      .arg(o.deadlocks)
      .arg(o.lockWaits)
      .arg(o.cash.toString(2))
      .arg(o.document)
      .arg(started)
      .arg(late)
      .arg(due)
      .arg(refusal);
}

struct Record {
  int index = 0;
  double ms = 0;
  bool ok = true;
  int retries = 0, deadlocks = 0, lockWaits = 0;
  Money cash;
  qint64 document = 0;
  qint64 started = 0;  // ms since the epoch
  qint64 late = 0;     // ms it started after its time on the day's clock
  qint64 due = 0;      // its time on the day's clock, ms since the epoch (0: the day has no clock)
  int seq = 0;         // its place among its workstation's operations of the pass, from 1
  int lockSamples = 0;  // the lock watch saw it waiting on a lock this often
  QString refusal;
};

bool ParseOpLine(const QString& line, Record* r) {
  const QStringList f = line.split('\t');
  if (f.size() < 13 || f[0] != QLatin1String("op")) return false;
  r->index = f[1].toInt();
  r->ms = f[2].toDouble();
  r->ok = f[3] == QLatin1String("1");
  r->retries = f[4].toInt();
  r->deadlocks = f[5].toInt();
  r->lockWaits = f[6].toInt();
  r->cash = Money::parse(f[7]).value_or(Money());
  r->document = f[8].toLongLong();
  r->started = f[9].toLongLong();
  r->late = f[10].toLongLong();
  r->due = f[11].toLongLong();
  r->refusal = f.mid(12).join('\t');
  return true;
}

std::map<int, qint64> ReadDocuments(const QString& path) {
  std::map<int, qint64> documents;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return documents;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() == 2) documents[parts[0].toInt()] = parts[1].toLongLong();
  }
  return documents;
}

// cash.tsv: a line per workstation, its cash and the hand-ins it registered.
void ReadCash(const QString& path, DayScope& scope) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() < 2) continue;
    const int w = parts[0].toInt();
    scope.cash[w] = Money::parse(QString::fromLatin1(parts[1])).value_or(Money());
    if (parts.size() > 2)
      for (const QByteArray& jk : parts[2].split(','))
        if (!jk.isEmpty()) scope.handIns[w] << jk.toLongLong();
  }
}

void WriteCash(const QString& path, const DayScope& scope) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw his::DbError("cannot write " + path);
  for (int w = 0; w < scope.workstations; ++w) {
    QStringList handIns;
    if (const auto it = scope.handIns.find(w); it != scope.handIns.end())
      for (qint64 jk : it->second) handIns << QString::number(jk);
    const auto cash = scope.cash.find(w);
    f.write(QStringLiteral("%1\t%2\t%3\n")
                .arg(w)
                .arg((cash == scope.cash.end() ? Money() : cash->second).toString(2), handIns.join(','))
                .toUtf8());
  }
}

QStringList DayArgs(const DayOptions& d) {
  return {"--seed",        QString::number(d.seed),          "--workstations",     QString::number(d.workstations),
          "--admissions",  QString::number(d.admissions),    "--deposits",         QString::number(d.deposits),
          "--charge-documents", QString::number(d.chargeDocuments), "--lines",     QString::number(d.linesPerDocument),
          "--settlements", QString::number(d.settlements),   "--corrections",      QString::number(d.corrections),
          "--cancels",     QString::number(d.cancels)};
}

// Logged in as a workstation logs in, both stages: the first-stage account,
// then the working role with the password the database keeps for it, so the
// replay runs on a server that asks every connection for its password.
std::unique_ptr<his::TfrmDB> OpenSession() {
  his::schema::registerProcedures();
  auto dm = std::make_unique<his::TfrmDB>();
  if (!his::ConnectDatabase(*dm, QString(), QStringLiteral("0"), QStringLiteral("住院收费回放"), QStringLiteral("5")))
    throw his::DbError(QStringLiteral("the replay cannot log in to the database of ") + his::programFile("Login.INI") +
                       QStringLiteral(" as a workstation does (its reason above)"));
  return dm;
}

// "1 workstation", "16 workstations".
QString Workstations(int n) { return QString::number(n) + (n == 1 ? QStringLiteral(" workstation") : QStringLiteral(" workstations")); }

// The replay's workstation process: for each stage named on its standard
// input (with, on the day's own clock, the stage's start in ms since the
// epoch and its window), its share of the stage, a line per operation,
// then "done".
int RunWorker(const Args& a) {
  auto dm = OpenSession();
  // The lock watch knows the workstation's session by its name.
  if (dm->DBHis.engine() == his::Engine::PostgreSQL) {
    dm->DBHis.exec(QStringLiteral("set application_name = 'his_replay_w%1'").arg(a.worker));
    dm->DBHis.commit();
  }
  // One workstation the whole day, as a cashier's runs: its session, its
  // catalogue and its server connection stay warm from stage to stage.
  Workstation ws(dm->DBHis, a.day, a.worker, {}, a.exchange);
  QTextStream in(stdin), out(stdout);
  const std::vector<Op> day = GenerateDay(a.day);
  const int desks = a.everyDesk ? 1 : a.day.workstations, desk = a.everyDesk ? 0 : a.worker;
  // Connected, logged in and the day generated: the day's clock may start.
  out << "ready\n";
  out.flush();
  QString line;
  while (in.readLineInto(&line)) {
    const QStringList fields = line.split('\t');
    const QString name = fields[0];
    const qint64 stageStart = fields.value(1).toLongLong(), window = fields.value(2).toLongLong();
    std::optional<Stage> stage;
    for (Stage s : kStages)
      if (StageName(s) == name) stage = s;
    if (!stage) return kUsage;
    // The day's deposits are known once their stage is over.
    if (*stage == Stage::Corrections) ws.TakeDocuments(ReadDocuments(a.documents));
    std::vector<int> mine;
    for (int i = 0; i < int(day.size()); ++i)
      if (day[i].stage == *stage && (day[i].workstation == a.worker || a.everyDesk)) mine.push_back(i);
    for (int k = 0; k < int(mine.size()); ++k) {
      const int i = mine[k];
      // Late only when the workstation's earlier work ran past the
      // operation's time: waking from the wait for it is the replay's own.
      qint64 late = 0, due = 0;
      if (window > 0) {
        due = stageStart + DueOffsetMs(window, k, int(mine.size()), desk, desks);
        const qint64 early = due - QDateTime::currentMSecsSinceEpoch();
        if (early > 0) QThread::msleep(quint64(early));
        else late = -early;
      }
      const qint64 started = QDateTime::currentMSecsSinceEpoch();
      const OpOutcome o = ws.Run(day[i]);
      out << OpLine(i, started, late, due, o) << "\n";
      out.flush();
      // The cashier looks at what the desk did before the next one.
      if (a.thinkMs > 0) QThread::msleep(a.thinkMs);
    }
    out << "done\t" << name << "\n";
    out.flush();
  }
  return 0;
}

bool IsDemo(Database& db) {
  if (db.hasTable(QStringLiteral("BENCH_DEMO_LOADED"))) return true;
  const QString name = db.scalar("select YYMC00 from XT_YYXX00 where YYID00 = '1001'").toString().trimmed();
  db.commit();
  return name == QStringLiteral("演示市第一人民医院");
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  return v[at];
}

// The progress of a stage: one redrawn line on a terminal, else a line at its end.
void Progress(const QString& stage, int done, int total, double secs, bool end) {
  const bool tty = isatty(fileno(stderr)) != 0;
  if (!tty && !end) return;
  const double rate = secs > 0 ? done / secs : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  const int width = 30, filled = total > 0 ? width * std::min(done, total) / total : width;
  QTextStream err(stderr);
  err << (tty ? "\r" : "") << "[" << QString(filled, '#') << QString(width - filled, '.') << "] " << stage << "  " << done
      << "/" << total << "  " << qint64(rate) << "/s  " << qint64(left) << " s left   ";
  if (end) err << "\n";
  err.flush();
}

// Which workstation sessions wait on a lock, looked at every kLookMs on a
// connection of its own while a pass runs (PostgreSQL only): each look that
// finds one waiting is a sample with the statement it waits in. An
// operation is then counted as having waited when a look fell inside it; a
// wait shorter than the interval may go unseen.
// A statement as the watch groups it: its values and the savepoint the
// driver sends with it left out.
QString StatementShape(QString statement) {
  static const QRegularExpression literal(QStringLiteral("'[^']*'|\\b\\d+\\b")), tail(QStringLiteral(";\\s*RELEASE.*$"));
  statement = statement.simplified();
  statement.replace(tail, QString());
  statement.replace(literal, QStringLiteral("?"));
  return statement.left(100);
}

class LockWatch {
 public:
  static constexpr int kLookMs = 20;
  struct Sample {
    qint64 at;
    int workstation;
    QString statement;
  };

  explicit LockWatch(const his::ConnectionSettings& settings) {
    if (settings.engine != his::Engine::PostgreSQL) return;
    thread_.reset(QThread::create([this, settings] { Watch(settings); }));
    thread_->start();
  }
  ~LockWatch() { Stop(); }
  void Stop() {
    if (!thread_) return;
    stop_ = true;
    thread_->wait();
    thread_.reset();
  }
  std::vector<Sample> Samples() {
    std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
  }

 private:
  void Watch(const his::ConnectionSettings& settings) {
    try {
      Database watch(QStringLiteral("replay_lock_watch"));
      watch.connect(settings);
      while (!stop_) {
        QSqlQuery q = watch.select(
            "select substr(application_name, 12), query from pg_stat_activity where wait_event_type = 'Lock' "
            "and application_name like 'his_replay_w%' and datname = current_database()");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::vector<Sample> seen;
        while (q.next()) seen.push_back({now, q.value(0).toInt(), StatementShape(q.value(1).toString())});
        q.finish();
        watch.commit();
        if (!seen.empty()) {
          std::lock_guard<std::mutex> lock(mutex_);
          samples_.insert(samples_.end(), seen.begin(), seen.end());
        }
        QThread::msleep(kLookMs);
      }
      watch.disconnect();
    } catch (const his::DbError&) {
      // The figures go without the lock waits seen; the day goes on.
    }
  }

  std::unique_ptr<QThread> thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Sample> samples_;
};

struct KindFigures {
  std::vector<double> ms;  // from the operation's time on the day's clock when it has one
  std::vector<double> late;
  int refusals = 0, retries = 0, deadlocks = 0, lockWaits = 0;
  qint64 lockWaitMs = 0;  // as the lock watch saw them
};

// An action of the report: the operation's kind; for the ones that go
// through the insurance client (the admission, the interim and discharge
// settlements) whether the stay is insured, which sets them apart (the
// client's exchanges take time a self-paying stay's never waits for); for
// the daily bills the ward, each ward's bills being work of its own size.
struct Action {
  OpKind kind;
  bool insured = false;
  int ward = -1;
  bool operator<(const Action& o) const { return std::tie(kind, insured, ward) < std::tie(o.kind, o.insured, o.ward); }
};

Action ActionOf(const DayOptions& options, const Op& op) {
  const bool throughClient = op.kind == OpKind::Admission || op.kind == OpKind::Interim || op.kind == OpKind::Discharge;
  return {op.kind, throughClient && InsuredStay(options, op.stay), op.kind == OpKind::Bills ? op.ward : -1};
}

QString ActionName(const Action& a) {
  QString name = OpKindName(a.kind);
  if (a.insured) name += QStringLiteral(" (insured)");
  if (a.ward >= 0) name += QStringLiteral(" (%1)").arg(QString::fromUtf8(kDayWards[a.ward]));
  return name;
}

std::map<Action, KindFigures> FiguresByKind(const DayOptions& options, const std::vector<Op>& day,
                                            const std::vector<Record>& records) {
  std::map<Action, KindFigures> byKind;
  for (const Record& r : records) {
    KindFigures& k = byKind[ActionOf(options, day[r.index])];
    k.ms.push_back(r.ms + double(r.late));
    k.late.push_back(double(r.late));
    k.retries += r.retries;
    k.deadlocks += r.deadlocks;
    // Seen waiting by the watch, or stopped by a lock wait and pressed again.
    if (r.lockSamples > 0 || r.lockWaits > 0) ++k.lockWaits;
    k.lockWaitMs += qint64(r.lockSamples) * LockWatch::kLookMs;
    if (!r.ok) ++k.refusals;
  }
  return byKind;
}

// What one pass of the day ran: its plan and every operation's record.
struct Pass {
  QString name;  // "day", "alone", "paced", "bills": its workstations' folders and the clients' logs
  DayOptions options;
  int thinkMs = 0;
  qint64 dayMs = 0;  // on the day's own clock compressed into this long (0: as fast as it goes)
  std::vector<Op> day;
  std::vector<Record> records;
  DayScope scope;
  double seconds = 0;
  qint64 dayStart = 0;  // when its clock started, ms since the epoch
  bool everyDesk = false;  // one workstation ran every desk's operations
  // The lock watch's samples by the statement waiting.
  std::map<QString, int> lockStatements;
  // The machine's load averages (1, 5 and 15 minutes) as the pass started
  // and ended, where the system tells them: the server, the workstations and
  // whatever else runs on the machine share its cores.
  QString loadStart, loadEnd;
};

// The operations of a pass a desk refused, by action and refusal.
std::map<QString, int> Refusals(const Pass& p) {
  std::map<QString, int> out;
  for (const Record& r : p.records)
    if (!r.ok) ++out[ActionName(ActionOf(p.options, p.day[r.index])) + ": " + r.refusal];
  return out;
}

QString MachineLoad() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
  return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

// `alone`: the one workstation's day as fast as it goes; `paced`: the same
// at the day's pace (null when the day ran as fast as it goes, `alone` then
// being at its pace); `after`: the day's daily bills printed again on one
// workstation after the day, the bills' single-workstation figure (the same
// wards and charges, where the smaller one-workstation day has a twentieth
// of them).
void WriteReport(const QString& dir, const Pass& load, const Pass& alone, const Pass* paced, const Pass& after) {
  const std::map<Action, KindFigures> byKind = FiguresByKind(load.options, load.day, load.records);
  const std::map<Action, KindFigures> bills = FiguresByKind(after.options, after.day, after.records);
  const auto withBills = [&bills](const Pass& p) {
    std::map<Action, KindFigures> figures = FiguresByKind(p.options, p.day, p.records);
    for (const auto& [kind, f] : bills) figures[kind] = f;
    return figures;
  };
  const std::map<Action, KindFigures> backToBack = withBills(alone);
  const std::map<Action, KindFigures> aloneByKind = paced ? withBills(*paced) : backToBack;
  const std::map<QString, int> refusals = Refusals(load);
  QFile md(dir + "/report.md"), csv(dir + "/report.csv");
  if (!md.open(QIODevice::WriteOnly | QIODevice::Truncate) || !csv.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw his::DbError("cannot write the report in " + dir);
  QTextStream m(&md), c(&csv);
  const QString pace =
      load.dayMs > 0
          ? QStringLiteral("on the day's own clock compressed into %1 minutes (a nine-hour shift %2 times as fast): "
                           "each operation was issued at its time on that clock, and one whose workstation was still "
                           "busy then counts its times from that time, so that its wait counts (\"late p95\")")
                .arg(QString::number(double(load.dayMs) / 60000.0, 'f', 1))
                .arg(QString::number(9.0 * 3600000.0 / double(load.dayMs), 'f', 1))
          : QStringLiteral("each workstation pausing %1 ms after each of its operations").arg(load.thinkMs);
  const Pass& atPace = paced ? *paced : alone;
  m << "# The replayed day\n\n"
    << Workstations(load.options.workstations) << ", seed " << load.options.seed << ": the whole day took "
    << QString::number(load.seconds, 'f', 1) << " s, " << pace << "; the machine's load average (1, 5, 15 minutes) was " << load.loadStart
    << " as the day started and " << load.loadEnd << " as it ended (" << atPace.loadStart << " and " << atPace.loadEnd
    << " for the one workstation " << (paced ? "at the day's pace" : "as fast as it goes")
    << " after it). \"alone\" is the median of the same action on one workstation "
    << (paced ? "at the day's pace" : "as fast as it goes")
    << ", measured in the same run after the day (a day of a twentieth of the size, seed "
    << atPace.options.seed
    << (paced ? QStringLiteral(", its operations coming with the pauses a workstation of the day had between its "
                               "operations (the day's clock compressed into %1 minutes)")
                    .arg(QString::number(double(paced->dayMs) / 60000.0, 'f', 2))
              : QString())
    << "); \"back-to-back\" the median of the same on one workstation as fast as it goes"
    << (paced ? QStringLiteral(" (seed %1)").arg(alone.options.seed) : QStringLiteral(" (the same figure)"))
    << ". The daily bills' single-workstation figure is the day's wards printed again on one workstation after "
       "the day, one after another. "
    << "\"lock waits\" counts the operations seen waiting on a lock (the server's sessions are looked at every "
    << LockWatch::kLookMs << " ms; a shorter wait may go unseen) or stopped by one and done again, \"lock ms\" the "
    << "time they were seen waiting.\n\n"
    << "| action | count | p50 ms | p95 ms | p99 ms | alone p50 ms | p95 / alone | lock waits | lock ms | deadlocks | "
       "retries | refused | late p95 ms | back-to-back p50 ms | p95 / back-to-back |\n"
    << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  c << "action,count,p50_ms,p95_ms,p99_ms,alone_p50_ms,p95_over_alone,lock_waits,lock_ms,deadlocks,retries,refused,"
       "late_p95_ms,back_to_back_p50_ms,p95_over_back_to_back\n";
  for (const auto& [kind, figures] : byKind) {
    const auto it = byKind.find(kind);
    const KindFigures& k = it->second;
    const auto median = [&kind](const std::map<Action, KindFigures>& figures) {
      const auto f = figures.find(kind);
      return f == figures.end() ? 0.0 : Percentile(f->second.ms, 0.5);
    };
    const double alone = median(aloneByKind), b2b = median(backToBack);
    const double p95 = Percentile(k.ms, 0.95);
    const QString row = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15")
                            .arg(ActionName(kind))
                            .arg(k.ms.size())
                            .arg(Percentile(k.ms, 0.5), 0, 'f', 1)
                            .arg(p95, 0, 'f', 1)
                            .arg(Percentile(k.ms, 0.99), 0, 'f', 1)
                            .arg(alone, 0, 'f', 1)
                            .arg(alone > 0 ? QString::number(p95 / alone, 'f', 2) : QStringLiteral("-"))
                            .arg(k.lockWaits)
                            .arg(k.lockWaitMs)
                            .arg(k.deadlocks)
                            .arg(k.retries)
                            .arg(k.refusals)
                            .arg(Percentile(k.late, 0.95), 0, 'f', 1)
                            .arg(b2b, 0, 'f', 1)
                            .arg(b2b > 0 ? QString::number(p95 / b2b, 'f', 2) : QStringLiteral("-"));
    c << row << "\n";
    m << "| " << row.split(',').join(" | ") << " |\n";
  }
  if (!load.lockStatements.empty()) {
    m << "\n## Statements seen waiting on a lock\n\n";
    std::vector<std::pair<int, QString>> byCount;
    for (const auto& [statement, count] : load.lockStatements) byCount.push_back({count, statement});
    std::sort(byCount.rbegin(), byCount.rend());
    for (const auto& [count, statement] : byCount) m << "- " << count << " × `" << statement << "`\n";
  }
  if (!refusals.empty()) {
    m << "\n## Refusals\n\n";
    for (const auto& [text, count] : refusals) m << "- " << count << " × " << text << "\n";
  }
}

// operations.csv: every timed operation of the passes, one line each, so
// that a tail can be traced to the operations in it: the workstation, the
// action, its place among that workstation's operations, its time on the
// pass's clock and when it started (ms after the pass's clock started; no
// time on a pass without a clock), how long it took and how long the lock
// watch saw it waiting.
void WriteOperations(const QString& dir, const std::vector<const Pass*>& passes) {
  QFile f(dir + "/operations.csv");
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw his::DbError("cannot write the report in " + dir);
  QTextStream c(&f);
  c << "pass,workstation,action,seq,planned_ms,started_ms,ms,lock_wait_ms\n";
  for (const Pass* p : passes) {
    for (const Record& r : p->records) {
      const Op& op = p->day[r.index];
      c << p->name << "," << (p->everyDesk ? 0 : op.workstation) << "," << ActionName(ActionOf(p->options, op)) << ","
        << r.seq << "," << (r.due > 0 ? QString::number(r.due - p->dayStart) : QString()) << ","
        << (r.started - p->dayStart) << "," << QString::number(r.ms, 'f', 3) << ","
        << qint64(r.lockSamples) * LockWatch::kLookMs << "\n";
    }
  }
}

// The insurance clients of a pass, one a workstation, each on the exchange
// folders of its own and giving serials of its own; what each did is logged
// in the report folder for the books' check. They go with the pass.
class InsuranceClients {
 public:
  InsuranceClients(const QString& reportDir, const QString& pass, int workstations) {
    for (int w = 0; w < workstations; ++w) {
      const QString dir = ExchangeDir(reportDir, pass, w);
      for (const char* sub : {"yb", "nh"}) QDir().mkpath(QDir(dir).filePath(QLatin1String(sub)));
      auto p = std::make_unique<QProcess>();
      p->setStandardOutputFile(InsurerLog(reportDir, pass, w));
      p->setStandardErrorFile(QProcess::nullDevice());
      p->start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("his_insurance_sim")),
               {"--dir", QDir(dir).filePath("yb"), "--dir", QDir(dir).filePath("nh"), "--timeout", "0", "--serials",
                pass.left(1).toUpper() + QString::number(w).rightJustified(2, QLatin1Char('0'))});
      if (!p->waitForStarted(10000)) throw his::DbError("the insurance client simulator did not start");
      clients_.push_back(std::move(p));
    }
  }
  ~InsuranceClients() {
    for (auto& p : clients_) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  static QString ExchangeDir(const QString& reportDir, const QString& pass, int w) {
    return QStringLiteral("%1/exchange/%2-%3").arg(reportDir, pass).arg(w);
  }

 private:
  std::vector<std::unique_ptr<QProcess>> clients_;
};

// Runs a day stage by stage, each workstation a process of its own for the
// whole day; false (with the reason on standard error) when a
// workstation failed or left operations unreported.
// `session`: the replay's own connection, as the lock watch logs in;
// `stages`: the stages to run (all of them unless given); `everyDesk`: one
// workstation runs the stages' operations of every desk.
bool RunPass(const his::ConnectionSettings& session, Pass& pass, const QString& reportDir, const QString& documentsFile,
             std::vector<Stage> stages = {}, bool everyDesk = false) {
  QTextStream err(stderr);
  if (stages.empty()) stages.assign(std::begin(kStages), std::end(kStages));
  const int desks = everyDesk ? 1 : pass.options.workstations;
  const InsuranceClients clients(reportDir, pass.name, desks);
  LockWatch watch(session);
  pass.day = GenerateDay(pass.options);
  if (!documentsFile.isEmpty()) QFile::remove(documentsFile);
  std::map<int, qint64> documents;
  QElapsedTimer wall;
  wall.start();
  // The workstations, started once for the pass; each runs a stage when
  // told and says when it is done.
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int w = 0; w < desks; ++w) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{"--program-dir", his::programDir(), "--worker", QString::number(w), "--documents", documentsFile,
                     "--exchange", InsuranceClients::ExchangeDir(reportDir, pass.name, w)};
    if (everyDesk) args << "--every-desk";
    args << "--think" << QString::number(pass.thinkMs);
    p->start(QCoreApplication::applicationFilePath(), args << DayArgs(pass.options));
    workers.push_back(std::move(p));
  }
  const auto stopWorkers = [&workers] {
    for (auto& p : workers) p->closeWriteChannel();
    for (auto& p : workers)
      if (!p->waitForFinished(30000)) {
        p->kill();
        p->waitForFinished(5000);
      }
  };
  std::map<QProcess*, QByteArray> pending;
  // The day's clock starts once every workstation has connected: sixteen
  // processes starting on a busy machine take seconds, and a clock already
  // running would count that as the first operations' lateness.
  for (auto& p : workers) {
    QByteArray& buf = pending[p.get()];
    QElapsedTimer waited;
    waited.start();
    while (!buf.contains('\n')) {
      if (p->state() == QProcess::NotRunning || waited.elapsed() > 300000) {
        err << "a workstation did not start (exit " << p->exitCode() << ")\n";
        stopWorkers();
        return false;
      }
      p->waitForReadyRead(100);
      buf += p->readAllStandardOutput();
    }
    const qsizetype nl = buf.indexOf('\n');
    if (buf.left(nl) != "ready") {
      err << "a workstation did not start: " << QString::fromUtf8(buf.left(nl)) << "\n";
      stopWorkers();
      return false;
    }
    buf.remove(0, nl + 1);
  }
  wall.restart();
  pass.loadStart = MachineLoad();
  const qint64 dayStart = QDateTime::currentMSecsSinceEpoch();
  pass.dayStart = dayStart;
  pass.everyDesk = everyDesk;
  std::map<int, int> seqByDesk;
  for (Stage stage : stages) {
    const int total =
        int(std::count_if(pass.day.begin(), pass.day.end(), [&](const Op& o) { return o.stage == stage; }));
    // On the day's clock a stage starts at its hour, or as soon as the one
    // before it is over when that ran past it.
    qint64 stageStart = QDateTime::currentMSecsSinceEpoch();
    if (pass.dayMs > 0) {
      const qint64 at = dayStart + StageStartMs(stage, pass.dayMs);
      if (at > stageStart) QThread::msleep(quint64(at - stageStart));
      stageStart = std::max(at, stageStart);
    }
    QElapsedTimer clock;
    clock.start();
    const QString order = pass.dayMs > 0 ? QStringLiteral("%1\t%2\t%3\n")
                                               .arg(StageName(stage))
                                               .arg(stageStart)
                                               .arg(StageWindowMs(stage, pass.dayMs))
                                         : StageName(stage) + "\n";
    for (auto& p : workers) p->write(order.toUtf8());
    int done = 0;
    std::set<QProcess*> finished;
    while (finished.size() < workers.size()) {
      for (auto& p : workers) {
        if (finished.count(p.get())) continue;
        if (p->state() == QProcess::NotRunning) {
          err << "a workstation of the stage " << StageName(stage) << " failed (exit " << p->exitCode() << ")\n";
          stopWorkers();
          return false;
        }
        p->waitForReadyRead(20);
        QByteArray& buf = pending[p.get()];
        buf += p->readAllStandardOutput();
        int nl;
        while ((nl = int(buf.indexOf('\n'))) >= 0) {
          const QString line = QString::fromUtf8(buf.left(nl));
          buf.remove(0, nl + 1);
          Record r;
          if (line.startsWith(QLatin1String("done\t"))) {
            finished.insert(p.get());
          } else if (ParseOpLine(line, &r)) {
            const Op& op = pass.day[r.index];
            r.seq = ++seqByDesk[everyDesk ? 0 : op.workstation];
            pass.records.push_back(r);
            ++done;
            if (r.ok) {
              pass.scope.cash[op.workstation] += r.cash;
              if (op.kind == OpKind::Deposit) documents[r.index] = r.document;
              if (op.kind == OpKind::HandIn) pass.scope.handIns[op.workstation] << r.document;
            }
          }
        }
      }
      Progress(StageName(stage), done, total, clock.elapsed() / 1000.0, false);
    }
    Progress(StageName(stage), done, total, clock.elapsed() / 1000.0, true);
    if (done != total) {
      err << "the stage " << StageName(stage) << " reported " << done << " of its " << total << " operations\n";
      stopWorkers();
      return false;
    }
    if (stage == Stage::Deposits && !documentsFile.isEmpty()) {
      QFile f(documentsFile);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
      for (const auto& [index, document] : documents)
        f.write(QStringLiteral("%1\t%2\n").arg(index).arg(document).toUtf8());
    }
  }
  pass.loadEnd = MachineLoad();
  stopWorkers();
  for (auto& p : workers)
    if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
      err << "a workstation failed at the end of the day (exit " << p->exitCode() << ")\n";
      return false;
    }
  pass.seconds = wall.elapsed() / 1000.0;
  watch.Stop();
  // Each operation's lock waits as the watch saw them, and the statements
  // that waited.
  std::map<int, std::vector<qint64>> waitsByDesk;
  for (const LockWatch::Sample& sample : watch.Samples()) {
    waitsByDesk[sample.workstation].push_back(sample.at);
    ++pass.lockStatements[sample.statement];
  }
  for (Record& r : pass.records) {
    const int desk = everyDesk ? 0 : pass.day[r.index].workstation;
    const auto it = waitsByDesk.find(desk);
    if (it == waitsByDesk.end()) continue;
    const qint64 end = r.started + qint64(r.ms) + 1;
    r.lockSamples = int(std::count_if(it->second.begin(), it->second.end(),
                                      [&](qint64 at) { return at >= r.started && at <= end; }));
  }
  return true;
}

int RunDay(const Args& a) {
  QTextStream err(stderr), out(stdout);
  auto dm = OpenSession();
  Database& db = dm->DBHis;
  if (db.engine() == his::Engine::SQLite && a.day.workstations > 1) {
    err << "on SQLite the replay runs with one workstation (--workstations 1): the embedded database serves one "
           "workstation\n";
    return kUsage;
  }
  if (!IsDemo(db)) {
    err << "this database does not hold the demo hospital: the replay runs only on a demo "
           "(his_dbadmin setup-demo), never on a hospital's books\n";
    return 1;
  }
  QDir().mkpath(a.reportDir);
  const QString cashFile = a.reportDir + "/cash.tsv", aloneCashFile = a.reportDir + "/cash-alone.tsv",
                pacedCashFile = a.reportDir + "/cash-paced.tsv";
  Pass alone, paced, load, after;
  alone.name = QStringLiteral("alone");
  paced.name = QStringLiteral("paced");
  load.name = QStringLiteral("day");
  after.name = QStringLiteral("bills");
  load.thinkMs = a.thinkMs;
  load.dayMs = a.dayMs;
  load.options = a.day;
  // One workstation's figures twice: as fast as it goes, and, when the day
  // has a pace, at that pace (a day of its own, its stays apart), since an
  // operation that follows a pause of its workstation runs slower on this
  // machine whatever the load.
  alone.options = AloneOptions(a.day);
  const bool hasPace = a.dayMs > 0 || a.thinkMs > 0;
  paced.options = AloneOptions(a.day);
  paced.options.seed = a.day.seed + 250;
  paced.thinkMs = a.thinkMs;
  paced.dayMs = a.dayMs > 0 ? AloneDayMs(a.day, a.dayMs) : 0;
  std::vector<Pass*> alonePasses{&alone};
  // In --check-only the pace is known by the cash the paced pass left.
  if (a.checkOnly ? QFile::exists(pacedCashFile) : hasPace) alonePasses.push_back(&paced);
  for (Pass* p : {&alone, &paced, &load}) {
    p->scope.seed = p->options.seed;
    p->scope.workstations = p->options.workstations;
    for (int w = 0; w < p->options.workstations; ++w) p->scope.insurerLogs << InsurerLog(a.reportDir, p->name, w);
  }
  // The demo's accounts as they stand before the day: the day answers for
  // what it changes.
  const QString gapsFile = a.reportDir + "/accounts-before.tsv";
  const std::map<qint64, AccountGap> before = a.checkOnly ? ReadAccountGaps(gapsFile) : AccountGaps(db);
  for (Pass* p : {&alone, &paced, &load}) p->scope.before = before;
  if (a.checkOnly) {
    ReadCash(cashFile, load.scope);
    ReadCash(aloneCashFile, alone.scope);
    if (alonePasses.size() > 1) ReadCash(pacedCashFile, paced.scope);
  } else {
    // A seed's stays are numbered by the seed: a second replay of it on the
    // same demo would admit numbers that are taken and settle the first
    // one's stays again.
    std::vector<const Pass*> passes{&load};
    passes.insert(passes.end(), alonePasses.begin(), alonePasses.end());
    for (const Pass* p : passes) {
      const QString first = DayInpatientNo(p->options.seed, 0);
      const bool taken = db.scalar("select count(*) from ZY_BRXXB0 where ZYH000 = :n", {{":n", first}}).toInt() > 0;
      db.commit();
      if (taken) {
        err << "this demo already holds a replayed day whose stays are numbered as seed " << a.day.seed
            << "'s (" << first << "): replay another seed, or check that day's books with --check-only\n";
        return 1;
      }
    }
    WriteAccountGaps(gapsFile, before);
    SetUpWorkstations(db, a.day.workstations);
    for (const Pass* p : passes) SetUpReplayWard(db, p->options);
    out << Workstations(a.day.workstations) << ", then one\n";
    out.flush();
    after.options = load.options;
    // The one workstation works after the day, on the books the day left:
    // an operation whose work grows with the day's rows is compared with
    // itself on those rows, not on a smaller book before them.
    // The lock watch logs in as the replay did.
    const his::ConnectionSettings session = db.settings();
    if (!RunPass(session, load, a.reportDir, a.reportDir + "/documents.tsv") ||
        !RunPass(session, alone, a.reportDir, a.reportDir + "/documents-alone.tsv") ||
        (hasPace && !RunPass(session, paced, a.reportDir, a.reportDir + "/documents-paced.tsv")) ||
        !RunPass(session, after, a.reportDir, QString(), {Stage::Bills}, true))
      return 1;
    WriteCash(cashFile, load.scope);
    WriteCash(aloneCashFile, alone.scope);
    if (hasPace) WriteCash(pacedCashFile, paced.scope);
    else QFile::remove(pacedCashFile);
    WriteReport(a.reportDir, load, alone, hasPace ? &paced : nullptr, after);
    std::vector<const Pass*> timed{&load, &alone};
    if (hasPace) timed.push_back(&paced);
    timed.push_back(&after);
    WriteOperations(a.reportDir, timed);
    out << "the day took " << QString::number(load.seconds, 'f', 1) << " s; report in " << a.reportDir
        << "/report.md\n";
  }
  std::vector<BookBreak> breaks = CheckDayBooks(db, load.scope);
  for (const Pass* p : alonePasses)
    for (BookBreak& b : CheckDayBooks(db, p->scope)) breaks.push_back(std::move(b));
  if (!breaks.empty()) {
    out << BreaksText(breaks);
    out << breaks.size() << " break(s) of the day's books\n";
    return kBroken;
  }
  // A step a desk refused is a failure of the day, whatever the books say.
  std::map<QString, int> refused;
  for (const Pass* p : {&load, &alone, &paced, &after})
    for (const auto& [text, count] : Refusals(*p)) refused[text] += count;
  if (!refused.empty()) {
    int all = 0;
    for (const auto& [text, count] : refused) {
      out << count << " × " << text << "\n";
      all += count;
    }
    out << "the day's books balance, but " << all << " operation(s) of the day were refused\n";
    return 1;
  }
  out << "the day's books balance\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("his_replay_day"));
  QTextStream err(stderr);
  Args a;
  QString programDir = QCoreApplication::applicationDirPath();
  const QStringList args = QCoreApplication::arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString& k = args[i];
    const bool hasValue = i + 1 < args.size();
    bool ok = true;
    if (k == "--check-only") a.checkOnly = true;
    else if (k == "--every-desk") a.everyDesk = true;
    else if (!hasValue) ok = false;
    else if (k == "--program-dir") programDir = args[++i];
    else if (k == "--report") a.reportDir = args[++i];
    else if (k == "--documents") a.documents = args[++i];
    else if (k == "--exchange") a.exchange = args[++i];
    else if (k == "--worker") ok = ParseInt(args[++i], 0, &a.worker);
    else if (k == "--seed") {
      int seed = 0;
      ok = ParseInt(args[++i], 0, &seed);
      a.day.seed = quint32(seed);
    } else if (k == "--workstations") ok = ParseInt(args[++i], 1, &a.day.workstations);
    else if (k == "--admissions") ok = ParseInt(args[++i], 1, &a.day.admissions);
    else if (k == "--deposits") ok = ParseInt(args[++i], 0, &a.day.deposits);
    else if (k == "--charge-documents") ok = ParseInt(args[++i], 0, &a.day.chargeDocuments);
    else if (k == "--lines") ok = ParseInt(args[++i], 1, &a.day.linesPerDocument);
    else if (k == "--settlements") ok = ParseInt(args[++i], 0, &a.day.settlements);
    else if (k == "--corrections") ok = ParseInt(args[++i], 0, &a.day.corrections);
    else if (k == "--cancels") ok = ParseInt(args[++i], 0, &a.day.cancels);
    else if (k == "--think") ok = ParseInt(args[++i], 0, &a.thinkMs);
    else if (k == "--day-minutes") {
      const double minutes = args[++i].toDouble(&ok);
      ok = ok && minutes > 0 && minutes <= 24 * 60;
      a.dayMs = qint64(minutes * 60000.0);
      ok = ok && a.dayMs > 0;
    }
    else ok = false;
    if (!ok) {
      err << kUsageText;
      return kUsage;
    }
  }
  his::setProgramDir(programDir);
  his::ReloadCryptoSettings();
  if (a.reportDir.isEmpty()) a.reportDir = QDir(programDir).filePath(QStringLiteral("replay-report"));
  try {
    return a.worker >= 0 ? RunWorker(a) : RunDay(a);
  } catch (const his::DbError& e) {
    err << "database: " << e.text() << "\n";
    return 1;
  }
}

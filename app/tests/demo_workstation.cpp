/*
 * Gives a test a program folder and database of its own, runs the program there under a scripted
 * cashier, and clears up afterwards. SetUp lays out the folder and takes one of three database
 * paths: the folder's default, a fresh database on the shared PostgreSQL server, or a scratch
 * server with passwords. runProgram builds an application object, starts the scenario and blocks
 * in RunProgram until the program ends. value, rows and execute share one lazily opened
 * connection, which has to be dropped before that application object goes.
 */
#include "app/tests/demo_workstation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QWidget>

#include "app/program.h"
#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/session/app_control.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/program_application.h"
#include "core/shell/run_routine.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::acceptance {

namespace {

using testing::pgServer;
using testing::pgServerWithDb;
using testing::pgUser;

// One statement on the server's maintenance database.
void onServer(const QString& sql) {
  ConnectionSettings s;
  s.engine = Engine::PostgreSQL;
  s.server = pgServerWithDb("postgres");
  s.user = pgUser();
  // PostgreSQL refuses to create or drop a database inside a transaction block, so these
  // statements must run without one.
  s.explicitTransactions = false;
  {
    // The inner scope destroys the Database before its connection name is removed; Qt expects
    // nothing to be using a connection at that point.
    Database admin("acceptance_pg_admin");
    admin.connect(s);
    admin.exec(sql);
    admin.disconnect();
  }
  QSqlDatabase::removeDatabase("acceptance_pg_admin");
}

// Copies recursively and stops at the first failure, leaving what was already copied. A missing
// source gives false, an empty one true. QFile::copy does not overwrite, so the target must not
// already hold files of the same names.
bool copyTree(const QString& from, const QString& to) {
  QDir src(from);
  if (!src.exists()) return false;
  QDir().mkpath(to);
  for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(fi.fileName());
    if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target)) return false;
  }
  return true;
}

// Runs a program to its end; its output goes into the failure when it fails.
void runTool(const QString& program, const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  // Merged so that the readAll in the last assertion also carries what the tool wrote to its error
  // stream.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  ASSERT_TRUE(p.waitForStarted(30000)) << program.toStdString();
  ASSERT_TRUE(p.waitForFinished(600000)) << program.toStdString();
  // Checked before the exit code, which means nothing after a crash. A failed ASSERT here returns
  // only from runTool, so callers test HasFatalFailure before going on.
  ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
  ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAll().toStdString();
}

}  // namespace

void DemoWorkstation::SetUp() {
  // A skip returns from SetUp at once but TearDown still runs, which is why TearDown tests each
  // member before using it.
  if (GetParam() == Engine::PostgreSQL && pgServer().isEmpty())
    GTEST_SKIP() << "HIS_TEST_PG names no PostgreSQL server";
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  const QString dir = dir_->path();
  // What the build puts beside the program.
  ASSERT_TRUE(QFile::copy(his::testing::ProgramDir() + "/Security.INI", dir + "/Security.INI"));
  ASSERT_TRUE(QFile::copy(his::testing::ProgramDir() + "/rydjsetfocus.INI", dir + "/rydjsetfocus.INI"));
  ASSERT_TRUE(copyTree(his::testing::ProgramDir() + "/skins", dir + "/skins"));
  ASSERT_TRUE(copyTree(his::testing::ProgramDir() + "/layouts", dir + "/layouts"));
  // What run-demo.sh lays out.
  runTool("bash", {his::testing::SourceDir() + "/scripts/demo-folder.sh", dir});
  if (HasFatalFailure()) return;
  // Login.INI must name the scratch server before the tool runs on the folder. This path returns
  // early, so the plain setup-demo call further down is not made for it.
  if (GetParam() == Engine::PostgreSQL && onPasswordServer()) {
    passwordServer_ = std::make_unique<testing::ScratchPgServer>(testing::ScratchPgServer::Passwords);
    ASSERT_TRUE(passwordServer_->started()) << passwordServer_->error().toStdString();
    const QString ini = dir + "/Login.INI";
    IniFile::writeValue(ini, "MAIN", "DBTYPE", "POSTGRESQL");
    IniFile::writeValue(ini, "MAIN", "SERVERNAME", passwordServer_->server("wardfold"));
    IniFile::writeValue(ini, "MAIN", "USERNAME", "km_Verdanto");
    runTool(his::testing::DbadminProgram(), {"--program-dir", dir, "setup-demo", "--admin-user", "postgres"},
            passwordServer_->adminEnvironment());
    if (HasFatalFailure()) return;
    setProgramDir(dir);
    ReloadCryptoSettings();
    return;
  }
  if (GetParam() == Engine::PostgreSQL) {
    static int counter = 0;
    // Process id and counter keep databases apart: the second such test of process 4321 gets
    // his_acc_4321_2. The drop before the create clears a database left under a reused process id.
    pgDatabase_ = QString("his_acc_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    onServer("drop database if exists " + pgDatabase_);
    onServer("create database " + pgDatabase_);
    const QString ini = dir + "/Login.INI";
    IniFile::writeValue(ini, "MAIN", "DBTYPE", "POSTGRESQL");
    IniFile::writeValue(ini, "MAIN", "SERVERNAME", pgServerWithDb(pgDatabase_));
    IniFile::writeValue(ini, "MAIN", "USERNAME", pgUser());
    setProgramDir(dir);
    ReloadCryptoSettings();
    testing::writeFirstLoginForPg(dir);
  }
  // Reached by the default path and by the shared PostgreSQL server, whose Login.INI has been
  // rewritten by now.
  runTool(his::testing::DbadminProgram(), {"--program-dir", dir, "setup-demo"});
  if (HasFatalFailure()) return;
  setProgramDir(dir);
  ReloadCryptoSettings();
}

// Needs the folder SetUp made, since the exchange folders and the script are taken from it. The
// assertion ends only this method, so a caller that depends on the client has to check
// HasFatalFailure itself.
void DemoWorkstation::startInsuranceClient() {
  insuranceClient_ = std::make_unique<QProcess>();
  insuranceClient_->setProcessChannelMode(QProcess::MergedChannels);
  insuranceClient_->start(his::testing::InsuranceSimProgram(),
                          {"--dir", programDir() + "/exchange", "--third", programDir() + "/exchange_bj", "--script", programDir() + "/insurance_sim_script.txt",
                           "--timeout", "0"});
  ASSERT_TRUE(insuranceClient_->waitForStarted(30000));
}

QString DemoWorkstation::insuranceClientSaid() {
  if (!insuranceClient_) return {};
  // The client answers before the desk goes on, so what it printed of the
  // program's last request is on its way already.
  insuranceClientSaid_ += QString::fromUtf8(insuranceClient_->readAll());
  while (insuranceClient_->waitForReadyRead(200)) insuranceClientSaid_ += QString::fromUtf8(insuranceClient_->readAll());
  // readAll empties the pipe, so the text is gathered in the member and a later call returns the
  // earlier output as well. The reading stops after the first 200 ms without new output.
  return insuranceClientSaid_;
}

// The order matters: the client working in the folder ends first, then connections are closed, and
// only then does the server stop or the database go. The temporary folder outlives this method and
// is deleted with the fixture.
void DemoWorkstation::TearDown() {
  if (insuranceClient_) {
    insuranceClient_->kill();
    insuranceClient_->waitForFinished(10000);
    insuranceClient_.reset();
  }
  if (checker_) {
    checker_->disconnect();
    checker_.reset();
    QSqlDatabase::removeDatabase("acceptance_check");
  }
  if (passwordServer_) {
    for (const QString& name : QSqlDatabase::connectionNames()) QSqlDatabase::removeDatabase(name);
    passwordServer_.reset();
  }
  if (!pgDatabase_.isEmpty()) {
    for (const QString& name : QSqlDatabase::connectionNames()) QSqlDatabase::removeDatabase(name);
    // The force option ends sessions still open on the database, which would otherwise block the
    // drop. A DbError is swallowed, so a failed drop leaves the database behind without failing
    // the test.
    try {
      onServer("drop database if exists " + pgDatabase_ + " with (force)");
    } catch (const DbError&) {
    }
  }
  setProgramDir(QString());
}

Database& DemoWorkstation::checker() {
  if (!checker_) {
    // With a scratch server the checks connect by its admin settings, not as the program's working
    // role; otherwise they use the program's own connection settings.
    ConnectionSettings s = passwordServer_ ? passwordServer_->adminSettings("wardfold") : MainConnectionSettings();
    s.explicitTransactions = false;
    checker_ = std::make_unique<Database>("acceptance_check");
    checker_->connect(s);
  }
  return *checker_;
}

QVariant DemoWorkstation::value(const QString& sql, const Binds& binds) { return checker().scalar(sql, binds); }

void DemoWorkstation::execute(const QString& sql, const Binds& binds) { checker().exec(sql, binds); }

std::vector<QVariantMap> DemoWorkstation::rows(const QString& sql, const Binds& binds) {
  std::vector<QVariantMap> out;
  QSqlQuery q = checker().select(sql, binds);
  while (q.next()) {
    QVariantMap row;
    const QSqlRecord r = q.record();
    // PostgreSQL folds unquoted column names to lower case, so keys are raised to upper case and a
    // test can ask for BRZJE0 on either engine. Of two columns with the same name the later one
    // wins.
    for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i).toUpper(), q.value(i));
    out.push_back(row);
  }
  return out;
}

int DemoWorkstation::runProgram(std::function<Step<>(Cashier&)> scenario) {
  // Static because Qt keeps referring to argc and argv for as long as the application object
  // lives.
  static int argc = 1;
  static char arg0[] = "his_zysf";
  static char* argv[] = {arg0, nullptr};
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Test processes run side by side: each holds a running-copy lock of its own.
  SetSingleInstanceName("Wardfold-acceptance-" + QString::number(QCoreApplication::applicationPid()));
  // Several runs can share one process, so the end request and session left by the previous run
  // are cleared first.
  ClearTerminateRequest();
  Session() = SessionState{};
  int code = -1;
  QString stopped;
  {
    ProgramApplication app(argc, argv);
    Cashier cashier;
    QString unended;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Fires if the program is still running after the scenario has ended, and forces exit code 70.
    // The reason is noted only when the scenario has none of its own.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      if (cashier.stoppedBecause().isEmpty()) unended = "the program did not end after the scenario";
      QCoreApplication::exit(70);
    });
    cashier.onEnd = [&] {
      // A scenario that stopped early leaves the program where it was: every
      // event loop, the modal ones too, is told to end.
      if (!cashier.stoppedBecause().isEmpty()) {
        qWarning("the scenario stopped: %s", qPrintable(cashier.stoppedBecause()));
        // Until the program is out of its last loop: an end asked for
        // between two loops would be lost.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(70); });
        // Repeats every 100 ms, since an exit request does nothing while no event loop is running.
        watchdog.setSingleShot(false);
        watchdog.start(100);
      } else
        watchdog.start(int(Cashier::hangGuardMs()));
    };
    cashier.start(scenario(cashier));
    code = RunProgram();
    watchdog.stop();
    // The scenario's own reason comes first, then the watchdog's, and last the case of a program
    // that ended with steps still to do.
    stopped = cashier.stoppedBecause();
    if (stopped.isEmpty()) stopped = unended;
    if (!cashier.finished() && stopped.isEmpty()) stopped = "the program ended before the scenario did";
    // The check's connection belongs to this run's application.
    if (checker_) {
      checker_->disconnect();
      checker_.reset();
      QSqlDatabase::removeDatabase("acceptance_check");
    }
  }
  SetSingleInstanceName(QString());
  stopped_ = stopped;
  // EXPECT rather than ASSERT, so the exit code still reaches the caller.
  EXPECT_TRUE(stopped.isEmpty()) << stopped.toStdString();
  return code;
}

}  // namespace his::acceptance

// Database administration: brings the database named in Login.INI up to the
// newest schema and, on request, fills an empty one with the demo hospital,
// optionally grown to a year of patients, stays and charges; makes an
// installation's own keys.
//
//   his_dbadmin [--program-dir DIR] migrate [--admin-user ROLE]
//   his_dbadmin [--program-dir DIR] setup-demo [--scale S] [--seed N] [--admin-user ROLE]
//   his_dbadmin [--program-dir DIR] new-keys [--first-user NAME]
//   his_dbadmin [--program-dir DIR] encipher [--id ID]      (the text on standard input)
//
// --scale 1 loads about 30,000 stays and 10 million charge lines; 0.01 a
// hundredth of that. One scale and seed give the same data on every engine.
// --admin-user (PostgreSQL): first creates or mends, as that role of the
// server, the installation's three roles (schema owner, working role,
// first stage), the database and their rights (schema/server_setup.h); the
// schema is then brought up as the owner, with the owner's password kept in
// the database. Without it a PostgreSQL schema is brought up as the owner
// "<USERNAME>_owner" with the password the administrator gives the client
// library (PGPASSWORD, ~/.pgpass), or, for a database set up before the roles
// were parted, as USERNAME.
// new-keys writes a folder's Security.INI (new keys) and FirstLogin.INI (a
// first-stage account with a new password, enciphered), readable by their
// owner only; encipher prints a text in the stored-value format of the
// folder's keys (Login.INI [LOGIN] AUTOPASS, an update share's password).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/session/data_module.h"
#include "schema/schema.h"
#include "schema/seed/demo_scale.h"
#include "schema/server_setup.h"

namespace {

// Stage, rows, rate and time left: one redrawn line on a terminal, else a
// plain line per stage and every tenth of the way.
class ProgressLine {
 public:
  ProgressLine() : tty_(isatty(fileno(stderr)) != 0) { timer_.start(); }
  void operator()(const QString& stage, qint64 done, qint64 total) {
    const double secs = std::max(0.001, timer_.elapsed() / 1000.0);
    const double rate = done / secs;
    const double left = rate > 0 ? (total - done) / rate : 0;
    const int tenth = total > 0 ? int(10 * done / total) : 0;
    const QString line = QStringLiteral("%1  %2/%3 行  %4 行/秒  剩余 %5 秒")
                             .arg(stage).arg(done).arg(total).arg(qint64(rate)).arg(qint64(left));
    QTextStream err(stderr);
    if (tty_) {
      const int width = 30, filled = total > 0 ? int(width * std::min<qint64>(done, total) / total) : 0;
      err << "\r[" << QString(filled, '#') << QString(width - filled, '.') << "] " << line << "   ";
      if (done >= total) err << "\n";
    } else if (stage != lastStage_ || tenth != lastTenth_) {
      err << line << "\n";
    }
    err.flush();
    lastStage_ = stage;
    lastTenth_ = tenth;
  }

 private:
  bool tty_;
  QElapsedTimer timer_;
  QString lastStage_;
  int lastTenth_ = -1;
};

constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: his_dbadmin [--program-dir DIR] migrate [--admin-user ROLE]\n"
    "       his_dbadmin [--program-dir DIR] setup-demo [--scale S] [--seed N] [--admin-user ROLE]\n"
    "       his_dbadmin [--program-dir DIR] new-keys [--first-user NAME]\n"
    "       his_dbadmin [--program-dir DIR] encipher [--id ID]   (the text on standard input)\n";

QString randomText(const char* alphabet, int length) {
  const int n = int(qstrlen(alphabet));
  QString t;
  for (int i = 0; i < length; ++i) t += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]);
  return t;
}

bool writeOwnerOnly(const QString& path, const QByteArray& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  if (!f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) return false;
  return f.write(text) == text.size() && f.flush();
}

// The installation's own keys and first-stage account, in a folder that has
// neither: the database's stored values are written with the keys a folder
// holds, so existing ones are never replaced.
int NewKeys(const QString& firstUserArg) {
  QTextStream err(stderr), out(stdout);
  const QString keys = his::programFile("Security.INI"), first = his::programFile("FirstLogin.INI");
  for (const QString& f : {keys, first}) {
    if (QFile::exists(f)) {
      err << f << " exists: the database's stored values are written with the keys it goes with; "
                  "move it away first to make new ones\n";
      return 1;
    }
  }
  const QString working = his::IniFile(his::programFile("Login.INI")).value("MAIN", "USERNAME", "km_Verdanto").trimmed();
  const QString firstUser = firstUserArg.isEmpty() ? working + "_login" : firstUserArg;
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
  if (!plain.match(firstUser).hasMatch()) {
    err << "the first-stage account \"" << firstUser << "\" is no plain name (letters, digits and _)\n";
    return kUsage;
  }
  his::CryptoSettings c;
  c.storedValueKey = randomText("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!%*+-", 14).toLatin1();
  QStringList rolling;
  for (int i = 0; i < 7; ++i) {
    const int b = QRandomGenerator::system()->bounded(1, 256);
    c.rollingKey.append(char(b));
    rolling << QString::number(b);
  }
  c.firstUserId = randomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 7);
  c.firstPassId = randomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 7);
  const QByteArray keysText = QStringLiteral(
      "; Keys of the stored password formats of this installation. Every workstation\n"
      "; of the hospital carries the same file; the database's enciphered values are\n"
      "; written with these keys. Keep it readable by the program's user only.\n"
      "[CRYPTO]\nStoredValueKey=%1\nRollingKey=%2\n\n[FIRSTLOGIN]\nUserId=%3\nPassId=%4\n")
      .arg(QString::fromLatin1(c.storedValueKey), rolling.join(','), c.firstUserId, c.firstPassId).toUtf8();
  his::SetCryptoSettings(c);
  const QByteArray firstText = QStringLiteral("[MAIN]\nFirstName=%1\nFirstPass=%2\n")
                                   .arg(his::EncodeStoredValue(c.firstUserId, firstUser),
                                        his::EncodeStoredValue(c.firstPassId, his::schema::RandomPassword()))
                                   .toUtf8();
  if (!QDir().mkpath(his::programDir()) || !writeOwnerOnly(keys, keysText) || !writeOwnerOnly(first, firstText)) {
    err << "cannot write " << keys << " and " << first << "\n";
    return 1;
  }
  out << "new keys written to " << keys << " and the first-stage account " << firstUser << " to " << first
      << " (both readable by their owner only); every workstation of the installation takes a copy of both\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream err(stderr), out(stdout);
  if (args.size() >= 2 && args[0] == "--program-dir") {
    his::setProgramDir(args[1]);
    args = args.mid(2);
  }
  const QString cmd = args.value(0);
  his::schema::ScaleOptions scale;
  QString adminUser, firstUserArg, storedId = QStringLiteral("WARDFOLD");
  bool scaled = false, ok = true;
  const bool database = cmd == "migrate" || cmd == "setup-demo";
  for (int i = 1; i < args.size(); ++i) {
    if (database && args[i] == "--admin-user" && i + 1 < args.size()) {
      adminUser = args[++i].trimmed();
      ok = !adminUser.isEmpty();
    } else if (cmd == "setup-demo" && args[i] == "--scale" && i + 1 < args.size()) {
      scale.scale = args[++i].toDouble(&ok);
      scaled = ok && scale.scale > 0;
      ok = scaled;
    } else if (cmd == "setup-demo" && args[i] == "--seed" && i + 1 < args.size()) {
      scale.seed = args[++i].toULongLong(&ok);
    } else if (cmd == "new-keys" && args[i] == "--first-user" && i + 1 < args.size()) {
      firstUserArg = args[++i].trimmed();
    } else if (cmd == "encipher" && args[i] == "--id" && i + 1 < args.size()) {
      storedId = args[++i].trimmed();
      ok = !storedId.isEmpty() && storedId.size() <= 8;
    } else {
      ok = false;
    }
    if (!ok) break;
  }
  if ((!database && cmd != "new-keys" && cmd != "encipher") || !ok) {
    err << kUsageText;
    return kUsage;
  }
  if (cmd == "new-keys") return NewKeys(firstUserArg);
  try {
    if (cmd == "setup-demo" && !QFile::exists(his::programFile("Security.INI"))) {
      // A folder without the installation's keys gets the demo's: the demo's
      // stored values are written with them.
      const QString keys = his::programFile("Security.INI");
      if (!QDir().mkpath(his::programDir()) || !QFile::copy(":/demo/Security.INI", keys) ||
          !QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner)) {
        err << "cannot write " << keys << "\n";
        return 1;
      }
      out << "the demo's Security.INI written to " << his::programDir() << "\n";
    }
    his::ReloadCryptoSettings();
    if (!his::Crypto().valid()) {
      err << "Security.INI is missing or incomplete in " << his::programDir()
          << " (the program folder holds the workstation's Login.INI and Security.INI; the demo's are in config/;"
             " `his_dbadmin --program-dir DIR new-keys` makes an installation's own)\n";
      return 1;
    }
    if (cmd == "encipher") {
      // The text comes on standard input, never on the command line.
      QTextStream in(stdin);
      const QString text = in.readLine();
      out << his::EncodeStoredValue(storedId, text) << "\n";
      return 0;
    }
    const his::ConnectionSettings main = his::MainConnectionSettings();
    const bool server = main.engine == his::Engine::PostgreSQL;
    if (!adminUser.isEmpty() && !server) {
      err << "--admin-user is for a PostgreSQL server (Login.INI [MAIN] DBTYPE=POSTGRESQL)\n";
      return kUsage;
    }
    QString firstUser, firstPassword;
    const bool firstKnown = his::FirstStageAccount(&firstUser, &firstPassword);
    his::schema::ServerSetup setup;
    his::schema::ServerRoles roles;
    his::ConnectionSettings owner = main;
    if (!adminUser.isEmpty()) {
      if (!firstKnown) {
        err << "the first-stage account of FirstLogin.INI cannot be read\n";
        return 1;
      }
      setup = his::schema::PrepareServer(main, adminUser, firstUser, firstPassword);
      for (const QString& made : setup.made) out << made << "\n";
      for (const QString& note : setup.notes) err << "note: " << note << "\n";
      roles = setup.roles;
      owner.user = roles.owner;
      owner.password = setup.ownerPassword;
    } else if (server) {
      roles = {his::schema::OwnerRoleOf(main.user), main.user, firstKnown ? firstUser : QString()};
      owner.user = roles.owner;
      owner.password.clear();  // the administrator's: PGPASSWORD or ~/.pgpass
    }
    his::Database db("admin");
    try {
      db.connect(owner);
    } catch (const his::DbError& e) {
      if (!server) throw;
      if (adminUser.isEmpty() && e.text().contains("\"" + roles.owner + "\" does not exist")) {
        // A database set up before the roles were parted: its objects are USERNAME's.
        roles = {};
        db.connect(main);
      } else {
        err << "cannot connect as the schema owner " << roles.owner << ": " << e.text() << "\n";
        if (adminUser.isEmpty())
          err << "Give the owner's password to the client library (PGPASSWORD, or a line of ~/.pgpass: "
                 "host:port:database:" << roles.owner << ":password), or run `his_dbadmin --program-dir "
              << his::programDir() << " " << cmd << " --admin-user ROLE` with ROLE's password in PGPASSWORD or "
                 "~/.pgpass: it connects with the owner's password kept in the database and mends the roles.\n";
        else
          err << "The server refuses the password XT_DBMS00 keeps for " << roles.owner
              << ": set the role's password back, or delete its row from XT_DBMS00 so that --admin-user gives it a "
                 "new one.\n";
        return 1;
      }
    }
    const int v = his::schema::install(db);
    out << "schema at migration " << v << "\n";
    if (cmd == "setup-demo") {
      his::schema::registerProcedures();
      // The scaled demo goes into a database without stays of its own, and
      // the demo hospital brings a few: the question is asked before it does.
      if (scaled && db.scalar("select count(*) from ZY_BRXXB0").toLongLong() > 0) {
        err << "the database holds stays already; the scaled demo goes into a fresh one\n";
        return 1;
      }
      his::schema::seedDemo(db);
      his::schema::seedSettlementStays(db);
      his::schema::seedGuaranteeRightsDemo(db);
      his::schema::seedBillServicesDemo(db);
      his::schema::seedPrescriptionDemo(db);
      his::schema::seedDemoProgramParameters(db);
      his::schema::seedInsuranceAdministrationDemo(db);
      his::schema::seedChargeViewsDemo(db);
      his::schema::seedBillQueriesDemo(db);
      his::schema::seedResettlementDemo(db);
      his::schema::seedCorrectionDemo(db);
      his::schema::seedInsuredUploadsDemo(db);
      his::schema::seedReductionsDemo(db);
      his::schema::seedSettlementQueryDemo(db);
      his::schema::seedPatientRecordsDemo(db);
      his::schema::seedAdmissionMaintenanceDemo(db);
      his::schema::seedHandInSlipsDemo(db);
      his::schema::seedHealthCareDemo(db);
      his::schema::seedRuralSchemeDemo(db);
      his::schema::seedNewbornInsuranceDemo(db);
      his::schema::seedAuditDemo(db);
      his::schema::seedIncomeReportsDemo(db);
      his::schema::seedDepositReportsDemo(db);
      his::schema::seedSettlementIncomeDemo(db);
      his::schema::seedEquipmentIncomeDemo(db);
      his::schema::seedReceiptUsageDemo(db);
      his::schema::seedStayStatisticsDemo(db);
      his::schema::seedStayChargesDemo(db);
      his::schema::seedInsuredSettlementDemo(db);
      his::schema::seedInsuredCostsDemo(db);
      his::schema::seedInsuredDischargesDemo(db);
      his::schema::seedDischargeSurveyDemo(db);
      his::schema::seedChargeStatisticsDemo(db);
      his::schema::seedPreDeductedBalances(db);
      out << "demo data in place\n";
      if (scaled) {
        ProgressLine progress;
        his::schema::LoadScaleData(db, scale, std::ref(progress));
        out << "scaled demo in place (scale " << scale.scale << ", seed " << scale.seed << ")\n";
      }
    }
    if (!adminUser.isEmpty()) {
      his::schema::FinishServerSetup(db, setup);
      out << "the login's accounts are in place (schema owner " << roles.owner << ", working role " << roles.working
          << ", first stage " << roles.first << ")\n";
    } else if (!roles.owner.isEmpty()) {
      his::schema::GrantWorkingRole(db, roles);
      out << "rights granted to the working role " << roles.working << "\n";
    }
  } catch (const his::DbError& e) {
    err << "database error: " << e.text() << "\n";
    return 1;
  }
  return 0;
}

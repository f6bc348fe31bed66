#include "core/session/data_module.h"

#include "core/session/login_refusal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/base/trace_log.h"
#include "core/messages/messages.h"

namespace his {

TfrmDB* frmDB = nullptr;

TfrmDB::TfrmDB() {
  if (!frmDB) frmDB = this;
}

TfrmDB::~TfrmDB() {
  if (frmDB == this) frmDB = nullptr;
}

Database& HisDb() {
  if (!frmDB) throw DbError("the database session has not been created");
  return frmDB->DBHis;
}

ConnectionSettings MainConnectionSettings() {
  const IniFile ini(programFile("Login.INI"));
  ConnectionSettings s;
  // A workstation set up for an engine this program does not know must not
  // quietly open (or create) a SQLite file instead.
  const QString type = ini.value("MAIN", "DBTYPE").trimmed();
  const std::optional<Engine> engine = type.isEmpty() ? Engine::SQLite : engineFromName(type);
  if (!engine)
    throw DbError(QStringLiteral("Login.INI中[MAIN] DBTYPE的值“%1”无效，应为SQLITE或POSTGRESQL！").arg(type));
  s.engine = *engine;
  s.server = ini.value("MAIN", "SERVERNAME", "his_demo.db").trimmed();
  if (s.engine == Engine::SQLite && QDir::isRelativePath(s.server))
    s.server = QDir(programDir()).filePath(s.server);
  if (s.engine == Engine::PostgreSQL) CheckServerName(s.server);
  s.user = ini.value("MAIN", "USERNAME", "km_Verdanto").trimmed();
  const QString wait = ini.value("MAIN", "LOCKWAIT").trimmed();
  if (!wait.isEmpty()) {
    bool ok = false;
    const qlonglong seconds = wait.toLongLong(&ok);
    if (!ok || seconds < kLockWaitMinSeconds || seconds > kLockWaitMaxSeconds)
      throw DbError(QStringLiteral("Login.INI中[MAIN] LOCKWAIT的值“%1”无效，应为%2到%3之间的秒数！")
                        .arg(wait)
                        .arg(kLockWaitMinSeconds)
                        .arg(kLockWaitMaxSeconds));
    s.lockWaitMs = int(seconds * 1000);
  }
  return s;
}

void CheckServerName(const QString& server) {
  static const QStringList keys = {"host",    "hostaddr",    "port",            "dbname",
                                   "sslmode", "sslrootcert", "connect_timeout", "application_name"};
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  static const QRegularExpression plainValue(QStringLiteral("^[^\\s'\"\\\\;]+$"));
  const QStringList parts = server.split(blanks, Qt::SkipEmptyParts);
  if (parts.isEmpty())
    throw DbError(QStringLiteral("Login.INI中[MAIN] SERVERNAME为空，请写明数据库服务器（host=... port=... dbname=...）！"));
  for (const QString& part : parts) {
    const int eq = part.indexOf('=');
    const QString key = eq < 0 ? part : part.left(eq);
    // The client library knows its keys in lower case only: "HOST" would
    // reach it as a key it does not know.
    if (eq > 0 && key != key.toLower() && keys.contains(key.toLower()))
      throw DbError(QStringLiteral("Login.INI中[MAIN] SERVERNAME的“%1”须写成小写“%2”！").arg(key, key.toLower()));
    if (eq <= 0 || !keys.contains(key))
      throw DbError(QStringLiteral("Login.INI中[MAIN] SERVERNAME的“%1”不是可用的连接参数，只能使用%2！")
                        .arg(key, keys.join(QStringLiteral("、"))));
    const QString value = part.mid(eq + 1);
    if (!plainValue.match(value).hasMatch())
      throw DbError(QStringLiteral("Login.INI中[MAIN] SERVERNAME的“%1”的值“%2”无效，不能为空，不能含引号、反斜杠或分号！")
                        .arg(key, value));
    bool number = false;
    const int port = value.toInt(&number);
    if (key == QLatin1String("port") && (!number || port < 1 || port > 65535))
      throw DbError(QStringLiteral("Login.INI中[MAIN] SERVERNAME的port的值“%1”无效，应为1到65535之间的端口号！").arg(value));
  }
}

QString GetLocalIPAddress() {
  const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
  for (const QHostAddress& a : info.addresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return {};
}

namespace {

// Whether a failed insert into the connection log was refused for want of
// the right to insert (the case the administrator mends with a grant).
bool lacksInsertRight(Database& db, const QString& errorText) {
  if (db.engine() == Engine::PostgreSQL) {
    try {
      return !db.scalar("select has_table_privilege('xt_xtlj00', 'INSERT')").toBool();
    } catch (const DbError&) {
      return false;  // no such table: not a question of rights
    }
  }
  // SQLite knows no grants; a file it may only read is the same refusal.
  return errorText.contains("readonly", Qt::CaseInsensitive);
}

// One row of the connection log, written on the given connection.
void logConnection(Database& db, const QString& systemCode, const QString& caption, const QString& note) {
  db.exec(" Insert into XT_XTLJ00(IP0000,XTDM00,PROGRAM,SID000,SERIAL,LJRQ00,LJSJ00,BZ0000) "
          " values (:ip, :xt, :prog, :sid, :serial, SERVER_DATE(), SERVER_TIME(), :note)",
          {{":ip", GetLocalIPAddress()},
           {":xt", systemCode},
           {":prog", db.programName() + "+" + caption.trimmed()},
           {":sid", db.sessionId()},
           {":serial", db.sessionId()},
           {":note", note.trimmed()}});
}

}  // namespace

bool FirstStageAccount(QString* user, QString* password) {
  const IniFile ini(programFile("FirstLogin.INI"));
  const CryptoSettings& c = Crypto();
  auto read = [&](const char* key, const QString& id, const QString& plain, QString* out) {
    QString stored = ini.value("MAIN", key);
    if (!ini.has("MAIN", key)) stored = EncodeStoredValue(id, plain);
    const auto v = DecodeStoredValue(stored);
    if (!v) return false;
    *out = v->text;
    return true;
  };
  return read("FirstName", c.firstUserId, c.firstUser, user) &&
         read("FirstPass", c.firstPassId, c.firstPassword, password);
}

QString ReadSchemaPassword(Database& db, const QString& owner) {
  bool oldFormat = false;
  QSqlQuery q;
  try {
    q = db.select("Select SJKMM0,SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=:u",
                  {{":u", owner.toUpper()}});
  } catch (const DbError&) {
    // An older schema without SJKKL0 keeps the password in the old format only.
    q = db.select("Select SJKMM0 SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=:u",
                  {{":u", owner.toUpper()}});
    oldFormat = true;
  }
  QString value;
  if (q.next()) {
    value = q.value("SJKKL0").toString().trimmed();
    if (!oldFormat && value.isEmpty()) {
      value = q.value("SJKMM0").toString().trimmed();
      oldFormat = true;
    }
  }
  q.finish();
  if (oldFormat) return DecodePassword(value);
  const auto v = DecodeStoredValue(value);
  return v ? v->text : QString();
}

bool RefusedAccount(const QString& engineText) {
  return engineText.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive) ||
         engineText.contains(QStringLiteral("认证失败")) || engineText.contains(QLatin1String("28P01"));
}

namespace {

// Why opening the session failed: the operator's text, the detail under it
// (a dialog; none: a plain box), nothing at all for an unknown badge (the
// login says so itself) or a failed second log insert.
struct StageFailure {
  QString text;
  QString detail;
  bool dialog = false;
  bool unknownBadge = false;
  QString engineText;  // a box's text goes on with the engine's own words
};

StageFailure box(const QString& text, const QString& engineText = {}) {
  return {text, QString(), false, false, engineText};
}
StageFailure dialog(const QString& text, const QString& detail) { return {text, detail, true, false, {}}; }


// A deciphered account holds only what an administrator types; a wrong key
// turns it into bytes no one would.
bool looksTyped(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (!c.isPrint() || c == QChar::ReplacementCharacter) return false;
  return true;
}

// The two stages; nothing on success.
std::optional<StageFailure> OpenStages(TfrmDB& dm, const QString& badge, const QString& caption,
                                       const QString& systemCode) {
  Database& firstDb = dm.Database1;
  Database& mainDb = dm.DBHis;
  ConnectionSettings main;
  try {
    main = MainConnectionSettings();
  } catch (const DbError& e) {
    return dialog(e.text(), "Login.INI: " + programFile("Login.INI"));
  }
  const QString owner = main.user;

  // First stage: the low-privilege account of the workstation.
  QString firstUser, firstPass;
  ConnectionSettings first = main;
  first.explicitTransactions = false;
  firstDb.disconnect();
  mainDb.disconnect();
  // Without the installation's keys no stored account can be read.
  const QString keysFile = programFile("Security.INI");
  const QFileInfo keys(keysFile);
  if (keys.exists() && (!keys.isFile() || !keys.isReadable()))
    return dialog(QStringLiteral("本机的Security.INI无法读取，请检查它的权限（只允许使用本程序的用户读取）！"),
                  "Security.INI: " + keysFile);
  if (!Crypto().valid())
    return dialog(QStringLiteral("本机的加密配置缺失或无效，无法取得数据库账号！"), "Security.INI: " + keysFile);
  if (!FirstStageAccount(&firstUser, &firstPass))
    return dialog(QStringLiteral("无法解读本机的数据库账号，请检查FirstLogin.INI！"),
                  "FirstLogin.INI: " + programFile("FirstLogin.INI"));
  if (!looksTyped(firstUser))
    return dialog(QStringLiteral("本机Security.INI中的密钥与FirstLogin.INI不符，无法取得第一次连接的数据库账号，"
                                 "请系统管理员检查！"),
                  "Security.INI: " + keysFile + "\nFirstLogin.INI: " + programFile("FirstLogin.INI"));
  first.user = firstUser;
  first.password = firstPass;
  // A SQLite file that is not there would be created empty: that is no database of ours.
  if (first.engine == Engine::SQLite && !QFile::exists(first.server))
    return dialog(QStringLiteral("数据库文件不存在，请检查Login.INI的SERVERNAME！"), first.server);
  try {
    firstDb.connect(first);
  } catch (const DbError& e) {
    if (first.engine == Engine::PostgreSQL && !ServerAnswers(first.server))
      return dialog(QStringLiteral("第一次连接数据库失败！无法连接数据库服务器%1，请检查网络和Login.INI的SERVERNAME！")
                        .arg(describeServer(first.server)),
                    e.text());
    if (RefusedAccount(e.text()))
      return dialog(QStringLiteral("第一次连接数据库失败！服务器拒绝了第一次连接的账号%1：本机的密钥（Security.INI）"
                                   "或FirstLogin.INI与服务器上的账号不符，或服务器上的密码被改过"
                                   "（系统管理员运行 his_dbadmin migrate --admin-user 可恢复），请系统管理员检查！")
                        .arg(firstUser),
                    e.text());
    return dialog(QStringLiteral("第一次连接数据库失败！"), e.text());
  }

  // The log keeps who connected from where, never a password derivative.
  try {
    logConnection(firstDb, systemCode, caption, firstUser + "@" + badge.trimmed());
    firstDb.exec("Commit");
  } catch (const DbError& e) {
    try { firstDb.exec("RollBack"); } catch (const DbError&) {}
    const bool noRight = lacksInsertRight(firstDb, e.text());
    firstDb.disconnect();
    if (noRight) return box("用户" + firstUser + " 对" + owner.trimmed() + ".XT_XTLJ00 没有Insert权限，请系统管理员赋权！");
    return dialog(QStringLiteral("无法写入连接日志，数据库不完整或已损坏，请联系管理员！"), e.text());
  }

  // The schema user's password, in the stored-value format or the old one.
  QString schemaPassword;
  try {
    schemaPassword = ReadSchemaPassword(firstDb, owner);
  } catch (const DbError& e) {
    firstDb.disconnect();
    return box(QStringLiteral("无法打开表XT_DBMS00!"), e.text());
  }

  // Second stage: the schema user, without auto-commit.
  const StageFailure keysDiffer = dialog(
      QStringLiteral("数据库连接失败！服务器拒绝了用户%1的密码：本机Security.INI中的密钥或数据库XT_DBMS00中保存的密码"
                     "与服务器不符，请系统管理员检查！")
          .arg(owner),
      "Security.INI: " + keysFile);
  ConnectionSettings second = main;
  second.password = schemaPassword;
  second.explicitTransactions = true;
  // On a server an empty password would let the client library offer one
  // of its own (PGPASSWORD, ~/.pgpass) for the schema user.
  if (main.engine == Engine::PostgreSQL && !looksTyped(schemaPassword)) {
    firstDb.disconnect();
    return keysDiffer;
  }
  try {
    mainDb.connect(second);
  } catch (const DbError& e) {
    firstDb.disconnect();
    if (main.engine == Engine::PostgreSQL && RefusedAccount(e.text())) {
      // The kept password was read with this folder's keys and is no longer
      // the role's: changed on the server since (any role may change its own).
      return dialog(QStringLiteral("数据库连接失败！服务器拒绝了用户%1的密码：数据库XT_DBMS00中保存的密码已不能登录该账号"
                                   "（服务器上的密码被改过），请系统管理员运行 his_dbadmin migrate --admin-user 修复！")
                        .arg(owner),
                    e.text());
    }
    return box(QStringLiteral("数据库连接失败！"), e.text());
  }
  firstDb.disconnect();

  QString note = owner + "@0:0";
  if (badge.trimmed() != "0") {
    try {
      const QVariant id = mainDb.scalar(
          " select YGBH00 from BM_YGBM00 where UPPER(XKH000)=:badge and CZBZ00 in ('1') ",
          {{":badge", badge.trimmed().toUpper()}});
      if (id.isNull()) {
        mainDb.disconnect();
        StageFailure f;
        f.unknownBadge = true;
        return f;
      }
      note = owner + "@" + badge.trimmed();
    } catch (const DbError&) {
      return box(QStringLiteral("无法连接数据库！"));
    }
  }
  try {
    logConnection(mainDb, systemCode, caption, note);
    mainDb.exec("Commit");
  } catch (const DbError&) {
    try { mainDb.exec("RollBack"); } catch (const DbError&) {}
    return box(QString());
  }
  return std::nullopt;
}

// The details of a lost connection go to the trace log (when the
// workstation keeps one) and to the program's own log, never to the cashier.
void LogConnectionIncident(const QString& kind, const QString& details) {
  qWarning().noquote() << kind << details;
  try {
    WriteTraceLog(kind, details, QStringLiteral("数据库连接"));
  } catch (const std::exception&) {
  }
}

}  // namespace

bool ConnectDatabase(TfrmDB& dm, const QString& password, const QString& badge, const QString& caption,
                     const QString& systemCode) {
  const std::optional<StageFailure> f = OpenStages(dm, badge, caption, systemCode);
  if (!f) {
    // A connection lost later (a server restart, a cut network) is opened
    // again through both stages, quietly: the statement that found it lost
    // tells the cashier.
    dm.DBHis.setReopen([&dm, badge, caption, systemCode](const QString& details) {
      LogConnectionIncident(QStringLiteral("数据库连接中断"), details);
      const std::optional<StageFailure> again = OpenStages(dm, badge, caption, systemCode);
      if (!again) return;
      LogConnectionIncident(QStringLiteral("数据库重新连接失败"),
                            again->text + again->engineText + "\n" + again->detail);
      const QString server = dm.DBHis.settings().server;
      if (dm.DBHis.settings().engine == Engine::PostgreSQL && !ServerAnswers(server))
        throw DbError(serverAwayText(server));
      const QString why = again->unknownBadge ? QStringLiteral("工号") + badge.trimmed() + QStringLiteral("已停用")
                          : again->text.isEmpty() ? QStringLiteral("无法写入连接日志,请联系管理员")
                                                   : again->text;
      throw DbError(QStringLiteral("数据库连接已中断,无法重新连接：") + why);
    });
    return true;
  }
  if (f->unknownBadge) return false;  // an unknown badge: the login says so itself
  if (!f->text.isEmpty()) {
    if (f->dialog) ShowMessageDialog(caption, f->text, f->detail);
    else ShowConnectError(caption, f->text + f->engineText);
  }
  RequestTerminate(1);
  return false;
}

int VerifyUser(Database& db, const QString& systemCode, const QString& badge, const QString& caption,
               const QString& password) {
  QString mode, flag;
  try {
    QSqlQuery q;
    try {
      q = db.select(" select DLFS00,MMXSF0 from XT_YYXT00 where XTDM00=:xt", {{":xt", systemCode}});
    } catch (const DbError&) {
      q = db.select(" select DLFS00,'-1' MMXSF0 from XT_YYXT00 where XTDM00=:xt", {{":xt", systemCode}});
    }
    if (!q.next()) return VerifyNoConnection;
    mode = q.value(0).toString().trimmed();
    flag = q.value(1).toString().trimmed();
  } catch (const DbError&) {
    return VerifyNoConnection;
  }
  if (mode == "Z") mode = "0";
  if (badge == "0") return mode == "1" ? VerifyCardUnknown : (mode == "2" ? VerifyCardOnlyUnknown : VerifyUnknownBadge);
  if (mode != "0" && mode != "1" && mode != "2") return VerifyUnknownBadge;

  const int failCode = mode == "0" ? VerifyUnknownBadge : (mode == "1" ? VerifyCardUnknown : VerifyCardOnlyUnknown);
  const QString upperBadge = badge.trimmed().toUpper();
  int n = 0;
  QString digest, old;
  try {
    QString sql;
    if (mode == "0") {
      sql = flag != "-1"
          ? " select YGBH00,YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:badge and CZBZ00 in ('1') "
          : " select YGBH00,' ' YHKL00,DLMM00 from BM_YGBM00 where UPPER(XKH000)=:badge and CZBZ00 in ('1') ";
    } else {
      sql = " select b.ICKMM0 DLMM00,a.YHKL00,a.YGBH00 from BM_YGBM00 a,IC_YHXX00 b where UPPER(a.XKH000)=:badge"
            " and b.ZT0000='1' and a.YGBH00=b.YGBH00 and a.CZBZ00='1' order by b.ICKH00 limit 1";
    }
    QSqlQuery q = db.select(sql, {{":badge", upperBadge}});
    if (!q.next()) return failCode;
    n = q.value("YGBH00").toInt();
    digest = q.value("YHKL00").toString().trimmed();
    old = q.value("DLMM00").toString().trimmed();
  } catch (const DbError&) {
    return failCode;
  }
  if (mode == "2") return n;

  const bool digestCheck = (mode == "1" && flag == "1") || (mode == "0" && !digest.isEmpty());
  bool right;
  if (digestCheck) {
    right = MakePasswordDigest(n, password).trimmed() == digest;
  } else {
    const QString stored = old == EmptyPasswordMarker() ? QString() : DecodePassword(old);
    right = stored.trimmed() == password.trimmed();
  }
  if (!right) return mode == "0" ? VerifyWrongPassword : VerifyWrongCardPassword;

  try {
    if (flag != "-1" && flag != "1") {
      db.exec("UPDATE XT_YYXT00 SET MMXSF0='1' where XTDM00=:xt", {{":xt", systemCode}});
      db.exec("COMMIT");
    }
    if (!digestCheck && flag != "-1") {
      QString newPassword = password.trimmed();
      const bool wasEmpty = newPassword.isEmpty();
      if (wasEmpty) newPassword = mode == "0" ? badge.trimmed() : QString();
      db.exec("UPDATE BM_YGBM00 SET YHKL00=:digest where YGBH00=:n and YHKL00 is null",
              {{":digest", MakePasswordDigest(n, newPassword).trimmed()}, {":n", n}});
      db.exec("commit");
      // The box names no password: an empty one becomes the badge, and says so.
      ShowCaptionedBox("算法升级",
                       "用户" + badge + " 已经启用新密码算法，" +
                           (wasEmpty && mode == "0" ? QStringLiteral("原密码为空，新密码与工号相同。")
                                                    : QStringLiteral("密码不变。")),
                       BoxInfo);
    }
  } catch (const DbError&) {
    try { db.exec("RollBack"); } catch (const DbError&) {}
  }
  return n;
}

bool ConnectAdo(Database& connection, Database& query, const QString& dataSource, const QString& user) {
  const QVariant stored = query.scalar(
      "Select SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=:u", {{":u", user.toUpper()}});
  const auto v = DecodeStoredValue(stored.isNull() ? QString() : stored.toString());
  ConnectionSettings s;
  s.engine = query.engine();
  s.server = dataSource.trimmed();
  if (s.engine == Engine::SQLite && QDir::isRelativePath(s.server)) s.server = QDir(programDir()).filePath(s.server);
  if (s.engine == Engine::PostgreSQL) {
    try {
      CheckServerName(s.server);
    } catch (const DbError&) {
      return false;
    }
  }
  s.user = user;
  s.password = v ? v->text : QString();
  // The report window reads only; each statement stands alone.
  s.explicitTransactions = false;
  if (s.engine == Engine::SQLite && !QFile::exists(s.server)) return false;
  try {
    connection.connect(s);
  } catch (const DbError&) {
    return false;
  }
  return true;
}

void ExecSqlOn(Database& query, const QString& sql, const Binds& binds) { query.exec(sql, binds); }

int ConnectAndVerify(TfrmDB& db, const QString& password, const QString& badge, const QString& caption,
                     const QString& systemCode) {
  if (!ConnectDatabase(db, password, badge, caption, systemCode)) return VerifyNoConnection;
  const int r = VerifyUser(db.DBHis, systemCode, badge, caption, password);
  if (r < 0 && badge != "0") db.DBHis.disconnect();
  return r;
}

}  // namespace his

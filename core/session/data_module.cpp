#include "core/session/data_module.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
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

QString GetLocalIPAddress() {
  const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
  for (const QHostAddress& a : info.addresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return {};
}

namespace {

bool fail(const QString& caption, const QString& text) {
  if (!text.isEmpty()) ShowConnectError(caption, text);
  RequestTerminate(1);
  return false;
}

// A failure whose cause the engine explains: the error dialog, with the
// engine's own text as the detail.
bool failWithDetail(const QString& caption, const QString& text, const QString& detail) {
  ShowMessageDialog(caption, text, detail);
  RequestTerminate(1);
  return false;
}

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

bool ConnectDatabase(TfrmDB& dm, const QString& password, const QString& badge, const QString& caption,
                     const QString& systemCode) {
  Database& firstDb = dm.Database1;
  Database& mainDb = dm.DBHis;
  ConnectionSettings main;
  try {
    main = MainConnectionSettings();
  } catch (const DbError& e) {
    return failWithDetail(caption, e.text(), "Login.INI: " + programFile("Login.INI"));
  }
  const QString owner = main.user;

  // First stage: the low-privilege account of the workstation.
  QString firstUser, firstPass;
  ConnectionSettings first = main;
  first.explicitTransactions = false;
  firstDb.disconnect();
  mainDb.disconnect();
  // Without the installation's keys no stored account can be read.
  if (!Crypto().valid())
    return failWithDetail(caption, "本机的加密配置缺失或无效，无法取得数据库账号！",
                          "Security.INI: " + programFile("Security.INI"));
  if (!FirstStageAccount(&firstUser, &firstPass))
    return failWithDetail(caption, "无法解读本机的数据库账号，请检查FirstLogin.INI！",
                          "FirstLogin.INI: " + programFile("FirstLogin.INI"));
  first.user = firstUser;
  first.password = firstPass;
  // A SQLite file that is not there would be created empty: that is no database of ours.
  if (first.engine == Engine::SQLite && !QFile::exists(first.server))
    return failWithDetail(caption, "数据库文件不存在，请检查Login.INI的SERVERNAME！", first.server);
  try {
    firstDb.connect(first);
  } catch (const DbError& e) {
    return failWithDetail(caption, "第一次连接数据库失败！", e.text());
  }

  // The log keeps who connected from where, never a password derivative.
  try {
    logConnection(firstDb, systemCode, caption, firstUser + "@" + badge.trimmed());
    firstDb.exec("Commit");
  } catch (const DbError& e) {
    try { firstDb.exec("RollBack"); } catch (const DbError&) {}
    const bool noRight = lacksInsertRight(firstDb, e.text());
    firstDb.disconnect();
    if (noRight)
      return fail(caption, "用户" + firstUser + " 对" + owner.trimmed() + ".XT_XTLJ00 没有Insert权限，请系统管理员赋权！");
    return failWithDetail(caption, "无法写入连接日志，数据库不完整或已损坏，请联系管理员！", e.text());
  }

  // The schema owner's password, in the stored-value format or the old one.
  QString schemaPassword;
  try {
    schemaPassword = ReadSchemaPassword(firstDb, owner);
  } catch (const DbError& e) {
    firstDb.disconnect();
    return fail(caption, "无法打开表XT_DBMS00!" + e.text());
  }

  // Second stage: the schema owner, without auto-commit.
  ConnectionSettings second = main;
  second.password = schemaPassword;
  second.explicitTransactions = true;
  try {
    mainDb.connect(second);
  } catch (const DbError& e) {
    firstDb.disconnect();
    return fail(caption, "数据库连接失败！" + e.text());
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
        return false;  // an unknown badge: the login says so itself
      }
      note = owner + "@" + badge.trimmed();
    } catch (const DbError&) {
      return fail(caption, "无法连接数据库！");
    }
  }
  try {
    logConnection(mainDb, systemCode, caption, note);
    mainDb.exec("Commit");
  } catch (const DbError&) {
    try { mainDb.exec("RollBack"); } catch (const DbError&) {}
    return fail(caption, QString());
  }
  return true;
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

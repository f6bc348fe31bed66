#include "core/login/login_checks.h"

#include <QDir>
#include <QFile>

#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/params/param_lookup.h"
#include "core/login/password_rules.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/devices/voice_show.h"

namespace his {

namespace {

QString firstFields(const QString& text, int count) {
  QStringList out;
  for (int i = 1; i <= count; ++i) out << NthField(text, ".", i);
  return out.join('.');
}

// The built-in values for a database without a hospital row.
const char kProductTitle[] = "Wardfold";
const char kRegionCode[] = "000000";

}  // namespace

QString RequiredVersion() { return firstFields(kProgramVersion, 3); }

CheckResult CheckDatabaseVersion() {
  const QString required = RequiredVersion();
  const auto v = TryQueryOneValue("SELECT DBBB00 FROM XT_DBMS00 limit 1");
  if (!v) return {false, "本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n"};
  const QString version = *v;
  const QString head = NthField(version, ".", 1) + "." + NthField(version, ".", 2);
  if (!required.contains(head))
    return {false, "数据库版本错误，软件无法运行，请联系管理员！\r\n本软件运行要求的数据库版本为：" + required +
                       "，实际的数据库版本为：" + version + "。"};
  if (NthField(required, ".", 3) > NthField(version, ".", 3))
    return {false, "数据库版本低，软件无法运行，请联系管理员！\r\n本软件运行要求的数据库版本为：" + required +
                       "，实际的数据库版本为：" + version + "。"};
  return {};
}

QString WriteVersionErrorLog(const QString& text, const QDateTime& now) {
  const QString path = workingFile("error" + now.toString("yyyyMMddHHmmss") + ".log");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
  return path;
}

CheckResult CheckProgramVersion(QString* deptKinds) {
  SessionState& s = Session();
  const CheckResult db = CheckDatabaseVersion();
  if (!db.ok) return db;
  QString xtbb;
  try {
    QSqlQuery q = HisDb().select(" Select XTBB00,BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=:xt", {{":xt", s.SystemCode}});
    if (q.next()) {
      xtbb = q.value(0).toString();
      if (deptKinds) *deptKinds = q.value(2).toString().trimmed();
    }
  } catch (const DbError& e) {
    return {false, "软件版本错误，软件无法运行，请联系管理员！\n" + e.text()};
  }
  s.SystemVersionInDb = xtbb;
  const QString required = RequiredVersion().trimmed();
  const QString dbVersion = xtbb.section('-', 0, 0);
  const QString actual = firstFields(dbVersion, 3).trimmed();
  if (required != actual) {
    if (s.TestBuildFlag != "Y") {
      static const QStringList old{"3.0版", "3.1版", "5.0版", "7.0版"};
      if (!old.contains(xtbb.trimmed())) {
        const QString text = "软件版本错误，软件无法运行，请联系管理员！\n要求的版本为:" + xtbb.trimmed() + "\n" +
                             "本软件版本为:" + kProgramVersion + "\n" + "测试信息：" + "5";
        WriteVersionErrorLog(text, QDateTime::currentDateTime());
        return {false, text};
      }
      s.TestBuildFlag = "Z";
    }
  } else if (s.TestBuildFlag == "Y") {
    s.TestBuildFlag = "N";
  }
  return {};
}

std::vector<LoginDept> LoadLoginDepartments(const QString& badge, const QString& deptKinds) {
  const SessionState& s = Session();
  const QString u = badge.trimmed().toUpper();
  Binds binds;
  QString sql = " Select a.BMMC00,a.BMBH00 from BM_BMBM00 a  ";
  const bool kinds = !deptKinds.isEmpty();
  if (kinds) {
    sql += ",(Select BMBH00,PLXH00 from VW_XT_YHBMQX where XTDM00=:xt1"
           " and YGBH00=(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=:u1)) b";
    binds.push_back({":xt1", s.SystemCode});
    binds.push_back({":u1", u});
  }
  sql += " where a.FLAG00='1'  ";
  if (kinds) {
    sql += " and a.BMBH00=b.BMBH00 and  a.BMXZ00 in (";
    for (int i = 0; i < deptKinds.size(); ++i) {
      const QString name = ":k" + QString::number(i);
      sql += (i ? "," : "") + name;
      binds.push_back({name, QString(deptKinds.at(i))});
    }
    sql += ")";
    if (!s.LoginDeptLimit.trimmed().isEmpty()) {
      sql += " and instr(','||:lim||',',','||a.BMBH00||',')>0";
      binds.push_back({":lim", s.LoginDeptLimit.trimmed()});
    }
    sql += " and a.BMBH00 in (Select BMBH00 from VW_XT_YHBMQX where XTDM00=:xt2"
           " and YGBH00=(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=:u2))";
    binds.push_back({":xt2", s.SystemCode});
    binds.push_back({":u2", u});
    if (s.DeptOnly != "0") {
      sql += " and instr(','||:only||',',','||a.BMBH00||',')>0";
      binds.push_back({":only", s.DeptOnly});
    }
  } else {
    sql += " and a.BMBH00=(select BMBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=:u3)";
    binds.push_back({":u3", u});
  }
  if (!s.LocalHospitalId.isEmpty()) {
    sql += " AND a.YYID00=:yy ";
    binds.push_back({":yy", s.LocalHospitalId});
  }
  sql += kinds ? " order by b.PLXH00,a.BH0000" : " order by a.BH0000";
  std::vector<LoginDept> out;
  QSqlQuery q = HisDb().select(sql, binds);
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toInt()});
  return out;
}

bool CheckSystemRight(const QString& badge) {
  const SessionState& s = Session();
  const QString u = badge.trimmed().toUpper();
  try {
    QSqlQuery q = HisDb().select(
        " Select XTDM00 from XT_ZBQX00 where XTDM00=:xt1 and ZBDM00 in ("
        " Select ZBDM00 from VW_XT_YHZB00 where YGBH00=(select YGBH00 "
        " from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=:u1))"
        " union "
        " select XTDM00 from VW_XT_YHMKQX A where XTDM00=:xt2 and "
        " YGBH00=(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=:u2) ",
        {{":xt1", s.SystemCode}, {":u1", u}, {":xt2", s.SystemCode}, {":u2", u}});
    return q.next();
  } catch (const DbError&) {
    return false;
  }
}

void SetSessionOperator(const QString& deptText, const std::vector<LoginDept>& depts) {
  SessionState& s = Session();
  Database& db = HisDb();
  s.GroupCode = "00";
  {
    QSqlQuery q = db.select("select ZWXM00,XKH000 from BM_YGBM00 where YGBH00=:id", {{":id", s.OperatorId}});
    if (q.next()) {
      s.OperatorName = q.value(0).toString().trimmed();
      s.OperatorBadge = q.value(1).toString().trimmed();
    }
  }
  s.DeptName = deptText.trimmed();
  s.DeptId = depts.empty() ? 0 : depts.front().number;
  for (const LoginDept& d : depts)
    if (d.name.trimmed() == s.DeptName) {
      s.DeptId = d.number;
      break;
    }
  {
    QSqlQuery q = db.select(" Select * From XT_YYXX00 where FLAG00 in ('0','1') order by FLAG00 desc");
    if (q.next()) {
      s.HospitalName = q.value("YYQC00").toString().trimmed();
      s.HospitalId = q.value("YYID00").toString().trimmed();
      s.HospitalShortName = q.value("YYJC00").toString().trimmed();
      s.HospitalMark1 = q.value("YYBZ10").toString().trimmed();
      s.HospitalMark2 = q.value("YYBZ20").toString().trimmed();
    } else {
      s.HospitalName = s.HospitalShortName = kProductTitle;
      s.HospitalId = kRegionCode;
      s.HospitalMark1.clear();
      s.HospitalMark2.clear();
    }
  }
  const QVariant level = db.scalar(" Select distinct ZBJB00 from XT_XTZB00 where ZBDM00 =:zb", {{":zb", s.GroupCode}});
  s.GroupLevel = level.toString();
  try {
    SendVoiceShowRequest("0", QString());
  } catch (const std::exception&) {
    // The display is a convenience: a file error there never stops a login.
  }
}

CheckResult CheckDeptHospitalExists() {
  const QString id = Session().DeptHospitalId;
  const auto n = TryQueryOneValue("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (:id) ", {{":id", id}});
  if (!n) return {false, "无法核对您所登录科室的医院ID：(" + id + ")\r\n请联系管理员检查数据库！"};
  if (n->trimmed() == "0")
    return {false, "您所登录科室的医院ID：(" + id + ")不在系统中" + "\r\n" + "请联系管理员检查科室是否维护错误！"};
  return {};
}

CheckResult CheckSimultaneousLogins() {
  const SessionState& s = Session();
  double limit = 0;
  try {
    limit = LookupParameter("XT_SFKQXZDLCS", "0").trimmed().toDouble();
  } catch (const DbError&) {
    return {false, "无法核对同时登录的次数，不能登录！"};
  }
  if (!(limit > 0)) return {};
  const auto n = TryQueryOneValue(
      "select count(1) from XT_XTRZ00 r where YGBH00 = :yg and DLRQ00 >= ADD_DAYS(SERVER_DATE(), -7)"
      " and XTDM00 = :xt and exists (select 1 from VW_XT_LIVESESSION v where v.AUDSID = trim(r.JCID00))",
      {{":yg", s.OperatorId}, {":xt", s.SystemCode}});
  if (!n) return {false, "无法核对同时登录的次数，不能登录！"};
  if (n->trimmed().toDouble() > limit) return {false, "超过系统允许同时登录单个子系统的最大次数！"};
  return {};
}

bool PasswordChangeForced(const QString& typedPassword) {
  QString setting;
  try {
    setting = LookupParameter("XT_SFKQMMQDYZ", "N");
  } catch (const DbError&) {
    return !PasswordPassesAtLogin(typedPassword);
  }
  if (setting.section('|', 0, 0).trimmed() != "Y") return false;
  const QString from = setting.contains('|') ? setting.section('|', 1, 1).trimmed() : QString();
  QString created;
  try {
    created = OperatorCreationDate(Session().OperatorId);
  } catch (const DbError&) {
    return !PasswordPassesAtLogin(typedPassword);
  }
  if (created < from) return false;
  return !PasswordPassesAtLogin(typedPassword);
}

bool CheckLoginDeptHospital() {
  const SessionState& s = Session();
  QString on;
  try {
    on = LookupParameter("ZY_YYIDPDDLKS", "N");
  } catch (const DbError&) {
    on = "Y";  // unread: the department is checked
  }
  if (on == "N") return true;
  const QString local = IniFile(programFile("Login.INI")).value("other", "YYID00").trimmed();
  if (local.isEmpty()) return true;
  const auto dept = TryQueryOneValue("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00=:d", {{":d", s.DeptId}});
  if (!dept || dept->trimmed() != local) {
    ShowErrorBox("对不起,您不能登陆该科室!");
    return false;
  }
  return true;
}

BadgeProbe InterpretBadgeProbe(int verifyCode) {
  SessionState& s = Session();
  BadgeProbe p;
  switch (verifyCode) {
    case VerifyUnknownBadge:
      s.LoginType = "0";
      p.focusBadge = true;
      break;
    case VerifyNoConnection:
      p.connected = false;
      break;
    case VerifyCardUnknown:
    case VerifyWrongCardPassword:
    case VerifyCardOnlyUnknown:
      s.LoginType = verifyCode == VerifyCardOnlyUnknown ? "2" : "1";
      p.cardMode = true;
      p.goOn = true;
      break;
    case VerifyWrongPassword:
      s.LoginType = "0";
      break;
    default:
      p.goOn = true;
      break;
  }
  return p;
}

}  // namespace his

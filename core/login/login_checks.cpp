/*
 * Runs the checks around a login and fills the shared Session() with operator, department and
 * hospital. Checks that return a CheckResult carry the message for a refusal, and a failed
 * database read refuses there rather than letting the login pass. Several functions take
 * OperatorId and SystemCode from the session, so both must be set before they are called.
 */
#include "core/login/login_checks.h"

#include <QDir>
#include <QFile>

#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/params/param_lookup.h"
#include "core/params/system_params.h"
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
  QString version;
  try {
    version = ReadDatabaseVersion(HisDb());
  } catch (const DbError&) {
    return {false, "本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n"};
  }
  const QString head = NthField(version, ".", 1) + "." + NthField(version, ".", 2);
  if (!required.contains(head))
    return {false, "数据库版本错误，软件无法运行，请联系管理员！\r\n本软件运行要求的数据库版本为：" + required +
                       "，实际的数据库版本为：" + version + "。"};
  if (NthField(required, ".", 3) > NthField(version, ".", 3))
    return {false, "数据库版本低，软件无法运行，请联系管理员！\r\n本软件运行要求的数据库版本为：" + required +
                       "，实际的数据库版本为：" + version + "。"};
  return {};
}

// The path is returned even when the file could not be opened, so a log that cannot be written
// changes nothing in the check's answer.
QString WriteVersionErrorLog(const QString& text, const QDateTime& now) {
  const QString path = workingFile("error" + now.toString("yyyyMMddHHmmss") + ".log");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
  return path;
}

// The database version is checked first and its refusal returned unchanged. deptKinds, which may
// be null, is written only when the system row exists.
CheckResult CheckProgramVersion(QString* deptKinds) {
  SessionState& s = Session();
  const CheckResult db = CheckDatabaseVersion();
  if (!db.ok) return db;
  QString xtbb;
  try {
    if (const auto row = ReadSystemRow(HisDb(), s.SystemCode)) {
      xtbb = row->version;
      if (deptKinds) *deptKinds = row->deptKinds;
    }
  } catch (const DbError& e) {
    return {false, "软件版本错误，软件无法运行，请联系管理员！\n" + e.text()};
  }
  s.SystemVersionInDb = xtbb;
  const QString required = RequiredVersion().trimmed();
  const QString dbVersion = xtbb.section('-', 0, 0);
  const QString actual = firstFields(dbVersion, 3).trimmed();
  if (required != actual) {
    // A mismatch passes in two cases: the flag is "Y" and stays so, or the stored text is one of
    // the old names below, which turns the flag to "Z". A match turns "Y" into "N".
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

QString LoadDeptKinds() {
  try {
    const auto row = ReadSystemRow(HisDb(), Session().SystemCode);
    return row ? row->deptKinds : QString();
  } catch (const DbError&) {
    return {};
  }
}

std::vector<LoginDept> LoadLoginDepartments(const QString& badge, const QString& deptKinds) {
  const SessionState& s = Session();
  // The database argument picks the other overload. DbError is not caught here, so it reaches the
  // caller.
  return his::LoadLoginDepartments(
      HisDb(), {s.SystemCode, badge, deptKinds, s.LoginDeptLimit, s.DeptOnly, s.LocalHospitalId});
}

bool CheckSystemRight(const QString& badge) {
  try {
    return HoldsSystemRight(HisDb(), Session().SystemCode, badge);
  } catch (const DbError&) {
    // A right that cannot be read counts as not held.
    return false;
  }
}

void SetOperatorAndDept(const QString& deptText, const std::vector<LoginDept>& depts) {
  SessionState& s = Session();
  Database& db = HisDb();
  s.GroupCode = "00";
  if (const auto names = ReadOperatorNames(db, s.OperatorId)) {
    s.OperatorName = names->name;
    s.OperatorBadge = names->badge;
  }
  s.DeptName = deptText.trimmed();
  // The first department is the fallback when no name matches. With 12 "A" and 15 "B", the text "B
  // " is trimmed and gives 15, an unmatched text gives 12, and an empty list gives 0.
  s.DeptId = depts.empty() ? 0 : depts.front().number;
  for (const LoginDept& d : depts)
    if (d.name.trimmed() == s.DeptName) {
      s.DeptId = d.number;
      break;
    }
  s.GroupLevel = ReadGroupLevel(db, s.GroupCode);
}

void SetSessionOperator(const QString& deptText, const std::vector<LoginDept>& depts) {
  SessionState& s = Session();
  SetOperatorAndDept(deptText, depts);
  if (const auto h = ReadHospitalRow(HisDb())) {
    s.HospitalName = h->name;
    s.HospitalId = h->id;
    s.HospitalShortName = h->shortName;
    s.HospitalMark1 = h->mark1;
    s.HospitalMark2 = h->mark2;
  } else {
    s.HospitalName = s.HospitalShortName = kProductTitle;
    s.HospitalId = kRegionCode;
    s.HospitalMark1.clear();
    s.HospitalMark2.clear();
  }
  try {
    // Comes last because act "0" writes the HospitalShortName set above into the display's
    // settings.
    SendVoiceShowRequest("0", QString());
  } catch (const std::exception&) {
    // The display is a convenience: a file error there never stops a login.
  }
}

namespace {

// The department's hospital must be a row of XT_YYXX00; a failed read refuses.
// The login and the lock dialog word the advice slightly differently.
CheckResult hospitalKnown(const std::function<QString()>& readId, const QString& advice) {
  // Declared outside the try so the failure message can name it; it is empty there when readId
  // itself threw. Callers pass a function rather than a value so that their read is covered by the
  // same catch.
  QString id;
  try {
    id = readId();
    if (!HospitalExists(HisDb(), id))
      return {false, "您所登录科室的医院ID：(" + id + ")不在系统中" + "\r\n" + advice};
  } catch (const DbError&) {
    return {false, "无法核对您所登录科室的医院ID：(" + id + ")\r\n请联系管理员检查数据库！"};
  }
  return {};
}

}  // namespace

CheckResult CheckDeptHospitalExists() {
  return hospitalKnown([] { return Session().DeptHospitalId; }, "请联系管理员检查科室是否维护错误！");
}

CheckResult CheckChosenDeptHospital(int deptNo) {
  return hospitalKnown([deptNo] { return ReadDeptHospitalId(HisDb(), deptNo); },
                       "请联系管理员，检查科室是否维护错误！");
}

QString BadgeOfCardOwner(int employeeId) {
  try {
    return ReadEmployeeBadge(HisDb(), employeeId).value_or(QString());
  } catch (const DbError&) {
    return {};
  }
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
  int count = 0;
  try {
    count = CountLiveLogins(HisDb(), s.OperatorId, s.SystemCode);
  } catch (const DbError&) {
    return {false, "无法核对同时登录的次数，不能登录！"};
  }
  if (count > limit) return {false, "超过系统允许同时登录单个子系统的最大次数！"};
  return {};
}

bool PasswordChangeForced(const QString& typedPassword) {
  QString setting;
  try {
    setting = LookupParameter("XT_SFKQMMQDYZ", "N");
  } catch (const DbError&) {
    // When the setting cannot be read the password is still judged, as if the rule were on.
    return !PasswordPassesAtLogin(typedPassword);
  }
  if (setting.section('|', 0, 0).trimmed() != "Y") return false;
  // The setting is "Y" or "Y|start". Without a start, from is empty and no text sorts before it,
  // so the rule covers every operator. The creation date is compared as text, so both must be
  // written in the same year-first form.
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
  // The check needs both a parameter other than "N" and a YYID00 in Login.INI; without either, the
  // department is accepted.
  if (StoreParam("ZY_YYIDPDDLKS", "N") == "N") return true;
  const QString local = IniFile(programFile("Login.INI")).value("other", "YYID00").trimmed();
  if (local.isEmpty()) return true;
  std::optional<QString> dept;
  try {
    dept = ReadDeptHospitalId(HisDb(), s.DeptId);
  } catch (const DbError&) {
  }
  // A failed read leaves dept empty and so refuses, like a different hospital.
  if (!dept || *dept != local) {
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
      // The card codes go on in card mode: LoginType "2" for VerifyCardOnlyUnknown, "1" for the
      // other two.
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

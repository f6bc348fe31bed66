/*
 * Holds the rules for operator passwords and carries out their changes in the database. Pure text
 * checks rate a password by length and character classes, while parameters decide whether the
 * strength rule applies and how long a password lasts. ChangeOperatorPassword and
 * SetConfirmedPassword run these checks before any update, then store a digest, commit, and only
 * afterwards bring the session up to date. Both report refusals and database errors as a
 * PasswordChangeOutcome, whereas PasswordRenewalDue throws on a malformed setting or date.
 */
#include "core/login/password_rules.h"

#include <QDate>
#include <stdexcept>

#include "core/base/crypto.h"
#include "core/session/data_module.h"
#include "core/params/param_lookup.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

// Returns 0 for empty text and at most 3. Only ASCII digits and letters have classes of their own;
// everything else, including blanks and Chinese characters, is "other". So "ab1!" gives 3 and
// "abcd" gives 1.
int CountCharClasses(const QString& text) {
  bool digit = false, letter = false, other = false;
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') digit = true;
    else if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) letter = true;
    else other = true;
  }
  return int(digit) + int(letter) + int(other);
}

QString PasswordStrengthText(const QString& text) {
  const int c = CountCharClasses(text);
  if (c == 0) return {};
  // Short text is weak whatever it contains: "a1!" has three classes but only 3 characters.
  if (text.size() <= 4) return QStringLiteral("弱");
  return c == 1 ? QStringLiteral("弱") : (c == 2 ? QStringLiteral("中") : QStringLiteral("强"));
}

// Milder than StrengthRefusal: here either length or variety is enough. "abcdefgh" and "a1!" both
// pass, though StrengthRefusal turns both down.
bool PasswordPassesAtLogin(const QString& password) {
  const QString p = password.trimmed();
  return p.size() >= 8 || CountCharClasses(p) == 3;
}

// The ranges run from "!" to "~" and leave out both quotes and the backslash.
// PasswordTypeableAtLogin tests the same set and must change together with this pattern, or a
// stored password could not be typed. The static string makes the returned reference last.
const QString& LoginPasswordPattern() {
  static const QString pattern = QStringLiteral("[!#-&(-\\[\\]-~]*");
  return pattern;
}

// An empty password passes, so callers that need one must test for that themselves.
bool PasswordTypeableAtLogin(const QString& password) {
  for (const QChar c : password) {
    const ushort u = c.unicode();
    if (u < '!' || u > '~' || u == '"' || u == '\'' || u == '\\') return false;
  }
  return true;
}

bool PasswordMeetsStrengthRule(const QString& password) { return StrengthRefusal(password).isEmpty(); }

// Returns the reason for a refusal, or an empty string if the password is acceptable. Length is
// tested first: "abc123!" fails with 7 characters, and "abcd1234" is long enough but has only two
// classes. The text is not trimmed here; the callers do that.
QString StrengthRefusal(const QString& password) {
  if (password.size() < 8) return QStringLiteral("新密码长度最少要8位，修改失败！");
  if (CountCharClasses(password) != 3)
    return QStringLiteral("新密码强度不够，要包含“字母、数字及特殊符号”等多种字符组成，修改失败！");
  return {};
}

// A missing record or date comes back as an empty string, which StrengthRuleApplies then compares
// like any other value.
QString OperatorCreationDate(int operatorId) {
  const QVariant v = HisDb().scalar(
      "Select (select CZRQ00 from BM_BRXXB0 where BRID00=a.BRID00 limit 1) as YHCJRQ from BM_YGBM00 a where YGBH00=:id",
      {{":id", operatorId}});
  return v.toString().trimmed();
}

// The setting is "Y", optionally followed by "|" and a starting date. The dates are compared as
// text, so both must use the same fixed-width, year-first form. With "Y" alone the start is empty,
// nothing sorts before it, and the rule covers every operator; with a start given, an operator
// without a creation date is exempt.
bool StrengthRuleApplies(int operatorId) {
  const QString setting = LookupParameter("XT_SFKQMMQDYZ", "N");
  if (setting.section('|', 0, 0).trimmed() != "Y") return false;
  const QString from = setting.contains('|') ? setting.section('|', 1, 1).trimmed() : QString();
  return !(OperatorCreationDate(operatorId) < from);
}

namespace {

// Needs no rollback, since the callers refuse only before their first update.
PasswordChangeOutcome refused(const QString& message, bool focusNew = false) {
  PasswordChangeOutcome o;
  o.status = PasswordChangeOutcome::Refused;
  o.message = message;
  o.focusNew = focusNew;
  return o;
}

QString untypeableText() {
  return QStringLiteral("新密码只能由字母、数字和英文符号组成，不能含空格、引号、反斜杠或汉字，修改失败！");
}

PasswordChangeOutcome dbFailed(const QString& detail) {
  // Undoes an update whose commit did not go through.
  RollbackQuietly();
  PasswordChangeOutcome o;
  o.status = PasswordChangeOutcome::DbFailed;
  o.message = detail;
  return o;
}

}  // namespace

// Checks the old password, the repetition, the permitted characters and the strength in that
// order, and the first failure decides the message. The second password skips the last two checks.
// All three entries are trimmed first, so outer blanks never become part of a password.
PasswordChangeOutcome ChangeOperatorPassword(PasswordKind kind, const QString& oldPassword,
                                             const QString& newPassword, const QString& again) {
  SessionState& s = Session();
  const int id = s.OperatorId;
  const QString oldPw = oldPassword.trimmed();
  const QString newPw = newPassword.trimmed();
  const QString repeated = again.trimmed();
  try {
    Database& db = HisDb();
    // The query compares digests, so a row coming back means the old password is right. The digest
    // takes the operator id as well as the password.
    bool oldRight = false;
    if (kind == PasswordKind::Login) {
      oldRight = !db.scalar("Select a.YGBH00 from BM_YGBM00 a where YGBH00=:id and YHKL00=:d",
                            {{":id", id}, {":d", MakePasswordDigest(id, oldPw)}}).isNull();
    } else if (kind == PasswordKind::Second) {
      oldRight = !db.scalar("Select a.YGBH00 from BM_YGBM00 a where YGBH00=:id and YHKL01=:d",
                            {{":id", id}, {":d", MakePasswordDigest(id, oldPw)}}).isNull();
    } else {
      oldRight = !db.scalar("Select YGBH00 from IC_YHXX00 where ZT0000='1' and YGBH00=:id and ICKMM0=:d",
                            {{":id", id}, {":d", MakePasswordDigest(id, oldPw)}}).isNull();
    }
    if (!oldRight) return refused(QStringLiteral("旧密码输入有误，修改失败！"));
    if (newPw != repeated) return refused(QStringLiteral("新密码两次输入不一致，修改失败！"));
    // A password the login field cannot take would lock the operator out.
    if (kind != PasswordKind::Second && !PasswordTypeableAtLogin(newPw)) return refused(untypeableText(), true);
    // Reading the rule can also fail in the database; inside the try block that becomes a DbFailed
    // outcome.
    if (kind != PasswordKind::Second && StrengthRuleApplies(id)) {
      const QString why = StrengthRefusal(repeated);
      if (!why.isEmpty()) return refused(why, true);
    }
    const QString digest = MakePasswordDigest(id, repeated);
    if (kind == PasswordKind::Login)
      ExecSql(" Update BM_YGBM00 set YHKL00=:d where YGBH00=:id", {{":d", digest}, {":id", id}});
    else if (kind == PasswordKind::Second)
      ExecSql(" Update BM_YGBM00 set YHKL01=:d where YGBH00=:id", {{":d", digest}, {":id", id}});
    else
      ExecSql(" Update IC_YHXX00 set ICKMM0=:d where YGBH00=:id", {{":d", digest}, {":id", id}});
    ExecSql("Commit");
  } catch (const DbError& e) {
    return dbFailed(e.text());
  }
  // Updated only after the commit, so a failed change leaves the session with the password that is
  // still valid.
  if (kind != PasswordKind::Second) s.LoginPassword = repeated;
  PasswordChangeOutcome o;
  o.status = PasswordChangeOutcome::Done;
  return o;
}

// Asks for no old password. PasswordConfirmed is false from the start and becomes true only after
// the commit, so every refusal or error leaves the renewal open.
PasswordChangeOutcome SetConfirmedPassword(const QString& newPassword, const QString& again) {
  SessionState& s = Session();
  s.PasswordConfirmed = false;
  const QString newPw = newPassword.trimmed();
  if (newPw != again.trimmed()) return refused(QStringLiteral("新密码两次输入不一致，修改失败！"));
  // Needed because the character check accepts empty text and the strength rule may not apply to
  // this operator.
  if (newPw.isEmpty()) return refused(QStringLiteral("新密码不能为空！"), true);
  if (!PasswordTypeableAtLogin(newPw)) return refused(untypeableText(), true);
  try {
    if (StrengthRuleApplies(s.OperatorId)) {
      const QString why = StrengthRefusal(newPw);
      if (!why.isEmpty()) return refused(why, true);
    }
    // Date and digest change in one statement; the new date restarts the period that
    // PasswordRenewalDue measures.
    ExecSql(" Update BM_YGBM00 set MMQRRQ=SERVER_DATE(), YHKL00=:d where YGBH00=:id",
            {{":d", MakePasswordDigest(s.OperatorId, newPw)}, {":id", s.OperatorId}});
    ExecSql("Commit");
  } catch (const DbError& e) {
    return dbFailed(e.text());
  }
  s.LoginPassword = newPw;
  s.PasswordConfirmed = true;
  PasswordChangeOutcome o;
  o.status = PasswordChangeOutcome::Done;
  return o;
}

// A missing parameter or the value 0 means passwords do not expire. Database errors from the date
// query pass to the caller.
bool PasswordRenewalDue() {
  bool found = false;
  const QString value = ReadParameterRow("DLXTMMXQ", &found).trimmed();
  if (!found) return false;
  bool ok = false;
  const int days = value.toInt(&ok);
  if (!ok) throw std::runtime_error(("'" + value + "' is not a valid integer value (DLXTMMXQ)").toStdString());
  if (days == 0) return false;
  const QString m = HisDb()
                        .scalar("select nvl(MMQRRQ,'') AS MMQRRQ from BM_YGBM00 WHERE YGBH00=:id",
                                {{":id", Session().OperatorId}})
                        .toString()
                        .trimmed();
  // A password that was never confirmed is due at once.
  if (m.isEmpty()) return true;
  const QDate confirmed = QDate::fromString(m, "yyyyMMdd");
  if (!confirmed.isValid()) throw std::runtime_error(("'" + m + "' is not a valid date (MMQRRQ)").toStdString());
  // Due as soon as the full period has passed: with 90 days set, a password confirmed 89 days ago
  // is still valid and one confirmed 90 days ago is due.
  return !(days > confirmed.daysTo(QDate::currentDate()));
}

}  // namespace his

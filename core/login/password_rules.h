#pragma once
// Password strength, change and expiry, apart from any window.
//
// One strength rule holds wherever a new password is set (the change dialog,
// the forced change at login, the expiry dialog): at least 8 characters and
// characters of all three classes. It applies to operators created on or
// after the date of XT_SFKQMMQDYZ ("Y|YYYYMMDD"; "Y" alone: every operator).
// The login itself lets a typed password pass with 8 characters or three
// classes; a weaker one forces the change.

#include <QString>

namespace his {

// 0 to 3: digits, letters A-Z/a-z, and every other character (blanks,
// punctuation, each character outside ASCII) present in the text.
int CountCharClasses(const QString& text);
// The strength meter: "弱", "中", "强" or "" (nothing typed).
QString PasswordStrengthText(const QString& text);
// The login's test of a typed password.
bool PasswordPassesAtLogin(const QString& password);
// Whether the login's password field takes every character of the text: the
// printable characters from "!" to "~" except the double quote, the single
// quote and the backslash (the field drops any other as it is typed).
bool PasswordTypeableAtLogin(const QString& password);
// The same set as a pattern for the password fields' validators.
const QString& LoginPasswordPattern();
// The rule for a new password.
bool PasswordMeetsStrengthRule(const QString& password);
// The operator's creation date (CZRQ00 of the person record; "" without one).
QString OperatorCreationDate(int operatorId);
// Whether the strength rule applies to the operator (XT_SFKQMMQDYZ). Throws DbError.
bool StrengthRuleApplies(int operatorId);
// The refusal text for a new password under the rule, "" when it passes.
QString StrengthRefusal(const QString& password);

enum class PasswordKind { Login, ICCard, Second };

struct PasswordChangeOutcome {
  enum Status { Done, Refused, DbFailed } status = Refused;
  QString message;      // the refusal shown to the operator
  bool focusNew = false;  // refusals of the new password put the focus there
};

// The change dialog's store: checks the old password, the repetition and,
// for the login and card passwords, the strength rule; stores the digest and
// commits. A changed login or card password becomes LoginPassword.
PasswordChangeOutcome ChangeOperatorPassword(PasswordKind kind, const QString& oldPassword,
                                             const QString& newPassword, const QString& again);
// The expiry dialog's store: a new login password (never empty) and today's
// confirmation date.
PasswordChangeOutcome SetConfirmedPassword(const QString& newPassword, const QString& again);

// Whether the password must be renewed now (DLXTMMXQ days since MMQRRQ).
// Throws std::runtime_error for a setting or date that is not valid.
bool PasswordRenewalDue();

}  // namespace his

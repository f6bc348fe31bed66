#pragma once
// The checks of the admission-time guarantee entry: who stands guarantor (or
// approves allowed arrears), the guarantor's password, the amount and the
// end of the guarantee. No widgets: the dialog hands in what was typed and
// the moment, and shows the first refusal.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::deposits {

// A guarantor or approver of one kind ("1" guarantee, "2" allowed arrears).
struct Guarantor {
  int employeeNo = 0;
  QString name, badge, department;
  QString storedPassword;  // EncodePassword form; blank: none
};
// The people of the kind, without their passwords: a list offered to pick
// from never carries them (the dialogs check a typed one through
// GuarantorPasswordMatches).
QList<Guarantor> ListGuarantors(Database& db, const QString& kind);

struct GuaranteeEntry {
  QString kind = QStringLiteral("1");
  // The registration dialog of the lists words two refusals its own way.
  bool registration = false;
  // Checks the typed password where the stored one lives; unset: compared
  // with chosen->storedPassword.
  std::function<bool(const QString&)> passwordCheck;
  QString nameLabel;                 // "担保人" or "欠费审核人"
  std::optional<Guarantor> chosen;   // none: the name field is blank
  QString typedPassword;
  QString amountText;
  QDate endDate;
  QTime endTime;
};

struct GuaranteeRefusal {
  QString text, caption;
  QString field;  // object name of the field that gets the focus
  bool ok() const { return text.isEmpty(); }
};

// The first failing check, in the dialog's order; `dayLimit` the days of the
// kind (ZY_XTDBQX / ZY_XTQFQX; 0 or below: no limit).
GuaranteeRefusal CheckGuaranteeEntry(const GuaranteeEntry& entry, const QDateTime& now, int dayLimit);

// The typed amount: a plain decimal number of at most two decimals.
std::optional<Money> ParseGuaranteeAmount(const QString& text);

}  // namespace his::deposits

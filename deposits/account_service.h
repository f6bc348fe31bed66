#pragma once
// The deposit account as the deposit forms read it: the payment methods an
// operator may take, the account categories and banks, the patient's account
// with its state and balances, and the group-account functions the admission
// and settlement desks ask. No widgets; the caller passes the operator's
// restriction text (GetOperatorPayLimit) and the hospital switches.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::deposits {

// The payment-method names that matter to the desk.
inline const QString kCash = QStringLiteral("现金");
inline const QString kBankCard = QStringLiteral("银行卡");
inline const QString kWeChat = QStringLiteral("微信支付");
inline const QString kAlipay = QStringLiteral("支付宝支付");
inline const QString kTransfer = QStringLiteral("转账");
// The inpatient deposit account's category.
constexpr int kDepositCategory = 2;
inline const QString kDepositCategoryName = QStringLiteral("住院预交金");

// The method codes of a restriction text: "Y" (no restriction) gives nullopt;
// anything else is a comma-separated list whose items are whole numbers
// (quoted or not); an item that is not one is dropped.
std::optional<QList<int>> ParsePayRestriction(const QString& restriction);

// The method names offered under the restriction, without 18, 20 and 26,
// ordered by code.
QStringList ListPayMethods(Database& db, const QString& restriction);

// The account categories offered (never 0; "住院代办费" left out when asked).
QStringList ListAccountCategories(Database& db, bool hideAgencyCategory);
// The banks (BM_YHKDM0) and the transfer units of the deposit desk.
QStringList ListBanks(Database& db);
QStringList ListTransferUnits(Database& db);

// Account state texts as the desk shows them.
QString AccountStateCaption(const QString& state);
// True when deposits may be taken on an account in the state ("0", "" or
// "9", the last meaning no account yet).
bool AccountTakesDeposits(const QString& state);

struct AccountView {
  bool exists = false;
  QString state = "9";  // SFDJ00; "9" without an account
  Money cash, transfer, alarm, stop, arrears;
  Money available;      // KYJE00 or BQKYJE by the hospital's choice
  Money insurerSettled, insurerPaid;  // YBYJS0, YBYZF0
};
// The patient's account of the category (the inpatient deposit account when
// categoryName is empty). useWardFigure picks the wards' available amount.
AccountView LoadAccount(Database& db, qint64 patientId, bool useWardFigure, const QString& categoryName = {});

// The group functions (contracted units).
double GetTTZYFlag(Database& db, const QString& unitId, const QString& kind, qint64 patientId);
double GetTTZHYE(Database& db, const QString& kind, qint64 patientId);
double CheckTTBR(Database& db, const QString& groupKind, qint64 patientId, qint64 groupPatientId);

}  // namespace his::deposits

#pragma once
// TfrmZYSF_BRJKQR_EDIT00 "住院收费员缴款确认": service half. Confirms a hand-in
// and sets its amount paid in through SP_ZY_BRJKQR_EDIT00, each in a
// transaction of its own; the procedure checks the operator's right.
// No widgets, no session globals. Throws DbError.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "cashier/hand_in_registration_service.h"
#include "core/db/database.h"

namespace his::cashier {

HandInResult ConfirmHandIn(Database& db, const QString& handIn, int operatorId);
HandInResult SetPaidInAmount(Database& db, const QString& handIn, int operatorId, const QString& amount);

// The unconfirmed hand-ins of the cashier name up to the cut-off, by number.
QStringList HandInsAwaitingConfirmation(Database& db, const QString& cashierName, const QString& date,
                                        const QString& dateTime);

// LoadOwnOnly: the operator sees only hand-ins under their own name when
// holding the module "5JKQR0" through a group and not of the employee kind 5.
bool OwnHandInsOnly(Database& db, const QString& systemCode, int operatorId);

struct ConfirmationPeriod {
  QDateTime from, to;
};
// The lists' default window, to the end of today (23:59:59, so that a hand-in
// made after the day's cut-off is listed): from today's 00:00:00 without
// weekday cut-off times, with them from yesterday's cut-off plus one second
// (a date without a time starts at 00:00:00).
ConfirmationPeriod DefaultConfirmationPeriod(Database& db, const QDate& today, const QString& branchId);

struct HandInListRow {
  QString handIn, cashierName, date, time;
};
// The unconfirmed hand-ins of the window, of the cashier name when one is given.
// `branch` other than empty or "0" keeps that branch hospital's hand-ins.
QList<HandInListRow> LoadHandInsAwaitingConfirmation(Database& db, const QDateTime& from, const QDateTime& to,
                                                     const QString& ownName, const QString& branch = QString());

struct AccountingLine {
  QString name;
  QString amount;  // "0.00"
};
// The accounting lines but 81, in order, and the amount of line 80 ("" without one).
QList<AccountingLine> LoadAccountingLines(Database& db, const QString& handIn);
QString PaidInAmount(Database& db, const QString& handIn);

}  // namespace his::cashier

/*
 * Answers the deposit forms' lookups: payment methods, account categories, banks, transfer units,
 * one patient's account and the group-account functions. The name lists run through one helper
 * that reads the first column of a query. The restriction text is parsed to codes before the
 * payment methods are queried, and state codes are turned into a caption and a yes or no for
 * deposits. Balances come from the account row, while the available amount comes from a database
 * function.
 */
#include "deposits/account_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"

namespace his::deposits {

namespace {

// Expects the wanted name as the first column and keeps the order of the query; values are
// trimmed.
QStringList column(Database& db, const QString& sql, const Binds& binds = {}) {
  QStringList out;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

}  // namespace

// Callers must tell nullopt (no restriction) from an empty list (nothing allowed). "'1', 2, x"
// gives 1 and 2, "y" gives nullopt, and a blank text gives an empty list because its one empty
// item is not a number.
std::optional<QList<int>> ParsePayRestriction(const QString& restriction) {
  const QString r = restriction.trimmed();
  if (r.compare("Y", Qt::CaseInsensitive) == 0) return std::nullopt;
  QList<int> codes;
  for (QString item : r.split(',')) {
    item = item.trimmed();
    // At least two characters are required so that a lone quote is not taken for both the opening
    // and the closing one.
    if (item.size() >= 2 && item.startsWith('\'') && item.endsWith('\'')) item = item.mid(1, item.size() - 2).trimmed();
    bool ok = false;
    const int code = item.toInt(&ok);
    if (ok) codes << code;
  }
  return codes;
}

QStringList ListPayMethods(Database& db, const QString& restriction) {
  QString sql = "select ZFFSMC from vw_bm_brzffs where ZFFSBH not in (18, 20, 26)";
  Binds binds;
  if (const auto codes = ParsePayRestriction(restriction)) {
    // Returning early keeps an empty "in ()" out of the SQL and offers no method at all.
    if (codes->isEmpty()) return {};
    QStringList marks;
    // One placeholder for each code: codes 1 and 5 give "in (:c0, :c1)" with the values bound. 18,
    // 20 and 26 stay excluded even when the restriction names them, since both conditions apply.
    for (int i = 0; i < codes->size(); ++i) {
      marks << QString(":c%1").arg(i);
      binds.push_back({marks.last(), codes->at(i)});
    }
    sql += " and ZFFSBH in (" + marks.join(", ") + ")";
  }
  return column(db, sql + " order by ZFFSBH", binds);
}

QStringList ListAccountCategories(Database& db, bool hideAgencyCategory) {
  QString sql = "select JFLBMC from vw_zy_brjflb where JFLBID <> 0";
  if (hideAgencyCategory) sql += " and JFLBMC <> '住院代办费'";
  return column(db, sql + " order by JFLBID");
}

QStringList ListBanks(Database& db) { return column(db, "select YHKMC0 from BM_YHKDM0 order by YHKDM0"); }

QStringList ListTransferUnits(Database& db) {
  return column(db,
                "select MC0000 from BM_TYZD00 where ZDMC00 = '预交金转账单位维护' and trim(MC0000) <> '' "
                "and YXBZ00 = '1' order by BH0000");
}

QString AccountStateCaption(const QString& state) {
  const QString s = state.trimmed();
  if (s.isEmpty() || s == "9") return QStringLiteral("新增加账户");
  if (s == "0") return QStringLiteral("账户有效");
  if (s == "1") return QStringLiteral("账户已冻结");
  return QStringLiteral("账户已停用");
}

// Accepts the same codes that AccountStateCaption shows as new or valid, so the two must be
// changed together. "1" and any unknown code refuse.
bool AccountTakesDeposits(const QString& state) {
  const QString s = state.trimmed();
  return s.isEmpty() || s == "0" || s == "9";
}

AccountView LoadAccount(Database& db, qint64 patientId, bool useWardFigure, const QString& categoryName) {
  QString sql = "select SFDJ00, XJYE00, ZZYE00, BJJE00, TYJE00, YXQFJE, YBYJS0, YBYZF0 from ZY_BRZHXX "
                "where JFLBID = 2 and BRID00 = :lvBRID00";
  Binds binds{{":lvBRID00", patientId}};
  if (!categoryName.trimmed().isEmpty()) {
    sql += " and JFLBID in (select JFLBID from BM_BRJFLB where JFLBMC = :lvJFLBMC)";
    binds.push_back({":lvJFLBMC", categoryName.trimmed()});
  }
  AccountView a;
  QSqlQuery q = db.select(sql, binds);
  // Without a row the view keeps its defaults, state "9" and exists false, and the available
  // amount is not asked for.
  if (!q.next()) return a;
  a.exists = true;
  a.state = q.value(0).toString().trimmed();
  a.cash = Money::fromVariant(q.value(1));
  a.transfer = Money::fromVariant(q.value(2));
  a.alarm = Money::fromVariant(q.value(3));
  a.stop = Money::fromVariant(q.value(4));
  a.arrears = Money::fromVariant(q.value(5));
  a.insurerSettled = Money::fromVariant(q.value(6));
  a.insurerPaid = Money::fromVariant(q.value(7));
  q.finish();
  // The figure is what the chosen database function returns; it is not worked out here from cash
  // and transfer.
  a.available = Money::fromVariant(callFunction(db, useWardFigure ? "SF_BQ_KYJE00" : "SP_SF_KYJE00", {0, patientId}));
  return a;
}

// The database function takes patient, unit, kind, which is not the order of this signature. A
// result that is not a number becomes 0.
double GetTTZYFlag(Database& db, const QString& unitId, const QString& kind, qint64 patientId) {
  return callFunction(db, "SF_ZY_GETTTZY", {patientId, unitId, kind}).toDouble();
}

double GetTTZHYE(Database& db, const QString& kind, qint64 patientId) {
  return Money::fromVariant(callFunction(db, "SF_ZY_GETTTZHYE", {patientId, kind})).toDouble();
}

double CheckTTBR(Database& db, const QString& groupKind, qint64 patientId, qint64 groupPatientId) {
  return callFunction(db, "SF_ZY_CHECKTTBR", {patientId, groupPatientId, groupKind}).toDouble();
}

}  // namespace his::deposits

#pragma once
// TfrmZYSF_ZYRiQingDanCir "住院日清单查询": service half. Finds the daily
// bills of a period by patient, ward, bed, department, operator, branch,
// statistics type and patient category, lists them in the order the site
// chose, and reads one bill's lines for the detail pane. Every typed value
// reaches the statement as a bound parameter (a quote is a character like any
// other); the condition text holds only bind names.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "printing/report_filler.h"

namespace his::daily_bills {

// The query window's period from ZY_ZYRQDCXRQXGTS "a,b": the end date is
// `today` minus a days, the start the end minus b days; "b" alone is b with
// a = 0; empty parts count 0.
struct QueryPeriod {
  QDate from, to;
};
QueryPeriod PeriodFromParam(const QString& value, const QDate& today);

// What the operator typed and chose, trimmed by the caller or not.
struct BillQueryInput {
  QString name;         // edXM
  QString inpatientNo;  // edZYH
  QString listNo;       // edJSH
  QString ward;         // edBQMC
  QString bedFrom;      // edCWH
  QString bedTo;        // edCWH_End
  QString bedPrefix;    // the ward's bed prefix (LoadBedNoPrefix), put before a typed bed
  QString operatorName; // edCZYXM
  QString department;   // edKSMC
  QString branch = QStringLiteral("0");  // edYYJC00's value, "0" every branch
  bool inHospital = false;  // 在院病人
  bool discharged = false;  // 出院病人
  QString statType = QStringLiteral("0");  // "0" all, "1" not rural, "2" rural
  QString fromDate, toDate;  // "yyyyMMdd"
  QString fromTime = QStringLiteral("00:00:00"), toTime = QStringLiteral("23:59:59");
};

// The row condition (WhereSql): " and ..." pieces over the listing's alias A,
// with their binds. The period includes its end instant.
struct BillWhere {
  QString sql;
  Binds binds;
};
BillWhere BuildBillQueryWhere(const BillQueryInput& input);
// " and <column> = <bind>" with the trimmed value bound; nothing for a blank value.
void AddEqualCondition(BillWhere& where, const QString& column, const QString& bind, const QString& value);
// " and <column> like <bind>" with the trimmed value and "%" bound, a prefix
// match (a typed "%" or "_" stays a wildcard); nothing for a blank value.
void AddPrefixCondition(BillWhere& where, const QString& column, const QString& bind, const QString& value);

// "<expr> in (:p0, :p1, ...)" with the values bound; "1 = 0" for none.
QString BoundInList(const QString& expr, const QStringList& values, const QString& prefix, Binds* binds);

// Which bills a listing reads and how it shapes them.
struct BillListing {
  QString viewName = QStringLiteral("VW_ZY_RQD000");  // or VW_ZY_RQD000_MY
  bool perChargeTime = false;  // ZY_RQDZZ0_SETUP0 "BVNRK": rows summed per bill from VW_ZY_RQD000_BVNRK
  QString patientCategory = QStringLiteral("-1");  // EXP_BRLB's value, "-1" every category
  bool motherInfantShown = false;  // the chooser "母婴" is shown
  int motherInfant = 0;        // 0 全部, 1 母亲, 2 婴儿
  bool selected = false;       // every row's XZ0000 starts "1"
  QString orderBy;             // ZY_RQDBRPXFS's ORDER BY columns (BillOrderBy), each qualified by A.
};
// The listing's statement without its ORDER BY, and its binds (the where's
// included).
struct BillListingSql {
  QString sql;
  Binds binds;
};
BillListingSql BuildBillListingSql(const BillListing& listing, const BillWhere& where);
// " order  by  A.x,A.y,..." of ZY_RQDBRPXFS (`present` false when the row is
// missing).
QString BillListingOrder(const QString& value, bool present);

// The grid's columns in order, the ones the grid may be sorted by.
QStringList BillListingGridColumns();

// Runs a listing statement (with its order). Column names upper case.
printing::DataSet RunBillListing(Database& db, const QString& sql, const Binds& binds);

// The detail pane's lines of one listed bill: VW_ZY_RQDMX1 by list number
// and inpatient number (and YEXM00 with the chooser shown), ordered by
// GJBM01; for "BVNRK" the bill day's lines within the query's window, summed
// per item.
struct BillLinesRequest {
  QString listNo, inpatientNo, infant;
  qint64 stayId = 0;
  QString chargeDate;  // the row's CZRQ00
  bool motherInfantShown = false;
  bool perChargeTime = false;
  QString fromDate, toDate, fromTime, toTime;  // the query's window
};
printing::DataSet LoadQueryBillLines(Database& db, const BillLinesRequest& request);

// The window of a bill's day: the query's start time on its start date,
// else "00:00:00"; its end time on its end date, else "23:59:59".
std::pair<QString, QString> BillDayWindow(const QString& chargeDate, const QString& fromDate, const QString& fromTime,
                                          const QString& toDate, const QString& toTime);

// BRID00 of a stay; 0 when there is none.
qint64 GetPatientId(Database& db, qint64 stayId);

}  // namespace his::daily_bills

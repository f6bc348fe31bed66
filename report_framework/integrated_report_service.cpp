/*
 * Lists, loads and runs the reports kept in the database. Loading joins the report's head, its SQL
 * pieces and its parameter rows into one IntegratedReport, and running takes that with one value
 * per parameter, matched by index. Kind 0 runs an optional preparatory procedure and then the
 * stored SQL; other kinds call a registered C++ function that returns the rows. Procedures must be
 * registered by name before a report can use them. Errors while running are mostly put into the
 * IntegratedRun as texts, while listing and loading throw.
 */
#include "report_framework/integrated_report_service.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "printing/templates/template_sql.h"

namespace his::report_framework {

namespace {

// A static inside a function is built on first use, so names can be registered during static
// initialisation in any file order.
QSet<QString>& reportProcedures() {
  static QSet<QString> names;
  return names;
}

QHash<QString, ReportRowProcedure>& rowProcedures() {
  static QHash<QString, ReportRowProcedure> procedures;
  return procedures;
}

// The rows of a procedure report: its parameters by name, the parameter row
// with the operator's name, badge and hospital (no department columns).
void runRowProcedure(Database& db, const IntegratedReport& r, const std::vector<IntegratedValue>& values,
                     const IntegratedSystemValues& system, IntegratedRun& run) {
  // Normalised just as at registration, so " p_income " finds "P_INCOME".
  const auto found = rowProcedures().constFind(r.procedure.trimmed().toUpper());
  if (r.procedure.isEmpty() || found == rowProcedures().constEnd()) {
    run.failureCaption = QStringLiteral("集成报表");
    run.failureMessage = r.procedure.isEmpty()
                             ? QStringLiteral("报表“%1”没有指定取数的过程").arg(r.name)
                             : QStringLiteral("报表“%1”的过程“%2”不是登记的报表过程").arg(r.name, r.procedure);
    return;
  }
  Binds params;
  for (size_t i = 0; i < r.params.size(); ++i) {
    const IntegratedParam& p = r.params[i];
    // The list of values may be shorter than the parameters; a missing one counts as empty.
    const IntegratedValue given = i < values.size() ? values[i] : IntegratedValue{};
    // Only source "0" takes the entered value. Every other source is looked up among the system
    // values, with p.lookup as the name.
    const bool typed = p.source == QLatin1String("0");
    const QString value = typed ? given.value : system.named(p.lookup);
    run.paramColumns << p.name;
    run.paramValues << (typed ? given.display : value);
    // A null QString would be bound as a database null, so it is replaced by an empty text.
    QVariant v = value.isNull() ? QStringLiteral("") : value;
    if (p.valueType == 2) {
      bool ok = false;
      const double n = value.trimmed().toDouble(&ok);
      // Text that is not a number becomes a null of type double, not zero: "12.5" gives 12.5,
      // while "" and "abc" give null.
      v = ok ? QVariant(n) : QVariant(QMetaType(QMetaType::Double));
    }
    params.push_back({p.name, v});
  }
  run.hasParamRow = !r.params.empty();
  if (run.hasParamRow) {
    run.paramColumns << QStringLiteral("员工姓名") << QStringLiteral("操作员胸卡号") << QStringLiteral("医院名称");
    run.paramValues << system.operatorName << system.operatorBadge << system.hospitalName;
  }
  try {
    TransactionGuard tx(db);
    // A DbError from the procedure is turned into the run's failure texts and does not reach the
    // caller.
    run.main = (*found)(db, params);
  } catch (const DbError& e) {
    run.failureCaption = QStringLiteral("报表过程执行失败");
    run.failureMessage = r.procedure;
    run.failureDetail = e.text();
  }
}

}  // namespace

void RegisterReportProcedure(const QString& name) { reportProcedures().insert(name.trimmed().toUpper()); }
bool IsReportProcedure(const QString& name) { return reportProcedures().contains(name.trimmed().toUpper()); }

// Registering a name again replaces the earlier procedure.
void RegisterReportRowProcedure(const QString& name, ReportRowProcedure procedure) {
  rowProcedures().insert(name.trimmed().toUpper(), std::move(procedure));
}

std::vector<IntegratedReportEntry> ListIntegratedReports(Database& db, int operatorId) {
  std::vector<IntegratedReportEntry> out;
  // Operator 0 gets every active report that has a module entry; others need a module whose BZ0000
  // is not '0' and a row of their own in VW_XT_YHMKQX. A module belongs to a report when its code
  // is "0@" plus the report's id, as "0@15" for 15. The sort by MBBH00 keeps a type's reports
  // together, which the tree's grouping depends on.
  QSqlQuery q = db.select(
      "select B.MBLX00, C.MBMC00, B.BBID00, coalesce(B.BBNAME, B.BBMC00) from XT_XTMK00 A, BB_FR3BB0 B, BB_MBLX00 C"
      " where A.XTDM00 = '0' and trim(A.MKDM00) = '0@' || trim(B.BBID00) and B.ZT0000 = '0' and B.MBLX00 = C.MBLX00"
      " and ((:op1 = 0) or (A.BZ0000 <> '0' and exists (select 1 from VW_XT_YHMKQX"
      " where MKDM00 = A.MKDM00 and YGBH00 = :op2 and XTDM00 = '0')))"
      " order by C.MBBH00, B.BBBH00",
      {{QStringLiteral(":op1"), operatorId}, {QStringLiteral(":op2"), operatorId}});
  while (q.next())
    out.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                   q.value(3).toString().trimmed()});
  return out;
}

// An unknown id is no error: the result comes back with found still false, and the SQL and
// parameters are not read.
IntegratedReport LoadIntegratedReport(Database& db, const QString& id) {
  IntegratedReport r;
  const Binds key{{QStringLiteral(":id"), id.trimmed()}};
  {
    QSqlQuery q = db.select(
        "select BBID00, coalesce(BBNAME, BBMC00), SQLLX0, YCLPRO, bbdata from BB_FR3BB0 where BBID00 = :id", key);
    if (!q.next()) return r;
    r.found = true;
    r.id = q.value(0).toString().trimmed();
    r.name = q.value(1).toString().trimmed();
    r.kind = q.value(2).toInt();
    r.preProcedure = q.value(3).toString().trimmed();
    r.layoutText = q.value(4).toString();
  }
  {
    // The SQL is stored in pieces that are joined in XH0000 order. The blanks between them keep
    // the last word of one piece from running into the first of the next, so a piece must not end
    // in the middle of a word.
    QSqlQuery q = db.select("select SQL000 from BB_SQL000 where BBID00 = :id order by XH0000", key);
    while (q.next()) r.sql += q.value(0).toString() + QStringLiteral("  ");
  }
  // This order is the order of r.params, and so also of the panel, the values and the binds.
  QSqlQuery q = db.select(
      "select XH0000, CSMC00, CSWBMC, CSZLX0, CSBJLX, CSZSQL, SFXTCS, SFBT00, NAME00 from BB_CSMX00"
      " where BBID00 = :id order by WBXH00, XH0000",
      key);
  while (q.next()) {
    IntegratedParam p;
    p.number = q.value(0).toInt();
    p.name = q.value(1).toString().trimmed();
    p.caption = q.value(2).toString().trimmed();
    p.valueType = q.value(3).toInt();
    p.editorKind = q.value(4).toInt();
    p.lookup = q.value(5).toString().trimmed();
    p.source = q.value(6).toString().trimmed();
    p.required = q.value(7).toString().trimmed() == QLatin1String("Y");
    p.procedure = q.value(8).toString().trimmed();
    // A kind 1 report names its procedure on its parameter rows; if several rows carry a name, the
    // last one counts.
    if (r.kind == 1 && p.hasControl() && !p.procedure.isEmpty()) r.procedure = p.procedure;
    r.params.push_back(p);
  }
  // Exactly kMaxIntegratedParams parameters still pass; one more refuses the whole report.
  if (int(r.params.size()) > kMaxIntegratedParams)
    throw IntegratedReportError(QStringLiteral("报表“%1”的参数超过%2个，不能运行").arg(r.name).arg(kMaxIntegratedParams));
  return r;
}

// Case and surrounding blanks do not matter. An unknown name gives a null string, which callers
// turn into an empty text before binding.
QString IntegratedSystemValues::named(const QString& name) const {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("username")) return operatorName;
  if (n == QLatin1String("usercode")) return operatorBadge;
  if (n == QLatin1String("userid")) return operatorId;
  if (n == QLatin1String("yymc0000")) return hospitalName;
  if (n == QLatin1String("userdep")) return departmentName;
  if (n == QLatin1String("userdepid")) return departmentId;
  return QString();
}

IntegratedRun RunIntegratedReport(Database& db, const IntegratedReport& r, const std::vector<IntegratedValue>& values,
                                  const IntegratedSystemValues& system) {
  IntegratedRun run;
  if (r.kind != 0) {
    runRowProcedure(db, r, values, system, run);
    return run;
  }
  // The binds of the stored SQL, one per parameter row that gives a value.
  std::vector<printing::TSqlParamList> binds;
  // An index into binds, not into r.params, since some rows add no bind. If the second of three
  // rows is skipped and the third is the output, this is 1, not 2.
  int outputRow = -1;
  bool outputIsNumber = false;
  for (size_t i = 0; i < r.params.size(); ++i) {
    const IntegratedParam& p = r.params[i];
    const IntegratedValue given = i < values.size() ? values[i] : IntegratedValue{};
    const bool fromSystem = p.source == QLatin1String("1");
    const QString value = fromSystem ? system.named(p.lookup) : given.value;
    run.paramColumns << p.name;
    run.paramValues << (fromSystem ? value : given.display);
    const bool output = p.source == QLatin1String("2");
    // Rows of another source, or of a value type outside 1 to 3, still have their column in the
    // parameter row but are not bound to the SQL.
    if (!output && p.source != QLatin1String("0") && !fromSystem) continue;
    if (p.valueType != 1 && p.valueType != 2 && p.valueType != 3) continue;
    printing::TSqlParamList b;
    b.param.name = p.name;
    // An empty number is sent as an empty text, as the report's SQL expects ''.
    b.param.valueType = p.valueType == 2 && !value.trimmed().isEmpty() ? 1 : 0;
    // An empty value is an empty text, not a null: "'' = ''" holds in the report's SQL.
    b.param.sqlValue = value.isNull() ? QStringLiteral("") : value;
    binds.push_back(b);
    // The bind is added now to keep its place; its value is replaced once the preparatory
    // procedure has returned a result.
    if (output) {
      outputRow = int(binds.size()) - 1;
      outputIsNumber = p.valueType == 2;
    }
  }
  run.hasParamRow = !r.params.empty();
  if (run.hasParamRow) {
    run.paramColumns << QStringLiteral("员工姓名") << QStringLiteral("操作员胸卡号") << QStringLiteral("医院名称")
                     << QStringLiteral("员工部门") << QStringLiteral("操作员部门ID");
    run.paramValues << system.operatorName << system.operatorBadge << system.hospitalName << system.departmentName
                    << system.departmentId;
  }

  // Must run before the main select, which may read what the procedure writes and may be bound to
  // its output.
  if (!r.preProcedure.isEmpty()) {
    auto fail = [&](const QString& message, const QString& detail) {
      run.failureCaption = QStringLiteral("预处理过程执行失败");
      run.failureMessage = message;
      run.failureDetail = detail;
    };
    // The name comes from a database row, so it is checked against the registered ones before
    // anything is called.
    if (!IsReportProcedure(r.preProcedure)) {
      fail(QStringLiteral("预处理过程“%1”不是登记的报表过程").arg(r.preProcedure), QString());
      return run;
    }
    try {
      TransactionGuard tx(db);
      StoredProc proc(db, r.preProcedure);
      QString output;
      QSqlQuery q = db.select("select CSMC00, CSLX00, OUTBZ0, CSZ000 from BB_YCLPCS where BBID00 = :id order by XH0000",
                              {{QStringLiteral(":id"), r.id}});
      while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        const bool text = q.value(1).toString().trimmed().toUpper() == QLatin1String("CHAR");
        // Everything not marked IN is taken as output and given no value; only the last such name
        // is remembered.
        if (q.value(2).toString().trimmed().toUpper() != QLatin1String("IN")) {
          output = name;
          continue;
        }
        QString value = q.value(3).toString().trimmed();
        // A stored value with a colon refers to a report parameter: ":ksrq" takes the value of a
        // parameter named KSRQ, whatever the case. The whole text must match, and without a match
        // the argument is empty.
        if (value.contains(QLatin1Char(':'))) {
          QString found;
          for (size_t i = 0; i < r.params.size(); ++i)
            if (QStringLiteral(":") + r.params[i].name.toUpper() == value.toUpper()) {
              const bool fromSystem = r.params[i].source == QLatin1String("1");
              found = fromSystem ? system.named(r.params[i].lookup) : (i < values.size() ? values[i].value : QString());
              break;
            }
          value = found;
        }
        // An argument that is not CHAR is sent as a number, and an empty or unreadable text
        // becomes 0.
        proc.set(name, text ? QVariant(value) : QVariant(value.toDouble()));
      }
      // Releases the parameter query before the procedure runs on the same connection.
      q.finish();
      proc.exec();
      // Returning here skips the commit below, and the main select is not run.
      if (!proc.succeeded()) {
        fail(proc.userMessage(), proc.systemMessage());
        return run;
      }
      const QString result = output.isEmpty() ? QString() : proc.text(output);
      // Its work is committed before the read-only select reads it.
      tx.commit();
      if (outputRow >= 0) {
        printing::TSqlParamList& b = binds[size_t(outputRow)];
        b.param.sqlValue = result.isNull() ? QStringLiteral("") : result;
        // The type is decided again from the result, as it was first set from the value before the
        // procedure ran; an empty result goes as text.
        b.param.valueType = outputIsNumber && !result.trimmed().isEmpty() ? 1 : 0;
      }
    } catch (const DbError& e) {
      fail(QString(), e.text());
      return run;
    }
  }
  try {
    // Errors of the database and of the stored SQL are reported alike, with the full SQL as the
    // message. The parameter row is already filled by then, but main stays empty.
    run.main = printing::RunStoredSelect(db, r.sql, binds);
  } catch (const DbError& e) {
    run.failureCaption = QStringLiteral("sql语句出错");
    run.failureMessage = r.sql;
    run.failureDetail = e.text();
  } catch (const printing::TemplateSqlError& e) {
    run.failureCaption = QStringLiteral("sql语句出错");
    run.failureMessage = r.sql;
    run.failureDetail = e.text();
  }
  return run;
}

}  // namespace his::report_framework

#include "schema/procedures/cashier/hand_in_statistics.h"

#include <QDateTime>
#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

const QString kProc = QStringLiteral("SP_ZY_SFJKQR_TJ0000");
constexpr int kMaxColumns = 79;  // GHKS80 keeps the row order

void handInStatistics(ProcCall& c) {
  Database& db = c.db();
  if (!CheckReportWindow(c, kProc)) return;
  const QString from = c.text("AS_KSRQ00"), fromTime = c.text("AS_KSSJ00");
  const QString to = c.text("AS_JSRQ00"), toTime = c.text("AS_JSSJ00");
  QString where = QStringLiteral(" where J.MZBZ00 = 1 and J.JKRQ00 || J.JKSJ00 >= :f and J.JKRQ00 || J.JKSJ00 <= :t");
  Binds binds{{QStringLiteral(":f"), from + fromTime}, {QStringLiteral(":t"), to + toTime}};
  const qint64 cashier = c.text("AS_SFY000").toLongLong();
  if (cashier != 0) {
    where += QStringLiteral(" and J.SFY000 = :c");
    binds.emplace_back(QStringLiteral(":c"), cashier);
  }
  const QString branch = c.text("AS_YYID00");
  if (!branch.isEmpty() && branch != "0") {
    where += QStringLiteral(" and J.SFY000 in (select YGBH00 from BM_YGBM00 where BMBH00 in "
                            "(select BMBH00 from BM_BMBM00 where YYID00 = :b))");
    binds.emplace_back(QStringLiteral(":b"), branch);
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  std::map<qint64, int> columnOf;
  QSqlQuery cashiers = db.select(QStringLiteral("select J.SFY000, max(J.SFYXM0) from BM_JKB000 J") + where +
                                     QStringLiteral(" group by J.SFY000 order by J.SFY000"),
                                 binds);
  QList<std::pair<qint64, QString>> list;
  while (cashiers.next()) list << std::make_pair(cashiers.value(0).toLongLong(), cashiers.value(1).toString().trimmed());
  cashiers.finish();
  if (list.size() > kMaxColumns) {
    c.fail(QStringLiteral("统计的收费员超过%1个,请缩小统计范围!").arg(kMaxColumns), kProc + QStringLiteral(": columns"));
    return;
  }
  for (const auto& [id, name] : list) {
    const int column = int(columnOf.size()) + 1;
    columnOf[id] = column;
    db.exec(QStringLiteral("insert into BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSBH, GHKSMC) values (:id, :bh, :n, :mc)"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":bh"), QString::number(column).rightJustified(2, '0')},
             {QStringLiteral(":n"), QString::number(column)},
             {QStringLiteral(":mc"), name}});
  }
  struct Row {
    QString name;
    int order = 0;
    std::map<int, Money> amounts;
    Money total;
  };
  std::map<QString, Row> rows;
  QSqlQuery q = db.select(QStringLiteral("select K.XMBH00, max(K.XMMC00), min(K.XMXH00), J.SFY000, sum(K.XMJE00) "
                                         "from BM_JKB000 J join BM_JKKJMX K on K.JKDH00 = J.JKDH00") +
                              where + QStringLiteral(" and K.BZ0000 = '1' group by K.XMBH00, J.SFY000"),
                          binds);
  while (q.next()) {
    Row& row = rows[q.value(0).toString().trimmed()];
    row.name = q.value(1).toString().trimmed();
    row.order = q.value(2).toInt();
    const Money amount = Money::fromVariant(q.value(4));
    row.amounts[columnOf[q.value(3).toLongLong()]] += amount;
    row.total += amount;
  }
  q.finish();
  for (const auto& [code, row] : rows) {
    QStringList columns{QStringLiteral("ID0000"), QStringLiteral("DJH000"), QStringLiteral("GHRQ00"),
                        QStringLiteral("XMHJ00"), QStringLiteral("GHKS80")};
    QStringList marks{QStringLiteral(":id"), QStringLiteral(":code"), QStringLiteral(":name"), QStringLiteral(":total"),
                      QStringLiteral(":order")};
    Binds values{{QStringLiteral(":id"), batch},
                 {QStringLiteral(":code"), code.toLongLong()},
                 {QStringLiteral(":name"), row.name},
                 {QStringLiteral(":total"), row.total.toVariant()},
                 {QStringLiteral(":order"), row.order}};
    for (const auto& [column, amount] : row.amounts) {
      // Column names come from our own numbering, never from outside.
      columns << QStringLiteral("GHKS%1").arg(column, 2, 10, QLatin1Char('0'));
      marks << QStringLiteral(":c%1").arg(column);
      values.emplace_back(QStringLiteral(":c%1").arg(column), amount.toVariant());
    }
    db.exec(QStringLiteral("insert into BM_GHKSTJ (%1) values (%2)").arg(columns.join(", "), marks.join(", ")), values);
  }
  const auto shown = [](const QString& d, const QString& t) {
    return QDate::fromString(d, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd")) + " " + t;
  };
  c.set("AD_ID0000", batch);
  c.set("AS_KSSJSJ", shown(from, fromTime) + QStringLiteral(" 至 ") + shown(to, toTime));
}

}  // namespace

void registerHandInStatistics() {
  procs::registerProcedure({kProc, handInStatistics});
}

}  // namespace his::schema::procedures

#include "schema/procedures/reports/income/cashier_workload.h"

#include <QSqlQuery>
#include <map>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 9999;

struct Work {
  Money in, out;
  qint64 count = 0;
  void add(const Work& o) {
    in += o.in;
    out += o.out;
    count += o.count;
  }
};

void workload(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_SYYGZLTJ");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("as_KSRQ00")), toDay = c.text(QStringLiteral("as_JSRQ00"));
  Binds binds{{QStringLiteral(":fromDay"), fromDay},
              {QStringLiteral(":toDay"), toDay},
              {QStringLiteral(":from"), fromDay + c.text(QStringLiteral("as_KSSJ00"))},
              {QStringLiteral(":to"), toDay + c.text(QStringLiteral("as_JSSJ00"))}};
  QString sql = QStringLiteral(
      "select JFCZY0, sum(case when JFJE00 > 0 then JFJE00 else 0 end), sum(case when JFJE00 < 0 then JFJE00 else 0 end), count(*)"
      " from ZY_BRJFB0 where ZFFS00 not in (3, 4) and JFRQ00 >= :fromDay and JFRQ00 <= :toDay"
      " and JFRQ00 || JFSJ00 >= :from and JFRQ00 || JFSJ00 <= :to");
  bool numeric = false;
  const qint64 cashier = c.text(QStringLiteral("as_SFYDM0")).trimmed().toLongLong(&numeric);
  if (!numeric) return c.fail(QStringLiteral("收费员代码不正确!"), QStringLiteral("%1: SFYDM0=%2").arg(name, c.text(QStringLiteral("as_SFYDM0"))));
  if (cashier != -1) {
    sql += QStringLiteral(" and JFCZY0 = :who");
    binds.push_back({QStringLiteral(":who"), cashier});
  }
  sql += QStringLiteral(" group by JFCZY0");
  std::map<qint64, Work> work;
  QSqlQuery q = db.select(sql, binds);
  while (q.next())
    work[q.value(0).toLongLong()].add({Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)), q.value(3).toLongLong()});
  q.finish();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> rows;
  Work total;
  const auto row = [&](qint64 key, const Work& w) {
    rows.push_back({{batch, key, w.count}, {{1, w.in}, {2, w.out}, {3, w.in + w.out}}});
  };
  for (const auto& [who, w] : work) {
    row(who, w);
    total.add(w);
  }
  row(kTotalRow, total);
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00")}, rows);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerCashierWorkload() { procs::registerProcedure({QStringLiteral("SP_ZY_SYYGZLTJ"), workload}); }

}  // namespace his::schema::procedures

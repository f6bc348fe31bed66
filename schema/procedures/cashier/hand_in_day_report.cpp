/*
 * Builds the cashiers' day report as rows of BM_JKRBTJ sharing one batch number, which is handed
 * back in AD_ID0000. One where clause and one list of aggregates serve three passes: fixed items,
 * ways of payment, and the total. The passes overlap, so the rows must not be added up: a cash
 * deposit of 100 appears in item 1, in row 101 and in 999. The window check and the key lookup are
 * exported for use by other procedures.
 */
#include "schema/procedures/cashier/hand_in_day_report.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/db/stored_proc.h"

namespace his::schema::procedures {

namespace {

const QString kAllCashiers = QStringLiteral("所有收费员");

// One fixed row of the report; the condition is pasted into the SQL as text, so it must stay a
// literal that uses the alias A.
struct Item {
  int order;
  const char* name;
  const char* condition;  // a fixed condition on the payment A
};
const Item kItems[] = {
    {1, "预交金收入", "A.JFLBID = 2 and A.JFBZ00 = '0'"},
    {2, "预交金退款", "A.JFLBID = 2 and A.JFBZ00 = '1'"},
    {3, "预交金作废", "A.JFLBID = 2 and A.JFBZ00 = '2'"},
    {4, "其它收入", "A.JFLBID = 0"},
};

// Reads five columns in the order of the figures list, starting at column at: amount, papers,
// payments, first and last serial. A sum over no rows is null and is stored as 0; payments without
// a paper serial leave the range empty.
void insertRow(Database& db, qint64 batch, int order, const QString& name, const QSqlQuery& q, int at) {
  const QString first = q.value(at + 3).toString().trimmed();
  const QString last = q.value(at + 4).toString().trimmed();
  const QVariant amount = q.value(at).isNull() ? QVariant(0) : q.value(at);
  db.exec(QStringLiteral("insert into BM_JKRBTJ (ID0000, XMMC00, XMHJ00, XMBH01, XMBH02, SFY001, SFY020, FJXMMC) "
                         "values (:id, :name, :total, :amount, :papers, :payments, :order, :range)"),
          {{QStringLiteral(":id"), batch},
           {QStringLiteral(":name"), name},
           {QStringLiteral(":total"), amount},
           {QStringLiteral(":amount"), amount},
           {QStringLiteral(":papers"), q.value(at + 1).toInt()},
           {QStringLiteral(":payments"), q.value(at + 2).toInt()},
           {QStringLiteral(":order"), order},
           {QStringLiteral(":range"), first.isEmpty() ? QString() : first + "-" + last}});
}

}  // namespace

// Checks the shape of the four texts, not the calendar. The fixed widths matter: the report
// compares date and time joined as text, which follows time order only when each part has its full
// length.
bool CheckReportWindow(ProcCall& c, const QString& procedure) {
  static const QRegularExpression date(QStringLiteral("^\\d{8}$"));
  static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
  const QString from = c.text("AS_KSRQ00"), fromTime = c.text("AS_KSSJ00");
  const QString to = c.text("AS_JSRQ00"), toTime = c.text("AS_JSSJ00");
  if (date.match(from).hasMatch() && date.match(to).hasMatch() && time.match(fromTime).hasMatch() &&
      time.match(toTime).hasMatch())
    return true;
  c.fail(QStringLiteral("统计时间不正确!"), procedure + QStringLiteral(": %1 %2 - %3 %4").arg(from, fromTime, to, toTime));
  return false;
}

// ZWXM00 is used if present, otherwise XM0000. The first row found decides.
std::optional<qint64> EmployeeOfKey(Database& db, const QString& key) {
  if (key.isEmpty()) return std::nullopt;
  QSqlQuery q = db.select(QStringLiteral("select YGBH00 from BM_YGBM00 where NVL(ZWXM00, XM0000) || '_' || XKH000 = :key"),
                          {{QStringLiteral(":key"), key}});
  if (!q.next()) return std::nullopt;
  return q.value(0).toLongLong();
}

namespace {

void handInDayReport(ProcCall& c) {
  Database& db = c.db();
  if (!CheckReportWindow(c, QStringLiteral("SP_ZY_SFYXJ0_JKRBB0"))) return;
  const QString from = c.text("AS_KSRQ00"), fromTime = c.text("AS_KSSJ00");
  const QString to = c.text("AS_JSRQ00"), toTime = c.text("AS_JSSJ00");
  const QString key = c.text("AS_SFY000");
  // Left invalid for all cashiers, which later leaves out the condition on JFCZY0.
  QVariant cashier;
  if (key != kAllCashiers) {
    const auto id = EmployeeOfKey(db, key);
    if (!id) {
      c.fail(QStringLiteral("收费员[%1]不存在!").arg(key), QStringLiteral("SP_ZY_SFYXJ0_JKRBB0: no employee key"));
      return;
    }
    cashier = *id;
  }
  // Joined texts such as "2024013108:00:00" sort like the moments they name.
  QString where = QStringLiteral(" where A.JFRQ00 || A.JFSJ00 >= :from and A.JFRQ00 || A.JFSJ00 <= :to");
  Binds binds{{QStringLiteral(":from"), from + fromTime}, {QStringLiteral(":to"), to + toTime}};
  if (cashier.isValid()) {
    where += QStringLiteral(" and A.JFCZY0 = :cashier");
    // Added only together with its placeholder, so text and binds match in all three passes.
    binds.emplace_back(QStringLiteral(":cashier"), cashier);
  }
  // The left join keeps payments that have no paper in the sums. Several payments on one paper
  // count once as papers and singly as payments.
  const QString figures = QStringLiteral(
      "sum(A.JFJE00), count(distinct A.PJH000), count(*), min(C.PJXH00), max(C.PJXH00) "
      "from ZY_BRJFB0 A left join ZY_PJSYQK C on C.PJH000 = A.PJH000");

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_JKRBTJ_ID0000"));
  for (const Item& item : kItems) {
    // Without group by there is one row even when nothing matches, so the payment count in column
    // 2 decides. An item whose amounts cancel out, +100 and -100, is still written, with 0.
    QSqlQuery q = db.select("select " + figures + where + " and " + QString::fromLatin1(item.condition), binds);
    if (q.next() && q.value(2).toInt() > 0) insertRow(db, batch, item.order, QString::fromUtf8(item.name), q, 0);
  }
  {
    QSqlQuery q = db.select("select A.ZFFS00, max(A.ZFFSMC), " + figures + where +
                                " group by A.ZFFS00 order by A.ZFFS00",
                            binds);
    while (q.next()) {
      const QString name = q.value(1).toString().trimmed();
      // Way 30 gets order 130, which puts the ways after items 1 to 4. The figures start at column
      // 2, behind the code and the name.
      insertRow(db, batch, 100 + q.value(0).toInt(),
                name.isEmpty() ? QStringLiteral("支付方式%1").arg(q.value(0).toInt()) : name, q, 2);
    }
  }
  // An aggregate without group by returns exactly one row, so a period without payments still gets
  // its total, with zeros.
  QSqlQuery total = db.select("select " + figures + where, binds);
  total.next();
  insertRow(db, batch, 999, QStringLiteral("合计"), total, 0);
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerHandInDayReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_SFYXJ0_JKRBB0"), handInDayReport});
}

}  // namespace his::schema::procedures

/*
 * Reads the period's settlements into memory with one query, then lays each out as lines of nine
 * text cells, fetching its items with a query of its own. The lines of all statements gather in
 * one vector and are inserted together at the end under a single batch number. The order of the
 * row() calls is the order of the printed lines, because each call takes the next place in the
 * statement.
 */
#include "schema/procedures/reports/income/settlement_statements.h"

#include <QSqlQuery>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Filled by position from the query's columns. The amounts stay Money until they are printed,
// since the sum due at the desk is still computed from own and deposits.
struct Statement {
  qint64 settlement = 0;
  QString number, name, at, cashier, insurance, centre;
  bool cancelled = false;
  Money total, own, reduction, fund, account, deposits;
};

// The cells are text, so the money cells are formatted here: 5 becomes 5.00.
QString amount(const Money& m) { return m.toString(2); }

void statements(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_MZJSD0");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  Binds binds{{QStringLiteral(":fromDay"), fromDay},
              {QStringLiteral(":toDay"), toDay},
              {QStringLiteral(":from"), fromDay + c.text(QStringLiteral("AS_KSSJ00"))},
              {QStringLiteral(":to"), toDay + c.text(QStringLiteral("AS_JSSJ00"))}};
  // The centre's name and the deposits are scalar subqueries, so several matching rows cannot
  // multiply a settlement; min() settles on one name. The left joins keep settlements whose
  // cashier or department is not found.
  QString sql = QStringLiteral(
      "select J.JZDH00, J.ZYH000, J.XM0000, J.JZRQ00, J.JZSJ00, coalesce(J.JZYXM0, Y.ZWXM00, Y.XM0000), coalesce(J.QXBZ00, '0'),"
      " J.HJJE00, J.ZFJE00, J.JMJE00, J.TCJJZF, J.GRZHZF, coalesce(J.YBLB00, ''),"
      " (select min(B.YBMC00) from IC_YBBRLB B where B.YBLB00 = J.YBLB00 and B.FBBH00 = J.FBBH00),"
      " (select sum(D.JFJE00) from ZY_BRJFB0 D where D.JZDH00 = J.JZDH00 and D.JFLBID <> 0)"
      " from ZY_JZB000 J left join BM_YGBM00 Y on Y.YGBH00 = J.JZY000"
      " left join BM_BMBM00 K on K.BMBH00 = case when coalesce(J.JZYKS0, 0) = 0 then Y.BMBH00 else J.JZYKS0 end"
      " where J.JZRQ00 >= :fromDay and J.JZRQ00 <= :toDay and J.JZRQ00 || J.JZSJ00 >= :from and J.JZRQ00 || J.JZSJ00 <= :to");
  const QString cashier = c.text(QStringLiteral("as_SFYBH0")).trimmed();
  if (!cashier.isEmpty() && cashier != QLatin1String("-1")) {
    // Text such as "12a" is refused before any query runs, while a blank or "-1" adds no
    // condition.
    bool numeric = false;
    const qint64 who = cashier.toLongLong(&numeric);
    if (!numeric) return c.fail(QStringLiteral("收费员编号不正确!"), QStringLiteral("%1: SFYBH0=%2").arg(name, cashier));
    sql += QStringLiteral(" and J.JZY000 = :who");
    binds.push_back({QStringLiteral(":who"), who});
  }
  const QString branch = c.text(QStringLiteral("as_YYID00")).trimmed();
  // K is the department recorded at settlement, or the cashier's own when that is null or 0. Once
  // a branch is asked for, a settlement without a matching department drops out in spite of the
  // left join.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" and K.YYID00 = :branch");
    binds.push_back({QStringLiteral(":branch"), branch});
  }
  // Has to follow the optional conditions above. This order also numbers the statements.
  sql += QStringLiteral(" order by J.JZDH00");
  std::vector<Statement> found;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    Statement s;
    s.settlement = q.value(0).toLongLong();
    s.number = q.value(1).toString().trimmed();
    s.name = q.value(2).toString().trimmed();
    s.at = q.value(3).toString().trimmed() + QLatin1Char(' ') + q.value(4).toString().trimmed();
    s.cashier = q.value(5).toString().trimmed();
    // Changes only the last cell of the first line; a cancelled settlement's amounts are still
    // printed.
    s.cancelled = q.value(6).toString().trimmed() == QLatin1String("1");
    s.total = Money::fromVariant(q.value(7));
    s.own = Money::fromVariant(q.value(8));
    s.reduction = Money::fromVariant(q.value(9));
    s.fund = Money::fromVariant(q.value(10));
    s.account = Money::fromVariant(q.value(11));
    s.insurance = q.value(12).toString().trimmed();
    s.centre = q.value(13).toString().trimmed();
    s.deposits = Money::fromVariant(q.value(14));
    found.push_back(s);
  }
  q.finish();

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> rows;
  for (size_t k = 0; k < found.size(); ++k) {
    const Statement& s = found[k];
    int place = 0;
    // Prefixes the batch, the statement's place (from 1) and the line's place, then pads to nine
    // cells. A line of three texts gets six empty ones, so each row fits the column list of the
    // insert.
    const auto row = [&](const QStringList& texts) {
      QVariantList values{batch, qint64(k + 1), ++place};
      for (int i = 0; i < 9; ++i) values << (i < texts.size() ? texts.at(i) : QString());
      rows.push_back({values, {}});
    };
    row({QStringLiteral("结算单号"), QString::number(s.settlement), QStringLiteral("住院号"), s.number, QStringLiteral("姓名"), s.name,
         QStringLiteral("结算时间"), s.at, s.cancelled ? QStringLiteral("已取消") : QStringLiteral("收费员:") + s.cashier});
    row({QStringLiteral("项目"), QStringLiteral("金额"), QStringLiteral("自付"), QStringLiteral("项目"), QStringLiteral("金额"),
         QStringLiteral("自付"), QStringLiteral("项目"), QStringLiteral("金额"), QStringLiteral("自付")});
    // Three cells an item, flushed at nine. Seven items give two full lines, and the three cells
    // left over are written after the loop.
    QStringList items;
    QSqlQuery m = db.select(QStringLiteral("select XMMC00, XMJE00, ZFJE00, XMBH00 from ZY_JZMX00 where JZDH00 = :n order by XMBH00"),
                            {{QStringLiteral(":n"), s.settlement}});
    while (m.next()) {
      items << m.value(0).toString().trimmed() << amount(Money::fromVariant(m.value(1))) << amount(Money::fromVariant(m.value(2)));
      if (items.size() == 9) {
        row(items);
        items.clear();
      }
    }
    m.finish();
    if (!items.isEmpty()) row(items);
    row({QStringLiteral("摘要"), QStringLiteral("费用合计"), amount(s.total), QStringLiteral("自付"), amount(s.own),
         QStringLiteral("减免"), amount(s.reduction), QStringLiteral("预交金"), amount(s.deposits)});
    // What the patient owes beyond the deposits. Own part 500 with deposits of 800 gives -300,
    // printed as 退款 300.00; 800 with 500 gives 补交 300.00; equal amounts give 补交 0.00.
    const Money desk = s.own - s.deposits;
    row({QString(), desk < Money() ? QStringLiteral("退款") : QStringLiteral("补交"), amount(desk < Money() ? -desk : desk)});
    // A blank or "0" category counts as no insurance and gets no line.
    if (!s.insurance.isEmpty() && s.insurance != QLatin1String("0"))
      row({QStringLiteral("医保中心名称"), s.centre, QStringLiteral("统筹支付"), amount(s.fund), QStringLiteral("个人账户"), amount(s.account)});
  }
  // The column names stand in the order in which row() fills its values: batch, statement, line,
  // then the nine texts.
  income::InsertCountedItemRows(db,
                                {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"), QStringLiteral("BZSM01"),
                                 QStringLiteral("BZSM02"), QStringLiteral("BZSM03"), QStringLiteral("BZSM04"), QStringLiteral("BZSM05"),
                                 QStringLiteral("BZSM06"), QStringLiteral("BZSM07"), QStringLiteral("BZSM08"), QStringLiteral("BZSM09")},
                                rows);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerSettlementStatements() { procs::registerProcedure({QStringLiteral("SP_ZY_MZJSD0"), statements}); }

}  // namespace his::schema::procedures

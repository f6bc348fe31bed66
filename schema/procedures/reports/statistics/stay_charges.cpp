/*
 * Totals the charge lines of each hospital stay over item columns and writes one row per stay and
 * a closing total row. stayCharges turns the parameters into two condition strings, one on the
 * stay and one on the line, and may first read the stays alone so that those without charges get a
 * row. A grouped query over the lines then adds amounts to the same StayRow map. Days, ward and
 * drug share are worked out last, when the sums are complete, and the rows go out in one insert.
 * The two procedures differ in the item code they group by and in how it becomes a column.
 */
#include "schema/procedures/reports/statistics/stay_charges.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <vector>

#include "charges/charge_detail_service.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 0;
// Invoice items stop at 80, which keeps them clear of the two columns holding days and ward.
constexpr int kDaysColumn = 98, kWardColumn = 99, kLastItem = 80;

// One output row in the making. The items are keyed by SFXM column; total also takes amounts that
// found no column, so it can exceed the items' sum.
struct StayRow {
  QString admitted, discharged;
  qint64 ward = 0;
  std::map<int, Money> items;
  Money total, drugs;
};

// "45.45%": the drug lines over all lines, two decimals, blank-padded as the
// list shows the share.
QString drugShare(const Money& drugs, const Money& total) {
  // A zero total gives a share of 0 instead of a division by zero. The width of 6 pads 45.45 to "
  // 45.45%", while 100 fills it as "100.00%".
  const double share = total.isZero() ? 0.0 : drugs.toDouble() * 100.0 / total.toDouble();
  return QStringLiteral("%1%").arg(share, 6, 'f', 2);
}

void stayCharges(ProcCall& c, bool byAccountingItem) {
  const QString name = byAccountingItem ? QStringLiteral("SP_ZY_ZYHSXM_SRTJ00") : QStringLiteral("SP_ZY_BQBRFY_TJ0000");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("as_KSRQ00")), toDay = c.text(QStringLiteral("as_JSRQ00"));
  // Day and time are joined into one text of fixed width, so comparing texts in SQL orders them by
  // time.
  const QString from = fromDay + c.text(QStringLiteral("as_KSSJ00")), to = toDay + c.text(QStringLiteral("as_JSSJ00"));
  const QString basis = c.text(QStringLiteral("as_SFJZSJ")).toUpper();
  if (basis != QLatin1String("Y") && basis != QLatin1String("N") && basis != QLatin1String("M"))
    return c.fail(QStringLiteral("统计方式不正确!"), QStringLiteral("%1: SFJZSJ=%2").arg(name, basis));
  // Values other than "1" and "2" add no condition, so they take open and discharged stays alike.
  const QString state = c.text(QStringLiteral("as_SFCY00"));
  const bool byOrderingWard = c.text(QStringLiteral("as_SFKDBQ")).toUpper() == QLatin1String("Y");

  Binds binds;
  // The first stay condition has no leading "and" because it follows "where" directly; everything
  // appended later needs one. Conditions on the line alias A belong in lines, since stays is also
  // used in a query that reads ZY_BRXXB0 alone. A null state counts as not cancelled.
  QString stays = QStringLiteral(" coalesce(S.BRZT00, '') <> '9'");
  QString lines;
  std::optional<qint64> ward;
  const QString wardName = c.text(QStringLiteral("as_KSMC00"));
  if (!wardName.isEmpty() && wardName != QStringLiteral("所有病区")) {
    // The ordering settles which ward is taken when several share the name.
    const QVariant id = db.scalar(QStringLiteral("select BMBH00 from VW_ZY_BQMC00 where trim(BMMC00) = :name order by BH0000"),
                                  {{QStringLiteral(":name"), wardName}});
    if (!id.isValid() || id.isNull())
      return c.fail(QStringLiteral("病区[%1]不存在!").arg(wardName), QStringLiteral("%1: KSMC00=%2").arg(name, wardName));
    ward = id.toLongLong();
    binds.push_back({QStringLiteral(":ward"), *ward});
    (byOrderingWard ? lines : stays) += byOrderingWard ? QStringLiteral(" and A.KDBQ00 = :ward") : QStringLiteral(" and S.DQBQ00 = :ward");
  }
  const QString number = c.text(QStringLiteral("as_ZYH000"));
  if (!number.isEmpty() && number != QLatin1String("0")) {
    stays += QStringLiteral(" and S.ZYH000 = :number");
    binds.push_back({QStringLiteral(":number"), number});
  }
  const QString category = c.text(QStringLiteral("as_SFYB00"));
  if (!category.isEmpty() && category != QStringLiteral("所有")) {
    // Exists rather than a join: several category rows matching one stay would otherwise multiply
    // its charge amounts.
    stays += QStringLiteral(" and exists (select 1 from IC_YBBRLB Y where Y.FBBH00 = S.FBBH00 and Y.YBLB00 = S.YBLB00"
                            " and trim(Y.YBMC00) = :category)");
    binds.push_back({QStringLiteral(":category"), category});
  }
  // A stay counts as open with a null, blank or 20991231 discharge date, so all three forms have
  // to be tested wherever open stays matter.
  const QString open = QStringLiteral("(S.CYRQ00 is null or trim(S.CYRQ00) = '' or S.CYRQ00 = '20991231')");
  if (state == QLatin1String("1")) stays += QStringLiteral(" and ") + open;
  if (state == QLatin1String("2")) stays += QStringLiteral(" and not ") + open;
  if (basis == QLatin1String("Y")) {
    // The bounds on the day alone follow from the joined bounds and do not change the result, but
    // an index on the bare column can serve them.
    lines += QStringLiteral(" and A.CZRQ00 >= :fromDay and A.CZRQ00 <= :toDay and A.CZRQ00 || A.CZSJ00 >= :from"
                            " and A.CZRQ00 || A.CZSJ00 <= :to");
    binds.push_back({QStringLiteral(":fromDay"), fromDay});
    binds.push_back({QStringLiteral(":toDay"), toDay});
    binds.push_back({QStringLiteral(":to"), to});
  } else if (basis == QLatin1String("N")) {
    // One moment: the period's start.
    stays += QStringLiteral(" and S.RYRQ00 || coalesce(S.RYSJ00, '00:00:00') <= :from and (") + open +
             QStringLiteral(" or S.CYRQ00 || coalesce(S.CYSJ00, '00:00:00') > :from)");
    lines += QStringLiteral(" and A.CZRQ00 <= :fromDay and A.CZRQ00 || A.CZSJ00 <= :from");
    binds.push_back({QStringLiteral(":fromDay"), fromDay});
  } else {
    // A null discharge time counts as midnight, so a period starting at 08:00:00 leaves out such a
    // stay of its first day. Open stays are excluded here, so as_SFCY00 "1" with this basis finds
    // nothing. No line condition is added: charges of any date count.
    stays += QStringLiteral(" and S.CYRQ00 >= :fromDay and S.CYRQ00 <= :toDay and S.CYRQ00 || coalesce(S.CYSJ00, '00:00:00') >= :from"
                            " and S.CYRQ00 || coalesce(S.CYSJ00, '00:00:00') <= :to and not ") + open;
    binds.push_back({QStringLiteral(":fromDay"), fromDay});
    binds.push_back({QStringLiteral(":toDay"), toDay});
    binds.push_back({QStringLiteral(":to"), to});
  }
  binds.push_back({QStringLiteral(":from"), from});

  std::map<qint64, StayRow> rows;
  // Finds or creates the stay's row. Both queries must therefore return stay, admission, discharge
  // and present ward as their first four columns.
  const auto stayOf = [&](const QSqlQuery& q) -> StayRow& {
    StayRow& r = rows[q.value(0).toLongLong()];
    r.admitted = q.value(1).toString().trimmed();
    r.discharged = q.value(2).toString().trimmed();
    r.ward = ward && byOrderingWard ? *ward : q.value(3).toLongLong();
    return r;
  };
  // The stays the basis takes whether they have lines or not.
  if (basis != QLatin1String("Y") && !(ward && byOrderingWard)) {
    // Seeds rows with zero amounts. It is skipped for a named ordering ward because that condition
    // sits in lines and would not narrow this query.
    QSqlQuery q = db.select(QStringLiteral("select S.ZYID00, S.RYRQ00, S.CYRQ00, S.DQBQ00 from ZY_BRXXB0 S where") + stays, binds);
    while (q.next()) stayOf(q);
  }
  const QString item = byAccountingItem ? QStringLiteral("P.XLH000") : QStringLiteral("trim(C.BH0000)");
  QString sql = QStringLiteral("select S.ZYID00, S.RYRQ00, S.CYRQ00, S.DQBQ00, ") + item +
                QStringLiteral(", sum(A.HJJE00), sum(case when ") + income::DrugCondition(income::ItemLevel::Invoice) +
                QStringLiteral(" then A.HJJE00 else 0 end)"
                               " from ZY_FYMX00 A join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00"
                               " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID");
  // The left join keeps lines whose item has no accounting item; they arrive with a blank code.
  if (byAccountingItem) sql += QStringLiteral(" left join BM_PARAMS P on P.ID0000 = B.HSXMID");
  sql += QStringLiteral(" where") + stays + lines + QStringLiteral(" group by S.ZYID00, S.RYRQ00, S.CYRQ00, S.DQBQ00, ") + item;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    StayRow& r = stayOf(q);
    const QString code = q.value(4).toString().trimmed();
    const Money amount = Money::fromVariant(q.value(5));
    // Column 0 means none: the amount then counts in the total only. By invoice item "07" goes to
    // column 7, while "7", "81" or a code with a letter gets no column.
    int column = 0;
    if (byAccountingItem) {
      column = charges::AccountingItemColumn(code);
    } else if (code.size() == 2 && code[0].isDigit() && code[1].isDigit() && code.toInt() >= 1 && code.toInt() <= kLastItem) {
      column = code.toInt();
    }
    if (column > 0) r.items[column] += amount;
    r.total += amount;
    r.drugs += Money::fromVariant(q.value(6));
  }
  q.finish();

  const QString today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  const bool withinPeriod = c.text(QStringLiteral("as_TSTJFS")) == QLatin1String("1");
  // Both are yyyyMMdd texts, so the smaller is the earlier day: a period ending 20240131 run on
  // 20240115 counts up to 20240115.
  const QString lastDay = withinPeriod ? std::min(toDay, today) : today;
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> out;
  out.reserve(rows.size() + 1);
  StayRow total;
  qint64 totalDays = 0;
  // The item sums are taken before days and ward enter r.items, otherwise those would be added up
  // as charges. Both are stored as whole amounts: 12 days become 1200 cents, or 12.00.
  for (auto& [stay, r] : rows) {
    const int days = income::DaysInHospital(r.admitted, r.discharged, withinPeriod ? fromDay : QString(), lastDay);
    totalDays += days;
    for (const auto& [column, amount] : r.items) total.items[column] += amount;
    total.total += r.total;
    total.drugs += r.drugs;
    r.items[kDaysColumn] = Money::fromCents(qint64(days) * 100);
    r.items[kWardColumn] = Money::fromCents(r.ward * 100);
    out.push_back({{batch, stay, r.total.toVariant(), r.drugs.toVariant(), drugShare(r.drugs, r.total)}, std::move(r.items)});
  }
  // The total row gets the summed days but no ward. Its drug share is computed from the summed
  // amounts, not averaged over the stays.
  total.items[kDaysColumn] = Money::fromCents(totalDays * 100);
  out.push_back({{batch, kTotalRow, total.total.toVariant(), total.drugs.toVariant(), drugShare(total.drugs, total.total)},
                 std::move(total.items)});
  // The names must stay in the order in which the values were pushed into each row above.
  income::InsertCountedItemRows(
      db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00"), QStringLiteral("BZSM01")},
      out);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerStayChargeStatistics() {
  procs::registerProcedure({QStringLiteral("SP_ZY_BQBRFY_TJ0000"), [](ProcCall& c) { stayCharges(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYHSXM_SRTJ00"), [](ProcCall& c) { stayCharges(c, true); }});
}

}  // namespace his::schema::procedures

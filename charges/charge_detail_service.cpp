/*
 * Builds and runs the selects behind the charge detail windows. The line reads share one path: a
 * base select with this unit's own named binds, the caller's condition appended by Narrowing, the
 * order added by Ordered, and the run in Rows with one shared map of column types. Narrowing also
 * fills the bind list, so it has to be called before Rows gets that list. The day sums take the
 * condition but fix their own order, and the voucher read takes neither.
 */
#include "charges/charge_detail_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"

#include "core/widgets/grid_sort.h"

namespace his::charges {

namespace {

// The binds this service puts into its own statements; a caller's condition
// must name its values otherwise.
const QStringList kOwnBinds = {QStringLiteral(":lvJZDH00"), QStringLiteral(":lvDJH000"), QStringLiteral(":lvZYID00"),
                               QStringLiteral(":lvBH0000"), QStringLiteral(":lvCZRQ00")};

// One map serves statements with different columns: AMOUNT exists only in the day sums, while the
// line reads and the voucher read use other names from it.
const QHash<QString, GridValueType>& LineTypes() {
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("XMDJ00"), GridValueType::Money}, {QStringLiteral("XMSL00"), GridValueType::Real},
      {QStringLiteral("HJJE00"), GridValueType::Money}, {QStringLiteral("ZFJE00"), GridValueType::Money},
      {QStringLiteral("JZJE00"), GridValueType::Money}, {QStringLiteral("GFJE00"), GridValueType::Money},
      {QStringLiteral("AMOUNT"), GridValueType::Money}, {QStringLiteral("DJH000"), GridValueType::Integer},
      {QStringLiteral("SL0000"), GridValueType::Real},  {QStringLiteral("LSH000"), GridValueType::Integer}};
  return types;
}

// " and (condition)" of a caller's condition, its binds added to `binds`.
QString Narrowing(const ChargeDetailCondition& extra, Binds& binds) {
  // An empty condition returns before its binds are looked at, so they do not reach a statement
  // that has no place for them.
  const QString condition = extra.condition.trimmed();
  if (condition.isEmpty()) return {};
  requireBoundCondition(condition);
  for (const auto& [name, value] : extra.binds) {
    // Both spellings are taken: "from" and ":from" end up as the bind ":from".
    const QString bound = name.startsWith(':') ? name : QStringLiteral(":") + name;
    // Case is ignored, so ":LVDJH000" is refused like ":lvDJH000". A second value under one of
    // these names would compete with the document, stay or settlement the statement is tied to.
    for (const QString& own : kOwnBinds)
      if (bound.compare(own, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("a condition names its values otherwise than ") + own);
    binds.emplace_back(bound, value);
  }
  // The brackets hold a caller's "or" together. Without them "DJH000 = 5 and a or b" would also
  // let through lines of other documents that meet b.
  return QStringLiteral(" and (") + condition + QStringLiteral(")");
}

// The statement ordered as the caller asks, by the line grid's columns only;
// without an ordering the lines come in the order they were charged.
QString Ordered(const QString& sql, const QStringList& orderBy) {
  if (orderBy.isEmpty()) return sql + QStringLiteral(" order by DJH000, MXID00");
  GridSortColumns known;
  known.columns = ChargeLineColumns();
  QList<std::pair<int, SortMarker>> markers;
  for (const QString& entry : orderBy) {
    const QStringList words = entry.simplified().split(' ');
    // An entry is matched by its words, whatever their case: "czsj00  desc" becomes CZSJ00, index
    // 7, descending. A single word leaves the direction empty and sorts ascending. A third word or
    // an unknown column is refused, so no free text gets into the ordering.
    const int index = known.columns.indexOf(words.value(0).toUpper());
    const QString direction = words.value(1).toLower();
    if (index < 0 || words.size() > 2 || (words.size() == 2 && direction != QLatin1String("desc") &&
                                          direction != QLatin1String("asc")))
      throw DbError(QStringLiteral("the lines are ordered by the grid's columns only: ") + entry);
    markers.push_back({index, direction == QLatin1String("desc") ? SortMarker::Descending : SortMarker::Ascending});
  }
  return SortQueryByGridTitle(sql, known, markers);
}

GridRowSet Rows(Database& db, const QString& sql, const Binds& binds) {
  return SelectGridRows(db, sql, binds, LineTypes());
}

// A settlement's lines: those of its documents of the stay. The stay is
// compared, not looked up ("+ 0"): a document's lines are found by its number,
// and a look-up by the stay would walk all of a long stay's lines for each.
QString SettlementLines() {
  return QStringLiteral(
      "select A.* from VW_ZY_ZYCFMX A join ZY_BRFY00 B on B.DJH000 = A.DJH000 "
      "where B.JZDH00 = :lvJZDH00 and A.ZYID00 + 0 = B.ZYID00");
}

// The stay's lines of the items a code table groups them by, with the group's
// name (for the invoice items) as FPXM00.
GridRowSet ItemLines(Database& db, qint64 stay, const QString& join, const QString& codeCondition, const QString& code,
                     const ChargeDetailCondition& extra) {
  Binds binds{{QStringLiteral(":lvZYID00"), stay}};
  // The code is bound only along with a condition; FilteredChargeLines passes none and therefore
  // binds none.
  if (!codeCondition.isEmpty()) binds.emplace_back(QStringLiteral(":lvBH0000"), code.trimmed());
  // The join handed in must supply the alias C with a column XMMC00, which becomes FPXM00.
  const QString base = QStringLiteral("select C.XMMC00 FPXM00, A.* from VW_ZY_BRFYMX A join BM_YYSFXM D on D.SFXMID = A.SFXMID ") +
                       join + QStringLiteral(" where A.ZYID00 = :lvZYID00") + codeCondition;
  // The joined select is wrapped as L so that the caller's condition can use the plain output
  // names, FPXM00 included, without knowing the aliases inside.
  const QString sql = QStringLiteral("select * from (") + base + QStringLiteral(") L where 1 = 1") + Narrowing(extra, binds);
  return Rows(db, Ordered(sql, extra.orderBy), binds);
}

const QString kInvoiceJoin = QStringLiteral("join BM_FPXM00 C on C.FPXMID = D.ZYFPID");

}  // namespace

const QStringList& ChargeLineColumns() {
  static const QStringList columns = {QStringLiteral("DJH000"), QStringLiteral("XMMC00"), QStringLiteral("XMGG00"),
                                      QStringLiteral("XMSL00"), QStringLiteral("XMDJ00"), QStringLiteral("HJJE00"),
                                      QStringLiteral("CZRQ00"), QStringLiteral("CZSJ00")};
  return columns;
}

GridRowSet SettlementChargeDays(Database& db, qint64 settlement, const ChargeDetailCondition& extra) {
  Binds binds{{QStringLiteral(":lvJZDH00"), settlement}};
  // The condition is applied before the grouping, so a day's AMOUNT sums the kept lines alone and
  // a day with no line left drops out.
  const QString sql = QStringLiteral("select CZRQ00, sum(HJJE00) AMOUNT from (") + SettlementLines() +
                      QStringLiteral(") L where 1 = 1") + Narrowing(extra, binds) +
                      QStringLiteral(" group by CZRQ00 order by CZRQ00");
  return Rows(db, sql, binds);
}

GridRowSet SettlementChargeLines(Database& db, qint64 settlement, const ChargeDetailCondition& extra, const QString& day) {
  Binds binds{{QStringLiteral(":lvJZDH00"), settlement}, {QStringLiteral(":lvCZRQ00"), day}};
  const QString sql = QStringLiteral("select * from (") + SettlementLines() + QStringLiteral(") L where CZRQ00 = :lvCZRQ00") +
                      Narrowing(extra, binds);
  return Rows(db, Ordered(sql, extra.orderBy), binds);
}

GridRowSet DocumentChargeLines(Database& db, qint64 document, const ChargeDetailCondition& extra) {
  Binds binds{{QStringLiteral(":lvDJH000"), document}};
  const QString sql = QStringLiteral("select * from VW_ZY_ZYCFMX where DJH000 = :lvDJH000") + Narrowing(extra, binds);
  return Rows(db, Ordered(sql, extra.orderBy), binds);
}

GridRowSet InvoiceItemChargeLines(Database& db, qint64 stay, const QString& code, const ChargeDetailCondition& extra) {
  return ItemLines(db, stay, kInvoiceJoin, QStringLiteral(" and C.BH0000 = :lvBH0000"), code, extra);
}

// Two digits are required: "07" gives 7 and "79" gives 79, while "7", "00", "80", "A1" and an
// empty serial give 80.
int AccountingItemColumn(const QString& serial) {
  const QString s = serial.trimmed();
  if (s.size() != 2 || !s[0].isDigit() || !s[1].isDigit()) return kOtherAccountingColumn;
  const int n = s.toInt();
  return n >= 1 && n < kOtherAccountingColumn ? n : kOtherAccountingColumn;
}

GridRowSet AccountingItemChargeLines(Database& db, qint64 stay, const QString& serial,
                                     const ChargeDetailCondition& extra) {
  // The left join keeps lines whose item has no BM_PARAMS row; C.XLH000 is then null and the first
  // test takes them. The text comparison with '01' and '80' agrees with the numeric rule because
  // the length test has already singled out other lengths.
  if (AccountingItemColumn(serial) == kOtherAccountingColumn) {
    // What no column of its own takes, as AccountingItemColumn sorts it.
    return ItemLines(db, stay, QStringLiteral("left join BM_PARAMS C on C.ID0000 = D.HSXMID"),
                     QStringLiteral(" and (C.XLH000 is null or length(trim(C.XLH000)) <> 2 or trim(C.XLH000) < '01'"
                                    " or trim(C.XLH000) >= :lvBH0000)"),
                     QString::number(kOtherAccountingColumn), extra);
  }
  return ItemLines(db, stay, QStringLiteral("join BM_PARAMS C on C.ID0000 = D.HSXMID"),
                   QStringLiteral(" and C.XLH000 = :lvBH0000"), serial, extra);
}

GridRowSet FilteredChargeLines(Database& db, qint64 stay, const ChargeDetailCondition& filter) {
  return ItemLines(db, stay, kInvoiceJoin, QString(), QString(), filter);
}

// Vouchers come grouped by kind, with 处方 first, then 医嘱, 医技 and the remaining kinds, and by LSH000
// within a kind.
GridRowSet SourceVouchers(Database& db, qint64 document) {
  return Rows(db,
              QStringLiteral("select * from VW_ZY_YSDJXX where DJH000 = :lvDJH000 order by case LB0000 when '处方' then 1 "
                             "when '医嘱' then 2 when '医技' then 3 else 4 end, LSH000"),
              {{QStringLiteral(":lvDJH000"), document}});
}

}  // namespace his::charges

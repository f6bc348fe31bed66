/*
 * Builds the SQL pieces that income reports put together, and writes their results as batches into
 * scratch tables. ChargedIncome gives the joins and conditions for a scope, and ItemJoin, ItemCode
 * and DrugCondition add the item side. These pieces agree on fixed aliases: A the fee line, S the
 * stay, J the settlement, C the item and F the invoice item beside an accounting item.
 * WriteItemCrossTab takes such pieces and pivots amounts by item code into numbered columns, with
 * a map of which code stands in which column.
 */
#include "reports/income/income_lines.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <set>

namespace his::income {

// Any code other than "1", "2" or "3", an empty one included, means the whole amount.
AmountPart AmountPartOf(const QString& code) {
  const QString c = code.trimmed();
  if (c == QLatin1String("1")) return AmountPart::SelfPaid;
  if (c == QLatin1String("2")) return AmountPart::Billed;
  if (c == QLatin1String("3")) return AmountPart::Reduced;
  return AmountPart::All;
}

QString AmountColumn(AmountPart part) {
  switch (part) {
    case AmountPart::SelfPaid: return QStringLiteral("A.ZFJE00");
    case AmountPart::Billed: return QStringLiteral("A.JZJE00");
    case AmountPart::Reduced: return QStringLiteral("A.GFJE00");
    // The whole amount leaves the switch for the return below, which also gives a value outside
    // the enumeration a valid column.
    case AmountPart::All: break;
  }
  return QStringLiteral("A.HJJE00");
}

// "1" is insured and "2" is not; anything else, an empty flag too, sets no limit.
Insured InsuredOf(const QString& flag) {
  const QString f = flag.trimmed();
  return f == QLatin1String("1") ? Insured::Yes : f == QLatin1String("2") ? Insured::No : Insured::All;
}

InHospital InHospitalOf(const QString& flag) {
  const QString f = flag.trimmed();
  return f == QLatin1String("1") ? InHospital::Yes : f == QLatin1String("2") ? InHospital::No : InHospital::All;
}

IncomeLines ChargedIncome(const IncomeScope& scope, Binds& binds, const QString& prefix) {
  // Stores the value and returns its name for the SQL, so text and binds cannot drift apart. The
  // prefix keeps names distinct when two scopes go into one statement: with prefix "a", FromDay
  // becomes :aFromDay.
  const auto bind = [&](const char* name, const QVariant& value) {
    const QString key = QLatin1Char(':') + prefix + QString::fromLatin1(name);
    binds.emplace_back(key, value);
    return key;
  };
  IncomeLines out;
  const QString branch = scope.branch.trimmed();
  const bool byBranch = !branch.isEmpty() && branch != QLatin1String("0");
  // Lists every case that mentions the alias S. A new condition on the stay must be added here, or
  // its SQL names a table that was not joined. A ward needs it as well, because WardOf falls back
  // to a column of S.
  const bool stay = scope.withStay || scope.insured != Insured::All || scope.inHospital != InHospital::All ||
                    scope.ward || !scope.feeCategory.trimmed().isEmpty() || !scope.insuranceCategory.trimmed().isEmpty() ||
                    !scope.insuranceName.trimmed().isEmpty() || !scope.inHospitalAt.isEmpty() ||
                    scope.datedBy == DatedBy::Discharge;
  out.from = QStringLiteral(" from ZY_FYMX00 A");
  // The document dates a line by its charge time; the other datings need it not.
  if (scope.datedBy == DatedBy::Charge) out.from += QStringLiteral(" join ZY_BRFY00 H on H.DJH000 = A.DJH000");
  if (stay) out.from += QStringLiteral(" join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00");
  if (byBranch) out.from += QStringLiteral(" join BM_BMBM00 I on I.BMBH00 = A.KDKS00");
  const QString kind = scope.paymentKind.trimmed();
  // A payment kind needs the settlement whatever the dating, and the inner join then leaves
  // settled lines only. A kind other than "1" or "2" still joins, but adds no condition further
  // down.
  const bool settled = scope.datedBy == DatedBy::Settlement || (!kind.isEmpty() && kind != QLatin1String("0"));
  if (settled) out.from += QStringLiteral(" join ZY_JZB000 J on J.JZDH00 = A.JZDH00 and A.JZDH00 > 2");

  QStringList where;
  // The day and time columns follow the dating, and each comes from a table joined above for that
  // same dating.
  QString day = QStringLiteral("H.CZRQ00"), time = QStringLiteral("H.CZSJ00");
  if (scope.datedBy == DatedBy::Settlement) {
    day = QStringLiteral("J.JZRQ00");
    time = QStringLiteral("J.JZSJ00");
  } else if (scope.datedBy == DatedBy::Discharge) {
    day = QStringLiteral("S.CYRQ00");
    time = QStringLiteral("S.CYSJ00");
  }
  // The day pair lets an index on the day narrow the lines; the day-and-time
  // pair cuts at the exact times.
  where << day + QStringLiteral(" >= ") + bind("FromDay", scope.fromDay)
        << day + QStringLiteral(" <= ") + bind("ToDay", scope.toDay);
  // Day and time are joined as text, so "20240105" and "08:00:00" compare as "2024010508:00:00".
  // This gives the order in time only while both parts have a fixed width.
  if (!scope.fromTime.isEmpty())
    where << day + QStringLiteral(" || ") + time + QStringLiteral(" >= ") + bind("From", scope.fromDay + scope.fromTime);
  if (!scope.toTime.isEmpty())
    where << day + QStringLiteral(" || ") + time + QStringLiteral(" <= ") + bind("To", scope.toDay + scope.toTime);

  // A null, an empty text and '0' all count as not insured; coalesce is there because a comparison
  // with null would drop the stay from both sides.
  if (scope.insured == Insured::Yes)
    where << QStringLiteral("coalesce(S.YBLB00, '') not in ('', '0')");
  else if (scope.insured == Insured::No)
    where << QStringLiteral("coalesce(S.YBLB00, '') in ('', '0')");
  if (scope.inHospital == InHospital::Yes)
    where << QStringLiteral("coalesce(S.CYRQ00, '') = ''");
  else if (scope.inHospital == InHospital::No)
    where << QStringLiteral("coalesce(S.CYRQ00, '') <> ''");

  if (byBranch) where << QStringLiteral("I.YYID00 = ") + bind("Branch", branch);
  if (scope.ward) where << WardOf() + QStringLiteral(" = ") + bind("Ward", *scope.ward);
  if (!scope.feeCategory.trimmed().isEmpty())
    where << QStringLiteral("S.FBBH00 = ") + bind("Fee", scope.feeCategory.trimmed().toLongLong());
  if (!scope.insuranceCategory.trimmed().isEmpty())
    where << QStringLiteral("S.YBLB00 = ") + bind("Category", scope.insuranceCategory.trimmed());
  if (!scope.insuranceName.trimmed().isEmpty()) {
    // The name is bound once and used by whichever of the two forms is chosen. Both use exists, so
    // several matching categories cannot repeat a fee line and double its amount.
    const QString name = bind("CategoryName", scope.insuranceName.trimmed());
    // By centre, E is the stay's own category and Z the one its YBZXLB points to. Z must point to
    // itself, and it is Z's name that is compared, so all categories under one centre are taken
    // together.
    if (scope.byCentre)
      where << QStringLiteral("exists (select 1 from IC_YBBRLB E, IC_YBBRLB Z where E.FBBH00 = S.FBBH00"
                              " and E.YBLB00 = S.YBLB00 and Z.YBLB00 = E.YBZXLB and Z.YBLB00 = Z.YBZXLB"
                              " and trim(Z.YBMC00) = ") +
                   name + QLatin1Char(')');
    else
      where << QStringLiteral("exists (select 1 from IC_YBBRLB E where E.FBBH00 = S.FBBH00 and E.YBLB00 = S.YBLB00"
                              " and trim(E.YBMC00) = ") +
                   name + QLatin1Char(')');
  }
  if (!scope.inHospitalAt.isEmpty()) {
    const QString at = bind("At", scope.inHospitalAt);
    const QString at2 = bind("At2", scope.inHospitalAt);
    where << InHospitalAt(at, at2);
  }
  // Both conditions read J, which the test of the kind above has joined.
  if (kind == QLatin1String("1"))
    where << PaidAtDesk(QStringLiteral("J.JZDH00"));
  else if (kind == QLatin1String("2"))
    where << QStringLiteral("not ") + PaidAtDesk(QStringLiteral("J.JZDH00"));
  // The two day limits are always present, so the text is never a bare "where", and a caller can
  // append " and ..." to it.
  out.where = QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
  return out;
}

// True for a stay admitted at or before the moment and either not discharged or discharged at or
// after it. A missing admission time counts as the start of the day and a missing discharge time
// as its end, so the stay covers as much of the day as it can. Needs S in the statement.
QString InHospitalAt(const QString& at, const QString& at2) {
  return QStringLiteral("S.RYRQ00 || coalesce(S.RYSJ00, '00:00:00') <= ") + at +
         QStringLiteral(" and (coalesce(S.CYRQ00, '') = '' or S.CYRQ00 || coalesce(S.CYSJ00, '23:59:59') >= ") + at2 +
         QLatin1Char(')');
}

// A line's own ward comes first; 0 is turned into null so that it too falls back to the ward of
// the stay. Needs both A and S.
QString WardOf() { return QStringLiteral("coalesce(nullif(A.KDBQ00, 0), S.DQBQ00)"); }

QString ItemJoin(ItemLevel level) {
  // Every line's item is a chargeable item, and every chargeable item names
  // its invoice item: inner joins, which also let SQLite read the chargeable
  // items' covering index. An item of no accounting item keeps a null code.
  const QString items = QStringLiteral(" join BM_YYSFXM B on B.SFXMID = A.XMBH00");
  // C is the item that makes the columns at every level. At the accounting levels F brings in the
  // invoice item as well, since DrugCondition reads its TJLB00. The first level is reached through
  // the second: B to E2 to C.
  switch (level) {
    case ItemLevel::Invoice: return items + QStringLiteral(" join BM_FPXM00 C on C.FPXMID = B.ZYFPID");
    case ItemLevel::FirstLevel:
      return items + QStringLiteral(" left join BM_FPXM00 F on F.FPXMID = B.ZYFPID left join VW_BM_EJHSXM E2 on E2.HSXMID = B.HSXMID"
                                    " left join VW_BM_YJHSXM C on C.YJHSBH = E2.YJHSBH");
    case ItemLevel::SecondLevel:
      return items + QStringLiteral(" left join BM_FPXM00 F on F.FPXMID = B.ZYFPID left join VW_BM_EJHSXM C on C.HSXMID = B.HSXMID");
  }
  return items;
}

// Valid only beside ItemJoin of the same level, as C is a different table at each. The invoice
// code is trimmed so that padding does not split one item into two groups.
QString ItemCode(ItemLevel level) {
  switch (level) {
    case ItemLevel::Invoice: return QStringLiteral("trim(C.BH0000)");
    case ItemLevel::FirstLevel: return QStringLiteral("C.YJHSBH");
    case ItemLevel::SecondLevel: return QStringLiteral("C.EJHSBH");
  }
  return QString();
}

QString ItemName(ItemLevel level) {
  return level == ItemLevel::Invoice ? QStringLiteral("C.XMMC00") : QStringLiteral("C.HSXMMC");
}

// The argument is put in as SQL, such as J.JZDH00, and ties the subquery to the outer row. One
// payment row above zero of JFLBID 0 is enough; a settlement with only refunds or none does not
// count.
QString PaidAtDesk(const QString& settlement) {
  return QStringLiteral("exists (select 1 from ZY_BRJFB0 M where M.JZDH00 = %1 and M.JFLBID = 0 and M.JFJE00 > 0)")
      .arg(settlement);
}

// The kind of drug stands on the invoice item, which is C at the invoice level and F at the
// others. Thanks to coalesce a missing kind gives false instead of null, so the condition can also
// be negated.
QString DrugCondition(ItemLevel level) {
  return QStringLiteral("coalesce(%1.TJLB00, '') in ('XY', 'ZCY', 'CY')").arg(level == ItemLevel::Invoice ? 'C' : 'F');
}

// Counts the days of the stay that fall in the period. Admitted 20240103, discharged 20240110,
// period 20240105 to 20240131: from becomes the 5th and to the 10th, which gives 5.
int DaysInHospital(const QString& admitted, const QString& discharged, const QString& fromDay, const QString& toDay) {
  const QString fmt = QStringLiteral("yyyyMMdd");
  QDate from = QDate::fromString(admitted, fmt);
  const QDate periodFrom = QDate::fromString(fromDay, fmt);
  // The later of the admission and the period's start; an unreadable admission day gives way to
  // the period's start.
  if (periodFrom.isValid() && (!from.isValid() || periodFrom > from)) from = periodFrom;
  QDate to = QDate::fromString(toDay, fmt);
  const QDate out = QDate::fromString(discharged, fmt);
  // The earlier of the discharge and the period's end; an empty discharge day is no valid date, so
  // an open stay runs to the period's end.
  if (out.isValid() && (!to.isValid() || out < to)) to = out;
  if (!from.isValid() || !to.isValid()) return 1;
  // The same day gives 0 and a stay outside the period a negative number; both are raised to 1, so
  // a caller may divide by the result.
  return int(std::max<qint64>(1, from.daysTo(to)));
}

// A discharge day that is null, blank or '20991231' is an open stay and is replaced by the
// reference. The arguments are SQL text, not values, and the column is repeated in it.
QString OpenDaySql(const QString& dischargeColumn, const QString& reference) {
  return QStringLiteral("case when %1 is null or trim(%1) = '' or %1 = '20991231' then %2 else %1 end")
      .arg(dischargeColumn, reference);
}

// The SQL counterpart of the lower limit of one day. The day count stands twice in the text, so
// the reference does too; if it is a bind, its name occurs twice.
QString StayDaysSql(const QString& admissionColumn, const QString& dischargeColumn, const QString& reference) {
  const QString days = QStringLiteral("days_between(%1, %2)").arg(admissionColumn, OpenDaySql(dischargeColumn, reference));
  return QStringLiteral("case when %1 < 1 then 1 else %1 end").arg(days);
}

QString ReceivablesSelect(const QString& key, const QString& from, const QString& to, const QString& condition, Binds& binds,
                          const QString& joins) {
  // Charges and settlements are each compared as day and time in one text, so `from` and `to` must
  // have that same form, with the day in the first eight characters.
  const QString charged = QStringLiteral("H.CZRQ00 || H.CZSJ00"), settled = QStringLiteral("J.JZRQ00 || J.JZSJ00");
  // Adds to the caller's binds, which already hold those of `condition` and `joins`; the names
  // :rvFrom, :rvTo and :rvToDay are therefore taken.
  binds.push_back({QStringLiteral(":rvFrom"), from});
  binds.push_back({QStringLiteral(":rvTo"), to});
  binds.push_back({QStringLiteral(":rvToDay"), to.left(8)});
  // An empty key: the whole in one row.
  return QStringLiteral("select %1, sum(case when %2 < :rvFrom then A.HJJE00 else 0 end)"
                        " - sum(case when J.JZDH00 is not null and %3 < :rvFrom then A.HJJE00 else 0 end),"
                        " sum(case when %2 >= :rvFrom and %2 <= :rvTo then A.HJJE00 else 0 end),"
                        " sum(case when J.JZDH00 is not null and %3 >= :rvFrom and %3 <= :rvTo then A.HJJE00 else 0 end)"
                        " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000 join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00"
                        "%6 left join ZY_JZB000 J on J.JZDH00 = A.JZDH00 and A.JZDH00 > 2 where H.CZRQ00 <= :rvToDay%4%5")
      .arg(key.isEmpty() ? QStringLiteral("0") : key, charged, settled, condition,
           key.isEmpty() ? QString() : QStringLiteral(" group by ") + key, joins);
}

// At least two digits: 7 gives "07" and 12 gives "12".
QString ColumnDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

void WriteColumnMap(Database& db, qint64 mapBatch, const QStringList& codes) {
  std::vector<QVariantList> rows;
  // At most 98 columns are mapped and later codes are left out. The first code gets the row "01",
  // "1", code.
  for (int i = 0; i < codes.size() && i < 98; ++i)
    rows.push_back({mapBatch, ColumnDigits(i + 1), QString::number(i + 1), codes.at(i)});
  InsertColumnMapRows(db, rows);
}

void InsertColumnMapRows(Database& db, const std::vector<QVariantList>& rows) {
  InsertBatchRows(db, QStringLiteral("BM_GHKSTJ_KSDY00"),
                  {QStringLiteral("ID0000"), QStringLiteral("BH0000"), QStringLiteral("GHKSBH"), QStringLiteral("GHKSMC")}, rows);
}

std::vector<int> ColumnRange(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

void InsertBatchRows(Database& db, const QString& table, const QStringList& fields, const std::vector<QVariantList>& rows) {
  // A few hundred values a statement: the engines find a named value by
  // walking the statement's names, so a statement of thousands costs the
  // square of them.
  const size_t kChunk = std::max<size_t>(1, 200 / std::max<size_t>(1, size_t(fields.size())));
  // With 4 fields a statement takes 50 rows, with 80 fields 2, and with more than 200 still 1. An
  // empty list runs no statement at all.
  for (size_t from = 0; from < rows.size(); from += kChunk) {
    QStringList tuples;
    Binds binds;
    for (size_t i = from; i < std::min(rows.size(), from + kChunk); ++i) {
      QStringList values;
      for (int f = 0; f < fields.size(); ++f) {
        // The row number counts through the whole list, not the chunk, so names stay unique within
        // a statement.
        const QString bind = QStringLiteral(":r%1_f%2").arg(i).arg(f);
        values << bind;
        // A row shorter than the field list is filled up with nulls, and values beyond the list
        // are ignored.
        binds.emplace_back(bind, f < rows[i].size() ? rows[i].at(f) : QVariant());
      }
      tuples << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    db.exec(QStringLiteral("insert into %1 (%2) values %3").arg(table, fields.join(QLatin1Char(',')), tuples.join(QLatin1Char(','))),
            binds);
  }
}

void InsertCountedItemRows(Database& db, const QStringList& fields, const std::vector<CountedItemRow>& rows) {
  // The union of the columns used by any row, since one insert needs the same fields for all. Rows
  // with columns {1, 3} and {3} give SFXM01 and SFXM03, and the second row has null in SFXM01.
  std::set<int> used;
  for (const CountedItemRow& r : rows)
    for (const auto& [column, m] : r.columns) used.insert(column);
  QStringList names = fields;
  for (int column : used) names << QStringLiteral("SFXM") + ColumnDigits(column);
  std::vector<QVariantList> values;
  values.reserve(rows.size());
  for (const CountedItemRow& r : rows) {
    // The fixed values are cut or padded to the number of fields; otherwise the item values
    // appended next would slide into the wrong columns.
    QVariantList v = r.values.mid(0, fields.size());
    while (v.size() < fields.size()) v << QVariant();
    for (int column : used) {
      const auto found = r.columns.find(column);
      v << (found == r.columns.end() ? QVariant() : found->second.toVariant());
    }
    values.push_back(std::move(v));
  }
  InsertBatchRows(db, QStringLiteral("BM_YYSFTJ"), names, values);
}

void WriteItemCrossTab(Database& db, const ItemCrossTab& t) {
  // A caller's own code expression replaces the item code of the level; it also changes the sort
  // order and the map's third field below.
  const QString code = t.columnCode.isEmpty() ? ItemCode(t.level) : t.columnCode;
  // One pass over the lines: each key's amounts by code into a stage of the
  // scratch table (a batch of its own, the code as text in BZSM01), which
  // the columns are then found in and pivoted from.
  const qint64 stage = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  {
    QStringList fields{QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("BZSM01"), QStringLiteral("XMHJ00")};
    QStringList values{QStringLiteral(":stage"), t.key, QStringLiteral("cast(%1 as varchar(100))").arg(code),
                       QStringLiteral("sum(%1)").arg(t.amount)};
    // The further sums are staged under their final field names, so the pivot can sum them again
    // by name.
    for (const auto& [field, expression] : t.sums) {
      fields << field;
      values << QStringLiteral("sum(%1)").arg(expression);
    }
    Binds binds = t.binds;
    binds.emplace_back(QStringLiteral(":stage"), stage);
    // t.from is appended after the placeholders are filled, so a % inside it is left alone. It
    // must define all aliases used by the key, the code and the amounts. Lines without a code form
    // a group with a null code.
    db.exec(QStringLiteral("insert into BM_YYSFTJ (%1) select %2").arg(fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))) +
                t.from + QStringLiteral(" group by ") + t.key + QStringLiteral(", ") + code,
            binds);
  }
  const Binds staged{{QStringLiteral(":stage"), stage}};
  // Invoice items that are their own columns are every invoice item's code;
  // the others are the codes the lines touched, in code order (a number's).
  QStringList codes;
  QSqlQuery q = t.codesAreColumns
                    ? db.select(QStringLiteral("select distinct trim(BH0000) from BM_FPXM00 where BH0000 is not null"))
                    : db.select(QStringLiteral("select distinct BZSM01 from BM_YYSFTJ where ID0000 = :stage and BZSM01 is not null"),
                                staged);
  while (q.next()) codes << q.value(0).toString().trimmed();
  q.finish();
  // Codes are compared as numbers only if the caller gave the code expression and every one of
  // them parses. One rule must hold for the whole list, or the sort has no consistent order. As
  // numbers 9 comes before 10, as text "10" comes before "9".
  bool numbers = !t.columnCode.isEmpty();
  for (const QString& c : codes) {
    bool number = false;
    c.toLongLong(&number);
    numbers = numbers && number;
  }
  std::sort(codes.begin(), codes.end(), [numbers](const QString& a, const QString& b) {
    return numbers ? a.toLongLong() < b.toLongLong() : a < b;
  });
  QStringList fields{QStringLiteral("ID0000"), QStringLiteral("BMBH00")};
  QStringList values{QStringLiteral(":id"), QStringLiteral("BMBH00")};
  Binds all{{QStringLiteral(":id"), t.batch}, {QStringLiteral(":stage"), stage}};
  // A column sums the stage's amounts of its codes.
  const auto column = [&](int number, const QStringList& its) {
    // Each code is bound under the column and its place, such as :col3_0, so the codes of all
    // columns can share one statement.
    QStringList binds;
    for (int i = 0; i < its.size(); ++i) {
      binds << QStringLiteral(":col%1_%2").arg(number).arg(i);
      all.emplace_back(binds.back(), its.at(i));
    }
    fields << QStringLiteral("SFXM") + ColumnDigits(number);
    values << QStringLiteral("sum(case when BZSM01 in (%1) then XMHJ00 else 0 end)").arg(binds.join(QStringLiteral(", ")));
  };
  std::vector<QVariantList> map;
  if (t.codesAreColumns) {
    // "1" and "01" are one column.
    std::map<int, QStringList> byColumn;
    for (const QString& c : codes) {
      bool number = false;
      // A code that is no number or not among the wanted columns gets no column; its amounts still
      // count in XMHJ00.
      const int n = c.toInt(&number);
      if (number && std::find(t.columns.begin(), t.columns.end(), n) != t.columns.end()) byColumn[n] << c;
    }
    for (const auto& [number, its] : byColumn) column(number, its);
  } else {
    const int room = int(t.columns.size());
    // With 3 columns and 5 codes, the first two codes get a column each and the third column sums
    // codes 3 to 5, mapped as "*".
    const bool overflow = int(codes.size()) > room;
    const int used = std::min<int>(room, int(codes.size()));
    for (int i = 0; i < used; ++i) {
      const int number = t.columns[size_t(i)];
      // The last column takes every code from its own on.
      const bool rest = overflow && i == used - 1 && i > 0;
      const QString mapped = rest ? QStringLiteral("*") : codes.at(i);
      // The third field is the column number for item codes, but the code itself, or "*", when the
      // caller gave the expression.
      map.push_back({t.mapBatch, ColumnDigits(number), t.columnCode.isEmpty() ? QString::number(number) : mapped, mapped});
      column(number, rest ? codes.mid(i) : QStringList{codes.at(i)});
    }
  }
  // Stays empty when the codes are the columns themselves, and then nothing is written.
  InsertColumnMapRows(db, map);
  fields << QStringLiteral("XMHJ00");
  // Sums the whole stage for the key, null codes included, so the total can be larger than the sum
  // of the item columns.
  values << QStringLiteral("sum(XMHJ00)");
  for (const auto& [field, expression] : t.sums) {
    fields << field;
    values << QStringLiteral("sum(%1)").arg(field);
  }
  // The total row gets 999999999 in place of a department. The loop starts at 2 to skip the batch
  // and the key, which stand first in `fields`.
  QStringList sums{QStringLiteral(":id"), QStringLiteral("999999999")};
  for (int i = 2; i < fields.size(); ++i) sums << QStringLiteral("sum(%1)").arg(fields.at(i));
  // Copied before the keyed fields are added: those belong to one key and have no sum, so the
  // total row leaves them out.
  const QStringList summed = fields;
  for (const auto& [field, expression] : t.keyed) {
    fields << field;
    values << expression;
  }
  // Reads the stage and writes the final batch in the same table; the two batch numbers keep them
  // apart.
  db.exec(QStringLiteral("insert into BM_YYSFTJ (%1) select %2 from BM_YYSFTJ where ID0000 = :stage group by BMBH00")
              .arg(fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
          all);
  // The stage has served its purpose once the pivot is written, and its rows must not stay behind
  // in the shared table.
  db.exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :stage"), staged);
  // Sums every row of the batch, so the batch must hold nothing before the call; an earlier total
  // row would be counted again. Without a group by the select gives one row even for an empty
  // batch, so a total row with null amounts is written then.
  db.exec(QStringLiteral("insert into BM_YYSFTJ (%1) select %2 from BM_YYSFTJ where ID0000 = :id")
              .arg(summed.join(QStringLiteral(", ")), sums.join(QStringLiteral(", "))),
          {{QStringLiteral(":id"), t.batch}});
}

}  // namespace his::income

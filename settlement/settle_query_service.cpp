/*
 * Builds the SQL for two settlement listings, loads their rows, and reads or writes the details of
 * single settlements. The two query builders collect statement text and binds in a ListingSql,
 * which a caller hands to LoadListing to get typed grid rows. The box lookups supply the codes
 * that the filter carries back into those builders. Two functions write: one saves changed flags,
 * the other inserts a reimbursement confirmation, and both run their checks again against the
 * database inside a transaction. No state is kept between calls apart from a constant column type
 * table.
 */
#include "settlement/settle_query_service.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"

namespace his::settlement {

namespace {

// Columns that LoadListing types as money. One table serves both listings; BXJE00 is the column
// BuildInsuredList joins in.
const char* const kAmountFields[] = {"HJJE00", "ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "JZJE00",
                                     "NLHJJE", "BCHJJE", "JCHJJE", "YPHJJE", "JJZFE0", "SYBXZF", "GWYBZ0",
                                     "YLZFJE", "FYBJE0", "BXJE00"};

// Must be appended after the last condition, and the statement must alias its view as J. The
// settlement number breaks ties between settlements made in the same second, so the row order
// stays the same from one query to the next.
const QString kOrder = QStringLiteral(" order by J.JZRQ00, J.JZSJ00, J.JZDH00");

}  // namespace

// Appends conditions that begin with AND, so the statement must already have a where clause and
// the alias J. Both ends are included, and a start later than the end matches nothing.
void AddSettlePeriod(ListingSql& s, const QDate& fromDate, const QTime& fromTime, const QDate& toDate,
                     const QTime& toTime) {
  // Days and times are compared as fixed-width texts, so text order equals time order. From 1
  // March 2024 08:00 to 2 March 17:30 gives the moments "2024030108:00:00" and "2024030217:30:00".
  // The times bound the whole span and not each day: a settlement on 2 March at 07:00 is included
  // although 07:00 is earlier than 08:00.
  const QString from = fromDate.toString(QStringLiteral("yyyyMMdd"));
  const QString to = toDate.toString(QStringLiteral("yyyyMMdd"));
  s.sql += QStringLiteral(" AND J.JZRQ00 BETWEEN :lvFromDate AND :lvToDate"
                          " AND J.JZRQ00||J.JZSJ00 BETWEEN :lvFromMoment AND :lvToMoment");
  s.binds.push_back({QStringLiteral(":lvFromDate"), from});
  s.binds.push_back({QStringLiteral(":lvToDate"), to});
  s.binds.push_back({QStringLiteral(":lvFromMoment"), from + fromTime.toString(QStringLiteral("HH:mm:ss"))});
  s.binds.push_back({QStringLiteral(":lvToMoment"), to + toTime.toString(QStringLiteral("HH:mm:ss"))});
}

// Joins the cashier with the narrowest names chosen: a centre's name takes the place of its
// category's. Category 3 without a centre gives the cashier, two spaces and the category name;
// with a centre it gives the centre name and possibly the class.
QString SettleQueryTitleSuffix(const SettleQueryFilter& f) {
  QString s = f.cashier.trimmed();
  if (!f.category.isEmpty() && f.category != QLatin1String("1") && f.centre.isEmpty()) {
    s += QStringLiteral("  ") + f.categoryName;
  } else if (!f.centre.isEmpty()) {
    s += QStringLiteral("  ") + f.centreName;
    // A class named like its centre is left out, so the title does not show the same words twice.
    if (!f.patientClass.isEmpty() && f.className != f.centreName) s += QStringLiteral("  ") + f.className;
  }
  // Category "1" is excluded from the first branch because its fixed text is added here; otherwise
  // it would be named twice.
  if (f.category == QLatin1String("1")) s += QStringLiteral("  自费");
  return s;
}

ListingSql BuildSettleQuery(const SettleQueryFilter& f) {
  ListingSql s;
  // The flag comes back twice: FPHSBZ is the value the user's ticks change, and FPHOLD keeps it as
  // read, which is what SaveTakenBackFlags compares against. The 1=1 lets every later condition
  // start with "and".
  s.sql = QStringLiteral(" select  J.*,J.FPHSBZ FPHOLD from VW_ZY_ZYJSCX J where 1=1");
  AddSettlePeriod(s, f.fromDate, f.fromTime, f.toDate, f.toTime);
  if (!f.cashier.trimmed().isEmpty()) {
    s.sql += QStringLiteral(" and J.CZYXM0 = :lvCZYXM0");
    s.binds.push_back({QStringLiteral(":lvCZYXM0"), f.cashier.trimmed()});
  }
  s.suffix = SettleQueryTitleSuffix(f);
  if (!f.category.isEmpty()) {
    s.sql += QStringLiteral(" and J.FBBH00 = :lvFBBH00");
    // The category is bound as a number, while the centre and class codes below are bound as text.
    s.binds.push_back({QStringLiteral(":lvFBBH00"), f.category.toLongLong()});
  }
  if (!f.centre.isEmpty()) {
    s.sql += QStringLiteral(" and J.YBLB00 = :lvYBLB00");
    s.binds.push_back({QStringLiteral(":lvYBLB00"), f.centre});
  }
  if (!f.patientClass.isEmpty()) {
    s.sql += QStringLiteral(" and J.YBBRLB = :lvYBBRLB");
    s.binds.push_back({QStringLiteral(":lvYBBRLB"), f.patientClass});
  }
  s.sql += kOrder;
  return s;
}

ListingSql BuildInsuredList(const InsuredListFilter& f) {
  ListingSql s;
  // The left join keeps settlements that have no confirmation yet; their BXJE00 is null.
  s.sql = QStringLiteral(" select  J.*,I.BXJE00 from VW_ZY_ZYJSCX J left join ZY_BXQRB0 I on I.JZDH00 = J.JZDH00 "
                         "where J.FBBH00 = 3");
  AddSettlePeriod(s, f.fromDate, f.fromTime, f.toDate, f.toTime);
  if (!f.inpatientNo.trimmed().isEmpty()) {
    s.sql += QStringLiteral(" and J.ZYH000 = :lvZYH000");
    s.binds.push_back({QStringLiteral(":lvZYH000"), f.inpatientNo.trimmed()});
    s.suffix = f.inpatientNo.trimmed();
  }
  s.sql += kOrder;
  return s;
}

std::vector<CodeName> FeeCategories(Database& db) {
  std::vector<CodeName> v;
  // Codes are trimmed because they return as filter values and are compared exactly, as with "1"
  // in SettleQueryTitleSuffix.
  QSqlQuery q = db.select(QStringLiteral("select FBBH00, FBMC00 from BM_BRFBB0 order by FBBH00"));
  while (q.next()) v.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return v;
}

std::vector<CodeName> InsuranceCentres(Database& db, const QString& category) {
  std::vector<CodeName> v;
  // Without this return an empty category would convert to 0 and be looked up as category 0.
  if (category.isEmpty()) return v;
  QSqlQuery q = db.select(QStringLiteral("select YBLB00, YBMC00 from IC_YBBRLB where FBBH00 = :lvFBBH00 order by YBLB00"),
                          {{QStringLiteral(":lvFBBH00"), category.toLongLong()}});
  while (q.next()) v.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return v;
}

std::vector<CodeName> PatientClasses(Database& db, const QString& category, const QString& centre) {
  std::vector<CodeName> v;
  if (category.isEmpty()) return v;
  // The exists test lists a class once even when several rows of IC_YBBRLB match it; a plain join
  // would repeat it.
  QSqlQuery q = db.select(
      QStringLiteral("select C.YBBRLB, C.BRLBMC from BM_YBBRLB C where exists (select 1 from IC_YBBRLB I "
                     "where I.FBBH00 = C.FBBH00 and I.YBZXLB = C.YBZXLB and I.FBBH00 = :lvFBBH00 "
                     "and I.YBLB00 = :lvYBLB00) order by C.YBBRLB"),
      {{QStringLiteral(":lvFBBH00"), category.toLongLong()}, {QStringLiteral(":lvYBLB00"), centre}});
  while (q.next()) v.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return v;
}

ListPrintTexts SettleListPrintTexts(const QString& hospitalShortName, const QString& titleTail, const QDate& fromDate,
                                    const QTime& fromTime, const QDate& toDate, const QTime& toTime,
                                    const QString& suffix, const QString& operatorName, const QDate& today) {
  ListPrintTexts t;
  t.title = hospitalShortName + titleTail;
  t.period = QStringLiteral("结算时间:") + fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
             fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("至") +
             toDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
             toTime.toString(QStringLiteral("HH:mm:ss")) + suffix;
  t.footer = QStringLiteral("审核人:_________    制表人: ") + operatorName + QStringLiteral("   制表时间:") +
             today.toString(QStringLiteral("yyyy-MM-dd"));
  return t;
}

GridRowSet LoadListing(Database& db, const QString& sql, const Binds& binds) {
  // Built on the first call and shared by later ones. A name must stand in one list only, since a
  // later insert replaces the type set before.
  static const QHash<QString, GridValueType> types = [] {
    QHash<QString, GridValueType> t;
    for (const char* f : kAmountFields) t.insert(QString::fromLatin1(f), GridValueType::Money);
    for (const char* f : {"JZDH00", "ZYID00", "BRID00", "PJH000", "JZY000", "FBBH00", "ZYTS00"})
      t.insert(QString::fromLatin1(f), GridValueType::Integer);
    // Codes and days stay texts whatever the engine reports.
    for (const char* f : {"PJXH00", "ZYH000", "FPHSBZ", "FPHOLD", "JZRQ00", "JZSJ00", "RYRQ00", "CYRQ00",
                          "YBBRLB", "YBLB00", "YBDJH0", "JZRQSJ"})
      t.insert(QString::fromLatin1(f), GridValueType::Text);
    return t;
  }();
  QSqlQuery q = db.select(sql, binds);
  return GridRowSet::FromQuery(q, types);
}

std::vector<InvoiceItem> SettlementInvoiceItems(Database& db, qint64 settlement) {
  std::vector<InvoiceItem> items;
  QSqlQuery q = db.select(QStringLiteral("select XMBH00, XMMC00, XMJE00 from ZY_JZMX00 where JZDH00 = :lvJZDH00 "
                                         "order by XMBH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  while (q.next()) items.push_back({q.value(1).toString().trimmed(), Money::fromVariant(q.value(2))});
  return items;
}

std::vector<ItemPanelCell> ItemPanelCells(const std::vector<InvoiceItem>& items) {
  std::vector<ItemPanelCell> cells;
  // Caps the cells at 6 * 4 = 24. The tenth item, i = 9, lands at row 9 / 4 = 2, pair 9 % 4 = 1.
  const size_t shown = std::min(items.size(), size_t(kItemPanelRows * kItemPanelPairs));
  for (size_t i = 0; i < shown; ++i)
    cells.push_back({int(i) / kItemPanelPairs, int(i) % kItemPanelPairs, items[i].name, items[i].amount.toString(2)});
  return cells;
}

// Works in two passes: the first checks ownership and collects the changed rows without touching
// the database, the second updates them. The collected pointers point into rows, which must stay
// unchanged until the return.
TakenBackResult SaveTakenBackFlags(Database& db, const std::vector<TakenBackRow>& rows, int operatorId) {
  TakenBackResult r;
  std::vector<const TakenBackRow*> changed;
  for (const TakenBackRow& row : rows) {
    // Unchanged rows are skipped before the ownership check, so a list that shows other cashiers'
    // settlements can still be saved.
    if (row.flagNow == row.flagRead) continue;
    if (row.cashier != operatorId) {
      r.status = TakenBackResult::NotOwn;
      r.serial = row.serial.trimmed();
      return r;
    }
    changed.push_back(&row);
  }
  if (changed.empty()) return r;
  TransactionGuard tx(db);
  for (const TakenBackRow* row : changed) {
    // The old flag in the where clause detects a change made since the list was read. A row read
    // with an empty flag and now "1" is updated only while the stored flag is null or '0'; if
    // another desk has set '1' meanwhile, no row matches.
    QSqlQuery u = db.select(QStringLiteral("update ZY_JZB000 set FPHSBZ = :lvNew where PJH000 = :lvPJH000 "
                                           "and JZY000 = :lvJZY000 and coalesce(FPHSBZ, '0') = :lvOld"),
                            {{QStringLiteral(":lvNew"), row->flagNow},
                             {QStringLiteral(":lvPJH000"), row->paper},
                             {QStringLiteral(":lvJZY000"), operatorId},
                             {QStringLiteral(":lvOld"), row->flagRead.isEmpty() ? QStringLiteral("0") : row->flagRead}});
    // Read before finish(), because an inactive query reports -1 here. Any count but one throws
    // before the commit, which drops the updates already made for earlier rows.
    const int n = u.numRowsAffected();
    u.finish();
    if (n != 1)
      throw DbError(QStringLiteral("票据号:%1 的结算记录已被修改").arg(row->serial.trimmed()));
  }
  tx.commit();
  r.status = TakenBackResult::Saved;
  return r;
}

// Walks back from the given settlement through CXJZDH until it is 0 or null. If 30 replaced 20 and
// 20 replaced 10, the lines of 30, 20 and 10 are summed together. The unit price is part of the
// grouping, so one item charged at two prices gives two lines.
GridRowSet InsuredSettlementLines(Database& db, qint64 settlement, const QString& inpatientNo) {
  // The chain a settlement heads: each settlement names the one it replaced
  // (CXJZDH) within the same stay.
  const QString sql = QStringLiteral(
      "with recursive CHAIN (JZDH00, CXJZDH, ZYID00) as ("
      " select F.JZDH00, F.CXJZDH, F.ZYID00 from ZY_JZB000 F where F.JZDH00 = :lvJZDH00"
      " union all"
      " select F.JZDH00, F.CXJZDH, F.ZYID00 from ZY_JZB000 F join CHAIN C on F.JZDH00 = C.CXJZDH"
      "  and F.ZYID00 = C.ZYID00 where C.CXJZDH <> 0)"
      " select BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) XMSL00, sum(HJJE00) HJJE00"
      " from VW_ZY_RQDMX0 A where A.JZDH00 in (select C.JZDH00 from CHAIN C where C.ZYID00 = A.ZYID00)"
      " and A.ZYH000 = :lvZYH000"
      " group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ00 order by BH0000");
  QSqlQuery q = db.select(sql, {{QStringLiteral(":lvJZDH00"), settlement},
                                {QStringLiteral(":lvZYH000"), inpatientNo.trimmed()}});
  return GridRowSet::FromQuery(q, {{QStringLiteral("HJJE00"), GridValueType::Money},
                                   {QStringLiteral("XMDJ00"), GridValueType::Money},
                                   {QStringLiteral("XMSL00"), GridValueType::Real},
                                   {QStringLiteral("BH0000"), GridValueType::Text}});
}

std::optional<Money> ConfirmedReimbursement(Database& db, qint64 settlement) {
  QSqlQuery q = db.select(QStringLiteral("select BXJE00 from ZY_BXQRB0 where JZDH00 = :lvJZDH00"),
                          {{QStringLiteral(":lvJZDH00"), settlement}});
  // No value means no confirmation exists, which differs from a confirmed amount of zero.
  if (!q.next()) return std::nullopt;
  return Money::fromVariant(q.value(0));
}

// Checks the typed text first, then the settlement, then whether a confirmation exists, and the
// first failure decides the status. An amount that is too high is therefore reported as
// OverSelfPaid even when the settlement is already confirmed.
ReimbursementResult ConfirmReimbursement(Database& db, qint64 settlement, const QString& typed,
                                         const QString& operatorName) {
  ReimbursementResult r;
  const QString text = typed.trimmed();
  if (text.isEmpty()) return {ReimbursementResult::Blank, {}};
  const std::optional<Money> amount = Money::parse(text);
  // Zero is accepted, a negative amount is not. "12.345" is refused because it does not equal
  // itself rounded to cents, while "12.30" passes.
  if (!amount || amount->units() < 0 || amount->rounded(2) != *amount) return {ReimbursementResult::NotAmount, {}};
  try {
    TransactionGuard tx(db);
    QSqlQuery s = db.select(QStringLiteral("select XM0000, YBDJH0, ZYID00, ZYH000, HJJE00, ZFJE00, PJH000 "
                                           "from VW_ZY_ZYJSCX where JZDH00 = :lvJZDH00 and FBBH00 = 3"),
                            {{QStringLiteral(":lvJZDH00"), settlement}});
    if (!s.next()) return {ReimbursementResult::NotInsured, {}};
    // Column 5 is ZFJE00; an amount equal to it is still allowed.
    if (*amount > Money::fromVariant(s.value(5))) return {ReimbursementResult::OverSelfPaid, {}};
    // Catches the ordinary repeat. Two desks passing this point together are separated by the key
    // when they insert.
    if (const auto stored = ConfirmedReimbursement(db, settlement)) return {ReimbursementResult::AlreadyConfirmed, *stored};
    db.exec(QStringLiteral(
                " insert into ZY_BXQRB0(JZDH00,XM0000,YBDJH0,ZYID00,ZYH000,HJJE00,ZFJE00,PJH000,BXJE00,BXQRRQ,BXQRSJ,"
                "BXCZY0) values (:lvJZDH00, :lvXM0000, :lvYBDJH0, :lvZYID00, :lvZYH000, :lvHJJE00, :lvZFJE00, "
                ":lvPJH000, :lvBXJE00, SERVER_DATE(), SERVER_TIME(), :lvBXCZY0)"),
            {{QStringLiteral(":lvJZDH00"), settlement},
             {QStringLiteral(":lvXM0000"), s.value(0).toString()},
             {QStringLiteral(":lvYBDJH0"), s.value(1).toString()},
             {QStringLiteral(":lvZYID00"), s.value(2)},
             {QStringLiteral(":lvZYH000"), s.value(3).toString()},
             {QStringLiteral(":lvHJJE00"), Money::fromVariant(s.value(4)).toVariant()},
             {QStringLiteral(":lvZFJE00"), Money::fromVariant(s.value(5)).toVariant()},
             {QStringLiteral(":lvPJH000"), s.value(6)},
             {QStringLiteral(":lvBXJE00"), amount->toVariant()},
             {QStringLiteral(":lvBXCZY0"), operatorName}});
    // The insert takes its values from this query's current row, so it can be closed only now.
    s.finish();
    tx.commit();
  } catch (const DbError&) {
    // Another desk's confirmation got in first: the key kept it alone.
    if (db.inTransaction()) db.rollback();
    // Every DbError from the block arrives here, not just a key conflict. A stored confirmation
    // turns it into AlreadyConfirmed; without one the error goes on to the caller.
    if (const auto stored = ConfirmedReimbursement(db, settlement)) return {ReimbursementResult::AlreadyConfirmed, *stored};
    throw;
  }
  return r;
}

}  // namespace his::settlement

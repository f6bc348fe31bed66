/*
 * Runs the select statements that load a stay for settlement and copies their rows into plain
 * structs, keeping no state between calls. The charge queries start from one ChargeScope:
 * ScopeConditions and OwnerCondition turn it into SQL text and add the matching binds to the same
 * list, and the caller adds its own inpatient-number condition between the two.
 * UnsettledOwnerGroups yields text and value pairs in the form OwnerCondition expects, so a chosen
 * group can be put back into a scope to narrow the totals, the summary and the lines. The optional
 * lookups of patient, category, stay, application and invoice batch return nullopt when no row
 * matches, while missing balances leave a default struct.
 */
#include "settlement/settle_form_service.h"

#include <QDate>
#include <QSqlQuery>

namespace his::settlement {

namespace {

// A NULL column comes back as an empty string, so callers cannot tell NULL from blank.
QString Text(const QSqlQuery& q, const char* column) {
  return q.value(QString::fromLatin1(column)).toString().trimmed();
}

// The conditions every charge query of the settlement shares, on the charge
// documents under the alias given ("" for the bare table): patient, account
// type, stay, the cut-off and the owner. The inpatient-number condition
// differs between the totals and the summary and is added by the caller.
QString ScopeConditions(const ChargeScope& s, const QString& alias, Binds* binds) {
  // Alias "D" becomes the prefix "D." and an empty alias becomes nothing, so the same templates
  // fit both the joined and the bare table.
  const QString a = alias.isEmpty() ? QString() : alias + '.';
  // Unsettled means JZDH00 equals 0; a NULL there does not match. The +0 leaves the value alone
  // but makes it an expression, which keeps a plain index on that column out of play.
  QString sql = QStringLiteral(" where %1JZDH00+0 = 0 and %1BRID00 = :lvBRID00 and %1JFLBID = :lvJFLBID"
                               " and %1ZYID00 = :lvZYID00")
                    .arg(a);
  binds->emplace_back(":lvBRID00", s.patient);
  binds->emplace_back(":lvJFLBID", s.account);
  binds->emplace_back(":lvZYID00", s.stay);
  // The cut-off day itself is included: with 20240131, charges dated 20240131 still count. Dates
  // in YYYYMMDD form compare in calendar order.
  if (!s.cutoff.isEmpty()) {
    sql += QStringLiteral(" and %1CZRQ00 <= :lvCZRQ00").arg(a);
    binds->emplace_back(":lvCZRQ00", s.cutoff.trimmed());
  }
  return sql;
}

// Three cases: "all" adds neither text nor bind, the mother matches documents whose YEXM00 is NULL
// or '0', and any other owner value is taken as a baby whose name is in ownerText. Append the
// returned text whenever this is called, since the bind has already been added to the list.
QString OwnerCondition(const ChargeScope& s, const QString& alias, Binds* binds) {
  const QString a = alias.isEmpty() ? QString() : alias + '.';
  if (s.ownerValue == kOwnerAll) return {};
  if (s.ownerValue == kOwnerMother) return QStringLiteral(" and NVL(%1YEXM00, '0') = '0'").arg(a);
  // A baby's name is data the ward typed: bound, never pasted.
  binds->emplace_back(":lvYEXM00", s.ownerText);
  return QStringLiteral(" and %1YEXM00 = :lvYEXM00").arg(a);
}

}  // namespace

// Accepts only documents under the scope's own inpatient number, unlike the summary and the lines,
// which also take those under '0'. With 100 under the number and 20 under '0', the total here is
// 100 while the summary's item rows add up to 120.
SettleTotals SumUnsettledCharges(Database& db, const ChargeScope& scope) {
  Binds binds;
  QString sql = QStringLiteral(
                    "select sum(NVL(HJJE00,0)) HJJE00, sum(NVL(ZFJE00,0)) ZFJE00, sum(NVL(JZJE00,0)) JZJE00,"
                    " sum(NVL(GFJE00,0)) GFJE00, min(DJH000), max(DJH000) from ZY_BRFY00") +
                ScopeConditions(scope, {}, &binds) + QStringLiteral(" and ZYH000 = :lvZYH000");
  binds.emplace_back(":lvZYH000", scope.inpatientNo.trimmed());
  sql += OwnerCondition(scope, {}, &binds);
  QSqlQuery q = db.select(sql, binds);
  SettleTotals t;
  // An aggregate without group by returns one row even when no document matches; min and max are
  // then NULL and convert to 0.
  if (q.next()) {
    t.total = Money::fromVariant(q.value(0));
    t.cash = Money::fromVariant(q.value(1));
    t.billed = Money::fromVariant(q.value(2));
    t.other = Money::fromVariant(q.value(3));
    t.first = q.value(4).toLongLong();
    t.last = q.value(5).toLongLong();
  }
  return t;
}

namespace {

// The lines of unsettled documents with their invoice item: the summary and
// the line grid read the same rows.
QString LinesFrom(const ChargeScope& scope, Binds* binds) {
  // InvoiceItemSummary writes out the same joins and number condition in its own query, so a
  // change here belongs there too, or the grid and the summary stop agreeing. The parentheses
  // around the "or" matter: without them, documents under '0' would escape the patient and stay
  // conditions. The inner joins drop a line whose charge item or invoice item has no master row.
  QString sql = QStringLiteral(
                    " from ZY_FYMX00 A join ZY_BRFY00 D on A.DJH000 = D.DJH000"
                    " join BM_YYSFXM B on A.XMBH00 = B.SFXMID join BM_FPXM00 C on B.ZYFPID = C.FPXMID") +
                ScopeConditions(scope, QStringLiteral("D"), binds) +
                QStringLiteral(" and (D.ZYH000 = :lvZYH000 or D.ZYH000 = '0')");
  binds->emplace_back(":lvZYH000", scope.inpatientNo.trimmed());
  return sql + OwnerCondition(scope, QStringLiteral("D"), binds);
}

}  // namespace

std::vector<ItemTotal> InvoiceItemSummary(Database& db, const ChargeScope& scope, const Money& total) {
  // Item id 0 marks the total row and is also the value that lifts the filter in UnsettledLines,
  // so passing this row's id there lists every line in the scope.
  std::vector<ItemTotal> rows{{0, QStringLiteral("合计"), total}};
  // The lines are summed per chargeable item first: a long stay repeats a few
  // hundred items over its thousands of lines, and only those are looked up.
  Binds binds;
  // Two levels of sums: lines of 3 and 4 for one charge item become 7 in the inner query, and with
  // another item's 5 under the same invoice item the outer query gives 12.
  const QString sql =
      QStringLiteral("select C.FPXMID, C.XMMC00, sum(T.JE0000) JE0000 from (select A.XMBH00, sum(A.HJJE00) JE0000"
                     " from ZY_FYMX00 A join ZY_BRFY00 D on A.DJH000 = D.DJH000") +
      ScopeConditions(scope, QStringLiteral("D"), &binds) +
      QStringLiteral(" and (D.ZYH000 = :lvZYH000 or D.ZYH000 = '0')");
  binds.emplace_back(":lvZYH000", scope.inpatientNo.trimmed());
  const QString full = sql + OwnerCondition(scope, QStringLiteral("D"), &binds) +
                       QStringLiteral(" group by A.XMBH00) T join BM_YYSFXM B on T.XMBH00 = B.SFXMID"
                                      " join BM_FPXM00 C on B.ZYFPID = C.FPXMID"
                                      " group by C.FPXMID, C.XMMC00 order by C.FPXMID");
  QSqlQuery q = db.select(full, binds);
  while (q.next())
    rows.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(), Money::fromVariant(q.value(2))});
  return rows;
}

std::vector<ChargeLine> UnsettledLines(Database& db, const ChargeScope& scope, qint64 itemId) {
  Binds binds;
  // The loop below reads these columns by position, 0 to 10, so a change in this list has to be
  // matched there. Date, time and operator come from the document (D), the rest from the line (A).
  QString sql = QStringLiteral(
                    "select A.XMMC00, A.XMDW00, A.XMDJ00, A.XMSL00, A.HJJE00, D.CZRQ00, D.CZSJ00, A.ZFJE00,"
                    " A.JZJE00, A.GFJE00, D.CZYXM0") +
                LinesFrom(scope, &binds);
  if (itemId != 0) {
    sql += QStringLiteral(" and B.ZYFPID = :lvZYFPID");
    binds.emplace_back(":lvZYFPID", itemId);
  }
  // MXID00 settles ties, giving lines with the same date and time a fixed order.
  sql += QStringLiteral(" order by D.CZRQ00 desc, D.CZSJ00 desc, A.MXID00");
  QSqlQuery q = db.select(sql, binds);
  std::vector<ChargeLine> lines;
  while (q.next()) {
    ChargeLine l;
    l.name = q.value(0).toString().trimmed();
    l.unit = q.value(1).toString().trimmed();
    l.price = Money::fromVariant(q.value(2));
    l.quantity = Money::fromVariant(q.value(3));
    l.total = Money::fromVariant(q.value(4));
    l.date = q.value(5).toString().trimmed();
    l.time = q.value(6).toString().trimmed();
    l.cash = Money::fromVariant(q.value(7));
    l.billed = Money::fromVariant(q.value(8));
    l.other = Money::fromVariant(q.value(9));
    l.operatorName = q.value(10).toString().trimmed();
    lines.push_back(l);
  }
  return lines;
}

std::optional<SettlePatient> ReadSettlePatient(Database& db, qint64 patient) {
  QSqlQuery q = db.select(
      "select BRZJBH, YBKH00, YBID00, YBLB00, FBBH00, YBBRLB, SFSY00, SFBJ00, TTBRID, TTLX00"
      " from BM_BRXXB0 where BRID00 = :lvBRID00",
      {{":lvBRID00", patient}});
  if (!q.next()) return std::nullopt;
  // The struct is filled by position and its fields are all QString, so a swapped pair would still
  // compile: keep this order equal to the declaration. The same holds for the category, stay and
  // application reads below.
  return SettlePatient{Text(q, "BRZJBH"), Text(q, "YBKH00"), Text(q, "YBID00"), Text(q, "YBLB00"),
                       Text(q, "FBBH00"), Text(q, "YBBRLB"), Text(q, "SFSY00"), Text(q, "SFBJ00"),
                       Text(q, "TTBRID"), Text(q, "TTLX00")};
}

std::optional<SettleCategory> ReadSettleCategory(Database& db, const QString& category, const QString& fee) {
  // The fee category is bound as a number; text that is not a whole number converts to 0.
  QSqlQuery q = db.select(
      "select SFXNH0, YBMC00, YBZXLB, YBBHSB from IC_YBBRLB where YBLB00 = :lvYBLB00 and FBBH00 = :lvFBBH00",
      {{":lvYBLB00", category}, {":lvFBBH00", fee.toLongLong()}});
  if (!q.next()) return std::nullopt;
  return SettleCategory{Text(q, "SFXNH0"), Text(q, "YBMC00"), Text(q, "YBZXLB"), Text(q, "YBBHSB")};
}

AccountBalances ReadAccountBalances(Database& db, qint64 patient, qint64 account) {
  // Only NULL falls back to ZYE000: with ZYE000 at 500, a NULL YKZYE0 reads as 500, but a stored 0
  // stays 0.
  QSqlQuery q = db.select("select XJYE00, ZZYE00, ZYE000, coalesce(YKZYE0, ZYE000) from ZY_BRZHXX "
                          "where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID",
                          {{":lvBRID00", patient}, {":lvJFLBID", account}});
  AccountBalances b;
  if (q.next()) {
    b.cash = Money::fromVariant(q.value(0));
    b.transfer = Money::fromVariant(q.value(1));
    b.total = Money::fromVariant(q.value(2));
    b.preDeducted = Money::fromVariant(q.value(3));
  }
  return b;
}

std::optional<SettleStay> ReadSettleStay(Database& db, qint64 stay) {
  QSqlQuery q = db.select(
      "select GSDJH0, YBZYCS, CSLX00, DBZBM0, DBZMC0, RYRQ00, RYLB00, TTZYH0, TTZYID, DWID00, TTLX00"
      " from ZY_BRXXB0 where ZYID00 = :lvZYID00",
      {{":lvZYID00", stay}});
  if (!q.next()) return std::nullopt;
  return SettleStay{Text(q, "GSDJH0"), Text(q, "YBZYCS"), Text(q, "CSLX00"), Text(q, "DBZBM0"),
                    Text(q, "DBZMC0"), Text(q, "RYRQ00"), Text(q, "RYLB00"), Text(q, "TTZYH0"),
                    Text(q, "TTZYID"), Text(q, "DWID00"), Text(q, "TTLX00")};
}

std::optional<SettlePatientView> ReadSettlePatientView(Database& db, qint64 stay) {
  // BM_BMBM00 and BM_BRFBB0 supply no columns; they are joined so that a stay without a matching
  // ward or fee category yields no row. IC_YBBRLB is tested with exists because it is keyed by fee
  // category as well, and a join on YBLB00 alone could repeat the stay.
  QSqlQuery q = db.select(
      "select A.FBBH00, B.YBZYH0, B.SYZYH0, B.BJZYH0, A.MRN000, B.RYBQ00, B.RZKS00, B.DQBQ00, B.DQKS00"
      " from VW_SF_BRXX00 A join ZY_BRXXB0 B on A.BRID00 = B.BRID00 join BM_BMBM00 C on B.DQBQ00 = C.BMBH00"
      " join BM_BRFBB0 E on A.FBBH00 = E.FBBH00"
      " where B.ZYID00 = :lvZYID00 and exists (select 1 from IC_YBBRLB D where D.YBLB00 = A.YBLB00)",
      {{":lvZYID00", stay}});
  if (!q.next()) return std::nullopt;
  // Text has already turned NULL and blanks into an empty string, so this one test covers them
  // too.
  auto orZero = [](const QString& t) { return t.isEmpty() ? QStringLiteral("0") : t; };
  SettlePatientView v;
  v.FBBH00 = Text(q, "FBBH00");
  v.YBZYH0 = Text(q, "YBZYH0");
  v.SYZYH0 = orZero(Text(q, "SYZYH0"));
  v.BJZYH0 = orZero(Text(q, "BJZYH0"));
  v.MRN000 = Text(q, "MRN000");
  // A NULL number column reads as 0.
  v.RYBQ00 = q.value("RYBQ00").toLongLong();
  v.RZKS00 = q.value("RZKS00").toLongLong();
  v.DQBQ00 = q.value("DQBQ00").toLongLong();
  v.DQKS00 = q.value("DQKS00").toLongLong();
  return v;
}

std::optional<WorkInjuryApplication> FindWorkInjuryApplication(Database& db, qint64 stay, const QString& regNo) {
  QSqlQuery q = db.select("select DJLSH0, CARDNO, FYSBRQ from ZY_GSSBDJ where ZYID00 = :lvZYID00 and GSDJH0 = :lvGSDJH0",
                          {{":lvZYID00", stay}, {":lvGSDJH0", regNo.trimmed()}});
  if (!q.next()) return std::nullopt;
  return WorkInjuryApplication{Text(q, "DJLSH0"), Text(q, "CARDNO"), Text(q, "FYSBRQ")};
}

bool WorkInjuryDaysPassed(const QString& today, int approvalDays, const QString& applicationDate) {
  const QDate t = QDate::fromString(today.trimmed(), QStringLiteral("yyyyMMdd"));
  // Only the first eight characters are parsed, so a time after the date does no harm. Today's
  // text is not cut and must be exactly YYYYMMDD.
  const QDate applied = QDate::fromString(applicationDate.trimmed().left(8), QStringLiteral("yyyyMMdd"));
  // An application without a readable date cannot be dated: it has not passed.
  if (!t.isValid() || !applied.isValid()) return false;
  // The boundary day counts as passed: with today 20240310 and 5 approval days the limit is
  // 20240305, so an application of 20240305 has passed and one of 20240306 has not.
  return !(t.addDays(-approvalDays) < applied);
}

Money StayChargeTotal(Database& db, qint64 stay) {
  // Filters by stay alone, without ScopeConditions, so account, cut-off, owner and settlement
  // state play no part.
  return Money::fromVariant(
      db.scalar("select sum(HJJE00) NUM from ZY_BRFY00 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}));
}

std::vector<OwnerGroup> UnsettledOwnerGroups(Database& db, const ChargeScope& scope, bool withSums) {
  Binds binds;
  // NULL and '0' fall into one group for the mother, the same test OwnerCondition applies. The
  // literal must stay equal to kOwnerMotherText.
  const QString owner = QStringLiteral("case when NVL(YEXM00, '0') = '0' then '母亲' else YEXM00 end");
  const QString kind = QStringLiteral("case when NVL(YEXM00, '0') = '0' then 0 else 1 end");
  QString sql = QStringLiteral("select %1 YEMX00, %2 YEXH00 from ZY_BRFY00").arg(owner, kind) +
                ScopeConditions(scope, {}, &binds) + QStringLiteral(" and ZYH000 = :lvZYH000");
  binds.emplace_back(":lvZYH000", scope.inpatientNo.trimmed());
  // The group by repeats the full select expressions, since the column aliases cannot be relied on
  // there; building both from the same strings keeps them identical.
  sql += QStringLiteral(" group by %1, %2").arg(owner, kind);
  // A charge of 50 and its reversal of -50 sum to 0, so that owner is left out here but still
  // listed when withSums is false.
  if (withSums) sql += QStringLiteral(" having sum(NVL(HJJE00, 0)) <> 0");
  // Sorts by select position: the 0/1 kind first, which puts the mother ahead, then by name.
  sql += QStringLiteral(" order by 2, 1");
  QSqlQuery q = db.select(sql, binds);
  std::vector<OwnerGroup> groups;
  while (q.next())
    groups.push_back({q.value(0).toString().trimmed(), q.value(1).toInt() == 0 ? kOwnerMother : kOwnerBaby});
  return groups;
}

std::optional<InvoiceBatch> CurrentInvoiceBatch(Database& db, int operatorId) {
  QSqlQuery q = db.select(
      "select PJDQH0, FSJKBZ from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = :lvPJSYR0 and SYBZ00 = 'Y'",
      {{":lvPJSYR0", operatorId}});
  if (!q.next()) return std::nullopt;
  // An existing batch with blank columns gives empty strings, which differs from the nullopt of no
  // batch in use.
  return InvoiceBatch{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

int PendingReductionCount(Database& db, qint64 stay) {
  // A count returns a row even without matches, so no open application gives 0.
  return db.scalar("select count(*) COU from ZY_FYJMSQ where ZYID00 = :lvZYID00 and SQZT00 = '0'",
                   {{":lvZYID00", stay}})
      .toInt();
}

}  // namespace his::settlement


// The two ledgers of a stay the patient information query prints.
//
// SP_ZY_YSYLKMXZ(AD_ZYID00): the prepaid money ledger. Under a fresh batch
//     AD_ID0000 (SQ_BM_GHKSTJ_ID0000) one BM_GHKSTJ row per movement of the
//     stay's deposits, in date and time order: a deposit is a debit (GHKS01),
//     a refund (a negative receipt) and a settlement's take-back of the
//     deposits it used are credits (GHKS02); GHKS03 the running balance.
//     BEIZHU the ordering key, BEIZH1 the date, BEIZH2 the receipt serial,
//     BEIZH3 the summary. Voided receipts (JFBZ00 '2') do not move money.
// SP_ZY_BRYYFYMXZ(AD_ZYID00): the hospital charge ledger. Under a fresh batch
//     AD_ID0000 one BM_YYSFTJ row per day with charges or settlements
//     (SFXM99 1, BMBH00 the day as a number), then after each month its total
//     (SFXM99 2) and the year's total so far (SFXM99 3), BMBH00 0 for both.
//     SFXM01..SFXM40 the amounts per invoice item, XMHJ00 the charges (debit),
//     YPHJ00 the settlements (credit), SFXM98 the running balance (charges
//     less settlements), SFXM97 the ordering key. BM_GHKSTJ_KSDY00 maps the
//     columns of the batch: GHKSBH the column's number as text, GHKSMC the
//     invoice item's code (BM_FPXM00.BH0000), in the items' print order.
// Both leave AS_YHMSG0 empty on success and name an unknown stay there; the
// caller reads the batch and deletes it.
#include <QMap>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

bool StayExists(ProcCall& c, qint64 stay) {
  if (c.db().scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toInt() > 0)
    return true;
  c.fail(QStringLiteral("住院病人不存在!"), QStringLiteral("ZYID00=%1").arg(stay));
  return false;
}

// A batch number free in both the batch table and the column map.
qint64 FreshBatch(Database& db, const QString& sequence, const QString& table) {
  for (;;) {
    const qint64 id = db.nextVal(sequence);
    if (db.scalar(QStringLiteral("select count(*) from %1 where ID0000 = :lvID").arg(table), {{":lvID", id}}).toInt() ==
            0 &&
        db.scalar("select count(*) from BM_GHKSTJ_KSDY00 where ID0000 = :lvID", {{":lvID", id}}).toInt() == 0)
      return id;
  }
}

void prepaidLedger(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  if (!StayExists(c, stay)) return;
  struct Move {
    QString date, time, serial, summary;
    Money debit, credit;
  };
  QList<Move> moves;
  QSqlQuery q = db.select(
      "select A.JFRQ00, A.JFSJ00, P.PJXH00, A.JFJE00 from ZY_BRJFB0 A left join ZY_PJSYQK P on P.PJH000 = A.PJH000 "
      "where A.ZYID00 = :lvZYID00 and A.JFBZ00 <> '2' and A.JFJE00 <> 0",
      {{":lvZYID00", stay}});
  while (q.next()) {
    const Money amount = Money::fromVariant(q.value(3));
    Move m{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {}, {}, {}};
    if (amount < Money()) {
      m.summary = QStringLiteral("退预交金");
      m.credit = -amount;
    } else {
      m.summary = QStringLiteral("交预交金");
      m.debit = amount;
    }
    moves << m;
  }
  QSqlQuery s = db.select(
      "select J.JZRQ00, J.JZSJ00, P.PJXH00, sum(A.JFJE00) from ZY_JZB000 J "
      "join ZY_BRJFB0 A on A.JZDH00 = J.JZDH00 and A.ZYID00 = J.ZYID00 and A.JFBZ00 <> '2' "
      "left join ZY_PJSYQK P on P.PJH000 = J.PJH000 "
      "where J.ZYID00 = :lvZYID00 and J.JZDH00 <> 0 group by J.JZDH00, J.JZRQ00, J.JZSJ00, P.PJXH00",
      {{":lvZYID00", stay}});
  while (s.next()) {
    const Money used = Money::fromVariant(s.value(3));
    if (used.isZero()) continue;
    moves << Move{s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                  QStringLiteral("结账冲预交金"), {}, used};
  }
  std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
    return std::tie(a.date, a.time) < std::tie(b.date, b.time);
  });
  const qint64 batch = FreshBatch(db, QStringLiteral("SQ_BM_GHKSTJ_ID0000"), QStringLiteral("BM_GHKSTJ"));
  Money balance;
  int n = 0;
  for (const Move& m : moves) {
    balance += m.debit - m.credit;
    db.exec("insert into BM_GHKSTJ (ID0000, DYID00, BEIZHU, BEIZH1, BEIZH2, BEIZH3, GHKS01, GHKS02, GHKS03) "
            "values (:id, :n, :key, :rq, :pj, :zy, :jf, :df, :ye)",
            {{":id", batch}, {":n", ++n}, {":key", QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))},
             {":rq", m.date}, {":pj", m.serial}, {":zy", m.summary}, {":jf", m.debit.toVariant()},
             {":df", m.credit.toVariant()}, {":ye", balance.toVariant()}});
  }
  c.set(QStringLiteral("AD_ID0000"), double(batch));
}

constexpr int kItemColumns = 40;

void chargeLedger(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  if (!StayExists(c, stay)) return;
  const qint64 batch = FreshBatch(db, QStringLiteral("SQ_BM_YYSFTJ_ID0000"), QStringLiteral("BM_YYSFTJ"));
  // One read of the stay's lines grouped by day and invoice item.
  QMap<QString, QMap<QString, Money>> days;  // day -> item code -> amount
  QMap<QString, Money> settled;              // day -> settled amount
  QMap<QString, std::pair<int, QString>> items;  // code -> (print order, code)
  QSqlQuery q = db.select(
      "select M.CZRQ00, F.BH0000, max(F.XSXH00), sum(M.HJJE00) from ZY_FYMX00 M "
      "left join BM_YYSFXM D on D.SFXMID = M.XMBH00 left join BM_FPXM00 F on F.FPXMID = D.ZYFPID "
      "where M.ZYID00 = :lvZYID00 group by M.CZRQ00, F.BH0000",
      {{":lvZYID00", stay}});
  while (q.next()) {
    const QString code = q.value(1).toString().trimmed();
    days[q.value(0).toString()][code] += Money::fromVariant(q.value(3));
    if (!items.contains(code)) items.insert(code, {q.value(2).toInt(), code});
  }
  QSqlQuery s = db.select("select JZRQ00, sum(HJJE00) from ZY_JZB000 where ZYID00 = :lvZYID00 and JZDH00 <> 0 "
                          "group by JZRQ00",
                          {{":lvZYID00", stay}});
  while (s.next()) {
    settled[s.value(0).toString()] += Money::fromVariant(s.value(1));
    days[s.value(0).toString()];
  }
  QList<std::pair<int, QString>> order = items.values();
  std::sort(order.begin(), order.end());
  QMap<QString, int> columnOf;
  for (const auto& [rank, code] : order) {
    if (columnOf.size() == kItemColumns) break;
    columnOf.insert(code, columnOf.size() + 1);
    db.exec("insert into BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSBH, GHKSMC) values (:id, :bh, :no, :mc)",
            {{":id", batch}, {":bh", QStringLiteral("%1").arg(columnOf.size(), 2, 10, QLatin1Char('0'))},
             {":no", QString::number(columnOf.size())}, {":mc", code}});
  }
  QStringList columns;
  for (int i = 1; i <= kItemColumns; ++i) columns << QStringLiteral("SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
  QStringList placeholders;
  for (int i = 1; i <= kItemColumns; ++i) placeholders << QStringLiteral(":c%1").arg(i);
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM97, SFXM98, SFXM99, XMHJ00, YPHJ00, %1) "
                     "values (:id, :bh, :key, :ye, :kind, :jf, :df, %2)")
          .arg(columns.join(','), placeholders.join(','));
  int key = 0;
  Money balance;
  struct Sum {
    std::vector<Money> cells = std::vector<Money>(kItemColumns);
    Money debit, credit;
    void add(const Sum& o) {
      for (int i = 0; i < kItemColumns; ++i) cells[size_t(i)] += o.cells[size_t(i)];
      debit += o.debit;
      credit += o.credit;
    }
  };
  const auto write = [&](qint64 day, int kind, const Sum& sum) {
    Binds binds{{":id", batch},       {":bh", day},       {":key", ++key},
                {":ye", balance.toVariant()}, {":kind", kind}, {":jf", sum.debit.toVariant()},
                {":df", sum.credit.toVariant()}};
    for (int i = 0; i < kItemColumns; ++i)
      binds.emplace_back(QStringLiteral(":c%1").arg(i + 1), sum.cells[size_t(i)].toVariant());
    db.execKept(insert, binds);
  };
  Sum month, year;
  QString monthOf, yearOf;
  const auto closeMonth = [&] {
    if (monthOf.isEmpty()) return;
    write(0, 2, month);
    write(0, 3, year);
  };
  for (auto it = days.cbegin(); it != days.cend(); ++it) {
    const QString day = it.key();
    if (day.left(6) != monthOf) {
      closeMonth();
      if (day.left(4) != yearOf) year = Sum{};
      month = Sum{};
      monthOf = day.left(6);
      yearOf = day.left(4);
    }
    Sum today;
    for (auto item = it.value().cbegin(); item != it.value().cend(); ++item) {
      today.debit += item.value();
      if (const int col = columnOf.value(item.key()); col > 0) today.cells[size_t(col - 1)] += item.value();
    }
    today.credit = settled.value(day);
    balance += today.debit - today.credit;
    write(day.toLongLong(), 1, today);
    month.add(today);
    year.add(today);
  }
  closeMonth();
  c.set(QStringLiteral("AD_ID0000"), double(batch));
}

}  // namespace

void registerPatientLedgerProcedures() {
  procs::registerProcedure({"SP_ZY_YSYLKMXZ", prepaidLedger, false, false});
  procs::registerProcedure({"SP_ZY_BRYYFYMXZ", chargeLedger, false, false});
}

}  // namespace his::schema::procedures

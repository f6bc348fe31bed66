// What the refund split at a discharge settlement asks the schema:
//
// SF_ZY_YHKTKJE(stay, patient, settlement[, deposits]) -> what may go back to
//   bank cards: the card payments (ZFFS00 8, JFBZ00 '0') the settlement took
//   back, less what the terminal has already refunded against their sales.
//   Exact decimal text, never below 0. Settlement 0 is a settlement about to
//   be booked: the card payments among the deposits it will take back (the
//   booking's deposit list, "71001,71002,0"), still open; without a list,
//   every open one of the patient.
//
// SP_ZY_CYJS00_POSYHK(PZYID00, PJZDH00, PKSRQ00, PJSRQ00, PYHTKJE[, PJFDJHS])
//   -> PID0000, PYHMSG0, PSYSMSG: fills the scratch table BM_GHKSTJ under a
//   new batch with one row per card payment of the settlement (settlement 0:
//   of the deposit list PJFDJHS, as above) that a done terminal sale paid
//   (ZY_POSLSZ type '00', booked on the payment) and that still holds money
//   to return, newest first, dated within the period; the typed card amount
//   is spread over them in that order (XMHJ00, GHKS02 1 for a row that gets
//   some). PID0000 0 with a message when no such payment is found.
#include <QSqlQuery>
#include <optional>

#include "core/db/deposit_takeback.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

qint64 intArg(const QVariantList& a, int i) { return a.value(i).toString().trimmed().toLongLong(); }

// Card payments of a settlement and what their sales have returned already;
// before the booking (settlement 0) only those of the deposit list when one
// is given.
QString cardPayments(qint64 patient, qint64 settlement, const std::optional<DepositList>& deposits, Binds& binds) {
  QString sql = QStringLiteral(
      "select J.DJH000, J.JFRQ00, J.JFJE00, S.JYRQ00, S.MISLSH, S.XTCKH0, S.FKHMC0, S.PBHKH0, S.XTGZH0, "
      "coalesce(S.TKJE00, 0) from ZY_BRJFB0 J "
      "left join ZY_POSLSZ S on S.BRID00 = J.BRID00 and S.DJH000 = J.DJH000 and S.JYLX00 = '00' and S.ZT0000 = '1' "
      "where J.BRID00 = :lvBRID00 and J.JZDH00 = :lvJZDH00 and J.ZFFS00 = 8 and J.JFBZ00 = '0'");
  binds.push_back({":lvBRID00", patient});
  binds.push_back({":lvJZDH00", settlement});
  if (settlement == 0 && deposits) sql += deposits->condition(QStringLiteral("J.DJH000"), binds);
  return sql;
}

// The deposit list a caller passed, none when it passed none.
std::optional<DepositList> listedDeposits(const QVariant& given, bool passed) {
  if (!passed) return std::nullopt;
  return ParseDepositList(given.toString());
}

QVariant cardRefundable(Database& db, const QVariantList& a) {
  const qint64 patient = intArg(a, 1), settlement = intArg(a, 2);
  const std::optional<DepositList> deposits = listedDeposits(a.value(3), a.size() > 3);
  if (deposits && !deposits->ok()) return Money().toVariant();
  Binds binds;
  const QString sql = cardPayments(patient, settlement, deposits, binds);
  QSqlQuery q = db.select(sql, binds);
  Money total;
  while (q.next()) {
    const Money left = Money::fromVariant(q.value(2)) - Money::fromVariant(q.value(9));
    if (left > Money()) total += left;
  }
  return total.toVariant();
}

void fillRefundBatch(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("PZYID00"), settlement = c.integer("PJZDH00");
  const QString from = c.text("PKSRQ00"), to = c.text("PJSRQ00");
  Money wanted = c.money("PYHTKJE");
  c.set("PID0000", 0);
  c.set("PYHMSG0", QString());
  c.set("PSYSMSG", QString());
  const QVariant patient = db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  if (!patient.isValid()) {
    c.set("PYHMSG0", QStringLiteral("找不到病人住院信息!"));
    return;
  }
  const std::optional<DepositList> deposits = listedDeposits(c.value("PJFDJHS"), c.has("PJFDJHS"));
  if (deposits && !deposits->ok()) {
    c.set("PYHMSG0", QString("预交金单据号[%1]不正确!").arg(deposits->refused));
    return;
  }
  Binds binds{{":lvKSRQ", from}, {":lvJSRQ", to}};
  const QString payments = cardPayments(patient.toLongLong(), settlement, deposits, binds);
  QSqlQuery q = db.select(payments + " and S.XTGZH0 is not null and J.JFRQ00 >= :lvKSRQ and J.JFRQ00 <= :lvJSRQ "
                                     "order by J.JFRQ00 desc, J.JFSJ00 desc, J.DJH000 desc",
                          binds);
  struct Row {
    qint64 doc;
    QString date, tradeDate, mis, reference, bank, card, ledger;
    Money paid, left;
  };
  std::vector<Row> rows;
  while (q.next()) {
    Row r{q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(3).toString().trimmed(),
          q.value(4).toString().trimmed(), q.value(5).toString().trimmed(), q.value(6).toString().trimmed(),
          q.value(7).toString().trimmed(), q.value(8).toString().trimmed(), Money::fromVariant(q.value(2)), Money()};
    r.left = r.paid - Money::fromVariant(q.value(9));
    if (r.left > Money()) rows.push_back(r);
  }
  q.finish();
  if (rows.empty()) {
    c.set("PYHMSG0", QStringLiteral("没有可以原卡退回的POS交款记录!"));
    return;
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  int n = 0;
  for (const Row& r : rows) {
    const Money share = wanted > r.left ? r.left : (wanted > Money() ? wanted : Money());
    wanted -= share;
    db.exec("insert into BM_GHKSTJ (ID0000, DYID00, DJH000, GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS03, BEIZH1, BEIZH2, "
            "BEIZH3, BEIZH4, BEIZH5, BEIZH6) values (:id, :n, :dj, :rq, :je, :paid, :pick, 0, :jyrq, :mis, :ref, :bank, "
            ":card, :ledger)",
            {{":id", batch}, {":n", ++n}, {":dj", r.doc}, {":rq", r.date}, {":je", share.toVariant()},
             {":paid", r.paid.toVariant()}, {":pick", share > Money() ? 1 : 0}, {":jyrq", r.tradeDate}, {":mis", r.mis},
             {":ref", r.reference}, {":bank", r.bank}, {":card", r.card}, {":ledger", r.ledger}});
  }
  c.set("PID0000", batch);
}

}  // namespace

void registerRefundSplitProcedures() {
  procs::registerFunction({QStringLiteral("SF_ZY_YHKTKJE"), cardRefundable});
  procs::registerProcedure({QStringLiteral("SP_ZY_CYJS00_POSYHK"), fillRefundBatch, false, false});
}

}  // namespace his::schema::procedures

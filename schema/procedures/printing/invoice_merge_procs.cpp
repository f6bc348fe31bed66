// SP_ZY_FPHBDY: one settlement's invoice moved onto a merged paper.
//
// AD_NEWPJH the merged paper (drawn by SP_ZY_ZDYFP0_PJ in the same
// transaction), AS_PJXH00 its serial, AD_JZDH00 the settlement, AD_CZY000 and
// AS_CZYXM0 the operator. The settlement is locked, then its paper. Refused:
// a settlement that does not exist, one another cashier settled, one of
// another patient than the papers merged before it, one whose invoice is
// voided or missing. Otherwise its papers are voided and point to the merged
// one, the settlement now names the merged paper, and the merged paper's
// print record (BM_DYPJQK, BM_DYPJMX) adds the settlement's deposits,
// balances, payers, total and medical items, so that the merged invoice
// prints every settlement it carries. Nothing is committed here.
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/printing/invoice_reprint.h"

namespace his::schema::procedures {

namespace {

// One call moves one settlement, so a merged invoice is built by calling the procedure once per
// settlement with the same merged paper. Rows are locked in the order settlement, its own paper,
// merged paper, and the first write comes after the last check, so a refusal changes no table. The
// amounts read from the settlement row at the start then feed both the paper's usage row and its
// print record. Amounts add up from call to call, while the patient, stay and settlement on the
// usage row are those of the latest call.
Money positive(const Money& m) { return m < Money() ? Money() : m; }

void mergeInvoice(ProcCall& c) {
  Database& db = c.db();
  const qint64 merged = c.integer("AD_NEWPJH"), settlement = c.integer("AD_JZDH00"), oper = c.integer("AD_CZY000");
  // Goes with each refusal below, so the merged paper and settlement concerned can be identified
  // from the failure detail.
  const QString detail = QStringLiteral("SP_ZY_FPHBDY: NEWPJH=%1 JZDH00=%2").arg(merged).arg(settlement);
  QSqlQuery s = db.select(QStringLiteral(
                              "select J.PJH000, J.BRID00, J.ZYID00, J.ZYH000, J.XM0000, J.JZY000, J.YSZJE0, J.ZZZJE0, "
                              "J.XJYE00, J.ZZYE00, J.GRZHZF, J.TCJJZF, J.ZFJE00, J.XB0000 from ZY_JZB000 J "
                              "where J.JZDH00 = :n for update"),
                          {{":n", settlement}});
  if (!s.next()) return c.fail(QString("结算单[%1]不存在,不能合并打印!").arg(settlement), detail);
  const qint64 paper = s.value(0).toLongLong(), patient = s.value(1).toLongLong(), stay = s.value(2).toLongLong();
  const QString number = s.value(3).toString().trimmed(), name = s.value(4).toString().trimmed();
  const qint64 cashier = s.value(5).toLongLong();
  const Money cashIn = Money::fromVariant(s.value(6)), transferIn = Money::fromVariant(s.value(7));
  const Money cashLeft = Money::fromVariant(s.value(8)), transferLeft = Money::fromVariant(s.value(9));
  const Money account = Money::fromVariant(s.value(10)), fund = Money::fromVariant(s.value(11)),
              self = Money::fromVariant(s.value(12));
  const QString sex = s.value(13).toString().trimmed();
  // Everything needed later has been copied into locals by now; the query cannot be read after
  // this.
  s.finish();
  if (cashier != oper)
    return c.fail(QString("结算单[%1]的发票不是您开具的,不能合并打印!").arg(settlement), detail);
  // Zero, which a null also reads as, means the settlement has no paper. The second test stops a
  // repeated call: the first merge leaves the settlement naming the merged paper, and running
  // again would add its amounts twice.
  if (paper == 0 || paper == merged) return c.fail(QString("结算单[%1]没有可合并的发票!").arg(settlement), detail);
  const QString state =
      db.scalar(QStringLiteral("select PJZT00 from ZY_PJSYQK where PJH000 = :p for update"), {{":p", paper}})
          .toString()
          .trimmed();
  // A paper without a row in ZY_PJSYQK gives an empty text here, so a missing paper is refused by
  // the same test as one in another state.
  if (state != "0") return c.fail(QString("结算单[%1]的发票已作废,不能合并打印!").arg(settlement), detail);
  QSqlQuery m = db.select(QStringLiteral("select BRID00 from ZY_PJSYQK where PJH000 = :p for update"), {{":p", merged}});
  if (!m.next()) return c.fail(QString("合并发票[%1]不存在!").arg(merged), detail);
  const qint64 mergedPatient = m.value(0).toLongLong();
  m.finish();
  // The first settlement finds 0 (or null, read as 0) and may claim the paper. The update of
  // ZY_PJSYQK below then writes its patient, which later calls must match.
  if (mergedPatient != 0 && mergedPatient != patient)
    return c.fail(QStringLiteral("合并打印的发票必须是同一个病人的!"), detail);

  // Works on the old paper number read at the start, because the next update overwrites PJH000 on
  // the settlement.
  TakeBackPaper(db, paper, merged, oper, true);
  db.exec(QStringLiteral("update ZY_JZB000 set PJH000 = :m, FZPJH0 = 0 where JZDH00 = :n"),
          {{":m", merged}, {":n", settlement}});
  // XJJE00 gathers the self-paid part (ZFJE00) over the calls, with an empty value counted as
  // zero. Settlements of 120.00 and 80.50 leave 200.50, while JZDH00 names only the second.
  db.exec(QStringLiteral("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, "
                         "JZDH00 = :n, XJJE00 = coalesce(XJJE00, 0) + :hj where PJH000 = :m"),
          {{":b", patient}, {":z", stay}, {":zyh", number}, {":xm", name}, {":xb", sex}, {":n", settlement},
           {":hj", self.toVariant()}, {":m", merged}});

  // The print record of the merged paper.
  if (db.scalar(QStringLiteral("select count(*) from BM_DYPJQK where PJH000 = :m"), {{":m", merged}}).toInt() == 0)
    db.exec(QStringLiteral(
                "insert into BM_DYPJQK (PJH000, PLBH00, PLMC00, PJXH00, XM0000, KSMC00, BXH000, ZYHGHH, CZY000, CZYXM0, "
                "DYRQ00, DYSJ00) select :m, '3', '住院发票', :xh, :xm, coalesce(W.BMMC00, ''), "
                "coalesce(nullif(trim(B.YBID00), ''), ''), :zyh, :op, :opn, SERVER_DATE(), SERVER_TIME() "
                "from ZY_BRXXB0 Z left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00 left join BM_BRXXB0 B on "
                "B.BRID00 = Z.BRID00 where Z.ZYID00 = :z"),
            {{":m", merged}, {":xh", c.text("AS_PJXH00")}, {":xm", name}, {":zyh", number}, {":op", oper},
             {":opn", c.text("AS_CZYXM0")}, {":z", stay}});
  // The total uses the same SFYLXM = 'Y' filter as the item lines further down, so HJJE00 grows by
  // exactly the sum of the lines added. Without such items it is zero.
  const Money items = Money::fromVariant(db.scalar(
      QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_JZMX00 where JZDH00 = :n and SFYLXM = 'Y'"),
      {{":n", settlement}}));
  // The signed balances are split over two columns each, so neither receives a negative amount. A
  // cash balance of 30.00 adds 30.00 to YTXJ00 and nothing to YBXJ00; one of -12.50 adds nothing
  // to YTXJ00 and 12.50 to YBXJ00.
  db.exec(QStringLiteral("update BM_DYPJQK set YSXJ00 = YSXJ00 + :ysxj, YSZZ00 = YSZZ00 + :yszz, YTXJ00 = YTXJ00 + :ytxj, "
                         "YBXJ00 = YBXJ00 + :ybxj, YTZZ00 = YTZZ00 + :ytzz, YBZZ00 = YBZZ00 + :ybzz, "
                         "YBZHZF = YBZHZF + :zh, TCJJZF = TCJJZF + :tc, ZFJE00 = ZFJE00 + :zf, HJJE00 = HJJE00 + :hj "
                         "where PJH000 = :m"),
          {{":ysxj", cashIn.toVariant()},
           {":yszz", transferIn.toVariant()},
           {":ytxj", positive(cashLeft).toVariant()},
           {":ybxj", positive(-cashLeft).toVariant()},
           {":ytzz", positive(transferLeft).toVariant()},
           {":ybzz", positive(-transferLeft).toVariant()},
           {":zh", account.toVariant()},
           {":tc", fund.toVariant()},
           {":zf", self.toVariant()},
           {":hj", items.toVariant()},
           {":m", merged}});
  // Grouping gives one line per item code, and max picks a single name if the rows of a code carry
  // different ones.
  QSqlQuery l = db.select(
      QStringLiteral("select XMBH00, max(XMMC00), sum(XMJE00) from ZY_JZMX00 where JZDH00 = :n and SFYLXM = 'Y' "
                     "group by XMBH00 order by XMBH00"),
      {{":n", settlement}});
  // The lines are held in memory so that the query is finished before the loop runs its own
  // statements.
  std::vector<std::tuple<QString, QString, Money>> lines;
  while (l.next())
    lines.emplace_back(l.value(0).toString().trimmed(), l.value(1).toString().trimmed(), Money::fromVariant(l.value(2)));
  l.finish();
  for (const auto& [code, item, amount] : lines) {
    const Binds key{{":m", merged}, {":bh", code}};
    // A code already on the paper from an earlier settlement is added to and keeps its first name:
    // 50.00 and then 20.00 print as one line of 70.00.
    if (db.scalar(QStringLiteral("select count(*) from BM_DYPJMX where PJH000 = :m and XMBH00 = :bh"), key).toInt() > 0)
      db.exec(QStringLiteral("update BM_DYPJMX set XMJE00 = XMJE00 + :je where PJH000 = :m and XMBH00 = :bh"),
              {{":je", amount.toVariant()}, {":m", merged}, {":bh", code}});
    else
      db.exec(QStringLiteral("insert into BM_DYPJMX (PJH000, XMBH00, XMMC00, XMJE00) values (:m, :bh, :mc, :je)"),
              {{":m", merged}, {":bh", code}, {":mc", item}, {":je", amount.toVariant()}});
  }
  // Reached only when the whole merge has run, so both message outputs end up empty.
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

void registerInvoiceMerge() {
  ProcInfo info;
  info.name = QStringLiteral("SP_ZY_FPHBDY");
  info.body = mergeInvoice;
  procs::registerProcedure(info);
}

}  // namespace his::schema::procedures

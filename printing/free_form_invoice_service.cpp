/*
 * Calculates, checks, stores and reads back handwritten inpatient invoices. The typed text stays
 * text until amountOf turns it into money, and the same item total serves the displayed figures,
 * the balance check and the stored row. CheckFreeForm has to pass before StoreFreeFormInvoice is
 * called, because storing counts an unreadable amount as zero instead of refusing it. Storing
 * draws the paper, writes the items and the invoice row, reports the paper's use and prints
 * directly if asked, all before one commit. The two readers at the end supply the list and the
 * items of a stored invoice.
 */
#include "printing/free_form_invoice_service.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "printing/invoice_reprint_service.h"

namespace his::printing {

namespace {

std::optional<Money> amountOf(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return Money();
  const std::optional<Money> m = Money::parse(t);
  // Whole cents only: the checks compare exact cents.
  if (!m || !m->fitsColumn() || m->units() % 100 != 0) return std::nullopt;
  return m;
}
// Treats faulty text as zero, so the totals can keep up while an amount is half typed. Anything
// that must refuse such text has to ask amountOf.
Money valueOf(const QString& typed) { return amountOf(typed).value_or(Money()); }
QString plain(const Money& m) { return m.toString(2); }

Money itemTotal(const FreeFormInvoice& inv) {
  Money total;
  for (const auto& item : inv.items) total += valueOf(item.second);
  return total;
}

}  // namespace

// Solves the two balances of CheckFreeForm for the two derived payments. With a total of 500.00,
// 50.00 cash to collect, 200.00 received by transfer and 30.00 cash refund, the cash received is
// 500 + 30 - 250 = 280.00. With 120.00 from the account and 300.00 from the fund, the self-paid
// part is 80.00. Either result can be negative when the other payments exceed the total.
FreeFormFigures RecalculateFreeForm(const FreeFormInvoice& inv) {
  FreeFormFigures f;
  f.total = itemTotal(inv);
  f.totalText = QStringLiteral("￥") + plain(f.total);
  f.capitals = FormatAmountCapitals(f.total.abs());
  const auto p = [&](int i) { return valueOf(inv.payments[i]); };
  f.cashReceived = plain(f.total + p(kCashRefund) + p(kTransferRefund) -
                         (p(kCashToCollect) + p(kTransferReceived) + p(kTransferToCollect)));
  f.selfPaid = plain(f.total - p(kAccount) - p(kFund));
  return f;
}

// Returns the first refusal, or an empty string when the invoice may be stored. Every amount is
// checked before the sums, since valueOf would otherwise hide a faulty one as zero.
QString CheckFreeForm(const FreeFormInvoice& inv) {
  if (inv.name.trimmed().isEmpty()) return QStringLiteral("姓名不能为空");
  if (inv.stayNo.trimmed().isEmpty()) return QStringLiteral("住院号不能为空");
  for (const auto& item : inv.items)
    if (!amountOf(item.second)) return QString("[%1]的金额[%2]不是有效的金额!").arg(item.first, item.second.trimmed());
  for (const QString& typed : inv.payments)
    if (!amountOf(typed)) return QString("[%1]不是有效的金额!").arg(typed.trimmed());
  const Money total = itemTotal(inv);
  const auto p = [&](int i) { return valueOf(inv.payments[i]); };
  // Receipts and collections less refunds must equal the item total to the cent: 280 + 50 + 200 -
  // 30 = 500.
  if (p(kCashReceived) + p(kCashToCollect) + p(kTransferReceived) + p(kTransferToCollect) -
          (p(kCashRefund) + p(kTransferRefund)) !=
      total)
    return QStringLiteral("现金与转账的金额相加(预收款+应补交-应退还)不等于合计金额，打印失败！");
  if (p(kAccount) + p(kFund) + p(kSelfPaid) != total)
    return QStringLiteral("支付的金额相加(个人账户支付+统筹基金支付-自付)不等于合计金额，打印失败！");
  return {};
}

// The order by FPXMID decides each item's place in the entry grid.
std::vector<QString> FreeFormItemNames(Database& db) {
  std::vector<QString> out;
  QSqlQuery q = db.select(QStringLiteral("select XMMC00 from BM_FPXM00 order by FPXMID"));
  while (q.next()) out.push_back(q.value(0).toString().trimmed());
  return out;
}

// Everything from drawing the paper to marking it printed happens in one transaction, so a refused
// paper or a failed direct print rolls back and leaves no invoice behind. The result has ok set
// only after the commit; otherwise message says why.
FreeFormResult StoreFreeFormInvoice(Database& db, const FreeFormInvoice& inv, const FreeFormContext& ctx,
                                    const std::function<QString(qint64, const QString&)>& directPrint) {
  FreeFormResult out;
  TransactionGuard tx(db);
  const ReprintOutcome paper = DrawLoosePaper(db, ctx.operatorId, ctx.serial);
  if (!paper.ok) {
    tx.rollback();
    out.message = paper.message;
    out.detail = paper.detail;
    return out;
  }
  // The rows below use the record and serial of the paper drawn, not the serial asked for in ctx.
  out.record = paper.paper;
  out.serial = paper.serial;
  const Money total = itemTotal(inv);
  for (const auto& [name, typed] : inv.items) {
    const Money amount = valueOf(typed);
    // Items without an amount get no detail row, so they are missing when the invoice is shown
    // again; the total is the same without them.
    if (name.trimmed().isEmpty() || amount.isZero()) continue;
    // The typed invoice carries item names only, so the code is looked up by name.
    const QVariant code =
        db.scalar(QStringLiteral("select FPXMID from BM_FPXM00 where XMMC00 = :n"), {{":n", name.trimmed()}});
    db.exec(QStringLiteral("insert into BM_DYPJMX (PJH000, XMBH00, XMMC00, XMJE00) values (:p, :bh, :mc, :je)"),
            {{":p", out.record}, {":bh", code.toString()}, {":mc", name.trimmed()}, {":je", amount.toVariant()}});
  }
  const auto p = [&](int i) { return valueOf(inv.payments[i]).toVariant(); };
  // The date is the database server's, and LoadFreeFormInvoices later searches by it and by the
  // operator name stored here. The total is written from the items, not from the payments.
  db.exec(QStringLiteral("insert into BM_DYPJQK (PJH000, PLBH00, PLMC00, PJXH00, XM0000, KSMC00, BXH000, ZYHGHH, "
                         "YSXJ00, YBXJ00, YTXJ00, YSZZ00, YBZZ00, YTZZ00, YBZHZF, TCJJZF, ZFJE00, HJJE00, CZY000, "
                         "CZYXM0, DYRQ00, DYSJ00) values (:p, '3', '住院发票', :xh, :xm, :ks, :bx, :zyh, :ysxj, :ybxj, "
                         ":ytxj, :yszz, :ybzz, :ytzz, :zh, :tc, :zf, :hj, :czy, :czyxm, SERVER_DATE(), SERVER_TIME())"),
          {{":p", out.record},
           {":xh", out.serial},
           {":xm", inv.name.trimmed()},
           {":ks", inv.dept.trimmed()},
           {":bx", inv.insuranceNo.trimmed()},
           {":zyh", inv.stayNo.trimmed()},
           {":ysxj", p(kCashReceived)},
           {":ybxj", p(kCashToCollect)},
           {":ytxj", p(kCashRefund)},
           {":yszz", p(kTransferReceived)},
           {":ybzz", p(kTransferToCollect)},
           {":ytzz", p(kTransferRefund)},
           {":zh", p(kAccount)},
           {":tc", p(kFund)},
           {":zf", p(kSelfPaid)},
           {":hj", total.toVariant()},
           {":czy", ctx.operatorId},
           {":czyxm", ctx.operatorName}});
  // Reports this one paper as used: first and last serial are the same, the count is 1 and the
  // voided figures are 0. Skipped when the serial was not taken from stock.
  if (ctx.fromStock) {
    const QString prefix =
        db.scalar(QStringLiteral("select PJQZMC from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = :op and SYBZ00 = 'Y'"),
                  {{":op", ctx.operatorId}})
            .toString();
    const QString today = db.scalar(QStringLiteral("select SERVER_DATE()")).toString().trimmed();
    StoredProc w(db, "SP_SF_PJHX00");
    w.set("ad_CZBZ00", "0")
        .set("ad_PJHXID", db.nextVal(QStringLiteral("SQ_BM_PJHXMX_HXID")))
        .set("ad_PJLYID", 0)
        .set("ad_LXBM00", "3")
        .set("as_PJLXMC", QStringLiteral("住院发票"))
        .set("ad_PJSYR0", ctx.operatorId)
        .set("as_PJQZMC", prefix)
        .set("as_PJQSH0", out.serial)
        .set("as_PJZZH0", out.serial)
        .set("ad_PJZS00", 1)
        .set("ad_ZJE000", total.toString(2))
        .set("ad_YXPJZS", 1)
        .set("ad_YXPJJE", total.toString(2))
        .set("ad_ZFPJZS", 0)
        .set("ad_ZFPJJE", 0)
        .set("ad_CZY000", ctx.operatorId)
        .set("as_SYKSRQ", today)
        .set("as_SYJSRQ", today);
    w.exec();
  }
  // Prints before the commit, when the invoice's rows are already written under this record.
  // Failure text from the callback undoes them together with the paper. The printed mark is set
  // only on this path; a preview leaves it unset.
  if (directPrint) {
    const QString failure = directPrint(out.record, out.serial);
    if (!failure.isEmpty()) {
      tx.rollback();
      out.message = failure;
      return out;
    }
    db.exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'Y' where PJH000 = :p"), {{":p", out.record}});
  }
  tx.commit();
  out.ok = true;
  return out;
}

// Both dates are inclusive yyyyMMdd text. A blank cashier drops that condition and lists all
// operators; otherwise the stored operator name must match exactly. The newest record comes first.
FreeFormRows LoadFreeFormInvoices(Database& db, const QString& cashier, const QString& from, const QString& to) {
  QString sql = QStringLiteral("select * from BM_DYPJQK where DYRQ00 >= :lvDYRQ00 and DYRQ00 <= :lvDYRQ01");
  Binds binds{{":lvDYRQ00", from}, {":lvDYRQ01", to}};
  if (!cashier.trimmed().isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.push_back({":lvCZYXM0", cashier.trimmed()});
  }
  QSqlQuery q = db.select(sql + QStringLiteral(" order by PJH000 desc"), binds);
  FreeFormRows out;
  while (q.next()) {
    QVariantMap row;
    const QSqlRecord r = q.record();
    // Map keys are case-sensitive, so the field names are upper-cased to let the form look them up
    // whatever case the driver reports.
    for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i).toUpper(), q.value(i));
    out << row;
  }
  return out;
}

// Returns name and amount pairs ready for the form's grid, ordered by item code and not by the
// order of typing. An unknown record gives an empty list.
std::vector<std::pair<QString, QString>> FreeFormItemsOf(Database& db, qint64 record) {
  std::vector<std::pair<QString, QString>> out;
  QSqlQuery q = db.select(QStringLiteral("select XMMC00, XMJE00 from BM_DYPJMX where PJH000 = :p order by XMBH00"),
                          {{":p", record}});
  while (q.next()) out.emplace_back(q.value(0).toString().trimmed(), Money::fromVariant(q.value(1)).toString(2));
  return out;
}

}  // namespace his::printing

/*
 * Lists inpatient invoices, builds the on-screen image of one, and moves invoices onto new papers
 * through stored procedures. The check functions write nothing and report through a refusal or
 * message whose empty text means go on; the writing functions treat a non-empty AS_YHMSG0 as the
 * procedure's refusal and roll back the open transaction. ReprintInvoice runs its procedure first,
 * because the bill services need the new serial, then calls them inside the same transaction and
 * commits once they agree. Those service calls also fill the shared records cashier::CallBillInfo
 * and cashier::NonTaxCallInfo.
 */
#include "printing/invoice_reprint_service.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/session/invoice_texts.h"
#include "printing/invoice_checks.h"
#include "printing/invoice_templates.h"
#include "printing/layout.h"
#include "printing/settlement_invoice_data.h"

namespace his::printing {

namespace {

// Column names are upper-cased because QVariantMap keys are case-sensitive and the readers ask for
// names such as PJXH00. Two columns of one name would overwrite each other in the map, so a query
// has to alias them, as the list does with PJXH00_1 and PJH001.
InvoiceRows rowsOf(QSqlQuery& q) {
  InvoiceRows out;
  QStringList names;
  const QSqlRecord r = q.record();
  for (int i = 0; i < r.count(); ++i) names << r.fieldName(i).toUpper();
  while (q.next()) {
    QVariantMap row;
    for (int i = 0; i < names.size(); ++i) row.insert(names[i], q.value(i));
    out << row;
  }
  return out;
}

// Two decimals are part of the contract: BuildInvoiceImage compares this text with "0.00".
QString amountText(const Money& m) { return m.toString(2); }
QString amountText(const QVariant& v) { return Money::fromVariant(v).toString(2); }
// A missing column or a NULL reads as an empty string, so an image without a header row gets blank
// labels instead of failing.
QString text(const QVariantMap& row, const char* field) {
  return row.value(QString::fromLatin1(field)).toString().trimmed();
}

// The callers wrap their sum in coalesce, so a paper or settlement without lines yields 0 and not
// NULL.
Money sumOf(Database& db, const QString& sql, const Binds& binds) {
  return Money::fromVariant(db.scalar(sql, binds));
}

}  // namespace

InvoiceRows LoadInvoiceList(Database& db, const InvoiceListFilter& f) {
  // The settlement's invoice columns are its own (the invoice view only
  // coalesces them). A paper is filed under the settlement's invoice by
  // FZPJH0; a paper never split, merged or reprinted stands for itself. The
  // two ways are two branches, each on an index, so that a month of a
  // cashier's settlements is read without walking every paper.
  Binds binds;
  // Builds one arm of the union. The tag is appended to each bind name, giving :lvJZRQ00a,
  // :lvJZRQ00b and :lvJZRQ00c, so the same filter can stand in all three arms without a name
  // clash. Each call also appends its values to binds, so call it once for each arm that really
  // goes into the SQL.
  const auto branch = [&](const QString& tag, const QString& join) {
    const auto bind = [&](const QString& name, const QVariant& value) {
      binds.push_back({":" + name + tag, value});
      return ":" + name + tag;
    };
    // B is the paper the row stands for, M the settlement's main paper. M is joined left because a
    // settlement with PJH000 0 has no main paper and would otherwise drop out. BRZJE1 stays NULL
    // for a paper without invoice lines.
    QString sql = QStringLiteral(
                      "select A.JZDH00, A.ZYID00, A.BRID00, A.ZYH000, A.XM0000, A.JZRQ00, A.JZY000, A.JZYXM0, "
                      "coalesce(A.BRZJE0, 0) BRZJE0, coalesce(A.HJJE00, 0) HJJE00, A.PJH000, "
                      "coalesce(M.PJXH00, '') PJXH00, coalesce(Z.TTLX00, '') TTLX00, coalesce(Z.TTZYH0, '') TTZYH0, "
                      "B.PJXH00 PJXH00_1, B.PJZT00, B.PJH000 PJH001, coalesce(B.BDBZ00, '') BDBZ00, B.PLBH00, "
                      "(select sum(X.XMJE00) from ZY_PJSYMX X where X.PJH000 = B.PJH000) BRZJE1 "
                      "from ZY_JZB000 A join ZY_PJSYQK B on ") +
                  join +
                  QStringLiteral(" left join ZY_PJSYQK M on M.PJH000 = A.PJH000 left join ZY_BRXXB0 Z on "
                                 "Z.ZYID00 = A.ZYID00 where A.PJH000 <> 0 and A.JZRQ00 >= ") +
                  bind("lvJZRQ00", f.from) + QStringLiteral(" and A.JZRQ00 <= ") + bind("lvJZRQ01", f.to);
    // validOnly wins over showVoided: the certificate list holds papers of state '0' even if both
    // are set.
    if (!f.showVoided || f.validOnly) sql += QStringLiteral(" and B.PJZT00 = '0'");
    if (!f.cashier.trimmed().isEmpty()) sql += " and A.JZYXM0 = " + bind("lvJZYXM0", f.cashier.trimmed());
    if (f.ward != 0) sql += " and Z.DQBQ00 = " + bind("lvDQBQ00", f.ward);
    if (!f.stayNo.trimmed().isEmpty()) sql += " and A.ZYH000 like " + bind("lvZYH000", f.stayNo.trimmed() + "%");
    return sql;
  };
  // A settlement whose invoice was printed as a split set with no main paper
  // recorded (ZY_JZB000.PJH000 0) has its papers by its number.
  QString unfiled = branch("c", QStringLiteral("B.JZDH00 = A.JZDH00 and B.PLBH00 = 3 and coalesce(B.FZPJH0, 0) = 0"));
  // This relies on the exact text "where A.PJH000 <> 0" in branch. If that condition is reworded
  // there, the replace finds nothing, and the arm would ask for settlements that do have a main
  // paper; change both together.
  unfiled.replace(QStringLiteral("where A.PJH000 <> 0"), QStringLiteral("where A.PJH000 = 0"));
  // The arms cannot return the same paper twice for a settlement, so union all needs no duplicate
  // removal: the first needs FZPJH0 equal to a non-zero PJH000, the second a FZPJH0 of 0 or NULL,
  // the third a PJH000 of 0. Within a settlement the papers of state '0' sort ahead of higher
  // states, and then the highest paper id comes first.
  const QString sql = "select * from (" + branch("a", QStringLiteral("B.FZPJH0 = A.PJH000")) + " union all " +
                      branch("b", QStringLiteral("B.PJH000 = A.PJH000 and coalesce(B.FZPJH0, 0) = 0")) +
                      " union all " + unfiled + ") L order by JZDH00 desc, PJZT00, PJH001 desc";
  QSqlQuery q = db.select(sql, binds);
  return rowsOf(q);
}

InvoiceRows LoadSplitInvoices(Database& db, qint64 stay, qint64 receipt) {
  QSqlQuery q = db.select(QStringLiteral("select PJH000, PJXH00, XJJE00, JZDH00, ZYID00, PLBH00, DBZBM0 from "
                                         "ZY_PJSYQK_DBZ000 where ZYID00 = :lvzyid00 and ZCPJH0 = :lvZCPJH0 and "
                                         "PJZT00 = '0' order by PJH000"),
                          {{":lvzyid00", stay}, {":lvZCPJH0", receipt}});
  return rowsOf(q);
}

// A refusal comes back with ok false and the procedure's texts, after the rollback. On success the
// outcome carries the id from AD_NEWPJH and the serial found under it.
ReprintOutcome ReprintSplitInvoice(Database& db, qint64 paper, qint64 part, qint64 stay, int operatorId) {
  ReprintOutcome out;
  TransactionGuard tx(db);
  StoredProc sp(db, "SP_ZY_FPBD00_DBZ000");
  sp.set("AD_PJH000", paper)
      .set("AD_JZDH00", part)
      .set("AD_ZYID00", stay)
      .set("AD_CZY000", operatorId)
      .set("AD_NEWPJH", 0)
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  sp.exec();
  out.message = sp.get("AS_YHMSG0").toString().trimmed();
  out.detail = sp.get("AS_SYSMSG").toString().trimmed();
  if (!out.message.isEmpty()) {
    tx.rollback();
    return out;
  }
  out.paper = sp.get("AD_NEWPJH").toLongLong();
  // The procedure hands back an id but no serial, so the serial is looked up here, while the
  // transaction is still open.
  out.serial = db.scalar(QStringLiteral("select PJXH00 from ZY_PJSYQK where PJH000 = :p"), {{":p", out.paper}})
                   .toString()
                   .trimmed();
  tx.commit();
  out.ok = true;
  return out;
}

NextInvoiceSerial ReadNextInvoiceSerial(Database& db, bool fromStock, int operatorId) {
  NextInvoiceSerial out;
  if (!fromStock) return out;
  QSqlQuery q = db.select(QStringLiteral("select PJDQH0, FSJKBZ from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = :op and "
                                         "SYBZ00 = 'Y'"),
                          {{":op", operatorId}});
  if (q.next()) {
    out.serial = q.value(0).toString().trimmed();
    out.issuedFlag = q.value(1).toString().trimmed();
    // A blank number becomes "0", the same value as no range at all. CheckReprintServices relies
    // on this, since it skips the hand-over check for serial "0".
    if (out.serial.isEmpty()) out.serial = QStringLiteral("0");
  }
  return out;
}

namespace {

// A split invoice (mode "2"): the part's header of VW_ZY_DBZFP0, its payers
// as the part records them, its own lines; no deposit block.
InvoiceImage buildSplitImage(Database& db, const InvoiceImageSettings& s, const InvoiceImageRequest& r) {
  // The six deposit fields are set to "0.00" up front and nothing below changes them, so a split
  // invoice shows zeros there and not blanks.
  InvoiceImage im;
  const QString zero = QStringLiteral("0.00");
  for (QString* t : {&im.cashReceived, &im.transferReceived, &im.cashRefund, &im.transferRefund, &im.cashToCollect,
                     &im.transferToCollect})
    *t = zero;
  im.serialLine = QStringLiteral("NO: ") + r.serial;
  QSqlQuery h = db.select(QStringLiteral("select * from VW_ZY_DBZFP0 where JZDH00 = :n and ZYID00 = :z"),
                          {{":n", r.settlement}, {":z", r.stay}});
  const InvoiceRows header = rowsOf(h);
  // Without a header row the map is empty: names and dates turn blank, and the title falls to
  // 拆分发票2 because DBZBM0 reads as blank.
  const QVariantMap row = header.isEmpty() ? QVariantMap() : header.front();
  im.title = text(row, "DBZBM0").isEmpty() ? QStringLiteral("Varnesh省医疗机构住院收费票据(拆分发票2)")
                                           : QStringLiteral("Varnesh省医疗机构住院收费票据(拆分发票1)");
  im.name = text(row, "XM0000");
  im.inpatientNo = text(row, "ZYH000");
  im.settlementNo = text(row, "JZDH00");
  im.ward = text(row, "DQBQMC");
  im.cashier = text(row, "JZYXM0");
  im.date = text(row, "JZRQ00").isEmpty() ? QString() : FormatDateCn(text(row, "JZRQ00"));
  im.account = amountText(row.value("GRZHZF"));
  im.selfPaid = amountText(row.value("ZFJE00"));
  im.fund = amountText(row.value("TCJJZF"));
  im.insuranceLine = text(row, "FPXSXX");
  Money items = sumOf(db, QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_PJSYMX_DBZ000 where PJH000 = :p"),
                      {{":p", r.paper}});
  const Binds byPart{{":n", r.settlement}};
  // The part's own lines step in when the paper's lines add up to zero or less, for instance when
  // none were stored for the paper.
  if (items <= Money())
    items = sumOf(db, QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_JZMX00_DBZ000 where JZDH00 = :n"), byPart);
  // "N" and a zero amount stand where BuildInvoiceImage passes the header's BZFPGS and BZFPJE; a
  // part is totalled from its items.
  const Money total = GetFPTotalAmount(db, QStringLiteral("N"), r.stay, r.settlement, items, Money());
  if (s.ZY_SFXMYBJK == "Y") {
    // A NULL SYBZ00 counts as '3', so such an item is listed; an explicit '1' leaves it out.
    QSqlQuery q = db.select(
        QStringLiteral("select FPXMID, XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '3') <> '1' order by BH0000"));
    // The items are collected and the query finished before the loop below, because
    // GetJZItemAmountText is handed the same connection and some drivers allow one active result
    // set at a time.
    std::vector<std::pair<QString, QString>> all;
    while (q.next()) all.emplace_back(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    q.finish();
    for (const auto& [code, name] : all) im.items.emplace_back(name, GetJZItemAmountText(db, r.settlement, code));
  } else {
    QSqlQuery q = db.select(QStringLiteral("select XMMC00, XMJE00 from ZY_JZMX00_DBZ000 where JZDH00 = :n order by XMBH00"),
                            byPart);
    while (q.next()) im.items.emplace_back(q.value(0).toString().trimmed(), amountText(q.value(1)));
  }
  // The grid has 7 rows of three name and amount pairs, which makes 21. Lines beyond that are cut
  // from the display but still count, since the total was summed separately.
  if (im.items.size() > size_t(kImageItems)) im.items.resize(kImageItems);
  im.totalAmount = total;
  im.total = amountText(total);
  // The capitals are formed from the absolute value, so the added mark is what tells a refund: a
  // total of -120.00 reads as 120.00 in capitals followed by (退款).
  im.capitals = FormatAmountCapitals(total.abs());
  if (total < Money::fromUnits(1)) im.capitals += QStringLiteral("(退款)");
  return im;
}

}  // namespace

// Works in layers, and later ones overwrite earlier ones: the header's amounts first, then the
// item total, the reset of payment lines for non-medical papers, the fee grid, and last the
// replacements for reprint marks "8" and "9". Moving a block changes which value wins.
InvoiceImage BuildInvoiceImage(Database& db, const InvoiceImageSettings& s, const InvoiceImageRequest& r) {
  if (r.mode == "2") return buildSplitImage(db, s, r);
  InvoiceImage im;
  im.serialLine = QStringLiteral("NO: ") + r.serial;
  im.title = QStringLiteral("Varnesh省医疗机构住院收费票据");
  // Both conditions are needed; a certificate under another ZY_FPGE00 keeps the title of the
  // receipt set above.
  if (r.certificate && s.ZY_FPGE00 == "1") im.title = QStringLiteral("Kelduin市医疗机构住院收费证明");
  const QString zero = QStringLiteral("0.00");
  for (QString* t : {&im.cashReceived, &im.transferReceived, &im.cashRefund, &im.transferRefund, &im.cashToCollect,
                     &im.transferToCollect, &im.fund, &im.account, &im.selfPaid, &im.total})
    *t = zero;

  // The certificate finds its header by settlement number alone, while the ordinary image also
  // requires the stay to match.
  QSqlQuery h = r.certificate
                    ? db.select(QStringLiteral("select * from VW_ZY_FP0000 where JZDH00 = :n"), {{":n", r.settlement}})
                    : db.select(QStringLiteral("select * from VW_ZY_FP0000 where JZDH00 = :n and ZYID00 = :z"),
                                {{":n", r.settlement}, {":z", r.stay}});
  const InvoiceRows header = rowsOf(h);
  const QVariantMap row = header.isEmpty() ? QVariantMap() : header.front();
  const QString number = QString::number(r.settlement);
  im.name = text(row, "XM0000");
  im.inpatientNo = text(row, "ZYH000");
  im.settlementNo = text(row, "JZDH00");
  im.ward = text(row, "DQBQMC");
  im.cashier = text(row, "JZYXM0");
  im.date = text(row, "JZRQ00").isEmpty() ? QString() : FormatDateCn(text(row, "JZRQ00"));
  if (r.certificate) im.insuranceNoLine = QStringLiteral("保险号:") + text(row, "YBID00");
  im.cashReceived = amountText(row.value("YSZJE0"));
  im.transferReceived = amountText(row.value("ZZZJE0"));
  // What is left to refund; a negative balance is still to collect.
  const auto split = [&](const QVariant& v, QString& refund, QString& collect) {
    const Money m = Money::fromVariant(v);
    refund = m < Money() ? zero : amountText(m);
    collect = m < Money() ? amountText(m.abs()) : zero;
  };
  split(row.value("XJYE00"), im.cashRefund, im.cashToCollect);
  split(row.value("ZZYE00"), im.transferRefund, im.transferToCollect);
  const Money publicExpense = Money::fromVariant(row.value("GFJE00"));
  // The reduction is shown when it prints as something other than 0.00 and SFJSDW is "Y".
  // Otherwise the fund line is the insurance text of kind "1".
  if (amountText(publicExpense) == zero || text(row, "SFJSDW") != "Y")
    im.fund = GetYBInvoiceText(db, "1", number);
  else
    im.fund = amountText(publicExpense) + QStringLiteral("(减免)");
  Money account = Money::fromVariant(row.value("GRZHZF"));
  // SBGRZH is added to the account payment unless the YBBHSB list holds 14.
  if (!ListHolds(text(row, "YBBHSB"), QStringLiteral("14"))) account += Money::fromVariant(row.value("SBGRZH"));
  im.account = amountText(account);
  QString insurance = GetYBInvoiceText(db, "2", number);
  if (r.certificate) insurance += GetYBInvoiceText(db, "6", number);
  // This must run before the next statement, which rewrites transferRefund with refund wording;
  // both calls need the plain amount.
  im.insuranceLine = FormatRefundWayText(insurance, im.transferRefund, QString(), "0");
  im.transferRefund = FormatRefundWayText(QString(), im.transferRefund, GetYBInvoiceText(db, "7", number), "1");
  im.selfPaid = amountText(row.value("ZFJE00"));

  // The item total: the paper's own lines, else the settlement's items of
  // the paper's kind, else all of them.
  const QString medical = r.paperKind == 3 ? QStringLiteral("Y") : QStringLiteral("N");
  const Binds bySettlement{{":n", r.settlement}};
  // Paper kind 3 selects the medical items, SFYLXM "Y"; any other kind selects "N".
  const Binds byKind{{":n", r.settlement}, {":y", medical}};
  Money items;
  // Each fallback runs when the sum before it is not above zero. If the paper has no lines and the
  // settlement has no items of its kind, but 310.00 in all, the result is 310.00. With SF_SFCFFP
  // "Y" there is no fallback: just the items of the paper's kind with a non-zero ZFBL00 count, and
  // the result may be zero.
  if (s.SF_SFCFFP != "Y") {
    items = sumOf(db, QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_PJSYMX where PJH000 = :p"),
                  {{":p", r.paper}});
    if (items <= Money())
      items = sumOf(db, QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_JZMX00 where JZDH00 = :n and SFYLXM = :y"),
                    byKind);
    if (items <= Money())
      items = sumOf(db, QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_JZMX00 where JZDH00 = :n"), bySettlement);
  } else {
    items = sumOf(db,
                  QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_JZMX00 where JZDH00 = :n and SFYLXM = :y "
                                 "and ZFBL00 <> 0"),
                  byKind);
  }
  // A certificate states the item sum as it is; an invoice passes it through GetFPTotalAmount
  // together with the header's BZFPGS and BZFPJE.
  Money total = r.certificate ? items
                              : GetFPTotalAmount(db, text(row, "BZFPGS"), r.stay, r.settlement, items,
                                                 Money::fromVariant(row.value("BZFPJE")));

  // Payment lines only for an invoice of medical items.
  const QString firstKind =
      db.scalar(QStringLiteral("select SFYLXM from ZY_JZMX00 where JZDH00 = :n and SFYLXM = :y") +
                    (s.SF_SFCFFP == "N" ? QString() : QStringLiteral(" and ZFBL00 <> 0")) +
                    QStringLiteral(" order by XMBH00"),
                byKind)
          .toString()
          .trimmed();
  // The query filters on the paper's own kind, so "Y" can come back just for kind 3 with at least
  // one matching item. A paper of another kind, or one with no such item, loses its payment lines;
  // selfPaid stays.
  if (firstKind != "Y") {
    for (QString* t : {&im.cashReceived, &im.transferReceived, &im.cashRefund, &im.transferRefund, &im.cashToCollect,
                       &im.transferToCollect})
      *t = zero;
    // An invoice keeps its account and fund amounts here, a certificate does not.
    if (r.certificate) im.account = im.fund = zero;
  }

  // The fee grid.
  if (s.ZY_SFXMYBJK == "Y" || r.certificate) {
    // A certificate takes this path whatever the switch says, so its grid names the items of the
    // list in BH0000 order.
    QSqlQuery q = db.select(
        QStringLiteral("select FPXMID, XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '3') <> '1' order by BH0000"));
    std::vector<std::pair<QString, QString>> all;
    while (q.next()) all.emplace_back(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    // Closed before the per-item lookups, for the same reason as in the split image.
    q.finish();
    for (const auto& [code, name] : all) im.items.emplace_back(name, GetJZItemAmountText(db, r.settlement, code));
  } else {
    // A header with BZFPGS "Y" has its display lines in ZY_BZFPMX, not in the settlement's item
    // table.
    QSqlQuery q = text(row, "BZFPGS") == "Y"
                      ? db.select(QStringLiteral("select XMMC00, XMJE00 from ZY_BZFPMX where JZDH00 = :n order by XMBH00"),
                                  bySettlement)
                      : db.select(QStringLiteral("select XMMC00, XMJE00 from ZY_JZMX00 where JZDH00 = :n order by XMBH00"),
                                  bySettlement);
    while (q.next()) im.items.emplace_back(q.value(0).toString().trimmed(), amountText(q.value(1)));
  }

  // An insured-items split paper: its own lines and total.
  if (r.reprintMark == "8" || r.reprintMark == "9") {
    // The total built above covers the settlement or its kind, so it is computed again from this
    // paper's lines alone, without the earlier fallbacks.
    const Money own = sumOf(db, QStringLiteral("select coalesce(sum(XMJE00), 0) from ZY_PJSYMX where PJH000 = :p"),
                            {{":p", r.paper}});
    total = GetFPTotalAmount(db, text(row, "BZFPGS"), r.stay, r.settlement, own,
                             Money::fromVariant(row.value("BZFPJE")));
    // The two marks divide the payers between the papers. "8" clears the deposits and selfPaid,
    // puts JZJE00 on the account line and leaves the fund as built; "9" clears account and fund
    // and leaves deposits and selfPaid.
    if (r.reprintMark == "8") {
      for (QString* t : {&im.cashReceived, &im.transferReceived, &im.cashRefund, &im.transferRefund,
                         &im.cashToCollect, &im.transferToCollect, &im.selfPaid})
        *t = zero;
      im.account = amountText(row.value("JZJE00"));
    } else {
      im.account = im.fund = zero;
    }
    // The grid was already filled with the settlement's items, which would otherwise stand before
    // the paper's own lines.
    im.items.clear();
    QSqlQuery q = db.select(
        QStringLiteral("select XMMC00, XMJE00 from ZY_PJSYMX where PJH000 = :p and XMJE00 <> 0 order by XMBH00"),
        {{":p", r.paper}});
    while (q.next()) im.items.emplace_back(q.value(0).toString().trimmed(), amountText(q.value(1)));
  }
  if (im.items.size() > size_t(kImageItems)) im.items.resize(kImageItems);
  im.totalAmount = total;
  im.total = amountText(total);
  im.capitals = FormatAmountCapitals(total.abs());
  if (total < Money::fromUnits(1)) im.capitals += QStringLiteral("(退款)");
  return im;
}

// The first failing check wins, so a voided paper of another cashier is reported as voided. The
// two flags closing each refusal are questionIcon and focusList; the group refusal is the one that
// sets questionIcon.
ReprintRefusal CheckReprintOwner(const QVariantMap& row, int operatorId, bool ownerOnly) {
  if (text(row, "TTLX00") == "0" && !text(row, "TTZYH0").isEmpty())
    return {QStringLiteral("团体个人不允许打印发票!"), QStringLiteral("非法操作"), true, true};
  // Anything other than "0" counts as voided, a blank state included.
  if (text(row, "PJZT00") != "0")
    return {QStringLiteral("您所选择的发票已作废,系统不能再进行发票补打操作!"), QStringLiteral("非法操作"), false, true};
  // JZY000 is the settling cashier's id; a NULL converts to 0 and so matches no operator with a
  // non-zero id.
  if (ownerOnly && row.value("JZY000").toLongLong() != operatorId)
    return {QStringLiteral("发票补打应该由该发票的所有人补打,您的身份不合法!!"), QStringLiteral("非法操作"), false, true};
  return {};
}

// Tests the settlement's amount, BRZJE0, not the paper's line sum BRZJE1. Zero alone is refused,
// so a negative refund invoice passes. The list query has already turned a NULL into 0.
ReprintRefusal CheckReprintAmount(const QVariantMap& row) {
  if (Money::fromVariant(row.value("BRZJE0")).isZero())
    return {QStringLiteral("住院发票的合计金额为零,系统不打印该发票!"), QStringLiteral("系统提示"), false, true};
  return {};
}

ReprintRefusal CheckSplitTemplate(const QString& reprintMark) {
  // Papers without mark "8" or "9" do not use these templates and pass at once.
  if (reprintMark != "8" && reprintMark != "9") return {};
  // Mark "8" asks for template 1 and "9" for template 2.
  const QString name = SplitFPTemplateOf(reprintMark == "8" ? 1 : 2);
  if (QFileInfo::exists(LayoutFilePath(name))) return {};
  return {name + QStringLiteral(".fr3 打印模板不存在，请和管理员联系！"), QStringLiteral("系统提示")};
}

ReprintRefusal CheckReprintServices(const ReprintServiceState& s) {
  if (s.eBillState == 2)
    return {QStringLiteral("新财政发票远程连接失败,无法正常打印发票！"), QStringLiteral("错误")};
  const QString serial = s.newSerial.trimmed();
  // State 2 has returned above, so this covers states 0 and 1. Serial "0" means no number came
  // from the stock and there is nothing to hand over: with flag "0", serial 12345678 is refused
  // and serial "0" passes.
  if (s.eBillState >= 0 && s.issuedFlag.trimmed() != QLatin1String("1") && serial != QLatin1String("0"))
    return {QStringLiteral("票据号[") + serial +
                QStringLiteral("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"),
            QStringLiteral("错误")};
  // With the electronic bill in state 0 or 1 a lost invoicing link does not stop the reprint.
  if (s.invoicingInUse && !s.invoicingConnected && s.eBillState == -1)
    return {QStringLiteral("连接开票系统不成功,请检查系统！"), QStringLiteral("错误")};
  return {};
}

// Opens no transaction of its own and does not roll back on a refusal; both are left to the
// caller, as MergeInvoices does.
ReprintOutcome DrawLoosePaper(Database& db, int operatorId, const QString& serial) {
  ReprintOutcome out;
  StoredProc paper(db, "SP_ZY_ZDYFP0_PJ");
  paper.set("AD_CZY000", operatorId)
      .set("AS_PJXH00", serial.trimmed())
      .set("AD_PJH000", 0)
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  paper.exec();
  out.message = paper.get("AS_YHMSG0").toString().trimmed();
  out.detail = paper.get("AS_SYSMSG").toString().trimmed();
  if (!out.message.isEmpty()) return out;
  out.ok = true;
  out.paper = paper.get("AD_PJH000").toLongLong();
  // AS_PJXH00 goes in as the wanted serial and is read back afterwards, so callers should go on
  // with out.serial and not with the serial they passed.
  out.serial = paper.get("AS_PJXH00").toString().trimmed();
  return out;
}

void MarkPaperPrinted(Database& db, qint64 paper) {
  TransactionGuard tx(db);
  // The same mark ReprintInvoice sets within its transaction when no paper is to follow.
  db.exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'Y' where PJH000 = :p"), {{":p", paper}});
  tx.commit();
}

QString CheckMergeCount(int ticked) {
  if (ticked == 0) return QStringLiteral("非法操作,请先选择要合并打印的发票!");
  if (ticked == 1) return QStringLiteral("非法操作,合并打印的发票的数量至少要在两张发票以上!");
  return {};
}

ReprintOutcome MergeInvoices(Database& db, const std::vector<qint64>& settlements, const QString& serial,
                             int operatorId, const QString& operatorName) {
  ReprintOutcome out;
  // Checked again here whatever the form did, and before the transaction opens, so a wrong count
  // never reaches the database.
  out.message = CheckMergeCount(int(settlements.size()));
  if (!out.message.isEmpty()) return out;
  TransactionGuard tx(db);
  // Replaces the whole outcome: from here ok is true and the new paper's id and serial are filled
  // in, although nothing is committed yet.
  out = DrawLoosePaper(db, operatorId, serial);
  if (!out.ok) {
    tx.rollback();
    return out;
  }
  for (qint64 settlement : settlements) {
    StoredProc sp(db, "SP_ZY_FPHBDY");
    // Each settlement is sent the same new paper id and serial, which is what puts them together
    // on one paper.
    sp.set("AD_NEWPJH", out.paper)
        .set("AS_PJXH00", out.serial)
        .set("AD_JZDH00", settlement)
        .set("AD_CZY000", operatorId)
        .set("AS_CZYXM0", operatorName)
        .set("AS_YHMSG0", QString())
        .set("AS_SYSMSG", QString());
    sp.exec();
    const QString refusal = sp.get("AS_YHMSG0").toString().trimmed();
    if (!refusal.isEmpty()) {
      tx.rollback();
      // A fresh outcome is returned because out already says ok and names the drawn paper, which
      // the rollback has just undone.
      ReprintOutcome refused;
      refused.message = refusal;
      refused.detail = sp.get("AS_SYSMSG").toString().trimmed();
      return refused;
    }
  }
  tx.commit();
  return out;
}

namespace {

// One electronic-bill call of the reprint, its result stored on success.
bool callEBill(Database& db, const ReprintRequest& r, int kind, qint64 receipt, const QString& number) {
  // The shared record is filled before the call and keeps the result afterwards, also on a
  // failure; runBillServices later adds PrintPaperInvoice to it.
  cashier::CallBillRecord& bill = cashier::CallBillInfo();
  bill.BillState = r.eBillState;
  bill.Kind = kind;
  bill.PatientId = r.patient;
  bill.SettlementNo = r.settlement;
  bill.ReceiptId = receipt;
  bill.BillNo = number.trimmed();
  bill.RangeId = 0;
  bill.CommitFlag = QStringLiteral("N");
  // Any result other than 0 is a failure, and nothing is saved for it. No failure text is set
  // either, so the caller sees ok false with empty texts.
  bill.Result = cashier::CallEBillService(db, r.eBill, bill.BillNo, kind, r.patient, r.settlement, receipt, 0);
  if (bill.Result != 0) return false;
  cashier::SaveEBillResult(db, bill.BillNo, QStringLiteral("N"), kind, r.patient, r.settlement, receipt, 0);
  return true;
}

// One request to the non-tax platform; its reply text on a failure.
bool sendNonTax(Database& db, const ReprintRequest& r, const QString& code, const QString& flag, const QString& text,
                QString* error) {
  cashier::NonTaxCallRecord& call = cashier::NonTaxCallInfo();
  // Starts from an empty record so that no reply or error text of an earlier call survives into
  // this one.
  call = cashier::NonTaxCallRecord{};
  call.Code = code;
  call.Flag = flag;
  call.Text = text;
  call.StayId = r.stay;
  call.SettlementNo = r.settlement;
  call.Result = cashier::SendNonTaxBill(db, r.nonTax, call);
  if (call.Result == 0) return true;
  *error = call.ErrorText;
  return false;
}

// The bill services' steps inside the reprint's transaction; false with the
// outcome's failure set (or left empty when the service said it).
bool runBillServices(Database& db, const ReprintRequest& r, ReprintOutcome& out) {
  // The non-tax platform takes precedence: this block returns on both paths, so neither the
  // electronic bill nor the invoicing system is called when it is on.
  if (r.nonTax.on()) {
    // The platform holds the invoice: no paper follows.
    out.printPaper = false;
    QString error;
    // The void request goes out in either case, with voidOld carried as its "Y" or "N" flag. The
    // || keeps the order strict: if the void fails, the print request is not sent.
    if (!sendNonTax(db, r, cashier::kNonTaxVoid, r.voidOld ? QStringLiteral("Y") : QStringLiteral("N"),
                    QStringLiteral("发票补打作废|") + r.oldSerial.trimmed(), &error) ||
        !sendNonTax(db, r, r.nonTax.printCode(), QStringLiteral("Y"), QStringLiteral("发票重新打印|") + out.serial,
                    &error)) {
      out.failureCaption = QStringLiteral("提示");
      out.failureText = QStringLiteral("住院发票补打错误:") + error;
      return false;
    }
    return true;
  }
  // State 0 uses the ordinary void and reprint kinds, state 1 the emergency ones. Without voidOld
  // the void is skipped, yet the new bill is still issued.
  if (r.eBillState == 0 || r.eBillState == 1) {
    if (r.voidOld &&
        !callEBill(db, r, r.eBillState == 0 ? cashier::kEBillVoid : cashier::kEBillEmergencyVoid, r.oldReceipt,
                   r.oldSerial))
      return false;
    const int kind = r.eBillState == 0 ? cashier::kEBillReprint : cashier::kEBillEmergencyInvoice;
    // The void above names the old receipt from the list row, whereas the receipt for the new bill
    // is looked up now, after the procedure has run.
    if (!callEBill(db, r, kind, GetJSFPPJH(db, r.patient, r.settlement), out.serial)) return false;
    // Connected, the service holds the new bill; in emergency mode the paper
    // is the bill until the upload.
    out.printPaper = r.eBillState == 1;
    cashier::CallBillInfo().PrintPaperInvoice = out.printPaper ? QStringLiteral("Y") : QStringLiteral("N");
  }
  // Reached with printPaper still true when the electronic bill is off or in emergency mode. A
  // ticked voidOld suppresses this void, the reverse of its meaning for the other services.
  if (out.printPaper && r.kp.inUse() && !r.voidOld &&
      !VoidKPInvoice(db, r.kp, r.kp.ZY_KP_ZYFPDYPLBH, r.oldSerial, r.settlement)) {
    out.failureCaption = QStringLiteral("提示");
    out.failureText = QStringLiteral("开票系统作废票据失败！");
    return false;
  }
  return true;
}

}  // namespace

ReprintOutcome ReprintInvoice(Database& db, const ReprintRequest& r) {
  ReprintOutcome out;
  TransactionGuard tx(db);
  StoredProc sp(db, "SP_ZY_FPBD00_REG000");
  // as_commit goes in as "N" because the transaction must stay open until the bill services have
  // answered; this function ends it.
  sp.set("AD_PJH000", r.paper)
      .set("AS_YJJXH0", r.serial.trimmed())
      .set("AD_CZY000", r.operatorId)
      .set("AS_CZYXM0", r.operatorName)
      .set("AS_CZBZ00", "1")
      .set("AD_NEWPJH", 0)
      .set("as_commit", "N")
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  sp.exec();
  out.message = sp.get("AS_YHMSG0").toString().trimmed();
  out.detail = sp.get("AS_SYSMSG").toString().trimmed();
  if (!out.message.isEmpty()) {
    tx.rollback();
    return out;
  }
  out.paper = sp.get("AD_NEWPJH").toLongLong();
  // The procedure may return the very paper it was given, and then no new paper was drawn.
  out.samePaper = out.paper == r.paper;
  out.serial = db.scalar(QStringLiteral("select PJXH00 from ZY_PJSYQK where PJH000 = :p"), {{":p", out.paper}})
                   .toString()
                   .trimmed();
  // On a failure the outcome still holds the paper id and serial the rollback has undone, so
  // callers must look at ok before using them.
  if (!runBillServices(db, r, out)) {
    tx.rollback();
    return out;
  }
  // A serial the bill went out under electronically is used, so a later
  // reprint does not take it for a blank paper.
  if (!out.printPaper)
    db.exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'Y' where PJH000 = :p"), {{":p", out.paper}});
  tx.commit();
  out.ok = true;
  return out;
}

ReprintOutcome ReprintSettlementInvoice(Database& db, qint64 paper, const QString& serial, int operatorId,
                                        const QString& operatorName) {
  // Fills just the fields the procedure reads. eBillState stays at its default of -1, and the
  // patient, stay and settlement numbers stay 0, so this route suits a reprint that involves no
  // bill service.
  ReprintRequest r;
  r.paper = paper;
  r.serial = serial;
  r.operatorId = operatorId;
  r.operatorName = operatorName;
  return ReprintInvoice(db, r);
}

}  // namespace his::printing

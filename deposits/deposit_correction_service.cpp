/*
 * Finds deposit payments for the correction windows and carries out refunds, voids and reprints
 * through stored procedures. The searches share one path: SearchRefusal checks the typed criteria,
 * a fixed query sets the kind of payment, and addCommon appends the remaining conditions with
 * their bound values. The procedures are told not to commit, so the transaction is decided here
 * from their result, or by the caller in the open-work refund. Approver codes and card passwords
 * are compared in encoded form.
 */
#include "deposits/deposit_correction_service.h"

#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::deposits {

// No value means that no usable staff row exists, which differs from a row whose code is empty;
// callers have to keep the two apart.
std::optional<QString> ApproverCode(Database& db) {
  QSqlQuery q = db.select("select DLMM00 from BM_YGBM00 where XKH000 = 'FCT' and CZBZ00 <> '2'");
  if (!q.next()) return std::nullopt;
  return q.value(0).toString().trimmed();
}

// The typed text is encoded and compared with the stored one, which is never decoded. Blanks
// around either are ignored.
bool ApproverCodeMatches(const QString& stored, const QString& typed) {
  return EncodePassword(typed.trimmed()) == stored.trimmed();
}

std::optional<CardHolder> FindCardHolder(Database& db, const QString& cardNo) {
  QSqlQuery q = db.select("select ICKH00, ICKMM0, BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1' "
                          "and BRID00 is not null",
                          {{":lvICKH00", cardNo.trimmed()}});
  if (!q.next()) return std::nullopt;
  // The members are filled in another order than the columns are selected: the patient is column
  // 2, the card number 0 and the stored password 1.
  return CardHolder{q.value(2).toLongLong(), q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

bool CardPasswordMatches(const CardHolder& holder, const QString& typed) {
  return ApproverCodeMatches(holder.storedPassword, typed);
}

namespace {

// The method codes of a restriction text ("1,8"); nullopt when an item is no
// whole number.
std::optional<QList<int>> restrictionCodes(const QString& text) {
  // "1,8", "1,,8" and "'1','8'" all give 1 and 8. An empty text gives an empty list, not nullopt,
  // and the two lead to different results: no payment found, or a refusal.
  QList<int> codes;
  for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    QString t = item.trimmed();
    // The restriction function quotes its codes for an IN list.
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\'')) t = t.mid(1, t.size() - 2).trimmed();
    const int code = t.toInt(&ok);
    // One bad item rejects the whole text; skipping it would quietly apply a different restriction
    // from the one configured.
    if (!ok) return std::nullopt;
    codes << code;
  }
  return codes;
}

// Blank passes because it means no limit. addCommon dereferences its parsed amounts on the
// strength of this test.
bool isAmount(const QString& text) { return text.trimmed().isEmpty() || Money::parse(text.trimmed()).has_value(); }

// Appends the conditions every list shares, on the columns of VW_ZY_BRJFB0
// under the alias `a`.
void addCommon(QString& sql, Binds& binds, const PaymentSearch& s, const QString& a) {
  // Both dates are inclusive and are applied whatever the other criteria. Each piece starts with "
  // and ", so the query passed in must already have its where clause.
  sql += " and " + a + ".JFRQ00 >= :lvJFRQ00 and " + a + ".JFRQ00 <= :lvJFRQ01";
  binds.push_back({":lvJFRQ00", s.from});
  binds.push_back({":lvJFRQ01", s.to});
  if (s.cardPatient != 0) {
    sql += " and " + a + ".BRID00 = :lvBRID00";
    binds.push_back({":lvBRID00", s.cardPatient});
  }
  if (!s.cardNo.trimmed().isEmpty()) {
    sql += " and " + a + ".BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')";
    binds.push_back({":lvICKH00", s.cardNo.trimmed()});
  }
  if (!s.name.trimmed().isEmpty()) {
    sql += " and " + a + ".BRXM00 like :lvBRXM00";
    binds.push_back({":lvBRXM00", s.name.trimmed() + "%"});
  }
  if (!s.sex.trimmed().isEmpty()) {
    sql += " and " + a + ".BRXB00 like :lvBRXB00";
    binds.push_back({":lvBRXB00", s.sex.trimmed() + "%"});
  }
  // Two record numbers form an inclusive range. A single one, in either field, is an exact match
  // and not an open range: "100" with the other blank finds only 100.
  const QString r1 = s.recordFrom.trimmed(), r2 = s.recordTo.trimmed();
  if (!r1.isEmpty() && !r2.isEmpty()) {
    sql += " and " + a + ".MRN000 >= :lvMRN000 and " + a + ".MRN000 <= :lvMRN001";
    binds.push_back({":lvMRN000", r1});
    binds.push_back({":lvMRN001", r2});
  } else if (!r1.isEmpty() || !r2.isEmpty()) {
    sql += " and " + a + ".MRN000 = :lvMRN000";
    binds.push_back({":lvMRN000", r1.isEmpty() ? r2 : r1});
  }
  if (!s.amountFrom.trimmed().isEmpty()) {
    sql += " and " + a + ".JFJE00 >= :lvJFJE00";
    // This dereference, like the one for the upper limit, needs SearchRefusal to have passed; the
    // three list functions call it before they get here.
    binds.push_back({":lvJFJE00", Money::parse(s.amountFrom.trimmed())->toVariant()});
  }
  if (!s.amountTo.trimmed().isEmpty()) {
    sql += " and " + a + ".JFJE00 <= :lvJFJE01";
    binds.push_back({":lvJFJE01", Money::parse(s.amountTo.trimmed())->toVariant()});
  }
  // "Y" means no restriction. Otherwise each code gets its own parameter: "1,8" becomes "in
  // (:lvZFFS0, :lvZFFS1)" with 1 and 8 bound.
  if (s.payRestriction.trimmed() != "Y") {
    const QList<int> codes = restrictionCodes(s.payRestriction).value_or(QList<int>());
    QStringList names;
    for (int i = 0; i < codes.size(); ++i) {
      names << QString(":lvZFFS%1").arg(i);
      binds.push_back({names.last(), codes[i]});
    }
    // An empty restriction allows no method at all.
    sql += names.isEmpty() ? " and 1 = 0" : " and " + a + ".ZFFS00 in (" + names.join(", ") + ")";
  }
  if (!s.cashier.trimmed().isEmpty()) {
    sql += " and " + a + ".CZYXM0 = :lvCZYXM0";
    binds.push_back({":lvCZYXM0", s.cashier.trimmed()});
  }
  // Here -1 means no criterion, so 0 is searched as a ward number, while deskWard further down
  // uses 0 for none. This ward is compared with the payment row, deskWard with the patient's rows
  // in ZY_BRXXB0.
  if (s.ward != -1) {
    sql += " and " + a + ".BQBH00 = :lvBQBH00";
    binds.push_back({":lvBQBH00", s.ward});
  }
  if (!s.bed.trimmed().isEmpty()) {
    // The bed is resolved to the stay recorded for it at the time of the search, so payments of
    // earlier occupants are not found.
    sql += " and " + a + ".ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)";
    binds.push_back({":lvCH0000", s.bed.trimmed()});
  }
  if (s.deskWard != 0) {
    // With exists, a payment is listed once even if several rows of the patient match; a join
    // would repeat it.
    sql += " and exists (select 1 from ZY_BRXXB0 w where w.BRID00 = " + a + ".BRID00 and w.DQBQ00 = :lvDQBQ00)";
    binds.push_back({":lvDQBQ00", s.deskWard});
  }
}

}  // namespace

// The list functions return an empty result for a refused search, just as when nothing matches. A
// caller that wants to show the reason has to ask here first.
QString SearchRefusal(const PaymentSearch& s) {
  if (!isAmount(s.amountFrom) || !isAmount(s.amountTo)) return QStringLiteral("交款金额必须是数字,请重新输入!");
  if (s.payRestriction.trimmed() != "Y" && !restrictionCodes(s.payRestriction))
    return QStringLiteral("操作员的支付方式限制不是支付方式编码,请与系统管理员联系!");
  return {};
}

Rows LoadRefundableReceipts(Database& db, const PaymentSearch& s) {
  if (!SearchRefusal(s).isEmpty()) return {};
  // Only positive amounts with JFBZ00 '0' and JZDH00 0 can be refunded from this list, which keeps
  // out lines already marked as refunds or voids.
  QString sql = "select a.* from VW_ZY_BRJFB0 a where a.ZFFS00 in (1, 2, 8, 24, 25) and a.JFLBID = 2 and a.JZDH00 = 0 "
                "and a.JFJE00 > 0 and a.JFBZ00 = '0'";
  Binds binds;
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += " and a.ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", s.stayNo.trimmed()});
  }
  addCommon(sql, binds, s, "a");
  QSqlQuery q = db.select(sql + " order by a.DJH000 desc", binds);
  return RowsOf(q);
}

Rows LoadVoidablePayments(Database& db, const PaymentSearch& s) {
  if (!SearchRefusal(s).isEmpty()) return {};
  // The join adds the receipt's PJZT00 to each row and drops payments without a row in ZY_PJSYQK.
  // Unlike the refundable list, this one tests neither JFBZ00 nor the sign of the amount.
  QString sql = "select a.*, b.PJZT00 from VW_ZY_BRJFB0 a, ZY_PJSYQK b where a.PJH000 = b.PJH000 "
                "and a.ZFFS00 in (1, 2, 8, 24, 25) and a.JZDH00 = 0 and a.JFLBID = 2";
  Binds binds;
  addCommon(sql, binds, s, "a");
  QSqlQuery q = db.select(sql + " order by a.DJH000 desc", binds);
  return RowsOf(q);
}

Rows LoadDepositQuery(Database& db, const PaymentSearch& s, const QueryBoxes& boxes, QuerySort sort) {
  if (!SearchRefusal(s).isEmpty()) return {};
  // The columns the list shows and the reprint reads, not the view's all.
  QString sql = "select a.DJH000, a.MRN000, a.BRXM00, a.JFJE00, a.ZFFSMC, a.JFRQ00, a.JFSJ00, a.CZYXM0, a.PJXH00, "
                "case when a.JZDH00 = 0 then ' ' else '回收' end HSBZ00, a.ZPDWMC, a.ZPH000, a.ZPKHYH, a.JFBZ00, "
                "a.JFLBID, a.JFCZY0, a.PLBH00, a.PJH000, a.ZYH000, a.ZYID00, a.BRID00 from VW_ZY_BRJFB0 a "
                "where a.ZFFS00 in (1, 2, 8) and a.JFLBID = 2 and a.PLBH00 in (4, 8)";
  Binds binds;
  if (!s.stayNo.trimmed().isEmpty()) {
    // The inpatient number is resolved to the patient, so payments from the patient's other stays
    // appear too; the refundable list compares the number directly.
    sql += " and a.BRID00 in (select BRID00 from ZY_BRXXB0 where ZYH000 = :lvZYH000)";
    binds.push_back({":lvZYH000", s.stayNo.trimmed()});
  }
  addCommon(sql, binds, s, "a");
  QStringList flags;
  if (boxes.payments) flags << "'0'";
  if (boxes.refunds) flags << "'1'";
  if (boxes.voids) flags << "'2'";
  // One or two ticked boxes narrow the list, for example payments and voids give "in ('0', '2')".
  // None ticked and all three ticked both leave the flag unfiltered.
  if (flags.size() == 1 || flags.size() == 2) sql += " and a.JFBZ00 in (" + flags.join(", ") + ")";
  // Whatever the boxes say, a void line is listed only when its amount is above zero.
  sql += " and (a.JFBZ00 <> '2' or a.JFJE00 > 0)";
  // The document number settles ties in the first three orders, so equal keys keep the same
  // sequence from one search to the next.
  switch (sort) {
    case QuerySort::RecordNo: sql += " order by a.MRN000, a.DJH000"; break;
    case QuerySort::Serial: sql += " order by a.PJXH00, a.DJH000"; break;
    case QuerySort::PayDate: sql += " order by a.JFRQ00, a.DJH000"; break;
    case QuerySort::Document: sql += " order by a.DJH000 desc"; break;
  }
  QSqlQuery q = db.select(sql, binds);
  return RowsOf(q);
}

std::optional<QPair<QString, QString>> StayDates(Database& db, const QString& stayNo) {
  // With several matching stays the latest admission wins, because only the first row is read. A
  // stay without a discharge date ends on the server's current date, and state '9' is left out.
  QSqlQuery q = db.select(
      "select RYRQ00, coalesce(CYRQ00, SERVER_DATE()) from ZY_BRXXB0 where ZYH000 = :lvZYH000 and BRZT00 <> '9' "
      "order by RYRQ00 desc",
      {{":lvZYH000", stayNo.trimmed()}});
  if (!q.next()) return std::nullopt;
  return QPair<QString, QString>(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
}

namespace {

// The two messages are copied only on failure; after a success they stay empty.
CorrectionResult resultOf(const StoredProc& sp) {
  CorrectionResult r;
  r.ok = sp.succeeded();
  if (!r.ok) {
    r.message = sp.userMessage();
    r.detail = sp.systemMessage();
  }
  return r;
}

// Runs one correction as a transaction of its own: committed when the
// procedure succeeds, rolled back (and nothing kept) when it refuses.
template <typename Run>
CorrectionResult inOwnTransaction(Database& db, Run run) {
  TransactionGuard tx(db);
  const CorrectionResult r = run();
  if (r.ok)
    tx.commit();
  else
    tx.rollback();
  return r;
}

}  // namespace

// Neither commits nor rolls back, so it can be one step of a larger transaction. The caller must
// check ok and end that transaction itself.
CorrectionResult RefundDepositReceiptInOpenWork(Database& db, const ReceiptRefund& r) {
  StoredProc sp(db, "SP_ZY_BRYJJ0_TK0000");
  // AD_NEWDJH and the two message parameters carry results back and get only starting values here.
  // as_commit "N" leaves the commit outside the procedure; with a commit inside, a later rollback
  // could not undo the refund.
  sp.set("AD_DJH000", r.document)
      .set("AD_CZY000", r.operatorId)
      .set("AS_CZYXM0", r.operatorName)
      .set("AS_YJJXH0", r.serial.trimmed())
      .set("AS_JFYY00", r.approval.reason)
      .set("AS_JFSHR0", r.approval.approver.trimmed())
      .set("AS_JFSHSJ", r.approval.date)
      .set("AD_NEWDJH", 0)
      .set("as_TKFS00", r.inCash ? "Y" : "N")
      .set("as_commit", "N")
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  sp.exec();
  CorrectionResult out = resultOf(sp);
  // The new document number is read only after a success, so a refused refund keeps the result's
  // default.
  if (out.ok) out.newDocument = sp.get("AD_NEWDJH").toLongLong();
  return out;
}

CorrectionResult RefundDepositReceipt(Database& db, const ReceiptRefund& r) {
  return inOwnTransaction(db, [&] { return RefundDepositReceiptInOpenWork(db, r); });
}

CorrectionResult VoidDepositPayment(Database& db, qint64 document, const Approval& a) {
  // A void reports only success or the messages; unlike a refund it reads back no new document
  // number.
  return inOwnTransaction(db, [&] {
    StoredProc sp(db, "SP_ZY_BRYJJ0_ZUOFEI");
    sp.set("AD_DJH000", document)
        .set("AS_JFYY00", a.reason)
        .set("AS_JFSHR0", a.approver.trimmed())
        .set("AS_JFSHSJ", a.date)
        .set("as_commit", "N")
        .set("AS_YHMSG0", QString())
        .set("AS_SYSMSG", QString());
    sp.exec();
    return resultOf(sp);
  });
}

CorrectionResult ReprintDepositReceipt(Database& db, const ReceiptReprint& r) {
  return inOwnTransaction(db, [&] {
    StoredProc sp(db, "SP_ZY_FPBD00_REG000");
    // AD_PJH000 takes the number of the existing receipt, and the replacement's number comes back
    // in AD_NEWPJH. The refund flag selects operation "4" instead of "2".
    sp.set("AD_PJH000", r.paper)
        .set("AS_YJJXH0", r.serial.trimmed())
        .set("AD_CZY000", r.operatorId)
        .set("AS_CZYXM0", r.operatorName)
        .set("AS_CZBZ00", r.refund ? "4" : "2")
        .set("AD_NEWPJH", 0)
        .set("as_commit", "N")
        .set("AS_YHMSG0", QString())
        .set("AS_SYSMSG", QString());
    sp.exec();
    CorrectionResult out = resultOf(sp);
    if (out.ok) out.newPaper = sp.get("AD_NEWPJH").toLongLong();
    return out;
  });
}

Money AccountBalanceOf(Database& db, qint64 document) {
  // The payment supplies both the patient and JFLBID. Matching on the patient alone could return
  // the balance of an account under another JFLBID.
  return Money::fromVariant(db.scalar(
      "select z.ZYE000 from ZY_BRZHXX z, ZY_BRJFB0 a where z.BRID00 = a.BRID00 and z.JFLBID = a.JFLBID and a.DJH000 = :d",
      {{":d", document}}));
}

QString StockNumber(Database& db, int kind, int operatorId) {
  const QVariant v = db.scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y'",
                               {{":k", kind}, {":h", operatorId}});
  // A null result becomes "0", so the caller gets that text when no number in use is found for
  // this kind and operator.
  return v.isNull() ? QStringLiteral("0") : v.toString().trimmed();
}

}  // namespace his::deposits

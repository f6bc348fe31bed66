/*
 * Composes the select for a list of papers, colours its rows and answers what one paper stands
 * for: the document to show again, the settlement behind an invoice, the patient and stay it
 * belongs to, and whether a slip may be marked as audited. The functions that take a PaperRow
 * branch on its kind and state first and then look up tables by paper or settlement id inside a
 * TransactionGuard. A refusal is returned as message text, not thrown. Only MarkSlipAudited
 * updates a table, so it alone commits.
 */
#include "report_framework/receipt_audit_service.h"

#include <QDateTime>
#include <QSqlQuery>

#include "core/base/small_routines.h"
#include "core/db/transaction_guard.h"

namespace his::report_framework {

namespace {

const QString kNotInvoice = QStringLiteral("您所选择的票据不是住院发票,请选择住院发票类型后再进行本操作!");
const QString kGone = QStringLiteral("该票据已作废,系统不再显示其详细信息!");
const QString kOldGone = QStringLiteral("查看发票信息失败!原因:发票对应的结算单号已无效!");

// The settlement of a paper id, 0 when none.
qint64 settlementOfPaper(Database& db, qint64 paper) {
  return db.scalar(QStringLiteral("select JZDH00 from ZY_JZB000 where PJH000 = :lvPJH000"),
                   {{QStringLiteral(":lvPJH000"), paper}})
      .toLongLong();
}

}  // namespace

// Overwrites sql but appends to binds, so entries already in the list stay there. Each optional
// condition below is added together with its bind, and an unset filter adds neither; keep the two
// in step when adding a filter.
void ComposePapers(const PaperFilter& f, QString& sql, Binds& binds) {
  // The constant condition lets the filters below start with " and" no matter which of them is
  // set.
  sql = QStringLiteral("select * from VW_ZY_PJSYQK where 1 = 1 ");
  const QString kind = f.kindName.trimmed();
  // The choice meaning all kinds is a display text of the list, so it must be kept from reaching
  // the database as a kind name.
  if (!kind.isEmpty() && kind != QStringLiteral("所有票据")) {
    sql += QStringLiteral(" and PLMC00 = :lvPLMC00");
    binds.emplace_back(QStringLiteral(":lvPLMC00"), kind);
  }
  AddPeriodConditions(sql, binds, QStringLiteral("DYRQ00"), QStringLiteral("DYSJ00"), QStringLiteral("DYRQ"), f.period);
  if (!f.operatorName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.emplace_back(QStringLiteral(":lvCZYXM0"), f.operatorName.trimmed());
  }
  const QString state = f.state.trimmed();
  if (!state.isEmpty() && state != QStringLiteral("所有")) {
    sql += QStringLiteral(" and PJZTMC = :lvPJZTMC");
    binds.emplace_back(QStringLiteral(":lvPJZTMC"), state);
  }
  const QString branch = f.branch.trimmed();
  // The branch is matched through departments: a paper passes when the operator's department
  // CZYKS0 is among those whose YYID00 is the branch.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" and CZYKS0 in (select BMBH00 from BM_BMBM00 where YYID00 = :lvYYID00)");
    binds.emplace_back(QStringLiteral(":lvYYID00"), branch);
  }
  sql += QStringLiteral(" order by PLBH00, DYRQ00, DYSJ00, PJH000");
}

// Works only on the texts handed in. Later rules overwrite earlier ones, so the order of the ifs
// is their priority. With kind 4, settlement "123" and insurerPrinted "0" the background is cyan;
// with insurerPrinted "55" it becomes violet, unless the name marks the paper as voided.
PaperColours PaperRowColours(const QString& settlement, const QString& insurerPrinted, const QString& name,
                             const QString& state, const QString& stateName, int kind, const QString& auditMark) {
  PaperColours c;
  // A receipt a settlement took back carries that settlement; an invoice
  // (kinds 3 and 10) carries its own, which says nothing of a take-back.
  const QString settled = settlement.trimmed();
  const bool invoice = kind == 3 || kind == 10;
  if (!invoice && !settled.isEmpty() && settled != QLatin1String("0")) c.background = QColor(0, 255, 255);
  const QString insurer = insurerPrinted.trimmed();
  if (!insurer.isEmpty() && insurer != QLatin1String("0") && name != QStringLiteral("票据作废"))
    c.background = QColor(128, 128, 255);
  // State "0" leaves the text colour invalid. For any other state, an empty one included, the
  // state name is tested before the paper's name, and red is what remains.
  if (state.trimmed() != QLatin1String("0"))
    c.text = stateName == QStringLiteral("虚拟")   ? QColor(Qt::gray)
             : name == QStringLiteral("票据作废") ? QColor(128, 0, 128)
                                                  : QColor(Qt::red);
  // Comes last so that an audited slip shows magenta even when its state has already chosen a
  // colour.
  if (kind == 6 && auditMark.trimmed() == QLatin1String("1")) c.text = QColor(255, 0, 255);
  return c;
}

// Fills one PaperDocument step by step and returns at the first branch that fits the kind:
// invoices (3 and 10), deposits (4 and 8), slips (6), and a refusal for anything else.
PaperDocument ResolvePaperDocument(Database& db, const PaperRow& row, bool auditMark) {
  PaperDocument d;
  d.paper = row.paper;
  const QString serial = row.serial.trimmed();
  TransactionGuard tx(db);
  // Captures d by reference and returns a copy of it, so a refused document still carries what was
  // set before, such as the paper and the split mode.
  const auto refused = [&](const QString& why) {
    d.kind = PaperDocument::Kind::Refused;
    d.message = why;
    return d;
  };
  const bool split = row.split == QLatin1String("8") || row.split == QLatin1String("9");
  // Set for every kind, and 1 also when the row is not split; the value means something only
  // together with Kind::SplitInvoice.
  d.splitMode = row.split == QLatin1String("9") ? 2 : 1;
  if (row.kind == 3 || row.kind == 10) {
    // State "1" is the voided case, handled after this block. Other states find the settlement
    // through mainPaper rather than paper.
    if (row.state != QLatin1String("1")) {
      d.settlement = settlementOfPaper(db, row.mainPaper);
      if (d.settlement == 0) return refused(kGone);
      d.kind = split ? PaperDocument::Kind::SplitInvoice : PaperDocument::Kind::Invoice;
      d.numberText = (auditMark ? QStringLiteral("(稽核)") : QString()) + QStringLiteral("NO: ") + serial;
      d.mark = QStringLiteral("稽核");
      d.publicExpense = true;
      return d;
    }
    // Two cases with different messages: the list does not carry the old settlement at all, or it
    // carries it and the value is 0.
    if (!row.hasOldSettlement) return refused(kOldGone);
    if (row.oldSettlement == 0) return refused(QStringLiteral("系统错误,查找不到对应的发票信息!"));
    // A voided split invoice takes the settlement of its main paper, a voided whole one the
    // settlement stored in its own row. The old settlement must be non-zero in both cases, as the
    // check above comes first.
    d.settlement = split ? settlementOfPaper(db, row.mainPaper) : row.oldSettlement;
    if (d.settlement == 0) return refused(QStringLiteral("系统错误,查找不到对应的发票信息!"));
    d.kind = split ? PaperDocument::Kind::SplitInvoice : PaperDocument::Kind::Invoice;
    d.numberText = QStringLiteral("[作废]") + serial;
    d.mark = QStringLiteral("作废");
    return d;
  }
  if (row.kind == 4 || row.kind == 8) {
    // The amounts stand in columns 2 to 4, which the loop below relies on. Requiring DJH000 turns
    // a paper without a deposit record into an empty result, although the join to ZY_BRJFB0 is a
    // left join.
    QSqlQuery q = db.select(QStringLiteral("select J.DJH000, B.ZYH000, NVL(A.XJJE00, 0), NVL(A.ZZJE00, 0), NVL(A.YHKJE0, 0),"
                                           " A.XM0000 from ZY_PJSYQK A left join ZY_BRJFB0 J on J.PJH000 = A.PJH000"
                                           " left join ZY_BRXXB0 B on B.BRID00 = J.BRID00 where A.PJH000 = :p"
                                           " and J.DJH000 is not null"),
                            {{QStringLiteral(":p"), row.paper}});
    if (!q.next()) return refused(kGone);
    d.kind = PaperDocument::Kind::Deposit;
    d.documentNo = q.value(0).toString();
    d.inpatientNo = q.value(1).toString().trimmed();
    d.patientName = row.name;
    d.numberText = (auditMark ? QStringLiteral("(稽核)") : QString()) + serial;
    const char* const names[] = {"现金", "转账", "银行卡"};
    // Names and columns run in parallel: index 0 is column 2, index 2 is column 4. Amounts of 100,
    // 0 and 50 give two entries, 现金 with 100 and 银行卡 with 50.
    for (int i = 0; i < 3; ++i) {
      const Money amount = Money::fromVariant(q.value(2 + i));
      if (!amount.isZero()) d.deposits.push_back({QString::fromUtf8(names[i]), amount});
    }
    return d;
  }
  if (row.kind == 6) {
    const QVariant slip = db.scalar(QStringLiteral("select JKDH00 from BM_JKB000 where PJH000 = :lvPJH000"),
                                    {{QStringLiteral(":lvPJH000"), row.paper}});
    // A missing number and a 0 are both treated as a slip that no longer exists.
    if (slip.isNull() || slip.toLongLong() == 0) return refused(kGone);
    d.kind = PaperDocument::Kind::Slip;
    d.slip = slip.toString();
    return d;
  }
  return refused(kGone);
}

// Settles kind and state from the row before touching the database: another kind, a reversing
// paper (state "2") and a voided one (state "1") return without a query. On success the message
// stays empty; on refusal the settlement is 0.
InvoiceSettlement SettlementOfInvoice(Database& db, const PaperRow& row, const QString& voidedText) {
  if (row.kind != 3) return {0, kNotInvoice};
  if (row.state == QLatin1String("2")) return {0, QStringLiteral("该票据为冲销票据，系统不显示其清单明细!")};
  if (row.state == QLatin1String("1")) {
    if (!row.hasOldSettlement || row.oldSettlement == 0) return {0, kOldGone};
    return {row.oldSettlement, {}};
  }
  TransactionGuard tx(db);
  const qint64 settlement = settlementOfPaper(db, row.paper);
  if (settlement == 0) return {0, voidedText};
  return {settlement, {}};
}

// Looks up settlement, patient and stay with one query whose key column depends on the state:
// JZDH00 for a voided invoice, PJH000 for others.
HZYLTarget HZYLTargetOfInvoice(Database& db, const PaperRow& row) {
  HZYLTarget t;
  if (row.kind != 3) {
    t.message = kNotInvoice;
    return t;
  }
  if (row.state == QLatin1String("2")) {
    t.message = QStringLiteral("该票据为冲销票据!");
    return t;
  }
  const bool voided = row.state == QLatin1String("1");
  // A voided invoice names its settlement itself; any other is the one its
  // main paper was printed for.
  const qint64 key = voided ? (row.hasOldSettlement ? row.oldSettlement : 0) : row.mainPaper;
  // A key of 0 skips the query and leaves the settlement 0, so it ends in the same message below
  // as a key that finds no row.
  if (key != 0) {
    TransactionGuard tx(db);
    QSqlQuery q = db.select(voided ? QStringLiteral("select JZDH00, BRID00, ZYID00 from ZY_JZB000 where JZDH00 = :k")
                                   : QStringLiteral("select JZDH00, BRID00, ZYID00 from ZY_JZB000 where PJH000 = :k"),
                            {{QStringLiteral(":k"), key}});
    if (q.next()) {
      t.settlement = q.value(0).toLongLong();
      t.patient = q.value(1).toLongLong();
      t.stay = q.value(2).toLongLong();
    }
  }
  if (t.settlement == 0) t.message = voided ? QStringLiteral("发票对应的结算单号已无效!") : QStringLiteral("该票据已作废!");
  return t;
}

// Refuses by kind and state from the row, then by the slip's owner from the database, then updates
// and reads the mark back before committing.
QString MarkSlipAudited(Database& db, const PaperRow& row, bool audited, qint64 auditor) {
  if (row.kind != 6) return QStringLiteral("您所选择的票据不是住院缴款发票,请选择住院缴款发票类型后再进行本操作!");
  if (row.state == QLatin1String("1"))
    return audited ? QStringLiteral("您所选择的住院缴款发票已作废,不能进行审核!")
                   : QStringLiteral("您所选择的住院缴款发票已作废,不能进行取消审核!");
  TransactionGuard tx(db);
  // The checks hold in the update itself: a slip voided or handed to the
  // auditor meanwhile is not marked.
  const QString guard = QStringLiteral(
      " where PJH000 = :p and PJBH00 = :b and NVL(SFY000, -1) <> :me"
      " and not exists (select 1 from ZY_PJSYQK where PJH000 = :p and PJZT00 = '1')");
  // Entries 0 and 1 are picked by index below to read the mark back, so the paper and its number
  // must stay first.
  const Binds binds{{QStringLiteral(":p"), row.paper}, {QStringLiteral(":b"), row.number.trimmed()},
                    {QStringLiteral(":me"), auditor}};
  // The update's own condition excludes the auditor's slips too; asking beforehand is what allows
  // a message naming that reason.
  const qint64 own = db.scalar(QStringLiteral("select count(*) from BM_JKB000 where PJH000 = :p and SFY000 = :me"),
                               {{QStringLiteral(":p"), row.paper}, {QStringLiteral(":me"), auditor}})
                         .toLongLong();
  if (own > 0) {
    tx.rollback();
    return audited ? QStringLiteral("不能审核自己的缴款单!") : QStringLiteral("不能取消审核自己的缴款单!");
  }
  // The audit date and time come from the database server, so they do not depend on the
  // workstation's clock.
  const QDateTime now = db.serverNow();
  if (audited) {
    Binds marked = binds;
    marked.emplace_back(QStringLiteral(":d"), now.toString(QStringLiteral("yyyyMMdd")));
    marked.emplace_back(QStringLiteral(":t"), now.toString(QStringLiteral("HH:mm:ss")));
    marked.emplace_back(QStringLiteral(":who"), QString::number(auditor));
    db.exec(QStringLiteral("update BM_JKB000 set QRBZ00 = '1', QRRQ00 = :d, QRSJ00 = :t, QRRY00 = :who") + guard, marked);
  } else {
    db.exec(QStringLiteral("update BM_JKB000 set QRBZ00 = '0', QRRQ00 = '', QRSJ00 = '', QRRY00 = ''") + guard, binds);
  }
  // The outcome is judged by the stored mark, not by a count of updated rows. A mark that is not
  // the requested one, or no row for this paper and number, undoes the transaction.
  const QString mark = db.scalar(QStringLiteral("select QRBZ00 from BM_JKB000 where PJH000 = :p and PJBH00 = :b"),
                                 {binds[0], binds[1]})
                           .toString()
                           .trimmed();
  if (mark != (audited ? QLatin1String("1") : QLatin1String("0"))) {
    tx.rollback();
    return QStringLiteral("该缴款单已被修改,请重新统计后再操作!");
  }
  tx.commit();
  return QString();
}

}  // namespace his::report_framework

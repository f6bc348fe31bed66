/*
 * Composes and runs the selects behind the charge and hand-in audits. Small helpers turn a filter
 * into conditions and binds: chargeConditions serves the item summary and the item detail,
 * handedInConditions the payment list and its totals, so each pair applies the same rules. The
 * Compose functions build a statement for the caller to run, while the functions that take a
 * Database run theirs at once. Binds are appended and not cleared, so a caller starts with an
 * empty list.
 */
#include "report_framework/audit_service.h"

#include <QSqlQuery>

#include "core/base/small_routines.h"
#include "core/db/transaction_guard.h"

namespace his::report_framework {

namespace {

GridRowSet fetch(Database& db, const QString& sql, const Binds& binds) {
  return RunComposedSelect(db, sql, binds);
}

// A line's ward is the one that ordered it, else the ward its document was
// charged in, else the stay's: a line without an ordering ward still counts.
const QString kChargeLines = QStringLiteral(
    " from zy_fymx00 A join zy_brfy00 C on C.DJH000 = A.DJH000 join ZY_BRXXB0 D on D.ZYID00 = C.ZYID00"
    " join bm_bmbm00 B on B.BMBH00 = NVL(A.KDBQ00, NVL(C.DQBQ00, D.DQBQ00))");

// Returns conditions to follow "where 1 = 1" and fills in their binds. It uses the aliases B and C
// of kChargeLines, so it fits only statements built on that text.
QString chargeConditions(const ChargeItemFilter& f, Binds& binds) {
  QString sql;
  AddPeriodConditions(sql, binds, QStringLiteral("C.CZRQ00"), QStringLiteral("C.CZSJ00"), QStringLiteral("CZRQ"), f.period);
  if (!f.operatorName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and  C.CZYXM0 = :lvCZYXM0");
    binds.emplace_back(QStringLiteral(":lvCZYXM0"), f.operatorName.trimmed());
  }
  const QString ward = f.ward.trimmed();
  // The entry for all wards and an empty text both mean no ward condition.
  if (!ward.isEmpty() && ward != QStringLiteral("所有病区")) {
    sql += QStringLiteral(" and  B.BMMC00 = :lvBMMC00");
    binds.emplace_back(QStringLiteral(":lvBMMC00"), ward);
  }
  return sql;
}

}  // namespace

// Adds up amount and quantity per item and reduction mark. An item with one line marked '1' and
// one unmarked line gives two rows, one with 减免 and one with a blank.
GridRowSet ChargeItemSummary(Database& db, const ChargeItemFilter& f) {
  Binds binds;
  const QString where = chargeConditions(f, binds);
  // The case expression stands in both the select list and the group by. The two must be changed
  // together, or the database rejects the statement.
  return fetch(db,
               QStringLiteral("select A.XMBH00, A.XMMC00, case A.JMBZ00 when '1' then '减免' when '2' then '优惠' else ' ' end"
                              " JMBZ00, sum(A.HJJE00) HJJE00, sum(A.XMSL00) SL0000") + kChargeLines + QStringLiteral(" where 1 = 1 ") +
                   where +
                   QStringLiteral(" group by A.XMBH00, A.XMMC00, case A.JMBZ00 when '1' then '减免' when '2' then '优惠' else ' ' end"
                                  " order by A.XMMC00, JMBZ00"),
               binds);
}

// Uses the joins and conditions of the summary without its grouping, so for the same filter these
// are the lines the summary adds up. MXID00 settles the order of lines charged at the same time.
GridRowSet ChargeItemDetail(Database& db, const ChargeItemFilter& f) {
  Binds binds;
  const QString where = chargeConditions(f, binds);
  return fetch(db,
               QStringLiteral("select B.BMMC00, D.ZYH000, D.XM0000, D.RYCWH0, A.XMMC00, A.XMDJ00, A.XMSL00, A.HJJE00,"
                              " C.CZYXM0, C.CZRQ00, C.CZSJ00, A.JMJE00, A.JMSHR0, A.JMYY00, A.CXBZ00") +
                   kChargeLines + QStringLiteral(" where 1 = 1 ") +
                   where + QStringLiteral(" order by C.CZRQ00, C.CZSJ00, A.MXID00"),
               binds);
}

// The order matters: ComposeChargeChanges uses a kind's position as the index of its view and
// takes position 5 for the pending reductions.
const QStringList& ChargeChangeKinds() {
  static const QStringList kinds{QStringLiteral("费用更正"), QStringLiteral("费用退款"), QStringLiteral("费用优惠"),
                                 QStringLiteral("费用减免"), QStringLiteral("已记账发票项目减免"), kPendingItemReductions};
  return kinds;
}

void ComposeChargeChanges(const ChargeChangeFilter& f, QString& out, Binds& binds) {
  static const char* const views[] = {"VW_ZY_BRXMTK", "VW_ZY_TK0000", "VW_ZY_BRXMYH", "VW_ZY_BRXMJM", "VW_ZY_FPXMJM"};
  // indexOf gives -1 for a kind not in the list. 费用优惠, for example, is at position 2 and takes
  // VW_ZY_BRXMYH.
  const int kind = int(ChargeChangeKinds().indexOf(f.kind));
  const QString branch = f.branch.trimmed();
  const bool anyBranch = branch.isEmpty() || branch == QLatin1String("0") || branch == QLatin1String("-1");
  const QString number = f.inpatientNo.trimmed();
  // Must come before views is indexed, as that array ends at 4. This branch returns before the
  // dates and the operator are bound, since its statement has no placeholders for them.
  if (kind == 5) {
    // Pending reductions carry no day or operator of their own.
    QString sql = QStringLiteral(
        "select e.BMMC00 DQBQMC, d.RYCWH0 RYCWH0, a.ZYH000 ZYH000, d.XM0000 XM0000, a.SFXMMC XMMC00, round(a.JMJE00, 2) HJJE00"
        " from VW_ZY_YJYWMX a, BM_JMXMSX c, BM_YYSFXM r, ZY_BRXXB0 d, BM_BMBM00 e"
        " where a.XMZT00 = '1' and r.SFXMID = c.SFXMID and a.FPXMID = r.ZYFPID and a.JMJE00 > 0"
        " and a.ZYID00 = d.ZYID00 and d.DQBQ00 = e.BMBH00");
    if (!number.isEmpty()) {
      // Trimmed on both sides, so blanks padded onto the column do not prevent a match.
      sql += QStringLiteral(" and trim(a.ZYH000) = :lvZYH000");
      binds.emplace_back(QStringLiteral(":lvZYH000"), number);
    }
    if (!anyBranch) {
      sql += QStringLiteral(" and e.YYID00 = :lvYYID00");
      binds.emplace_back(QStringLiteral(":lvYYID00"), branch);
    }
    sql += QStringLiteral(" order by e.BMMC00, c.JMYXSX, a.ZYH000, a.ID0000");
    out = sql;
    return;
  }
  if (kind < 0) {
    // A valid statement that finds no rows, so an unknown kind can still be run like the others.
    out = QStringLiteral("select A.* from VW_ZY_BRXMTK A where 1 = 0");
    return;
  }
  // Only a view name from the fixed table above enters the text; the filter's values go in as
  // binds.
  QString sql = QStringLiteral("select A.* from %1 A where 1 = 1 and CZRQ00 >= :lvCZRQ00 and CZRQ00 <= :lvCZRQ01")
                    .arg(QString::fromLatin1(views[kind]));
  // Both days are included. 2024-03-05 is bound as 20240305, a form in which text order is also
  // date order.
  binds.emplace_back(QStringLiteral(":lvCZRQ00"), f.fromDate.toString(QStringLiteral("yyyyMMdd")));
  binds.emplace_back(QStringLiteral(":lvCZRQ01"), f.toDate.toString(QStringLiteral("yyyyMMdd")));
  if (!anyBranch) {
    sql += QStringLiteral(" and A.YYID00 = :lvYYID00");
    binds.emplace_back(QStringLiteral(":lvYYID00"), branch);
  }
  if (!f.operatorName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.emplace_back(QStringLiteral(":lvCZYXM0"), f.operatorName.trimmed());
  }
  if (!number.isEmpty()) {
    // The column keeps the number as typed, without the blanks a fixed width pads.
    sql += QStringLiteral(" and ZYH000 = :lvZYH000");
    binds.emplace_back(QStringLiteral(":lvZYH000"), number);
  }
  sql += QStringLiteral(" order by CZRQ00 || CZSJ00, ZYH000");
  out = sql;
}

namespace {

// Applied to VW_ZY_BRJFXX and to VW_ZY_SFYJK0, so a column named here must exist in both views.
QString handedInConditions(const HandedInFilter& f, Binds& binds) {
  QString sql = QStringLiteral(" where JKBID0 <> 0");
  AddPeriodConditions(sql, binds, QStringLiteral("JFRQ00"), QStringLiteral("JFSJ00"), QStringLiteral("JFRQ"), f.period);
  if (!f.cashier.isEmpty()) {
    sql += QStringLiteral(" and CZYXM0 = :lvCZYXM0");
    binds.emplace_back(QStringLiteral(":lvCZYXM0"), f.cashier);
  }
  return sql;
}

}  // namespace

void ComposeHandedInPayments(const HandedInFilter& f, QString& sql, Binds& binds) {
  sql = QStringLiteral("select JKBID0, MRN000, BRXM00, BRXB00, JFRQ00, JFSJ00, JFJE00, ZFFSMC, CZYXM0, PJXH00, PLMC00"
                       " from VW_ZY_BRJFXX") +
        handedInConditions(f, binds) + QStringLiteral(" order by JFRQ00, JFSJ00, DJH000");
}

// Sums per way of payment, ordered by its name, over the view the flag selects. No payments give
// an empty vector.
std::vector<std::pair<QString, Money>> HandedInTotals(Database& db, const HandedInFilter& f, bool cardRefundsAsCash) {
  Binds binds;
  const QString where = handedInConditions(f, binds);
  std::vector<std::pair<QString, Money>> out;
  TransactionGuard tx(db);
  QSqlQuery q = db.select(QStringLiteral("select ZFFSMC, sum(JFJE00) HJJE00 from ") +
                              (cardRefundsAsCash ? QStringLiteral("VW_ZY_SFYJK0") : QStringLiteral("VW_ZY_BRJFXX")) + where +
                              QStringLiteral(" group by ZFFSMC order by ZFFSMC"),
                          binds);
  while (q.next()) out.emplace_back(q.value(0).toString().trimmed(), Money::fromVariant(q.value(1)));
  // The query is finished before its transaction is rolled back. It only read, so the rollback
  // loses nothing.
  q.finish();
  tx.rollback();
  return out;
}

// An empty vector gives just 合计:. With 现金 and an amount that prints as 100.00 the text is
// 合计:现金:100.00元 and two blanks.
QString HandedInTotalText(const std::vector<std::pair<QString, Money>>& totals) {
  QString text = QStringLiteral("合计:");
  for (const auto& [name, amount] : totals) text += name + QStringLiteral(":") + amount.toString() + QStringLiteral("元  ");
  return text;
}

// The number called JKBID0 in the payment list is JKDH00 in this view.
GridRowSet HandInSlipRows(Database& db, qint64 slip) {
  return fetch(db,
               QStringLiteral("select JKDH00, SFYXM0, CZYXM0, JKRQ00, JKSJ00, PJMC00, PJQSH0, PJZZH0, XJJE00, ZZJE00, PJZFH0"
                              " from vw_zy_jkb000 where JKDH00 = :lvJKBID0"),
               {{QStringLiteral(":lvJKBID0"), slip}});
}

}  // namespace his::report_framework

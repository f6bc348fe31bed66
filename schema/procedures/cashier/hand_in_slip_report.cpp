/*
 * Turns the inpatient hand-ins of a period into report rows with a single insert-select, so the
 * database does all the adding up. The window check runs first and ends the call before a batch
 * number is drawn. The optional cashier filter adds its SQL text and its bind together, and the
 * batch number is handed back once the insert has run.
 */
#include "schema/procedures/cashier/hand_in_slip_report.h"

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

void handInSlipReport(ProcCall& c) {
  if (!CheckReportWindow(c, QStringLiteral("SP_ZY_SFYJK0_RBB000"))) return;
  Database& db = c.db();
  const QString cashier = c.text(QStringLiteral("AS_YGXM00"));
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // Date and time are joined into fixed-width text, such as "2024013108:00:00", so comparing text
  // also compares moments.
  Binds binds{{QStringLiteral(":id"), batch},
              {QStringLiteral(":from"), c.text(QStringLiteral("AS_KSRQ00")) + c.text(QStringLiteral("AS_KSSJ00"))},
              {QStringLiteral(":to"), c.text(QStringLiteral("AS_JSRQ00")) + c.text(QStringLiteral("AS_JSSJ00"))}};
  QString who;
  if (!cashier.isEmpty() && cashier != QLatin1String("0")) {
    who = QStringLiteral(" and trim(J.SFYXM0) = :cashier");
    binds.emplace_back(QStringLiteral(":cashier"), cashier);
  }
  // One pass over the slips' payments; each amount column is a sum of the
  // payments its condition takes (the header says which).
  auto sum = [](const char* condition, bool negate = false) {
    // With negate the sum turns positive: refunds of -30 and -20.5 give 50.5. Rows outside the
    // condition count as 0.
    return QStringLiteral("round(NVL(sum(case when %1 then %2A.JFJE00 else 0 end), 0), 2)")
        .arg(QString::fromLatin1(condition), negate ? QStringLiteral("-") : QString());
  };
  // The select list must keep the order of the column list. The left join keeps slips without
  // payments. The insurance shares sit on the slip and repeat on each joined payment, so max takes
  // them once: a share of 100 with three payments stays 100, where a sum would give 300.
  db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, GHRQ00, GHKS04, GHKS01, GHKS02, GHKS03, XMHJ00, GHKS09,"
                         " GHKS10, GHKS11, GHKS12, GHKS13, GHKS14, GHKS15, GHKS16, GHKS17, BEIZHU)"
                         " select :id, max(J.SFYXM0), J.JKDH00, ") +
              sum("A.JFLBID = 2 and A.JFJE00 > 0") + ", " + sum("A.JFLBID = 2 and A.JFJE00 < 0", true) + ", " +
              sum("A.JFLBID = 0") + ", " + QStringLiteral("round(NVL(sum(A.JFJE00), 0), 2), ") +
              sum("A.ZFFS00 = 2 and A.JFJE00 > 0") + ", " +
              QStringLiteral("round(max(NVL(J.GRZHZF, 0) + NVL(J.TJJJZF, 0) + NVL(J.SBGRZH, 0) + NVL(J.SBTCJJ, 0)), 2), ") +
              sum("A.ZFFS00 = 1") + ", " + sum("A.ZFFS00 in (2, 3) and A.JFJE00 < 0", true) + ", " +
              sum("A.ZFFS00 in (30, 31)") + ", " + sum("A.ZFFS00 = 3 and A.JFJE00 > 0") + ", " +
              sum("A.ZFFS00 = 8 and A.JFJE00 > 0") + ", " + sum("A.ZFFS00 in (9, 20)") + ", " +
              sum("A.ZFFS00 = 8 and A.JFJE00 < 0", true) + ", " +
              QStringLiteral("case when count(A.DJH000) = 0 then '' else min(A.JFRQ00 || ' ' || A.JFSJ00) || '至' ||"
                             " max(A.JFRQ00 || ' ' || A.JFSJ00) end"
                             " from BM_JKB000 J left join ZY_BRJFB0 A on A.JKBID0 = J.JKDH00"
                             " where J.MZBZ00 = 1 and J.JKRQ00 || J.JKSJ00 >= :from and J.JKRQ00 || J.JKSJ00 <= :to") +
              who + QStringLiteral(" group by J.JKDH00"),
          binds);
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerHandInSlipReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_SFYJK0_RBB000"), handInSlipReport});
}

}  // namespace his::schema::procedures

#include "schema/procedures/cashier/receipt_usage_report.h"

#include <QChar>
#include <optional>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

const QString kProc = QStringLiteral("SP_ZY_PJSYQK_RBB000");

// Every character a serial's trim takes off its ends: the ones QString
// counts as blank, so the database splits a serial as the cashier desks do.
const QString& blankCharacters() {
  static const QString blanks = [] {
    QString s;
    for (char16_t c = 1; c < 0xFFFF; ++c)
      if (QChar(c).isSpace()) s += QChar(c);
    return s;
  }();
  return blanks;
}

std::optional<qint64> boundNumber(const QString& text) {
  if (text.isEmpty()) return qint64(-1);
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

void receiptUsage(ProcCall& c) {
  if (!CheckReportWindow(c, kProc)) return;
  Database& db = c.db();
  const auto start = boundNumber(c.text(QStringLiteral("AS_PJQS00")));
  const auto end = boundNumber(c.text(QStringLiteral("AS_PJZZ00")));
  if (!start || !end) {
    c.fail(QStringLiteral("票据号必须是数字!"), kProc + QStringLiteral(": serial bounds"));
    return;
  }
  if ((*start < 0) != (*end < 0)) {
    c.fail(QStringLiteral("起始号和终止号必须同时输入!"), kProc + QStringLiteral(": half a range"));
    return;
  }
  QString sql = QStringLiteral(
      "select A.PLBH00 KIND, coalesce(A.CZY000, 0) CASHIER, trim(A.PJXH00, :ws) SERIAL,"
      " A.DYRQ00 || ' ' || A.DYSJ00 PRINTED, NVL(A.XJJE00, 0) + NVL(A.ZZJE00, 0) + NVL(A.YHKJE0, 0) AMOUNT,"
      " case when trim(A.PJZT00, :ws) = '1' then 1 else 0 end VOIDED"
      " from ZY_PJSYQK A where A.DYRQ00 || A.DYSJ00 >= :f and A.DYRQ00 || A.DYSJ00 <= :t"
      " and A.DYRQ00 >= :fd and A.DYRQ00 <= :td and A.PJXH00 not like '-%'");
  const QString from = c.text(QStringLiteral("AS_KSRQ00")), to = c.text(QStringLiteral("AS_JSRQ00"));
  Binds binds{{QStringLiteral(":f"), from + c.text(QStringLiteral("AS_KSSJ00"))},
              {QStringLiteral(":t"), to + c.text(QStringLiteral("AS_JSSJ00"))},
              {QStringLiteral(":fd"), from},
              {QStringLiteral(":td"), to}};
  const QString kindName = c.text(QStringLiteral("AS_PJLXMC"));
  if (kindName.isEmpty() || kindName == QLatin1String("0")) {
    sql += QStringLiteral(" and A.PLBH00 in (3, 4, 8, 10)");
  } else {
    sql += QStringLiteral(" and A.PLBH00 in (select PLBH00 from VW_BM_PJLXB0 where PLMC00 = :kind and PLBH00 in (3, 4, 8, 10))");
    binds.emplace_back(QStringLiteral(":kind"), kindName);
  }
  const qint64 cashier = c.integer(QStringLiteral("AD_SFY000"));
  if (cashier != 0) {
    sql += QStringLiteral(" and A.CZY000 = :c");
    binds.emplace_back(QStringLiteral(":c"), cashier);
  }
  const QString branch = c.text(QStringLiteral("AS_YYID00"));
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" and A.CZY000 in (select YGBH00 from BM_YGBM00 where BMBH00 in"
                          " (select BMBH00 from BM_BMBM00 where YYID00 = :b))");
    binds.emplace_back(QStringLiteral(":b"), branch);
  }
  // The runs are islands of numbers: within a kind, cashier and prefix a
  // number less its dense rank stays the same while the numbers follow each
  // other (a reprinted number ranks with its first print) and grows at a gap.
  // A serial is its prefix and the number its trailing digits make, at most
  // eighteen of them; one without is no paper of a run.
  QString numbers = QStringLiteral(
      "select S.*, cast(substr(S.SERIAL, length(S.PREFIX) + 1) as bigint) NUM from ("
      " select P.*, rtrim(P.SERIAL, '0123456789') PREFIX from (") +
                    sql + QStringLiteral(") P) S where length(S.SERIAL) > length(S.PREFIX)"
                                         " and length(S.SERIAL) - length(S.PREFIX) <= 18");
  if (*start >= 0) {
    numbers = QStringLiteral("select N.* from (") + numbers + QStringLiteral(") N where N.NUM >= :lo and N.NUM <= :hi");
    binds.emplace_back(QStringLiteral(":lo"), *start);
    binds.emplace_back(QStringLiteral(":hi"), *end);
  }
  const QString runs = QStringLiteral(
      "select I.*, row_number() over (partition by I.KIND, I.CASHIER, I.PREFIX, I.RUN"
      " order by I.NUM, I.PRINTED, I.SERIAL) FROM_FIRST,"
      " row_number() over (partition by I.KIND, I.CASHIER, I.PREFIX, I.RUN"
      " order by I.NUM desc, I.PRINTED desc, I.SERIAL desc) FROM_LAST from ("
      " select N.*, N.NUM - dense_rank() over (partition by N.KIND, N.CASHIER, N.PREFIX order by N.NUM) RUN"
      " from (") + numbers + QStringLiteral(") N) I");
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  binds.emplace_back(QStringLiteral(":id"), batch);
  binds.emplace_back(QStringLiteral(":ws"), blankCharacters());
  // Amounts are rounded to the column's scale after summing, so that
  // SQLite's binary sums keep no residue past the cent.
  db.exec(QStringLiteral(
              "insert into BM_GHKSTJ (ID0000, DYID00, GHKS10, GHRQ00, GHKS01, BEIZH5, BEIZH1, BEIZH3, BEIZH2,"
              " BEIZH4, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08, GHKS09)"
              " select :id, R.KIND, R.KIND, coalesce(trim(L.PLMC00, :ws), ''), R.CASHIER, R.PREFIX,"
              " max(case when R.FROM_FIRST = 1 then R.SERIAL end), max(case when R.FROM_FIRST = 1 then R.PRINTED end),"
              " max(case when R.FROM_LAST = 1 then R.SERIAL end), max(case when R.FROM_LAST = 1 then R.PRINTED end),"
              " count(*), round(sum(R.AMOUNT), 4), sum(R.VOIDED), round(sum(R.VOIDED * R.AMOUNT), 4),"
              " count(*) - sum(R.VOIDED), round(sum((1 - R.VOIDED) * R.AMOUNT), 4)"
              " from (") +
              runs +
              QStringLiteral(") R left join VW_BM_PJLXB0 L on L.PLBH00 = R.KIND"
                             " group by R.KIND, R.CASHIER, R.PREFIX, R.RUN, L.PLMC00"),
          binds);
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerReceiptUsageReport() {
  procs::registerProcedure({kProc, receiptUsage});
}

}  // namespace his::schema::procedures

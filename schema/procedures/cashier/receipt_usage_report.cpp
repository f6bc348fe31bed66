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
  // A state is one character: only a longer one, blanks around it, is
  // trimmed (the trim by every blank is the dearest step of the read).
  QString sql = QStringLiteral(
      "select A.PLBH00 KIND, coalesce(A.CZY000, 0) CASHIER, trim(A.PJXH00, :ws) SERIAL,"
      " rtrim(trim(A.PJXH00, :ws), '0123456789') PREFIX,"
      " A.DYRQ00 || ' ' || A.DYSJ00 PRINTED, NVL(A.XJJE00, 0) + NVL(A.ZZJE00, 0) + NVL(A.YHKJE0, 0) AMOUNT,"
      " case when A.PJZT00 = '1' then 1 when length(A.PJZT00) < 2 then 0 when trim(A.PJZT00, :ws) = '1' then 1"
      " else 0 end VOIDED"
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
  // A serial is its prefix and the number its trailing digits make, at most
  // eighteen of them; one without is no paper of a run. The papers are read
  // once, each serial split once.
  QString numbers = QStringLiteral(
      "select P.*, cast(P.DIGITS as bigint) NUM from (select P.*, substr(P.SERIAL, length(P.PREFIX) + 1) DIGITS from P"
      " where length(P.SERIAL) > length(P.PREFIX) and length(P.SERIAL) - length(P.PREFIX) <= 18) P");
  if (*start >= 0) {
    numbers = QStringLiteral("select N.* from (") + numbers + QStringLiteral(") N where N.NUM >= :lo and N.NUM <= :hi");
    binds.emplace_back(QStringLiteral(":lo"), *start);
    binds.emplace_back(QStringLiteral(":hi"), *end);
  }
  // The runs are islands of numbers: within a kind, cashier and prefix a
  // number less its dense rank stays the same while the numbers follow each
  // other (a reprinted number ranks with its first print) and grows at a
  // gap. A run's first paper is its least in the order of number, print time
  // and serial, its last the greatest: each paper carries that order as one
  // text (the number zero-filled to eighteen digits, the print time, a
  // separator no print time holds, the serial), so that the least and the
  // greatest come out of the run's own grouping, with no second pass over
  // the papers in order.
  const QString runs = QStringLiteral(
      "select N.KIND, N.CASHIER, N.PREFIX, cast(round(N.AMOUNT * 10000) as bigint) UNITS, N.VOIDED,"
      " N.NUM - dense_rank() over (partition by N.KIND, N.CASHIER, N.PREFIX order by N.NUM) RUN,"
      " substr('000000000000000000' || N.DIGITS, length(N.DIGITS) + 1) || N.PRINTED || :sep || N.SERIAL PAPER"
      " from (") + numbers + QStringLiteral(") N");
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  binds.emplace_back(QStringLiteral(":id"), batch);
  binds.emplace_back(QStringLiteral(":ws"), blankCharacters());
  binds.emplace_back(QStringLiteral(":sep"), QString(QChar(1)));
  // Amounts are summed as whole units of the column's scale (a ten
  // thousandth), so that SQLite's sums are exact and PostgreSQL keeps a
  // small integer per run in place of a decimal's working state. The kind's
  // name joins the runs once they are counted.
  auto serialOf = [](const char* paper) {
    return QStringLiteral("substr(G.%1, instr(G.%1, :sep) + 1)").arg(QLatin1String(paper));
  };
  auto printedOf = [](const char* paper) {
    return QStringLiteral("substr(G.%1, 19, instr(G.%1, :sep) - 19)").arg(QLatin1String(paper));
  };
  db.exec(QStringLiteral("with P as materialized (") + sql +
              QStringLiteral(
                  ") insert into BM_GHKSTJ (ID0000, DYID00, GHKS10, GHRQ00, GHKS01, BEIZH5, BEIZH1, BEIZH3, BEIZH2,"
                  " BEIZH4, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08, GHKS09)"
                  " select :id, G.KIND, G.KIND, coalesce(trim(L.PLMC00, :ws), ''), G.CASHIER, G.PREFIX, ") +
              serialOf("FIRST_PAPER") + ", " + printedOf("FIRST_PAPER") + ", " + serialOf("LAST_PAPER") + ", " +
              printedOf("LAST_PAPER") +
              QStringLiteral(
                  ", G.PAPERS, G.AMOUNT, G.VOIDED, G.VOIDED_AMOUNT, G.PAPERS - G.VOIDED, G.VALID_AMOUNT from ("
                  " select R.KIND, R.CASHIER, R.PREFIX, min(R.PAPER) FIRST_PAPER, max(R.PAPER) LAST_PAPER,"
                  " count(*) PAPERS, sum(R.UNITS) / 10000.0 AMOUNT, sum(R.VOIDED) VOIDED,"
                  " sum(R.VOIDED * R.UNITS) / 10000.0 VOIDED_AMOUNT, sum((1 - R.VOIDED) * R.UNITS) / 10000.0 VALID_AMOUNT"
                  " from (") +
              runs +
              QStringLiteral(") R group by R.KIND, R.CASHIER, R.PREFIX, R.RUN) G"
                             " left join VW_BM_PJLXB0 L on L.PLBH00 = G.KIND"),
          binds);
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerReceiptUsageReport() {
  procs::registerProcedure({kProc, receiptUsage});
}

}  // namespace his::schema::procedures

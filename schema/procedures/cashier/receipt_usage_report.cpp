#include "schema/procedures/cashier/receipt_usage_report.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "core/db/money.h"
#include "cashier/receipt_usage_service.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

using cashier::PaperSerial;
using cashier::SplitPaperSerial;

const QString kProc = QStringLiteral("SP_ZY_PJSYQK_RBB000");

struct Paper {
  int kind = 0;
  qint64 cashier = 0;
  PaperSerial serial;
  QString text, printed;
  Money amount;
  bool voided = false;
};

struct Run {
  int kind = 0;
  QString kindName;
  qint64 cashier = 0;
  QString prefix, first, last, firstTime, lastTime;
  qint64 lastNumber = 0;
  int papers = 0, voided = 0;
  Money amount, voidedAmount;
};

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
      "select A.PLBH00, A.CZY000, A.PJXH00, A.DYRQ00 || ' ' || A.DYSJ00,"
      " NVL(A.XJJE00, 0) + NVL(A.ZZJE00, 0) + NVL(A.YHKJE0, 0), A.PJZT00"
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
  std::vector<Paper> papers;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    Paper p;
    p.text = q.value(2).toString().trimmed();
    const auto serial = SplitPaperSerial(p.text);
    if (!serial) continue;
    p.serial = *serial;
    if (*start >= 0 && (p.serial.number < *start || p.serial.number > *end)) continue;
    p.kind = q.value(0).toInt();
    p.cashier = q.value(1).toLongLong();
    p.printed = q.value(3).toString();
    p.amount = Money::fromVariant(q.value(4));
    p.voided = q.value(5).toString().trimmed() == QLatin1String("1");
    papers.push_back(std::move(p));
  }
  q.finish();
  std::sort(papers.begin(), papers.end(), [](const Paper& a, const Paper& b) {
    return std::tie(a.kind, a.cashier, a.serial.prefix, a.serial.number, a.printed) <
           std::tie(b.kind, b.cashier, b.serial.prefix, b.serial.number, b.printed);
  });
  std::map<int, QString> kindNames;
  QSqlQuery k = db.select(QStringLiteral("select PLBH00, PLMC00 from VW_BM_PJLXB0"));
  while (k.next()) kindNames[k.value(0).toInt()] = k.value(1).toString().trimmed();
  k.finish();
  std::vector<Run> runs;
  for (const Paper& p : papers) {
    // A number printed twice (a reprint) stays in its run.
    const bool continues = !runs.empty() && runs.back().kind == p.kind && runs.back().cashier == p.cashier &&
                           runs.back().prefix == p.serial.prefix &&
                           (p.serial.number == runs.back().lastNumber || p.serial.number == runs.back().lastNumber + 1);
    if (!continues) {
      Run r;
      r.kind = p.kind;
      r.kindName = kindNames[p.kind];
      r.cashier = p.cashier;
      r.prefix = p.serial.prefix;
      r.first = p.text;
      r.firstTime = p.printed;
      runs.push_back(r);
    }
    Run& r = runs.back();
    r.last = p.text;
    r.lastTime = p.printed;
    r.lastNumber = p.serial.number;
    ++r.papers;
    r.amount += p.amount;
    if (p.voided) {
      ++r.voided;
      r.voidedAmount += p.amount;
    }
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // A hundred runs a statement: a month of papers is thousands of runs.
  constexpr size_t kRowsPerInsert = 100;
  for (size_t start = 0; start < runs.size(); start += kRowsPerInsert) {
    QStringList rows;
    Binds binds{{QStringLiteral(":id"), batch}};
    for (size_t i = start; i < std::min(runs.size(), start + kRowsPerInsert); ++i) {
      const Run& r = runs[i];
      const QString n = QString::number(i);
      QStringList marks;
      auto bind = [&](const char* name, const QVariant& value) {
        const QString mark = QStringLiteral(":%1%2").arg(QLatin1String(name), n);
        marks << mark;
        binds.emplace_back(mark, value);
      };
      bind("k", r.kind);
      bind("m", r.kindName);
      bind("c", r.cashier);
      bind("p", r.prefix);
      bind("f", r.first);
      bind("ft", r.firstTime);
      bind("l", r.last);
      bind("lt", r.lastTime);
      bind("n", r.papers);
      bind("a", r.amount.toVariant());
      bind("vn", r.voided);
      bind("va", r.voidedAmount.toVariant());
      bind("yn", r.papers - r.voided);
      bind("ya", (r.amount - r.voidedAmount).toVariant());
      rows << QStringLiteral("(:id, %1, %2)").arg(marks.first(), marks.join(QStringLiteral(", ")));
    }
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS10, GHRQ00, GHKS01, BEIZH5, BEIZH1, BEIZH3, BEIZH2,"
                           " BEIZH4, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08, GHKS09) values ") +
                rows.join(QStringLiteral(", ")),
            binds);
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerReceiptUsageReport() {
  procs::registerProcedure({kProc, receiptUsage});
}

}  // namespace his::schema::procedures

// What the settlement invoice asks the schema:
//
// SF_ZY_FPDYJY(operator, non-tax bill interface, new bill interface)
//   -> a refusal text, empty when the operator may print an inpatient
//   invoice. With either interface on ("1" or "Y") the paper comes from the
//   bill service and nothing is checked here. Otherwise the operator must
//   hold a range of inpatient-invoice paper in use (BM_PJLYQK, kind 3,
//   SYBZ00 'Y') whose next number has not passed its last one.
//
// SF_ZY_FPSFZF(stay, settlement, flag) -> "Y" when the settlement's invoice
//   paper is to be voided before a new one is printed: the flag is "Y" and
//   the settlement of that stay carries a paper that is still valid
//   (ZY_PJSYQK.PJZT00 '0'); "N" otherwise (no paper, one voided already, a
//   settlement of another stay, another flag).
//
// SF_ZY_FPHJJE(stay, settlement, BZFPGS, invoice total, BZFPJE) -> the total
//   the invoice prints: BZFPJE when the invoice prints the substitute lines
//   (BZFPGS "Y"), else the total of its own item lines. Exact decimal text.
//
// SF_ZY_YHTKZE(stay, settlement, way) -> the amount a settlement of the stay
//   refunded to bank cards: with way "P" the refunds of the terminal ledger
//   (VW_ZY_POSLSZ, JYLX00 '02') not voided; with way "N" or "Y" the second
//   argument is a refund split's batch (BM_GHKSTJ) and the answer what the
//   terminal refunded on its rows (GHKS03); any other way 0.
//
// SP_YK_GETPYWB(P_HZ) -> P_PY, P_WB: the pinyin and wubi initials of a name,
//   those of the staff row of that name (BM_YGBM00), else the name itself.
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QString arg(const QVariantList& a, int i) { return i < a.size() && !a[i].isNull() ? a[i].toString().trimmed() : QString(); }

bool switchedOn(const QString& v) { return v == QLatin1String("1") || v.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }

const char* const kNoInvoicePaper = "您没有可用的住院发票，请先领用住院发票！";

QVariant mayPrintInvoice(Database& db, const QVariantList& a) {
  if (switchedOn(arg(a, 1)) || switchedOn(arg(a, 2))) return QString();
  bool ok = false;
  const qint64 op = arg(a, 0).toLongLong(&ok);
  if (!ok) return QString::fromUtf8(kNoInvoicePaper);
  QSqlQuery q = db.select(QStringLiteral("select PJDQH0, PJZZH0 from BM_PJLYQK "
                                         "where PJSYR0 = :lvYGBH00 and PJLXBM = 3 and SYBZ00 = 'Y'"),
                          {{QStringLiteral(":lvYGBH00"), op}});
  while (q.next()) {
    bool okNext = false, okLast = false;
    const qint64 next = q.value(0).toString().trimmed().toLongLong(&okNext);
    const qint64 last = q.value(1).toString().trimmed().toLongLong(&okLast);
    // A range numbered with letters is not compared: the desk's own draw
    // refuses it when it runs out.
    if (!okNext || !okLast || next <= last) return QString();
  }
  return QString::fromUtf8(kNoInvoicePaper);
}

QVariant invoiceToBeVoided(Database& db, const QVariantList& a) {
  if (arg(a, 2) != QLatin1String("Y")) return QStringLiteral("N");
  const int valid = db.scalar(QStringLiteral("select count(*) from ZY_JZB000 J join ZY_PJSYQK P on P.PJH000 = J.PJH000 "
                                             "where J.JZDH00 = :lvJZDH00 and J.ZYID00 = :lvZYID00 and P.PJZT00 = '0'"),
                              {{QStringLiteral(":lvJZDH00"), arg(a, 1).toLongLong()},
                               {QStringLiteral(":lvZYID00"), arg(a, 0).toLongLong()}})
                        .toInt();
  return valid > 0 ? QStringLiteral("Y") : QStringLiteral("N");
}

QVariant invoiceTotal(Database&, const QVariantList& a) {
  const QString amount = arg(a, 2) == QLatin1String("Y") ? arg(a, 4) : arg(a, 3);
  return Money::parse(amount).value_or(Money()).toVariant();
}

QVariant bankCardRefund(Database& db, const QVariantList& a) {
  if (arg(a, 2) == QLatin1String("N") || arg(a, 2) == QLatin1String("Y"))
    return Money::fromVariant(db.scalar(QStringLiteral("select coalesce(sum(GHKS03), 0) from BM_GHKSTJ where ID0000 = :lvID0000"),
                                        {{QStringLiteral(":lvID0000"), arg(a, 1).toLongLong()}}))
        .toVariant();
  if (arg(a, 2) != QLatin1String("P")) return Money().toVariant();
  return Money::fromVariant(db.scalar(QStringLiteral("select coalesce(sum(TKJE00), 0) from VW_ZY_POSLSZ "
                                                     "where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00 "
                                                     "and JYLX00 = '02' and coalesce(ZT0000, '0') <> '2'"),
                                      {{QStringLiteral(":lvZYID00"), arg(a, 0).toLongLong()},
                                       {QStringLiteral(":lvJZDH00"), arg(a, 1).toLongLong()}}))
      .toVariant();
}

void pinyinOfName(ProcCall& c) {
  const QString name = c.text(QStringLiteral("P_HZ"));
  QString py = name, wb = name;
  if (!name.isEmpty()) {
    QSqlQuery q = c.db().select(QStringLiteral("select PYSM00, WBSM00 from BM_YGBM00 where trim(XM0000) = :lvXM0000 "
                                               "order by YGBH00"),
                                {{QStringLiteral(":lvXM0000"), name}});
    if (q.next()) {
      const QString p = q.value(0).toString().trimmed(), w = q.value(1).toString().trimmed();
      if (!p.isEmpty()) py = p;
      if (!w.isEmpty()) wb = w;
    }
  }
  c.set(QStringLiteral("P_PY"), py);
  c.set(QStringLiteral("P_WB"), wb);
}

}  // namespace

void registerInvoiceProcedures() {
  procs::registerFunction({QStringLiteral("SF_ZY_FPDYJY"), mayPrintInvoice});
  procs::registerFunction({QStringLiteral("SF_ZY_FPSFZF"), invoiceToBeVoided});
  procs::registerFunction({QStringLiteral("SF_ZY_FPHJJE"), invoiceTotal});
  procs::registerFunction({QStringLiteral("SF_ZY_YHTKZE"), bankCardRefund});
  procs::registerProcedure({QStringLiteral("SP_YK_GETPYWB"), pinyinOfName, false, false});
}

}  // namespace his::schema::procedures

/*
 * Provides a listing of inpatient charge lines for a period and a lookup from card number to
 * patient number. The listing builds one where clause from the filters that are set, binding each
 * value next to the condition that uses it, and then copies the matching lines into a new batch
 * with a single insert from a select. The lookup is independent of it and returns a plain value.
 */
#include "schema/procedures/reports/statistics/charge_summary_query.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"

namespace his::schema::procedures {

namespace {

// Gives 0 for a missing or blank card and for one without an active row. The min makes the answer
// a single number even if several rows carry the card, and turns no match into null, which is
// mapped to 0.
QVariant patientOfCard(Database& db, const QVariantList& args) {
  const QString card = args.value(0).toString().trimmed();
  if (card.isEmpty()) return 0;
  const QVariant id = db.scalar(QStringLiteral("select min(BRID00) from IC_YHXX00 where ICKH00 = :card and ZT0000 = '1'"),
                                {{QStringLiteral(":card"), card}});
  return id.isNull() ? QVariant(0) : id;
}

void chargeLines(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_JZSFMXCX");
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  // Only the length is checked. The days are compared as text, and both ends of the period are
  // included.
  if (fromDay.size() != 8 || toDay.size() != 8)
    return c.fail(QStringLiteral("统计时间不正确!"), QStringLiteral("%1: %2 %3").arg(name, fromDay, toDay));
  Binds binds{{QStringLiteral(":fromDay"), fromDay}, {QStringLiteral(":toDay"), toDay}};
  QString where = QStringLiteral(" where H.CZRQ00 >= :fromDay and H.CZRQ00 <= :toDay");
  const QString category = c.text(QStringLiteral("AS_YBMC00"));
  // The condition names Y, which is left joined, so setting a category also removes lines whose
  // stay matches no category row.
  if (!category.isEmpty() && category != QStringLiteral("全部")) {
    where += QStringLiteral(" and trim(Y.YBMC00) = :category");
    binds.push_back({QStringLiteral(":category"), category});
  }
  const QString unit = c.text(QStringLiteral("AS_TYDWMC"));
  if (!unit.isEmpty()) {
    where += QStringLiteral(" and S.DWID00 in (select DWID00 from BM_TYDWB0 where trim(DWMC00) = :unit)");
    binds.push_back({QStringLiteral(":unit"), unit});
  }
  // Zero and negative numbers mean any patient.
  if (const qint64 patient = c.integer(QStringLiteral("AS_BRID00")); patient > 0) {
    where += QStringLiteral(" and S.BRID00 = :patient");
    binds.push_back({QStringLiteral(":patient"), patient});
  }
  const QString branch = c.text(QStringLiteral("AS_YYID00"));
  // The branch is that of the stay's present ward, not of the department that ordered the line.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    where += QStringLiteral(" and S.DQBQ00 in (select BMBH00 from BM_BMBM00 where trim(YYID00) = :branch)");
    binds.push_back({QStringLiteral(":branch"), branch});
  }
  const QString number = c.text(QStringLiteral("AS_ZYH000"));
  if (!number.isEmpty()) {
    where += QStringLiteral(" and S.ZYH000 = :number");
    binds.push_back({QStringLiteral(":number"), number});
  }
  // Any value other than "0" selects the form by document, an empty one included.
  const bool byDocument = c.text(QStringLiteral("AS_TJFS00")) != QLatin1String("0");
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  binds.push_back({QStringLiteral(":batch"), batch});
  // This becomes the last part of the label in BZSM01, after record number, name and category,
  // joined by backslashes; the document number is cast because the label is text. In this batch
  // XMHJ00 and YPHJ00 hold the document and line numbers, not amounts. Quantity, price and amount
  // are in SFXM01 to SFXM03. The insert list and the select list match by position, so they must
  // be changed together.
  const QString receipt = byDocument ? QStringLiteral("cast(H.DJH000 as varchar(20))") : QStringLiteral("S.ZYH000");
  // One statement: the lines go straight from the charge tables into the batch.
  db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, XMHJ00, YPHJ00, BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06,"
                         " SFXM01, SFXM02, SFXM03, SFXM04)"
                         " select :batch, S.ZYID00, ") +
              (byDocument ? QStringLiteral("H.DJH000") : QStringLiteral("0")) +
              QStringLiteral(", A.MXID00, coalesce(S.MRN000, '') || '\\' || coalesce(S.XM0000, '') || '\\' || coalesce(Y.YBMC00, '') || '\\' || ") +
              receipt +
              QStringLiteral(", C.XMMC00, A.CZRQ00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMSL00, A.XMDJ00, A.HJJE00, S.ZYID00"
                             " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000 join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00"
                             " left join BM_YYSFXM B on B.SFXMID = A.XMBH00 left join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                             " left join IC_YBBRLB Y on Y.FBBH00 = S.FBBH00 and Y.YBLB00 = S.YBLB00") +
              where,
          binds);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

// The two go to different registries: a procedure answers through its call object, a function
// takes positional arguments and returns its value.
void registerChargeSummaryQuery() {
  procs::registerProcedure({QStringLiteral("SP_ZY_JZSFMXCX"), chargeLines});
  procs::registerFunction({QStringLiteral("SF_SF_GETBRID"), patientOfCard});
}

}  // namespace his::schema::procedures

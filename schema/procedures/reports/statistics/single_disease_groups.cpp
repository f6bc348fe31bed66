/*
 * Fills a report batch from the insured settlements of stays that carry a disease group, with one
 * insert-select per call, so the report rows never pass through C++. singleDisease serves both
 * procedures: it checks the window and the two unit numbers, has InsuredSettlementRows build the
 * settlement query, wraps that as S and joins the stay F and the patient B to it. The detail flag
 * then chooses between listing the settlements and grouping them. kPayers drives the payer columns
 * of both, so its order fixes the SFXM column an amount lands in.
 */
#include "schema/procedures/reports/statistics/single_disease_groups.h"

#include <QRegularExpression>

#include "core/db/stored_proc.h"
#include "reports/income/insured_settlements.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// The payers of a settlement (S), SFXM02 to SFXM13 in order.
const char* const kPayers[] = {"S.HJJE00", "S.ZFJE00", "S.GRZHZF", "S.TCJJZF", "S.YYZFJE", "S.BJZFE0", "S.SBGRZH",
                               "S.SBTCJJ", "S.YPWQZF + S.XMWQZF", "S.HJJE00 - S.YPWQZF - S.XMWQZF", "S.GWYBZ0",
                               "S.MZJZJE"};

// The age at admission in whole years of the stay F, null without a birth date.
const char* const kAge =
    "case when length(coalesce(F.CSRQ00, '')) = 8 and length(coalesce(F.RYRQ00, '')) >= 8 then"
    " (cast(substr(F.RYRQ00, 1, 8) as integer) - cast(F.CSRQ00 as integer)) / 10000 end";

void singleDisease(ProcCall& c, bool detail) {
  const QString name = detail ? QStringLiteral("SP_ZY_ZDDBZMXB") : QStringLiteral("SP_ZY_ZDDBZHZB");
  // These two answer in AD_YHMSG0 and AD_SYSMSG.
  const auto refuse = [&c](const QString& message, const QString& detail) {
    c.set(QStringLiteral("AD_YHMSG0"), message);
    c.set(QStringLiteral("AD_SYSMSG"), detail);
  };
  // The failed check's messages are read back from the AS_ parameters and copied, since callers of
  // these two look in the AD_ ones.
  if (!CheckReportWindow(c, name)) return refuse(c.text(QStringLiteral("AS_YHMSG0")), c.text(QStringLiteral("AS_SYSMSG")));
  income::InsuredSelection s;
  s.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  s.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  s.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  s.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  const QString ward = c.text(QStringLiteral("AS_BQBH00")).trimmed(), dept = c.text(QStringLiteral("AS_KSBH00")).trimmed();
  // One to nine digits keep the code within a 32-bit integer. A blank code is refused, so a caller
  // who wants every ward or department has to send "0".
  static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
  for (const QString& code : {ward, dept})
    if (!number.match(code).hasMatch())
      return refuse(QStringLiteral("病区或科室编码不正确!"), QStringLiteral("%1: %2 %3").arg(name, ward, dept));
  if (ward != QLatin1String("0")) s.wardCode = ward;
  if (dept != QLatin1String("0")) s.departmentCode = dept;
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  Binds binds{{QStringLiteral(":batch"), batch}};
  const QString rows = income::InsuredSettlementRows(s, binds, false, false);
  // The dates are subtracted as yyyymmdd numbers and divided as integers: born 20000615 and
  // admitted 20240614 gives 239999 / 10000 = 23, a day later 240000 / 10000 = 24.
  const QString age = QLatin1String(kAge);
  // Extra joins go in ahead of the where clause. The patient is left joined, so a settlement
  // without a patient record stays in; a null or blank group code drops it.
  const auto fromWith = [&rows](const QString& joins) {
    return QStringLiteral(
               " from (%1) S join ZY_BRXXB0 F on F.ZYID00 = S.ZYID00 left join BM_BRXXB0 B on B.BRID00 = F.BRID00%2"
               " where coalesce(trim(F.DBZBM0), '') <> ''")
        .arg(rows, joins);
  };
  // An exists test keeps one row per settlement however many operations the stay has; a join would
  // multiply the amounts.
  const QString operated =
      QStringLiteral("exists (select 1 from BA_BRSSXX O where O.LSH000 = F.ZYID00 and coalesce(trim(O.SSM000), '') <> '')");
  QStringList payers;
  for (const char* p : kPayers) payers << QLatin1String(p);
  if (!detail) {
    // Null is tested first because a comparison with null is not true and would fall through to
    // the oldest band. Ages 18 and 59 share the middle band, 60 starts the last.
    const QString band = QStringLiteral(
        "case when (%1) is null then '未知' when (%1) < 18 then '18岁以下' when (%1) < 60 then '18-59岁' else '60岁及以上' end")
                             .arg(age);
    QStringList sums, columns;
    // Payer i is P0 to P11 inside the subquery and lands in SFXM02 to SFXM13, as i + 2 padded to
    // two digits.
    for (int i = 0; i < payers.size(); ++i) {
      sums << QStringLiteral("sum(T.P%1)").arg(i);
      columns << QStringLiteral("SFXM%1").arg(i + 2, 2, 10, QLatin1Char('0'));
    }
    QStringList inner;
    for (int i = 0; i < payers.size(); ++i) inner << QStringLiteral("%1 P%2").arg(payers[i]).arg(i);
    // Wards are grouped by name, so BMBH00 takes the highest ward number found in the group. A
    // stay settled twice counts once in SFXM01 while both settlements' amounts are summed. The
    // coalesced group columns put null and empty text in one group.
    db.exec(QStringLiteral(
                "insert into BM_YYSFTJ (ID0000, BMBH00, BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06, BZSM07, SFXM01, XMHJ00, %1)"
                " select :batch, max(T.BQ), T.BQMC, T.KSMC, T.DBZ, T.YBMC00, T.ZT, T.NL, T.SS, count(distinct T.ZYID00),"
                " sum(T.P0), %2 from (select S.ZYID00, F.DQBQ00 BQ, coalesce(S.BQMC, '') BQMC, coalesce(S.KSMC, '') KSMC,"
                " coalesce(F.DBZMC0, F.DBZBM0) DBZ, coalesce(trim(S.YBMC00), '') YBMC00, coalesce(trim(B.BRZTQK), '') ZT,"
                " %3 NL, case when %4 then '有手术' else '无手术' end SS, %5%6) T"
                " group by T.BQMC, T.KSMC, T.DBZ, T.YBMC00, T.ZT, T.NL, T.SS")
                .arg(columns.join(','), sums.join(','), band, operated, inner.join(','), fromWith(QString())),
            binds);
  } else {
    QStringList columns;
    for (int i = 0; i < payers.size(); ++i) columns << QStringLiteral("SFXM%1").arg(i + 2, 2, 10, QLatin1Char('0'));
    // The lowest ID0000 picks the first discharge diagnosis and the first coded operation; the
    // outer min only ensures that each subquery yields a single value. With no diagnosis name
    // found, the admission diagnosis is shown. Trimming the joined day and time leaves no stray
    // blank when one is missing.
    db.exec(QStringLiteral(
                "insert into BM_YYSFTJ (ID0000, BMBH00, BZSM14, BZSM15, BZSM16, BZSM17, BZSM18, BZSM19, BZSM20, BZSM21, BZSM22,"
                " BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06, BZSM07, BZSM08, BZSM09, BZSM10, BZSM11, BZSM12, BZSM13,"
                " SFXM01, XMHJ00, %1)"
                " select :batch, S.JZDH00, trim(S.YBMC00), LX.BRLBMC, F.ZYH000, F.YBZYH0, F.YBKH00, F.XM0000, F.XB0000,"
                " case when (%2) is null then '' else cast((%2) as varchar(10)) || '岁' end, B.BRZTQK, B.TYDWMC, S.BQMC, S.KSMC,"
                " F.RYCWH0, coalesce(F.DBZMC0, F.DBZBM0),"
                " coalesce((select min(Z.ZDMC00) from BQ_BRZDXX Z where Z.ID0000 = (select min(Z2.ID0000) from BQ_BRZDXX Z2"
                " where Z2.ZYID00 = F.ZYID00 and Z2.ZDLB00 = '2')), F.RYZDMC),"
                " (select min(O.SSMC00) from BA_BRSSXX O where O.ID0000 = (select min(O2.ID0000) from BA_BRSSXX O2"
                " where O2.LSH000 = F.ZYID00 and coalesce(trim(O2.SSM000), '') <> '')),"
                " trim(coalesce(F.RYRQ00, '') || ' ' || coalesce(F.RYSJ00, '')), trim(coalesce(F.CYRQ00, '') || ' ' || coalesce(F.CYSJ00, '')),"
                " F.ZZYSXM, S.CZYXM, B.BRJTDZ, B.BRLXDH, S.TS, S.HJJE00, %3%4")
                .arg(columns.join(','), age, payers.join(','),
                     fromWith(QStringLiteral(" left join BM_YBBRLB LX on LX.YBZXLB = F.YBZXLB and LX.YBBRLB = F.YBBRLB"))),
            binds);
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AD_YHMSG0"), QString());
  c.set(QStringLiteral("AD_SYSMSG"), QString());
}

}  // namespace

// The flag must agree with the registered name, because singleDisease derives the name in its
// messages from the flag again.
void registerSingleDiseaseGroups() {
  procs::registerProcedure({QStringLiteral("SP_ZY_ZDDBZHZB"), [](ProcCall& c) { singleDisease(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZDDBZMXB"), [](ProcCall& c) { singleDisease(c, true); }});
}

}  // namespace his::schema::procedures

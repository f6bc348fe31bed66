// The schema's functions and procedures behind the insurance exchange and its
// code rules. What each computes is this schema's own definition:
//
// SP_IC_YBHMD0_COMMIT  keeps the insured person of a swipe in IC_YBHMD0 (one
//                      row per card, replaced), inside the caller's transaction.
// SF_SF_GETFZXMC       the branch centre of an administrative region
//                      (BM_DQFZX0 by XZQH00); empty when the region is unknown.
// SF_SF_YBBZBM         the insurer's code of a disease: the general dictionary
//                      '医保病种编码对应' (BH0000 -> BZDYBH), else the code.
// SF_ZY_YBZDBM         the insurer's code of a diagnosis: '医保诊断编码对应',
//                      else the code.
// SF_ZY_BQBM00         the disease code a request sends: the single-disease
//                      code for kind "1" when there is one, else the code,
//                      else the stay's main discharge diagnosis.
// SF_ZY_GetYYKSBM      the insurer's department code ('医保科室编码对应'):
//                      kinds 0 and 4 of the stay's current department, kinds 2
//                      and 3 of the department number given; kind 1 (the
//                      doctor's id number) is not kept by this schema: empty.
// SF_ZY_FSDYLX         the send type of a scheme ('医保发送对应类型' by name), "0".
// SF_SF_YBCSRQ         the birth date of an insured person: from an 18- or
//                      15-digit identity number, else 1 January of the year
//                      the age gives.
// SF_ZY_YBFPJE         (settlement, kind) the insurance text a settlement's
//                      invoice prints, per kind (amounts "0.00", each part only
//                      when its amount is not 0, empty when none is):
//                        1  the pooled fund paid, TCJJZF;
//                        2  the insurance line: "统筹基金:" TCJJZF, "个人账户:"
//                           GRZHZF + SBGRZH, "商保基金:" SBTCJJ, "公务员补助:"
//                           GWYBZ0, each + "元", joined by a blank;
//                        4  the extra line: "民政救助:" YBYL18 + "元";
//                        5  the single-disease line: "单病种:" DBZBM0;
//                        6  the rural scheme's compensation: "新农合补偿:"
//                           TCJJZF + "元" when the settlement's category belongs
//                           to the rural scheme (IC_YBBRLB.YBZXLB '@');
//                        7  the settlement's bank-card refund, the sum of
//                           YHTKJE of its papers, always a number ("0.00");
//                      any other kind: the dictionary text of that kind
//                      ('医保发票显示内容' by BH0000). An unknown settlement
//                      gives "0.00" for kind 7 and empty otherwise.
// SF_ZY_BRRYLBXX       (text, stay) the admission category of a stay; for
//                      the text "0" whether the insurer still has to register
//                      the stay: "1" for an insured stay (fee category 3) in
//                      hospital without the insurer's serial, else "0".
#include <QDate>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QString Arg(const QVariantList& a, int i) {
  return i < a.size() && !a[i].isNull() ? a[i].toString().trimmed() : QString();
}

QString Dictionary(Database& db, const QString& dictionary, const QString& code) {
  return db
      .scalar("select BZDYBH from BM_TYZD00 where ZDMC00 = :lvZDMC00 and trim(BH0000) = :lvBH0000 and YXBZ00 = '1'",
              {{":lvZDMC00", dictionary}, {":lvBH0000", code}})
      .toString()
      .trimmed();
}

QVariant MappedOrSame(Database& db, const QString& dictionary, const QString& code) {
  if (code.isEmpty()) return QString();
  const QString m = Dictionary(db, dictionary, code);
  return m.isEmpty() ? code : m;
}

void RosterCommit(ProcCall& c) {
  Database& db = c.db();
  db.exec("delete from IC_YBHMD0 where YBKH00 = :lvYBKH00", {{":lvYBKH00", c.text("V_YBKH00")}});
  db.exec(
      "insert into IC_YBHMD0 (YBKH00, YBID00, YBZXLB, XM0000, ZT0000, CZRQ00, CZSJ00) "
      "values (:lvYBKH00, :lvYBID00, :lvYBZXLB, :lvXM0000, :lvZT0000, SERVER_DATE(), SERVER_TIME())",
      {{":lvYBKH00", c.text("V_YBKH00")},
       {":lvYBID00", c.text("V_YBID00")},
       {":lvYBZXLB", c.text("V_YBZXLB")},
       {":lvXM0000", c.text("V_XM0000")},
       {":lvZT0000", c.text("V_ZT0000")}});
}

QVariant BranchCentre(Database& db, const QVariantList& a) {
  return db.scalar("select FZXMC0 from BM_DQFZX0 where trim(XZQH00) = :lvXZQH00", {{":lvXZQH00", Arg(a, 0)}})
      .toString()
      .trimmed();
}

QVariant RequestDiseaseCode(Database& db, const QVariantList& a) {
  const QString kind = Arg(a, 0), code = Arg(a, 3), dbz = Arg(a, 4);
  if (kind == "1" && !dbz.isEmpty()) return dbz;
  if (!code.isEmpty()) return code;
  return db.scalar("select ZDM000 from BQ_BRZDXX where ZYID00 = :lvZYID00 and ZDLB00 = '3' limit 1",
                   {{":lvZYID00", Arg(a, 1).toLongLong()}})
      .toString()
      .trimmed();
}

QVariant DeptCode(Database& db, const QVariantList& a) {
  const qint64 id = Arg(a, 0).toLongLong();
  const QString kind = Arg(a, 1);
  QString dept;
  if (kind == "0" || kind == "4") {
    dept = db.scalar("select DQKS00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", id}}).toString().trimmed();
  } else if (kind == "2" || kind == "3") {
    dept = QString::number(id);
  }
  return dept.isEmpty() ? QString() : Dictionary(db, "医保科室编码对应", dept);
}

QVariant SendType(Database& db, const QVariantList& a) {
  const QString t = db.scalar("select BZDYBH from BM_TYZD00 where ZDMC00 = '医保发送对应类型' and trim(MC0000) = :lvMC0000",
                              {{":lvMC0000", Arg(a, 1)}})
                        .toString()
                        .trimmed();
  return t.isEmpty() ? QStringLiteral("0") : t;
}

QVariant BirthDate(Database& db, const QVariantList& a) {
  const QString id = Arg(a, 0);
  QString date;
  if (id.size() == 18) date = id.mid(6, 8);
  else if (id.size() == 15) date = "19" + id.mid(6, 6);
  if (QDate::fromString(date, "yyyyMMdd").isValid()) return date;
  bool ok = false;
  const int age = Arg(a, 1).toInt(&ok);
  if (!ok) return QString();
  return QString::number(db.serverNow().date().year() - age) + "0101";
}

QString Amount(const QVariant& v) { return FormatMoneyPicture(Money::fromVariant(v), QStringLiteral("0.00")); }

QString AmountPart(const QString& caption, const QVariant& v) {
  const Money m = Money::fromVariant(v);
  return m.isZero() ? QString() : caption + Amount(v) + QStringLiteral("元");
}

QVariant InvoiceText(Database& db, const QVariantList& a) {
  const qint64 settlement = Arg(a, 0).toLongLong();
  const QString kind = Arg(a, 1);
  const QString known = QStringLiteral("1,2,4,5,6,7");
  if (!known.split(',').contains(kind)) {
    return db
        .scalar("select MC0000 from BM_TYZD00 where ZDMC00 = '医保发票显示内容' and trim(BH0000) = :lvBH0000",
                {{":lvBH0000", kind}})
        .toString()
        .trimmed();
  }
  if (kind == "7") {
    return Amount(db.scalar("select coalesce(sum(YHTKJE), 0) from ZY_PJSYQK where JZDH00 = :lvJZDH00",
                            {{":lvJZDH00", settlement}}));
  }
  QSqlQuery r = db.select(
      "select J.TCJJZF, J.GRZHZF, J.SBGRZH, J.SBTCJJ, J.GWYBZ0, J.YBYL18, J.DBZBM0, L.YBZXLB "
      "from ZY_JZB000 J left join IC_YBBRLB L on L.YBLB00 = J.YBLB00 and L.FBBH00 = J.FBBH00 "
      "where J.JZDH00 = :lvJZDH00",
      {{":lvJZDH00", settlement}});
  if (!r.next()) return QString();
  if (kind == "1") return Money::fromVariant(r.value("TCJJZF")).isZero() ? QString() : Amount(r.value("TCJJZF"));
  if (kind == "2") {
    QStringList parts{AmountPart("统筹基金:", r.value("TCJJZF")),
                      AmountPart("个人账户:", (Money::fromVariant(r.value("GRZHZF")) +
                                               Money::fromVariant(r.value("SBGRZH"))).toVariant()),
                      AmountPart("商保基金:", r.value("SBTCJJ")), AmountPart("公务员补助:", r.value("GWYBZ0"))};
    parts.removeAll(QString());
    return parts.join(' ');
  }
  if (kind == "4") return AmountPart("民政救助:", r.value("YBYL18"));
  if (kind == "5") {
    const QString code = r.value("DBZBM0").toString().trimmed();
    return code.isEmpty() ? QString() : QStringLiteral("单病种:") + code;
  }
  // kind 6
  return r.value("YBZXLB").toString().trimmed() == "@" ? AmountPart("新农合补偿:", r.value("TCJJZF")) : QString();
}

}  // namespace

void registerInsuranceExchangeProcedures() {
  procs::registerProcedure({"SP_IC_YBHMD0_COMMIT", RosterCommit, false, false});
  procs::registerFunction({"SF_SF_GETFZXMC", BranchCentre});
  procs::registerFunction({"SF_SF_YBBZBM", [](Database& db, const QVariantList& a) {
                             return MappedOrSame(db, "医保病种编码对应", Arg(a, 2));
                           }});
  procs::registerFunction({"SF_ZY_YBZDBM", [](Database& db, const QVariantList& a) {
                             return MappedOrSame(db, "医保诊断编码对应", Arg(a, 2));
                           }});
  procs::registerFunction({"SF_ZY_BQBM00", RequestDiseaseCode});
  procs::registerFunction({"SF_ZY_GetYYKSBM", DeptCode});
  procs::registerFunction({"SF_ZY_FSDYLX", SendType});
  procs::registerFunction({"SF_SF_YBCSRQ", BirthDate});
  procs::registerFunction({"SF_ZY_YBFPJE", InvoiceText});
  procs::registerFunction({"SF_ZY_BRRYLBXX", [](Database& db, const QVariantList& a) -> QVariant {
                             if (Arg(a, 0) == QLatin1String("0"))
                               return db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00"
                                                " and FBBH00 = 3 and CYRQ00 is null and NVL(YBZYH0, '0') = '0'",
                                                {{":lvZYID00", Arg(a, 1).toLongLong()}})
                                              .toLongLong() > 0
                                          ? QStringLiteral("1")
                                          : QStringLiteral("0");
                             return db.scalar("select RYLB00 from ZY_BRXXB0 where ZYID00 = :lvZYID00",
                                              {{":lvZYID00", Arg(a, 1).toLongLong()}})
                                 .toString()
                                 .trimmed();
                           }});
}

}  // namespace his::schema::procedures

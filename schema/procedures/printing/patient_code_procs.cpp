// The wristband code of a stay and the two functions its print reads:
// ZY_BQ_GETBRBSM makes and stores the code, SF_ZY_CHECKDYWD says whether a
// band is due, SF_ZS_CSRQTONL_SYT writes a birth date as an age.
#include <stdexcept>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

QString arg(const QVariantList& a, int i) { return i < a.size() && !a[i].isNull() ? a[i].toString().trimmed() : QString(); }

// ZY_BQ_GETBRBSM(AD_ZYID00, AD_CZY000, AS_ZFYY00) -> AD_ID0000: a new code row
// for the stay. The code text is "ZY" + the stay + "-" + the row's id: plain
// ASCII, and no two rows alike because the id is the row's own. The caller
// ends the transaction.
void makePatientCode(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  if (db.scalar(QStringLiteral("select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                {{QStringLiteral(":lvZYID00"), stay}})
          .toInt() == 0) {
    c.fail(QStringLiteral("住院病人不存在!"), QStringLiteral("ZY_BQ_GETBRBSM: no stay %1").arg(stay));
    return;
  }
  const qint64 id = db.nextVal(QStringLiteral("SQ_BQ_BRBSM0_ID0000"));
  db.exec(QStringLiteral("insert into BQ_BRBSM0 (ID0000, ZYID00, BRBSM0, CZY000, ZFYY00, CZRQ00, CZSJ00) "
                         "values (:lvID0000, :lvZYID00, :lvBRBSM0, :lvCZY000, :lvZFYY00, SERVER_DATE(), SERVER_TIME())"),
          {{QStringLiteral(":lvID0000"), id},
           {QStringLiteral(":lvZYID00"), stay},
           {QStringLiteral(":lvBRBSM0"), QStringLiteral("ZY%1-%2").arg(stay).arg(id)},
           {QStringLiteral(":lvCZY000"), c.integer("AD_CZY000")},
           {QStringLiteral(":lvZFYY00"), c.text("AS_ZFYY00")}});
  c.set(QStringLiteral("AD_ID0000"), id);
}

// SF_ZY_CHECKDYWD(stay): "1" while the stay is reserved, registered or in the
// ward (states "0" to "2"), otherwise "0" (an unknown stay too).
QVariant wristbandDue(Database& db, const QVariantList& a) {
  bool ok = false;
  const qint64 stay = arg(a, 0).toLongLong(&ok);
  if (!ok) return QStringLiteral("0");
  const QVariant state = db.scalar(QStringLiteral("select BRZT00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                                   {{QStringLiteral(":lvZYID00"), stay}});
  const QString s = state.isNull() ? QString() : state.toString().trimmed();
  return s == QLatin1String("0") || s == QLatin1String("1") || s == QLatin1String("2") ? QStringLiteral("1")
                                                                                       : QStringLiteral("0");
}

// SF_ZS_CSRQTONL_SYT(birth date): the age on the server's date as the desks
// write it ("N岁", "N月", "N天"); empty for a date that is not 8 digits of a
// real day, so a badly kept birth date never stops a print.
QVariant ageText(Database& db, const QVariantList& a) {
  const QString birth = arg(a, 0);
  if (birth.size() != 8) return QString();
  try {
    return GetAgeTextOn(birth, db.serverNow().date());
  } catch (const std::invalid_argument&) {
    return QString();
  }
}

}  // namespace

void registerPatientCodeProcedures() {
  procs::registerProcedure({"ZY_BQ_GETBRBSM", makePatientCode, false, false});
  procs::registerFunction({"SF_ZY_CHECKDYWD", wristbandDue});
  procs::registerFunction({"SF_ZS_CSRQTONL_SYT", ageText});
}

}  // namespace his::schema::procedures

/*
 * Does the database and layout work behind a wristband. MakePatientCode has a procedure create the
 * code row and returns its id, ReadPatientCodeRow turns that id into the band's data, and
 * PatientCodeLayout supplies the design to fill. CheckBRBSPrint stands apart and asks whether a
 * band is due.
 */
#include "printing/patient_code_service.h"

#include <QFileInfo>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "printing/query_data_set.h"

namespace his::printing {

namespace {

// The compiled-in band: the picture sits 4 mm in from the edges (a quiet
// zone of several modules on every side), the texts to its right.
const char kBuiltInBand[] = R"(layout 病人身份标识码 caption="病人身份标识码"
page Page1 width=240 height=50
band detail height=50
  picture Picture1 x=4 y=4 w=27.78 h=27.78
  text x=36 y=12 w=16 h=8 text="住院号：" size=12
  field qrZYH000 x=52 y=12 w=50 h=8 data=ZYH000 size=12
  text x=104 y=12 w=12 h=8 text="姓名：" size=12
  field qrXM0000 x=116 y=12 w=60 h=8 data=XM0000 size=12
)";

}  // namespace

QString CheckBRBSPrint(Database& db, const QString& stayId) {
  return callFunction(db, QStringLiteral("SF_ZY_CHECKDYWD"), {stayId.trimmed()}).toString().trimmed();
}

qint64 MakePatientCode(Database& db, qint64 stay, int operatorId, const QString& reason) {
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("ZY_BQ_GETBRBSM"));
  p.set(QStringLiteral("AD_ZYID00"), stay);
  p.set(QStringLiteral("AD_CZY000"), operatorId);
  p.set(QStringLiteral("AS_ZFYY00"), reason);
  p.exec();
  // The procedure reports a refusal through its result, not by throwing. Throwing here leaves
  // before tx.commit(), so the guard rolls the row back.
  if (!p.succeeded()) throw DbError(p.userMessage(), p.systemMessage());
  const qint64 id = p.get(QStringLiteral("AD_ID0000")).toLongLong();
  tx.commit();
  return id;
}

// The join needs both the code row and its stay, so a missing one gives no rows. Ward and
// department names are subqueries: an unknown number leaves the name null and keeps the row.
DataSet ReadPatientCodeRow(Database& db, qint64 codeId) {
  DataSet data = QueryDataSet(
      db,
      QStringLiteral("select a.BRBSM0, b.*, (select BMMC00 from BM_BMBM00 where BMBH00 = b.DQBQ00) as BQMC00, "
                     "(select BMMC00 from BM_BMBM00 where BMBH00 = b.DQKS00) as KSMC00 "
                     "from BQ_BRBSM0 a, ZY_BRXXB0 b where a.ZYID00 = b.ZYID00 and a.ID0000 = :lvID0000"),
      {{QStringLiteral(":lvID0000"), codeId}});
  if (data.rows.empty()) return data;
  // The column name and its value are both appended at the end, which keeps names and cells in
  // step. The age is computed from the row's CSRQ00 and cut to 10 characters.
  data.columns << QStringLiteral("NL0000");
  const QVariant age = callFunction(db, QStringLiteral("SF_ZS_CSRQTONL_SYT"), {data.value(0, QStringLiteral("CSRQ00"))});
  data.rows[0] << age.toString().left(10);
  return data;
}

Layout PatientCodeLayout() {
  const QString name = QString::fromUtf8(kPatientCodeLayout);
  // Tests for the file first, so a site layout that exists but cannot be read throws LayoutError
  // instead of silently printing the compiled-in design.
  if (QFileInfo::exists(LayoutFilePath(name))) return LoadLayout(name);
  return ParseLayout(QString::fromUtf8(kBuiltInBand), name + QStringLiteral(" (内置)"));
}

}  // namespace his::printing

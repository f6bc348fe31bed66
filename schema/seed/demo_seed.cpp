// The demo hospital: one hospital, its cashier office, two wards (kind '9')
// with their departments, the administrator and a cashier.
#include "core/base/crypto.h"
#include "schema/schema.h"
#include "schema/seed/parameter_seed.h"
#include "schema/seed/integrated_report_seed.h"
#include "schema/seed/template_seed.h"

namespace his::schema {

// Row order matters: seedDemo pairs each entry by index with its own pinyin and wubi arrays. The
// password stands here in plain form, but only the digest made from it and the id goes into
// YHKL00.
const DemoOperator kDemoOperators[] = {
    {0, "ADMIN", "Admin@2026", "系统管理员"},
    {1001, "1001", "Zysf@1001", "王收费"},
};
// Bounds the operator loop, so it has to equal the number of rows above; a larger value would read
// past the table.
const int kDemoOperatorCount = 2;

void seedDemo(Database& db) {
  // One employee row of any kind counts as already seeded, and the function returns before writing
  // anything.
  if (db.scalar("select count(*) from BM_YGBM00").toInt() > 0) return;
  // The name is upper-cased both in the lookup and in the insert, so an owner stored as "ABC" is
  // found for the user "abc" and gets no second row.
  const QString owner = db.settings().user.isEmpty() ? QStringLiteral("km_Verdanto") : db.settings().user;
  db.exec("insert into XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0, XTBB00, BBXH00, BMXZ00) "
          "values ('5', '住院收费', '0', '1', '05.00.170716.000', '1', '')");
  // An owner whose password the server set-up stored already keeps it.
  if (db.scalar("select count(*) from XT_DBMS00 where Upper(SJKYH0) = :u", {{":u", owner.toUpper()}}).toLongLong() == 0)
    db.exec("insert into XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, SJKMM0, DBBB00) values (:u, '1', :kl, '', '05.00.170716')",
            {{":u", owner.toUpper()}, {":kl", EncodeStoredValue("DBOWNER", "demo-owner")}});
  db.exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1001', '演示市第一人民医院', '市一院')");
  struct Dept { int no; const char* name; const char* kind; const char* py; const char* wb; };
  // Department 101 is the one both operators are assigned to below, so its number must change in
  // both places.
  const Dept depts[] = {
      {101, "住院收费处", "0", "ZYSFC", "WBNXT"},
      {102, "财务科", "0", "CWK", "MTT"},
      {201, "内科", "1", "NK", "MT"},
      {202, "外科", "1", "WK", "QT"},
      {301, "内科病区", "9", "NKBQ", "MTUA"},
      {302, "外科病区", "9", "WKBQ", "QTUA"},
  };
  for (const Dept& d : depts)
    db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00, PYSM00, WBSM00) values (:n, :m, '1001', :k, :py, :wb)",
            {{":n", d.no}, {":m", QString::fromUtf8(d.name)}, {":k", d.kind}, {":py", d.py}, {":wb", d.wb}});
  // Entry i belongs to kDemoOperators[i]: "WSF" goes with 1001. A new operator needs an entry in
  // both arrays.
  const char* pinyin[] = {"XTGLY", "WSF"};
  const char* wubi[] = {"TXTGK", "GNX"};
  for (int i = 0; i < kDemoOperatorCount; ++i) {
    const DemoOperator& o = kDemoOperators[i];
    db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00, CZBZ00, YHKL00, DLMM00, PYSM00, WBSM00) "
            "values (:n, :b, :m, 101, '1', :kl, '', :py, :wb)",
            {{":n", o.id}, {":b", o.badge}, {":m", QString::fromUtf8(o.name)},
             {":kl", MakePasswordDigest(o.id, o.password)}, {":py", pinyin[i]}, {":wb", wubi[i]}});
  }
  // The seeds from here on run with the departments and operators already inserted. The employee
  // check at the top skips them too, so a seed added to this list does not reach a database seeded
  // earlier.
  seedLookups(db);
  seedStayMasterData(db);
  seedChargeEntryMasterData(db);
  seedParameters(db);
  seedSystemMessages(db);
  seedRightsDemo(db);
  seedTemplatesDemo(db);
  seedIntegratedReportsDemo(db);
  seedDatabaseReportsDemo(db);
  seedInsuranceDemo(db);
  seedLoginDemo(db);
  seedPatientDictionaries(db);
  seedWardRecords(db);
  seedReceiptStockDemo(db);
  seedHandInDemo(db);
  seedCardDevices(db);
  seedFinderRecords(db);
  db.commit();
}

}  // namespace his::schema

// SP_ZY_BRFB00_EDIT00 on a self-pay stay in hospital: what it writes to the
// stay and the patient, what it refuses (writing nothing), and that it
// leaves the commit to a caller passing as_COMMIT "N".
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>

#include "core/db/stored_proc.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

// Runs the stored procedure against one seeded stay and compares the stay's and the patient's
// columns before and after. SetUp commits the starting rows, so a rollback inside a test undoes
// just the procedure's work. Fill supplies a complete set of accepted parameters, a refusal case
// then overrides one of them, and Stay and Patient read the outcome back as strings joined with
// "|".
class FeeCategoryProcTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it is tested
    // here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Patient 7502 exists but has no stay, so the first refusal is about whose stay it is and not
    // about a missing patient.
    for (qint64 b : {7501, 7502})
      db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00, YBLB00, TYDWMC, ZYZT00) values (:b, :m, '陈明',"
                " 1, '0', '旧单位', '1')",
                {{":b", b}, {":m", QString("M%1").arg(b)}});
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, YBLB00, BRZT00, RYRQ00)"
              " values (97501, 7501, 'Z7501', 'M7501', '陈明', 1, '0', '2', '20261201')");
    db().commit();
  }
  // Self-pay patient 7501 in hospital on stay 97501, moved to 市医保.
  void Fill(StoredProc& sp) {
    // The blanks around YK501 are deliberate: the first test expects the number without them in
    // both tables.
    sp.set("ad_BRID00", 7501)
        .set("ad_ZYID00", 97501)
        .set("as_FBMC00", "医保")
        .set("as_YBKH00", " YK501 ")
        .set("as_YBID00", "YB501")
        .set("as_YBLB00", "市医保")
        .set("as_BRZTQK", "在职人员")
        .set("as_BCKBCS", "3")
        .set("as_ZYLSH0", "ZL501")
        .set("as_XM0000", "陈明")
        .set("ad_CZY000", 1)
        .set("as_CZYXM0", "系统管理员")
        .set("as_rylb00", "普通")
        .set("as_tsbz00", "1")
        .set("as_GSDJH0", "")
        .set("as_CSLX00", "S")
        .set("as_DWMC00", "市一厂")
        .set("as_YHMSG0", "")
        .set("as_SYSMSG", "")
        .set("as_XZQH00", "330100")
        .set("as_DBLB00", "11")
        .set("as_DBLBMC", "在职")
        .set("as_COMMIT", "N");
  }
  QString Stay() {
    QSqlQuery q = db().select("select FBBH00, YBLB00, YBKH00, YBZYH0, YBZYCS, XM0000, CSLX00, DBLB00 from ZY_BRXXB0"
                              " where ZYID00 = 97501");
    q.next();
    QStringList l;
    // The bound must match the select list; a ninth column would go uncompared until it is raised.
    for (int i = 0; i < 8; ++i) l << q.value(i).toString();
    return l.join('|');
  }
  QString Patient() {
    QSqlQuery q = db().select("select FBBH00, YBLB00, YBKH00, YBID00, BRZTQK, TYDWMC from BM_BRXXB0 where BRID00 = 7501");
    q.next();
    QStringList l;
    for (int i = 0; i < 6; ++i) l << q.value(i).toString();
    return l.join('|');
  }
};

TEST_P(FeeCategoryProcTest, MovesStayAndPatientToTheCentreAndLeavesTheCommitToTheCaller) {
  StoredProc sp(db(), "SP_ZY_BRFB00_EDIT00");
  Fill(sp);
  sp.exec();
  ASSERT_TRUE(sp.succeeded()) << sp.userMessage().toStdString() << " " << sp.systemMessage().toStdString();
  EXPECT_TRUE(db().inTransaction());  // "N": the caller commits
  // The names passed in are stored as codes: 医保 becomes 3 and 市医保 becomes 01.
  EXPECT_EQ(Stay(), "3|01|YK501|ZL501|3|陈明|S|11");
  EXPECT_EQ(Patient(), "3|01|YK501|YB501|在职人员|市一厂");
  db().rollback();
  // The first two fields, fee category and centre, are back at the seeded 1 and 0.
  EXPECT_EQ(Stay().section('|', 0, 1), "1|0");
}

TEST_P(FeeCategoryProcTest, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(StoredProc&)> change;
    QString message;
  } cases[] = {
      {"stay of another patient", [](StoredProc& sp) { sp.set("ad_BRID00", 7502); }, "病人住院信息不存在,不能修改费别!"},
      {"unknown fee category", [](StoredProc& sp) { sp.set("as_FBMC00", "无此费别"); },
       "请所输入的费别不是有效的费别,请重新输入!"},
      {"centre of another fee category", [](StoredProc& sp) { sp.set("as_FBMC00", "公费"); },
       "投保中心[市医保]不是费别[公费]的投保中心,费别修改失败!"},
  };
  // One snapshot serves all the cases because none of them may write.
  const QString stay = Stay(), patient = Patient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredProc sp(db(), "SP_ZY_BRFB00_EDIT00");
    Fill(sp);
    c.change(sp);
    sp.exec();
    EXPECT_EQ(sp.userMessage().toStdString(), c.message.toStdString());
    // Read before the rollback, on the same connection, so a partial write by a refused call would
    // still show.
    EXPECT_EQ(Stay(), stay);
    EXPECT_EQ(Patient(), patient);
    // Ends whatever transaction the call or the reads left open, so the next case does not start
    // inside it.
    if (db().inTransaction()) db().rollback();
  }
}

HIS_INSTANTIATE_DB_TEST(FeeCategoryProcTest);

}  // namespace
}  // namespace his::patients

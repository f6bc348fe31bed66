#pragma once
// A ward with the bed prefix "A" and four stays billed on 2026-12-01 and
// 2026-12-02, for the query window and its prints:
//   Z97501 张一  bed A1, 外科三 (branch H2), rural insured category 97,
//                bills on both days, an infant's line on the second;
//   Z97502 张二  bed A7 on its bills, now in bed A2 of the bed register,
//                内科 (branch H1);
//   Z97503 王三  bed A5, discharged;
//   Z97504 O'Brien bed A4, charged at 23:59:59 on the second day.
#include <QString>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_query_form.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <memory>

namespace his::daily_bills::bill_tests {

class BillQueryFixture : public his::testing::DbTest {
 protected:
  static constexpr qint64 kS1 = 97501, kS2 = 97502, kS3 = 97503, kS4 = 97504;

  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('H1', '总院', '总院')");
    exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('H2', '分院', '分院')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000, CHQZ00) values (97101, '外科三病区', '9', 'BQ97', 'A')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000, YYID00) values (97102, '外科三', '1', 'KS97', 'H2')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000, YYID00) values (97103, '内科', '1', 'KS96', 'H1')");
    exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) values ('97', 3, '农合', 'C9', '1')");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9701, 'T05', '检查费', 5)");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9702, 'T11', '伙食费', 11)");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, GJBM00) values (970001, 'X01', 'CT检查', 9701, 'G01')");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, GJBM00) values (970002, 'X02', '伙食', 9702, 'G02')");
    patient(97401, "张一", "97");
    patient(97402, "张二", "");
    patient(97403, "王三", "");
    patient(97404, "O'Brien", "");
    stay(kS1, 97401, "Z97501", "张一", 97102, "A1", "", 3, "97");
    stay(kS2, 97402, "Z97502", "张二", 97103, "A7", "", 1, "");
    stay(kS3, 97403, "Z97503", "王三", 97103, "A5", "20261203", 1, "");
    stay(kS4, 97404, "Z97504", "O'Brien", 97103, "A4", "", 1, "");
    exec("insert into BM_CWK000 (CH0000, BQH000, ZYID00, PXXH00) values ('A1', 97101, 97501, 1)");
    exec("insert into BM_CWK000 (CH0000, BQH000, ZYID00, PXXH00) values ('A2', 97101, 97502, 2)");
    exec("insert into BM_CWK000 (CH0000, BQH000, ZYID00, PXXH00) values ('A4', 97101, 97504, 4)");
    int n = 0;
    line(++n, kS1, "Z97501", 970001, "20261201", "12:00:00", "120", "李收费");
    line(++n, kS1, "Z97501", 970001, "20261202", "08:00:00", "120", "李收费");
    line(++n, kS1, "Z97501", 970002, "20261202", "08:30:00", "15", "李收费", "张一之子");
    line(++n, kS2, "Z97502", 970001, "20261202", "09:00:00", "120", "张护士");
    line(++n, kS3, "Z97503", 970002, "20261202", "10:00:00", "30", "张护士");
    line(++n, kS4, "Z97504", 970001, "20261202", "23:59:59", "120", "张护士");
    db().commit();
  }

  void exec(const QString& sql, const Binds& binds = {}) { db().exec(sql, binds); }
  // The CT's national code Z01 and the meal without one (its GJBM01 is then
  // the invoice item's T11): by GJBM01 the meal comes first, by national
  // code last.
  void MealWithoutNationalCode() {
    exec("update BM_YYSFXM set GJBM00 = 'Z01' where SFXMID = 970001");
    exec("update BM_YYSFXM set GJBM00 = null where SFXMID = 970002");
    db().commit();
    Session().DeptHospitalId = "D7";
  }
  // The session of a cashier printing with the shipped layouts.
  void UsePrintSession() {
    Session().OperatorName = "李收费";
    Session().HospitalShortName = "示范医院";
    Session().HospitalName = "示范市人民医院";
    Session().TodayText = "2026年12月15日";
  }
  // A system parameter of this system, and the session's store read again.
  void UseParam(const QString& name, const QString& value) {
    exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
         {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  void patient(qint64 id, const QString& name, const QString& category) {
    exec("insert into BM_BRXXB0 (BRID00, BRXM00, YBLB00) values (:b, :n, :y)",
         {{":b", id}, {":n", name}, {":y", category.isEmpty() ? QVariant() : QVariant(category)}});
  }
  void stay(qint64 id, qint64 patient, const QString& no, const QString& name, qint64 dept, const QString& bed,
            const QString& discharged, int feeCategory, const QString& category) {
    exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, MRN000, XB0000, CSRQ00, FBBH00, YBLB00, YBZXLB, "
         "RYBQ00, RZKS00, DQBQ00, DQKS00, RYCWH0, RYRQ00, CYRQ00, BRZT00) values (:z, :b, :h, :n, :m, '男', "
         "'19800101', :f, :y, :c, 97101, :k, 97101, :k, :cw, '20261120', :cy, '2')",
         {{":z", id}, {":b", patient}, {":h", no}, {":n", name}, {":m", "M" + no}, {":f", feeCategory},
          {":y", category.isEmpty() ? QVariant() : QVariant(category)},
          {":c", category.isEmpty() ? QVariant() : QVariant("C9")}, {":k", dept}, {":cw", bed},
          {":cy", discharged.isEmpty() ? QVariant() : QVariant(discharged)}});
    exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:d, :z, :b, :h, 0)",
         {{":d", id + 100}, {":z", id}, {":b", patient}, {":h", no}});
  }
  void line(int n, qint64 stay, const QString& no, qint64 item, const char* day, const char* time, const char* amount,
            const QString& operatorName, const QString& infant = {}) {
    exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDW00, XMDJ00, XMSL00, "
         "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, CZRQ00, CZSJ00, CZYXM0, YEXM00, JZDH00) values (:m, :d, :z, :h, :x, "
         "'N', :mc, '次', :je, 1, :je, 0, :je, 0, 0, :rq, :sj, :czy, :ye, 0)",
         {{":m", 9770000 + n}, {":d", stay + 100}, {":z", stay}, {":h", no}, {":x", item},
          {":mc", item == 970001 ? "CT检查" : "伙食"}, {":je", amount}, {":rq", day}, {":sj", time},
          {":czy", operatorName}, {":ye", infant.isEmpty() ? QVariant() : QVariant(infant)}});
  }
};

// The same ward for the prints: the shipped layouts, a cashier's session, the
// session's parameters put back afterwards, and the query window on a period.
class BillPrintFixture : public BillQueryFixture {
 protected:
  void SetUp() override {
    BillQueryFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    printing::testing::InstallShippedLayouts(programDir());
    savedSession_ = Session();
    UsePrintSession();
    savedParams_ = Params();
  }
  void TearDown() override {
    printing::testing::CloseAllPreviews();
    Params() = savedParams_;
    Session() = savedSession_;
    SysParams.reset();
    BillQueryFixture::TearDown();
  }
  // The query window, shown, having queried the days (an inpatient number
  // narrows it).
  std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> QueryWindow(const QDate& from, const QDate& to,
                                                        const QString& inpatientNo = {}) {
    auto w = std::make_unique<TfrmZYSF_ZYRiQingDanCir>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromCZRQ->setDate(from);
    w->edEndCZRQ->setDate(to);
    w->edZYH->setText(inpatientNo);
    w->BtnQueryClick();
    return w;
  }

  SystemParamValues savedParams_;
  SessionState savedSession_;
};

}  // namespace his::daily_bills::bill_tests

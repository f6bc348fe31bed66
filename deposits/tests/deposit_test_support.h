#pragma once
// A small hospital for the deposit desk's tests: two wards (one with bed
// prefix "A"), stays in and out of hospital, a card holder, the demo cashier
// 1001 with deposit and refund receipt ranges, and the switches the desk reads.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <memory>

#include "core/db/money.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "deposits/deposit_form.h"
#include "deposits/deposit_receipt_seam.h"
#include "testing/db_fixture.h"

namespace his::deposits::testing_support {

// Stays of the fixture: patient id = stay id + 100000.
enum : int {
  kStayCash = 91901,      // ward 951, bed A12, inpatient number "T19001", account cash 200 transfer 100
  kStayNew = 91902,       // ward 952, no account
  kStayFrozen = 91903,    // ward 951, frozen account
  kStayStopped = 91904,   // ward 951, stopped account
  kStayCard = 91905,      // ward 951, holds card "C19005" password "123"
  kStayGone = 91906,      // discharged (CYRQ00 set)
  kStayState4 = 91907,    // state "4" without a discharge date
};
inline qint64 PatientOf(int stay) { return stay + 100000; }
constexpr int kCashier = 1001;

class DepositDbTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    his::testing::ensureApplication();
    Session() = SessionState{};
    Session().OperatorId = kCashier;
    Session().OperatorName = QStringLiteral("王收费");
    Session().VoiceShowOn = "N";
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CHQZ00, FLAG00) values (951, '测试五病区', '9', 'A', '1')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CHQZ00, FLAG00) values (952, '测试六病区', '9', '', '1')");
    struct Stay {
      int id;
      const char* zyh;
      const char* name;
      int ward;
      const char* bed;
      const char* state;
      const char* discharged;
    };
    const Stay stays[] = {
        {kStayCash, "T19001", "张一", 951, "A12", "2", nullptr},   {kStayNew, "T19002", "李二", 952, "12", "2", nullptr},
        {kStayFrozen, "T19003", "王三", 951, "A13", "2", nullptr}, {kStayStopped, "T19004", "赵四", 951, "A14", "2", nullptr},
        {kStayCard, "T19005", "钱五", 951, "A15", "1", nullptr},   {kStayGone, "T19006", "孙六", 951, "A16", "4", "20260101"},
        {kStayState4, "T19007", "周七", 951, "A17", "4", nullptr},
    };
    for (const Stay& s : stays) {
      db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH) "
                "values (:b, :mrn, :xm, '男', '19800101', 1, '0', '身份证', :zj)",
                {{":b", PatientOf(s.id)}, {":mrn", QString("M") + s.zyh}, {":xm", QString::fromUtf8(s.name)},
                 {":zj", QString("1101011980010100%1").arg(s.id % 100)}});
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, RYRQ00, RYCWH0, DQBQ00, DQKS00, "
                "BRZT00, CYRQ00) values (:z, :b, :zyh, :mrn, :xm, 1, '20260301', :bed, :w, :w2, :st, :cy)",
                {{":z", s.id}, {":b", PatientOf(s.id)}, {":zyh", s.zyh}, {":mrn", QString("M") + s.zyh},
                 {":xm", QString::fromUtf8(s.name)}, {":bed", s.bed}, {":w", s.ward}, {":w2", s.ward}, {":st", s.state},
                 {":cy", s.discharged ? QVariant(QString(s.discharged)) : QVariant(QMetaType(QMetaType::QString))}});
    }
    account(kStayCash, "0", Money::fromCents(20000), Money::fromCents(10000));
    account(kStayFrozen, "1", Money::fromCents(5000), Money());
    account(kStayStopped, "2", Money::fromCents(5000), Money());
    account(kStayCard, "0", Money::fromCents(30000), Money());
    account(kStayGone, "0", Money::fromCents(30000), Money());
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ICKMM0, ZT0000) values ('C19005', :b, '123', '1')",
              {{":b", PatientOf(kStayCard)}});
    db().commit();
    setParam("ZY_PJHSC0", "1");
    setParam("SF_ZY_SFZDXS", "N");
    setParam("ZY_YJJFXJZFZDXE", "100");
    setParam("ZY_YJJSKDJXSZLCK", "N");
    setParam("ZY_SFQYPOSJK", "N");
    setParam("ZY_YJJJKZGXE", "0");
  }
  void TearDown() override {
    SysParams.reset();
    SetDefaultDepositReceiptPrinter({});
    Session() = SessionState{};
    DbTest::TearDown();
  }

  void account(int stay, const char* state, Money cash, Money transfer) {
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE, YBYJS0, YBYZF0) "
              "values (:b, 2, :s, :x, :z, :t, 50, 10, 0, 0, 0)",
              {{":b", PatientOf(stay)}, {":s", state}, {":x", cash.toVariant()}, {":z", transfer.toVariant()},
               {":t", (cash + transfer).toVariant()}});
  }

  // Sets a system parameter in the store the desk reads (and the schema).
  void setParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')", {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }

  Money moneyAt(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  Money cashOf(int stay) {
    return moneyAt("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", PatientOf(stay)}});
  }
  Money transferOf(int stay) {
    return moneyAt("select ZZYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", PatientOf(stay)}});
  }
  int count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toInt(); }
  QString stockAt(int kind) {
    return db().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = 1001 and SYBZ00 = 'Y'", {{":k", kind}})
        .toString()
        .trimmed();
  }
};

// The desk form driven as the cashier drives it, receipts recorded.
class DepositFormDbTest : public DepositDbTest {
 protected:
  void TearDown() override {
    delete form.data();
    DepositDbTest::TearDown();
  }
  // The form in a mode, set up as its opener sets it up, and shown.
  TfrmMZSF_MZYJJ0_Reg000* open(const QString& mode, const QString& posMode = {}, const QString& preset = {}) {
    auto* f = new TfrmMZSF_MZYJJ0_Reg000;
    f->setDatabase(&db());
    f->setReceiptPrinter([this](const DepositReceipt& r) { printed.append(r); });
    prepare(f);
    f->SetPOSMode(posMode);
    f->SetPresetZYH(preset);
    f->SetMode(mode);
    f->show();
    form = f;
    return f;
  }
  virtual void prepare(TfrmMZSF_MZYJJ0_Reg000*) {}
  void search(const QString& stayNo) {
    form->edMRN000_1->setText(stayNo);
    form->BtnConfirmClick();
  }
  // True once the form closed itself.
  bool closed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }
  int payments() { return count("select count(*) from ZY_BRJFB0"); }

  QPointer<TfrmMZSF_MZYJJ0_Reg000> form;
  QList<DepositReceipt> printed;
};

}  // namespace his::deposits::testing_support

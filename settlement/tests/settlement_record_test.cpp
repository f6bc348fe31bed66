// The settlement record window as its openers use it: a settlement with its
// invoice items and receipt; settlement 0, one whose operator and receipt
// rows are gone, a blank birth date; and the drill-down from an invoice item,
// its name bound, reached by class name and hidden while unregistered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "charges/charge_detail_form.h"
#include "charges/list_grid.h"
#include "charges/tests/list_grid_support.h"
#include "core/rights/form_registry.h"
#include "settlement/settlement_record_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using charges::testing::GridAmounts;
using charges::testing::GridColumn;
using testing::Document;
using testing::Line;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

class SettlementRecordTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    SeedSettleStay(db(), stay_);
    db().exec("update BM_BRXXB0 set BRCSRQ = '19800512' where BRID00 = :b", {{":b", stay_.patient}});
    db().exec("insert into BM_YGBM00 (YGBH00, XM0000, ZWXM00) values (8801, '李结账', '李结账')");
    // Settlement 9101 printed receipt 5101 and took a bed day and two blood
    // counts; 9102 has neither its operator nor its receipt row any more.
    SeedDocument(db(), stay_, Document{7101, "20261202", {Line{1, "普通床位费", Money::fromCents(3000), 1, {}}}, {}, {}, 9101});
    SeedDocument(db(), stay_, Document{7102, "20261203", {Line{10, "血常规", Money::fromCents(2000), 2, {}}}, {}, {}, 9101});
    Settlement(9101, 8801, 5101);
    Settlement(9102, 8899, 5199);
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, XM0000, XB0000, XJJE00, ZZJE00, CZYXM0, SFDY00, "
              "PJZT00, JZDH00) values (5101, 3, '住院发票', 'FP000123', :xm, '女', 70, 0, '李结账', 'Y', '0', 9101)",
              {{":xm", stay_.name}});
    bedItem_ = db().scalar("select C.XMMC00 from BM_YYSFXM D join BM_FPXM00 C on C.FPXMID = D.ZYFPID where D.SFXMID = 1")
                   .toString();
    bloodItem_ = db().scalar("select C.XMMC00 from BM_YYSFXM D join BM_FPXM00 C on C.FPXMID = D.ZYFPID where D.SFXMID = 10")
                     .toString();
    Item(9101, "01", bedItem_, 3000);
    Item(9101, "02", bloodItem_, 4000);
    Item(9101, "03", "O'Brien %", 0);  // no line behind it
    db().commit();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmOperateModel*>(w)) delete w;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterForm("TfrmZYSF_ZYBRFY_TJMX00");
    DbTest::TearDown();
  }
  void Settlement(qint64 no, int operatorId, qint64 receipt) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, BRZJE0, HJJE00, JMJE00, ZFJE00, GRZHZF, "
              "TCJJZF, JZY000, PJH000, JZRQ00, JZSJ00) values (:j, :zy, :br, :zyh, :xm, 70, 70, 0, 70, 0, 0, :op, :pj, "
              "'20261204', '09:30:00')",
              {{":j", no}, {":zy", stay_.stay}, {":br", stay_.patient}, {":zyh", stay_.inpatientNo}, {":xm", stay_.name},
               {":op", operatorId}, {":pj", receipt}});
  }
  void Item(qint64 settlement, const char* code, const QString& name, int cents) {
    db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00) values (:j, :bh, :mc, :je, :je)",
              {{":j", settlement}, {":bh", QString::fromLatin1(code)}, {":mc", name},
               {":je", Money::fromCents(cents).toVariant()}});
  }
  static void Select(TDBGridEh* grid, int row) { grid->setCurrentIndex(grid->gridModel()->index(row, 0)); }

  SettleStaySpec stay_;
  QString bedItem_, bloodItem_;
};

TEST_P(SettlementRecordTest, ShowsTheSettlementItsItemsAndItsReceipt) {
  auto* f = new TfrmZYSF_SHOW00_JZXX00;
  f->ShowJZXX(9101.0);
  EXPECT_EQ(f->windowTitle(), "病人结账信息显示");
  EXPECT_EQ(f->edBRXM00->text(), stay_.name);
  EXPECT_EQ(f->edBRXB00->text(), "女");
  EXPECT_EQ(f->edBRCSRQ->text(), "1980年05月12日");
  EXPECT_EQ(f->edMRN000->text(), "M" + stay_.inpatientNo);
  EXPECT_EQ(GridColumn(f->DBGrid6, "ZWXM00"), QStringList{"李结账"});
  EXPECT_EQ(GridColumn(f->DBGrid6, "PJXH00"), QStringList{"FP000123"});
  EXPECT_EQ(GridAmounts(f->DBGrid6, "BRZJE0"), QStringList{"70.00"});
  EXPECT_EQ(GridColumn(f->DBGrid7, "XMMC00"), (QStringList{bedItem_, bloodItem_, "O'Brien %"}));
  EXPECT_EQ(GridAmounts(f->DBGrid7, "XMJE00"), (QStringList{"30.00", "40.00", "0.00"}));
  EXPECT_EQ(GridColumn(f->DBGrid8, "PLMC00"), QStringList{"住院发票"});
  EXPECT_EQ(GridAmounts(f->DBGrid8, "XJJE00"), QStringList{"70.00"});
  EXPECT_TRUE(messages.shown.isEmpty());
  delete f;
}

TEST_P(SettlementRecordTest, OpenedAsItsOpenersWill) {
  db().exec("update BM_BRXXB0 set BRCSRQ = '' where BRID00 = :b", {{":b", stay_.patient}});
  db().commit();
  struct Case {
    const char* what;
    double settlement;
    QStringList operators, receipts;
    int items;
    QString name, birth;
  };
  const Case cases[] = {
      // 0 is no settlement: nothing shows, not even the patient.
      {"settlement 0", 0, {}, {}, 0, "", "2000年01月01日"},
      // The operator's and the receipt's rows are gone: the settlement still shows.
      {"no operator or receipt row", 9102, {""}, {}, 0, stay_.name, "2000年01月01日"},
      {"a blank birth date", 9101, {"李结账"}, {"住院发票"}, 3, stay_.name, "2000年01月01日"},
  };
  RegisterSettlementForms();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* w = CreateRegisteredForm("TfrmZYSF_SHOW00_JZXX00");
    ASSERT_NE(w, nullptr);
    // Openers pass the number as a float or as an integer.
    ASSERT_TRUE(c.settlement == 9102 ? QMetaObject::invokeMethod(w, "ShowJZXX", Q_ARG(qint64, qint64(c.settlement)))
                                     : QMetaObject::invokeMethod(w, "ShowJZXX", Q_ARG(double, c.settlement)));
    auto* f = qobject_cast<TfrmZYSF_SHOW00_JZXX00*>(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GridColumn(f->DBGrid6, "ZWXM00"), c.operators);
    EXPECT_EQ(GridColumn(f->DBGrid8, "PLMC00"), c.receipts);
    EXPECT_EQ(charges::ListRowCount(f->DBGrid7), c.items);
    EXPECT_EQ(f->edBRXM00->text(), c.name);
    EXPECT_EQ(f->edBRCSRQ->text(), c.birth);
    delete w;
  }
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(SettlementRecordTest, AnInvoiceItemOpensItsChargeLines) {
  auto* f = new TfrmZYSF_SHOW00_JZXX00;
  f->ShowJZXX(9101.0);
  // Without the drill-down window registered nothing opens.
  EXPECT_EQ(f->ShowItemDetail(), nullptr);

  charges::RegisterChargesForms();
  Select(f->DBGrid7, 1);
  QPointer<QWidget> w = f->ShowItemDetail();
  ASSERT_NE(w, nullptr);
  auto* d = qobject_cast<charges::TfrmZYSF_ZYBRFY_TJMX00*>(w.data());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->edZYH000->text(), stay_.inpatientNo);
  EXPECT_EQ(d->edXM0000->text(), stay_.name);
  EXPECT_EQ(d->edCWH000->text(), "A01");
  EXPECT_EQ(d->edHZFY00->text(), bloodItem_);
  EXPECT_EQ(GridColumn(d->DBGrid1, "CZRQ00"), QStringList{"20261203"});
  EXPECT_EQ(GridColumn(d->DBGridEh1, "XMMC00"), QStringList{"血常规"});

  // A name with a quote and a percent sign is a value like any other: no
  // line behind it, the drill-down says so and nothing stays open.
  messages.clear();
  Select(f->DBGrid7, 2);
  EXPECT_EQ(f->ShowItemDetail(), nullptr);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].text, "系统查找不到该费用所属的明细费用信息!");
  delete f;
}

HIS_INSTANTIATE_DB_TEST(SettlementRecordTest);

}  // namespace
}  // namespace his::settlement

// The ward's two-column bills over three bills of one run, on both engines:
// each bill's own rows, final row, totals and self-paid figures, whatever the
// bill before it printed.
#include <gtest/gtest.h>

#include "daily_bills/ward_bill_layouts.h"
#include "printing/layout_form.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::printing::DataSet;
using his::testing::DbTest;

namespace {

class WardBillLayoutsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    printing::testing::InstallShippedLayouts(programDir());
    // Patients of fee categories 3, 1 and 2, in the order the run prints them.
    const int fees[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
      db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, FBBH00) values (:b, :n, :f)",
                {{":b", 94401 + i}, {":n", QStringLiteral("病人%1").arg(i)}, {":f", fees[i]}});
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, BRZT00) values (:z, :b, :h, :n, :f, '2')",
                {{":z", 94501 + i}, {":b", 94401 + i}, {":h", QStringLiteral("Z9450%1").arg(i + 1)},
                 {":n", QStringLiteral("病人%1").arg(i)}, {":f", fees[i]}});
    }
  }
};

TEST_P(WardBillLayoutsTest, EachBillPrintsItsOwnRowsTotalsAndSelfPaidFigures) {
  DataSet bills;
  bills.columns = {"QDHZYH", "QDH000", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC"};
  DataSet lines;
  lines.columns = {"QDH000", "ZYID00", "XMMC00", "XMGG00", "XMDW00", "XMDJ00", "XMSL00", "HJJE00", "ZFBL00"};
  const int counts[] = {1, 3, 4};
  for (int b = 0; b < 3; ++b) {
    bills.rows.push_back({QStringLiteral("20261201_Z9450%1").arg(b + 1), "20261201", 94501 + b, "NK0" + QString::number(b),
                          QStringLiteral("病人%1").arg(b), QStringLiteral("Z9450%1").arg(b + 1), "内科病区"});
    for (int i = 1; i <= counts[b]; ++i)
      lines.rows.push_back({"20261201", 94501 + b, QStringLiteral("B%1项%2").arg(b).arg(i), "", "次", "10", "1",
                            QString::number(10 * i), "0.5"});
  }
  WardBillSwitches s;
  s.hospitalShortName = "示范医院";
  const DataSet rows = WardTwoColumnBills(db(), bills, lines, s);
  struct Expected {
    QStringList detail;  // slot 1 and 2 names, row by row
    const char* final3;
    const char* final4;
    const char* total;
    const char* selfPaid;
    const char* caption;
  } expected[] = {
      {{"B0项1|"}, "", "", "10.00", "", ""},                   // category 3: no self-paid figures
      {{"B1项1|B1项2"}, "B1项3", "", "60.00", "", ""},          // category 1
      {{"B2项1|B2项2"}, "B2项4", "B2项3", "100.00", "50.00", "自付金额:"},
  };
  int row = 0;
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    for (const QString& pair : expected[b].detail) {
      ASSERT_LT(size_t(row), rows.rows.size());
      EXPECT_EQ(rows.value(row, "QDHZYH").toString(), bills.value(b, "QDHZYH").toString());
      EXPECT_EQ(rows.value(row, "qrlbMC_1").toString() + "|" + rows.value(row, "qrlbMC_2").toString(), pair);
      EXPECT_EQ(rows.value(row, "qrlbMC_3").toString(), expected[b].final3);
      EXPECT_EQ(rows.value(row, "qrlbMC_4").toString(), expected[b].final4);
      EXPECT_EQ(rows.value(row, "HJJE_TOTAL").toString(), expected[b].total);
      EXPECT_EQ(rows.value(row, "ZFJE_TOTAL").toString(), expected[b].selfPaid);
      EXPECT_EQ(rows.value(row, "ZF_CAPTION").toString(), expected[b].caption);
      EXPECT_EQ(rows.value(row, "HOSPITAL_LINE").toString(), "示范医院");
      ++row;
    }
  }
  EXPECT_EQ(size_t(row), rows.rows.size());

  // On paper: each bill under its own header, its footer after its rows.
  printing::LayoutForm f("TfrmBQ_PreviewRQD_QL");
  f.SetData("QuickRep", rows);
  const QStringList t = f.Prepare("QuickRep").pages[0].texts();
  EXPECT_EQ(t.count("Varnesh省医疗机构住院费用日清单"), 3);
  EXPECT_EQ(t.count("自付金额:"), 1);
  EXPECT_TRUE(t.indexOf("B1项3") < t.indexOf("病人2"));
}

HIS_INSTANTIATE_DB_TEST(WardBillLayoutsTest);

}  // namespace

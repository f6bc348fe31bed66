// 住院票据费用查询 over the fixture's ward: 张一's three settlements in a
// chain (the third replaced the second, which replaced the first), the third
// invoiced whole and in its two parts; receipts found by bound exact
// matches, the chain's lines on the summary layout by part and centre, and
// the template with its lines and invoice items.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "core/widgets/input_controls.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/invoice_charges_form.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/layout_form.h"
#include "printing/prepared_report.h"

using namespace his;
using namespace his::daily_bills;

namespace {

class InvoiceChargesTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Day one's CT settled by 9801; day two's CT (20% self-paid) by 9802,
    // which replaced 9801; the infant's meal (self-paid) by 9803, which
    // replaced 9802. 王三 has a settlement of his own.
    // Each settlement took a document of its own.
    for (const auto& [document, settlement] : {std::pair{97611, 9802}, std::pair{97612, 9803}})
      exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:d, 97501, 97401, 'Z97501', :n)",
           {{":d", document}, {":n", settlement}});
    exec("update ZY_BRFY00 set JZDH00 = 9801 where DJH000 = 97601");
    exec("update ZY_BRFY00 set JZDH00 = 9804 where DJH000 = 97603");
    exec("update ZY_FYMX00 set DJH000 = 97611, ZFBL00 = 0.2, ZFJE00 = 24, JZJE00 = 96 where MXID00 = 9770002");
    exec("update ZY_FYMX00 set DJH000 = 97612, ZFBL00 = 1, ZFJE00 = 15, JZJE00 = 0 where MXID00 = 9770003");
    exec("update BM_BMBM00 set Flag00 = '1' where BMBH00 = 97101");
    const struct { qint64 n, stay, patient, replaced; const char* no; } settlements[] = {
        {9801, kS1, 97401, 0, "Z97501"}, {9802, kS1, 97401, 9801, "Z97501"}, {9803, kS1, 97401, 9802, "Z97501"},
        {9804, kS3, 97403, 0, "Z97503"}};
    for (const auto& s : settlements)
      exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, CXJZDH, BRZJE0) values (:n, :z, :b, :h, :c, 255)",
           {{":n", s.n}, {":z", s.stay}, {":b", s.patient}, {":h", s.no}, {":c", s.replaced}});
    const struct { qint64 pjh; const char* serial; qint64 settlement; qint64 stay; const char* part; } papers[] = {
        {98001, "00009801", 9803, kS1, ""}, {98002, "0", 9803, kS1, "8"}, {98003, "00009803", 9803, kS1, "9"},
        {98004, "00009804", 9804, kS3, ""}};
    for (const auto& p : papers)
      exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJLSH0, PJXH00, PJZT00, ZYID00, ZYH000, JZDH00, BDBZ00, "
           "DYRQ00) values (:pj, 3, '住院发票', :ls, :xh, '0', :z, 'x', :n, :bd, '20261203')",
           {{":pj", p.pjh}, {":ls", QString::number(p.settlement)}, {":xh", p.serial}, {":n", p.settlement},
            {":z", p.stay}, {":bd", p.part}});
    // The centre C9 carries the CT at 10%, under its own code YB-CT.
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00, YBXMBH) values (970001, 'N', 3, 'C9', 10, 'YB-CT')");
    exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) values ('C9', 3, '农合中心', 'C9', 1)");
    db().commit();
    Params().ParamRQDZZ0_SETUP0 = "YN";
  }
  std::unique_ptr<TfrmZYSF_PJQDCX> window() {
    auto w = std::make_unique<TfrmZYSF_PJQDCX>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  // The window on the receipt of that serial.
  std::unique_ptr<TfrmZYSF_PJQDCX> onReceipt(const QString& serial) {
    auto w = window();
    w->Edit_pjh->setText(serial);
    w->BtnQueryClick();
    return w;
  }
  static QStringList listed(TfrmZYSF_PJQDCX& w) {
    QStringList out;
    for (int r = 0; r < w.RowCount(); ++r) out << charges::ListValueAt(w.DBGrid2, r, "PJH000").toString();
    return out;
  }
  static QString joined(const FilledBill& bill) { return bill.form->Prepare(bill.page).pages[0].texts().join("|"); }
  static QStringList column(const printing::DataSet& d, const char* name) {
    QStringList out;
    for (size_t r = 0; r < d.rows.size(); ++r) out << PlainText(d.value(r, name));
    return out;
  }
};

TEST_P(InvoiceChargesTest, ReceiptsAreFoundByBoundExactMatches) {
  struct Case {
    const char* what;
    std::function<void(TfrmZYSF_PJQDCX&)> type;
    QStringList found;
  } cases[] = {
      {"a receipt serial", [](auto& w) { w.Edit_pjh->setText(" 00009801 "); }, {"98001"}},
      {"a number, newest receipt first", [](auto& w) { w.edZYH->setText("Z97501"); }, {"98003", "98002", "98001"}},
      {"a number's prefix is no match", [](auto& w) { w.edZYH->setText("Z9750"); }, {}},
      {"a name", [](auto& w) { w.edXM->setText("王三"); }, {"98004"}},
      {"a quote is a character", [](auto& w) { w.edXM->setText("x' or '1'='1"); }, {}},
      {"a ward and its bed prefix",
       [](auto& w) {
         w.EcombBQ->setCurrentIndex(w.EcombBQ->findText("外科三病区"));
         w.EdtCH->setText("5");
       },
       {"98004"}},
  };
  for (const Case& c : cases) {
    auto w = window();
    c.type(*w);
    messages.clear();
    w->BtnQueryClick();
    EXPECT_EQ(listed(*w), c.found) << c.what;
    EXPECT_EQ(w->btnPrintZYRQD->isEnabled(), !c.found.isEmpty()) << c.what;
    if (c.found.isEmpty()) EXPECT_EQ(messages.texts(), QStringList({"系统查找不到满足条件的记录!"})) << c.what;
  }
  auto w = window();
  messages.clear();
  w->BtnQueryClick();
  EXPECT_EQ(messages.texts(), QStringList({"请输入查询条件!"}));
  EXPECT_EQ(w->RowCount(), 0);
  // The baby's name stays empty on the mother's invoice.
  EXPECT_EQ(charges::ListValue(onReceipt("00009801")->DBGrid2, "YEXM00").toString(), "");
  EXPECT_EQ(charges::ListValue(onReceipt("00009801")->DBGrid2, "XM0000").toString(), "张一");
}

TEST_P(InvoiceChargesTest, TheChainsLinesByPartAndCentre) {
  struct Case {
    const char* serial;
    const char* centre;
    QStringList names, amounts, ratios;
  } cases[] = {
      // The whole chain: both CT days (one at 0%, one at 20%) and the meal.
      {"00009801", "", {"CT检查", "CT检查", "伙食"}, {"120.00", "120.00", "15.00"}, {"0", "20", "100"}},
      // The insured part: the CT lines' insured amounts; the meal is the patient's alone.
      {"0", "", {"CT检查", "CT检查"}, {"120.00", "96.00"}, {"0", "20"}},
      // The other part: the CT's self-paid 24 and the meal.
      {"00009803", "", {"CT检查", "伙食"}, {"24.00", "15.00"}, {"20", "100"}},
      // With the centre: its ratio beside the line's, the meal without one.
      {"00009801", "C9", {"CT检查", "CT检查", "伙食"}, {"120.00", "120.00", "15.00"}, {"10", "10", ""}},
  };
  for (const Case& c : cases) {
    auto w = onReceipt(c.serial);
    const auto row = w->CurrentInvoice();
    ASSERT_TRUE(row) << c.serial;
    const printing::DataSet lines = InvoiceChargeLines(db(), *row, InvoicePartOf(row->part), c.centre, true);
    EXPECT_EQ(column(lines, "XMMC00"), c.names) << c.serial << c.centre;
    QStringList amounts;
    for (size_t r = 0; r < lines.rows.size(); ++r) amounts << Money::fromVariant(lines.value(r, "HJJE00")).toString(2);
    EXPECT_EQ(amounts, c.amounts) << c.serial << c.centre;
    EXPECT_EQ(column(lines, "YBZFBL"), c.ratios) << c.serial << c.centre;
  }
}

TEST_P(InvoiceChargesTest, TheSummaryLayoutOfAReceipt) {
  {
    auto w = onReceipt("00009801");
    const FilledBill bill = w->InvoiceChargesBill();
    ASSERT_TRUE(bill.form) << bill.message.toStdString();
    EXPECT_EQ(bill.form->layout().name, "TfrmZYSF_PreviewHZZYRQD_new");
    const QString t = joined(bill);
    for (const char* shown : {"示范医院费用汇总清单", "票据号:", "00009801", "张一", "Z97501", "外科三病区", "A1床",
                              "自付金额:", "255.00", "李收费"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << ": " << t.toStdString();
  }
  // A part without a serial: "没有票据", no self-paid total.
  auto w = onReceipt("0");
  const QString t = joined(w->InvoiceChargesBill());
  EXPECT_TRUE(t.contains("没有票据")) << t.toStdString();
  EXPECT_TRUE(t.contains("216.00")) << t.toStdString();
  EXPECT_FALSE(t.contains("自付金额:")) << t.toStdString();
}

TEST_P(InvoiceChargesTest, TheCentreBelongsToTheWindowAndIsShownBySwitch) {
  {
    auto w = window();
    EXPECT_FALSE(w->Com_ybzx->isVisibleTo(w.get()));
  }
  Params().ParamQDZFBLSFYBBL = "Y";
  auto w = onReceipt("00009801");
  ASSERT_TRUE(w->Com_ybzx->isVisibleTo(w.get()));
  EXPECT_EQ(w->Com_ybzx->currentText(), "");
  w->Com_ybzx->setCurrentIndex(w->Com_ybzx->findText("农合中心"));
  w->btnPrintZYRQDClick();
  EXPECT_EQ(w->ChosenCentre, "C9");
  EXPECT_EQ(w->ChosenFeeCategory, "3");
  auto other = onReceipt("00009801");
  EXPECT_EQ(other->ChosenCentre, "") << "another window keeps its own";
  w->Com_ybzx->setCurrentIndex(0);
  w->btnPrintZYRQDClick();
  EXPECT_EQ(w->ChosenCentre, "");
}

TEST_P(InvoiceChargesTest, TheTemplateAndItsMissingFile) {
  UseParam("ZY_PJFYQDCXDYSFFR3", "Y");
  auto w = onReceipt("00009801");
  const FilledBill bill = w->InvoiceChargesBill();
  ASSERT_TRUE(bill.form) << bill.message.toStdString();
  EXPECT_EQ(bill.form->layout().name, "ZYFPFYHZQD");
  const QString t = joined(bill);
  for (const char* shown : {"示范市人民医院住院费用汇总清单", "操作员:李收费", "检查费 : 240.00元", "伙食费 : 15.00元",
                            "255.00", "外科三病区", "张一", "00009801", "G01"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << ": " << t.toStdString();
  // With a centre its item code; the inpatient number holding letters is a text.
  w->ChosenCentre = "C9";
  EXPECT_TRUE(joined(w->InvoiceChargesBill()).contains("YB-CT"));
  QFile::remove(programDir() + "/layouts/ZYFPFYHZQD.layout");
  messages.clear();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.texts(), QStringList({kInvoiceChargesTemplateMissing}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
}

TEST_P(InvoiceChargesTest, ASingleDiseaseStayPrintsNothing) {
  exec("update ZY_BRXXB0 set DBZBM0 = 'K35.800', DBZMC0 = '急性阑尾炎' where ZYID00 = 97501");
  db().commit();
  auto w = onReceipt("00009801");
  messages.clear();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.texts(), QStringList({"该病人已登记单病种[急性阑尾炎],按单病种定额结算,不能打印费用日清单!"}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
}

HIS_INSTANTIATE_DB_TEST(InvoiceChargesTest);

}  // namespace

// What the bill layouts do while they print: the two-column order, a slot's
// texts, the unit-price rule, the invoice-item line, wrapping blanks and the
// page from ZY_RQDGSCS; and every bill layout file loads with its pages,
// sizes and the labels the fill routines write.
#include <gtest/gtest.h>

#include "daily_bills/bill_layout_fill.h"
#include "printing/layout.h"
#include "printing/tests/printing_test_support.h"

using namespace his;
using namespace his::daily_bills;
using his::printing::DataSet;

namespace {

DataSet Items(int n) {
  DataSet d;
  d.columns = {"XMMC00", "XMGG00", "XMDW00", "XMDJ00", "XMSL00", "HJJE00", "GJBM00"};
  for (int i = 1; i <= n; ++i)
    d.rows.push_back({QStringLiteral("项目%1").arg(i), "10ml", "支", QStringLiteral("%1.5[20%]").arg(i), "2.0000",
                      QStringLiteral("%1.5").arg(i * 2), QStringLiteral("G%1").arg(i)});
  return d;
}

// The names of the slot-1 column of each detail row and of slots 3 and 4.
std::string Describe(int n) {
  std::vector<std::pair<QString, QString>> finalRow;
  const DataSet data = TwoColumnData(Items(n), SlotKind::Item, true, &finalRow);
  QStringList rows;
  for (const QVariantList& r : data.rows) rows << "(" + r[0].toString() + "," + r[6].toString() + ")";
  QStringList last;
  for (const auto& [label, text] : finalRow)
    if (label == "qrlbMC_3" || label == "qrlbMC_4") last << text;
  return (rows.join(' ') + " final(" + last.join(',') + ")").toStdString();
}

TEST(TwoColumnFillTest, ItemsStandTwoToARowWithTheLastOnesInTheFinalRow) {
  struct Case {
    int items;
    const char* printed;
  } cases[] = {
      {0, "(,) final(,)"},
      {1, "(项目1,) final(,)"},
      {2, "(项目1,项目2) final(,)"},
      {3, "(项目1,项目2) final(项目3,)"},
      {4, "(项目1,项目2) final(项目4,项目3)"},
      {5, "(项目1,项目2) (项目3,项目4) final(项目5,)"},
      {6, "(项目1,项目2) (项目3,项目4) final(项目6,项目5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.items), c.printed) << c.items << " items";
}

TEST(TwoColumnFillTest, SlotTextsFollowTheirKind) {
  const DataSet d = Items(1);
  EXPECT_EQ(SlotTexts(d, 0, SlotKind::Item, true), (QStringList{"项目1", "10ml", "支", "1.5[20%]", "2", "2.50"}));
  EXPECT_EQ(SlotTexts(d, 0, SlotKind::Item, false), (QStringList{"项目1", "10ml", "支", "1.5", "2", "2.50"}))
      << "ZY_RQDSFXSZFBL N keeps the price before the bracket";
  EXPECT_EQ(SlotTexts(d, 0, SlotKind::ItemWithCode, false),
            (QStringList{"G1", "项目1", "10ml", "支", "1.5[20%]", "2", "2.50"}))
      << "the national-code layout prints the price as stored";
  EXPECT_EQ(SlotTexts(d, kEmptyRead, SlotKind::Item, true), (QStringList{"", "", "", "", "", "0.00"}))
      << "no items: the one detail row reads past the end";
  EXPECT_EQ(SlotTexts(d, kBlankSlot, SlotKind::Item, true), QStringList(QList<QString>(6)));
  DataSet invoice;
  invoice.columns = {"XMMC00", "XMJE00"};
  invoice.rows.push_back({"西药费", "35.5"});
  EXPECT_EQ(SlotTexts(invoice, 0, SlotKind::InvoiceItem, true), (QStringList{"西药费", "35.50"}));
}

TEST(BillLayoutTextsTest, UnitPriceInvoiceLineAndWrapping) {
  struct Price {
    const char* text;
    bool showRatio;
    const char* printed;
  } prices[] = {{"8.50[x]", false, "8.50"}, {"8.50", false, "8.50"}, {"8.50[x]", true, "8.50[x]"}, {" 8.5 ", true, "8.5"}};
  for (const Price& p : prices) EXPECT_EQ(UnitPriceText(p.text, p.showRatio), p.printed) << p.text;

  EXPECT_EQ(InvoiceItemTotalsLine({{"西药费", "35.5"}, {"检查费", "120"}}), "西药费 : 35.50元    检查费 : 120.00元    ");
  EXPECT_EQ(InvoiceItemTotalsLine({}), "");

  const QString name24 = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  EXPECT_EQ(InsertWrapBlanks(name24, 12), name24.left(12) + " " + name24.mid(12) + " ");
  EXPECT_EQ(InsertWrapBlanks("abcdefghijklmno", 12), "abcdefghijkl mno");
  EXPECT_EQ(InsertWrapBlanks("short", 12), "short");
}

TEST(BillLayoutTextsTest, PageFromRqdgscs) {
  const BillLayoutPage empty = PageFromRqdgscs("");
  EXPECT_EQ(*empty.setup.width, 210);
  EXPECT_EQ(*empty.setup.height, 270);
  EXPECT_EQ(*empty.setup.bottom, 10);
  const BillLayoutPage two = PageFromRqdgscs("200, 280");
  EXPECT_EQ(*two.setup.width, 200);
  EXPECT_EQ(*two.setup.height, 280);
  EXPECT_FALSE(two.setup.left.has_value()) << "two numbers change only width and length";
  const BillLayoutPage six = PageFromRqdgscs("200,280,5,6,7,8");
  EXPECT_EQ((std::vector<double>{*six.setup.width, *six.setup.height, *six.setup.left, *six.setup.right, *six.setup.top,
                                 *six.setup.bottom}),
            (std::vector<double>{200, 280, 5, 6, 7, 8}));
  const BillLayoutPage bad = PageFromRqdgscs("200,2B0");
  EXPECT_EQ(bad.error, "系统参数ZY_RQDGSCS的第2项[2B0]不是数字，请和管理员联系！");
  EXPECT_FALSE(bad.setup.width.has_value());
}

class BillLayoutFilesTest : public printing::testing::ProgramDirTest {};

TEST_F(BillLayoutFilesTest, EveryBillLayoutLoadsWithItsPagesAndLabels) {
  struct Case {
    const char* layout;
    const char* page;
    double width, height;
    QStringList labels;
  } cases[] = {
      {"TfrmZYSF_PreviewZYRQD", "QuickRep", 210, 260,
       {"QRLabel1", "qrlbName", "qrlbMZH", "qrlbDate", "qrlbBQ", "qrlbCH", "qrlbKS", "qrlbYYMC", "qrlbSumAmount",
        "qrlbzfamount", "qrlbCZYXM", "qrlbZGYS"}},
      {"TfrmZYSF_PreviewZYRQD_DL", "QuickRep", 215.11, 270.23,
       {"QRLabel1", "qrlbName", "qrlbMZH", "qrlbDate", "QRLabel8", "QRLabel19", "qrlbMC_1", "qrlbJE_2", "qrlbMC_3",
        "qrlbJE_4", "qrlbSumAmount", "QRLabel23", "qrlbzfamount", "qrlb_qtxx", "qrlbYYMC", "qrlbCZYXM"}},
      {"TfrmZYSF_PreviewZYRQD_DL", "QuickRep1", 215.11, 270.23,
       {"qrlbName1", "qrlbZYH1", "qrlbDate1", "qrlbMC1_1", "qrlbJE1_2", "qrlbMC1_3", "qrlbJE1_4", "qrlbSumAmount1",
        "QRLabel68", "qrlbzfamount1", "qrlbYYMC1", "qrlbCZYXM1"}},
      {"TfrmZYSF_PreviewZYRQD_DL1", "QuickRep", 155.575, 250.825,
       {"QRLabel1", "qrlbName", "QRLabel19", "QRDBText8", "QRDBText6", "QRLabel18", "qrlbzfamount", "qrlbYYMC"}},
      {"TfrmZYSF_PreviewZYRQD", "QuickRep2", 135.1, 195.1,
       {"qrlbyyname_kshl_2", "qrlbName_kSHL_2", "qrlbfph_kSHL_2", "qrlbnl_kshl_2", "qrlbjzsj_kshl_2",
        "qrlbSumAmount_WOBN_2"}},
      {"TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", 210, 260,
       {"QRLabel1", "qrlbZGYS", "QRLabel17", "QRDBText8", "QRLabel28", "QRExpr2", "QRLabel29", "QRLBJmJe", "qrlbBRZHYE3",
        "qrlblJGJDDH"}},
      {"TfrmZYSF_PreviewZYRQD_NEW", "QuickRep2", 210.08, 248.71, {"QRLabel49", "qrlbZGYS1", "QRLabel42", "QRExpr1"}},
      {"TfrmZYSF_PreviewZYRQD_NEW", "QuickRep1", 148, 210, {"qrTitle1", "qrlbZYH1", "qrlbBRZHYE1", "qrlbBRZHYE4"}},
      {"TfrmZYSF_PreviewZYRQD_DL2", "QuickRep", 218, 270.23,
       {"qrlbBM_1", "qrlbJE_2", "qrlbBM_3", "qrlbJE_4", "QRLabel23", "qrlbzfamount", "qrlb_qtxx"}},
      {"TfrmZYSF_PreviewZYRQD_DL_small", "QuickRep", 144.86, 255.32, {"qrlbMC_1", "qrlbJE_1", "qrlbCYRQ", "QRLabel23"}},
      {"TfrmZYSF_RQDKSMX_Preview", "QuickRep", 210, 260, {"QRLabel1", "qrlbName", "qrlbSumAmount", "qrlbYYMC"}},
      {"TfrmZYSF_PreviewHZZYRQD_new", "QuickRep", 210, 297,
       {"QRLabel1", "QRLabel11", "QRDBText7", "QRShape6", "QRShape8", "QRExpr2", "QRLabel53", "qrlb_qtxx", "QRLabel54",
        "qrlbZGYS_Footer", "qrlbBRZHYE6", "QRLabel1_Header", "qrlbDate_Header"}},
      {"TfrmZYSF_PreviewHZZYRQD_new", "QuickRep1", 210, 297,
       {"QRLabel43", "QRDBText16", "QRExpr3", "QRLabel55", "qrlbZGYS_1", "QRLabel108", "QRLabel114", "qrlb_qtxx_1"}},
      {"TfrmBQ_PreviewRQD_QL", "QuickRep", 220.13, 270.49,
       {"QRLabel8", "QRLabel19", "qrlbMC_1", "qrlbJE_2", "qrlbMC_3", "qrlbJE_4", "qrlbHJJE00", "QRLabel15", "qrlbZFJE00",
        "QRLabel24", "qrlbYYMC", "qrlb_qtxx", "qrlbCZYXM"}},
      {"TfrmBQ_PreviewRQD_NEW", "QuickRep", 210.8, 279.4,
       {"QRLabel1", "qrlbQZSJ00", "QRLabel16", "QRDBText5", "QRShape6", "QRShape8", "QRExpr3", "QRLabel25", "QRLabel29",
        "QRExpr4", "qrlbBRZHYE", "qrlbBRZHYE2", "qrlbBRZHYE3", "QRLabel32", "qrlbZGYS"}},
      {"TfrmBQ_PreviewRQD", "QuickRep", 177.8, 279.4, {"QRLabel1", "QRLabel14", "QRExpr1", "qrlbYYMC", "qrlbCZYXM"}},
      {"TfrmZYSF_PreviewHZZYRQD", "QuickRep", 210, 270,
       {"QRLabel1", "qrlbName", "qrlbMZH", "qrlbDate", "qrlbBQ", "qrlbCH", "qrlbKS", "qrlbSumAmount", "QRLabel17",
        "qrlbzfamount", "qrlbCYRQ", "qrlbYYMC", "qrlbCZYXM", "qrlbZGYS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + "." + c.page);
    const printing::Layout l = printing::LoadLayout(QString::fromLatin1(c.layout));
    const printing::LayoutPage* p = l.page(QString::fromLatin1(c.page));
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->width, c.width);
    EXPECT_DOUBLE_EQ(p->height, c.height);
    for (const QString& label : c.labels) EXPECT_NE(p->item(label), nullptr) << label.toStdString();
  }
}

TEST_F(BillLayoutFilesTest, TheCodedBillWrapsLongNamesAndKeepsTheSelfPaidTotalOnlyWhenAsked) {
  DataSet lines;
  lines.columns = {"XMMC00", "XMGG00", "GJBM00", "XMSL00", "HJJE00", "ZFBL00"};
  const QString name24 = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  lines.rows.push_back({name24, "0.25g*24粒", "G001", "2.0000", "120", "20"});
  PrepareNewLayoutLines(lines);
  EXPECT_EQ(lines.value(0, "XMMC00").toString(), name24.left(12) + " " + name24.mid(12) + " ");
  EXPECT_EQ(lines.value(0, "ZFJE_RATIO").toString(), "24.0000");
  EXPECT_EQ(lines.value(0, "XMSL00").toString(), "2");
  struct Case {
    bool printSelfPaid;
    const char* showSelfPaid;
    bool reductions;
    const char* selfPaid;
    const char* reduction;
  } cases[] = {{true, "", false, "24.00", ""}, {false, "", false, "", ""}, {false, "Y", true, "24.00", "减免金额:"}};
  for (const Case& c : cases) {
    printing::LayoutForm f("TfrmZYSF_PreviewZYRQD_NEW");
    NewLayoutBeforePrint(f, {c.reductions, c.printSelfPaid, c.showSelfPaid});
    f.SetData("QuickRep", lines);
    const printing::PreparedPage page = f.Prepare("QuickRep").pages[0];
    ASSERT_NE(page.find("QRExpr2"), nullptr);
    EXPECT_EQ(page.find("QRExpr2")->text, c.selfPaid) << c.printSelfPaid << c.showSelfPaid;
    EXPECT_EQ(page.find("QRLabel29")->text, c.reduction);
  }
}

}  // namespace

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

// Builds n rows whose name, price, amount and code all depend on the row number, so a text that
// lands in the wrong slot shows. Item 1 is priced 1.5[20%] with the amount 2.5, and item 3 is
// priced 3.5[20%] with 6.5. The quantity is stored as 2.0000 so that the dropping of trailing
// zeros can be seen. With n = 0 the columns are there but no rows.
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
  // The detail rows come back as a data set, while the texts of slots 3 and 4 come out through
  // finalRow as pairs of label and text, because they belong to one closing row and not to the
  // repeated ones.
  const DataSet data = TwoColumnData(Items(n), SlotKind::Item, true, &finalRow);
  QStringList rows;
  // An Item slot takes six texts, so slot 1 fills columns 0 to 5 and slot 2 begins at column 6
  // with its name. Another slot kind, with seven or two texts, would move that index.
  for (const QVariantList& r : data.rows) rows << "(" + r[0].toString() + "," + r[6].toString() + ")";
  QStringList last;
  for (const auto& [label, text] : finalRow)
    if (label == "qrlbMC_3" || label == "qrlbMC_4") last << text;
  return (rows.join(' ') + " final(" + last.join(',') + ")").toStdString();
}

// What 0 to 6 items print: the detail rows' slots 1 and 2, then the final row.
struct TwoColumnCase {
  int items;
  const char* printed;
};
// One or two items stay in the detail row. From three up, an odd count leaves its last item alone
// in slot 3, and an even count puts the last item in slot 3 and the one before it in slot 4. So 6
// items give rows (1,2) and (3,4), then 6 before 5. With no items one empty detail row is still
// printed. The walk test further down uses the same table, so a change here must hold for both
// ways of filling.
const TwoColumnCase kTwoColumnCases[] = {
    {0, "(,) final(,)"},
    {1, "(项目1,) final(,)"},
    {2, "(项目1,项目2) final(,)"},
    {3, "(项目1,项目2) final(项目3,)"},
    {4, "(项目1,项目2) final(项目4,项目3)"},
    {5, "(项目1,项目2) (项目3,项目4) final(项目5,)"},
    {6, "(项目1,项目2) (项目3,项目4) final(项目6,项目5)"},
};

TEST(TwoColumnFillTest, ItemsStandTwoToARowWithTheLastOnesInTheFinalRow) {
  for (const TwoColumnCase& c : kTwoColumnCases) EXPECT_EQ(Describe(c.items), c.printed) << c.items << " items";
}

TEST(TwoColumnFillTest, SlotTextsFollowTheirKind) {
  const DataSet d = Items(1);
  // The quantity 2.0000 loses its trailing zeros and the amount 2.5 is padded to 2.50. The price
  // is a text, not a number, and keeps its bracket while the ratio is shown.
  EXPECT_EQ(SlotTexts(d, 0, SlotKind::Item, true), (QStringList{"项目1", "10ml", "支", "1.5[20%]", "2", "2.50"}));
  EXPECT_EQ(SlotTexts(d, 0, SlotKind::Item, false), (QStringList{"项目1", "10ml", "支", "1.5", "2", "2.50"}))
      << "ZY_RQDSFXSZFBL N keeps the price before the bracket";
  // The flag is false as in the check before, yet the bracket stays: the coded kind does not apply
  // the unit-price rule. It also puts the code in front, so every other text sits one place
  // further on.
  EXPECT_EQ(SlotTexts(d, 0, SlotKind::ItemWithCode, false),
            (QStringList{"G1", "项目1", "10ml", "支", "1.5[20%]", "2", "2.50"}))
      << "the national-code layout prints the price as stored";
  // Both fields look like numbers. If they were formatted the way the quantity is, 0500 would
  // print as 500 and 0301 as 301, a different code.
  DataSet coded = Items(1);
  coded.rows[0][1] = "0500";
  coded.rows[0][6] = "0301";
  EXPECT_EQ(SlotTexts(coded, 0, SlotKind::ItemWithCode, false).mid(0, 3), (QStringList{"0301", "项目1", "0500"}))
      << "a code or strength of digits prints as stored, its leading zero kept";
  // An empty read and a blank slot are different cases. The empty read still formats its missing
  // amount as 0.00, while the blank slot, checked next, gives six empty texts with no zero at all.
  EXPECT_EQ(SlotTexts(d, kEmptyRead, SlotKind::Item, true), (QStringList{"", "", "", "", "", "0.00"}))
      << "no items: the one detail row reads past the end";
  EXPECT_EQ(SlotTexts(d, kBlankSlot, SlotKind::Item, true), QStringList(QList<QString>(6)));
  DataSet invoice;
  invoice.columns = {"XMMC00", "XMJE00"};
  invoice.rows.push_back({"西药费", "35.5"});
  // The invoice kind reads only the name and XMJE00, so its slot is two texts wide, and 35.5 is
  // padded to 35.50 like the other amounts.
  EXPECT_EQ(SlotTexts(invoice, 0, SlotKind::InvoiceItem, true), (QStringList{"西药费", "35.50"}));
}

TEST(BillLayoutTextsTest, UnitPriceInvoiceLineAndWrapping) {
  // The bracket is cut only when the ratio is not to be shown, and a price without a bracket
  // passes through unchanged. Surrounding blanks go even when the ratio is shown, as the last case
  // has it.
  struct Price {
    const char* text;
    bool showRatio;
    const char* printed;
  } prices[] = {{"8.50[x]", false, "8.50"}, {"8.50", false, "8.50"}, {"8.50[x]", true, "8.50[x]"}, {" 8.5 ", true, "8.5"}};
  for (const Price& p : prices) EXPECT_EQ(UnitPriceText(p.text, p.showRatio), p.printed) << p.text;

  // Each item ends with four blanks, the last one included, so the expected text must keep its
  // trailing blanks. An empty list gives an empty text and not a lone separator.
  EXPECT_EQ(InvoiceItemTotalsLine({{"西药费", "35.5"}, {"检查费", "120"}}), "西药费 : 35.50元    检查费 : 120.00元    ");
  EXPECT_EQ(InvoiceItemTotalsLine({}), "");

  const QString name24 = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  // A blank follows each full group of 12 characters, even where the text ends there: 24
  // characters get two blanks, the second at the very end. The 15 letters below hold one full
  // group and get one blank, and a text shorter than 12 gets none.
  EXPECT_EQ(InsertWrapBlanks(name24, 12), name24.left(12) + " " + name24.mid(12) + " ");
  EXPECT_EQ(InsertWrapBlanks("abcdefghijklmno", 12), "abcdefghijkl mno");
  EXPECT_EQ(InsertWrapBlanks("short", 12), "short");
}

TEST(BillLayoutTextsTest, PageFromRqdgscs) {
  // An empty parameter still yields a complete page, so the caller has a width, height and bottom
  // margin to work with.
  const BillLayoutPage empty = PageFromRqdgscs("");
  EXPECT_EQ(*empty.setup.width, 210);
  EXPECT_EQ(*empty.setup.height, 270);
  EXPECT_EQ(*empty.setup.bottom, 10);
  // The blank after the comma is accepted. Margins that are not given stay unset instead of
  // becoming zero, so a reader must check them before use.
  const BillLayoutPage two = PageFromRqdgscs("200, 280");
  EXPECT_EQ(*two.setup.width, 200);
  EXPECT_EQ(*two.setup.height, 280);
  EXPECT_FALSE(two.setup.left.has_value()) << "two numbers change only width and length";
  // The order in the parameter is width, height, left, right, top, bottom. Right comes before top,
  // and six different numbers make any mix-up visible.
  const BillLayoutPage six = PageFromRqdgscs("200,280,5,6,7,8");
  EXPECT_EQ((std::vector<double>{*six.setup.width, *six.setup.height, *six.setup.left, *six.setup.right, *six.setup.top,
                                 *six.setup.bottom}),
            (std::vector<double>{200, 280, 5, 6, 7, 8}));
  // One bad number rejects the whole value: 200 is valid by itself, yet the width stays unset. The
  // error counts items from 1 and quotes the text it could not read.
  const BillLayoutPage bad = PageFromRqdgscs("200,2B0");
  EXPECT_EQ(bad.error, "系统参数ZY_RQDGSCS的第2项[2B0]不是数字，请和管理员联系！");
  EXPECT_FALSE(bad.setup.width.has_value());
}

// A layout's own set-up over the page the print routine gave: an empty
// parameter keeps that page, the numbers given replace their part of it.
TEST(BillLayoutTextsTest, RqdgscsOverThePrintRoutinesPage) {
  // Each case starts from the same page of 150 by 200 with margins 1 to 4. Two numbers replace
  // only the size, six replace everything, and a value with a bad number leaves the page as it
  // was, including the width whose own number was good.
  struct Case {
    const char* value;
    std::vector<double> page;  // width, height, left, right, top, bottom
    const char* error;
  } cases[] = {
      {"", {150, 200, 1, 2, 3, 4}, ""},
      {"180,250", {180, 250, 1, 2, 3, 4}, ""},
      {"180,250,5,6,7,8", {180, 250, 5, 6, 7, 8}, ""},
      {"180,X", {150, 200, 1, 2, 3, 4}, "系统参数ZY_RQDGSCS的第2项[X]不是数字，请和管理员联系！"},
  };
  for (const Case& c : cases) {
    printing::PageSetup page;
    // No two of these values are equal, and none equals a number in the case table's parameters
    // for the same place, so a part that was kept can be told from one that was replaced.
    page.width = 150, page.height = 200, page.left = 1, page.right = 2, page.top = 3, page.bottom = 4;
    page.landscape = true;
    // The return value is the error text, empty on success. The page is changed in place, which is
    // why the checks that follow read the same object.
    EXPECT_EQ(ApplyRqdgscs(&page, c.value), c.error) << c.value;
    EXPECT_EQ((std::vector<double>{*page.width, *page.height, *page.left, *page.right, *page.top, *page.bottom}), c.page)
        << c.value;
    EXPECT_TRUE(*page.landscape) << "the turn stays the routine's";
  }
}

// Adds nothing to ProgramDirTest except the suite name the layout tests below run under.
class BillLayoutFilesTest : public printing::testing::ProgramDirTest {};

TEST_F(BillLayoutFilesTest, EveryBillLayoutLoadsWithItsPagesAndLabels) {
  // A layout is identified by its name together with a page name, since one layout can hold
  // several pages with their own sizes and labels. The labels listed are a selection, not the full
  // content of a page; renaming one in a layout breaks the code that writes to it by name.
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
      {"TfrmBQ_PreviewRQD_NEW", "QuickRep1", 148, 210.08, {"qrlbTitle1", "qrlbCZYXM1", "qrlbBRZHYE1", "qrlbBRZHYE4"}},
      {"TfrmBQ_PreviewRQD_NEW", "QuickRep2", 210.8, 279.4,
       {"QRLabel42", "qrlbCZYXM_1", "QRLabel51", "QRDBText43", "QRLabel54", "QRExpr6", "qrlbBRZHYE_1", "QRLabel55",
        "QRLabel56", "qrlbZGYS1"}},
      {"TfrmBQ_PreviewRQD1", "QuickRep", 155.575, 284.956,
       {"QRLabel1", "QRLabel16", "QRDBText6", "QRDBText7", "QRLabel14", "QRExpr1", "qrlbYYMC", "qrlbCZYXM"}},
      {"TfrmBQ_PreviewRQD1", "QuickRep1", 155.575, 284.956,
       {"QRLabel38", "QRLabel36", "QRDBText29", "QRDBText19", "QRLabel19", "QRExpr4", "QRLabel20", "QRLabel22"}},
      {"TfrmZYSF_PreviewHZZYRQD", "QuickRep", 210, 270,
       {"QRLabel1", "qrlbName", "qrlbMZH", "qrlbDate", "qrlbBQ", "qrlbCH", "qrlbKS", "qrlbSumAmount", "QRLabel17",
        "qrlbzfamount", "qrlbCYRQ", "qrlbYYMC", "qrlbCZYXM", "qrlbZGYS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + "." + c.page);
    const printing::Layout l = printing::LoadLayout(QString::fromLatin1(c.layout));
    const printing::LayoutPage* p = l.page(QString::fromLatin1(c.page));
    // The checks below read through p, so a missing page has to stop here. ASSERT_NE leaves the
    // whole test, which means the cases after the failing one are not checked in that run.
    ASSERT_NE(p, nullptr);
    // The sizes are compared almost to the last bit, so a value such as 155.575 must stand in the
    // table unrounded.
    EXPECT_DOUBLE_EQ(p->width, c.width);
    EXPECT_DOUBLE_EQ(p->height, c.height);
    // A missing label does not end the loop, so one run reports all the labels a page lacks.
    for (const QString& label : c.labels) EXPECT_NE(p->item(label), nullptr) << label.toStdString();
  }
}

// Three lines of one bill with every column a bill layout reads, as the
// print routines leave them.
DataSet EveryColumnLines() {
  DataSet d;
  // The rows below are filled by position, so a column added or moved here needs the same change
  // in the push_back. Both lists have 40 entries.
  d.columns = {"QDHZYH", "QDH000", "ZYID00", "ZYH000", "RYCWH0", "XM0000", "RYBQMC", "RZKSMC", "RYRQ00", "YJKE00",
               "SYKE00", "FYLJE0", "XMMC00", "XMGG00", "XMDW00", "XMDJ00", "XMSL00", "HJJE00", "ZFJE00", "ZFBL00",
               "GJBM00", "FPXMMC", "FPHJJE", "FPZFHJ", "BH0000", "KDKSMC", "ZXKSMC", "XMJE00", "GFJE00", "ZFJE_RATIO",
               "ZF_CAPTION", "ZF_TOTAL", "BRZHYE", "BRZHYE2", "BRZHYE3", "QZSJ00", "ZF_HEAD", "ZFHJ_CAPTION",
               "ZFHJ_TOTAL", "HOSPITAL_LINE"};
  // The fields are name, strength, amount, invoice item and number. The amounts 12.5, 120 and 8
  // add up to 140.50, the total set in FYLJE0, and taken from the 500.00 they leave the 359.50
  // beside it. Changing one amount means changing those figures and the expected texts too.
  const char* items[][5] = {{"青霉素", "0.5g", "12.5", "西药费", "01"},
                            {"CT检查", "", "120", "检查费", "05"},
                            {"换药", "", "8", "治疗费", "07"}};
  // The quantity is 1, so the same amount serves as price, line amount and invoice amount. The
  // number is used twice, with the prefix for the code, as in G-05, and bare for BH0000.
  for (const auto& i : items)
    d.rows.push_back({"20261202_Z97501", "20261202", 97501, "Z97501", "A1", "张一", "外科病区", "外科", "20261130",
                      "500.00", "359.50", "140.50", i[0], i[1], "次", i[2], "1", i[2], "0", "0", "G-" + QString(i[4]),
                      i[3], i[2], "0", i[4], "外科", "放射科", i[2], "0", "0", "自付金额:", "0.00", "余额行", "", "",
                      "", "自  付", "自付合计:", "0.00", "示范医院(余额)"});
  return d;
}

// Each bill layout of the cashier, ward and summary families, filled once
// with the same three lines: what the page draws.
TEST_F(BillLayoutFilesTest, EveryBillLayoutFillsOnceWithItsCaptionsAndLines) {
  // The pages take their data in different ways: as rows of the page itself, as named sub-data
  // sets, or through one of the two-column fills. The value in each case picks the branch of the
  // switch below.
  enum Fill { Lines, SubLines, TwoColumn, TwoColumnCode, InvoiceItems, WardTwoColumn };
  struct Case {
    const char* layout;
    const char* page;
    Fill fill;
    QStringList drawn;
  } cases[] = {
      {"TfrmZYSF_PreviewZYRQD", "QuickRep", Lines, {"收费标准(元)", "青霉素", "120.00", "合计金额:", "[第1/"}},
      {"TfrmZYSF_PreviewZYRQD", "QuickRep1", SubLines, {"结账时间:", "比例", "CT检查", "合计金额:", "西药费", "12.50"}},
      {"TfrmZYSF_PreviewZYRQD", "QuickRep2", SubLines, {"单价", "CT检查", "西药费", "12.50"}},
      {"TfrmZYSF_PreviewZYRQD_NEW", "QuickRep", Lines, {"自付(%)", "项目编码", "青霉素", "G-01", "140.50"}},
      {"TfrmZYSF_PreviewZYRQD_NEW", "QuickRep2", Lines, {"费用项目名称", "总额(元)", "CT检查", "G-05"}},
      {"TfrmZYSF_PreviewZYRQD_NEW", "QuickRep1", Lines, {"药品和医疗项目名称", "换药", "G-07"}},
      {"TfrmZYSF_PreviewZYRQD_DL", "QuickRep", TwoColumn, {"单价/自付", "青霉素", "CT检查", "换药", "12.50"}},
      {"TfrmZYSF_PreviewZYRQD_DL", "QuickRep1", InvoiceItems,
       {"Varnesh省医疗机构住院费用清单(发票项目)", "青霉素", "CT检查", "换药", "120.00"}},
      {"TfrmZYSF_PreviewZYRQD_DL1", "QuickRep", Lines, {"小计:", "西药费", "检查费", "青霉素", "12.50"}},
      {"TfrmZYSF_PreviewZYRQD_DL1", "QuickRep2", Lines, {"Varnesh省医疗机构住院费用日清单", "自付比例", "检查费", "CT检查", "140.50"}},
      {"TfrmZYSF_PreviewZYRQD_DL2", "QuickRep", TwoColumnCode, {"国家编码", "G-01", "G-05", "G-07", "换药", "120.00"}},
      {"TfrmZYSF_PreviewZYRQD_DL_small", "QuickRep", Lines, {"合计金额:", "青霉素", "12.5", "120"}},
      {"TfrmZYSF_RQDKSMX_Preview", "QuickRep", Lines, {"住院病人费用明细信息", "开单科室", "执行科室", "放射科", "120.00"}},
      {"TfrmBQ_PreviewRQD", "QuickRep", Lines, {"单价/自付", "张一", "青霉素", "140.50"}},
      {"TfrmBQ_PreviewRQD", "QuickRep1", Lines, {"500.00", "359.50", "换药", "140.50"}},
      {"TfrmBQ_PreviewRQD1", "QuickRep", Lines,
       {"Varnesh省医疗机构住院费用日清单", "日期：", "自  付", "小计:", "西药费", "张一", "青霉素", "自付合计:",
        "示范医院(余额)", "医保病人打印时余额不包含需扣除的起付线和分担比例"}},
      {"TfrmBQ_PreviewRQD1", "QuickRep1",
       Lines,
       {"Varnesh省医疗机构住院费用汇总清单", "自付合计:", "小计:", "检查费", "120", "140.50",
        "医保病人打印时余额不包含需扣除的起付线和分担比例"}},
      {"TfrmBQ_PreviewRQD1", "QuickRep2", Lines, {"金额合计:", "治疗费", "换药"}},
      {"TfrmBQ_PreviewRQD_NEW", "QuickRep", Lines, {"自付(%)", "张一", "G-05", "140.50", "余额行"}},
      {"TfrmBQ_PreviewRQD_NEW", "QuickRep1", Lines, {"项目编码", "张一", "G-05", "140.50", "余额行"}},
      {"TfrmBQ_PreviewRQD_NEW", "QuickRep2", Lines, {"药品或医疗 项目编码", "自付比例 (%)", "张一", "G-05", "140.50", "余额行"}},
      {"TfrmBQ_PreviewRQD_QL", "QuickRep", WardTwoColumn, {"单价/自付", "张一", "青霉素", "CT检查", "换药"}},
      {"TfrmZYSF_PreviewHZZYRQD", "QuickRep", Lines, {"青霉素", "120.00"}},
      {"TfrmZYSF_PreviewHZZYRQD_new", "QuickRep", Lines, {"青霉素", "G-05"}},
      {"TfrmZYSF_PreviewHZZYRQD_new", "QuickRep1", Lines, {"换药", "G-07"}},
  };
  const DataSet lines = EveryColumnLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + "." + c.page);
    printing::LayoutForm f(QString::fromLatin1(c.layout));
    const QString page = QString::fromLatin1(c.page);
    switch (c.fill) {
      case Lines:
        f.SetData(page, lines);
        break;
      case SubLines: {
        // These pages read two data sets, each found by its query name. The bill's lines go to the
        // first and the invoice items to the second.
        f.SetSubData(page, "qryPrintZYQDMX", lines);
        DataSet items;
        // One row of this set carries two invoice items side by side, each a name with its amount.
        items.columns = {"FPXM00", "XMJE00", "FPXM01", "XMJE01"};
        items.rows.push_back({"西药费", "12.5", "检查费", "120"});
        f.SetSubData(page, "qryPrintZYQDFPMX", items);
        break;
      }
      case TwoColumn:
      case TwoColumnCode: {
        TwoColumnBillSwitches sw;
        // Only the slot kind is set. The other switches keep their defaults, so this test says
        // nothing about what they do.
        sw.kind = c.fill == TwoColumn ? SlotKind::Item : SlotKind::ItemWithCode;
        TwoColumnBeforePrint(f, page, lines, sw);
        break;
      }
      case InvoiceItems: {
        std::vector<std::pair<QString, QString>> finalRow;
        // The invoice kind reads XMMC00 and XMJE00, so the names printed here are those of the
        // items and not the invoice names in FPXMMC. Three lines give one detail row with the
        // first two, and the third goes to the final row.
        f.SetData(page, TwoColumnData(lines, SlotKind::InvoiceItem, true, &finalRow));
        // The final row is not part of the data set, so its texts are written to their labels one
        // by one.
        for (const auto& [label, text] : finalRow) f.SetValue(label, text);
        break;
      }
      case WardTwoColumn: {
        // The bill's columns beside its rows, its last item in the footer.
        std::vector<std::pair<QString, QString>> finalRow;
        DataSet rows = TwoColumnData(lines, SlotKind::Item, true, &finalRow);
        const QStringList head = {"QDHZYH", "XM0000", "ZYH000", "QDH000", "RYBQMC", "RYCWH0"};
        // This page takes the final row from data columns, so each label becomes a column name.
        // The columns end up as the six of the head, then the slots, then the final labels.
        for (const auto& [label, text] : finalRow) rows.columns << label;
        rows.columns = head + rows.columns;
        // Each row must be put together in the same order as the columns above, or values would
        // land under the wrong names. The head and the final texts are repeated in every row, the
        // head always being read from the first line of the bill.
        for (QVariantList& r : rows.rows) {
          QVariantList full;
          for (const QString& col : head) full << lines.value(0, col);
          full += r;
          for (const auto& [label, text] : finalRow) full << text;
          r = full;
        }
        f.SetData(page, rows);
        break;
      }
    }
    const printing::PreparedReport r = f.Prepare(page);
    ASSERT_FALSE(r.pages.empty());
    QStringList drawn;
    for (const printing::PreparedPage& p : r.pages) drawn += p.texts();
    // The list is searched for a whole text, not a part of one: 120 is not found in 120.00. The
    // expected texts therefore also fix how each page formats its amounts.
    for (const QString& text : c.drawn)
      EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " not in " << drawn.join('|').toStdString();
  }
}

// On the two-column layout the report asks for each detail row and the walk
// answers from the items: 0 to 6 items on paper as the order says, the same
// when the report is prepared again (the page count prepares it twice).
TEST_F(BillLayoutFilesTest, TheTwoColumnWalkFeedsTheDetailRowsOnRequest) {
  for (const TwoColumnCase& c : kTwoColumnCases) {
    SCOPED_TRACE(c.items);
    printing::LayoutForm f("TfrmZYSF_PreviewZYRQD_DL");
    FillTwoColumns(f, "QuickRep", Items(c.items), SlotKind::Item, true);
    // The second pass must begin again at the first item. A walk that kept its position from the
    // first pass would print empty or shifted rows here.
    for (int pass = 0; pass < 2; ++pass) {
      const printing::PreparedPage page = f.Prepare("QuickRep").pages[0];
      QStringList left, right, last;
      QString amount;
      for (const printing::PreparedItem& i : page.items) {
        if (i.name == "qrlbMC_1") left << i.text;
        if (i.name == "qrlbMC_2") right << i.text;
        if (i.name == "qrlbMC_3" || i.name == "qrlbMC_4") last << i.text;
        // Only the first amount is kept, because the label is drawn once for each detail row. For
        // the first item that is 2.5, shown as 2.50.
        if (i.name == "qrlbJE_1" && amount.isEmpty()) amount = i.text;
      }
      QStringList rows;
      // The left column sets the number of rows. QStringList::value gives an empty text past the
      // end, so a right slot that was not drawn counts as blank instead of reading outside the
      // list.
      for (int r = 0; r < left.size(); ++r) rows << "(" + left[r] + "," + right.value(r) + ")";
      EXPECT_EQ((rows.join(' ') + " final(" + last.join(',') + ")").toStdString(), c.printed) << "pass " << pass;
      EXPECT_EQ(amount, c.items == 0 ? "0.00" : "2.50") << "an empty read shows 0.00";
    }
  }
}

TEST_F(BillLayoutFilesTest, TheNationalCodeBillPairsItsItemsAndDropsTheSelfPaidFiguresByCategory) {
  DataSet lines = EveryColumnLines();
  // A fourth item makes the count even, which fills both slots of the final row. It is a copy of
  // the first line with its own name and a bracketed price, so the order and the price rule can be
  // checked together.
  lines.rows.push_back(lines.rows[0]);
  lines.rows.back()[lines.column("XMMC00")] = "第四项";
  lines.rows.back()[lines.column("XMDJ00")] = "3.50[20%]";
  struct Case {
    int feeCategory;
    bool printSelfPaid;
    bool selfPaidShown;
  } cases[] = {{0, true, true}, {2, true, true}, {1, true, false}, {3, true, false}, {2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feeCategory);
    printing::LayoutForm f("TfrmZYSF_PreviewZYRQD_DL2");
    // Written before the fill routine runs, so that an empty text afterwards proves the routine
    // cleared it.
    f.SetValue("qrlbzfamount", "9.00 元");
    TwoColumnBillSwitches sw;
    sw.kind = SlotKind::ItemWithCode;
    // Set to false on purpose: the bracket in 3.50[20%] must survive it for the coded kind.
    sw.showRatio = false;
    sw.feeCategory = c.feeCategory;
    sw.printSelfPaid = c.printSelfPaid;
    sw.invoiceLine = InvoiceItemTotalsLine({{"西药费", "12.5"}});
    TwoColumnBeforePrint(f, "QuickRep", lines, sw);
    const printing::PreparedPage p = f.Prepare("QuickRep").pages[0];
    // Four items: (1, 2) in the detail row, (4, 3) in the final row.
    EXPECT_EQ(p.find("qrlbMC_1")->text, "青霉素");
    EXPECT_EQ(p.find("qrlbBM_2")->text, "G-05");
    EXPECT_EQ(p.find("qrlbMC_3")->text, "第四项");
    EXPECT_EQ(p.find("qrlbDJ_3")->text, "3.50[20%]") << "the national-code bill prints the price as stored";
    EXPECT_EQ(p.find("qrlbMC_4")->text, "换药");
    EXPECT_EQ(p.find("qrlb_qtxx")->text, "西药费 : 12.50元    ");
    EXPECT_EQ(p.find("qrlbzfamount")->text, c.selfPaidShown ? "9.00 元" : "");
    // The caption has to go together with its amount, or the bill would show a caption with
    // nothing beside it.
    EXPECT_EQ(p.find("QRLabel23")->text, c.selfPaidShown ? "自付金额:" : "");
  }
}

TEST_F(BillLayoutFilesTest, TheCodedBillWrapsLongNamesAndKeepsTheSelfPaidTotalOnlyWhenAsked) {
  DataSet lines;
  lines.columns = {"XMMC00", "XMGG00", "GJBM00", "XMSL00", "HJJE00", "ZFBL00"};
  const QString name24 = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  lines.rows.push_back({name24, "0.25g*24粒", "G001", "2.0000", "120", "20"});
  // Works on the lines in place and adds ZFJE_RATIO, which the columns above do not have. It has
  // to run before the lines are handed to the form.
  PrepareNewLayoutLines(lines);
  EXPECT_EQ(lines.value(0, "XMMC00").toString(), name24.left(12) + " " + name24.mid(12) + " ");
  // The amount 120 at a ratio of 20 percent gives 24, kept here with four decimals. The page later
  // prints it as 24.00.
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
    // The switches are given by position and in another order than in Case: reductions come first.
    // Two of them are of type bool, so the compiler would not notice a swap.
    NewLayoutBeforePrint(f, {c.reductions, c.printSelfPaid, c.showSelfPaid});
    f.SetData("QuickRep", lines);
    const printing::PreparedPage page = f.Prepare("QuickRep").pages[0];
    // The item must exist even when its text is expected to be empty, so a blank total means it
    // was cleared and not that the label is gone.
    ASSERT_NE(page.find("QRExpr2"), nullptr);
    EXPECT_EQ(page.find("QRExpr2")->text, c.selfPaid) << c.printSelfPaid << c.showSelfPaid;
    EXPECT_EQ(page.find("QRLabel29")->text, c.reduction);
  }
}

}  // namespace

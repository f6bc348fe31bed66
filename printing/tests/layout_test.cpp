// Layout files: the shipped layouts against the documents they lay out, the
// faults a hand-edited file can have, and the rule that the program reads
// layouts from its own folder at every print.
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include "printing/layout.h"
#include "printing/layout_form.h"
#include "printing/report_layouts.h"
#include "printing/tests/printing_test_support.h"

namespace his::printing {
namespace {

using testing::ProgramDirTest;

struct PageSpec {
  const char* name;
  double width, height;
};

// One row of the table returned by shipped(). The name, caption and page sizes must match the
// layout, while fields and texts are only required subsets: a layout may hold more of either
// without failing the test.
struct ShippedLayout {
  const char* name;
  const char* caption;
  // The count must equal the layout's page count, so a page added to a layout needs an entry here.
  // The order is free, because each page is found by its name.
  std::vector<PageSpec> pages;
  // Value names the fill routines set, per page ("" = any page).
  std::vector<std::pair<const char*, std::vector<const char*>>> fields;
  // Each entry is compared with the whole text of an item, not a part of it, so inner blanks
  // count, as in "自  付:". An empty list skips the check for that layout.
  std::vector<const char*> texts;  // captions that must be drawn
};

// Both ends are included: prefix "qrlbFeeItem_" from 1 to 18 gives 18 names, the last one
// qrlbFeeItem_18. If from is greater than to, the list is empty, and a loop over it would check
// nothing.
QStringList range(const QString& prefix, int from, int to, const QString& suffix = {}) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << prefix + QString::number(i) + suffix;
  return out;
}

// Name lists used by more than one layout are built first and copied into the rows. The rows hold
// bare pointers, which stay valid after the return because they point to string literals.
std::vector<ShippedLayout> shipped() {
  // Required on the first page of four layouts, the preview and print forms with and without the
  // _1 ending, so a name added here must exist in all four. Of the fee slots only 1 and 18 are
  // listed; the slots between them are checked for the first preview layout in the item slot test.
  const std::vector<const char*> invoice = {
      "qrlbFPXH00", "qrlbFPXH01", "qrlbJI",     "qrlbHE",     "qrlbLIAN",   "QRLabel80",  "QRLabel29",
      "qrlbJSRQ00", "qrlbName",   "qrlbZYH",    "qrlbFPH",    "qrlbbxh",    "qrlbKB",     "qrlbybye",
      "qrlbYear",   "qrlbY",      "qrlbR",      "qrlbSFY",    "qrlbYSXJ00", "qrlbYBXJ00", "qrlbYTXJ00",
      "qrlbYSZZ00", "qrlbYBZZ00", "qrlbYTZZ00", "qrlbTCJJZF", "QRLabel32",  "qrlbGGZHZF", "qrlbSBTCJJ",
      "qrlbGRXJZF", "qrlbBJZFE0", "qrlbSBZFE0", "qrlbGWYBZ",  "qrlbHJJE",   "qrlbHJDXJE", "qrlbFeeItem_18",
      "qrlbFeeMoney_18", "qrlbFeeItem_1", "qrlbFeeMoney_1"};
  // Required on QuickRep2 of the same four invoice layouts.
  const std::vector<const char*> second = {
      "dyrq01", "dyrq02", "hsxm1",    "hsxm2",    "hszyh0",   "hszyh01",  "hsskr",    "hsskr1",  "hsxm00",
      "hsxmje00", "hsxm10", "hsxmje10", "hsxm01", "hsxmje01", "hsxm11",   "hsxmje11", "hshjje01", "hshjje02",
      "hshjje11", "hshjje12", "hsbf01", "hsbf02", "hscw01",   "hscw02",   "hsyjhj",   "hsyjhj01", "hsyjxj",
      "hsyjxj01", "hsyt00", "hsyt01"};
  // Names that both the preview and the print layout ending in _GQ must have. The fee slots are
  // sampled here at 1, 15 and 24; the whole run is checked for the print layout in the item slot
  // test.
  const std::vector<const char*> gqCommon = {
      "qrlbName", "qrlbZYH", "qrlbFPH", "qrlbKB", "qrlbYear", "qrlbY", "qrlbR", "qrlbSFY", "qrlbHJJE", "qrlbHJDXJE",
      "qrlbGGZHZF", "qrlbTCJJZF", "qrlbGRXJZF", "qrlbfybfy", "qrlbylzfje", "qrlbcfdxje", "qrlbgwybz0", "qrlbfybf00",
      "qrlbxjhj", "ybye00", "qrlbbckbcs", "dysj00", "qrlbSYBX", "qrlbSYBXZF", "qrlbPALP", "qrlbPALPJE",
      "qrlbJSRQ00", "QRLNBPFJE", "qrlbFeeMoney_1", "qrlbFeeMoney_15", "qrlbFeeMoney_24"};
  // A copy, so that the names appended for the preview do not become required on the print layout
  // as well.
  std::vector<const char*> gqPreview = gqCommon;
  for (const char* f : {"QRLabel1", "qrlbFPXH00", "QRLabel31", "QR_YBYL11", "QR_YBYL12", "QR_YBYL13", "QRLabel29",
                        "QR_BZ1", "QR_BZ2", "QR_BZ3", "QR_BZ4", "QR_BZ5", "QR_BZ6"})
    gqPreview.push_back(f);
  std::vector<const char*> gqPrint = gqCommon;
  for (const char* f : {"QRLabel4", "YBKH00", "qrlbYSXJ00", "QRLabel28", "qrlbYTXJ00"}) gqPrint.push_back(f);
  // Shared by TfrmJKD_PrintSheet and TfrmJKD_PrintSheet_TLMRH. Their names and places are also
  // compared with each other in a test of their own.
  const std::vector<const char*> handIn = {
      "qrlbPJH000", "qrlbCZRQ00", "qrlbJKDNO0", "qrlb_PJ1", "qrlb_PJQSH1", "qrlb_PJZZH1", "qrlb_ZFS1", "qrlb_XJJE1",
      "qrlb_ZZJE1", "qrlb_grzh1", "qrlb_TJ4", "qrlbYJJHSXX", "qrlb_FP1", "qrlb_VU1", "qrlb_FP20", "qrlb_VU20",
      "qbXJ_YS", "qrZZ_XH", "qrlbXJJE00", "qrlbZZJE00", "qrlbSFY000", "qrlbCZY000", "qrlb_ZBSJ"};
  // Each row gives name, caption, pages, fields per page and texts, in that order. Names are read
  // as Latin-1 and so must stay plain ASCII, while captions and texts are read as UTF-8. Captions
  // must match exactly, so the leading blank in " 住院发票" is part of the expected value.
  return {
      {"TfrmZYSF_PreviewZYZhiFeiSheet", "住院发票",
       {{"QuickRep1", 210.1, 115.6}, {"QuickRep2", 250, 110}, {"QuickRep3", 178.1, 100}},
       {{"QuickRep1", invoice},
        {"QuickRep2", second},
        {"QuickRep3", {"tzs_xm0000", "tzs_zyh000", "tzs_zzje00", "tzs_fy0000", "tzs_yth000", "tzs_zh0000",
                       "tzs_mc0000", "tzs_kfh000"}}},
       {"Varnesh省医疗机构住院收费票据", "合计人民币(大写):", "付款方式:", "预收款", "应补交", "应退还", "现金:￥",
        "转帐:￥", "统筹基金支付:", "自  付:", "医疗单位收费章:", "收费员:", "(未经收费单位盖章无效)",
        "Hollmere住院医药费收据", "工娱治疗", "合计(人民币大写)", "预缴金合计", "应交现金", "应退", "退款通知书",
        "应从银行退回:", "开户行:"}},
      {"TfrmZYSF_PrintZYZhiFeiSheet", "打印住院发票", {{"QuickRepZYFP", 193.4, 107.2}, {"QuickRep2", 245, 93.1}},
       {{"QuickRepZYFP", invoice}, {"QuickRep2", second}}, {}},
      {"TfrmZYSF_PreviewZYZhiFeiSheet_GQ", "住院发票", {{"QuickRep1", 224.4, 123.8}}, {{"QuickRep1", gqPreview}},
       {"姓  名:", "住院号:", "科 室:", "保险号:", "流水号:", "住院日期:", "床位费", "输血费", "其  他", "账户支付:",
        "现金合计:", "付款方式", "现金：", "转账:", "健康账户支付:", "健康账户余额:", "共济账户支付:", "(未盖章无效)"}},
      {"TfrmZYSF_PrintZYZhiFeiSheet_GQ", "打印住院发票", {{"QuickRepZYFP", 193.3, 99.2}}, {{"QuickRepZYFP", gqPrint}}, {}},
      {"TfrmZYSf_PreviewZYZhiFeiSheet_1", " 住院发票", {{"QuickRep1", 210.1, 115.6}, {"QuickRep2", 250, 110}},
       {{"QuickRep1", invoice}, {"QuickRep2", second}}, {"Varnesh省医疗机构住院收费票据"}},
      {"TfrmZYSf_PrintZYZhiFeiSheet_1", "住院发票", {{"QuickRepZYFP", 193.4, 127}, {"QuickRep2", 245, 93.1}},
       {{"QuickRepZYFP", invoice}, {"QuickRep2", second}}, {}},
      {"TfrmZYSF_PrintJKDSheet", "收费员日报表(住院)", {{"QuickRep", 205.05, 139.44}},
       {{"QuickRep", {"qrlbRBB_NAME", "qrlbCZRQ00", "qrlbJKDNO0", "qrlbPJH000", "qrlbYJJHSXX", "qrlb_FP1", "qrlb_VU20",
                      "qbXJ_YS", "qbZZ_YS", "qrXJ_YT", "qrZZ_YT", "qbXJ_YH", "qrZZ_YH", "qbXJ_XS", "qbZZ_XS", "qrXJ_XT",
                      "qrZZ_XT", "qrXJ_XH", "qrZZ_XH", "qrlbXJJE00", "qrlbZZJE00", "qrlbSFY000", "qrlbCZY000",
                      "qrlbZBSJ00"}}},
       {"收款时间:", "票据类别名称", "起始号", "终止号", "作废数", "作废金额", "票据现金", "票据转账", "个人账户", "统筹基金",
        "预交金收入", "其它收入", "收款小计", "退款小计", "应收小计", "现金总计:", "转账总计:", "审核人:", "制表时间:"}},
      {"TfrmJKD_PrintSheet", "打印", {{"QuickRep", 209.55, 139.96}}, {{"QuickRep", handIn}}, {"审核人:"}},
      {"TfrmJKD_PrintSheet_TLMRH", "打印", {{"QuickRep", 209.55, 139.96}}, {{"QuickRep", handIn}}, {"审核人:"}},
      {"TfrmZYSF_PrintJKDSheet_NEW", "住院处现金收入审核表", {{"QuickRep1", 200.03, 250}, {"QuickRep2", 193, 135}},
       {{"QuickRep1", {"qrlbRPName", "qrlbCZRQ00", "qrlbJKXH00", "qrlbYJJSR", "qrlbsyjj", "qrlbtyjj", "qrlbYSKSH",
                       "qrlbCYSK", "qrlbTSJS", "qrlbcyysk", "qrlbYJJTC", "qrlbythpos", "qrlbBKXSJ", "QRLbtjmk",
                       "qrlbtcyysk", "qrlbYJJE", "qrlbTKSJ", "qrlbBZZZQD", "qrlbFZZFY", "qrlbcyysk01", "sswrje",
                       "qrlbZRZY", "qrlbyyzf", "qrlbWXZF00", "qrlbZFBZF0", "qrlbXJJE00", "qrlbHJJE00", "QRLabel1",
                       "QRLabel7", "QRLabel49", "QRlbsr0000", "qrlb_SFY000"}},
        {"QuickRep2", {"qrlbRPName1", "qrlbCZRQ001", "qrlbJKXH001", "qrlbYJJSR1", "qrlbCYSK1", "qrlbythpos1",
                       "qrlbtcyysk1", "qrlbBKXSJ1", "qrlbSHJSJ1", "qrlbTKSJ1", "qrlbYJJE1", "qrlbyyzf1", "qrlbZPSR1",
                       "qrlbYHKSR1", "qrlbYB1", "qrlbcyysk011", "qrlbJZYSK1", "sswrje1", "qrlbXJJE001",
                       "qrlb_SFY0001"}}},
       {"A、移动支付一", "B、移动支付二", "备注：收据起止号", "审核：", "收费员：", "打印日期：",
        "A: 7=1+2-3+3(3)+3(4)-6; B: 14=7-8-9-10-11-12+13;"}},
      {"TfrmMZSF_PrintJKDSheet_KDWH_NEW", "收费员交款日报表(住院)", {{"QuickRep", 189.97, 112.45}},
       {{"QuickRep", {"qrlbRBB_NAME", "qrlbCZRQ00", "qrlblJKRQ00", "qrlbJKDNO0", "qrlbPJH000", "qrlbSFY000",
                      "qrlbCZY000"}}},
       {"收款时间:", "缴款时间：", "项目名称", "金额(元)", "张数", "票据起止号", "收费员:", "审核人:", "制表人:",
        "制表时间:"}},
      {"TfrmZYSF_PrintSZLYTZSheet", "打印", {{"QuickRep1", 170, 74.35}, {"QuickRep2", 75, 102}, {"QuickRep3", 190, 133}},
       {{"QuickRep1", {"qrlbCZY000", "QRLabel5", "QRLabel6"}},
        {"QuickRep2", {"hsxm01", "hsxm07", "brxzbq"}},
        {"QuickRep3", {"rycwh0", "xm0000", "zyh000", "RYBQMC", "XB0000", "NL0000", "DJH000", "JZSJ00"}}},
       {"擅自离院病人入院请求通知单", "打印时间:", "打印人:", "财务科:", "床号:", "开单科室:", "登记时间:", "自付比例",
        "执行科室", "合计金额:", "记帐人:"}},
      {"TfrmZYSF_PrintCYTZD0", "打印", {{"QuickRep1", 179.92, 83.08}, {"QuickRep2", 210, 180}, {"QuickRep3", 190, 133}},
       {{"QuickRep1", {"qrlb_ZYH000", "qrlb_XM0000", "qrlb_XB0000", "qrlb_DQBQ00", "qrlb_DQKS00", "qrlb_CWH000",
                       "qrlb_RYRQ00", "qrlb_CYRQ00", "qrlb_CZYXM0"}},
        {"QuickRep2", {"qrlbbah", "qrlbxm", "qrlbsfz", "qrlbjtdz", "qrlbryrq", "qrlbybkh", "qrlbss"}},
        {"QuickRep3", {"qrlbYYMC", "prlbpjxh", "qrlbbrxm", "qrlbybs", "qrlbdxrmb", "qrlbxxrmb", "qrlbrq", "QRLBSFY",
                       "QRLBLKR"}}},
       {"住院病人出院通知单", "住 院 号", "所在病区", "住院收费处", "冲发票号：", "同志，人民币（大写）："}},
      {"TfrmZYSF_PrintDanBaoTZS", "打印", {{"QuickRep1", 200.03, 103.98}},
       {{"QuickRep1", {"qrlbXM1", "qrlbXM2", "qrlbMC01", "qrlbMC02", "qrlbMC21", "qrlbMC22", "qrlbJE01", "qrlbJE02"}}},
       {"担保责任通知单", "(通知联)", "(存根联)", "特此通知！", "住院收费处", "签名:", "日期:"}},
      {"TFrmZYSF_dybasy", "打印病案首页", {{"QuickRep1", 213.25, 143.67}},
       {{"QuickRep1", {"qrlbName", "qrlbZYH", "qrlbFYHJ", "qrlbYBZF", "qrlbFeeItem_1", "qrlbFeeMoney_1",
                       "qrlbFeeItem_20", "qrlbFeeMoney_20"}}},
       {"姓  名", "住院号", "住院费用合计", "医保自付"}},
      {"TfrmZYSF_PrintBRYJHZ_RBB000", "住院预交金余额分区报表", {{"QuickRep1", 210, 297}},
       {{"QuickRep1", {"qrlbTJSJ", "qrlbZGYS", "qrlbZBR"}}},
       {"单位:元", "病区名称", "上期结存", "本期增加", "本期减少", "本期结存", "小计", "发生", "转入", "转出", "制表人:",
        "审核人:", "制表时间:"}},
      {"TfrmMZSF_SFYSF0_BBPrint", "打印", {{"QuickRep1", 210, 297}},
       {{"QuickRep1", {"qrlbYYMC", "qrlb_ZBRQ00", "qrlb_ZBR000"}}},
       {"统计日期:", "单位:元", "收费员", "合计金额", "现金支付", "转账支付", "医疗保险", "账户支付", "统筹基金", "商业保险",
        "商保基金", "审核人:", "制表人:", "制表时间:"}},
  };
}

class ShippedLayoutTest : public ProgramDirTest {};

// Loads each layout of the table by name and compares it with its row. A LayoutError is not caught
// here, so one layout that cannot be read ends the test before the later rows are checked.
TEST_F(ShippedLayoutTest, EveryShippedLayoutHasThePagesSizesAndValueNamesOfItsDocument) {
  const auto table = shipped();
  // Collects the names of the rows for the last check, which runs one way only: each name from
  // ReportLayoutNames() needs a row, but a row need not be among those names.
  QStringList names;
  for (const ShippedLayout& s : table) {
    // One test covers the whole table, so the layout name has to be added to each failure message
    // to tell which row failed.
    SCOPED_TRACE(s.name);
    names << QString::fromLatin1(s.name);
    const Layout l = LoadLayout(QString::fromLatin1(s.name));
    EXPECT_EQ(l.caption, QString::fromUtf8(s.caption));
    // A wrong page count leaves the test at once, so the rows after it and the check against
    // ReportLayoutNames() do not run.
    ASSERT_EQ(l.pages.size(), s.pages.size());
    for (const PageSpec& p : s.pages) {
      const LayoutPage* page = l.page(QString::fromLatin1(p.name));
      ASSERT_NE(page, nullptr) << p.name;
      EXPECT_DOUBLE_EQ(page->width, p.width) << p.name;
      EXPECT_DOUBLE_EQ(page->height, p.height) << p.name;
    }
    for (const auto& [page, fields] : s.fields) {
      const QStringList have = l.fieldNames(QString::fromLatin1(page));
      // Case is ignored because layout names match without case; the parser test below finds
      // qrlbName as QRLBNAME.
      for (const char* f : fields)
        EXPECT_TRUE(have.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) << page << " lacks " << f;
    }
    // Texts are pooled over all pages, so a caption passes on whichever page it stands. Field
    // items count too, since a caption may be the text a field carries in the layout file.
    QStringList drawn;
    for (const LayoutPage& p : l.pages)
      for (const LayoutItem* i : p.allItems())
        if (i->kind == ItemKind::Text || i->kind == ItemKind::Field) drawn << i->text;
    for (const char* t : s.texts)
      EXPECT_TRUE(drawn.contains(QString::fromUtf8(t))) << "missing caption " << t;
  }
  // The report layouts the other parts of the system fill are all shipped.
  for (const QString& n : ReportLayoutNames()) EXPECT_TRUE(names.contains(n)) << n.toStdString();
}

// Checks the numbered fee slots one by one, where the table only samples them.
TEST_F(ShippedLayoutTest, InvoiceItemSlotsAndTheBlankSlotsOfTheInsuranceSplitInvoice) {
  const Layout l = LoadLayout(QStringLiteral("TfrmZYSF_PreviewZYZhiFeiSheet"));
  const QStringList f = l.fieldNames(QStringLiteral("QuickRep1"));
  for (const QString& n : range(QStringLiteral("qrlbFeeItem_"), 1, 18) + range(QStringLiteral("qrlbFeeMoney_"), 1, 18))
    EXPECT_TRUE(f.contains(n)) << n.toStdString();
  // Fixes the upper end: the invoice has exactly 18 item slots, so slot 19 must not exist.
  EXPECT_FALSE(f.contains(QStringLiteral("qrlbFeeItem_19")));
  const Layout gq = LoadLayout(QStringLiteral("TfrmZYSF_PrintZYZhiFeiSheet_GQ"));
  // Only the money slots are required here; the item names of this layout are not checked.
  for (const QString& n : range(QStringLiteral("qrlbFeeMoney_"), 1, 24))
    EXPECT_TRUE(gq.fieldNames().contains(n)) << n.toStdString();
}

// Items are paired by their position in allItems(), so the same items listed in another order
// would fail. Names and rectangles are compared, but texts and fonts are not.
TEST_F(ShippedLayoutTest, TheTwoHandInSlipsPrintTheSameValuesAtTheSamePlaces) {
  const Layout a = LoadLayout(QStringLiteral("TfrmJKD_PrintSheet"));
  const Layout b = LoadLayout(QStringLiteral("TfrmJKD_PrintSheet_TLMRH"));
  const auto ia = a.pages[0].allItems();
  const auto ib = b.pages[0].allItems();
  // Has to stop the test on a difference, because the loop runs to the size of ia and also indexes
  // ib.
  ASSERT_EQ(ia.size(), ib.size());
  for (size_t i = 0; i < ia.size(); ++i) {
    EXPECT_EQ(ia[i]->name, ib[i]->name);
    EXPECT_EQ(QRectF(ia[i]->x, ia[i]->y, ia[i]->w, ia[i]->h), QRectF(ib[i]->x, ib[i]->y, ib[i]->w, ib[i]->h));
  }
}

struct BadLayoutCase {
  const char* what;
  const char* text;
  const char* expected;  // part of the message
};

// Each text is parsed from memory and has to raise a LayoutError that names the file and contains
// the expected part.
TEST(LayoutParseTest, AMalformedLayoutIsRefusedWithFileAndLine) {
  // Lines are counted from 1, so a fault on the third line expects "第 3 行". The tall band would
  // fit by its height alone, but top 5 plus height 8 makes 13 on a page of height 10. The
  // duplicate case uses F and f, which are one name because case is ignored.
  const BadLayoutCase cases[] = {
      {"no layout line", "page P width=10 height=10\n", "第 1 行"},
      {"unknown keyword", "layout L\npage P width=10 height=10\nlabel x=1\n", "第 3 行"},
      {"no number", "layout L\npage P width=abc height=10\n", "width"},
      {"no size", "layout L\npage P width=10\n", "第 2 行"},
      {"item without place", "layout L\npage P width=10 height=10\n field F x=1 y=1 w=2\n", "第 3 行"},
      {"field without name", "layout L\npage P width=10 height=10\n field x=1 y=1 w=2 h=2\n", "缺少名称"},
      {"open quote", "layout L\npage P width=10 height=10\n text x=1 y=1 w=2 h=2 text=\"abc\n", "引号"},
      {"unknown band", "layout L\npage P width=10 height=10\nband middle height=2\n", "middle"},
      {"group footer without group", "layout L\npage P width=10 height=10\nband groupfooter height=2\n", "group"},
      {"band taller than the page", "layout L\npage P width=10 height=10 top=5\nband detail height=8\n", "第 3 行"},
      {"duplicate name", "layout L\npage P width=10 height=10\n field F x=1 y=1 w=2 h=2\n field f x=1 y=1 w=2 h=2\n",
       "重复"},
      {"no page", "layout L\n", "没有页面"},
      {"unknown attribute", "layout L\npage P width=10 height=10\n text x=1 y=1 w=2 h=2 colour=red\n", "colour"},
      {"columns on a detail band", "layout L\npage P width=10 height=10\nband detail height=2 columns=2\n", "subdetail"},
      {"no column count", "layout L\npage P width=10 height=10\nband subdetail height=2 columns=0\n", "columns"},
  };
  for (const BadLayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The second argument only supplies the name for the message; no such file exists on disk.
      ParseLayout(QString::fromUtf8(c.text), QStringLiteral("Bad.layout"));
      // Reached only when ParseLayout returns without throwing. It does not stop the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const LayoutError& e) {
      EXPECT_TRUE(e.text().contains(QStringLiteral("Bad.layout"))) << e.text().toStdString();
      // Only a part of the message is compared, so the rest of its wording can change without
      // touching the table.
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.expected))) << e.text().toStdString();
    }
  }
}

// The FIELD stands before the BAND line and so belongs to the page itself, while the text after
// that line belongs to the band. The checks below look for each in its own place.
TEST(LayoutParseTest, NamesAndKeywordsMatchWithoutCaseAndQuotedTextsKeepTheirBlanks) {
  const Layout l = ParseLayout(QStringLiteral("LAYOUT Site caption=\"站点 模板\"\n"
                                              "Page Main WIDTH=100 Height=50 Top=3 LEFT=4\n"
                                              "  FIELD qrlbName X=1 Y=2 W=30 H=5 Text=\"a \\\"b\\\" c\" ALIGN=Right Bold\n"
                                              "BAND Detail HEIGHT=5\n"
                                              "  text x=0 y=0 w=5 h=5 text=\"姓  名\"\n"),
                               QStringLiteral("Site.layout"));
  EXPECT_EQ(l.caption, QStringLiteral("站点 模板"));
  ASSERT_NE(l.page(QStringLiteral("MAIN")), nullptr);
  const LayoutItem* f = l.pages[0].item(QStringLiteral("QRLBNAME"));
  ASSERT_NE(f, nullptr);
  // In the layout text a quote inside a quoted value is written as a backslash and a quote; the
  // parser drops the backslash and does not end the value there.
  EXPECT_EQ(f->text, QStringLiteral("a \"b\" c"));
  EXPECT_TRUE(f->bold);
  // Tests the one flag instead of the whole value, so other alignment flags may be set beside it.
  EXPECT_TRUE(f->align & Qt::AlignRight);
  // The two blanks between the characters must survive, since captions are padded with them.
  EXPECT_EQ(l.pages[0].bands[0].items[0].text, QStringLiteral("姓  名"));
}

class LayoutFolderTest : public ProgramDirTest {
 protected:
  // Replaces or creates a file below layouts/ as UTF-8. The name is simply appended to the path,
  // so "../Stray.layout" lands in the program folder itself. The file is closed when f goes out of
  // scope, so its content is complete once write() returns.
  void write(const QString& name, const QString& text) {
    QFile f(programDir() + QStringLiteral("/layouts/") + name);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  }
};

// Covers two faults in turn, a removed file and one that does not parse. In both cases
// OpenLayoutForm returns null instead of throwing and shows one message.
TEST_F(LayoutFolderTest, AMissingOrBrokenLayoutIsNamedToTheOperatorAndNothingIsOpened) {
  his::testing::RecordingPresenter messages;
  QFile::remove(programDir() + QStringLiteral("/layouts/TfrmZYSF_PrintDanBaoTZS.layout"));
  EXPECT_EQ(OpenLayoutForm<ReportLayoutForm>(QStringLiteral("TfrmZYSF_PrintDanBaoTZS")), nullptr);
  // The page line gives a width but no height, which the parser refuses.
  write(QStringLiteral("TfrmZYSF_PrintCYTZD0.layout"), QStringLiteral("layout TfrmZYSF_PrintCYTZD0\npage X width=1\n"));
  EXPECT_EQ(OpenLayoutForm<ReportLayoutForm>(QStringLiteral("TfrmZYSF_PrintCYTZD0")), nullptr);
  const QStringList shown = messages.texts();
  // Guards the two index accesses below and also proves that each failed call showed exactly one
  // message.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("TfrmZYSF_PrintDanBaoTZS.layout 打印模板不存在")));
  EXPECT_TRUE(shown[1].contains(QStringLiteral("TfrmZYSF_PrintCYTZD0.layout 打印模板格式错误")));
}

// Stray.layout is valid and lies one level above layouts/, so both refusals come from where it
// lies and not from its content.
TEST_F(LayoutFolderTest, LayoutsAreReadFromTheProgramFolderOnlyAndByPlainNames) {
  // A layout in the working folder is never used, nor a name that leaves layouts/.
  write(QStringLiteral("../Stray.layout"), QStringLiteral("layout Stray\npage P width=10 height=10\n"));
  EXPECT_THROW(LoadLayout(QStringLiteral("Stray")), LayoutError);
  // This path would lead to the existing file if the name were simply joined to the folder, so the
  // exception shows that such a name is refused.
  EXPECT_THROW(LoadLayout(QStringLiteral("../Stray")), LayoutError);
  // The file name is found without regard to case, the layout names itself.
  EXPECT_EQ(LoadLayout(QStringLiteral("tfrmzysf_printdanbaotzs")).name, QStringLiteral("TfrmZYSF_PrintDanBaoTZS"));
}

// Prepares the same page from two forms, with the layout file edited in between, and compares
// where the field lands.
TEST_F(LayoutFolderTest, AFieldMovedInTheLayoutFileMovesOnTheNextPrint) {
  auto form = std::make_unique<ReportLayoutForm>(QStringLiteral("TfrmZYSF_PrintDanBaoTZS"));
  form->SetValue(QStringLiteral("qrlbJE01"), QStringLiteral("担保金额: 5000.00"));
  const PreparedItem* before = nullptr;
  PreparedReport first = form->Prepare(QStringLiteral("QuickRep1"));
  // Points into first, which therefore has to stay alive and unchanged until the comparison at the
  // end. The form itself can be replaced, since first is a separate object.
  before = first.pages[0].find(QStringLiteral("qrlbJE01"));
  ASSERT_NE(before, nullptr);
  const QString path = programDir() + QStringLiteral("/layouts/TfrmZYSF_PrintDanBaoTZS.layout");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(f.readAll());
  f.close();
  // Depends on the exact wording of this line in the shipped file. If the file is edited so that
  // the text no longer matches, nothing is replaced and the position checks below fail with a
  // difference of 0.
  text.replace(QStringLiteral("field qrlbJE01 x=0 y=40"), QStringLiteral("field qrlbJE01 x=12.5 y=44"));
  write(QStringLiteral("TfrmZYSF_PrintDanBaoTZS.layout"), text);
  // A new form is needed to read the edited file, and the value has to be set again because it was
  // given to the old form.
  form = std::make_unique<ReportLayoutForm>(QStringLiteral("TfrmZYSF_PrintDanBaoTZS"));
  form->SetValue(QStringLiteral("qrlbJE01"), QStringLiteral("担保金额: 5000.00"));
  PreparedReport second = form->Prepare(QStringLiteral("QuickRep1"));
  const PreparedItem* after = second.pages[0].find(QStringLiteral("qrlbJE01"));
  ASSERT_NE(after, nullptr);
  // Differences are compared instead of positions, so an offset common to both prints cancels out:
  // x goes from 0 to 12.5 and y from 40 to 44, which gives 12.5 and 4.
  EXPECT_DOUBLE_EQ(after->rect.x() - before->rect.x(), 12.5);
  EXPECT_DOUBLE_EQ(after->rect.y() - before->rect.y(), 4);
}

}  // namespace
}  // namespace his::printing

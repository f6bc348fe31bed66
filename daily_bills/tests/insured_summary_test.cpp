// 住院日清单汇总 (医保病人汇总清单打印) over the fixture's ward: 赵五, insured
// of the class 农合在职 with a self-pay limit, charged four items of 10, 20,
// 30 and 40; the split and whole prints on both layouts, one invoice item,
// and the charge list exported for the insurer's program.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/insured_summary_form.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/layout_form.h"
#include "printing/prepared_report.h"

using namespace his;
using namespace his::daily_bills;

namespace {

// Checks how one insured stay's charges are split at the self-pay limit, printed and exported, all
// on the stay with this id. SetUp() seeds the class, the stay and four charge lines totalling 100;
// each test then changes the limit, the class code or a line and commits before reading again. The
// split is tested twice, first as plain lists from SplitAtLimit() and then as the bills that
// SummaryBills() fills for the window. The export is called without a window, on a temporary
// folder and a fixed clock, so that its file name and bytes can be compared exactly.
constexpr qint64 kS7 = 97507;

// Holds the seeded stay and the helpers the tests share. The seeded ids and amounts are repeated
// in the expectations, so a change to one here has to be carried through the tests.
class InsuredSummaryTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Class code 11 carries the limit of 50; the stay gets the same code in YBBRLB below, and that
    // links the two.
    exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC, FBBH00, ZYZFSX) values ('C9', '11', '农合在职', "
         "'农合在职', 3, 50)");
    // A second invoice item gives the one-item print something to leave out: it holds 换药 alone.
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9703, 'T03', '治疗费', 3)");
    patient(97407, "赵五", "97");
    exec("update BM_BRXXB0 set BRZJBH = '110101198001010011' where BRID00 = 97407");
    stay(kS7, 97407, "123", "赵五", 97102, "A3", "", 3, "97");
    exec("update ZY_BRXXB0 set YBBRLB = '11' where ZYID00 = :z", {{":z", kS7}});
    exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) values (97901, 'D979', '钱医生', "
         "'钱医生', 97102, '1')");
    // Four items of 10, 20, 30 and 40; the 30 of 治疗费, the others of 检查费.
    const struct { qint64 id; const char* code; const char* name; qint64 invoiceItem; const char* amount; } items[] = {
        {970011, "X11", "血常规", 9701, "10"}, {970012, "X12", "尿常规", 9701, "20"},
        {970013, "X13", "换药", 9703, "30"},   {970014, "X14", "心电图", 9701, "40"}};
    // Counting starts at 40, so the four lines get MXID00 9770041 to 9770044; the export test
    // addresses the first and the last by these ids.
    int n = 40;
    for (const auto& i : items) {
      exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (:id, :bh, :mc, :fp)",
           {{":id", i.id}, {":bh", i.code}, {":mc", i.name}, {":fp", i.invoiceItem}});
      line(++n, kS7, "123", i.id, "20261202", "10:15:30", i.amount, "李收费");
      exec("update ZY_FYMX00 set XMMC00 = :mc, ZXYS00 = 97901 where MXID00 = :m", {{":mc", i.name}, {":m", 9770000 + n}});
    }
    // The document's total has to agree with its lines: 10 + 20 + 30 + 40 = 100. Its id is the
    // stay's plus 100, 97607.
    exec("update ZY_BRFY00 set HJJE00 = 100 where DJH000 = :d", {{":d", kS7 + 100}});
    db().commit();
  }
  void setLimit(const char* limit) {
    exec("update BM_YBBRLB set ZYZFSX = :l where BRLBMC = '农合在职'", {{":l", limit}});
    db().commit();
  }
  std::unique_ptr<TfrmZYSF_PrintYbbrQD> window(const QString& no) {
    auto w = std::make_unique<TfrmZYSF_PrintYbbrQD>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edZYH->setText(no);
    // setText() does not move the focus, so the field's exit handler is called by hand, before the
    // query as in use.
    w->edZYHExit();
    w->BtnQueryClick();
    return w;
  }
  static QStringList names(const printing::DataSet& d) {
    QStringList out;
    for (size_t r = 0; r < d.rows.size(); ++r) out << d.value(r, "XMMC00").toString();
    return out;
  }
  // Reads the first page only; the bar between texts keeps two neighbours from forming a match
  // together.
  static QString text(const FilledBill& b) { return b.form->Prepare(b.page).pages[0].texts().join("|"); }
};

TEST_P(InsuredSummaryTest, TheSplitAtTheLimitOnBothLayouts) {
  // With a limit of 50 the running sum goes 10, 30, 60, so 换药 crosses it. The summary layout keeps
  // the crossing item in the first list (60 and 40), while the two-column layout moves it to the
  // second (30 and 70). A total equal to the limit crosses nothing and leaves the second list
  // empty.
  struct Case {
    const char* what;
    const char* limit;
    bool twoColumn;
    QStringList first, second;
    const char* firstTotal;
    const char* secondTotal;
  } cases[] = {
      {"summary layout, limit 50", "50", false, {"血常规", "尿常规", "换药"}, {"心电图"}, "60.00", "40.00"},
      {"two-column layout, limit 50", "50", true, {"血常规", "尿常规"}, {"换药", "心电图"}, "30.00", "70.00"},
      {"total at the limit", "100", false, {"血常规", "尿常规", "换药", "心电图"}, {}, "100.00", "0.00"},
      {"total at the limit, two columns", "100", true, {"血常规", "尿常规", "换药", "心电图"}, {}, "100.00", "0.00"},
  };
  for (const Case& c : cases) {
    setLimit(c.limit);
    const Money total = StayChargeTotal(db(), kS7);
    const SplitLists split =
        SplitAtLimit(InsuredSummaryLines(db(), kS7, QString(), true), StayInsuredClass(db(), kS7).limit, total, c.twoColumn);
    EXPECT_EQ(names(split.first), c.first) << c.what;
    EXPECT_EQ(names(split.second), c.second) << c.what;
    EXPECT_EQ(split.firstTotal.toString(2), c.firstTotal) << c.what;
    EXPECT_EQ(split.secondTotal.toString(2), c.secondTotal) << c.what;
    // The two totals must add up to the stay's total, so no line is lost or counted twice.
    EXPECT_EQ((split.firstTotal + split.secondTotal).toString(2), total.toString(2)) << c.what;
    // Printed as two bills, each with its total.
    Params().ParamRQDZZ0_SETUP0 = c.twoColumn ? "Y" : "N";
    auto w = window("123");
    const std::vector<FilledBill> bills = w->SummaryBills();
    // Two bills are expected even when the second list is empty: a total of 100 at a limit of 100
    // still prints a second bill of 0.00.
    ASSERT_EQ(bills.size(), 2u) << c.what;
    EXPECT_EQ(bills[0].form->layout().name, c.twoColumn ? "TfrmZYSF_PreviewZYRQD_DL" : "TfrmZYSF_PreviewHZZYRQD");
    EXPECT_TRUE(text(bills[0]).contains(QString(c.firstTotal) + " 元")) << c.what << text(bills[0]).toStdString();
    EXPECT_TRUE(text(bills[1]).contains(QString(c.secondTotal) + " 元")) << c.what << text(bills[1]).toStdString();
    EXPECT_FALSE(text(bills[0]).contains("自付金额:")) << c.what;
  }
  // Exact cents: a limit of 59.99 passes at the 30, one of 60.00 only at the 40.
  setLimit("60");
  // The running sum has to exceed the limit, not just reach it: 10 + 20 + 30 equals 60.00, so the
  // fourth item is the one that crosses.
  EXPECT_EQ(SplitAtLimit(InsuredSummaryLines(db(), kS7, QString(), true), Money::fromCents(6000), Money::fromCents(10000),
                         false).splitAmount.toString(2), "40.00");
  EXPECT_EQ(SplitAtLimit(InsuredSummaryLines(db(), kS7, QString(), true), Money::fromCents(5999), Money::fromCents(10000),
                         false).splitAmount.toString(2), "30.00");
}

TEST_P(InsuredSummaryTest, WholeSummariesAndOneInvoiceItem) {
  // Under the limit: one whole list with the stay's period.
  setLimit("500");
  Params().ParamRQDZZ0_SETUP0 = "N";
  auto w = window("123");
  std::vector<FilledBill> bills = w->SummaryBills();
  ASSERT_EQ(bills.size(), 1u);
  QString t = text(bills[0]);
  for (const char* shown : {"赵五", "123", "20261202~20261202", "100.00 元", "心电图", "李收费", "示范医院"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << ": " << t.toStdString();
  // The layout writes 区 and 科 after the names: a name ending in it reads once.
  const QString read = bills[0].form->Prepare(bills[0].page).pages[0].texts().join(QString());
  // The texts are joined without a separator here, so that a name's last character meets the one
  // the layout writes after it.
  EXPECT_TRUE(read.contains("病区") && read.contains("科")) << read.toStdString();
  EXPECT_FALSE(read.contains("区区") || read.contains("科科")) << read.toStdString();
  // One invoice item, chosen from the menu: its lines alone, its total, its name.
  w->btnPrintPartClick();
  QAction* treatment = nullptr;
  for (QAction* a : w->popMenu->actions())
    if (a->text() == "治疗费") treatment = a;
  ASSERT_NE(treatment, nullptr);
  w->popMenu->close();
  // The choice is set by hand, id, name and mode 2, so that the filled bill can be read without
  // opening a preview; FPItemMenuClick() below goes through the menu's own path.
  for (const clsFPItem& i : w->FPItemList)
    if (i.xmmc00 == "治疗费") w->ChosenFPItemId = QString::number(i.fpxmid);
  w->ChosenFPItemName = "治疗费";
  w->PrintMode = 2;
  bills = w->SummaryBills();
  t = text(bills[0]);
  EXPECT_TRUE(t.contains("[治疗费]")) << t.toStdString();
  EXPECT_TRUE(t.contains("30.00 元")) << t.toStdString();
  EXPECT_FALSE(t.contains("心电图")) << t.toStdString();
  w->FPItemMenuClick(treatment);
  // A mode left at 2 would confine the next whole summary to the chosen item.
  EXPECT_EQ(w->PrintMode, 1) << "the whole summary again after an item's print";
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  // A stay of no insured class prints whole, whatever its total.
  exec("update ZY_BRXXB0 set YBBRLB = '99' where ZYID00 = :z", {{":z", kS7}});
  db().commit();
  // The stay now carries code 99 in place of 11, which breaks its link to the class; the name and
  // code are printed if it still counts as insured.
  EXPECT_FALSE(StayInsuredClass(db(), kS7).insured())
      << StayInsuredClass(db(), kS7).name.toStdString() << " "
      << db().scalar("select YBBRLB from ZY_BRXXB0 where ZYID00 = 97507").toString().toStdString();
  EXPECT_EQ(window("123")->SummaryBills().size(), 1u);
}

TEST_P(InsuredSummaryTest, ANumberWithoutAStayAndASingleDiseaseStay) {
  auto none = window("NOPE");
  // window() runs both the exit handler and the query, yet the unknown number must be reported
  // just once.
  EXPECT_EQ(messages.texts(), QStringList({"该住院号不存在请从新输入住院号!"}));
  EXPECT_FALSE(none->btnPrintZYRQD->isEnabled());
  exec("update ZY_BRXXB0 set DBZBM0 = 'K35.800', DBZMC0 = '急性阑尾炎' where ZYID00 = :z", {{":z", kS7}});
  db().commit();
  auto w = window("123");
  // Opening the window is not under test here; only the messages of the two clicks count.
  messages.clear();
  w->btnPrintZYRQDClick();
  w->btnPrintPartClick();
  EXPECT_EQ(messages.texts(), QStringList({"该病人已登记单病种[急性阑尾炎],按单病种定额结算,不能打印费用日清单!",
                                           "该病人已登记单病种[急性阑尾炎],按单病种定额结算,不能打印费用日清单!"}));
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
  // The print by invoice item has to stop before it builds its menu.
  EXPECT_TRUE(w->popMenu->actions().isEmpty());
}

TEST_P(InsuredSummaryTest, TheChargeListExport) {
  QTemporaryDir exchange;
  ChargeListExport s;
  s.exchangeDir = exchange.path();
  s.institution = "H00123";
  // The clock is fixed because the file name contains it to the minute: 09:30:12 becomes 0930.
  s.now = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 12));
  // A three-digit number gets nine zeros; a fourteen-character one is kept.
  EXPECT_EQ(ChargeListFileName("H00123", "123", s.now), "H00123000000000123202612150930.txt");
  EXPECT_EQ(ChargeListFileName("H00123", "ZY202612150001", s.now), "H00123ZY202612150001202612150930.txt");

  ExportOutcome out = ExportChargeList(db(), kS7, s);
  ASSERT_TRUE(out.written) << out.text.toStdString();
  EXPECT_EQ(out.text, "该病人费用清单已传出!");
  EXPECT_EQ(QFileInfo(out.path).fileName(), "H00123000000000123202612150930.txt");
  QFile f(out.path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  const QList<QByteArray> lines = bytes.split('\n');
  // Splitting at LF leaves an empty piece after the last line end, so four lines give five pieces,
  // each of the four still ending in CR.
  ASSERT_EQ(lines.size(), 5);  // four lines, each ended by CR LF
  EXPECT_TRUE(lines[0].endsWith('\r'));
  EXPECT_EQ(QString::fromLocal8Bit(lines[0].chopped(1)).size() > 0, true);
  QStringEncoder gbk("GBK");
  // The comparison is made on GBK bytes, not on decoded text, so the encoding is checked as well.
  // The last field but one joins the charge's date and time, 20261202 and 10:15:30.
  EXPECT_EQ(lines[0].chopped(1),
            QByteArray(gbk(QString("H00123|I|123|110101198001010011 |T05|970011|血常规||次|10|1|10|钱医生|李收费|20261202101530|"))))
      << QStringDecoder("GBK")(lines[0]).data.toStdString();
  EXPECT_TRUE(lines[3].startsWith("H00123|I|123|110101198001010011 |T05|970014|"));

  // The same minute again: the file is replaced, not doubled.
  exec("update ZY_FYMX00 set HJJE00 = 11, XMDJ00 = 11 where MXID00 = 9770041");
  db().commit();
  // The settings still hold the same minute, so this export gets the same file name as the first.
  out = ExportChargeList(db(), kS7, s);
  ASSERT_TRUE(out.written);
  EXPECT_EQ(QDir(exchange.path() + "/费用清单").entryList(QDir::Files).size(), 1);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Both the unit price and the amount were set to 11, and they stand on either side of the
  // quantity 1.
  EXPECT_TRUE(f.readAll().contains("|11|1|11|"));
  f.close();

  struct Refusal {
    const char* what;
    std::function<void()> make;
    qint64 stay;
    QString text;
  } refusals[] = {
      {"no stay", [] {}, 0, "该住院号不存在无法传出数据!"},
      {"no rows", [] {}, kS2, "数据为空不能进行传出数据操作!"},
      {"a value outside GBK",
       [this] {
         // This is the last of the four lines: the three before it can be encoded, so an export
         // that wrote as it went would leave a partial file behind.
         exec("update ZY_FYMX00 set XMMC00 = '心电图😀' where MXID00 = 9770044");
         db().commit();
       },
       kS7, "费用清单的值“心电图😀”含有GBK字符集不能表示的字符,费用清单未传出!"},
  };
  for (const Refusal& r : refusals) {
    r.make();
    // The earlier file is removed first, so whatever the folder holds afterwards would come from
    // the refused export.
    QFile::remove(out.path);
    const ExportOutcome refused = ExportChargeList(db(), r.stay, s);
    EXPECT_FALSE(refused.written) << r.what;
    EXPECT_EQ(refused.text, r.text) << r.what;
    EXPECT_TRUE(QDir(exchange.path() + "/费用清单").entryList(QDir::Files).isEmpty()) << r.what << ": no file, not half a file";
  }
  // A folder that cannot be made: a file stands where the exchange folder's child should go.
  QFile blocker(exchange.path() + "/blocked");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  s.exchangeDir = exchange.path() + "/blocked";
  // The line that GBK cannot hold is still in the database, yet the folder's message is the one
  // expected.
  out = ExportChargeList(db(), kS7, s);
  EXPECT_FALSE(out.written);
  EXPECT_EQ(out.text, "保存文件的目录" + QDir::toNativeSeparators(exchange.path() + "/blocked/费用清单") +
                          "创建不成功,请与系统管理员联系!");
}

HIS_INSTANTIATE_DB_TEST(InsuredSummaryTest);

}  // namespace

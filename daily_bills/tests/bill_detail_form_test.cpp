// The daily-bill detail window over one seeded stay, on both engines: a bill
// of two lines, a settlement S3 that replaced S2, which replaced S1; and its
// prints by the bill family, filled and prepared as the paper would show them.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/rights/settlement_bill_call.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_detail_form.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::testing::DbTest;

namespace his::daily_bills {
// Declared by hand so that the registration test can call it. The definition must keep this name,
// namespace and signature, or the test program no longer links.
void RegisterDailyBillsForms();
}

namespace {

// The SQL texts below repeat these numbers as literals (96501 in the inserts, 96903 in the invoice
// items), so changing a constant alone would split the seed in two.
constexpr qint64 kStay = 96501;
constexpr qint64 kS1 = 96901, kS2 = 96902, kS3 = 96903;

// The seed is committed once per test; a test then sets parameters through Params(), opens one of
// the two windows, and hands its Bill() to a fill function. What comes back is either a form,
// checked by field values and prepared page texts, or a message. List mode keys lines by the
// bill's day, chain mode by settlement number.
class BillDetailFormTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before seeding starts.
    if (IsSkipped() || HasFatalFailure()) return;
    // Tests below truncate, edit and delete files under programDir()/layouts, so the shipped ones
    // are installed before each test.
    printing::testing::InstallShippedLayouts(programDir());
    // These two values reach the paper: the hospital name opens the titles and the operator signs
    // the footer.
    Session().OperatorName = "李收费";
    Session().HospitalShortName = "示范医院";
    // Items are grouped through their invoice item: 960001 falls under T05, while 960002 and
    // 960003 share T07. The X codes are the items' own codes.
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9601, 'T05', '检查费', 5)");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9602, 'T07', '治疗费', 7)");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (960001, 'X01', 'CT检查', 9601)");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (960002, 'X02', '换药', 9602)");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (960003, 'X03', '雾化', 9602)");
    exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, RYRQ00, BRZT00) values (96501, 96401, "
         "'Z96501', '孙丽', 2, '20261120', '2')");
    // The second argument is the settlement being replaced, 0 for none. Following it from S3 gives
    // S3, S2, S1.
    settlement(kS1, 0);
    settlement(kS2, kS1);
    settlement(kS3, kS2);
    document(96601, kS1);
    document(96602, kS2);
    document(96603, kS3);
    // Settlement 0 leaves this document unsettled: its lines belong to the list-mode bill of
    // 20261205 and stay out of the chain.
    document(96604, 0);
    line(1, 96601, 960002, "20261201", "15", "2", "30", "0.2");
    line(2, 96602, 960001, "20261202", "120", "1", "120", "0.1");
    line(3, 96603, 960002, "20261204", "15", "1", "15", "0.2");
    line(4, 96604, 960001, "20261205", "120", "1", "120", "0.1");
    line(5, 96604, 960003, "20261205", "25", "2", "50", "0.5");
    line(6, 96604, 960003, "20261205", "25", "1", "25", "0.5");
    // The invoice items add up to 155, not to the settlement's 165, so a test can tell a total
    // taken from the items from one taken from the settlement or its lines.
    exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) values (96903, '05', '检查费', 100, 0.1)");
    exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) values (96903, '07', '治疗费', 15, 0.2)");
    exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) values (96903, '09', '床位费', 40, 0)");
    // The seed must not stay open: filling a bill that stores invoice items throws DbError when
    // the session holds uncommitted writes.
    db().commit();
  }
  void TearDown() override {
    // Tests assign parameters directly, so the values are reset here before the next test sets its
    // own.
    ResetSystemParams();
    DbTest::TearDown();
  }

  void exec(const QString& sql, const Binds& binds = {}) { db().exec(sql, binds); }
  // Date, time, invoice number and amount are the same for all three settlements; only the number
  // and the replaced settlement tell them apart.
  void settlement(qint64 no, qint64 replaced) {
    exec("insert into ZY_JZB000 (JZDH00, ZYID00, ZYH000, XM0000, CXJZDH, JZRQ00, JZSJ00, PJH000, BRZJE0) "
         "values (:n, 96501, 'Z96501', '孙丽', :c, '20261206', '10:20:30', 7701, 165)",
         {{":n", no}, {":c", replaced}});
  }
  void document(qint64 no, qint64 settlement) {
    exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:n, 96501, 96401, 'Z96501', :s)",
         {{":n", no}, {":s", settlement}});
  }
  // The line id is 9660000 + n, so n must differ between calls. The self-paid amount is derived,
  // not passed: 30 at ratio 0.2 stores 6.
  void line(int n, qint64 doc, qint64 item, const char* day, const char* price, const char* qty, const char* amount,
            const char* ratio) {
    // An id other than 960001 and 960002 gets the name 雾化, so a new item needs a branch of its
    // own.
    const QString name = item == 960001 ? "CT检查" : item == 960002 ? "换药" : "雾化";
    exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDW00, XMDJ00, XMSL00, "
         "HJJE00, ZFJE00, ZFBL00, CZRQ00, CZSJ00) values (:m, :d, 96501, 'Z96501', :x, 'N', :mc, '次', :dj, :sl, :je, "
         ":zf, :bl, :rq, '08:00:00')",
         {{":m", 9660000 + n}, {":d", doc}, {":x", item}, {":mc", name}, {":dj", price}, {":sl", qty}, {":je", amount},
          {":zf", QString::number(QString(amount).toDouble() * QString(ratio).toDouble())}, {":bl", ratio}, {":rq", day}});
  }

  // A list-mode window on the bill of 2026-12-05, as the query window opens it.
  std::unique_ptr<TfrmZYSF_showRQDDetail> listWindow() {
    auto w = std::make_unique<TfrmZYSF_showRQDDetail>();
    // The unique_ptr owns the window. If closing also deleted it, the pointer would later delete
    // it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // The edits are more than decoration: the printed subtitle takes its name, ward and bed from
    // them, so they are filled as the caller would fill them.
    w->edZYH000->setText("Z96501");
    w->edXM0000->setText("孙丽");
    w->edQDH000->setText("20261205");
    w->edBQMC00->setText("内科病区");
    w->edCWH000->setText("NK05");
    // The inpatient number is set before the load because a bill is identified by its list number
    // together with the inpatient number.
    w->InpatientNo = "Z96501";
    w->ShowQDLines("20261205");
    return w;
  }
  std::unique_ptr<TfrmZYSF_showRQDDetail> chainWindow() {
    auto w = std::make_unique<TfrmZYSF_showRQDDetail>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->edZYH000->setText("Z96501");
    w->edXM0000->setText("孙丽");
    // In chain mode the list-number edit holds the settlement number, which is why prints show
    // 96903 where list mode shows the day.
    w->edQDH000->setText(QString::number(kS3));
    w->edBQMC00->setText("内科病区");
    w->edCWH000->setText("NK05");
    // The stay is set before loading, since chain lines are read for a stay and a settlement
    // together. Only the newest settlement is passed; the older ones are found from it.
    w->StayId = kStay;
    w->ShowJSChainLines(kS3);
    return w;
  }
  // Reads the display text by model column, so hidden columns keep their place in the count.
  static QString cell(const TfrmZYSF_showRQDDetail& w, int row, int col) {
    return w.DBGridEh1->model()->index(row, col).data().toString();
  }
};

TEST_P(BillDetailFormTest, ListModeShowsTheBillWithItsFootersAndNoSummaryButton) {
  auto w = listWindow();
  ASSERT_EQ(w->LineCount(), 3);
  EXPECT_EQ(cell(*w, 0, 0), "20261205");
  EXPECT_EQ(cell(*w, 0, 2), "CT检查");
  // 120 + 50 + 25, the three lines of the unsettled document.
  EXPECT_EQ(w->FooterSum().toString(2), "195.00");
  // The footer's 数量 counts the lines; the quantities themselves would add up to 1 + 2 + 1 = 4.
  EXPECT_EQ(w->lbFooter->text(), "数量: 3    合计: 195.00");
  EXPECT_EQ(w->Label5->text(), "清单号");
  EXPECT_FALSE(w->Btnfz->isEnabled());
  // Both columns remain in the model and are only hidden in the view; the text after each check
  // names the column for the failure report.
  EXPECT_TRUE(w->DBGridEh1->isColumnHidden(8)) << "项目编码";
  EXPECT_TRUE(w->DBGridEh1->isColumnHidden(9)) << "自付比例";
  // ZY_RQDMX0_ZFHB "Y": the two lines of one item and ratio merge.
  Params().ParamRQDMX0_ZFHB = "Y";
  // The lines have to be loaded again for the changed parameter to take effect on an open window.
  w->ShowQDLines("20261205");
  ASSERT_EQ(w->LineCount(), 2);
  // 50 + 25 of the two 雾化 lines. Merging changes the number of lines but must leave the total at
  // 195.
  EXPECT_EQ(cell(*w, 1, 7), "75.00");
  EXPECT_EQ(w->FooterSum().toString(2), "195.00");
}

TEST_P(BillDetailFormTest, ChainModeShowsEverySettlementOfTheChainWithItsNumber) {
  auto w = chainWindow();
  // Chain mode renames both the edit's label and the first grid column, since each now carries
  // settlement numbers instead of the list number.
  EXPECT_EQ(w->Label5->text(), "结账号");
  EXPECT_EQ(w->DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(), "结账号");
  EXPECT_TRUE(w->Btnfz->isEnabled());
  ASSERT_EQ(w->LineCount(), 3);
  QStringList keys;
  for (int r = 0; r < 3; ++r) keys << cell(*w, r, 0) + ":" + cell(*w, r, 2);
  // The item decides the order first, the settlement second: CT检查 of S2 leads, then the two 换药
  // lines follow with S1 before S3.
  EXPECT_EQ(keys, (QStringList{"96902:CT检查", "96901:换药", "96903:换药"}));
  // 120 + 30 + 15. The 195 of the unsettled document would show here if settlement 0 slipped into
  // the chain.
  EXPECT_EQ(w->FooterSum().toString(2), "165.00");
}

TEST_P(BillDetailFormTest, TheRegisteredCallOpensTheChainWindow) {
  // Registration comes first, because it supplies the opener that OpenSettlementBill goes through
  // further down.
  RegisterDailyBillsForms();
  EXPECT_TRUE(IsFormRegistered("TfrmZYSF_showRQDDetail"));
  ASSERT_TRUE(IsSettlementBillOpenerRegistered());
  // The request is filled by position, so reordering the fields of SettlementBillRequest would
  // silently swap texts of the same type.
  SettlementBillRequest r{"Z96501", "孙丽", "内科病区", "NK05", kStay, kS3};
  ASSERT_TRUE(OpenSettlementBill(r));
  TfrmZYSF_showRQDDetail* opened = nullptr;
  // The opener returns only success, so the window is looked up among the application's top-level
  // widgets. Hidden windows are passed over, and the last visible match is taken.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TfrmZYSF_showRQDDetail*>(top); d && d->isVisible()) opened = d;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->edQDH000->text(), "96903");
  EXPECT_EQ(opened->LineCount(), 3);
  opened->close();
  // An empty opener replaces the registered one, so that later tests in the same process do not
  // inherit it.
  RegisterSettlementBillOpener({});
}

TEST_P(BillDetailFormTest, SpecialPrintTextsAndFooters) {
  auto chain = chainWindow();
  const auto t = chain->SpecialPrint();
  EXPECT_EQ(t.title, "示范医院结算费用清单");
  // 清单日期 repeats the list-number edit, hence 96903 in chain mode, and the settlement time joins
  // the stored day and time with a space.
  EXPECT_EQ(t.subtitle, "姓名:孙丽 住院号:Z96501 病区:内科病区 床号:NK05 清单日期:96903 结算日期:20261206 10:20:30");
  // Only the beginning is compared, because the print time that follows changes from run to run.
  EXPECT_TRUE(t.footer.startsWith("制表人签名:李收费   复核员签名:_________ 制表时间:"));
  const printing::GridSnapshot g = chain->SpecialPrintGrid();
  EXPECT_FALSE(g.columns[0].visible);
  EXPECT_EQ(g.columns[3].title, "药品和医疗项目名称");
  EXPECT_EQ(g.columns[7].footerText, "合计:");
  // The sums are the number of lines and their total, the same two figures the window's own footer
  // shows.
  EXPECT_EQ(g.sums, (QStringList{"3", "165.00"}));
  EXPECT_TRUE(listWindow()->SpecialPrint().subtitle.endsWith(" 结算日期:")) << "list mode has no settlement time";
}

// The paper of "清单" by family and mode: the page the path prints and what
// it draws.
TEST_P(BillDetailFormTest, DetailPrintFollowsTheBillFamily) {
  // Family and mode together choose the layout. An empty layout means a refusal with a message and
  // no form. In the YN row 21.00 is the self-paid total, 30 * 20% + 120 * 10% + 15 * 20%; in the
  // FYQD row 45.00 is the 治疗费 group, 30 + 15.
  struct Case {
    const char* family;
    bool chain;
    const char* layout;  // empty: nothing printed
    const char* message;
    QStringList drawn;   // texts the first page must show
  } cases[] = {
      {"N", false, "TfrmZYSF_PreviewZYRQD", "", {"(发票号:20261205)", "195.00 元", "示范医院", "李收费", "1"}},
      {"X", false, "TfrmZYSF_PreviewZYRQD", "", {"CT检查", "120.0000", "120.00"}},
      // The grid and the paper show the same lines: the whole chain.
      {"N", true, "TfrmZYSF_PreviewZYRQD", "", {"(发票号:96903)", "165.00 元", "CT检查", "换药"}},
      {"Y", false, "TfrmZYSF_PreviewZYRQD_DL", "", {"CT检查", "雾化", "自付金额:"}},
      {"NY", true, "TfrmZYSF_PreviewZYRQD_DL1", "", {"检查费", "治疗费", "小计:", "165.00 元"}},
      // The settlement bill: the chain's lines, the total and the items two to a row.
      {"YNY", true, "TfrmZYSF_PreviewZYRQD", "", {"示范医院费用清单", "7701", "20261206 10:20:30", "165.00 元",
                                                  "检查费", "100.00", "治疗费", "15.00", "床位费", "CT检查", "20.00"}},
      {"YN", true, "TfrmZYSF_PreviewHZZYRQD_new", "", {"示范医院结算费用清单", "孙丽", "结帐日期：", "20261206 10:20:30",
                                                      "发票序号:7701", "CT检查", "165.00", "21.00", "NK05床"}},
      {"WUTREL", true, "TfrmZYSF_PreviewHZZYRQD_new", "", {"Varnesh省示范医院结算费用清单", "CT检查", "165.00", "自付比例(%)"}},
      {"YN", false, "", "本清单格式此处不提供打印!", {}},
      {"YNY", false, "", "本清单格式此处不提供打印!", {}},
      {"WUTREL", false, "", "本清单格式此处不提供打印!", {}},
      {"FYQD", false, "", "本清单格式此处不提供打印!", {}},
      // The site's template over the chain's lines, by invoice item.
      {"FYQD", true, "ZYJZFYRQDMX", "", {"孙丽", "Z96501", "内科病区", "NK05", "操作员: 李收费", "检查费", "CT检查",
                                         "120.00", "治疗费", "45.00", "165.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.chain ? " chain" : " list"));
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto w = c.chain ? chainWindow() : listWindow();
    // Filling is separate from printing, so the chosen layout and the message can be checked
    // without a printer or a preview.
    FilledBill bill = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
    EXPECT_EQ(bill.message, c.message);
    // Tests the first character: an empty layout name marks a refusal, where there is no form to
    // look into.
    if (!*c.layout) {
      EXPECT_EQ(bill.form, nullptr);
      continue;
    }
    ASSERT_NE(bill.form, nullptr);
    EXPECT_EQ(bill.form->layout().name, c.layout);
    // A layout can hold several pages, such as QuickRep, QuickRep1 and QuickRep2, so the page
    // chosen by the fill has to be passed on.
    const printing::PreparedReport r = bill.form->Prepare(bill.page);
    ASSERT_FALSE(r.pages.empty());
    const QStringList texts = r.pages[0].texts();
    // The list is searched for whole texts, so an expected entry must equal a drawn text
    // completely; a part of one does not count.
    for (const QString& t : c.drawn) EXPECT_TRUE(texts.contains(t)) << t.toStdString();
  }
}

// The settlement on the summary layout numbers its pages once: in the page
// footer when the header repeats on every page, not at all with the title
// printed once.
TEST_P(BillDetailFormTest, TheSummaryLayoutNumbersItsPagesOnce) {
  Params().ParamRQDZZ0_SETUP0 = "YN";
  // Each pair is the repeat-header switch and the number of page-number marks expected on each
  // prepared page.
  for (const auto& [everyPage, numbers] : {std::pair{"Y", 1}, std::pair{"N", 0}}) {
    SCOPED_TRACE(everyPage);
    Params().ParamRQDSFMYDYYTYW = everyPage;
    auto w = chainWindow();
    FilledBill bill = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
    ASSERT_NE(bill.form, nullptr);
    for (const printing::PreparedPage& p : bill.form->Prepare(bill.page).pages)
      EXPECT_EQ(p.texts().count(QStringLiteral("[第")), numbers);
  }
}

TEST_P(BillDetailFormTest, SettlementBillWithItemsShowsThePriceAndAProcedureRefusalPrintsNothing) {
  // With this switch on, family Y in chain mode no longer yields its list layout but the
  // settlement bill with items, on page QuickRep2.
  Params().ParamSFPTCYHZRQDGS = true;
  Params().ParamRQDZZ0_SETUP0 = "Y";
  auto w = chainWindow();
  FilledBill bill = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  ASSERT_NE(bill.form, nullptr);
  EXPECT_EQ(bill.page, "QuickRep2");
  EXPECT_EQ(bill.form->Value("qrlbName_kSHL_2"), "孙丽");
  const QStringList texts = bill.form->Prepare(bill.page).pages[0].texts();
  for (const char* t : {"单价", "120", "15", "检查费", "床位费", ""}) EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  EXPECT_FALSE(db().holdsWrites()) << "the items' batch is committed on its own";
  // A settlement the procedure does not know: its message, nothing printed.
  w->SettlementNo = 12345;
  FilledBill refused = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  EXPECT_EQ(refused.form, nullptr);
  // The refused bill is moved into the output step, which turns its message into a dialog;
  // `refused` is not used after this.
  OutputBill(std::move(refused), true);
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, "操作失败");
  EXPECT_EQ(messages.shown.last().text, "结账单号[12345]不存在!");
  // Open work of the session is never committed by the print.
  exec("update ZY_BRXXB0 set XM0000 = '改名' where ZYID00 = 96501");
  // The valid number goes back in first; otherwise an unknown settlement could account for the
  // failure instead of the open work.
  w->SettlementNo = kS3;
  EXPECT_THROW(FillDetailBill(db(), SessionBillPrintSettings(), w->Bill()), DbError);
  // Discards the rename, which the refused fill must have left uncommitted.
  db().rollback();
}

TEST_P(BillDetailFormTest, SettlementLayoutCarriesTheBalanceLinesAndTheArrearsNotice) {
  // The YN family prints the settlement layout; the other two parameters switch on the balance
  // line and choose the variant that states the balance at the end of the settlement day.
  Params().ParamRQDZZ0_SETUP0 = "YN";
  Params().ParamQDXXZHYE = "Y";
  Params().ParamQDXXZHYE_LX = "2";
  auto w = chainWindow();
  // No deposits: the stay owes its charges up to the settlement day.
  const FilledBill b = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  ASSERT_NE(b.form, nullptr);
  const QString statement = b.form->Value("qrlbBRZHYE2");
  // Only the text up to the charges figure is fixed here; the minus sign right after 尚结存 in the
  // next check shows that the balance is negative.
  EXPECT_TRUE(statement.startsWith("截止至20261206 23:59:59, 您的预交金总额累计:0.00元 您的住院费用累计:")) << statement.toStdString();
  EXPECT_TRUE(statement.contains(" 尚结存-")) << statement.toStdString();
  // The layout carries the texts twice, in fields 2 and 3 and again in 5 and 6. Both sets must be
  // filled alike.
  EXPECT_EQ(b.form->Value("qrlbBRZHYE5"), statement);
  EXPECT_EQ(b.form->Value("qrlbBRZHYE3"), "您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!");
  EXPECT_EQ(b.form->Value("qrlbBRZHYE6"), b.form->Value("qrlbBRZHYE3"));
  EXPECT_EQ(b.form->Value("qrlbBRZHYE"), "");
  // Merged per item (the default) or one by one.
  Params().ParamBDFPQDSFHBXTXM = "N";
  // The switch is read when the bill is filled, so the same window serves for both settings
  // without loading its lines again.
  const QStringList single = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill()).form->Prepare("QuickRep").pages[0].texts();
  EXPECT_EQ(single.count("换药"), 2);
  Params().ParamBDFPQDSFHBXTXM = "";
  const QStringList merged = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill()).form->Prepare("QuickRep").pages[0].texts();
  // The chain's two 换药 lines, 30 and 15, become one line of 45.00.
  EXPECT_EQ(merged.count("换药"), 1);
  EXPECT_TRUE(merged.contains("45.00"));
}

TEST_P(BillDetailFormTest, TheTemplatePrintPreviewsTheChainAndAnEmptyGridDoesNothing) {
  Params().ParamRQDZZ0_SETUP0 = "FYQD";
  // Preview windows are counted below, so any left open earlier are closed first.
  printing::testing::CloseAllPreviews();
  auto w = std::make_unique<TfrmZYSF_showRQDDetail>();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->StayId = kStay;
  // An unknown settlement gives an empty grid. The click must then end silently, with neither a
  // message nor a preview.
  w->ShowJSChainLines(12345);
  ASSERT_EQ(w->LineCount(), 0);
  w->btnPrintZYRQDClick();
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());

  // Dated by the settlement's time, which the window keeps; previewed even
  // for an operator who prints directly.
  w = chainWindow();
  // Turns direct printing on, which the next line confirms. The single open preview after the
  // click then shows that the template path does not follow that setting.
  Params().DailyBillForm = "Y";
  ASSERT_TRUE(SessionBillPrintSettings().direct);
  FilledBill bill = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  ASSERT_NE(bill.form, nullptr);
  EXPECT_EQ(bill.form->Value("MemoJZRQ"), "20261206 10:20:30");
  const QStringList texts = bill.form->Prepare(bill.page).pages[0].texts();
  EXPECT_EQ(texts.count("换药"), 2) << "every settlement of the chain";
  w->btnPrintZYRQDClick();
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  EXPECT_EQ(w->StayPeriodText, "20261206 10:20:30");
  // Closed so that the empty list after each refused print below proves that no new preview was
  // opened.
  printing::testing::CloseAllPreviews();

  // A template lacking a memo the program writes is refused by name.
  const QString file = programDir() + "/layouts/ZYJZFYRQDMX.layout";
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(in.readAll());
  in.close();
  // Renames the field in the installed copy only. The click that follows must read the file again
  // to notice, although this window has already printed from it.
  text.replace("field MemoJZRQ", "field MemoJZRQX");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(text.toUtf8());
  // Closing writes out the buffered text, so the print reads the complete file.
  out.close();
  w->btnPrintZYRQDClick();
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().text, "ZYJZFYRQDMX.layout 打印模板缺少项目 MemoJZRQ，不能打印，请和管理员联系！");
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());

  // A missing template: its message.
  ASSERT_TRUE(QFile::remove(file));
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.shown.last().text, "住院费用日清单明细打印模板不存在，请和管理员联系！");
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
}

TEST_P(BillDetailFormTest, SelfPaidFiguresFollowTheBillAndTheSwitch) {
  Params().ParamRQDZZ0_SETUP0 = "N";
  // The list bill keeps its ratios as fractions: 12 + 37.5 = 49.50.
  auto list = listWindow();
  // 120 * 0.1 + 75 * 0.5 on the bill's own fraction.
  EXPECT_EQ(FillDetailBill(db(), SessionBillPrintSettings(), list->Bill()).form->Value("qrlbzfamount"), "49.50 元");
  auto chain = chainWindow();
  // The settlement lines carry percentages: 30 * 20% + 120 * 10% + 15 * 20%.
  EXPECT_EQ(FillDetailBill(db(), SessionBillPrintSettings(), chain->Bill()).form->Value("qrlbzfamount"), "21.00 元");
  // Family Y with the self-paid switch off must blank the caption as well as the figure, so that
  // no label stands without its number.
  Params().ParamRQDZZ0_SETUP0 = "Y";
  Params().ParamQDSFDYZFJE = "N";
  const FilledBill off = FillDetailBill(db(), SessionBillPrintSettings(), list->Bill());
  EXPECT_EQ(off.form->Value("QRLabel23"), "");
  EXPECT_EQ(off.form->Value("qrlbzfamount"), "");
  // A stay of fee category 3 on the grouped layout: no self-paid figure shows.
  exec("update ZY_BRXXB0 set FBBH00 = 3 where ZYID00 = 96501");
  db().commit();
  Params().ParamRQDZZ0_SETUP0 = "NY";
  // The switch is turned back on, so that the fee category alone accounts for the missing figure.
  Params().ParamQDSFDYZFJE = "Y";
  const FilledBill grouped = FillDetailBill(db(), SessionBillPrintSettings(), chain->Bill());
  const QStringList texts = grouped.form->Prepare(grouped.page).pages[0].texts();
  EXPECT_FALSE(texts.contains("自付合计:"));
  EXPECT_FALSE(texts.contains("21.00 元"));
}

TEST_P(BillDetailFormTest, AWrongPageParameterStopsTheGroupedPrintNamingIt) {
  Params().ParamRQDZZ0_SETUP0 = "NY";
  // The second entry is not a number. The fill must give no form and quote both the position and
  // the text of the entry.
  Params().ParamRQDGSCS = "150,2X0";
  auto w = listWindow();
  const FilledBill bill = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  EXPECT_EQ(bill.form, nullptr);
  EXPECT_EQ(bill.message, "系统参数ZY_RQDGSCS的第2项[2X0]不是数字，请和管理员联系！");
  // The same window then prints with a valid pair, read as width and height: 150 by 240 upright,
  // 240 by 150 with orientation 1.
  Params().ParamRQDGSCS = "150,240";
  Params().PageOrientation = "0";
  const FilledBill ok = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  ASSERT_NE(ok.form, nullptr);
  EXPECT_EQ(ok.form->Prepare(ok.page).pages[0].size, QSizeF(150, 240));
  Params().PageOrientation = "1";
  const FilledBill across = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
  EXPECT_EQ(across.form->Prepare(across.page).pages[0].size, QSizeF(240, 150)) << "landscape";
}

TEST_P(BillDetailFormTest, InvoiceItemSummaryPrintsTheSettlementsItemsTwoToARow) {
  auto w = chainWindow();
  // The summary has its own fill function and page but shares the window's Bill() with the detail
  // print.
  const FilledBill bill = FillInvoiceItemSummary(db(), SessionBillPrintSettings(), w->Bill());
  ASSERT_NE(bill.form, nullptr);
  EXPECT_EQ(bill.page, "QuickRep1");
  // 100 * 0.1 + 15 * 0.2 of this settlement only.
  EXPECT_EQ(bill.form->Value("qrlbzfamount1"), "13.00 元");
  // This total comes from the settlement, not from the items, which add up to 100 + 15 + 40 = 155.
  EXPECT_EQ(bill.form->Value("qrlbSumAmount1"), "165.00 元");
  // Three items: the first two in the detail row, the third in the final row.
  EXPECT_EQ(bill.form->Value("qrlbMC1_3"), "床位费");
  const QStringList texts = bill.form->Prepare(bill.page).pages[0].texts();
  EXPECT_TRUE(texts.contains("检查费"));
  EXPECT_TRUE(texts.contains("治疗费"));
}

// The hospital variants of the settlement bill: the department hospital
// configured in ZY_QDZHYEYYID dates it by the stay and orders its lines by
// national code (a line without one first); the hospital configured in
// ZY_QDYBYETSYYID adds the insured-balance notice to the print-time balance.
// Nothing configured, or another hospital: neither.
TEST_P(BillDetailFormTest, HospitalVariantsOfTheSettlementBill) {
  // CT检查 and 雾化 get national codes, 换药 stays without one, so the order by code differs visibly
  // from the usual order.
  exec("update BM_YYSFXM set GJBM00 = 'G01' where SFXMID = 960001");
  exec("update BM_YYSFXM set GJBM00 = 'G02' where SFXMID = 960003");
  // Moves the unsettled document into S3. Without it the chain would hold no 雾化 line to compare
  // the order with.
  exec("update ZY_BRFY00 set JZDH00 = 96903 where DJH000 = 96604");
  // The discharge day completes the stay period 20261120~20261206 that the first variant prints.
  exec("update ZY_BRXXB0 set CYRQ00 = '20261206' where ZYID00 = 96501");
  db().commit();
  // The two ids differ, so a variant that compared its parameter with the wrong one of them would
  // fail a case.
  Session().DeptHospitalId = "H1";
  Session().HospitalId = "H2";
  Params().ParamBDFPQDSFHBXTXM = "N";
  Params().ParamQDXXZHYE = "Y";
  Params().ParamQDXXZHYE_LX = "0";
  auto w = chainWindow();
  // Compares first occurrences. It is false when either text is absent, since a missing `b` gives
  // index -1, which no found `a` lies below.
  const auto before = [](const QStringList& texts, const char* a, const char* b) {
    return texts.indexOf(QString::fromUtf8(a)) >= 0 && texts.indexOf(QString::fromUtf8(a)) < texts.indexOf(QString::fromUtf8(b));
  };
  // H9 matches neither id, so a filled parameter must behave like an empty one unless it names
  // this hospital.
  struct Case {
    const char* deptHospitalIds;  // ZY_QDZHYEYYID
    const char* hospitalIds;      // ZY_QDYBYETSYYID
    bool byStay, notice;
  } cases[] = {{"", "", false, false}, {"H1", "", true, false}, {"H9", "H2", false, true}, {"", "H9", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.deptHospitalIds) + "/" + c.hospitalIds);
    Params().ParamQDZHYEYYID = c.deptHospitalIds;
    Params().ParamQDYBYETSYYID = c.hospitalIds;
    Params().ParamRQDZZ0_SETUP0 = "YN";
    const FilledBill yn = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
    ASSERT_NE(yn.form, nullptr);
    // In the stay variant the caption 入院日期~ and the value starting with 出院日期: are meant to be read
    // as one heading, followed by both dates.
    EXPECT_EQ(yn.form->Value("QRLabel4"), c.byStay ? "入院日期~" : "结帐日期：");
    EXPECT_EQ(yn.form->Value("qrlbDate"), c.byStay ? "出院日期:20261120~20261206" : "20261206 10:20:30");
    EXPECT_EQ(yn.form->Value("QRLabel20"), yn.form->Value("QRLabel4"));
    const QString notice = c.notice ? "医保病人打印时余额不包含需扣除的起付线和分担比例" : "";
    EXPECT_EQ(yn.form->Value("qrlbBRZHYE2"), notice);
    EXPECT_EQ(yn.form->Value("qrlbBRZHYE5"), notice);
    const QStringList ynTexts = yn.form->Prepare(yn.page).pages[0].texts();
    // By national code 换药 (none), CT检查 (G01), 雾化 (G02); else by the
    // ward key, where 换药 falls back to its invoice item's code T07.
    EXPECT_TRUE(c.byStay ? before(ynTexts, "换药", "CT检查") && before(ynTexts, "CT检查", "雾化")
                         : before(ynTexts, "CT检查", "雾化") && before(ynTexts, "雾化", "换药"));
    Params().ParamRQDZZ0_SETUP0 = "WUTREL";
    const FilledBill wide = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
    EXPECT_EQ(wide.form->Value("QRLabel113"), notice);
    EXPECT_EQ(wide.form->Value("QRLabel97"), notice);
    EXPECT_EQ(wide.form->Value("QRLabel46"), "结帐日期：") << "the wide report keeps the settlement time";
    // The template: by invoice item, then by code as above.
    Params().ParamRQDZZ0_SETUP0 = "FYQD";
    const FilledBill tpl = FillDetailBill(db(), SessionBillPrintSettings(), w->Bill());
    ASSERT_NE(tpl.form, nullptr);
    EXPECT_EQ(tpl.form->Value("MemoJZRQ"), c.byStay ? "20261120~20261206" : "20261206 10:20:30");
    const QStringList tplTexts = tpl.form->Prepare(tpl.page).pages[0].texts();
    EXPECT_TRUE(before(tplTexts, "CT检查", "雾化"));
    // Only the order within 治疗费 can change here, because the template groups by invoice item first
    // and CT检查 belongs to the earlier group.
    EXPECT_TRUE(c.byStay ? before(tplTexts, "换药", "雾化") : before(tplTexts, "雾化", "换药"));
  }
}

// With ZY_QDDYSFMRQTDYJ "Y" every bill the window prints straight goes to the
// operator's bill printer, and the printer before it comes back: also when
// the switch fails (the bill then prints where the printer stood) and when
// the print itself fails.
TEST_P(BillDetailFormTest, StraightPrintsGoToTheDailyBillPrinterAndThePrinterComesBack) {
  const printing::testing::PdfPrinterPair printers;
  printers.PrintDailyBillsStraightOnIt();
  // The counts run on across cases. The failed switch adds one PDF elsewhere (7 and 1), and the
  // unreadable layout adds none, so its row repeats the numbers before it. Inserting a case shifts
  // the rows after it.
  struct Case {
    const char* family;
    bool chain, summaryButton;
    const char* switchAllowed;  // ZY_SFYDDYJ: "N" makes the switch fail
    bool brokenLayout;          // the layout cannot be read: the print fails
    qsizetype onBillPrinter, elsewhere;  // PDFs in each folder after the print, counted from the start
  } cases[] = {
      {"N", false, false, "Y", false, 1, 0},
      {"Y", false, false, "Y", false, 2, 0},
      {"NY", true, false, "Y", false, 3, 0},
      {"YN", true, false, "Y", false, 4, 0},
      {"WUTREL", true, false, "Y", false, 5, 0},
      {"YNY", true, false, "Y", false, 6, 0},
      {"N", true, true, "Y", false, 7, 0},  // 汇总
      {"N", false, false, "N", false, 7, 1},
      {"N", false, false, "Y", true, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.summaryButton ? " 汇总 " : " 清单 ") + c.switchAllowed +
                 (c.brokenLayout ? " broken" : ""));
    // The old row goes first, so each round leaves a single value for this parameter.
    exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFYDDYJ'");
    exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFYDDYJ', :v, '999', '0')",
         {{":v", c.switchAllowed}});
    db().commit();
    // The parameter object is built again after the commit, so the case runs with the row just
    // written.
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    // The damaged file is not restored, so this case has to stay last: family N needs that layout
    // to print.
    if (c.brokenLayout) {
      QFile broken(programDir() + "/layouts/TfrmZYSF_PreviewZYRQD.layout");
      ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
      broken.write("page QuickRep\nnot a layout line\n");
    }
    Params().ParamRQDZZ0_SETUP0 = c.family;
    // Messages of the case before must not count in the check at the end of the loop.
    messages.shown.clear();
    auto w = c.chain ? chainWindow() : listWindow();
    if (c.summaryButton) w->BtnfzClick();
    else w->btnPrintZYRQDClick();
    // Holds for the failing cases too: the printer must come back whether the switch, the print or
    // neither fails.
    EXPECT_EQ(CurrentPrinterName(), printers.before);
    EXPECT_EQ(printers.onBillPrinter(), c.onBillPrinter);
    EXPECT_EQ(printers.elsewhere(), c.elsewhere);
    // A refused printer switch stays silent because the bill still prints; only the failed print
    // reports a message.
    EXPECT_EQ(messages.shown.isEmpty(), !c.brokenLayout);
  }
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so without this line none of the
// tests above would run.
HIS_INSTANTIATE_DB_TEST(BillDetailFormTest);

}  // namespace

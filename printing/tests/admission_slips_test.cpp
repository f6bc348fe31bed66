// The self-discharge notice, the front-page identity block, the treatment
// slips with their serials and the charge slip, on both engines.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/db/transaction_guard.h"
#include "core/devices/print_routines.h"
#include "printing/admission_print_routines.h"
#include "printing/admission_slips_print.h"
#include "printing/admission_slips_service.h"
#include "printing/layout.h"
#include "printing/layout_form.h"
#include "printing/print_job.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/admission_print_test_support.h"

namespace his::printing {
namespace {

// Checks the admission prints from margin parsing up to whole print runs. The plain tests call
// helpers and a layout form directly; the database tests seed and commit rows, run a print routine
// and then inspect what it left behind: preview windows, PDF jobs, messages and committed serials.
// AdmissionSlipsTest supplies wards, fee categories and patients, and ChargeSlipsTest adds
// accounting items and two charge documents on top. Preview windows outlive the routine that
// opened them, so tests close them between cases, because the label reader accepts exactly one.
TEST(FrontPageMargins, TopBeforeTheFirstCommaLeftInTheTwoCharactersAfterIt) {
  // The values follow the leading "Y,". In "Y,15,085" the top is 15 and the left is read from "08"
  // alone, giving 8; a part that is missing or not numeric counts as 0.
  const struct {
    const char* value;
    double top, left;
  } cases[] = {{"Y", 0, 0},          {"Y,15,08", 15, 8}, {"Y,ab,cd", 0, 0}, {"Y,7.5,3", 7.5, 3},
               {"Y,15,085", 15, 8}, {"Y,,12", 0, 12},   {"Y,20", 20, 0},   {"", 0, 0}};
  for (const auto& k : cases) {
    const FrontPageMargins m = FrontPageMarginsOf(QString::fromLatin1(k.value));
    EXPECT_DOUBLE_EQ(m.top, k.top) << k.value;
    EXPECT_DOUBLE_EQ(m.left, k.left) << k.value;
  }
}

TEST(PlainAmount, SumsAreWrittenAsTheDatabaseHandsThemOut) {
  // Trailing zeros are dropped, so 15050 cents become 150.5, while the smallest unit, a
  // ten-thousandth, still shows in full.
  EXPECT_EQ(PlainAmount(Money::fromCents(-20000)), QStringLiteral("-200"));
  EXPECT_EQ(PlainAmount(Money::fromCents(15050)), QStringLiteral("150.5"));
  EXPECT_EQ(PlainAmount(Money::fromUnits(1)), QStringLiteral("0.0001"));
  EXPECT_EQ(PlainAmount(Money()), QStringLiteral("0"));
}

TEST(ChargeSlipLayout, BlankedLabelsLeaveTheLinesAndTheTotalToTheData) {
  his::testing::ensureApplication();
  auto dir = testing::CleanTempDir();
  setProgramDir(dir->path());
  testing::InstallShippedLayouts(dir->path());
  LayoutForm form(QStringLiteral("TfrmZYSF_PrintSZLYTZSheet"));
  form.SetValue(QStringLiteral("hsxm01"), QStringLiteral("序列号:1"));
  // Clearing has to follow SetValue and precede SetData: the label must end up empty while the
  // rows set afterwards still print.
  form.ClearValues();
  DataSet lines;
  lines.columns = QStringList{QStringLiteral("XMMC00"), QStringLiteral("HJJE00")};
  lines.rows = {{QStringLiteral("床位费"), QStringLiteral("12.345")}, {QStringLiteral("护理费"), QStringLiteral("0.005")}};
  form.SetData(QStringLiteral("QuickRep3"), lines);
  const PreparedReport r = form.Prepare(QStringLiteral("QuickRep3"));
  // Reset before the first ASSERT, which would leave the test early and keep the program folder
  // pointing at a temporary directory about to be deleted.
  setProgramDir(QString());
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(r.pages[0].texts().contains(QStringLiteral("护理费")));
  // The raw amounts are added before rounding: 12.345 + 0.005 = 12.350, shown as 12.35. Rounding
  // each line half up first would give 12.36.
  EXPECT_EQ(r.pages[0].find(QStringLiteral("sumHJJE00"))->text, QStringLiteral("12.35"));
  EXPECT_EQ(form.Value(QStringLiteral("hsxm01")), QString());
}

// Shared ground for the preview tests: seeds the reference rows, builds patients on request and
// finds the windows that the print routines open.
class AdmissionSlipsTest : public testing::AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be asked about again
    // before the database is touched.
    if (IsSkipped()) return;
    exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (99201, '外科病区')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (99202, '外科')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (99203, '放射科')");
    // Categories 1 and 3 are the ones the test patients use. They are inserted only where absent,
    // so rows already in the database cause no duplicates.
    for (int fb : {1, 3})
      exec(QStringLiteral("insert into BM_BRFBB0 (FBBH00, FBMC00) select %1, '费别%1' from DUAL "
                          "where not exists (select 1 from BM_BRFBB0 where FBBH00 = %1)")
               .arg(fb));
    db().commit();
    InstallAdmissionPrintRoutines();
    Session().HospitalName = QStringLiteral("示范医院");
  }
  void TearDown() override {
    // The windows go first, while the connection and the session values they were opened with are
    // still in place.
    ClosePreviews();
    AdmissionPrintTest::TearDown();
  }

  void exec(const QString& sql, const Binds& binds = {}) { db().exec(sql, binds); }
  void exec(const char* sql) { db().exec(QString::fromUtf8(sql)); }

  // Defaults describe an ordinary city insured patient with an account. Each test must set stay,
  // since the patient id, record number and category code are derived from it.
  struct Patient {
    qint64 stay = 0;
    QString name = QStringLiteral("李四");
    QString birth = QStringLiteral("19800101");
    QString category = QStringLiteral("市医保");  // YBMC00
    int fee = 1;                                 // FBBH00
    QString card;                                // YBKH00
    QString insuredId;                           // YBID00
    bool account = true;
  };
  // A patient with a stay in the surgical ward, its insurance category and
  // (unless told otherwise) its deposit account.
  void AddPatient(const Patient& p) {
    // ChargeSlipsTest repeats this offset in kPatient; the two must change together.
    const qint64 br = p.stay + 500000;
    // Stay 990301 gives the code T301. Stays in one test must differ in their last three digits,
    // or two patients would claim the same category code.
    const QString yblb = QStringLiteral("T%1").arg(p.stay % 1000);
    exec(QStringLiteral("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00) values (:lb, :fb, :mc)"),
         {{":lb", yblb}, {":fb", p.fee}, {":mc", p.category}});
    // The two postcodes differ on purpose: 100001 belongs to the employer and 100002 to the home
    // address, so a mix-up shows in the front-page labels.
    exec(QStringLiteral("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBKH00, YBID00, "
                        "BRZJBH, BRHYZK, BRZY00, BRDYFW, BRMZ00, BRGJ00, TYDWMC, BRYB00, BRDH00, BRJTDZ, BRYB01) "
                        "values (:br, :mrn, :xm, '男', :cs, :fb, :lb, :kh, :yb, '110101198001010011', '已婚', '教师', "
                        "'北京', '汉族', '中国', '第一中学', '100001', '010-1234', '北京市东城区', '100002')"),
         {{":br", br}, {":mrn", QStringLiteral("M%1").arg(p.stay)}, {":xm", p.name}, {":cs", p.birth},
          {":fb", p.fee}, {":lb", yblb}, {":kh", p.card}, {":yb", p.insuredId}});
    // The stay carries the values that the expectations quote later: admission count 2, discharge
    // date 20260301, and ward 99201 kept apart from department 99202.
    exec(QStringLiteral("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, RYBQ00, RZKS00, "
                        "DQBQ00, DQKS00, RYCWH0, BRRYCS, BRZT00, CYRQ00) values (:id, :br, :zyh, :mrn, :xm, '男', :cs, "
                        "99201, 99202, 99201, 99202, 'W-12', 2, '5', '20260301')"),
         {{":id", p.stay}, {":br", br}, {":zyh", QStringLiteral("Z%1").arg(p.stay)},
          {":mrn", QStringLiteral("M%1").arg(p.stay)}, {":xm", p.name}, {":cs", p.birth}});
    // Without this account row the front page finds nothing to print, which one test relies on.
    if (p.account) exec(QStringLiteral("insert into ZY_BRZHXX (BRID00, JFLBID) values (:br, 2)"), {{":br", br}});
    db().commit();
  }

  std::vector<TFormRpPreview*> Previews() {
    std::vector<TFormRpPreview*> out;
    // The print routines return no window, so previews are found among the application's top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TFormRpPreview*>(w)) out.push_back(p);
    return out;
  }
  void ClosePreviews() {
    // Previews() hands back a separate list, so deleting a window does not disturb the loop.
    for (TFormRpPreview* p : Previews()) delete p;
  }
  // The text of a filled label on the only preview window's first page.
  QString Shown(const QString& name, int page = 0) {
    const auto previews = Previews();
    // Failures come back as marker texts instead of a null access, so a comparison reports whether
    // the preview or the label was absent. More than one open preview also counts as none.
    if (previews.size() != 1 || int(previews[0]->Pages().pages.size()) <= page) return QStringLiteral("<no preview>");
    const PreparedItem* i = previews[0]->Pages().pages[page].find(name);
    return i ? i->text : QStringLiteral("<no label>");
  }
};

// --- front page --------------------------------------------------------------

TEST_P(AdmissionSlipsTest, FrontPageLabelsFollowThePatientsRow) {
  // A case lists just the labels it is about; other values are not compared.
  struct Case {
    const char* what;
    Patient p;
    QStringList sites;
    QHash<QString, QString> expected;
  };
  Patient base;
  // Copies the base patient and applies one change, so a case differs from the ordinary patient
  // only in what its line names.
  auto with = [&](qint64 stay, auto change) {
    Patient p = base;
    p.stay = stay;
    change(p);
    return p;
  };
  const QString idNo = QStringLiteral("110101198001010011");
  // When a category names both province and city, province wins; card number 0 means no card. The
  // insurance number replaces the identity number only for fee category 3 at a listed site, and
  // one starting with zeros, such as 000000123, then leaves the label blank. Stays differ because
  // the patients share one database.
  const std::vector<Case> cases = {
      {"a city insured patient", with(990301, [](Patient&) {}), {},
       {{"qrlbbah", "M990301"}, {"qrlbc", "2"}, {"qrlbxm", "李四"}, {"qrlbcs", "1980年01月01日"}, {"qrlbss", "市"},
        {"qrlbsfz", idNo}, {"qrlbybkh", ""}, {"qrlbdzyb", "100002"}, {"qrlbdwyb", "100001"}, {"qrlbrykb", ""}}},
      {"province and city in one name", with(990302, [](Patient& p) { p.category = QStringLiteral("省市通用医保"); }), {},
       {{"qrlbss", "省"}}},
      {"railway", with(990303, [](Patient& p) { p.category = QStringLiteral("铁路医保"); }), {}, {{"qrlbss", "铁"}}},
      {"self-pay", with(990304, [](Patient& p) { p.category = QStringLiteral("自费"); }), {}, {{"qrlbss", ""}}},
      {"card 0", with(990305, [](Patient& p) { p.card = QStringLiteral("0"); }), {}, {{"qrlbybkh", ""}}},
      {"a card", with(990306, [](Patient& p) { p.card = QStringLiteral("C123"); }), {}, {{"qrlbybkh", "医保卡号:C123"}}},
      {"a 7-character birth date", with(990307, [](Patient& p) { p.birth = QStringLiteral("1980011"); }), {},
       {{"qrlbnl", ""}}},
      {"listed site, insured", with(990308, [](Patient& p) { p.fee = 3; p.insuredId = QStringLiteral("320100777"); }),
       {QStringLiteral("H01")}, {{"qrlbsfz", "320100777"}}},
      {"listed site, insured with a blank number",
       with(990309, [](Patient& p) { p.fee = 3; p.insuredId = QStringLiteral("000000123"); }), {QStringLiteral("H01")},
       {{"qrlbsfz", ""}}},
      {"listed site, not insured", with(990310, [](Patient& p) { p.insuredId = QStringLiteral("320100777"); }),
       {QStringLiteral("H01")}, {{"qrlbsfz", idNo}}},
      {"other site, insured", with(990311, [](Patient& p) { p.fee = 3; p.insuredId = QStringLiteral("320100777"); }),
       {QStringLiteral("H02")}, {{"qrlbsfz", idNo}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AddPatient(k.p);
    // The current site is H01 in every case; only the list of sites varies, so H02 stands for a
    // list that does not include it.
    const auto v = ReadFrontPageValues(db(), k.p.stay, QStringLiteral("H01"), k.sites);
    ASSERT_TRUE(v.has_value());
    for (auto it = k.expected.begin(); it != k.expected.end(); ++it) EXPECT_EQ(v->value(it.key()), it.value()) << it.key().toStdString();
  }
  // The age follows the birth date.
  const auto adult = ReadFrontPageValues(db(), 990301, QString(), {});
  // Only the unit is compared, because the number of years depends on the day the test runs.
  EXPECT_TRUE(adult->value(QStringLiteral("qrlbnl")).endsWith(QStringLiteral("岁")));
}

TEST_P(AdmissionSlipsTest, FrontPageMovesEveryLabelByTheMarginsAndThePrinterOffset) {
  Patient p;
  p.stay = 990320;
  AddPatient(p);
  // The untouched layout is the reference: every label drawn must sit at its design position plus
  // the margins.
  const Layout design = LoadLayout(QStringLiteral("TfrmZYSF_PrintCYTZD0"));
  const LayoutPage& page = *design.page(QStringLiteral("QuickRep2"));
  const struct {
    const char* param;
    double top, left;
  } cases[] = {{"Y", 0, 0}, {"Y,15,08", 15, 8}, {"Y,ab,cd", 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.param);
    // The base fixture saved the parameters in SetUp and puts them back, so the test need not
    // restore this one.
    Params().ParamSFDYBASY = QString::fromLatin1(k.param);
    his::PrintBASYPatientInfo(p.stay);
    ASSERT_EQ(Previews().size(), 1u);
    TFormRpPreview* w = Previews()[0];
    EXPECT_FALSE(w->cdPrintPart->isVisibleTo(w));
    const PreparedPage& shown = w->Pages().pages.at(0);
    EXPECT_EQ(shown.size, QSizeF(210, 180));
    int labels = 0;
    // With "Y,15,08" a label designed at (x, y) must appear at (x + 8, y + 15): the first number
    // moves it down, the second to the right.
    for (const LayoutItem* i : page.allItems()) {
      const PreparedItem* item = shown.find(i->name);
      if (!item) continue;  // an empty label draws nothing
      ++labels;
      EXPECT_NEAR(item->rect.x(), i->x + k.left, 1e-9) << i->name.toStdString();
      EXPECT_NEAR(item->rect.y(), i->y + k.top, 1e-9) << i->name.toStdString();
    }
    // Labels not drawn are skipped above, so without a minimum the loop could pass having compared
    // nothing.
    EXPECT_GE(labels, 15);

    // Printed, the printer's offset moves everything once more.
    if (testing::HaveTool("pdftotext")) {
      const QString printer = PdfPrinter(QStringLiteral("front"));
      // The printer's offset is stored under its name, horizontal part first. It applies when
      // printing and does not show in the preview positions checked before.
      setLoginIni(QStringLiteral("Printer"), printer, QStringLiteral("3,4"));
      ASSERT_EQ(PrintOnPrinter(w->Pages(), printer), QString());
      const QString bbox = testing::RunTool(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-bbox"), PdfJobs(QStringLiteral("front")).last(), QStringLiteral("-")});
      // With -bbox, pdftotext gives the box of each word; the record number is unique on the page,
      // and its left edge is captured.
      const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">M990320<"));
      const auto m = re.match(bbox);
      ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
      // PDF points become millimetres by 25.4 / 72. For "Y,15,08" the shift is 8 from the margin
      // plus 3 from the printer, 11 in total; the tolerance covers the gap between a label's edge
      // and its first glyph.
      EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, page.item(QStringLiteral("qrlbbah"))->x + k.left + 3, 0.3);
    }
    // The next case expects exactly one preview again.
    ClosePreviews();
  }
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(AdmissionSlipsTest, AFrontPageWithoutItsRowSaysSoAndShowsNothing) {
  Patient p;
  p.stay = 990330;
  p.account = false;
  AddPatient(p);
  // Two ways to lack the row: a stay whose patient has no account, and a stay that does not exist.
  // Both must end in the same message.
  for (qint64 stay : {qint64(990330), qint64(424242)}) {
    // Cleared for each stay so that the count of one below belongs to this call.
    messages.clear();
    his::PrintBASYPatientInfo(stay);
    EXPECT_TRUE(Previews().empty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("病案首页无法打印")));
  }
}

// --- self-discharge notice ---------------------------------------------------

TEST_P(AdmissionSlipsTest, TheNoticeNamesTheLastSettlementAndItsDeposits) {
  // The sixth line of the notice depends on the sign of the deposit sum; the name is varied too,
  // with an apostrophe in one case to exercise quoting.
  struct Case {
    const char* what;
    qint64 stay;
    QString name;
    std::vector<const char*> deposits;  // JFJE00 of the last settlement
    bool settled;
    QString line6;
  };
  // Deposits of -150 and -50 add up to -200 and read as a refund; 150.5 reads as arrears, and so
  // does an empty sum of 0.
  const std::vector<Case> cases = {
      {"never settled", 990401, QStringLiteral("赵六"), {}, false, QStringLiteral("没有结算的票据信息！")},
      {"deposits returned", 990402, QStringLiteral("O'Neil"), {"-150", "-50"}, true,
       QStringLiteral("结算的票据序号：F0001、票据金额：150.25元退还：-200元")},
      {"in arrears", 990403, QStringLiteral("钱七"), {"150.5"}, true,
       QStringLiteral("结算的票据序号：F0001、票据金额：150.25元欠费：150.5元")},
      {"no deposits", 990404, QStringLiteral("孙八"), {}, true,
       QStringLiteral("结算的票据序号：F0001、票据金额：150.25元欠费：0元")},
  };
  // One counter feeds settlement, deposit and receipt numbers across the cases, so none repeats.
  qint64 id = 880000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Patient p;
    p.stay = k.stay;
    p.name = k.name;
    AddPatient(p);
    if (k.settled) {
      // An older settlement with a deposit of its own: the notice reads the
      // latest settlement only.
      const qint64 older = ++id, latest = ++id;
      exec(QStringLiteral("insert into ZY_JZB000 (JZDH00, ZYID00) values (:jz, :zy)"), {{":jz", older}, {":zy", k.stay}});
      // The 999 would stand out in the notice if deposits of earlier settlements were counted.
      exec(QStringLiteral("insert into ZY_BRJFB0 (DJH000, ZYID00, JFJE00, JZDH00) values (:dj, :zy, 999, :jz)"),
           {{":dj", ++id}, {":zy", k.stay}, {":jz", older}});
      // The receipt amount adds three kinds of payment: 100 + 50.25 + null = 150.25, so a null
      // part must count as nothing instead of emptying the sum.
      exec(QStringLiteral("insert into ZY_PJSYQK (PJH000, PJXH00, XJJE00, ZZJE00, YHKJE0) values (:pj, 'F0001', 100, 50.25, null)"),
           {{":pj", latest}});
      exec(QStringLiteral("insert into ZY_JZB000 (JZDH00, ZYID00, PJH000) values (:jz, :zy, :pj)"),
           {{":jz", latest}, {":zy", k.stay}, {":pj", latest}});
      for (const char* amount : k.deposits)
        exec(QStringLiteral("insert into ZY_BRJFB0 (DJH000, ZYID00, JFJE00, JZDH00) values (:dj, :zy, :je, :jz)"),
             {{":dj", ++id}, {":zy", k.stay}, {":je", QString::fromLatin1(amount)}, {":jz", latest}});
      // The deposit the settlement took back is no money of its own.
      exec(QStringLiteral("insert into ZY_BRJFB0 (DJH000, ZYID00, JFLBID, JFJE00, JZDH00) values (:dj, :zy, 2, 500, :jz)"),
           {{":dj", ++id}, {":zy", k.stay}, {":jz", latest}});
    }
    db().commit();
  }
  // Printing starts once every patient is stored, so each notice must also pick its own stay out
  // of several with the same receipt label.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    his::PrintSZLYNotice(k.stay);
    ASSERT_EQ(Previews().size(), 1u);
    EXPECT_EQ(Shown(QStringLiteral("QRLabel5")),
              QStringLiteral("住院号：Z%1、姓名：%2已于20260301进行擅自离院处理,").arg(k.stay).arg(k.name));
    EXPECT_EQ(Shown(QStringLiteral("QRLabel6")), k.line6);
    EXPECT_EQ(Shown(QStringLiteral("qrlbCZY000")), QStringLiteral("张收费"));
    ClosePreviews();
  }
  EXPECT_TRUE(messages.shown.isEmpty());
  // An unknown stay comes last because the check above needs an empty message list.
  his::PrintSZLYNotice(424242);
  EXPECT_TRUE(Previews().empty());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(CanPrintSZLYNotice());
}

// --- treatment slips and charge slip ----------------------------------------

class ChargeSlipsTest : public AdmissionSlipsTest {
 protected:
  static constexpr qint64 kStay = 990501;
  // Must match the patient id that AddPatient derives from the stay.
  static constexpr qint64 kPatient = kStay + 500000;
  static constexpr qint64 kDocument = 770001;

  void SetUp() override {
    AdmissionSlipsTest::SetUp();
    if (IsSkipped()) return;
    Patient p;
    p.stay = kStay;
    p.name = QStringLiteral("周九");
    AddPatient(p);
    // Three accounting items with their serials, and an item without one.
    const struct {
      int id;
      const char* code;
      const char* name;
      int serial;
    } items[] = {{99601, "T1", "检查费", 10}, {99602, "T2", "化验费", 20}, {99603, "T3", "治疗费", 30}};
    // The starting serials lie ten apart, so a slip that took another item's serial is recognised
    // at once.
    for (const auto& i : items)
      exec(QStringLiteral("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC, XMXLH0) values (:id, :bh, :mc, :xl)"),
           {{":id", i.id}, {":bh", QString::fromLatin1(i.code)}, {":mc", QString::fromUtf8(i.name)}, {":xl", i.serial}});
    // Charge items 1 to 3 point at accounting items 99601 to 99603; the fourth has a null link and
    // so belongs to no slip.
    for (int i = 1; i <= 4; ++i)
      exec(QStringLiteral("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, HSXMID) values (:id, :bh, :mc, :hs)"),
           {{":id", 99700 + i}, {":bh", QStringLiteral("S%1").arg(i)}, {":mc", QStringLiteral("项目%1").arg(i)},
            {":hs", i == 4 ? QVariant() : QVariant(99600 + i)}});
    exec(QStringLiteral("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, CZYXM0, CZRQ00, CZSJ00) "
                        "values (:dj, :zy, :br, '记帐员甲', '20260305', '09:30:00')"),
         {{":dj", kDocument}, {":zy", kStay}, {":br", kPatient}});
    // A second document of the same stay and patient, used to show that a charge slip takes only
    // the lines of its own document.
    exec(QStringLiteral("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, CZYXM0, CZRQ00, CZSJ00) "
                        "values (:dj, :zy, :br, '记帐员甲', '20260305', '09:40:00')"),
         {{":dj", kDocument + 1}, {":zy", kStay}, {":br", kPatient}});
    db().commit();
  }

  // A charge line of an item (1-3 with an accounting item, 4 without).
  void AddLine(qint64 mxid, qint64 document, int item, const char* amount) {
    // Quantity is 1, so price and amount are equal. Nothing is committed here; the caller commits
    // after its last line.
    exec(QStringLiteral("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, "
                        "ZFBL00, ZXKS00) values (:mx, :dj, :zy, :br, :xm, :mc, :price, 1, :je, 0.1, 99203)"),
         {{":mx", mxid}, {":dj", document}, {":zy", kStay}, {":br", kPatient}, {":xm", 99700 + item},
          {":mc", QStringLiteral("项目%1").arg(item)}, {":price", QString::fromLatin1(amount)},
          {":je", QString::fromLatin1(amount)}});
  }
  // Lines of three items whose order by highest line id is T2, T3, T1.
  void AddThreeGroups() {
    AddLine(5001, kDocument, 2, "20");
    AddLine(5002, kDocument, 3, "7.25");
    AddLine(5003, kDocument, 2, "10.5");
    AddLine(5004, kDocument, 3, "1");
    AddLine(5005, kDocument, 1, "12.5");
    AddLine(5006, kDocument, 4, "3");
    db().commit();
  }
  void Print(bool slips, bool chargeSlip) {
    // Both switches are set on each call, so no case inherits one from the case before.
    Params().ParamSFDYZLD = slips;
    Params().ParamSFDYJZD = chargeSlip;
    his::PrintJZDSlips(PatientId{kPatient}, ChargeDocumentNo{kDocument});
  }
  // The committed serial of an item.
  qint64 Serial(const char* code) {
    // Read over the second connection, so a serial advanced but not yet committed would still show
    // its old value.
    return Committed(QStringLiteral("select XMXLH0 from BM_YYHSXM where BH0000 = :bh"), {{":bh", QString::fromLatin1(code)}});
  }
  // Whether another desk can take the item's serial now (no lock left behind).
  bool OtherDeskCanLock(const char* code) {
    // Uses a connection with a short lock wait and does not commit, so the probe reports quickly
    // and keeps nothing.
    auto other = OtherDesk(QStringLiteral("slips_lock_probe"));
    TransactionGuard tx(*other);
    try {
      return LockSlip(*other, PatientId{kPatient}, ChargeDocumentNo{kDocument}, QString::fromLatin1(code), QString())
          .has_value();
    } catch (const DbError&) {
      // A lock wait that runs out arrives as a DbError and is taken to mean that the row is still
      // held.
      return false;
    }
  }
};

TEST_P(ChargeSlipsTest, EachAccountingItemPrintsASlipWithASerialOfItsOwn) {
  AddThreeGroups();
  Print(true, false);
  ASSERT_EQ(messages.shown.size(), 1);
  // Six lines make three slips: lines of one item are merged, and the line without an accounting
  // item gets none.
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("请准备好打印机,放入诊疗单打印( 共3 张)!"));
  EXPECT_TRUE(Previews().empty());
  // The jobs come sorted by file name, and the expectations below rely on that being the order of
  // printing.
  const QStringList jobs = PdfJobs(QStringLiteral("default"));
  ASSERT_EQ(jobs.size(), 3);
  if (testing::HaveTool("pdftotext")) {
    const struct {
      const char* serial;
      const char* item;
      const char* amount;
    } expected[] = {{"序列号:20", "项目:  化验费", "金额:  30.50"},
                    {"序列号:30", "项目:  治疗费", "金额:  8.25"},
                    {"序列号:10", "项目:  检查费", "金额:  12.50"}};
    // The order is by highest line id, not by code or serial, hence T2, T3, T1. Each slip shows
    // the serial as it was before printing.
    for (int i = 0; i < 3; ++i) {
      // Blanks as pdftotext lays them out.
      const QString text = testing::PdfText(jobs[i]).simplified();
      // Both sides are simplified, so runs of blanks in the layout or in the extraction cannot
      // make the comparison fail.
      for (const char* want : {expected[i].serial, expected[i].item, expected[i].amount, "住院号:Z990501",
                               "病区：外科病区", "操作员:0007"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want).simplified())) << want << " in " << text.toStdString();
    }
  }
  // Each serial moved by exactly one, although T2 and T3 had two lines each.
  EXPECT_EQ(Serial("T1"), 11);
  EXPECT_EQ(Serial("T2"), 21);
  EXPECT_EQ(Serial("T3"), 31);
  // After printing, the serial rows must be free for other workstations.
  EXPECT_TRUE(OtherDeskCanLock("T2"));
}

TEST_P(ChargeSlipsTest, TheChargeSlipFollowsItsOwnSwitch) {
  // With groups off, the document holds just the line without an accounting item, so there is no
  // slip to print even with that switch on. No case expects PDF jobs; the charge slip goes to a
  // preview.
  struct Case {
    const char* what;
    bool groups, slips, chargeSlip;
    int jobs;
    bool preview;
  } cases[] = {{"slips off, charge slip on", true, false, true, 0, true},
               {"a document without slip groups", false, true, true, 0, true},
               {"both off", true, false, false, 0, false},
               {"nothing to print", false, true, false, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one document, so its lines are rebuilt each time.
    exec("delete from ZY_FYMX00");
    AddLine(5101, kDocument, 4, "3");
    if (k.groups) AddLine(5102, kDocument, 1, "5");
    db().commit();
    messages.clear();
    Print(k.slips, k.chargeSlip);
    // The prompt to load slip paper belongs to the treatment slips; with none to print, nobody may
    // be asked.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(PdfJobs(QStringLiteral("default")).size(), k.jobs);
    EXPECT_EQ(Previews().size(), k.preview ? 1u : 0u);
    if (k.preview) {
      EXPECT_EQ(Shown(QStringLiteral("qrlbTitle")), QStringLiteral("示范医院住院记帐单"));
      EXPECT_EQ(Shown(QStringLiteral("zyh000")), QStringLiteral("Z990501"));
      EXPECT_EQ(Shown(QStringLiteral("RYBQMC")), QStringLiteral("外科病区"));
      // Date and time are stored apart and joined with a blank; 09:30 also tells this document
      // from the second one, posted at 09:40.
      EXPECT_EQ(Shown(QStringLiteral("JZSJ00")), QStringLiteral("20260305 09:30:00"));
      EXPECT_EQ(Shown(QStringLiteral("qrlbJZR")), QStringLiteral("记帐员甲"));
      EXPECT_TRUE(Shown(QStringLiteral("NL0000")).endsWith(QStringLiteral("岁")));
      EXPECT_FALSE(Previews()[0]->cdPrintPart->isVisibleTo(Previews()[0]));
    }
    ClosePreviews();
  }
}

TEST_P(ChargeSlipsTest, AMultiPageChargeSlipRepeatsItsHeaderAndSumsExactly) {
  // 61 lines of 0.10 ... 6.10: the exact total is 189.10.
  Money total;
  // The amounts in cents are 10 times 1 to 61, so the sum is 10 * 61 * 62 / 2 = 18910 cents.
  for (int i = 1; i <= 61; ++i) {
    const QString amount = Money::fromCents(i * 10).toString(2);
    // The byte array behind constData() is a temporary that lives until the call ends, and AddLine
    // copies the text before then.
    AddLine(6000 + i, kDocument, 4, amount.toLatin1().constData());
    total += Money::fromCents(i * 10);
  }
  AddLine(7000, kDocument + 1, 4, "999");  // another document of the stay
  db().commit();
  Print(false, true);
  ASSERT_EQ(Previews().size(), 1u);
  const PreparedReport& pages = Previews()[0]->Pages();
  ASSERT_GE(pages.pages.size(), 2u);
  // The patient's number and the column caption have to stand on each page, so a loose sheet can
  // still be attributed.
  for (size_t p = 0; p < pages.pages.size(); ++p) {
    const PreparedItem* zyh = pages.pages[p].find(QStringLiteral("zyh000"));
    ASSERT_TRUE(zyh) << p;
    EXPECT_EQ(zyh->text, QStringLiteral("Z990501"));
    EXPECT_TRUE(pages.pages[p].texts().contains(QStringLiteral("项目名称")));
  }
  // The total is looked up on the last page, where it has to cover the lines of the pages before
  // it as well.
  const PreparedItem* sum = pages.pages.back().find(QStringLiteral("sumHJJE00"));
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->text, total.toString(2));
  // The fixed text guards the expectation itself: the line before would also pass if Money added
  // wrongly on both sides.
  EXPECT_EQ(sum->text, QStringLiteral("189.10"));
}

TEST_P(ChargeSlipsTest, ASlipThatDoesNotPrintLeavesItsSerialUnusedAndSaysHowManyPrinted) {
  AddThreeGroups();
  // A plain file takes the place of the folder that the printer below would need, so creating
  // "file/slips" fails whatever rights the test runs with.
  QFile blocker(PdfFolder(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SetDefaultPrinter(PdfPrinter(QStringLiteral("file/slips")), true);
  Print(true, false);
  // The first message is the paper prompt, shown before printing starts; the second reports the
  // failure with the count printed so far.
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_TRUE(messages.shown[1].text.startsWith(QStringLiteral("诊疗单打印失败（共 3 张，已打印 0 张）")))
      << messages.shown[1].text.toStdString();
  // The serial may advance only with a printed slip, so all three keep their starting values,
  // including those of the slips after the failed one.
  EXPECT_EQ(Serial("T1"), 10);
  EXPECT_EQ(Serial("T2"), 20);
  EXPECT_EQ(Serial("T3"), 30);
  // The failed run must also give up its lock, or other desks would stay blocked.
  EXPECT_TRUE(OtherDeskCanLock("T2"));
}

TEST_P(ChargeSlipsTest, TwoDesksNeverReadOneSerial) {
  AddThreeGroups();
  ConnectionSettings s = db().settings();
  // The second desk shall fail after 300 ms; both connections live in this one thread, so a long
  // wait could not be ended by the first.
  s.lockWaitMs = 300;
  Database other(QStringLiteral("slips_other_desk"));
  other.connect(s);
  EXPECT_EQ(Serial("T2"), 20);
  {
    // This transaction holds the serial row from LockSlip until the commit, the span in which a
    // slip would be printed.
    TransactionGuard tx(db());
    const auto mine = LockSlip(db(), PatientId{kPatient}, ChargeDocumentNo{kDocument}, QStringLiteral("T2"), QString());
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->value(QStringLiteral("hsxm01")), QStringLiteral("序列号:20"));
    // The other desk waits for the slip being printed and gives up.
    {
      // Its own scope ends the failed attempt before the first desk commits, leaving the second
      // connection free for a fresh transaction.
      TransactionGuard otherTx(other);
      EXPECT_THROW(LockSlip(other, PatientId{kPatient}, ChargeDocumentNo{kDocument}, QStringLiteral("T2"), QString()),
                   DbError);
    }
    // Advanced under the same lock that read 20 and before the commit, so no other desk can read
    // 20 in between.
    AdvanceSlipSerial(db(), QStringLiteral("T2"));
    tx.commit();
  }
  TransactionGuard otherTx(other);
  // With the first desk committed, the lock is granted at once and the advanced value, 21, is
  // read.
  const auto next = LockSlip(other, PatientId{kPatient}, ChargeDocumentNo{kDocument}, QStringLiteral("T2"), QString());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->value(QStringLiteral("hsxm01")), QStringLiteral("序列号:21"));
}

// Parameterised tests are registered by fixture class, so the derived fixture needs its own line
// and does not run through its base.
HIS_INSTANTIATE_DB_TEST(AdmissionSlipsTest);
HIS_INSTANTIATE_DB_TEST(ChargeSlipsTest);

}  // namespace
}  // namespace his::printing

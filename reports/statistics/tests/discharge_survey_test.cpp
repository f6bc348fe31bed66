// The discharged-patient survey form over stays, charges, diagnoses and
// case-record coding the test made itself: which stays a search finds, the
// charges by the form's categories against the test's own sums, the form's
// items, the prints of one stay and of the list, and their failures.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <map>

#include "core/base/app_paths.h"
#include "core/params/system_params.h"
#include "core/widgets/grid_model.h"
#include "printing/tests/printing_test_support.h"
#include "reports/statistics/discharge_survey.h"
#include "reports/statistics/tests/stay_statistics_support.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using Survey = TFrmZYSF_CYBRDCB;

// Both ends count as inside: 791 leaves on the 10th and 796 on the 20th and both must be found,
// while 795, which left on the 9th, must not. Moving either date changes what nearly every search
// here expects.
const QDate kFrom(2021, 3, 10), kTo(2021, 3, 20);

// A stay: its state, admission and discharge days, ward, insured.
struct Stay {
  // The number also shows in the texts the tests look for: stay 792 is found as 病人792, 796 as
  // inpatient number T796, and 791 belongs to patient 90791.
  qint64 stay;
  const char* state;
  // A stay still in hospital carries an empty QDate as its discharge day.
  QDate admitted, discharged;
  int ward;
  bool insured;
};
// The stays in order of number are also the order the searches must return, since the lists are
// compared position by position.
const Stay kStays[] = {
    {791, "4", {2021, 3, 1}, {2021, 3, 10}, 301, true},   // first day of the period
    {792, "5", {2021, 3, 12}, {2021, 3, 15}, 302, false},  // settled in arrears
    {793, "2", {2021, 3, 11}, {}, 301, false},             // in hospital
    {794, "3", {2021, 3, 5}, {2021, 3, 16}, 301, false},   // registered out, not settled
    {795, "4", {2021, 3, 1}, {2021, 3, 9}, 302, false},    // the day before the period
    {796, "4", {2021, 3, 14}, {2021, 3, 20}, 301, false},  // last day of the period
};

// The test's own categories: the listed invoice items, then the drug
// classes, the rest "other".
const std::map<int, int> kMap = {{1, 5}, {3, 8}, {6, 11}};
// Gives the category number, 1 to 21, that a line's money must land in. The map is asked first, so
// an entry for 9 or 10 would override the drug class; the two drug classes are fixed here and have
// no row in the mapping table. Invoice items 4 and 13 are in neither and fall to 21.
int categoryOf(int invoiceItem) {
  if (const auto it = kMap.find(invoiceItem); it != kMap.end()) return it->second;
  if (invoiceItem == 9) return 1;   // 西药费, class XY
  if (invoiceItem == 10) return 2;  // 中成药费, class ZCY
  return 21;
}
// (item, invoice item, cents, quantity) of 791's two documents; the second
// takes one CT back.
struct Line { int item, invoiceItem; qint64 cents; int qty; };
// Together with the line taken back the sums are 120.00 in category 5, 400.00 - 200.00 = 200.00 in
// 8, 42.00 in 1, 50.00 in 2 and 45.00 + 20.00 = 65.00 in 21, a total of 477.00.
const Line kFirst[] = {{1, 1, 3000, 4}, {9, 3, 20000, 2}, {26, 9, 420, 10}, {30, 10, 2500, 2}, {31, 13, 1500, 3}, {10, 4, 2000, 1}};
const Line kSecond[] = {{9, 3, 20000, -1}};

// Every test starts from the stays above and the stored category mapping, but without charges; a
// test adds those it needs, so a stay it leaves alone must come out with zeros.
class DischargeSurveyTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    for (const Stay& s : kStays) admit(s.stay, s.state, s.admitted, s.discharged, s.ward, "", s.insured);
    // The same map feeds the database and categoryOf, so the stored mapping and the expected sums
    // cannot drift apart. The commit follows once all of it is in.
    for (const auto& [item, category] : kMap)
      db().exec("insert into BM_CYDCXM (FPXMID, DCLB00) values (:f, :c)", {{":f", item}, {":c", category}});
    db().commit();
  }
  // Takes a half-open range, so arrays of different lengths go through one function. The quantity
  // keeps its sign, which is how a line taken back is passed on.
  QList<schema::DemoLine> lines(const Line* from, const Line* to) {
    QList<schema::DemoLine> out;
    for (const Line* l = from; l != to; ++l) out.push_back({l->item, "项目", "次", l->cents, l->qty});
    return out;
  }
  std::unique_ptr<Survey> window() {
    auto w = std::make_unique<Survey>(db());
    // The unique_ptr owns the window; were Qt to delete it on close as well, it would be freed
    // twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // Set after show(), so that dates filled in while the window opens cannot replace the test's
    // period.
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    return w;
  }
  // Reads the stay numbers from the row set behind the grid, in row order, so a comparison checks
  // the order as well as the members.
  static QList<qint64> listed(const Survey& w) {
    QList<qint64> out;
    const GridRowSet& rows = w.Result->rows();
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.value(r, rows.fieldIndex(QStringLiteral("ZYID00"))).toLongLong();
    return out;
  }
  QString name(int department) {
    return db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :b", {{":b", department}}).toString().trimmed();
  }
};

TEST_P(DischargeSurveyTest, TheSearchFindsOnlySettledDischargesOfItsConditions) {
  auto w = window();
  EXPECT_TRUE(w->RBCYRQ->isChecked());
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->BtallPrint->isEnabled());
  struct Case {
    const char* what;
    // Changes one condition on a form that has just been reset; the period stays as window() set
    // it.
    std::function<void(Survey&)> set;
    QList<qint64> expected;
  };
  const QString ward302 = name(302), dept201 = name(201);
  // The period alone drops 793 and 794 by their state and 795 by its day. By admission day, 791
  // falls out because it came on the 1st, leaving 792 (12th) and 796 (14th); 793 came on the 11th
  // but is still in state 2. Ward 302 also holds 795, which the period keeps out.
  const Case cases[] = {
      {"the period alone: both ends, states 4 and 5", [](Survey&) {}, {791, 792, 796}},
      {"by name", [](Survey& s) { s.edBRXM00->setText(QStringLiteral(" 病人792 ")); }, {792}},
      {"by inpatient number", [](Survey& s) { s.edZYH000->setText(QStringLiteral("T796")); }, {796}},
      {"by record number", [](Survey& s) { s.edMRN000->setText(QStringLiteral("T791")); }, {791}},
      {"by ward name", [&](Survey& s) { s.edBQMC->setText(ward302); }, {792}},
      {"by department name", [&](Survey& s) { s.edKSMC->setText(dept201); }, {791, 796}},
      {"by fee category", [](Survey& s) { s.edBRFBMC->setEditText(QStringLiteral("医保")); }, {791}},
      {"by admission day", [](Survey& s) { s.RBRYRQ->setChecked(true); }, {792, 796}},
      {"a state 2 stay by its number is never listed", [](Survey& s) { s.edZYH000->setText(QStringLiteral("T793")); }, {}},
      {"a typed quote is a name like any other", [](Survey& s) { s.edBRXM00->setText(QStringLiteral("O'Brien")); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One window serves all the cases, so a condition left over from the case before would narrow
    // the next. The casts give the braced list a single element type, without which the loop would
    // not compile.
    for (QLineEdit* e : {w->edZYH000, w->edBRXM00, w->edMRN000, static_cast<QLineEdit*>(w->edBQMC),
                         static_cast<QLineEdit*>(w->edKSMC)})
      e->clear();
    w->edBRFBMC->setEditText(QString());
    // Needed after the admission day case, which moves the choice to the other button.
    w->RBCYRQ->setChecked(true);
    c.set(*w);
    // Boxes from earlier searches must go, or the count of exactly one below would be wrong.
    messages.clear();
    w->BtnQueryClick();
    EXPECT_EQ(listed(*w), c.expected);
    EXPECT_EQ(w->BtnPrint->isEnabled(), !c.expected.isEmpty());
    EXPECT_EQ(w->BtallPrint->isEnabled(), !c.expected.isEmpty());
    if (c.expected.isEmpty()) {
      // An assertion that ends the test, because front() on an empty list is undefined.
      ASSERT_EQ(messages.shown.size(), 1);
      EXPECT_EQ(messages.shown.front().caption, QStringLiteral("记录未找到"));
      EXPECT_EQ(messages.shown.front().text, QStringLiteral("系统查找不到满足条件的记录,请重新输入条件进行查询！"));
      EXPECT_EQ(messages.shown.front().kind, int(BoxQuestion));
    } else {
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    }
  }
}

TEST_P(DischargeSurveyTest, TheFormCarriesTheStaysChargesByCategoryAndItsItems) {
  std::map<int, Money> expected;
  Money total;
  // Pointer pairs rather than the arrays themselves: the arrays differ in length and so in type,
  // while the pairs share one. Each pass becomes a document of its own.
  for (const auto& part : {std::pair{std::begin(kFirst), std::end(kFirst)}, std::pair{std::begin(kSecond), std::end(kSecond)}}) {
    for (const Line* l = part.first; l != part.second; ++l) {
      // Whole cents times a signed quantity: the CT taken back gives 20000 * -1, that is -200.00,
      // which lowers both its category and the total.
      const Money m = Money::fromCents(l->cents * l->qty);
      expected[categoryOf(l->invoiceItem)] += m;
      total += m;
    }
    charge(791, {2021, 3, 2}, lines(part.first, part.second));
  }
  settle(791, kFrom);
  // Diagnoses: the main one, three others (the form takes the first two by
  // entry) and a hospital infection; two coded operations, the earlier day
  // entered second.
  const auto diagnose = [&](qint64 id, const char* kind, const char* code, const char* text, const char* day, const char* outcome) {
    // The extra code FZBM00 is filled for kind 3 alone, and the form must show it as ZYZDZZ next
    // to the main diagnosis.
    db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZLXG00, FZBM00) values"
              " (:id, 90791, 791, :lb, :dm, :mc, :rq, :xg, :fz)",
              {{":id", id}, {":lb", kind}, {":dm", code}, {":mc", QString::fromUtf8(text)}, {":rq", day}, {":xg", outcome},
               {":fz", QString::fromLatin1(*kind == '3' ? "W19.X00" : "")}});
  };
  // Entered before the main diagnosis on purpose: the form has to pick the main one by its kind,
  // 3, and not by the order of entry. The kind 4 entries 7911 and 7913 fill the first two other
  // places.
  diagnose(7911, "4", "I10.X00", "高血压", "20210302", "3");
  diagnose(7912, "3", "S72.000", "股骨颈骨折", "20210303", "2");
  diagnose(7913, "4", "E11.900", "2型糖尿病", "20210302", "3");
  diagnose(7914, "4", "J45.900", "哮喘", "20210302", "3");
  diagnose(7915, "6", "J18.900", "肺部感染", "20210306", "1");
  db().exec("update BM_BRXXB0 set BRHYZK = '已婚', BRZY00 = '工人' where BRID00 = 90791");
  // The birthday is 2 March 1950 and 791 was admitted on 1 March 2021, one day short of 71, hence
  // the age of 70 below.
  db().exec("update ZY_BRXXB0 set RYSQK0 = '危重', BRRYCS = 3, CSRQ00 = '19500302' where ZYID00 = 791");
  db().exec("insert into BA_BRZYXX (LSH000, YLFKFS, SSZDWY, RYCYBM, SQSHBM, LCBLBM, QJCS00, CGCS00, BAZL00)"
            " values (791, '1', '跌倒', '1', '2', '0', 2, 1, '1')");
  // Operation 7922 has the higher number but the earlier day, so it must appear as the first
  // operation (81.5101, day 04) and 7921 as the other one (79.3501).
  db().exec("insert into BA_BRSSXX (ID0000, LSH000, SSBRID, SSM000, SSMC00, SSRQ00, QKYHDJ) values"
            " (7921, 791, 90791, '79.3501', '股骨切开复位', '20210305', 'Ⅱ/乙'), (7922, 791, 90791, '81.5101', '髋关节置换', '20210304', 'Ⅰ/甲')");
  db().commit();

  auto w = window();
  w->BtnQueryClick();
  ASSERT_EQ(listed(*w), (QList<qint64>{791, 792, 796}));
  // Counted before the first call, so rows already in the table do no harm; what matters is that
  // the number is the same after each call.
  const qint64 scratch = db().scalar("select count(*) from BM_YYSFTJ").toLongLong();
  // Mode 0 gives the one stay named, mode 1 the whole list just searched. 791 comes first in both,
  // so the checks on row 0 serve both modes.
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(mode);
    const printing::DataSet rows = w->SurveyRows(QString::fromLatin1(mode), 791);
    ASSERT_EQ(rows.rows.size(), *mode == '0' ? 1u : 3u);
    EXPECT_EQ(rows.value(0, "ZYID00").toLongLong(), 791);
    EXPECT_EQ(Money::fromVariant(rows.value(0, "HJJE00")), total);
    // The position is the category: fields[n - 1] holds category n, so cwf000 is 5, jcf000 is 8,
    // ssf000 is 11 and qtfy00 is 21. Reordering the names breaks the link to categoryOf.
    const char* fields[] = {"xyf000", "cyf000", "zyf000", "ghf000", "cwf000", "zcf000", "hlf000",
                            "jcf000", "hyf000", "zlf000", "ssf000", "jhf000", "qtylf0", "MRI000",
                            "CT0000", "ccf000", "syf000", "sxf000", "mzf000", "mzxgf0", "qtfy00"};
    Money sum;
    for (int n = 1; n <= 21; ++n) {
      const Money m = Money::fromVariant(rows.value(0, QString::fromLatin1(fields[n - 1]).toUpper()));
      // For a category without lines, operator[] adds a zero Money, so the form must show zero
      // there, as for 11, to which no line here belongs.
      EXPECT_EQ(m, expected[n]) << fields[n - 1];
      sum += m;
    }
    EXPECT_EQ(sum, total);
    // A stay without a line: its form with zeros.
    if (*mode == '1') {
      EXPECT_EQ(rows.value(1, "ZYID00").toLongLong(), 792);
      EXPECT_EQ(Money::fromVariant(rows.value(1, "HJJE00")), Money());
      EXPECT_EQ(Money::fromVariant(rows.value(1, "QTFY00")), Money());
    }
    // Nothing of the batch is left.
    EXPECT_EQ(db().scalar("select count(*) from BM_YYSFTJ").toLongLong(), scratch);
    const std::pair<const char*, QVariant> items[] = {
        {"XM0000", "病人791"}, {"ZYCS00", 3},          {"YLFKFS", "1"},       {"XBBH00", "1"},         {"CSRQNF", "1950"},
        {"CSRQYF", "03"},      {"CSRQRF", "02"},       {"BRNL00", 70},        {"HYZKBH", "2"},         {"ZY0000", "工人"},
        {"RYRQYF", "03"},      {"RYRQRF", "01"},       {"CYRQRF", "10"},      {"RYQKBH", "1"},         {"QZRQRF", "03"},
        {"CYZYZD", "股骨颈骨折"}, {"ZYZDZB", "S72.000"}, {"ZYZDZZ", "W19.X00"}, {"CYZLJG", "2"},        {"CYZY01", "高血压"},
        {"CYBM01", "I10.X00"}, {"CYZY02", "2型糖尿病"}, {"CYZL02", "3"},       {"YYGLZD", "肺部感染"},  {"YYGLZL", "1"},
        {"SSZDWY", "跌倒"},     {"RYCYBM", "1"},        {"SQSHBM", "2"},       {"LCBLBM", "0"},         {"QJCS00", 2},
        {"CGCS00", 1},         {"SSM000", "81.5101"},  {"SSRQRF", "04"},      {"QTSSM0", "79.3501"},   {"QKYHBM", "Ⅰ/甲"},
        {"BAZL00", "1"}};
    // Both sides are compared as trimmed text, so a number column and a character column holding
    // the same digits pass alike, and padding does not count.
    for (const auto& [field, value] : items)
      EXPECT_EQ(rows.value(0, QString::fromLatin1(field)).toString().trimmed(), value.toString()) << field;
  }
  // The age counts whole years: the day before the birthday a year less.
  for (const auto& [birth, admitted, age] : {std::tuple{"19500302", "20210301", 70}, std::tuple{"19500302", "20210302", 71},
                                              std::tuple{"19500303", "20210302", 70}}) {
    // With birth on 2 March, admission on 1 March gives 70 and on the 2nd itself 71; birth on 3
    // March with admission on the 2nd gives 70 again.
    db().exec("update ZY_BRXXB0 set CSRQ00 = :b, RYRQ00 = :r where ZYID00 = 791", {{":b", birth}, {":r", admitted}});
    db().commit();
    EXPECT_EQ(w->SurveyRows(QStringLiteral("0"), 791).value(0, "BRNL00").toInt(), age) << birth << " " << admitted;
  }
  // An unknown mode is refused.
  StoredProc p(db(), QStringLiteral("SP_ZY_CYBRDC"));
  // Called directly, since the window is not needed to pass a mode other than 0 and 1.
  p.set(QStringLiteral("AS_DYFS00"), QStringLiteral("2")).set(QStringLiteral("AS_ZYID00"), 791);
  EXPECT_THROW(p.exec(), DbError);
  // Ends the transaction of the refused call, so that nothing of it stays on the connection.
  db().rollback();
}

TEST_P(DischargeSurveyTest, ThePrintsOfOneStayAndOfTheListAndTheirFailures) {
  // 2 * 30.00 is the 60.00 looked for in the printed text.
  charge(792, {2021, 3, 13}, {{1, "普通床位费", "日", 3000, 2}});
  printing::testing::InstallShippedLayouts(programDir());
  auto w = window();
  w->BtnQueryClick();
  ASSERT_EQ(listed(*w), (QList<qint64>{791, 792, 796}));
  // An input changed after the search changes nothing of what the list prints.
  w->edBRXM00->setText(QStringLiteral("病人791"));
  printing::TFormRpPreview* preview = nullptr;
  w->BtallPrint->click();
  QStringList printed = printedList(&preview);
  ASSERT_NE(preview, nullptr) << messages.texts().join('|').toStdString();
  // One page for each stay listed, three in all, although the name typed since would match 791
  // alone.
  EXPECT_EQ(preview->Pages().pages.size(), 3u);
  const QString all = printed.join('|');
  for (const QString& part : {QStringLiteral("病人791"), QStringLiteral("病人792"), QStringLiteral("病人796"),
                              Session().HospitalName + QStringLiteral("出院病人调查表"),
                              QStringLiteral("填表人：") + Session().OperatorName, QStringLiteral("60.00")})
    EXPECT_TRUE(all.contains(part)) << part.toStdString() << all.toStdString();
  preview->close();
  // The current row alone.
  w->DBGrid1->setCurrentIndex(w->Result->index(1, 0));
  // Rows count from 0, so row 1 is 792, the second in the list.
  w->BtnPrint->click();
  printed = printedList(&preview);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->Pages().pages.size(), 1u);
  EXPECT_TRUE(printed.join('|').contains(QStringLiteral("病人792")));
  EXPECT_FALSE(printed.join('|').contains(QStringLiteral("病人791")));
  preview->close();
  // A list of one: "全部打印" prints that stay alone.
  w->edBRXM00->setText(QStringLiteral("病人796"));
  w->BtnQueryClick();
  w->BtallPrint->click();
  printed = printedList(&preview);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->Pages().pages.size(), 1u);
  EXPECT_TRUE(printed.join('|').contains(QStringLiteral("病人796")));
  preview->close();

  // Ctrl+F12 opens the layout; without it, the box, and nothing prints.
  QStringList opened;
  // Stands in for opening an editor: it notes the path and reports success, so no program is
  // started.
  w->openInEditor = [&](const QString& path) { opened << path; return true; };
  QKeyEvent key(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
  // sendEvent delivers at once and straight to the window, whatever has the focus, so the result
  // can be checked on the next line.
  QApplication::sendEvent(w.get(), &key);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.front().endsWith(QStringLiteral("医院出院病人调查表.layout")));
  const QString layout = QDir(programDir()).filePath(QStringLiteral("layouts/医院出院病人调查表.layout"));
  ASSERT_TRUE(QFile::remove(layout));
  messages.clear();
  QApplication::sendEvent(w.get(), &key);
  // Still the one path from before: with the layout gone, the key must not reach the editor again.
  EXPECT_EQ(opened.size(), 1);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown.front().caption, QStringLiteral("提示"));
  EXPECT_EQ(messages.shown.front().text, QStringLiteral("系统找不到程序目录 ") + programDir() +
                                             QStringLiteral(" 下的 [医院出院病人调查表.fr3] 文件，请确认是否存在该文件！"));
  messages.clear();
  w->BtnPrint->click();
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("[医院出院病人调查表.FR3]打印模板不存在，请和管理员联系！")});
  EXPECT_TRUE(printedList().isEmpty());
  // A layout that cannot be read: the print fails with the box.
  {
    // Opening for writing creates the removed file anew. The block matters: the file is flushed
    // and closed at its end, before the print reads it.
    QFile broken(layout);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("layout 医院出院病人调查表\npage Page1 width=nonsense\n");
  }
  messages.clear();
  w->BtnPrint->click();
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown.front().caption, QStringLiteral("提示"));
  EXPECT_EQ(messages.shown.front().text, QStringLiteral("打印失败，请重试或者联系管理员！"));
  EXPECT_TRUE(printedList().isEmpty());
  // Puts the proper layouts back over the broken one for whatever uses the program directory next.
  printing::testing::InstallShippedLayouts(programDir());
}

// A TEST_P suite runs only once it is instantiated; without this line none of the tests above
// would be run.
HIS_INSTANTIATE_DB_TEST(DischargeSurveyTest);

}  // namespace
}  // namespace his::statistics

// The income windows over charges the test books itself through the charge
// desk's service, today: each window's figures are the test's own sums of
// what it booked (by ward, invoice item, amount part, patient kind, payment
// and fee category), never read back from the reports' SQL. Also the
// windows' own behaviour: by stay hides the end and the stay counts, the
// accounting levels, the page that was not run, the set-up rebuilt before an
// accounting-item run, the category boxes' defaults.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

#include "charges/tests/charge_test_support.h"
#include "core/db/money.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "reports/income/department_income_report.h"
#include "reports/income/doctor_income_report.h"
#include "reports/income/income_by_ward_report.h"
#include "reports/income/income_reports.h"
#include "reports/income/income_totals_form.h"
#include "reports/income/sharing_report.h"
#include "printing/tests/xlsx_reader.h"
#include "printing/print_grid_form.h"
#include "printing/print_grid_service.h"
#include "core/base/app_paths.h"
#include "printing/rp_preview_form.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

// Checks the hospital income windows against charges booked through the real saving service. SetUp
// seeds four stays, saves eight lines and leaves both in the members; a test then builds a window
// through its factory, sets the period with today(), runs BtnQueryClick and compares the result
// grid with sums folded from bookings_ by parts(). Session, Params(), SysParams, the program
// directory and the split print hooks are shared state, so what a test changes there has to be put
// back. Two plain tests at the side check how the split settings are parsed. PrintTo makes a
// failed comparison print a QString as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using charges::ChargeRow;
using his::testing::DialogAnswerer;
using charges::SaveCharges;
using charges::SaveStatus;
using charges::testing::StaySpec;

// What the test books: the stay, the item with its invoice item and class,
// price and quantity, the self-paid ratio and the reduction ratio, and the
// ordering department.
struct Booking {
  // Zero-based, and used unchecked as the index into stays_. Several tests also rely on the
  // numbering itself: stays 2 and 3 are the ones settled at once, so "b.stay >= 2" means settled.
  int stay;  // index into the stays
  int item;
  // An empty drugClass marks a line that is not a drug. "XY" and "ZCY" are the two drug classes
  // booked, and drug() needs no more than the first character to tell them from the rest.
  const char *invoice, *invoiceName, *drugClass;
  const char *price, *quantity, *selfRatio, *reduction;
  int dept;
};

// The parts of a booked line as the desk computes them.
struct Parts {
  Money total, self, billed, reduced;
  // The part numbers follow the windows' amount buttons, so one loop index can drive both the
  // button and the expected sum: 1 self-paid, 2 billed, 3 reduced. Any other number, 0 included,
  // gives the whole amount.
  Money of(int part) const { return part == 1 ? self : part == 2 ? billed : part == 3 ? reduced : total; }
};

// Restores the session's parameters a test changes.
struct Params_Scope {
  // The copy is taken at construction, so the scope has to be declared before the first parameter
  // is changed. The destructor then puts the values back even when a failed ASSERT returns from
  // the test early.
  SystemParamValues saved = Params();
  ~Params_Scope() { Params() = saved; }
};

// The split sheet's title as the window builds it.
QString title(const report_framework::TfrmReportWindow& w) { return w.spec().titleOf(w); }

// The fixture holds the stays and bookings that both the saving and the expected figures start
// from. A new booking therefore flows into most sums by itself, but checks with fixed rows, names
// or stay numbers have to be looked at by hand.
class IncomeWindowsTest : public his::testing::DbTest {
 protected:
  // Runs in a fixed order: session, reference rows, stays, then one saved document per stay. The
  // charges go through SaveCharges instead of plain inserts, so the reports read what the desk
  // really writes, including the settlement of stays 2 and 3.
  void SetUp() override {
    DbTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to
    // be asked about here. Without the check the seeding would go on with a fixture that is not
    // ready.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // The session is copied before the names below are overwritten, so that TearDown can put it
    // back. Both names show up in checks: the hospital's in the titles, the operator's in the
    // printed footers.
    session_ = Session();
    Session().HospitalShortName = QStringLiteral("市一院");
    Session().OperatorName = QStringLiteral("系统管理员");
    // The second branch gets a single department, 299. Filtering by this branch must therefore
    // find exactly the one booking ordered there.
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '东院', '东院')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00) values (299, '东院内科', '1002', '1')");
    // Fee category 14 has two insurance categories, XF and GA. The fireman belongs to XF and
    // nobody belongs to GA, which gives the fee category test one choice with charges and one
    // without.
    db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00, SFYX00) values (14, '消防公安', 'Y')");
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) values ('XF', 14, '消防', 'XF', 14)");
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) values ('GA', 14, '公安', 'GA', 15)");
    db().commit();
    // 0 self-pay in the medical ward; 1 city-insured in the surgical ward;
    // 2 self-pay without an account (its charges settled at once, in cash);
    // 3 a fireman discharged earlier (settled at once from his account).
    stays_.resize(4);
    for (int i = 0; i < 4; ++i) stays_[size_t(i)] = charges::testing::AnotherStay(i + 2);
    // The insured surgical stay. Its code "01" is what the 市医保 filter must find, and its lines
    // carry a self-paid ratio of 0.2, so the self-paid and the billed parts both get something to
    // show.
    stays_[1].fee = 3;
    stays_[1].insurance = QStringLiteral("01");
    stays_[1].ward = 302;
    stays_[1].dept = 202;
    stays_[2].account = 0;
    stays_[2].ward = 302;
    stays_[2].dept = 202;
    // Fee category 14 and code XF have to match the rows inserted above. A discharge date that is
    // not empty is also what the by-stay test goes by when it leaves this stay out.
    stays_[3].fee = 14;
    stays_[3].insurance = QStringLiteral("XF");
    stays_[3].discharged = QStringLiteral("20261210");
    stays_[3].state = QStringLiteral("4");
    for (const StaySpec& s : stays_) charges::testing::SeedStay(db(), s);
    // Each line brings a case of its own: a quantity above one, a price with cents, a reduction of
    // 0.5, a department of the other branch, lines shared with the insurance, and one drug of each
    // class. 床位费 is booked under two departments, so sums by item and sums by department cannot be
    // mistaken for each other. Both drug lines belong to stays that are not settled, which the
    // income review depends on.
    bookings_ = {
        {0, 1, "01", "床位费", "", "30", "2", "1", "0", 201},
        {0, 26, "09", "西药费", "XY", "4.20", "1", "1", "0", 201},
        {0, 21, "07", "护理费", "", "20", "1", "1", "0.5", 201},
        {0, 6, "03", "检查费", "", "25", "1", "1", "0", 299},
        {1, 1, "01", "床位费", "", "30", "1", "0.2", "0", 202},
        {1, 30, "10", "中成药费", "ZCY", "25", "1", "0.2", "0", 202},
        {2, 10, "04", "化验费", "", "20", "1", "1", "0", 202},
        {3, 1, "01", "床位费", "", "30", "1", "1", "0", 201},
    };
    // One document per stay, as a cashier saves a stay's grid.
    for (int s = 0; s < 4; ++s) {
      // Collects the lines of one stay, in the order of bookings_, into a single save request.
      std::vector<ChargeRow> rows;
      for (const Booking& b : bookings_)
        if (b.stay == s) rows.push_back(row(b));
      charges::SaveRequest r = charges::testing::StayRequest(stays_[size_t(s)], rows);
      // A stay without an account is saved under its own category name, so the request has to
      // agree with the account number cleared above.
      if (stays_[size_t(s)].account == 0) r.categoryName = QStringLiteral("无账户");
      charges::testing::ReadyToSave(db(), r);
      const charges::SaveResult saved = SaveCharges(db(), r);
      // A failed save stops the set-up here with the service's own message and detail, instead of
      // showing up later as wrong report totals.
      ASSERT_EQ(saved.status, SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
      // Stays 2 and 3 must really have been settled by the save. The inpatient income and the
      // income review take "b.stay >= 2" as settled, and their expected sums would be wrong
      // otherwise.
      if (s >= 2) ASSERT_TRUE(saved.settled);
    }
  }
  // Puts back what lives outside the fixture: the session, the parameter store that storeParam
  // replaces, and the program directory that one test points at a temporary folder.
  void TearDown() override {
    Session() = session_;
    SysParams.reset();
    setProgramDir(QString());
    DbTest::TearDown();
  }

  // Builds the charge row of a booking and lets the desk's RecalcRow work out its amounts. SetUp
  // saves these rows and parts() reads the same calculation, so stored and expected figures come
  // from one arithmetic; the tests check how the reports select and group, not how a line is
  // priced.
  static ChargeRow row(const Booking& b) {
    ChargeRow r;
    r.itemId = QString::number(b.item);
    r.itemName = QStringLiteral("项目%1").arg(b.item);
    r.price = QString::fromLatin1(b.price);
    r.quantity = QString::fromLatin1(b.quantity);
    r.selfRatio = QString::fromLatin1(b.selfRatio);
    r.reductionRatio = QString::fromLatin1(b.reduction);
    r.registered = QStringLiteral("1");
    r.deptNo = QString::number(b.dept);
    // The doctor follows from the department: 202 gives 3002, while 201 and 299 both give 3001.
    // The doctor report therefore has two doctors for three departments, with the east branch's
    // line under 3001.
    r.doctorNo = b.dept == 202 ? QStringLiteral("3002") : QStringLiteral("3001");
    charges::RecalcRow(r);
    return r;
  }
  // Recomputes the line instead of asking the database, which keeps the expected sums independent
  // of what the reports read. The row's "other" amount is what the windows show as reductions.
  static Parts parts(const Booking& b) {
    const ChargeRow r = row(b);
    return {*Money::parse(r.amount), *Money::parse(r.selfPaid), *Money::parse(r.billed), *Money::parse(r.other)};
  }
  int wardOf(const Booking& b) const { return stays_[size_t(b.stay)].ward; }
  // Relies on "0" being the code of a stay without insurance. By this test stays 1 and 3 are
  // insured, since SetUp gives them "01" and "XF".
  bool insured(const Booking& b) const { return stays_[size_t(b.stay)].insurance != QLatin1String("0"); }
  bool drug(const Booking& b) const { return *b.drugClass != 0; }

  // Sets the window's period to the whole of today.
  template <class W>
  static void today(W* w) {
    w->edFromDate->setDate(QDate::currentDate());
    w->edToDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
  }
  // Reads an amount from the text the grid shows. A missing column and a text that is no amount
  // both come back as zero, so where the presence of a column matters the tests ask columnOfField
  // as well.
  static Money cell(const GridModel* m, int row, const QString& field) {
    const int c = m->columnOfField(field);
    if (c < 0) return Money();
    return Money::parse(m->editText(row, c)).value_or(Money());
  }
  // Finds the first row whose text matches once both sides are trimmed, so padded or indented
  // names are found too. Returns -1 when there is none; callers that go on to read several cells
  // of the row check for that first.
  static int rowNamed(const GridModel* m, const QString& field, const QString& name) {
    const int c = m->columnOfField(field);
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->editText(r, c).trimmed() == name.trimmed()) return r;
    return -1;
  }
  // Captions of the visible columns in grid order. The order counts: several tests compare the
  // first two or three captions with mid().
  static QStringList shownCaptions(const GridModel* m) {
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->column(c).visible) out << m->column(c).caption;
    return out;
  }

  // A parameter of the session's store (XT_XTCS00), read again.
  void storeParam(const char* name, const char* value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(name)}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values (:n, :v, :s, '0', '')",
              {{":n", QString::fromLatin1(name)}, {":v", QString::fromLatin1(value)}, {":s", Session().SystemCode}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  // The texts of the previews shown, which are closed.
  static QString previewTexts() {
    QString out;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
        for (const auto& page : p->Pages().pages) out += page.texts().join('|');
        p->close();
      }
    return out;
  }
  static QString deptName(int dept) {
    return dept == 201 ? QStringLiteral("内科") : dept == 202 ? QStringLiteral("外科") : QStringLiteral("东院内科");
  }
  QString wardName(const Booking& b) const { return wardOf(b) == 301 ? QStringLiteral("内科病区") : QStringLiteral("外科病区"); }
  // Counts what a batch still has in a work table. The table name is put into the text because SQL
  // cannot bind identifiers, while the batch number is bound. A query that yields no row gives -1,
  // so it cannot pass for the zero that means the batch is gone. The rollback ends the reading
  // transaction and would also drop uncommitted work, so callers commit first.
  qint64 rowsOf(const char* table, qint64 batch) {
    QSqlQuery q = db().select(QStringLiteral("select count(*) from %1 where ID0000 = :id").arg(QString::fromLatin1(table)),
                              {{":id", batch}});
    const qint64 n = q.next() ? q.value(0).toLongLong() : -1;
    q.finish();
    db().rollback();
    return n;
  }

  std::vector<StaySpec> stays_;
  std::vector<Booking> bookings_;
  SessionState session_;
};

// Runs one window through six settings of the amount part and the patient boxes, each time
// building the expected wards, items, drugs and stays anew from the bookings.
TEST_P(IncomeWindowsTest, TheWardIncomeShowsEachWardsBookingsByItemPartAndKind) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewWardIncomeReport(db()));
  w->show();
  today(w.get());
  struct Case {
    const char* what;
    int part;
    bool insuredBox, uninsuredBox;
  };
  const Case cases[] = {{"every amount", 0, true, true},     {"the self-paid part", 1, true, true},
                        {"the billed part", 2, true, true},  {"the reductions", 3, true, true},
                        {"insured patients", 0, true, false}, {"both boxes cleared: everyone", 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->RadioGroup1Items->button(c.part)->setChecked(true);
    w->cbYB->setChecked(c.insuredBox);
    // The case sets the boxes afresh each time because a run may check cleared ones again. With
    // both of a pair cleared the window falls back to everyone, and the checks after the run
    // expect the boxes to show that.
    w->cbFYB->setChecked(c.uninsuredBox);
    // The stay pair cleared with the insurance pair: everyone again.
    w->cbZY->setChecked(c.uninsuredBox);
    w->cbCY->setChecked(c.uninsuredBox);
    w->BtnQueryClick();
    EXPECT_TRUE(w->cbYB->isChecked() || w->cbFYB->isChecked()) << "cleared boxes are checked again";
    EXPECT_TRUE(w->cbZY->isChecked() && w->cbCY->isChecked()) << "cleared boxes are checked again";
    // Taken from the case and not from the boxes, which the run may have changed by now. Both
    // boxes cleared must count as everyone, so insured patients alone are expected when the first
    // box is set and the second is not.
    const bool onlyInsured = c.insuredBox && !c.uninsuredBox;
    // The test's own sums of what it booked.
    std::map<int, Money> total, drugs;
    std::map<int, std::map<QString, Money>> items;
    // A set of stay numbers, so that a stay with several lines counts as one admission. The
    // surgical ward has three lines but two stays.
    std::map<int, std::set<int>> stays;
    Money all;
    for (const Booking& b : bookings_) {
      if (onlyInsured && !insured(b)) continue;
      const Money m = parts(b).of(c.part);
      total[wardOf(b)] += m;
      items[wardOf(b)][QString::fromLatin1(b.invoice)] += m;
      if (drug(b)) drugs[wardOf(b)] += m;
      stays[wardOf(b)].insert(b.stay);
      all += m;
    }
    const GridModel* m = w->Result;
    // One row per ward that has bookings under this case, plus the total row. The exact count also
    // catches rows for wards where nothing was booked.
    ASSERT_EQ(m->rowCount(), int(total.size()) + 1);
    for (const auto& [ward, sum] : total) {
      const int r = rowNamed(m, "BMMC00", ward == 301 ? QStringLiteral("内科病区") : QStringLiteral("外科病区"));
      ASSERT_GE(r, 0) << ward;
      EXPECT_EQ(cell(m, r, "XMHJ00"), sum) << ward;
      EXPECT_EQ(cell(m, r, "YPFY00"), drugs[ward]) << ward;
      EXPECT_EQ(cell(m, r, "YLF000"), sum - drugs[ward]) << ward;
      for (const auto& [code, amount] : items[ward]) EXPECT_EQ(cell(m, r, "SFXM" + code), amount) << ward << " " << code.toStdString();
      const int admissions = int(stays[ward].size());
      EXPECT_EQ(m->editText(r, m->columnOfField("ZYRS00")).toInt(), admissions) << ward;
      EXPECT_EQ(m->editText(r, m->columnOfField("ZYTS00")).toInt(), admissions) << "one day each, today";
      // The drug share is a percentage here. With every amount counted, the surgical ward has 30 +
      // 25 + 20 = 75 with 25 of it drugs, so 25 * 100 / 75 gives 33.33. The average on the next
      // lines is per admission: 75 over two stays is 37.50. A zero sum has to give a zero ratio
      // instead of a division.
      const Money ratio = sum.isZero() ? Money() : Money::fromDouble(drugs[ward].toDouble() * 100 / sum.toDouble()).rounded(2);
      EXPECT_EQ(cell(m, r, "YPBL00"), ratio) << ward;
      EXPECT_EQ(cell(m, r, "RJS000"), Money::fromDouble(sum.toDouble() / admissions).rounded(2)) << ward;
    }
    const int last = m->rowCount() - 1;
    EXPECT_EQ(m->editText(last, m->columnOfField("BMMC00")), QStringLiteral(" 总 计"));
    EXPECT_EQ(cell(m, last, "XMHJ00"), all);
    // Adds up the rows as shown, apart from the total itself, so a total that is right on its own
    // but does not match its rows is still caught.
    Money rows;
    for (int r = 0; r < last; ++r) rows += cell(m, r, "XMHJ00");
    EXPECT_EQ(rows, all) << "the total row is the sum of its rows";
  }
  // The invoice items' captions; an item with no invoice item of its number hidden.
  const QStringList captions = shownCaptions(w->Result);
  EXPECT_TRUE(captions.contains(QStringLiteral("床位费")));
  EXPECT_TRUE(captions.contains(QStringLiteral("住院人次")));
  EXPECT_FALSE(captions.contains(QString()));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM30")).visible, false);
  EXPECT_EQ(w->spec().titleOf(*w), QStringLiteral("市一院(全部)住院病区收入报表"));
}

// By stay, the period becomes a single moment. The test first clears one of the stay boxes,
// because the switch has to check both again before it hides them; otherwise an unseen filter
// would stay in force.
TEST_P(IncomeWindowsTest, ByStayTheWardIncomeHidesTheEndAndTheStayCountsButStillSendsThem) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewWardIncomeReport(db()));
  w->show();
  today(w.get());
  auto* byStay = w->findChild<QRadioButton*>("rbZYSJ");
  ASSERT_TRUE(byStay);
  w->cbCY->setChecked(false);
  byStay->setChecked(true);
  EXPECT_FALSE(w->edToDate->isVisible());
  EXPECT_FALSE(w->edToTime->isVisible());
  EXPECT_FALSE(w->cbZY->isVisible());
  EXPECT_TRUE(w->cbZY->isChecked() && w->cbCY->isChecked());
  EXPECT_TRUE(w->PeriodText().startsWith(QStringLiteral("在院时间:")));
  // At the end of today: the stays in hospital then (the discharged fireman
  // is not), with what they were charged up to it.
  w->edFromTime->setTime(QTime(23, 59, 59));
  w->BtnQueryClick();
  Money expected;
  // A stay counts when it has no discharge date, which leaves out the fireman's bed charge of 30
  // and keeps the other three stays whole.
  for (const Booking& b : bookings_)
    if (stays_[size_t(b.stay)].discharged.isEmpty()) expected += parts(b).total;
  const GridModel* m = w->Result;
  ASSERT_GT(m->rowCount(), 0);
  EXPECT_EQ(cell(m, m->rowCount() - 1, "XMHJ00"), expected);
  EXPECT_FALSE(m->column(m->columnOfField("ZYRS00")).visible);
  EXPECT_FALSE(m->column(m->columnOfField("ZYTS00")).visible);
  // Back by charge time: the end and the stay boxes again.
  w->findChild<QRadioButton*>("rbJZSJ")->setChecked(true);
  EXPECT_TRUE(w->edToDate->isVisibleTo(w.get()));
  EXPECT_TRUE(w->cbZY->isVisibleTo(w.get()));
  EXPECT_TRUE(w->PeriodText().startsWith(QStringLiteral("记账时间:")));
}

// Accounting items form levels through their codes: 0901 lies under 09. Linking item 26 to it lets
// the same drug money appear under 药品 at the first level and under 西药 at the second, while the
// totals stay the same.
TEST_P(IncomeWindowsTest, TheWardIncomeByAccountingItemsCaptionsEachLevelsItems) {
  // The saline becomes an item of the second level under the drugs.
  db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC) values (90, '0901', '西药')");
  db().exec("update BM_YYSFXM set HSXMID = 90 where SFXMID = 26");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewWardIncomeReport(db()));
  w->show();
  today(w.get());
  w->findChild<QRadioButton*>("ckHSXM")->setChecked(true);
  auto* level = w->findChild<TExpandComboBox*>("ExpandComboBox1");
  ASSERT_TRUE(level->isVisibleTo(w.get()));
  Money drugs, all;
  for (const Booking& b : bookings_) {
    all += parts(b).total;
    if (drug(b)) drugs += parts(b).total;
  }
  // The list index chooses the level and the caption is one that must show there. The drug total
  // is expected unchanged for both, since moving down a level regroups the columns but not the
  // money.
  for (const auto& [index, caption] : {std::pair<int, const char*>{0, "药品"}, {1, "西药"}}) {
    level->setCurrentIndex(index);
    w->BtnQueryClick();
    const GridModel* m = w->Result;
    const int last = m->rowCount() - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(cell(m, last, "XMHJ00"), all);
    EXPECT_EQ(cell(m, last, "YPFY00"), drugs);
    // Adds the visible item columns of the total row, leaving out the sum and drug columns, which
    // ItemColumnDigits does not recognise as items. If a booking's item were mapped to no column,
    // this sum would fall short of the whole.
    Money columns;
    for (int c = 0; c < m->columnCount(); ++c)
      if (report_framework::ItemColumnDigits(m->column(c).field) && m->column(c).visible) columns += cell(m, last, m->column(c).field);
    EXPECT_EQ(columns, all) << "the mapped columns hold every line";
    EXPECT_TRUE(shownCaptions(m).contains(QString::fromUtf8(caption))) << shownCaptions(m).join(' ').toStdString();
  }
}

// A run fills the page in front and no other, so each combination of page and part has to be
// selected first and then queried.
TEST_P(IncomeWindowsTest, TheItemTotalsFillOnlyThePageShown) {
  auto w = std::make_unique<TfrmMZSF_MZSR00_BB>(db());
  w->show();
  today(w.get());
  // Starts on the second page on purpose: had the run filled the first page by habit, its row
  // count would give that away.
  w->PageControl1->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_TRUE(w->pageRan(1));
  EXPECT_FALSE(w->pageRan(0));
  EXPECT_EQ(w->results[0]->rowCount(), 0) << "the other pages untouched";
  for (int part = 0; part < 4; ++part) {
    w->amountPart->button(part)->setChecked(true);
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(QStringLiteral("page %1 part %2").arg(page).arg(part).toStdString());
      w->PageControl1->setCurrentIndex(page);
      w->BtnQueryClick();
      const GridModel* m = w->results[size_t(page)];
      Money all;
      std::map<QString, Money> byInvoice;
      for (const Booking& b : bookings_) {
        // The expected figures are the same for all three pages; they list the same money in
        // different ways, so the total in row 0 and the sum of the rows below must agree with it
        // on each.
        all += parts(b).of(part);
        byInvoice[QString::fromUtf8(b.invoiceName)] += parts(b).of(part);
      }
      ASSERT_GT(m->rowCount(), 1);
      EXPECT_EQ(m->editText(0, 0), QStringLiteral(" 合计"));
      EXPECT_EQ(cell(m, 0, "HJJE00"), all);
      Money rows;
      for (int r = 1; r < m->rowCount(); ++r) rows += cell(m, r, "HJJE00");
      EXPECT_EQ(rows, all) << "the total is the sum of the items";
      // Only the first page lists invoice items by name, so the comparison item by item is limited
      // to it.
      if (page == 0)
        for (const auto& [name, amount] : byInvoice) EXPECT_EQ(cell(m, rowNamed(m, "XMMC00", name), "HJJE00"), amount) << name.toStdString();
    }
  }
  // The east branch: its department's line only.
  w->amountPart->button(0)->setChecked(true);
  // The branch filter goes by the ordering department, not by the patient's ward. Department 299
  // ordered one examination at 25 for a patient of the medical ward, so 25 is the whole result.
  w->edYYJC00->setCurrentIndex(w->edYYJC00->findText(QStringLiteral("东院")));
  w->PageControl1->setCurrentIndex(0);
  w->BtnQueryClick();
  Money east;
  for (const Booking& b : bookings_)
    if (b.dept == 299) east += parts(b).total;
  EXPECT_EQ(cell(w->results[0], 0, "HJJE00"), east);
  // An insurance category by name.
  w->edYYJC00->setCurrentIndex(0);
  w->edYBZXMC->setCurrentIndex(w->edYBZXMC->findText(QStringLiteral("市医保")));
  w->BtnQueryClick();
  Money city;
  for (const Booking& b : bookings_)
    if (stays_[size_t(b.stay)].insurance == QLatin1String("01")) city += parts(b).total;
  EXPECT_EQ(cell(w->results[0], 0, "HJJE00"), city);
}

// Follows one window through its filters: by charge date, by settlement date, by way of payment,
// with the hospital's extra columns, and for the self-paid part. Each run builds on the controls
// as the last one left them, so the steps cannot be moved freely.
TEST_P(IncomeWindowsTest, TheInpatientIncomeListsItemsTwoALineByChargeAndBySettlementDate) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewInpatientIncomeReport(db()));
  w->show();
  today(w.get());
  // Turns the two-items-a-line grid back into one sum per name. Pairs whose column is missing or
  // whose name is blank are passed over, so the same reader also serves the one-item layout and a
  // half-filled last line.
  const auto listed = [&] {
    std::map<QString, Money> out;
    const GridModel* m = w->Result;
    for (int r = 0; r < m->rowCount(); ++r)
      for (const char* pair : {"01", "02"}) {
        const int c = m->columnOfField(QStringLiteral("XMMC") + pair);
        if (c >= 0 && !m->editText(r, c).isEmpty())
          out[m->editText(r, c)] += cell(m, r, QStringLiteral("XMJE") + pair);
      }
    return out;
  };
  // Blanks send "所有项目", "所有病人" and "0".
  const auto sent = [&](const char* name) {
    for (const report_framework::ProcInput& in : w->spec().inputs(*w))
      if (in.name == QLatin1String(name)) return in.value.toString();
    return QString();
  };
  EXPECT_EQ(sent("AS_HSXMMC"), QStringLiteral("所有项目"));
  EXPECT_EQ(sent("AS_BRFBMC"), QStringLiteral("所有病人"));
  EXPECT_EQ(sent("AS_YYJC00"), QStringLiteral("0"));
  EXPECT_EQ(sent("AS_TJLB00"), QStringLiteral("0"));
  // By charge date: every booking, two items a line, the total last.
  w->BtnQueryClick();
  std::map<QString, Money> expected;
  Money all, settled;
  for (const Booking& b : bookings_) {
    expected[QString::fromUtf8(b.invoiceName)] += parts(b).total;
    all += parts(b).total;
    if (b.stay >= 2) settled += parts(b).total;
  }
  // The total line is put into the expected map as well, so that comparing the two maps whole also
  // rejects items that were not booked.
  expected[QStringLiteral("合计")] = all;
  EXPECT_EQ(listed(), expected);
  EXPECT_GE(w->Result->columnOfField("XMMC02"), 0);
  // By settlement date: the two stays settled at once.
  w->findChild<QRadioButton*>("RBJZRQ")->setChecked(true);
  EXPECT_FALSE(w->printEnabled()) << "a changed date kind closes the result";
  w->BtnQueryClick();
  EXPECT_EQ(listed()[QStringLiteral("合计")], settled);
  // Paid at the desk: the stay without an account; from deposits: the fireman.
  auto* kind = w->findChild<QComboBox*>("edZFLBMC");
  kind->setCurrentIndex(kind->findText(QStringLiteral("现金")));
  w->BtnQueryClick();
  Money cash, account;
  for (const Booking& b : bookings_) {
    if (b.stay == 2) cash += parts(b).total;
    if (b.stay == 3) account += parts(b).total;
  }
  EXPECT_EQ(listed()[QStringLiteral("合计")], cash);
  kind->setCurrentIndex(kind->findText(QStringLiteral("预交金")));
  w->BtnQueryClick();
  EXPECT_EQ(listed()[QStringLiteral("合计")], account);
  // At the hospitals the switch names, the deposit-paid and cash-paid parts
  // show beside the items: the stay without an account paid at the desk.
  const QString site = Params().SiteIdCopy;
  Params().SiteIdCopy = QStringLiteral("1001");
  // Both filters go back to their wide setting, since the added columns are to be read beside the
  // full list by charge date.
  kind->setCurrentIndex(0);
  w->findChild<QRadioButton*>("RBFYRQ")->setChecked(true);
  w->BtnQueryClick();
  EXPECT_LT(w->Result->columnOfField("XMJE04"), 0) << "the switch names no hospital";
  // The switch holds a list of hospital numbers, and 1001 comes second in it, so the match has to
  // work for an entry that is not the first. The run before this line shows that without the entry
  // the columns stay away.
  setLoginIni(QStringLiteral("SWITCHES"), QStringLiteral("ZYSRBB_YJJXJ"), QStringLiteral("1003,1001"));
  w->BtnQueryClick();
  Params().SiteIdCopy = site;
  ASSERT_GE(w->Result->columnOfField("XMJE04"), 0);
  EXPECT_EQ(cell(w->Result, w->Result->rowCount() - 1, "XMJE04"), cash);
  EXPECT_EQ(cell(w->Result, w->Result->rowCount() - 1, "XMJE03"), account);
  // "自付" leaves one item a line.
  kind->setCurrentIndex(0);
  w->findChild<QRadioButton*>("RBFYRQ")->setChecked(true);
  // The self-paid part takes the second name column away altogether, so the layout itself changes
  // and not just the amounts in it.
  w->RadioGroup1Items->button(1)->setChecked(true);
  w->BtnQueryClick();
  EXPECT_LT(w->Result->columnOfField("XMMC02"), 0);
  Money self;
  for (const Booking& b : bookings_) self += parts(b).self;
  EXPECT_EQ(listed()[QStringLiteral("合计")], self);
}

// A new accounting item that the set-up table does not know yet. The run by accounting items has
// to notice this and renumber the table before it collects anything.
TEST_P(IncomeWindowsTest, AnAccountingItemRunRebuildsASetUpOutOfStepFirst) {
  db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC) values (90, '0901', '西药')");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewInpatientIncomeReport(db()));
  w->show();
  today(w.get());
  w->findChild<QRadioButton*>("ckHSXM00")->setChecked(true);
  EXPECT_TRUE(w->findChild<QComboBox*>("edHSXM00")->isEnabled());
  w->BtnQueryClick();
  // The serials follow the order of the codes. 0901 sorts right after 09 and takes place 10, which
  // moves the old 10, 11 and 12 up by one, so the last entry reads 13=12.
  QStringList serials;
  QSqlQuery q = db().select("select XLH000, BH0000 from BM_PARAMS order by XLH000");
  while (q.next()) serials << q.value(0).toString().trimmed() + "=" + q.value(1).toString().trimmed();
  q.finish();
  db().rollback();
  ASSERT_EQ(serials.size(), 13);
  EXPECT_EQ(serials.first(), "01=01");
  EXPECT_EQ(serials.at(8), "09=09");
  EXPECT_EQ(serials.at(9), "10=0901");
  EXPECT_EQ(serials.last(), "13=12");
  // The list then holds every booking under the set-up's items.
  Money all;
  for (const Booking& b : bookings_) all += parts(b).total;
  const int last = w->Result->rowCount() - 1;
  ASSERT_GE(last, 0);
  EXPECT_EQ(cell(w->Result, last, "XMJE01"), all);
}

// Three rows: the counted figures, the income taken in, and their difference.
TEST_P(IncomeWindowsTest, TheIncomeReviewComparesChargedAndTakenIn) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewIncomeReview(db()));
  w->show();
  today(w.get());
  w->BtnQueryClick();
  // Drugs enter both rows at their settled amount, while other items are counted when charged and
  // taken in when settled. Both drug lines belong to unsettled stays, so the drug columns are
  // expected at zero and the whole difference comes from the other items.
  Money western, patent, otherCharged, otherIncome;
  for (const Booking& b : bookings_) {
    const Money m = parts(b).total;
    const bool settled = b.stay >= 2;
    if (QLatin1String(b.drugClass) == QLatin1String("XY")) western += settled ? m : Money();
    else if (QLatin1String(b.drugClass) == QLatin1String("ZCY")) patent += settled ? m : Money();
    else {
      otherCharged += m;
      if (settled) otherIncome += m;
    }
  }
  const GridModel* m = w->Result;
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->editText(0, 0), QStringLiteral("统计数"));
  EXPECT_EQ(cell(m, 0, "XY"), western);
  EXPECT_EQ(cell(m, 0, "ZCY"), patent);
  EXPECT_EQ(cell(m, 0, "YL"), otherCharged);
  EXPECT_EQ(cell(m, 0, "HJ"), western + patent + otherCharged);
  EXPECT_EQ(cell(m, 1, "YL"), otherIncome);
  EXPECT_EQ(cell(m, 1, "HJ"), western + patent + otherIncome);
  EXPECT_EQ(m->editText(2, 0), QStringLiteral("差异  "));
  EXPECT_EQ(cell(m, 2, "XY"), Money());
  EXPECT_EQ(cell(m, 2, "YL"), otherCharged - otherIncome);
  EXPECT_EQ(cell(m, 2, "HJ"), otherCharged - otherIncome);
  // A day without charges: three rows of zeros.
  w->edFromDate->setDate(QDate(2000, 1, 1));
  w->edToDate->setDate(QDate(2000, 1, 1));
  w->BtnQueryClick();
  ASSERT_EQ(m->rowCount(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(cell(m, r, "HJ"), Money());
}

// The two boxes depend on each other: choosing a fee category refills the insurance categories,
// and the codes behind the shown names are in Values, at the same index as the entry.
TEST_P(IncomeWindowsTest, TheFireBrigadeAndPoliceIncomeTakesItsCategories) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewFeeCategoryIncomeReport(db()));
  w->show();
  today(w.get());
  auto* fee = w->findChild<TExpandComboBox*>("ExpComBRFB");
  auto* category = w->findChild<TExpandComboBox*>("ExpComBRLB");
  ASSERT_TRUE(fee && category);
  fee->setCurrentIndex(fee->Values.indexOf(QStringLiteral("14")));
  // Two entries because SetUp gave fee category 14 exactly the categories XF and GA. After the
  // refill neither is selected, so a choice made for another fee category cannot carry over.
  EXPECT_EQ(category->count(), 2);
  EXPECT_TRUE(category->currentText().isEmpty()) << "a refilled category starts blank";
  // Keys reach neither box.
  const int chosen = fee->currentIndex();
  // The key goes straight to the box with sendEvent, which delivers it before returning, so the
  // index can be compared at once. An ordinary combo box would move its selection on this key.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(fee, &down);
  EXPECT_EQ(fee->currentIndex(), chosen);
  // Runs the report and reads its total line. When there is no such line it returns minus one
  // cent, which no expected figure equals, so a missing total cannot be taken for a total of zero.
  const auto total = [&] {
    w->BtnQueryClick();
    const GridModel* m = w->Result;
    const int r = rowNamed(m, "XMMC01", QStringLiteral("合计"));
    return r < 0 ? Money::fromCents(-1) : cell(m, r, "XMJE01");
  };
  Money fireman;
  for (const Booking& b : bookings_)
    if (b.stay == 3) fireman += parts(b).total;
  auto* dates = w->findChild<QComboBox*>("cbbRQFS");
  dates->setCurrentIndex(dates->findText(QStringLiteral("记账日期")));
  EXPECT_EQ(total(), fireman) << "all categories of the fee category ('全')";
  // GA has no stay here, so the total line must be present and read zero.
  category->setCurrentIndex(category->Values.indexOf(QStringLiteral("GA")));
  EXPECT_EQ(total(), Money()) << "the police had nothing";
  category->setCurrentIndex(category->Values.indexOf(QStringLiteral("XF")));
  EXPECT_EQ(total(), fireman);
  // By discharge date: he left on the 10th, outside today.
  dates->setCurrentIndex(dates->findText(QStringLiteral("出院日期")));
  EXPECT_EQ(total(), Money());
  // Nothing chosen: the fee category 14, every category of it.
  category->setCurrentIndex(-1);
  fee->setCurrentIndex(-1);
  const auto sent = [&](const char* name) {
    for (const report_framework::ProcInput& in : w->spec().inputs(*w))
      if (in.name == QLatin1String(name)) return in.value.toString();
    return QString();
  };
  EXPECT_EQ(sent("AS_BRFB00"), QStringLiteral("14"));
  EXPECT_EQ(sent("AS_YBLB00"), QStringLiteral("全"));
  EXPECT_EQ(sent("AS_RQTJFS"), QStringLiteral("1"));
}

// 住院科室收入分成报表 and its bonus mode over the test's bookings: the rows
// by ordering department, the doctor group list only with its grouping, and
// a grid wider than the configured columns split over sheet pages, printed
// and saved without the last footer row.
TEST_P(IncomeWindowsTest, TheDepartmentSharingSplitsAWideResultOverPages) {
  // A doctor group with 3001 as its one member, so that there is a group to choose from.
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科组', 1)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepartmentSharingReport(db()));
  // Both modes use the same window. The mode is switched there and back, so the rest of the test
  // runs in the department mode after having been in the other.
  SetReportMode(*w, QStringLiteral("奖金收入"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("住院科室奖金收入分配报表"));
  SetReportMode(*w, QStringLiteral("科室收入"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("住院科室收入分成报表"));
  w->show();
  today(w.get());
  auto* groups = w->findChild<TExpandComboBox*>("EcombYSZ");
  auto* grouping = w->findChild<QButtonGroup*>("Rgroup_cxfs");
  ASSERT_TRUE(groups && grouping);
  EXPECT_FALSE(groups->isEnabled());
  // click() is used and not setChecked, so the button's clicked handlers run as they do for a
  // user. Grouping 2 swaps the department list for the group list, and grouping 1 takes the group
  // list away again.
  grouping->button(2)->click();
  EXPECT_TRUE(groups->isEnabled());
  EXPECT_FALSE(w->edKDKSMC->isEnabled());
  grouping->button(1)->click();
  EXPECT_FALSE(groups->isEnabled());
  w->BtnQueryClick();
  // The test's own sums by ordering department.
  std::map<QString, Money> byDept;
  Money all;
  for (const Booking& b : bookings_) {
    byDept[b.dept == 201 ? QStringLiteral("内科") : b.dept == 202 ? QStringLiteral("外科") : QStringLiteral("东院内科")] +=
        parts(b).total;
    all += parts(b).total;
  }
  const GridModel* m = w->Result;
  ASSERT_EQ(m->rowCount(), int(byDept.size()) + 1);
  for (const auto& [name, sum] : byDept) EXPECT_EQ(cell(m, rowNamed(m, "BMMC00", name), "XMHJ00"), sum) << name.toStdString();
  EXPECT_EQ(m->editText(m->rowCount() - 1, m->columnOfField("BMMC00")), QStringLiteral("总 计"));
  EXPECT_EQ(cell(m, m->rowCount() - 1, "XMHJ00"), all);
  // A changed period stops the two prints, not the export.
  w->edToTime->setTime(QTime(23, 59, 58));
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  EXPECT_TRUE(w->btnExcel->isEnabled());
  const QStringList captions = shownCaptions(m);
  EXPECT_EQ(captions.mid(0, 2), (QStringList{"科室名称", "合 计"}));
  // The visible columns less the name and the sum, leaving the item columns. More than two are
  // needed for the split below to have anything to split.
  const int items = int(captions.size()) - 2;
  EXPECT_GT(items, 2);

  // Split at 2 value columns and 2 rows a page: the name repeats on every
  // page; the blocks run across the column pages of the first rows first.
  const Params_Scope params;
  // The second window is created after these three parameters are set, so it works with them from
  // the start. The first window keeps its own result, and its item count is used in the sums
  // below.
  Params().ParamEJBBSFCF = QStringLiteral("Y");
  Params().ParamEJBBCFLS = 2;
  Params().ParamEJBBCFHS = 2;
  std::unique_ptr<report_framework::TfrmReportWindow> split(NewDepartmentSharingReport(db()));
  split->show();
  today(split.get());
  split->findChild<QButtonGroup*>("Rgroup_cxfs")->button(1)->click();
  split->BtnQueryClick();
  printing::Workbook printed;
  // Catches the sheet instead of sending it to a printer. The function refers to a local variable
  // and is stored outside the test, so it is taken out again directly after the click.
  report_framework::SetSplitPrintSink([&](const printing::Workbook& book) {
    printed = book;
    return QString();
  });
  split->BtnTSDY->click();
  report_framework::SetSplitPrintSink({});
  const int rows = split->Result->rowCount(), values = items + 1;
  const int rowPages = (rows + 1) / 2, columnPages = (values + 1) / 2;
  EXPECT_EQ(printed.maxRow, rowPages * columnPages * 6);
  EXPECT_EQ(printed.text(1, 1), title(*split));
  EXPECT_TRUE(printed.text(2, 1).endsWith(QStringLiteral("  第1页"))) << printed.text(2, 1).toStdString();
  EXPECT_EQ(printed.text(3, 1), QStringLiteral("科室名称"));
  EXPECT_EQ(printed.text(3, 2), QStringLiteral("合 计"));
  EXPECT_EQ(printed.text(9, 1), QStringLiteral("科室名称")) << "the second block: the next column page";
  EXPECT_TRUE(printed.text(6, 1).startsWith(QStringLiteral("审核人"))) << printed.text(6, 1).toStdString();
  // 导出Excel: the same sheet saved, less its last footer row.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("split.xlsx"));
  // Answers the question for a file name with a path in the temporary folder, so no dialog opens.
  // It captures locals as the print hook does and is removed just as soon.
  report_framework::SetSplitSaveChooser([&] { return file; });
  split->btnExcel->click();
  report_framework::SetSplitSaveChooser({});
  const printing::testing::XlsxSheet sheet = printing::testing::ReadXlsx(file);
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.text(QStringLiteral("A3")), QStringLiteral("科室名称"));
  // The last line of the printed sheet is the footer of the last block, so this is the cell that
  // must be blank in the saved file. The first block's footer at A6 stays, which shows that just
  // the last one is dropped.
  const QString lastFooter = QStringLiteral("A%1").arg(printed.maxRow);
  EXPECT_TRUE(sheet.text(lastFooter).isEmpty()) << "the last block's footer row is left out";
  EXPECT_TRUE(sheet.text(QStringLiteral("A6")).startsWith(QStringLiteral("审核人")));
}

// 住院医生记帐(结算)收入报表 over the test's bookings: a row per ordering
// doctor with his drugs and ratio, under his group's row when asked, and the
// current doctor printed alone.
TEST_P(IncomeWindowsTest, TheDoctorsIncomeTotalsEachDoctorsBookings) {
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科组', 1)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewDoctorIncomeReport(db()));
  w->show();
  today(w.get());
  w->BtnQueryClick();
  std::map<QString, Money> total, drugs;
  Money all;
  for (const Booking& b : bookings_) {
    // Follows the rule in row(): department 202 is the second doctor, and the other two
    // departments fall to the first. The east branch's line thus counts for 李明.
    const QString doctor = b.dept == 202 ? QStringLiteral("张华") : QStringLiteral("李明");
    total[doctor] += parts(b).total;
    if (drug(b)) drugs[doctor] += parts(b).total;
    all += parts(b).total;
  }
  const GridModel* m = w->Result;
  ASSERT_EQ(m->rowCount(), 3) << "two doctors and the total";
  for (const auto& [doctor, sum] : total) {
    const int r = rowNamed(m, "BMMC00", doctor);
    ASSERT_GE(r, 0) << doctor.toStdString();
    EXPECT_EQ(cell(m, r, "XMHJ01"), sum);
    EXPECT_EQ(cell(m, r, "YPHJ01"), drugs[doctor]);
    // A fraction here, not the percentage of the ward report. For 张华 it is 25 / 75, rounded to
    // 0.33.
    EXPECT_EQ(cell(m, r, "YPBL00"), Money::fromDouble(drugs[doctor].toDouble() / sum.toDouble()).rounded(2));
  }
  EXPECT_EQ(m->editText(2, m->columnOfField("BMMC00")), QStringLiteral("合计"));
  EXPECT_EQ(cell(m, 2, "XMHJ01"), all);
  EXPECT_FALSE(m->column(m->columnOfField("SFXM98")).visible) << "the discharged count needs its parameter";
  EXPECT_EQ(title(*w), QStringLiteral("市一院住院医生核算项目记帐收入报表(发票项目)"));
  // Under the groups: 内科组 over 李明, 张华 under 未分组, names indented.
  w->findChild<QRadioButton*>("RBYSZFZXS")->setChecked(true);
  w->BtnQueryClick();
  QStringList names;
  for (int r = 0; r < m->rowCount(); ++r) names << m->editText(r, m->columnOfField("BMMC00"));
  // Compared without trimming, because the five leading spaces are what marks a doctor as standing
  // under a group. 张华 was put into no group and must appear under 未分组 instead of being left out.
  EXPECT_EQ(names, (QStringList{"内科组", "     李明", "未分组", "     张华", "合计"}));
  // The discharged count under its parameter.
  storeParam("ZY_ZYYSJZSRXSCYRS", "Y");
  w->BtnQueryClick();
  const int discharged = w->Result->columnOfField("SFXM98");
  EXPECT_TRUE(w->Result->column(discharged).visible);
  EXPECT_EQ(w->Result->column(discharged).caption, QStringLiteral("出院人数"));
}

// 转区病人收入报表: the first stay's ECG ordered by the surgical ward makes
// it a transfer: a row for each of its wards, the total their sum; "过滤刷新"
// before a run says so; the patient's state only at the second level.
TEST_P(IncomeWindowsTest, TheTransferredStaysShowEachWardsPart) {
  // Changes the ordering ward of stay 0's item 6 and nothing else. Its 25 then counts for the
  // surgical ward, while the stay's other three lines remain with the medical one.
  db().exec("update ZY_FYMX00 set KDBQ00 = 302 where ZYID00 = :z and XMBH00 = 6", {{":z", stays_[0].stay}});
  db().commit();
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewTransferIncomeReport(db()));
  w->show();
  today(w.get());
  // Pressed before the first run, when there is nothing to filter yet; the window answers with a
  // message.
  w->findChild<QPushButton*>("btnGLSX")->click();
  EXPECT_TRUE(messages.texts().contains(QStringLiteral("请先点统计操作"))) << messages.texts().join('|').toStdString();
  w->BtnQueryClick();
  Money medical, surgical;
  for (const Booking& b : bookings_)
    if (b.stay == 0) (b.item == 6 ? surgical : medical) += parts(b).total;
  const GridModel* m = w->Result;
  ASSERT_EQ(m->rowCount(), 3);
  const int here = rowNamed(m, "BMMC00", QStringLiteral("内科病区")), there = rowNamed(m, "BMMC00", QStringLiteral("外科病区"));
  ASSERT_GE(here, 0);
  ASSERT_GE(there, 0);
  EXPECT_EQ(cell(m, here, "XMHJ01"), medical);
  // The ward where the patient now lies is marked 在区 and the other one 转出, so the mark tells the
  // two rows of one stay apart.
  EXPECT_EQ(m->editText(here, m->columnOfField("GZZT00")), QStringLiteral("在区"));
  EXPECT_EQ(cell(m, there, "XMHJ01"), surgical);
  EXPECT_EQ(m->editText(there, m->columnOfField("GZZT00")), QStringLiteral("转出"));
  EXPECT_EQ(m->editText(2, m->columnOfField("BMMC00")), QStringLiteral("合计"));
  EXPECT_EQ(cell(m, 2, "XMHJ01"), medical + surgical);
  EXPECT_FALSE(m->column(m->columnOfField("BRZT00")).visible);
  // The last entry of interest, the second accounting level, which the title names as well. The
  // state column hidden before must now be visible and filled.
  w->ExpandComboBox1->setCurrentIndex(2);
  w->BtnQueryClick();
  EXPECT_TRUE(w->Result->column(w->Result->columnOfField("BRZT00")).visible);
  EXPECT_EQ(w->Result->editText(0, w->Result->columnOfField("BRZT00")), QStringLiteral("在院"));
  EXPECT_EQ(title(*w), QStringLiteral("市一院转区病人核算项目记帐收入报表(二级核算项目)"));
}

// 住院收入分科汇总报表 over the test's bookings: each ward's caption row over
// the departments that ordered under it, "科室汇总" selecting the same batch
// again with the departments over all the wards, the next run and another
// grouping taking the held batch away.
TEST_P(IncomeWindowsTest, TheIncomeByWardShowsEachWardsDepartmentsAndTheirSummary) {
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewIncomeByWardReport(db()));
  w->show();
  today(w.get());
  auto* summary = w->findChild<QCheckBox*>("chk_BQKSHZ");
  ASSERT_TRUE(summary);
  // Checked with no batch held, to show that the box alone starts no run. It is cleared again so
  // that the first real run gives the plain layout.
  summary->setChecked(true);
  EXPECT_EQ(w->Result->rowCount(), 0) << "科室汇总 before a run does nothing";
  summary->setChecked(false);
  w->BtnQueryClick();
  std::map<QString, Money> byWard, byDept;
  std::map<std::pair<QString, QString>, Money> byWardDept;
  Money all;
  for (const Booking& b : bookings_) {
    const Money m = parts(b).total;
    byWard[wardName(b)] += m;
    byDept[deptName(b.dept)] += m;
    byWardDept[{wardName(b), deptName(b.dept)}] += m;
    all += m;
  }
  // Caption rows name a ward under "项目"; the rows under one are its departments.
  const auto walk = [](const GridModel* m) {
    std::map<std::pair<QString, QString>, Money> out;
    QString current;
    for (int r = 0; r < m->rowCount(); ++r) {
      const QString caption = m->editText(r, m->columnOfField("GHRQ")).trimmed();
      if (!caption.isEmpty()) current = caption;
      out[{current, caption.isEmpty() ? m->editText(r, m->columnOfField("BMMC")).trimmed() : QString()}] = cell(m, r, "XMHJ00");
    }
    return out;
  };
  const GridModel* m = w->Result;
  auto shown = walk(m);
  for (const auto& [ward, sum] : byWard) EXPECT_EQ((shown[{ward, QString()}]), sum) << ward.toStdString();
  for (const auto& [key, sum] : byWardDept) EXPECT_EQ(shown[key], sum) << key.first.toStdString() << key.second.toStdString();
  EXPECT_EQ(m->editText(m->rowCount() - 1, m->columnOfField("GHRQ")), QStringLiteral("合计"));
  EXPECT_EQ(cell(m, m->rowCount() - 1, "XMHJ00"), all);
  // With these bookings there are 2 ward rows, 3 pairs of ward and department and 1 total, 6 in
  // all. The count catches rows that match none of the expected keys.
  EXPECT_EQ(int(shown.size()), int(byWard.size() + byWardDept.size()) + 1);
  const QStringList captions = shownCaptions(m);
  EXPECT_EQ(captions.mid(0, 3), (QStringList{"项目", "科室", "合计"}));
  EXPECT_TRUE(captions.contains(QStringLiteral("床位费")));
  EXPECT_FALSE(m->column(m->columnOfField("GHKS80")).visible) << "a column of no caption";
  EXPECT_FALSE(m->column(m->columnOfField("BEIZH1")).visible);
  EXPECT_EQ(m->fixedColumns(), 3);

  // 科室汇总: the same batch again, each department over the wards.
  const qint64 first = w->batch();
  summary->setChecked(true);
  EXPECT_EQ(w->batch(), first);
  shown = walk(w->Result);
  for (const auto& [dept, sum] : byDept) EXPECT_EQ((shown[{QStringLiteral("科室汇总"), dept}]), sum) << dept.toStdString();
  for (const auto& [ward, sum] : byWard) EXPECT_EQ((shown[{ward, QString()}]), sum) << ward.toStdString();
  // In the summary the departments no longer stand under their wards: 2 wards, the summary's
  // caption, 3 departments and the total make 7.
  EXPECT_EQ(int(shown.size()), int(byWard.size() + byDept.size()) + 2) << "the wards, the summary's caption and rows, the total";
  summary->setChecked(false);

  // The next run takes the previous batch away, rows and captions.
  w->BtnQueryClick();
  EXPECT_NE(w->batch(), first);
  EXPECT_EQ(rowsOf("BM_GHKSTJ", first), 0);
  EXPECT_EQ(rowsOf("BM_GHKSTJ_KSDY00", first), 0);

  // Another grouping: the batch goes; the departments a charge can be credited to.
  const qint64 held = w->batch();
  w->findChild<QRadioButton*>("RadioButton3")->click();
  EXPECT_EQ(w->batch(), 0);
  EXPECT_EQ(rowsOf("BM_GHKSTJ", held), 0);
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), QStringLiteral("科室"));
  EXPECT_FALSE(summary->isVisibleTo(w.get()));
  // The list is filled anew for the grouping: it starts with the entry for all, and holds wards
  // beside departments, since both can be credited with a charge.
  EXPECT_EQ(w->edZXKSMC->itemText(0), QStringLiteral("所有科室"));
  EXPECT_GE(w->edZXKSMC->findText(QStringLiteral("内科")), 0);
  EXPECT_GE(w->edZXKSMC->findText(QStringLiteral("内科病区")), 0);
  w->BtnQueryClick();
  shown = walk(w->Result);
  for (const auto& [dept, sum] : byDept) EXPECT_EQ((shown[{dept, QString()}]), sum) << dept.toStdString();
  // The same pairs as before with their halves exchanged: now the department is the caption and
  // the wards stand below it.
  for (const auto& [key, sum] : byWardDept) EXPECT_EQ((shown[{key.second, key.first}]), sum);

  auto* firstLevel = w->findChild<TExpandComboBox*>("ExpandComboBox2");
  EXPECT_FALSE(firstLevel->isVisibleTo(w.get())) << "invoice items need no first-level item";
  w->ExpandComboBox1->setCurrentIndex(1);
  EXPECT_TRUE(firstLevel->isVisibleTo(w.get()));
  EXPECT_EQ(title(*w), QStringLiteral("市一院住院收入分科汇总统计表(所有病人)"));
  EXPECT_TRUE(w->spec().gridSubtitle(*w).startsWith(QStringLiteral("记账时间:")));
}

// The window's split print: two fixed columns and size 9 from its own
// setting, pages across, the auditor on the period line; "N" and the bad
// settings.
TEST_P(IncomeWindowsTest, TheIncomeByWardSplitsOnItsOwnSetting) {
  // Saved before the changes, since this test alters the page size several times and also uses
  // ASSERT.
  const Params_Scope params;
  Params().ParamEJBBCFLS = 4;
  Params().ParamEJBBCFHS = 25;
  // Two fixed columns and size 9. Together with 4 columns a page this leaves 2 further columns on
  // each page.
  storeParam("ZY_EJBBCFGDLSYJMXZTDX", "2,9");
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewIncomeByWardReport(db()));
  w->show();
  today(w.get());
  w->BtnQueryClick();
  int columns = 0;
  for (int c = 0; c < w->Result->columnCount(); ++c) columns += w->Result->column(c).visible ? 1 : 0;
  std::vector<printing::Workbook> sheets;
  // Collects the sheets in a list, so that the number of print calls can be checked too. It
  // remains installed for the bad settings below, where the list has to stay empty.
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    sheets.push_back(b);
    return QString();
  });
  w->BtnTSDY->click();
  ASSERT_EQ(sheets.size(), 1u);
  const printing::Workbook& b = sheets.front();
  // The fixed columns are repeated and so do not count; the rest is divided by two and rounded up.
  // Nine visible columns would give (9 - 2 + 1) / 2 = 4 pages.
  const int pages = (columns - 2 + 1) / 2;  // two further columns a page
  EXPECT_EQ(b.maxRow, pages * 29);
  EXPECT_EQ(b.maxCol, 4);
  EXPECT_EQ(b.paperCode, 8);
  EXPECT_FALSE(b.landscape);
  EXPECT_TRUE(b.text(2, 1).contains(QStringLiteral("审核人:_________"))) << b.text(2, 1).toStdString();
  EXPECT_TRUE(b.text(2, 1).endsWith(QStringLiteral("  第1页,共%1页").arg(pages))) << b.text(2, 1).toStdString();
  EXPECT_EQ(b.text(3, 1), QStringLiteral("项目"));
  EXPECT_EQ(b.text(3, 2), QStringLiteral("科室"));
  EXPECT_EQ(b.text(3, 3), QStringLiteral("合计"));
  EXPECT_EQ(b.text(29 + 3, 1), QStringLiteral("项目")) << "the fixed columns on the next page";
  EXPECT_EQ(b.format(4, 1).fontSize, 9);
  EXPECT_EQ(b.format(1, 1).fontSize, 9);
  EXPECT_EQ(b.format(4, 3).hAlign, printing::CellHAlign::Right);
  EXPECT_EQ(b.format(4, 1).hAlign, printing::CellHAlign::Left);
  EXPECT_TRUE(b.text(29, 1).startsWith(QStringLiteral("制表人: 系统管理员"))) << b.text(29, 1).toStdString();
  EXPECT_TRUE(b.text(4 + w->Result->rowCount(), 1).isEmpty()) << "rows blank past the last";

  // Fixed columns not fewer than a page's columns, or no rows a page: nothing printed.
  for (const auto& [fixed, rows] : {std::pair{4, 25}, std::pair{2, 0}}) {
    Params().ParamEJBBCFHS = rows;
    // The text built here is a temporary. It lives until the end of the full statement, so the
    // pointer handed to storeParam is valid for the whole call.
    storeParam("ZY_EJBBCFGDLSYJMXZTDX", QStringLiteral("%1,9").arg(fixed).toLatin1().constData());
    std::unique_ptr<report_framework::TfrmReportWindow> bad(NewIncomeByWardReport(db()));
    bad->show();
    today(bad.get());
    bad->BtnQueryClick();
    sheets.clear();
    // Cleared on each pass, so that the message found afterwards belongs to this window and not to
    // the one before.
    messages.shown.clear();
    bad->BtnTSDY->click();
    EXPECT_TRUE(sheets.empty()) << fixed << "," << rows;
    EXPECT_TRUE(messages.sawText(QStringLiteral("拆分打印失败!"))) << fixed << "," << rows;
  }
  report_framework::SetSplitPrintSink({});

  // "N": the grid printer, with the plain footer.
  Params().ParamEJBBCFHS = 25;
  storeParam("ZY_EJBBCFGDLSYJMXZTDX", "N");
  std::unique_ptr<report_framework::TfrmReportWindow> plain(NewIncomeByWardReport(db()));
  plain->show();
  today(plain.get());
  plain->BtnQueryClick();
  DialogAnswerer answerer;
  // Turns the print dialog down. By then the window has handed its title and footers to the print
  // service, and that is where the test reads them.
  answerer.answer({DialogAnswerer::reject});
  plain->BtnTSDY->click();
  answerer.stop();
  EXPECT_EQ(printing::PrintGridData().title, title(*plain));
  // The auditor stands on the period line in the split print alone. In the grid print he belongs
  // to the footer, so the subtitle must be free of him.
  EXPECT_FALSE(printing::PrintGridData().subtitle.contains(QStringLiteral("审核人")));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: ")));
}

// Two or three numbers switch the split on, spaces around them allowed, and a missing third number
// means 0. A single number, a part that is no number, or a fourth part leaves it off.
TEST(IncomeSplitSettings, TheWardReportsSettingIsFixedColumnsSizeAndSwitch) {
  struct Case {
    const char* value;
    bool on;
    int fixed, size, landscape;
  };
  const Case cases[] = {{"N", false, 0, 0, 0},       {"2", false, 0, 0, 0},     {"2,9", true, 2, 9, 0},
                        {" 3, 10, 1 ", true, 3, 10, 1}, {"2,x", false, 0, 0, 0}, {"2,9,1,4", false, 0, 0, 0}};
  for (const Case& c : cases) {
    const WardSplitSetting s = ParseWardSplitSetting(QString::fromLatin1(c.value));
    EXPECT_EQ(s.on, c.on) << c.value;
    // For a setting that is off the other fields are not looked at, so they carry no promise.
    if (!c.on) continue;
    EXPECT_EQ(s.fixedColumns, c.fixed) << c.value;
    EXPECT_EQ(s.fontSize, c.size) << c.value;
    EXPECT_EQ(s.landscape, c.landscape) << c.value;
  }
}

// Two settings with fallbacks of their own. Numbers that cannot be read give 8 columns and 25
// rows, or size 11 and width 14. Empty texts part ways: the split counts as on, the own format as
// off.
TEST(IncomeSplitSettings, TheDepartmentReportsSettingsKeepTheirDefaults) {
  struct Case {
    const char *split, *own;
    bool on;
    int columns, rows;
    bool ownFormat;
    int size, width, copies;
  };
  const Case cases[] = {{"N,8,25", "N,11,14", false, 8, 25, false, 11, 14, 1},
                        {"Y,6,20", "Y,10,12,2", true, 6, 20, true, 10, 12, 2},
                        {"Y,a,b", "Y,x,y,3", true, 8, 25, true, 11, 14, 1},
                        {"Y", "Y", true, 8, 25, true, 11, 14, 1},
                        {"", "", true, 8, 25, false, 11, 14, 1}};
  for (const Case& c : cases) {
    const DepartmentIncomeSettings s = ParseDepartmentIncomeSettings(QString::fromLatin1(c.split), QString::fromLatin1(c.own));
    EXPECT_EQ(s.split, c.on) << c.split;
    EXPECT_EQ(s.columns, c.columns) << c.split;
    EXPECT_EQ(s.rows, c.rows) << c.split;
    EXPECT_EQ(s.ownFormat, c.ownFormat) << c.own;
    EXPECT_EQ(s.fontSize, c.size) << c.own;
    EXPECT_EQ(s.itemWidth, c.width) << c.own;
    EXPECT_EQ(s.copies, c.copies) << c.own;
  }
}

// 住院科室收入报表 over the test's bookings: the item list by ordering
// department with its subtotals, printed through its template (the file or
// the program's copy); the cross-tab by department and by doctor group; the
// copies side by side.
TEST_P(IncomeWindowsTest, TheDepartmentIncomeListsAndCrossTabulatesTheBookings) {
  db().exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科组', 1)");
  db().exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (3001, 1)");
  db().commit();
  const Params_Scope params;
  // Own format on, size 10, item width 12, two copies. The width and the copies are checked
  // further down, on the cross-tab's columns and on its print.
  Params().ParamJZSRKSSRSFZDZTJKD = QStringLiteral("Y,10,12,2");
  QTemporaryDir programDir;
  setProgramDir(programDir.path());  // no layouts: the program's copy
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepartmentIncomeReport(db()));
  w->show();
  today(w.get());
  w->BtnQueryClick();
  std::map<QString, Money> byItem, byDept, byGroup;
  std::map<std::pair<QString, QString>, Money> byItemDept;
  Money all;
  for (const Booking& b : bookings_) {
    const Money m = parts(b).total;
    byItem[QString::fromUtf8(b.invoiceName)] += m;
    byItemDept[{QString::fromUtf8(b.invoiceName), deptName(b.dept)}] += m;
    byDept[deptName(b.dept)] += m;
    // The doctor of department 202 is in no group, so that money is expected under a blank name.
    // rowNamed trims both sides, which lets the single space match it.
    byGroup[b.dept == 202 ? QStringLiteral(" ") : QStringLiteral("内科组")] += m;
    all += m;
  }
  const GridModel* m = w->Result;
  // Keyed by item and department. 床位费, for one, has 60 + 30 = 90 under 内科 and 30 under 外科, and 120
  // on its subtotal line.
  std::map<std::pair<QString, QString>, Money> listed;
  for (int r = 0; r < m->rowCount(); ++r)
    listed[{m->editText(r, m->columnOfField("XMMC01")), m->editText(r, m->columnOfField("XMMC02"))}] = cell(m, r, "XMJE01");
  for (const auto& [key, sum] : byItemDept) EXPECT_EQ(listed[key], sum) << key.first.toStdString() << key.second.toStdString();
  for (const auto& [item, sum] : byItem) EXPECT_EQ((listed[{item, QStringLiteral(" 小计")}]), sum) << item.toStdString();
  EXPECT_EQ((listed[{QStringLiteral("合 计"), QString()}]), all);
  // 7 pairs of item and department, 6 item subtotals and the grand total make 14 lines.
  EXPECT_EQ(int(listed.size()), int(byItemDept.size() + byItem.size()) + 1);
  EXPECT_EQ(shownCaptions(m), (QStringList{"项目", "科室", "金额"})) << "no purchase amounts kept";
  EXPECT_EQ(title(*w), QStringLiteral("市一院(全部)住院科室收入报表(所有病人)"));

  // The list prints through the program's copy of its template, then through the file.
  w->BtnPrint->click();
  QString printed = previewTexts();
  EXPECT_TRUE(printed.contains(title(*w))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("系统管理员")));
  EXPECT_TRUE(printed.contains(QStringLiteral("东院内科")));
  // The subtotal lines belong to the grid and must not reach the printed page.
  EXPECT_FALSE(printed.contains(QStringLiteral(" 小计")));
  QString editing;
  // Stands in for the template editor and notes the path it is given. An empty note after the
  // shortcut therefore means that the editor was not called.
  w->SetTemplateEditor([&](const QString& path) { return !(editing = path).isEmpty(); });
  w->FormKeyDown(Qt::Key_F12, Qt::ControlModifier);
  EXPECT_TRUE(messages.sawText(QStringLiteral("住院科室收入汇总报表.fr3打印模板不存在，请和管理员联系！")));
  EXPECT_TRUE(editing.isEmpty());
  QDir(programDir.path()).mkdir(QStringLiteral("layouts"));
  {
    // Written in a block of its own: the file is closed, and its content flushed, when f goes out
    // of scope, before the print below reads it.
    QFile f(QDir(programDir.path()).filePath(QStringLiteral("layouts/住院科室收入汇总报表.layout")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("layout 住院科室收入汇总报表 caption=\"科室收入\"\n"
            "page Page1 width=210 height=297\n"
            "band pageheader height=10\n"
            "  text x=0 y=0 w=60 h=5 text=\"本院格式\"\n"
            "  field MemoTitle x=60 y=0 w=100 h=5\n"
            "band detail height=5\n"
            "  field MemoXMMC01 x=0 y=0 w=60 h=5 data=XMMC01\n");
  }
  // The same window prints again without being rebuilt, so the layout is looked up at each print
  // and a file added meanwhile takes the place of the built-in copy.
  w->BtnPrint->click();
  printed = previewTexts();
  EXPECT_TRUE(printed.contains(QStringLiteral("本院格式"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("床位费")));
  w->FormKeyDown(Qt::Key_F12, Qt::ControlModifier);
  EXPECT_TRUE(editing.endsWith(QStringLiteral("住院科室收入汇总报表.layout"))) << editing.toStdString();

  // The cross-tab by department.
  w->findChild<QRadioButton*>("rb_ks")->setChecked(true);
  w->BtnQueryClick();
  // Read again after the change of display, so that the checks use the cross-tab's grid and not
  // the list's.
  m = w->Result;
  for (const auto& [dept, sum] : byDept) EXPECT_EQ(cell(m, rowNamed(m, "BMMC00", dept), "XMHJ00"), sum) << dept.toStdString();
  EXPECT_EQ(m->editText(m->rowCount() - 1, m->columnOfField("BMMC00")), QStringLiteral("总 计"));
  EXPECT_EQ(cell(m, m->rowCount() - 1, "XMHJ00"), all);
  for (int n = 76; n <= 86; ++n) EXPECT_LT(m->columnOfField(QStringLiteral("SFXM%1").arg(n)), 0) << n;
  for (int n : {99, 100, 101}) EXPECT_LT(m->columnOfField(QStringLiteral("SFXM%1").arg(n)), 0) << n;
  EXPECT_FALSE(m->column(m->columnOfField("BMBH00")).visible);
  EXPECT_EQ(shownCaptions(m).mid(0, 2), (QStringList{"科室名称", "合 计"}));
  EXPECT_TRUE(shownCaptions(m).contains(QStringLiteral("西药费")));
  EXPECT_EQ(m->column(m->columnOfField("SFXM01")).width, report_framework::CharacterPixels(12)) << "the own format's item width";
  // The parameter is changed under the open window. The number column was already in the result
  // but hidden, and the next run has to show it.
  storeParam("ZY_ZYKSSRBBSFXSKSBH", "Y");
  w->BtnQueryClick();
  EXPECT_TRUE(w->Result->column(w->Result->columnOfField("BMBH00")).visible);
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("BMBH00")).caption, QStringLiteral("科室编号"));

  // Two copies side by side on the grid printer.
  DialogAnswerer answerer;
  // The dialog is turned down; the doubled title, period and footer can be read from the print
  // service all the same.
  answerer.answer({DialogAnswerer::reject});
  w->BtnTSDY->click();
  answerer.stop();
  const QString t = title(*w), period = w->spec().gridSubtitle(*w);
  EXPECT_EQ(printing::PrintGridData().title, t + QStringLiteral(" ") + t);
  EXPECT_EQ(printing::PrintGridData().subtitle, period + QString(66, QLatin1Char(' ')) + period);
  EXPECT_EQ(printing::PrintGridData().footer1, w->Footer() + QString(64, QLatin1Char(' ')) + w->Footer());
  EXPECT_EQ(w->DBGridEh1->font().pointSize(), 11);

  // By doctor group: the groups' display only; another grouping returns to the list.
  auto* grouping = w->findChild<QButtonGroup*>("RadioGroup3");
  // Choosing the doctor group has to move the display along, because the display by department is
  // not offered there. The department list makes room for the group list at the same time.
  grouping->button(2)->click();
  EXPECT_TRUE(w->findChild<QRadioButton*>("rb_ysz")->isChecked());
  EXPECT_FALSE(w->findChild<QRadioButton*>("rb_ks")->isEnabled());
  EXPECT_TRUE(w->findChild<TExpandComboBox*>("EcombYSZ")->isVisibleTo(w.get()));
  EXPECT_FALSE(w->edKDKSMC->isVisibleTo(w.get()));
  w->BtnQueryClick();
  m = w->Result;
  EXPECT_EQ(m->column(m->columnOfField("BMMC00")).caption, QStringLiteral("医生组"));
  for (const auto& [group, sum] : byGroup) EXPECT_EQ(cell(m, rowNamed(m, "BMMC00", group), "XMHJ00"), sum) << group.toStdString();
  grouping->button(0)->click();
  EXPECT_TRUE(w->findChild<QRadioButton*>("rb_xm")->isChecked());
  EXPECT_FALSE(w->findChild<QRadioButton*>("rb_ysz")->isEnabled());
  // The list again: the cross-tab's batch went from its own table.
  const qint64 crossBatch = w->batch();
  w->BtnQueryClick();
  EXPECT_EQ(rowsOf("BM_YYSFTJ", crossBatch), 0);
  EXPECT_GT(rowsOf("BM_MZSRTJ", w->batch()), 0);
}

// The cross-tab split over pages: the name column on every page, the
// configured columns further, the page number on the period line.
TEST_P(IncomeWindowsTest, TheDepartmentIncomeSplitsItsCrossTab) {
  const Params_Scope params;
  Params().ParamJZSRKSSRSFCF = QStringLiteral("Y,2,2");
  std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepartmentIncomeReport(db()));
  w->show();
  today(w.get());
  w->findChild<QRadioButton*>("rb_ks")->setChecked(true);
  w->BtnQueryClick();
  int columns = 0;
  for (int c = 0; c < w->Result->columnCount(); ++c) columns += w->Result->column(c).visible ? 1 : 0;
  std::vector<printing::Workbook> sheets;
  report_framework::SetSplitPrintSink([&](const printing::Workbook& b) {
    sheets.push_back(b);
    return QString();
  });
  w->BtnTSDY->click();
  report_framework::SetSplitPrintSink({});
  ASSERT_EQ(sheets.size(), 1u);
  const printing::Workbook& b = sheets.front();
  const int rowPages = (w->Result->rowCount() + 1) / 2, columnPages = (columns - 1 + 1) / 2;
  EXPECT_EQ(b.maxRow, rowPages * columnPages * 6);
  EXPECT_EQ(b.maxCol, 3);
  EXPECT_EQ(b.text(2, 1), w->spec().gridSubtitle(*w) + QStringLiteral("  第1页"));
  EXPECT_EQ(b.text(3, 1), QStringLiteral("科室名称"));
  EXPECT_EQ(b.text(3, 2), QStringLiteral("合 计"));
  EXPECT_EQ(b.text(9, 1), QStringLiteral("科室名称"));
  EXPECT_EQ(b.format(1, 1).fontSize, 15);
  EXPECT_EQ(b.format(2, 1).fontSize, 12);
  EXPECT_EQ(b.format(4, 2).fontSize, 11);
  EXPECT_EQ(b.format(6, 1).fontSize, 14);
}

// One figure, several reports: the day's whole income is the same in the
// ward income's total row, the item totals' " 合计", the inpatient income's
// "合计" line, the department sharing's and the doctors' total rows, and
// the test's own sum of its bookings.
TEST_P(IncomeWindowsTest, TheReportsAgreeOnTheDaysIncome) {
  Money booked;
  for (const Booking& b : bookings_) booked += parts(b).total;
  std::map<QString, Money> shown;
  // For the reports whose total is the last row. The item totals keep theirs in row 0, and the
  // inpatient income is searched for its 合计 line, so those two are read differently.
  const auto last = [](const GridModel* m, const char* field) { return cell(m, m->rowCount() - 1, field); };
  {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewWardIncomeReport(db()));
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院病区收入报表"] = last(w->Result, "XMHJ00");
  }
  {
    auto w = std::make_unique<TfrmMZSF_MZSR00_BB>(db());
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院收入汇总报表"] = cell(w->results[0], 0, "HJJE00");
  }
  {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewInpatientIncomeReport(db()));
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院收入报表"] = cell(w->Result, rowNamed(w->Result, "XMMC01", QStringLiteral("合计")), "XMJE01");
  }
  {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepartmentSharingReport(db()));
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院科室收入分成报表"] = last(w->Result, "XMHJ00");
  }
  {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDoctorIncomeReport(db()));
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院医生记帐(结算)收入报表"] = last(w->Result, "XMHJ01");
  }
  {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewIncomeByWardReport(db()));
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院收入分科汇总报表"] = last(w->Result, "XMHJ00");
  }
  {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepartmentIncomeReport(db()));
    w->show();
    today(w.get());
    w->BtnQueryClick();
    shown["住院科室收入报表(项目)"] = last(w->Result, "XMJE01");
    // The same window once more as a cross-tab: both displays have to arrive at the same total,
    // although they read different tables.
    w->findChild<QRadioButton*>("rb_ks")->setChecked(true);
    w->BtnQueryClick();
    shown["住院科室收入报表(科室)"] = last(w->Result, "XMHJ00");
  }
  for (const auto& [report, total] : shown) EXPECT_EQ(total, booked) << report.toStdString();
}

// Tests written with TEST_P run only once they are instantiated, so this line is what brings the
// fixture's tests to life. The two settings tests are plain TEST and do not need it.
HIS_INSTANTIATE_DB_TEST(IncomeWindowsTest);

}  // namespace
}  // namespace his::income

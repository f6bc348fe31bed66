// The receipt usage report: SP_ZY_PJSYQK_RBB000 over seeded papers (runs of
// serials per kind, cashier and prefix, voided papers apart, a gap starting a
// new run, serials with '-' and other kinds left out, the period's bounds,
// the kind, cashier and serial filters, half and non-numeric ranges refused),
// and its window: a cashier missing from the staff listed with an empty
// name, the half range warned about before any run, and the detail of a row
// holding exactly the papers the row counts.
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/widgets/grid_model.h"
#include "report_framework/receipt_usage_reports.h"
#include "testing/db_fixture.h"

namespace his::report_framework {
namespace {

// Seeds papers on 20310106 for each test. The test with its own, larger set dates it 20310108, so
// the two sets never meet in one run of the procedure.
class ReceiptUsageReportTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, CZBZ00) values (9101, '9101', '票审甲', '票审甲', '1')");
    struct Paper {
      int kind, cashier;
      const char* serial;
      const char* time;
      double cash, card;
      const char* state;
    };
    // Incremented before use, so the first paper is 770001. The larger set counts from 771000,
    // which keeps the paper ids apart.
    int id = 770000;
    // Serials 101 to 103 follow each other. Number 104 exists only as the reversal "-0000104",
    // which is not counted, so 105 begins a second run. The voided 102 stays inside the first run
    // and is counted apart.
    for (const Paper& p : {Paper{3, 9101, "0000101", "09:00:00", 100, 0, "0"},
                           Paper{3, 9101, "0000102", "09:10:00", 50, 0, "1"},
                           Paper{3, 9101, "0000103", "09:20:00", 0, 30, "0"},
                           Paper{3, 9101, "0000105", "09:30:00", 20, 0, "0"},
                           Paper{8, 9101, "Y0007", "10:00:00", 200, 0, "0"},
                           Paper{8, 9199, "Y0100", "10:10:00", 10, 0, "0"},   // nobody on the staff
                           Paper{3, 9101, "-0000104", "09:25:00", -20, 0, "2"},
                           Paper{3, 9101, "0000106", "18:00:01", 5, 0, "0"},  // a second late
                           Paper{6, 9101, "0000200", "10:00:00", 0, 0, "0"}})
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, CZY000, DYRQ00, DYSJ00, XJJE00, YHKJE0, PJZT00)"
                " values (:id, :k, :s, :c, '20310106', :t, :x, :y, :z)",
                {{":id", ++id}, {":k", p.kind}, {":s", QString::fromLatin1(p.serial)}, {":c", p.cashier},
                 {":t", QString::fromLatin1(p.time)}, {":x", p.cash}, {":y", p.card}, {":z", QString::fromLatin1(p.state)}});
    // usage() ends with a rollback, and so does the window test between its steps, so the seed
    // rows must be committed to outlast them.
    db().commit();
  }

  // The rows of a run, one line each: kind cashier prefix first-last then
  // papers/amount voided/amount valid/amount; or the refusal.
  QStringList usage(const QString& kind, qint64 cashier, const QString& start = {}, const QString& end = {},
                    const QString& toTime = "18:00:00") {
    // The procedure writes its runs to BM_GHKSTJ under a batch id it hands back in AD_ID0000; the
    // rows are then selected by that id. From and to date are the same day, so only the times
    // narrow the period.
    StoredProc p(db(), "SP_ZY_PJSYQK_RBB000");
    p.set("AS_KSRQ00", "20310106").set("AS_JSRQ00", "20310106").set("AS_KSSJ00", "08:00:00").set("AS_JSSJ00", toTime);
    p.set("AS_PJQS00", start).set("AS_PJZZ00", end).set("AS_PJLXMC", kind).set("AD_SFY000", cashier);
    p.set("AS_YYID00", "0");
    p.exec();
    QStringList out;
    // A refusal comes back as a one-line list, so refused and successful cases can share one table
    // and one comparison.
    if (!p.succeeded()) {
      db().rollback();
      return {QStringLiteral("refused: ") + p.userMessage()};
    }
    QSqlQuery q = db().select("select GHKS10, GHKS01, BEIZH5, BEIZH1, BEIZH2, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08,"
                              " GHKS09, BEIZH3, BEIZH4 from BM_GHKSTJ where ID0000 = :id order by DYID00, GHKS01, BEIZH1",
                              {{":id", p.get("AD_ID0000")}});
    while (q.next()) {
      // n turns a count or code into whole-number text whatever numeric type the driver returns; m
      // formats an amount with two decimals, such as 180.00.
      auto n = [&](int i) { return QString::number(qRound64(q.value(i).toDouble())); };
      auto m = [&](int i) { return Money::fromVariant(q.value(i)).toString(); };
      // The first call fills the nine lowest placeholders in one pass, the second the remaining
      // %10 and %11. An empty prefix prints nothing, while "Y" prints as "Y:" before the first
      // serial.
      out << QStringLiteral("%1 %2 %3%4-%5 %6/%7 %8/%9 %10/%11")
                 .arg(n(0), n(1), q.value(2).toString().isEmpty() ? QString() : q.value(2).toString() + ":",
                      q.value(3).toString(), q.value(4).toString(), n(5), m(6), n(7), m(8))
                 .arg(n(9), m(10));
    }
    // Drops the scratch rows the procedure wrote, after they have been read into the list, so the
    // next case starts without them.
    db().rollback();
    return out;
  }
};

TEST_P(ReceiptUsageReportTest, PapersAreCountedPerRunOfSerials) {
  // Papers 101, 102 and 103 add up to 100 + 50 + 30 = 180.00. The voided 102 accounts for 50.00,
  // which leaves two valid papers of 130.00.
  const QString run1 = "3 9101 0000101-0000103 3/180.00 1/50.00 2/130.00";
  const QString run2 = "3 9101 0000105-0000105 1/20.00 0/0.00 1/20.00";
  const QString deposit = "8 9101 Y:Y0007-Y0007 1/200.00 0/0.00 1/200.00";
  const QString stranger = "8 9199 Y:Y0100-Y0100 1/10.00 0/0.00 1/10.00";
  struct Case {
    const char* label;
    const char* kind;
    qint64 cashier;
    const char *start, *end, *to;
    QStringList expected;
  };
  // "0" and a blank kind both mean every kind. The serial filter works before runs are formed: 102
  // to 105 cuts the first run to 50 + 30 = 80.00 with 50.00 voided. The end time is included, so
  // moving it to 18:00:01 lets 106 join 105 for 25.00. "1O1" holds the letter O, which makes it no
  // number.
  const Case cases[] = {
      {"every kind and cashier", "0", 0, "", "", "18:00:00", {run1, run2, deposit, stranger}},
      {"a blank kind", "", 0, "", "", "18:00:00", {run1, run2, deposit, stranger}},
      {"one kind by name", "住院发票", 0, "", "", "18:00:00", {run1, run2}},
      {"a kind the report leaves out", "收费员缴款单", 0, "", "", "18:00:00", {}},
      {"one cashier", "0", 9199, "", "", "18:00:00", {stranger}},
      {"serials as numbers", "0", 9101, "102", "105", "18:00:00",
       {"3 9101 0000102-0000103 2/80.00 1/50.00 1/30.00", run2}},
      {"the late paper inside a wider period", "住院发票", 9101, "", "", "18:00:01",
       {run1, "3 9101 0000105-0000106 2/25.00 0/0.00 2/25.00"}},
      {"half a range", "0", 0, "101", "", "18:00:00", {"refused: 起始号和终止号必须同时输入!"}},
      {"a range that is no number", "0", 0, "1O1", "105", "18:00:00", {"refused: 票据号必须是数字!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Kind names are Chinese and need decoding as UTF-8; the other texts are plain ASCII.
    EXPECT_EQ(usage(QString::fromUtf8(c.kind), c.cashier, QString::fromLatin1(c.start), QString::fromLatin1(c.end),
                    QString::fromLatin1(c.to)),
              c.expected);
  }
}

// Every column of every run over a day of two cashiers' papers of three
// kinds: gaps, voided papers, reprinted numbers (inside a run and at its
// end, where the later print is the last), a second prefix, a number
// written with fewer zeros, blanks around a serial, serials without digits
// or with too many left out, a paper a second before the period, and amounts
// whose sum a binary fraction cannot hold.
TEST_P(ReceiptUsageReportTest, EveryColumnOfEveryRunIsExact) {
  // A paper's amount here is the sum of cash, transfer and card, so all three are seeded. The
  // fields stand in the same order as the amount columns of the insert.
  struct Paper {
    int kind, cashier;
    const char* serial;
    const char* time;
    double cash, transfer, card;
    const char* state;
  };
  // Cashier 9101 is already there from SetUp; only the second one is added.
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, CZBZ00) values (9102, '9102', '票审乙', '票审乙', '1')");
  int id = 771000;
  // FP0004 is missing for cashier 9101 in two ways, once printed at 07:59:59 and once only as a
  // reversal, so the run breaks between 3 and 5. A serial with 19 digits is left out while the one
  // with 18 digits is kept. 0.7 + 0.1 + 0.2 falls just short of 1 in doubles, yet the report must
  // give 1.0000.
  for (const Paper& p : {Paper{3, 9101, "FP0001", "08:00:00", 100, 0, 0, "0"},
                         Paper{3, 9101, "FP0002", "08:05:00", 50, 0, 0, "1"},
                         Paper{3, 9101, "FP0002", "08:06:00", 50, 0, 0, "0"},  // the voided one printed again
                         Paper{3, 9101, "FP0003", "08:10:00", 0.2, 0.1, 0, "0"},
                         Paper{3, 9101, "FP0005", "08:20:00", 20, 0, 0, "0"},
                         Paper{3, 9101, "FP0006", "08:25:00", 0, 0, 20.05, "1"},
                         Paper{3, 9101, "FP0007", "08:30:00", 7.77, 0, 0, "0"},
                         Paper{3, 9101, "FQ0008", "08:35:00", 8, 0, 0, "0"},
                         Paper{3, 9101, "0009", "08:40:00", 9, 0, 0, "0"},
                         Paper{3, 9101, "FP08", "08:45:00", 8, 0, 0, "0"},
                         Paper{3, 9101, "FPXX", "08:50:00", 1, 0, 0, "0"},
                         Paper{3, 9101, "-FP0004", "08:55:00", -50, 0, 0, "2"},
                         Paper{3, 9101, "FP1234567890123456789", "08:56:00", 1, 0, 0, "0"},
                         Paper{3, 9101, "FP0004", "07:59:59", 4, 0, 0, "0"},
                         Paper{3, 9102, " FP0004 ", "09:00:00", 40, 0, 0, "0"},
                         Paper{3, 9102, "FP0009", "09:05:00", 9, 0, 0, "1"},
                         Paper{3, 9102, "FP0010", "09:10:00", 0.7, 0.1, 0.2, "0"},
                         Paper{8, 9101, "Y0010", "10:00:00", 100, 0, 0, "0"},
                         Paper{8, 9101, "Y0011", "10:05:00", 100, 0, 0, "1"},
                         Paper{8, 9101, "Y0011", "10:06:00", 100, 0, 0, "0"},  // the run's last number again
                         Paper{8, 9101, "Y0013", "10:10:00", 30, 0, 0, "0"},
                         Paper{8, 9102, "Y0012", "10:15:00", 12, 0, 0, "0"},
                         Paper{4, 9102, "T0001", "10:20:00", 5, 0, 0, "0"},
                         Paper{6, 9101, "J0001", "10:25:00", 500, 0, 0, "0"},
                         Paper{10, 9101, "123456789012345678", "11:00:00", 1, 0, 0, "0"}})
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, CZY000, DYRQ00, DYSJ00, XJJE00, ZZJE00, YHKJE0, PJZT00)"
              " values (:id, :k, :s, :c, '20310108', :t, :x, :z, :y, :st)",
              {{":id", ++id}, {":k", p.kind}, {":s", QString::fromLatin1(p.serial)}, {":c", p.cashier},
               {":t", QString::fromLatin1(p.time)}, {":x", p.cash}, {":z", p.transfer}, {":y", p.card},
               {":st", QString::fromLatin1(p.state)}});
  db().commit();

  // Does the same as usage() but reads all fifteen columns and expects success. It uses EXPECT
  // because a fatal ASSERT cannot be used in a function that returns a value.
  auto rows = [&](const char* kind, qint64 cashier, const char* start, const char* end) {
    StoredProc p(db(), "SP_ZY_PJSYQK_RBB000");
    p.set("AS_KSRQ00", "20310108").set("AS_JSRQ00", "20310108").set("AS_KSSJ00", "08:00:00").set("AS_JSSJ00", "18:00:00");
    p.set("AS_PJQS00", QString::fromLatin1(start)).set("AS_PJZZ00", QString::fromLatin1(end));
    p.set("AS_PJLXMC", QString::fromUtf8(kind)).set("AD_SFY000", cashier).set("AS_YYID00", "0");
    p.exec();
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    // The column order matters: the loop below picks its checks by position, so a column added or
    // moved here needs the indexes changed too. Sorting by prefix and then by the first print time
    // fixes the order of a cashier's runs.
    QSqlQuery q = db().select("select DYID00, GHKS10, GHRQ00, GHKS01, BEIZH5, BEIZH1, BEIZH3, BEIZH2, BEIZH4, GHKS04,"
                              " GHKS05, GHKS06, GHKS07, GHKS08, GHKS09 from BM_GHKSTJ where ID0000 = :id"
                              " order by DYID00, GHKS01, BEIZH5, BEIZH3",
                              {{":id", p.get("AD_ID0000")}});
    QStringList out;
    while (q.next()) {
      QStringList cells;
      for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        // These positions hold the kind's name, the prefix, and the first and last serial with
        // their print times. None may be null, so a run without a prefix has to give an empty
        // text.
        if (i == 2 || (i >= 4 && i <= 8)) {
          EXPECT_FALSE(v.isNull()) << i;
          cells << v.toString();
        } else if (i == 10 || i == 12 || i == 14) {
          // An amount is kept exact to the cent, with no binary residue.
          EXPECT_EQ(v.toDouble(), Money::fromVariant(v).toDouble()) << v.toString().toStdString();
          cells << Money::fromVariant(v).toString(4);
        } else {
          cells << QString::number(qRound64(v.toDouble()));
        }
      }
      out << cells.join('|');
    }
    db().rollback();
    return out;
  };
  // kind|kind|name|cashier|prefix|first|its print|last|its print|papers|amount|voided|amount|valid|amount
  const QString noPrefix = "3|3|住院发票|9101||0009|20310108 08:40:00|0009|20310108 08:40:00|1|9.0000|0|0.0000|1|9.0000";
  // FP08 counts as number 8 and so continues FP0007, though it is written with fewer zeros and
  // keeps its own spelling as the last serial. The amount is 20 + 20.05 + 7.77 + 8 = 55.82; less
  // the voided 20.05 that leaves 35.77.
  const QString fromFive =
      "3|3|住院发票|9101|FP|FP0005|20310108 08:20:00|FP08|20310108 08:45:00|4|55.8200|1|20.0500|3|35.7700";
  // The number 8 would follow FP0007, but another prefix always means another run.
  const QString otherPrefix = "3|3|住院发票|9101|FQ|FQ0008|20310108 08:35:00|FQ0008|20310108 08:35:00|1|8.0000|0|0.0000|1|8.0000";
  // Y0011 was voided and printed again, so the first run has three papers on two numbers, and its
  // last print time is the later 10:06:00. Y0012 belongs to cashier 9102, which leaves a gap for
  // 9101 and puts Y0013 in a new run.
  const QStringList deposits{
      "8|8|预交金收据|9101|Y|Y0010|20310108 10:00:00|Y0011|20310108 10:06:00|3|300.0000|1|100.0000|2|200.0000",
      "8|8|预交金收据|9101|Y|Y0013|20310108 10:10:00|Y0013|20310108 10:10:00|1|30.0000|0|0.0000|1|30.0000",
      "8|8|预交金收据|9102|Y|Y0012|20310108 10:15:00|Y0012|20310108 10:15:00|1|12.0000|0|0.0000|1|12.0000"};
  struct Case {
    const char* label;
    const char* kind;
    qint64 cashier;
    const char *start, *end;
    QStringList expected;
  };
  // Kinds sort as numbers, with 10 after 8, and kind 6 is absent. The range 2 to 9 drops FP0001,
  // so that run starts at FP0002 with 50 + 50 + 0.3 = 100.30, of which 50.00 is voided; the Y
  // serials begin at 10 and fall outside.
  const Case cases[] = {
      {"every kind and cashier", "0", 0, "", "",
       QStringList{noPrefix,
                   "3|3|住院发票|9101|FP|FP0001|20310108 08:00:00|FP0003|20310108 08:10:00|4|200.3000|1|50.0000|3|150.3000",
                   fromFive, otherPrefix,
                   "3|3|住院发票|9102|FP|FP0004|20310108 09:00:00|FP0004|20310108 09:00:00|1|40.0000|0|0.0000|1|40.0000",
                   "3|3|住院发票|9102|FP|FP0009|20310108 09:05:00|FP0010|20310108 09:10:00|2|10.0000|1|9.0000|1|1.0000",
                   "4|4|预交金退款收据|9102|T|T0001|20310108 10:20:00|T0001|20310108 10:20:00|1|5.0000|0|0.0000|1|5.0000"} +
           deposits +
           QStringList{"10|10|住院第二联收据|9101||123456789012345678|20310108 11:00:00|123456789012345678|20310108 11:00:00|1|"
                       "1.0000|0|0.0000|1|1.0000"}},
      {"a cashier's serials 2 to 9", "0", 9101, "2", "9",
       {noPrefix, "3|3|住院发票|9101|FP|FP0002|20310108 08:05:00|FP0003|20310108 08:10:00|3|100.3000|1|50.0000|2|50.3000",
        fromFive, otherPrefix}},
      {"one kind", "预交金收据", 0, "", "", deposits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(rows(c.kind, c.cashier, c.start, c.end), c.expected);
  }
}

TEST_P(ReceiptUsageReportTest, TheWindowListsRunsAndItsDetailHoldsTheRowsPapers) {
  TfrmReportWindow* w = NewReceiptUsageReport(db());
  // Takes ownership at once, so the window is deleted even when an ASSERT below returns early.
  std::unique_ptr<TfrmReportWindow> owner(w);
  w->show();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("住院票据使用情况日报表"));
  // The day and hours of the SetUp papers; 18:00:00 as the end keeps out the paper printed a
  // second later.
  w->edFromDate->setDate(QDate(2031, 1, 6));
  w->edToDate->setDate(QDate(2031, 1, 6));
  w->edFromTime->setTime(QTime(8, 0, 0));
  w->edToTime->setTime(QTime(18, 0, 0));

  // Half a range: a warning and no run.
  auto* start = w->findChild<QLineEdit*>("UMEdtQspjh");
  auto* end = w->findChild<QLineEdit*>("UMEdtZzpjh");
  ASSERT_TRUE(start && end);
  // Each half has its own warning, depending on which end is missing. A batch of 0 afterwards
  // shows that no run was left behind.
  for (auto [s, e, text] : {std::tuple{"", "105", "终止号不为空，起始号不能为空！"},
                            std::tuple{"101", "", "起始号不为空，终止号不能为空！"}}) {
    // Cleared for each half, because the check wants exactly one message and not the one from the
    // round before.
    messages.clear();
    start->setText(QString::fromLatin1(s));
    end->setText(QString::fromLatin1(e));
    w->BtnQueryClick();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(text)});
    EXPECT_EQ(w->batch(), 0);
  }
  start->clear();
  end->clear();
  messages.clear();
  // Counted before the query so that the same count afterwards proves the window removed its
  // scratch rows. The number itself does not matter, as the table may hold rows of other runs.
  const int scratch = db().scalar("select count(*) from BM_GHKSTJ").toInt();
  db().rollback();
  w->BtnQueryClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  // The same four runs as in the first test: two of invoices, one of deposits and one of cashier
  // 9199. It is fatal because the checks below read row 0.
  ASSERT_EQ(w->Result->rowCount(), 4);
  // The grid keeps its copy of the runs; their scratch rows went with the run.
  EXPECT_EQ(w->batch(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ").toInt(), scratch);
  db().rollback();
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  EXPECT_EQ(w->BtnTSDY->text(), QStringLiteral("特殊打印(&P)"));
  const int name = w->Result->columnOfField("ZWXM00");
  EXPECT_EQ(w->Result->column(name).caption, QStringLiteral("收费员"));
  QStringList names;
  for (int r = 0; r < w->Result->rowCount(); ++r)
    names << w->Result->displayText(r, w->Result->columnOfField("GHKS01")) + "=" + w->Result->displayText(r, name);
  // Sorted so that the check is about who is listed and not about the row order.
  names.sort();
  // The cashier nobody on the staff is listed with an empty name.
  EXPECT_EQ(names, (QStringList{"9101=票审甲", "9101=票审甲", "9101=票审甲", "9199="}));
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField("GHKS10")).visible);
  // Row 0 is the run 101 to 103; the count shows as a bare 3 without decimals.
  EXPECT_EQ(w->Result->displayText(0, w->Result->columnOfField("GHKS04")), QStringLiteral("3"));

  // Every row's detail holds as many papers as the row counts, of its amount.
  for (int r = 0; r < w->Result->rowCount(); ++r) {
    SCOPED_TRACE(r);
    // CurrentUsageRow and CurrentValue both read the grid's current row, so it must be moved
    // before the detail is built.
    w->DBGridEh1->setCurrentIndex(w->Result->index(r, 0));
    TfrmZYSF_ZYPJQK_RBB0MX detail(db(), CurrentUsageRow(*w));
    detail.show();
    ASSERT_EQ(detail.Result->rowCount(), w->CurrentValue("GHKS04").toInt());
    // Voided papers count here as well: for the run 101 to 103 the detail must add up to 180.00,
    // not to the valid 130.00. Text that does not parse adds nothing and so shows up as a wrong
    // sum.
    Money sum;
    for (int d = 0; d < detail.Result->rowCount(); ++d)
      sum += Money::parse(detail.Result->editText(d, detail.Result->columnOfField("PJJE00"))).value_or(Money());
    EXPECT_EQ(sum.toString(), Money::parse(w->CurrentValue("GHKS05")).value_or(Money()).toString());
    EXPECT_TRUE(detail.BtnPrint->isEnabled());
  }
  w->DBGridEh1->setCurrentIndex(w->Result->index(0, 0));
  // Confirms that row 0 is the run whose states are checked next; otherwise a changed sort order
  // would show up only as a confusing mismatch there.
  ASSERT_EQ(w->CurrentValue("BEIZH1"), QStringLiteral("0000101"));
  TfrmZYSF_ZYPJQK_RBB0MX first(db(), CurrentUsageRow(*w));
  first.show();
  QStringList states;
  // Read by position: column 2 is the serial and column 4 the state, so a reordered detail grid
  // breaks this check. The seeded state "1" shows as 作废 and "0" as 正常.
  for (int d = 0; d < first.Result->rowCount(); ++d)
    states << first.Result->displayText(d, 2) + "=" + first.Result->displayText(d, 4);
  EXPECT_EQ(states, (QStringList{"0000101=正常", "0000102=作废", "0000103=正常"}));
  // A changed period turns both prints off.
  w->edToTime->setTime(QTime(17, 0, 0));
  // Both buttons go off on the edit alone, without a new query.
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
}

HIS_INSTANTIATE_DB_TEST(ReceiptUsageReportTest);

}  // namespace
}  // namespace his::report_framework

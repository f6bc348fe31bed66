// The lists of stays on what the tests did themselves: cancels, fee-category
// changes and kept beds through the schema's procedures, transfers as the
// ward module leaves them, stays that left without settling.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/stay_days.h"
#include "reports/statistics/stay_lists.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;

// Fixture for the statistics windows. Each test makes its own stays with the inherited admit,
// charge, deposit and settle, which commit as they go, then opens a window over a period and
// compares its rows, footers and prints with figures worked out from those calls.
class StayListsTest : public StayStatisticsTest {
 protected:
  // ASSERT_TRUE returns from this helper only: after a failed procedure the commit is skipped, the
  // test is marked failed, and the calling test still runs on with its next step.
  void exec(StoredProc& p) {
    p.exec();
    ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString() << p.systemMessage().toStdString();
    db().commit();
  }
};

// ---- the day rules ---------------------------------------------------------------------------------------------------

TEST_P(StayListsTest, TheDayRulesCountAlikeInCodeAndInSql) {
  // A fixed reference day keeps the expected numbers in the table valid whatever day the test
  // runs.
  const QDate ref(2026, 12, 17);
  struct Case {
    const char* admitted;
    const char* left;  // "" open
    int stayDays;      // to the reference day while open
    bool inAtEndOf16;  // in hospital at the end of 2026-12-16
  };
  // The days are the difference of the two dates, but at least one: the 10th to the 17th gives 7,
  // the 15th to the 15th gives 0 and is raised to 1. The last row must behave as if open, so it
  // counts from the 16th to the reference day, 1, and not to 2099.
  const Case cases[] = {
      {"20261217", "", 1, false},          // admitted today, open: at least one day
      {"20261210", "", 7, true},           // open: counts to the reference day
      {"20261215", "20261215", 1, false},  // in and out on one day
      {"20261215", "20261216", 1, false},  // out the next day: the discharge day does not count
      {"20261201", "20261217", 16, true},  // admitted before the period, out after the day
      {"20261216", "20991231", 1, true},   // the open marker
  };
  for (const Case& c : cases) {
    const QDate admitted = QDate::fromString(QString::fromLatin1(c.admitted), QStringLiteral("yyyyMMdd"));
    const QString leftText = QString::fromLatin1(c.left);
    // Both spellings of an open stay, the empty text and 20991231, become an empty optional here.
    // The SQL side further down gets them apart, as a null and as the literal text, so its
    // expressions have to treat the two alike themselves.
    std::optional<QDate> left;
    if (!leftText.isEmpty() && leftText != QLatin1String("20991231"))
      left = QDate::fromString(leftText, QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(StayDays(admitted, left, ref), c.stayDays) << c.admitted << c.left;
    // Someone who left on the 16th is no longer in at the end of that day, while someone who left
    // on the 17th still is.
    EXPECT_EQ(InHospitalAtEndOf(admitted, left, QDate(2026, 12, 16)), c.inAtEndOf16) << c.admitted << c.left;
    // The null carries the string type, so it is bound as a missing text rather than as an empty
    // one.
    const QVariant leftBind = leftText.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(leftText);
    // The table only lends one row to evaluate the expression on; its columns play no part in the
    // result. The casts give each parameter a type, since inside a bare expression there is no
    // column to take one from.
    const qint64 sqlDays =
        db().scalar(QStringLiteral("select %1 from XT_YYXX00 where YYID00 = '1001'")
                        .arg(StayDaysSql(QStringLiteral("cast(:a as varchar(8))"), QStringLiteral("cast(:l as varchar(8))"),
                                         QStringLiteral("cast(:r as varchar(8))"))),
                    {{":a", QString::fromLatin1(c.admitted)}, {":l", leftBind}, {":r", Day(ref)}})
            .toLongLong();
    EXPECT_EQ(sqlDays, c.stayDays) << c.admitted << c.left;
    // The predicate is tested where the lists would use it, in a where clause: the count is 1 if
    // it holds and 0 if not. A condition that comes out as null also drops the row and counts as
    // 0.
    const qint64 inHospital =
        db().scalar(QStringLiteral("select count(*) from XT_YYXX00 where YYID00 = '1001' and %1")
                        .arg(InHospitalAtEndOfSql(QStringLiteral("cast(:a as varchar(8))"),
                                                  QStringLiteral("cast(:l as varchar(8))"), QStringLiteral("cast(:d as varchar(8))"))),
                    {{":a", QString::fromLatin1(c.admitted)}, {":l", leftBind}, {":d", QStringLiteral("20261216")}})
            .toLongLong();
    EXPECT_EQ(inHospital == 1, c.inAtEndOf16) << c.admitted << c.left;
  }
  // Kept beds count both ends: one day for a bed kept and freed on one day,
  // three for one kept over three days, to the period's end while kept.
  const struct {
    // Unlike stay days, the last day counts here: the 15th to the 17th is 3. The open bed runs to
    // the period end passed below, the 18th, so 15, 16, 17 and 18 make 4.
    const char* first;
    const char* last;
    int days;
  } kept[] = {{"20261217", "20261217", 1}, {"20261215", "20261217", 3}, {"20261215", "", 4}};
  for (const auto& k : kept) {
    const QString last = QString::fromLatin1(k.last);
    const std::optional<QDate> lastDay =
        last.isEmpty() ? std::nullopt : std::optional<QDate>(QDate::fromString(last, QStringLiteral("yyyyMMdd")));
    // The period end is the 18th for all three rows, so the two closed ones also prove that a
    // later period end does not lengthen a bed already freed.
    EXPECT_EQ(KeptBedDays(QDate::fromString(QString::fromLatin1(k.first), QStringLiteral("yyyyMMdd")), lastDay,
                          QDate(2026, 12, 18)),
              k.days);
    const qint64 sqlDays =
        db().scalar(QStringLiteral("select %1 from XT_YYXX00 where YYID00 = '1001'")
                        .arg(KeptBedDaysSql(QStringLiteral("cast(:f as varchar(8))"), QStringLiteral("cast(:l as varchar(8))"),
                                            QStringLiteral("cast(:e as varchar(8))"))),
                    {{":f", QString::fromLatin1(k.first)},
                     {":l", last.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(last)},
                     {":e", QStringLiteral("20261218")}})
            .toLongLong();
    EXPECT_EQ(sqlDays, k.days) << k.first << k.last;
  }
  db().rollback();
}

// ---- cancels, fee-category changes and kept beds -------------------------------------------------------------------

TEST_P(StayListsTest, TheProceduresLogCancelsFeeChangesAndKeptBedsAndTheListsShowThem) {
  // The procedures below are given no date, so what they log is looked for under the current day
  // and the stays are placed relative to it.
  const QDate today = QDate::currentDate();
  // One stay for each kind of change: 101 has its admission cancelled, 102 its discharge, and 103
  // stays in bed NK51 for the fee category and the kept beds. The patient numbers passed below are
  // admit's 90000 + stay.
  admit(101, "1", today);
  admit(102, "4", today.addDays(-4), today.addDays(-1), 302);
  admit(103, "2", today.addDays(-2), {}, 301, "NK51");
  {
    StoredProc p(db(), QStringLiteral("SP_ZY_CANCEL_RYDJ00"));
    p.set("ad_BRID00", 90101).set("ad_ZYID00", 101).set("as_BRZT00", "9").set("ad_CZY000", 1001);
    p.set("as_CZYXM0", QStringLiteral("王收费")).set("as_YHKZXJ", "Y").set("as_commit", "N");
    exec(p);
  }
  {
    StoredProc p(db(), QStringLiteral("SP_ZY_CANCEL_CYDJ00"));
    p.set("ad_BRID00", 90102).set("ad_ZYID00", 102).set("ad_CZY000", 0).set("as_CZYXM0", QStringLiteral("系统管理员"));
    p.set("as_commit", "N");
    exec(p);
  }
  const auto changeFee = [&](const QString& fee) {
    StoredProc p(db(), QStringLiteral("SP_ZY_BRFB00_EDIT00"));
    p.set("ad_BRID00", 90103).set("ad_ZYID00", 103).set("as_FBMC00", fee).set("as_YBLB00", "");
    p.set("ad_CZY000", 1001).set("as_CZYXM0", QStringLiteral("王收费")).set("as_COMMIT", "N");
    exec(p);
  };
  changeFee(QStringLiteral("公费"));
  changeFee(QStringLiteral("公费"));  // no change, no log
  // The arguments are name and value in turn. Success is not asserted here; what these calls did
  // is checked through the rows of the kept-bed list.
  const auto bedProc = [&](const char* name, const QStringList& args) {
    StoredProc p(db(), QString::fromLatin1(name));
    for (int i = 0; i + 1 < args.size(); i += 2) p.set(args[i], args[i + 1]);
    p.set("PCZY000", 1001);
    p.exec();
    db().commit();
  };
  // NK52 goes through both procedures and NK53 only through the first. Both begin today, so both
  // are expected with one day.
  bedProc("SP_BQ_BRBC00", {"PXCH000", "NK51", "PBCH000", "NK52"});
  bedProc("SP_BQ_BRTC00", {"PCH0000", "NK52"});
  bedProc("SP_BQ_BRBC00", {"PXCH000", "NK51", "PBCH000", "NK53"});
  // Kept beds the ward module left: one kept for three days now, one that
  // started before any period looked at here.
  db().exec("insert into BQ_BRBCRZ (ZYID00, CH0000, BQH000, QSRQ00) values (103, 'WK51', 302, :f)",
            {{":f", Day(today.addDays(-2))}});
  db().exec("insert into BQ_BRBCRZ (ZYID00, CH0000, BQH000, QSRQ00, JSRQ00) values (103, 'WK52', 302, :f, :t)",
            {{":f", Day(today.addDays(-10))}, {":t", Day(today.addDays(-8))}});
  db().commit();

  // The cancels: both kinds, with the operator and the discharge undone.
  auto cancels = open(NewCancellationList, today, today);
  // The assert stops the test here on a wrong row count, because at(0) and at(1) below would
  // otherwise reach past the end of the column lists.
  ASSERT_EQ(cancels->Result->rowCount(), 2);
  EXPECT_EQ(column(*cancels, "BRZTMC"), (QStringList{QStringLiteral("取消入院"), QStringLiteral("取消出院")}));
  EXPECT_EQ(column(*cancels, "CZYXM0"), (QStringList{QStringLiteral("王收费"), QStringLiteral("系统管理员")}));
  EXPECT_EQ(column(*cancels, "CYRQ00").at(1), Day(today.addDays(-1)));
  EXPECT_EQ(column(*cancels, "RYCZXM").at(0), QStringLiteral("王收费"));
  EXPECT_EQ(footer(*cancels, "CZSJ00"), QStringLiteral("2"));
  EXPECT_EQ(footer(*cancels, "CZRQ00"), QStringLiteral("合计数:"));
  EXPECT_TRUE(cancels->BtnPrint->isEnabled() && cancels->BtnTSDY->isEnabled() && cancels->btnShow->isEnabled());
  cancels->BtnPrint->click();
  // Called without a pointer, printedList closes the preview after reading it, so a later call
  // does not collect these texts again.
  EXPECT_TRUE(printedList().contains(QStringLiteral("病人取消出入院信息统计表")));
  cancels->findChild<QComboBox*>(QStringLiteral("edTJLB00"))->setEditText(QStringLiteral("取消出院"));
  cancels->BtnQueryClick();
  EXPECT_EQ(column(*cancels, "ZYH000"), QStringList{QStringLiteral("T102")});
  // The title follows the kind chosen in the box: with only discharge cancels shown it is no
  // longer the general one printed above.
  EXPECT_EQ(cancels->ListTitle(), QStringLiteral("取消出院病人信息统计表"));
  {
    his::testing::DialogAnswerer answerer;
    // The answer has to be in place before the click, since click() does not return while a modal
    // dialog it opened is still up.
    answerer.answer({});
    cancels->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("取消出院病人信息统计表"));
  EXPECT_EQ(printing::PrintGridData().subtitle,
            QStringLiteral("统计时间:") + today.toString("yyyy-MM-dd") + QStringLiteral(" 至 ") + today.toString("yyyy-MM-dd"));

  // The fee-category change, once.
  auto fees = open(NewFeeChangeList, today, today);
  // changeFee ran twice, but the second call set the category the stay already had, so one row is
  // right.
  ASSERT_EQ(fees->Result->rowCount(), 1);
  EXPECT_EQ(column(*fees, "OLDXX0"), QStringList{QStringLiteral("自费")});
  EXPECT_EQ(column(*fees, "NEWXX0"), QStringList{QStringLiteral("公费")});
  EXPECT_EQ(column(*fees, "CZYXM0"), QStringList{QStringLiteral("王收费")});
  // Earlier messages are dropped so that the text found below can only come from the run over
  // yesterday, a day without any fee change.
  messages.clear();
  fees->edFromDate->setDate(today.addDays(-1));
  fees->edToDate->setDate(today.addDays(-1));
  fees->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("查找不到满足条件的信息,请重新输入查询条件!")));
  EXPECT_FALSE(fees->BtnPrint->isEnabled());

  // The kept beds that start in the period, their days counted at both ends.
  auto beds = open(NewKeptBedList, today.addDays(-3), today);
  // Each row becomes "bed=days" and the list is sorted, so the comparison does not depend on the
  // order of the window. WK51 runs from two days ago to today, 3 with both ends; WK52 began ten
  // days ago, before the period, and must be missing.
  QStringList rows;
  for (int r = 0; r < beds->Result->rowCount(); ++r)
    rows << column(*beds, "CH0000").at(r) + QLatin1Char('=') + column(*beds, "ZYTS00").at(r);
  rows.sort();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("NK52=1"), QStringLiteral("NK53=1"), QStringLiteral("WK51=3")}));
  beds->edToDate->setDate(today.addDays(2));
  EXPECT_FALSE(beds->BtnPrint->isEnabled()) << "a changed day stops the print until the next run";
  EXPECT_EQ(beds->Result->rowCount(), 3) << "the rows stay shown";
  beds->BtnQueryClick();
  // From two days ago to two days ahead is 5 with both ends. NK53, open since today, comes to 3
  // only, so a 5 can belong to no bed but WK51.
  EXPECT_TRUE(column(*beds, "ZYTS00").contains(QStringLiteral("5"))) << "WK51 is still kept: to the period's last day";
  // L4: the layout's portrait whatever the operator's orientation; only the
  // first day printed.
  Params().PageOrientation = QStringLiteral("1");
  beds->BtnPrint->click();
  printing::TFormRpPreview* preview = nullptr;
  // Passing the pointer makes printedList leave the preview open, because its page size is still
  // to be read. Closing it is then up to this test.
  const QStringList printed = printedList(&preview);
  ASSERT_NE(preview, nullptr);
  const QSizeF paper = preview->Pages().pages.front().size;
  preview->close();
  EXPECT_LT(paper.width(), paper.height());
  EXPECT_TRUE(printed.contains(QStringLiteral("统计时间:") + today.addDays(-3).toString("yyyy-MM-dd")));
  EXPECT_FALSE(printed.contains(QStringLiteral("制表人:")));
}

// ---- transfers and admissions ----------------------------------------------------------------------------------------

TEST_P(StayListsTest, TransfersFollowTheWardTextAndTheInHospitalBox) {
  const QDate today = QDate::currentDate();
  admit(111, "2", today.addDays(-6), {}, 301, "NK51");
  admit(112, "4", today.addDays(-8), today.addDays(-1), 302);
  // Both ends are given as days before today, so fromAgo is the larger number or equal to toAgo.
  const auto transfer = [&](qint64 stay, int ward, int fromAgo, int toAgo) {
    db().exec("insert into ZY_BRLDB0 (ZYID00, BQ0000, QSRQ00, JSRQ00, QSRXM0) values (:z, :w, :f, :t, '李护士')",
              {{":z", stay}, {":w", ward}, {":f", Day(today.addDays(-fromAgo))}, {":t", Day(today.addDays(-toAgo))}});
  };
  transfer(111, 302, 6, 3);  // three days in surgery
  transfer(112, 301, 8, 5);  // three days in medicine
  transfer(112, 302, 5, 5);  // moved back the same day: one day
  db().commit();

  auto w = open(NewTransferList, today.addDays(-7), today);
  EXPECT_EQ(w->BtnQuery->text(), QStringLiteral("查询(&U)"));
  // Stay 112 was discharged yesterday, so its two transfers are held back until the box is clicked
  // off.
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T111")}) << "in hospital only, at first";
  auto* inHospital = w->findChild<QCheckBox*>(QStringLiteral("ckZYBR"));
  inHospital->click();
  EXPECT_EQ(w->Result->rowCount(), 3) << "the box re-runs the list";
  // 3 + 3 + 1 days; the transfer that ended on its first day still counts one. The footer below
  // counts rows, 3, although they belong to only two stays.
  EXPECT_EQ(footer(*w, "ZYTS00"), QStringLiteral("7"));
  EXPECT_EQ(footer(*w, "ZYH000"), QStringLiteral("3"));
  auto* ward = w->findChild<QComboBox*>(QStringLiteral("edBQMC00"));
  ward->setEditText(QStringLiteral("外科"));
  EXPECT_EQ(column(*w, "BQMC00"), (QStringList{QStringLiteral("外科病区"), QStringLiteral("外科病区")}))
      << "a part of the name finds the ward, at every change of the text";
  ward->setEditText(QStringLiteral("%病区"));
  EXPECT_EQ(w->Result->rowCount(), 3) << "a typed % stays a wildcard";
  // The quote in this text must not end the SQL string: it has to be compared as a ward name,
  // match none, and leave the three transfers in the table.
  ward->setEditText(QStringLiteral("'); delete from ZY_BRLDB0; --"));
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRLDB0").toInt(), 3);
  db().rollback();
  // Clearing the ward brings back all three rows, which the sort check below needs; the box is
  // still off from the click above.
  ward->setEditText(QString());
  // A title click re-reads the rows in its order.
  const int days = w->Result->columnOfField(QStringLiteral("ZYTS00"));
  // Setting the marker comes first and the signal is then sent by hand, as the re-read takes its
  // order from the marker.
  w->Result->setSortMarker(days, SortMarker::Descending);
  emit w->DBGridEh1->sortMarkingChanged();
  EXPECT_EQ(column(*w, "ZYTS00"), (QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("1")}));
}

TEST_P(StayListsTest, TheAdmissionsCountWhatTheGridShows) {
  const QDate today = QDate::currentDate();
  admit(121, "2", today.addDays(-1), {}, 301, "NK51");
  admit(122, "4", today.addDays(-3), today.addDays(-1), 302);
  admit(123, "9", today);  // cancelled: no admission
  // Amounts are given in cents: 30000 is the 300.00 expected in the grid.
  deposit(121, 30000);
  auto w = open(NewAdmissionList, today.addDays(-3), today);
  EXPECT_EQ(column(*w, "ZYH000"), (QStringList{QStringLiteral("T121"), QStringLiteral("T122")}));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(), QStringLiteral("共 2 次"));
  EXPECT_EQ(column(*w, "PJJE00").at(0), QStringLiteral("300.00"));
  EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isEnabled());
  // This window has no such button and leaves the member null, so code that handles any statistics
  // window must test the pointer before using it.
  EXPECT_EQ(w->BtnTSDY, nullptr);
  w->BtnPrint->click();
  const QStringList printed = printedList();
  EXPECT_TRUE(printed.contains(QStringLiteral("共 2 次")));
  EXPECT_TRUE(printed.contains(QStringLiteral("单位: 次")));
  EXPECT_TRUE(printed.contains(QStringLiteral("日期:") + today.addDays(-3).toString("yyyy-MM-dd") + QStringLiteral(" 至 ") +
                               today.toString("yyyy-MM-dd")));
  w->edFromDate->setDate(today.addDays(-10));
  w->edToDate->setDate(today.addDays(-9));
  w->BtnQueryClick();
  // An empty run has to write its zero too, or the label would go on showing the 2 of the run
  // before.
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(), QStringLiteral("共 0 次"));
  EXPECT_FALSE(w->BtnPrint->isEnabled());
}

// ---- absconded patients ----------------------------------------------------------------------------------------------

TEST_P(StayListsTest, AbscondedPatientsShowTheirOwnInvoicesAndTheTotalRowMatchesTheFooter) {
  const QDate today = QDate::currentDate();
  // 131 and 132 were admitted before the period opened below but left within it, so the list must
  // select by the day of leaving, not of admission.
  admit(131, "5", today.addDays(-5), today.addDays(-1), 301);
  admit(132, "5", today.addDays(-4), today.addDays(-1), 302);
  admit(133, "5", today.addDays(-9), today.addDays(-8), 302);  // before the period
  // 30.00 x 10 + 400.00 = 700.00 charged against 1000.00 paid. Stay 132 is the opposite case:
  // 30.00 x 20 = 600.00 against 200.00, so one stay has money to come back and the other owes.
  const Money c1 = charge(131, today.addDays(-3), {{1, "普通床位费", "日", 3000, 10}, {9, "头颅CT平扫", "次", 40000, 1}});
  const Money d1 = deposit(131, 100000);
  const Money c2 = charge(132, today.addDays(-2), {{1, "普通床位费", "日", 3000, 20}});
  const Money d2 = deposit(132, 20000);
  // 131 settled twice, each on its own invoice; a second stay of the same
  // patient settled too must not add its invoice to this one.
  const auto invoice = [&](qint64 settlement, const char* serial) {
    // A settlement shows an invoice number only through this paper: the row gets its key from the
    // sequence, and the settlement is then pointed at it.
    const qint64 paper = db().nextVal(QStringLiteral("SQ_ZY_PJSYQK_PJH000"));
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000) values (:p, 3, :x, '0', 1001)",
              {{":p", paper}, {":x", QString::fromLatin1(serial)}});
    db().exec("update ZY_JZB000 set PJH000 = :p where JZDH00 = :j", {{":p", paper}, {":j", settlement}});
    db().commit();
  };
  invoice(settle(131, today.addDays(-2)), "A001");
  // This charge falls between the two settlements, so the second one has something of its own to
  // settle.
  charge(131, today.addDays(-1), {{4, "住院诊查费", "次", 1000, 1}});
  invoice(settle(131, today.addDays(-1)), "A002");
  // admit gives every stay its own patient, so 133 is moved to 131's patient here, before its
  // charge and settlement. The fixture's stored copy keeps 90133, which a later deposit(133, ...)
  // would still use.
  db().exec("update ZY_BRXXB0 set BRID00 = 90131 where ZYID00 = 133");
  db().commit();
  charge(133, today.addDays(-8), {{4, "住院诊查费", "次", 1000, 1}});
  invoice(settle(133, today.addDays(-8)), "B999");

  auto w = open(NewAbscondedList, today.addDays(-3), today);
  ASSERT_EQ(w->Result->rowCount(), 2);
  EXPECT_EQ(column(*w, "XX0000"), (QStringList{QStringLiteral("病人131"), QStringLiteral("病人132")}));
  // Both invoices of 131 are joined, each led by a slash. 132 never settled and shows an empty
  // text, and B999 must not appear.
  EXPECT_EQ(column(*w, "FPH000"), (QStringList{QStringLiteral("/A001/A002"), QString()}));
  const Money total1 = c1 + Money::fromCents(1000);
  EXPECT_EQ(footer(*w, "HJJE00"), (total1 + c2).toString(2));
  EXPECT_EQ(footer(*w, "JFJE00"), (d1 + d2).toString(2));
  // Owed and refundable sums are kept apart, not netted: 600.00 - 200.00 = 400.00 comes from 132
  // alone, and 1000.00 - 710.00 = 290.00 in the next check from 131 alone.
  EXPECT_EQ(footer(*w, "QFJE00"), (c2 - d2).toString(2));
  EXPECT_EQ(footer(*w, "YTJE00"), (d1 - total1).toString(2));
  EXPECT_EQ(footer(*w, "RYCWH0"), QStringLiteral("2"));
  // The boxed total row of the print carries the same count and sums, plain.
  w->BtnPrint->click();
  const QStringList printed = printedList();
  EXPECT_TRUE(printed.contains(QStringLiteral("记录数:2")));
  EXPECT_TRUE(printed.contains((total1 + c2).toString(0))) << printed.join('|').toStdString();
  EXPECT_TRUE(printed.contains(Session().HospitalShortName.trimmed() + QStringLiteral("擅自出院病人统计")));
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  // A ward is compared by its whole name.
  w->findChild<QComboBox*>(QStringLiteral("edBQMC00"))->setCurrentText(QStringLiteral("外科病区"));
  w->BtnQueryClick();
  // 133 lies in the same ward but left before the period, so the ward must narrow the period and
  // not replace it.
  EXPECT_EQ(column(*w, "XX0000"), QStringList{QStringLiteral("病人132")});
}

// TEST_P only defines the bodies; they run for the parameters supplied here, so without this line
// none of the tests above would be executed.
HIS_INSTANTIATE_DB_TEST(StayListsTest);

}  // namespace
}  // namespace his::statistics

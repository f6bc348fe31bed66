// The drill-down windows on a settled stay: a settlement day by day, a
// document, an invoice and an accounting item, a filter; the messages of an
// empty settlement or document and the silence of an empty item; callers'
// conditions and orderings that are refused; the vouchers of a document; and
// a caller reaching the window by its class name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "charges/charge_detail_form.h"
#include "charges/list_grid.h"
#include "charges/tests/list_grid_support.h"
#include "charges/tests/charge_test_support.h"
#include "core/rights/form_registry.h"
#include "testing/db_fixture.h"

namespace his::charges {
// Declared outside the unnamed namespace on purpose: inside it, the name would mean a separate
// function local to this file, with no definition to link to.
void RegisterChargesForms();

namespace {

using testing::GridAmounts;
using testing::GridColumn;
using testing::SeedStay;
using testing::StaySpec;

// Every test starts from one stay with three documents: 7001 with 40.00 on 1 December and 7002
// with 45.00 on 2 December, both in settlement 9001, and 7003 with 20.00 on 3 December, unsettled.
// The expected lists and sums below all derive from these five lines, so a change to the seed
// changes most of them.
class ChargeDetailTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    SeedStay(db(), stay_);
    // Settlement 9001 took two documents of two days; 7003 is open.
    Document(7001, 9001, {{1, "普通床位费", 3000, "20261201", "08:00:00"}, {4, "住院诊查费", 1000, "20261201", "08:05:00"}});
    Document(7002, 9001, {{10, "血常规", 2000, "20261202", "09:00:00"}, {6, "心电图检查", 2500, "20261202", "09:30:00"}});
    Document(7003, 0, {{10, "血常规", 2000, "20261203", "10:00:00"}});
    db().commit();
  }
  void TearDown() override {
    // Windows that were shown successfully are still open here and are deleted before the base
    // class takes the database down. topLevelWidgets returns a list of its own, so deleting inside
    // the loop does not disturb the iteration.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmOperateModel*>(w)) delete w;
    // Deferred deletions normally wait for the event loop, which the test does not run, so they
    // are carried out explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DbTest::TearDown();
  }

  // Amounts are whole cents, and day and time are text as the tables store them, such as
  // "20261201" and "08:00:00".
  struct Line {
    int item;
    const char* name;
    int cents;
    const char* day;
    const char* time;
  };
  // Inserts a document and its lines under the same settlement number, where 0 means not settled.
  // The list must not be empty, because the document's date is taken from its first line. The
  // caller commits.
  void Document(qint64 no, qint64 settlement, const QList<Line>& lines) {
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JFLBID, JZDH00, CZRQ00) "
              "values (:d, :z, :b, :zyh, 2, :j, :rq)",
              {{":d", no}, {":z", stay_.stay}, {":b", stay_.patient}, {":zyh", stay_.inpatientNo}, {":j", settlement},
               {":rq", QString::fromLatin1(lines.first().day)}});
    // The quantity is 1, so one bound amount serves as price, total and self-paid part. Line
    // numbers are raised before use and run on across documents: 70001 and 70002 for the first,
    // 70003 for the next.
    for (const Line& l : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, "
                "ZFJE00, JZDH00, SFYDJ0, CZRQ00, CZSJ00, CZYXM0) "
                "values (:id, :d, :z, :b, :xm, :mc, :je, 1, :je, :je, :j, '1', :rq, :sj, '王收费')",
                {{":id", ++line_}, {":d", no}, {":z", stay_.stay}, {":b", stay_.patient}, {":xm", l.item},
                 {":mc", QString::fromUtf8(l.name)}, {":je", Money::fromCents(l.cents).toVariant()}, {":j", settlement},
                 {":rq", QString::fromLatin1(l.day)}, {":sj", QString::fromLatin1(l.time)}});
  }

  // Gives a window that knows its stay but shows nothing yet; conditions have to be set before one
  // of the ShowBy calls. The QPointer lets a test see whether the window has deleted itself, where
  // a plain pointer would dangle.
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> Window() {
    auto* f = new TfrmZYSF_ZYBRFY_TJMX00;
    f->edZYH000->setText(stay_.inpatientNo);
    f->SetStayId(stay_.stay);
    return f;
  }
  // A closed window is destroyed only when its deferred deletion is processed, and the QPointer
  // turns null only then, so pending deletions are run first. It is a template because both window
  // classes are checked this way.
  template <class W>
  static bool Gone(const QPointer<W>& w) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull();
  }

  StaySpec stay_;
  qint64 line_ = 70000;
};

// Covers the two linked grids: the day grid sums the settlement per day, and its current row
// decides which lines the other grid shows.
TEST_P(ChargeDetailTest, ASettlementListsItsDaysAndTheCurrentDaysLines) {
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> f = Window();
  ASSERT_TRUE(f->ShowByJZDH(9001));
  EXPECT_FALSE(f->DBGrid1->isHidden());
  EXPECT_EQ(GridColumn(f->DBGrid1, "CZRQ00"), (QStringList{"20261201", "20261202"}));
  EXPECT_EQ(GridAmounts(f->DBGrid1, "AMOUNT"), (QStringList{"40.00", "45.00"}));
  // The first day is current: its lines, never the open document's.
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"普通床位费", "住院诊查费"}));
  // Moving the current row is enough to reload the lines; no further call on the window is needed.
  f->DBGrid1->setCurrentIndex(f->DBGrid1->gridModel()->index(1, 0));
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"血常规", "心电图检查"}));
  EXPECT_TRUE(messages.shown.isEmpty());

  // The caller's condition narrows the days and the lines, its ordering
  // orders the lines.
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> g = Window();
  // With at least 20 required, the first day loses its 10.00 line and sums to 30.00, while the
  // second keeps 20.00 + 25.00 = 45.00. Descending by amount then puts the 25.00 line before the
  // 20.00 one, the reverse of their times.
  g->SetExtraCondition("HJJE00 >= :least", {{":least", 20}}, {"HJJE00 desc"});
  ASSERT_TRUE(g->ShowByJZDH(9001));
  EXPECT_EQ(GridAmounts(g->DBGrid1, "AMOUNT"), (QStringList{"30.00", "45.00"}));
  g->DBGrid1->setCurrentIndex(g->DBGrid1->gridModel()->index(1, 0));
  EXPECT_EQ(GridColumn(g->DBGridEh1, "XMMC00"), (QStringList{"心电图检查", "血常规"}));
}

TEST_P(ChargeDetailTest, AnEmptySettlementOrDocumentSaysSoAndCloses) {
  struct Case {
    const char* what;
    bool bySettlement;
    qint64 number;
    QString condition;
  };
  // Two cases name a number that does not exist; the other two name an existing one whose lines
  // are all removed by the condition. Both kinds must end in the same message.
  const Case cases[] = {
      {"no such settlement", true, 9999, ""},
      {"no line left after the condition", true, 9001, "XMMC00 = :none"},
      {"no such document", false, 7999, ""},
      {"a document without lines left", false, 7002, "XMMC00 = :none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages add up across cases, so they are cleared for the check on exactly one to hold.
    messages.clear();
    QPointer<TfrmZYSF_ZYBRFY_TJMX00> f = Window();
    if (!c.condition.isEmpty()) f->SetExtraCondition(c.condition, {{":none", "无此项目"}});
    EXPECT_FALSE(c.bySettlement ? f->ShowByJZDH(c.number) : f->ShowByDJH(c.number));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "系统");
    EXPECT_EQ(messages.shown[0].text, "系统查找不到该费用所属的明细费用信息!");
    // After a false return the window deletes itself, so a caller must not use its pointer any
    // more.
    EXPECT_TRUE(Gone(f));
  }
}

// A document is shown without the day grid. Items are looked up across the stay's documents, and
// an item without lines is a valid, empty view and not a failure.
TEST_P(ChargeDetailTest, TheDocumentAndTheItemViews) {
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> f = Window();
  ASSERT_TRUE(f->ShowByDJH(7002));
  EXPECT_TRUE(f->DBGrid1->isHidden());
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"血常规", "心电图检查"}));

  struct Case {
    const char* what;
    bool invoice;
    QString code;
    QStringList lines;
    QString item;
  };
  // Invoice item 04 finds the blood count twice, once in settled 7002 and once in open 7003, so
  // the search follows the stay and not a settlement. Without lines the item's name stays blank
  // too.
  const Case cases[] = {
      {"an invoice item across documents", true, "04", {"血常规", "血常规"}, "化验费"},
      {"an invoice item without lines", true, "06", {}, ""},
      {"an accounting item", false, "01", {"普通床位费"}, "床位"},
      {"an accounting item without lines", false, "12", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    QPointer<TfrmZYSF_ZYBRFY_TJMX00> g = Window();
    // The condition is left empty and only the ordering is given, which the window has to accept.
    g->SetExtraCondition({}, {}, {"CZRQ00", "CZSJ00"});
    ASSERT_TRUE(c.invoice ? g->ShowByFPXM(c.code) : g->ShowByHSXM(c.code));
    EXPECT_EQ(GridColumn(g->DBGridEh1, "XMMC00"), c.lines);
    EXPECT_EQ(g->edHZFY00->text(), c.item);
    EXPECT_TRUE(messages.shown.isEmpty());
    // Unlike an empty settlement or document, an empty item leaves the window open.
    EXPECT_FALSE(Gone(g));
  }
}

TEST_P(ChargeDetailTest, TheFilterViewIgnoresTheExtraCondition) {
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> f = Window();
  // This condition matches no line, so if the filter view applied it, the three lines expected
  // below would be missing.
  f->SetExtraCondition("XMMC00 = :none", {{":none", "无此项目"}});
  // From 2 December on, the filter takes two lines of 7002 and one of 7003, settled or not.
  ASSERT_TRUE(f->ShowByFilter("CZRQ00 >= :from", {{":from", "20261202"}}, {"CZRQ00", "CZSJ00"}));
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"血常规", "心电图检查", "血常规"}));
  EXPECT_EQ(GridColumn(f->DBGridEh1, "FPXM00"), (QStringList{"化验费", "检查费", "化验费"}));
  EXPECT_TRUE(f->DBGrid1->isHidden());
  EXPECT_TRUE(f->edHZFY00->isHidden());
  EXPECT_TRUE(f->lblHZFY00->isHidden());
  // Another stay's lines never show through a filter.
  db().exec("update ZY_FYMX00 set ZYID00 = 600099 where DJH000 = 7003");
  // The line of 7003 still meets the date filter but now belongs to another stay, so only the
  // window's own restriction to its stay can bring the count from three to two.
  db().commit();
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> g = Window();
  ASSERT_TRUE(g->ShowByFilter("CZRQ00 >= :from", {{":from", "20261202"}}));
  EXPECT_EQ(ListRowCount(g->DBGridEh1), 2);
}

// A caller may pass conditions on columns compared with bound values, and orderings by grid
// columns with at most a direction. Anything else makes the ShowBy call return false with one
// message, and the window goes away.
TEST_P(ChargeDetailTest, ConditionsAndOrderingsOtherThanBoundColumnsAreRefused) {
  struct Case {
    const char* what;
    QString condition;
    QVariantMap binds;
    QStringList orderBy;
  };
  // The refusal must come from the rule and not from an empty result: document 7002 exists and has
  // lines. The name :lvJZDH00 is reserved for the window, so a caller cannot bind it even with a
  // valid number.
  const Case cases[] = {
      {"a value in the text", "XMMC00 = '血常规'", {}, {}},
      {"a query of its own", "DJH000 in (select DJH000 from ZY_BRFY00)", {}, {}},
      {"a union", "1 = 1 union all select * from BM_YGBM00", {}, {}},
      {"a comment", "1 = 1 -- ", {}, {}},
      {"the window's own bind", "JZDH00 = :lvJZDH00", {{":lvJZDH00", 9001}}, {}},
      {"an ordering outside the grid", "", {}, {"BRID00"}},
      {"an ordering with more than a direction", "", {}, {"CZRQ00 desc, (select 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    QPointer<TfrmZYSF_ZYBRFY_TJMX00> f = Window();
    f->SetExtraCondition(c.condition, c.binds, c.orderBy);
    // SetExtraCondition reports nothing itself; the refusal shows when the view is opened.
    EXPECT_FALSE(f->ShowByDJH(7002));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].what, "dialog");
    EXPECT_TRUE(Gone(f));
  }
  // The filter is held to the same rules.
  messages.clear();
  QPointer<TfrmZYSF_ZYBRFY_TJMX00> f = Window();
  EXPECT_FALSE(f->ShowByFilter("ZYID00 > 0 or 1 = (select 1 from DUAL)"));
  EXPECT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(Gone(f));
}

TEST_P(ChargeDetailTest, TheVouchersOfADocument) {
  // Document 7002 charged a prescription and a medical-tech document besides
  // its desk lines.
  db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, DJH000, SRRQ00, SRSJ00, CZY000) "
            "values (81001, :z, '1', 7002, '20261202', '08:40:00', 1001)",
            {{":z", stay_.stay}});
  db().exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPDW00, YPDJ00, YPSL00, YPJE00) "
            "values (81002, 81001, 26, '氯化钠注射液', '瓶', 4.2, 2, 8.4)");
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, XMMC00, DW0000, SL0000, ZJE000, SFDJH0, KDRQ00, KDSJ00) "
            "values (81003, :z, '血常规', '次', 1, 20, 7002, '20261202', '08:50:00')",
            {{":z", stay_.stay}});
  db().commit();
  auto* f = new TfrmZYSF_ZYBRFY_YSDJXX;
  ASSERT_TRUE(f->ShowByDJH(7002));
  // The prescription and the medical-tech document come before the two desk lines, which agrees
  // with their seeded times of 08:40, 08:50, 09:00 and 09:30.
  EXPECT_EQ(GridColumn(f->DBGridEh1, "LB0000"), (QStringList{"处方", "医技", "记账", "记账"}));
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"氯化钠注射液", "血常规", "血常规", "心电图检查"}));
  // The prescription was stored with operator number 1001 alone, so the name shown here has to be
  // looked up; the desk lines carry theirs already.
  EXPECT_EQ(ListValueAt(f->DBGridEh1, 0, "CZYXM0").toString(), "王收费");

  messages.clear();
  QPointer<TfrmZYSF_ZYBRFY_YSDJXX> g = new TfrmZYSF_ZYBRFY_YSDJXX;
  EXPECT_FALSE(g->ShowByDJH(7999));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "系统");
  EXPECT_EQ(messages.shown[0].text, "系统查找不到该费用所属的原始单据信息!");
  EXPECT_TRUE(Gone(g));
}

// The settlement record and the reports reach the windows by class name and
// call their operations by name.
TEST_P(ChargeDetailTest, CallersReachTheWindowsByClassName) {
  // The class names have to be registered before CreateRegisteredForm can find them.
  RegisterChargesForms();
  QWidget* w = CreateRegisteredForm("TfrmZYSF_ZYBRFY_TJMX00");
  ASSERT_NE(w, nullptr);
  bool shown = false;
  // invokeMethod finds the operation by name and argument types at run time and returns false if
  // nothing matches. Renaming a method or changing its parameter types would therefore still
  // compile and fail only here.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "SetExtraCondition", Q_ARG(QString, "XMMC00 = :name"),
                                        Q_ARG(QVariantMap, (QVariantMap{{":name", "血常规"}})),
                                        Q_ARG(QStringList, QStringList())));
  // No stay was set on this window, so the settlement number alone has to lead to the lines. The
  // outer check covers that the method was found, and shown holds what it returned.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "ShowByJZDH", Q_RETURN_ARG(bool, shown), Q_ARG(qint64, 9001)));
  EXPECT_TRUE(shown);
  auto* f = qobject_cast<TfrmZYSF_ZYBRFY_TJMX00*>(w);
  ASSERT_NE(f, nullptr);
  // The condition leaves no line on 1 December, so 2 December becomes the first and current day,
  // and its blood count is the one line listed.
  EXPECT_EQ(GridColumn(f->DBGridEh1, "XMMC00"), (QStringList{"血常规"}));

  QWidget* v = CreateRegisteredForm("TfrmZYSF_ZYBRFY_YSDJXX");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(v, "ShowByDJH", Q_RETURN_ARG(bool, shown), Q_ARG(qint64, 7001)));
  EXPECT_TRUE(shown);
}

HIS_INSTANTIATE_DB_TEST(ChargeDetailTest);

}  // namespace
}  // namespace his::charges

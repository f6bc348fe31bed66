// "住院票据领用查询": the ranges a holder was issued, by state (the stopped
// ones among "所有"), kind, branch and current number compared as a number;
// a reversed range refused (a start alone too); the window's print enabled
// once rows came and left so by an empty result.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "report_framework/receipt_issue_query_form.h"
#include "report_framework/receipt_issue_query_service.h"
#include "testing/db_fixture.h"

namespace his::report_framework {
namespace {

// Seeds four receipt ranges for one holder, 9901, that differ in kind, in-use flag, stop date and
// current number, so a single filter can single one of them out. It also keeps a copy of the
// session for the test's duration.
class ReceiptIssueQueryTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be checked here before anything touches the database.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00) values"
              " (9901, '9901', '孙领用', '孙领用', 101, '1')");
    struct Range {
      int id, kind;
      const char* inUse;
      // A null pointer is bound as a typed null string, so a range that was not stopped has no
      // stop date at all rather than an empty one.
      const char* stopped;
      const char* current;
    };
    // The cases below show how the rows are read: Y is 在用 (9101), N with a stop date is 已用 (9102),
    // N without one is 未用 (9103). 9104 is of kind 2 and must stay out of each result.
    for (const Range& r : {Range{9101, 3, "Y", nullptr, "0000100"}, Range{9102, 8, "N", "20260101", "0000500"},
                           Range{9103, 4, "N", nullptr, "0000001"}, Range{9104, 2, "Y", nullptr, "0000300"}})
      db().exec("insert into BM_PJLYQK (PJLYID, SLPJID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ,"
                " PJTZRQ, CZY000) values (:id, :id2, :k, 9901, ' ', '0000001', '0001000', :c, :u, '20251201', :t, 0)",
                {{":id", r.id}, {":id2", r.id}, {":k", r.kind}, {":c", QString::fromLatin1(r.current)},
                 {":u", QString::fromLatin1(r.inUse)},
                 {":t", r.stopped ? QVariant(QString::fromLatin1(r.stopped)) : QVariant(QMetaType(QMetaType::QString))}});
    // ids() rolls back after its query, so uncommitted seed rows would be gone after the first
    // case.
    db().commit();
  }
  void TearDown() override {
    // The window test overwrites the operator's name in the shared session; without this the name
    // would reach the tests that run later.
    Session() = session_;
    DbTest::TearDown();
  }
  // Returns the SLPJID values in the order the query gave them, so comparing the lists checks the
  // sorting too.
  QStringList ids(const ReceiptIssueFilter& f) {
    const GridRowSet rows = QueryIssues(db(), f);
    db().rollback();
    QStringList out;
    const int id = rows.fieldIndex(QStringLiteral("SLPJID"));
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, id);
    return out;
  }
  SessionState session_;
};

TEST_P(ReceiptIssueQueryTest, TheRangesFollowEachFilter) {
  const QString branch = db().scalar("select YYID00 from BM_BMBM00 where BMBH00 = 101").toString().trimmed();
  db().rollback();
  struct Case {
    const char* what;
    ReceiptIssueFilter filter;
    QStringList expected;
  };
  // The blanks around the name are deliberate: the seeded name has none, so the cases that expect
  // rows pass only if the query ignores them.
  auto holder = [](ReceiptIssueFilter f) {
    f.holder = QStringLiteral(" 孙领用 ");
    return f;
  };
  auto with = [&](auto change) {
    ReceiptIssueFilter f = holder({});
    change(f);
    return f;
  };
  // In the full list 9103 comes before the stopped 9102, so the order is not by id. The range 100
  // to 500 takes in both ends: "0000100" and "0000500" match, "0000001" does not.
  const Case cases[] = {
      {"every state, the stopped too; kind 2 never", holder({}), {"9101", "9103", "9102"}},
      {"在用", with([](auto& f) { f.state = QStringLiteral("在用"); }), {"9101"}},
      {"已用", with([](auto& f) { f.state = QStringLiteral("已用"); }), {"9102"}},
      {"未用", with([](auto& f) { f.state = QStringLiteral("未用"); }), {"9103"}},
      {"one kind", with([](auto& f) { f.kind = QStringLiteral("8"); }), {"9102"}},
      {"current numbers as numbers", with([](auto& f) { f.start = 100; f.end = 500; }), {"9101", "9102"}},
      {"the holder's branch", with([&](auto& f) { f.branch = branch; }), {"9101", "9103", "9102"}},
      {"another branch", with([](auto& f) { f.branch = QStringLiteral("no-such"); }), {}},
      {"a quote is a name", with([](auto& f) { f.holder = QStringLiteral("孙' or '1'='1"); }), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ids(c.filter), c.expected);
  }
  // The pair 5 and 0 is a start with no end, 9 and 3 a reversed range; both get the same text.
  for (const auto& [start, end] : {std::pair<qint64, qint64>{5, 0}, {9, 3}}) {
    ReceiptIssueFilter f;
    f.start = start;
    f.end = end;
    EXPECT_EQ(CheckIssueRange(f).value_or(QString()), QStringLiteral("票据终止号不能小于起始号,请重新输入"));
  }
  EXPECT_FALSE(CheckIssueRange(ReceiptIssueFilter{}).has_value());  // 0 and 0: no number filter
}

TEST_P(ReceiptIssueQueryTest, TheWindowQueriesAndKeepsItsPrintOnceRowsCame) {
  // Set before the window is built, because the window takes its holder from the session.
  Session().OperatorName = QStringLiteral("孙领用");
  TFrmMZSF_MZPJLYCX w(db());
  w.show();
  EXPECT_EQ(w.edPJSYR0->text(), QStringLiteral("孙领用"));
  EXPECT_EQ(w.edYYJC00->currentText(), QStringLiteral("全 部"));
  EXPECT_FALSE(w.BtnPrint->isEnabled());
  ASSERT_TRUE(w.QueryIssues());
  EXPECT_EQ(w.Result->rowCount(), 3);
  EXPECT_EQ(w.Result->column(w.Result->columnOfField("PJDQH0")).caption, QStringLiteral("当前号"));
  EXPECT_FALSE(w.Result->column(w.Result->columnOfField("SYBZ00")).visible);
  EXPECT_TRUE(w.BtnPrint->isEnabled());
  // None of the current numbers 100, 500 and 1 lies in 900 to 999, so the query succeeds with no
  // rows.
  w.UMEdtQspjh->setText(QStringLiteral("900"));
  w.UMEdtZzpjh->setText(QStringLiteral("999"));
  ASSERT_TRUE(w.QueryIssues());
  EXPECT_EQ(w.Result->rowCount(), 0);
  EXPECT_TRUE(w.BtnPrint->isEnabled());  // not disabled again
  w.UMEdtZzpjh->clear();
  EXPECT_FALSE(w.QueryIssues());  // a start alone
  EXPECT_TRUE(messages.sawText(QStringLiteral("票据终止号不能小于起始号,请重新输入")));
}

HIS_INSTANTIATE_DB_TEST(ReceiptIssueQueryTest);

}  // namespace
}  // namespace his::report_framework

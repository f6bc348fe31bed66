// "核算统计项目设置": the demo's twelve accounting items numbered "01" … "12",
// items returned to their code's place, the chosen order moved by the
// buttons and by dropping, a save read back on reopening, an empty choice,
// and two workstations saving at once ending with one whole list.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <chrono>
#include <thread>

#include "report_framework/statistics_items_form.h"
#include "report_framework/statistics_items_service.h"
#include "testing/db_fixture.h"

namespace his::report_framework {
namespace {

// The fixture runs each test against a database prepared by DbTest and adds two helpers: one
// flattens the saved list into text for comparison, the other selects items by code as a user
// would before pressing a button.
class StatisticsItemsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    testing::ensureApplication();
  }
  // Each row becomes "position:code:name:number", for example "09:09:药品:09". The values are
  // trimmed so that padding in a column cannot break a comparison. Sorting by XLH000 gives the
  // chosen order because the positions are zero-padded text.
  QStringList stored() {
    QStringList out;
    QSqlQuery q = db().select("select XLH000, BH0000, XMMC00, XGBH00 from BM_PARAMS order by XLH000");
    while (q.next())
      out << q.value(0).toString().trimmed() + ":" + q.value(1).toString().trimmed() + ":" +
                 q.value(2).toString().trimmed() + ":" + q.value(3).toString().trimmed();
    return out;
  }
  // Matches on the code each item carries in Qt::UserRole + 1, not on its caption, and ignores
  // codes the list does not hold. The order of `codes` has no effect: asking for "07", "03"
  // selects the same rows as "03", "07".
  static void select(QListWidget* list, const QStringList& codes) {
    list->clearSelection();
    for (int r = 0; r < list->count(); ++r)
      if (codes.contains(list->item(r)->data(Qt::UserRole + 1).toString())) list->item(r)->setSelected(true);
  }
};

TEST_P(StatisticsItemsTest, TheDemosItemsAreNumberedInTheirOrder) {
  const QStringList rows = stored();
  ASSERT_EQ(rows.size(), 12);
  EXPECT_EQ(rows.first(), "01:01:床位:01");
  EXPECT_EQ(rows[8], "09:09:药品:09");
  EXPECT_EQ(rows[9], "10:10:其他:10");
  EXPECT_EQ(rows.last(), "12:12:输氧:12");
  // Positions are padded to two digits so that they sort as text; a longer number such as 105 is
  // neither padded nor cut.
  EXPECT_EQ(StatisticsItemPosition(9), "09");
  EXPECT_EQ(StatisticsItemPosition(10), "10");
  EXPECT_EQ(StatisticsItemPosition(105), "105");
}

TEST_P(StatisticsItemsTest, TheButtonsMoveAndOrderTheItems) {
  TFormZYSF_SetParams d;
  EXPECT_EQ(d.windowTitle(), "设置统计参数");
  EXPECT_EQ(d.ChosenCodes().size(), 12);
  EXPECT_TRUE(d.AvailableCodes().isEmpty());
  EXPECT_EQ(d.lbChosen->item(0)->text(), "床位(01)");
  struct Case {
    const char* what;
    std::function<void(TFormZYSF_SetParams&)> act;
    QStringList chosen;
    QStringList available;
  };
  // The cases form one sequence on a single form: each starts from the lists the case before it
  // left, so moving, removing or inserting one changes what the later ones must expect.
  const QList<Case> cases = {
      {"returned from the bottom up, each at its code's place",
       [](TFormZYSF_SetParams& f) {
         select(f.lbChosen, {"03", "07", "11"});
         f.SpeedButton3->click();
         // Returning "05" after the others shows that it is inserted between "03" and "07" and not
         // appended.
         select(f.lbChosen, {"05"});
         f.SpeedButton3->click();
       },
       {"01", "02", "04", "06", "08", "09", "10", "12"},
       {"03", "05", "07", "11"}},
      {"added in list order at the end",
       [](TFormZYSF_SetParams& f) {
         select(f.lbAvailable, {"07", "03"});
         f.SpeedButton1->click();
       },
       {"01", "02", "04", "06", "08", "09", "10", "12", "03", "07"},
       {"05", "11"}},
      {"up one, the first stays",
       [](TFormZYSF_SetParams& f) {
         // "06" passes "04" and "03" passes "12", while "01" is already first and keeps its row
         // without stopping the other two.
         select(f.lbChosen, {"01", "06", "03"});
         f.SpeedButton5->click();
       },
       {"01", "02", "06", "04", "08", "09", "10", "03", "12", "07"},
       {"05", "11"}},
      {"down one, the last stays",
       [](TFormZYSF_SetParams& f) {
         select(f.lbChosen, {"02", "07"});
         f.SpeedButton6->click();
       },
       {"01", "06", "02", "04", "08", "09", "10", "03", "12", "07"},
       {"05", "11"}},
      {"to the top together",
       [](TFormZYSF_SetParams& f) {
         // The selected items rise by the same distance until the first reaches the top. "04" goes
         // from row 3 to 0 and "09" from row 5 to 2, so the gap between them, now holding "01", is
         // kept.
         select(f.lbChosen, {"04", "09"});
         f.SpeedButton7->click();
       },
       {"04", "01", "09", "06", "02", "08", "10", "03", "12", "07"},
       {"05", "11"}},
      {"to the bottom together",
       [](TFormZYSF_SetParams& f) {
         // The mirror of the move to the top: "03" needs two steps to reach the last row, so "04"
         // also goes down two, from row 0 to row 2.
         select(f.lbChosen, {"04", "03"});
         f.SpeedButton8->click();
       },
       {"01", "09", "04", "06", "02", "08", "10", "12", "07", "03"},
       {"05", "11"}},
      {"dropped within: onto the row of an item",
       [](TFormZYSF_SetParams& f) {
         select(f.lbChosen, {"03"});
         f.DropWithinChosen(0);
       },
       {"03", "01", "09", "04", "06", "02", "08", "10", "12", "07"},
       {"05", "11"}},
      {"dropped from the left: reversed at the end",
       [](TFormZYSF_SetParams& f) {
         select(f.lbAvailable, {"05", "11"});
         f.DropOnChosen();
       },
       {"03", "01", "09", "04", "06", "02", "08", "10", "12", "07", "11", "05"},
       {}},
  };
  for (const Case& c : cases) {
    c.act(d);
    EXPECT_EQ(d.ChosenCodes(), c.chosen) << c.what;
    EXPECT_EQ(d.AvailableCodes(), c.available) << c.what;
  }
  d.BitBtn1->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(db().inTransaction());
  const QStringList rows = stored();
  ASSERT_EQ(rows.size(), 12);
  // The position comes from the row in the chosen list, while code, name and number stay with the
  // item: "03" was dropped on the first row, so it is saved at position "01".
  EXPECT_EQ(rows.first(), "01:03:检查:03");
  EXPECT_EQ(rows.last(), "12:05:治疗:05");
  TFormZYSF_SetParams reopened;
  // In the order the database returns the rows, which need not be the saved one.
  QStringList reopenedCodes = reopened.ChosenCodes();
  reopenedCodes.sort();
  EXPECT_EQ(reopenedCodes.size(), 12);
  EXPECT_EQ(reopenedCodes.first(), "01");
  EXPECT_TRUE(reopened.AvailableCodes().isEmpty());
}

// A saved empty list has to stay empty on reopening and not fall back to all twelve items, which
// remain available on the left.
TEST_P(StatisticsItemsTest, AnEmptyChoiceSavesAnEmptyList) {
  TFormZYSF_SetParams d;
  d.SpeedButton4->click();
  EXPECT_EQ(d.AvailableCodes().first(), "01");
  EXPECT_EQ(d.AvailableCodes().size(), 12);
  d.BitBtn1->click();
  EXPECT_TRUE(stored().isEmpty());
  TFormZYSF_SetParams reopened;
  EXPECT_TRUE(reopened.ChosenCodes().isEmpty());
  reopened.SpeedButton2->click();
  EXPECT_EQ(reopened.ChosenCodes().size(), 12);
}

TEST_P(StatisticsItemsTest, AFailedSaveKeepsThePreviousList) {
  const QStringList before = stored();
  // A code longer than the column: the insert fails after the delete ran.
  EXPECT_THROW(SaveStatisticsItems(db(), {"02", QString(40, 'X')}), DbError);
  // The failed save must have closed its own transaction. Otherwise the comparison below would run
  // on the same connection inside the unfinished save and say nothing about the committed list.
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(stored(), before);
}

TEST_P(StatisticsItemsTest, TwoWorkstationsSavingAtOnceLeaveOneWholeList) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  // Ends the transaction on the fixture's connection, so that the two other connections see its
  // rows and are not held up by its locks.
  db().commit();
  // The first workstation is midway: the old list deleted, its own written,
  // not yet committed.
  auto first = openSecondConnection("first");
  // These row locks last until the commit below, so a save that asks for the same rows waits for
  // the first to finish. Taking them in HSXMID order keeps two lockers from waiting on each other.
  first->select("select HSXMID from BM_YYHSXM order by HSXMID for update");
  first->exec("delete from BM_PARAMS");
  first->exec("insert into BM_PARAMS (ID0000, BH0000, XMMC00, XGBH00, XLH000) values (1, '01', '床位', '01', '01')");
  QString failure;
  // The second writer opens its connection inside its own thread because a Qt database connection
  // belongs to the thread that created it. A DbError is turned into text here, since an exception
  // leaving a std::thread function ends the program.
  std::thread second([&] {
    Database conn("second");
    conn.connect(db().settings());
    try {
      SaveStatisticsItems(conn, {"05", "06", "07"});
    } catch (const DbError& e) {
      failure = e.text();
    }
    conn.disconnect();
  });
  // Gives the second save time to run into the open transaction. If it starts later than this, the
  // test still passes but the two saves no longer overlap.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  first->commit();
  // The join comes before `failure` is read, as the other thread may write it until then.
  second.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  // The later save wins as a whole: the first workstation's "床位" row is gone, and position "01"
  // occurs once.
  EXPECT_EQ(stored(), (QStringList{"01:05:治疗:05", "02:06:手术:06", "03:07:护理:07"}));
}

HIS_INSTANTIATE_DB_TEST(StatisticsItemsTest);

}  // namespace
}  // namespace his::report_framework

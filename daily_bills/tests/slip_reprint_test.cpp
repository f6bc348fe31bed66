// 补打记帐单 over the fixture's ward: documents found by exact matches in a
// period, only those with a registered line, each under its own stay's
// header, and the reprint handed the row's patient and document.
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "core/devices/print_routines.h"
#include "daily_bills/slip_reprint_form.h"
#include "daily_bills/tests/bill_query_fixture.h"

using namespace his;
using namespace his::daily_bills;

namespace {

// Swaps the slip print routine for a recorder, so a test reads which patient and document a
// reprint asked for and nothing reaches a printer.
class SlipReprintTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec("update ZY_BRFY00 set CZRQ00 = '20261202' where DJH000 between 97601 and 97604");
    // 张一 came back: a second stay in bed A9 with a document of its own.
    stay(97505, 97401, "Z97505", "张一", 97102, "A9", "", 1, "");
    // Document 97605 belongs to the stay just added; the range update above ran before it existed
    // and stops at 97604, so it is dated on its own.
    exec("update ZY_BRFY00 set CZRQ00 = '20261202' where DJH000 = 97605");
    line(30, 97505, "Z97505", 970001, "20261202", "11:00:00", "120", "李收费");
    // 王三's document was registered by the ward itself: no slip stands for it.
    exec("update ZY_FYMX00 set SFYDJ0 = '0' where DJH000 = 97603");
    db().commit();
    // The routine is kept and put back in TearDown, since the recorder captures this test object
    // and must not outlive it.
    saved_ = PrintRoutines().printJZDSlips;
    PrintRoutines().printJZDSlips = [this](PatientId p, ChargeDocumentNo d) { reprinted.push_back({p.value, d.value}); };
  }
  void TearDown() override {
    PrintRoutines().printJZDSlips = saved_;
    BillPrintFixture::TearDown();
  }
  std::unique_ptr<TfrmZYSF_PrintJZD> window() {
    auto w = std::make_unique<TfrmZYSF_PrintJZD>();
    // The unique_ptr owns the window; deletion on close would free it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromCZRQ->setDate(QDate(2026, 12, 2));
    w->edEndCZRQ->setDate(QDate(2026, 12, 2));
    return w;
  }
  // One "document/bed" text per grid row, in grid order, so a comparison checks the order and the
  // stay beside each document too.
  static QStringList listed(TfrmZYSF_PrintJZD& w) {
    QStringList out;
    for (int r = 0; r < w.RowCount(); ++r)
      out << charges::ListValueAt(w.DBGrid2, r, "DJH000").toString() + "/" +
                 charges::ListValueAt(w.DBGrid2, r, "RYCWH0").toString();
    return out;
  }
  std::vector<std::pair<qint64, qint64>> reprinted;
  std::function<void(PatientId, ChargeDocumentNo)> saved_;
};

TEST_P(SlipReprintTest, DocumentsWithARegisteredLineEachUnderItsOwnStay) {
  struct Case {
    const char* what;
    std::function<void(TfrmZYSF_PrintJZD&)> type;
    QStringList found;
  } cases[] = {
      {"the period alone", [](auto&) {}, {"97601/A1", "97602/A7", "97604/A4", "97605/A9"}},
      {"a patient of two stays", [](auto& w) { w.edXM->setText("张一"); }, {"97601/A1", "97605/A9"}},
      {"an exact number", [](auto& w) { w.edZYH->setText(" Z97505 "); }, {"97605/A9"}},
      {"a number's prefix is no match", [](auto& w) { w.edZYH->setText("Z9750"); }, {}},
      {"a bed with the ward's prefix",
       [](auto& w) {
         // The ward is picked as name and code, and the bed typed as a bare 4; the row found shows
         // bed A4.
         w.edBQMC->setText("外科三病区");
         w.edBQMC->ResultFields = {"外科三病区", "97101"};
         w.edCWH->setText("4");
       },
       {"97604/A4"}},
      {"a document of the ward's own", [](auto& w) { w.edZYH->setText("Z97503"); }, {}},
      {"a quote is a character", [](auto& w) { w.edXM->setText("O'Brien"); }, {"97604/A4"}},
      {"a day outside", [](auto& w) { w.edEndCZRQ->setDate(QDate(2026, 12, 1)); w.edFromCZRQ->setDate(QDate(2026, 12, 1)); }, {}},
  };
  for (const Case& c : cases) {
    // A new window for each case, so no criterion typed for one case narrows the next.
    auto w = window();
    c.type(*w);
    messages.clear();
    w->BtnQueryClick();
    EXPECT_EQ(listed(*w), c.found) << c.what;
    // The reprint button follows the result: enabled with rows, disabled after an empty query,
    // which also shows the not-found message.
    EXPECT_EQ(w->BtnPrintOneZYRQD->isEnabled(), !c.found.isEmpty()) << c.what;
    if (c.found.isEmpty()) EXPECT_EQ(messages.texts(), QStringList({"系统查找不到满足条件的记录!"})) << c.what;
  }
}

TEST_P(SlipReprintTest, TheReprintTakesTheRowsPatientAndDocument) {
  auto w = window();
  w->BtnPrintOneZYRQDClick();
  EXPECT_TRUE(reprinted.empty()) << "nothing before a query";
  w->edZYH->setText("Z97505");
  w->BtnQueryClick();
  w->BtnPrintOneZYRQDClick();
  ASSERT_EQ(reprinted.size(), 1u);
  // Patient 97401 has two stays, so the document number must come from the row: 97605 of the
  // second stay, not 97601 of the first.
  EXPECT_EQ(reprinted[0], std::make_pair(qint64(97401), qint64(97605)));
}

HIS_INSTANTIATE_DB_TEST(SlipReprintTest);

}  // namespace

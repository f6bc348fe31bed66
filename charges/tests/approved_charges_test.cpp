// Approved-charge entry: the row amounts from the self-paid part the cashier
// approves, and the save that charges prescriptions and medical-tech
// documents with their lines' approved amounts and always stays on the
// account.
#include <gtest/gtest.h>

#include "charges/charge_documents_service.h"
#include "charges/charge_entry_service.h"
#include "charges/tests/charge_test_support.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

using testing::MoneyAt;
using testing::SeedMedicalDocument;
using testing::SeedPrescription;
using testing::SeedStay;
using testing::StaySpec;

// The three shares add up to the row's amount in each case, as in 10.00 other + 30.00 selfPaid +
// 60.00 billed = 100.00, so a change to one share has to move another.
TEST(ApprovedChargeRow, TheApprovedSelfPaidPartDecidesTheRow) {
  struct Case {
    const char* name;
    const char* doc;  // a document row keeps its amount
    const char* price;
    const char* quantity;
    const char* amount;
    const char* reduction;
    const char* approved;
    // False when the typed part is refused and replaced by "0". A blank also ends as "0" but
    // counts as kept, so the return value and the text are checked separately.
    bool kept;
    const char* approvedAfter;
    const char* other;
    const char* cash;
    const char* billed;
    const char* ratio;
  };
  // In the first case the reduction takes 100 x 0.1 = 10.00, the approved 30 is selfPaid, 60.00
  // stays billed and the ratio is 30 / 100 = 0.30. In the last case price times quantity would
  // give 9, but the document's 10.00 stands, so 5 approved gives a ratio of 5 / 10 = 0.50.
  const Case cases[] = {
      {"100, 30 approved, 0.1 reduced", "", "100", "1", "", "0.1", "30", true, "30", "10.00", "30.00", "60.00", "0.30"},
      {"above the amount: reset", "", "100", "1", "", "0.1", "120", false, "0", "10.00", "0.00", "90.00", "0.00"},
      {"below 0: reset", "", "100", "1", "", "0", "-5", false, "0", "0.00", "0.00", "100.00", "0.00"},
      {"not a number: reset", "", "100", "1", "", "0", "3o", false, "0", "0.00", "0.00", "100.00", "0.00"},
      {"blank: nothing approved", "", "40", "2", "", "0", "", true, "0", "0.00", "0.00", "80.00", "0.00"},
      {"a document row keeps its amount", "9001", "3", "3", "10.00", "0", "5", true, "5", "0.00", "5.00", "5.00", "0.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChargeRow r;
    r.itemName = QStringLiteral("项目");
    r.docNo = QString::fromLatin1(c.doc);
    r.price = QString::fromLatin1(c.price);
    r.quantity = QString::fromLatin1(c.quantity);
    r.amount = QString::fromLatin1(c.amount);
    r.reductionRatio = QString::fromLatin1(c.reduction);
    r.approvedSelfPaid = QString::fromLatin1(c.approved);
    EXPECT_EQ(RecalcApprovedRow(r), c.kept);
    EXPECT_EQ(r.approvedSelfPaid, QString::fromLatin1(c.approvedAfter));
    EXPECT_EQ(r.other, QString::fromLatin1(c.other));
    EXPECT_EQ(r.selfPaid, QString::fromLatin1(c.cash));
    EXPECT_EQ(r.billed, QString::fromLatin1(c.billed));
    EXPECT_EQ(r.selfRatio, QString::fromLatin1(c.ratio));
  }
}

class ApprovedChargesTest : public his::testing::DbTest {
 protected:
  // Builds the save request from a copy of the rows, so the caller's rows stay as they were. Each
  // row gets the same department and doctor first, so that the tests differ only in documents and
  // approved amounts.
  SaveRequest Request(const StaySpec& s, std::vector<ChargeRow> rows) {
    for (ChargeRow& row : rows) {
      row.deptNo = QStringLiteral("201");
      row.deptName = QStringLiteral("内科");
      row.doctorNo = QStringLiteral("3001");
      row.doctorName = QStringLiteral("李明");
    }
    SaveRequest r = testing::StayRequest(s, std::move(rows));
    r.approved = true;
    // Runs on r.rows, because the parameter has been moved from by now. The prescription and
    // document lists of the request come from this result, so it has to run before they are
    // assigned.
    RecalcResult calc = RecalcApprovedGrid(r.rows);
    r.prescriptions = calc.prescriptions;
    r.documents = calc.documents;
    return r;
  }
};

TEST_P(ApprovedChargesTest, DocumentLinesAreChargedWithTheirApprovedAmountsOnTheAccount) {
  StaySpec s;
  s.discharged = QStringLiteral("20261210");  // shown discharged: still only on the account
  SeedStay(db(), s);
  // Deleting first leaves one row for the parameter. Its value 17 is the charge item the decoction
  // line is expected to carry below.
  db().exec("delete from XT_XTCS00 where NAME00 = 'YF_ZYJYF_SFDM'");
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_ZYJYF_SFDM', '17')");
  db().commit();
  SeedPrescription(db(), "9501", s.stay, {Money::fromCents(1000), Money::fromCents(500), Money::fromCents(300)});
  db().exec("update YF_ZYCF00 set ZYDJS0 = 1 where CFLSH0 = 9501");
  SeedMedicalDocument(db(), 7501, s.stay, {10});  // 20.00
  db().commit();
  // The list starts with one blank row, and two documents later it holds five rows, not six: the
  // blank row is taken up by the first document.
  std::vector<ChargeRow> rows(1);
  DocumentRowsContext ctx;
  ctx.categoryId = 2;
  ASSERT_EQ(AddDocumentRows(db(), rows, "9501", "0", ctx), AddDocumentStatus::Added);
  ASSERT_EQ(AddDocumentRows(db(), rows, "7501", "1", ctx), AddDocumentStatus::Added);
  ASSERT_EQ(rows.size(), 5u);  // three drug lines, the decoction, the test
  // One entry per row, in the order the documents were added. The blank belongs to the decoction,
  // and the others stay within their lines' 10.00, 5.00, 3.00 and 20.00, so none is reset.
  const char* approved[] = {"5", "0", "2", "", "8"};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].approvedSelfPaid = QString::fromLatin1(approved[i]);
    RecalcApprovedRow(rows[i]);
  }
  // The price is read from the database instead of written here, so the expectations follow the
  // seeded price of item 17.
  const Money decoction = MoneyAt(db(), "select SFJE00 from BM_YYSFXM where SFXMID = 17");
  const SaveResult saved = SaveCharges(db(), Request(s, rows));
  ASSERT_EQ(saved.status, SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  EXPECT_FALSE(saved.settled);
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}}).toInt(), 0);
  // Each drug line's approved part is paid by the patient, the rest by the
  // account; the decoction has no line to approve and is paid whole.
  struct Line {
    qint64 item;
    Money amount, self;
  };
  // Ordering by MXID00 returns the charged lines in the order of the rows, which lets lines[i] be
  // compared with approved[i].
  QSqlQuery q = db().select("select XMBH00, HJJE00, ZFJE00, JZJE00 from ZY_FYMX00 where DJH000 = :d order by MXID00",
                            {{":d", saved.document}});
  std::vector<Line> lines;
  while (q.next()) {
    lines.push_back({q.value(0).toLongLong(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2))});
    // Total less self-paid must equal the account's part on every line, as with 10.00 - 5.00 =
    // 5.00 on the first.
    EXPECT_EQ(Money::fromVariant(q.value(1)) - Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3)));
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].self, Money::fromCents(500));
  EXPECT_EQ(lines[1].self, Money());
  EXPECT_EQ(lines[2].self, Money::fromCents(200));
  EXPECT_EQ(lines[3].item, 17);
  EXPECT_EQ(lines[3].self, decoction);
  EXPECT_EQ(lines[4].self, Money::fromCents(800));
  // 5.00 + 0.00 + 2.00 + 8.00 = 15.00 from the approved parts, plus the whole decoction.
  EXPECT_EQ(saved.totals.selfPaid, Money::fromCents(1500) + decoction);
  // The seeded balance of 1000.00 falls by the patient's part alone; what the account bears does
  // not reduce it.
  EXPECT_EQ(MoneyAt(db(), "select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}),
            Money::fromCents(100000) - saved.totals.selfPaid);
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9501").toString(), "1");
}

// One line of 10.00 with 12 approved: the save has to fail as a whole, leaving neither a charge
// document nor a changed prescription.
TEST_P(ApprovedChargesTest, AnApprovedAmountAboveItsLineLeavesNothing) {
  StaySpec s;
  SeedStay(db(), s);
  SeedPrescription(db(), "9502", s.stay, {Money::fromCents(1000)});
  std::vector<ChargeRow> rows(1);
  DocumentRowsContext ctx;
  ctx.categoryId = 2;
  ASSERT_EQ(AddDocumentRows(db(), rows, "9502", "0", ctx), AddDocumentStatus::Added);
  rows[0].approvedSelfPaid = QStringLiteral("12");  // typed past the row's own check
  const SaveResult refused = SaveCharges(db(), Request(s, rows));
  // The status shows that the refusal comes from the database procedure and not from a check
  // before it, so work already done in the transaction has to be undone.
  EXPECT_EQ(refused.status, SaveStatus::ProcedureFailed);
  EXPECT_FALSE(refused.message.isEmpty());
  // Counts the whole table, which works because this test saves no other charge document.
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00").toInt(), 0);
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9502").toString(), "0");
  // Still null, so no approved amount is left behind on the prescription's line after the refusal.
  EXPECT_TRUE(db().scalar("select QZFJE0 from YF_ZYCFMX where CFLSH0 = 9502").isNull());
}

HIS_INSTANTIATE_DB_TEST(ApprovedChargesTest);

}  // namespace
}  // namespace his::charges

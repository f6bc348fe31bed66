// Prescriptions and medical-tech documents in charge entry: what the pickers
// list and hand back, the item dialog's changes to a document, the rows a
// document puts into the grid, and the prescriptions' cash flag.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "charges/charge_amounts.h"
#include "charges/charge_documents_service.h"
#include "charges/document_finder_service.h"
#include "charges/document_picker_forms.h"
#include "charges/document_pickers_service.h"
#include "charges/tests/charge_test_support.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

using testing::MoneyAt;
using testing::SeedMedicalDocument;
using testing::SeedPrescription;
using testing::SeedStay;
using testing::StaySpec;

// Yields "9001" to 9000 + n, so list position i holds 9001 + i; the expected texts below rest on
// that, such as "9002" for position 1. An n of 0 gives an empty list.
QStringList Numbers(int n) {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QString::number(9000 + i);
  return out;
}

TEST(DocumentPicks, TheMarkedRowsOrTheCurrentOneComeBackAtMostTwoHundred) {
  struct Case {
    const char* name;
    int listed;
    QList<int> marked;  // {-1}: "全选"
    // Position of the current row, or -1 when the list has none; it counts only while nothing is
    // marked.
    int current;
    QString single;
    int chosen;
    QString firstChosen;
    int leftOut;
  };
  const Case cases[] = {
      {"none marked: the current one alone", 3, {}, 1, "9002", 0, "", 0},
      {"none marked, no current row", 3, {}, -1, "", 0, "", 0},
      {"two marked: in list order, no single", 3, {2, 0}, 1, "", 2, "9001", 0},
      {"201 marked: 200 and one left out", 201, {}, 0, "", 200, "9001", 1},
      {"all of 201", 201, {-1}, 0, "", 200, "9001", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList listed = Numbers(c.listed);
    QList<int> marked = c.marked;
    // The case of 201 marks leaves its marked list empty in the table and is filled here with
    // positions 0 to 200. The choose-all case holds {-1}, is not empty, and passes by.
    if (c.listed == 201 && marked.isEmpty())
      for (int i = 0; i < 201; ++i) marked << i;
    // {-1} is a sign of this test alone: it selects ChooseAll and does not reach ChooseMarked as a
    // position.
    const PickedDocuments p = marked == QList<int>{-1} ? ChooseAll(listed) : ChooseMarked(listed, marked, c.current);
    EXPECT_EQ(p.single, c.single);
    EXPECT_EQ(p.chosen.size(), c.chosen);
    if (c.chosen > 0) EXPECT_EQ(p.chosen.first(), c.firstChosen);
    // Marked as {2, 0}, the rows must come back as 9001, 9003: the order of the list, not of
    // marking.
    if (c.chosen == 2) EXPECT_EQ(p.chosen.last(), "9003");
    // 201 documents less the limit of 200 leave 1 to report.
    EXPECT_EQ(p.leftOut, c.leftOut);
  }
}

// The item dialog's mode word decides what may be typed: a change keeps the
// item and its price, a removal keeps everything.
TEST(DocumentItemDialog, TheModeWordDecidesWhatMayBeTyped) {
  // This test has no fixture, and Qt widgets cannot be built before the application object exists.
  his::testing::ensureApplication();
  struct Case {
    const char* mode;
    bool item, price, count;
  };
  const Case cases[] = {{"添加", true, true, true}, {"修改", false, false, true}, {"删除", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TfrmZYSF_YJJJ00_EDIT00 d;
    d.SetMode(QString::fromUtf8(c.mode));
    EXPECT_EQ(d.edSFXM00->isEnabled(), c.item);
    EXPECT_EQ(d.edSFJE00->isEnabled(), c.price);
    EXPECT_EQ(d.edSFCS00->isEnabled(), c.count);
  }
}

// Gives the tests two seeded stays of different patients. The tests work on the first; the second
// is someone else's, so a filter that let its documents or number through would show. Param, Flag
// and Context shorten the steps the tests share.
class ChargeDocumentsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or a fatal failure in the base SetUp ends only that function, so it is checked here
    // before db() is used.
    if (IsSkipped() || HasFatalFailure()) return;
    SeedStay(db(), stay);
    StaySpec other = testing::AnotherStay(2);
    SeedStay(db(), other);
  }
  // Deleting first leaves one row for the name whether or not the seed had one. The commit ends
  // the transaction, so later calls that refuse to work beside open writes are not stopped by it.
  void Param(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values (:n, :v)", {{":n", name}, {":v", value}});
    db().commit();
  }
  // Keeps the order of the rows, so a comparison checks sorting as well as content. Trimming makes
  // a padded character column equal to the plain number.
  QStringList Listed(const PickRows& rows, const char* column) {
    QStringList out;
    for (const PickRow& r : rows) out << r.value(QString::fromLatin1(column)).toString().trimmed();
    return out;
  }
  // Reads through a second connection, so it shows what has been committed rather than what db()
  // still holds open.
  QString Flag(const QString& serial) {
    auto other = openSecondConnection("peer");
    return other->scalar("select SFXJJZ from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toString();
  }
  // The attending doctor 3002 differs from the ordering doctor 3001 used below, so a wrong default
  // shows. Category 2 is the deposit account, 0 is cash.
  DocumentRowsContext Context(int category = 2) {
    DocumentRowsContext c;
    c.attendingNo = QStringLiteral("3002");
    c.attendingName = QStringLiteral("主治医生");
    c.categoryId = category;
    return c;
  }
  StaySpec stay;
};

// Seeds one document for each reason to be left out beside ones that must stay, then varies the
// filter over the same data.
TEST_P(ChargeDocumentsTest, ThePickersListOnlyUnchargedDocumentsNotYetInTheGrid) {
  SeedPrescription(db(), "9101", stay.stay, {Money::fromCents(420)});
  SeedPrescription(db(), "9102", stay.stay, {Money::fromCents(420)}, "1");  // charged
  SeedPrescription(db(), "9103", stay.stay, {Money::fromCents(-420)});
  db().exec("update YF_ZYCF00 set BCCFH0 = 9101 where CFLSH0 = 9103");       // reverses 9101
  SeedPrescription(db(), "9104", stay.stay, {Money::fromCents(500)});
  SeedPrescription(db(), "9105", 600002, {Money::fromCents(500)});          // another patient
  SeedMedicalDocument(db(), 7101, stay.stay, {10});
  SeedMedicalDocument(db(), 7102, stay.stay, {10});
  SeedMedicalDocument(db(), 7103, stay.stay, {10});
  SeedMedicalDocument(db(), 7104, stay.stay, {11});
  db().exec("update YJ_YW0000 set SFDJH0 = 5 where YJDJH0 = 7102");
  db().exec("update YJ_YW0000 set CXDJH0 = 7101 where YJDJH0 = 7103");
  db().commit();
  struct Case {
    const char* name;
    QString inpatientNo, prefix;
    QStringList excluded;
    QStringList prescriptions, documents;
  };
  // 9101 stays listed although 9103 reverses it: the link is stored in 9103, and it is the
  // reversing document that drops out. The same holds for 7101 and 7103.
  const Case cases[] = {
      {"everything uncharged", "", "", {}, {"9101", "9104"}, {"7101", "7104"}},
      {"the grid's documents left out", "Z0001", "", {"0", "9104", "7104"}, {"9101"}, {"7101"}},
      {"a number begun", "", "9104", {"0"}, {"9104"}, {}},
      {"another stay's inpatient number", "Z0002", "", {"0"}, {}, {}},
      {"a typed wildcard or quote matches no number", "", "9' or '1'='1", {"0"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFilter f{stay.patient, c.inpatientNo, c.prefix, c.excluded};
    EXPECT_EQ(Listed(ListUnchargedPrescriptions(db(), f), "CFLSH0"), c.prescriptions);
    EXPECT_EQ(Listed(ListUnchargedMedicalDocuments(db(), f), "YJDJH0"), c.documents);
  }
  // A document of a group shows the items of the whole group.
  db().exec("update YJ_YW0000 set YJFZH0 = 'G1' where YJDJH0 in (7101, 7104)");
  db().commit();
  // 7104 has one line of its own and 7101 adds one through group G1, so 2; with an empty group the
  // document stands alone with 1.
  EXPECT_EQ(MedicalDocumentItems(db(), 7104, "G1").size(), 2u);
  EXPECT_EQ(MedicalDocumentItems(db(), 7104, "").size(), 1u);
}

// The cases share one document and run in order, so each expected count builds on the edits before
// it: 1 line seeded, then 2, 3, 3, 3, 3 and 2.
TEST_P(ChargeDocumentsTest, TheItemDialogChangesADocumentAndCommitsOnlyItsOwnChange) {
  SeedMedicalDocument(db(), 7201, stay.stay, {10});
  // Read before the table is built, because the change and removal cases name the line by this id.
  const qint64 line = db().scalar("select YJMXID from YJ_YWMX00 where YJDJH0 = 7201").toLongLong();
  struct Case {
    const char* name;
    ItemEdit edit;
    bool ok;
    int lines;
    const char* ybbz;      // of the added line
    const char* ratio;
  };
  // An insured person's ratio is stored as 1 although 0.3 was typed; with the insurance number "0"
  // the typed 0.3 is kept.
  const Case cases[] = {
      {"added for an insured person", {ItemEditMode::Add, 0, "7201", "11", "12.5", "2", "0.3", "YB001"}, true, 2, "Y", "1"},
      {"added for one not insured", {ItemEditMode::Add, 0, "7201", "11", "12.5", "1", "0.3", "0"}, true, 3, "N", "0.3"},
      {"a count that is no number", {ItemEditMode::Add, 0, "7201", "11", "12.5", "2x", "", ""}, false, 3, nullptr, nullptr},
      {"a count of 0", {ItemEditMode::Change, line, "7201", "10", "20", "0", "0", ""}, false, 3, nullptr, nullptr},
      {"changed", {ItemEditMode::Change, line, "7201", "10", "20", "3", "0", ""}, true, 3, nullptr, nullptr},
      {"removed", {ItemEditMode::Remove, line, "7201", "10", "20", "3", "", ""}, true, 2, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ItemEditResult r = SaveItemEdit(db(), c.edit);
    EXPECT_EQ(r.ok, c.ok) << r.message.toStdString();
    // Neither a saved nor a refused edit may leave writes open, or the next form's commit would
    // carry them along.
    EXPECT_FALSE(db().holdsWrites());
    auto peer = openSecondConnection("peer");
    EXPECT_EQ(peer->scalar("select count(*) from YJ_YWMX00 where YJDJH0 = 7201").toInt(), c.lines);
    if (c.ybbz) {
      // Ids grow with each insert, so descending order puts the line just added first.
      QSqlQuery q = peer->select("select YBBZ00, ZFBL00 from YJ_YWMX00 where YJDJH0 = 7201 order by YJMXID desc");
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toString(), c.ybbz);
      EXPECT_EQ(Money::fromVariant(q.value(1)), *Money::parse(c.ratio));
    }
  }
  // The document's total follows its lines: 2 × 12.50 + 12.50.
  EXPECT_EQ(MoneyAt(db(), "select ZJE000 from YJ_YW0000 where YJDJH0 = 7201"), Money::fromCents(3750));
  // A charge save that fails afterwards takes none of it back.
  ChargeRow unknown;
  unknown.itemId = QStringLiteral("99999");
  unknown.itemName = QStringLiteral("不存在");
  unknown.price = unknown.amount = unknown.selfPaid = QStringLiteral("5");
  unknown.quantity = QStringLiteral("1");
  unknown.billed = unknown.other = QStringLiteral("0");
  unknown.deptNo = QStringLiteral("201");
  unknown.doctorNo = QStringLiteral("3001");
  // The failed save may undo just its own work. The edits were committed one by one beforehand, so
  // both lines remain.
  EXPECT_EQ(SaveCharges(db(), testing::StayRequest(stay, {unknown})).status, SaveStatus::ProcedureFailed);
  EXPECT_EQ(db().scalar("select count(*) from YJ_YWMX00 where YJDJH0 = 7201").toInt(), 2);
  // Another form's open work is neither committed nor joined.
  db().exec("update ZY_BRXXB0 set RYCWH0 = 'X1' where ZYID00 = :z", {{":z", stay.stay}});
  // The update above is still open on the same connection, so the edit is refused instead of
  // committing or rolling back work it did not start.
  const ItemEditResult refused = SaveItemEdit(db(), {ItemEditMode::Add, 0, "7201", "11", "1", "1", "", ""});
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(db().holdsWrites());
  db().rollback();
  EXPECT_EQ(db().scalar("select count(*) from YJ_YWMX00 where YJDJH0 = 7201").toInt(), 2);
  // After the rollback the bed is not X1, which proves the refused edit did not commit the open
  // update.
  EXPECT_NE(db().scalar("select RYCWH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay.stay}}).toString(), "X1");
}

TEST_P(ChargeDocumentsTest, ADocumentPutsItsRowsIntoTheGrid) {
  Param("YF_ZYJYF_SFDM", "17");
  const Money decoctionPrice = MoneyAt(db(), "select SFJE00 from BM_YYSFXM where SFXMID = 17");
  SeedPrescription(db(), "9301", stay.stay, {Money::fromCents(420), Money::fromCents(1280)});
  db().exec("update YF_ZYCF00 set ZYDJS0 = 3 where CFLSH0 = 9301");
  SeedMedicalDocument(db(), 7301, stay.stay, {10});
  SeedMedicalDocument(db(), 7302, stay.stay, {11});
  SeedMedicalDocument(db(), 7303, stay.stay, {12});
  db().exec("update YJ_YW0000 set YJFZH0 = 'G3' where YJDJH0 in (7301, 7302)");
  db().exec("update YJ_YW0000 set ZXR000 = null, KDYS00 = 3001 where YJDJH0 = 7303");
  db().commit();

  // The grid starts with one empty row, which the first document takes over: two lines and one
  // decoction make 3 rows, not 4.
  std::vector<ChargeRow> rows(1);
  // A prescription with three decoctions: its lines and one decoction row.
  ASSERT_EQ(AddDocumentRows(db(), rows, "9301", "0", Context()), AddDocumentStatus::Added);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].quantity, "3");
  // LineAmount takes the quantity in hundredths as well, so three decoctions are fromCents(300).
  EXPECT_EQ(rows[2].amount, LineAmount(decoctionPrice, Money::fromCents(300)).toString(2));
  EXPECT_EQ(rows[2].docNo, "9301");
  EXPECT_EQ(rows[2].deptNo, rows[1].deptNo);
  EXPECT_EQ(AddDocumentRows(db(), rows, "9301", "0", Context()), AddDocumentStatus::DuplicatePrescription);
  // A group document: every line of the group under the number added; the
  // group's other number is then a duplicate.
  ASSERT_EQ(AddDocumentRows(db(), rows, "7302", "1", Context()), AddDocumentStatus::Added);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3].docNo, "7302");
  EXPECT_EQ(rows[4].docNo, "7302");
  EXPECT_EQ(rows[3].groupNo, "G3");
  // No row shows 7301 as its number, so the duplicate is recognised through the group, not through
  // docNo.
  EXPECT_EQ(AddDocumentRows(db(), rows, "7301", "1", Context()), AddDocumentStatus::DuplicateDocument);
  // A line without an executing doctor: the ordering doctor when the
  // parameter says so, else the stay's attending doctor.
  for (bool ordering : {true, false}) {
    SCOPED_TRACE(ordering);
    std::vector<ChargeRow> one(1);
    DocumentRowsContext ctx = Context();
    ctx.orderingDoctorDefault = ordering;
    ASSERT_EQ(AddDocumentRows(db(), one, "7303", "1", ctx), AddDocumentStatus::Added);
    EXPECT_EQ(one[0].doctorNo, ordering ? "3001" : "3002");
  }
  // Saved, the decoction is charged with its prescription.
  RecalcResult calc = RecalcGrid(rows, false);
  SaveRequest req = testing::StayRequest(stay, rows);
  // The recalculation gathers the documents in the grid; the save needs both lists to charge them
  // along with the rows.
  req.prescriptions = calc.prescriptions;
  req.documents = calc.documents;
  const SaveResult saved = SaveCharges(db(), req);
  ASSERT_EQ(saved.status, SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  EXPECT_EQ(saved.totals.total, calc.totals.total);
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d and XMBH00 = 17", {{":d", saved.document}}).toInt(), 1);
}

TEST_P(ChargeDocumentsTest, TheCashFlagFollowsTheCategoryAndIsReleasedOnClose) {
  SeedPrescription(db(), "9401", stay.stay, {Money::fromCents(420)});
  SeedPrescription(db(), "9402", stay.stay, {Money::fromCents(420)});
  std::vector<ChargeRow> rows(1);
  // Adding under category 0 commits the flag "1" at once, as the read through the second
  // connection shows.
  ASSERT_EQ(AddDocumentRows(db(), rows, "9401", "0", Context(0)), AddDocumentStatus::Added);
  EXPECT_EQ(Flag("9401"), "1");
  const QStringList listed{"9401", "9402"};  // 9402 is listed but not in the grid
  struct Step {
    const char* name;
    int category;
    const char* flag;
  };
  const Step steps[] = {{"to the deposit account", 2, "0"}, {"back to cash", 0, "1"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Only prescriptions in the grid follow the category: 9401 turns to "0" and back to "1", while
    // 9402 keeps "0".
    ReflagPrescriptions(db(), rows, listed, s.category);
    EXPECT_EQ(Flag("9401"), s.flag);
    EXPECT_EQ(Flag("9402"), "0");
    EXPECT_EQ(rows[0].amount, "4.20");
  }
  // Closing with category 0 puts it back; a prescription charged meanwhile keeps its flag.
  db().exec("update YF_ZYCF00 set SFXJJZ = '1', CFZT00 = '1' where CFLSH0 = 9402");
  // Without the commit the open update would make the next AddDocumentRows throw.
  db().commit();
  std::vector<ChargeRow> both = rows;
  ASSERT_EQ(AddDocumentRows(db(), both, "9402", "0", Context(0)), AddDocumentStatus::Added);
  ReleaseCashPrescriptions(db(), both, listed, 0);
  EXPECT_EQ(Flag("9401"), "0");
  EXPECT_EQ(Flag("9402"), "1");
  // With another form's work open the flag is not set and nothing is committed.
  db().exec("update ZY_BRXXB0 set RYCWH0 = 'X1' where ZYID00 = :z", {{":z", stay.stay}});
  std::vector<ChargeRow> none(1);
  // The flag cannot be committed without the other form's update, so the call throws before a row
  // is filled.
  EXPECT_THROW(AddDocumentRows(db(), none, "9401", "0", Context(0)), DbError);
  EXPECT_FALSE(none[0].hasItem());
  db().rollback();
  EXPECT_EQ(Flag("9401"), "0");
}

TEST_P(ChargeDocumentsTest, ThePickersButtonsFollowTheirListsAndTheParameter) {
  his::testing::ensureApplication();
  SeedMedicalDocument(db(), 7501, stay.stay, {10});
  for (const QString v : {QStringLiteral("N"), QStringLiteral("Y")}) {
    SCOPED_TRACE(v.toStdString());
    Param("ZY_SFYXWHXM", v);
    TfrmZYSF_YJDJXX_ADD000 p;
    p.SetZYH000(stay.inpatientNo);
    p.SetExcluded({"0"});
    p.LoadBR(stay.patient);
    // The picker is not shown in this test, so isVisible() would be false either way;
    // isVisibleTo() tells what showing it would reveal.
    EXPECT_EQ(p.btnAdd->isVisibleTo(&p), v == "Y");
    EXPECT_TRUE(p.btnOK->isEnabled());
    p.edDJH000->setText("9");  // no number begins so: both grids empty
    EXPECT_FALSE(p.btnOK->isEnabled());
    EXPECT_FALSE(p.btnAll->isEnabled());
  }
  TfrmZYSF_YFCFXX_ADD000 rx;
  rx.LoadBR(stay.patient);
  for (QPushButton* b : {rx.btnOK, rx.btnAll, rx.btnRefresh}) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_P(ChargeDocumentsTest, ADocumentNumberFindsItsStayOrSaysWhyNot) {
  SeedPrescription(db(), "9701", stay.stay, {Money::fromCents(420)});
  SeedPrescription(db(), "9702", stay.stay, {Money::fromCents(420)}, "1");
  SeedPrescription(db(), "9703", stay.stay, {Money::fromCents(-420)});
  db().exec("update YF_ZYCF00 set BCCFH0 = 9701 where CFLSH0 = 9703");
  SeedMedicalDocument(db(), 7701, stay.stay, {10});
  SeedMedicalDocument(db(), 7702, stay.stay, {10});
  SeedMedicalDocument(db(), 7703, stay.stay, {10});
  db().exec("update YJ_YW0000 set XMZT00 = '0' where YJDJH0 = 7702");
  db().exec("update YJ_YW0000 set SFDJH0 = 9 where YJDJH0 = 7703");
  // A document whose inpatient number no stay holds.
  SeedPrescription(db(), "9704", 600099, {Money::fromCents(420)});
  db().commit();
  const auto rx = DocumentKind::Prescription;
  const auto yj = DocumentKind::MedicalDocument;
  struct Case {
    DocumentKind kind;
    const char* typed;
    const char* message;  // null: found
  };
  // Blanks alone count as nothing typed, but " 9701" is searched with its space and not found. A
  // reversing prescription gets its own message instead of the general one.
  const Case cases[] = {
      {rx, "9701", nullptr},
      {rx, "   ", "请输入住院处方单号!"},
      {rx, " 9701", "系统查找不到满足条件的处方信息!"},
      {rx, "9702", "系统查找不到满足条件的处方信息!"},
      {rx, "9703", "该处方是冲销处方,不能直接记账,入口不对!"},
      {rx, "9704", "系统查找不到该单据对应的住院病人信息!"},
      {rx, "97' or '1'='1", "系统查找不到满足条件的处方信息!"},
      {yj, "7701", nullptr},
      {yj, "", "请输入要收费的医技单号!"},
      {yj, "7702", "系统查找不到满足条件的要收费的医技单信息!"},
      {yj, "7703", "系统查找不到满足条件的要收费的医技单信息!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const FoundDocument f = FindByDocument(db(), c.kind, QString::fromLatin1(c.typed));
    EXPECT_EQ(f.message, c.message ? QString::fromUtf8(c.message) : QString());
    if (!c.message) {
      EXPECT_EQ(f.number, QString::fromLatin1(c.typed));
      // The same codes AddDocumentRows takes: "0" for a prescription, "1" for a medical document.
      EXPECT_EQ(f.kind, c.kind == rx ? "0" : "1");
      EXPECT_EQ(f.stay.value("ZYID00").toLongLong(), stay.stay);
    }
  }
}

HIS_INSTANTIATE_DB_TEST(ChargeDocumentsTest);

}  // namespace
}  // namespace his::charges

// The corrections of a stay's number and doctor and of a patient's id, on the
// demo hospital: the procedures' effect on every row, their refusals, the
// checks the forms make before them and the forms' own way through.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "core/params/system_params.h"
#include "core/widgets/lookup_edit.h"
#include "patients/patient_id_merge_form.h"
#include "patients/stay_corrections_service.h"
#include "patients/stay_number_form.h"
#include "patients/tests/desk_test_support.h"

namespace his::patients {
namespace {

// Each pair is a patient id (BRID00) with one of his stays (ZYID00). The tests lean on the first
// stay being open and the second closed: renumbering accepts 501 and refuses 505, while a merge of
// 90005 needs no permission for patients in hospital.
constexpr qint64 kChen = 90001, kChenStay = 501;  // 陈明, in hospital, 0000000101
constexpr qint64 kWu = 90005, kWuStay = 505;      // 吴磊, discharged, card P0105

// Helpers that add rows to the demo data and read single values back through the connection the
// code under test uses. rowsOfStay leaves its inserts pending, so its caller commits;
// secondRecordOfWu commits itself. Pending test rows would otherwise mix with the transaction of
// the procedure being tested.
class StayCorrectionsTest : public testing::DeskTest {
 protected:
  // A missing row or a null comes back as 0. Tests that fetch an id this way, such as the doctor's
  // number, therefore assert that it is above 0 before relying on it.
  qlonglong count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  // Trimming lets a blank-padded column equal the plain literal. It also hides stray blanks, so a
  // test about blanks has to compare inside the SQL instead.
  QString text(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toString().trimmed(); }

  // A charge document with one line, a blood donation and a settlement of a stay,
  // each carrying its inpatient number.
  void rowsOfStay(qint64 stay, qint64 patient, const QString& number, qint64 doc) {
    // The one value doc becomes the row's own number in all four tables, so each call needs a
    // fresh one, as with 7001 and 7002.
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:d, :z, :b, :n, 0)",
              {{":d", doc}, {":z", stay}, {":b", patient}, {":n", number}});
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, HJJE00) values (:d, :d2, :z, :b, :n, 10)",
              {{":d", doc}, {":d2", doc}, {":z", stay}, {":b", patient}, {":n", number}});
    db().exec("insert into ZY_XYBRXX (ID0000, BRID00, ZYID00, ZYH000, XM0000) values (:d, :b, :z, :n, 'x')",
              {{":d", doc}, {":b", patient}, {":z", stay}, {":n", number}});
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000) values (:d, :z, :b, :n)",
              {{":d", doc}, {":z", stay}, {":b", patient}, {":n", number}});
  }
  // A second record of 吴磊: patient 95005 with a discharged stay under record
  // number M95005, a card, a deposit, an account of his own (category 2, as
  // 吴磊's) and one of another category, and a blacklist entry.
  void secondRecordOfWu() {
    // The name has to equal that of 90005, because a merge of two records with different names is
    // refused before anything else about them matters.
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00, ZYZT00)"
              " values (95005, 'M95005', '吴磊', '男', 1, '0', '0')");
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, BRZT00, CYRQ00, FBBH00, YBLB00)"
              " values (595, 95005, '0000009505', 'M95005', '吴磊', '4', '20250101', 1, '0')");
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('P9505', 95005, '1')");
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFJE00, JFBZ00, JZDH00, JKBID0)"
              " values (9595, 95005, 595, 2, 300, '0', 0, 0)");
    // Together with the 0.96 given to 90005 below, these amounts make sums whose cents expose
    // rounding: 100.05 + 0.96 must give 101.01 and 300.15 + 0.96 must give 301.11.
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, XJYE00, ZZYE00, ZYE000, BJJE00) values (95005, 2, 100.05, 200.1, 300.15, 50)");
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, XJYE00, ZYE000) values (95005, 7, 12.34, 12.34)");
    // Clearing the category 2 account first fixes the starting balance whatever the demo data
    // holds, and keeps the insert from adding a second account for the same patient and category.
    db().exec("delete from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kWu}});
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, XJYE00, ZZYE00, ZYE000, BJJE00) values (:b, 2, 0.96, 0, 0.96, 100)",
              {{":b", kWu}});
    // The blacklist keeps the patient id as text in BH0000, not in a BRID00 column, so a merge has
    // to treat this row separately from the tables that carry BRID00.
    db().exec("insert into BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, BZ0000, XTBZ00, YXBZ00)"
              " values (990001, '95005', '黑名单病人信息维护', '吴磊', '男', '0', '1')");
    db().commit();
  }
};

// ---------------------------------------------------------------- inpatient number

TEST_P(StayCorrectionsTest, ANewNumberReachesEveryRowOfTheStayAndItsGroupStays) {
  // Two stays get the same kinds of rows but only the first is renumbered; the second shows that
  // the update is limited to the stay asked for.
  rowsOfStay(kChenStay, kChen, "0000000101", 7001);
  rowsOfStay(502, 90002, "0000000102", 7002);
  // Stay 504 refers to the renumbered stay twice, by id in TTZYID and by a copy of its number in
  // TTZYH0. The id stays valid after the change, but the copy goes stale unless it is updated too.
  db().exec("update ZY_BRXXB0 set TTZYID = :z, TTZYH0 = '0000000101' where ZYID00 = 504", {{":z", kChenStay}});
  db().commit();

  // The blanks around the number are deliberate. The checks below compare the stored value in SQL
  // without trimming, so the service must strip them before it writes.
  const CorrectionOutcome out = RenumberStay(db(), kChenStay, " 0000000201 ");
  ASSERT_TRUE(out.ok()) << out.message.toStdString();
  EXPECT_FALSE(db().inTransaction());
  // The table list comes from the schema, so a table that later gains both columns is covered
  // without touching this test. A table without rows for the stay passes trivially, which is why
  // the next loop counts rows that must exist.
  for (const QString& table : db().tablesWithColumns({"ZYH000", "ZYID00"})) {
    SCOPED_TRACE(table.toStdString());
    // In SQL a null number does not satisfy <>, so this finds rows that kept another number, not
    // rows left without one.
    EXPECT_EQ(count(QString("select count(*) from %1 where ZYID00 = :z and ZYH000 <> '0000000201'").arg(table),
                    {{":z", kChenStay}}),
              0);
  }
  // A count of exactly one shows that the row survived with the new number, and was neither
  // dropped nor doubled on the way.
  for (const char* table : {"ZY_BRXXB0", "ZY_BRFY00", "ZY_FYMX00", "ZY_XYBRXX", "ZY_JZB000"})
    EXPECT_EQ(count(QString("select count(*) from %1 where ZYID00 = :z and ZYH000 = '0000000201'").arg(table),
                    {{":z", kChenStay}}),
              1)
        << table;
  EXPECT_EQ(text("select TTZYH0 from ZY_BRXXB0 where ZYID00 = 504"), "0000000201");
  // Another stay keeps its number everywhere.
  EXPECT_EQ(count("select count(*) from ZY_FYMX00 where ZYID00 = 502 and ZYH000 = '0000000102'"), 1);
  EXPECT_EQ(text("select ZYH000 from ZY_BRXXB0 where ZYID00 = 502"), "0000000102");
}

// Runs every refusal against the same data, which works because a refusal must leave nothing
// changed for the next case to trip over.
TEST_P(StayCorrectionsTest, TheProcedureRefusesAndWritesNothing) {
  struct Case {
    const char* what;
    qint64 stay;
    QString number;
    QString message;
  };
  // The message is compared in full, so the case for 0000000102 also proves that the number and
  // its holder's name are filled in. The blank case uses two spaces rather than an empty string,
  // so it depends on trimming.
  const Case cases[] = {
      {"a blank number", kChenStay, "  ", "请先输入病人的新住院号!"},
      {"an unknown stay", 999, "0000000201", "病人的住院信息不存在,不能修改住院号!"},
      {"a discharged stay", kWuStay, "0000000201", "病人已出院,不能修改住院号!"},
      {"its own number", kChenStay, "0000000101", "该病人的住院号已是正确的,请重新输入该病人新的住院号!"},
      {"another patient's number", kChenStay, "0000000102", "住院号[0000000102]已被病人[刘芳]使用,不能修改!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CorrectionOutcome out = RenumberStay(db(), c.stay, c.number);
    EXPECT_EQ(out.message, c.message);
    EXPECT_FALSE(db().inTransaction());
    // Looks at the stay of 陈明 in every case, also where the case names a different stay, so a
    // number written to the wrong row would show here.
    EXPECT_EQ(text("select ZYH000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}}), "0000000101");
  }
}

// Whether the form may ask or must refuse depends on the patient id behind the number, not on the
// name: 0000000080 belongs to 90001 himself and leads to a question, 0000000081 to a namesake and
// leads to a refusal.
TEST_P(StayCorrectionsTest, TheFormsCheckAsksOnlyForThePatientsOwnEarlierStay) {
  // An earlier stay of 陈明 and a stay of another patient of the same name.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, CSRQ00, BRZT00, CYRQ00, FBBH00)"
            " values (480, :b, '0000000080', '陈明', '男', '19700312', '4', '20240101', 1)",
            {{":b", kChen}});
  db().exec("insert into BM_BRXXB0 (BRID00, BRXM00) values (96001, '陈明')");
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00, CYRQ00, FBBH00)"
            " values (481, 96001, '0000000081', '陈明', '4', '20240101', 1)");
  db().commit();
  struct Case {
    const char* what;
    QString number;
    RenumberCheck check;
    QString holder;
  };
  // The holder text is id, name, sex and birth date joined by single blanks. Empty fields keep
  // their separators: 96001 has neither sex nor birth date, so his text ends in two blanks. Where
  // no other stay matters, it is empty.
  const Case cases[] = {
      {"a free number", "0000000201", RenumberCheck::Go, ""},
      {"blank", " ", RenumberCheck::Blank, ""},
      {"its own number", "0000000101 ", RenumberCheck::SameNumber, ""},
      {"his own earlier stay", "0000000080", RenumberCheck::AskSamePatient, "90001 陈明 男 19700312"},
      {"another patient of another name", "0000000102", RenumberCheck::OtherPatient, "90002 刘芳 女 19850620"},
      {"another patient of the same name", "0000000081", RenumberCheck::OtherPatient, "96001 陈明  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RenumberQuestion q = CheckRenumber(db(), kChenStay, "0000000101", c.number);
    EXPECT_EQ(q.check, c.check);
    EXPECT_EQ(q.holder, c.holder);
  }
}

TEST_P(StayCorrectionsTest, TheNumberFormFindsStaysInHospitalAndSavesAfterTheQuestion) {
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, CSRQ00, BRZT00, CYRQ00, FBBH00)"
            " values (480, :b, '0000000080', '陈明', '男', '19700312', '4', '20240101', 1)",
            {{":b", kChen}});
  db().commit();
  TfrmZYSF_ZYHEDIT f;
  // The form gets the fixture's own connection, so what it saves can be read back through db() at
  // once.
  f.setDatabase(&db());
  // A name typed lists the stays of that exact name that are not discharged.
  f.edBRXM00->setText(QStringLiteral("陈明"));
  f.BtnQueryClick();
  // The stay 480 added above has the same name but is discharged. One row, and not two, proves
  // that the search leaves it out.
  ASSERT_EQ(f.Rows().size(), 1);
  EXPECT_EQ(f.Rows().value(0, "ZYID00").toLongLong(), kChenStay);
  EXPECT_EQ(f.Rows().value(0, "FBMC00").toString().trimmed(), QStringLiteral("自费"));
  EXPECT_TRUE(f.BtnSave->isEnabled());

  // His earlier stay holds the number: No keeps the number, Yes saves it.
  f.newzyh->setText(QStringLiteral("0000000080"));
  // The answer has to be in place before the click, since btnSaveClick asks and acts on the answer
  // within the same call.
  messages.yesNoAnswers = {false};
  f.btnSaveClick();
  EXPECT_TRUE(messages.sawText("已存在该住院号病人：90001 陈明 男 19700312请核对！是否继续保存？"));
  EXPECT_EQ(text("select ZYH000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}}), "0000000101");
  // The number typed before is still in the box after No, so the second click retries it without
  // typing it again.
  messages.yesNoAnswers = {true};
  f.btnSaveClick();
  EXPECT_EQ(text("select ZYH000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}}), "0000000080");
  // The success message names the number the stay had before the change, which the form must
  // therefore still know after saving.
  EXPECT_TRUE(messages.sawText("恭喜,在院病人0000000101的住院号修改成功!"));

  // Nothing found.
  TfrmZYSF_ZYHEDIT g;
  // A new form is used so that rows and button state left over from the first search cannot affect
  // this result.
  g.setDatabase(&db());
  g.edZYH000->setText(QStringLiteral("0000000105"));
  g.BtnQueryClick();
  EXPECT_EQ(g.Rows().size(), 0);
  EXPECT_FALSE(g.BtnSave->isEnabled());
  EXPECT_TRUE(messages.sawText("没有满足条件的住院病人信息!"));
}

TEST_P(StayCorrectionsTest, TheNumberFormRefusesAnotherPatientsNumber) {
  TfrmZYSF_ZYHEDIT f;
  f.setDatabase(&db());
  // The function replaces the card device and must be set before the click. SpeedButton1Click
  // reads the card and runs the search itself, so BtnQueryClick is not needed here.
  f.setCardReader([] { return QStringLiteral("P0101"); });
  f.SpeedButton1Click();
  ASSERT_EQ(f.Rows().size(), 1);
  f.newzyh->setText(QStringLiteral("0000000102"));
  f.btnSaveClick();
  EXPECT_TRUE(messages.sawText("住院号0000000102已被其他病人使用：90002 刘芳 女 19850620,不能修改!"));
  // A number held by someone else must be refused outright. A question would let the user answer
  // Yes and give two patients the same number.
  for (const testing::Shown& s : messages.shown) EXPECT_NE(s.what, "ask");
  EXPECT_EQ(text("select ZYH000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}}), "0000000101");
}

// ---------------------------------------------------------------- admitting doctor

TEST_P(StayCorrectionsTest, TheDoctorIsChangedOnlyToAnotherDoctorChosenFromTheList) {
  // The present doctor is read from the data rather than assumed. It must not be 0, because the
  // cases below use 0 for no row chosen and the same-doctor case would then test something else.
  const int oldDoctor = count("select SZYS00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}});
  ASSERT_GT(oldDoctor, 0);
  const int other = count("select min(YGBH00) from VW_ZY_YSXX00 where YGBH00 <> :d and YGBH00 > 1001",
                          {{":d", oldDoctor}});
  ASSERT_GT(other, 0);
  const QString otherName = text("select ZWXM00 from VW_ZY_YSXX00 where YGBH00 = :d", {{":d", other}});
  struct Case {
    const char* what;
    QString typed;
    int chosen;  // 0: typed without choosing
    QString message;
    int doctorAfter;
  };
  // The order matters: the first three cases expect the old doctor to remain, and the last one
  // replaces him. Run earlier, the successful case would spoil the comparison for those after it.
  const Case cases[] = {
      {"nothing typed", "", 0, "请输入新的收治医生！", oldDoctor},
      {"a name typed, no row chosen", QStringLiteral("某医生"), 0, "请从医生列表中选择新的收治医生！", oldDoctor},
      {"the same doctor", "x", oldDoctor, "输入的新收治医生与原来是同一个医生！", oldDoctor},
      {"another doctor", otherName, other, "修改成功！", other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // The dialog learns which stay to change from this shared value, not from an argument, so it
    // is set before the dialog is created.
    AdmittingDoctorStayId() = kChenStay;
    TfrmZYSF_SZYSEDIT d;
    d.setDatabase(&db());
    d.show();
    d.edSZYSXM->setText(c.typed);
    // Filling ResultFields imitates choosing a list row, with the employee number in the sixth
    // field. The same-doctor case types x and is still recognised, so the number decides and not
    // the text.
    if (c.chosen)
      d.edSZYSXM->ResultFields = {c.typed, "", "", "", "", QString::number(c.chosen)};
    d.BtnConfirmClick();
    EXPECT_TRUE(messages.sawText(c.message));
    EXPECT_EQ(count("select SZYS00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}}), c.doctorAfter);
    // Holds for refusals as well as for the change: the dialog must leave no uncommitted write on
    // the connection.
    EXPECT_FALSE(db().holdsWrites());
  }
  EXPECT_EQ(text("select SZYSXM from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChenStay}}), otherName);
}

// ---------------------------------------------------------------- patient id

TEST_P(StayCorrectionsTest, TheMergeChecksInTheFormsOrder) {
  secondRecordOfWu();
  // This record shares the name of 陈明 and is given no stay, so the in-hospital refusal below comes
  // from the card patient's own stay.
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00) values (95001, 'M95001', '陈明', 1)");
  db().commit();
  struct Case {
    const char* what;
    qint64 card, record;
    bool inHospitalAllowed;
    MergeRefusal refusal;
  };
  const Case cases[] = {
      {"no card patient", 0, 95005, false, MergeRefusal::NoPatient},
      {"an unknown record", kWu, 123, false, MergeRefusal::NoPatient},
      {"names differ", kChen, 95005, true, MergeRefusal::NamesDiffer},
      {"in hospital, not allowed", kChen, 95001, false, MergeRefusal::InHospital},
      {"in hospital, allowed", kChen, 95001, true, MergeRefusal::None},
      {"both discharged", kWu, 95005, false, MergeRefusal::None},
      {"the same id", kWu, kWu, false, MergeRefusal::SameId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckPatientMerge(db(), c.card, c.record, c.inHospitalAllowed), c.refusal);
  }
  // A void card still names its patient; a record number names its stay's.
  db().exec("update IC_YHXX00 set ZT0000 = '0' where ICKH00 = 'P9505'");
  db().commit();
  // value_or(0) turns a patient not found into a failed comparison instead of reading an empty
  // optional. The blanks around the card number must be trimmed by the lookup.
  EXPECT_EQ(PatientOfAnyCard(db(), " P9505 ").value_or(0), 95005);
  EXPECT_FALSE(PatientOfAnyCard(db(), "NOCARD").has_value());
  EXPECT_EQ(PatientOfRecordNo(db(), "M95005").value_or(0), 95005);
  EXPECT_FALSE(PatientOfRecordNo(db(), "NONE").has_value());
}

TEST_P(StayCorrectionsTest, AfterTheMergeNoRowKeepsTheOldIdAndTheAccountsAddUpToTheCent) {
  secondRecordOfWu();
  // The order of the ids matters: the first one survives, the second is given up and its rows move
  // to the first.
  const CorrectionOutcome out = MergePatientIds(db(), kWu, 95005, false);
  ASSERT_TRUE(out.ok()) << out.message.toStdString() << out.detail.toStdString();
  EXPECT_FALSE(db().inTransaction());
  // Tables are again taken from the schema. BM_BRXXB0 is left out because the old patient row
  // stays there under its old id, marked as no longer valid.
  for (const QString& table : db().tablesWithColumns({"BRID00"})) {
    if (table == "BM_BRXXB0") continue;
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(count(QString("select count(*) from %1 where BRID00 = 95005").arg(table)), 0);
  }
  // The zero counts above would also hold if the rows had been deleted, so this stay and the card
  // are looked for under the surviving id.
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 = 595 and BRID00 = :b", {{":b", kWu}}), 1);
  EXPECT_EQ(count("select count(*) from IC_YHXX00 where ICKH00 = 'P9505' and BRID00 = :b", {{":b", kWu}}), 1);
  QSqlQuery a = db().select("select XJYE00, ZZYE00, ZYE000, BJJE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                            {{":b", kWu}});
  ASSERT_TRUE(a.next());
  // The balances are added per column: 100.05 + 0.96 = 101.01, 200.10 + 0 = 200.10 and 300.15 +
  // 0.96 = 301.11. BJJE00 is not a balance to add: 50 and 100 leave the surviving patient's 100.
  EXPECT_EQ(Money::fromVariant(a.value(0)).toString(2), "101.01");
  EXPECT_EQ(Money::fromVariant(a.value(1)).toString(2), "200.10");
  EXPECT_EQ(Money::fromVariant(a.value(2)).toString(2), "301.11");
  EXPECT_EQ(Money::fromVariant(a.value(3)).toString(2), "100.00") << "the card's limits stay";
  // Ends the open result before further statements run on the same connection.
  a.finish();
  EXPECT_EQ(Money::fromVariant(db().scalar("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 7", {{":b", kWu}}))
                .toString(2),
            "12.34");
  // The old record is kept, marked; the blacklist entry follows the person.
  EXPECT_EQ(text("select SFYX00 from BM_BRXXB0 where BRID00 = 95005"), "N");
  EXPECT_EQ(count("select count(*) from BM_TYZD00 where ZDMC00 = '黑名单病人信息维护' and BH0000 = '90005' and YXBZ00 = '1'"), 1);
  // Needed besides the loop over BRID00 tables, since this table stores the id in BH0000 and the
  // loop does not see it.
  EXPECT_EQ(count("select count(*) from BM_TYZD00 where BH0000 = '95005'"), 0);

  // Once joined, the record cannot be joined again.
  const CorrectionOutcome again = MergePatientIds(db(), kWu, 95005, false);
  EXPECT_EQ(again.message, "该病人ID已转换过,不能再次转换!");
  EXPECT_FALSE(db().inTransaction());
}

TEST_P(StayCorrectionsTest, TheMergeFormAsksBeforeJoining) {
  secondRecordOfWu();
  TFrmZYSF_ChangeBrid f;
  // The form lives on the stack. With this attribute set, closing it would make Qt delete an
  // object that was not created with new.
  f.setAttribute(Qt::WA_DeleteOnClose, false);
  f.setDatabase(&db());
  f.setCardReader([] { return QStringLiteral("P0105"); });
  f.Button1Click();
  EXPECT_EQ(f.edBRID00->text(), "90005");
  // The two boxes differ already: the button offers itself and names the empty box.
  ASSERT_TRUE(f.btnIDCHANGE->isEnabled());
  f.btnIDCHANGEClick();
  EXPECT_TRUE(messages.sawText("病人的病人ID不能为空,请检查后在操作!"));
  // The two ids come by different ways: the card fills edBRID00, while the record number typed
  // here fills edBRID01 once the query runs.
  f.edMRN000->setText(QStringLiteral("M95005"));
  f.BtnQueryClick();
  EXPECT_EQ(f.edBRID01->text(), "95005");
  ASSERT_TRUE(f.btnIDCHANGE->isEnabled());

  messages.yesNoAnswers = {false};
  f.btnIDCHANGEClick();
  EXPECT_TRUE(messages.sawText("是否要转换!"));
  // After No the stay is still under the old id, which also leaves the data ready for the second
  // click with Yes.
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where BRID00 = 95005"), 1);
  messages.yesNoAnswers = {true};
  f.btnIDCHANGEClick();
  EXPECT_TRUE(messages.sawText("病人ID修改成功"));
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where BRID00 = 95005"), 0);

  // A card nobody holds.
  f.setCardReader([] { return QStringLiteral("P0999"); });
  f.Button1Click();
  EXPECT_TRUE(messages.sawText("该病人的卡号不存在,请核对!"));
}

TEST_P(StayCorrectionsTest, TheMergeFormRefusesPatientsInHospitalUnlessTheHospitalAllowsIt) {
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00) values (95001, 'M95001', '陈明', 1)");
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, BRZT00, CYRQ00, FBBH00)"
            " values (591, 95001, '0000009501', 'M95001', '陈明', '4', '20250101', 1)");
  db().commit();
  // N has to come first. The pass with Y moves the stay away from 95001, after which the count of
  // 1 expected for N could not hold.
  for (const QString& allowed : {QStringLiteral("N"), QStringLiteral("Y")}) {
    SCOPED_TRACE(allowed.toStdString());
    messages.clear();
    Params().ParamZYBRSFKYZHBRID = allowed;
    TFrmZYSF_ChangeBrid f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.setDatabase(&db());
    f.setCardReader([] { return QStringLiteral("P0101"); });
    f.Button1Click();
    f.edMRN000->setText(QStringLiteral("M95001"));
    f.BtnQueryClick();
    // Yes is prepared for both passes, so under N it is the refusal and not a declined question
    // that keeps the rows in place.
    messages.yesNoAnswers = {true};
    f.btnIDCHANGEClick();
    if (allowed == "N") {
      EXPECT_TRUE(messages.sawText("病人正在住院,不能进行转换,请核对后再操作!"));
      EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where BRID00 = 95001"), 1);
    } else {
      EXPECT_TRUE(messages.sawText("病人ID修改成功"));
      EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where BRID00 = 95001"), 0);
    }
  }
  // The parameters are shared beyond this test, so the permission is taken back before other tests
  // run.
  Params().ParamZYBRSFKYZHBRID = "N";
}

HIS_INSTANTIATE_DB_TEST(StayCorrectionsTest);

}  // namespace
}  // namespace his::patients

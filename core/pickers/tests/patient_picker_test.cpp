/*
 * Tests the patient search first through the service and then through the dialog. PickerTest seeds
 * wards and stays, and PatientPickerFormTest builds on it with a picker bound to the same
 * connection, so both halves see the same rows. The form tests send key and mouse events, which
 * takes them through the event filters and signals a user would trigger. Expected lists are in bed
 * order, which the query guarantees, not in order of inpatient number.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/pickers/patient_picker_form.h"
#include "core/pickers/patient_picker_service.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Stays of two test wards (every inpatient number starts with "T16", so the
// demo's own stays never mix in): one self-pay, one insured, one rural
// cooperative, one whose insurance category has no IC_YBBRLB row, one
// discharged.
class PickerTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base only leaves the base's function, so it has to be checked
    // here before the database is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CZBZ00) values (901, '测试一病区', '9', '0')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CZBZ00) values (902, '测试二病区', '9', '0')");
    // Differs from the two wards above only in CZBZ00 '2', the value the ward query excludes.
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CZBZ00) values (903, '测试停用病区', '9', '2')");
    // SFXNH0 '1' is what showRural = false filters out. Only the stay with category T1 and FBBH00
    // 3 joins to this row; the pairs ("0", 1) and ("01", 3) used below have to be in the table
    // already.
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) values ('T1', 3, '测试新农合', '@', '1')");
    struct Stay {
      int id;
      const char* zyh;
      const char* name;
      int ward;
      const char* bed;
      int fee;
      const char* category;
      const char* insuredNo;
      const char* discharged;
    };
    // Beds run against the numbers on purpose: T16106 in bed 02 sorts between T16001 and T16002.
    // T16004 has category T9, which joins to no row, and T16005 has a discharge date, so neither
    // may turn up in a search.
    const Stay stays[] = {
        {91601, "T16001", "张一", 901, "01", 1, "0", "0", nullptr},
        {91602, "T16002", "李二", 901, "03", 3, "01", "YB0002", nullptr},
        {91603, "T16003", "王三", 902, "06", 3, "T1", "NH0003", nullptr},
        {91604, "T16004", "赵四", 902, "05", 3, "T9", "YB0004", nullptr},
        {91605, "T16005", "钱五", 901, "04", 1, "0", "0", "20260101"},
        {91606, "T16106", "孙六", 901, "02", 1, "0", "0", nullptr},
    };
    // The other columns are derived from the id and number, so later checks can be worked out:
    // stay 91606 gets BRID00 191606 and MRN000 "MT16106". A stay still in hospital binds a null of
    // string type as CYRQ00.
    for (const Stay& s : stays)
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, "
                "YBZYH0, DBZBM0, DBZMC0, RYRQ00, RYSJ00, RYCWH0, DQBQ00, BRZT00, CYRQ00) values (:id, :br, :zyh, :mrn, "
                ":xm, '男', '19800101', :fb, :lb, :yb, 'D01', '单病种一', '20260301', '08:30:00', :bed, :bq, '2', :cy)",
                {{":id", s.id}, {":br", s.id + 100000}, {":zyh", s.zyh}, {":mrn", QString("M") + s.zyh},
                 {":xm", QString::fromUtf8(s.name)}, {":fb", s.fee}, {":lb", s.category}, {":yb", s.insuredNo},
                 {":bed", s.bed}, {":bq", s.ward},
                 {":cy", s.discharged ? QVariant(QString(s.discharged)) : QVariant(QMetaType(QMetaType::QString))}});
    db().commit();
  }

  // Keeps the result's order, so comparing the lists checks the sorting as well as the matches.
  QStringList Found(const PatientSearch& s) {
    const PickRows rows = SearchInHospitalPatients(db(), s);
    QStringList zyh;
    for (int i = 0; i < rows.size(); ++i) zyh << rows.value(i, "ZYH000").toString().trimmed();
    return zyh;
  }
  // Leaves insuredOnly and showRural at their defaults; cases that need others change them
  // afterwards.
  static PatientSearch Search(const char* input, PatientSearchField field, const char* ward) {
    PatientSearch s;
    s.input = QString::fromUtf8(input);
    s.field = field;
    s.ward = QString::fromUtf8(ward);
    return s;
  }
};

TEST_P(PickerTest, TheSearchAppliesItsConditionsInOrder) {
  using F = PatientSearchField;
  struct Case {
    PatientSearch search;
    QStringList expected;
  };
  // Leaves T16002 and T16003, whose YBZYH0 is not '0'. T16004 has such a number too, but the join
  // has already dropped it.
  PatientSearch insured = Search("T16", F::InpatientNo, "所有病区");
  insured.insuredOnly = true;
  // With no input, the ward prefix alone keeps other stays out of the list; T16003 is the one the
  // rural condition removes.
  PatientSearch noRural = Search("", F::InpatientNo, "测试");
  noRural.showRural = false;
  // The input gets a "%" appended, so "T16%3" is matched as "T16%3%": T16003 has a 3 after "T16",
  // the other numbers have none.
  const Case cases[] = {
      // by bed; the stay without a category row and the discharged one never
      {Search("T16", F::InpatientNo, "所有病区"), {"T16001", "T16106", "T16002", "T16003"}},
      {Search("T160", F::InpatientNo, "所有病区"), {"T16001", "T16002", "T16003"}},
      {Search("   ", F::InpatientNo, "测试"), {"T16001", "T16106", "T16002", "T16003"}},  // blanks add nothing
      {Search("", F::InpatientNo, "测试一病区"), {"T16001", "T16106", "T16002"}},
      {Search("", F::InpatientNo, "测试二"), {"T16003"}},
      {Search("", F::InpatientNo, "无此病区"), {}},
      {Search("王", F::Name, "测试"), {"T16003"}},
      {Search("0", F::Bed, "测试二病区"), {"T16003"}},
      {Search("0", F::Bed, "测试一病区"), {"T16001", "T16106", "T16002"}},
      {Search("T16%3", F::InpatientNo, "所有病区"), {"T16003"}},  // a typed "%" stays a wildcard
      {Search("T16'", F::InpatientNo, "所有病区"), {}},           // a quote is only a character
      {insured, {"T16002", "T16003"}},
      {noRural, {"T16001", "T16106", "T16002"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Found(c.search), c.expected) << c.search.input.toStdString() << " / " << c.search.ward.toStdString();
}

TEST_P(PickerTest, WardsInUseInTheirOrder) {
  // The database may hold further wards, so single names are checked rather than the whole list.
  const QStringList wards = InHospitalWardNames(db());
  EXPECT_TRUE(wards.contains("测试一病区"));
  EXPECT_TRUE(wards.contains("测试二病区"));
  EXPECT_FALSE(wards.contains("测试停用病区"));
  EXPECT_FALSE(wards.contains("内科")) << "departments are no wards";
}

class PatientPickerFormTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    picker = std::make_unique<TfrmZYSF_ShowBRXX00>();
    // Has to come before Show(), because showEvent already reads the wards from this connection.
    picker->setDatabase(&db());
  }
  void Show() {
    picker->show();
    picker->activateWindow();
    // The focus checks need an active window. A failed assertion here only leaves Show(), not the
    // calling test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.get()));
  }
  QString CurrentZyh() const { return picker->CurrentRow().value("ZYH000").toString().trimmed(); }
  std::unique_ptr<TfrmZYSF_ShowBRXX00> picker;
};

TEST_P(PatientPickerFormTest, ShowingListsWardsButSearchesNothing) {
  Show();
  EXPECT_EQ(picker->windowTitle(), "查询在院病人信息");
  EXPECT_EQ(picker->edBQMC00->itemText(0), "所有病区");
  EXPECT_EQ(picker->edBQMC00->currentText(), "所有病区");
  EXPECT_GE(picker->edBQMC00->findText("测试二病区"), 1);
  EXPECT_EQ(picker->edBQMC00->findText("测试停用病区"), -1);
  // Filling the combo changed its text, so a closed list shows that filling_ held the search back.
  EXPECT_FALSE(picker->ListOpen());
  EXPECT_EQ(QApplication::focusWidget(), picker->edSRM);
  EXPECT_TRUE(picker->CKPYM->isChecked());
  EXPECT_TRUE(picker->CKNHBR->isChecked());

  // Nothing searched yet: Enter, Space and 确定 refuse and the list stays open.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
    QTest::keyClick(picker->edSRM, Qt::Key(key));
    EXPECT_TRUE(picker->isVisible());
  }
  QTest::mouseClick(picker->BitBtn1, Qt::LeftButton);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->result(), 0);
  // One message for each refused attempt: Enter, Space and the button.
  EXPECT_EQ(messages.texts(), QStringList({"没有发送的记录!", "没有发送的记录!", "没有发送的记录!"}));
}

TEST_P(PatientPickerFormTest, TypingSearchesAndTheKeysMoveAndChoose) {
  Show();
  // Each character runs its own search; the list checked is the one for the full "T16": T16001,
  // T16106, T16002, T16003.
  QTest::keyClicks(picker->edSRM, "T16");
  ASSERT_EQ(picker->RowCount(), 4);
  EXPECT_EQ(CurrentZyh(), "T16001");
  QTest::keyClick(picker->edSRM, Qt::Key_Down);
  EXPECT_EQ(CurrentZyh(), "T16106");
  // The step from row 1 would pass the end, so it stops at the last row; PageUp below stops at the
  // first in the same way.
  QTest::keyClick(picker->edSRM, Qt::Key_PageDown);
  EXPECT_EQ(CurrentZyh(), "T16003");
  QTest::keyClick(picker->edSRM, Qt::Key_Up);
  EXPECT_EQ(CurrentZyh(), "T16002");
  QTest::keyClick(picker->edSRM, Qt::Key_PageUp);
  EXPECT_EQ(CurrentZyh(), "T16001");

  // The rural box, the insured-only flag and the ward each narrow the list.
  QTest::mouseClick(picker->CKNHBR, Qt::LeftButton);
  // Without the rural stay T16003 three rows remain; the second click brings it back.
  EXPECT_EQ(picker->RowCount(), 3);
  QTest::mouseClick(picker->CKNHBR, Qt::LeftButton);
  // Setting the flag does not search by itself, so the query button has to be clicked for it to
  // count. T16002 and T16003 are left.
  picker->InsuredOnlyFlag = "1";
  QTest::mouseClick(picker->BitBtn4, Qt::LeftButton);
  EXPECT_EQ(picker->RowCount(), 2);
  picker->InsuredOnlyFlag.clear();
  // The ward change runs the search that also picks up the cleared flag. Of the second ward's two
  // stays only T16003 has a category row.
  picker->edBQMC00->setCurrentText("测试二病区");
  EXPECT_EQ(picker->RowCount(), 1);
  picker->edBQMC00->setCurrentIndex(0);
  EXPECT_EQ(picker->RowCount(), 4) << "所有病区 again removes the ward condition";

  // Enter in the ward combo goes back to the input.
  picker->edBQMC00->setFocus();
  // The key goes to whichever widget holds the focus, since the combo and its inner line edit are
  // both watched.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), picker->edSRM);

  // The name search over the same input finds nobody: Space refuses.
  picker->CKBM->click();
  EXPECT_EQ(picker->RowCount(), 0);
  QTest::keyClick(picker->edSRM, Qt::Key_Space);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(messages.sawText("没有发送的记录!"));

  // The new search puts the current row back on T16001, so one Down leads to T16106.
  picker->CKPYM->click();
  QTest::keyClick(picker->edSRM, Qt::Key_Down);
  QTest::keyClick(picker->edSRM, Qt::Key_Space);
  EXPECT_EQ(picker->result(), int(QDialog::Accepted));
  // The rows stay in the dialog after it closes, so the choice can still be read.
  const QVariantMap row = picker->CurrentRow();
  EXPECT_EQ(row.value("ZYH000").toString(), "T16106");
  EXPECT_EQ(row.value("ZYID00").toLongLong(), 91606);
  EXPECT_EQ(row.value("BRID00").toLongLong(), 191606);
  EXPECT_EQ(row.value("MRN000").toString(), "MT16106");
  EXPECT_EQ(row.value("YBZYH0").toString(), "0");
  EXPECT_EQ(row.value("DBZBM0").toString(), "D01");
  EXPECT_EQ(row.value("DBZMC0").toString(), "单病种一");
  EXPECT_EQ(row.value("BMMC00").toString().trimmed(), "测试一病区");
}

TEST_P(PatientPickerFormTest, APresetWardAndBedSearchSurviveShowing) {
  picker->SetWard("测试二病区");
  picker->CKWBM->setChecked(true);
  Show();
  EXPECT_EQ(picker->edBQMC00->currentText(), "测试二病区");
  EXPECT_FALSE(picker->ListOpen());
  // Beds 05 and 06 of this ward both start with "0", but the stay in 05 is T16004, which the join
  // drops.
  QTest::keyClicks(picker->edSRM, "0");
  ASSERT_EQ(picker->RowCount(), 1);
  EXPECT_EQ(CurrentZyh(), "T16003");
  // The grid takes Enter and a double click as the choice too.
  picker->Grid()->setFocus();
  QTest::keyClick(picker->Grid(), Qt::Key_Return);
  EXPECT_EQ(picker->result(), int(QDialog::Accepted));
}

TEST_P(PatientPickerFormTest, TheCallerGetsTheRowOrNothing) {
  // exec() blocks until the dialog closes, so the key press is queued beforehand and runs inside
  // the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* p = qobject_cast<TfrmZYSF_ShowBRXX00*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    QTest::keyClick(p->edSRM, Qt::Key_Escape);
  });
  // Escape rejects the dialog, which becomes nullopt. The function sets no database, so this
  // picker reads its wards through HisDb().
  EXPECT_FALSE(PickInHospitalPatient(nullptr).has_value());
}

// TEST_P tests run only for an instantiated suite, and each fixture class is a suite of its own,
// so the derived one needs its own line.
HIS_INSTANTIATE_DB_TEST(PickerTest);
HIS_INSTANTIATE_DB_TEST(PatientPickerFormTest);

}  // namespace
}  // namespace his

/*
 * Checks the search for contracted units and the dialog that offers its results. The first test
 * queries the service directly through a helper that reduces the rows to names; the others drive
 * the dialog by mouse and keys. Expected names and row counts rest on the units the database
 * fixture supplies, so a change to those rows changes the results here.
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

#include "patients/unit_picker_form.h"
#include "patients/unit_picker_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

class UnitPickerTest : public testing::DbTest {
 protected:
  // Sorting makes the comparison independent of the query's row order. QString sorts by code unit,
  // so expected lists must be written that way: 市, then 杭, then 浙.
  QStringList Names(const QString& input, UnitSearchField field) {
    const PickRows rows = SearchContractedUnits(db(), input, field);
    QStringList names;
    for (int i = 0; i < rows.size(); ++i) names << rows.value(i, "DWMC00").toString().trimmed();
    names.sort();
    return names;
  }
};

TEST_P(UnitPickerTest, ValidUnitsByCodePinyinOrWubi) {
  using F = UnitSearchField;
  EXPECT_EQ(Names("", F::Code), QStringList({"市公交公司", "杭州电信", "杭州钢铁集团", "浙江大学"}));
  EXPECT_EQ(Names("00", F::Code), QStringList({"市公交公司", "杭州钢铁集团", "浙江大学"})) << "004 is no longer valid";
  EXPECT_EQ(Names("1", F::Code), QStringList({"杭州电信"}));
  EXPECT_EQ(Names("HZ", F::Pinyin), QStringList({"杭州电信", "杭州钢铁集团"}));
  // A typed % acts as a wildcard: %DX finds names whose initials end in DX, such as 杭州电信, which HZ
  // finds too.
  EXPECT_EQ(Names("%DX", F::Pinyin), QStringList({"杭州电信", "浙江大学"}));
  EXPECT_EQ(Names("SY", F::Wubi), QStringList({"杭州电信", "杭州钢铁集团"}));
  // Blanks around the input do not prevent a match.
  EXPECT_EQ(Names(" YW ", F::Wubi), QStringList({"市公交公司"}));
  EXPECT_EQ(Names("NRQ", F::Wubi), QStringList());
}

TEST_P(UnitPickerTest, ShowingListsEverythingAndSpaceChoosesTheCurrentUnit) {
  testing::ensureApplication();
  TfrmMZSF_ShowTYDWMC picker;
  picker.setDatabase(&db());
  picker.show();
  picker.activateWindow();
  // The focus checks and key presses below need an active window, hence the assertion.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  EXPECT_EQ(picker.windowTitle(), "特约单位名称列表");
  EXPECT_EQ(picker.RowCount(), 4);
  EXPECT_EQ(QApplication::focusWidget(), picker.edSRM);
  // The click switches the search to pinyin yet leaves the focus in the input, so HZ can be typed
  // at once and narrows four rows to two.
  QTest::mouseClick(picker.CKPYM, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), picker.edSRM);
  QTest::keyClicks(picker.edSRM, "HZ");
  ASSERT_EQ(picker.RowCount(), 2);
  const QString first = picker.CurrentRow().value("DWMC00").toString();
  QTest::keyClick(picker.edSRM, Qt::Key_Down);
  // Copied before Space closes the dialog, to show afterwards that the accepted row is the one
  // Down reached.
  const QVariantMap second = picker.CurrentRow();
  EXPECT_NE(second.value("DWMC00").toString(), first);
  QTest::keyClick(picker.edSRM, Qt::Key_Space);
  EXPECT_EQ(picker.result(), int(QDialog::Accepted));
  EXPECT_EQ(picker.CurrentRow(), second);
  EXPECT_FALSE(second.value("DWID00").toString().isEmpty());
  EXPECT_EQ(picker.edSRM->text(), "HZ") << "the Space is not typed";
}

TEST_P(UnitPickerTest, NoRowMeansNoChoice) {
  testing::ensureApplication();
  TfrmMZSF_ShowTYDWMC picker;
  picker.setDatabase(&db());
  picker.show();
  picker.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  QTest::keyClicks(picker.edSRM, "999");
  EXPECT_EQ(picker.RowCount(), 0);
  // With no row to choose, Return shows one message and leaves the dialog open.
  QTest::keyClick(picker.edSRM, Qt::Key_Return);
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(messages.texts(), QStringList({"没有发送的记录!"}));
  QTest::mouseClick(picker.BitBtn2, Qt::LeftButton);
  EXPECT_EQ(picker.result(), int(QDialog::Rejected));
}

HIS_INSTANTIATE_DB_TEST(UnitPickerTest);

}  // namespace
}  // namespace his::patients

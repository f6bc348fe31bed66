/*
 * Tests how one lookup edit serves several plain address edits. Space in an edit lays the lookup
 * over it, a choice writes the name back and keeps the entry's id, and that id restricts what the
 * next level offers. The fixture builds two pickers on one form, one for the home address levels
 * and one for birthplace and area, and the expected names come from the demo rows in the test
 * database.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "core/widgets/lookup_edit.h"
#include "patients/address_form.h"
#include "patients/address_service.h"
#include "patients/tests/desk_test_support.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

class AddressForm : public QWidget {
 public:
  AddressForm() {
    auto* l = new QVBoxLayout(this);
    // Creates the edits in the order listed; after belongs to no chain and gives the tests
    // somewhere else to put the focus.
    for (QLineEdit** e : {&province, &city, &town, &village, &home, &birthplace, &area, &after}) {
      *e = new QLineEdit(this);
      l->addWidget(*e);
    }
    EditZCMC1 = new TInputEditBDE(this);
    EditZCMC = new TInputEditBDE(this);
  }
  QLineEdit *province, *city, *town, *village, *home, *birthplace, *area, *after;
  TInputEditBDE* EditZCMC1;
  TInputEditBDE* EditZCMC;
};

class AddressTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base set-up does not end this method by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    form = std::make_unique<AddressForm>();
    form->EditZCMC1->setDatabase(&db());
    form->EditZCMC->setDatabase(&db());
    levels = std::make_unique<AddressPicker>(form->EditZCMC1);
    // The returned index is kept because Id and SetId address a level by chain and position:
    // position 0 of the home chain is the province.
    homeChain = levels->AddChain({form->province, form->city, form->town, form->village}, form->home);
    places = std::make_unique<AddressPicker>(form->EditZCMC);
    placeChain = places->AddChain({form->birthplace, form->area}, nullptr, AddressPicker::ChainKind::BirthplaceArea);
    form->show();
    form->activateWindow();
    // The focus checks need an active window; without one QApplication::focusWidget() would be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void TearDown() override {
    // The pickers were built on the form's widgets, so they go before the form does.
    places.reset();
    levels.reset();
    form.reset();
    DbTest::TearDown();
  }

  QStringList Offered(TInputEditBDE* lookup, const QString& typed = {}) {
    return testing::OfferedNames(db(), lookup, 0, typed);
  }
  void Choose(TInputEditBDE* lookup, const QString& name) { testing::ChooseInLookup(db(), lookup, name); }

  void Space(QLineEdit* e) {
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Space);
  }

  std::unique_ptr<AddressForm> form;
  std::unique_ptr<AddressPicker> levels;
  std::unique_ptr<AddressPicker> places;
  int homeChain = 0;
  int placeChain = 0;
};

// Goes down the home chain level by level: a choice writes its name back, hides the lookup, moves
// the focus on and narrows the next list.
TEST_P(AddressTest, LevelsOfferTheEntriesUnderTheChoiceAboveAndFillTheHomeAddress) {
  Space(form->province);
  EXPECT_TRUE(form->EditZCMC1->isVisible());
  EXPECT_EQ(form->EditZCMC1->geometry(), form->province->geometry());
  EXPECT_EQ(QApplication::focusWidget(), form->EditZCMC1);
  EXPECT_EQ(Offered(form->EditZCMC1), QStringList({"江苏省", "浙江省"}));
  // Latin initials find an entry too: zj stands for Zhejiang.
  EXPECT_EQ(Offered(form->EditZCMC1, "zj"), QStringList({"浙江省"}));
  Choose(form->EditZCMC1, "浙江省");
  EXPECT_EQ(form->province->text(), "浙江省");
  EXPECT_EQ(levels->Id(homeChain, 0), "1");
  EXPECT_FALSE(form->EditZCMC1->isVisible());
  EXPECT_TRUE(form->EditZCMC1->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), form->city);

  Space(form->city);
  // The cities of the province and those without a parent.
  EXPECT_EQ(Offered(form->EditZCMC1), QStringList({"其他市", "宁波市", "杭州市"}));
  Choose(form->EditZCMC1, "杭州市");
  EXPECT_EQ(levels->Id(homeChain, 1), "11");

  Space(form->town);
  EXPECT_EQ(Offered(form->EditZCMC1), QStringList({"三墩镇", "良渚街道"}));
  Choose(form->EditZCMC1, "良渚街道");
  EXPECT_EQ(QApplication::focusWidget(), form->village);

  Space(form->village);
  EXPECT_EQ(Offered(form->EditZCMC1), QStringList({"安溪村", "新港村"})) << "an invalid village is not offered";
  Choose(form->EditZCMC1, "新港村");
  EXPECT_EQ(form->village->text(), "新港村");
  EXPECT_EQ(levels->Id(homeChain, 3), "0") << "the village keeps no id";
  EXPECT_EQ(form->home->text(), "浙江省杭州市良渚街道新港村");

  // Another province: its own cities.
  Space(form->province);
  Choose(form->EditZCMC1, "江苏省");
  Space(form->city);
  EXPECT_EQ(Offered(form->EditZCMC1), QStringList({"其他市", "南京市", "苏州市"}));
}

TEST_P(AddressTest, TheLowerLevelsStartFromTheirTextAndAnEmptyChoiceClearsTheId) {
  Space(form->province);
  Choose(form->EditZCMC1, "浙江省");
  form->city->setText("宁");
  Space(form->city);
  EXPECT_EQ(form->EditZCMC1->text(), "宁") << "the city hands its text to the lookup";
  Choose(form->EditZCMC1, "宁波市");
  EXPECT_EQ(levels->Id(homeChain, 1), "12");

  Space(form->city);
  // Enter on an emptied lookup drops the kept id but leaves the name in the edit, so text and id
  // can differ afterwards.
  form->EditZCMC1->clear();
  QTest::keyClick(form->EditZCMC1, Qt::Key_Return);
  EXPECT_EQ(levels->Id(homeChain, 1), "0");
  EXPECT_EQ(form->city->text(), "宁波市");
  // Without a city only towns without a parent are offered: the demo has none.
  Space(form->town);
  EXPECT_EQ(Offered(form->EditZCMC1), QStringList());

  // Leaving the lookup by moving elsewhere counts like Enter.
  form->EditZCMC1->clear();
  form->after->setFocus();
  EXPECT_FALSE(form->EditZCMC1->isVisible());
  EXPECT_EQ(levels->Id(homeChain, 2), "0");
}

TEST_P(AddressTest, TheHomeAddressJoinsTrimmedLevelsOnlyWhenOneIsFilled) {
  form->home->setText("手写的地址");
  form->province->setText(" 浙江省 ");
  EXPECT_EQ(form->home->text(), "浙江省");
  form->town->setText("三墩镇");
  EXPECT_EQ(form->home->text(), "浙江省三墩镇");
  form->home->setText("手写的地址");
  // Clearing the province still leaves the town, so the address is written as 三墩镇; clearing the
  // town then leaves no level, and the address stays as it was.
  form->province->clear();
  form->town->clear();
  EXPECT_EQ(form->home->text(), "三墩镇") << "the last change with a level left wrote it";
  EXPECT_EQ(JoinAddressLevels({" a", "", "b ", " "}), "ab");
}

TEST_P(AddressTest, BirthplaceAndAreaFollowTheirOwnRules) {
  Space(form->area);
  // Unlike a town without a city in the home chain, an area without a birthplace is not
  // restricted.
  EXPECT_EQ(Offered(form->EditZCMC), QStringList({"其他市", "南京市", "宁波市", "杭州市", "苏州市"}))
      << "no birthplace: every city";
  form->EditZCMC->clear();
  QTest::keyClick(form->EditZCMC, Qt::Key_Return);

  Space(form->birthplace);
  EXPECT_EQ(Offered(form->EditZCMC), QStringList({"江苏省", "浙江省"}));
  Choose(form->EditZCMC, "江苏省");
  EXPECT_EQ(places->Id(placeChain, 0), "2");
  EXPECT_EQ(QApplication::focusWidget(), form->area);
  Space(form->area);
  // The parentless 其他市 is missing here, while the home chain offers it under both provinces.
  EXPECT_EQ(Offered(form->EditZCMC), QStringList({"南京市", "苏州市"}));
  Choose(form->EditZCMC, "苏州市");
  EXPECT_EQ(form->area->text(), "苏州市");
  EXPECT_EQ(places->Id(placeChain, 1), "22");

  // A new birthplace empties the area.
  form->birthplace->setText("浙江省");
  EXPECT_TRUE(form->area->text().isEmpty());
  EXPECT_EQ(places->Id(placeChain, 1), "0");
}

TEST_P(AddressTest, DefaultEntriesOfALevel) {
  const AddressEntry province = DefaultAddressEntry(db(), 1);
  EXPECT_TRUE(province.found);
  EXPECT_EQ(province.name, "浙江省");
  EXPECT_EQ(province.id, "1");
  EXPECT_EQ(DefaultAddressEntry(db(), 2).name, "杭州市");
  // A level without a default gives found false and the id 0, the same value a picker holds when
  // nothing is chosen.
  const AddressEntry none = DefaultAddressEntry(db(), 5);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.id, "0");
  levels->SetId(homeChain, 0, "1");
  levels->ResetIds();
  EXPECT_EQ(levels->Id(homeChain, 0), "0");
}

// The TEST_P cases need this instantiation; without it gtest has no parameters to run them with.
HIS_INSTANTIATE_DB_TEST(AddressTest);

}  // namespace
}  // namespace his::patients

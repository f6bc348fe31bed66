/*
 * Checks how PickerKeys turns keys in a picker's search box into choose or move requests, and
 * sends Enter in the filter back to that box. KeyedPicker passes its widgets' events to PickerKeys
 * and records the two callbacks in chosen and moves. The tests press keys and read those records,
 * the text and the focus.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/picker_keys.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// A pick dialog of the smallest kind: a filter, the search box and a record
// of what the keys asked of the list.
class KeyedPicker : public QDialog {
 public:
  explicit KeyedPicker(int pageRows) {
    filter = new QComboBox(this);
    // lineEdit() is null until the combo is editable, so this comes before its two uses below.
    filter->setEditable(true);
    search = new QLineEdit(this);
    keys.emplace(search, std::vector<QObject*>{filter, filter->lineEdit()}, pageRows, [this] { ++chosen; },
                 [this](int step) { moves.push_back(step); });
    search->installEventFilter(this);
    filter->lineEdit()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    return (keys && keys->handle(watched, event)) || QDialog::eventFilter(watched, event);
  }
  QComboBox* filter;
  QLineEdit* search;
  std::optional<PickerKeys> keys;
  int chosen = 0;
  std::vector<int> moves;
};

TEST(PickerKeys, SearchBoxKeysChooseOrMoveTheListAndOthersType) {
  testing::ensureApplication();
  struct Case {
    Qt::Key key;
    int chosen;
    std::vector<int> moves;
    const char* typed;
  };
  // The arrows move by one row and the page keys by pageRows, so a picker of 18 rows records 18 or
  // -18; P is left to the box and types p.
  const Case cases[] = {
      {Qt::Key_Return, 1, {}, ""},  {Qt::Key_Enter, 1, {}, ""},     {Qt::Key_Space, 1, {}, ""},
      {Qt::Key_Down, 0, {1}, ""},   {Qt::Key_Up, 0, {-1}, ""},      {Qt::Key_PageDown, 0, {18}, ""},
      {Qt::Key_PageUp, 0, {-18}, ""}, {Qt::Key_P, 0, {}, "p"},
  };
  for (const Case& c : cases) {
    // A new picker per case keeps chosen, moves and the text from adding up.
    KeyedPicker p(18);
    p.show();
    QTest::keyClick(p.search, c.key);
    EXPECT_EQ(p.chosen, c.chosen) << c.key;
    EXPECT_EQ(p.moves, c.moves) << c.key;
    EXPECT_EQ(p.search->text(), QString::fromLatin1(c.typed)) << c.key;
  }
}

TEST(PickerKeys, EnterInTheFilterGoesBackToTheSearchBoxWithoutChoosing) {
  testing::ensureApplication();
  KeyedPicker p(20);
  p.show();
  p.activateWindow();
  // focusWidget() is null while no window of the application is active, so the focus check below
  // needs this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
  p.filter->setFocus();
  QTest::keyClick(p.filter->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(p.chosen, 0);
  EXPECT_TRUE(p.moves.empty());
  EXPECT_EQ(QApplication::focusWidget(), p.search);
  // The arrows in the filter stay the filter's own.
  QTest::keyClick(p.filter->lineEdit(), Qt::Key_Down);
  EXPECT_TRUE(p.moves.empty());
}

}  // namespace
}  // namespace his

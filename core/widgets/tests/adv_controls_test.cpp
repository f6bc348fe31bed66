// The template dialogs' own controls: the numeric display rules of
// TCCAdvEdit on entering and leaving, the ids of TCCAdvComboBox, the
// weekday names of TCCAdvDatePicker.
#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/adv_controls.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

TEST(AdvControlsTest, TheEditsDisplayRules) {
  testing::ensureApplication();
  struct Case {
    const char* what;
    TCCAdvEdit::EditType type;
    int precision;
    const char* text;
    const char* entered;
    const char* left;
  } cases[] = {
      {"money 12.50", TCCAdvEdit::etMoney, 2, "12.50", "12.5", "12.5"},
      {"money 0.00 empties on leaving", TCCAdvEdit::etMoney, 2, "0.00", "0", ""},
      {"float 100 keeps its zeros", TCCAdvEdit::etFloat, 2, "100", "100", "100"},
      {"float 3.000 with precision 1 drops at most two on leaving", TCCAdvEdit::etFloat, 1, "3.000", "3", "3.0"},
      {"numeric 7 padded to 007", TCCAdvEdit::etNumeric, 0, "7", "007", "007"},
      {"text untouched", TCCAdvEdit::etString, 2, "1.50", "1.50", "1.50"},
  };
  for (const Case& c : cases) {
    TCCAdvEdit e;
    e.EditType_ = c.type;
    e.Precision = c.precision;
    e.setText(c.text);
    e.DoEnter();
    EXPECT_EQ(e.text(), c.entered) << c.what;
    // DoEnter has rewritten the text, for example "0.00" to "0", so the raw text goes in again and
    // DoExit is judged on its own.
    e.setText(c.text);
    e.DoExit();
    EXPECT_EQ(e.text(), c.left) << c.what;
  }
  // Leaving trims no more than precision + 1 characters.
  TCCAdvEdit limited;
  limited.EditType_ = TCCAdvEdit::etFloat;
  limited.Precision = 1;
  // Three zeros could go, but precision 1 allows two, so one stays.
  limited.setText("2.5000");
  limited.DoExit();
  EXPECT_EQ(limited.text(), "2.50");

  TCCAdvEdit pair;
  // No setText here: with AutoBmMc on, entering and leaving each bring up one of the two strings
  // assigned below.
  pair.AutoBmMc = true;
  pair.Bm = "01";
  pair.Mc = "内科";
  pair.DoEnter();
  EXPECT_EQ(pair.text(), "01");
  pair.DoExit();
  EXPECT_EQ(pair.text(), "内科");
}

TEST(AdvControlsTest, ComboIdsAndChineseWeekdays) {
  testing::ensureApplication();
  TCCAdvComboBox box;
  box.addItems({"100%", "50%"});
  box.setItemsId({"1", "0.5"});
  box.setCurrentIndex(1);
  EXPECT_EQ(box.currentId(), "0.5");
  // Index -1 means that no item is chosen; the id must then be empty, not the one read before.
  box.setCurrentIndex(-1);
  EXPECT_EQ(box.currentId(), "");

  // Qt counts weekdays from Monday as 1 to Sunday as 7, so day d is names[d - 1] and 日 comes last.
  const QStringList names = {"一", "二", "三", "四", "五", "六", "日"};
  TCCAdvDatePicker picker;
  for (int d = 1; d <= 7; ++d) {
    EXPECT_EQ(TCCAdvDatePicker::DayName(d), names[d - 1]);
    // Asks the calendar's own locale, so the names it is given must match DayName.
    EXPECT_EQ(picker.calendarWidget()->locale().standaloneDayName(d, QLocale::NarrowFormat), names[d - 1]);
  }
  EXPECT_EQ(picker.calendarWidget()->firstDayOfWeek(), Qt::Monday);

  // Made with new because WA_DeleteOnClose makes Qt delete the form on closing; it is not closed
  // here, so the test deletes it.
  auto* form = new TfrmQueryModel;
  EXPECT_EQ(form->windowTitle(), "子窗体模板--查询统计类");
  EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
  delete form;
}

}  // namespace
}  // namespace his

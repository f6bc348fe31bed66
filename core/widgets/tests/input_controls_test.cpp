/*
 * Drives input widgets with simulated keys and clicks and checks the text, focus and selection
 * that result. A masked line edit filters typing and opens a calendar, a key handler turns Enter
 * and the arrows into focus moves, and a combo box is filled from a database table. Tests that
 * build widgets outside a fixture first call ensureApplication, because no QWidget can exist
 * without a QApplication. The focus tests share a fixture that builds a fresh three-edit form, and
 * they rely on its window being active.
 */
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/widgets/base_forms.h"
#include "core/widgets/input_controls.h"
#include "core/base/small_routines.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// ---- TUserMaskEdit ------------------------------------------------------

struct TypingCase {
  TUserMaskValues mask;
  const char* typed;
  const char* expected;
};

// Types a mixed string into a new edit per case, so neither mask nor text carries over. Under
// uvMinusInt "-12.5x" keeps the sign and digits and loses the point and the x, giving "-125". A
// case class converts letters instead of dropping them: "aB1c" becomes "abc" or "ABC".
TEST(UserMaskEdit, KeepsOnlyTheCharactersOfItsClasses) {
  testing::ensureApplication();
  const TypingCase cases[] = {
      {uvInt, "12a-3.4", "1234"},
      {uvMinusInt, "-12.5x", "-125"},
      {uvFloat, "-12.5x", "12.5"},
      {uvMinusFloat, "-12.5x", "-12.5"},
      {uvLetter, "aB1-c", "aBc"},
      {uvLowerLetter, "aB1c", "abc"},
      {uvUperLetter, "aB1c", "ABC"},
      {TUserMaskValues(uvInt | uvUperLetter), "a1b2", "A1B2"},
      {TUserMaskValues(), "a1-.", "a1-."},
  };
  for (const TypingCase& c : cases) {
    TUserMaskEdit e;
    e.setUserMaskType(c.mask);
    QTest::keyClicks(&e, c.typed);
    EXPECT_EQ(e.text(), QString(c.expected)) << c.typed << " mask " << int(c.mask);
  }
}

// The resolver gets the mask in force and the mask asked for, and among conflicting classes the
// newly added one wins. From uvInt to uvInt|uvDate the newcomer is uvDate, so uvInt goes. With an
// empty starting mask both are new, and uvInt stays.
TEST(UserMaskEdit, ResolvesConflictingClasses) {
  struct Case {
    TUserMaskValues from, to, expected;
  };
  const Case cases[] = {
      {TUserMaskValues(uvLowerLetter | uvInt), TUserMaskValues(uvLowerLetter | uvInt | uvUperLetter),
       TUserMaskValues(uvInt | uvUperLetter)},
      {uvInt, TUserMaskValues(uvInt | uvDate), uvDate},
      {uvDate, TUserMaskValues(uvDate | uvInt), uvInt},
      {uvInt, TUserMaskValues(uvInt | uvFloat | uvMinusInt), TUserMaskValues(uvInt | uvFloat | uvMinusInt)},
      {uvLetter, TUserMaskValues(uvLetter | uvLowerLetter), uvLowerLetter},
      {uvUperLetter, TUserMaskValues(uvUperLetter | uvLetter), uvLetter},
      {TUserMaskValues(), TUserMaskValues(uvInt | uvDate), uvInt},
  };
  for (const Case& c : cases) EXPECT_EQ(int(ResolveUserMask(c.from, c.to)), int(c.expected));
}

TEST(UserMaskEdit, DateEditTakesDigitsIntoTheDateMask) {
  testing::ensureApplication();
  TUserMaskEdit e;
  e.setUserMaskType(uvInt);
  EXPECT_TRUE(e.inputMask().isEmpty());
  // The edit already holds uvInt, so uvDate is the newcomer here; the getter reports the resolved
  // mask, not the one passed in.
  e.setUserMaskType(TUserMaskValues(uvInt | uvDate));
  EXPECT_EQ(int(e.UserMaskType()), int(uvDate));
  EXPECT_FALSE(e.inputMask().isEmpty());
  // With an input mask, typing goes in at the cursor, so it has to stand at the start. The "a"
  // fits no digit place and is dropped, and the separators are stepped over.
  e.setCursorPosition(0);
  QTest::keyClicks(&e, "2026a0214");
  EXPECT_EQ(e.text(), QString("2026-02-14"));
  e.setUserMaskType(TUserMaskValues(uvDate | uvInt));
  EXPECT_EQ(int(e.UserMaskType()), int(uvInt));
  EXPECT_TRUE(e.inputMask().isEmpty());
}

// At 8 characters the ninth digit is refused, yet Backspace still works and frees one place, which
// the next "9" fills.
TEST(UserMaskEdit, FullEditTakesOnlyBackspace) {
  testing::ensureApplication();
  TUserMaskEdit e;
  e.setUserMaskType(uvInt);
  e.setMaxLength(8);
  QTest::keyClicks(&e, "123456789");
  EXPECT_EQ(e.text(), QString("12345678"));
  QTest::keyClick(&e, Qt::Key_Backspace);
  EXPECT_EQ(e.text(), QString("1234567"));
  QTest::keyClick(&e, '9');
  EXPECT_EQ(e.text(), QString("12345679"));
}

TEST(UserMaskEdit, CalendarOpensOnTheEditsDateOrKeepsItsOwn) {
  testing::ensureApplication();
  QWidget form;
  auto* e = new TUserMaskEdit(&form);
  e->setUserMaskType(uvDate);
  form.show();
  e->setText("2025-11-03");
  QTest::mouseDClick(e, Qt::LeftButton);
  EXPECT_TRUE(e->DatePicker->isVisible());
  EXPECT_EQ(e->DatePicker->selectedDate(), QDate(2025, 11, 3));
  // The frame is off while the calendar is open and comes back when it hides.
  EXPECT_FALSE(e->hasFrame());
  e->DatePicker->setSelectedDate(QDate(2025, 12, 24));
  e->DatePicker->hide();  // the calendar closes up: its date comes back
  EXPECT_EQ(e->text(), QString("2025-12-24"));
  EXPECT_TRUE(e->hasFrame());

  e->setText("2026-02-30");  // no such day
  QTest::mouseDClick(e, Qt::LeftButton);
  EXPECT_TRUE(e->DatePicker->isVisible());
  // The text does not parse as a date, so the calendar keeps the selection left from its previous
  // use, 24 December.
  EXPECT_EQ(e->DatePicker->selectedDate(), QDate(2025, 12, 24));
  e->DatePicker->hide();
}

// ---- TFormKey -----------------------------------------------------------

class FormKeyTest : public ::testing::Test {
 protected:
  // Focus exists only in an active window, so the form is shown, activated and waited for before
  // e1 gets the focus. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    testing::ensureApplication();
    form = new TfrmRootModel;
    auto* layout = new QVBoxLayout(form);
    // The edits are created in the order e1, e2, e3, which is also their tab order and so the
    // order the focus moves in.
    for (QLineEdit** e : {&e1, &e2, &e3}) {
      *e = new QLineEdit(form);
      layout->addWidget(*e);
    }
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    e1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), e1);
  }
  // The edits and any TFormKey created on the form are its children and go with it.
  void TearDown() override { delete form; }
  // Keys go where the keyboard would send them: to the focused control.
  void press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }

  TfrmRootModel* form = nullptr;
  QLineEdit *e1 = nullptr, *e2 = nullptr, *e3 = nullptr;
};

TEST_F(FormKeyTest, EnterAndArrowsMoveTheFocus) {
  auto* fk = new TFormKey(form);
  fk->Active = true;
  int returns = 0;
  QObject::connect(e1, &QLineEdit::returnPressed, [&] { ++returns; });
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), e2);
  EXPECT_EQ(returns, 0) << "the Enter moved on and did not reach the edit";
  press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), e3);
  press(Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), e2);
  press(Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), e1);
}

// Moving the focus does not eat the key: the control it was typed in still
// receives it, as its own handlers expect.
TEST_F(FormKeyTest, KeyGoesOnToTheControlAfterTheMove) {
  auto* fk = new TFormKey(form);
  fk->Active = true;
  // Counts Down presses delivered to e1 itself; returning false lets the event go on to the edit.
  struct Counter : QObject {
    int downs = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down) ++downs;
      return false;
    }
  } counter;
  e1->installEventFilter(&counter);
  press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), e2);
  EXPECT_EQ(counter.downs, 1);
  e1->removeEventFilter(&counter);
}

TEST_F(FormKeyTest, OptionsAndActiveDecide) {
  auto* fk = new TFormKey(form);
  // Active has not been set yet, so a new TFormKey leaves the focus alone.
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), e1) << "inactive";
  fk->Active = true;
  fk->Options = moEnter;
  press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), e1);
  // With moUpDn alone Enter moves nothing, and EditNoBeep decides whether the edit gets to see it.
  fk->Options = moUpDn;
  int returns = 0;
  QObject::connect(e1, &QLineEdit::returnPressed, [&] { ++returns; });
  press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), e1);
  EXPECT_EQ(returns, 0) << "EditNoBeep swallows the Enter of an edit";
  fk->EditNoBeep = false;
  press(Qt::Key_Return);
  EXPECT_EQ(returns, 1);
}

TEST_F(FormKeyTest, OnlyOnePerForm) {
  new TFormKey(form);
  try {
    // When a constructor throws, its already built QObject base is destroyed and leaves the
    // parent, so the count below finds just the first instance.
    TFormKey second(form);
    FAIL() << "a second TFormKey was created";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "TFormKey can have only one instance per form");
  }
  int count = 0;
  for (QObject* c : form->children()) count += qobject_cast<TFormKey*>(c) ? 1 : 0;
  EXPECT_EQ(count, 1);
}

// The form's handler is installed before the TFormKey, yet it finds e2 focused when it runs: the
// move comes first, and the handler still gets the key.
TEST_F(FormKeyTest, EarlierFormHandlerRunsAfterTheMove) {
  QWidget* focusSeen = nullptr;
  int keySeen = 0;
  FormKeyHandlers h;
  h.onKeyDown = [&](int& key, Qt::KeyboardModifiers) {
    focusSeen = QApplication::focusWidget();
    keySeen = key;
  };
  SetFormKeyHandlers(form, h);
  auto* fk = new TFormKey(form);
  fk->Active = true;
  press(Qt::Key_Return);
  EXPECT_EQ(keySeen, int(Qt::Key_Return));
  EXPECT_EQ(focusSeen, e2);
  EXPECT_EQ(QApplication::focusWidget(), e2);
}

TEST(OperateModel, OpensMaximizedInTheMdiArea) {
  testing::ensureApplication();
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  // QPointer turns null when the window is destroyed, which lets the last check see the deletion.
  QPointer<TfrmOperateModel> form = new TfrmOperateModel;
  EXPECT_EQ(form->windowTitle(), QString("子窗体模板--业务类"));
  EXPECT_TRUE(KeyPreview(form));
  QMdiSubWindow* sub = form->ShowInMdiArea(&area);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(area.activeSubWindow(), sub);
  sub->close();
  QApplication::processEvents();
  // processEvents does not carry out deleteLater here, so the deferred deletions are sent
  // explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull()) << "a closed business window is freed";
}

// ---- TExpandComboBox ----------------------------------------------------

class ComboFill : public testing::DbTest {};

TEST_P(ComboFill, FillsNamesAndCodes) {
  TExpandComboBox box;
  box.addItem("old");
  box.Values << "x";
  FillComboFromTable(&box, "BM_BMBM00", "BMXZ00 = :kind order by BMBH00", "BMMC00", "BMBH00", 0, true,
                     {{":kind", "1"}});
  EXPECT_EQ(box.count(), 3);
  // The true flag puts an empty entry with an empty code in front, so the two rows found start at
  // index 1. The old item and its value are gone.
  EXPECT_EQ(box.Values, QStringList({"", "201", "202"}));
  EXPECT_EQ(box.itemText(1), QString("内科"));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(box.currentText(), QString());

  FillComboFromTable(&box, "BM_BMBM00", "BMXZ00 = :kind order by BMBH00", "BMMC00", "BMBH00", -1, false,
                     {{":kind", "9"}});
  EXPECT_EQ(box.Values, QStringList({"301", "302"}));
  EXPECT_EQ(box.currentIndex(), -1);
  FillComboFromTable(&box, "BM_BMBM00", "", "BMMC00", "BMBH00", 1, false);
  EXPECT_EQ(box.currentValue(), box.Values.at(1));

  // Nothing happens without a table or fields.
  FillComboFromTable(&box, "", "", "BMMC00", "BMBH00", 0, false);
  // The call returns before clearing, so the six rows of the unfiltered fill above remain.
  EXPECT_EQ(box.count(), 6);
  // A database error reaches the caller with the box already cleared.
  EXPECT_THROW(FillComboFromTable(&box, "NO_SUCH_TABLE", "", "A", "B", 0, false), DbError);
  EXPECT_EQ(box.count(), 0);
  EXPECT_TRUE(box.Values.isEmpty());
}

// Bodies written with TEST_P run only once their suite is instantiated.
HIS_INSTANTIATE_DB_TEST(ComboFill);

}  // namespace

TEST(StyleCardNoEdit, StylesTheWidgets) {
  testing::ensureApplication();
  QWidget form;
  auto* button = new QToolButton(&form);
  auto* edit = new QLineEdit(&form);
  SetCardKindsProvider([] { return CardKindsInfo{true, 0}; });
  StyleCardNoEdit(button, edit, QColor(Qt::lightGray));
  // The form is never shown, so isVisible would be false either way; isHidden reads the button's
  // own state.
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::lightGray));

  SetCardKindsProvider([] { return CardKindsInfo{false, 2}; });
  StyleCardNoEdit(button, edit, QColor(Qt::lightGray));
  EXPECT_TRUE(button->isHidden());
  EXPECT_FALSE(edit->isReadOnly());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
  // Removes the provider again so that later tests do not inherit it.
  SetCardKindsProvider(nullptr);
}

}  // namespace his

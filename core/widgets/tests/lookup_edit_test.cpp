/*
 * Checks a lookup edit on two levels: the LookupSql tests examine the select text, pattern and
 * binds without a database, and the LookupEdit tests work a real edit against a table of ten known
 * rows. A character typed into the edit normally opens a popup list, whose EditInput takes over
 * the search text. Taking a row closes the list and writes the code and the row's fields back to
 * the edit. With EnterBh the lookup waits for Enter or for the focus to leave. State behind
 * LookupState() outlives a single edit, so SetUp resets it, and settle() must run before results
 * are read.
 */
#include <QToolButton>
#include <QLabel>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// FieldList holds four strings per column, beginning with the field name and its caption, so
// FieldNumber 4 goes with 16 strings. The order of the columns fixes the order of rowFields and
// ResultFields: code, name, pinyin, wubi. The filter admits rows with FLAG00 "1" and passes that
// value as a bind.
TQueryOption testOption() {
  TQueryOption o;
  o.TableName = "T_LOOKUP_ITEM";
  o.FieldNumber = 4;
  o.FieldList = QStringList{"DM0000", "代码", "60", "是", "MC0000", "名称", "120", "是",
                            "PYSM00", "拼音", "60", "是", "WBSM00", "五笔", "60", "是"};
  o.InputFieldBM = "DM0000";
  o.InputFieldMC = "MC0000";
  o.InputFieldPYM = "PYSM00";
  o.InputFieldWBM = "WBSM00";
  o.FilterStr = "FLAG00 = :flag";
  o.FilterBinds = {{":flag", "1"}};
  return o;
}

// ---- the select, apart from any database ---------------------------------

TEST(LookupSql, PinyinPrefixSearch) {
  // A prefix search gets a range besides its like: "ZS" is lowered to "zs", and the upper bound
  // raises the last character by one, giving "zt". The tested column must be spelled exactly as
  // LookupIndexExpression spells it, since databases match an expression index by its expression.
  const LookupSql q = BuildLookupSql(testOption(), svPYM, pvXHPP, "", "", "ZS", true);
  const QString e = "lower(cast(PYSM00 as varchar(400)))";
  EXPECT_EQ(LookupIndexExpression("PYSM00"), e);
  EXPECT_EQ(q.sql, "select DM0000,MC0000,PYSM00,WBSM00 from T_LOOKUP_ITEM where ((" + e + " >= :BMLO and " + e +
                       " < :BMHI and " + e + " like :BM0000)) and (FLAG00 = :flag) "
                       "order by PYSM00 limit :RN0000");
  EXPECT_EQ(q.pattern, QString("zs%"));
  auto bound = [&](const char* name) {
    for (const auto& b : q.binds)
      if (b.first == name) return b.second.toString();
    return QString("<none>");
  };
  EXPECT_EQ(bound(":BMLO"), QString("zs"));
  EXPECT_EQ(bound(":BMHI"), QString("zt"));
  // testOption sets no RecordNumber, so this is the default row limit.
  EXPECT_EQ(bound(":RN0000"), QString("30"));
  EXPECT_EQ(bound(":flag"), QString("1"));
  // Without text or for the other directions there is no range.
  EXPECT_FALSE(BuildLookupSql(testOption(), svPYM, pvXHPP, "", "", "", true).sql.contains(":BMLO"));
  EXPECT_FALSE(BuildLookupSql(testOption(), svPYM, pvWQPP, "", "", "zs", true).sql.contains(":BMLO"));
}

// Text of digits only may be a code, so a name search also tests the code column and sorts by it
// first. A search by code already covers that column and needs no "or".
TEST(LookupSql, DigitsAlsoSearchTheCodeAndSortByItFirst) {
  const LookupSql q = BuildLookupSql(testOption(), svMC, pvXHPP, "", "", "12", true);
  EXPECT_TRUE(q.sql.contains("lower(cast(MC0000 as varchar(400))) like :BM0000) or ("));
  EXPECT_TRUE(q.sql.contains("lower(cast(DM0000 as varchar(400))) like :BM0000))"));
  EXPECT_TRUE(q.sql.contains("order by DM0000,MC0000 limit"));
  const LookupSql code = BuildLookupSql(testOption(), svBM, pvXHPP, "", "", "12", true);
  EXPECT_FALSE(code.sql.contains(" or "));
}

// pvQHPP finds the text anywhere, so the pattern is "%a'b%". Rows are sorted by LB0000, then by
// how early the text occurs, then by the searched column and last by DM0000 descending.
TEST(LookupSql, ContainsSearchSortsByPositionAndBindsTheText) {
  TQueryOption o = testOption();
  const LookupSql q = BuildLookupSql(o, svPYM, pvQHPP, "LB0000", "DM0000", "a'b", true);
  EXPECT_TRUE(q.sql.contains("order by LB0000,instr(lower(cast(PYSM00 as varchar(400))), :BM0001),PYSM00,DM0000 desc"));
  EXPECT_FALSE(q.sql.contains("a'b")) << "typed text never enters the SQL text";
  EXPECT_EQ(q.pattern, QString("%a'b%"));
  // The unique lookup has no position ordering; an empty search lists the first rows.
  EXPECT_FALSE(BuildLookupSql(o, svPYM, pvQHPP, "", "", "ab", false).sql.contains("instr"));
  EXPECT_FALSE(BuildLookupSql(o, svPYM, pvQHPP, "", "", "", true).sql.contains("instr"));
  EXPECT_EQ(BuildLookupSql(o, svPYM, pvQHPP, "", "", "", true).pattern, QString("%%"));
}

// A typed "%" is the search's wildcard; a prefix with one has no range.
TEST(LookupSql, PatternsKeepTheTypedWildcard) {
  // A "%" stands before, between and after the characters. A typed "%" counts as a character of
  // its own, so "1%" becomes "%", "1", "%", "%", "%".
  EXPECT_EQ(MakeFullFuzzyPattern("ab"), QString("%a%b%"));
  EXPECT_EQ(MakeFullFuzzyPattern("张三"), QString("%张%三%"));
  EXPECT_EQ(MakeFullFuzzyPattern(""), QString("%"));
  EXPECT_EQ(MakeFullFuzzyPattern("1%"), QString("%1%%%"));
  const LookupSql q = BuildLookupSql(testOption(), svALL, pvXHPP, "", "", "10%", true);
  EXPECT_EQ(q.pattern, QString("10%%"));
  EXPECT_FALSE(q.sql.contains(":BMLO"));
  // "_" is a like wildcard too and rules out the range just as "%" does.
  EXPECT_FALSE(BuildLookupSql(testOption(), svMC, pvXHPP, "", "", "z_", true).sql.contains(":BMLO"));
  EXPECT_EQ(StripTablePrefix("a.MC0000"), QString("MC0000"));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
  // Empty text does not count as digits, so an empty search does not take the code path.
  EXPECT_FALSE(IsAllDigits(""));
}

// The memo and colour fields are appended after the four listed columns, which puts them at
// positions 4 and 5 of a row. svALL searches code, pinyin and wubi, but not the name.
TEST(LookupSql, MemoAndColourFieldsFollowTheListAndAllSearchesThreeColumns) {
  TQueryOption o = testOption();
  o.DisplayMemo = true;
  o.MemoFieldName = "SM0000";
  o.ColorFieldName = "YS0000";
  const LookupSql q = BuildLookupSql(o, svALL, pvXHPP, "", "", "zs", true);
  EXPECT_TRUE(q.sql.startsWith("select DM0000,MC0000,PYSM00,WBSM00,SM0000,YS0000 from"));
  EXPECT_TRUE(q.sql.contains("DM0000 as varchar(400))) like :BM0000) or (lower(cast(PYSM00"));
  EXPECT_TRUE(q.sql.contains("lower(cast(WBSM00 as varchar(400))) like :BM0000))"));
}

// ---- the edit and its list on a table of known rows -----------------------

struct Item {
  const char* code;
  const char* name;
  const char* pinyin;
  const char* wubi;
  // "1" passes the filter of testOption; 3001 alone has "0" and must not turn up in a list.
  const char* flag;
};

// Pinyin and wubi initials of each name.
const Item kItems[] = {
    {"1001", "张三", "ZS", "XD", "1"},
    {"1002", "张三丰", "ZSF", "XDD", "1"},
    {"1003", "赵四", "ZS", "FL", "1"},
    {"2001", "李四", "LS", "SL", "1"},
    {"2002", "王五", "WW", "GG", "1"},
    {"3001", "孙小明", "SXM", "BIJ", "0"},
    {"5001", "10%葡萄糖注射液", "PTTZSY", "AAOITI", "1"},
    {"5002", "5%葡萄糖注射液", "PTTZSY", "AAOITI", "1"},
    {"5003", "100ml氯化钠注射液", "LHNZSY", "RWQITI", "1"},
    {"6001", "Crohn's病", "CROHNSB", "", "1"},
};

class LookupEdit : public testing::DbTest {
 protected:
  void SetUp() override {
    testing::DbTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself
    // before it touches the database.
    if (IsSkipped()) return;
    db().exec("create table T_LOOKUP_ITEM (DM0000 varchar(20), MC0000 varchar(60), PYSM00 varchar(30), "
              "WBSM00 varchar(30), FLAG00 varchar(1), SM0000 varchar(100), YS0000 varchar(20))");
    // The memo text ends in the row's code, and 1003 alone gets a colour other than "0", so a test
    // can tell which row is showing.
    for (const Item& i : kItems)
      db().exec("insert into T_LOOKUP_ITEM (DM0000, MC0000, PYSM00, WBSM00, FLAG00, SM0000, YS0000) "
                "values (:c, :n, :p, :w, :f, :m, :y)",
                {{":c", i.code}, {":n", QString::fromUtf8(i.name)}, {":p", i.pinyin},
                 {":w", QString::fromUtf8(i.wubi)}, {":f", i.flag}, {":m", QString("说明") + i.code},
                 {":y", QString(i.code) == "1003" ? "255" : "0"}});
    db().commit();
    // Clears the current row, the last select and the flags that an earlier test left behind.
    LookupState() = LookupSharedState();

    form = new QWidget;
    form->setObjectName("frmLookupTest");
    auto* layout = new QVBoxLayout(form);
    edit = new TInputEditBDE(form);
    edit->QueryOption = testOption();
    // Rows that tie in the searched column are listed by code descending, hence 1003 before 1001
    // for "zs".
    edit->OrderField1 = "DM0000";
    next = new QLineEdit(form);
    layout->addWidget(edit);
    layout->addWidget(next);
    // Turns Enter into a focus move, which the tests observe as the focus arriving in next.
    formKey = new TFormKey(form);
    formKey->Active = true;
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
  }
  void TearDown() override {
    // The widgets go first, while the base fixture's database is still there.
    delete form;
    testing::DbTest::TearDown();
  }

  TfrmdisplayinputBDE* popup() { return edit->Popup(); }
  void settle() {
    // Handling one event may post others, such as opening the list or passing on an Enter, so a
    // single round might not be enough.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  QStringList shownCodes() {
    QStringList out;
    for (int r = 0; r < popup()->rowCount(); ++r) out << popup()->rowFields(r).value(0);
    return out;
  }
  // Types into the edit and lets the list open.
  void typeIntoEdit(const QString& text) {
    // QTest sends keys to the widget named, not to the focused one. Where typing opens the list,
    // tests therefore send one character here and the rest through typeIntoList.
    QTest::keyClicks(edit, text);
    settle();
  }
  // Types into the list's own search text.
  void typeIntoList(const QString& text) {
    QTest::keyClicks(popup()->EditInput, text);
    settle();
  }
  void listKey(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(popup()->EditInput, Qt::Key(key), m);
    settle();
  }

  QWidget* form = nullptr;
  TInputEditBDE* edit = nullptr;
  QLineEdit* next = nullptr;
  TFormKey* formKey = nullptr;
};

TEST_P(LookupEdit, TypingOpensTheListWithMatchingRowsInOrder) {
  edit->InputFieldIndex = svPYM;
  edit->PPFX = pvXHPP;
  typeIntoEdit("z");
  ASSERT_TRUE(popup()->isVisible());
  // Tag is 1 while the list is open and returns to 0 once a row is taken.
  EXPECT_EQ(popup()->Tag, 1);
  EXPECT_EQ(popup()->EditInput->text(), QString("z"));
  // The typed letter has moved into the list's search text, and the edit itself stays empty until
  // a choice is made.
  EXPECT_EQ(edit->text(), QString());
  typeIntoList("s");
  EXPECT_EQ(popup()->EditInput->text(), QString("zs"));
  EXPECT_EQ(popup()->SearchPattern, QString("zs%"));
  // Prefix of the pinyin, by pinyin, then code descending; the inactive row is filtered out.
  EXPECT_EQ(shownCodes(), QStringList({"1003", "1001", "1002"}));
  EXPECT_EQ(popup()->StTxtResult->text(), QString("1003"));
  EXPECT_TRUE(LookupState().LookupSqlText.contains("PYSM00"));
}

TEST_P(LookupEdit, EachMatchModeGivesItsRows) {
  struct Case {
    TSRMValue field;
    TPPFXValue mode;
    const char* text;
    QStringList codes;
  };
  // In the first case the position of "s" leads the order: 2 in "ls", "zs" and "zsf", 5 in
  // "lhnzsy" and "pttzsy", 6 in "crohnsb". In "zy" the letters need not be adjacent. "10" in a
  // name search also brings the codes beginning with 10, and svALL "s" finds 2001 by its wubi
  // "sl".
  const Case cases[] = {
      {svPYM, pvQHPP, "s", {"2001", "1003", "1001", "1002", "5003", "5002", "5001", "6001"}},
      {svPYM, pvWQPP, "zy", {"5003", "5002", "5001"}},
      {svMC, pvXHPP, "10", {"1001", "1002", "1003", "5001", "5003"}},
      {svMC, pvQHPP, "注射液", {"5002", "5001", "5003"}},
      {svWBM, pvXHPP, "xd", {"1001", "1002"}},
      {svBM, pvXHPP, "20", {"2001", "2002"}},
      {svALL, pvXHPP, "s", {"2001"}},
      {svALL, pvXHPP, "1", {"1001", "1002", "1003"}},
  };
  // The list is opened once and reused; the cases change the edit's settings and then replace the
  // search text, which starts a new search.
  edit->InputFieldIndex = svBM;
  typeIntoEdit("1");
  ASSERT_TRUE(popup()->isVisible());
  for (const Case& c : cases) {
    edit->InputFieldIndex = c.field;
    edit->PPFX = c.mode;
    popup()->EditInput->setText(QString::fromUtf8(c.text));
    settle();
    EXPECT_EQ(shownCodes(), c.codes) << c.text << " field " << c.field << " mode " << c.mode;
  }
}

TEST_P(LookupEdit, RowLimitCutsTheList) {
  edit->InputFieldIndex = svPYM;
  edit->PPFX = pvQHPP;
  // "s" would match eight rows; the limit keeps the first three of the sorted result.
  edit->QueryOption.RecordNumber = 3;
  typeIntoEdit("s");
  EXPECT_EQ(shownCodes(), QStringList({"2001", "1003", "1001"}));
  popup()->EditInput->setText("");
  settle();
  EXPECT_EQ(popup()->rowCount(), 3) << "an empty search lists the first rows";
}

TEST_P(LookupEdit, PercentIsTheWildcardAndAQuoteIsHarmless) {
  edit->InputFieldIndex = svMC;
  typeIntoEdit("1");
  typeIntoList("0%");  // names beginning with 10
  // "10%" is no longer digits only, so the code column is not searched and 1001 to 1003 stay out.
  EXPECT_EQ(shownCodes(), QStringList({"5001", "5003"}));
  popup()->EditInput->setText("张%丰");
  settle();
  EXPECT_EQ(shownCodes(), QStringList({"1002"}));
  popup()->EditInput->setText("%");
  settle();
  // Ten rows less 3001, which the filter removes.
  EXPECT_EQ(shownCodes().size(), 9) << "every switched-on row";
  edit->PPFX = pvQHPP;
  popup()->EditInput->setText("'s");
  settle();
  EXPECT_EQ(shownCodes(), QStringList({"6001"}));
  // The table is still there and intact.
  EXPECT_EQ(db().scalar("select count(*) from T_LOOKUP_ITEM").toInt(), 10);
}

// XT_SRFSLXSCT "Y" sets the first column's cells in bold; a list that would
// run past the screen's right edge ends on it.
TEST_P(LookupEdit, BoldFirstColumnAndTheScreensRightEdge) {
  edit->InputFieldIndex = svPYM;
  // An existing row of that name is removed first, so the inserted "Y" is the one value to be
  // read.
  db().exec("delete from XT_XTCS00 where NAME00 = 'XT_SRFSLXSCT'");
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('XT_SRFSLXSCT', 'Y', '999', '0')");
  db().commit();
  const QRect screen = edit->screen()->geometry();
  // Centres the form on the screen's right edge, so a list opening at the edit would run past it.
  form->move(screen.x() + screen.width() - form->width() / 2, screen.y() + 40);
  settle();
  typeIntoEdit("z");
  ASSERT_TRUE(popup()->isVisible());
  ASSERT_GT(popup()->rowCount(), 0);
  const QAbstractItemModel* m = popup()->DbGridEhInputHint->model();
  EXPECT_TRUE(m->data(m->index(0, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(popup()->pos().x() + popup()->width(), screen.x() + screen.width());
}

TEST_P(LookupEdit, EnterTakesTheCurrentRowAndMovesOn) {
  edit->InputFieldIndex = svPYM;
  typeIntoEdit("z");
  typeIntoList("s");
  listKey(Qt::Key_Down);
  // Rows count from 0 and the list starts on the first, so one Down lands on 1001.
  EXPECT_EQ(LookupState().LookupCurrentRow, 1);
  listKey(Qt::Key_Return);
  EXPECT_FALSE(popup()->isVisible());
  EXPECT_EQ(popup()->Tag, 0);
  EXPECT_EQ(edit->text(), QString("1001"));
  EXPECT_EQ(edit->ResultFields, QStringList({"1001", "张三", "ZS", "XD"}));
  EXPECT_EQ(QApplication::focusWidget(), next) << "the Enter sent after the choice moves on";
}

// The digit is a row index counted from 0: with three rows the highest is 2, so Ctrl+3 takes
// nothing and leaves the search text alone. Ctrl+1 takes 1001, the second row, whichever row is
// current.
TEST_P(LookupEdit, CtrlDigitTakesTheNumberedRow) {
  edit->InputFieldIndex = svPYM;
  typeIntoEdit("z");
  typeIntoList("s");
  ASSERT_EQ(popup()->rowCount(), 3);
  listKey(Qt::Key_3, Qt::ControlModifier);
  EXPECT_TRUE(popup()->isVisible()) << "no row numbered 3";
  EXPECT_EQ(popup()->EditInput->text(), QString("zs"));
  listKey(Qt::Key_Down);
  listKey(Qt::Key_Down);
  EXPECT_EQ(LookupState().LookupCurrentRow, 2);
  listKey(Qt::Key_1, Qt::ControlModifier);
  EXPECT_FALSE(popup()->isVisible());
  EXPECT_EQ(edit->text(), QString("1001"));

  // Five rows: Ctrl+3 takes the fourth.
  edit->setFocus();
  settle();
  edit->PPFX = pvQHPP;
  // Empties the edit first, as the code left in it would otherwise lead the next search text.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_TRUE(edit->ResultFields.isEmpty());
  typeIntoEdit("s");
  ASSERT_GE(popup()->rowCount(), 5);
  // A digit from the numeric keypad counts as well. The list begins 2001, 1003, 1001, 1002, so
  // index 3 is 1002.
  listKey(Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(edit->text(), QString("1002"));
}

TEST_P(LookupEdit, EscapeBringsBackTheCodeChosenBefore) {
  edit->InputFieldIndex = svBM;
  typeIntoEdit("2");
  typeIntoList("002");
  // Space takes the current row just as Enter does.
  listKey(Qt::Key_Space);
  ASSERT_EQ(edit->text(), QString("2002"));
  edit->setFocus();
  settle();
  typeIntoEdit("1");
  ASSERT_TRUE(popup()->isVisible());
  // The new character was added to the code already in the edit, and the whole text moved into the
  // list. Escape discards it and restores both the code and its row.
  EXPECT_EQ(popup()->EditInput->text(), QString("20021"));
  EXPECT_EQ(edit->text(), QString());
  listKey(Qt::Key_Escape);
  EXPECT_FALSE(popup()->isVisible());
  EXPECT_EQ(edit->text(), QString("2002"));
  EXPECT_EQ(edit->ResultFields.value(1), QString("王五"));
}

TEST_P(LookupEdit, BackspaceEmptiesTheEditAndItsRow) {
  edit->ResultFields = QStringList({"2002", "王五"});
  edit->setText("2002");
  // One Backspace clears the whole code, not just its last character, because the text and its row
  // belong together.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QString());
  EXPECT_TRUE(edit->ResultFields.isEmpty());
}

TEST_P(LookupEdit, EnterWithAUniqueCodeTakesItAtOnce) {
  edit->EnterBh = true;
  edit->InputFieldIndex = svBM;
  typeIntoEdit("2001");
  EXPECT_FALSE(popup()->isVisible()) << "typing alone opens nothing with EnterBh";
  EXPECT_EQ(edit->text(), QString("2001"));
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
  EXPECT_FALSE(popup()->isVisible());
  // The single match fills the row without opening the list, and the focus moves on as after a
  // choice.
  EXPECT_EQ(edit->ResultFields, QStringList({"2001", "李四", "LS", "SL"}));
  EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_P(LookupEdit, EnterWithSeveralMatchesOpensTheList) {
  edit->EnterBh = true;
  edit->InputFieldIndex = svBM;
  typeIntoEdit("100");
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
  ASSERT_TRUE(popup()->isVisible());
  EXPECT_EQ(popup()->EditInput->text(), QString("100"));
  EXPECT_EQ(shownCodes(), QStringList({"1001", "1002", "1003"}));
  // Three rows match "100", so nothing is chosen until the user picks from the list.
  EXPECT_TRUE(edit->ResultFields.isEmpty());
}

TEST_P(LookupEdit, LeavingTheEditLooksTheTextUp) {
  edit->EnterBh = true;
  edit->InputFieldIndex = svPYM;
  // "ww" matches 2002 alone, so leaving the edit replaces the pinyin with that code.
  typeIntoEdit("ww");
  next->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(edit->text(), QString("2002"));
  EXPECT_EQ(edit->ResultFields.value(1), QString("王五"));
  // No match: the chosen row goes.
  edit->setFocus();
  settle();
  edit->setText("qq");
  // The flag lives in the shared state and may still be set by the lookup above; clearing it makes
  // the second departure start afresh.
  LookupState().LookupJustDone = false;
  next->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_TRUE(edit->ResultFields.isEmpty());
}

TEST_P(LookupEdit, ChineseGoesToTheListNotTheEdit) {
  edit->InputFieldIndex = svMC;
  // QTest cannot type such a character, so it is sent once as a key event without a key code and
  // once as an input method commit. The edit must refuse both.
  QKeyEvent han(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("张"));
  QApplication::sendEvent(edit, &han);
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("张"));
  QApplication::sendEvent(edit, &composed);
  EXPECT_EQ(edit->text(), QString());
  typeIntoEdit("z");
  ASSERT_TRUE(popup()->isVisible());
  popup()->EditInput->clear();
  QInputMethodEvent inList;
  // The list's own search text does accept a commit, and it finds the names beginning with the two
  // characters.
  inList.setCommitString(QString::fromUtf8("张三"));
  QApplication::sendEvent(popup()->EditInput, &inList);
  settle();
  EXPECT_EQ(shownCodes(), QStringList({"1001", "1002"}));
}

// Ctrl+M steps through the search columns and wraps round: wubi, all, code. Ctrl+P does the same
// for the match mode, from pvWQPP back to pvXHPP. A menu entry goes straight to its column.
TEST_P(LookupEdit, SwitchesStepTheColumnAndDirection) {
  edit->InputFieldIndex = svWBM;
  edit->PPFX = pvWQPP;
  typeIntoEdit("x");
  EXPECT_EQ(popup()->TlBtnInputField->text(), QString("五笔"));
  EXPECT_EQ(popup()->TlBtnPPFX->text(), QString("完全"));
  listKey(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(edit->InputFieldIndex, svALL);
  EXPECT_EQ(popup()->TlBtnInputField->text(), QString("所有"));
  EXPECT_TRUE(popup()->MenuAll->isChecked());
  listKey(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(edit->InputFieldIndex, svBM);
  listKey(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(edit->PPFX, pvXHPP);
  EXPECT_EQ(popup()->TlBtnPPFX->text(), QString("向后"));
  popup()->menumc->trigger();
  EXPECT_EQ(edit->InputFieldIndex, svMC);
  EXPECT_EQ(popup()->TlBtnInputField->text(), QString("名称"));
}

TEST_P(LookupEdit, ShowAllFieldsShowsOnlyTheSearchedCodeColumn) {
  edit->QueryOption.ShowAllFields = true;
  edit->InputFieldIndex = svPYM;
  typeIntoEdit("z");
  QTableView* grid = popup()->DbGridEhInputHint;
  // Columns 0 to 3 are code, name, pinyin and wubi. The name stays visible, and of the other three
  // just the searched one does, so stepping to wubi swaps columns 2 and 3.
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_FALSE(grid->isColumnHidden(1));
  EXPECT_FALSE(grid->isColumnHidden(2));
  EXPECT_TRUE(grid->isColumnHidden(3));
  listKey(Qt::Key_M, Qt::ControlModifier);  // wubi
  EXPECT_TRUE(grid->isColumnHidden(2));
  EXPECT_FALSE(grid->isColumnHidden(3));
}

TEST_P(LookupEdit, BrokenTableShowsNoRowsAndKeepsTheChoice) {
  edit->ResultFields = QStringList({"2002", "王五"});
  edit->QueryOption.TableName = "NO_SUCH_TABLE";
  typeIntoEdit("w");
  ASSERT_TRUE(popup()->isVisible());
  // The failed select leaves an open list without rows, and the row chosen earlier is not touched.
  EXPECT_EQ(popup()->rowCount(), 0);
  EXPECT_EQ(edit->ResultFields.value(0), QString("2002"));
}

TEST_P(LookupEdit, MemoAndRowColourOfTheList) {
  edit->QueryOption.DisplayMemo = true;
  edit->QueryOption.MemoFieldName = "SM0000";
  edit->QueryOption.ColorFieldName = "YS0000";
  edit->InputFieldIndex = svPYM;
  typeIntoEdit("z");
  typeIntoList("s");
  ASSERT_EQ(shownCodes(), QStringList({"1003", "1001", "1002"}));
  EXPECT_TRUE(popup()->DBMemo1->isVisible());
  EXPECT_EQ(popup()->DBMemo1->toPlainText(), QString("说明1003"));
  QTableView* grid = popup()->DbGridEhInputHint;
  // The stored number 255 comes out as pure red, so its lowest byte is the red part.
  EXPECT_EQ(grid->model()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  EXPECT_FALSE(grid->model()->index(1, 1).data(Qt::ForegroundRole).isValid()) << "0 keeps the default colour";
  // The memo and colour columns are hidden in the grid but remain in the row, which is why
  // ResultFields below has six entries.
  EXPECT_TRUE(grid->isColumnHidden(4));
  EXPECT_TRUE(grid->isColumnHidden(5));
  listKey(Qt::Key_Down);
  EXPECT_EQ(popup()->DBMemo1->toPlainText(), QString("说明1001"));
  listKey(Qt::Key_Return);
  EXPECT_EQ(edit->ResultFields, QStringList({"1001", "张三", "ZS", "XD", "说明1001", "0"}));
}

TEST_P(LookupEdit, ActingAsAPlainEditLooksNothingUp) {
  // This setting overrules EnterBh: Enter performs no lookup, and the form's key handling still
  // moves the focus.
  edit->setActAsEdit(true);
  edit->EnterBh = true;
  typeIntoEdit("2001");
  QTest::keyClick(edit, Qt::Key_Return);
  settle();
  EXPECT_FALSE(popup()->isVisible());
  EXPECT_EQ(edit->text(), QString("2001"));
  EXPECT_TRUE(edit->ResultFields.isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), next) << "the form's Enter handling still applies";
}

TEST_P(LookupEdit, DefaultsOfTheOperatorReachEveryLookupEdit) {
  // The call gets the form, not the edit, and reaches the edit through it; the number 2 selects
  // svPYM.
  ApplyLookupDefaults(form, 2, 12, pvQHPP);
  EXPECT_EQ(edit->InputFieldIndex, svPYM);
  EXPECT_EQ(edit->QueryOption.RecordNumber, 12);
  EXPECT_EQ(edit->PPFX, pvQHPP);
}

// The suite's TEST_P bodies run only through this instantiation.
HIS_INSTANTIATE_DB_TEST(LookupEdit);

}  // namespace
}  // namespace his

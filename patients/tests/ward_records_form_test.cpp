// The ward-side record editors on the demo hospital, driven by keys as the
// cashier drives them: a stay's diagnoses added, changed and deleted through
// the lookups over the grid's cells, an operation with its anaesthesia, the
// grid's keys, Escape in a lookup, and the question when the form closes.
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "lookup_typing.h"
#include "patients/diagnosis_form.h"
#include "patients/operation_form.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

using testing_support::PickInLookup;
using testing_support::Settle;

constexpr qint64 kStay = 501;  // 陈明, 0000000101, NK01

class WardRecordFormTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    Session().OperatorId = 1001;
    saved = Params();
    Params().LookupCodeKind = 2;  // pinyin; the code tables search their codes then
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  void TearDown() override {
    delete form;
    SysParams.reset();
    Params() = saved;
    DbTest::TearDown();
  }

  template <typename Form>
  Form* Open() {
    auto* f = new Form;
    form = f;
    f->setDatabase(&db());
    f->resize(900, 500);
    f->show();
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    Settle();
    return f;
  }
  // The inpatient number typed and Enter: the stay is loaded and the form edits it.
  void Load(const QString& number) {
    form->edtZYH000->setFocus();
    Settle();
    form->edtZYH000->selectAll();
    QTest::keyClicks(form->edtZYH000, number);
    QTest::keyClick(form->edtZYH000, Qt::Key_Return);
    Settle();
  }
  QString Cell(int row, const QString& field) const { return form->Records()->row(row).text(field); }
  int Column() const { return form->DBGrid1->currentIndex().column(); }
  // Typed as a person types: each key to the widget holding the focus (the
  // cell's editor once the first key opened it).
  void Type(const QString& text) {
    for (const QChar ch : text) {
      QTest::keyClicks(QApplication::focusWidget(), QString(ch));
      Settle();
    }
  }
  void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), m);
    Settle();
  }
  // Moves to the column (by Tab) and picks in the lookup the space opens there.
  void PickOver(TInputEditBDE* lookup, const QString& field, const QString& typed) {
    const int target = form->Records()->columnOf(field);
    for (int i = 0; i < 8 && Column() != target; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(Column(), target);
    Key(Qt::Key_Space);
    ASSERT_TRUE(lookup->isVisible()) << field.toStdString();
    PickInLookup(lookup, typed);
    Settle();
  }
  qint64 Rows(const char* table) {
    return db().scalar(QString("select count(*) from %1 where ZYID00 = :z").arg(table), {{":z", kStay}}).toLongLong();
  }

  SystemParamValues saved;
  // The form frees itself when it closes.
  QPointer<WardRecordEditor> form;
};

TEST_P(WardRecordFormTest, ADiagnosisIsAddedChangedAndDeletedThroughTheLookups) {
  auto* f = Open<TfrmBQ_Diagnose>();
  Load("0000000101");
  EXPECT_EQ(f->edtName->text(), QStringLiteral("陈明"));
  EXPECT_EQ(f->edtRYCWH0->text(), "NK01");
  EXPECT_TRUE(f->InEditMode()) << "leaving the number loads the stay and edits it";
  EXPECT_EQ(f->Records()->rowCount(), 0);

  f->BtnAddClick();
  Settle();
  ASSERT_EQ(f->Records()->rowCount(), 1);
  EXPECT_EQ(Cell(0, "ZDLB00"), "4");
  EXPECT_EQ(Cell(0, "ZDRQ00"), GetServerDateText("YYYYMMDD"));
  EXPECT_TRUE(IsValidTimeText(Cell(0, "ZDSJ00")));
  PickOver(f->IedtZDLB00, "ZDLBMC", "3");
  EXPECT_EQ(Cell(0, "ZDLB00"), "3");
  EXPECT_EQ(Cell(0, "ZDLBMC"), QStringLiteral("出院诊断"));
  EXPECT_EQ(Column(), 1) << "Enter in the lookup goes on to the next column";
  PickOver(f->IedtZDM000, "ZDM000", "jxzqgy");
  EXPECT_EQ(Cell(0, "ZDM000"), "J20.900");
  EXPECT_EQ(Cell(0, "ZDMC00"), QStringLiteral("急性支气管炎"));
  PickOver(f->IedtZLXG00, "ZLXGMC", "2");
  PickOver(f->IedtSFYZ00, "SFYZMC", "0");
  EXPECT_EQ(Cell(0, "ZLXGMC"), QStringLiteral("好转"));
  EXPECT_EQ(Cell(0, "SFYZMC"), QStringLiteral("否"));
  f->BtnSaveClick();
  Settle();
  EXPECT_TRUE(f->Saved()) << messages.texts().join(" | ").toStdString();
  EXPECT_FALSE(f->InEditMode());
  QSqlQuery q = db().select("select ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZLXG00, SFYZ00, LRR000, BRID00 from BQ_BRZDXX"
                            " where ZYID00 = :z", {{":z", kStay}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "3");
  EXPECT_EQ(q.value(1).toString(), "J20.900");
  EXPECT_EQ(q.value(3).toString(), GetServerDateText("YYYYMMDD"));
  EXPECT_EQ(q.value(4).toString(), "2");
  EXPECT_EQ(q.value(5).toString(), "0");
  EXPECT_EQ(q.value(6).toInt(), 1001);
  EXPECT_EQ(q.value(7).toLongLong(), 90001);
  EXPECT_FALSE(q.next());
  q.finish();

  // Changed: the date typed into its cell as the cashier types it, stored
  // as the database keeps dates; the result picked again.
  f->BtnEditClick();
  Settle();
  f->DBGrid1->setCurrentIndex(f->Records()->index(0, f->Records()->columnOf("ZDRQ00")));
  f->DBGrid1->setFocus();
  Settle();
  Type("2026.03.05");
  Key(Qt::Key_Return);
  EXPECT_EQ(Column(), f->Records()->columnOf("ZDSJ00"));
  PickOver(f->IedtZLXG00, "ZLXGMC", "1");
  f->BtnSaveClick();
  Settle();
  ASSERT_TRUE(f->Saved()) << messages.texts().join(" | ").toStdString();
  EXPECT_EQ(db().scalar("select ZDRQ00 || '/' || ZLXG00 from BQ_BRZDXX where ZYID00 = :z", {{":z", kStay}}).toString(),
            "20260305/1");

  // The main diagnosis is not deleted in browse mode; another is.
  messages.clear();
  messages.yesNoAnswers = {true};
  f->BtnDeleteClick();
  EXPECT_TRUE(messages.sawText("主要诊断不能删除!"));
  EXPECT_EQ(Rows("BQ_BRZDXX"), 1);
  db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, SFYZ00, ZLXG00, LRR000)"
            " values (:id, 90001, 501, '4', 'R50.900', '发热', '20260302', '0', '2', 1001)",
            {{":id", db().nextVal("SQ_BQ_BRZDXX_ID0000")}});
  db().commit();
  f->BtnRefreshClick();
  ASSERT_EQ(f->Records()->rowCount(), 2);
  f->DBGrid1->setCurrentIndex(f->Records()->index(1, 0));
  messages.yesNoAnswers = {true};
  f->BtnDeleteClick();
  EXPECT_EQ(Rows("BQ_BRZDXX"), 1);
  EXPECT_EQ(db().scalar("select ZDM000 from BQ_BRZDXX where ZYID00 = :z", {{":z", kStay}}).toString(), "J20.900");
  EXPECT_FALSE(f->InEditMode());
}

TEST_P(WardRecordFormTest, AnOperationIsRecordedWithItsAnaesthesia) {
  auto* f = Open<TfrmBQ_SsMzXx>();
  Load("0000000101");
  f->BtnAddClick();
  Settle();
  ASSERT_EQ(f->Records()->rowCount(), 1);
  EXPECT_EQ(Cell(0, "SSRQ00"), "") << "a new operation has no date of its own";
  // Any key on the code opens its lookup with that key: "f" then "qjlwqcs".
  ASSERT_EQ(Column(), 0);
  QTest::keyClicks(f->DBGrid1, "f");
  Settle();
  auto* ops = static_cast<TfrmBQ_SsMzXx*>(f)->IedtZDM000;
  ASSERT_TRUE(ops->isVisible());
  ASSERT_TRUE(ops->Popup()->isVisible()) << "the key typed opened the list";
  EXPECT_EQ(ops->Popup()->EditInput->text(), "f");
  QTest::keyClicks(ops->Popup()->EditInput, "qjlwqcs");
  Settle();
  QTest::keyClick(ops->Popup()->EditInput, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Cell(0, "SSBH00"), "47.0100");
  EXPECT_EQ(Cell(0, "SSMC00"), QStringLiteral("腹腔镜阑尾切除术"));
  EXPECT_EQ(Cell(0, "SSRQ00"), GetServerDateText()) << "a pick dates an undated row";
  EXPECT_EQ(Column(), 1);
  Key(Qt::Key_Return);
  ASSERT_EQ(Column(), 2);
  QTest::keyClicks(f->DBGrid1, "q");
  Settle();
  auto* anaesthesia = static_cast<TfrmBQ_SsMzXx*>(f)->IedtZDLB00;
  ASSERT_TRUE(anaesthesia->Popup()->isVisible());
  QTest::keyClicks(anaesthesia->Popup()->EditInput, "smz");
  QTest::keyClick(anaesthesia->Popup()->EditInput, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Cell(0, "MZMC00"), QStringLiteral("全身麻醉"));
  EXPECT_EQ(Cell(0, "MZBH00"), "01");
  f->BtnSaveClick();
  Settle();
  ASSERT_TRUE(f->Saved()) << messages.texts().join(" | ").toStdString();
  QSqlQuery q = db().select("select SSBH00, SSMC00, MZBH00, MZMC00, SSRQ00, YGBH00, BRID00, SSID00, ID0000"
                            " from BQ_SSMZXX where ZYID00 = :z", {{":z", kStay}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "47.0100");
  EXPECT_EQ(q.value(2).toString(), "01");
  EXPECT_EQ(q.value(3).toString(), QStringLiteral("全身麻醉"));
  EXPECT_EQ(q.value(4).toString(), GetServerDateText("YYYYMMDD"));
  EXPECT_EQ(q.value(5).toInt(), 1001);
  EXPECT_EQ(q.value(6).toLongLong(), 90001);
  EXPECT_EQ(q.value(7).toLongLong(), q.value(8).toLongLong()) << "the row keys the settlement's table too";
  q.finish();

  // An operation of last month keeps its date when its anaesthesia is picked again.
  db().exec("update BQ_SSMZXX set SSRQ00 = '20260201' where ZYID00 = :z", {{":z", kStay}});
  db().commit();
  f->BtnEditClick();
  Settle();
  f->DBGrid1->setCurrentIndex(f->Records()->index(0, 2));
  f->DBGrid1->setFocus();
  QTest::keyClicks(f->DBGrid1, "j");
  Settle();
  QTest::keyClicks(anaesthesia->Popup()->EditInput, "bmz");
  QTest::keyClick(anaesthesia->Popup()->EditInput, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Cell(0, "MZMC00"), QStringLiteral("局部麻醉"));
  EXPECT_EQ(Cell(0, "SSRQ00"), "20260201");
  f->BtnSaveClick();
  Settle();
  EXPECT_EQ(db().scalar("select MZMC00 || '/' || SSRQ00 from BQ_SSMZXX where ZYID00 = :z", {{":z", kStay}}).toString(),
            QStringLiteral("局部麻醉/20260201"));
  // Every row may be deleted in browse mode.
  messages.yesNoAnswers = {true};
  f->BtnDeleteClick();
  EXPECT_EQ(Rows("BQ_SSMZXX"), 0);
}

// The grid's keys: Enter and Tab to the next column, from the last back to
// the first of the same row; Shift+Tab back, never before the first; Enter
// in a cell's editor posts the text and moves on; Escape in a lookup (its
// list closed or open) takes nothing and goes back to the grid.
TEST_P(WardRecordFormTest, TheGridsKeysMoveAlongTheRowAndEscapeTakesNothing) {
  auto* f = static_cast<TfrmBQ_Diagnose*>(Open<TfrmBQ_Diagnose>());
  Load("0000000101");
  EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1) << "Enter in the number goes to the grid";
  f->BtnAddClick();
  Settle();
  const int last = f->Records()->visibleCount() - 1;
  struct Step {
    const char* what;
    int from;
    int key;
    Qt::KeyboardModifiers modifiers;
    int to;
  } steps[] = {
      {"Enter", 0, Qt::Key_Return, Qt::NoModifier, 1},
      {"Tab", 1, Qt::Key_Tab, Qt::NoModifier, 2},
      {"Shift+Tab", 2, Qt::Key_Backtab, Qt::ShiftModifier, 1},
      {"Shift+Tab on the first column", 0, Qt::Key_Backtab, Qt::ShiftModifier, 0},
      {"Enter on the last column wraps", last, Qt::Key_Return, Qt::NoModifier, 0},
      {"Tab on the last column wraps", last, Qt::Key_Tab, Qt::NoModifier, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    f->DBGrid1->setCurrentIndex(f->Records()->index(0, s.from));
    f->DBGrid1->setFocus();
    Settle();
    Key(s.key, s.modifiers);
    EXPECT_EQ(Column(), s.to);
    EXPECT_EQ(f->DBGrid1->currentIndex().row(), 0);
  }

  // Down past the last row appends a row of category 4 (without the add
  // button's date); Up leaves it again when nothing was typed into it.
  f->DBGrid1->setCurrentIndex(f->Records()->index(0, 2));
  f->DBGrid1->setFocus();
  Settle();
  Key(Qt::Key_Down);
  ASSERT_EQ(f->Records()->rowCount(), 2);
  EXPECT_EQ(f->DBGrid1->currentIndex().row(), 1);
  EXPECT_EQ(Cell(1, "ZDLB00"), "4");
  EXPECT_EQ(Cell(1, "ZDRQ00"), "");
  Key(Qt::Key_Down);
  EXPECT_EQ(f->Records()->rowCount(), 2) << "one blank row at a time";
  Key(Qt::Key_Up);
  EXPECT_EQ(f->Records()->rowCount(), 1);
  EXPECT_EQ(f->DBGrid1->currentIndex().row(), 0);

  // Enter in the time cell's editor posts what was typed and moves on.
  f->DBGrid1->setCurrentIndex(f->Records()->index(0, f->Records()->columnOf("ZDSJ00")));
  f->DBGrid1->setFocus();
  Settle();
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("08:30:00");
  Key(Qt::Key_Return);
  EXPECT_EQ(Cell(0, "ZDSJ00"), "08:30:00");
  EXPECT_EQ(Column(), f->Records()->columnOf("ZLXGMC"));

  // Escape in the lookup with its list closed: nothing taken, back to the first column.
  const int category = f->Records()->columnOf("ZDLBMC");
  f->DBGrid1->setCurrentIndex(f->Records()->index(0, category));
  f->DBGrid1->setFocus();
  Settle();
  Key(Qt::Key_Space);
  ASSERT_TRUE(f->IedtZDLB00->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(f->IedtZDLB00->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);
  EXPECT_EQ(Column(), 0);
  EXPECT_EQ(Cell(0, "ZDLB00"), "4");
  // Escape in its open list: the list closes, nothing is taken.
  Key(Qt::Key_Space);
  QTest::keyClicks(f->IedtZDLB00, "3");
  Settle();
  ASSERT_TRUE(f->IedtZDLB00->Popup()->isVisible());
  QTest::keyClick(f->IedtZDLB00->Popup()->EditInput, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(f->IedtZDLB00->isVisible());
  EXPECT_EQ(Cell(0, "ZDLB00"), "4");
  EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);
}

// Closing while the grid is edited asks "记录未保存，要保存吗?": Cancel keeps
// the form, No drops the rows typed, Yes saves and keeps the form open when
// the save is refused.
TEST_P(WardRecordFormTest, ClosingAnEditedFormAsksWhetherToSave) {
  struct Case {
    const char* what;
    YesNoCancel answer;
    bool complete;  // the row typed can be saved
    bool closes;
    qint64 written;
  } cases[] = {
      {"Cancel", YesNoCancel::Cancel, true, false, 0},
      {"No", YesNoCancel::No, true, true, 0},
      {"Yes, and the save is refused", YesNoCancel::Yes, false, false, 0},
      {"Yes", YesNoCancel::Yes, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = Open<TfrmBQ_Diagnose>();
    Load("0000000101");
    RecordRow r;
    r.values = {{"ZDLB00", "3"}, {"ZDM000", "J20.900"}, {"ZDMC00", "急性支气管炎"}, {"ZDRQ00", "20260301"},
                {"ZLXG00", c.complete ? "2" : ""}, {"SFYZ00", "0"}};
    f->Records()->appendRow(r);
    messages.clear();
    messages.yesNoCancelAnswers = {c.answer};
    EXPECT_EQ(f->close(), c.closes);
    Settle();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.first().text, "记录未保存，要保存吗?");
    EXPECT_EQ(messages.shown.first().caption, "确认");
    EXPECT_EQ(form.isNull(), c.closes);
    if (!c.closes) {
      EXPECT_EQ(f->Records()->rowCount(), 1) << "the row typed stays";
      if (!c.complete) EXPECT_TRUE(messages.sawText("治疗效果必须输入"));
      f->BtnCancelClick();
      f->close();
    }
    EXPECT_EQ(Rows("BQ_BRZDXX"), c.written);
    db().exec("delete from BQ_BRZDXX where ZYID00 = 501");
    db().commit();
  }
}

HIS_INSTANTIATE_DB_TEST(WardRecordFormTest);

}  // namespace
}  // namespace his::patients

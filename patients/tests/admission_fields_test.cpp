// The new-patient desk's fields as the cashier works them with the keyboard:
// Enter and the blank fields it will not leave, the rules file's Enter
// order, the lists Space opens (address dictionary, service range, relation,
// contracted unit), a patient already known by identity number or name sent
// to the finder, the scheduled-admission question after a card read, and
// the window's first activation.
#include <QRadioButton>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/yb_account_query_form.h"
#include "insurance/yb_exchange.h"
#include "patients/admission_form.h"
#include "patients/patient_finder_form.h"
#include "patients/unit_picker_form.h"
#include "patients/tests/desk_test_support.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

// Works the real desk window on the test database through focus and key presses. One desk is open
// at a time and is held in form, so helpers and TearDown can reach it whatever way a test ends.
class AdmissionFieldsTest : public testing::DeskTest {
 protected:
  void TearDown() override {
    // Covers tests that leave the desk open or stop early at an ASSERT; when the desk is already
    // gone this deletes a null pointer. It comes before the base TearDown because the desk was
    // given a pointer to db().
    delete form.data();
    // The registered factory captures the fixture and a FinderSeen local to the test, so it must
    // not outlive either.
    UnregisterForm("TfrmMZSF_SearchPerson");
    DeskTest::TearDown();
  }

  TfrmMZSF_BuyCardInfo* open() {
    auto* f = new TfrmMZSF_BuyCardInfo;
    f->setDatabase(&db());
    f->SetMode(QStringLiteral("住院病人购卡"));
    f->show();
    f->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so the focus
    // checks and key presses need this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    form = f;
    return f;
  }

  bool closed() {
    // A window closed with deleteLater() is destroyed only when its deferred delete event is
    // handled. Sending those events now lets the pointer show whether the desk is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }

  static QWidget* focused() { return QApplication::focusWidget(); }
  // The control the focus is in (the box of a combo box's edit).
  static QWidget* focusedControl() {
    // Focus may sit in a child of a combo box. Walking up the parents gives the box itself, which
    // the tests can compare with the form's field; without a box the focused widget is returned,
    // or null when there is none.
    QWidget* w = focused();
    for (QWidget* p = w; p; p = p->parentWidget())
      if (auto* box = qobject_cast<QComboBox*>(p)) return box;
    return w;
  }

  void enterIn(QWidget* control) {
    control->setFocus();
    // The key goes to whichever widget took the focus, which may be a child of control. The desk
    // must be the active window, or there is no widget to send it to.
    QTest::keyClick(focused(), Qt::Key_Return);
  }

  void choose(TInputEditBDE* lookup, const QString& name) {
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(lookup->isVisible());
    testing::ChooseInLookup(db(), lookup, name);
  }
  QStringList offered(TInputEditBDE* lookup, int column) { return testing::OfferedNames(db(), lookup, column); }
  void space(QLineEdit* e) {
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Space);
  }

  // A finder that records what it was shown and answers OK or Cancel.
  struct FinderSeen {
    int opened = 0;
    // -1 means the finder was never shown, which differs from a finder opened with 0 rows.
    int rows = -1;
    QString mode;
  };
  // seen is written when the finder opens, so it has to live as long as the desk can still open
  // one. choose decides whether the finder ends with OK or Cancel.
  void registerFinder(FinderSeen* seen, bool choose) {
    RegisterForm("TfrmMZSF_SearchPerson",
                 [this, seen, choose] {
                   auto* finder = new TfrmMZSF_SearchPerson;
                   finder->setDatabase(&db());
                   // The factory runs before the desk has set the mode and shown the finder, so
                   // reading and answering wait for the finder's event loop. With finder as the
                   // timer's context, the call is dropped if the finder is deleted first.
                   QTimer::singleShot(0, finder, [finder, seen, choose] {
                     ++seen->opened;
                     seen->rows = finder->RowCount();
                     seen->mode = finder->Mode();
                     choose ? finder->accept() : finder->reject();
                   });
                   return finder;
                 },
                 [](QWidget* f, const QString& m) { static_cast<TfrmMZSF_SearchPerson*>(f)->SetMode(m); });
  }

  // A QPointer turns null when the desk is destroyed, by itself or by a test. closed() reads that,
  // and the repeated delete form.data() calls depend on it.
  QPointer<TfrmMZSF_BuyCardInfo> form;
};

// A blank ward or department is refused with a warning, while other required fields just hold the
// focus without a word. Each row works on a freshly opened desk, so nothing typed in one row
// reaches the next.
TEST_P(AdmissionFieldsTest, EnterRefusesABlankWardOrDepartmentAndStaysOnABlankRequiredField) {
  struct Case {
    const char* what;
    std::function<QWidget*(TfrmMZSF_BuyCardInfo*)> field;  // after the field is prepared
    QString message;                                        // the refusal, "" for none
    bool stays;
  };
  const Case cases[] = {
      {"blank ward", [](auto* f) { return f->edRZBQMC; }, "请先选择入院病区", true},
      {"blank department",
       [](auto* f) {
         f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
         // With the ward chosen the department is no longer blank, as the next case relies on, so
         // it is cleared here to get the department's own refusal.
         f->edRZKSMC->setCurrentIndex(-1);
         return f->edRZKSMC;
       },
       "请先选择入院科室", true},
      {"chosen department",
       [](auto* f) {
         f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
         return f->edRZKSMC;
       },
       "", false},
      {"blank name", [](auto* f) { return f->edBRXM00; }, "", true},
      {"typed name", [](auto* f) { f->edBRXM00->setText(QStringLiteral("赵新")); return f->edBRXM00; }, "", false},
      {"blank record number", [](auto* f) { f->edMRN000->setText(" "); return f->edMRN000; }, "", true},
      {"blank deposit", [](auto* f) { f->edYJJE00->clear(); return f->edYJJE00; }, "", true},
      {"deposit typed", [](auto* f) { f->edYJJE00->setText("300"); return f->edYJJE00; }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    auto* f = open();
    QWidget* field = c.field(f);
    enterIn(field);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    } else {
      ASSERT_EQ(messages.texts(), QStringList{c.message});
      EXPECT_EQ(messages.shown[0].caption, QStringLiteral("警告！"));
    }
    // The focus is compared through focusedControl(), so a combo box counts as holding it even
    // when the focus is in its inner edit.
    EXPECT_EQ(focusedControl() == field, c.stays);
    // Enter may have dropped down the list of the box it reached. An open popup takes the
    // keyboard, so it is closed before the next row opens its desk.
    if (auto* box = qobject_cast<QComboBox*>(focusedControl())) box->hidePopup();
    delete form.data();
  }
}

TEST_P(AdmissionFieldsTest, EnterFollowsTheRulesFileElseTheTabOrderAndDropsACombo) {
  // The captions in the rules file are Chinese, so the code page named here must match the
  // encoding the file is written in below.
  setLoginIni("OTHER", "RYDJSETFOCUSCODEPAGE", "UTF-8");
  QFile ini(programDir() + "/rydjsetfocus.INI");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // A rule goes through three sections: control to caption, caption to caption, caption to
  // control. From edBRXM00 the way is 姓名, then 联系电话, then edBRLXDH. The control names here differ
  // in case from the form's, and the rules must match all the same.
  ini.write(QStringLiteral("[OBJECT-CAPTION]\nEDBRXM00=姓名\nEDBRLXXM=联系人\nEDBRLXDH=联系电话\nEDBRDH00=家庭电话\n"
                           "[GOTO]\n姓名=联系电话\n联系人=入院病区\n家庭电话=不在此窗\n"
                           "[CAPTION-OBJECT]\n联系电话=edBRLXDH\n入院病区=EDRZBQMC\n不在此窗=edNoSuch\n")
                .toUtf8());
  ini.close();
  struct Case {
    const char* what;
    std::function<QWidget*(TfrmMZSF_BuyCardInfo*)> from, to;
    bool dropsDown;
  };
  // 家庭电话 leads to edNoSuch, which the desk does not have; Enter then falls back to the tab order,
  // as it does for fields without a rule.
  const Case cases[] = {
      {"a rule to an edit", [](auto* f) { return f->edBRXM00; }, [](auto* f) { return f->edBRLXDH; }, false},
      {"a rule to a combo box", [](auto* f) { return f->edBRLXXM; }, [](auto* f) { return f->edRZBQMC; }, true},
      {"a rule naming a control the form lacks", [](auto* f) { return f->edBRDH00; },
       [](auto* f) { return f->edtdwdh; }, false},
      {"no rule: the tab order", [](auto* f) { return f->edBRZJBH; },
       [](auto* f) { return f->edBRBLH0; }, false},
      {"no rule, the next is a combo box", [](auto* f) { return f->edBRZY00; }, [](auto* f) { return f->edBRXX00; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = open();
    // A blank name holds the focus, so the row that starts from the name needs one typed.
    f->edBRXM00->setText(QStringLiteral("赵新"));
    enterIn(c.from(f));
    EXPECT_EQ(focusedControl(), c.to(f)) << (focusedControl() ? focusedControl()->objectName().toStdString() : "none");
    auto* box = qobject_cast<QComboBox*>(c.to(f));
    // A combo box reached by Enter shows its list at once, by a rule or by the tab order; for a
    // plain edit box is null and the expected value is false.
    EXPECT_EQ(box && box->view()->isVisible(), c.dropsDown);
    if (box) box->hidePopup();
    delete form.data();
  }
}

// The rules the program ships walk Enter through 病案号, which 确定 waits
// for, and past it when the desk has switched it off.
TEST_P(AdmissionFieldsTest, TheShippedRulesWalkEnterThroughTheRecordNumber) {
  setLoginIni("OTHER", "RYDJSETFOCUSCODEPAGE", "UTF-8");
  // QFile::copy does not overwrite, so this also fails if programDir() already has a rules file.
  ASSERT_TRUE(QFile::copy(his::testing::SourceDir() + "/config/rydjsetfocus.INI",
                          programDir() + "/rydjsetfocus.INI"));
  for (const bool recordNoOn : {true, false}) {
    SCOPED_TRACE(recordNoOn ? "record number typed" : "record number switched off");
    auto* f = open();
    f->edBRXM00->setText(QStringLiteral("赵新"));
    // The field is switched after the desk has opened, so whether to skip it has to be decided
    // when Enter is pressed, not when the rules are read.
    f->edMRN000->setEnabled(recordNoOn);
    enterIn(f->edBRLXGX);
    // The cast gives both branches one type, since the record number is an edit and the ward a
    // combo box.
    EXPECT_EQ(focusedControl(), recordNoOn ? static_cast<QWidget*>(f->edMRN000) : f->edRZBQMC);
    if (auto* box = qobject_cast<QComboBox*>(focusedControl())) box->hidePopup();
    delete form.data();
  }
}

// What the shipped rules require (联系电话, 入院病区 …) is marked as the form's
// own required fields are, before 确定 asks for it; a telephone field takes
// what writes a number and nothing else.
TEST_P(AdmissionFieldsTest, TheRulesRequiredFieldsAreMarkedAndPhonesTakeOnlyNumbers) {
  setLoginIni("OTHER", "RYDJSETFOCUSCODEPAGE", "UTF-8");
  ASSERT_TRUE(QFile::copy(his::testing::SourceDir() + "/config/rydjsetfocus.INI",
                          programDir() + "/rydjsetfocus.INI"));
  auto* f = open();
  // The mark is the tooltip 必填 on the field's label, and the label is found through its buddy. A
  // field that no label names as buddy counts as unmarked.
  const auto marked = [f](QWidget* field) {
    for (QLabel* l : f->findChildren<QLabel*>())
      if (l->buddy() == field) return l->toolTip() == QStringLiteral("必填");
    return false;
  };
  EXPECT_TRUE(marked(f->edBRLXDH));
  EXPECT_TRUE(marked(f->edBRXM00));
  EXPECT_FALSE(marked(f->edBRLXXM));  // 联系人=Y: may stay empty
  const struct {
    const char* text;
    bool taken;
  } cases[] = {{"abcd", false},         {"0571-88888888", true}, {"+86 138 0000 0001", true},
               {"88888888转123", true}, {"(0571)88888888", true}, {"1380000000x", false}};
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.text);
    // validate() takes the text and the cursor position by non-const reference, so each case gets
    // variables of its own, with the cursor at the end.
    int at = int(text.size());
    // Intermediate counts as not taken: the whole text must be acceptable as it stands.
    EXPECT_EQ(f->edBRLXDH->validator()->validate(text, at) == QValidator::Acceptable, c.taken) << c.text;
  }
  // Letters typed into it are not taken.
  f->edBRLXDH->clear();
  f->edBRLXDH->setFocus();
  // Each key is judged by itself, so the letters drop out and the digits after them still arrive.
  QTest::keyClicks(f->edBRLXDH, "12ab34");
  EXPECT_EQ(f->edBRLXDH->text(), "1234");
  delete form.data();
}

TEST_P(AdmissionFieldsTest, AddressLevelsComeFromTheDictionaryAndMakeTheAddress) {
  auto* f = open();
  // The dictionary's default birthplace and area.
  EXPECT_EQ(f->edBRDYFW->text(), QStringLiteral("浙江省"));
  EXPECT_EQ(f->edDQ0000->text(), QStringLiteral("杭州市"));
  // addressId() goes by position: 0 and 1 are the home address's province and city, 3 the current
  // address's province, 6 the birthplace and 7 the area. The values are dictionary ids, such as 2
  // for 江苏省 and 22 for 苏州市.
  EXPECT_EQ(f->addressId(6), "1");
  EXPECT_EQ(f->addressId(7), "11");

  space(f->edBRDZSF);
  EXPECT_EQ(f->edBRDZSF->text(), "") << "the Space is not typed";
  // EditZCMC1 serves both the home and the current address, and EditZCMC the birthplace and area.
  // The field where Space was pressed decides where the choice goes; after it the lookup hides and
  // the focus moves to the next level.
  choose(f->EditZCMC1, QStringLiteral("江苏省"));
  EXPECT_FALSE(f->EditZCMC1->isVisible());
  EXPECT_EQ(focused(), f->edBRDZS0);
  space(f->edBRDZS0);
  // The list holds only the cities of the province just chosen; 杭州市 must not be among them.
  EXPECT_EQ(offered(f->EditZCMC1, 0), QStringList({QStringLiteral("其他市"), QStringLiteral("南京市"),
                                                   QStringLiteral("苏州市")}));
  choose(f->EditZCMC1, QStringLiteral("苏州市"));
  // The full address is put together from the levels as they are picked: 江苏省 and 苏州市 give 江苏省苏州市.
  EXPECT_EQ(f->edBRJTDZ->text(), QStringLiteral("江苏省苏州市"));
  EXPECT_EQ(f->addressId(0), "2");
  EXPECT_EQ(f->addressId(1), "22");

  // The current address has levels of its own.
  space(f->edXZZSF0);
  choose(f->EditZCMC1, QStringLiteral("浙江省"));
  EXPECT_EQ(f->edBRXZZ0->text(), QStringLiteral("浙江省"));
  EXPECT_EQ(f->addressId(3), "1");
  // Picking the current address through the shared lookup must leave the home address as it was.
  EXPECT_EQ(f->edBRJTDZ->text(), QStringLiteral("江苏省苏州市"));

  // A new birthplace empties the area, whose list follows the birthplace.
  space(f->edBRDYFW);
  choose(f->EditZCMC, QStringLiteral("江苏省"));
  EXPECT_EQ(f->edDQ0000->text(), "");
  EXPECT_EQ(focused(), f->edDQ0000);
  space(f->edDQ0000);
  // The area's list leaves out 其他市, which the city list offers for the same province.
  EXPECT_EQ(offered(f->EditZCMC, 0), QStringList({QStringLiteral("南京市"), QStringLiteral("苏州市")}));
}

TEST_P(AdmissionFieldsTest, ServiceRangeAndRelationArePickedFromTheirLists) {
  setParam("ZY_JKDYFWSFYZTYZDZ", "Y");
  auto* f = open();
  EXPECT_EQ(f->edBRFWBJ->text(), QStringLiteral("本市")) << "the first service range";

  struct Case {
    const char* what;
    std::function<QLineEdit*(TfrmMZSF_BuyCardInfo*)> edit;
    std::function<TInputEditBDE*(TfrmMZSF_BuyCardInfo*)> lookup;
    QString chosen;  // "" leaves the lookup empty
    QString before, after;
  };
  const Case cases[] = {
      {"service range", [](auto* f) { return f->edBRFWBJ; }, [](auto* f) { return f->edEditDYFW; },
       QStringLiteral("外省"), QStringLiteral("本市"), QStringLiteral("外省")},
      {"relation: the name, not the code", [](auto* f) { return f->edBRLXGX; }, [](auto* f) { return f->edtgxbde; },
       QStringLiteral("子女"), "", QStringLiteral("子女")},
      {"relation left empty", [](auto* f) { return f->edBRLXGX; }, [](auto* f) { return f->edtgxbde; }, "",
       QStringLiteral("配偶"), QStringLiteral("配偶")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QLineEdit* edit = c.edit(f);
    TInputEditBDE* lookup = c.lookup(f);
    // The text set beforehand shows whether the lookup replaces the field's content or, when
    // closed without a choice, leaves it alone.
    edit->setText(c.before);
    space(edit);
    ASSERT_TRUE(lookup->isVisible());
    // The lookup opens right over the field. Its geometry is in the form's coordinates, so the
    // field's corner is mapped there before the two are compared.
    EXPECT_EQ(lookup->geometry().topLeft(), edit->mapTo(f, QPoint(0, 0)));
    if (c.chosen.isEmpty())
      QTest::keyClick(lookup, Qt::Key_Return);
    else
      choose(lookup, c.chosen);
    EXPECT_EQ(edit->text(), c.after);
    EXPECT_FALSE(lookup->isVisible());
    EXPECT_EQ(focused(), edit);
  }
  // The relation's names are in column 1 of its list, where the address lists have theirs in
  // column 0.
  EXPECT_EQ(offered(f->edtgxbde, 1), QStringList({QStringLiteral("其他"), QStringLiteral("子女"),
                                                 QStringLiteral("父母"), QStringLiteral("配偶")}));

  // A typed service range that is not in the list stops the confirm.
  const QString refusal = QStringLiteral("你所填入的服务半径不在通用字典中，请按空格键选择你想要的内容!");
  for (const QString& range : {QStringLiteral("月球"), QStringLiteral("外省")}) {
    messages.clear();
    f->edBRFWBJ->setText(range);
    f->BtnConfirmClick();
    // The confirm may also stop at other fields still blank, so only the presence of this one
    // refusal is compared: there for 月球, absent for 外省.
    EXPECT_EQ(messages.sawText(refusal), range == QStringLiteral("月球")) << range.toStdString();
  }
}

TEST_P(AdmissionFieldsTest, SpaceInTheUnitOpensTheContractedUnits) {
  auto* f = open();
  // Has to be called before Space is pressed. The picker is modal, so space() returns only after
  // it closes, and the zero timer types the code from inside the picker's own event loop.
  const auto pick = [](const QString& code) {
    QTimer::singleShot(0, [code] {
      auto* picker = qobject_cast<TfrmMZSF_ShowTYDWMC*>(QApplication::activeModalWidget());
      ASSERT_NE(picker, nullptr);
      QTest::keyClicks(picker->edSRM, code);
      QTest::keyClick(picker->edSRM, Qt::Key_Return);
    });
  };
  pick("002");
  space(f->edTYDWMC);
  EXPECT_EQ(f->edTYDWMC->text(), QStringLiteral("浙江大学"));
  EXPECT_EQ(f->edTYDWID->text(), "2");
  pick("003");
  space(f->edHZDWMC);
  EXPECT_EQ(f->edHZDWMC->text(), QStringLiteral("市公交公司"));
  EXPECT_EQ(f->edTYDWID->text(), "2") << "the cooperating unit takes only the name";
  // Cancelled: nothing changes.
  QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
  space(f->edTYDWMC);
  EXPECT_EQ(f->edTYDWMC->text(), QStringLiteral("浙江大学"));
}

// Leaving the identity number looks for a patient who already has it. The question's wording
// depends on whether that patient has a stay; Yes opens the finder, and a patient chosen there
// closes this desk.
TEST_P(AdmissionFieldsTest, AKnownIdentityNumberOffersTheReturningPatientsDesk) {
  // One patient without a stay; the demo's 陈明 (330106197003120019) has one.
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, BRZJLX, BRZJBH) "
            "values (90300, 'M90300', '钱证', '女', 1, '身份证', '11010519491231002X')");
  db().commit();
  setParam("ZY_RYDJSFPDSFZTSFZRY", "Y");
  struct Case {
    const char* what;
    QString number;
    QString question;  // "" when none is asked
    bool yes, chosen;
    int rows;
  };
  const Case cases[] = {
      {"a patient with a stay", "330106197003120019", "存在相同身份证号的病人住院记录，是否按复诊病人入院？", true, true, 1},
      {"a patient without a stay, lower-case x", " 11010519491231002x ", "存在相同身份证号的病人，是否按复诊病人入院？",
       true, false, 1},
      {"answered No", "330106197003120019", "存在相同身份证号的病人住院记录，是否按复诊病人入院？", false, false, 0},
      {"nobody has it", "110105200001010011", "", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.yesNoAnswers = {c.yes};
    FinderSeen seen;
    // c.chosen is the finder's answer: OK in the first case, Cancel in the second. In the last two
    // the finder must not open at all.
    registerFinder(&seen, c.chosen);
    auto* f = open();
    f->edBRZJBH->setFocus();
    // The second case has blanks around the number and a small x, while the stored number ends in
    // X; both must be evened out for it to match.
    f->edBRZJBH->setText(c.number);
    // The check hangs on the focus leaving the field, so the text is set while the focus is still
    // in it.
    f->edBRLXXM->setFocus();  // leaving the identity number
    EXPECT_EQ(messages.texts(), c.question.isEmpty() ? QStringList{} : QStringList{c.question});
    if (!c.question.isEmpty()) {
      EXPECT_EQ(messages.shown[0].caption, QStringLiteral("系统提示"));
    }
    const bool opened = !c.question.isEmpty() && c.yes;
    EXPECT_EQ(seen.opened, opened ? 1 : 0);
    if (opened) {
      EXPECT_EQ(seen.rows, c.rows);
      EXPECT_EQ(seen.mode, QStringLiteral("入院登记"));
    }
    // Only a choice in the finder closes the desk. After Cancel or No it stays open, so the
    // cashier can go on with a new patient.
    EXPECT_EQ(closed(), c.chosen);
    delete form.data();
  }
  // Switched off, leaving the field asks nothing.
  setParam("ZY_RYDJSFPDSFZTSFZRY", "N");
  messages.clear();
  auto* f = open();
  f->edBRZJBH->setFocus();
  f->edBRZJBH->setText("330106197003120019");
  f->edBRLXXM->setFocus();
  EXPECT_TRUE(messages.shown.isEmpty());
}

// Unlike the identity number, a known name opens the finder straight away, without a question. A
// name without a stay opens nothing.
TEST_P(AdmissionFieldsTest, ANameWithAStayOpensTheFinderWithThoseStays) {
  setParam("ZY_RYDJSFPDTMBR", "Y");
  struct Case {
    QString name;
    int opened;
  } cases[] = {{QStringLiteral("陈明"), 1}, {QStringLiteral("陈新人"), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    FinderSeen seen;
    registerFinder(&seen, false);
    auto* f = open();
    f->edBRXM00->setFocus();
    f->edBRXM00->setText(c.name);
    f->edBRXB00->setFocus();
    EXPECT_EQ(seen.opened, c.opened);
    if (c.opened) {
      EXPECT_EQ(seen.rows, 1);
    }
    // The finder answers Cancel here, so the desk has to stay in both cases.
    EXPECT_FALSE(closed());
    delete form.data();
  }
}

TEST_P(AdmissionFieldsTest, ACardWithOutpatientChargesAsksForAScheduledAdmission) {
  int order = 0;
  // XSXH00 puts 普通 before 择日住院; 普通 is also the category expected whenever the admission is not a
  // scheduled one.
  for (const char* category : {"普通", "择日住院"})
    db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00, XSXH00) "
              "values (:id, '医保入院类别对应', :c, :c, '1', :x)",
              {{":id", db().nextVal("SQ_BM_TYZD00_NBBH00")}, {":c", QString::fromUtf8(category)}, {":x", ++order}});
  // Two discharged patients with cards; the first has outpatient charges waiting.
  for (int p : {90401, 90402}) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00) values (:p, :m, '孙择', '男', 1)",
              {{":p", p}, {":m", QString("M%1").arg(p)}});
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values (:k, :p, '1')",
              {{":k", QString("K%1").arg(p)}, {":p", p}});
  }
  db().exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, ZRZYLS) values (96501, 90401, '20261201', 0)");
  db().exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, HJJE00, ZRZYLS) "
            "values (96502, 96502, 90401, '20261202', 1, 35.5, 0)");
  db().commit();
  // The date in the question is the registration's, 20261201, not the charge's, 20261202, and the
  // amount 35.5 is shown with two decimals.
  const QString question =
      QStringLiteral("该病人有门诊择日住院登记(挂号日期:20261201),门诊费用35.50元待转入住院,是否按择日住院办理入院?");
  struct Case {
    const char* what;
    QString card;
    std::deque<bool> answers;
    QString asked, category, flag;
  } cases[] = {
      {"scheduled", "K90401", {true}, question, QStringLiteral("择日住院"), "Y"},
      {"ordinary after all", "K90401", {false}, question, QStringLiteral("普通"), "N"},
      {"nothing waiting", "K90402", {}, "", QStringLiteral("普通"), "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.yesNoAnswers = c.answers;
    auto* f = open();
    // The reader gives the card number without a device. It holds c by reference, which is enough
    // because the desk is deleted within the same round of the loop.
    f->setCardReader([&c] { return c.card; });
    f->TBtnReadICKClick();
    EXPECT_EQ(messages.texts(), c.asked.isEmpty() ? QStringList{} : QStringList{c.asked});
    if (!c.asked.isEmpty()) {
      EXPECT_EQ(messages.shown[0].caption, QStringLiteral("择日入院登记"));
      EXPECT_TRUE(f->BtnConfirm->isEnabled());
    }
    EXPECT_EQ(f->edRYLB00->currentText(), c.category);
    // The category and the flag go together: Yes gives 择日住院 and "Y"; No, or nothing waiting, gives
    // 普通 and "N".
    EXPECT_EQ(f->scheduledFlag(), c.flag);
    EXPECT_TRUE(f->GBoxYJJ->isEnabled());
    delete form.data();
  }
}

TEST_P(AdmissionFieldsTest, TheFirstActivationMovesTheDeskTwentyPixelsUp) {
  // open() is not used because it activates the desk at once, and the position has to be read
  // before the first activation.
  auto* f = new TfrmMZSF_BuyCardInfo;
  form = f;
  f->setDatabase(&db());
  f->move(200, 300);
  const int before = f->pos().y();
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_EQ(f->pos().y(), before - 20);
  // A second window takes the activation away, so that activating the desk again is a real change
  // and not a call without effect.
  auto* other = new QWidget;
  other->show();
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other));
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_EQ(f->pos().y(), before - 20) << "only the first activation moves it";
  // This window has no parent and is not held in form, so nothing else would delete it.
  delete other;
}

TEST_P(AdmissionFieldsTest, ChoosingAPayMethodMovesToWhatItNeedsAndTheTransferUnitIsNotTyped) {
  // A unit a typed letter would select.
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00) values (:id, '预交金转账单位维护', '02', "
            "'Z单位', '1')",
            {{":id", db().nextVal("SQ_BM_TYZD00_NBBH00")}});
  db().commit();
  auto* f = open();
  ASSERT_GT(f->edBRZFFS->count(), 0);
  for (int i = 0; i < f->edBRZFFS->count(); ++i) {
    const QString method = f->edBRZFFS->itemText(i);
    SCOPED_TRACE(method.toStdString());
    f->edBRZFFS->setFocus();
    f->edBRZFFS->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user,
    // so the test sends it itself.
    emit f->edBRZFFS->activated(i);
    // Cash leads to the amount, a transfer stays on the pay method, and any other method goes to
    // edZPH000.
    QWidget* expected = method == QStringLiteral("现金")   ? static_cast<QWidget*>(f->edBJJE00)
                        : method == QStringLiteral("转账") ? static_cast<QWidget*>(f->edBRZFFS)
                                                             : static_cast<QWidget*>(f->edZPH000);
    EXPECT_EQ(focusedControl(), expected);
  }
  // The transfer unit is chosen from its list; typed letters do nothing.
  const int typedUnit = f->edZZDW00->findText(QStringLiteral("Z单位"));
  ASSERT_GE(typedUnit, 0);
  ASSERT_EQ(f->edZZDW00->count(), 2);
  // A disabled box cannot take the focus or the key, and the method chosen last may have left it
  // disabled.
  f->edZZDW00->setEnabled(true);
  // With exactly two units, 1 - typedUnit is the other one. The typed z would move a plain combo
  // box to Z单位, so an unchanged index shows that the key was ignored.
  f->edZZDW00->setCurrentIndex(1 - typedUnit);
  f->edZZDW00->setFocus();
  QTest::keyClicks(f->edZZDW00, "z");
  EXPECT_EQ(f->edZZDW00->currentIndex(), 1 - typedUnit);
}

// The transfer type shows when the centre is 新农合 or the card number equals the insured person's
// own number. The last case has a type chosen as well, but meets neither condition, so the box
// stays hidden.
TEST_P(AdmissionFieldsTest, AnInsuredSwipeShowsTheTransferTypeForRuralSchemesAndOwnNumberCards) {
  struct Case {
    const char* what;
    QString centre, cardNo, chosen;
    bool shown;
    QString item;
  } cases[] = {
      {"rural scheme", QStringLiteral("新农合"), "YB9", "M", true, QStringLiteral("传送明细")},
      {"card number is the insured number", QStringLiteral("外省医保"), "11010519491231002X", "S", true,
       QStringLiteral("实时结算")},
      {"ordinary card", QStringLiteral("外省医保"), "YB9", "S", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.defaultYes = true;
    auto* f = open();
    f->setSwipe([&c](YBReplyPerson* r) {
      // The chosen transfer type reaches the desk through the shared exchange values, not through
      // the reply. M shows as 传送明细 and S as 实时结算.
      insurance::YB().YBRequestCslx = c.chosen;
      *r = YBReplyPerson{c.cardNo, "11010519491231002X", QStringLiteral("钱医保"), "2", "19491231", "", c.centre};
      return true;
    });
    f->ckYBCZBR->click();
    EXPECT_EQ(f->CB_CSLX00->isVisible(), c.shown);
    EXPECT_EQ(f->LB_CSLX00->isVisible(), c.shown);
    // edRYZD00 gives up 178 pixels of its minimum width, from 434 to 256, when the transfer type
    // is shown.
    EXPECT_EQ(f->edRYZD00->minimumWidth(), c.shown ? 256 : 434);
    if (c.shown) EXPECT_EQ(f->CB_CSLX00->currentText(), c.item);
    delete form.data();
  }
  // The exchange values are shared by the whole program, so they are reset or the last case's type
  // would reach later tests.
  insurance::YB() = insurance::YBExchangeValues{};
}

TEST_P(AdmissionFieldsTest, TheGreenChannelNeedsItsModuleAndTheAgeMayShowYearsOnly) {
  setParam("ZY_RYDJSFBFYBFYB", "Y");
  // A full copy, because Params() is shared by the whole program and the test changes it directly;
  // it is put back at the end.
  const SystemParamValues saved = Params();
  struct Case {
    const char* what;
    bool granted, ageParts;
  } cases[] = {{"no module, years only", false, false}, {"module held, full age", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The module and its grant stay in the database once inserted, so the case without them has to
    // run first.
    if (c.granted) {
      db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) "
                "values ('5LSTD', '5', 'LSTD', '绿色通道', '1')");
      db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('02', '5', '5LSTD')");
      db().commit();
    }
    Params().ParamBRNLSFXSDY = c.ageParts;
    auto* f = open();
    EXPECT_TRUE(f->Panel18->isVisible());
    EXPECT_EQ(f->CB_LSTD->isVisible(), c.granted);
    EXPECT_TRUE(f->edBRLL00_2->isVisible());
    EXPECT_EQ(f->edBRYY00_2->isVisible(), c.ageParts);
    EXPECT_EQ(f->edBRTT00_2->isVisible(), c.ageParts);
    delete form.data();
  }
  Params() = saved;
}

TEST_P(AdmissionFieldsTest, TheAccountQueryButtonsOpenTheQueryWithTheOutpatientSwipe) {
  // The operation name reaches the query through the second function, which is how the desk can
  // hand over its swipe without knowing the window's class.
  RegisterForm("TfrmMZSF_YBBRZH_CIR000", [] { return new insurance::TfrmMZSF_YBBRZH_CIR000; },
               [](QWidget* w, const QString& op) { static_cast<insurance::TfrmMZSF_YBBRZH_CIR000*>(w)->SetSwipeOperation(op); });
  auto* f = open();
  for (QPushButton* button : {f->btnYBZHCX, f->RzBitBtn1}) {
    SCOPED_TRACE(button->parentWidget()->objectName().toStdString());
    button->click();
    // The query is a child of the desk although it is a window of its own, so findChildren()
    // reaches it.
    const auto windows = f->findChildren<insurance::TfrmMZSF_YBBRZH_CIR000*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[0]->isWindow());
    EXPECT_EQ(windows[0]->SwipeOperation(), QStringLiteral("门诊挂号_刷卡"));
    // Deleted at once, so that the second button is again expected to leave exactly one query.
    delete windows[0];
  }
  UnregisterForm("TfrmMZSF_YBBRZH_CIR000");
}

// The other attributes offered are the valid entries of the hospital's list,
// in code order, the first one chosen.
TEST_P(AdmissionFieldsTest, TheOtherAttributeListIsTheHospitalsInCodeOrder) {
  // Adds one dictionary entry: list is the dictionary's name, code the sort key within it, and
  // valid "1" or "0". The id comes from the sequence, so it does not clash with other entries
  // drawn from it.
  const auto entry = [this](const char* list, const char* code, const char* name, const char* valid) {
    db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00) values (:id, :zd, :bh, :mc, :yx)",
              {{":id", db().nextVal("SQ_BM_TYZD00_NBBH00")}, {":zd", QString::fromUtf8(list)}, {":bh", code},
               {":mc", QString::fromUtf8(name)}, {":yx", valid}});
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    QStringList names, codes;
  };
  // The changes add up, as each is committed before its desk opens: the third case deletes what
  // the second has left, including the added 特困.
  const Case cases[] = {
      {"the demo list", [] {}, {"普通", "军人", "离休干部"}, {"1", "2", "3"}},
      {"an entry before them, one switched off, another list's entry",
       [&] {
         // Code "0" sorts before "1", so 特困 must come first and be the chosen entry although it
         // was added last.
         entry("病人其他类别", "0", "特困", "1");
         entry("服务半径", "00", "院内", "1");
         db().exec("update BM_TYZD00 set YXBZ00 = '0' where ZDMC00 = '病人其他类别' and BH0000 = '3'");
       },
       {"特困", "普通", "军人"}, {"0", "1", "2"}},
      {"an empty list", [&] { db().exec("delete from BM_TYZD00 where ZDMC00 = '病人其他类别'"); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    db().commit();
    auto* f = open();
    QStringList names, codes;
    for (int i = 0; i < f->edTSSXLB->count(); ++i) {
      names << f->edTSSXLB->itemText(i);
      codes << f->edTSSXLB->itemData(i).toString();
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(codes, c.codes);
    // value(0) of an empty list is an empty string, which is also the current text of a box
    // without entries, so the empty list needs no case of its own.
    EXPECT_EQ(f->edTSSXLB->currentText(), c.names.value(0));
    delete form.data();
  }
}

// ZY_BRRYDJZYDJ "Y": the occupation is picked from the dictionary in the
// place (and Tab turn) of the free text; the desk mode "1" locks either.
TEST_P(AdmissionFieldsTest, TheOccupationIsTheDictionaryLookupOrTheFreeTextAndTheDeskModeLocksIt) {
  struct Case {
    const char* what;
    const char* dictionary;
    const char* deskMode;
    bool lookupShown, locked;
  };
  const Case cases[] = {
      {"free text", "N", "0", false, false},
      {"dictionary", "Y", "0", true, false},
      {"free text, desk mode 1", "N", "1", false, true},
      {"dictionary, desk mode 1", "Y", "1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both parameters are set before the desk opens and are set again in each row, so a row does
    // not depend on the one before.
    setParam("ZY_BRRYDJZYDJ", c.dictionary);
    setParam("ZYSF_RYDJMS", c.deskMode);
    auto* f = open();
    EXPECT_EQ(f->edBRZY01->isVisible(), c.lookupShown);
    EXPECT_EQ(f->edBRZY00->isVisible(), !c.lookupShown);
    EXPECT_EQ(f->edBRZY00->isEnabled(), !c.locked);
    EXPECT_EQ(f->edBRZY01->isEnabled(), !c.locked);
    // A locked occupation is disabled and takes no focus, so the Tab order is followed only when
    // it is open.
    if (!c.locked) {
      // Tab from the case number reaches the occupation that shows.
      f->edBRBLH0->setFocus();
      QTest::keyClick(f->edBRBLH0, Qt::Key_Tab);
      EXPECT_EQ(focused(), c.lookupShown ? static_cast<QWidget*>(f->edBRZY01) : f->edBRZY00);
      // Enter goes on to the blood type, as from any field without a rule.
      QTest::keyClick(focused(), Qt::Key_Return);
      EXPECT_EQ(focusedControl(), f->edBRXX00);
      f->edBRXX00->hidePopup();
    }
    if (c.lookupShown) {
      QStringList occupations{"工人", "农民", "教师", "学生", "离退休人员", "其他"};
      // sort() puts the names in code point order, the order in which the other expected lists in
      // these tests are written.
      occupations.sort();
      EXPECT_EQ(offered(f->edBRZY01, 0), occupations);
    }
    delete form.data();
  }
}

// Without months and days the years edit takes their room: the age cell
// keeps its length and the years fill it.
TEST_P(AdmissionFieldsTest, WithYearsOnlyTheYearsEditTakesTheWidthOfMonthsAndDays) {
  const SystemParamValues saved = Params();
  Params().ParamBRNLSFXSDY = true;
  auto* full = open();
  // The three edits share one parent, the age cell, whose width must come out the same in both
  // modes.
  QWidget* cell = full->edBRLL00_2->parentWidget();
  const int cellWidth = cell->width();
  const int threeEdits = full->edBRLL00_2->width() + full->edBRYY00_2->width() + full->edBRTT00_2->width();
  delete form.data();

  Params().ParamBRNLSFXSDY = false;
  auto* yearsOnly = open();
  EXPECT_FALSE(yearsOnly->edBRYY00_2->isVisible());
  EXPECT_FALSE(yearsOnly->edBRTT00_2->isVisible());
  EXPECT_EQ(yearsOnly->edBRLL00_2->parentWidget()->width(), cellWidth);
  // At least the three widths together, not exactly: the gaps and the two hidden unit labels leave
  // room as well.
  EXPECT_GE(yearsOnly->edBRLL00_2->width(), threeEdits);
  // Only the years' unit is left beside it.
  int unitsShown = 0;
  for (QLabel* unit : yearsOnly->edBRLL00_2->parentWidget()->findChildren<QLabel*>())
    if (unit->isVisible()) ++unitsShown;
  EXPECT_EQ(unitsShown, 1);
  Params() = saved;
}

// TEST_P only defines the test bodies; they run with the parameters this line supplies, so it must
// name the same fixture class.
HIS_INSTANTIATE_DB_TEST(AdmissionFieldsTest);

}  // namespace
}  // namespace his::patients

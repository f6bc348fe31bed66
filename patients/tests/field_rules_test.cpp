/*
 * Loads a small rule file into FieldRules and applies it to a live test form, checking which empty
 * fields are reported and where the focus goes. Lookups run from control name to caption, from
 * caption to the required mark or the next caption, and from there back to a control name. The
 * fixture writes the file, loads it, then shows and activates the form; its tests share that form,
 * so each focus change carries over to the next call. The last test leaves the fixture aside and
 * reads the shipped configuration instead.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "patients/field_rules_form.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

// One GOTO chain traced: edBRXM00 has the caption 姓名, which leads to 病案号, which names EDMRN000.
// Two entries break off on purpose: 不存在 has no CAPTION-OBJECT line, and 无控件 names a control the
// form lacks. Key case differs from the object names, so lookups must ignore it.
const char* kRules = R"([OBJECT-CAPTION]
EDBRXM00=姓名
EDBRXB00=性别
EDMRN000=病案号
EDBRFBMC=费别
EDBRCSRQ=出生日期
EDBRDH00=电话
EDBRLXXM=联系人
EDBRZY00=职业
EDINNER=内层
QT_SPINBOX_LINEEDIT=日期内层
EDBRJG00=籍贯
[EMPTY]
姓名=N
性别=N
病案号=N
费别=N
出生日期=N
电话=Y
联系人=n
职业=N
内层=N
日期内层=N
[OBJECT-CAPTION-FZRY]
EDBRDH00=电话
EDBRZY00=职业
[EMPTY-FZRY]
电话=N
职业=N
[GOTO]
姓名=病案号
病案号=籍贯
职业=不存在
电话=无控件
[CAPTION-OBJECT]
病案号=EDMRN000
籍贯=edBRJG00
无控件=EDNOSUCH
[FIRST-GOTO]
FRMZYSF_BRRYDJ=EDBRZY00
)";

// The bytes go out unconverted, so the caller decides the encoding. A failed assertion leaves only
// this helper; the caller runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A form whose controls are created out of their parents' order: the name
// edit lives in the second panel but is created first.
class RulesForm : public QWidget {
 public:
  RulesForm() {
    // Made before the panels and edits, so that their creation comes after it. The form owns it as
    // its parent.
    new CreationOrder(this);
    auto* layout = new QVBoxLayout(this);
    auto* panelA = new QWidget(this);
    auto* panelB = new QWidget(this);
    layout->addWidget(panelA);
    layout->addWidget(panelB);
    auto* la = new QVBoxLayout(panelA);
    auto* lb = new QVBoxLayout(panelB);
    name = add<QLineEdit>(lb, panelB, "edBRXM00");
    sex = add<QComboBox>(la, panelA, "edBRXB00");
    mrn = add<TInputEditBDE>(la, panelA, "edMRN000");
    fee = add<TExpandComboBox>(la, panelA, "edBRFBMC");
    birth = add<TUserMaskEdit>(la, panelA, "edBRCSRQ");
    phone = add<QLineEdit>(lb, panelB, "edBRDH00");
    contact = add<QLineEdit>(lb, panelB, "edBRLXXM");
    job = add<QLineEdit>(lb, panelB, "edBRZY00");
    // Required in both rule sets but filled, so neither check may report it.
    job->setText("教师");
    editable = add<QComboBox>(lb, panelB, "edEditable");
    editable->setEditable(true);
    editable->addItems({"甲", "乙"});
    // The rule file gives this inner edit the caption 内层 and marks it N; Qt names a date edit's
    // inner edit qt_spinbox_lineedit, which is listed too. Both must still be ignored.
    editable->lineEdit()->setObjectName("edInner");
    date = add<QDateEdit>(lb, panelB, "edDate");
    native = add<QLineEdit>(lb, panelB, "edBRJG00");
    other = add<QLineEdit>(lb, panelB, "edOther");
  }
  template <typename W>
  W* add(QVBoxLayout* l, QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    l->addWidget(w);
    return w;
  }
  QLineEdit *name, *phone, *contact, *job, *native, *other;
  QComboBox *sex, *editable;
  TInputEditBDE* mrn;
  TExpandComboBox* fee;
  TUserMaskEdit* birth;
  QDateEdit* date;
};

class FieldRulesTest : public ::testing::Test {
 protected:
  // The application must exist before any widget. The window has to be active, because
  // QApplication::focusWidget() is null otherwise. The focus starts on edOther, which has no rule,
  // so a later move is visible.
  void SetUp() override {
    testing::ensureApplication();
    WriteFile(dir.filePath("rules.ini"), QByteArray(kRules));
    rules = FieldRules::Load(dir.filePath("rules.ini"), "UTF-8");
    ASSERT_TRUE(rules.exists());
    form = std::make_unique<RulesForm>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->other->setFocus();
    QApplication::processEvents();
  }
  QTemporaryDir dir;
  FieldRules rules;
  std::unique_ptr<RulesForm> form;
};

TEST_F(FieldRulesTest, ListsEmptyRequiredFieldsInCreationOrderAndFocusesTheFirst) {
  // Not listed: the TExpandComboBox, the TUserMaskEdit, "Y" and "n" values,
  // a filled edit, the inner edits of combo and date edits.
  EXPECT_EQ(CheckRequiredFields(form.get(), rules), " 姓名, 性别, 病案号");
  EXPECT_EQ(QApplication::focusWidget(), form->name);

  form->name->setText("张三");
  // The first item added to an empty combo box becomes current, which gives the field its text.
  form->sex->addItem("男");
  EXPECT_EQ(CheckRequiredFields(form.get(), rules), " 病案号");
  EXPECT_EQ(QApplication::focusWidget(), form->mrn);

  form->mrn->setText("MRN001");
  form->other->setFocus();
  // With nothing missing the answer is empty and the focus stays where it was.
  EXPECT_EQ(CheckRequiredFields(form.get(), rules), "");
  EXPECT_EQ(QApplication::focusWidget(), form->other);
  // Blanks are text: the rule tests for no text at all.
  form->name->setText(" ");
  EXPECT_EQ(CheckRequiredFields(form.get(), rules), "");
}

// The phone is Y in [EMPTY] but N in [EMPTY-FZRY], so it is reported here and not by the general
// check.
TEST_F(FieldRulesTest, TheKnownPatientFormReadsItsOwnSections) {
  EXPECT_EQ(CheckRequiredFieldsFZRY(form.get(), rules), " 电话");
  EXPECT_EQ(QApplication::focusWidget(), form->phone);
}

TEST_F(FieldRulesTest, VisitsOnlyTheExactClassesOfTheTable) {
  const QList<QWidget*> visited = RuleControls(form.get());
  QStringList names;
  for (QWidget* w : visited) names << w->objectName();
  // The mask edit and the date edit are absent, as are the inner edits. The order is that of
  // creation: edBRXM00 leads although its panel is second.
  EXPECT_EQ(names, QStringList({"edBRXM00", "edBRXB00", "edMRN000", "edBRFBMC", "edBRDH00", "edBRLXXM", "edBRZY00",
                                "edEditable", "edBRJG00", "edOther"}));
}

TEST_F(FieldRulesTest, EnterFollowsTheRulesOrTheTabOrder) {
  struct Case {
    QWidget* from;
    QWidget* to;
  };
  const Case cases[] = {
      {form->name, form->mrn},      // 姓名 -> 病案号 -> EDMRN000
      {form->mrn, form->native},    // 病案号 -> 籍贯 -> edBRJG00 (any case)
      {form->job, form->editable},  // 职业 -> a caption without a control: tab order
      {form->phone, form->contact},  // a control the form does not have: tab order
      {form->contact, form->job},   // no GOTO rule: tab order
      {form->other, nullptr},
  };
  for (const Case& c : cases) {
    // A null target marks a row without an expectation; it is skipped.
    if (!c.to) continue;
    c.from->setFocus();
    QApplication::processEvents();
    FollowEnter(form.get(), rules);
    QApplication::processEvents();
    // The popup must be closed before the focus is compared and before the next case starts.
    if (auto* combo = qobject_cast<QComboBox*>(c.to)) {
      EXPECT_TRUE(combo->view()->isVisible()) << "a combo box reached by Enter drops down";
      combo->hidePopup();
      QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), c.to) << c.from->objectName().toStdString();
  }
  form->name->setFocus();
  // True means a rule moved the focus. False leaves the move to the caller: edBRLXXM has a caption
  // but no GOTO line, edOther not even a caption.
  EXPECT_TRUE(FocusNextField(form.get(), rules, "edBRXM00"));
  EXPECT_FALSE(FocusNextField(form.get(), rules, "edBRLXXM"));
  EXPECT_FALSE(FocusNextField(form.get(), rules, "edOther"));
}

TEST_F(FieldRulesTest, FirstFocusByTheFormKey) {
  EXPECT_TRUE(FocusFirstField(form.get(), rules, kKnownPatientFormKey));
  EXPECT_EQ(QApplication::focusWidget(), form->job);
  form->other->setFocus();
  EXPECT_FALSE(FocusFirstField(form.get(), rules, "FRMMZSF_BUYCARDINFO"));
  EXPECT_EQ(QApplication::focusWidget(), form->other);
}

TEST_F(FieldRulesTest, AGbkFileGivesTheSameRules) {
  QStringEncoder gbk("GBK");
  ASSERT_TRUE(gbk.isValid());
  WriteFile(dir.filePath("gbk.ini"), QByteArray(gbk(QString::fromUtf8(kRules))));
  const FieldRules fromGbk = FieldRules::Load(dir.filePath("gbk.ini"), "GBK");
  EXPECT_EQ(CheckRequiredFields(form.get(), fromGbk), " 姓名, 性别, 病案号");
  EXPECT_EQ(fromGbk.gotoCaption("姓名"), "病案号");
  EXPECT_EQ(fromGbk.firstFocusControl(kKnownPatientFormKey), "EDBRZY00");
  // Read in the wrong encoding the captions come out garbled.
  const FieldRules wrong = FieldRules::Load(dir.filePath("gbk.ini"), "UTF-8");
  EXPECT_NE(wrong.captionOf(FieldRuleSet::NewPatient, "edBRXM00"), "姓名");
  // "N" is the answer for a caption without a GOTO entry, not a caption itself.
  EXPECT_EQ(wrong.gotoCaption("姓名"), "N");
}

TEST_F(FieldRulesTest, AMissingFileMeansNoRules) {
  const FieldRules none = FieldRules::Load(dir.filePath("absent.ini"), "GBK");
  EXPECT_FALSE(none.exists());
  EXPECT_EQ(CheckRequiredFields(form.get(), none), "");
  EXPECT_FALSE(FocusNextField(form.get(), none, "edBRXM00"));
  EXPECT_FALSE(FocusFirstField(form.get(), none, kKnownPatientFormKey));
  form->name->setFocus();
  // Without rules Enter falls back to the tab order, here from the name to the sex.
  FollowEnter(form.get(), none);
  EXPECT_EQ(QApplication::focusWidget(), form->sex) << "tab order follows the layout";
}

TEST(FieldRulesDemo, TheShippedFileReadsInTheDemoCodePage) {
  const QString config = his::testing::SourceDir() + "/config/";
  // The file's encoding is itself configured, so it is read from Login.INI before the rules are
  // loaded.
  const QString codepage = IniFile(config + "Login.INI").value("OTHER", "RYDJSETFOCUSCODEPAGE").trimmed();
  const FieldRules rules = FieldRules::Load(config + kFieldRulesFileName, codepage.toLatin1());
  ASSERT_TRUE(rules.exists());
  EXPECT_EQ(rules.captionOf(FieldRuleSet::NewPatient, "edBRXM00"), "姓名");
  EXPECT_TRUE(rules.isRequired(FieldRuleSet::NewPatient, "姓名"));
  EXPECT_EQ(rules.controlOfCaption(rules.gotoCaption("姓名")), "EDBRXB00");
  EXPECT_NE(rules.firstFocusControl(kKnownPatientFormKey), "N");
}

}  // namespace
}  // namespace his::patients

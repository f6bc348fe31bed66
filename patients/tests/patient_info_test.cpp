// The inpatient information form on the demo hospital: loading a patient as
// the finder hands him over, the unit and relation lists, the single-disease
// group, the ages, the save
// with its refusals and the insurer's registration, the insurance card
// change and the self-pay link.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <QThread>
#include <thread>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "patients/admission_peers.h"
#include "patients/card_change_service.h"
#include "patients/patient_finder_form.h"
#include "patients/patient_info_form.h"
#include "patients/patient_info_service.h"
#include "patients/tests/desk_test_support.h"
#include "patients/tests/scripted_insurer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

using testing_support::ScriptedInsurer;

// The tests expect the ids to belong together: loading patient 90002 must yield stay 502. Patient
// and stay ids are bound directly in the checks, so a change in the demo data has to be followed
// here.
constexpr qint64 kLiu = 90002, kLiuStay = 502;  // 刘芳, city insurance (市医保), in hospital
constexpr qint64 kChen = 90001;                 // 陈明, self-pay, card P0101

// Joins the database of DeskTest with a scripted insurer. Open() hands the form a pointer to the
// fixture's insurer, so a reply changed after the form was opened still reaches the save.
class PatientInfoTest : public testing::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // A skip or a fatal failure inside the base SetUp returns from that function alone, so it has
    // to be asked for here before the database is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    // The city centre keeps single-disease quotas; special diseases of class 1 and 2.
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE) values"
              " ('K35.800', '急性阑尾炎', '01', '01', 6000, 800)");
    // The special disease belongs to centre 02 and the quota above to centre 01. Moving a stay
    // from one centre to the other therefore changes which list can match.
    db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values ('M01', '高血压', '02', '1')");
    // YBZYH0 = '0' is how the save tests recognise a stay without a registration. An admission
    // category is filled in because the save refuses an empty one.
    db().exec("update ZY_BRXXB0 set RYLB00 = '普通', RZKS00 = 201, CSLX00 = 'S', YBZYH0 = '0' where ZYID00 = :z",
              {{":z", kLiuStay}});
    db().exec("update BM_BRXXB0 set YBKH00 = 'YB260002', YBID00 = '330100000002', HZDWMC = '协作医院'"
              " where BRID00 = :b",
              {{":b", kLiu}});
    // The seed rows are committed so that a rollback on this connection after a refused save does
    // not take them away too.
    db().commit();
  }
  void TearDown() override {
    // A form opened by the finder belongs to no unique_ptr, and a failed ASSERT leaves a test
    // before its own delete. Leftover forms are removed here, before the base fixture is taken
    // down. The loop walks the list as it was returned, which deleting a form does not change.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmMZSF_ShowPsnInfo*>(w)) delete w;
    // The registration is kept under a name outside the fixture, so it is withdrawn after each
    // test and cannot carry over into the next.
    UnregisterForm("TfrmMZSF_ShowPsnInfo");
    DeskTest::TearDown();
  }

  // Takes the patient's row from the view by id, which lets a test open the form without going
  // through a finder search.
  QVariantMap Row(qint64 patient) {
    return ReadPickRows(db(), "select * from VW_ZY_BRXX00 where BRID00 = :b", {{":b", patient}}).row(0);
  }
  // The form as the finder fills it, with the insurer scripted.
  std::unique_ptr<TfrmMZSF_ShowPsnInfo> Open(qint64 patient) {
    auto f = std::make_unique<TfrmMZSF_ShowPsnInfo>();
    // A successful save closes the form. With delete-on-close Qt would destroy it while the
    // unique_ptr still owns it, and the checks after the save would read a dead object.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    // The factory passes the address of the insurer and leaves the other peers at their defaults.
    // The fixture must outlive the form, which holds because the tests keep the form in a local
    // variable.
    f->setPeersFactory([this](Database&) {
      AdmissionPeers p;
      p.insurance = &insurer;
      return p;
    });
    f->LoadFinderRow(Row(patient));
    f->show();
    return f;
  }
  // Trimming makes padded columns comparable with plain literals. A NULL also reads as an empty
  // text, so an expected "" does not tell the two apart.
  QString text(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toString().trimmed(); }
  qlonglong count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  // The insurer registers stays of every covered scheme.
  void registrationOn() {
    // Switches the registration on and scripts a success: the serial is expected in YBZYH0 of the
    // stay, the stay count in YBZYCS. Tests wanting another outcome overwrite the reply
    // afterwards.
    setParam("ZY_YBSFFSYYTS", "1");
    insurer.reply.status = InsuranceReply::Status::Registered;
    insurer.reply.serial = "ZY000777";
    insurer.reply.stayCount = "3";
  }


 public:
  // Public because the case lambdas reach the fixture through a PatientInfoTest reference. C++
  // refuses protected members through a reference to the base class, even inside the test class
  // derived from it.
  void param(const QString& name, const QString& value) { setParam(name, value); }
  ScriptedInsurer insurer;
};

// ---------------------------------------------------------------- loading

TEST_P(PatientInfoTest, TheFinderOpensTheFormAndItSavesAsTyped) {
  // The finder opens the form through the registry by this name, so the factory has to be
  // registered before OpenSelected().
  RegisterForm("TfrmMZSF_ShowPsnInfo", [] { return new TfrmMZSF_ShowPsnInfo; });
  TfrmMZSF_SearchPerson finder;
  finder.setDatabase(&db());
  finder.SetMode(kFinderEditPatient);
  finder.show();
  finder.edBRXM00->setText(QStringLiteral("刘芳"));
  QTest::keyClick(finder.edBRXM00, Qt::Key_Return);
  bool found = false;
  // The name may match several rows, so the loop selects them one by one and stops on the wanted
  // patient id. The grid then still stands on that row, which is the one OpenSelected() takes.
  for (int i = 0; i < finder.RowCount() && !found; ++i) {
    finder.Grid()->setCurrentIndex(finder.Grid()->model()->index(i, 0));
    found = finder.CurrentRow().value("BRID00").toLongLong() == kLiu;
  }
  ASSERT_TRUE(found);
  ASSERT_TRUE(finder.OpenSelected());
  TfrmMZSF_ShowPsnInfo* f = nullptr;
  // OpenSelected() reports success but not the form it opened, so the form is looked up among the
  // top-level windows.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* i = qobject_cast<TfrmMZSF_ShowPsnInfo*>(w)) f = i;
  ASSERT_NE(f, nullptr);
  // Has to be switched off before the save closes the form, since visibility is checked afterwards
  // and the test deletes the form itself.
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(f->patientId(), kLiu);
  EXPECT_EQ(f->stayId(), kLiuStay);
  EXPECT_EQ(f->edBRXM00->text(), QStringLiteral("刘芳"));
  EXPECT_EQ(f->edBRCSRQ->date(), QDate(1985, 6, 20));
  EXPECT_EQ(f->edYBZXMC->text(), QStringLiteral("市医保"));
  EXPECT_EQ(f->edYBICKH->text(), "YB260002");
  EXPECT_EQ(f->edHZDWMC->text(), QStringLiteral("协作医院"));
  // The stay was seeded with CSLX00 = 'S', which the box shows as this text. Further down another
  // entry is chosen by its stored code M, and that code is what the stay must hold after the save.
  EXPECT_EQ(f->CB_CSLX00->currentText(), QStringLiteral("实时结算"));
  EXPECT_EQ(f->edRYLB00->currentText(), QStringLiteral("普通"));
  EXPECT_TRUE(f->BtnConfirm->isEnabled());

  f->edBRLXXM->setText(QStringLiteral("刘大伟"));
  f->edBRLXDH->setText(QStringLiteral("13911112222"));
  // Typed with a blank on both sides; the record must hold the address without them.
  f->edBRJTDZ->setText(QStringLiteral(" 杭州市西湖路1号 "));
  f->edBRZY00->setText(QStringLiteral("教师"));
  f->CBSFSY->setChecked(true);
  f->CB_CSLX00->setCurrentIndex(f->CB_CSLX00->findData("M"));
  f->BtnConfirmClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_FALSE(f->isVisible()) << "the form closes after a save";
  QSqlQuery p = db().select("select BRLXXM, BRLXDH, BRJTDZ, BRZY00, SFSY00, ZJXXLY, CZY000 from BM_BRXXB0 where BRID00 = :b",
                            {{":b", kLiu}});
  ASSERT_TRUE(p.next());
  EXPECT_EQ(p.value(0).toString(), QStringLiteral("刘大伟"));
  EXPECT_EQ(p.value(1).toString(), "13911112222");
  EXPECT_EQ(p.value(2).toString(), QStringLiteral("杭州市西湖路1号"));
  EXPECT_EQ(p.value(3).toString(), QStringLiteral("教师"));
  EXPECT_EQ(p.value(4).toString(), "1");
  EXPECT_EQ(p.value(5).toString(), "0");
  EXPECT_EQ(p.value(6).toInt(), 1001);
  EXPECT_EQ(text("select CSLX00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kLiuStay}}), "M");
  // The save has to end its transaction itself. Open writes left here would mean the values just
  // read were visible on this connection alone.
  EXPECT_FALSE(db().holdsWrites());
  delete f;
}

// With a category that has no row of its own, the patient still opens, but centre, insurance card
// and stay are blank and the stay id is 0.
TEST_P(PatientInfoTest, ACategoryWithoutItsRowLoadsNoStay) {
  db().exec("update BM_BRXXB0 set YBLB00 = 'XX' where BRID00 = :b", {{":b", kLiu}});
  db().commit();
  auto f = Open(kLiu);
  EXPECT_EQ(f->edYBZXMC->text(), "");
  EXPECT_EQ(f->edYBICKH->text(), "");
  EXPECT_EQ(f->stayId(), 0);
  EXPECT_EQ(f->edRYLB00->currentText(), "") << "no stay data";
  // Saving sends the centre "0", and no category: the recorded one stays.
  f->edRYLB00->setEditText(QStringLiteral("普通"));
  // The two columns behave differently on this save: the card number YB260002 from SetUp is
  // overwritten with "0", while the unknown category XX is left as it was.
  f->BtnConfirmClick();
  EXPECT_EQ(text("select YBLB00 from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), "XX");
  EXPECT_EQ(text("select YBKH00 from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), "0");
}

// Runs LoadStayDisease on one stay whose disease code, fee category and centre are rewritten for
// each case, together with the switches in the settings. Kind, quota and enabled state are checked
// separately because they vary independently: P closes the group but leaves kind 1 and the quota
// in place.
TEST_P(PatientInfoTest, TheSingleDiseaseGroupFollowsTheStayAndTheSwitches) {
  struct Case {
    const char* what;
    std::function<void(PatientInfoSettings&)> settings;
    QString stayCode, fee, centre;
    QString kind, quota;
    bool enabled;
  };
  // K35.800 at centre 01 finds the seeded quota 6000 and gives "6000.00". An empty code at the
  // same centre keeps kind 1 without a quota. M01 at centre 02 has no quota row and a class 1
  // disease, so the kind is 0, yet the group is open.
  const Case cases[] = {
      {"a quota centre: kind 1 with the quota", [](PatientInfoSettings&) {}, "K35.800", "3", "01", "1", "6000.00", true},
      {"no code, no switch: closed", [](PatientInfoSettings&) {}, "", "3", "01", "1", "", false},
      {"the split interface opens it for insured stays", [](PatientInfoSettings& s) { s.dbzSplitInterface = "M"; }, "",
       "3", "01", "1", "", true},
      {"P keeps it closed even with a code", [](PatientInfoSettings& s) { s.dbzControl = "P"; }, "K35.800", "3", "01",
       "1", "6000.00", false},
      {"self-pay with the self-pay switch", [](PatientInfoSettings& s) { s.dbzSelfPay = "Y"; }, "", "1", "0", "0", "",
       true},
      {"a centre without quotas, special diseases only", [](PatientInfoSettings&) {}, "M01", "3", "02", "0", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The centre goes into both YBLB00 and YBZXLB, so the two columns never disagree within a
    // case.
    db().exec("update ZY_BRXXB0 set DBZBM0 = :c, FBBH00 = :f, YBLB00 = :l, YBZXLB = :l2 where ZYID00 = :z",
              {{":c", c.stayCode}, {":f", c.fee}, {":l", c.centre}, {":l2", c.centre}, {":z", kLiuStay}});
    db().commit();
    // Fresh settings for each case keep a switch set by one lambda from leaking into the next.
    PatientInfoSettings s;
    c.settings(s);
    const StayDisease d = LoadStayDisease(db(), kLiuStay, s);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.quota, c.quota);
    EXPECT_EQ(d.groupEnabled, c.enabled);
  }
  // A class-2 special disease of the centre makes a kind 2 without quotas.
  db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values ('M09', '透析', '02', '2')");
  db().commit();
  // The stay still carries the last case: code M01, fee category 3, centre 02. The kind moves from
  // 0 to 2 merely because the centre gained a class 2 row, although the stay's own code did not
  // change.
  EXPECT_EQ(LoadStayDisease(db(), kLiuStay, {}).kind, "2");
  EXPECT_EQ(DiseaseListOf(LoadStayDisease(db(), kLiuStay, {})).table, "vw_zy_tsdbz0");
}

// ---------------------------------------------------------------- ages

// Space in the work unit takes a contracted unit with its id, in the partner
// unit its name only; Space in the relation opens the relation list over it;
// 确定 waits for a name, a record number and a fee category.
TEST_P(PatientInfoTest, SpacePicksUnitsAndRelationsAndTheSaveWaitsForItsKeys) {
  auto f = Open(kLiu);
  std::optional<QVariantMap> unit;
  // The picker captures the variable by reference, so each case decides its answer by setting it
  // before the key is pressed. An empty optional stands for a cancelled choice.
  f->setUnitPicker([&unit] { return unit; });
  struct Case {
    const char* what;
    QLineEdit* edit;
    const char* pickedId;  // nullptr: the picker cancelled
    QString pickedName;
    QString name, id, partner;
  };
  // The cases build on each other in one form. The third still expects the work unit and id 17
  // from the second, which shows that picking a partner unit leaves them alone. The trailing blank
  // in the second picked name must be gone in the field.
  const Case cases[] = {
      {"the work unit cancelled", f->edTYDWMC, nullptr, "", "", "", QStringLiteral("协作医院")},
      {"the work unit, with its id", f->edTYDWMC, "17", QStringLiteral("杭州钢铁厂 "), QStringLiteral("杭州钢铁厂"), "17",
       QStringLiteral("协作医院")},
      {"the partner unit, its name only", f->edHZDWMC, "23", QStringLiteral("市第一医院"), QStringLiteral("杭州钢铁厂"), "17",
       QStringLiteral("市第一医院")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit.reset();
    // The row carries an id for the partner unit as well, so the unchanged 17 proves that 23 was
    // ignored and not merely absent.
    if (c.pickedId) unit = QVariantMap{{"DWID00", c.pickedId}, {"DWMC00", c.pickedName}};
    c.edit->setFocus();
    QTest::keyClick(c.edit, Qt::Key_Space);
    EXPECT_EQ(f->edTYDWMC->text(), c.name);
    EXPECT_EQ(f->edTYDWID->text(), c.id);
    EXPECT_EQ(f->edHZDWMC->text(), c.partner);
  }

  f->edBRLXGX->setFocus();
  QTest::keyClick(f->edBRLXGX, Qt::Key_Space);
  ASSERT_TRUE(f->edtgxbde->isVisible());
  // A widget's geometry is relative to its parent, while mapTo gives the corner of the edit in
  // form coordinates. The two can be compared because the list is placed directly in the form's
  // coordinates.
  EXPECT_EQ(f->edtgxbde->geometry().topLeft(), f->edBRLXGX->mapTo(f.get(), QPoint(0, 0)));
  testing::ChooseInLookup(db(), f->edtgxbde, QStringLiteral("子女"));
  EXPECT_EQ(f->edBRLXGX->text(), QStringLiteral("子女"));
  EXPECT_FALSE(f->edtgxbde->isVisible());
  // The focus has to return to the relation field once the list closes, so that typing goes on
  // where Space was pressed.
  EXPECT_EQ(f->focusWidget(), f->edBRLXGX);

  EXPECT_TRUE(f->BtnConfirm->isEnabled());
  // A single blank counts as no value, so the button must go grey for it and not just for an empty
  // field. Restoring the text has to enable it again, otherwise the save below would not start
  // from a valid form.
  for (QLineEdit* e : {f->edBRXM00, f->edMRN000}) {
    const QString kept = e->text();
    e->setText(" ");
    EXPECT_FALSE(f->BtnConfirm->isEnabled()) << e->objectName().toStdString();
    e->setText(kept);
    EXPECT_TRUE(f->BtnConfirm->isEnabled());
  }
  f->BtnConfirmClick();
  EXPECT_EQ(text("select TYDWID from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), "17");
  EXPECT_EQ(text("select TYDWMC from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), QStringLiteral("杭州钢铁厂"));
  EXPECT_EQ(text("select HZDWMC from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), QStringLiteral("市第一医院"));
  EXPECT_EQ(text("select BRLXGX from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), QStringLiteral("子女"));
}

// The birth date is reckoned from today's year and month minus the typed age, with the day taken
// from the old birth date. The function receives today as an argument, which keeps the table
// independent of the clock.
TEST_P(PatientInfoTest, TypedAgesGiveTheBirthDate) {
  struct Case {
    const char* what;
    QString years, months;
    QDate old, today;
    std::optional<QDate> birth;
  };
  // One year and seven months before May 2026 is October 2024, with day 15 kept. One month before
  // is April 2026, where day 31 does not exist and the result falls to the 28th, not the 30th.
  // Fifteen months are dropped, not carried into the years, so 3 and 15 give May 2023.
  const Case cases[] = {
      {"40 years in May keep the day", "40", "0", QDate(1990, 5, 10), QDate(2026, 5, 20), QDate(1986, 5, 10)},
      {"months back across the year", "1", "7", QDate(2000, 1, 15), QDate(2026, 5, 20), QDate(2024, 10, 15)},
      {"day 31 in a month of 30 days", "0", "1", QDate(2001, 3, 31), QDate(2026, 5, 20), QDate(2026, 4, 28)},
      {"months over 12 count as 0", "3", "15", QDate(2001, 3, 3), QDate(2026, 5, 20), QDate(2023, 5, 3)},
      {"a blank month is 0", "3", "", QDate(2001, 3, 3), QDate(2026, 5, 20), QDate(2023, 5, 3)},
      {"not a number", "4x", "0", QDate(2001, 3, 3), QDate(2026, 5, 20), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BirthDateFromYearsMonths(c.years, c.months, c.old, c.today), c.birth);
  }
  // At the form: a value that is no number keeps the focus; a number moves the birth date.
  auto f = Open(kLiu);
  f->activateWindow();
  f->edBRLL00_2->setText(QStringLiteral("ab"));
  EXPECT_FALSE(f->AgeEdited(f->edBRLL00_2));
  f->edBRLL00_2->setText(QStringLiteral("30"));
  // A blank month is accepted when the years are a number, and the field is then filled with 0.
  // With no months to subtract, the birth year is exactly 30 below the database server's year.
  f->edBRYY00_2->setText(QString());
  EXPECT_TRUE(f->AgeEdited(f->edBRLL00_2));
  EXPECT_EQ(f->edBRYY00_2->text(), "0");
  EXPECT_EQ(f->edBRCSRQ->date().year(), db().serverNow().date().year() - 30);
  EXPECT_EQ(f->edBRCSRQ->date().day(), 20) << "the day of the old birth date";
}

// ---------------------------------------------------------------- saving

TEST_P(PatientInfoTest, TheSaveRefusesAndLeavesNothingWritten) {
  struct Case {
    const char* what;
    // Each arrange step runs after the form is loaded and may change the form, the parameter or
    // the scripted reply. The counts then show how far the save went before it stopped.
    std::function<void(PatientInfoTest&, TfrmMZSF_ShowPsnInfo&)> arrange;
    QString shown;
    int registrations, cancellations;
    QString serialAfter;
  };
  // The first refusals come before the insurer is asked, hence no registrations. The used record
  // number 0000000101 appears twice: without registration it only brings the message, but with
  // registration the insurer has already accepted the stay, so one registration must be followed
  // by one cancellation and the serial stays "0".
  const Case cases[] = {
      {"a centre the hospital does not know",
       [](PatientInfoTest&, TfrmMZSF_ShowPsnInfo& f) { f.edYBZXMC->setText(QStringLiteral("外省医保")); },
       "病人的医保中心的名称不存在!", 0, 0, "0"},
      {"no admission category", [](PatientInfoTest&, TfrmMZSF_ShowPsnInfo& f) { f.edRYLB00->setEditText(""); },
       "入院类别不能为空!", 0, 0, "0"},
      {"the procedure's message, no registration",
       [](PatientInfoTest& t, TfrmMZSF_ShowPsnInfo& f) {
         t.param("ZY_YBSFFSYYTS", "0");
         f.edMRN000->setText("0000000101");
       },
       "病历号[0000000101]已被其他病人使用,请重新输入!", 0, 0, "0"},
      {"the insurer refuses",
       [](PatientInfoTest& t, TfrmMZSF_ShowPsnInfo&) {
         t.insurer.reply.status = InsuranceReply::Status::Refused;
         t.insurer.reply.caption = "医保操作失败";
         t.insurer.reply.message = "该病人已在其他医院住院";
       },
       "该病人已在其他医院住院", 1, 0, "0"},
      {"the wait is cancelled",
       [](PatientInfoTest& t, TfrmMZSF_ShowPsnInfo&) {
         // A cancelled wait brings no message, so this case is told from a success by the reply
         // status and not by the shown text.
         t.insurer.reply.status = InsuranceReply::Status::Cancelled;
         t.insurer.reply.message = "";
       },
       "", 1, 0, "0"},
      {"a failure after the registration sends the cancellation",
       [](PatientInfoTest&, TfrmMZSF_ShowPsnInfo& f) { f.edMRN000->setText("0000000101"); },
       "医保中心已取消该病人的住院登记。", 1, 1, "0"},
      {"a scheduled admission is saved without the registration",
       [](PatientInfoTest&, TfrmMZSF_ShowPsnInfo& f) { f.edRYLB00->setEditText(QStringLiteral("择日住院")); }, "", 0, 0,
       "0"},
      {"registered and saved", [](PatientInfoTest&, TfrmMZSF_ShowPsnInfo&) {}, "", 1, 0, "ZY000777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // The object is overwritten in place, which empties the recorded calls while its address stays
    // the same. registrationOn() also restores the parameter that one of the cases sets to 0.
    insurer = ScriptedInsurer{};
    registrationOn();
    // Earlier cases save for real, so serial, category and contact are put back and committed
    // before each form is opened.
    db().exec("update ZY_BRXXB0 set YBZYH0 = '0', RYLB00 = '普通' where ZYID00 = :z", {{":z", kLiuStay}});
    db().exec("update BM_BRXXB0 set BRLXXM = '旧联系人' where BRID00 = :b", {{":b", kLiu}});
    db().commit();
    auto f = Open(kLiu);
    // The contact name is the marker for the whole save: the old one in the record means nothing
    // was written, the new one means it was committed.
    f->edBRLXXM->setText(QStringLiteral("新联系人"));
    c.arrange(*this, *f);
    f->BtnConfirmClick();
    if (!c.shown.isEmpty()) EXPECT_TRUE(messages.sawText(c.shown)) << messages.texts().join('|').toStdString();
    EXPECT_EQ(int(insurer.registered.size()), c.registrations);
    EXPECT_EQ(int(insurer.cancelled.size()), c.cancellations);
    EXPECT_EQ(text("select YBZYH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kLiuStay}}), c.serialAfter);
    // An empty message is not enough for a success. The cancelled wait has no message but one
    // registration and a status other than Registered, so it counts as not saved. The scheduled
    // admission has no registrations, so the second half does not apply and it counts as saved.
    const bool saved = c.shown.isEmpty() && !(c.registrations && insurer.reply.status != InsuranceReply::Status::Registered);
    EXPECT_EQ(text("select BRLXXM from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}),
              saved ? QStringLiteral("新联系人") : QStringLiteral("旧联系人"));
    // A refused save leaves the form open with the typed values; a successful one closes it.
    EXPECT_EQ(f->isVisible(), !saved);
    EXPECT_FALSE(db().holdsWrites());
    if (c.registrations) {
      EXPECT_EQ(insurer.registered[0].stayId, kLiuStay);
      EXPECT_EQ(insurer.registered[0].cardNo, "YB260002");
      EXPECT_EQ(insurer.registered[0].ruralFlag, "0");
      EXPECT_EQ(insurer.registered[0].admissionTime.size(), 5) << "hours and minutes";
      EXPECT_EQ(insurer.registered[0].deptName, QStringLiteral("内科"));
    }
  }
  // Relies on the successful registration being the last case, since it is the one whose stay
  // count 3 is written to the stay.
  EXPECT_EQ(text("select YBZYCS from ZY_BRXXB0 where ZYID00 = :z", {{":z", kLiuStay}}), "3");
}

// Replaces the scripted insurer with the real exchange, which talks to a simulator process through
// a directory. It covers the path from the save button to the serial stored on the stay.
TEST_P(PatientInfoTest, AnInsuredStayRegisteredThroughTheSimulatorKeepsItsSerial) {
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb";
  // The exchange directory has to exist before the simulator is started on it.
  QDir().mkpath(yb);
  insurance::YBExchangeSettings exchange;
  exchange.ybDir = yb;
  exchange.programDir = dir.path();
  exchange.paramYBSFFSYYTS = "1";
  setParam("ZY_YBSFFSYYTS", "1");
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  sim.Start({yb}, {"* ok"});
  // A fatal assertion inside Start() only leaves that function, so without this return the save
  // would run with no simulator to answer it.
  if (HasFatalFailure()) return;
  auto f = Open(kLiu);
  // Takes the place of the factory set by Open(). The lambda refers to the local settings, which
  // are declared before the form and therefore outlive it.
  f->setPeersFactory([&exchange](Database& d) { return MakeAdmissionPeers(d, &exchange); });
  f->BtnConfirmClick();
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(text("select YBZYH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kLiuStay}}).startsWith("ZY"));
  // The single request also shows that no cancellation followed the registration.
  EXPECT_EQ(sim.Requests(), QStringList({"[rydj]"}));
}

TEST_P(PatientInfoTest, TheBlacklistAndTheBirthDateOfTheIdentityNumber) {
  // N runs first, so its expected count of 0 is taken before the Y round writes the row. The box
  // is ticked in both rounds, even when hidden: the switch has to decide, not the tick alone.
  for (const QString& on : {QStringLiteral("N"), QStringLiteral("Y")}) {
    SCOPED_TRACE(on.toStdString());
    setParam("SF_BRJKSFQYHMD", on);
    auto f = Open(kChen);
    // isVisibleTo asks whether the box would show if the form did, so the result does not depend
    // on the window being on screen.
    EXPECT_EQ(f->CBHMDBR->isVisibleTo(f.get()), on == "Y");
    f->CBHMDBR->setChecked(true);
    f->edRYLB00->setEditText(QStringLiteral("普通"));
    f->BtnConfirmClick();
    EXPECT_EQ(count("select count(*) from BM_TYZD00 where ZDMC00 = '黑名单病人信息维护' and BH0000 = '90001'"
                    " and YXBZ00 = '1'"),
              on == "Y" ? 1 : 0);
  }
  // A 15-digit number of another birth date replaces it on Yes.
  setParam("ZY_SFJXCSRQJY", "Y");
  auto f = Open(kChen);
  // In a 15-digit identity number digits 7 to 12 hold the birth date with a two-digit year: 700312
  // is 12 March 1970. The form is set to 1 January 1971, so the dates differ and the question is
  // asked.
  f->edBRZJBH->setText("330106700312001");
  f->edBRCSRQ->setDate(QDate(1971, 1, 1));
  f->edRYLB00->setEditText(QStringLiteral("普通"));
  // The answer has to be in place before the save, because the question comes up while
  // BtnConfirmClick() is running.
  messages.yesNoAnswers = {true};
  f->BtnConfirmClick();
  EXPECT_TRUE(messages.sawText("病人的出生日期与身份证上的出生日期不一致，是否替换?"));
  EXPECT_EQ(text("select BRCSRQ from BM_BRXXB0 where BRID00 = :b", {{":b", kChen}}), "19700312");
}

// Sets up a discharged stay 480 and a fee document on stay 501. The new name must reach the
// patient record, stay 501 and its document, while the discharged stay keeps what it was closed
// with.
TEST_P(PatientInfoTest, ANewNameReachesTheStaysInHospitalAndTheirDocuments) {
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00, CYRQ00, FBBH00)"
            " values (480, :b, '0000000080', '陈明', '4', '20240101', 1)",
            {{":b", kChen}});
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, XM0000, JZDH00) values (7101, 501, :b, '陈明', 0)",
            {{":b", kChen}});
  db().commit();
  auto f = Open(kChen);
  f->edBRXM00->setText(QStringLiteral("陈明明"));
  f->edBRXB00->setCurrentText(QStringLiteral("女"));
  f->edRYLB00->setEditText(QStringLiteral("普通"));
  f->BtnConfirmClick();
  EXPECT_EQ(text("select BRXM00 from BM_BRXXB0 where BRID00 = :b", {{":b", kChen}}), QStringLiteral("陈明明"));
  // Joining both columns checks name and sex in one read: the sex changed at the form must reach
  // the stay as well.
  EXPECT_EQ(text("select XM0000 || XB0000 from ZY_BRXXB0 where ZYID00 = 501"), QStringLiteral("陈明明女"));
  EXPECT_EQ(text("select XM0000 from ZY_BRFY00 where DJH000 = 7101"), QStringLiteral("陈明明"));
  EXPECT_EQ(text("select XM0000 from ZY_BRXXB0 where ZYID00 = 480"), QStringLiteral("陈明")) << "a discharged stay keeps its name";
}

// ---------------------------------------------------------------- card change

// The swipe of the card change as the insurer answers it.
insurance::YBCycle Swipe(bool answered, QStringList* written) {
  // Builds the exchange from lambdas in place of a real card reader. The list is held by pointer,
  // so the caller's variable must live as long as the cycle is used.
  insurance::YBCycle c;
  c.clear = [] { insurance::ClearYBReplyFields(); };
  c.write = [written](const QString& op, const QString&, const QString&, const QString&) {
    *written << op;
    return true;
  };
  // A cancelled wait returns before any reply field is filled. What clear() emptied stays empty,
  // which is why the form shows no card number afterwards.
  c.wait = [answered](const QString&) {
    if (!answered) return insurance::YBWaitResult::Cancel;
    insurance::YBExchangeValues& v = insurance::YB();
    v.YBReplyName = QStringLiteral("刘芳");
    v.YBReplyCardNo = "YB9990002";
    v.YBReplyId = "330100000099";
    v.YBReplyBranchCentre = QStringLiteral("市医保");
    return insurance::YBWaitResult::Ok;
  };
  c.pointRailway = [](bool) {};
  return c;
}

TEST_P(PatientInfoTest, TheCardChangeRegistersTheCardBeforeTheSwipe) {
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('P0900', null, '0')");
  db().commit();
  struct Case {
    const char* what;
    QString card;
    bool answered;
    QString shown;
    QString cardOwner;     // the card's patient afterwards
    QString previousState;  // 刘芳's old card P0102 afterwards
    QStringList swipes;
    QString insuredCard;  // on her record afterwards
  };
  // The card table is not reset between cases, so their order matters. Her old card P0102 stays
  // valid through the first three, is voided when P0900 becomes hers, and is still void in the
  // last. There the new card remains hers although the swipe was cancelled, because the card is
  // registered before the swipe starts.
  const Case cases[] = {
      {"her own card: no change, the swipe runs", "P0102", true, "", "90002", "1", {"住院收费_刷卡"}, "YB9990002"},
      {"no card in the reader", "", true, "", "", "1", {}, "YB260002"},
      {"another patient's card is refused", "P0101", true, "该卡已是病人陈明(病人ID:90001)的有效卡", "90001", "1", {},
       "YB260002"},
      {"a blank card becomes hers, the old one void", "P0900", true, "", "90002", "0", {"住院收费_刷卡"},
       "YB9990002"},
      {"the swipe cancelled keeps the record", "P0901", false, "", "90002", "0", {"住院收费_刷卡"}, "YB260002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // Only the insured card number is put back, as the first case already replaces it with the
    // swiped YB9990002.
    db().exec("update BM_BRXXB0 set YBKH00 = 'YB260002' where BRID00 = :b", {{":b", kLiu}});
    db().commit();
    auto f = Open(kLiu);
    QStringList written;
    f->setExchange(Swipe(c.answered, &written));
    f->setCardReader([&c](bool quiet) {
      EXPECT_TRUE(quiet);
      return c.card;
    });
    messages.yesNoAnswers = {true};
    f->btnHKClick();
    EXPECT_TRUE(messages.sawText("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"));
    if (!c.shown.isEmpty()) EXPECT_TRUE(messages.sawText(c.shown)) << messages.texts().join('|').toStdString();
    // Only a card in force has an owner here. For the refused card this checks that it still
    // belongs to patient 90001.
    if (!c.card.isEmpty())
      EXPECT_EQ(text("select BRID00 from IC_YHXX00 where ICKH00 = :k and ZT0000 = '1'", {{":k", c.card}}), c.cardOwner);
    EXPECT_EQ(text("select ZT0000 from IC_YHXX00 where ICKH00 = 'P0102'"), c.previousState);
    // An empty list means the change stopped before the swipe was sent to the insurer.
    EXPECT_EQ(written, c.swipes);
    EXPECT_EQ(text("select YBKH00 from BM_BRXXB0 where BRID00 = :b", {{":b", kLiu}}), c.insuredCard);
    if (!c.swipes.isEmpty() && !c.answered) EXPECT_EQ(f->edYBICKH->text(), "") << "a cancelled swipe clears the form";
    if (c.answered && !c.swipes.isEmpty()) EXPECT_EQ(f->identitySource(), "1");
    EXPECT_FALSE(db().holdsWrites());
  }
}

// ---------------------------------------------------------------- self-pay link

TEST_P(PatientInfoTest, TheLinkRefusesInTheFormsOrder) {
  // 刘芳's own self-pay record with a card, and a second self-pay patient.
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00, YBLB00) values (95002, 'Z95002', '刘芳', 1, '0')");
  // This valid card is what lets the form find record 95002 further down, where the account is
  // read by card and not passed in.
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('Z0002', 95002, '1')");
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00, YBLB00) values (95003, 'Z95003', '某人', 1, '0')");
  db().commit();
  struct Case {
    const char* what;
    qint64 patient;
    SelfPayAccount account;
    LinkRefusal refusal;
  };
  // The order shows which check wins. Her own record is passed with fee category 3, so it would
  // also fail as not self-pay, but SameAccount comes first. The fourth case really writes the
  // link, and the two after it run into that link from either side.
  const Case cases[] = {
      {"no account read", kLiu, {}, LinkRefusal::NoAccount},
      {"the same record", kLiu, {kLiu, "3"}, LinkRefusal::SameAccount},
      {"an insured record", kLiu, {90003, "3"}, LinkRefusal::NotSelfPay},
      {"linked", kLiu, {95002, "1"}, LinkRefusal::None},
      {"she has a link in force", kLiu, {95003, "1"}, LinkRefusal::AlreadyLinked},
      {"the self-pay record is taken", 90003, {95002, "1"}, LinkRefusal::AccountTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinkSelfPayAccount(db(), c.patient, c.account), c.refusal);
    // Neither a refusal nor a link may leave the transaction open for the next caller.
    EXPECT_FALSE(db().holdsWrites());
  }
  // Six attempts leave one row. Its end date is the open-ended 20991231 and its start is the
  // server's date, not that of the desk.
  EXPECT_EQ(count("select count(*) from BM_BRXTB0"), 1);
  EXPECT_EQ(text("select TZRQ00 from BM_BRXTB0"), "20991231");
  EXPECT_EQ(text("select QYRQ00 from BM_BRXTB0"), db().serverNow().date().toString("yyyyMMdd"));
  // A link past its window is no link: both may be linked again.
  db().exec("update BM_BRXTB0 set TZRQ00 = '20200101'");
  db().commit();
  EXPECT_EQ(LinkSelfPayAccount(db(), kLiu, {95002, "1"}), LinkRefusal::None);

  // At the form: the card read finds the record, the button links it.
  db().exec("delete from BM_BRXTB0");
  db().commit();
  auto f = Open(kLiu);
  f->setCardReader([](bool) { return QStringLiteral("Z0002"); });
  f->BitBtn1Click();
  EXPECT_EQ(f->selfPayAccount().patientId, 95002);
  f->BtnZFZHDYClick();
  EXPECT_TRUE(messages.sawText("对应成功！"));
  f->setCardReader([](bool) { return QStringLiteral("NOCARD"); });
  f->BitBtn1Click();
  EXPECT_TRUE(messages.sawText("系统查找不到该就诊卡对应的病人的账户信息，请重新输入卡号进行查找!"));
  // A card that finds nothing must also drop the account read before, otherwise the link button
  // could still act on record 95002.
  EXPECT_EQ(f->selfPayAccount().patientId, 0);
  EXPECT_EQ(f->edICKH00_1->text(), "");
}

TEST_P(PatientInfoTest, TwoDesksLinkingOneSelfPayRecordTakeTurns) {
  // The test depends on row locks held across two connections at once, so it is limited to the
  // PostgreSQL engine.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two PostgreSQL connections";
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00, YBLB00) values (95002, 'Z95002', '刘芳', 1, '0')");
  db().commit();
  // This desk holds the self-pay record while it links it to 刘芳.
  db().select("select BRID00 from BM_BRXXB0 where BRID00 in (90002, 95002) order by BRID00 for update").finish();
  // The row locks and this insert stay uncommitted, so the other desk can neither see the link nor
  // lock the self-pay record yet.
  db().exec("insert into BM_BRXTB0 (BRID00, ZFBRID) values (90002, 95002)");
  LinkRefusal other = LinkRefusal::None;
  // The second connection is opened and released inside the thread, since a Qt database connection
  // may only be used by the thread that created it.
  std::thread desk([&] {
    auto second = openSecondConnection("second_desk");
    other = LinkSelfPayAccount(*second, 90003, {95002, "1"});
    second.reset();
  });
  // Gives the other desk time to reach the lock. If it arrives later it meets the committed link
  // instead, and the expected refusal is the same.
  QThread::msleep(300);
  db().commit();
  // The thread writes the result variable, so it must have ended before the result is read.
  desk.join();
  EXPECT_EQ(other, LinkRefusal::AccountTaken);
  EXPECT_EQ(count("select count(*) from BM_BRXTB0 where ZFBRID = 95002"), 1);
}

TEST_P(PatientInfoTest, TheSelfPayPanelNeedsItsModuleAndAnInsuredPatient) {
  auto shown = Open(kLiu);
  EXPECT_TRUE(shown->Panel1->isVisibleTo(shown.get())) << "the demo cashier holds the module";
  auto selfPay = Open(kChen);
  EXPECT_FALSE(selfPay->Panel1->isVisibleTo(selfPay.get())) << "a self-pay patient has nothing to link";
  db().exec("delete from XT_ZBQX00 where MKDM00 = '5Z4' and ZBDM00 = '02'");
  db().commit();
  // The right is withdrawn after the first two forms were opened, so a new form is needed to show
  // the effect of the missing module.
  auto hidden = Open(kLiu);
  EXPECT_FALSE(hidden->Panel1->isVisibleTo(hidden.get())) << "without the module";
}

// The tests above are parameterised by database, and this line supplies the engines they run on;
// engine() tells a test which one it has.
HIS_INSTANTIATE_DB_TEST(PatientInfoTest);

}  // namespace
}  // namespace his::patients

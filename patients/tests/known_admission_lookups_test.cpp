// The known-patient desk's lookups and what it reads around the patient: the
// doctors and the admission diagnosis picked from their lists (or taken over
// from the admission request) going with the stay, the address levels picked
// from the dictionary, the identity card read each time the desk becomes the
// cashier's window, and the branch a patient and his stays belong to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QCheckBox>
#include <QSqlQuery>
#include <QTest>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "insurance/devices/id_card_reader.h"
#include "patients/known_admission_form.h"
#include "patients/known_admission_service.h"
#include "patients/stay_lookup_form.h"
#include "lookup_typing.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

using testing_support::CommitText;
using testing_support::PickInLookup;
using testing_support::Settle;

// Each test opens one desk through Open, drives its widgets directly and reads the database back.
// Session and Params are changed for the tests, so the fixture copies both in SetUp and puts them
// back in TearDown; otherwise one test's operator, branch or card reader switch would leak into
// the next.
class KnownDeskLookupsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so this one
    // has to stop by hand before it uses the database.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    saved = Session();
    savedParams = Params();
    Session().OperatorId = 1;
    Session().OperatorName = QStringLiteral("系统管理员");
    Session().DeptId = 101;
    Session().DeptHospitalId = "1001";
    // Off by default, so that activating the desk does not involve a card; the identity card test
    // turns it on before opening.
    Session().IDCardReaderOn = "N";
    Params().LookupCodeKind = 2;  // the cashier types pinyin
    testing_support::AddPickableDoctorsAndDiagnoses(db());
    db().commit();
    // Each call rebuilds SysParams, so after the third one it is built over all three rows.
    UseParam("ZY_MRNZYH", "1");
    UseParam("ZY_MRNZYHFZSFYZ", "N");
    UseParam("ZY_PJHSC0", "0");
    // No deposit: the cashier confirms admitting without one.
    messages.defaultYes = true;
  }
  // The desk goes first, while the changed session and parameters are still in force. Deleting is
  // harmless if the desk has already closed itself, because the QPointer is then null. The card
  // library is reset because the reader registered by a test is a local of that test's body.
  void TearDown() override {
    delete form.data();
    insurance::SetIdCardLibrary(nullptr);
    Session() = saved;
    Params() = savedParams;
    SysParams.reset();
    DbTest::TearDown();
  }

  // Tests lean on the fixed values here: the province, city and full address are the starting
  // point of the address test, while the empty document number and the unset nation let the card
  // test see what a read has filled in.
  void AddPatient(qint64 id, const QString& mrn, const QString& name, const QString& branch = {}) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBKH00, YBID00,"
              " BRZJLX, BRZJBH, BRLXXM, ZYZT00, YYID00, BRSZSF, BRSZS0, BRJTDZ) values (:b, :m, :n, '男', '19810315',"
              " 1, '0', '0', '0', '身份证', '', '家属', '0', :h, '浙江省', '杭州市', '浙江省杭州市文一路1号')",
              {{":b", id}, {":m", mrn}, {":n", name}, {":h", branch}});
  }
  // Every stay gets the same admission date and, by default, the same discharge date, so two stays
  // of one patient differ only in id, number and ward.
  void AddStay(qint64 stay, qint64 patient, const QString& zyh, int ward, const QString& discharged = "20250110") {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, RYRQ00,"
              " CYRQ00, RYBQ00, RZKS00) values (:z, :b, :h, 'R', '旧', 1, 1, '4', '20250101', :c, :w, 201)",
              {{":z", stay}, {":b", patient}, {":h", zyh}, {":c", discharged}, {":w", ward}});
  }
  // Deletes every row of that name before inserting, so a value set in SetUp can be replaced later
  // in a test. Call it before Open, so that the desk is built with the new SysParams already in
  // place.
  void UseParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
              {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }

  // Opens the desk in the order request, mode, patient, and returns only once it is the active
  // window and its events have settled. The desk is remembered in form, which TearDown deletes if
  // the test has not closed it.
  TfrmZYSF_BRRYDJ* Open(qint64 patient, bool request = false) {
    auto* f = new TfrmZYSF_BRRYDJ;
    form = f;
    f->setDatabase(&db());
    if (request)
      f->SetAdmissionRequest(QStringLiteral("内科病区"), QStringLiteral("内科"), "", QStringLiteral("肺炎"), "J18.9", 14,
                             QStringLiteral("周收治"));
    f->SetMode(QStringLiteral("入院登记"));
    f->LoadPatient(patient);
    f->show();
    f->activateWindow();
    // The card test counts reads per activation, so the window has to be truly active before
    // anything is checked.
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    Settle();
    // The same ward and department that the request carries, so cases with and without a request
    // differ only in diagnosis and doctor.
    f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
    f->edRZKSMC->setCurrentText(QStringLiteral("内科"));
    return f;
  }
  // A closed desk is destroyed by a deferred delete, which ordinary event processing may leave
  // pending. Sending those events explicitly makes the QPointer null at once if the save went
  // through; a desk that stayed open leaves it set.
  bool Closed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }

  QPointer<TfrmZYSF_BRRYDJ> form;
  SessionState saved;
  SystemParamValues savedParams;
};

TEST_P(KnownDeskLookupsTest, TheChosenDoctorsAndTheDiagnosisGoWithTheStay) {
  // Only Picked and FreeText make the loop do something; Request and Cleared leave the diagnosis
  // box as the desk opened it.
  enum Diagnosis { Request, Picked, FreeText, Cleared };
  struct Case {
    const char* what;
    bool request;
    Diagnosis diagnosis;
    const char* admittingPinyin;  // "" none picked
    // Expected doctor id: 14 comes from the request, 13 from picking "zzy" over it, 0 means none.
    int admitting;
    QString name, code;
  } cases[] = {
      {"the request's diagnosis and doctor", true, Request, "", 14, QStringLiteral("肺炎"), "J18.9"},
      {"a diagnosis and an admitting doctor picked over the request's", true, Picked, "zzy", 13,
       QStringLiteral("高血压"), "I10"},
      {"free text after Ctrl+R", true, FreeText, "", 14, QStringLiteral("发热待查"), ""},
      {"no request and nothing picked", false, Cleared, "", 0, "", ""},
  };
  // Raised before each case, giving patients 7211 to 7214, so the query by patient finds just the
  // stay admitted in that round.
  qint64 patient = 7210;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++patient;
    AddPatient(patient, QString("L%1").arg(patient), QStringLiteral("赵回"));
    db().commit();
    messages.clear();
    Open(patient, c.request);
    EXPECT_TRUE(form->CKFBZH->isVisibleTo(form)) << "费别转换 opens the fee-category change after the admission";
    PickInLookup(form->edZZYSXM, "wzz");
    PickInLookup(form->edZRYSXM, "lzr");
    // Tests the first character, so an empty string leaves the request's doctor 14, or nobody, in
    // place.
    if (*c.admittingPinyin) PickInLookup(form->edSZYSXM, c.admittingPinyin);
    if (c.diagnosis == Picked) PickInLookup(form->edRYZD00, "gxy");
    if (c.diagnosis == FreeText) {
      // Ctrl+R switches the box from picking to free text. The box is then cleared, since it still
      // holds the request's 肺炎 and the typed text has to replace it.
      form->edRYZD00->setFocus();
      QTest::keyClick(form->edRYZD00, Qt::Key_R, Qt::ControlModifier);
      form->edRYZD00->clear();
      CommitText(form->edRYZD00, c.name);
    }
    form->BtnSaveClick();
    ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
    QSqlQuery s = db().select("select ZYID00, ZZYS00, ZZYSXM, ZRYS00, ZRYSXM, SXYS00, SZYS00, RYZD00 from ZY_BRXXB0"
                              " where BRID00 = :b",
                              {{":b", patient}});
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(1).toInt(), 11);
    EXPECT_EQ(s.value(2).toString().trimmed(), QStringLiteral("王主治"));
    EXPECT_EQ(s.value(3).toInt(), 12);
    EXPECT_EQ(s.value(4).toString().trimmed(), QStringLiteral("李主任"));
    // A NULL column also converts to 0, so this accepts either form of "none".
    EXPECT_EQ(s.value(5).toInt(), 0) << "no resident doctor chosen";
    EXPECT_EQ(s.value(6).toInt(), c.admitting);
    EXPECT_EQ(s.value(7).toString().trimmed(), c.code);
    QSqlQuery d = db().select("select ZDM000, ZDMC00 from BQ_BRZDXX where ZYID00 = :z and ZDLB00 = '2'",
                              {{":z", s.value(0)}});
    // Without a diagnosis there must be no row at all. Free text is different: its name is 发热待查
    // and its code is empty, so a row is expected with an empty code.
    if (c.name.isEmpty()) {
      EXPECT_FALSE(d.next());
    } else {
      ASSERT_TRUE(d.next());
      EXPECT_EQ(d.value(0).toString().trimmed(), c.code);
      EXPECT_EQ(d.value(1).toString().trimmed(), c.name);
    }
  }
}

// Picking a level rebuilds the full address from the levels alone: 浙江省 + 杭州市 + 良渚街道 replaces the
// stored text, and the street part 文一路1号 is gone.
TEST_P(KnownDeskLookupsTest, AddressLevelsArePickedFromTheDictionaryAndRewriteTheAddress) {
  AddPatient(7221, "L7221", QStringLiteral("钱址"));
  db().commit();
  Open(7221);
  // The stored levels show; the stored full address stays as it was.
  EXPECT_EQ(form->edBRDZSF->text(), QStringLiteral("浙江省"));
  EXPECT_EQ(form->edBRDZS0->text(), QStringLiteral("杭州市"));
  EXPECT_EQ(form->edBRJTDZ_2->text(), QStringLiteral("浙江省杭州市文一路1号"));
  struct Step {
    QLineEdit* level;
    const char* pinyin;
    QString name;
  } steps[] = {{form->edBRDZSF, "zjs", QStringLiteral("浙江省")},
               {form->edBRDZS0, "hzs", QStringLiteral("杭州市")},
               {form->edBRDZZ0, "lzjd", QStringLiteral("良渚街道")},
               {form->edXZZSF0, "jss", QStringLiteral("江苏省")}};
  // A space typed in a level opens the one shared picker, EditZCMC1, which has to be hidden again
  // after the pick because the next level uses it too.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.pinyin);
    s.level->setFocus();
    Settle();
    QTest::keyClick(s.level, Qt::Key_Space);
    Settle();
    ASSERT_TRUE(form->EditZCMC1->isVisible());
    PickInLookup(form->EditZCMC1, s.pinyin);
    EXPECT_FALSE(form->EditZCMC1->isVisible());
    EXPECT_EQ(s.level->text(), s.name);
  }
  EXPECT_EQ(form->edBRJTDZ_2->text(), QStringLiteral("浙江省杭州市良渚街道"));
  // Only the province of this second address was picked, so it stands alone as the whole text.
  EXPECT_EQ(form->edBRXZDZ->text(), QStringLiteral("江苏省"));
  form->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  QSqlQuery p = db().select("select BRSZSF, BRSZS0, BRSZZ0, BRJTDZ, BRXZSF, BRXZDZ from BM_BRXXB0 where BRID00 = 7221");
  ASSERT_TRUE(p.next());
  EXPECT_EQ(p.value(2).toString().trimmed(), QStringLiteral("良渚街道"));
  EXPECT_EQ(p.value(3).toString().trimmed(), QStringLiteral("浙江省杭州市良渚街道"));
  EXPECT_EQ(p.value(4).toString().trimmed(), QStringLiteral("江苏省"));
  EXPECT_EQ(p.value(5).toString().trimmed(), QStringLiteral("江苏省"));
}

// An identity card on the reader, counting its reads.
class CardOnReader : public insurance::IdCardLibrary {
 public:
  bool present = true;
  int reads = 0;
  int InitComm(int) override { return 1; }
  void CloseComm() override {}
  void Authenticate() override {}
  int Read_Content(int) override {
    // Counted before the result is known, so a failed read with no card counts as well.
    ++reads;
    return present ? 1 : 0;
  }
  QString text(const QString& what) override {
    static const QHash<QString, QString> card{{"name", QStringLiteral("孙证")},
                                              {"nation", QStringLiteral("回族")},
                                              {"address", QStringLiteral("西街2号")},
                                              {"idcode", "110105199002150023"}};
    // A field that is not listed comes back as an empty string.
    return card.value(what);
  }
  QByteArray photoBmp() override { return {}; }
};

// Patient 7231 bears the card's name 孙证 and is filled without a question; 7232 is 孙正, so the
// cashier's answer decides. Without a card the desk shows a message and keeps the stored data.
TEST_P(KnownDeskLookupsTest, TheIdentityCardIsReadAtEachActivationAndFillsOnlyThePatientsData) {
  CardOnReader reader;
  insurance::SetIdCardLibrary(&reader);
  Session().IDCardReaderOn = "Y";
  AddPatient(7231, "L7231", QStringLiteral("孙证"));
  AddPatient(7232, "L7232", QStringLiteral("孙正"));
  db().commit();
  struct Case {
    const char* what;
    qint64 patient;
    bool present;
    std::deque<bool> answers;
    QStringList shown;  // the boxes' texts
    bool filled;
  } cases[] = {
      {"the card's name", 7231, true, {}, {}, true},
      {"another name, the cashier says it is his", 7232, true, {true},
       {QStringLiteral("身份证姓名跟输入姓名不一致，身份证是否是该病人的?")}, true},
      {"another name, not his card", 7232, true, {false},
       {QStringLiteral("身份证姓名跟输入姓名不一致，身份证是否是该病人的?")}, false},
      {"no card on the reader", 7231, false, {}, {QStringLiteral("读取失败，请检查卡片是否正确放置")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reader.present = c.present;
    reader.reads = 0;
    messages.clear();
    // SetUp made yes the default; here it is no, so that only the answers listed in the case can
    // accept a card.
    messages.defaultYes = false;
    messages.yesNoAnswers = c.answers;
    Open(c.patient);
    EXPECT_TRUE(form->btnEDZ->isVisibleTo(form));
    EXPECT_EQ(reader.reads, 1) << "read when the desk first became the cashier's window";
    EXPECT_EQ(messages.texts(), c.shown);
    EXPECT_EQ(form->edBRMZ00_2->text(), c.filled ? QStringLiteral("回族") : QString());
    EXPECT_EQ(form->edBRJTDZ_2->text(),
              c.filled ? QStringLiteral("西街2号") : QStringLiteral("浙江省杭州市文一路1号"));
    // The card does carry a number, so an empty box shows that it was left out on purpose.
    EXPECT_EQ(form->edBRZJBH_2->text(), "") << "the activation read fills nation and address only";
    EXPECT_TRUE(insurance::IDCardInfo().name.isEmpty()) << "the reader's fields are cleared";

    // Another window, then the desk again: read again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Set before the desk is activated again, because the second read happens during that
    // activation and may ask the same question.
    messages.yesNoAnswers = c.answers;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    Settle();
    EXPECT_EQ(reader.reads, 2);
    // The desk was never saved and so is still open; it must go before the next case opens its
    // own.
    delete form.data();
  }
}

TEST_P(KnownDeskLookupsTest, WhereEachBranchAdmitsItsOwnPatientsNumbersComeFromThisBranch) {
  // Ward 302 belongs to another branch; the login department's branch is 1001.
  db().exec("update BM_BMBM00 set YYID00 = '2002' where BMBH00 = 302");
  AddPatient(7241, "L7241", QStringLiteral("本院"), "1001");
  AddPatient(7242, "L7242", QStringLiteral("外院"), "2002");
  AddPatient(7243, "L7243", QStringLiteral("两院"), "0");
  AddStay(9741, 7241, "Z7241", 301);
  AddStay(9742, 7242, "Z7242", 302);
  // One stay in each branch's ward: across shared branches the last is 9744, while for branch 1001
  // it is 9743. A stay's branch follows from its ward.
  AddStay(9743, 7243, "Z7243A", 301);
  AddStay(9744, 7243, "Z7243B", 302);
  db().commit();
  struct Case {
    const char* what;
    QString branch;  // "" branches share their patients
    qint64 patient;
    QString recordNo;
    qint64 lastStay;  // 0 none
  } cases[] = {
      {"shared: the patient's number and last stay", "", 7242, "L7242", 9742},
      {"shared: the very last stay whatever its ward", "", 7243, "L7243", 9744},
      {"own branch: a patient of this branch", "1001", 7241, "L7241", 9741},
      {"own branch: another branch's patient gets a new number and no last stay", "1001", 7242, "0", 0},
      {"own branch: a patient of no branch keeps his number, his last stay here", "1001", 7243, "L7243", 9743},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto row = LoadKnownPatient(db(), c.patient);
    ASSERT_TRUE(row);
    // "0" stands for no usable number, which is what the desk checks below then replace with a
    // drawn one.
    EXPECT_EQ(RecordNoForBranch(*row, c.branch), c.recordNo);
    const auto last = LoadLastStay(db(), c.patient, c.branch);
    EXPECT_EQ(last ? last->stayId : 0, c.lastStay);
  }

  // The desk: another branch's patient gets a record number drawn here; only this branch's wards are offered.
  UseParam("ZY_SFAFYRYDJ", "Y");
  UseParam("ZY_BQSFQFFY", "Y");
  UseParam("ZY_MRNZYHFZSFYZ", "Y");
  Open(7242);
  EXPECT_NE(form->edMRN000_2->text(), "L7242");
  EXPECT_EQ(form->edZYH000->text(), form->edMRN000_2->text());
  // The desk keeps hold of the number it drew, and it must be the one shown.
  EXPECT_EQ(form->heldNumbers().drawnRecordNo, form->edMRN000_2->text());
  EXPECT_GE(form->edRZBQMC->findText(QStringLiteral("内科病区")), 0);
  EXPECT_EQ(form->edRZBQMC->findText(QStringLiteral("外科病区")), -1);
}

// TEST_P bodies run only through an instantiation; this one covers every test of the fixture,
// including ones added later.
HIS_INSTANTIATE_DB_TEST(KnownDeskLookupsTest);

}  // namespace
}  // namespace his::patients

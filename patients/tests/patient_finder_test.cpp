/*
 * Tests the patient search against a seeded database at two levels: the service functions called
 * directly, and the finder window driven by keys and clicks. FinderTest seeds the rows;
 * FinderFormTest adds a window and a fake admission form, which the finder reaches through the
 * form registry. A window test searches, chooses a row, then compares the messages, the dialog
 * result and the calls the fake recorded. Those records are static and the registration and the
 * print routine outlive a test, so SetUp and TearDown reset them. Settings must be filled before
 * Open, which copies them into the new finder.
 */
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/devices/print_routines.h"
#include "core/rights/form_registry.h"
#include "core/session/sql_routines.h"
#include "patients/blood_info_form.h"
#include "patients/patient_finder_form.h"
#include "patients/patient_finder_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

// Patients 96001..96008 (record numbers "F960.."; the demo's own never
// match the searches below):
//   96001 张三丰  valid card, discharged stay F9600101, request already used
//   96002 张三    invalid card, in hospital in ward 302 (stay F9600201)
//   96003 李'四   a quote in the name, cancelled stay F9600301, request today
//   96004 王五    request on 20260101
//   96005 赵六    an older normal stay, the latest absconded
//   96006 钱七    publicly funded (11), unsettled outpatient charges
//   96007 孙八    publicly funded (11), unsettled charges of card items only
//   96008 周九    an outpatient prescription not yet dispensed
class FinderTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The text has the form of the date columns. Requests and charges are seeded with it, so the
    // searches for today work on whichever day the tests run.
    today = QDate::currentDate().toString("yyyyMMdd");
    struct Patient {
      qint64 id;
      const char* name;
      const char* idNo;
      // Goes into FBBH00. Fee type 11 is the one inserted below as 公费, and the check for unsettled
      // charges turns on it.
      int fee;
      // The day of creation decides the order in admission mode: 96002 of 20200101 comes before
      // 96001 of 20200105, against the order of their numbers.
      const char* created;
      const char* phone;
    };
    const Patient patients[] = {
        {96001, "张三丰", "330100199001010011", 1, "20200105", "13900000001"},
        {96002, "张三", "330100199001010022", 1, "20200101", "13900000002"},
        {96003, "李'四", "330100199001010033", 1, "20200103", ""},
        {96004, "王五", "330100199001010044", 3, "20200104", ""},
        {96005, "赵六", "330100199001010055", 1, "20200106", ""},
        {96006, "钱七", "330100199001010066", 11, "20200107", ""},
        {96007, "孙八", "330100199001010077", 11, "20200108", ""},
        {96008, "周九", "330100199001010088", 1, "20200109", ""},
    };
    db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00) values (11, '公费')");
    // The other numbers are built from the id with a prefix for each column (F, MZ, D, G), so a
    // value such as D96003 in an expectation shows which column it came from.
    for (const Patient& p : patients)
      db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRBLH0, BRXM00, BRXB00, FBBH00, BRZJLX, BRZJBH, BRLXDH, "
                "GZDWDH, BRGRDH, CZRQ00) values (:id, :mrn, :blh, :xm, '男', :fb, '身份证', :zj, :dh, :dw, :gr, :cz)",
                {{":id", p.id}, {":mrn", QStringLiteral("F%1").arg(p.id)}, {":blh", QStringLiteral("MZ%1").arg(p.id)},
                 {":xm", QString::fromUtf8(p.name)}, {":fb", p.fee}, {":zj", p.idNo}, {":dh", p.phone},
                 {":dw", QStringLiteral("D%1").arg(p.id)}, {":gr", QStringLiteral("G%1").arg(p.id)},
                 {":cz", p.created}});
    // A card counts while ZT0000 is 1. The next card has 0 and must find nobody, although its
    // patient exists.
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('CARD96001', 96001, '1')");
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('CARD96002', 96002, '0')");
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('CARD96003', 96003, '1')");
    struct Stay {
      qint64 id, patient;
      const char* zyh;
      // As used here, 2 is in hospital, 4 discharged, 5 absconded and 9 cancelled.
      const char* state;
      // Null for the patient who is still in hospital.
      const char* discharged;
      int ward;
    };
    // 96005 has two stays so that the check must pick one: 96502 is the later by both number and
    // day, and it is the absconded one.
    const Stay stays[] = {
        {96101, 96001, "F9600101", "4", "20250101", 301}, {96201, 96002, "F9600201", "2", nullptr, 302},
        {96301, 96003, "F9600301", "9", "20250301", 301}, {96501, 96005, "F9600501", "4", "20240101", 301},
        {96502, 96005, "F9600502", "5", "20250101", 301},
    };
    // A missing discharge day is bound as a typed null, so the column holds null and not an empty
    // text.
    for (const Stay& s : stays)
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, BRZT00, CYRQ00, DQBQ00) values (:id, :br, :zyh, :zt, "
                ":cy, :bq)",
                {{":id", s.id}, {":br", s.patient}, {":zyh", s.zyh}, {":zt", s.state},
                 {":cy", s.discharged ? QVariant(QString(s.discharged)) : QVariant(QMetaType(QMetaType::QString))},
                 {":bq", s.ward}});
    // The tests list their own requests only: the demo's open one of today goes.
    db().exec("delete from YS_BRZYSQ");
    // Only the request of 96003 is both open and of today; this one is used, and the next but one
    // has an earlier fixed day.
    request(96001, today, "1");
    request(96003, today, "0");
    request(96004, "20260101", "0");
    // 96006: 50 yuan of treatment; 96007: only the card fee item 8001 (IC_SFDM).
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('IC_SFDM', ' 8001 ')");
    // Both lines go to document 9601 and make 30 + 20 = 50, which is enough to refuse the patient
    // when the check is on.
    charge(96006, 9601, 1201, "30.00");
    charge(96006, 9601, 1202, "20.00");
    // The setting names item 8001 with blanks around it, so 96007 is let through only if the
    // blanks do not hinder the match.
    charge(96007, 9701, 8001, "5.00");
    charge(96007, 9702, 8001, "0.00");
    db().commit();
  }

  // The ward, department and doctor are stored as numbers; ReadOpenRequest is later expected to
  // return their names. A used flag of 0 means the request is still open.
  void request(qint64 patient, const QString& date, const char* used) {
    db().exec("insert into YS_BRZYSQ (BRID00, SQRQ00, BQH000, KSH000, CH0000, ZDM000, ZDMC00, YSGZH0, JSBZ00) values "
              "(:br, :rq, 301, 201, '12', 'J18', '肺炎', 1001, :js)",
              {{":br", patient}, {":rq", date}, {":js", used}});
  }
  // The header is inserted with the first line of a document and found again for the second. Its
  // JZDH00 of 0 is what makes the charge unsettled.
  void charge(qint64 patient, qint64 doc, qint64 item, const char* amount) {
    if (db().scalar("select count(*) from SF_BRFY00 where DJH000 = :d", {{":d", doc}}).toInt() == 0)
      db().exec("insert into SF_BRFY00 (DJH000, BRID00, MZID00, JZDH00) values (:d, :br, 1, 0)",
                {{":d", doc}, {":br", patient}});
    // The line id is the document times ten plus the last digit of the item: 9601 with 1202 gives
    // 96012. Two items ending in the same digit would clash within one document.
    db().exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, HJJE00) values (:id, :d, :br, :rq, "
              ":xm, :je)",
              {{":id", doc * 10 + item % 10}, {":d", doc}, {":br", patient}, {":rq", today}, {":xm", item},
               {":je", amount}});
  }
  // The patient is fixed to 96008. takesBack is the serial of the prescription this one cancels;
  // left out, it is bound as a typed null.
  void prescription(qint64 serial, const char* state, const QString& day, QVariant takesBack = {}) {
    db().exec("insert into YF_MZCF00 (CFLSH0, BRID00, CFZT00, SRRQ00, BCCFH0) values (:id, 96008, :zt, :rq, :bc)",
              {{":id", serial}, {":zt", state}, {":rq", day},
               {":bc", takesBack.isValid() ? takesBack : QVariant(QMetaType(QMetaType::LongLong))}});
  }
  // Demo patients may match a search as well, so ids outside 96001 to 96008 are dropped. The order
  // of the result is kept, because one test checks it.
  QList<qint64> Found(const FinderSearch& s) {
    const PickRows rows = FindPatients(db(), s);
    QList<qint64> ids;
    for (int i = 0; i < rows.size(); ++i) {
      const qint64 id = rows.value(i, "BRID00").toLongLong();
      if (id >= 96001 && id <= 96008) ids << id;
    }
    return ids;
  }
  QString today;
};

// Builds a search on the patient tab. The number is matched with the record number if byRecordNo
// is set, otherwise with the inpatient number of a stay.
FinderSearch Info(const char* name, const char* number, bool byRecordNo, const char* idNo) {
  FinderSearch s;
  s.tab = FinderTab::PatientInfo;
  s.name = QString::fromUtf8(name);
  s.number = QString::fromUtf8(number);
  s.byRecordNo = byRecordNo;
  s.idNumber = QString::fromUtf8(idNo);
  return s;
}

// Results are sorted before the comparison, since the order is a matter for the mode test.
TEST_P(FinderTest, EachTabAndFieldFindsByPrefixWithBoundPatterns) {
  // The kind chooses both the tab and the field that takes the card number: 1 goes to the request
  // tab, anything else to the card tab.
  auto card = [](const char* no, const char* kind = "0") {
    FinderSearch s;
    s.tab = kind[0] == '1' ? FinderTab::Request : FinderTab::Card;
    s.kind = kind;
    (kind[0] == '1' ? s.requestCardNo : s.cardNo) = no;
    return s;
  };
  auto outpatient = [](const char* no) {
    FinderSearch s;
    s.tab = FinderTab::Outpatient;
    s.outpatientNo = no;
    return s;
  };
  // Both ends of the range count: from today to today finds today's request.
  auto requests = [](const QString& from, const QString& to) {
    FinderSearch s;
    s.tab = FinderTab::Request;
    s.fromDate = from;
    s.toDate = to;
    return s;
  };
  auto sorted = [](QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  struct Case {
    const char* what;
    FinderSearch search;
    QList<qint64> expected;
  };
  // F96001 finds patient 96001 either way, once as record number and once as the start of stay
  // number F9600101. A lone quote finds nothing because it is in the middle of 李'四, not at the
  // start. F96%4 needs a 4 further on, which only F96004 has.
  const Case cases[] = {
      {"valid card", card("CARD96001"), {96001}},
      {"card no longer valid", card(" CARD96002 "), {}},
      {"name prefix", Info("张三", "", false, ""), {96001, 96002}},
      {"whole name", Info("张三丰", "", false, ""), {96001}},
      {"record number", Info("", "F96001", true, ""), {96001}},
      {"record number prefix", Info("", "F9600", true, ""), {96001, 96002, 96003, 96004, 96005, 96006, 96007, 96008}},
      {"inpatient number of a stay", Info("", "F96001", false, ""), {96001}},
      {"trimmed inpatient number", Info("", " F9600201 ", false, ""), {96002}},
      {"a cancelled stay's number", Info("", "F9600301", false, ""), {}},
      {"identity number prefix", Info("", "", false, "3301001990010100"), {96001, 96002, 96003, 96004, 96005, 96006,
                                                                            96007, 96008}},
      {"all fields joined by and", Info("张", "F96002", true, "330100199001010022"), {96002}},
      {"fields that contradict", Info("张三丰", "F96002", true, ""), {}},
      {"a quote is a character", Info("李'", "", false, ""), {96003}},
      {"a lone quote finds nothing", Info("'", "", false, ""), {}},
      {"a typed % stays a wildcard", Info("%三", "", false, ""), {96001, 96002}},
      {"% inside the record number", Info("", "F96%4", true, ""), {96004}},
      {"outpatient record", outpatient(" MZ96003 "), {96003}},
      {"today's open requests", requests(today, today), {96003}},
      {"requests over a range", requests("20260101", today), {96003, 96004}},
      {"no request in the range", requests("20250101", "20251231"), {}},
      {"request card with an open request", card("CARD96003", "1"), {96003}},
      {"request card without an open request", card("CARD96001", "1"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(Found(c.search)), c.expected) << c.what;
}

// The same search for 张三 matches 96001 and 96002 throughout, so the differences come from the mode
// and the ward alone.
TEST_P(FinderTest, TheModeAddsTheDeskWardOrTheOrder) {
  FinderSearch s = Info("张三", "", false, "");
  s.mode = kFinderEditPatient;
  s.deskWard = 302;
  EXPECT_EQ(Found(s), QList<qint64>{96002}) << "only patients with a stay in the desk's ward";
  s.deskWard = 301;
  // The stay of 96001 in ward 301 is a discharged one, so the ward filter does not ask for a
  // patient still in hospital.
  EXPECT_EQ(Found(s), QList<qint64>{96001});
  // Ward 0 turns the filter off.
  s.deskWard = 0;
  EXPECT_EQ(Found(s).size(), 2);
  s.mode = kFinderAdmission;
  s.deskWard = 302;
  EXPECT_EQ(Found(s), QList<qint64>({96002, 96001})) << "admission lists by creation day, no ward filter";
}

// CheckChosenPatient returns the reason for refusing a patient, and for an absconded one also the
// stay. The outcome depends on the mode, the patient's rows and the switches together.
TEST_P(FinderTest, ChecksOfAChosenPatient) {
  const QString old = QDate::currentDate().addDays(-10).toString("yyyyMMdd");
  prescription(1, "1", today);       // dispensed-side row taken back by prescription 2
  prescription(2, "0", today, 1LL);  // the take-back itself: it points back, so it is no open row
  prescription(3, "0", old);         // too old to count
  db().commit();
  // The row handed over has just these two fields, so the check gets everything else from the
  // database itself.
  auto check = [this](const QString& mode, qint64 patient, const FinderCheckSettings& settings) {
    QVariantMap row{{"BRID00", patient},
                    {"FBBH00", db().scalar("select FBBH00 from BM_BRXXB0 where BRID00 = :b", {{":b", patient}})}};
    return CheckChosenPatient(db(), mode, row, settings);
  };
  // Both optional checks are switched on. The default settings, used in one case below, let the
  // publicly funded patient 96006 pass.
  FinderCheckSettings strict;
  strict.prescriptionCheck = true;
  strict.publicFundedAllowed = false;
  using R = FinderRefusal;
  struct Case {
    QString mode;
    qint64 patient;
    FinderCheckSettings settings;
    R expected;
  };
  // 96002 is in hospital and is refused for admission and reservation, but may still be edited or
  // handed to the blood form. 96008 passes because none of the three prescriptions above counts as
  // open.
  const Case cases[] = {
      {kFinderAdmission, 96001, strict, R::None},
      {kFinderAdmission, 96002, strict, R::InHospital},
      {kFinderReservation, 96002, strict, R::InHospital},
      {kFinderEditPatient, 96002, strict, R::None},
      {kFinderBlood, 96002, strict, R::None},
      {kFinderAdmission, 96005, strict, R::Absconded},
      {kFinderAdmission, 96006, strict, R::PublicFundedCharges},
      {kFinderAdmission, 96006, FinderCheckSettings{}, R::None},
      {kFinderAdmission, 96007, strict, R::None},  // card items only: the sum is 0
      {kFinderReservation, 96008, strict, R::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(check(c.mode, c.patient, c.settings).refusal), int(c.expected)) << c.mode.toStdString() << c.patient;
  // The later stay, not 96501; the notice offered in the window is printed for this number.
  EXPECT_EQ(check(kFinderAdmission, 96005, strict).abscondedStay, 96502);

  // An open prescription counts in the reservation mode only, and only while switched on.
  prescription(4, "4", today);
  db().commit();
  EXPECT_EQ(check(kFinderReservation, 96008, strict).refusal, R::OpenPrescriptions);
  EXPECT_EQ(check(kFinderAdmission, 96008, strict).refusal, R::None);
  FinderCheckSettings off = strict;
  off.prescriptionCheck = false;
  EXPECT_EQ(check(kFinderReservation, 96008, off).refusal, R::None);
  // From here the settings differ from strict only in the number of days.
  off.prescriptionCheck = true;
  off.prescriptionDays = "20";
  // With 4 gone, the ten-day-old prescription 3 is the one left that can count: the default span
  // misses it, 20 days reach it.
  db().exec("delete from YF_MZCF00 where CFLSH0 = 4");
  db().commit();
  EXPECT_EQ(check(kFinderReservation, 96008, strict).refusal, R::None);
  EXPECT_EQ(check(kFinderReservation, 96008, off).refusal, R::OpenPrescriptions) << "ten days back with 20 days";
}

// The search lists who has a request; this reads its details for the admission form.
TEST_P(FinderTest, TheOpenRequestGoesToTheAdmissionForm) {
  const OpenRequest r = ReadOpenRequest(db(), 96003);
  EXPECT_EQ(r.ward, "内科病区");
  EXPECT_EQ(r.department, "内科");
  EXPECT_EQ(r.bed, "12");
  EXPECT_EQ(r.diagnosisName, "肺炎");
  EXPECT_EQ(r.diagnosisCode, "J18");
  EXPECT_EQ(r.doctorId, 1001);
  // The name is compared with the staff table, so the test does not depend on what the demo data
  // calls this doctor.
  EXPECT_EQ(r.doctorName, db().scalar("select ZWXM00 from BM_YGBM00 where YGBH00 = 1001").toString().trimmed());
  EXPECT_TRUE(ReadOpenRequest(db(), 96003, "20250101", "20251231").ward.isEmpty()) << "outside the picked dates";
  // The request of 96001 is already used and is treated like none: empty texts and doctor 0.
  const OpenRequest none = ReadOpenRequest(db(), 96001);
  EXPECT_TRUE(none.ward.isEmpty());
  EXPECT_EQ(none.doctorId, 0);
}

// The known-patient admission form as the finder sees it: a registered form
// whose hand-over setters are invokable by name. It records the calls.
class FakeAdmissionForm : public QWidget {
  Q_OBJECT
 public:
  // The finder calls these methods by name at run time, so a changed name or parameter list would
  // not show up when compiling.
  Q_INVOKABLE void SetPhones(const QString& unit, const QString& own) { calls << QStringList{"SetPhones", unit, own}; }
  Q_INVOKABLE void SetAdmissionRequest(const QString& ward, const QString& department, const QString& bed,
                                       const QString& diagnosis, const QString& code, int doctor,
                                       const QString& doctorName) {
    calls << QStringList{"SetAdmissionRequest", ward, department, bed, diagnosis, code, QString::number(doctor),
                         doctorName};
  }
  Q_INVOKABLE void SetScheduledFlag(const QString& flag) { calls << QStringList{"SetScheduledFlag", flag}; }
  // Not invokable, since the mode arrives through the second function given to RegisterForm, which
  // casts to this type.
  void SetMode(const QString& mode) { calls << QStringList{"SetMode", mode}; }
  Q_INVOKABLE void LoadPatient(qint64 patient) { calls << QStringList{"LoadPatient", QString::number(patient)}; }
  // Static, so that the tests can read the calls without holding the form. All methods write to
  // this one list, which also records their order.
  static inline QList<QStringList> calls;
  // Guarded pointers turn null when a form is destroyed elsewhere, and deleting null in TearDown
  // does nothing.
  static inline QList<QPointer<QWidget>> made;
  // The patients loaded, in order.
  static QStringList Loaded() {
    QStringList ids;
    for (const QStringList& c : calls)
      if (c[0] == "LoadPatient") ids << c[1];
    return ids;
  }
};

// Runs the finder as a real window on the rows of FinderTest, with messages answered by the test
// support and the admission form replaced by the fake.
class FinderFormTest : public FinderTest {
 protected:
  void SetUp() override {
    FinderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Widgets cannot be created before the application object exists.
    testing::ensureApplication();
    FakeAdmissionForm::calls.clear();
    FakeAdmissionForm::made.clear();
    RegisterForm(
        "TfrmZYSF_BRRYDJ",
        [] {
          auto* f = new FakeAdmissionForm;
          FakeAdmissionForm::made << f;
          return f;
        },
        [](QWidget* f, const QString& mode) { static_cast<FakeAdmissionForm*>(f)->SetMode(mode); });
    // The same two switches as the strict settings of the service test, so that both levels refuse
    // the same patients.
    settings.checks.prescriptionCheck = true;
    settings.checks.publicFundedAllowed = false;
    // The routine is shared by the whole program. It starts out missing, as one test expects, and
    // is cleared again in TearDown because that test installs a lambda tied to its own locals.
    PrintRoutines().printSZLYNotice = nullptr;
  }
  void TearDown() override {
    for (const QPointer<QWidget>& w : FakeAdmissionForm::made) delete w.data();
    UnregisterForm("TfrmZYSF_BRRYDJ");
    PrintRoutines().printSZLYNotice = nullptr;
    // The finder holds a pointer to the test's database, so it goes before the base class tears
    // that down.
    finder.reset();
    FinderTest::TearDown();
  }
  // Opening again destroys the previous finder, so a reference from an earlier call is no longer
  // valid.
  TfrmMZSF_SearchPerson& Open(const QString& mode) {
    finder = std::make_unique<TfrmMZSF_SearchPerson>();
    // Settings come before SetMode and show, so that the tabs and buttons are built from them.
    finder->settings = settings;
    finder->setDatabase(&db());
    finder->SetMode(mode);
    finder->show();
    finder->activateWindow();
    // The focus checks and key presses need an active window, and activation may take a moment.
    EXPECT_TRUE(QTest::qWaitForWindowActive(finder.get()));
    return *finder;
  }
  // Finds by the name on the patient tab and selects the row of the patient.
  void FindByName(const QString& name, qint64 patient) {
    finder->PageControl->setCurrentIndex(int(FinderTab::PatientInfo));
    finder->edBRXM00->setText(name);
    QTest::keyClick(finder->edBRXM00, Qt::Key_Return);
    for (int i = 0; i < finder->RowCount(); ++i) {
      // Moving the current index is both the search and the selection: on return the patient's row
      // is the current one, ready for a key or a click.
      finder->Grid()->setCurrentIndex(finder->Grid()->model()->index(i, 0));
      if (finder->CurrentRow().value("BRID00").toLongLong() == patient) return;
    }
    FAIL() << "patient " << patient << " not listed";
  }
  FinderSettings settings;
  std::unique_ptr<TfrmMZSF_SearchPerson> finder;
};

TEST_P(FinderFormTest, ModeTabsAndTheEmptyResult) {
  // The default tab is given as text; 1 opens the patient tab, the second one.
  settings.defaultTab = "1";
  Open(kFinderEditPatient);
  EXPECT_EQ(finder->windowTitle(), "查找病人 -> 修改病人信息");
  EXPECT_EQ(finder->PageControl->currentIndex(), 1);
  EXPECT_FALSE(finder->btnShowCZ->isVisible());
  // BitBtn1 starts the search on the request tab, so it is disabled together with the date while
  // the patient tab is in front.
  EXPECT_FALSE(finder->BitBtn1->isEnabled());
  EXPECT_FALSE(finder->edSQRQ00->isEnabled());
  EXPECT_FALSE(finder->btnSelect->isEnabled());
  EXPECT_FALSE(finder->btnFidnByTwo->isEnabled());

  // With nothing typed Enter moves the focus: name -> identity number -> number -> name.
  finder->edBRXM00->setFocus();
  // The key goes to whichever field has the focus, so a wrong step at one field fails the
  // following ones too.
  for (QLineEdit* next : {finder->EdtSFZH, finder->edMRN000, finder->edBRXM00}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  // An empty search would have brought up the nothing found message, so this shows that Enter only
  // moved the focus.
  EXPECT_TRUE(messages.shown.isEmpty());

  finder->edBRXM00->setText("无此人");
  EXPECT_TRUE(finder->btnFidnByTwo->isEnabled());
  QTest::keyClick(finder->edBRXM00, Qt::Key_Return);
  // The size must be certain before the first message is read.
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "提示");
  EXPECT_EQ(messages.shown[0].text, kFinderNothingFound);
  EXPECT_FALSE(finder->btnSelect->isEnabled());
  finder->edBRXM00->setText("张三");
  QTest::mouseClick(finder->btnFidnByTwo, Qt::LeftButton);
  EXPECT_EQ(finder->RowCount(), 2);
  EXPECT_TRUE(finder->btnSelect->isEnabled());
  // After a hit the focus moves to the list, so the next Enter chooses a patient instead of
  // searching again.
  EXPECT_EQ(QApplication::focusWidget(), finder->Grid());
}

// With requestOnly an admission has to start from a request, so the three tabs that find patients
// without one are hidden.
TEST_P(FinderFormTest, AdmissionsFromRequestsOnlyLeaveOnlyTheRequestTab) {
  settings.requestOnly = true;
  Open(kFinderAdmission);
  EXPECT_EQ(finder->PageControl->currentIndex(), int(FinderTab::Request));
  for (int i : {0, 1, 2}) EXPECT_FALSE(finder->PageControl->isTabVisible(i)) << i;
  EXPECT_TRUE(finder->PageControl->isTabVisible(3));
  EXPECT_FALSE(finder->btnShowCZ->isVisible());
  EXPECT_EQ(finder->edSQRQ00->date(), QDate::currentDate());
  EXPECT_FALSE(finder->edICKH01->isEnabled()) << "the request tab reads cards only when switched on";
  QTest::mouseClick(finder->BitBtn1, Qt::LeftButton);
  // The date starts at today, which leaves out the request of 96004, and the one of 96001 is
  // already used.
  ASSERT_EQ(finder->RowCount(), 1);
  EXPECT_EQ(finder->CurrentRow().value("BRID00").toLongLong(), 96003);

  // Without the switch every tab stays.
  finder.reset();
  settings.requestOnly = false;
  Open(kFinderAdmission);
  for (int i : {0, 1, 2, 3}) EXPECT_TRUE(finder->PageControl->isTabVisible(i)) << i;
}

// Each refusal is tried four ways in a new window. Whichever way is taken, there must be one
// message, an open finder, no admission form and no new stay.
TEST_P(FinderFormTest, ARefusedPatientLeavesTheFinderOpenAfterEnterAsAfterTheButton) {
  struct Case {
    QString mode;
    const char* name;
    qint64 patient;
    const char* text;
  };
  // Gives 96008 an open prescription, so the reservation is refused here and the plain admission
  // further down goes through.
  prescription(5, "0", today);
  db().commit();
  const Case cases[] = {
      {kFinderAdmission, "张三", 96002, "该病人已在院,不能再进行入院登记!"},
      {kFinderReservation, "张三", 96002, "该病人已在院,不能再进行入院登记!"},
      {kFinderAdmission, "赵六", 96005, "该病人是擅自离院病人,系统无法进行入院登记!\n\r是否打印通知单通知财务科处理?"},
      {kFinderAdmission, "钱七", 96006, "该病人是公费病人,门诊收费处有未结算的费用，请先结算后再操作!"},
      {kFinderReservation, "周九", 96008, "有未发药门诊处方，请处理完后再办理入院登记。"},
  };
  // Counted before the loop: a refused patient must not leave a row in the stay table.
  const qint64 stays = db().scalar("select count(*) from ZY_BRXXB0").toLongLong();
  for (const Case& c : cases) {
    for (const char* how : {"enter", "space", "button", "double click"}) {
      Open(c.mode);
      FindByName(QString::fromUtf8(c.name), c.patient);
      // Messages from the search are dropped, so that the comparison sees those of the choice
      // alone.
      messages.clear();
      const QString way = QString::fromLatin1(how);
      if (way == "enter") QTest::keyClick(finder->Grid(), Qt::Key_Return);
      if (way == "space") QTest::keyClick(finder->Grid(), Qt::Key_Space);
      if (way == "button") QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
      if (way == "double click") {
        // A view takes a double click only on the row the first click pressed.
        const QPoint at = finder->Grid()->visualRect(finder->Grid()->currentIndex()).center();
        QTest::mouseClick(finder->Grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(finder->Grid()->viewport(), Qt::LeftButton, {}, at);
      }
      const std::string label = c.mode.toStdString() + " " + c.name + " by " + how;
      EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.text)}) << label;
      EXPECT_TRUE(finder->isVisible()) << label;
      // 0 is the result of a dialog that has not been accepted.
      EXPECT_EQ(finder->result(), 0) << label;
      EXPECT_TRUE(FakeAdmissionForm::made.isEmpty()) << label;
      EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0").toLongLong(), stays) << label;
    }
  }

  // The same publicly funded patient with only card items, and the patient
  // with the prescription in the plain admission mode, are admitted.
  for (const auto& [name, patient] : {std::pair{"孙八", 96007}, std::pair{"周九", 96008}}) {
    Open(kFinderAdmission);
    FindByName(QString::fromUtf8(name), patient);
    QTest::keyClick(finder->Grid(), Qt::Key_Return);
    EXPECT_EQ(finder->result(), int(QDialog::Accepted)) << name;
    // Stops the test before last() is called on an empty list.
    ASSERT_FALSE(FakeAdmissionForm::Loaded().isEmpty());
    // The calls add up over both rounds, so the last loaded patient is the one of this round.
    EXPECT_EQ(FakeAdmissionForm::Loaded().last(), QString::number(patient));
  }
}

TEST_P(FinderFormTest, TheAbscondedPatientsNoticeIsOfferedForTheLatestStay) {
  QList<qint64> printed;
  Open(kFinderAdmission);
  FindByName("赵六", 96005);
  // The question is answered Yes, but with no routine installed the finder can only report that
  // the notice cannot be printed.
  messages.yesNoAnswers = {true};
  QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
  EXPECT_TRUE(messages.sawText("擅自离院通知单暂时不能打印")) << "no print routine installed yet";

  PrintRoutines().printSZLYNotice = [&printed](qint64 stay) { printed << stay; };
  // The answers are used up in order: the first click gets No and prints nothing, the second gets
  // Yes.
  messages.yesNoAnswers = {false, true};
  QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
  EXPECT_TRUE(printed.isEmpty()) << "No prints nothing";
  QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
  // One entry shows that the notice was printed once, and 96502 that the older stay 96501 was
  // passed over.
  EXPECT_EQ(printed, QList<qint64>{96502});
  EXPECT_TRUE(finder->isVisible());
}

// Follows one inpatient number through its life: drawn by a desk, handed to the finder, given back
// when a patient is chosen, drawn again, and given back when the finder is cancelled.
TEST_P(FinderFormTest, AChosenPatientOpensTheAdmissionFormWithHisRequestAndTheNumberGoesBackOnce) {
  const QString drawn = GetNextSeqNo("ZYH000");
  ASSERT_FALSE(drawn.isEmpty());
  // Counts the number in the table of returned numbers: 1 after it was given back, 0 while a desk
  // holds it.
  auto heldBack = [this, &drawn] {
    return db().scalar("select count(*) from XT_SEQHS0 where NAME00 = 'ZYH000' and VALUE0 = :v", {{":v", drawn}})
        .toInt();
  };
  Open(kFinderReservation);
  // As the new-patient desk hands them over: by property name.
  finder->setProperty("ReservedZYH", drawn);
  finder->setProperty("ZRZYFlag", "Y");
  finder->PageControl->setCurrentIndex(int(FinderTab::Request));
  // Enter in the date field starts the request search, with the date still at today.
  QTest::keyClick(finder->edSQRQ00, Qt::Key_Return);
  ASSERT_EQ(finder->RowCount(), 1);
  QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
  EXPECT_EQ(finder->result(), int(QDialog::Accepted));
  const QString doctor = db().scalar("select ZWXM00 from BM_YGBM00 where YGBH00 = 1001").toString().trimmed();
  // In the desk's order; the scheduled flag set by the caller goes on when
  // there is no scheduled-admission text to ask about.
  EXPECT_EQ(FakeAdmissionForm::calls,
            QList<QStringList>({{"SetPhones", "D96003", "G96003"},
                                {"SetAdmissionRequest", "内科病区", "内科", "12", "肺炎", "J18", "1001", doctor},
                                {"SetScheduledFlag", "Y"},
                                {"SetMode", "预约入院"},
                                {"LoadPatient", "96003"}}));
  EXPECT_TRUE(FakeAdmissionForm::made.value(0)->isVisible());
  EXPECT_EQ(heldBack(), 1) << "given back before the admission form opened";
  // The emptied property tells the finder that it no longer holds a number; without that, closing
  // would return one another desk now uses.
  EXPECT_TRUE(finder->ReservedZYH.isEmpty());

  // Another desk draws the number again; closing the finder must not give it back a second time.
  EXPECT_EQ(GetNextSeqNo("ZYH000"), drawn);
  finder->close();
  EXPECT_EQ(heldBack(), 0);

  // Closed without a choice, the finder gives the number back itself.
  Open(kFinderAdmission);
  // The number was drawn again above and is not in the table, so the count of 1 below comes from
  // this cancel.
  finder->ReservedZYH = drawn;
  QTest::mouseClick(finder->BitBtn4, Qt::LeftButton);
  EXPECT_EQ(heldBack(), 1);
}

// When the patient has scheduled-admission rows, the finder asks, and the answer replaces the flag
// the caller had set.
TEST_P(FinderFormTest, TheScheduledAdmissionQuestionDecidesTheFlag) {
  // This row and the charge of 12.5 below are dated today and belong to 96004, which gives the
  // finder something to ask about.
  db().exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, ZRZYLS) values (96401, 96004, :d, 0)", {{":d", today}});
  db().exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, HJJE00, ZRZYLS) values (96402, 96402, "
            "96004, :d, 1201, 12.5, 0)",
            {{":d", today}});
  db().commit();
  for (bool yes : {true, false}) {
    // The check below looks for a call anywhere in the list, so entries from the round before must
    // be gone.
    FakeAdmissionForm::calls.clear();
    Open(kFinderAdmission);
    // Both rounds start with Y, so the N of the second round can only come from the answer No.
    finder->SetZRZYFlag("Y");
    FindByName("王五", 96004);
    messages.clear();
    messages.yesNoAnswers = {yes};
    QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "择日入院登记");
    EXPECT_TRUE(messages.shown[0].text.contains("择日住院")) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(FakeAdmissionForm::calls.contains(QStringList({"SetScheduledFlag", yes ? "Y" : "N"}))) << yes;
  }
}

TEST_P(FinderFormTest, TheBloodModeHandsThePatientsLatestStayToTheBloodForm) {
  // A second stay for 96001, later than 96101; its number F9600102 is what the blood form has to
  // show.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, BRZT00, DQBQ00) values (96102, 96001, 'F9600102', '2', 301)");
  db().exec("insert into ZY_XYBRXX (ID0000, BRID00, ZYID00, ZYH000, XM0000, BRZJBH, BRJSGX, XXSL00, XXDW00, XXRQ00)"
            " values (77101, 96001, 96102, 'F9600102', '张母', '1', '父母', 200, 'ml', '20260301')");
  db().commit();
  Open(kFinderBlood);
  QStringList seen;
  // The modal run is replaced by this function, so the test is not blocked by an open dialog and
  // can work in the form while the finder waits.
  finder->runModal = [&seen](QDialog* d) {
    auto* blood = qobject_cast<TFrmZYSF_XYBRXX*>(d);
    ASSERT_NE(blood, nullptr);
    seen << blood->Ed_ZYH000->text() << QString::number(blood->Rows().size());
    blood->SetEditMode(1);
    // Choosing 本人 as the relation fills in the patient's own name, identity number and phone, in
    // place of the 张母 of the stored entry.
    blood->Cb_BRJSGX->setCurrentText("本人");
    seen << blood->ED_BRXM00->text() << blood->Ed_BRZJBH->text() << blood->Ed_BRLXDH->text();
  };
  FindByName("张三丰", 96001);
  QTest::keyClick(finder->Grid(), Qt::Key_Return);
  // First the stay number and its one stored entry, then the three values seeded for 96001 in
  // SetUp.
  EXPECT_EQ(seen, QStringList({"F9600102", "1", "张三丰", "330100199001010011", "13900000001"}));
  EXPECT_EQ(finder->result(), int(QDialog::Accepted));
}

HIS_INSTANTIATE_DB_TEST(FinderTest);
// This fixture inherits the seeded rows, but its tests are a suite of their own and need their own
// instantiation to run.
HIS_INSTANTIATE_DB_TEST(FinderFormTest);

}  // namespace
}  // namespace his::patients

#include "patient_finder_test.moc"

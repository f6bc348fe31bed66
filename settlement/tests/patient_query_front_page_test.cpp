// The front page exchange: the request's exact lines (16 of 20 diagnoses,
// outcomes "7" and empty sent as "5", the operations' anaesthesia codes, the
// maternity and work-injury sections, the rural and railway folders, the
// extended page's case summary, staff and grades), the checks before a send
// (three messages, the theatre's operations copied or refused), the stored
// page; then the result window with the insurance client simulator as a
// separate program: one stay sent and taken back (its colour follows), a
// refused send stored unsent, a second withdrawal refused, the one-click
// send skipping sent and self-pay rows, the record-sending library's "M"/"R".
#include <gtest/gtest.h>

#include <QDir>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QThread>

#include "charges/list_grid.h"
#include "core/session/session_state.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/front_page.h"
#include "insurance/yb_rules_service.h"
#include "settlement/patient_query_form.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

// Readable failures.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::settlement {
namespace {

namespace ins = insurance;
using testing::NthStay;
using testing::SeedSettleStay;
using testing::SetSystemParam;
using testing::SettleStaySpec;

// Seeds one discharged stay, F1, and three exchange folders under a temporary directory. The tests
// on this class call the front page functions directly, without a simulator; FrontPageWindowTest
// derives from it and adds the simulator, two more stays and the result window.
class FrontPageTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be asked
    // for here before db() is used.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    dir_ = std::make_unique<QTemporaryDir>();
    for (const char* f : {"yb", "nh", "tl"}) QDir().mkpath(dir_->path() + "/" + f);
    // Session() is shared by the whole process: the folders are pointed into this test's
    // directory, and the settings not wanted here are cleared so that an earlier test cannot steer
    // where a request goes.
    Session().YBExchangeDir = Session().YBExchangeDirOrig = Folder("yb");
    Session().NHExchangeDir = Folder("nh");
    Session().TLExchangeDir = Folder("tl");
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    // Starts at "0" so that the "1" expected after WriteBASYRequest is seen to come from the
    // write.
    Session().CardPortInUse = "0";
    stay_ = NthStay(1, "F");
    stay_.name = "首页甲";
    SeedSettleStay(db(), stay_);
    // The admission condition 急诊 is what the page sends as Ryqk00=2, and 孙主治 comes back as Zzysxm.
    db().exec("update ZY_BRXXB0 set RYSQK0 = :qk, ZZYSXM = :ys, BRZT00 = '4', CYRQ00 = '20261210' where ZYID00 = :z",
              {{":qk", QStringLiteral("急诊")}, {":ys", QStringLiteral("孙主治")}, {":z", stay_.stay}});
    // Gives each anaesthesia method a case code different from its own number, e.g. 03 becomes
    // B03, so that a page sending the raw number would fail the comparison.
    db().exec("update BM_MZZD00 set MZBABH = 'B' || MZBH00");
    db().commit();
  }
  // The simulator stops before its folders go, and the window is deleted while the database is
  // still there. The record sender and SysParams are global and would otherwise reach into the
  // next test.
  void TearDown() override {
    sim_.reset();
    delete window_.data();
    ins::SetRecordSender(nullptr);
    SysParams.reset();
    DbTest::TearDown();
  }
  QString Folder(const char* f) const { return dir_->path() + "/" + f; }
  void SetCategory(const char* category) {
    db().exec("update ZY_BRXXB0 set YBLB00 = :c where ZYID00 = :z", {{":c", category}, {":z", stay_.stay}});
  }

  // The kind decides where the page puts the diagnosis: "1" goes to Mzzd00, "2" to RYZD00, "3" to
  // Cyzd00, the discharge diagnosis, and "4" to the numbered further ones. The patient number is a
  // fixed 1; the stay alone ties the row to its page.
  void Diagnosis(qint64 stay, const char* kind, const QString& code, const QString& name, const char* outcome = "") {
    // Static, so the numbers keep rising across calls and tests of one process: the first row gets
    // 5001, and a later call has the higher number.
    static qint64 id = 5000;
    db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZLXG00) "
              "values (:id, 1, :z, :lb, :dm, :mc, :xg)",
              {{":id", ++id}, {":z", stay}, {":lb", kind}, {":dm", code}, {":mc", name}, {":xg", outcome}});
  }
  // One sequence number fills both SSID00 and ID0000, and the operation date is fixed at 20261205.
  // Several anaesthesia methods are passed in one string parted by semicolons. A theatre order,
  // when given, links the record to the SS_YW0000 row with the same SSDH00.
  void Operation(qint64 stay, const QString& code, const QString& name, const QString& anaesthesia,
                 const QString& anaesthesiaName, const QString& theatreOrder = {}) {
    const qint64 id = db().nextVal("SQ_BQ_SSMZXX_ID0000");
    db().exec("insert into BQ_SSMZXX (SSID00, ID0000, BRID00, ZYID00, SSBH00, SSMC00, MZBH00, MZMC00, SSRQ00, SSDH00) "
              "values (:id, :id, 1, :z, :bh, :mc, :mz, :mzmc, '20261205', :dh)",
              {{":id", id}, {":z", stay}, {":bh", code}, {":mc", name}, {":mz", anaesthesia},
               {":mzmc", anaesthesiaName}, {":dh", theatreOrder.isEmpty() ? QVariant(QString()) : theatreOrder}});
  }
  // The stay's lines as the request writes them.
  QStringList Lines(const ins::FrontPageRequest& r, qint64 stay = 0) {
    db().commit();
    // A stay of 0, the default, means the fixture's own F1.
    const ins::FrontPageStay s = ins::ReadFrontPageStay(db(), stay ? stay : stay_.stay);
    ins::FrontPageValues v;
    v.summary = "出院小结";
    return ins::BuildBASYRequest(db(), s, &v, r).lines();
  }
  // The card number and the insured id differ on purpose: when they are equal the request counts
  // as rural and gains an SFXNH0 line.
  static ins::FrontPageRequest Request(const char* section = "zybasy") {
    ins::FrontPageRequest r;
    r.section = QString::fromLatin1(section);
    r.cardNo = "K0001";
    r.insuredId = "I0001";
    r.dischargeDate = "20261210";
    return r;
  }
  // Compares the key with exact case, which matters because the pages use both YWGM00 and Ywgm00.
  // Everything after the first equals sign is the value, and "<absent>" keeps a missing line apart
  // from a line with an empty value.
  static QString Value(const QStringList& lines, const QString& key) {
    for (const QString& l : lines)
      if (l.section('=', 0, 0) == key) return l.section('=', 1);
    return "<absent>";
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim_;
  // A QPointer turns null if the window is destroyed elsewhere, so deleting through it before a
  // new window or in TearDown cannot delete twice.
  QPointer<TfrmMZSF_ShowDetailBRXX00> window_;
  SettleStaySpec stay_;
};

// Compares the complete list in order, so a line added, dropped, renamed or moved fails the test,
// as does an empty field that is left out instead of being written as "key=".
TEST_P(FrontPageTest, TheBasicPageIsWrittenLineByLine) {
  Diagnosis(stay_.stay, "1", "J06.9", "上感");
  Diagnosis(stay_.stay, "2", "J18.9", "肺炎");
  // Twenty further diagnoses, the discharge diagnosis entered last but sent
  // first; #2 without a code, #3 outcome "7", #4 none.
  for (int i = 19; i >= 1; --i)
    Diagnosis(stay_.stay, "4", i == 2 ? QString() : QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0')),
              QStringLiteral("其他%1").arg(i), i == 3 ? "7" : i == 4 ? "" : "2");
  Diagnosis(stay_.stay, "3", "J18.0", "支气管肺炎", "1");
  // The anaesthesia's case code is the last of the methods recorded.
  Operation(stay_.stay, "33.2200", "支气管镜检查", "01;03", "全麻;局麻");

  const QStringList lines = Lines(Request());
  // The department codes and ZYTS00 are taken from GetYBDeptCode rather than written as literals:
  // the test fixes which kind and argument each line uses, not the codes themselves.
  QStringList expected = {"[zybasy]",
                          "request=TRUE",
                          "id0000=I0001",
                          "cardno=K0001",
                          "zylsh0=YB0001",
                          "yybah0=MF1",
                          "Rykb00=内科",
                          "Rybs00=内科病区",
                          "Zkkb00=",
                          "Cykb00=内科",
                          "Cybs00=内科病区",
                          "Ryqk00=2",
                          "RYKSBM=" + ins::GetYBDeptCode(db(), 2, 201),
                          "CYKSBM=" + ins::GetYBDeptCode(db(), 3, 201),
                          "ZYTS00=" + ins::GetYBDeptCode(db(), 4, stay_.stay),
                          "Mzzd00=J06.9",
                          "Mzzdmc=上感",
                          "RYZD00=J18.9",
                          "Ryzdqk=肺炎",
                          "RYBQ00=1",
                          "Cyzd00=J18.0",
                          "Zdmc00=支气管肺炎",
                          "Cyqk00=1"};
  // Further diagnoses 2..16 follow the discharge one (其他19 .. 其他5).
  for (int nn = 1; nn <= 15; ++nn) {
    // The diagnoses were entered from 19 down to 1, so slot nn holds number 20 - nn: slot 1 is X19
    // and slot 15 is X05. The special ones, 4, 3 and 2, therefore fall into slots 16 to 18, past
    // what the request sends.
    const int i = 20 - nn;
    const QString n = QStringLiteral("%1").arg(nn, 2, 10, QLatin1Char('0'));
    expected << "RYBQ" + n + "=1" << "Cyzd" + n + "=" + QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0'))
             << "Zdmc" + n + "=" + QStringLiteral("其他%1").arg(i) << "Cyqk" + n + "=2";
  }
  // Nothing was seeded for these fields, so they show what the page sends by default: a fixed
  // value for some, an empty one for the others. Only Zzysxm comes from the stay.
  expected << "Blzd00=" << "Blzdbm=" << "Blhm00=" << "YWGM00=1" << "GMYWMC=" << "SWSJ00=1" << "XUEX00=6"
           << "RH0000=3" << "BAZL00=1" << "ZKYS00=" << "ZKRQ00=" << "LYFS00=1" << "NJSJG0=" << "CYJH00=1"
           << "CYJHMD=" << "SSYY00=" << "SSYYDM=" << "Zzysxm=孙主治";
  expected << "Ssbh01=33.2200" << "Ssmc01=支气管镜检查" << "Ssrq01=20261205" << "Mzfs01=B03";
  // Eight operation slots are written whatever the stay has; with one operation recorded, slots 02
  // to 08 are there but empty.
  for (int n = 2; n <= 8; ++n) {
    const QString k = QStringLiteral("0%1").arg(n);
    expected << "Ssbh" + k + "=" << "Ssmc" + k + "=" << "Ssrq" + k + "=" << "Mzfs" + k + "=";
  }
  expected << "Cyxj00=出院小结";
  EXPECT_EQ(lines, expected);

  // The slots beyond the 16 sent: #17..#20 loaded, the outcome "7" and the
  // empty one as "5", the one without a code left at admission condition "4".
  ins::FrontPageValues v;
  // The same 20 - i rule holds for the loaded array: diagnosis 4 sits in slot 16, 3 in 17, 2 in 18
  // and 1 in 19. Loading therefore goes further than sending, and slot 20 stays empty because only
  // 19 further diagnoses exist.
  ins::LoadBASYDiagnoses(db(), stay_.stay, &v);
  EXPECT_EQ(v.further[16].name, "其他4");
  EXPECT_EQ(v.further[16].outcome, "5");
  EXPECT_EQ(v.further[17].name, "其他3");
  EXPECT_EQ(v.further[17].outcome, "5");
  EXPECT_EQ(v.further[18].code, "");
  EXPECT_EQ(v.further[18].condition, "4");
  EXPECT_EQ(v.further[19].name, "其他1");
  EXPECT_EQ(v.further[19].condition, "1");
  EXPECT_TRUE(v.further[20].name.isEmpty());
}

TEST_P(FrontPageTest, SectionsFoldersAndVariants) {
  // Two more insurance categories for the cases below: Z, railway insurance with SFXNH0 '0', and
  // 09, the rural cooperative with SFXNH0 '1'.
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
            "values ('Z', 3, '铁路医保', 'Z', '0', 'Y', 8, '')");
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
            "values ('09', 3, '新农合', '09', '1', 'Y', 9, '')");
  db().commit();
  // A case changes the database or session through set and the request through request, then names
  // the folder that must receive the file. Only the keys listed in expected are compared, so a
  // case states just what it is about.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<void(ins::FrontPageRequest&)> request;
    QString folder;
    std::map<QString, QString> expected;
  };
  const auto none = [] {};
  const auto same = [](ins::FrontPageRequest&) {};
  const Case cases[] = {
      {"an ordinary stay: the insurance folder, no rural line", none, same, "yb",
       {{"SFXNH0", "<absent>"}, {"gsdjh0", "<absent>"}}},
      {"card number equal to the insured id: rural", none,
       [](ins::FrontPageRequest& r) { r.cardNo = r.insuredId = "I0001"; }, "nh", {{"SFXNH0", "TRUE"}}},
      {"a rural-cooperative category", [this] { SetCategory("09"); }, same, "nh", {{"SFXNH0", "TRUE"}}},
      {"railway insurance into its folder", [this] { SetCategory("Z"); }, same, "tl", {{"SFXNH0", "<absent>"}}},
      {"railway insurance without a railway folder",
       [this] {
         // The category alone does not decide the folder: with the railway folder cleared, the
         // same stay goes to the ordinary insurance folder.
         SetCategory("Z");
         Session().TLExchangeDir.clear();
       },
       same, "yb", {}},
      {"a work injury: its number", [this] { db().exec("update ZY_BRXXB0 set GSDJH0 = 'GS77' where ZYID00 = :z", {{":z", stay_.stay}}); },
       [](ins::FrontPageRequest& r) { r.section = "gszybasy"; }, "yb", {{"gsdjh0", "GS77"}}},
      {"departments by number and the doctor's identity number",
       [this] {
         // The loop does not take this identity number back, so it is still there for the case
         // after this one, which looks only at the admission diagnosis lines.
         db().exec("update BM_YGBM00 set YSZJHM = '330102197001010011' where YGBH00 = 3001");
       },
       [](ins::FrontPageRequest& r) { r.certificateNumbers = true; }, "yb",
       {{"Rykb00", "201"}, {"Cykb00", "201"}, {"Rybs00", "内科病区"}, {"Zzysxm", "330102197001010011"}}},
      {"no admission diagnosis: RYBQ00 4", none, same, "yb", {{"RYBQ00", "4"}, {"RYZD00", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Category, railway folder and work-injury number are put back before set runs; otherwise a
    // case would inherit them from the one before it, e.g. the cleared railway folder.
    SetCategory("01");
    Session().TLExchangeDir = Folder("tl");
    db().exec("update ZY_BRXXB0 set GSDJH0 = null where ZYID00 = :z", {{":z", stay_.stay}});
    c.set();
    db().commit();
    ins::FrontPageRequest r = Request();
    c.request(r);
    const ins::FrontPageStay s = ins::ReadFrontPageStay(db(), stay_.stay);
    ins::FrontPageValues v;
    ASSERT_TRUE(ins::WriteBASYRequest(db(), s, &v, r));
    EXPECT_EQ(Session().CardPortInUse, "1");
    // Reads the file the insurer's client would take, as raw bytes decoded from GBK with lines
    // ending in CR LF. Skipping empty parts drops the piece left after the last line end.
    QFile f(Folder(c.folder.toLatin1().constData()) + "/request.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.folder.toStdString();
    QStringDecoder gbk("GBK");
    const QStringList lines = QString(gbk(f.readAll())).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "[" + r.section + "]");
    for (const auto& [key, value] : c.expected) EXPECT_EQ(Value(lines, key), value) << key.toStdString();
  }
}

TEST_P(FrontPageTest, TheExtendedPageCarriesTheCaseSummaryStaffAndGrades) {
  // LSH000 holds the stay number here. Of these values 有 is translated, to Sfywgm=Y; the others
  // reach their lines as entered.
  db().exec("insert into BA_BRZYXX (LSH000, RYTJ00, SSZDWY, SFYWGM, GMYW00, ZZYJH0, ZZYMD0) "
            "values (:z, '2', :wy, :gm, :yw, :jh, :md)",
            {{":z", stay_.stay}, {":wy", QStringLiteral("跌倒")}, {":gm", QStringLiteral("有")},
             {":yw", QStringLiteral("青霉素")}, {":jh", QStringLiteral("再入院")}, {":md", QStringLiteral("复查")}});
  Diagnosis(stay_.stay, "3", "S01.8", "头皮裂伤", "1");
  // The external cause code is kept on the diagnosis row, and from there it becomes SSyydm, beside
  // the cause text that comes from the case summary.
  db().exec("update BQ_BRZDXX set FZBM00 = 'W01' where ZYID00 = :z", {{":z", stay_.stay}});
  // Makes identity numbers predictable: employee 3001 gets ID3001, so a staff line shows at once
  // whose number was sent and that it was not the bare employee number.
  db().exec("update BM_YGBM00 set YSZJHM = 'ID' || YGBH00");
  // The code list that turns the operation name into 86.59 when the operation itself has no code;
  // both the case-record and the theatre operation below rely on it.
  db().exec("insert into XT_CM3000 (CM3000, SSMC00) values ('86.59', '清创缝合术')");
  // The operation without an insurer's code takes it by its name; the one
  // of another stay of the same patient is not this stay's.
  db().exec("insert into BA_BRSSXX (ID0000, LSH000, SSBRID, SSM000, SSMC00, SSRQ00, MZBABH, SSZL00, SSYS00, IYS000, "
            "IIYS00, MZYS00, QKYHDJ) values (1, :z, :b, '', '清创缝合术', '20261203', '4', '二级手术', '3001;3002', "
            "'3002', '', '3001', 'Ⅰ乙')",
            {{":z", stay_.stay}, {":b", stay_.patient}});
  db().exec("insert into BA_BRSSXX (ID0000, LSH000, SSBRID, SSM000, SSMC00, SSRQ00) values (2, 1, :b, '99', '旧', "
            "'20200101')",
            {{":b", stay_.patient}});
  ins::FrontPageRequest r = Request();
  r.extended = true;
  const QStringList lines = Lines(r);
  // The extended page's own lines in place of the basic page's.
  EXPECT_EQ(lines.mid(1, 6), (QStringList{"request=TRUE", "success=TRUE", "error=", "cardno=K0001", "CYRQ00=20261210",
                                          "zylsh0=YB0001"}));
  // Traced from the seeded operation: 二级手术 becomes Ssjb01=2, Ⅰ乙 becomes Yhdj01=2, and of the
  // surgeons "3001;3002" only the first is sent, as ID3001. The empty second assistant leaves
  // Dezs01 empty. The basic page's id0000 and YWGM00 must not appear at all.
  const std::map<QString, QString> expected = {
      {"id0000", "<absent>"}, {"Rytj00", "2"},       {"Ssyy00", "跌倒"},   {"SSyydm", "W01"},
      {"Sfywgm", "Y"},        {"Ywgm00", "青霉素"},  {"Cyjh00", "再入院"}, {"Cyjhmd", "复查"},
      {"YWGM00", "<absent>"}, {"Ssbh01", "86.59"},   {"Ssmc01", "清创缝合术"}, {"Ssjb01", "2"},
      {"Ssys01", "ID3001"},   {"Dyzs01", "ID3002"},  {"Dezs01", ""},       {"Yhdj01", "2"},
      {"Mzfs01", "4"},        {"Mzys01", "ID3001"},  {"Ssbh02", ""},       {"Ssmc08", ""},
      {"Mzys08", ""},         {"Cyxj00", "出院小结"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(Value(lines, key), value) << key.toStdString();

  // Without case-record operations the theatre's finished ones are sent,
  // their grades written with a slash.
  db().exec("delete from BA_BRSSXX");
  // State '2' counts as finished, so T1 is sent. Ⅲ/丙 must give 9 where Ⅰ乙 above gave 2, which fits
  // three healing grades to each incision class: (3-1)*3+3 = 9 and (1-1)*3+2 = 2. The method 03
  // goes out as its case code B03.
  db().exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, CM3000, SSMC00, MZBH00, SSQSRQ, SSZL00, "
            "SSYS00, QKYHDJ) values ('T1', :b, :z, '1', '2', '', '清创缝合术', '03', '20261204', '三级手术', '3001', "
            "'Ⅲ/丙')",
            {{":b", stay_.patient}, {":z", stay_.stay}});
  // State '1' is unfinished: T2 has a code and a name, yet the second slot must stay empty.
  db().exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, CM3000, SSMC00) "
            "values ('T2', :b, :z, '1', '1', 'X', '未完成')",
            {{":b", stay_.patient}, {":z", stay_.stay}});
  const QStringList theatre = Lines(r);
  EXPECT_EQ(Value(theatre, "Ssbh01"), "86.59");
  EXPECT_EQ(Value(theatre, "Ssjb01"), "3");
  EXPECT_EQ(Value(theatre, "Yhdj01"), "9");
  EXPECT_EQ(Value(theatre, "Mzfs01"), "B03");
  EXPECT_EQ(Value(theatre, "Ssmc02"), "");
}

TEST_P(FrontPageTest, TheChecksBeforeASend) {
  // copyFirst is handed on as the last argument of CheckBASYOperations. recorded counts the stay's
  // rows in BQ_SSMZXX afterwards, which shows whether a refused check left anything copied.
  struct Case {
    const char* what;
    std::function<void()> seed;
    bool copyFirst;
    bool ok;
    QStringList messages;
    int recorded;  // the stay's operation records afterwards
  };
  // The operation and anaesthesia messages end with the names concerned, added after the blank
  // line; the diagnosis message stands alone. The checks do not stop at the first failure, so the
  // first case, with one operation, gets all three in this order.
  const QString noOp = "传送病案首页操作终止，该病人以下手术没有对应好手术编码! \r\n\r\n";
  const QString noMz = "传送病案首页操作终止，该病人以下麻醉方式没有对应好麻醉编码! \r\n\r\n";
  const QString noDiagnosis = "传送病案首页操作终止，出院诊断未填写! \r\n\r\n";
  const qint64 z = stay_.stay;
  // Adds a theatre operation of F1. Among the states used below, "2" and "4" count as finished and
  // are copied, while "1" is not.
  const auto theatre = [this, z](const char* order, const char* code, const char* name, const char* mz,
                                 const char* mzName, const char* state) {
    db().exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, CM3000, SSMC00, MZBH00, MZMC00, SSQSRQ, "
              "CZY000) values (:dh, :b, :z, '1', :zt, :bh, :mc, :mz, :mzmc, '20261206', 1001)",
              {{":dh", order}, {":b", stay_.patient}, {":z", z}, {":zt", state}, {":bh", code}, {":mc", name},
               {":mz", mz}, {":mzmc", mzName}});
  };
  const Case cases[] = {
      {"an operation and an anaesthesia without codes, no discharge diagnosis: three messages",
       [&] { Operation(z, "", "甲手术", "99", "针麻"); }, false, false, {noOp + "甲手术", noMz + "针麻", noDiagnosis}, 1},
      {"every code and the discharge diagnosis",
       [&] {
         Operation(z, "33.22", "乙手术", "01", "全麻");
         Diagnosis(z, "3", "J18.0", "肺炎");
       },
       false, true, {}, 1},
      {"copied first: the theatre's finished operations join the records",
       [&] {
         Diagnosis(z, "3", "J18.0", "肺炎");
         theatre("T1", "33.22", "乙手术", "01", "全麻", "2");
         theatre("T2", "33.23", "丙手术", "02", "腰麻", "4");
         theatre("T3", "", "未完成手术", "", "", "1");
       },
       true, true, {}, 2},
      {"copied first: a theatre operation without its code copies nothing",
       [&] {
         // All or nothing: T1 has its operation code and still is not copied, because T2 lacks
         // one. Only the missing operation code is reported here, not T1's missing anaesthesia
         // code, which has a message of its own in the next case.
         Diagnosis(z, "3", "J18.0", "肺炎");
         theatre("T1", "33.22", "乙手术", "", "神阻", "2");
         theatre("T2", "", "丁手术", "01", "全麻", "2");
       },
       true, false, {noOp + "丁手术"}, 0},
      {"copied first: only the anaesthesia lacks its code",
       [&] {
         Diagnosis(z, "3", "J18.0", "肺炎");
         theatre("T1", "33.22", "乙手术", "", "神阻", "2");
       },
       true, false, {noMz + "神阻"}, 0},
      {"without copying, a record of an unfinished theatre operation is left out",
       [&] {
         // The record and the theatre row share the order number T9, and through it the record is
         // known to belong to an unfinished operation. Its missing code raises no message, and the
         // record itself stays in the table.
         Diagnosis(z, "3", "J18.0", "肺炎");
         theatre("T9", "", "取消手术", "", "", "1");
         Operation(z, "", "取消手术", "", "", "T9");
       },
       false, true, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the three tables the check is tested on, so that a case sees only what its own seed
    // puts in.
    for (const char* t : {"BQ_SSMZXX", "SS_YW0000", "BQ_BRZDXX"}) db().exec(QStringLiteral("delete from %1").arg(t));
    c.seed();
    db().commit();
    messages.clear();
    EXPECT_EQ(ins::CheckBASYOperations(db(), z, c.copyFirst), c.ok);
    EXPECT_EQ(messages.texts(), c.messages);
    EXPECT_EQ(db().scalar("select count(*) from BQ_SSMZXX where ZYID00 = :z", {{":z", z}}).toInt(), c.recorded);
    // A copy keeps the theatre's order number, so it is never copied twice.
    if (c.copyFirst && c.ok) {
      // Run again on the same rows, the check still passes and the count stays the same, e.g. 2
      // after T1 and T2 were copied.
      EXPECT_TRUE(ins::CheckBASYOperations(db(), z, true));
      EXPECT_EQ(db().scalar("select count(*) from BQ_SSMZXX where ZYID00 = :z", {{":z", z}}).toInt(), c.recorded);
    }
  }
}

TEST_P(FrontPageTest, TheStoredPage) {
  Diagnosis(stay_.stay, "2", "J18.9", "肺炎");
  // Eight further diagnoses are more than the columns read below show: D5 lands in CYZD05 and the
  // next one, D6, in BLZD00.
  for (int i = 1; i <= 8; ++i) Diagnosis(stay_.stay, "4", QStringLiteral("D%1").arg(i), QStringLiteral("诊%1").arg(i), "2");
  // Outcome "6" is stored as "5", as "7" and an empty outcome are in the request.
  Diagnosis(stay_.stay, "3", "J18.0", "支气管肺炎", "6");
  Operation(stay_.stay, "33.22", "乙手术", "01", "全麻");
  db().commit();
  const ins::FrontPageStay s = ins::ReadFrontPageStay(db(), stay_.stay);
  // Saved first as refused with a 600-character error, then as accepted. The row read afterwards
  // must carry flag 1 and an empty error, so nothing of the first save may survive.
  ASSERT_TRUE(ins::SaveBASYRecord(db(), s, false, QString(600, QChar('x')), true));
  ASSERT_TRUE(ins::SaveBASYRecord(db(), s, true, "", true));  // a later send replaces the row
  QSqlQuery q = db().select("select ZYLSH0, CARDNO, YYBAH0, RYKB00, RYBS00, CYKB00, RYQK00, RYZDQK, CYZD00, ZDMC00, "
                            "CYQK00, CYZD05, BLZD00, ZZYSXM, SSBH01, SSMC01, MZFS01, SSBH02, FSCGBZ, ERROR0, FSRQ00 "
                            "from ZY_BASYXX where ZYID00 = :z",
                            {{":z", stay_.stay}});
  ASSERT_TRUE(q.next());
  QStringList row;
  // The first twenty columns have fixed values. FSRQ00, the twenty-first, is left out of the
  // comparison and only its length is checked, the eight characters of a date such as 20261210.
  for (int i = 0; i < 20; ++i) row << q.value(i).toString();
  EXPECT_EQ(row, (QStringList{"YB0001", "K0001", "MF1", "内科", "内科病区", "内科", "2", "肺炎", "J18.0", "支气管肺炎",
                              "5", "D5", "D6", "孙主治", "33.22", "乙手术", "B01", "", "1", ""}));
  EXPECT_EQ(q.value(20).toString().size(), 8);
  // Two saves of one stay must leave a single row.
  EXPECT_FALSE(q.next());
  // A refused send keeps the insurer's error as far as the row holds it.
  ASSERT_TRUE(ins::SaveBASYRecord(db(), s, false, QString(600, QChar('x')), true));
  // The 600 characters are cut to 500 instead of making the save fail.
  EXPECT_EQ(db().scalar("select ERROR0 from ZY_BASYXX where ZYID00 = :z", {{":z", stay_.stay}}).toString().size(), 500);
  // An unknown stay is refused with the procedure's message.
  ins::FrontPageStay unknown = s;
  // A copy of a valid page with only the stay number changed, so the refusal can come from nothing
  // else.
  unknown.stay = 1;
  messages.clear();
  EXPECT_FALSE(ins::SaveBASYRecord(db(), unknown, true, "", true));
  EXPECT_TRUE(messages.sawText("保存传送信息时发生错误!"));
}

// Covers the tests of this class only; FrontPageWindowTest is a suite of its own and is
// instantiated separately at the end.
HIS_INSTANTIATE_DB_TEST(FrontPageTest);

// ---- the result window with the simulator as a process ----

class RecordingSender : public ins::RecordSender {
 public:
  // Stands in for the record-sending library: notes the operation and its parameter, leaves the
  // output strings untouched and answers with result, which a test sets beforehand, 1 for success
  // and 0 for failure.
  int send(const QString&, const QString& operation, int, const QString& param, QString*, QString*, QString*) override {
    calls << operation + " " + param;
    return result;
  }
  QStringList calls;
  int result = 1;
};

// Works on three stays whose names share the prefix 首页, so one query lists them all, and runs the
// window's actions against the simulator. Results are read from three places: the requests taken,
// the messages shown and the row in ZY_BASYXX.
class FrontPageWindowTest : public FrontPageTest {
 protected:
  void SetUp() override {
    FrontPageTest::SetUp();
    // Asked again because the return in the base SetUp ends only that function; without it the
    // seeding would run on a skipped test.
    if (IsSkipped() || HasFatalFailure()) return;
    // F1 insured and settled, ready to send; F2 insured, sent before; F3 self-pay.
    for (int n : {1, 2}) {
      // A page passes the check before sending only with a discharge diagnosis and coded
      // operations. F1 and F2 get both; F3 does not, and a test that sends it adds the diagnosis
      // itself.
      Diagnosis(NthStay(n, "F").stay, "3", "J18.0", "肺炎", "1");
      Operation(NthStay(n, "F").stay, "33.22", "乙手术", "01", "全麻");
    }
    SettleStaySpec sent = NthStay(2, "F");
    sent.name = "首页乙";
    sent.insuranceStayNo = "YB0002";
    SeedSettleStay(db(), sent);
    SettleStaySpec self = NthStay(3, "F");
    self.name = "首页丙";
    self.fee = 1;
    self.insurance = "0";
    SeedSettleStay(db(), self);
    db().exec("update ZY_BRXXB0 set BRZT00 = '4', CYRQ00 = '20261211' where ZYID00 in (:a, :b)",
              {{":a", sent.stay}, {":b", self.stay}});
    // FSCGBZ '1' marks the page as sent, which is what the one-click send goes by when it passes
    // F2 over.
    db().exec("insert into ZY_BASYXX (ZYID00, FSCGBZ) values (:z, '1')", {{":z", sent.stay}});
    db().commit();
    // Serves the insurance and rural folders. The railway folder is not watched, so a request
    // written there would find no answer.
    sim_ = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                                dir_->path() + "/script.txt");
    sim_->Start({Folder("yb"), Folder("nh")}, {});
  }
  // Replaces any earlier window with a fresh one and runs the query again, so changes made to the
  // tables or parameters in between are read anew. The pointer stays owned by the fixture.
  TfrmMZSF_ShowDetailBRXX00* Window() {
    delete window_.data();
    window_ = new TfrmMZSF_ShowDetailBRXX00;
    PatientCriteria c;
    c.name = "首页";
    EXPECT_TRUE(window_->QueryPatients(BuildPatientCondition(c)));
    return window_;
  }
  // Finds the row by inpatient number, trimmed, so the tests do not depend on the list's order; -1
  // if the stay is not listed.
  int Row(const char* number) {
    for (int r = 0; r < charges::ListRowCount(window_->DBGrid1); ++r)
      if (charges::ListValueAt(window_->DBGrid1, r, "ZYH000").toString().trimmed() == QLatin1String(number)) return r;
    return -1;
  }
  void Pick(const char* number) {
    window_->DBGrid1->setCurrentIndex(window_->DBGrid1->gridModel()->index(Row(number), 0));
  }
  // The section names of the requests since the last call: requests are handed out once, so a
  // second call with nothing sent between gives an empty list.
  QStringList Sections() {
    QStringList out;
    for (const auto& t : sim_->TakenRequests()) out << t.lines.value(0);
    return out;
  }
  // Gives "flag|error", e.g. "1|" for an accepted page, or "none" when the stay has no stored
  // page, which is not the same as a page stored as unsent, "0|...".
  QString Stored(qint64 stay) {
    QSqlQuery q = db().select("select FSCGBZ, ERROR0 from ZY_BASYXX where ZYID00 = :z", {{":z", stay}});
    return q.next() ? q.value(0).toString() + "|" + q.value(1).toString() : "none";
  }
};

TEST_P(FrontPageWindowTest, OneStaySentAndTakenBack) {
  const qint64 f1 = stay_.stay;
  TfrmMZSF_ShowDetailBRXX00* w = Window();
  Pick("F1");
  // Purple is a row whose page is still to be sent and red one already sent; the button for taking
  // a page back is enabled only for the latter.
  EXPECT_EQ(w->RowColour(Row("F1")), StayRowColour::Purple);
  EXPECT_TRUE(w->btnSendBASY->isEnabled());
  EXPECT_FALSE(w->btnReverseBASY->isEnabled());
  messages.clear();
  w->SendFrontPages();
  EXPECT_EQ(Sections(), QStringList{"[zybasy]"});
  EXPECT_EQ(messages.texts(), QStringList{"病案传送成功!"});
  EXPECT_EQ(Stored(f1), "1|");
  // Picks the row anew so that the colour and button are checked on F1, whatever row the send left
  // current.
  Pick("F1");
  EXPECT_EQ(w->RowColour(Row("F1")), StayRowColour::Red);
  EXPECT_TRUE(w->btnReverseBASY->isEnabled());

  messages.clear();
  w->ReverseFrontPage();
  EXPECT_EQ(Sections(), QStringList{"[zybasycx]"});
  EXPECT_EQ(messages.texts(), QStringList{"病案传送撤消成功!"});
  // Only the flag is compared, since the error text beside it does not matter here.
  EXPECT_EQ(Stored(f1).left(2), "0|");
  Pick("F1");
  EXPECT_EQ(w->RowColour(Row("F1")), StayRowColour::Purple);

  // The insurer refuses a page it does not hold: the flag stays.
  db().exec("update ZY_BASYXX set FSCGBZ = '1' where ZYID00 = :z", {{":z", f1}});
  db().commit();
  messages.clear();
  w->ReverseFrontPage();
  EXPECT_TRUE(messages.sawText("病案首页冲销失败!"));
  EXPECT_EQ(Stored(f1).left(2), "1|");
}

TEST_P(FrontPageWindowTest, ARefusedSendIsStoredUnsent) {
  // The simulator is another process and gives no sign when it has read its script, so the pauses
  // keep the change apart from its start and from the send. Without the second one the send could
  // still meet the old script and be accepted.
  QThread::msleep(20);
  sim_->SetScript({"zybasy error 病案首页数据不全"});
  QThread::msleep(60);
  TfrmMZSF_ShowDetailBRXX00* w = Window();
  Pick("F1");
  messages.clear();
  w->SendFrontPages();
  // The text after "zybasy error" in the script comes back as the insurer's error and is stored
  // with flag 0, so the page can be sent again.
  EXPECT_EQ(Stored(stay_.stay), "0|病案首页数据不全");
  EXPECT_FALSE(messages.sawText("病案传送成功!"));
  EXPECT_EQ(w->RowColour(Row("F1")), StayRowColour::Purple);
}

TEST_P(FrontPageWindowTest, OneClickSkipsSentAndSelfPayRows) {
  TfrmMZSF_ShowDetailBRXX00* w = Window();
  messages.clear();
  // The action asks first: a No must send nothing, and only the Yes further down starts the
  // sending.
  messages.yesNoAnswers = {false};
  w->SendAllFrontPages();
  EXPECT_TRUE(Sections().isEmpty());
  messages.yesNoAnswers = {true};
  w->SendAllFrontPages();
  // Three rows are listed and one request goes out, F1's. F2 is skipped as sent and F3 as
  // self-paying, which is why F3 has no stored page afterwards.
  const auto taken = sim_->TakenRequests();
  ASSERT_EQ(taken.size(), 1);
  EXPECT_TRUE(taken[0].lines.contains("zylsh0=YB0001"));
  EXPECT_EQ(Stored(stay_.stay), "1|");
  EXPECT_EQ(Stored(NthStay(3, "F").stay), "none");
  EXPECT_TRUE(w->btnSendAllBASY->isEnabled());
}

// The section by the row: a maternity stay under "syzybasy" unless the
// maternity interface is off; a self-paying rural patient's page, with the
// hospital's switch on, under his typed medical card, into the rural folder.
TEST_P(FrontPageWindowTest, TheSectionAndTheCardByTheRow) {
  // This admission type makes F1 a maternity stay; it stays so for both cases, and only the
  // parameter differs.
  db().exec("update ZY_BRXXB0 set RYLB00 = :lb where ZYID00 = :z",
            {{":lb", QStringLiteral("生育实时刷卡住院")}, {":z", stay_.stay}});
  db().commit();
  struct Case {
    const char* what;
    const char* interface;  // ZY_GSSYJKQY
    const char* section;
  };
  for (const Case& c : {Case{"maternity interface on", "Y", "[syzybasy]"}, Case{"maternity interface off", "N", "[zybasy]"}}) {
    SCOPED_TRACE(c.what);
    SetSystemParam(db(), "ZY_GSSYJKQY", c.interface);
    // The first case stores F1 as sent; without the delete the second would not start from an
    // unsent page.
    db().exec("delete from ZY_BASYXX where ZYID00 = :z", {{":z", stay_.stay}});
    db().commit();
    TfrmMZSF_ShowDetailBRXX00* w = Window();
    Pick("F1");
    w->SendFrontPages();
    const auto taken = sim_->TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].lines.value(0), c.section);
  }

  SetSystemParam(db(), "ZY_ZFBRFSBASY", "Y");
  const qint64 self = NthStay(3, "F").stay;
  // F3 was seeded without a discharge diagnosis, and the check would stop its page before anything
  // is written.
  Diagnosis(self, "3", "J18.0", "肺炎", "1");
  db().commit();
  // The typed number, or the insured id the box offers when it is cancelled.
  for (const auto& [answer, card] : {std::pair{std::pair{true, QString("NH2026001")}, QString("NH2026001")},
                                     std::pair{std::pair{false, QString()}, QString("I0001")}}) {
    SCOPED_TRACE(card.toStdString());
    // The page stored in the first pass is not deleted, so the second pass also shows that a
    // self-paying row can be sent again.
    TfrmMZSF_ShowDetailBRXX00* w = Window();
    Pick("F3");
    EXPECT_TRUE(w->btnSendBASY->isEnabled());
    messages.clear();
    messages.inputAnswers = {answer};
    w->SendFrontPages();
    const auto taken = sim_->TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_TRUE(taken[0].dir.endsWith("/nh")) << taken[0].dir.toStdString();
    // The number goes out as both insured id and card number, e.g. NH2026001 twice, together with
    // the rural line SFXNH0.
    EXPECT_EQ(taken[0].lines.mid(0, 5),
              (QStringList{"[zybasy]", "request=TRUE", "SFXNH0=TRUE", "id0000=" + card, "cardno=" + card}));
    EXPECT_EQ(Stored(self), "1|");
  }
}

// Several rows selected: each is sent in turn; a row whose check fails ends
// the action there, and the rows before it stay sent.
TEST_P(FrontPageWindowTest, SelectedRowsAreSentUntilACheckFails) {
  const qint64 f1 = stay_.stay, f2 = NthStay(2, "F").stay;
  // Removes F2's sent mark, so both rows are unsent and only F1's missing diagnosis tells them
  // apart.
  db().exec("delete from ZY_BASYXX");
  db().exec("delete from BQ_BRZDXX where ZYID00 = :z", {{":z", f1}});  // F1 has no discharge diagnosis
  db().commit();
  TfrmMZSF_ShowDetailBRXX00* w = Window();
  auto* selection = w->DBGrid1->selectionModel();
  // Clears the selection the window may have after its query, so that just the two rows chosen
  // below are sent.
  selection->clearSelection();
  for (const char* row : {"F2", "F1"})
    selection->select(w->DBGrid1->gridModel()->index(Row(row), 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  messages.clear();
  w->SendFrontPages();
  const auto taken = sim_->TakenRequests();
  // F2 is sent and stored before F1's check fails; F1 leaves neither a request nor a stored page,
  // only the message.
  ASSERT_EQ(taken.size(), 1);
  EXPECT_TRUE(taken[0].lines.contains("zylsh0=YB0002"));
  EXPECT_EQ(Stored(f2), "1|");
  EXPECT_EQ(Stored(f1), "none");
  EXPECT_EQ(messages.texts(), (QStringList{"病案传送成功!", "传送病案首页操作终止，出院诊断未填写! \r\n\r\n"}));
}

TEST_P(FrontPageWindowTest, TheRecordSendingLibrary) {
  // Registered by address, so it has to live through every send in this test; TearDown takes the
  // pointer out again.
  RecordingSender sender;
  ins::SetRecordSender(&sender);
  for (const char* mode : {"M", "R"}) {
    SCOPED_TRACE(mode);
    // Set before the window is made, so that each mode runs on a window created under it. Both
    // modes must behave alike.
    SetSystemParam(db(), "ZY_SFQYBASYCSJK", mode);
    sender.calls.clear();
    TfrmMZSF_ShowDetailBRXX00* w = Window();
    Pick("F1");
    messages.clear();
    sender.result = 1;
    w->SendFrontPages();
    Pick("F1");
    w->ReverseFrontPage();
    // From here the library reports failure: the second withdrawal is still passed to it, but ends
    // in the failure message.
    sender.result = 0;
    Pick("F1");
    w->ReverseFrontPage();
    // The parameter is patient number, inpatient number and stay number, then two zeros, parted by
    // bars; sending and taking back use the same one.
    const QString param = QStringLiteral("%1|F1|%2|0|0").arg(stay_.patient).arg(stay_.stay);
    EXPECT_EQ(sender.calls, (QStringList{"zybasy " + param, "zybasycx " + param, "zybasycx " + param}));
    EXPECT_EQ(messages.texts(), (QStringList{"病案传送成功!", "病案首页冲销成功!", "病案首页冲销失败!"}));
    // With the library in use, nothing may be written to the exchange folders.
    EXPECT_TRUE(Sections().isEmpty());
    EXPECT_EQ(Stored(stay_.stay), "none");  // the library keeps its own records
  }
}

HIS_INSTANTIATE_DB_TEST(FrontPageWindowTest);

}  // namespace
}  // namespace his::settlement

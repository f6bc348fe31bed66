// The settlement form's front page: its diagnosis slots by kind (seven of
// kind '4', kinds '5' to '8' after two or none, outcome "6" sent as "5", the
// pathology diagnosis), the patient's name and sex, the operations' fallback;
// then the form with the insurance client simulator as a process: "R" sends
// through the library while the withdrawal still goes by file, the upload
// after a settlement refused by missing codes, the extended page's discharge
// summary asked (empty and cancelled, then Yes; typed with a quote, stored as
// typed) and the page kept with the insurer's answer.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/session/session_state.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/front_page.h"
#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

// Checks the settlement front page on one seeded stay, first as request lines built straight from
// the database, then through the form's send and withdraw handlers with a simulator process
// answering in an exchange directory. Each test adds diagnoses and operations to the stay, and
// they must be committed before the page is built or the form opened. Lines commits by itself,
// while the form tests commit on their own. PrintTo stands in the global namespace, where QString
// lives, so that GoogleTest finds it and prints readable text when a comparison fails.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::settlement {
namespace {

namespace ins = insurance;
using testing::NthStay;
using testing::SeedSettleStay;
using testing::SetSystemParam;
using testing::SettleStaySpec;

class SettleFrontPageTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = std::make_unique<QTemporaryDir>();
    QDir().mkpath(dir_->path() + "/yb");
    // The form's exchange directory is the one StartClient gives the simulator, so both ends meet
    // there. The other insurers' directories are emptied below.
    Session().YBExchangeDir = Session().YBExchangeDirOrig = dir_->path() + "/yb";
    Session().NHExchangeDir.clear();
    Session().TLExchangeDir.clear();
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    stay_ = NthStay(1, "B");
    stay_.name = "首页甲";
    SeedSettleStay(db(), stay_);
    // Gives each anaesthesia method a code that differs from its own number, 'B' before the
    // number, so a page that sent the raw number would be noticed: "03" has to arrive as "B03".
    db().exec("update BM_MZZD00 set MZBABH = 'B' || MZBH00");
    db().commit();
  }
  // The simulator goes first, while its directory still exists. The sender is unset because it
  // points to a local object of the test body, which is already gone here.
  void TearDown() override {
    sim_.reset();
    ins::SetRecordSender(nullptr);
    SettleFormDbTest::TearDown();
  }
  // Inserts without committing. The id is static, so it keeps rising over all tests and cases of
  // the process, starting at 7001, and rows never collide even where old ones were not deleted.
  void Diagnosis(const char* kind, const QString& code, const QString& name, const char* outcome = "2") {
    static qint64 id = 7000;
    db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZLXG00) "
              "values (:id, 1, :z, :lb, :dm, :mc, :xg)",
              {{":id", ++id}, {":z", stay_.stay}, {":lb", kind}, {":dm", code}, {":mc", name}, {":xg", outcome}});
  }
  void Operation(const QString& code, const QString& anaesthesia) {
    const qint64 id = db().nextVal("SQ_BQ_SSMZXX_ID0000");
    db().exec("insert into BQ_SSMZXX (SSID00, ID0000, BRID00, ZYID00, SSBH00, SSMC00, MZBH00, MZMC00, SSRQ00) "
              "values (:id, :id, 1, :z, :bh, '清创术', :mz, '局麻', '20261205')",
              {{":id", id}, {":z", stay_.stay}, {":bh", code}, {":mz", anaesthesia}});
  }
  // Commits what the test inserted or updated, then builds the page without form or client. The
  // card and insured numbers are the ones Form sets, so both ways describe the same patient. The
  // values filled into v are dropped; only the lines are compared.
  QStringList Lines(bool extended = false) {
    db().commit();
    ins::FrontPageRequest r;
    r.layout = ins::FrontPageLayout::SettlementForm;
    r.cardNo = "K0001";
    r.insuredId = "I0001";
    r.dischargeDate = "20261210";
    r.extended = extended;
    ins::FrontPageValues v;
    return ins::BuildBASYRequest(db(), ins::ReadFrontPageStay(db(), stay_.stay), &v, r).lines();
  }
  // Returns what follows the first '=' of the first line with exactly this key, upper and lower
  // case distinguished. "<absent>" keeps a line that is missing apart from one sent empty:
  // "cyzd07=" gives "".
  static QString Value(const QStringList& lines, const QString& key) {
    for (const QString& l : lines)
      if (l.section('=', 0, 0) == key) return l.section('=', 1);
    return "<absent>";
  }
  std::unique_ptr<TfrmZYSF_FYJS00> Form() {
    auto f = testing::OpenSettleForm(stay_);
    f->YBKH00 = "K0001";
    f->YBID00 = "I0001";
    return f;
  }
  void StartClient() {
    sim_ = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                                dir_->path() + "/script.txt");
    sim_->Start({dir_->path() + "/yb"}, {});
  }

  // Declared before sim_, so it is destroyed after it and the directory outlives the process using
  // it.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim_;
  SettleStaySpec stay_;
};

TEST_P(SettleFrontPageTest, DiagnosesTakeTheSlotsOfTheirKinds) {
  struct Case {
    const char* what;
    int others;  // rows of kind '4'
    std::map<QString, QString> expected;
  };
  // Traced for the codes: with seven rows cyzd06 holds P9, not D6, and cyzd07 is sent empty. With
  // two, K5 to K7 follow D2 in cyzd03 to cyzd05. With none, cyzd01 stays empty, K5 moves up to
  // cyzd02 and K8 gets into cyzd05. Only the keys listed are compared.
  const Case cases[] = {
      {"seven of kind '4': the first five, no kind 5..8; the pathology diagnosis still sent", 7,
       {{"cyzd01", "D1"}, {"cyqk01", "5"}, {"cyzd05", "D5"}, {"Zdmc06", "病理"}, {"cyzd06", "P9"},
        {"Blzd00", "病理"}, {"BLZDBM", "P9"}, {"cyzd07", ""}}},
      {"two of kind '4': kind 5 in the third slot, 6 and 7 after it, 8 left out", 2,
       {{"cyzd01", "D1"}, {"cyzd02", "D2"}, {"cyzd03", "K5"}, {"cyzd04", "K6"}, {"cyzd05", "K7"}, {"Blzd00", "病理"}}},
      {"none of kind '4': slot 4 empty, kinds 5..8 in slots 5..8", 0,
       {{"cyzd01", ""}, {"RYBQ01", "4"}, {"cyzd02", "K5"}, {"RYBQ02", "1"}, {"cyzd05", "K8"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec("delete from BQ_BRZDXX");
    Diagnosis("2", "J18.9", "肺炎", "7");
    // 70 characters, ten more than the page takes, so the cut to 60 shows.
    Diagnosis("3", "J18.0", QString(70, QChar(0x80BA)), "1");
    for (int i = 1; i <= c.others; ++i) Diagnosis("4", QStringLiteral("D%1").arg(i), QStringLiteral("其他%1").arg(i), i == 1 ? "6" : "2");
    // The temporary byte array lives until the call returns, so its constData pointer is valid for
    // the insert.
    for (int k = 5; k <= 8; ++k) Diagnosis(QByteArray::number(k).constData(), QStringLiteral("K%1").arg(k), "分类");
    Diagnosis("9", "P9", "病理");
    const QStringList lines = Lines();
    // The admission diagnosis's outcome is never changed; the main one's
    // name is cut to 60 characters.
    EXPECT_EQ(Value(lines, "RYBQ00"), "1");
    EXPECT_EQ(Value(lines, "cyzd00"), "J18.0");
    EXPECT_EQ(Value(lines, "Zdmc00").size(), 60);
    // The keys mix their cases (cyzd06, Zdmc06, BLZDBM), so the spelling is checked too: this line
    // must exist only in lower case.
    EXPECT_EQ(Value(lines, "Cyzd00"), "<absent>");
    for (const auto& [key, value] : c.expected) EXPECT_EQ(Value(lines, key), value) << key.toStdString();
  }
}

TEST_P(SettleFrontPageTest, ThePatientAndTheOperations) {
  struct Case {
    const char* sex;
    const char* line;
  };
  // A sex that is neither of the two is sent as one blank, not as an empty value; the trailing
  // space in the expected line matters.
  for (const Case& c : {Case{"男", "xbie00=0"}, Case{"女", "xbie00=1"}, Case{"未知", "xbie00= "}}) {
    db().exec("update ZY_BRXXB0 set XB0000 = :x where ZYID00 = :z", {{":x", QString::fromUtf8(c.sex)}, {":z", stay_.stay}});
    const QStringList lines = Lines();
    // The first eleven lines are compared in order and as a whole; later ones are looked up by
    // key.
    EXPECT_EQ(lines.mid(0, 11),
              (QStringList{"[zybasy]", "request=TRUE", "success=TRUE", "error=", "id0000=I0001", "cardno=K0001",
                           "CYRQ00=20261210", "xming0=首页甲", QString::fromUtf8(c.line), "zylsh0=YB0001", "yybah0=MB1"}));
  }
  // No operation anywhere: every operation line empty.
  QStringList lines = Lines();
  EXPECT_EQ(Value(lines, "Ssbh01"), "");
  EXPECT_EQ(Value(lines, "Mzfs08"), "");
  // The ward's record when the case record has none; the extended page
  // sends no operation names.
  Operation("86.59", "03");
  lines = Lines();
  EXPECT_EQ(Value(lines, "Ssbh01"), "86.59");
  EXPECT_EQ(Value(lines, "Ssmc01"), "清创术");
  EXPECT_EQ(Value(lines, "Mzfs01"), "B03");
  db().exec("insert into BA_BRZYXX (LSH000, BLZDBM, BLH000) values (:z, 'M80', 'BL-1')", {{":z", stay_.stay}});
  lines = Lines(true);
  EXPECT_EQ(Value(lines, "Ssmc01"), "<absent>");
  EXPECT_EQ(Value(lines, "Blzdbm"), "M80");
  EXPECT_EQ(Value(lines, "Blhm00"), "BL-1");
}

// Stands in for the insurer's library: notes operation and parameter of each call, leaves the
// output pointers untouched and returns 1, which the form reports as a successful transfer.
class RecordingSender : public ins::RecordSender {
 public:
  int send(const QString&, const QString& operation, int, const QString& param, QString*, QString*, QString*) override {
    calls << operation + " " + param;
    return 1;
  }
  QStringList calls;
};

TEST_P(SettleFrontPageTest, TheButtonsSendAndWithdraw) {
  Diagnosis("3", "J18.0", "肺炎", "1");
  db().commit();
  StartClient();
  RecordingSender sender;
  ins::SetRecordSender(&sender);
  SetSystemParam(db(), "ZY_SFQYBASYCSJK", "R");
  auto f = Form();
  ASSERT_TRUE(f->BtnSendBasy->isVisible());
  // "R": the library sends the page...
  messages.clear();
  f->BtnSendBasyClick();
  EXPECT_EQ(sender.calls, QStringList{QStringLiteral("zybasy %1|B1|%2|0|0").arg(stay_.patient).arg(stay_.stay)});
  EXPECT_EQ(messages.texts(), QStringList{"病案传送成功!"});
  EXPECT_FALSE(f->BtnSendBasy->isEnabled());
  // ...and the withdrawal still goes by file: the client holds no page of
  // this stay, so it refuses, and the button stays for another try.
  f->BtnCancelBasyClick();
  // Reading the requests also uses them up: the second read below finds two, not three. Exactly
  // one here also proves that the "R" send left no file for the client.
  const auto taken = sim_->TakenRequests();
  ASSERT_EQ(taken.size(), 1);
  EXPECT_EQ(taken[0].lines, (QStringList{"[zybasycx]", "request=TRUE", "success=TRUE", "error=", "id0000=I0001",
                                          "cardno=K0001", "zylsh0=YB0001"}));
  EXPECT_TRUE(f->BtnCancelBasy->isEnabled());

  // By file: the client takes the page, then its withdrawal.
  SetSystemParam(db(), "ZY_SFQYBASYCSJK", "Y");
  // The library send disabled the button, so it is enabled again by hand. The form stays open
  // across the parameter change, so the send must follow the new value.
  f->BtnSendBasy->setEnabled(true);
  messages.clear();
  f->BtnSendBasyClick();
  f->BtnCancelBasyClick();
  QStringList sections;
  for (const auto& t : sim_->TakenRequests()) sections << t.lines.value(0);
  EXPECT_EQ(sections, (QStringList{"[zybasy]", "[zybasycx]"}));
  EXPECT_EQ(messages.texts(), (QStringList{"病案传送成功!", "病案传送撤消成功!"}));
  EXPECT_FALSE(f->BtnCancelBasy->isEnabled());
}

TEST_P(SettleFrontPageTest, TheUploadAfterASettlement) {
  StartClient();
  SetSystemParam(db(), "ZY_SFXMYBJK", "Y");
  struct Case {
    const char* what;
    bool coded;                                 // the operation's code recorded
    // First of each pair: whether the prompt was confirmed; second: the text typed. An empty queue
    // here or in goOn marks a question the case does not expect.
    std::deque<std::pair<bool, QString>> typed;  // the summary prompt's answers
    std::deque<bool> goOn;                      // "是否继续？"
    bool sent;
    QString summary;                            // "Cyxj00=" sent and CYXJ00 afterwards
  };
  const Case cases[] = {
      {"an operation without its code: nothing is sent", false, {}, {}, false, ""},
      {"the summary cancelled, then No: nothing is sent", true, {{false, ""}}, {false}, false, ""},
      {"the summary cancelled, then Yes: sent with an empty summary", true, {{false, ""}}, {true}, true, ""},
      {"a summary typed with a quote: stored and sent as typed", true, {{true, "O'Brien 术后恢复"}}, {}, true,
       "O'Brien 术后恢复"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one stay, so the previous case's operation, diagnosis, stored page and
    // summary are removed; the row count for a refused upload covers the whole table.
    db().exec("delete from BQ_SSMZXX");
    db().exec("delete from BQ_BRZDXX");
    db().exec("delete from ZY_BASYXX");
    db().exec("update ZY_BRXXB0 set CYXJ00 = null where ZYID00 = :z", {{":z", stay_.stay}});
    Diagnosis("3", "J18.0", "肺炎", "1");
    // The uncoded case still records an operation, with an empty code. That differs from a stay
    // without operations, whose page is built with empty lines.
    Operation(c.coded ? "86.59" : "", "03");
    db().commit();
    auto f = Form();
    messages.clear();
    messages.inputAnswers = c.typed;
    messages.yesNoAnswers = c.goOn;
    f->SendBasyAfterJS(1);
    const auto taken = sim_->TakenRequests();
    ASSERT_EQ(taken.size(), c.sent ? 1 : 0);
    if (c.sent) {
      // The summary is the page's last line, so the quote must arrive there unchanged.
      EXPECT_EQ(taken[0].lines.last(), "Cyxj00=" + c.summary);
      EXPECT_EQ(messages.texts().last(), "病案传送成功!");
      EXPECT_EQ(db().scalar("select FSCGBZ from ZY_BASYXX where ZYID00 = :z", {{":z", stay_.stay}}).toString(), "1");
      EXPECT_EQ(db().scalar("select ZDMC00 from ZY_BASYXX where ZYID00 = :z", {{":z", stay_.stay}}).toString(), "肺炎");
    } else {
      EXPECT_EQ(db().scalar("select count(*) from ZY_BASYXX").toInt(), 0);
    }
    // Checked for refused uploads too: a cancelled prompt must leave no summary behind. A null
    // column is read as empty text to compare with "".
    EXPECT_EQ(db().scalar("select coalesce(CYXJ00, '') from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay_.stay}}).toString(),
              c.summary);
  }
}

HIS_INSTANTIATE_DB_TEST(SettleFrontPageTest);

}  // namespace
}  // namespace his::settlement

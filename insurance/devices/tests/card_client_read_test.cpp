// Insurance cards read through the insurance client's exchange folder: the
// request files, the reply's rules per mode, the bounded wait, and the login
// reading an employee card through the whole path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTimer>

#include "core/base/ini_file.h"
#include "core/base/small_routines.h"
#include "core/devices/card_reader.h"
#include "core/session/session_state.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/devices/tests/card_test_support.h"
#include "testing/test_paths.h"

namespace his::insurance {
namespace {

// Plays the insurance client inside the test process: takes the card
// request and answers with the reply given (nothing for a silent client).
class FakeClient : public QObject {
 public:
  // Looks for a request every 10 ms. The timer lives on the test's own thread, so answers come
  // only while the code under test runs the event loop during its wait; a blocking wait would
  // never see a reply.
  FakeClient(QString folder, QStringList reply) : folder_(std::move(folder)), reply_(std::move(reply)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  // The first line of each request taken, which names its section. Tests compare the whole list,
  // so an unexpected repeat shows up too.
  QStringList requests;

 private:
  // Takes a request by reading and deleting it, so the next poll does not answer it twice. An
  // empty reply list stands for a silent client: the request is still taken and noted, but no
  // reply file appears.
  void poll() {
    QFile request(QDir(folder_).filePath("Request.txt"));
    if (!request.exists() || !request.open(QIODevice::ReadOnly)) return;
    requests << QString::fromLatin1(request.readAll()).split("\r\n").value(0);
    request.close();
    request.remove();
    if (reply_.isEmpty()) return;
    QFile out(QDir(folder_).filePath("reply.txt"));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The reply is written as GBK with CRLF line ends, and Truncate replaces whatever an earlier
    // reply left.
    QStringEncoder enc("GBK");
    out.write(enc(reply_.join("\r\n") + "\r\n"));
  }
  QString folder_;
  QStringList reply_;
  QTimer timer_;
};

// Fixture that adds an exchange folder and a client program name to the card database tests. Tests
// mark a client as running by adding its name to "running"; without that none is found.
class CardClientReadTest : public CardDbTest {
 protected:
  void SetUp() override {
    CardDbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so this one must
    // stop by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    exchange = QDir(programDir()).filePath("ybjk");
    QDir().mkpath(exchange);
    session.YBExchangeDirOrig = exchange;
    session.YBClientExe = "YYSFJK.EXE";
    // Short waits keep the test with a silent client from taking long.
    reading->waits = ClientWaitTimes{20, 40, 20, 20, 20, 20};
  }
  QString exchange;
};

// With no client running, the read still succeeds, but the number is just the kind's prefix "CPUK"
// with nothing after it. No request is written, so no time is lost waiting.
TEST_P(CardClientReadTest, NoClientGivesEmptyNumbersAtOnce) {
  readers("1;", "QV-NH-YKT;", "YB-CPUK;");
  cardOnReader("X");
  QString kind;
  EXPECT_TRUE(reading->ReadCardFromReaders("1", &kind));
  EXPECT_EQ(state.cardNo, "CPUK");
  EXPECT_EQ(kind, "YB-CPUK");
  EXPECT_EQ(session.CardPortInUse, "0");
  EXPECT_FALSE(QFile::exists(QDir(exchange).filePath("Request.txt")));
  // The lookup that follows finds no such card.
  QString no;
  EXPECT_EQ(reading->ReadPatientCard("1", &no), "");
  EXPECT_TRUE(messages.sawText("在数据库中不存在此IC卡,请入库登记！"));
}

TEST_P(CardClientReadTest, RuralCardNumbersByTheirKindCharacters) {
  running << "YYSFJK.EXE";
  struct Case {
    QString value;  // line 3's value
    bool ok;
    QString number;
  };
  // The third character is the kind and sets how many characters to skip; the fourth is the length
  // in bytes as a hex digit of either case. "0018XX…" is kind 1 and 8 bytes: skip 6, take 16
  // characters, fill with zeros to 24.
  const Case cases[] = {
      {"0007AABBCCDDEEFF0011", true, "AABBCCDDEEFF000000000000"},          // after 4, 7 bytes, filled to 24
      {"0018XXAABBCCDDEEFF001122", true, "AABBCCDDEEFF001100000000"},      // after 6, 8 bytes
      {"003cXXXXAABBCCDDEEFF00112233445566778899", true, "AABBCCDDEEFF001122334455"},  // after 8, 12 bytes
      {"007AXXXXXXAABBCCDDEEFF00112233445566", true, "AABBCCDDEEFF001122330000"},      // after 10, 10 bytes
      {"0096XXXX", false, ""},  // kind character 9: unknown
      {"0006AABB", false, ""},  // a length below 7 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    messages.clear();
    FakeClient client(exchange, {"[reset]", "reply=TRUE", "success=TRUE", "kh0000=" + c.value});
    // Calling ReadCardThroughInsuranceClient directly needs this detection first; the tests that
    // enter through ReadPatientCard or ReadCardFromReaders do without it.
    ASSERT_TRUE(reading->DetectInsuranceClients(QString()));
    QString first, second;
    EXPECT_EQ(reading->ReadCardThroughInsuranceClient("1", &first, &second), c.ok);
    if (c.ok) {
      EXPECT_EQ(first, c.number);
      EXPECT_EQ(session.CardPortInUse, "1");
    } else {
      EXPECT_TRUE(messages.sawText("医保读卡失败,非法卡类型！"));
    }
    // A card that is refused also costs exactly one request; there is no second attempt.
    EXPECT_EQ(client.requests, QStringList{"[reset]"});
  }
}

TEST_P(CardClientReadTest, InsuranceCardByCardNumber) {
  running << "YYSFJK.EXE";
  // The prefix from KHQZBH goes in front of the number in the reply: "RPYB" and 3300123 give
  // RPYB3300123, the number registered for patient 701.
  db().exec("update IC_KLDM00 set KHQZBH='RPYB' where KLDH00='YB-RPYB'");
  registerCard("RPYB3300123", "RPYB3300123", "1", QVariant(), 701, "");
  readers("1;", "MW-RD-QV;", "YB-RPYB;");
  FakeClient client(exchange, {"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=3300123"});
  QString no;
  EXPECT_EQ(reading->ReadPatientCard("1", &no), "RPYB3300123");
  EXPECT_EQ(state.patientCardPatientId, "701");
  EXPECT_EQ(client.requests, QStringList{"[mzghsk]"});
}

TEST_P(CardClientReadTest, RefusedAndSilentClients) {
  running << "YYSFJK.EXE";
  ASSERT_TRUE(reading->DetectInsuranceClients(QString()));
  {
    // The block ends this client before the silent one starts. Two clients polling the same folder
    // would compete for the request.
    FakeClient client(exchange, {"[mzghsk]", "reply=TRUE", "success=FALSE", "error=卡已挂失"});
    QString first, second;
    EXPECT_FALSE(reading->ReadCardThroughInsuranceClient("2", &first, &second));
    EXPECT_TRUE(messages.sawText("医保读卡失败,error=卡已挂失"));
  }
  // A reply left in the folder could be taken for the silent client's answer.
  QFile::remove(QDir(exchange).filePath("reply.txt"));
  messages.clear();
  {
    // This client takes the request and never answers, so the read must end through its bounded
    // wait, with an empty number and one general message.
    FakeClient silent(exchange, {});
    QString first, second;
    EXPECT_FALSE(reading->ReadCardThroughInsuranceClient("2", &first, &second));
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{"医保读卡失败,请重试"});
  }
}

TEST_P(CardClientReadTest, InsuranceCardByIdNumberWithTheFifteenDigitSearch) {
  running << "YYSFJK.EXE";
  session.CardAutoOpen = "1";
  readers("1;", "MW-RD-QV;", "YB-SFZH;");
  struct Case {
    const char* name;
    QString id;       // the reply's id0000 value
    QString card;     // the reply's card number
    QString register_;  // the card register's number for it, empty: none
    bool ok;
    QString cardNo;
    QString message;
  };
  // The expected number comes from the program's own conversion from fifteen to eighteen digits,
  // so the case checks the search and not the conversion.
  const QString id18 = ConvertIdNo15To18("110101800101001");
  // The cases follow the search: "SFZH" plus the card number, then plus the ID number without a
  // leading X, then plus the eighteen-digit form of a fifteen-digit one. When none is registered,
  // the read fails and asks for registration.
  const Case cases[] = {
      {"registered by card number", "110101198001010010", "C900", "SFZHC900", true, "SFZHC900", ""},
      {"registered by ID number", "X110101198001010010", "C901", "SFZH110101198001010010", true,
       "SFZH110101198001010010", ""},
      {"a fifteen-digit number found in eighteen", "110101800101001", "C902", "SFZH" + id18, true, "SFZH" + id18, ""},
      {"not registered", "110101800101009", "C903", "", false, "", "请先在院内卡具上将该医保卡入库！如果入库不成功"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // Empties the register so that a card from an earlier case cannot match in this one.
    db().exec("delete from IC_YHXX00");
    if (!c.register_.isEmpty()) registerCard(c.register_, c.register_, "1", QVariant(), 801, "");
    FakeClient client(exchange,
                      {"[mzghsk]", "reply=TRUE", "success=TRUE", "cardno=" + c.card, "id0000=" + c.id});
    QString kind;
    EXPECT_EQ(reading->ReadCardFromReaders("1", &kind), c.ok);
    if (c.ok) {
      EXPECT_EQ(state.cardNo, c.cardNo);
    }
    if (!c.message.isEmpty()) {
      EXPECT_TRUE(messages.sawText(c.message)) << messages.texts().join('|').toStdString();
    }
    // Removes the answer so that the next case waits for its own client's reply.
    QFile::remove(QDir(exchange).filePath("reply.txt"));
  }
}

TEST_P(CardClientReadTest, ReleasingTheSharedReaderBeforeADirectRead) {
  running << "YYSFJK.EXE";
  // "1" marks the reader as held by the insurance client. A direct read must first have it
  // released through a "[control]" request, after which the flag is "0" and the card can be read.
  session.CardPortInUse = "1";
  session.YBCardPortInUse = "1";
  readers("1;", "MW-RD-QV;", "SLE4442;");
  cardOnReader("E0001001");
  FakeClient client(exchange, {"[control]", "reply=TRUE", "success=TRUE"});
  QString kind;
  EXPECT_TRUE(reading->ReadCardFromReaders("1", &kind));
  EXPECT_EQ(client.requests, QStringList{"[control]"});
  EXPECT_EQ(session.CardPortInUse, "0");
  EXPECT_EQ(state.cardNo, "E0001001");
}

// The simulator the demo starts plays the client as a separate program: each
// of the three card requests gets a reply the reader accepts, and an error
// answer reaches the cashier with the client's text.
TEST_P(CardClientReadTest, TheSimulatorAnswersTheThreeCardRequests) {
  running << "YYSFJK.EXE";
  session.YBCardPortInUse = "1";
  // The waits are longer here because the answers come from another process.
  reading->waits = ClientWaitTimes{100, 100, 50, 200, 200, 200};
  const QString script = QDir(programDir()).filePath("sim_script.txt");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Three good answers for the three modes, then one error for the fourth call. The file is closed
  // before the simulator starts, so it finds the script complete.
  f.write("next 3 ok\nnext error 卡未插好\n");
  f.close();
  QProcess sim;
  sim.start(his::testing::InsuranceSimProgram(), {"--dir", exchange, "--script", script, "--timeout", "60"});
  ASSERT_TRUE(sim.waitForStarted(5000));
  // The first output shows that the simulator is up; a request sent earlier could run out of time
  // while it is still starting.
  ASSERT_TRUE(sim.waitForReadyRead(5000));
  ASSERT_TRUE(reading->DetectInsuranceClients(QString()));

  QString first, second;
  // Set to "1" so that the change to "0" made by the mode "0" request can be seen.
  session.CardPortInUse = "1";
  EXPECT_TRUE(reading->ReadCardThroughInsuranceClient("0", &first, &second));
  EXPECT_EQ(session.CardPortInUse, "0");
  EXPECT_TRUE(reading->ReadCardThroughInsuranceClient("1", &first, &second));
  EXPECT_EQ(first, "330100000000000100000000");
  EXPECT_TRUE(reading->ReadCardThroughInsuranceClient("2", &first, &second));
  EXPECT_EQ(first, "YB3301000001");
  // Checked before the fourth call, whose scripted error is meant to produce a message.
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_FALSE(reading->ReadCardThroughInsuranceClient("2", &first, &second));
  EXPECT_TRUE(messages.sawText("医保读卡失败,error=卡未插好")) << messages.texts().join('|').toStdString();
  // Ends the simulator before teardown, so it no longer works in the exchange folder.
  sim.kill();
  sim.waitForFinished(3000);
}

// The login and lock screens read employee cards through the whole path.
TEST_P(CardClientReadTest, EmployeeCardThroughTheCore) {
  // The settings are written first and the global session and card state emptied, so that
  // ReadLoginIni starts from known values and nothing from an earlier test remains.
  setLoginIni("ICK", "STANDIN", "card.ini");
  Session() = SessionState{};
  ReadLoginIni();
  CardState() = CardReadState{};
  // Installs the reading behind the core's ReadICCardValid, which the test then calls as the login
  // screen would.
  InstallCardReading();
  db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values ('P0000001', 'P0000001', 501, '1')");
  db().commit();
  cardOnReader("E0001001");  // the demo cashier's card
  QString no;
  int employee = 0;
  EXPECT_TRUE(his::ReadICCardValid("0", &no, &employee));
  EXPECT_EQ(employee, 1001);
  EXPECT_EQ(Session().OperatorId, 1001);
  EXPECT_EQ(Session().LastCardNo, "E0001001");
  // This card is registered to patient 501 and not to an employee, so the read must fail even
  // though the card itself is known.
  cardOnReader("P0000001");  // a patient's card opens no session
  EXPECT_FALSE(his::ReadICCardValid("0", &no, &employee));
  EXPECT_TRUE(messages.sawText("不是合法的员工卡！"));
  // The installed functions, the session and the card state are global; left in place they would
  // reach into later tests.
  SetICCardValidReader(nullptr);
  SetCardKindsProvider(nullptr);
  Session() = SessionState{};
  CardState() = CardReadState{};
}

HIS_INSTANTIATE_DB_TEST(CardClientReadTest);

}  // namespace
}  // namespace his::insurance

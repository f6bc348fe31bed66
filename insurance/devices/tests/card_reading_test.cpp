// Card reading through the stand-in card library, on both engines: the
// magnetic swipe told from typing, chip readers with their kinds, the card
// register, other hospitals' cards, insurance prefixes and the messages.
#include <gtest/gtest.h>

#include <QDir>

#include "core/base/ini_file.h"
#include "core/devices/card_reader.h"
#include "core/session/session_state.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/devices/tests/card_test_support.h"

namespace his::insurance {
namespace {

class CardReadingTest : public CardDbTest {};

TEST_P(CardReadingTest, KindListsExpandGroupsAndDropUnknownKinds) {
  struct Case {
    QString text;
    QStringList reader1, reader2;
  };
  // A semicolon ends a reader's list and a comma separates kinds within it. Each list closes with
  // "END", so a reader without usable kinds holds just that word. In the last case XX is dropped
  // from reader 1, and CK, being no chip kind here, leaves reader 2 empty.
  const Case cases[] = {
      {"SLE4442;", {"SLE4442", "END"}, {"END"}},
      {"ALL;", {"SLE4442", "M1", "YB-TQYB", "YB-KRYB", "YB-RPYB", "YB-SFZH", "END"}, {"END"}},
      {"YY-ALL;YB-ALL;", {"SLE4442", "M1", "END"}, {"YB-TQYB", "YB-KRYB", "YB-RPYB", "YB-SFZH", "END"}},
      {"M1, XX ,SLE4442;CK;", {"M1", "SLE4442", "END"}, {"END"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The same object parses every case, so old entries must not linger: reader 2 goes from four
    // insurance kinds in the third case to a bare "END" in the fourth.
    reading->ParseICKCardKindLists(c.text);
    EXPECT_EQ(state.tables.kindLists[0], c.reader1);
    EXPECT_EQ(state.tables.kindLists[1], c.reader2);
  }
}

TEST_P(CardReadingTest, PortListsOfOneToFourReaders) {
  struct Case {
    QString text;
    int count;
    std::vector<int> ports;
  };
  // An unreadable port counts as port 1, so "2;x;100;" gives 2, 1 and 100. With five ports the
  // first four are stored but count is not updated.
  const Case cases[] = {
      {"1;", 1, {1}},
      {"2;x;100;", 3, {2, 1, 100}},
      {"1;2;3;4;", 4, {1, 2, 3, 4}},
      {"1;2;3;4;5;", 0, {1, 2, 3, 4}},  // more than four: the count stays as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Without this reset the five-port case would still show the count of 4 left by the case
    // before it.
    state.tables.count = 0;
    reading->ParseICKPortList(c.text);
    EXPECT_EQ(state.tables.count, c.count);
    for (size_t i = 0; i < c.ports.size(); ++i) EXPECT_EQ(state.tables.ports[i], c.ports[i]);
  }
}

TEST_P(CardReadingTest, FivePortsRefuseEveryRead) {
  readers("1;2;3;4;5;", "MW-RD-QV;", "SLE4442;");
  QString kind;
  // Since five ports leave count untouched, a read on this test's fresh state ends in the settings
  // message and does not fall back to the first four ports.
  EXPECT_FALSE(reading->ReadCardFromReaders("1", &kind));
  EXPECT_TRUE(messages.sawText("login.ini中卡参数设置错误！"));
}

// One read per case: the readers, what lies on them and what comes out.
TEST_P(CardReadingTest, ChipReadsThroughKindsAndReaders) {
  struct Case {
    const char* name;
    QString ports, types, kinds;
    QList<QStringList> portSections;  // port, key=value ...
    bool ok;
    QString cardNo;
    QString message;  // a fragment of the last message, empty: none
  };
  // A card of another kind gives code 24 and the next kind is tried, while a fault such as CODE=5
  // leads to the next reader. When nothing is left, the message carries the last failure: code 5
  // on port 1, then code 7 on port 2, ends in "7:YKT-1:M1:7", that is code, reader type, kind and
  // code again. A blank card, be it a run of F or zeros after 14 other characters, also counts as
  // 24.
  const Case cases[] = {
      {"one reader, one kind", "1;", "MW-RD-QV;", "SLE4442;", {{"1", "KIND=SLE4442", "DATA1=E0001001", "DATA2=E0001001"}},
       true, "E0001001", ""},
      {"no card of the first kind: next kind", "1;", "MW-RD-QV;", "M1,SLE4442;",
       {{"1", "KIND=SLE4442", "DATA1=E0001001", "DATA2=E0001001"}}, true, "E0001001", ""},
      {"a reader fault: next reader", "1;2;", "MW-RD-QV;MW-RD-QV;", "SLE4442;SLE4442;",
       {{"1", "CODE=5"}, {"2", "KIND=SLE4442", "DATA1=E0001001", "DATA2=E0001001"}}, true, "E0001001", ""},
      {"every reader failing: the joined message", "1;2;", "MW-RD-QV;YKT-1;", "SLE4442;M1;",
       {{"1", "CODE=5"}, {"2", "CODE=7"}}, false, "", "读卡错误7:YKT-1:M1:7"},
      {"a code of 23 or more on the last kind", "1;", "MW-RD-QV;", "M1;",
       {{"1", "KIND=SLE4442", "DATA1=E0001001", "DATA2=E0001001"}}, false, "", ":MW-RD-QV:M1:24"},
      {"a blank card", "1;", "MW-RD-QV;", "SLE4442;", {{"1", "KIND=SLE4442", "DATA1=FFFFFFFFFFFFFFFF12", "DATA2=X"}},
       false, "", ":SLE4442:24"},
      {"a blank card of zeros, long data", "1;", "MW-RD-QV;", "SLE4442;",
       {{"1", "KIND=SLE4442", "DATA1=ABCDEFGHIJKLMN000000000000000ZZZ", "DATA2=X"}}, false, "", ":24"},
      {"an unknown kind is left out of the list", "1;", "MW-RD-QV;", "XX;", {}, false, "", ":24"},
      {"a character that is no card's", "1;", "MW-RD-QV;", "SLE4442;", {{"1", "KIND=SLE4442", "DATA1=E00a1", "DATA2=E00a1"}},
       false, "", "读卡号失败，该卡不是合法卡片！:3"},
      {"this hospital's memory card", "1;", "MW-RD-QV;", "SLE4442;",
       {{"1", "KIND=SLE4442", "DATA1=1100101000123", "DATA2=1100101999999"}}, true, "1100101000123", ""},
      {"numbers disagreeing in the hospital", "1;", "MW-RD-QV;", "SLE4442;",
       {{"1", "KIND=SLE4442", "DATA1=1100101000123", "DATA2=1100102000123"}}, false, "",
       "该卡不是合法卡片！:1100101000123:1100102000123"},
      {"a listed hospital's card", "1;", "MW-RD-QV;", "SLE4442;",
       {{"1", "KIND=SLE4442", "DATA1=1100102000123", "DATA2=1100102000123"}}, true, "1100102000123", ""},
      {"an unlisted hospital's card", "1;", "MW-RD-QV;", "SLE4442;",
       {{"1", "KIND=SLE4442", "DATA1=1100199000123", "DATA2=1100199000123"}}, false, "", "该卡不是本院合法使用卡片！"},
      {"an insurance kind gets its prefix", "1;", "MW-RD-QV;", "YB-TQYB;",
       {{"1", "KIND=YB-TQYB", "DATA1=12345", "DATA2=12345"}}, true, "TQYB12345", ""},
      {"a KR number becomes KRYB", "1;", "MW-RD-QV;", "YB-TQYB;", {{"1", "KIND=YB-TQYB", "DATA1=KR777", "DATA2=KR777"}},
       true, "KRYB777", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sections written for an earlier case would otherwise still answer, for example a CODE=5 left
    // on port 1.
    resetCardFile();
    for (const QStringList& p : c.portSections)
      for (int i = 1; i < p.size(); ++i) cardValue("PORT" + p[0], p[i].section('=', 0, 0), p[i].section('=', 1));
    // Clears state.parsed as well, without which the read could go on with the lists of the
    // previous case.
    readers(c.ports, c.types, c.kinds);
    messages.clear();
    QString kind;
    // Characters 2 to 7 of a number that begins with a digit are the hospital. 1100101000123 holds
    // 100101, the session's own, and passes even though DATA2 ends differently; DATA2 with 100102
    // makes the two disagree and is refused. For insurance kinds the number is rewritten: 12345
    // becomes TQYB12345, and KR777 loses its KR and becomes KRYB777.
    EXPECT_EQ(reading->ReadCardFromReaders("1", &kind), c.ok);
    if (c.ok) {
      EXPECT_EQ(state.cardNo, c.cardNo);
    }
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    } else {
      EXPECT_TRUE(!messages.shown.isEmpty() && messages.shown.last().text.contains(c.message))
          << messages.texts().join('|').toStdString();
    }
  }
}

TEST_P(CardReadingTest, AnotherHospitalsCardWithTheHintSwitchedOn) {
  // The card is the unlisted one of the table above; this parameter changes the message, not the
  // refusal.
  setParam("SF_BRWJKSFQYXTS", "Y");
  cardValue("PORT1", "KIND", "SLE4442");
  cardValue("PORT1", "DATA1", "1100199000123");
  cardValue("PORT1", "DATA2", "1100199000123");
  readers("1;", "MW-RD-QV;", "SLE4442;");
  // Starts out filled, so that finding it empty afterwards proves the failed read cleared it.
  QString kind = "x";
  EXPECT_FALSE(reading->ReadCardFromReaders("1", &kind));
  EXPECT_TRUE(kind.isEmpty());
  EXPECT_TRUE(messages.sawText("此卡为外院卡或在本院未登记,请到收费处建卡登记！"));
}

TEST_P(CardReadingTest, AnOldCardSkipsTheHospitalTest) {
  // Only the hospital characters of a number beginning with a digit are tested.
  cardValue("PORT1", "KIND", "SLE4442");
  // Characters 2 to 7 are "LD0000" here, which would fail the hospital test if it were applied to
  // numbers beginning with a letter.
  cardValue("PORT1", "DATA1", "OLD0000001");
  cardValue("PORT1", "DATA2", "OLD0000001");
  readers("1;", "MW-RD-QV;", "SLE4442;");
  QString kind;
  EXPECT_TRUE(reading->ReadCardFromReaders("1", &kind));
  EXPECT_EQ(state.cardNo, "OLD0000001");
}

TEST_P(CardReadingTest, EmployeeCardsTryTheSecondKindOnlyWhenConfigured) {
  cardValue("PORT1", "KIND", "M1");
  cardValue("PORT1", "DATA1", "E0001001");
  cardValue("PORT1", "DATA2", "E0001001");
  readers("1;", "MW-RD-QV;", "SLE4442;");
  session.StaffCardKind = "SLE4442";
  QString kind;
  EXPECT_FALSE(reading->ReadCardFromReaders("0", &kind));
  // The card is an M1, which StaffCardKind alone does not cover. state.parsed is not cleared here,
  // so the second kind has to take effect without another call of readers.
  session.StaffCardKind2 = "M1";
  messages.clear();
  EXPECT_TRUE(reading->ReadCardFromReaders("0", &kind));
  EXPECT_EQ(kind, "M1");
  // A kind the register does not know (or no longer uses), last on the last reader.
  db().exec("update IC_KLDM00 set SYBZ00='0' where KLDH00='M1'");
  messages.clear();
  EXPECT_FALSE(reading->ReadCardFromReaders("0", &kind));
  // Comparing the whole list shows that the refusal brings one message and no reader error beside
  // it.
  EXPECT_EQ(messages.texts(), QStringList{"卡类型不正确,不是此类病人的卡类型!"});
}

TEST_P(CardReadingTest, StateTexts) {
  const QString texts[] = {"此卡为空白卡", "此卡为有效卡", "此卡为暂停使用卡", "此卡为作废卡", "此卡为无效卡",
                           "请找管理员求助"};
  // States 0 to 4 each have a text of their own; 5 brings the advice to ask the administrator.
  for (int s = 0; s <= 5; ++s) {
    messages.clear();
    reading->ShowCardStateText(s);
    // Has to be an ASSERT, because the next line indexes the first message.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, texts[s]);
  }
}

TEST_P(CardReadingTest, PatientCardLookupAndItsStates) {
  registerCard("P0000001", "P0000001", "1", QVariant(), 501, "A501");
  registerCard("P0000002", "P0000002", "2", QVariant(), 502, "A502");
  readers("1;", "MW-RD-QV;", "SLE4442;");
  cardOnReader("P0000001");
  QString no;
  EXPECT_EQ(reading->ReadPatientCard("1", &no), "P0000001");
  EXPECT_EQ(state.patientCardPatientId, "501");
  EXPECT_EQ(state.patientCardAccountNo, "A501");
  EXPECT_TRUE(messages.shown.isEmpty());

  cardOnReader("P0000002");
  EXPECT_EQ(reading->ReadPatientCard("1", &no), "");
  EXPECT_TRUE(messages.sawText("此卡为暂停使用卡"));
  // The quiet read hands back the number of a suspended card too, so its caller has to look at
  // patientCardState before accepting it.
  EXPECT_EQ(reading->ReadPatientCardQuiet("1", &no), "P0000002");
  EXPECT_EQ(state.patientCardState, "2");

  messages.clear();
  cardOnReader("P0000009");
  EXPECT_EQ(reading->ReadPatientCard("1", &no), "");
  // An unregistered card brings two messages in this order: the missing register entry first, then
  // the general failure.
  EXPECT_EQ(messages.texts(), QStringList({"在数据库中不存在此IC卡,请入库登记！", "读卡操作失败,请稍候再试!"}));
  messages.clear();
  EXPECT_EQ(reading->ReadPatientCardQuiet("1", &no), "");
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(CardReadingTest, ValidCardOnlyInStateOne) {
  registerCard("E0001001", "E0001001", "1", 1001, QVariant(), "");
  registerCard("E0001002", "E0001002", "3", 1002, QVariant(), "");
  readers("1;", "MW-RD-QV;", "SLE4442;");
  cardOnReader("E0001001");
  QString no, account, patient;
  int employee = 0;
  EXPECT_TRUE(reading->ReadICCardValid("0", &no, &employee, &account, &patient));
  EXPECT_EQ(employee, 1001);
  // Chip reads mark their source as ICK, magnetic ones as CK.
  EXPECT_EQ(state.cardSource, "ICK");
  cardOnReader("E0001002");
  EXPECT_FALSE(reading->ReadICCardValid("0", &no, &employee, &account, &patient));
  EXPECT_TRUE(messages.sawText("此卡为作废卡"));
}

TEST_P(CardReadingTest, LibraryVersionRowOnItsOwnConnection) {
  auto side = openSecondConnection("cards_version");
  // The reading borrows this connection, so side has to stay alive through the reads that follow.
  reading->versionDb = side.get();
  readers("1;", "MW-RD-QV;", "SLE4442;");
  cardOnReader("E0001001");
  cardValue("CARD", "VERSION", "3");
  QString kind;
  EXPECT_TRUE(reading->ReadCardFromReaders("1", &kind));
  // Undoes what the session's connection did, so a version row found afterwards was written and
  // committed on the other connection.
  db().exec("RollBack");
  // On SQLite the file stays locked while the session's connection has a
  // transaction open (the read's own selects open one): the row waits for a
  // later read. On PostgreSQL it is written at once.
  if (engine() == Engine::SQLite) {
    side->exec("insert into XT_XTCS00(NAME00,VALUE0) values('IC_BBH','3')");
    side->exec("Commit");
  }
  EXPECT_EQ(db().scalar("select VALUE0 from XT_XTCS00 where NAME00='IC_BBH'").toString(), "3");
  db().exec("RollBack");

  cardValue("CARD", "VERSION", "2");
  // The row now says 3 and the library says 2: a library older than the recorded version is
  // refused before any card counts.
  EXPECT_FALSE(reading->ReadCardFromReaders("1", &kind));
  EXPECT_TRUE(messages.sawText("ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll"));

  // Open work of the session's connection is never committed by a read.
  side->exec("delete from XT_XTCS00 where NAME00='IC_BBH'");
  side->exec("Commit");
  // Left uncommitted on purpose. With the version row deleted, the read has a version to record
  // again, and a commit on the wrong connection would make this row survive the rollback below.
  db().exec("insert into IC_YYID00 (YYID00) values ('999999')");
  messages.clear();
  EXPECT_TRUE(reading->ReadCardFromReaders("1", &kind));
  db().exec("RollBack");
  EXPECT_EQ(db().scalar("select count(*) from IC_YYID00 where YYID00='999999'").toInt(), 0);
}

TEST_P(CardReadingTest, NoLibraryRefusesTheRead) {
  CardReading bare(db(), nullptr, session, state);
  // This object is not the fixture's, so it needs a message sink of its own; session and state are
  // shared, which is why readers still applies to it.
  bare.report = SessionCardMessages(session);
  readers("1;", "MW-RD-QV;", "SLE4442;");
  QString kind;
  EXPECT_FALSE(bare.ReadCardFromReaders("1", &kind));
  EXPECT_TRUE(messages.sawText(kCardLibraryMissing));
}

TEST_P(CardReadingTest, CardKindsForTheCardNumberEdits) {
  // The mode is 0 without a magnetic kind, 3 for CK, 2 for CK with manual entry allowed and 1 for
  // JMCK, where the same parameter changes nothing. The last check shows that JMCK and the group
  // rows do not count as chip kinds.
  EXPECT_TRUE(reading->HasICCardKinds());
  EXPECT_EQ(reading->GetMagCardMode(), 0);
  db().exec("insert into IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) values ('CK', '磁卡', '0', '9')");
  EXPECT_EQ(reading->GetMagCardMode(), 3);
  setParam("XT_SGLRKH", "Y");
  EXPECT_EQ(reading->GetMagCardMode(), 2);
  db().exec("update IC_KLDM00 set KLDH00='JMCK' where KLDH00='CK'");
  EXPECT_EQ(reading->GetMagCardMode(), 1);
  db().exec("delete from IC_KLDM00 where KLDH00 not in ('JMCK','ALL','YY-ALL','YB-ALL')");
  EXPECT_FALSE(reading->HasICCardKinds());
}

// --- magnetic cards ----------------------------------------------------------

TEST_P(CardReadingTest, SwipeOrTypingOnEnter) {
  registerCard("C10000001", "C10000001", "1", QVariant(), 601, "A601");
  registerCard("C10000002", "C10000002", "2", QVariant(), 602, "A602");
  // Each TRACKn is paired with a NOn: the library turns the track into that card number. The track
  // ";999?" has no pair and is therefore refused.
  cardValue("STRIPE", "TRACK1", ";6214830000000001=2512?");
  cardValue("STRIPE", "NO1", "C10000001");
  cardValue("STRIPE", "TRACK2", ";6214830000000002=2512?");
  cardValue("STRIPE", "NO2", "C10000002");
  struct Case {
    const char* name;
    QString kind;       // the magnetic kind in the register; empty: none
    QString manual;     // XT_SGLRKH; "-" absent
    int ms;             // from the first character to Enter
    QString track;
    bool ok;
    QString message;
  };
  // 100 ms from first character to Enter passes as a swipe and 900 ms as typing; the cases do not
  // pin the limit between them. Typing needs both the CK kind and XT_SGLRKH at Y, so a missing
  // parameter means no.
  const Case cases[] = {
      {"a swipe", "CK", "-", 100, ";6214830000000001=2512?", true, ""},
      {"typed with manual entry allowed", "CK", "Y", 900, ";6214830000000001=2512?", true, ""},
      {"typed with manual entry off", "CK", "N", 900, ";6214830000000001=2512?", false, ""},
      {"typed without the parameter", "CK", "-", 900, ";6214830000000001=2512?", false, ""},
      {"an encrypted card is never typed", "JMCK", "Y", 900, ";6214830000000001=2512?", false, ""},
      {"an encrypted card swiped", "JMCK", "Y", 100, ";6214830000000001=2512?", true, ""},
      {"a track the library refuses", "CK", "Y", 100, ";999?", false, "该卡为非法卡！"},
      {"a card not valid", "CK", "Y", 100, ";6214830000000002=2512?", false, "该卡为非法卡或不是有效卡！"},
      {"no magnetic kind", "", "Y", 100, ";6214830000000001=2512?", false, "在数据库中不存在磁卡类型，请联系管理员！"},
  };
  // Kinds and parameter are deleted at the start of each case, so a case sees just the rows it
  // inserts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().exec("delete from IC_KLDM00 where KLDH00 in ('CK','JMCK')");
    if (!c.kind.isEmpty())
      db().exec("insert into IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) values (:k, '磁卡', '0', '9')",
                {{":k", c.kind}});
    db().exec("delete from XT_XTCS00 where NAME00='XT_SGLRKH'");
    if (c.manual != "-") setParam("XT_SGLRKH", c.manual);
    messages.clear();
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0));
    // The lambda refers to this case's now, so moving now forward later moves the reading's clock;
    // it is set again for each case because that variable is new each time.
    reading->clock = [&] { return now; };
    QString edit;
    bool set = false;
    // The first character, without Enter, starts the timing. It returns false since no card is
    // complete yet.
    EXPECT_FALSE(reading->ReadMagneticCardKey("1", false, c.track.left(1), true, &edit, &set));
    now = now.addMSecs(c.ms);
    const bool ok = reading->ReadMagneticCardKey("1", true, c.track, true, &edit, &set);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(edit, "C10000001");
      EXPECT_EQ(state.cardPatientId, "601");
      EXPECT_EQ(state.cardAccountNo, "A601");
    } else {
      EXPECT_TRUE(state.cardNo.isEmpty());
      if (!c.kind.isEmpty()) {
        EXPECT_TRUE(set && edit.isEmpty());
      }  // a plain edit is emptied
    }
    // The source is set to CK on failures as well.
    EXPECT_EQ(state.cardSource, "CK");
    if (c.message.isEmpty()) {
      EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    } else {
      EXPECT_TRUE(messages.sawText(c.message)) << messages.texts().join('|').toStdString();
    }
  }
}

HIS_INSTANTIATE_DB_TEST(CardReadingTest);

}  // namespace
}  // namespace his::insurance

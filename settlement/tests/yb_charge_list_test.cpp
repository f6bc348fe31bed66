// The regional scheme's uploads outside a settlement: the exact request of
// each kind of stay, the send with the insurance client simulator as a
// process (stored, taken back when it cannot be, sent once by two desks),
// and the reversal of a stay's uploads.
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <map>
#include <QSet>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QThread>
#include <QTableWidget>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "insurance/tests/yb_test_support.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences_service.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/yb_charge_list_form.h"
#include "settlement/yb_charge_list_service.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;
using his::settlement::testing::SettleStaySpec;

// Every dialog, log line and message box of a send goes through a hook, so a test runs without
// windows and compares what was asked, in order, from the `shown` and `logged` lists. The defaults
// set up here can be changed by a test up to the moment it constructs its ChargeListSend.
class ChargeListTest : public insurance::testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    if (IsSkipped()) return;
    // The answer comes from a member, false unless a test changes it, so a question put by the
    // send counts as a no. That is why the account deduction case expects sfzhdk=N.
    hooks.ask = [this](const QString& text, const QString&) {
      shown << "ask:" + text;
      return answer;
    };
    // An empty optional stands for a cancelled dialog. The centre is recorded with the call, so
    // "diseases:01" also proves that the stay's "01" reached the dialog.
    hooks.chooseDiseases = [this](const QString& centre, qint64) -> std::optional<QString> {
      shown << "diseases:" + centre;
      return diseases;
    };
    hooks.defaultDiseaseCode = [](qint64, qint64) { return QStringLiteral("J18.900"); };
    // The pair comes back in the request as ptbcts=3 and crbcts=1. When the dialogs are switched
    // off both lines carry 0 instead.
    hooks.bedDays = [this]() -> std::optional<std::pair<QString, QString>> {
      shown << "beddays";
      return std::make_pair(QStringLiteral("3"), QStringLiteral("1"));
    };
    // Cancelling at once lets the tests without a simulator stop right after the request is
    // written. The send then returns Cancelled and request.txt stays in the folder for File() to
    // read.
    hooks.wait = [](insurance::YBWaitFailure*) { return insurance::YBWaitResult::Cancel; };
    hooks.log = [this](const QString& l) { logged << l; };
    hooks.box = [this](const QString& c, const QString& t) { shown << "box:" + c + "|" + t; };
  }

  // Charged on the 1st, 2nd and 5th of December: a bed, a blood test and
  // the meals.
  ChargeListStay Seed(qint64 n) {
    // The document numbers derive from the stay number, stay * 10 + 1 to 3, and the tests rely on
    // that to address a single document. The range returned ends on the 3rd, so the meals of the
    // 5th lie past the cut-off and a send must leave that document alone.
    const SettleStaySpec s = testing::NthStay(n, "V");
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261201", {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 2, "20261202", {Line{10, "血常规", Money::fromCents(2000), 1, {}}}});
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 3, "20261205", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}});
    return {s.stay, s.patient, s.insuranceStayNo, s.inpatientNo, "01", "20261201", "20261203"};
  }

  // Gives the request in a folder as its lines, or an empty list when there is nothing to read,
  // which the tests take as "no request was written".
  QStringList File(const QString& folder) {
    const QByteArray bytes = Read(folder + "/request.txt");
    if (bytes.isEmpty()) return {};
    QString text = QStringDecoder("GBK")(bytes);
    // The last line ends in CR LF too. Without cutting those two characters the split would yield
    // an extra empty line at the end and no comparison would match.
    text.chop(2);
    return text.split("\r\n");
  }
  // Counts the stay's upload rows in one state: "0" is a valid upload, "1" a reversed one.
  int Uploads(qint64 stay, const char* state = "0") {
    return db().scalar("select count(*) from ZY_YBFS00 where ZYID00 = :z and CXBZ00 = :c", {{":z", stay}, {":c", state}})
        .toInt();
  }
  // The upload number on each of the stay's documents, in document order, so a position in the
  // list stands for a document. "0" means the document is on no upload.
  QStringList Stamps(qint64 stay) {
    QSqlQuery q = db().select("select YBFSDH from ZY_BRFY00 where ZYID00 = :z order by DJH000", {{":z", stay}});
    QStringList l;
    while (q.next()) l << q.value(0).toString().trimmed();
    return l;
  }

  // Two uploads of the stay as a send stores them: "10" sent at 09:00 over
  // the 1st, "9" at 10:00 over the 2nd.
  void TwoUploads(const ChargeListStay& s, const QString& day = "20261210") {
    // The numbers run against the sending times on purpose: as a number 10 is the larger, yet 9
    // was sent an hour later. Code that took the highest number for the newest upload would fail
    // the reversal tests.
    for (const auto& [no, doc, time] : {std::tuple{"10", 1, "09:00:00"}, std::tuple{"9", 2, "10:00:00"}}) {
      // The first and last document of the range are bound to the same value, so each upload
      // covers exactly one document: "10" the stay's first, "9" its second.
      db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, BRID00, QSDJH0, ZZDJH0, FSRQ00, FSSJ00, CXBZ00)"
                " values (:n, :z, :b, :d, :d, :rq, :t, '0')",
                {{":n", no}, {":z", s.ZYID00}, {":b", s.BRID00}, {":d", s.ZYID00 * 10 + doc}, {":rq", day}, {":t", time}});
      db().exec("update ZY_BRFY00 set YBFSDH = :n where DJH000 = :d", {{":n", no}, {":d", s.ZYID00 * 10 + doc}});
    }
    // Also commits whatever the caller seeded before, so a later rollback cannot take the stay
    // away.
    db().commit();
  }
  // A long stay: three documents a day from the 1st to the 10th of
  // December, eight lines each, entered last day first (so that the lines'
  // own numbers run against the documents'), a returned line now and then.
  // The 5th document is carried by a valid upload, the 9th by a reversed one,
  // the 12th is settled.
  struct LongLine {
    // The document's number and date are kept beside the line, because the expected request is
    // worked out from these alone, without asking the database.
    qint64 document;
    QString date;
    Line line;
  };
  struct LongStay {
    ChargeListStay stay;
    std::vector<LongLine> lines;  // every line, in document and line order
  };
  // Seeds the stay and returns the same lines in memory as the reference the request is checked
  // against. Documents are numbered stay * 100 + d, which leaves room for the thirty of them.
  LongStay SeedLong(qint64 n) {
    struct Item {
      int id;
      const char* name;
      Money price;
    };
    const auto m = [](const char* text) { return *Money::parse(QString::fromLatin1(text)); };
    const Item pool[] = {{1, "普通床位费", m("30")},  {9, "头颅CT平扫", m("200.01")}, {10, "血常规", m("20")},
                         {19, "阑尾切除术", m("800")}, {28, "头孢曲松钠", m("12.8")},   {31, "伙食费", m("15")},
                         {32, "取暖费", m("8")},       {26, "氯化钠注射液", m("4.2")}};
    const SettleStaySpec s = testing::NthStay(n, "L");
    testing::SeedSettleStay(db(), s);
    LongStay out;
    std::vector<Document> documents;
    for (int d = 1; d <= 30; ++d) {
      // Three documents share a day: d = 7 gives (7 - 1) / 3 + 1 = 3, so 20261203, and d = 24 is
      // the last one on the 8th.
      Document doc{s.stay * 100 + d, QStringLiteral("202612%1").arg((d - 1) / 3 + 1, 2, 10, QLatin1Char('0')), {}};
      doc.settlement = d == 12 ? 99 : 0;
      for (int k = 0; k < 8; ++k) {
        // Eight consecutive values of k walk once round the pool of eight, so each document holds
        // every item once, starting at a different one from document to document.
        const Item& i = pool[size_t((d + k) % 8)];
        // The returned line is the first of documents 7, 14, 21 and 28, with quantity -1. The
        // other quantities cycle through 1, 2 and 3.
        const int quantity = d % 7 == 0 && k == 0 ? -1 : k % 3 + 1;
        doc.lines.append(Line{i.id, QString::fromUtf8(i.name), i.price, quantity, {}});
        out.lines.push_back({doc.no, doc.date, doc.lines.back()});
      }
      documents.push_back(doc);
    }
    // The memory copy was built in ascending order but the rows go in descending. A request sorted
    // by the order of entry would therefore come out wrong and be noticed.
    for (auto d = documents.rbegin(); d != documents.rend(); ++d) testing::SeedDocument(db(), s, *d);
    // Both documents carry an upload number, but only V1 is valid. Document 9 keeps the stamp R1
    // of a reversed upload, so a send that looked only for the stamp "0" would lose its eight
    // lines.
    for (const auto& [no, doc, state] : {std::tuple{"V1", 5, "0"}, std::tuple{"R1", 9, "1"}}) {
      db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, BRID00, QSDJH0, ZZDJH0, FSRQ00, FSSJ00, CXBZ00)"
                " values (:n, :z, :b, :d, :d, '20261209', '09:00:00', :c)",
                {{":n", no}, {":z", s.stay}, {":b", s.patient}, {":d", s.stay * 100 + doc}, {":c", state}});
      db().exec("update ZY_BRFY00 set YBFSDH = :n where DJH000 = :d", {{":n", no}, {":d", s.stay * 100 + doc}});
    }
    db().commit();
    // The range ends on the 8th, which leaves documents 25 to 30 past the cut-off. Of the first
    // 24, two are barred (5 and 12), so a full send carries 22.
    out.stay = {s.stay, s.patient, s.insuranceStayNo, s.inpatientNo, "01", "20261201", "20261208"};
    return out;
  }

  ChargeListParams params;
  ChargeListHooks hooks;
  bool answer = false;
  // Reset by a test to play a cancelled disease dialog.
  std::optional<QString> diseases = QStringLiteral("M01");
  QStringList logged, shown;
};

// Each item takes eight consecutive lines in the request, ending in price, quantity, amount and
// date: 30 times 2 is 60, 20 times 1 is 20. The meals are not here because their document is past
// the cut-off.
const QStringList kTwoItems{"SF001", "普通床位费", "无", "次", "30", "2", "60", "20261201",
                            "SF010", "血常规",     "无", "次", "20", "1", "20", "20261202"};

TEST_P(ChargeListTest, EachKindOfStaySendsItsRequest) {
  struct Case {
    const char* name;
    // Runs after the stay is seeded and may change both the switches and the patient's row.
    std::function<void(ChargeListParams&, qint64 patient)> setup;
    bool railway, rural;
    QStringList identity;  // after request=TRUE
    QStringList asked;
    QStringList tail;  // from ksbm00 on, up to the item lines
    // When set, each item carries its date a second time, as a ninth line.
    bool dated = false;
  };
  // Copies the insured's id over the card number, so in the cases that call it cardno= and id0000=
  // both show I0001.
  auto cardNo = [this](qint64 patient) {
    db().exec("update BM_BRXXB0 set YBKH00 = YBID00 where BRID00 = :b", {{":b", patient}});
  };
  // The totals follow the bytes of the names in UTF-8: 化 (U+5316) comes before 床 (U+5E8A). In GBK,
  // the encoding of the file itself, the order would be the other way round.
  const QStringList summary{"[yb0000]", "化验费=20", "床位费=60"};
  const std::vector<Case> cases = {
      {"insured: both dialogs", [](auto&, qint64) {}, false, false, {"cardno=K0001"},
       {"diseases:01", "beddays"}, QStringList{"cfxms0=2"} + summary},
      {"no dialogs", [](auto& p, qint64) { p.FQDFSSFTCZD = "N"; }, false, false, {"cardno=K0001"}, {},
       QStringList{"cfxms0=2"} + summary},
      {"the account deduction asked", [](auto& p, qint64) { p.YBJKSFJHZHDK = "Y"; }, false, false,
       {"cardno=K0001"}, {"diseases:01", "beddays", "ask:是否医保代扣个人账户？"},
       QStringList{"cfxms0=2", "sfzhdk=N"} + summary},
      {"railway: no summaries", [](auto&, qint64) {}, true, false, {"cardno=K0001"}, {"diseases:01", "beddays"},
       {"cfxms0=2"}},
      {"rural, the number only", [&](auto&, qint64 p) { cardNo(p); }, false, true, {"id0000=I0001"},
       {"diseases:01", "beddays"}, {"cfxms0=2", "[nh0000]", "化验费=20", "床位费=60"}},
      {"rural sending the card, questions and dates",
       [&](auto& p, qint64 patient) {
         cardNo(patient);
         // With these switches on, two questions come before the dialogs. The hook answers no to
         // both, and the identity then closes with cslx00=M.
         p.XNHBRSFCSICKH = "Y";
         p.CYJSSFTSSNBBR = "Y";
         p.XNHCSLX = "YN";
       },
       false, true, {"cardno=I0001", "id0000=I0001", "yy_xming0=林秀", "yy_djlsh0=", "cslx00=M"},
       {"ask:是否省农保病人？", "ask:农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？", "diseases:01", "beddays"},
       QStringList{"cfxms0=2"} + summary, true},
      {"older form: rural identity whatever the switch",
       [&](auto& p, qint64 patient) {
         cardNo(patient);
         // The older form writes id0000 before cardno although XNHBRSFCSICKH is left alone, the
         // reverse of the order in the case above.
         p.older = true;
       },
       false, true, {"id0000=I0001", "cardno=I0001"}, {"diseases:01", "beddays"},
       {"cfxms0=2", "[nh0000]", "化验费=20", "床位费=60"}},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a stay of its own, since the rows of the earlier cases remain in the database
    // throughout the loop.
    const ChargeListStay stay = Seed(++n);
    params = {};
    c.setup(params, stay.BRID00);
    // The setup's own update is committed first, so that holdsWrites() at the end of the case
    // speaks only of what the send left behind.
    db().commit();
    values = {};
    shown.clear();
    // A cancelled send leaves its request in the folder. Both folders are cleared, or the previous
    // case's file would break the check that the other folder stayed empty.
    QFile::remove(ybDir + "/request.txt");
    QFile::remove(nhDir + "/request.txt");
    auto svc = service();
    ChargeListSend send(db(), svc, settings, values, params, hooks);
    send.IsRailwayYB = c.railway;
    // Cancelled is the good outcome here: it shows the send came as far as waiting for the
    // insurer. A stay that cannot be sent would return Failed.
    EXPECT_EQ(send.SendChargeList(stay), ChargeListResult::Cancelled) << logged.join("\n").toStdString();
    EXPECT_EQ(shown, c.asked);
    const bool dialogs = c.asked.contains("beddays");
    QStringList expected{"[zysf]", "request=TRUE"};
    // The two codes are taken from the values the send filled in, so this list checks where they
    // stand in the request. The disease code itself is checked at the end of the test.
    expected << c.identity << "zylsh0=YB0001" << "bqbm00=" + values.YBDiagCode
             << (dialogs ? QStringList{"ptbcts=3", "crbcts=1"} : QStringList{"ptbcts=0", "crbcts=0"})
             << "ksbm00=" + values.YBDeptCode << c.tail << "[zysfmx]";
    QStringList items = kTwoItems;
    // Index 8 is just behind the first item's eight lines, so its date goes in there; the second
    // item's is appended at the end.
    if (c.dated) {
      items.insert(8, "20261201");
      items << "20261202";
    }
    EXPECT_EQ(File(c.rural ? nhDir : ybDir), expected + items);
    EXPECT_TRUE(File(c.rural ? ybDir : nhDir).isEmpty());
    // The older form's range starts at its own date: the 1st stays out.
    EXPECT_EQ(send.QSDJH0, stay.ZYID00 * 10 + 1);
    // The range closes with the blood test of the 2nd, the last document within the cut-off.
    EXPECT_EQ(send.ZZDJH0, stay.ZYID00 * 10 + 2);
    // A cancelled send must let go of its transaction, or the stay's documents would stay locked
    // for other desks.
    EXPECT_FALSE(db().holdsWrites());
  }
  // Nothing the scheme covers: the covered section names each uncovered
  // invoice item at nothing, in the order of the names' bytes.
  {
    // Heating and meals are entered in the opposite order to the one expected: 伙 (U+4F19) sorts
    // before 其 (U+5176). Heating is summed under 其他费.
    const SettleStaySpec s = testing::NthStay(++n, "V");
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261201",
                                            {Line{32, "取暖费", Money::fromCents(800), 1, {}},
                                             Line{31, "伙食费", Money::fromCents(1500), 2, {}}}});
    params = {};
    params.FQDFSSFTCZD = "N";
    auto svc = service();
    ChargeListSend send(db(), svc, settings, values, params, hooks);
    EXPECT_EQ(send.SendChargeList({s.stay, s.patient, s.insuranceStayNo, s.inpatientNo, "01", "20261201", "20261203"}),
              ChargeListResult::Cancelled);
    const QStringList l = File(ybDir);
    const auto at = std::find(l.cbegin(), l.cend(), QStringLiteral("[yb0000]"));
    ASSERT_NE(at, l.cend()) << l.join("|").toStdString();
    // The amounts are 15 times 2 for the meals and 8 for the heating. The covered section repeats
    // both names at 0 rather than staying empty.
    EXPECT_EQ(QStringList(at, at + 6),
              (QStringList{"[yb0000]", "伙食费=0", "其他费=0", "[fyb000]", "伙食费=30", "其他费=8"}));
  }
  // The disease dialog cancelled: the stay's default code goes.
  const ChargeListStay stay = Seed(++n);
  // The block above switched the dialogs off. The switches must be back at their defaults, or the
  // disease dialog would not be asked and its cancelling not tested.
  params = {};
  diseases.reset();
  auto svc = service();
  ChargeListSend send(db(), svc, settings, values, params, hooks);
  send.SendChargeList(stay);
  EXPECT_TRUE(send.RequestLines.contains("bqbm00=" + values.YBDiagCode));
  // Only the beginning is compared: J18.900 comes from the defaultDiseaseCode hook, and what may
  // follow it is left open.
  EXPECT_TRUE(values.YBDiagCode.startsWith("J18.900")) << values.YBDiagCode.toStdString();
}

// Two kinds of failure are told apart: a patient without a usable card number gets a log line,
// while a stay with nothing to send fails silently. In both, no request may be written and no
// write held.
TEST_P(ChargeListTest, AStayThatCannotBeSentSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(const ChargeListStay&)> setup;
    QString line;  // after the inpatient number; empty: no line
  };
  const std::vector<Case> cases = {
      {"card 0", [this](const ChargeListStay& s) {
         db().exec("update BM_BRXXB0 set YBKH00 = '0' where BRID00 = :b", {{":b", s.BRID00}});
       }, ",该病人的医保卡号无法得到!"},
      {"everything uploaded", [this](const ChargeListStay& s) {
         // No upload row is stored under X1 here, and still the documents count as uploaded. A
         // stamp frees a document only when it is "0" or belongs to a reversed upload.
         db().exec("update ZY_BRFY00 set YBFSDH = 'X1' where ZYID00 = :z", {{":z", s.ZYID00}});
       }, ""},
      {"everything after the cut-off", [this](const ChargeListStay& s) {
         // The 9th is past the stay's last day, the 3rd, so all three documents fall out of the
         // range.
         db().exec("update ZY_BRFY00 set CZRQ00 = '20261209' where ZYID00 = :z", {{":z", s.ZYID00}});
       }, ""},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChargeListStay stay = Seed(++n);
    c.setup(stay);
    db().commit();
    logged.clear();
    QFile::remove(ybDir + "/request.txt");
    auto svc = service();
    ChargeListSend send(db(), svc, settings, values, params, hooks);
    EXPECT_EQ(send.SendChargeList(stay), ChargeListResult::Failed);
    // The whole list is compared, so a case without a line also proves that nothing else was
    // logged.
    EXPECT_EQ(logged, c.line.isEmpty() ? QStringList{} : QStringList{"●×失败! 住院号: " + stay.ZYH000 + c.line});
    EXPECT_TRUE(File(ybDir).isEmpty());
    EXPECT_FALSE(db().holdsWrites());
  }
}

// A long stay's request, written out whole: every unsent, unsettled line of
// the range in document and line order (a reversed upload's lines among
// them), its count, and the covered and uncovered totals by invoice item.
TEST_P(ChargeListTest, ALongStaysRequestCarriesEveryUnsentLineInDocumentOrder) {
  struct Case {
    const char* name;
    std::function<void(ChargeListParams&, qint64 patient)> setup;
    // Put into the stay's fromDate. With the 3rd, the first document sent is number 7.
    QString from;  // the older form's start date; empty: the admission date
    bool rural;
    QStringList identity;
  };
  auto cardNo = [this](qint64 patient) {
    db().exec("update BM_BRXXB0 set YBKH00 = YBID00 where BRID00 = :b", {{":b", patient}});
  };
  const std::vector<Case> cases = {
      {"insured", [](auto&, qint64) {}, "", false, {"cardno=K0001"}},
      {"rural, each line dated",
       [&](auto& p, qint64 patient) {
         cardNo(patient);
         p.XNHCSLX = "Y";
       },
       "", true, {"id0000=I0001"}},
      {"older form from the 3rd",
       [&](auto& p, qint64) { p.older = true; }, "20261203", false, {"cardno=K0001"}},
  };
  const QSet<QString> uncoveredItems{"伙食费", "其他费"};
  // Items 28 and 26 share 西药费, so their amounts must come out as one total.
  const std::map<int, QString> invoiceItem{{1, "床位费"},  {9, "检查费"},  {10, "化验费"}, {19, "手术费"},
                                           {28, "西药费"}, {31, "伙食费"}, {32, "其他费"}, {26, "西药费"}};
  // Writes an amount the way the request does, without trailing zeros: 200.0100 becomes 200.01 and
  // 30.0000 becomes 30. The four decimals guarantee a point, so the zeros of a whole number such
  // as 800 are not cut.
  const auto text = [](Money m) {
    QString t = m.toString(4);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t;
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LongStay seeded = SeedLong(++n);
    ChargeListStay& stay = seeded.stay;
    if (!c.from.isEmpty()) stay.fromDate = c.from;
    params = {};
    c.setup(params, stay.BRID00);
    db().commit();
    values = {};
    QFile::remove(ybDir + "/request.txt");
    QFile::remove(nhDir + "/request.txt");
    auto svc = service();
    ChargeListSend send(db(), svc, settings, values, params, hooks);
    EXPECT_EQ(send.SendChargeList(stay), ChargeListResult::Cancelled) << logged.join("\n").toStdString();

    QStringList items;
    // Index 0 holds the covered totals, 1 the uncovered. The map is keyed by the UTF-8 bytes so
    // that walking it gives the order of the sections; the name is kept beside the sum for
    // writing.
    std::map<QByteArray, std::pair<QString, Money>> totals[2];
    int count = 0;
    for (const LongLine& l : seeded.lines) {
      const qint64 d = l.document - stay.ZYID00 * 100;
      // Dates written as yyyymmdd compare correctly as text. Document 9 is deliberately not
      // excluded, because its upload R1 was reversed.
      if (l.date < stay.fromDate || l.date > stay.toDate || d == 5 || d == 12) continue;
      // Whole range: 22 documents of eight lines, 176. From the 3rd: documents 7 to 24 without 12,
      // so 17 documents and 136 lines.
      ++count;
      // The returned lines give a negative amount, which is listed as it is and lowers its invoice
      // item's total: in document 7 it is -4.2 within 西药费.
      const Money amount = l.line.price * double(l.line.quantity);
      items << QStringLiteral("SF%1").arg(l.line.item, 3, 10, QLatin1Char('0')) << l.line.name << "无" << "次"
            << text(l.line.price) << QString::number(l.line.quantity) << text(amount) << l.date;
      // The extra date of the rural case, equal to the one just written.
      if (c.rural) items << l.date;
      const QString name = invoiceItem.at(l.line.item);
      auto& total = totals[uncoveredItems.contains(name) ? 1 : 0][name.toUtf8()];
      total.first = name;
      total.second += amount;
    }
    QStringList expected{"[zysf]", "request=TRUE"};
    expected << c.identity << "zylsh0=YB0001" << "bqbm00=" + values.YBDiagCode << "ptbcts=3" << "crbcts=1"
             << "ksbm00=" + values.YBDeptCode << "cfxms0=" + QString::number(count);
    expected << (c.rural ? "[nh0000]" : "[yb0000]");
    for (const auto& [bytes, total] : totals[0]) expected << total.first + "=" + text(total.second);
    expected << (c.rural ? "[fnh000]" : "[fyb000]");
    for (const auto& [bytes, total] : totals[1]) expected << total.first + "=" + text(total.second);
    expected << "[zysfmx]" << items;
    const QStringList written = File(c.rural ? nhDir : ybDir);
    // The length is checked on its own because the comparison below stops at the shorter list and
    // says nothing of the rest. Only the first differing line is reported; printing two lists of
    // well over a thousand lines would help nobody.
    EXPECT_EQ(written.size(), expected.size());
    const auto differ = std::mismatch(written.cbegin(), written.cend(), expected.cbegin(), expected.cend());
    if (differ.first != written.cend() && differ.second != expected.cend())
      ADD_FAILURE() << "line " << (differ.first - written.cbegin()) << ": " << differ.first->toStdString()
                    << ", expected " << differ.second->toStdString();
    // The range locked and carried: the first and last unsent document.
    EXPECT_EQ(send.QSDJH0, stay.ZYID00 * 100 + (c.from.isEmpty() ? 1 : 7));
    // Document 24 closes the range in each case, being the last of the 8th.
    EXPECT_EQ(send.ZZDJH0, stay.ZYID00 * 100 + 24);
    EXPECT_FALSE(db().holdsWrites());
  }
}

// Sends and reversals with the simulator as a process.
class ChargeListRunTest : public ChargeListTest {
 protected:
  // Replaces the cancelling wait by the real one and points the session at the fixture's folders,
  // so that a request is answered by the simulator. The simulator is only created here; each test
  // starts it with its own script of answers.
  void SetUp() override {
    ChargeListTest::SetUp();
    if (IsSkipped()) return;
    his::testing::ensureApplication();
    // The session is shared by the whole process, so it is saved before the folders are changed
    // and put back in TearDown.
    saved = Session();
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    params.FQDFSSFTCZD = "N";
    hooks.wait = [](insurance::YBWaitFailure* held) {
      return insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), {}, held);
    };
    // These values are global as well, so replies left by an earlier test are cleared.
    insurance::YB() = insurance::YBExchangeValues{};
    // Called when the insurer accepted an upload that could not be stored. It puts the upload's
    // number into the shared values, writes the reversal request and waits for the answer: 1 means
    // reversed, 0 that the request was not written or the wait did not end in Ok.
    hooks.reverseUpload = [this](const QString& djlsh) {
      insurance::YBExchangeValues& v = insurance::YB();
      v.YBReplyCardNo = "K0001";
      v.YBReplyId = "I0001";
      v.YBReplyCxdjh = djlsh;
      insurance::YBExchangeService svc(db(), settings, v, asker);
      if (!WriteReversalRequest(db(), svc, settings, v, "0", false, false)) return 0;
      return insurance::WaitForYBReply(QStringLiteral("Timer_ZYCX")) == insurance::YBWaitResult::Ok ? 1 : 0;
    };
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    // The simulator works in the fixture's folders, so it goes before the base class takes the
    // fixture down.
    sim.reset();
    if (!IsSkipped()) Session() = saved;
    ChargeListTest::TearDown();
  }
  // The connection and the values are arguments so that one test can act as two desks. A fresh
  // service and send are built per call; only the database and the values carry over.
  ChargeListResult SendOn(Database& on, insurance::YBExchangeValues& v, const ChargeListStay& stay) {
    insurance::YBExchangeService svc(on, settings, v, asker);
    ChargeListSend send(on, svc, settings, v, params, hooks);
    return send.SendChargeList(stay);
  }
  // The test's own cycle on the simulator, for the reversal.
  insurance::YBCycle Cycle() {
    insurance::YBCycle c;
    // Planned results are used up one per wait. Anything but Ok is returned at once, without
    // waiting for the simulator; a planned Ok, or an empty queue, goes on to the real wait.
    c.wait = [this](const QString& timer) {
      if (!waits.empty()) {
        const auto r = waits.front();
        waits.pop_front();
        if (r != insurance::YBWaitResult::Ok) return r;
      }
      return insurance::WaitForYBReply(timer);
    };
    c.notice = [this](const QString& caption, const QString& text) { shown << "notice:" + caption + "|" + text; };
    c.ask = [](const QString&, const QString&) { return false; };
    return c;
  }
  // A reversal of all the stay's uploads with nothing in its way; a case then changes the one or
  // two fields it is about.
  insurance::UploadReversal Reversal(const ChargeListStay& s) {
    insurance::UploadReversal r;
    r.cardNo = "K0001";
    r.insuredId = "I0001";
    r.ruralFlag = "0";
    r.stayId = s.ZYID00;
    // Far earlier than the uploads of December 2026, so the cut-off does not bar them unless a
    // case moves it.
    r.cutoff = "20010101";
    r.releaseDocuments = true;
    // It takes no argument: the number to reverse reaches the request through the shared YB()
    // values, which the tests also hand to ReverseUploads. Passing other values there would break
    // that link.
    r.write = [this] {
      insurance::YBExchangeService svc(db(), settings, insurance::YB(), asker);
      return WriteReversalRequest(db(), svc, settings, insurance::YB(), "0", false, false);
    };
    r.warning = [this](const QString& t) { shown << "warning:" + t; };
    return r;
  }
  // The reversal numbers the simulator took, once it has logged `expected`
  // of them or a few seconds passed. A request whose wait was cancelled may
  // not be taken yet, and a busy machine may show the simulator's log of a
  // request well after the file is gone.
  QStringList Reversed(qsizetype expected) {
    QStringList numbers;
    // At most 200 rounds of 50 ms, about ten seconds. What each round takes is added to the list,
    // as a request is handed out by the simulator object only once.
    for (int i = 0; i < 200; ++i) {
      for (const auto& t : sim->TakenRequests())
        for (const QString& l : t.lines)
          if (l.startsWith("cxdjh0=")) numbers << l.mid(7);
      // The file must be gone as well, or a request still lying in the folder would be answered
      // during the next case and counted there.
      if (numbers.size() >= expected && !QFile::exists(ybDir + "/request.txt")) break;
      QThread::msleep(50);
    }
    return numbers;
  }

  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
  std::deque<insurance::YBWaitResult> waits;
};

TEST_P(ChargeListRunTest, AnAcceptedUploadIsStoredAndTheNextSendFindsNothing) {
  // The first request is answered with the number UP001, whatever comes later with a plain ok. The
  // second send would thus succeed if it wrongly wrote a request.
  sim->Start({ybDir, nhDir}, {"next ok djlsh0=UP001", "* ok"});
  const ChargeListStay stay = Seed(1);
  EXPECT_EQ(SendOn(db(), insurance::YB(), stay), ChargeListResult::Sent) << logged.join("\n").toStdString();
  EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
  EXPECT_EQ(logged, QStringList{"住院号: " + stay.ZYH000 + "医保发送成功!"});
  EXPECT_EQ(Uploads(stay.ZYID00), 1);
  // The third document is past the cut-off and keeps "0".
  EXPECT_EQ(Stamps(stay.ZYID00), (QStringList{"UP001", "UP001", "0"}));
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(SendOn(db(), insurance::YB(), stay), ChargeListResult::Failed);
  // The [zysf] of the first send was already handed out above, so an empty list means the second
  // send wrote nothing.
  EXPECT_TRUE(sim->Requests().isEmpty());
}

// What a long stay's accepted upload keeps: its row over the range sent, and
// its number on each document it carried; the documents of a valid upload,
// the settled one and those after the cut-off keep theirs.
TEST_P(ChargeListRunTest, ALongStaysUploadStampsTheDocumentsItCarried) {
  sim->Start({ybDir, nhDir}, {"next ok djlsh0=UP001", "* ok"});
  const LongStay seeded = SeedLong(1);
  const qint64 stay = seeded.stay.ZYID00;
  EXPECT_EQ(SendOn(db(), insurance::YB(), seeded.stay), ChargeListResult::Sent) << logged.join("\n").toStdString();
  const auto taken = sim->TakenRequests();
  ASSERT_EQ(taken.size(), 1);
  // 22 documents of eight lines.
  EXPECT_TRUE(taken[0].lines.contains("cfxms0=176"));
  QSqlQuery q = db().select("select QSDJH0, ZZDJH0, CXBZ00 from ZY_YBFS00 where ZYID00 = :z and YBFSDH = 'UP001'",
                            {{":z", stay}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toLongLong(), stay * 100 + 1);
  // The stored range runs from 1 to 24 although documents 5 and 12 inside it were not carried.
  // Which documents belong to an upload is told by their stamps, not by the range.
  EXPECT_EQ(q.value(1).toLongLong(), stay * 100 + 24);
  EXPECT_EQ(q.value(2).toString(), "0");
  q.finish();
  QStringList expected;
  // Document 9 changes from R1 to UP001, as its old upload was reversed. 5 keeps V1, while 12 and
  // those from 25 on keep "0".
  for (int d = 1; d <= 30; ++d) expected << (d == 5 ? "V1" : d == 12 || d > 24 ? "0" : "UP001");
  EXPECT_EQ(Stamps(stay), expected);
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(ChargeListRunTest, AnUploadThatCannotBeStoredIsTakenBackAtTheInsurer) {
  // Two answers are scripted: the first accepts the upload under a number that is already taken,
  // the second accepts its reversal.
  sim->Start({ybDir, nhDir}, {"next ok djlsh0=DUP1", "next ok"});
  const ChargeListStay stay = Seed(1);
  // The stay already holds a valid upload under the number the insurer gives.
  db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, BRID00, QSDJH0, ZZDJH0, FSRQ00, FSSJ00, CXBZ00)"
            " values ('DUP1', :z, :b, 1, 1, '20261201', '08:00:00', '0')",
            {{":z", stay.ZYID00}, {":b", stay.BRID00}});
  // Committed before the send, so that the row stays whatever the failing send rolls back.
  db().commit();
  EXPECT_EQ(SendOn(db(), insurance::YB(), stay), ChargeListResult::Failed);
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[zysfcx]"}));
  EXPECT_TRUE(shown.contains("box:提示框|本次上传的费用已在医保冲销。")) << shown.join("\n").toStdString();
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains("医保上传单号已存在!")) << logged[0].toStdString();
  // None of the documents may keep DUP1; all three stay free for the next send.
  EXPECT_EQ(Stamps(stay.ZYID00), QStringList(3, "0"));
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(ChargeListRunTest, TwoDesksSendingOneStayUploadItOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  sim->Start({ybDir, nhDir}, {"* ok"});
  const ChargeListStay stay = Seed(1);
  auto other = openSecondConnection("charge_list_second_desk");
  // The second desk has its own values, as a separate program would; sharing YB() would mix the
  // two desks' replies.
  insurance::YBExchangeValues otherValues;
  QString second;
  // While the first desk awaits the insurer, the second sends the stay: it
  // waits for the first one's documents and sends nothing.
  hooks.wait = [&](insurance::YBWaitFailure* held) {
    // By now the hooks hold this very wait. The copy needs another one, or the second desk would
    // enter this function again from within.
    ChargeListHooks otherHooks = hooks;
    otherHooks.wait = [&](insurance::YBWaitFailure*) {
      second = "second desk waited for the insurer";
      return insurance::YBWaitResult::Ok;
    };
    insurance::YBExchangeService svc(*other, settings, otherValues, asker);
    ChargeListSend send(*other, svc, settings, otherValues, params, otherHooks);
    try {
      // The second desk tries once only, even if the wait is entered again.
      if (second.isEmpty()) second = send.SendChargeList(stay) == ChargeListResult::Failed ? "failed" : "sent";
    } catch (const DbError& e) {
      second = "lock";
      // The failed statement leaves the transaction unusable on PostgreSQL until it is rolled
      // back, and this connection is needed again below.
      other->rollback();
    }
    return insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), {}, held);
  };
  EXPECT_EQ(SendOn(db(), insurance::YB(), stay), ChargeListResult::Sent);
  // Either ending is right: the lock on the first desk's documents raised an error, or the second
  // desk found nothing to send.
  EXPECT_TRUE(second == "lock" || second == "failed") << second.toStdString();
  // Once the first has committed, the second finds nothing unsent.
  ChargeListHooks plain = hooks;
  plain.wait = [](insurance::YBWaitFailure*) { return insurance::YBWaitResult::Ok; };
  insurance::YBExchangeService svc(*other, settings, otherValues, asker);
  ChargeListSend again(*other, svc, settings, otherValues, params, plain);
  EXPECT_EQ(again.SendChargeList(stay), ChargeListResult::Failed);
  // One request over the whole test, counting both attempts of the second desk.
  EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
  EXPECT_EQ(Uploads(stay.ZYID00), 1);
}

TEST_P(ChargeListRunTest, AStaysUploadsAreReversedNewestSentFirst) {
  struct Case {
    const char* name;
    std::function<void(insurance::UploadReversal&, const ChargeListStay&)> setup;
    bool result;
    // In the order of asking, which is the rule under test: 9 before 10, by sending time.
    QStringList askedAtInsurer;
    // Listed by sending time, oldest first, hence "10" before "9".
    QStringList open;  // the uploads left valid
  };
  const std::vector<Case> cases = {
      {"all of the stay: 9 was sent after 10", [](auto&, auto&) {}, true, {"9", "10"}, {}},
      {"one upload", [](auto& r, auto&) { r.uploadNo = "9"; }, true, {"9"}, {"10"}},
      {"a settled upload is left", [this](auto&, const ChargeListStay& s) {
         // Document 1 belongs to upload 10. One settled document is enough to leave the whole
         // upload alone, and the run still counts as a success.
         db().exec("update ZY_BRFY00 set JZDH00 = 77 where DJH000 = :d", {{":d", s.ZYID00 * 10 + 1}});
       }, true, {"9"}, {"10"}},
      {"settled ones too when the switch allows", [this](auto& r, const ChargeListStay& s) {
         r.settledToo = true;
         db().exec("update ZY_BRFY00 set JZDH00 = 77 where DJH000 = :d", {{":d", s.ZYID00 * 10 + 1}});
       }, true, {"9", "10"}, {}},
      {"sent before the cut-off", [](auto& r, auto&) { r.cutoff = "20261231"; }, false, {}, {"10", "9"}},
      {"the request not written", [this](auto& r, auto&) { r.write = [] { return false; }; }, false, {}, {"10", "9"}},
      {"the second wait cancelled: the first stays reversed",
       [this](auto&, auto&) { waits = {insurance::YBWaitResult::Ok, insurance::YBWaitResult::Cancel}; }, false,
       {"9", "10"}, {"10"}},
      {"the insurer not told", [](auto& r, auto&) { r.tellInsurer = false; }, true, {}, {}},
      {"the send records from a later start date", [](auto& r, auto&) { r.sentFrom = "20261211"; }, true, {},
       {"10", "9"}},
  };
  // The uploads were not made through the simulator: its answers are the
  // script's, whatever its own books say.
  sim->Start({ybDir, nhDir}, QStringList(30, "next ok"));
  // A new stay per case, because a reversal is committed and could not be undone for the next one.
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChargeListStay stay = Seed(++n);
    TwoUploads(stay);
    insurance::UploadReversal r = Reversal(stay);
    // A case may end without using up its planned waits; what is left must not steer the next one.
    waits.clear();
    shown.clear();
    c.setup(r, stay);
    db().commit();
    // The result is dropped on purpose: it empties the simulator's list, so that Reversed() counts
    // this case's requests only.
    sim->TakenRequests();
    EXPECT_EQ(insurance::ReverseUploads(db(), insurance::YB(), Cycle(), r), c.result);
    EXPECT_EQ(Reversed(c.askedAtInsurer.size()), c.askedAtInsurer);
    QStringList open;
    QSqlQuery q = db().select("select YBFSDH from ZY_YBFS00 where ZYID00 = :z and CXBZ00 = '0' order by FSSJ00",
                              {{":z", stay.ZYID00}});
    while (q.next()) open << q.value(0).toString();
    EXPECT_EQ(open, c.open);
    // A reversed upload's documents are free to be sent again.
    const QStringList stamps = Stamps(stay.ZYID00);
    // Stamp and upload must agree in both directions: document 1 is free exactly when upload 10 is
    // no longer valid, and document 2 likewise with upload 9.
    EXPECT_EQ(stamps[0] == "0", !c.open.contains("10"));
    EXPECT_EQ(stamps[1] == "0", !c.open.contains("9"));
    EXPECT_FALSE(db().holdsWrites());
    if (QString(c.name).startsWith("sent before"))
      EXPECT_EQ(shown.join("|").toStdString(), QStringList{"warning:不能冲销2026年12月31日之前的医保结算记录！\r明细记录如下：\r"
                                   "日期:20261210,医保结算号:10;\r日期:20261210,医保结算号:9;\r"}.join("|").toStdString());
  }
}

// The count looks at sending time and at valid uploads only. Once 9 is reversed nothing later
// stands in the way of 10, so the count falls from 1 to 0.
TEST_P(ChargeListRunTest, OnlyTheNewestOpenUploadMayGoAlone) {
  const ChargeListStay stay = Seed(1);
  TwoUploads(stay);
  EXPECT_EQ(CountLaterUploads(db(), stay.ZYID00, "10"), 1);  // "9" was sent after it
  EXPECT_EQ(CountLaterUploads(db(), stay.ZYID00, "9"), 0);
  db().exec("update ZY_YBFS00 set CXBZ00 = '1' where YBFSDH = '9' and ZYID00 = :z", {{":z", stay.ZYID00}});
  EXPECT_EQ(CountLaterUploads(db(), stay.ZYID00, "10"), 0);
  EXPECT_FALSE(UploadRangeSettled(db(), stay.ZYID00, stay.ZYID00 * 10 + 1, stay.ZYID00 * 10 + 2));
  // Settling one of the two documents is enough for the range to count as settled.
  db().exec("update ZY_BRFY00 set JZDH00 = 77 where DJH000 = :d", {{":d", stay.ZYID00 * 10 + 2}});
  EXPECT_TRUE(UploadRangeSettled(db(), stay.ZYID00, stay.ZYID00 * 10 + 1, stay.ZYID00 * 10 + 2));
  db().rollback();
}

// The sent list's reversal rules at the desk, the insurer left untold (no
// exchange): the newest sent goes alone first whatever the list shows, a
// reversed upload is not reversed again, a settled one only when the switch
// allows, and without telling the insurer only with a supervisor's leave.
TEST_P(ChargeListTest, TheSentListsReversalRules) {
  const ChargeListStay stay = Seed(1);
  TwoUploads(stay);
  TfrmZYSF_ShowBRXX00_VKYB_NEW desk;
  // Counts the times leave was asked for, since a refusal on other grounds must come before the
  // supervisor is troubled.
  int asked = 0;
  bool allow = false;
  desk.supervisor = [&](qint64) {
    ++asked;
    return allow;
  };
  desk.RBYFS->setChecked(true);
  desk.CBFSYB->setChecked(true);
  desk.edFromDate->setDate(QDate(2026, 12, 1));
  desk.edToDate->setDate(QDate(2026, 12, 31));
  // Reloads the list and makes the upload's row the current one; the entries of Sent() stand in
  // the same order as the rows of the grid. Reversed uploads are listed too, which the later cases
  // need.
  auto select = [&](const QString& number) {
    desk.LoadList("1");
    for (int r = 0; r < int(desk.Sent().size()); ++r)
      if (desk.Sent()[size_t(r)].YBFSDH == number) desk.DBEH_YFS->setCurrentCell(r, 0);
  };
  auto open = [&] {
    QStringList l;
    QSqlQuery q = db().select("select YBFSDH from ZY_YBFS00 where ZYID00 = :z and CXBZ00 = '0' order by FSSJ00",
                              {{":z", stay.ZYID00}});
    while (q.next()) l << q.value(0).toString();
    return l;
  };
  // The cases build on each other: all work on the same stay and the same form, and each starts
  // from what the one before left. They cannot be reordered or run singly.
  struct Case {
    const char* name;
    std::function<void()> setup;
    QString mode, number;
    QString message;  // empty: none
    int supervisorAsked;
    QStringList open;
  };
  const std::vector<Case> cases = {
      {"10 before 9, which was sent later", [] {}, "1", "10",
       "请优先冲销第一条记录,即是最后一笔发送给医保的日清单!", 0, {"10", "9"}},
      {"a search hiding 9 does not change it", [&] { desk.edSRM->setText("no such stay"); }, "1", "10",
       "请优先冲销第一条记录,即是最后一笔发送给医保的日清单!", 0, {"10", "9"}},
      {"settled with the switch at N", [&] {
         desk.edSRM->clear();
         // Document 2 is the one upload 9 covers, so the newest upload, otherwise free to go, is
         // now settled.
         db().exec("update ZY_BRFY00 set JZDH00 = 77 where DJH000 = :d", {{":d", stay.ZYID00 * 10 + 2}});
         db().commit();
       }, "1", "9", "该病人已经结算,无法冲销!", 0, {"10", "9"}},
      {"the supervisor refuses", [&] {
         // Takes back the settlement of the case before, so that only the supervisor's answer
         // decides.
         db().exec("update ZY_BRFY00 set JZDH00 = 0 where ZYID00 = :z", {{":z", stay.ZYID00}});
         db().commit();
       }, "1", "9", "", 1, {"10", "9"}},
      {"the supervisor allows", [&] { allow = true; }, "1", "9", "", 1, {"10"}},
      {"9 again", [] {}, "1", "9", "该笔日清单已冲销,不能重复冲销！", 0, {"10"}},
      {"all of the stay from the reversed row", [] {}, "0", "9", "", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    // The search hides the rows; the row is chosen on the full list.
    const QString search = desk.edSRM->text();
    desk.edSRM->clear();
    select(c.number);
    // Put back after the choice, so the search is in force when the reversal runs.
    desk.edSRM->setText(search);
    messages.clear();
    asked = 0;
    desk.ReverseSelected(c.mode);
    // Where no message is expected the text looked for is the control character \x01, which does
    // not occur in the form's messages, so the search must come back false.
    EXPECT_EQ(messages.sawText(c.message.isEmpty() ? QStringLiteral("\x01") : c.message), !c.message.isEmpty());
    EXPECT_EQ(asked, c.supervisorAsked);
    EXPECT_EQ(open(), c.open);
    EXPECT_FALSE(db().holdsWrites());
  }
  // Both uploads are reversed by the last case, so every document is free again.
  EXPECT_EQ(Stamps(stay.ZYID00), QStringList(3, "0"));
}

TEST_P(ChargeListTest, TheListsFilterSortAndMoveByTheWheel) {
  const ChargeListStay first = Seed(1), second = Seed(2), third = Seed(3);
  // The second stay owes more than the others.
  const SettleStaySpec s2 = testing::NthStay(2, "V");
  // Adds 500 to the second stay. With its uploads of 60 and 20 taken off, 15 + 500 = 515 is
  // unsent, against 60 + 20 + 15 = 95 for each of the others.
  testing::SeedDocument(db(), s2, Document{s2.stay * 10 + 4, "20261206", {Line{1, "普通床位费", Money::fromCents(50000), 1, {}}}});
  TwoUploads(second);
  TfrmZYSF_ShowBRXX00_VKYB_NEW desk;
  // At the end of the month, so the documents of the 5th and 6th count as well.
  desk.QDFS_Date->setDate(QDate(2026, 12, 31));
  desk.LoadList("0");
  auto rowOf = [&](const ChargeListStay& s) {
    for (int r = 0; r < int(desk.Unsent().size()); ++r)
      if (desk.Unsent()[size_t(r)].ZYID00 == s.ZYID00) return r;
    return -1;
  };
  ASSERT_GE(rowOf(first), 0);
  ASSERT_GE(rowOf(third), 0);

  // A range on the unsent amount hides the second stay; the search field's
  // Down and the wheel move over the rows shown only.
  desk.WfsFilter->addCondition({9, QStringLiteral("未发送金额"), FilterKind::Float, "90", "100"});
  desk.WfsFilter->apply();
  EXPECT_TRUE(desk.DBEH_WFS->isRowHidden(rowOf(second)));
  EXPECT_FALSE(desk.DBEH_WFS->isRowHidden(rowOf(first)));
  desk.DBEH_WFS->setCurrentCell(rowOf(first), 0);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(desk.edSRM, &down);
  // From the first stay straight to the third: the hidden row between them is stepped over.
  EXPECT_EQ(desk.DBEH_WFS->currentRow(), rowOf(third));
  desk.DBEH_WFS->setCurrentCell(rowOf(first), 0);
  const QPointF at(5, 5);
  // An angle of -120 is one notch towards the user. It is sent to the viewport, which is where a
  // Qt scroll area receives its wheel events.
  QWheelEvent turn(at, desk.DBEH_WFS->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(desk.DBEH_WFS->viewport(), &turn);
  EXPECT_EQ(desk.DBEH_WFS->currentRow(), rowOf(third));
  // 查询 drops the filter.
  desk.BitBtn4->click();
  EXPECT_EQ(VisibleRows(desk.DBEH_WFS).size(), desk.Unsent().size());

  // The unsent amount's title: the biggest first on the second click.
  auto amounts = [&] {
    std::vector<Money> m;
    for (const UnsentStay& u : desk.Unsent()) m.push_back(u.WFSJE0);
    return m;
  };
  // Emits the header's signal directly, in place of a mouse click. The amounts are read from
  // Unsent() afterwards, so the list behind the grid must have been sorted along with the rows.
  desk.DBEH_WFS->horizontalHeader()->sectionClicked(9);
  const auto up = amounts();
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
  desk.DBEH_WFS->horizontalHeader()->sectionClicked(9);
  const auto down_ = amounts();
  // Walking backwards must be ascending, which makes the list itself descending.
  EXPECT_TRUE(std::is_sorted(down_.rbegin(), down_.rend()));
  EXPECT_EQ(desk.Unsent().front().ZYID00, second.ZYID00);

  // The sent list's upload numbers by their title, as texts.
  desk.RBYFS->setChecked(true);
  desk.edFromDate->setDate(QDate(2026, 12, 1));
  desk.edToDate->setDate(QDate(2026, 12, 31));
  // Keeps to the second stay, the only one given uploads here.
  auto numbers = [&] {
    QStringList l;
    for (const SentUpload& u : desk.Sent())
      if (u.ZYID00 == second.ZYID00) l << u.YBFSDH;
    return l;
  };
  desk.LoadList("1");
  // Before a title is clicked the newest sent stands first, so 9 leads.
  EXPECT_EQ(numbers(), (QStringList{"9", "10"}));
  desk.DBEH_YFS->horizontalHeader()->sectionClicked(9);
  // As texts "10" comes before "9", because '1' is less than '9'; sorted as numbers the first
  // click would have left the order unchanged.
  EXPECT_EQ(numbers(), (QStringList{"10", "9"}));
  desk.DBEH_YFS->horizontalHeader()->sectionClicked(9);
  EXPECT_EQ(numbers(), (QStringList{"9", "10"}));
}

// A TEST_P suite runs only once it is instantiated. The derived fixture is a suite of its own and
// does not inherit this line, so it has one too.
HIS_INSTANTIATE_DB_TEST(ChargeListTest);
HIS_INSTANTIATE_DB_TEST(ChargeListRunTest);

}  // namespace
}  // namespace his::settlement

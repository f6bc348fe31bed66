// Inpatient and record numbers at admission: numbers by letter, the record
// number that follows the inpatient number, two desks admitting at once.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <thread>

#include "core/db/stored_proc.h"
#include "patients/admission_numbers_service.h"
#include "patients/admission_service.h"
#include "patients/known_admission_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

class AdmissionNumbersTest : public testing::DbTest {
 protected:
  void Stay(qint64 id, const QString& zyh, const QString& base = {}) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00) values (:b, :m, '号', '男', 1)",
              {{":b", id}, {":m", QString("R%1").arg(id)}});
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, ZYHBAK, XM0000, FBBH00, RYRQ00, BRZT00, CYRQ00)"
              " values (:z, :b, :zyh, :bak, '号', 1, '20260101', '4', '20260105')",
              {{":z", id}, {":b", id}, {":zyh", zyh}, {":bak", base.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(base)}});
  }
  void Patient(qint64 id, const QString& mrn) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00) values (:b, :m, '号', '男', 1)",
              {{":b", id}, {":m", mrn}});
  }

  // A self-pay admission without deposit into the seeded medical ward.
  static void Fill(NewPatient& p, Admission& a, const QString& recordNo, const QString& inpatientNo) {
    p.recordNo = recordNo;
    p.name = "同时";
    p.sex = "男";
    p.birthDate = "19900101";
    p.feeCategory = "自费";
    p.accountType = "住院预交金";
    a.inpatientNo = inpatientNo;
    a.wardName = "内科病区";
    a.deptName = "内科";
    a.bed = "N09";
    a.admissionDate = "20261214";
    a.admissionTime = "11:00:00";
  }

  static QString Draw(Database& d, const QString& counter = "ZYH000", const QString& holder = {}) {
    const QString v = DrawNumber(d, counter, holder);
    if (d.inTransaction()) d.commit();
    return v;
  }
  static void GiveBack(Database& d, const QString& value, const QString& holder = {}) {
    GiveBackDrawnNumber(d, "ZYH000", value, holder);
    if (d.inTransaction()) d.commit();
  }
};

TEST_P(AdmissionNumbersTest, ALetterTakesTheNumberAfterItsHighest) {
  Stay(95001, "B0007");
  Stay(95002, "b0012");
  Stay(95003, "BX99");  // another prefix, not a number of B
  Stay(95004, "C1201", "C12");  // with the base-number rule the base counts
  Stay(95005, "D0035");
  Patient(95006, "D0040");  // a record number that followed an inpatient number
  db().commit();
  struct Case {
    QString letter, expected;
  } cases[] = {{"B", "0013"}, {"b", "0013"}, {"C", "13"}, {"D", "0041"}, {"E", "0"}, {"%", "0"}, {"", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter.toStdString());
    EXPECT_EQ(GetMaxZYHForLetter(db(), c.letter), c.expected);
  }
  const LetterInpatientNumber withRule = InpatientNoForLetter(db(), "c", true);
  EXPECT_EQ(withRule.inpatientNo, "C1301");
  EXPECT_EQ(withRule.baseNo, "C13");
  EXPECT_EQ(InpatientNoForLetter(db(), "E", false).inpatientNo, "E0");

  struct Mrn {
    QString zyh, base;
    bool rule;
    QString recordNo, workingBase;
  } mrns[] = {{"C1301", "C13", true, "C13", "C13"},
              {"C1301", "", true, "C1301", ""},
              {"C1301", "C13", false, "C1301", "C13"},
              {"D220102", "C13", true, "D22", "D22"}};
  for (const Mrn& m : mrns) {
    SCOPED_TRACE(m.zyh.toStdString());
    const RecordNumber r = MRNFromZYH(m.zyh, m.base, m.rule);
    EXPECT_EQ(r.recordNo, m.recordNo);
    EXPECT_EQ(r.workingBase, m.workingBase);
  }
}

// Both desks run in one program: the new-patient desk's number by letter and
// the known-patient desk's record number by letter are two things, and this
// file sees both declarations at once.
TEST_P(AdmissionNumbersTest, ALetterGivesEachDeskItsOwnNumberInOneProgram) {
  Stay(95011, "F0041");
  db().commit();
  const LetterInpatientNumber inpatient = InpatientNoForLetter(db(), "F", true);
  const LetterRecordNumber record = RecordNoForLetter(db(), "R", true);
  const struct {
    const char* what;
    QString got, expected;
  } cases[] = {{"inpatient number", inpatient.inpatientNo, "F004201"},
               {"its base", inpatient.baseNo, "F0042"},
               {"record number", record.recordNo, "R101"},
               {"its base", record.baseNo, "R1"}};
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_P(AdmissionNumbersTest, ALetterNumberTakenMeanwhileMovesOnInsideTheAdmission) {
  AdmissionSettings s;
  s.baseNumberRule = true;
  s.recordNoFromInpatientNo = true;
  // Two desks showed the same letter number; the first admits.
  const LetterInpatientNumber shown = InpatientNoForLetter(db(), "K", true);
  ASSERT_EQ(shown.inpatientNo, "K001");
  NewPatient p1, p2;
  Admission a1, a2;
  for (auto [p, a] : {std::pair{&p1, &a1}, std::pair{&p2, &a2}}) {
    Fill(*p, *a, MRNFromZYH(shown.inpatientNo, shown.baseNo, true).recordNo, shown.inpatientNo);
    a->baseInpatientNo = shown.baseNo;
    a->inpatientLetter = "K";
  }
  p2.name = "后到";
  const AdmissionOutcome first = ExecBRSYDEAndRYDJ(db(), p1, a1, {1, "op", 101}, s, {});
  ASSERT_TRUE(first.ok) << first.message.toStdString() << first.detail.toStdString();
  EXPECT_EQ(first.inpatientNo, "K001");
  EXPECT_EQ(first.recordNo, "K0");
  const AdmissionOutcome second = ExecBRSYDEAndRYDJ(db(), p2, a2, {1, "op", 101}, s, {});
  ASSERT_TRUE(second.ok) << second.message.toStdString() << second.detail.toStdString();
  EXPECT_EQ(second.inpatientNo, "K101");
  EXPECT_EQ(second.recordNo, "K1");
  EXPECT_EQ(db().scalar("select ZYHBAK from ZY_BRXXB0 where ZYID00 = :z", {{":z", second.stayId}}).toString(), "K1");
  EXPECT_EQ(db().scalar("select MRN000 from BM_BRXXB0 where BRID00 = :b", {{":b", second.patientId}}).toString(), "K1");
}

// A desk gives its number back when it hands over to the patient finder and
// again when it closes; another desk may have drawn the number in between.
TEST_P(AdmissionNumbersTest, ANumberGoesBackOnlyFromTheDeskThatHoldsIt) {
  auto other = openSecondConnection("numbers_second_desk");
  ASSERT_TRUE(other);
  const QString first = NewDrawHolder(), second = NewDrawHolder(), third = NewDrawHolder();
  ASSERT_NE(first, second);
  const QString n = Draw(db(), "ZYH000", first);
  ASSERT_FALSE(n.isEmpty());
  GiveBack(db(), n, first);  // handed over
  EXPECT_EQ(Draw(*other, "ZYH000", second), n) << "a given-back number is drawn again first";
  GiveBack(db(), n, first);  // the first desk closes: the number is no longer its own
  GiveBack(db(), n);         // nor anybody's who names no holder
  const QString next = Draw(db(), "ZYH000", third);
  EXPECT_NE(next, n) << "the second desk's number must not be drawn again";
  GiveBack(*other, n, second);  // its holder closes without admitting
  EXPECT_EQ(Draw(db(), "ZYH000", third), n) << "its holder's give-back returns it";
  // Draws that name no holder are given back by callers that name none.
  const QString plain = Draw(db());
  ASSERT_FALSE(plain.isEmpty());
  GiveBack(db(), plain);
  EXPECT_EQ(Draw(db()), plain);
}

// Two workstations admit at once: the second desk's whole admission runs
// while the first one's transaction is open.
TEST_P(AdmissionNumbersTest, TwoDesksAdmittingAtOnceGetDifferentNumbers) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  struct Case {
    const char* what;
    bool byLetter;
  } cases[] = {{"numbers from the counter", false}, {"numbers by letter", true}};
  AdmissionSettings s;
  s.recordNoFromInpatientNo = true;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    NewPatient p1, p2;
    Admission a1, a2;
    if (c.byLetter) {
      // Both desks showed the same number of the letter.
      const QString shown = InpatientNoForLetter(db(), "Q", false).inpatientNo;
      Fill(p1, a1, shown, shown);
      Fill(p2, a2, shown, shown);
      a1.inpatientLetter = a2.inpatientLetter = "Q";
    } else {
      const QString mine = Draw(db());
      Fill(p1, a1, mine, mine);
      a1.drawnInpatientNo = mine;
    }
    p2.name = "另一台";
    AdmissionOutcome second;
    std::thread other;
    AdmissionPeers peers;
    a1.deposit = Money::fromCents(100);
    // The first desk's admission is open (its stay written) when the second starts.
    peers.postDeposit = [&](Database&, const DepositPosting&) {
      other = std::thread([&, n] {
        Database conn(QString("second_desk_%1").arg(n));
        conn.connect(db().settings());
        if (!c.byLetter) {
          const QString drawn = Draw(conn);
          Fill(p2, a2, drawn, drawn);
          a2.drawnInpatientNo = drawn;
        }
        second = ExecBRSYDEAndRYDJ(conn, p2, a2, {1, "op", 101}, s, {});
        conn.disconnect();
      });
      QThread::msleep(500);
      StepResult r;
      r.id = 1;
      return r;
    };
    const AdmissionOutcome first = ExecBRSYDEAndRYDJ(db(), p1, a1, {1, "op", 101}, s, peers);
    if (other.joinable()) other.join();
    ASSERT_TRUE(first.ok) << first.message.toStdString() << first.detail.toStdString();
    ASSERT_TRUE(second.ok) << second.message.toStdString() << second.detail.toStdString();
    EXPECT_NE(first.inpatientNo, second.inpatientNo);
    EXPECT_NE(first.recordNo, second.recordNo);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYH000 in (:a, :b)",
                          {{":a", first.inpatientNo}, {":b", second.inpatientNo}})
                  .toInt(),
              2);
  }
}

HIS_INSTANTIATE_DB_TEST(AdmissionNumbersTest);

}  // namespace
}  // namespace his::patients

// The demo hospital as setup-demo makes it and as its workstation files lay
// it out: a cashier finds a stay by inpatient number, by bed and by the card
// on the demo's patient-card reader; the desks' lists have rows; the papers
// go to PDF files in a folder of the program folder.
#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "charges/charge_finder_service.h"
#include "core/base/ini_file.h"
#include "core/devices/card_reader.h"
#include "deposits/deposit_desk_service.h"
#include "insurance/yb_rules_service.h"
#include "patients/admission_desk_service.h"
#include "printing/print_job.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his {
namespace {

const QString kConfig = his::testing::SourceDir() + "/config/";

class DemoHospitalTest : public testing::DbTest {
 protected:
  qint64 stayOf(const QString& inpatientNo) {
    return db().scalar("select ZYID00 from ZY_BRXXB0 where ZYH000 = :z", {{":z", inpatientNo}}).toLongLong();
  }
  int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

// The demo's patient-card reader: the reader of Login.INI [ICK] whose card
// kinds (BRKL, one list per reader) are not empty, on its port (COM).
struct PatientReader {
  int port = 0;
  QString kind;
};
PatientReader DemoPatientReader() {
  const IniFile ini(kConfig + "Login.INI");
  const QStringList ports = ini.value("ICK", "COM").split(';');
  const QStringList kinds = ini.value("ICK", "BRKL").split(';');
  for (int i = 0; i < kinds.size() && i < ports.size(); ++i)
    if (!kinds[i].trimmed().isEmpty()) return {ports[i].trimmed().toInt(), kinds[i].split(',').first().trimmed()};
  return {};
}

// Every stay in hospital is reached at the deposit desk (F4) and in the
// charge finder (F5) by its inpatient number and by its ward and bed, the
// bed typed as the cashier reads it off the bed (without the ward's prefix).
TEST_P(DemoHospitalTest, EveryStayInHospitalIsFoundByInpatientNumberAndByWardAndBed) {
  QSqlQuery q = db().select(
      "select s.ZYID00, s.ZYH000, s.RYCWH0, s.DQBQ00, b.CHQZ00, b.BMMC00 from ZY_BRXXB0 s "
      "join BM_BMBM00 b on b.BMBH00 = s.DQBQ00 where s.CYRQ00 is null order by s.ZYID00");
  int stays = 0;
  while (q.next()) {
    ++stays;
    const qint64 stay = q.value(0).toLongLong();
    const QString number = q.value(1).toString().trimmed(), bed = q.value(2).toString().trimmed();
    const int ward = q.value(3).toInt();
    const QString prefix = q.value(4).toString().trimmed(), wardName = q.value(5).toString().trimmed();
    SCOPED_TRACE(number.toStdString() + " in " + bed.toStdString());
    ASSERT_TRUE(bed.startsWith(prefix) && bed.size() > prefix.size());
    const QString typedBed = bed.mid(prefix.size());
    struct Way {
      const char* what;
      deposits::StaySearch desk;
      charges::StayQuery finder;
    } ways[] = {
        {"inpatient number", {QString(), number, QString(), QString(), -1},
         {charges::kModeCharge, false, QString(), number, QString(), QString(), QString(), QString(), 0}},
        {"ward and bed", {QString(), QString(), typedBed, prefix, ward},
         {charges::kModeCharge, false, QString(), QString(), QString(), typedBed, wardName, prefix, 0}},
    };
    for (const Way& w : ways) {
      SCOPED_TRACE(w.what);
      EXPECT_EQ(deposits::FindStay(db(), w.desk).stayId, stay);
      const charges::PickRows rows = charges::SearchStays(db(), w.finder);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows.front().value("ZYID00").toLongLong(), stay);
    }
    // Its bed is taken by it.
    EXPECT_EQ(db().scalar("select ZYID00 from BM_CWK000 where CH0000 = :c and CWZT00 = '1'", {{":c", bed}}).toLongLong(),
              stay);
  }
  EXPECT_GE(stays, 4);
}

// The card lying on the demo's patient-card reader belongs to a patient in
// hospital, and every patient of the demo holds a valid card of that kind.
TEST_P(DemoHospitalTest, TheCardOnTheDemoPatientReaderFindsItsPatientsStay) {
  const PatientReader reader = DemoPatientReader();
  ASSERT_GT(reader.port, 0);
  ASSERT_EQ(db().scalar("select count(*) from IC_KLDM00 where KLDH00 = :k and SYBZ00 <> '0'", {{":k", reader.kind}})
                .toInt(),
            1);
  StandInCardReader cards(kConfig + "card.ini");
  QString data1, data2;
  ASSERT_EQ(cards.readChip("1", reader.port, QString(), reader.kind, &data1, &data2), 0);
  // The employee card stays on the other reader for the log-in by card.
  QString other1, other2;
  ASSERT_EQ(cards.readChip("1", 1, QString(), QStringLiteral("SLE4442"), &other1, &other2), 0);
  EXPECT_EQ(db().scalar("select YGBH00 from IC_YHXX00 where ICKH00 = :k", {{":k", other1}}).toInt(), 1001);
  // The registered card: number and inner number as the reader gives them.
  EXPECT_EQ(db().scalar("select count(*) from IC_YHXX00 where ICKH00 = :k and ICKNBH = :n and ZT0000 = '1' "
                        "and BRID00 is not null",
                        {{":k", data1}, {":n", data2}})
                .toInt(),
            1);
  deposits::StaySearch desk;
  desk.cardNo = data1;
  const qint64 stay = deposits::FindStay(db(), desk).stayId;
  EXPECT_EQ(stay, stayOf(QStringLiteral("0000000101")));
  charges::StayQuery finder;
  finder.mode = charges::kModeCharge;
  finder.byCard = true;
  finder.cardNo = data1;
  const charges::PickRows rows = charges::SearchStays(db(), finder);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().value("ZYID00").toLongLong(), stay);
  EXPECT_EQ(count("select count(*) from BM_BRXXB0 p where not exists (select 1 from IC_YHXX00 c "
                  "where c.BRID00 = p.BRID00 and c.ZT0000 = '1' and c.ICKNBH = c.ICKH00)"),
            0);
}

// The lists the admission desks fill from the demo's dictionaries have rows:
// wards with departments and free beds, fee categories, the insurer's
// admission categories (the returning patient's 入院类别), admission routes,
// treatment kinds, and a disease catalogue for the diagnosis.
TEST_P(DemoHospitalTest, TheAdmissionDesksListsHaveRows) {
  const QStringList wards = patients::ListAdmissionWards(db(), 0, QString());
  ASSERT_FALSE(wards.isEmpty());
  for (const QString& ward : wards) {
    SCOPED_TRACE(ward.toStdString());
    EXPECT_FALSE(patients::DepartmentsOfWard(db(), ward).isEmpty());
    EXPECT_GE(patients::FreeBedsOfWard(db(), ward).size(), 3);
  }
  struct List {
    const char* what;
    QStringList rows;
  } lists[] = {
      {"fee categories", patients::ListFeeCategories(db(), QStringLiteral("-1"))},
      {"account types", patients::ListAccountTypes(db())},
      {"insurer's admission categories", insurance::YBAdmissionCategoryNames(db(), QStringLiteral("0"))},
      {"admission routes", patients::ListDictionary(db(), QStringLiteral("入院途径"))},
      {"treatment kinds", patients::ListDictionary(db(), QStringLiteral("治疗类别"))},
  };
  for (const List& l : lists) EXPECT_FALSE(l.rows.isEmpty()) << l.what;
  EXPECT_GE(count("select count(*) from ZS_ICD900"), 5);
}

// The first treatment slip of any of the demo's accounting items is number
// 1, not 0: the slip prints the item's next serial, then moves it on.
TEST_P(DemoHospitalTest, TheFirstTreatmentSlipOfAnItemIsNumberOne) {
  EXPECT_GT(count("select count(*) from BM_YYHSXM"), 0);
  EXPECT_EQ(count("select count(*) from BM_YYHSXM where NVL(XMXLH0, 0) < 1"), 0);
}

// Receipts, slips, invoices and wristbands of the demo workstation become PDF
// files in one folder inside its program folder (wherever the program was
// started from), and each print switches to its role's printer.
TEST_P(DemoHospitalTest, TheDemoWorkstationsPapersGoToOneFolderInsideItsProgramFolder) {
  const IniFile ini(kConfig + "Login.INI");
  QStringList printers = {ini.value("Printer", "QTPrint"), ini.value("Printer", "FPPrint")};
  for (const int op : {0, 1001})
    for (const char* role : {"SF_WDPrinterM", "ZY_QDPRINTER"})
      printers << db().scalar("select VALUE0 from XT_YHCS00 where YGBH00 = :g and NAME00 = :n",
                              {{":g", op}, {":n", QString::fromLatin1(role)}})
                      .toString();
  const QString folder = printing::PdfPrinterFolder(printers.first());
  EXPECT_TRUE(folder.startsWith(QDir(programDir()).absolutePath() + "/")) << folder.toStdString();
  for (const QString& p : printers) EXPECT_EQ(printing::PdfPrinterFolder(p), folder) << p.toStdString();
  EXPECT_EQ(db().scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_SFYDDYJ'").toString().trimmed(), "Y");
}

// Every demo stay is charged as one the admission desk made: to the deposit
// account (LBBH00 2), which the patient holds, with a resident and an
// admitting doctor of the staff named beside their numbers. Without them
// charge entry asks for the account category and for each line's doctor.
TEST_P(DemoHospitalTest, EveryStayChargesToItsPatientsDepositAccountWithItsDoctors) {
  QSqlQuery q = db().select(
      "select s.ZYH000, s.LBBH00, "
      "(select count(*) from ZY_BRZHXX a where a.BRID00 = s.BRID00 and a.JFLBID = 2), "
      "(select count(*) from BM_YGBM00 d where d.YGBH00 = s.SXYS00 and d.XM0000 = s.SXYSXM), "
      "(select count(*) from BM_YGBM00 d where d.YGBH00 = s.SZYS00 and d.XM0000 = s.SZYSXM) "
      "from ZY_BRXXB0 s order by s.ZYID00");
  int stays = 0;
  while (q.next()) {
    ++stays;
    SCOPED_TRACE(q.value(0).toString().toStdString());
    EXPECT_EQ(q.value(1).toString().trimmed(), "2");
    EXPECT_EQ(q.value(2).toInt(), 1) << "its deposit account";
    EXPECT_EQ(q.value(3).toInt(), 1) << "its resident doctor";
    EXPECT_EQ(q.value(4).toInt(), 1) << "its admitting doctor";
  }
  EXPECT_GE(stays, 5);
}

// The admission request and the blood donation of the patient finder's demo
// rows belong to a demo patient, the donation to that patient's stay.
TEST_P(DemoHospitalTest, TheFinderRecordsBelongToTheDemosPatientsAndStays) {
  EXPECT_GE(count("select count(*) from YS_BRZYSQ"), 1);
  EXPECT_EQ(count("select count(*) from YS_BRZYSQ r where not exists "
                  "(select 1 from BM_BRXXB0 p where p.BRID00 = r.BRID00)"),
            0);
  EXPECT_GE(count("select count(*) from ZY_XYBRXX"), 1);
  EXPECT_EQ(count("select count(*) from ZY_XYBRXX x where not exists (select 1 from ZY_BRXXB0 s "
                  "where s.ZYID00 = x.ZYID00 and s.BRID00 = x.BRID00 and s.ZYH000 = x.ZYH000)"),
            0);
}

HIS_INSTANTIATE_DB_TEST(DemoHospitalTest);

}  // namespace
}  // namespace his

// The rural scheme's data file of a settled stay, both engines: its bytes
// (GBK, CR LF, the discharge date and the invoice serial, then the charges
// in the order they were charged), each refusal in the order it is checked,
// the patients it says nothing about, and nothing part-written left behind.
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "cashier/hzyl_data_file.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;
using his::testing::DbTest;

namespace {

// One settled stay is built from fixed ids, and both tests change its rows or the settings in
// place and then call Make. Make runs the generator and returns its result, while FilePath and
// Bytes look at what reached the disk. Because a test may alter the stay many times, Seed has to
// work as a reset as well as a first fill.
class HZYLDataFileTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before Seed touches the database.
    if (IsSkipped() || HasFatalFailure()) return;
    settings.on = QStringLiteral("Y");
    // This subfolder does not exist yet; the first successful run has to create it as well as the
    // certificate's folder inside it.
    settings.dataPath = dir.path() + "/hzyl";
    settings.feeCategory = QStringLiteral("7");
    Seed();
  }
  // 黄强 of the scheme (fee category 7), discharged, settled on paper 00000042.
  void Seed() {
    // 60002 and 61002 are never inserted here: two refusal cases renumber the patient or the stay
    // to them, and those rows would otherwise outlive the next Seed.
    for (const char* sql : {"delete from BM_BRXXB0 where BRID00 in (60001, 60002)", "delete from ZY_BRXXB0 where ZYID00 in (61001, 61002)",
                            "delete from ZY_PJSYQK where PJH000 = 62001", "delete from ZY_JZB000 where JZDH00 = 63001",
                            "delete from BM_HZYLFP", "delete from ZY_FYMX00 where ZYID00 = 61001",
                            "delete from BM_YBSFDY where FBBH00 = 7"})
      db().exec(sql);
    // The scheme is decided by FBBH00 in this row: the case that sets it to 3 leaves the stay's
    // own FBBH00 at 7 and still expects silence.
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, FBBH00, BRGFZH) values (60001, '黄强', 7, 'HZ3301')");
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, CYRQ00) "
              "values (61001, 60001, 'R0001', '黄强', 7, '20260305')");
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00) values (62001, 3, '00000042')");
    // The invoice serial is reached in two steps: settlement 63001 gives paper 62001, whose PJXH00
    // is 00000042.
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, PJH000) values (63001, 61001, 60001, 62001)");
    db().exec("insert into BM_HZYLFP (BH0000, XMMC00) values ('01', '床位费'), ('02', '化验费')");
    // The charge of 2 March goes in first and with the lower id, so a file ordered by id or
    // insertion would differ from the expected one, which starts with the charge of 1 March.
    Line(9100001, 1, "普通床位费", "床", "日", "30", "2", "20260302", "08:00:00");
    Line(9100002, 10, "血常规", "", "次", "20", "1", "20260301", "10:30:00");
    Map(1, "01", "Y", "0.1");
    Map(10, "02", "N", "1");
    db().commit();
  }
  // HJJE00 is stored as 0 because the expected file lines carry quantity and unit price but no
  // total.
  void Line(qint64 id, int item, const char* name, const char* spec, const char* unit, const char* price,
            const char* qty, const char* day, const char* time) {
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
              "HJJE00, SFYP00, CZRQ00, CZSJ00) values (:id, 1, 61001, 60001, :xm, :mc, :gg, :dw, :dj, :sl, 0, 'N', :rq, :sj)",
              {{":id", id}, {":xm", item}, {":mc", QString::fromUtf8(name)}, {":gg", QString::fromUtf8(spec)},
               {":dw", QString::fromUtf8(unit)}, {":dj", price}, {":sl", qty}, {":rq", day}, {":sj", time}});
  }
  // Deleting first lets a call replace the item's mapping for category 7 instead of adding a
  // second one.
  void Map(int item, const char* category, const char* insured, const QVariant& ratio) {
    db().exec("delete from BM_YBSFDY where SFXMID = :xm and FBBH00 = 7", {{":xm", item}});
    db().exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZYFP, SFYBXM, BZ0000) values (:xm, 'N', 7, :fp, :yb, :bl)",
              {{":xm", item}, {":fp", category}, {":yb", insured}, {":bl", ratio}});
  }
  HZYLFileResult Make(const QString& settlement = "63001") {
    HZYLFileResult r = MakeHZYLDataFile(db(), settings, "60001", "61001", settlement);
    // Ends a transaction the generator may leave open, so the next change in a test starts outside
    // it.
    if (db().inTransaction()) db().commit();
    return r;
  }
  QString FilePath() const { return settings.dataPath + "/HZ3301/HZ3301_黄强.hzyl"; }
  // A file that cannot be opened reads as empty, so a missing file shows up as a failed
  // comparison.
  QByteArray Bytes() const {
    QFile f(FilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  HZYLSettings settings;
};

TEST_P(HZYLDataFileTest, TheFileCarriesTheDischargeTheInvoiceAndTheChargesInTheirOrder) {
  const HZYLFileResult r = Make();
  ASSERT_EQ(r.kind, HZYLFileResult::Written) << r.message.toStdString();
  EXPECT_EQ(r.message, QStringLiteral("农村合作医疗接口文件生成成功！"));
  EXPECT_EQ(r.path, FilePath());
  // In the first charge line the empty specification leaves two semicolons together after 02;
  // quantity 1, unit 次, price 20, ratio 1 and the insured mark N follow. The last line ends in CR
  // LF too.
  const QString expected = QStringLiteral(
      "2026-03-05;00000042\r\n"
      "血常规;10;化验费;02;;1;次;20;1;N;20260301 10:30:00\r\n"
      "普通床位费;1;床位费;01;床;2;日;30;0.1;Y;20260302 08:00:00\r\n");
  // Comparing encoded bytes rather than text makes a wrong encoding or a bare LF fail.
  QStringEncoder gbk("GBK");
  EXPECT_EQ(Bytes(), QByteArray(gbk(expected)));
  // Nothing else beside it.
  EXPECT_EQ(QDir(settings.dataPath + "/HZ3301").entryList(QDir::Files), QStringList{"HZ3301_黄强.hzyl"});
  // A paper numbered "0" names the settlement instead.
  db().exec("update ZY_PJSYQK set PJXH00 = '0' where PJH000 = 62001");
  db().commit();
  ASSERT_EQ(Make().kind, HZYLFileResult::Written);
  EXPECT_TRUE(Bytes().startsWith("2026-03-05;63001\r\n"));
}

// The checks in their order, each stopping the file; a written file of an
// earlier run is gone once the lines are read.
TEST_P(HZYLDataFileTest, EachRefusalInItsOrder) {
  // The change is applied to a freshly seeded stay, and told needs to be only a part of the
  // message, since it is matched with contains.
  struct Case {
    const char* name;
    std::function<void(Database&, HZYLSettings&)> change;
    QString settlement;
    const char* told;  // empty: silent
    bool dialog;
  } cases[] = {
      {"switched off", [](Database&, HZYLSettings& s) { s.on = "N"; }, "63001", "", false},
      {"no stay", [](Database& db, HZYLSettings&) { db.exec("update ZY_BRXXB0 set ZYID00 = 61002 where ZYID00 = 61001"); },
       "63001", "查找不到ZY_BRXXB0.ZYID00=61001的记录!", false},
      {"not discharged", [](Database& db, HZYLSettings&) { db.exec("update ZY_BRXXB0 set CYRQ00 = null where ZYID00 = 61001"); }, "63001", "",
       false},
      {"no patient", [](Database& db, HZYLSettings&) { db.exec("update BM_BRXXB0 set BRID00 = 60002 where BRID00 = 60001"); }, "63001",
       "查找不到BM_BRXXB0.BRID00=60001的记录!", false},
      {"outside the scheme", [](Database& db, HZYLSettings&) { db.exec("update BM_BRXXB0 set FBBH00 = 3 where BRID00 = 60001"); }, "63001", "",
       false},
      {"no certificate", [](Database& db, HZYLSettings&) { db.exec("update BM_BRXXB0 set BRGFZH = '0' where BRID00 = 60001"); }, "63001",
       "该病人没有对应的医疗证号!,合作医疗接口数据生成中止.", false},
      {"a certificate leading out of the folder",
       [](Database& db, HZYLSettings&) { db.exec("update BM_BRXXB0 set BRGFZH = '../HZ3301' where BRID00 = 60001"); }, "63001",
       "不能用作文件名", false},
      {"a name the code page cannot carry", [](Database& db, HZYLSettings&) { db.exec("update BM_BRXXB0 set BRXM00 = '黄强😀' where BRID00 = 60001"); },
       "63001", "不能表示的字符", false},
      {"no invoice", [](Database&, HZYLSettings&) {}, "63009", "查找不到对应的发票信息! ", false},
      {"a folder that cannot be made", [](Database&, HZYLSettings& s) { s.dataPath += "/deeper/still"; }, "63001",
       "创建不成功,请与系统管理员联系!", false},
      {"an item without category before a bad ratio",
       [](Database& db, HZYLSettings&) {
         // Two faults at once, on different items: the expected text is the missing category of
         // 血常规, which pins that check ahead of the ratio check.
         db.exec("update BM_YBSFDY set YBZYFP = '' where SFXMID = 10");
         db.exec("update BM_YBSFDY set BZ0000 = null where SFXMID = 1");
       },
       "63001", "以下药品项目对应的类别代码为空!\r\n\r\n血常规", true},
      {"an empty ratio", [](Database& db, HZYLSettings&) { db.exec("update BM_YBSFDY set BZ0000 = null where SFXMID = 1"); },
       "63001", "以下药品项目设置的减免比例有错!\r\n\r\n普通床位费", true},
      {"a value holding the separator",
       [](Database& db, HZYLSettings&) { db.exec("update ZY_FYMX00 set XMGG00 = '10ml;2支' where MXID00 = 9100002"); }, "63001",
       "以下药品项目的内容含有分号或换行符!\r\n\r\n血常规", true},
      {"a line break in a value",
       [](Database& db, HZYLSettings&) { db.exec("update ZY_FYMX00 set XMDW00 = :dw where MXID00 = 9100001", {{":dw", "日\n"}}); },
       "63001", "以下药品项目的内容含有分号或换行符!\r\n\r\n普通床位费", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a file already in place, the later check that it is gone would prove nothing. It
    // also shows that the previous case was fully undone.
    ASSERT_EQ(Make().kind, HZYLFileResult::Written);  // the file of an earlier run
    // Seed restores only rows, so the settings a case may change are kept here.
    HZYLSettings before = settings;
    c.change(db(), settings);
    db().commit();
    const HZYLFileResult r = Make(c.settlement);
    if (QString::fromUtf8(c.told).isEmpty()) {
      EXPECT_EQ(r.kind, HZYLFileResult::Silent);
    } else {
      // EXPECT rather than ASSERT lets a failing case still reach the restore below, so the
      // following ones start clean.
      EXPECT_EQ(r.kind, HZYLFileResult::Refused);
      EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.told))) << r.message.toStdString();
      EXPECT_EQ(r.dialog, c.dialog);
    }
    // A refusal after the lines were read leaves no file, old or half-written.
    if (c.dialog) EXPECT_FALSE(QFile::exists(FilePath()));
    EXPECT_TRUE(QDir(settings.dataPath + "/HZ3301").entryList({"*.part"}, QDir::Files).isEmpty());
    // Back as it was.
    settings = before;
    // Deletes and reinserts the stay, undoing whatever rows the case changed, and commits.
    Seed();
  }
}

// TEST_P bodies run only for the parameters a suite is instantiated with, so without this line
// neither test would execute.
HIS_INSTANTIATE_DB_TEST(HZYLDataFileTest);

}  // namespace

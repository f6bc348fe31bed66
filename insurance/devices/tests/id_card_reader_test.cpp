// The identity-card reader through its stand-in: a read, no card, a wrong
// port, a failed read that leaves nothing of the previous card, and the
// photo removed by clearing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"
#include "insurance/devices/id_card_reader.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

class IdCardReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    setProgramDir(dir.path());
    file = dir.filePath("idcard.ini");
    library = std::make_unique<StandInIdCardLibrary>(file);
    SetIdCardLibrary(library.get());
    set("READER", "PORT", "2");
    set("CARD", "NAME", "张三");
    set("CARD", "SEX", "男");
    set("CARD", "NATION", "汉");
    set("CARD", "BIRTH", "19800101");
    set("CARD", "IDNO", "110101198001010011");
    set("CARD", "ADDRESS", "演示市人民路1号");
    set("CARD", "DEPT", "演示市公安局");
    set("CARD", "START", "20200101");
    set("CARD", "END", "20400101");
    set("CARD", "RESERVE", "R");
    set("CARD", "PHOTO", "zp.bmp");
    QFile photo(dir.filePath("zp.bmp"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("BM-photo-bytes");
  }
  void TearDown() override {
    // Has to come before the record is blanked: the photo is deleted through the path in
    // photoFile, which blanking would lose.
    ClearIDCardFields();
    IDCardInfo() = TIcdInfo{};
    // The global pointer must let go of the library before the fixture's members are destroyed.
    SetIdCardLibrary(nullptr);
    setProgramDir(QString());
    Session() = SessionState{};
  }
  void set(const QString& s, const QString& k, const QString& v) { IniFile::writeValue(file, s, k, v); }

  QTemporaryDir dir;
  QString file;
  std::unique_ptr<StandInIdCardLibrary> library;
};

TEST_F(IdCardReaderTest, ReadsTheCardAndItsPhoto) {
  ASSERT_TRUE(ReadIDCard(2));
  const TIcdInfo& i = IDCardInfo();
  EXPECT_EQ(i.name, "张三");
  EXPECT_EQ(i.sex, "男");
  EXPECT_EQ(i.nation, "汉");
  EXPECT_EQ(i.birth, "19800101");
  EXPECT_EQ(i.idNo, "110101198001010011");
  EXPECT_EQ(i.address, "演示市人民路1号");
  EXPECT_EQ(i.authority, "演示市公安局");
  EXPECT_EQ(i.validFrom, "20200101");
  EXPECT_EQ(i.validTo, "20400101");
  EXPECT_EQ(i.reserve, "R");
  ASSERT_TRUE(QFile::exists(i.photoFile));
  EXPECT_FALSE(i.photoFile.startsWith(dir.path()));  // private, not in the program folder
  QFile photo(i.photoFile);
  ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
  EXPECT_EQ(photo.readAll(), QByteArray("BM-photo-bytes"));
}

TEST_F(IdCardReaderTest, FailuresNameTheirCauseAndLeaveNoCardBehind) {
  ASSERT_TRUE(ReadIDCard(2));
  // Kept aside because the failed read empties the record, path included.
  const QString photo = IDCardInfo().photoFile;
  EXPECT_FALSE(ReadIDCard(1));
  EXPECT_EQ(IDCardInfo().error, "窜口打开失败");
  EXPECT_TRUE(IDCardInfo().name.isEmpty());
  EXPECT_FALSE(QFile::exists(photo));

  // Reads the card again so that the second kind of failure also has data to clear away.
  ASSERT_TRUE(ReadIDCard(2));
  set("READER", "CARD", "N");
  EXPECT_FALSE(ReadIDCard(2));
  EXPECT_EQ(IDCardInfo().error, "读取失败，请检查卡片是否正确放置");
  EXPECT_TRUE(IDCardInfo().idNo.isEmpty());
  EXPECT_TRUE(IDCardInfo().photoFile.isEmpty());
}

TEST_F(IdCardReaderTest, ClearKeepsReserveAndErrorAndDeletesThePhoto) {
  EXPECT_FALSE(ReadIDCard(3));
  ASSERT_TRUE(ReadIDCard(2));
  // Set by hand after a successful read, to show that clearing leaves this field alone.
  IDCardInfo().error = "earlier";
  const QString photo = IDCardInfo().photoFile;
  // An empty picture in the program folder itself; clearing removes it along with the private copy
  // named in photoFile.
  QFile zp(programFile("ZP.BMP"));
  ASSERT_TRUE(zp.open(QIODevice::WriteOnly));
  zp.close();
  ClearIDCardFields();
  EXPECT_TRUE(IDCardInfo().name.isEmpty());
  EXPECT_TRUE(IDCardInfo().validTo.isEmpty());
  EXPECT_EQ(IDCardInfo().reserve, "R");
  EXPECT_EQ(IDCardInfo().error, "earlier");
  EXPECT_FALSE(QFile::exists(photo));
  EXPECT_FALSE(QFile::exists(programFile("ZP.BMP")));
}

TEST_F(IdCardReaderTest, OpeningAtStartUp) {
  Session().IDCardReaderOn = "N";
  EXPECT_FALSE(OpenIDCardReader());
  Session().IDCardReaderOn = "Y";
  // The switch alone is not enough: the port must be the one the reader answers on, so 1 fails and
  // 2 opens.
  Session().IDCardReaderPort = 1;
  EXPECT_FALSE(OpenIDCardReader());
  Session().IDCardReaderPort = 2;
  EXPECT_TRUE(OpenIDCardReader());
}

// Runs without the fixture, so it restores the session and program folder itself.
TEST(IdCardReaderLibrary, WithoutAStandInTheLibraryIsMissing) {
  QTemporaryDir dir;
  setProgramDir(dir.path());
  SetIdCardLibrary(nullptr);
  Session().IDCardReaderOn = "Y";
  EXPECT_FALSE(OpenIDCardReader());
  EXPECT_FALSE(ReadIDCard(1));
  // A missing library gives the same text as a port that cannot be opened.
  EXPECT_EQ(IDCardInfo().error, "窜口打开失败");
  Session() = SessionState{};
  setProgramDir(QString());
}

}  // namespace
}  // namespace his::insurance

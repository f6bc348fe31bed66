/*
 * Pins the results of four helpers: turning a 15-digit number into 18 characters, writing a
 * one-line file, finding a running process and choosing the look of a card number field. The
 * conversion and style tests walk tables and print the failing input; the file test works in a
 * temporary folder, and the process test looks for the test program itself.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/base/small_routines.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Expected check characters worked out by hand with ISO 7064 MOD 11-2:
// check = (12 - (weighted sum mod 11)) mod 11, 10 written as x.
struct IdCase {
  const char* input;
  const char* expected;
};

TEST(ConvertIdNo15To18, ConvertsFifteenDigitNumbers) {
  // The digits 19 go in after the sixth digit before the sum is taken, so 440524800101001 is
  // summed as 44052419800101001.
  const IdCase cases[] = {
      // sum 196, remainder 9 -> 3
      {"440524800101001", "440524198001010013"},
      // the standard's own example: sum 167, remainder 2 -> x
      {"110105491231002", "11010519491231002x"},
      // sum 235, remainder 4 -> 8
      {"320311770706001", "320311197707060018"},
  };
  for (const IdCase& c : cases) {
    const QString out = ConvertIdNo15To18(c.input);
    EXPECT_EQ(out, QString(c.expected)) << c.input;
    EXPECT_EQ(out.size(), 18);
    EXPECT_TRUE(out.startsWith(QString(c.input).left(6) + "19"));
  }
}

TEST(ConvertIdNo15To18, RejectsOtherTexts) {
  // Length alone does not decide: the last two texts have 15 characters but hold a letter or a
  // blank.
  for (const char* bad : {"", "44052480010100", "4405248001010011", "11010519491231002X", "44052480010100A",
                          "4405248001 1001"})
    EXPECT_EQ(ConvertIdNo15To18(bad), QString()) << bad;
}

TEST(WriteTextFile, ReplacesTheFileWithOneLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath("card.txt");
  {
    // The old content is longer than the new line, so a write without truncation would leave its
    // tail behind. The inner scope closes the file before WriteTextFile runs.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("an older and much longer content\r\nsecond line\r\n");
  }
  ASSERT_TRUE(WriteTextFile("6222020200112233", path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("6222020200112233\r\n"));
}

TEST(IsProcessRunning, FindsThisProgramByNameOrPath) {
  testing::ensureApplication();
  const QString path = QCoreApplication::applicationFilePath();
  const QString name = QFileInfo(path).fileName();
  EXPECT_TRUE(IsProcessRunning(name));
  EXPECT_TRUE(IsProcessRunning(name.toUpper()));
  EXPECT_TRUE(IsProcessRunning(path));
  EXPECT_FALSE(IsProcessRunning("no_such_program_4711.exe"));
  EXPECT_FALSE(IsProcessRunning(""));
}

struct StyleCase {
  bool ic;
  int mode;
  bool button, password, readOnly, tabStop, recolour;
};

TEST(CardNoEditStyle, FollowsTheCardConfiguration) {
  // In these rows the button follows ic, while mode 0 goes with read-only, recoloured and no tab
  // stop. The password flag depends on both values.
  const StyleCase cases[] = {
      {false, 0, false, false, true, false, true},
      {true, 0, true, true, true, false, true},
      {true, 1, true, true, false, true, false},
      {false, 3, false, true, false, true, false},
      {true, 2, true, false, false, true, false},
  };
  for (const StyleCase& c : cases) {
    const CardNoEditStyle s = CardNoEditStyleFor({c.ic, c.mode});
    EXPECT_EQ(s.buttonVisible, c.button) << c.ic << c.mode;
    EXPECT_EQ(s.password, c.password) << c.ic << c.mode;
    EXPECT_EQ(s.readOnly, c.readOnly) << c.ic << c.mode;
    EXPECT_EQ(s.tabStop, c.tabStop) << c.ic << c.mode;
    EXPECT_EQ(s.recolour, c.recolour) << c.ic << c.mode;
  }
}


}  // namespace
}  // namespace his

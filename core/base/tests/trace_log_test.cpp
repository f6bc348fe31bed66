// The operation trace log and the program's printer switch (no database).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/app_paths.h"
#include "core/devices/printer_switch.h"
#include "core/session/session_state.h"
#include "core/base/trace_log.h"

using namespace his;

namespace {

// Gives each test its own program folder in a temporary directory and switches the trace on.
// Folder and switch live outside the fixture, so TearDown puts the saved switch back and clears
// the folder.
class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setProgramDir(dir_.path());
    savedSwitch_ = Session().TraceLogOn;
    Session().TraceLogOn = "Y";
  }
  void TearDown() override {
    Session().TraceLogOn = savedSwitch_;
    setProgramDir(QString());
  }
  // Text mode turns CR LF into LF, so expected lines need no CR. A file that cannot be opened
  // gives the single line <missing>, which then fails the count checks.
  QStringList linesOf(const QString& file) {
    QFile f(QDir(TraceLogDir()).filePath(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {"<missing>"};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir_;
  QString savedSwitch_;
};

TEST_F(TraceLogTest, OneFilePerNameAndDay) {
  const QDateTime day1(QDate(2026, 2, 14), QTime(8, 0, 1));
  // An entry takes two lines, the text and a rule of 80 dashes, so two entries make four. Name and
  // day form the file name, and a second entry for the same pair is appended.
  WriteTraceLogAt(day1, "住院发票补打", "", "ZYSF");
  WriteTraceLogAt(day1.addSecs(3600), "住院清单打印", "打印机未就绪", "ZYSF");
  EXPECT_EQ(TraceLogDir(), QDir(dir_.path()).filePath("系统模块操作跟踪日志"));
  const QStringList lines = linesOf("ZYSF20260214.txt");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "08:00:01 操作类型：住院发票补打 错误信息:");
  EXPECT_EQ(lines[1], QString(80, '-'));
  EXPECT_EQ(lines[2], "09:00:01 操作类型：住院清单打印 错误信息:打印机未就绪");
  EXPECT_EQ(lines[3], QString(80, '-'));

  // A new day starts a new file and leaves the earlier one at four lines.
  WriteTraceLogAt(day1.addDays(1), "住院费别修改", "", "ZYSF");
  EXPECT_EQ(linesOf("ZYSF20260215.txt").size(), 2);
  EXPECT_EQ(linesOf("ZYSF20260214.txt").size(), 4);
  WriteTraceLogAt(day1, "住院费别修改", "", "YJJ");
  EXPECT_EQ(linesOf("YJJ20260214.txt").size(), 2);
  // Two days of ZYSF and one of YJJ.
  EXPECT_EQ(QDir(TraceLogDir()).entryList(QDir::Files).size(), 3);
}

TEST_F(TraceLogTest, SwitchedOffWritesNothing) {
  Session().TraceLogOn = "N";
  WriteTraceLog("住院发票补打", "", "ZYSF");
  // Switched off, not even the folder is made.
  EXPECT_FALSE(QDir(TraceLogDir()).exists());
}

TEST_F(TraceLogTest, AFolderThatCannotBeMadeReachesTheCaller) {
  // A plain file with the folder's name stands in the way, so the folder cannot be created.
  QFile blocker(QDir(dir_.path()).filePath("系统模块操作跟踪日志"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(WriteTraceLog("住院发票补打", "", "ZYSF"), std::runtime_error);
}

TEST(PrinterSwitchTest, SwitchesTheProgramsPrinter) {
  // The calls build on each other: after a refused, blank or fully cut name, the printer set
  // before must still be current. Keep their order.
  SetDefaultPrinter("Daily_Bill", true);
  EXPECT_EQ(CurrentPrinterName(), "Daily_Bill");
  SetDefaultPrinter("Invoice_HP", false);  // switching not allowed
  EXPECT_EQ(CurrentPrinterName(), "Daily_Bill");
  SetDefaultPrinter("   ", true);
  EXPECT_EQ(CurrentPrinterName(), "Daily_Bill");
  SetDefaultPrinter(" HP1020cn01 on desk2", true);  // cut at the first "cn"
  EXPECT_EQ(CurrentPrinterName(), "HP1020");
  SetDefaultPrinter("Wristband_CN", true);  // "CN" is no cut
  EXPECT_EQ(CurrentPrinterName(), "Wristband_CN");
  SetDefaultPrinter("cnOnly", true);  // nothing left of the name
  EXPECT_EQ(CurrentPrinterName(), "Wristband_CN");
}

}  // namespace

// The receipt library's thirteen texts of each kind, collection and refund,
// and what reaches the library: texts in its code page, cut at 255 bytes on a
// whole character, a character the code page lacks refused.
#include <QFile>
#include <gtest/gtest.h>

#include "core/base/ini_file.h"
#include "core/base/text_helpers.h"
#include "printing/deposit_receipt_layouts.h"
#include "printing/receipt_library.h"
#include "printing/tests/printing_test_support.h"

namespace his::printing {
namespace {

using testing::ProgramDirTest;

// Checks the texts handed to the receipt library in two stages. The first test calls LibraryTexts
// with one fixed receipt and fixed settings, varying kind, direction, preview flag, amount and
// balance, and compares selected positions with literal strings down to the blank. The other tests
// go through CallReceiptLibrary, which encodes and cuts the texts, records the call and prints
// through a sink the fixture installs. The call record, the sink and the library outlive a test,
// so the fixture resets them in SetUp and TearDown.
QString caps(const char* amount) { return FormatAmountCapitals(*Money::parse(QString::fromLatin1(amount))); }

// The receipt number has a blank on both ends so the table can tell the kinds that trim it from
// those that do not: kind 15 expects 0000123, while the preview of kind 14 expects the blanks to
// survive.
ReceiptJob job(const QString& amount, const QString& balance) {
  ReceiptJob j;
  j.texts.payMethod = QStringLiteral("支票");
  j.texts.patientName = QStringLiteral("王小明");
  j.texts.recordNo = QStringLiteral("M0001");
  j.texts.amount = amount;
  j.texts.transferUnit = QStringLiteral("某某公司");
  j.texts.bank = QStringLiteral("工商银行");
  j.texts.accountNo = QStringLiteral("6222001");
  j.texts.documentNo = QStringLiteral("5001");
  j.texts.receiptNo = QStringLiteral(" 0000123 ");
  j.texts.balance = balance;
  j.ward = QStringLiteral("内科一病区");
  j.bed = QStringLiteral("A12");
  j.receiptCount = QStringLiteral("3");
  return j;
}

// The one-digit month and day show whether a date format pads with zeros: 20260305 would otherwise
// come out as 202635. The margins are given as text and as numbers because kinds 9 and 15 print
// the text 15,20 whole, while kind 20 prints 15 and 20 in separate positions.
ReceiptSettings settings() {
  ReceiptSettings s;
  s.operatorName = QStringLiteral("张收费");
  s.operatorBadge = QStringLiteral("0123");
  s.loginUser = QStringLiteral("zsf");
  s.hospitalName = QStringLiteral("示范医院");
  s.topLeftText = QStringLiteral("15,20");
  s.top = 15;
  s.left = 20;
  s.today = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
  return s;
}

struct TextCase {
  int kind;
  bool refund, preview;
  const char* amount;
  const char* balance;
  std::vector<std::pair<int, QString>> texts;  // position (1-13) and text
};

TEST(ReceiptLibraryTexts, EachKindPutsItsTextsInThePositionsTheLibraryReads) {
  const QString c1200 = caps("1200.5");
  const QString c200 = caps("200");
  // Runs of blanks are part of the expected text: kind 6 puts four blanks before the serial number
  // in a preview and three in a direct print. An empty balance depends on the kind: 5 and 6 leave
  // the line empty, 8 prints it as ￥.00.
  const std::vector<TextCase> cases = {
      {5, false, true, "1200.5", "800",
       {{1, ""}, {3, "2026-03-05"}, {4, "张收费/zsf"}, {5, "M0001"}, {6, "王小明"}, {7, c1200 + "(￥1200.50 )"},
        {8, "结存数：(￥800.00)"}, {9, "病  区:  内科一病区"}, {10, ""}}},
      {5, false, true, "1200.5", "", {{8, ""}}},
      // A refund's figure is the negated amount; the words stay those of the amount.
      {5, true, false, "-200", "", {{7, c200 + "(￥200.00 )"}}},
      {6, false, true, "1200.5", "800", {{3, "2026-03-05 14:07"}, {8, "结存数：(￥800.00)    流水号:5001"}}},
      {6, false, false, "1200.5", "800", {{8, "结存数：(￥800.00)   流水号:5001"}}},
      {6, false, false, "1200.5", "", {{8, ""}}},
      {6, true, true, "-200", "300", {{3, "2026-03-05"}, {7, c200 + "(￥200.00 )"}, {8, "结存数：(￥300.00)"}}},
      {7, false, true, "1200.5", "",
       {{3, "2026   03   05   "}, {4, "张收费"}, {7, c1200 + "(￥1200.50 )"}, {8, "内科一病区"}, {9, "A12"}, {10, "支票"},
        {11, "某某公司"}, {12, "工商银行"}, {13, "6222001"}}},
      {7, true, true, "-200", "", {{7, c200 + "(￥-200.00 )"}}},
      {8, false, true, "1200.5", "",
       {{1, "示范医院预交金收据"}, {2, ""}, {3, "2026年 03月05日"}, {4, ""}, {8, "收款员：张收费/0123"}, {9, "结存数：(￥.00)"}}},
      {8, false, false, "1200.5", "800", {{2, "0123"}, {9, "结存数：(￥800.00)"}}},
      {8, true, false, "-200", "", {{2, ""}, {9, "结存数：(￥.00)"}}},
      {9, false, true, "1200.5", "",
       {{3, "2026    03    05"}, {4, "0123"}, {7, ""}, {8, "现金   ￥1200.50元"}, {9, c1200}, {10, "5001"}, {12, "ZY"},
        {13, "15,20"}}},
      {9, true, true, "-200", "", {{8, "现金 (退)   ￥-200.00元"}, {12, ""}, {13, ""}}},
      {9, true, false, "-200", "", {{8, "现金 (退)  　￥-200.00元"}}},
      {11, false, true, "1200.5", "",
       {{1, "工商银行"}, {2, "6222001"}, {3, "2026年 03月05日"}, {4, "张收费"}, {7, "￥1200.50元"}, {8, c1200}, {9, "某某公司"},
        {10, "3 次"}, {11, "C12345"}, {12, "A12"}}},
      {11, true, true, "-200", "", {{10, ""}}},
      {14, false, true, "1200.5", "800",
       {{1, "示范医院住院预交金收据"}, {2, "注：此据病人出院结算用，切勿丢失。(不做报销凭证)"}, {3, "2026-03-05 14:07"},
        {8, "结存数：(￥800.00)    单据号:5001"}, {10, "票据序号: 0000123 "}}},
      {14, false, false, "1200.5", "", {{8, ""}, {10, ""}}},
      {15, false, true, "1200.5", "800",
       {{7, "1200.50"}, {8, c1200}, {9, "结存数：800.00"}, {10, "0000123"}, {11, "15,20"}}},
      {16, false, true, "1200.5", "", {{3, "20260305"}, {7, "1200.50"}, {9, "内科一病区"}, {10, "0000123"}}},
      {20, false, true, "1200.5", "",
       {{1, "示范医院住院预交金收据"}, {3, "20260305"}, {5, "住院号:M0001 (医保)"}, {9, "内科一病区"}, {10, "单据号:0000123"},
        {11, "A12"}, {12, "15"}, {13, "20"}}},
  };
  for (const TextCase& c : cases) {
    const QStringList texts =
        LibraryTexts(c.kind, c.refund, c.preview, job(QString::fromUtf8(c.amount), QString::fromUtf8(c.balance)), settings(),
                     QStringLiteral("C12345"), QStringLiteral("(医保)"));
    // This has to stop the test, because the loop below indexes the list by position and would
    // read past the end of a shorter one.
    ASSERT_EQ(texts.size(), 13);
    for (const auto& [position, text] : c.texts)
      EXPECT_EQ(texts.at(position - 1), text)
          << "kind " << c.kind << (c.refund ? " refund" : " collection") << (c.preview ? " preview" : " direct") << " S"
          << position;
  }
}

class ReceiptLibraryCallTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns from that function alone, so this one
    // has to check and stop by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    ClearReceiptLibraryCalls();
    SetReceiptPrintSink([this](const PreparedReport& r) {
      printed.push_back(r);
      return QString();
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    SetReceiptPrintSink(nullptr);
    SetReceiptLibrary(nullptr);
    ProgramDirTest::TearDown();
  }
  std::vector<PreparedReport> printed;
};

// Here 王 takes two bytes. One leading letter leaves room for 127 of them, 1 + 254 = 255; two
// letters leave room for 126, 2 + 252 = 254, since one more would end at byte 256.
TEST_F(ReceiptLibraryCallTest, LongTextsAreCutAtAWholeCharacterOfTheCodePage) {
  const QString name300 = QString(300, QChar(u'王'));
  CallReceiptLibrary(8, false, false,
                     {QStringLiteral("A") + name300, QStringLiteral("AA") + name300, QString(300, QLatin1Char('x'))});
  ASSERT_EQ(ReceiptLibraryCalls().size(), 1u);
  const ReceiptLibraryCall& call = ReceiptLibraryCalls().back();
  EXPECT_EQ(call.kind, 8);
  EXPECT_EQ(call.refundFlag, 0);
  EXPECT_EQ(call.previewFlag, 0);
  ASSERT_EQ(call.texts.size(), 13);
  EXPECT_EQ(call.texts.at(0), QStringLiteral("A") + QString(127, QChar(u'王')));   // 255 bytes
  EXPECT_EQ(call.texts.at(1), QStringLiteral("AA") + QString(126, QChar(u'王')));  // 254: the next would split
  EXPECT_EQ(call.texts.at(2), QString(255, QLatin1Char('x')));
  // Three texts went in and thirteen are recorded; the positions not supplied come out empty.
  EXPECT_EQ(call.texts.at(12), QString());
  // The stand-in printed the kind's own layout with the texts.
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_NE(printed[0].pages.at(0).find(QStringLiteral("S2")), nullptr);
  EXPECT_EQ(printed[0].pages.at(0).find(QStringLiteral("S2"))->text, call.texts.at(1));
}

TEST_F(ReceiptLibraryCallTest, TheCodePageComesFromLoginIniAndRefusesWhatItCannotCarry) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the
  // letter a is one.
  EXPECT_EQ(EncodeReceiptLibraryText(QStringLiteral("王a"), "GBK"), QByteArray("\xcd\xf5" "a"));
  EXPECT_THROW(EncodeReceiptLibraryText(QStringLiteral("王😀"), "GBK"), ReceiptLibraryError);
  EXPECT_EQ(EncodeReceiptLibraryText(QStringLiteral("王"), "UTF-8").size(), 3);
  IniFile::writeValue(programDir() + QStringLiteral("/Login.INI"), QStringLiteral("PJDY"), QStringLiteral("CODEPAGE"),
                      QStringLiteral("UTF-8"));
  EXPECT_EQ(ReceiptLibraryCodePage(), QByteArray("UTF-8"));
  CallReceiptLibrary(16, true, false, {QString(100, QChar(u'王'))});
  // At three bytes a character in UTF-8, 85 characters make exactly 255, so the limit counts
  // encoded bytes and not characters.
  EXPECT_EQ(ReceiptLibraryCalls().back().texts.at(0), QString(85, QChar(u'王')));
  EXPECT_EQ(ReceiptLibraryCalls().back().refundFlag, 1);
}

TEST_F(ReceiptLibraryCallTest, ALibraryThisPlatformCannotLoadFailsEveryCall) {
  IniFile::writeValue(programDir() + QStringLiteral("/Login.INI"), QStringLiteral("PJDY"), QStringLiteral("LIBRARY"),
                      QStringLiteral("PJDY.DLL"));
  // The failure has to come before the call is recorded and before anything prints, which the two
  // checks below confirm.
  EXPECT_THROW(CallReceiptLibrary(5, false, false, {}), ReceiptLibraryError);
  EXPECT_TRUE(ReceiptLibraryCalls().empty());
  EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace his::printing

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include "core/base/code_page.h"

namespace his {
namespace {

// A text's bytes in GBK come a character at a time: ASCII as it is, a
// Chinese character as its two bytes, the same character looked up once
// however often it comes. A text the encoder cannot carry (a character
// outside the basic plane) leaves what was written before it as it was, so
// that its caller can write the text another way.
TEST(CodePageEncoderTest, AppendsEachTextsBytesOrLeavesTheOutputAsItWas) {
  const struct {
    const char* text;
    QByteArray bytes;  // empty: not carried
  } cases[] = {
      {"", QByteArray("")},
      {"cfxms0=20000", QByteArray("cfxms0=20000")},
      {"费", QByteArray("\xB7\xD1")},
      {"床位费=60", QByteArray("\xB4\xB2\xCE\xBB\xB7\xD1=60")},
      {"费费 a费", QByteArray("\xB7\xD1\xB7\xD1 a\xB7\xD1")},
      {"药\xF0\x9F\x98\x80", QByteArray()},
  };
  CodePageEncoder enc("GBK");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    QByteArray out("head:");
    const bool carried = enc.Append(text, out);
    EXPECT_EQ(carried, !c.bytes.isNull());
    EXPECT_EQ(out, carried ? "head:" + c.bytes : QByteArray("head:"));
    // The same as the whole text's exact encoding, where it is carried.
    if (carried) EXPECT_EQ(EncodeExactly(text, "GBK").value_or(QByteArray("?")), c.bytes);
  }
  // GB18030 carries the character GBK cannot, through the whole-text path.
  const std::optional<QByteArray> emoji = EncodeExactly(QString::fromUtf8("药\xF0\x9F\x98\x80"), "GB18030");
  ASSERT_TRUE(emoji.has_value());
  EXPECT_EQ(DecodeCodePage(*emoji, "GB18030"), QString::fromUtf8("药\xF0\x9F\x98\x80"));
}

// A text handed as UTF-8 (a database's cell) comes out as its decoded
// text does; bytes that are no UTF-8, a character written longer than it
// needs, a surrogate and a character outside the basic plane are left to the
// text's way (nullptr), as is one the code page lacks.
TEST(CodePageEncoderTest, WritesUtf8AsItsTextOrLeavesItToTheText) {
  const struct {
    const char* name;
    QByteArray utf8;
    bool written;
  } cases[] = {
      {"ASCII", "XMDJ00 12.5", true},
      {"Chinese and ASCII", "注射液（10ml）×2", true},
      {"two-byte characters", "\xC3\xA9\xC2\xB7", true},  // é ·
      {"a character GBK lacks", "\xE0\xB8\x81", false},  // Thai
      {"outside the basic plane", "药\xF0\x9F\x98\x80", false},
      {"cut off", "药\xE8\xB4", false},
      {"a lone continuation byte", "a\x80", false},
      {"written too long", "\xC0\x80", false},
      {"written too long in three bytes", "\xE0\x80\x80", false},
      {"a surrogate", "\xED\xA0\x80", false},
  };
  CodePageEncoder enc("GBK");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray out(4 * c.utf8.size(), '\0');
    char* const end = enc.WriteUtf8(c.utf8, out.data());
    ASSERT_EQ(end != nullptr, c.written);
    if (!end) continue;
    out.truncate(end - out.constData());
    const std::optional<QByteArray> expected = EncodeExactly(QString::fromUtf8(c.utf8), "GBK");
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(out, *expected);
  }
}

}  // namespace
}  // namespace his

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

}  // namespace
}  // namespace his

// The stored password formats. The expected texts below were computed outside
// this code base, so a fault shared by encoder and decoder still shows:
//   MD5:  python3 -c 'import hashlib; print(hashlib.md5(b"...").hexdigest().upper())'
//   DES:  printf '...' | openssl enc -des-ecb -provider legacy -provider default -K <hex key> -nopad | xxd -p
//         (data zero-padded to 8 bytes first)
// and the old format by a short Python script following its published rule
// (rolling key added, Base64 without padding, blocks of 5/4/3 reordered).
#include <gtest/gtest.h>

#include "core/base/crypto.h"

using namespace his;

namespace {

class CryptoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Crypto();
    CryptoSettings s;
    s.storedValueKey = "TestKey!ABCDEF";  // DES uses "TestKey!"
    s.rollingKey = QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7);
    SetCryptoSettings(s);
  }
  void TearDown() override { SetCryptoSettings(saved_); }
  CryptoSettings saved_;
};

TEST_F(CryptoTest, PrimitivesMatchPublishedAlgorithms) {
  // RFC 1321 test suite.
  EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  // The classic DES example: key 133457799BBCDFF1, block 0123456789ABCDEF.
  const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
  const QByteArray plain = QByteArray::fromHex("0123456789ABCDEF");
  EXPECT_EQ(DesEcbEncrypt(key, plain).toHex().toUpper(), "85E813540F0AB405");
  EXPECT_EQ(DesEcbDecrypt(key, QByteArray::fromHex("85E813540F0AB405")), plain);
  // Short data is zero-padded to a whole block.
  EXPECT_EQ(DesEcbEncrypt(key, "ab").size(), 8);
}

TEST_F(CryptoTest, StoredValueFormat) {
  struct Case {
    const char* id;
    const char* text;
    const char* stored;  // openssl, see the head of the file
  };
  const Case cases[] = {
      {"ID1", "secret-text-123456789",
       "BE66A4602A6706BC====09CD1130B070C4B1A22F72685C6D33A9C21D91B5AFC089B0++++"},
      // 30 characters: only the first 24 are kept.
      {"ABCDEFGH", "123456789012345678901234567890",
       "EE100E519A18770D====17D0493C9951FF5B9CFF2A988ED010B7C30BB689665602B6++++"},
      // Nothing to encipher: no block at all.
      {"X", "", "8DDF7E542C00CD25====++++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(EncodeStoredValue(c.id, c.text), c.stored);
    const auto v = DecodeStoredValue(c.stored);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->id, c.id);
    EXPECT_EQ(v->text, QString(c.text).left(24));
  }
}

TEST_F(CryptoTest, StoredValueEdges) {
  // An id of 9 characters is refused.
  EXPECT_EQ(EncodeStoredValue("123456789", "x"), "");
  // Blanks around either value do not count.
  EXPECT_EQ(EncodeStoredValue("  ID1 ", " secret-text-123456789  "), EncodeStoredValue("ID1", "secret-text-123456789"));
  // Round trips of every block count, and of text that is not plain ASCII.
  for (const QString& text : {QString("a"), QString("12345678"), QString("123456789"), QString("1234567890123456X"),
                              QString("密码口令ab"), QString("数据库账户的口令甲乙丙")}) {
    SCOPED_TRACE(text.toStdString());
    const auto v = DecodeStoredValue(EncodeStoredValue("DBOWNER", text));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->id, "DBOWNER");
    EXPECT_EQ(v->text, text);
  }
  EXPECT_FALSE(DecodeStoredValue("not a stored value").has_value());
  EXPECT_FALSE(DecodeStoredValue("").has_value());
}

TEST_F(CryptoTest, PasswordDigest) {
  // MD5 of the stored-value form of (employee number, password).
  EXPECT_EQ(MakePasswordDigest(1001, "Zysf@1001"), "7D9C75E83E3E9763F5A8111809EBED36");
  EXPECT_EQ(MakePasswordDigest(7, "B07"), "3A9C879F5401BF1515CA43BC5EEC3828");
  // The employee number counts modulo 10^8.
  EXPECT_EQ(MakePasswordDigest(100001001, "Zysf@1001"), MakePasswordDigest(1001, "Zysf@1001"));
  EXPECT_NE(MakePasswordDigest(1002, "Zysf@1001"), MakePasswordDigest(1001, "Zysf@1001"));
  EXPECT_EQ(MakePasswordDigest(1001, "x").size(), 32);
}

TEST_F(CryptoTest, OldPasswordFormat) {
  struct Case {
    const char* text;
    const char* stored;  // Python, see the head of the file
  };
  const Case cases[] = {
      {"abc123", "RNYmmc5T"},
      {"Zysf@1001", "taW233zkNUEz"},
      {"", "YNOzT3jjP4AQO4"},  // the empty password is stored as the sentinel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodePassword(c.text), c.stored);
    EXPECT_EQ(DecodePassword(c.stored), c.text);
  }
  // Every rest length of the block division survives a round trip.
  for (const QString& text : {QString("a"), QString("ab"), QString("abcd"), QString("abcdefg"), QString("口令"),
                              QString("a long password of many blocks 0123456789")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(DecodePassword(EncodePassword(text)), text);
  }
  EXPECT_EQ(DecodePassword(EncodePassword("")), "");
}

TEST_F(CryptoTest, KeysComeFromTheSettings) {
  const QString before = EncodeStoredValue("ID1", "abc");
  const QString oldBefore = EncodePassword("abc");
  CryptoSettings other = Crypto();
  other.storedValueKey = "OtherKey-ABCDEF";
  other.rollingKey = QByteArray("\x09\x08\x07\x06\x05\x04\x03", 7);
  SetCryptoSettings(other);
  EXPECT_NE(EncodeStoredValue("ID1", "abc"), before);
  EXPECT_NE(EncodePassword("abc"), oldBefore);
}

}  // namespace

#pragma once
// Texts handed to outside programs and libraries in their code page (GBK for
// the Windows peers): an exact encoding that refuses a character the code
// page cannot carry, and a cut to a byte budget between characters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace his {

// Encodes the text in the code page; nullopt when a character cannot be carried.
std::optional<QByteArray> EncodeExactly(const QString& text, const QByteArray& codePage);
// Cuts a text to at most maxBytes bytes of the code page without splitting a
// character.
QString CutToBytes(const QString& text, int maxBytes, const QByteArray& codePage);
// The bytes read back as text of the code page (UTF-8 for an unknown one).
QString DecodeCodePage(const QByteArray& data, const QByteArray& codePage);

// The Chinese code pages keep ASCII as it is, carry no state from one
// character to the next, and no character's bytes begin another's: a text's
// bytes are its characters' bytes one after another, and it comes back whole
// when each character does. A request of tens of thousands of lines repeats a
// few hundred characters outside ASCII, so each is encoded and checked once.
bool EncodesCharacterByCharacter(const QByteArray& codePage);

// Appends texts in a code page EncodesCharacterByCharacter accepts, each
// character outside ASCII encoded and checked once.
class CodePageEncoder {
 public:
  explicit CodePageEncoder(const QByteArray& codePage) : codePage_(codePage) {}

  // False, with `out` as it was, when a character cannot be carried or the
  // text holds one outside the basic plane (left to the whole-text path).
  bool Append(QStringView text, QByteArray& out);
  // The same written at `out`, which has room for four bytes a character:
  // the end of what was written, or nullptr where Append gives false.
  char* Write(QStringView text, char* out);
  // The same of a text given as UTF-8 (a database's cells): nullptr besides
  // where the bytes are no UTF-8 or hold a character outside the basic plane.
  char* WriteUtf8(QByteArrayView text, char* out);

 private:
  // One character's bytes at `out`; false where it cannot be carried.
  bool Put(char16_t c, char*& out);
  // A character's bytes once looked up: none yet, refused, or up to four.
  struct Code {
    char bytes[4];
    signed char length;  // 0: not looked up yet; -1: cannot be carried
  };
  QByteArray codePage_;
  // By character, made at the first character outside ASCII.
  std::vector<Code> codes_;
};

}  // namespace his

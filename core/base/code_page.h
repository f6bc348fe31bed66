#pragma once
// Texts handed to outside programs and libraries in their code page (GBK for
// the Windows peers): an exact encoding that refuses a character the code
// page cannot carry, and a cut to a byte budget between characters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstring>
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

// Bytes written at the end of a byte array through a pointer: the room for
// what comes is made in steps (the array grown by half at least, or to the
// room it already holds), not once a value, and the array is cut to what was
// written when done.
class ByteWriter {
 public:
  explicit ByteWriter(QByteArray& bytes);
  ~ByteWriter() { Finish(); }
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  // Room for n bytes after what is written; Wrote says where they ended.
  char* Room(qsizetype n) { return end_ - at_ >= n ? at_ : Grow(n); }
  void Wrote(char* end) { at_ = end; }
  void Append(const char* bytes, qsizetype n) {
    char* const p = Room(n);
    std::memcpy(p, bytes, size_t(n));
    at_ = p + n;
  }
  qsizetype size() const { return at_ - begin_; }
  const char* data() const { return begin_; }
  // The array cut to what was written (the writer may go on after).
  void Finish();

 private:
  char* Grow(qsizetype n);
  QByteArray& bytes_;
  char *begin_, *at_, *end_;
};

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
  // The code page's characters by their number, shared by the thread's
  // encoders of that code page: each character is looked up once however
  // many texts and requests carry it, and the table (a third of a megabyte)
  // is filled once, not for every text. Taken at the first character
  // outside ASCII.
  static std::vector<Code>& CodesOf(const QByteArray& codePage);
  QByteArray codePage_;
  std::vector<Code>* codes_ = nullptr;
};

}  // namespace his

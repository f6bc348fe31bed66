/*
 * Converts text to and from a named code page, refusing what the page cannot carry. EncodeExactly
 * tries CodePageEncoder for the Chinese pages, which copies ASCII directly and takes other
 * characters from a per-thread table, and falls back to encoding the whole text at once.
 * CutToBytes measures characters through EncodeExactly. ByteWriter is separate: it manages room at
 * the end of a byte array for callers that write through a pointer.
 */
#include "core/base/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <deque>

namespace his {

QString DecodeCodePage(const QByteArray& data, const QByteArray& codePage) {
  QStringDecoder dec(codePage.constData());
  if (!dec.isValid()) return QString::fromUtf8(data);
  return dec(data);
}

namespace {

// Reading the bytes back and comparing catches a character that was replaced by a substitute
// without the encoder reporting an error.
std::optional<QByteArray> EncodeWhole(const QString& text, const QByteArray& codePage) {
  QStringEncoder enc(codePage.constData());
  if (!enc.isValid()) return std::nullopt;
  QByteArray bytes = enc(text);
  if (enc.hasError() || DecodeCodePage(bytes, codePage) != text) return std::nullopt;
  return bytes;
}

}  // namespace

bool EncodesCharacterByCharacter(const QByteArray& codePage) {
  const QByteArray c = codePage.trimmed().toUpper();
  return c == "GBK" || c == "GB18030" || c == "GB2312" || c == "CP936";
}

ByteWriter::ByteWriter(QByteArray& bytes) : bytes_(bytes) {
  const qsizetype used = bytes.size();
  // The array's own room first: a kept array's pages are at hand already.
  bytes_.resize(std::max(bytes_.capacity(), used));
  begin_ = bytes_.data();
  at_ = begin_ + used;
  end_ = begin_ + bytes_.size();
}

// Takes the larger of the exact need and one and a half times the size plus 4096. With 8192 bytes,
// 8000 used and 500 wanted, that is 16384, not 8500. Resizing may move the data, so all three
// pointers are set again, and pointers from an earlier Room no longer hold.
char* ByteWriter::Grow(qsizetype n) {
  const qsizetype used = size();
  bytes_.resize(std::max(used + n, bytes_.size() + bytes_.size() / 2 + 4096));
  begin_ = bytes_.data();
  at_ = begin_ + used;
  end_ = begin_ + bytes_.size();
  return at_;
}

// Shrinking leaves no spare room, so the next non-empty Room call goes through Grow.
void ByteWriter::Finish() {
  const qsizetype used = size();
  if (bytes_.size() != used) {
    bytes_.resize(used);
    begin_ = bytes_.data();
    at_ = begin_ + used;
    end_ = begin_ + bytes_.size();
  }
}

bool CodePageEncoder::Append(QStringView text, QByteArray& out) {
  // Room for the longest bytes a text may take, written in place and cut to
  // what was written.
  const qsizetype at = out.size();
  // Four bytes for each UTF-16 unit: "A中" reserves 8, writes 3 in GBK, and the rest is cut off
  // below.
  out.resize(at + 4 * text.size());
  char* const start = out.data() + at;
  char* const end = Write(text, start);
  if (!end) {
    out.resize(at);
    return false;
  }
  out.resize(at + (end - start));
  return true;
}

std::vector<CodePageEncoder::Code>& CodePageEncoder::CodesOf(const QByteArray& codePage) {
  // A thread's own tables (a lookup writes its character's entry), each
  // staying where it is as others are added.
  thread_local std::deque<std::pair<QByteArray, std::vector<Code>>> tables;
  for (auto& [page, codes] : tables)
    if (page == codePage) return codes;
  // One entry for each possible char16_t value, so indexing by a character needs no range check.
  tables.emplace_back(codePage, std::vector<Code>(0x10000, Code{{0, 0, 0, 0}, 0}));
  return tables.back().second;
}

// Looks a character up on first use and remembers the outcome, a refusal included, so a failing
// character is not encoded again. In GBK 中 is stored as D6 D0 with length 2.
bool CodePageEncoder::Put(char16_t c, char*& dst) {
  // Half of a surrogate pair is no character by itself; refusing it sends the text to EncodeWhole.
  if (QChar::isSurrogate(c)) return false;
  // The table belongs to the thread that makes this first lookup, so an encoder must stay on one
  // thread.
  if (!codes_) codes_ = &CodesOf(codePage_);
  Code& code = (*codes_)[c];
  if (code.length == 0) {
    const std::optional<QByteArray> bytes = EncodeWhole(QString(QChar(c)), codePage_);
    code.length = bytes && !bytes->isEmpty() && bytes->size() <= 4 ? static_cast<signed char>(bytes->size()) : -1;
    if (code.length > 0) std::memcpy(code.bytes, bytes->constData(), size_t(code.length));
  }
  if (code.length < 0) return false;
  std::memcpy(dst, code.bytes, size_t(code.length));
  dst += code.length;
  return true;
}

char* CodePageEncoder::Write(QStringView text, char* dst) {
  const char16_t* p = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80) {
      *dst++ = char(c);
      continue;
    }
    if (!Put(c, dst)) return nullptr;
  }
  return dst;
}

// Decodes by hand to avoid building a QString: E4 B8 AD gives 4E2D, 中. On nullptr, part of the
// text may already be written, and the caller must discard it.
char* CodePageEncoder::WriteUtf8(QByteArrayView text, char* dst) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype n = text.size();
  const auto follows = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      *dst++ = char(b);
      ++i;
      continue;
    }
    char16_t c;
    // Starting at C2 leaves out C0 and C1, which could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF && follows(i + 1)) {
      c = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && follows(i + 1) && follows(i + 2)) {
      c = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      if (c < 0x800) return nullptr;  // written longer than it needs
      i += 3;
    } else {
      return nullptr;  // not UTF-8, or outside the basic plane
    }
    // Three-byte sequences that decode to surrogates are refused here by Put.
    if (!Put(c, dst)) return nullptr;
  }
  return dst;
}

std::optional<QByteArray> EncodeExactly(const QString& text, const QByteArray& codePage) {
  if (EncodesCharacterByCharacter(codePage)) {
    QByteArray bytes;
    bytes.reserve(text.size());
    if (CodePageEncoder(codePage).Append(text, bytes)) return bytes;
  }
  // Also reached when the encoder refused: a surrogate pair can still be carried whole, for
  // instance by GB18030.
  return EncodeWhole(text, codePage);
}

// Stops at the first character that does not fit, so the result is always a prefix: "A中文" cut to 3
// bytes of GBK is 1 + 2 bytes, "A中". A character the page cannot carry is kept and counted by its
// UTF-8 length.
QString CutToBytes(const QString& text, int maxBytes, const QByteArray& codePage) {
  QString out;
  int used = 0;
  for (int i = 0; i < text.size();) {
    // A surrogate pair is taken as one step, so the cut cannot fall inside it.
    const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, len);
    const std::optional<QByteArray> b = EncodeExactly(ch, codePage);
    const int n = b ? int(b->size()) : int(ch.toUtf8().size());
    if (used + n > maxBytes) break;
    out += ch;
    used += n;
    i += len;
  }
  return out;
}

}  // namespace his

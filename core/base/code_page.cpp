#include "core/base/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace his {

QString DecodeCodePage(const QByteArray& data, const QByteArray& codePage) {
  QStringDecoder dec(codePage.constData());
  if (!dec.isValid()) return QString::fromUtf8(data);
  return dec(data);
}

namespace {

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

bool CodePageEncoder::Append(QStringView text, QByteArray& out) {
  // ASCII runs are copied a run at a time.
  const char16_t* p = text.utf16();
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype j = i;
    while (j < n && p[j] < 0x80) ++j;
    if (j > i) {
      const qsizetype at = out.size();
      out.resize(at + (j - i));
      char* dst = out.data() + at;
      for (qsizetype k = i; k < j; ++k) *dst++ = char(p[k]);
      i = j;
      continue;
    }
    const QChar ch(p[i]);
    if (ch.isSurrogate()) return false;
    auto it = codes_.find(p[i]);
    if (it == codes_.end()) {
      const std::optional<QByteArray> bytes = EncodeWhole(QString(ch), codePage_);
      if (!bytes) return false;
      it = codes_.emplace(p[i], *bytes).first;
    }
    out.append(it->second);
    ++i;
  }
  return true;
}

std::optional<QByteArray> EncodeExactly(const QString& text, const QByteArray& codePage) {
  if (EncodesCharacterByCharacter(codePage)) {
    QByteArray bytes;
    bytes.reserve(text.size());
    if (CodePageEncoder(codePage).Append(text, bytes)) return bytes;
  }
  return EncodeWhole(text, codePage);
}

QString CutToBytes(const QString& text, int maxBytes, const QByteArray& codePage) {
  QString out;
  int used = 0;
  for (int i = 0; i < text.size();) {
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

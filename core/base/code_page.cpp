#include "core/base/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace his {

QString DecodeCodePage(const QByteArray& data, const QByteArray& codePage) {
  QStringDecoder dec(codePage.constData());
  if (!dec.isValid()) return QString::fromUtf8(data);
  return dec(data);
}

std::optional<QByteArray> EncodeExactly(const QString& text, const QByteArray& codePage) {
  QStringEncoder enc(codePage.constData());
  if (!enc.isValid()) return std::nullopt;
  QByteArray bytes = enc(text);
  if (enc.hasError() || DecodeCodePage(bytes, codePage) != text) return std::nullopt;
  return bytes;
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

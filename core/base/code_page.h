#pragma once
// Texts handed to outside programs and libraries in their code page (GBK for
// the Windows peers): an exact encoding that refuses a character the code
// page cannot carry, and a cut to a byte budget between characters.

#include <QByteArray>
#include <QString>
#include <optional>

namespace his {

// Encodes the text in the code page; nullopt when a character cannot be carried.
std::optional<QByteArray> EncodeExactly(const QString& text, const QByteArray& codePage);
// Cuts a text to at most maxBytes bytes of the code page without splitting a
// character.
QString CutToBytes(const QString& text, int maxBytes, const QByteArray& codePage);
// The bytes read back as text of the code page (UTF-8 for an unknown one).
QString DecodeCodePage(const QByteArray& data, const QByteArray& codePage);

}  // namespace his

/*
 * Converts ids, settings and passwords to and from their stored text, with keys from one
 * process-wide CryptoSettings that is read on first use or set by a caller. The stored-value path
 * enciphers the id under the installation's key and the text under a key derived from that id, so
 * decoding must recover the id before it can read the text. The password digest is a one-way hash
 * over such a stored value. The old password format adds the rolling key, applies Base64 and
 * shuffles blocks, and decoding undoes these steps in reverse order.
 */
#include "core/base/crypto.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"

namespace his {

namespace {

// Format constants of the old password format (not secrets: they only
// shape the text).
const char kEmptySentinel[] = "8402917365";      // stands for the empty password
const char kEmptyMarker[] = "@@EMPTYPASS@@@";    // DLMM00 of an operator without password
// Entry i names the source position of output character i: under kPerm5 the block ABCDE becomes
// CEADB. Each table must hold every index once, or the inverse loses characters.
const int kPerm5[5] = {2, 4, 0, 3, 1};
const int kPerm4[4] = {3, 0, 2, 1};
const int kPerm3[3] = {1, 2, 0};

CryptoSettings& settings() {
  static CryptoSettings s;
  return s;
}
bool& loaded() {
  static bool b = false;
  return b;
}

// Base 0 accepts decimal, 0x hex and, after a leading 0, octal. Entries that are no number or lie
// outside 0 to 255 are left out: "1, 0x10, 300" gives the two bytes 1 and 16.
QByteArray parseBytes(const QString& text) {
  QByteArray out;
  for (const QString& p : text.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int v = p.trimmed().toInt(&ok, 0);
    if (ok && v >= 0 && v <= 255) out.append(static_cast<char>(v));
  }
  return out;
}

QByteArray toBytes(const QString& s) { return s.toUtf8(); }

QString hexUpper(const QByteArray& b) { return QString::fromLatin1(b.toHex()).toUpper(); }

QByteArray cutAtNul(const QByteArray& b) {
  const int i = b.indexOf('\0');
  return i < 0 ? b : b.left(i);
}

// Takes blocks of 5, then a last one of 4 or 3; a rest of 1 or 2 is copied unchanged. The length
// stays the same, so the inverse finds the same borders: 14 characters go as 5, 5, 4.
QString shuffle(const QString& s, bool inverse) {
  QString out;
  int pos = 0;
  while (pos < s.size()) {
    const int rest = s.size() - pos;
    int len = rest >= 5 ? 5 : (rest >= 3 ? rest : 0);
    if (len == 0) {
      out += s.mid(pos);
      break;
    }
    const int* perm = len == 5 ? kPerm5 : (len == 4 ? kPerm4 : kPerm3);
    const QString block = s.mid(pos, len);
    QString b(len, ' ');
    for (int i = 0; i < len; ++i) {
      // Forward reads through the table and inverse writes through it, so one table serves both
      // directions.
      if (!inverse) b[i] = block[perm[i]];
      else b[perm[i]] = block[i];
    }
    out += b;
    pos += len;
  }
  return out;
}

}  // namespace

const CryptoSettings& Crypto() {
  if (!loaded()) ReloadCryptoSettings();
  return settings();
}

void ReloadCryptoSettings() {
  const IniFile ini(programFile("Security.INI"));
  CryptoSettings s;
  s.storedValueKey = ini.value("CRYPTO", "StoredValueKey").toUtf8();
  s.rollingKey = parseBytes(ini.value("CRYPTO", "RollingKey"));
  s.firstUserId = ini.value("FIRSTLOGIN", "UserId").trimmed();
  s.firstPassId = ini.value("FIRSTLOGIN", "PassId").trimmed();
  s.firstUser = ini.value("FIRSTLOGIN", "User").trimmed();
  s.firstPassword = ini.value("FIRSTLOGIN", "Password").trimmed();
  settings() = s;
  // Set even when the file or its keys are missing; the fields are then empty, and Crypto() does
  // not try the file again by itself.
  loaded() = true;
}

void SetCryptoSettings(const CryptoSettings& s) {
  settings() = s;
  // Keeps the next Crypto() call from replacing these settings with those of the file.
  loaded() = true;
}

QString Md5HexUpper(const QByteArray& data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.constData()));
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
  return hexUpper(QByteArray(reinterpret_cast<const char*>(digest), MD5_DIGEST_SIZE));
}

static QByteArray desEcb(const QByteArray& key8, QByteArray data, bool encrypt) {
  // des_set_key reads exactly 8 bytes, so a longer key is cut and a shorter one filled with zero
  // bytes.
  QByteArray key = key8.left(8);
  key.append(QByteArray(8 - key.size(), '\0'));
  des_ctx ctx;
  des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.constData()));  // weak keys are used as given
  // 10 bytes grow to 16, while whole blocks and empty data get no padding.
  if (data.size() % 8) data.append(QByteArray(8 - data.size() % 8, '\0'));
  QByteArray out(data.size(), '\0');
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  const auto* src = reinterpret_cast<const uint8_t*>(data.constData());
  if (encrypt) des_encrypt(&ctx, data.size(), dst, src);
  else des_decrypt(&ctx, data.size(), dst, src);
  return out;
}

QByteArray DesEcbEncrypt(const QByteArray& key8, const QByteArray& data) { return desEcb(key8, data, true); }
QByteArray DesEcbDecrypt(const QByteArray& key8, const QByteArray& data) { return desEcb(key8, data, false); }

QString EncodeStoredValue(const QString& id, const QString& text) {
  const QString i = id.trimmed();
  // The limit counts characters after trimming; a longer id gives an empty string, not a cut one.
  if (i.size() > 8) return {};
  const QString t = text.trimmed().left(24);
  // The key is the text of 8 hex digits, not raw digest bytes. DecodeStoredValue must derive it
  // the same way.
  const QByteArray idKey = Md5HexUpper(toBytes(i)).left(8).toLatin1();
  QString out = hexUpper(DesEcbEncrypt(Crypto().storedValueKey, toBytes(i))) + "====";
  // Each piece of 8 characters is padded on its own: 21 ASCII characters give 3 blocks, 48 hex
  // digits. Multi-byte characters can make a piece longer than one block.
  for (int pos = 0; pos < t.size(); pos += 8)
    out += hexUpper(DesEcbEncrypt(idKey, toBytes(t.mid(pos, 8))));
  return out + "++++";
}

std::optional<StoredValue> DecodeStoredValue(const QString& stored) {
  const QString s = stored.trimmed();
  const int sep = s.indexOf("====");
  const int end = s.indexOf("++++", sep < 0 ? 0 : sep + 4);
  if (sep < 0 || end < 0) return std::nullopt;
  const QByteArray head = QByteArray::fromHex(s.left(sep).toLatin1());
  StoredValue v;
  v.id = QString::fromUtf8(cutAtNul(DesEcbDecrypt(Crypto().storedValueKey, head)));
  const QByteArray idKey = Md5HexUpper(toBytes(v.id.trimmed())).left(8).toLatin1();
  const QString body = s.mid(sep + 4, end - sep - 4);
  QStringList pieces;
  // ECB deciphers each block independently, so cutting at multiples of 16 hex digits does not
  // change the result. The last piece takes the whole rest, which may span several blocks.
  if (body.size() <= 16) pieces << body;
  else if (body.size() <= 32) pieces << body.left(16) << body.mid(16);
  else pieces << body.left(16) << body.mid(16, 16) << body.mid(32);
  QByteArray joined;
  for (const QString& p : pieces) {
    if (p.isEmpty()) continue;
    joined += DesEcbDecrypt(idKey, QByteArray::fromHex(p.toLatin1()));
  }
  // Each block was zero-padded on its own: a block of multi-byte characters
  // leaves padding inside the text, so every zero byte goes, not just a tail.
  v.text = QString::fromUtf8(joined.replace('\0', QByteArray()));
  return v;
}

QString MakePasswordDigest(qint64 employeeNo, const QString& password) {
  // The remainder has at most 8 digits, which is as long as an id may be: 100001001 becomes 1001.
  const qint64 n = employeeNo % 100000000;
  return Md5HexUpper(EncodeStoredValue(QString::number(n), password).toLatin1());
}

QString EncodePassword(const QString& text) {
  const QByteArray key = Crypto().rollingKey;
  QByteArray b = toBytes(text.isEmpty() ? QString::fromLatin1(kEmptySentinel) : text);
  // The key repeats along the bytes and sums wrap at 256, so 250 plus 10 is stored as 4. The check
  // for an empty key also prevents a modulo by zero.
  if (!key.isEmpty())
    for (int i = 0; i < b.size(); ++i)
      b[i] = static_cast<char>((static_cast<unsigned char>(b[i]) + static_cast<unsigned char>(key[i % key.size()])) & 0xFF);
  const QString b64 = QString::fromLatin1(b.toBase64(QByteArray::OmitTrailingEquals));
  return shuffle(b64, false);
}

QString DecodePassword(const QString& stored) {
  const QByteArray key = Crypto().rollingKey;
  // Block borders count from the first character, so a surrounding blank left in place would shift
  // or resize the blocks.
  const QString b64 = shuffle(stored.trimmed(), true);
  QByteArray b = QByteArray::fromBase64(b64.toLatin1());
  if (!key.isEmpty())
    for (int i = 0; i < b.size(); ++i)
      b[i] = static_cast<char>((static_cast<unsigned char>(b[i]) - static_cast<unsigned char>(key[i % key.size()])) & 0xFF);
  const QString t = QString::fromUtf8(b);
  return t == QLatin1String(kEmptySentinel) ? QString() : t;
}

QString EmptyPasswordMarker() { return QString::fromLatin1(kEmptyMarker); }

}  // namespace his

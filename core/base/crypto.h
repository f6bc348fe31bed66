#pragma once
// The stored formats of passwords and enciphered settings.
//
// - Password digest (BM_YGBM00.YHKL00): upper-case hex MD5 of the stored-value
//   form of (employee number mod 10^8, password).
// - Stored-value format (XT_DBMS00.SJKKL0, FirstLogin.INI): E(id) "====" F(text
//   blocks) "++++", DES-ECB, E under the installation's key text, F under the
//   first 8 characters of the hex MD5 of the id.
// - Old format (DLMM00, ICKMM0, SJKMM0): a rolling key added byte by byte,
//   Base64 without padding, blocks of the text shuffled.
//
// The key text and the rolling key are settings of the installation
// (Security.INI in the program folder, see CryptoSettings), never built in.

#include <QByteArray>
#include <QString>
#include <optional>

namespace his {

struct CryptoSettings {
  QByteArray storedValueKey;  // [CRYPTO] StoredValueKey: 14 characters, DES uses the first 8
  QByteArray rollingKey;      // [CRYPTO] RollingKey: 7 bytes, written as comma-separated numbers
  // The default first-stage account, used when FirstLogin.INI lacks a key.
  QString firstUserId;        // [FIRSTLOGIN] UserId (7 characters)
  QString firstPassId;        // [FIRSTLOGIN] PassId (7 characters)
  QString firstUser;          // [FIRSTLOGIN] User
  QString firstPassword;      // [FIRSTLOGIN] Password
  bool valid() const { return storedValueKey.size() >= 8 && !rollingKey.isEmpty(); }
};

// Reads Security.INI from the program folder (once; ReloadCryptoSettings reads again).
const CryptoSettings& Crypto();
void ReloadCryptoSettings();
void SetCryptoSettings(const CryptoSettings& s);  // tests and tools

QString Md5HexUpper(const QByteArray& data);
// DES in ECB mode; the data is zero-padded to a multiple of 8 bytes.
QByteArray DesEcbEncrypt(const QByteArray& key8, const QByteArray& data);
QByteArray DesEcbDecrypt(const QByteArray& key8, const QByteArray& data);

QString EncodeStoredValue(const QString& id, const QString& text);
struct StoredValue {
  QString id;
  QString text;
};
// nullopt when the stored text is not of the format.
std::optional<StoredValue> DecodeStoredValue(const QString& stored);

QString MakePasswordDigest(qint64 employeeNo, const QString& password);

QString EncodePassword(const QString& text);
QString DecodePassword(const QString& stored);

// The text the old format stores for an empty password in DLMM00.
QString EmptyPasswordMarker();

}  // namespace his

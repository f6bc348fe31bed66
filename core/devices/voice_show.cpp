/*
 * Writes requests for the display device as small text files in the program folder; whether the
 * request and reply files exist is the only record of the exchange. SendVoiceShowRequest() clears
 * an answered pair, rewrites the settings for acts "0" and "Z", and writes the request last, so
 * the settings are complete when the device sees it.
 */
#include "core/devices/voice_show.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <stdexcept>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"

namespace his {

namespace {

void writeLines(const QString& path, const QStringList& lines) {
  QString text;
  for (const QString& l : lines) text += l + "\r\n";
  QStringEncoder enc(VoiceShowCodePage().constData());
  // An unknown CODEPAGE name gives an invalid encoder; the text then goes out as UTF-8.
  const QByteArray data = enc.isValid() ? QByteArray(enc(text)) : text.toUtf8();
  // QSaveFile replaces the target only at commit(), so a watching device does not read a
  // half-written file.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
    throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
}

void removeFile(const QString& path) {
  if (QFile::exists(path) && !QFile::remove(path))
    throw std::runtime_error(("cannot delete " + path).toStdString());
}

}  // namespace

QByteArray VoiceShowCodePage() {
  const QString cp = IniFile(programFile("Login.INI")).value("VoiceShow", "CODEPAGE").trimmed();
  return cp.isEmpty() ? QByteArray("GBK") : cp.toLatin1();
}

bool SendVoiceShowRequest(const QString& act, const QString& text) {
  const SessionState& s = Session();
  if (s.VoiceShowOn == "N") return false;
  const QString request = programFile("VoiceShowRequest.ini");
  const QString reply = programFile("VoiceShowReply.ini");
  if (QFile::exists(request)) {
    if (!QFile::exists(reply)) return false;  // the device has not taken the last one
    removeFile(request);
    removeFile(reply);
  }
  const QString a = act.trimmed();
  if (a == "0" || a == "Z") {
    const QString settings = programFile("VoiceShow.ini");
    QString port;
    if (QFile::exists(settings)) {
      // The port is the one value kept from the old file, so it is read before the file is
      // deleted; without an old file it stays empty.
      port = IniFile(settings, VoiceShowCodePage().constData()).value("MAIN", "comport", "1").trimmed();
      removeFile(settings);
    }
    QStringList lines{"[MAIN]", "comport=" + port, "HOSPITAL=" + s.HospitalShortName.trimmed()};
    if (a == "0") lines << "UserNo=" + s.LoginUser.trimmed();
    writeLines(settings, lines);
  }
  writeLines(request, {"[Request]", "Act=" + a, "OutString=" + text.trimmed()});
  return true;
}

}  // namespace his

// The voice announcer and customer display's device program, standing in for
// the one a cashier's desk runs: it watches the program folder for
// VoiceShowRequest.ini, "announces" the act on its standard output and
// answers with VoiceShowReply.ini (CR LF lines in the workstation's code page).
//
//   his_voice_show_sim --dir DIR [--count N] [--timeout SECONDS] [--codepage GBK]
//
// It stops after N answers (default: never) or after the timeout (default
// 600 s), so a test or a demo never leaves it running.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>
#include <QThread>

namespace {

QString readText(const QString& path, const QByteArray& codepage) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringDecoder dec(codepage.constData());
  const QByteArray data = f.readAll();
  return dec.isValid() ? QString(dec(data)) : QString::fromUtf8(data);
}

QString valueOf(const QString& text, const QString& key) {
  for (const QString& line : text.split("\r\n")) {
    const int eq = line.indexOf('=');
    if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  return {};
}

bool writeReply(const QString& path, const QString& act, const QByteArray& codepage) {
  const QString text = "[Reply]\r\nAct=" + act + "\r\nResult=0\r\n";
  QStringEncoder enc(codepage.constData());
  const QByteArray data = enc.isValid() ? QByteArray(enc(text)) : text.toUtf8();
  QSaveFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString dir = QDir::currentPath();
  int count = -1;
  int timeout = 600;
  QByteArray codepage = "GBK";
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--dir") dir = args[i + 1];
    else if (args[i] == "--count") count = args[i + 1].toInt();
    else if (args[i] == "--timeout") timeout = args[i + 1].toInt();
    else if (args[i] == "--codepage") codepage = args[i + 1].toLatin1();
  }
  QTextStream out(stdout);
  const QString request = QDir(dir).filePath("VoiceShowRequest.ini");
  const QString reply = QDir(dir).filePath("VoiceShowReply.ini");
  const QString settings = QDir(dir).filePath("VoiceShow.ini");
  out << "ready " << dir << Qt::endl;
  QElapsedTimer clock;
  clock.start();
  int answered = 0;
  while (clock.elapsed() < qint64(timeout) * 1000 && (count < 0 || answered < count)) {
    if (QFile::exists(request) && !QFile::exists(reply)) {
      const QString text = readText(request, codepage);
      const QString act = valueOf(text, "Act").trimmed();
      if (!act.isEmpty()) {
        if (act == "0" || act == "Z") {
          const QString s = readText(settings, codepage);
          out << "display " << valueOf(s, "HOSPITAL") << " operator " << valueOf(s, "UserNo") << Qt::endl;
        }
        out << "act " << act << " text " << valueOf(text, "OutString") << Qt::endl;
        if (!writeReply(reply, act, codepage)) {
          out << "cannot write " << reply << Qt::endl;
          return 1;
        }
        ++answered;
      }
    }
    QThread::msleep(50);
  }
  return 0;
}

// The insurance client program, standing in for the ones a cashier's desk
// runs: it watches the exchange folders, takes each request.txt (deleting
// it) and answers with reply.txt in the same folder: line 1 the request's
// section, line 2 "reply=TRUE", then key and value lines. The reply is
// written under another name and renamed into place, so the system never
// sees it half-written (unless the script asks for exactly that).
//
//   his_insurance_sim --dir DIR [--dir DIR ...] [--third DIR] [--codepage GBK]
//                     [--script FILE] [--count N] [--timeout SECONDS] [--serials TAG]
//
// --third watches DIR as the health-care scheme's folder (its settlements
// pay the scheme's part).
// --count stops after N requests, --timeout after that many seconds
// (default 600; 0: never). --serials puts TAG into every serial it gives, so
// that several clients of one hospital never give the same one. The script (re-read whenever it changes) picks
// the answers; see README.md "Insurance client simulator".
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>
#include <QThread>
#include <deque>

namespace {

struct Answer {
  QString kind = "ok";  // ok, error, refused, late, never, garbled
  QString text;         // error or refusal text; garble kind
  QStringList values;   // key=value overrides of an ok answer
  int lateSeconds = 0;
  QString lateKind = "ok";  // what a late answer finally says
  QString lateText;
  QStringList lateValues;
};

struct Script {
  std::deque<Answer> next;         // one-shot answers, in order
  QMap<QString, Answer> bySection;  // section name (lower case, no brackets)
  std::optional<Answer> fallback;   // "*"
  QStringList known;                // "known": documents given before this run
};

QString Bare(QString section) {
  section = section.trimmed();
  if (section.startsWith('[')) section.remove(0, 1);
  if (section.endsWith(']')) section.chop(1);
  return section.toLower();
}

// "ok [k=v ...]" / "error TEXT" / "refused TEXT" / "late N [ANSWER]" /
// "never" / "garbled KIND"
Answer ParseAnswer(const QStringList& words) {
  Answer a;
  if (words.isEmpty()) return a;
  a.kind = words[0].toLower();
  const QStringList rest = words.mid(1);
  if (a.kind == "ok") {
    a.values = rest;
  } else if (a.kind == "error" || a.kind == "refused" || a.kind == "garbled") {
    a.text = rest.join(' ');
  } else if (a.kind == "late") {
    a.lateSeconds = rest.value(0).toInt();
    const Answer then = ParseAnswer(rest.mid(1));
    a.lateKind = rest.size() > 1 ? then.kind : QStringLiteral("ok");
    a.lateText = then.text;
    a.lateValues = then.values;
  } else if (a.kind != "never") {
    a.kind = "ok";
  }
  return a;
}

Script LoadScript(const QString& path) {
  Script s;
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return s;
  for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    QStringList words = line.split(' ', Qt::SkipEmptyParts);
    const QString when = words.takeFirst();
    if (when == "next") {
      int n = 1;
      bool isCount = false;
      const int c = words.value(0).toInt(&isCount);
      if (isCount) {
        n = c;
        words.removeFirst();
      }
      const Answer a = ParseAnswer(words);
      for (int i = 0; i < n; ++i) s.next.push_back(a);
    } else if (when == "known") {
      s.known << words;
    } else if (when == "*") {
      s.fallback = ParseAnswer(words);
    } else {
      s.bySection[Bare(when)] = ParseAnswer(words);
    }
  }
  return s;
}

struct Request {
  QString section;                // "[rydjsk]"
  QMap<QString, QString> values;  // first section's key=value lines
  QMap<QString, QStringList> sections;  // later sections' lines
  bool healthCare = false;              // taken from the health-care scheme's folder
};

Request ParseRequest(const QString& text) {
  Request r;
  QString current;
  const QStringList lines = QString(text).replace("\r\n", "\n").split('\n');
  r.section = lines.value(0).trimmed();
  for (int i = 2; i < lines.size(); ++i) {
    const QString l = lines[i];
    if (l.trimmed().startsWith('[')) {
      current = Bare(l);
      r.sections[current];
      continue;
    }
    if (l.isEmpty()) continue;
    if (current.isEmpty()) {
      const int eq = l.indexOf('=');
      if (eq > 0) r.values[l.left(eq).trimmed()] = l.mid(eq + 1);
    } else {
      r.sections[current] << l;
    }
  }
  return r;
}

int g_serial = 0;
QString g_serialTag;
QString Serial(const QString& prefix) {
  return prefix + g_serialTag + QDateTime::currentDateTime().toString("yyyyMMdd") +
         QString::number(++g_serial).rightJustified(4, '0');
}

QString Money(qint64 c) {
  return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(qAbs(c) / 100) + "." +
         QString::number(qAbs(c) % 100).rightJustified(2, '0');
}

// The request's total in cents: the sum of its invoice-item sections.
qint64 RequestCents(const Request& r) {
  qint64 cents = 0;
  for (const QString& name : {"yb0000", "fyb000", "nh0000", "fnh000"}) {
    for (const QString& l : r.sections.value(name)) {
      const int eq = l.indexOf('=');
      bool ok = false;
      const double v = l.mid(eq + 1).trimmed().toDouble(&ok);
      if (eq > 0 && ok) cents += qRound64(v * 100);
    }
  }
  return cents;
}

// The amounts of a settlement charge (a settlement or a range upload): the
// request's invoice-item totals split between the pooled fund, the personal
// account and the patient, under a new document serial the client keeps.
QStringList SettlementValues(const Request& r, const QString& serial) {
  const qint64 cents = RequestCents(r);
  qint64 fund = cents * 6 / 10, account = cents / 10, self = cents - fund - account;
  // The health-care scheme pays two thirds of what the ordinary insurer
  // left to the patient (a fifth of the stay) from its fund.
  if (r.healthCare) {
    fund = cents * 2 / 10;
    self -= fund;
    account = 0;
  }
  return {"djlsh0=" + serial, "zylsh0=" + r.values.value("zylsh0").trimmed(), "jjzfe0=" + Money(fund),
          "zhzfe0=" + Money(account), "grzfe0=" + Money(self), "bcbxf0=" + Money(fund), "mxzje0=" + Money(cents),
          "cfxms0=" + r.values.value("cfxms0", "0").trimmed(), "sfrq00=" + QDate::currentDate().toString("yyyyMMdd"),
          "sfsj00=" + QTime::currentTime().toString("HHmmss")};
}

// A pre-settlement: bcbxf0 the request's total, and its parts (fund,
// account, personal, the serious-illness parts, supplementary and civil
// servants' subsidy) adding up to it to the cent.
QStringList PreSettlementValues(const Request& r) {
  const qint64 t = RequestCents(r);
  const qint64 jj = t * 50 / 100, zh = t * 10 / 100, gr = t * 20 / 100, dbjj = t * 5 / 100, dbzh = t * 5 / 100,
               dbgr = t * 5 / 100, bj = t * 3 / 100;
  const qint64 gwy = t - jj - zh - gr - dbjj - dbzh - dbgr - bj;
  return {"zylsh0=" + r.values.value("zylsh0").trimmed(), "bcbxf0=" + Money(t), "jjzfe0=" + Money(jj),
          "zhzfe0=" + Money(zh), "grzfe0=" + Money(gr), "dbjjzf=" + Money(dbjj), "dbzhzf=" + Money(dbzh),
          "dbgrzf=" + Money(dbgr), "bjjjzf=" + Money(bj), "gwybz0=" + Money(gwy),
          "cfxms0=" + r.values.value("cfxms0", "0").trimmed()};
}

bool IsPreSettlement(const Request& r) {
  const QString s = Bare(r.section);
  return s.endsWith("zysfyjs") || (s.endsWith("zysf") && r.values.value("sfyjs0").trimmed() == "Y");
}

// Why the client refuses a charge: its item lines are not a whole number of
// lines per item (cfxms0 items); empty when it takes it.
QString ItemLinesFault(const Request& r) {
  if (!r.values.contains("cfxms0")) return {};
  const qint64 items = r.values.value("cfxms0").trimmed().toLongLong();
  qsizetype lines = 0;
  for (auto it = r.sections.cbegin(); it != r.sections.cend(); ++it)
    if (it.key().endsWith("mx")) lines += it.value().size();
  if (items <= 0) return lines == 0 ? QString() : QStringLiteral("明细行数与cfxms0不符");
  return lines % items == 0 ? QString() : QStringLiteral("明细行数与cfxms0不符");
}

// Requests that take back a document the client gave (cxdjh0): the charge
// reversal of every interface and the work-injury interface's cancel of a
// charge.
bool IsReversal(const QString& bare) { return bare.endsWith("zysfcx") || bare == "gszyfysbcx"; }

// The section a reply carries: the request's, except for the charge reversal
// sent through the work-injury interface ("[gszysfcx]" with the ordinary
// reversal's lines, no registration number), which is answered as the
// ordinary one, "[zysfcx]", the section the system reads a reversal under;
// the work-injury interface's own reversal (with gsdjh0) keeps its section.
QString ReplySection(const Request& r) {
  if (Bare(r.section) == "gszysfcx" && !r.values.contains("gsdjh0")) return QStringLiteral("[zysfcx]");
  return r.section;
}

// A cost estimate of a stay's charges: bcbxf0 the request's total, split
// between the fund, the personal account, the patient, the civil servants'
// subsidy and the commercial insurance to the cent.
QStringList EstimateValues(const Request& r) {
  const qint64 t = qRound64(r.values.value("bcbxf0").trimmed().toDouble() * 100);
  const qint64 jj = t * 60 / 100, zh = t * 10 / 100, gwy = t * 5 / 100, sy = t * 2 / 100;
  return {"bcbxf0=" + Money(t), "jjzfe0=" + Money(jj), "zhzfe0=" + Money(zh), "grzfe0=" + Money(t - jj - zh - gwy - sy),
          "gwybz0=" + Money(gwy), "sybxzf=" + Money(sy)};
}
// The last estimate of each card, until its reversal.
QMap<QString, QStringList> g_estimates;

// The stays (insurer's serial zylsh0) whose front page the client holds.
QSet<QString> g_frontPages;
bool IsFrontPage(const QString& bare) { return bare == "zybasy" || bare == "syzybasy" || bare == "gszybasy"; }
bool IsFrontPageReversal(const QString& bare) { return bare == "zybasycx" || bare == "gszybasycx"; }

// The document serials the client gave and the ones reversed since.
QMap<QString, bool> g_documents;  // serial -> reversed
// The newborns' stay serials it gave at their registration ([xserydj]) and
// the ones whose registration was taken back since ([xserydjcx]).
QMap<QString, bool> g_newborns;  // serial -> reversed

// The documents a client gave before it was started (a script's "known"
// rule) may be reversed like its own.
void TakeKnown(const Script& s) {
  for (const QString& d : s.known)
    if (!g_documents.contains(d)) g_documents[d] = false;
}
QTextStream* g_out = nullptr;     // the log of what the client did

// Card reads through the client: "[control]" frees the shared reader,
// "[reset]" reads a rural card, "[mzghsk]" an insurance card. Their replies
// carry the card's line right after "success=TRUE", with no "error=" line.
bool IsCardRead(const Request& r) {
  const QString s = Bare(r.section);
  return s == "control" || s == "reset" || s == "mzghsk";
}

// The values a client answers an operation with, by the request's section.
QStringList DefaultValues(const Request& r) {
  const QString s = Bare(r.section);
  if (s == "control") return {};
  // A rural card of kind 1: eight bytes of number after the sixth character.
  if (s == "reset") return {"kh0000=0018003301000000000001"};
  if (s.endsWith("sk")) {  // card swipes
    return {"cardno=YB3301000001", "id0000=330100000001", "xming0=王建华", "xbie00=男", "brnl00=45",
            "csrq00=19810315", "dwmc00=钱塘机械厂", "icztmc=有效", "gzztmc=在职", "dqmc00=市区",
            "fzxmc0=市医保中心", "xzqh00=330100", "valid0=TRUE", "grzhye=1523.40", "rylb00=普通"};
  }
  const QString card = "cardno=" + r.values.value("cardno").trimmed();
  const QString id = "id0000=" + r.values.value("id0000").trimmed();
  if (s.endsWith("rydjcx") || s.endsWith("cydjcx")) return {card, id, "cxlsh0=" + Serial("CX")};
  if (s.endsWith("rydj")) return {card, id, "valid0=TRUE", "zylsh0=" + Serial("ZY")};
  if (IsReversal(s))
    return {card, "cxdjh0=" + r.values.value("cxdjh0").trimmed(), "djlsh0=" + Serial("CX"), "cxlsh0=" + Serial("CX")};
  if (IsPreSettlement(r)) return PreSettlementValues(r);
  if (s.endsWith("zysf")) {
    QStringList values = SettlementValues(r, Serial("JS"));
    // The work-injury interface's charge names the registration it charged.
    if (s == "gszysf") values << card << "gsdjh0=" + r.values.value("gsdjh0").trimmed();
    return values;
  }
  // A work-injury declaration: the fund's document and the day it took it.
  if (s == "gszyfysb")
    return {card, "zylsh0=" + r.values.value("zylsh0").trimmed(), "djlsh0=" + Serial("GS"),
            "sfrq00=" + QDate::currentDate().toString("yyyyMMdd")};
  if (s == "zymxxz") return {"xming0=王建华", "bcbxf0=860.00"};
  if (s == "zyfycs") return g_estimates[r.values.value("cardno").trimmed()] = EstimateValues(r);
  if (s == "zyfycscx") return g_estimates.take(r.values.value("cardno").trimmed());
  if (s.endsWith("rqdfs"))
    return {"fsrq00=" + QDate::currentDate().toString("yyyyMMdd"), "fssj00=" + QTime::currentTime().toString("HH:mm:ss"),
            "jspc00=" + Serial("PC")};
  if (s.endsWith("cydj"))
    return {card, "zylsh0=" + r.values.value("zylsh0").trimmed(), "cyrq00=" + r.values.value("cyrq00").trimmed(),
            "cysj00=" + r.values.value("cysj00").trimmed()};
  return {};
}

QByteArray Encode(const QString& text, const QByteArray& codepage) {
  QStringEncoder enc(codepage.constData());
  return enc.isValid() ? QByteArray(enc(text)) : text.toUtf8();
}

bool WriteInPlace(const QString& dir, const QByteArray& data) {
  const QString tmp = QDir(dir).filePath(".reply.tmp");
  const QString reply = QDir(dir).filePath("reply.txt");
  QFile f(tmp);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return false;
  f.close();
  QFile::remove(reply);
  return QFile::rename(tmp, reply);
}

// The parts of a settlement the answer gives, as the "settled" line shows
// them after its serial: " jjzfe0=... zhzfe0=... grzfe0=..." (those given).
QString PaidParts(const QStringList& values, const QStringList& extra) {
  QString parts;
  for (const char* key : {"jjzfe0", "zhzfe0", "grzfe0"}) {
    const QString k = QString::fromLatin1(key) + '=';
    QString value;
    for (const QStringList* from : {&values, &extra})
      for (const QString& v : *from)
        if (v.startsWith(k)) value = v;
    if (!value.isEmpty()) parts += ' ' + value;
  }
  return parts;
}

// Writes the answer; "late" answers are handled by the caller.
// `forced`: a one-shot answer of the script, given whatever the client's
// own bookkeeping would say.
bool Reply(const QString& dir, const Request& r, const QString& kind, const QString& text, const QStringList& extra,
           const QByteArray& codepage, bool forced = false) {
  QStringList lines{ReplySection(r), "reply=TRUE"};
  QString refusal = kind == "error" ? text : QString();
  const QString bare = Bare(r.section);
  if (refusal.isEmpty() && !forced && IsReversal(bare)) {
    const QString doc = r.values.value("cxdjh0").trimmed();
    if (!g_documents.contains(doc)) refusal = QStringLiteral("冲销的单据号不存在:") + doc;
    else if (g_documents.value(doc)) refusal = QStringLiteral("单据已冲销:") + doc;
  }
  if (refusal.isEmpty() && !forced && (bare.endsWith("zysf") || bare.endsWith("zysfyjs"))) refusal = ItemLinesFault(r);
  if (refusal.isEmpty() && !forced && bare == "zyfycscx" && !g_estimates.contains(r.values.value("cardno").trimmed()))
    refusal = QStringLiteral("该卡没有可冲销的费用测算");
  if (refusal.isEmpty() && !forced && bare == "xserydjcx") {
    const QString serial = r.values.value("cxlsh0").trimmed();
    if (!g_newborns.contains(serial)) refusal = QStringLiteral("冲销的婴儿住院流水号不存在:") + serial;
    else if (g_newborns.value(serial)) refusal = QStringLiteral("婴儿入出院登记已冲销:") + serial;
  }
  const QString stay = r.values.value("zylsh0").trimmed();
  if (refusal.isEmpty() && !forced && IsFrontPageReversal(bare) && !g_frontPages.contains(stay))
    refusal = QStringLiteral("该病人的病案首页未传送,不能撤消:") + stay;
  QStringList values = refusal.isEmpty() ? DefaultValues(r) : QStringList{};
  if (!refusal.isEmpty()) {
    lines << "success=FALSE" << "error=" + refusal;
    return WriteInPlace(dir, Encode(lines.join("\r\n") + "\r\n", codepage));
  }
  if (IsReversal(bare)) {
    g_documents[r.values.value("cxdjh0").trimmed()] = true;
    if (g_out) *g_out << "reversed " << r.values.value("cxdjh0").trimmed() << Qt::endl;
  }
  for (const QString& v : values)
    if (v.startsWith("djlsh0=") && !IsReversal(bare)) {
      g_documents[v.mid(7)] = false;
      if (g_out) *g_out << "settled " << v.mid(7) << PaidParts(values, extra) << Qt::endl;
    }
  if (kind != "error" && bare == "xserydj")
    for (const QString& v : values)
      if (v.startsWith("zylsh0=")) {
        g_newborns[v.mid(7)] = false;
        if (g_out) *g_out << "registered " << v.mid(7) << Qt::endl;
      }
  if (kind != "error" && bare == "xserydjcx") {
    g_newborns[r.values.value("cxlsh0").trimmed()] = true;
    if (g_out) *g_out << "unregistered " << r.values.value("cxlsh0").trimmed() << Qt::endl;
  }
  if (kind != "error" && IsFrontPage(bare)) g_frontPages.insert(stay);
  if (kind != "error" && IsFrontPageReversal(bare)) g_frontPages.remove(stay);
  if (kind == "error") {
    lines << "success=FALSE" << "error=" + text;
    return WriteInPlace(dir, Encode(lines.join("\r\n") + "\r\n", codepage));
  }
  lines << "success=TRUE";
  if (!IsCardRead(r)) lines << "error=";
  if (kind == "refused") {
    values.removeIf([](const QString& v) { return v.startsWith("valid0="); });
    values << "valid0=FALSE" << "bndjyy=" + text;
  }
  for (const QString& kv : extra) {
    const QString key = kv.section('=', 0, 0);
    values.removeIf([&](const QString& v) { return v.section('=', 0, 0) == key; });
    values << kv;
  }
  if (kind == "garbled") {
    if (text == "section") lines[0] = "[wrong]";
    if (text == "noready") lines[1] = "reply=FALSE";
    if (text == "numbers") {
      for (QString& v : values) {
        const QString key = v.section('=', 0, 0);
        if (key.endsWith("zfe0") || key == "bcbxf0" || key == "mxzje0" || key == "grzhye") v = key + "=12,5x";
      }
    }
    if (text == "name") {
      values.removeIf([](const QString& v) { return v.startsWith("xming0="); });
      values << "xming0=王?华?";
    }
    if (text == "short") {  // cut right after the success line
      return WriteInPlace(dir, Encode(lines.mid(0, 3).join("\r\n") + "\r\n", codepage));
    }
    if (text == "empty") return WriteInPlace(dir, QByteArray());
    if (text == "binary") return WriteInPlace(dir, QByteArray("\x00\x01\x02\xff\r\n\x00\r\n", 9));
    if (text == "half") {  // written straight into reply.txt and never finished
      const QByteArray data = Encode(r.section + "\r\nreply=TR", codepage);
      QFile f(QDir(dir).filePath("reply.txt"));
      return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
  }
  lines << values;
  return WriteInPlace(dir, Encode(lines.join("\r\n") + "\r\n", codepage));
}

QString FindAnyCase(const QString& dir, const QString& name) {
  for (const QString& e : QDir(dir).entryList(QDir::Files))
    if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(dir).filePath(e);
  return {};
}

struct Pending {
  qint64 due;
  QString dir;
  Request request;
  Answer answer;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QStringList dirs, thirdDirs;
  QString scriptPath;
  int count = -1;
  int timeout = 600;
  QByteArray codepage = "GBK";
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--dir") dirs << args[i + 1];
    else if (args[i] == "--third") {
      dirs << args[i + 1];
      thirdDirs << args[i + 1];
    }
    else if (args[i] == "--count") count = args[i + 1].toInt();
    else if (args[i] == "--timeout") timeout = args[i + 1].toInt();
    else if (args[i] == "--codepage") codepage = args[i + 1].toLatin1();
    else if (args[i] == "--script") scriptPath = args[i + 1];
    else if (args[i] == "--serials") g_serialTag = args[i + 1];
  }
  if (dirs.isEmpty()) dirs << QDir::currentPath();
  QTextStream out(stdout);
  g_out = &out;
  Script script = LoadScript(scriptPath);
  TakeKnown(script);
  QDateTime scriptTime = QFileInfo(scriptPath).lastModified();
  // Ready once the script's time is taken: a script rewritten from here on is
  // seen as changed and read again.
  out << "ready " << dirs.join(' ') << Qt::endl;
  QElapsedTimer clock;
  clock.start();
  int taken = 0;
  QList<Pending> pending;
  while ((timeout <= 0 || clock.elapsed() < qint64(timeout) * 1000)) {
    if (!scriptPath.isEmpty() && QFileInfo(scriptPath).lastModified() != scriptTime) {
      scriptTime = QFileInfo(scriptPath).lastModified();
      script = LoadScript(scriptPath);
      TakeKnown(script);
      out << "script reloaded" << Qt::endl;
    }
    for (int i = 0; i < pending.size();) {
      if (pending[i].due <= clock.elapsed()) {
        const Pending p = pending.takeAt(i);
        Reply(p.dir, p.request, p.answer.lateKind, p.answer.lateText, p.answer.lateValues, codepage);
        out << "late answer " << p.request.section << " " << p.answer.lateKind << Qt::endl;
      } else {
        ++i;
      }
    }
    if (count >= 0 && taken >= count && pending.isEmpty()) break;
    for (const QString& dir : dirs) {
      if (count >= 0 && taken >= count) break;
      const QString path = FindAnyCase(dir, "request.txt");
      if (path.isEmpty()) continue;
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QByteArray data = f.readAll();
      f.close();
      // A request still being written (the file is created before its
      // lines arrive) is taken at a later look, once its last line has ended.
      if (!data.endsWith('\n')) continue;
      QFile::remove(path);
      QStringDecoder dec(codepage.constData());
      const QString text = dec.isValid() ? QString(dec(data)) : QString::fromUtf8(data);
      Request r = ParseRequest(text);
      r.healthCare = thirdDirs.contains(dir);
      ++taken;
      Answer a;
      bool forced = false;
      if (!script.next.empty()) {
        a = script.next.front();
        script.next.pop_front();
        forced = true;
      } else if (script.bySection.contains(Bare(r.section))) {
        a = script.bySection.value(Bare(r.section));
      } else if (script.fallback) {
        a = *script.fallback;
      }
      // The request with its lines as taken, for whoever checks what the desk
      // sent, flushed as one block: a reader must never see the request
      // without its lines.
      out << "request " << r.section << " in " << dir << " -> " << a.kind << '\n';
      for (const QString& l : QString(text).replace("\r\n", "\n").split('\n', Qt::SkipEmptyParts))
        out << "  | " << l << '\n';
      out.flush();
      if (a.kind == "never") continue;
      if (a.kind == "late") {
        pending.append({clock.elapsed() + qint64(a.lateSeconds) * 1000, dir, r, a});
        continue;
      }
      if (!Reply(dir, r, a.kind, a.text, a.values, codepage, forced)) {
        out << "cannot write the reply in " << dir << Qt::endl;
        return 1;
      }
      out << "answered " << r.section << Qt::endl;
    }
    QThread::msleep(50);
  }
  return 0;
}

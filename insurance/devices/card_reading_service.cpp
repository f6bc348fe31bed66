/*
 * Gets a card's number and finds the card in the register IC_YHXX00. A magnetic card arrives as
 * keystrokes ended by Enter; a chip card is looked for by walking the configured readers and their
 * card kinds, either through the library or by exchanging request and reply files with an
 * insurance client. Results and parsed settings go into the shared CardReadState, while the
 * session carries the current reader and who holds its port. EnsureParsed has to run before the
 * readers are walked, and DetectInsuranceClients before a client is asked, since the client
 * request depends on its flags.
 */
#include "insurance/devices/card_reading_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include "core/base/small_routines.h"

namespace his::insurance {

const char kCardLibraryMissing[] = "未找到ICK_DLL.dll，请拷贝该文件到应用程序目录下！";

namespace {

const QStringList kGroupKinds = {"ALL", "YY-ALL", "YB-ALL"};
const QStringList kMagneticKinds = {"CK", "JMCK"};
// Counts real kinds; the "END" mark is appended outside this limit, so a full list has ten
// entries.
constexpr int kMaxKindsPerReader = 9;

// The exchange files of the insurance client are matched in any case, as on
// the client's own system.
QString findInFolder(const QString& folder, const QString& name) {
  // QDir("") means the current directory, so an unset exchange folder would otherwise find or
  // delete files there.
  if (folder.isEmpty()) return {};
  QDir dir(folder);
  for (const QString& entry : dir.entryList(QDir::Files))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

bool existsInFolder(const QString& folder, const QString& name) { return !findInFolder(folder, name).isEmpty(); }

void removeFromFolder(const QString& folder, const QString& name) {
  const QString path = findInFolder(folder, name);
  if (!path.isEmpty()) QFile::remove(path);
}

bool writeRequest(const QString& folder, const QStringList& lines) {
  if (folder.isEmpty()) return false;
  // On a case-sensitive file system an old REQUEST.TXT would remain beside the new file, and
  // WaitForCardReply would take it for a request still pending.
  removeFromFolder(folder, "Request.txt");
  QFile f(QDir(folder).filePath("Request.txt"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QStringEncoder enc("GBK");
  const QByteArray bytes = enc(lines.join("\r\n") + "\r\n");
  return f.write(bytes) == bytes.size();
}

// The reply's lines; false when the file cannot be read.
bool readReplyLines(const QString& folder, QStringList* lines) {
  const QString path = findInFolder(folder, "reply.txt");
  if (path.isEmpty()) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QStringDecoder dec("GBK");
  const QString text = dec(f.readAll());
  *lines = text.split('\n');
  for (QString& l : *lines)
    if (l.endsWith('\r')) l.chop(1);
  return true;
}

// A reply cut short yields empty lines, which then fail the comparisons instead of indexing past
// the end.
QString lineAt(const QStringList& lines, int i) { return i < lines.size() ? lines[i] : QString(); }
QString keyOf(const QString& line) { return line.section('=', 0, 0).trimmed(); }
QString valueOf(const QString& line) {
  // Splits at the first "=" and keeps the rest untrimmed: "cardno= 12=3" gives " 12=3".
  const int eq = line.indexOf('=');
  return eq < 0 ? QString() : line.mid(eq + 1);
}

bool allChars(const QString& text, QChar c) {
  // Empty text does not count as uniform, so empty card data is not called blank.
  if (text.isEmpty()) return false;
  for (QChar ch : text)
    if (ch != c) return false;
  return true;
}

// Card data the library reads from a card never written.
bool isBlankCardData(const QString& data1) {
  if (data1.startsWith("9D01") && data1.mid(14, 10) == "0000000000") return true;
  // Long data is judged by 15 characters from position 14, short data by its first 15. The 140
  // zeros ReadCardFromReaders fills in beforehand therefore count as blank when the library
  // reports success without replacing them.
  const QString part = data1.size() > 30 ? data1.mid(14, 15) : data1.left(15);
  return allChars(part, 'F') || allChars(part, '0');
}

// Lower case letters and spaces are refused, not converted.
bool isCardChar(QChar c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '@'; }

}  // namespace

CardReadState& CardState() {
  static CardReadState state;
  return state;
}

CardReading::CardReading(Database& db, CardLibrary* library, SessionState& session, CardReadState& state)
    : processRunning([](const QString& name) { return IsProcessRunning(name); }),
      db_(db),
      lib_(library),
      s_(session),
      st_(state) {}

void CardReading::byMode(const QString& text) {
  // `quiet` and an unset callback both drop the message; the read goes on the same way.
  if (!quiet && report.byMode) report.byMode(text);
}

void CardReading::warn(const QString& text) {
  if (!quiet && report.warning) report.warning(text);
}

QString CardReading::param(const QString& name, bool* found) {
  QSqlQuery q = db_.select("select VALUE0 from XT_XTCS00 where NAME00 = :name", {{":name", name}});
  // A row holding NULL gives empty text with `found` true, a missing row gives empty text with
  // `found` false; callers that test against "N" need the difference.
  const bool has = q.next();
  if (found) *found = has;
  return has ? q.value(0).toString().trimmed() : QString();
}

void CardReading::pause(int ms) {
  QElapsedTimer t;
  // Waits at least `ms`, in steps of about 10 ms; zero or less returns at once.
  t.start();
  // The window keeps painting; the cashier's clicks wait for the read's end.
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(qMin<qint64>(10, qMax<qint64>(1, ms - t.elapsed())));
  }
}

// --- configuration --------------------------------------------------------------

void CardReading::ParseICKPortList(const QString& text) {
  // An entry counts once its ";" is reached: "1;2" gives one reader on port 1 and the 2 is
  // ignored. An entry that is no number becomes port 1, so "3;x;" gives ports 3 and 1.
  int entries = 0;
  int start = 0;
  int i = 0;
  for (; i < text.size(); ++i) {
    if (text[i] != ';') continue;
    if (entries == 4) break;
    bool ok = false;
    const int port = text.mid(start, i - start).trimmed().toInt(&ok);
    st_.tables.ports[entries++] = ok ? port : 1;
    start = i + 1;
    if (entries == 4) {
      // Steps past the fourth ";" so that "1;2;3;4;" ends with i at 8, its full length, and passes
      // as walked; any text after it makes the list too long.
      ++i;
      break;
    }
  }
  // A list of more than four readers is refused: the count stays as it was.
  const bool walked = i >= text.size();
  if (walked) st_.tables.count = entries;
}

void CardReading::ParseICKReaderTypes(const QString& text) {
  const QStringList parts = text.split(';');
  // The part after the last ";" is not an entry, hence size() - 1: "A;B;" gives A and B, "A;B"
  // only A. Readers without an entry get empty text, which also removes values of an earlier
  // parse.
  for (int i = 0; i < 4; ++i) st_.tables.types[i] = i < parts.size() - 1 ? parts[i] : QString();
}

void CardReading::ParseICKCardKinds(const QString& text) {
  const QStringList parts = text.split(';');
  // Keeps the text unexpanded, for example "ALL"; ReadCardFromReaders compares it as it stands
  // with "SLE4442".
  for (int i = 0; i < 4; ++i) st_.tables.kindTexts[i] = i < parts.size() - 1 ? parts[i] : QString();
}

void CardReading::ParseICKCardKindLists(const QString& text) {
  // Turns each reader's text into the kinds to try, in order. With "ALL;SLE4442;" reader 0 gets
  // the kinds in use up to the limit, reader 1 gets SLE4442 if it is in use, and readers 2 and 3
  // get just "END". The group names and magnetic kinds are filtered out because no chip read can
  // be made with them.
  const QString base =
      "Select KLDH00,KLLB00,KHQZBH from IC_KLDM00 where SYBZ00 <> '0' "
      "and KLDH00 not in ('ALL','YY-ALL','YB-ALL','CK','JMCK') ";
  for (QStringList& l : st_.tables.kindLists) l.clear();
  int reader = 0;
  QString token;
  auto append = [&](const QString& kind) {
    if (reader < 4 && st_.tables.kindLists[reader].size() < kMaxKindsPerReader) st_.tables.kindLists[reader] << kind;
  };
  auto takeToken = [&]() {
    const QString t = token.trimmed();
    token.clear();
    // An empty token, as in "A,,B;", adds nothing. A name that is unknown or out of use finds no
    // row and drops out too.
    if (t.isEmpty() || reader >= 4) return;
    QString sql = base;
    Binds binds;
    if (t == "ALL") {
    } else if (t == "YY-ALL") {
      sql += "and KLLB00 = '0' ";
    } else if (t == "YB-ALL") {
      sql += "and KLLB00 = '1' ";
    } else {
      sql += "and KLDH00 = :kind ";
      binds = {{":kind", t}};
    }
    QSqlQuery q = db_.select(sql + "Order by SYBZ00", binds);
    while (q.next()) append(q.value(0).toString().trimmed());
  };
  // "," ends a kind and ";" ends a kind and its reader. Text after the last separator is not
  // taken, in line with the port and type lists.
  for (QChar c : text) {
    if (c == ',' || c == ';') {
      takeToken();
      if (c == ';') {
        if (reader < 4) st_.tables.kindLists[reader] << "END";
        ++reader;
      }
    } else {
      token += c;
    }
  }
  // The walk in ReadCardFromReaders stops at "END", so a list that was never closed by ";" must
  // get one here.
  for (QStringList& l : st_.tables.kindLists)
    if (l.isEmpty() || l.last() != "END") l << "END";
}

void CardReading::EnsureParsed() {
  // Parsing queries the card kinds, so it is repeated only when one of the three session texts
  // differs from the one parsed last. A change in IC_KLDM00 alone is not noticed until then.
  if (st_.parsed && st_.parsedPorts == s_.CardReaderPorts && st_.parsedTypes == s_.CardReaderTypes &&
      st_.parsedKinds == s_.PatientCardKinds)
    return;
  // ParseICKPortList leaves the count alone when it refuses a list; starting from 0 makes
  // ReadCardFromReaders report a settings error instead of using an old count.
  st_.tables.count = 0;
  ParseICKPortList(s_.CardReaderPorts);
  ParseICKReaderTypes(s_.CardReaderTypes);
  ParseICKCardKindLists(s_.PatientCardKinds);
  ParseICKCardKinds(s_.PatientCardKinds);
  // Remembered after the parses, so a first parse broken off by a database error is done again at
  // the next read.
  st_.parsedPorts = s_.CardReaderPorts;
  st_.parsedTypes = s_.CardReaderTypes;
  st_.parsedKinds = s_.PatientCardKinds;
  st_.parsed = true;
  st_.currentReaderPort = st_.tables.ports[0];
  st_.currentReaderType = st_.tables.types[0].trimmed();
  st_.workingKinds = st_.tables.kindLists[0];
  // The core's copy of the tables, for the forms that show the reader.
  s_.CardReaderCount = st_.tables.count;
  for (int i = 0; i < 4; ++i) {
    s_.CardReaderPortList[i] = st_.tables.ports[i];
    s_.CardReaderTypeList[i] = st_.tables.types[i].trimmed();
  }
  s_.CardReaderPort = st_.currentReaderPort;
  s_.CardReaderType = st_.currentReaderType;
}

bool CardReading::HasICCardKinds() {
  return db_.scalar("select count(*) from IC_KLDM00 where KLDH00 not in ('CK','JMCK','ALL','YY-ALL','YB-ALL')")
             .toInt() > 0;
}

int CardReading::GetMagCardMode() {
  const QVariant kind = db_.scalar("select KLDH00 from IC_KLDM00 where KLDH00 in ('CK','JMCK') limit 1");
  // 0 means no magnetic kind, 1 JMCK, 2 CK with typing by hand allowed, 3 CK by swipe. Typing is
  // allowed when the parameter row exists and is not "N", so an empty value gives 2.
  if (kind.isNull()) return 0;
  if (kind.toString().trimmed() == "JMCK") return 1;
  bool found = false;
  const QString manual = param("XT_SGLRKH", &found);
  return found && manual != "N" ? 2 : 3;
}

// --- magnetic cards -------------------------------------------------------------

void CardReading::clearMagneticResults() {
  st_.cardNo.clear();
  st_.cardInnerNo.clear();
  st_.cardPatientId.clear();
  st_.cardAccountNo.clear();
  st_.cardRecordNo.clear();
}

bool CardReading::ReadMagneticCardKey(const QString& cardState, bool enter, const QString& text, bool plainEdit,
                                      QString* editText, bool* setEditText) {
  *setEditText = false;
  st_.cardSource = "CK";
  if (!enter) {
    // The clock restarts while the field holds at most one character, so it measures from the
    // first key of a number. Each ordinary key also drops the last card, so that a half-entered
    // number is not paired with old results.
    if (text.trimmed().size() <= 1) st_.cardTypingStart = clock();
    clearMagneticResults();
    return false;
  }
  // Without a start time the entry gets about twelve days, far above the swipe limit, and so
  // counts as typed.
  const qint64 elapsed = st_.cardTypingStart.isValid() ? st_.cardTypingStart.msecsTo(clock()) : 1 << 30;
  QString kind;
  try {
    // A database error leaves `kind` empty and ends like a missing magnetic kind.
    kind = db_.scalar("select KLDH00 from IC_KLDM00 where KLDH00 in ('CK','JMCK') limit 1").toString().trimmed();
  } catch (const DbError&) {
  }
  if (kind.isEmpty()) {
    clearMagneticResults();
    warn("在数据库中不存在磁卡类型，请联系管理员！");
    return false;
  }
  // Emptied before the checks, so a refused number does not stay in the field for the next swipe
  // to be appended to.
  if (plainEdit) {
    editText->clear();
    *setEditText = true;
  }
  bool found = false;
  QString manual;
  try {
    manual = param("XT_SGLRKH", &found);
  } catch (const DbError&) {
  }
  const bool manualAllowed = kind != "JMCK" && found && manual != "N";
  // A stripe reader sends its characters much faster than a person types: 120 ms passes as a
  // swipe, 2000 ms needs `manualAllowed`. A negative time, after the clock was set back, is no
  // swipe. JMCK cards cannot be typed at all.
  const bool swipe = elapsed >= 0 && elapsed < 250;
  if (!swipe && !manualAllowed) {
    clearMagneticResults();
    return false;
  }
  QString number;
  // -1 stands for a missing library and takes the same way out as a stripe that cannot be decoded,
  // with its own message.
  const int code = lib_ ? lib_->decodeStripe("1", kind, text, &number) : -1;
  if (code != 0) {
    clearMagneticResults();
    warn(lib_ ? QStringLiteral("该卡为非法卡！") : QString::fromUtf8(kCardLibraryMissing));
    return false;
  }
  QSqlQuery q;
  bool hasRow = false;
  try {
    // A stripe yields one number, so it must match both the card number and the inner number, and
    // the card must be in the state the caller asked for. A failed query ends like an unknown
    // card.
    q = db_.select(
        "select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"
        " where ICKH00 = :no"
        " and ICKNBH = :no"
        " and ZT0000 = :state",
        {{":no", number.trimmed()}, {":state", cardState}});
    hasRow = q.next();
  } catch (const DbError&) {
  }
  if (!hasRow) {
    clearMagneticResults();
    warn("该卡为非法卡或不是有效卡！");
    return false;
  }
  st_.cardNo = q.value(0).toString().trimmed();
  st_.cardInnerNo = st_.cardNo;
  st_.cardPatientId = q.value(2).toString().trimmed();
  st_.cardAccountNo = q.value(3).toString().trimmed();
  *editText = st_.cardNo;
  *setEditText = true;
  return true;
}

// --- the library ----------------------------------------------------------------

bool CardReading::CheckCardReaderLibrary() {
  if (!lib_) {
    warn(QString::fromUtf8(kCardLibraryMissing));
    return false;
  }
  // The version row is the library's own record: it is written on a
  // connection of its own, so that a form's open work is never committed
  // with it. The workstation's clock is left to the system.
  Database& vdb = versionDb ? *versionDb : db_;
  QVariant stored;
  try {
    stored = vdb.scalar("select Value0 from XT_XTCS00 where NAME00 = 'IC_BBH'");
  } catch (const DbError&) {
    // An unreadable version row does not stop the reading of cards.
    return true;
  }
  const int version = lib_->version();
  if (stored.isNull()) {
    if (!versionDb) return true;
    try {
      vdb.exec("insert into XT_XTCS00(NAME00,VALUE0) values('IC_BBH',:v)", {{":v", QString::number(version)}});
      vdb.exec("Commit");
    } catch (const DbError&) {
      try {
        // Ends the failed transaction; this connection is kept for later reads and would otherwise
        // carry it along.
        vdb.exec("RollBack");
      } catch (const DbError&) {
      }
    }
    return true;
  }
  // Only a library older than the stored version is refused: stored 12 with library 11 fails,
  // stored 10 with library 11 passes and the row stays at 10. Text that is no number counts as 0
  // and passes.
  if (stored.toString().trimmed().toDouble() > version) {
    warn("ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll");
    return false;
  }
  return true;
}

// --- the insurance client ------------------------------------------------------------

bool CardReading::DetectInsuranceClients(const QString& windowClass) {
  Q_UNUSED(windowClass);  // no client window classes on this platform: the program decides
  // Reset first, so a client closed since the last read is no longer asked.
  st_.ybClientRunning = "N";
  st_.tlClientRunning = "N";
  if (processRunning(QFileInfo(s_.YBClientExe.trimmed()).fileName())) st_.ybClientRunning = "Y";
  if (processRunning(QFileInfo(s_.TLClientExe.trimmed()).fileName())) st_.tlClientRunning = "Y";
  return st_.ybClientRunning == "Y" || st_.tlClientRunning == "Y";
}

bool CardReading::WaitForCardReply(const QStringList& folders) {
  // Ends early once one folder has a reply and its request is gone, which shows that the client
  // has taken the request. After `waits.rounds` rounds it returns true as well; the caller learns
  // of a missing reply when it tries to read one.
  pause(waits.first);
  for (int round = 0; round < waits.rounds; ++round) {
    for (const QString& f : folders)
      if (existsInFolder(f, "reply.txt") && !existsInFolder(f, "Request.txt")) return true;
    pause(waits.between);
  }
  return true;
}

bool CardReading::ReadCardThroughInsuranceClient(const QString& mode, QString* first, QString* second) {
  first->clear();
  second->clear();
  const bool yb = st_.ybClientRunning == "Y";
  const bool tl = st_.tlClientRunning == "Y";
  const QString ybDir = s_.YBExchangeDirOrig;
  const QString tlDir = s_.TLExchangeDir;
  // A reply left from an earlier request would be read as the answer to this one. Mode "0" asks
  // clients to release the reader, "1" fetches a long card number, "2" a card number, "3" an id
  // number and a card number.
  if (yb) removeFromFolder(ybDir, "reply.txt");
  if (tl && mode == "0") removeFromFolder(tlDir, "reply.txt");

  QStringList request;
  if (mode == "0")
    request = {"[control]", "Request=true"};
  else if (mode == "1")
    request = {"[reset]", "request=true"};
  else
    request = {"[mzghsk]", "request=true"};

  QStringList asked;
  // A release goes only to clients marked as holding the port, and the second client is asked for
  // nothing else.
  if (yb && (mode != "0" || s_.YBCardPortInUse == "1") && writeRequest(ybDir, request)) asked << ybDir;
  if (tl && mode == "0" && s_.TLCardPortInUse == "1" && writeRequest(tlDir, request)) asked << tlDir;
  if (asked.isEmpty()) {
    s_.CardPortInUse = "0";
    return true;
  }
  WaitForCardReply(asked);

  // Tries at once and then once after each delay, since the client may still be writing the file.
  auto readWithRetries = [&](const QString& folder, QStringList* lines, QList<int> delays) {
    if (readReplyLines(folder, lines)) return true;
    for (int d : delays) {
      pause(d);
      if (readReplyLines(folder, lines)) return true;
    }
    return false;
  };

  QStringList lines;
  if (mode == "0") {
    for (const QString& folder : asked) {
      if (!readWithRetries(folder, &lines, {waits.retryRelease})) {
        s_.CardPortInUse = "0";
        // Withdraws the unanswered request so that the client does not act on it later; no reply
        // is taken as a free port.
        if (folder == ybDir) removeFromFolder(ybDir, "request.txt");
        return true;
      }
      // An explicit answer other than success keeps the port marked as held.
      if (lineAt(lines, 2).trimmed() != "success=TRUE") return false;
    }
    st_.cardNo.clear();
    s_.CardPortInUse = "0";
    return true;
  }

  if (mode == "1") {
    if (!readWithRetries(ybDir, &lines, {waits.retryRural})) {
      warn("医保读卡失败,请重试");
      return false;
    }
    const QString line3 = lineAt(lines, 3);
    if (lineAt(lines, 2).trimmed() != "success=TRUE") {
      warn("医保读卡失败," + line3);
      return false;
    }
    const QString value = valueOf(line3).left(50);
    // The third character decides where the number starts, the fourth is its length in bytes as a
    // hex digit, two characters to a byte. For "0018" at the front, '1' gives start 6 and 8 gives
    // 16 characters, filled up with zeros to 24. An unknown third character or fewer than 7 bytes
    // is refused.
    const QChar kindChar = value.size() > 2 ? value[2] : QChar();
    int start = -1;
    switch (kindChar.unicode()) {
      case '0': start = 4; break;
      case '1': case '2': case '4': start = 6; break;
      case '3': case '5': case '6': start = 8; break;
      case '7': start = 10; break;
      default: break;
    }
    bool ok = false;
    const int bytes = value.size() > 3 ? QString(value[3]).toInt(&ok, 16) : 0;
    if (start < 0 || !ok || bytes < 7) {
      warn("医保读卡失败,非法卡类型！" + line3);
      return false;
    }
    QString number = value.mid(start, bytes * 2);
    if (number.size() < 24) number = number.leftJustified(24, '0');
    *first = number;
    // The client read the card, so it is now the one holding the reader.
    s_.CardPortInUse = "1";
    return true;
  }

  // Modes "2" and "3": an insurance card.
  const bool ok = readWithRetries(ybDir, &lines, {waits.retryCard, waits.retryCard * 2});
  const QString line3 = lineAt(lines, 3);
  // Stored before any check, even on failure: ReadCardFromReaders looks for "valid0=FALSE" in it
  // to choose between codes 21 and 24.
  if (mode == "3") st_.cardNo = line3;
  if (!ok) {
    warn("医保读卡失败,请重试");
    return false;
  }
  if (lineAt(lines, 2).trimmed() != "success=TRUE" || lineAt(lines, 1).trimmed() != "reply=TRUE" ||
      keyOf(line3).compare("cardno", Qt::CaseInsensitive) != 0) {
    warn("医保读卡失败," + line3);
    return false;
  }
  const QString cardNumber = valueOf(line3).left(30).trimmed();
  if (mode == "2") {
    *first = cardNumber;
    return true;
  }
  *second = cardNumber;
  const QString line4 = lineAt(lines, 4);
  if (keyOf(line4).compare("id0000", Qt::CaseInsensitive) != 0) {
    warn("医保读卡失败," + line4);
    // The card number was already set; without its id number the pair is not to be used.
    second->clear();
    return false;
  }
  QString id = valueOf(line4).left(30).trimmed();
  // One leading non-digit is dropped, then anything longer than 15 is cut to 15 unless it has
  // exactly 18: a letter with 15 digits gives the 15 digits, and 17 characters lose the last two.
  if (!id.isEmpty() && !id[0].isDigit()) id = id.mid(1);
  if (id.size() > 15 && id.size() != 18) id = id.left(15);
  *first = id;
  return true;
}

// --- chip readers ----------------------------------------------------------------

bool CardReading::findInsuranceCardById(const QString& prefix, const QString& idNo, const QString& cardNumber,
                                        int* code) {
  // Answers with the full number, prefix included, or empty text. It is asked in turn for the card
  // number, the id number and, for a 15-digit id, its 18-digit form; the first hit wins.
  auto registered = [&](const QString& number) -> QString {
    const QVariant v = db_.scalar("Select ICKNBH From IC_YHXX00 where ICKH00=:ickh", {{":ickh", prefix + number}});
    return v.isNull() ? QString() : prefix + number;
  };
  QString found = registered(cardNumber);
  if (found.isEmpty()) found = registered(idNo);
  bool converted = false;
  QString searchId = idNo;
  if (found.isEmpty() && idNo.size() == 15) {
    const QString id18 = ConvertIdNo15To18(idNo);
    converted = !id18.isEmpty();
    if (converted) found = registered(id18);
  }
  if (!found.isEmpty()) {
    // The number without the kind's prefix: the prefix is added with the
    // other insurance kinds at the end of the read.
    st_.cardNo = found.mid(prefix.size());
    st_.cardInnerNo = st_.cardNo;
    *code = 0;
    return true;
  }
  // Last resort: a card of the patient registered under this insurance id, in state 0 or 1.
  const QVariant v = db_.scalar(
      "Select ICKH00 from IC_YHXX00 where BRID00 in (select BRID00 from BM_BRXXB0 where YBID00=:id)"
      " and ZT0000 in ('0','1') limit 1",
      {{":id", searchId}});
  if (!v.isNull()) {
    // Skips the first four characters and keeps up to 18, because the end of the read puts the
    // prefix in front again.
    const QString number = v.toString().trimmed().mid(4, 18);
    st_.cardNo = number;
    st_.cardInnerNo = number;
    *code = 0;
    return true;
  }
  *code = 5;
  // Code 5 is below 23, so the caller tries no further kinds on this reader.
  byMode(converted ? QStringLiteral("请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！")
                   : QStringLiteral("请先在院内卡具上将该医保卡入库！"));
  return false;
}

bool CardReading::ReadCardFromReaders(const QString& selector, QString* kindOut) {
  st_.cardSource = "ICK";
  // Code 0 is success. From 23 up the next kind is tried, below 23 the reader's remaining kinds
  // are skipped, and in both cases the next reader still follows. Starting at 24 makes readers
  // without any kinds end as a failed read.
  int code = 24;
  EnsureParsed();
  const ReaderTables& t = st_.tables;
  if (t.count < 1) {
    byMode("login.ini中卡参数设置错误！");
    return false;
  }
  if (!CheckCardReaderLibrary()) return false;
  if (s_.CardAutoClose == "1") s_.CardPortInUse = "0";
  if (s_.CardAutoOpen == "1") {
    s_.CardPortInUse = "0";
    s_.YBCardPortInUse = "1";
  }
  // Which clients run is learnt at every read: the kinds read through a
  // client depend on it.
  QString windowClass;
  if (s_.CardPortInUse == "1") windowClass = param("IC_YBYYJKLM");
  // With no client running nobody can hold the reader, so a port flag left over from before is
  // dropped.
  if (!DetectInsuranceClients(windowClass) && s_.CardPortInUse == "1") s_.CardPortInUse = "0";

  QString kind;
  QString lastKind;  // the last kind tried, for the closing message
  QString data1, data2;
  bool viaClient = false;
  QString khqzbh, kllb;
  for (int r = 0; r < t.count; ++r) {
    if (r > 0 && code == 0) break;
    const bool lastReader = r == t.count - 1;
    // Set before the read, as the closing error message names the reader last tried.
    st_.currentReaderPort = t.ports[r];
    st_.currentReaderType = t.types[r].trimmed();
    s_.CardReaderPort = st_.currentReaderPort;
    s_.CardReaderType = st_.currentReaderType;
    const QString type = st_.currentReaderType;
    // This reader type is read by the client unless its kind text is exactly "SLE4442". The number
    // gets its "CPUK" here and returns at once, bypassing the checks and prefixes below; a failure
    // ends the whole read. For "SLE4442" the port counts as held, so a release is asked for before
    // the chip is read.
    if (type == "QV-NH-YKT") {
      s_.CardPortInUse = "1";
      if (t.kindTexts[r] != "SLE4442") {
        QString n1, n2;
        if (!ReadCardThroughInsuranceClient("1", &n1, &n2)) return false;
        st_.cardNo = "CPUK" + n1.trimmed();
        st_.cardInnerNo = st_.cardNo;
        *kindOut = "YB-CPUK";
        return true;
      }
    }
    QStringList work;
    // "1" tries the reader's patient kinds; other selectors try the one or two staff kinds on
    // every reader.
    if (selector == "1") {
      work = t.kindLists[r];
    } else {
      work << s_.StaffCardKind.trimmed();
      if (!s_.StaffCardKind2.trimmed().isEmpty()) work << s_.StaffCardKind2.trimmed();
      work << "END";
    }
    st_.workingKinds = work;
    int idx = 0;
    kind = work.value(0, "END");
    while (kind != "END") {
      *kindOut = kind;
      lastKind = kind;
      st_.cardNo.clear();
      st_.cardInnerNo.clear();
      data1 = QString(140, '0');
      data2 = QString(140, '0');
      viaClient = false;
      // Asked again for each kind because staff kinds come straight from the settings, and because
      // the class and prefix found here are needed after the loop.
      QSqlQuery q = db_.select(
          "Select KLDH00,KLLB00,KHQZBH from IC_KLDM00 where SYBZ00 <> '0' "
          "and KLDH00 not in ('ALL','YY-ALL','YB-ALL') and KLDH00 = :kind and KLDH00 not in ('CK','JMCK')",
          {{":kind", kind}});
      if (!q.next()) {
        const QString next = work.value(idx + 1, "END");
        // An unusable kind is passed over; it ends the read only as the last kind of the last
        // reader.
        if (lastReader && next == "END") {
          byMode("卡类型不正确,不是此类病人的卡类型!");
          return false;
        }
        kind = next;
        ++idx;
        if (kind == "END") code = 24;
        continue;
      }
      kllb = q.value(1).toString().trimmed();
      khqzbh = q.value(2).toString().trimmed();
      try {
        // Some insurance kinds cannot go to the library on these readers and are read by the
        // client; YB-RPYB does so on any reader while the client runs and automatic opening is
        // "0".
        const bool tqReader = type == "YKT-1B1" || type == "YKT-1";
        if ((tqReader && (kind == "YB-TQYB" || kind == "YB-DVYB" || kind == "YB-KRYB")) ||
            (kind == "YB-RPYB" && st_.ybClientRunning == "Y" && s_.CardAutoOpen == "0")) {
          viaClient = true;
          QString n1, n2;
          if (ReadCardThroughInsuranceClient("2", &n1, &n2)) {
            code = 0;
            st_.cardNo = n1;
            st_.cardInnerNo = n1;
          } else {
            code = st_.cardNo.contains("valid0=FALSE") ? 21 : 24;
          }
        } else if ((kind == "YB-SFZH" || kind == "YB-VKYB") && st_.ybClientRunning == "Y" &&
                   s_.CardAutoOpen == "1" && lastReader) {
          viaClient = true;
          QString idNo, cardNumber;
          if (ReadCardThroughInsuranceClient("3", &idNo, &cardNumber))
            findInsuranceCardById(khqzbh, idNo, cardNumber, &code);
          else
            code = st_.cardNo.contains("valid0=FALSE") ? 21 : 24;
        } else {
          if (s_.CardPortInUse == "1") {
            QString n1, n2;
            // Asks the holding client to let go first; the chip read is attempted whatever the
            // answer.
            ReadCardThroughInsuranceClient("0", &n1, &n2);
          }
          if (!lib_) throw std::runtime_error("no card library");
          code = lib_->readChip("1", st_.currentReaderPort, type, kind, &data1, &data2);
        }
      } catch (const std::exception&) {
        if (lastReader) byMode("读卡号失败");
        return false;
      }
      if (code == 0) {
        // A client's number never passes through data1, which still holds its zeros, so the blank
        // test would reject every such card.
        if (!viaClient && isBlankCardData(data1)) code = 24;
        break;
      }
      // With a single staff kind there is nothing else to try. For kinds A and B, code 24 on A
      // leads to B, code 5 does not.
      if ((selector == "0" && s_.StaffCardKind2.trimmed().isEmpty()) || code < 23) break;
      ++idx;
      kind = work.value(idx, "END");
    }
  }
  if (code != 0) {
    const QString type = st_.currentReaderType;
    // `kind` may be "END" by now, hence the separate lastKind.
    const QString text = lib_ ? lib_->errorText(code, type, lastKind) : QString();
    byMode(text + ":" + type + ":" + lastKind + ":" + QString::number(code));
    return false;
  }
  if (s_.CardPortInUse == "0" && !viaClient) {
    *kindOut = kind;
    auto check = [&](const QString& data, QString* out) {
      // Copies the data while checking it; the message gives the zero-based position of the first
      // character refused.
      out->clear();
      for (int i = 0; i < data.size(); ++i) {
        if (!isCardChar(data[i])) {
          byMode("读卡号失败，该卡不是合法卡片！:" + QString::number(i));
          return false;
        }
        *out += data[i];
      }
      return true;
    };
    if (!check(data1, &st_.cardNo) || !check(data2, &st_.cardInnerNo)) return false;
  }
  if (kind == "SLE4442" && !st_.cardNo.isEmpty() && st_.cardNo[0].isDigit()) {
    // In a number starting with a digit, characters 1 to 6 name the hospital: "1350001..." gives
    // "350001". The inner number must carry the same six. Numbers starting otherwise skip this
    // test.
    const QString hospital = st_.cardNo.mid(1, 6);
    if (hospital != st_.cardInnerNo.mid(1, 6)) {
      const QString both = st_.cardNo + ":" + st_.cardInnerNo;
      st_.cardNo.clear();
      st_.cardInnerNo.clear();
      byMode("该卡不是合法卡片！:" + both);
      return false;
    }
    if (hospital != s_.HospitalId && !st_.cardNo.startsWith("OLD")) {
      // Another hospital's card is accepted when that hospital is listed in IC_YYID00.
      const QVariant other =
          db_.scalar("Select YYID00 from IC_YYID00 where YYID00 = :yyid", {{":yyid", hospital}});
      if (other.isNull()) {
        kindOut->clear();
        st_.cardNo.clear();
        st_.cardInnerNo.clear();
        bool found = false;
        const QString hint = param("SF_BRWJKSFQYXTS", &found);
        if (found && !hint.isEmpty() && hint != "N")
          warn("此卡为外院卡或在本院未登记,请到收费处建卡登记！");
        else
          byMode("该卡不是本院合法使用卡片！");
        return false;
      }
    }
  }
  if (kllb == "1") {
    // "KR123" becomes "KRYB123"; other insurance numbers get the kind's own prefix. Both numbers
    // are changed alike, since the register lookup compares both.
    auto prefixed = [&](const QString& n) { return n.startsWith("KR") ? "KRYB" + n.mid(2) : khqzbh + n; };
    st_.cardNo = prefixed(st_.cardNo);
    st_.cardInnerNo = prefixed(st_.cardInnerNo);
  }
  if (kind == "SLE4442" && !s_.LocalCardFileDir.trimmed().isEmpty()) {
    bool found = false;
    const QStringList hospitals = param("IC_DKWJYYID", &found).split(',', Qt::SkipEmptyParts);
    // Done after the prefixing, so the file holds the number the register is searched with.
    for (const QString& h : hospitals)
      if (h.trimmed() == s_.HospitalId) WriteTextFile(st_.cardNo, QDir(s_.LocalCardFileDir).filePath("dk.txt"));
  }
  return true;
}

// --- the card register -----------------------------------------------------------

bool CardReading::ReadAndLookupICCard(const QString& selector, QString* cardNo, int* employeeNo, int* state,
                                      QString* accountNo, QString* patientId) {
  QString kind;
  // Database errors raised inside the reader walk are not caught here and reach the caller; those
  // of the lookup below end like an unregistered card.
  if (!ReadCardFromReaders(selector, &kind)) return false;
  try {
    QSqlQuery q = db_.select(
        "select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"
        " where ICKH00 = :no"
        " and ICKNBH = :inner",
        {{":no", st_.cardNo}, {":inner", st_.cardInnerNo}});
    // The outputs are written only when a row is found. A card without an employee gives -1, and a
    // state that is no number becomes 0, a blank card.
    if (q.next()) {
      *cardNo = q.value(0).toString().trimmed();
      *employeeNo = q.value(1).isNull() ? -1 : q.value(1).toInt();
      *patientId = q.value(2).toString().trimmed();
      *accountNo = q.value(3).toString().trimmed();
      *state = q.value(4).toString().trimmed().toInt();
      return true;
    }
  } catch (const DbError&) {
  }
  byMode("在数据库中不存在此IC卡,请入库登记！");
  return false;
}

void CardReading::ShowCardStateText(int state) {
  static const char* const texts[] = {"此卡为空白卡", "此卡为有效卡", "此卡为暂停使用卡", "此卡为作废卡",
                                      "此卡为无效卡"};
  // The state is the index into the texts, so their order must follow the state values.
  warn(state >= 0 && state <= 4 ? QString::fromUtf8(texts[state]) : QStringLiteral("请找管理员求助"));
}

QString CardReading::ReadPatientCard(const QString& selector, QString* cardNo) {
  QString result;
  try {
    st_.patientCardNo.clear();
    st_.patientCardAccountNo.clear();
    int employee = -1;
    int state = -1;
    const bool ok = ReadAndLookupICCard(selector, &st_.patientCardNo, &employee, &state, &st_.patientCardAccountNo,
                                        &st_.patientCardPatientId);
    st_.patientCardEmployeeNo = employee < 0 ? QString() : QString::number(employee);
    if (!ok) {
      if (!quiet && report.box) report.box("提示", "读卡操作失败,请稍候再试!");
    } else if (st_.patientCardNo.isEmpty()) {
      // A registered row with an empty number points to a wrong port state. Agreeing flips the
      // flag for the next read; this call still returns empty text.
      if (!quiet && report.ask && report.ask("系统读卡操作失败,是否要改变端口的状态后再重新读卡?", "读卡确认"))
        s_.CardPortInUse = s_.CardPortInUse == "1" ? "0" : "1";
    } else if (state != 1) {
      ShowCardStateText(state);
    } else {
      result = st_.patientCardNo;
    }
  } catch (const std::exception&) {
    result.clear();
  }
  if (cardNo) *cardNo = result;
  return result;
}

QString CardReading::ReadPatientCardQuiet(const QString& selector, QString* cardNo) {
  const bool wasQuiet = quiet;
  quiet = true;
  QString result;
  try {
    int employee = -1;
    int state = -1;
    // Unlike ReadPatientCard this accepts a card in any state and leaves the state in
    // patientCardState for the caller to judge. When the read fails, the stored patient card
    // fields keep their earlier values.
    if (ReadAndLookupICCard(selector, &st_.patientCardNo, &employee, &state, &st_.patientCardAccountNo,
                            &st_.patientCardPatientId)) {
      st_.patientCardEmployeeNo = employee < 0 ? QString() : QString::number(employee);
      st_.patientCardState = QString::number(state);
      result = st_.patientCardNo;
    }
  } catch (const std::exception&) {
    result.clear();
  }
  // Put back to what it was, not to false, so a reader that was already quiet stays so. The catch
  // above makes sure this line is reached after an error.
  quiet = wasQuiet;
  if (cardNo) *cardNo = result;
  return result;
}

bool CardReading::ReadICCardValid(const QString& selector, QString* cardNo, int* employeeNo, QString* accountNo,
                                  QString* patientId) {
  int state = -1;
  int employee = -1;
  QString no, account, patient;
  if (!ReadAndLookupICCard(selector, &no, &employee, &state, &account, &patient)) return false;
  // Filled before the state is checked: for a suspended card the caller gets its number together
  // with false. Null pointers are allowed.
  if (cardNo) *cardNo = no;
  if (employeeNo) *employeeNo = employee;
  if (accountNo) *accountNo = account;
  if (patientId) *patientId = patient;
  if (state != 1) {
    ShowCardStateText(state);
    return false;
  }
  st_.cardSource = "ICK";
  return true;
}

}  // namespace his::insurance

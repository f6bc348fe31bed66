/*
 * Builds a short-lived CardReading for a call, runs one read on it and lets it go. What must
 * outlast the call, such as the last card number or the parsed reader tables, sits in the shared
 * CardState(), so the next temporary reader picks it up. SessionReading joins the session's
 * database, library and message boxes with a second connection for the library's version row.
 * InstallCardReading hands two of these functions to the core, which then calls back into this
 * code.
 */
#include "insurance/devices/card_reading_service.h"

#include <QLineEdit>

#include "core/base/small_routines.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/widgets/input_controls.h"

namespace his::insurance {

// --- the session's reading ---------------------------------------------------------

namespace {

// The library's version row goes through a connection of its own.
Database* versionConnection() {
  // Kept between calls; it connects again when it is down or when the session's server, user,
  // password or engine has changed.
  static std::unique_ptr<Database> own;
  try {
    Database& session = HisDb();
    if (!own) own = std::make_unique<Database>(session.connectionName() + "_cards");
    const ConnectionSettings& s = session.settings();
    const ConnectionSettings& o = own->settings();
    if (!own->isConnected() || o.server != s.server || o.user != s.user || o.password != s.password ||
        o.engine != s.engine) {
      ConnectionSettings mine = s;
      // The version insert must be ended by its own Commit or RollBack, as CheckCardReaderLibrary
      // does.
      mine.explicitTransactions = true;
      own->connect(mine);
      // Two connections to one SQLite file can lock each other out; a statement here waits up to
      // 300 ms for the lock and then fails.
      if (mine.engine == Engine::SQLite) {
        QSqlQuery q(own->qdb());
        q.exec("PRAGMA busy_timeout = 300");
      }
    }
    return own.get();
  } catch (const DbError&) {
    // Without this connection the version is read through the session's, and a missing version row
    // is not inserted.
    return nullptr;
  }
}

struct SessionReading {
  // Must stay declared before `reading`, which takes the raw pointer: members are initialised in
  // this order, and the shared pointer keeps the library alive during the read.
  std::shared_ptr<CardLibrary> library = CurrentCardLibrary();
  CardReading reading{HisDb(), library.get(), Session(), CardState()};
  SessionReading() {
    reading.versionDb = versionConnection();
    reading.report = SessionCardMessages(Session());
  }
};

bool fullICCardValid(const QString& kind, QString* cardNo, int* employeeNo, QString* accountNo,
                     QString* patientId) {
  SessionReading r;
  int employee = -1;
  if (!r.reading.ReadICCardValid(kind, cardNo, &employee, accountNo, patientId)) return false;
  // An employee card must name an employee: a patient's card opens no session.
  if (kind == "0" && employee < 0) {
    ShowErrorBox("不是合法的员工卡！");
    return false;
  }
  *employeeNo = employee;
  return true;
}

CardKindsInfo sessionCardKinds() {
  CardKindsInfo info;
  // A database error leaves the remaining fields of `info` at their defaults instead of reaching
  // the core.
  try {
    SessionReading r;
    info.hasIcCardKinds = r.reading.HasICCardKinds();
    info.magCardMode = r.reading.GetMagCardMode();
  } catch (const DbError&) {
  }
  return info;
}

}  // namespace

CardReading::Messages SessionCardMessages(const SessionState& session) {
  CardReading::Messages m;
  const QString mode = session.ErrorDisplayMode;
  m.byMode = [mode](const QString& text) { ShowMessageByMode(text, mode); };
  m.warning = [](const QString& text) { ShowWarningBox(text); };
  m.box = [](const QString& caption, const QString& text) { ShowCaptionedBox(caption, text, BoxInfo); };
  m.ask = [](const QString& text, const QString& caption) { return AskYesNo(text, caption); };
  return m;
}

bool ReadMagneticCardOnEnter(const QString& cardState, const QString& output, QObject* edit, int key) {
  Q_UNUSED(output);  // every caller asks for the card number
  CardReadState& st = CardState();
  auto* line = qobject_cast<QLineEdit*>(edit);
  if (!line) {
    st.cardSource = "CK";
    st.cardNo.clear();
    st.cardInnerNo.clear();
    st.cardPatientId.clear();
    st.cardAccountNo.clear();
    st.cardRecordNo.clear();
    return false;
  }
  // A masked edit keeps its text until a card is found; a plain one is emptied as soon as Enter is
  // handled.
  const bool plain = !qobject_cast<TUserMaskEdit*>(edit);
  SessionReading r;
  QString text;
  bool set = false;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool ok = r.reading.ReadMagneticCardKey(cardState, enter, line->text(), plain, &text, &set);
  // Ordinary keys leave `set` false, so the typing is not overwritten.
  if (set) line->setText(text);
  return ok;
}

QString ReadPatientCard(const QString& selector, QString* cardNo) {
  try {
    SessionReading r;
    return r.reading.ReadPatientCard(selector, cardNo);
  } catch (const std::exception&) {
    if (cardNo) cardNo->clear();
    return {};
  }
}

QString ReadPatientCardQuiet(const QString& selector, QString* cardNo) {
  try {
    SessionReading r;
    return r.reading.ReadPatientCardQuiet(selector, cardNo);
  } catch (const std::exception&) {
    if (cardNo) cardNo->clear();
    return {};
  }
}

bool ReadICCardValid(const QString& selector, QString* cardNo, int* employeeNo, QString* accountNo,
                     QString* patientId) {
  // No catch here: a database error during the read goes to the caller, unlike in the two
  // functions above.
  SessionReading r;
  return r.reading.ReadICCardValid(selector, cardNo, employeeNo, accountNo, patientId);
}

bool HasICCardKinds() {
  SessionReading r;
  return r.reading.HasICCardKinds();
}

int GetMagCardMode() {
  SessionReading r;
  return r.reading.GetMagCardMode();
}

void InstallCardReading() {
  SetICCardValidReader(&fullICCardValid);
  SetCardKindsProvider(&sessionCardKinds);
}

}  // namespace his::insurance

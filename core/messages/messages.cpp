/*
 * Routes message boxes, error dialogs, questions, input boxes and notices to one installed
 * presenter, or to the log when none is installed. The Show and Ask functions fill in captions,
 * shorten texts and normalise results before Messages() hands the call on, so presenters receive
 * prepared values. Database errors first pass through CutDbError, which picks the line the
 * operator reads and keeps the full text as detail. ShowMessageByMode chooses between a warning
 * box, a text file and a notice.
 */
#include "core/messages/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMainWindow>
#include <QWidget>

#include "core/base/app_paths.h"
#include "core/db/database.h"
#include "core/session/session_state.h"

namespace his {

namespace {

// Without a presenter (command-line tools) messages go to the log and every
// question is answered "no".
class LogPresenter : public MessagePresenter {
 public:
  void messageDialog(const QString& caption, const QString& summary, const QString& detail, bool) override {
    qWarning().noquote() << caption << ":" << summary << "|" << detail;
  }
  void messageBox(const QString& caption, const QString& text, int) override {
    qWarning().noquote() << caption << ":" << text;
  }
  // The inherited askYesNoCancel calls this, so a three-way question is answered No here, not
  // Cancel.
  bool askYesNo(const QString& text, const QString& caption) override {
    qWarning().noquote() << caption << ":" << text << "-> no";
    return false;
  }
  // Acts like a pressed Cancel. The inherited passwordBox ends here too, and the prompt is not
  // logged.
  bool inputBox(const QString&, const QString&, QString* text) override {
    if (text) text->clear();
    return false;
  }
  void toast(QWidget*, const QString& text, const QString&, int) override { qWarning().noquote() << text; }
};

MessagePresenter* g_presenter = nullptr;

}  // namespace

MessagePresenter& Messages() {
  static LogPresenter fallback;
  return g_presenter ? *g_presenter : fallback;
}

// The pointer is only borrowed: the presenter must outlive its use or be replaced by nullptr
// before it is destroyed.
void SetMessagePresenter(MessagePresenter* presenter) { g_presenter = presenter; }

QString AppTitle() {
  const QString t = QCoreApplication::applicationName();
  return t.isEmpty() ? QStringLiteral("Wardfold") : t;
}

// Keeps the part before the first star, and after the first colon if that stands before the star.
// "Save:Stock low*row 3" gives "Stock low"; a text without a star comes back whole.
QString MessageSummary(const QString& message) {
  const int star = message.indexOf('*');
  if (star < 0) return message;
  const int colon = message.indexOf(':');
  const int from = (colon >= 0 && colon < star) ? colon + 1 : 0;
  return message.mid(from, star - from);
}

// The rules run in order and the first match decides the summary. The detail keeps the complete
// error text, so nothing cut from the summary is lost.
DbErrorView CutDbError(const QString& message, const QString& errorText) {
  DbErrorView v;
  v.detail = message + "\r\n" + errorText;
  const QString& e = errorText;
  auto afterFirstColon = [](const QString& s) {
    const int c = s.indexOf(':');
    return c < 0 ? s : s.mid(c + 1);
  };
  // "!*" ends a text meant for the operator: "ORA-20001: Stock low!*" leaves " Stock low", the
  // part after the last colon before the marker, which goes on a line below the message.
  if (e.contains("!*")) {
    QString head = e.left(e.indexOf("!*"));
    const int c = head.lastIndexOf(':');
    if (c >= 0) head = head.mid(c + 1);
    v.message = message + "\r" + head;
    v.summary = MessageSummary(v.message);
    return v;
  }
  // Takes the text from the marker up to the next "ORA", then drops everything through its first
  // colon. If no "ORA" follows the marker, the result is empty.
  auto plsRule = [&](const QString& marker) {
    QString s = e.mid(e.indexOf(marker));
    const int ora = s.indexOf("ORA");
    s = ora < 0 ? QString() : s.left(ora);
    return afterFirstColon(s);
  };
  v.message = message;
  // A lock wait or a lost connection: the database layer wrote its first
  // line for the operator.
  if (const QString line = operatorLine(e); !line.isEmpty()) {
    // No star rule is applied here, so the message and the line are shown whole.
    v.message = message + "\r" + line;
    v.summary = v.message;
    return v;
  }
  if (e.contains("PLS")) {
    v.summary = plsRule("PLS");
  } else if (!e.contains("PL/SQL") && e.contains("ORA-") && !e.contains("ORA-0000")) {
    QString s = afterFirstColon(e.mid(e.indexOf("ORA-")));
    const int next = s.indexOf("ORA-");
    if (next >= 0) s = s.left(next);
    v.summary = s;
  } else if (e.contains("PL/SQL")) {
    v.summary = plsRule("PL/SQL");
  } else {
    v.summary = message;
  }
  return v;
}

void ShowMessageDialog(const QString& caption, const QString& message, const QString& detail, bool expand) {
  Messages().messageDialog(caption.isEmpty() ? AppTitle() : caption, MessageSummary(message),
                           message + "\r\n" + detail, expand);
}

void ShowDbError(const QString& caption, const QString& message, const QString& errorText) {
  const DbErrorView v = CutDbError(message, errorText);
  Messages().messageDialog(caption.isEmpty() ? AppTitle() : caption, v.summary, v.detail, false);
}

void ShowMessageBox(const QString& text, int kind) { Messages().messageBox(AppTitle(), text, kind); }
void ShowWarningBox(const QString& text) { ShowMessageBox(text, BoxWarning); }
void ShowErrorBox(const QString& text) { ShowMessageBox(text, BoxError); }
void ShowInfoBox(const QString& text) { ShowMessageBox(text, BoxInfo); }

bool AskYesNo(const QString& text, const QString& caption) {
  return Messages().askYesNo(text, caption.isEmpty() ? AppTitle() : caption);
}

YesNoCancel AskYesNoCancel(const QString& text, const QString& caption) {
  return Messages().askYesNoCancel(text, caption.isEmpty() ? AppTitle() : caption);
}

bool ShowInputBox(const QString& prompt, QString* text) { return ShowInputBoxDefault(prompt, {}, text); }

// The local string lets the caller pass a null text. After Cancel the caller's string is emptied,
// whatever it or the initial text held.
bool ShowInputBoxDefault(const QString& prompt, const QString& initial, QString* text) {
  QString t;
  const bool ok = Messages().inputBox(prompt, initial, &t);
  if (text) *text = ok ? t.trimmed() : QString();
  return ok;
}

void ShowCaptionedBox(const QString& caption, const QString& text, int kind) {
  Messages().messageBox(caption, text, kind);
}

void ShowConnectError(const QString& caption, const QString& text) { ShowCaptionedBox(caption, text, BoxError); }

namespace {

// The program's main window: the top-level main window that is shown.
QWidget* FindMainWindow() {
  // A command-line tool may run on a plain QCoreApplication, which has no widgets to search.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

// Each message gets a file of its own: a second message within the same
// second must not overwrite the first, so a taken name gets a suffix.
void WriteMessageFile(const QString& text) {
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
  for (int n = 0; n < 10000; ++n) {
    const QString name = "error_" + stamp + (n == 0 ? QString() : "_" + QString::number(n)) + ".txt";
    QFile f(workingFile(name));
    if (f.exists()) continue;
    // NewOnly refuses an existing file, so another writer cannot be overwritten. For other
    // failures the text goes to the log instead.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (f.exists()) continue;  // taken between the check and the open
      qWarning().noquote() << "cannot write" << f.fileName() << ":" << text;
      return;
    }
    f.write((text + "\n").toUtf8());
    return;
  }
}

}  // namespace

// Another mode drops the text silently. In mode "2" a setting that is not a number converts to 0,
// which ShowToast raises to 1 second.
void ShowMessageByMode(const QString& text, const QString& mode) {
  if (mode == QLatin1String("0")) {
    ShowWarningBox(text);
  } else if (mode == QLatin1String("1")) {
    WriteMessageFile(text);
  } else if (mode == QLatin1String("2")) {
    ShowToast(FindMainWindow(), text, QStringLiteral("0"), Session().ToastSeconds.trimmed().toInt());
  }
}

void ShowToast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) {
  if (text.isEmpty()) return;
  Messages().toast(mainWindow, text, position, seconds < 1 ? 1 : seconds);
}

}  // namespace his

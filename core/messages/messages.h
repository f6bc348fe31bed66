#pragma once
// Every message box, error dialog, question and input box of the system goes
// through one presenter. The program installs the one that shows Qt dialogs;
// tests install a scripted one, so no test can block on a modal window.

#include <QString>

class QWidget;

namespace his {

// Kinds of plain message boxes.
enum BoxKind { BoxWarning = 0, BoxError = 1, BoxInfo = 2, BoxPlain = 3, BoxQuestion = 4 };
// The answers of a question with a third way out (keep the window open).
enum class YesNoCancel { Yes, No, Cancel };

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // The error dialog: caption, summary, full detail, detail panel open at start.
  virtual void messageDialog(const QString& caption, const QString& summary, const QString& detail,
                             bool expand) = 0;
  // A plain box with an OK button; kind is a BoxKind (other values: no icon).
  virtual void messageBox(const QString& caption, const QString& text, int kind) = 0;
  virtual bool askYesNo(const QString& text, const QString& caption) = 0;
  // Yes, No and Cancel (Escape). A presenter without such a box answers as askYesNo.
  virtual YesNoCancel askYesNoCancel(const QString& text, const QString& caption) {
    return askYesNo(text, caption) ? YesNoCancel::Yes : YesNoCancel::No;
  }
  // The one-line input box; false after Cancel.
  virtual bool inputBox(const QString& prompt, const QString& initial, QString* text) = 0;
  // The input box (caption "输入框") with the edit masked by "*"; false after
  // Cancel. A presenter without a masked edit of its own answers as inputBox.
  virtual bool passwordBox(const QString& prompt, QString* text) { return inputBox(prompt, QString(), text); }
  // The self-closing notice window.
  virtual void toast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) = 0;
};

// The presenter in use; without one installed, messages go to the log.
MessagePresenter& Messages();
// Installs a presenter (not owned); nullptr restores the default.
void SetMessagePresenter(MessagePresenter* presenter);

// The caption of plain message boxes.
QString AppTitle();

void ShowMessageDialog(const QString& caption, const QString& message, const QString& detail = {},
                       bool expand = false);
void ShowDbError(const QString& caption, const QString& message, const QString& errorText);
void ShowMessageBox(const QString& text, int kind);
void ShowWarningBox(const QString& text);
void ShowErrorBox(const QString& text);
void ShowInfoBox(const QString& text);
bool AskYesNo(const QString& text, const QString& caption = {});
YesNoCancel AskYesNoCancel(const QString& text, const QString& caption = {});
bool ShowInputBox(const QString& prompt, QString* text);
bool ShowInputBoxDefault(const QString& prompt, const QString& initial, QString* text);
void ShowCaptionedBox(const QString& caption, const QString& text, int kind);
void ShowConnectError(const QString& caption, const QString& text);
void ShowMessageByMode(const QString& text, const QString& mode);
void ShowToast(QWidget* mainWindow, const QString& text, const QString& position, int seconds);

// The rules of the error dialog, apart from any window.
QString MessageSummary(const QString& message);
// What ShowDbError shows: the summary and the message handed to the dialog.
struct DbErrorView {
  QString message;  // the dialog's message (before its own summary rule)
  QString summary;  // what the operator reads first
  QString detail;
};
DbErrorView CutDbError(const QString& message, const QString& errorText);

}  // namespace his

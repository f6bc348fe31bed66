#pragma once
// The shared dialogs behind core/messages/messages.h: the error dialog with its
// detail panel, printing and saving; the one-line input box; the
// self-closing notice window. The Qt presenter opens them; forms never do.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSplitter;
class QTextEdit;
class QTimer;

namespace his {

// The lines of a text broken at CR, LF or CR LF, as a memo shows them.
QStringList TextLines(const QString& text);

// Prints each line in 宋体 11 bold at x 50, y 100 + 150 × index (printer
// units), going on to a new page where a line would fall off the paper.
// Throws std::runtime_error when the job cannot start.
void PrintDetailLines(QPrinter& printer, const QStringList& lines);

// Stores the operator's remark and the detail in XT_ERROR0 and commits; on
// failure rolls back and shows the error. A blank remark stores the detail alone.
bool SaveErrorMessage(const QString& remark, const QString& detail);

// The error dialog: a summary, and below it on demand the full detail and
// the operator's remark.
class TfrmMessage : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 336;
  static constexpr int kCollapsedHeight = 143;
  static constexpr int kExpandedHeight = 286;

  TfrmMessage(const QString& caption, const QString& summary, const QString& detail, bool expand,
              QWidget* parent = nullptr);

  QLabel* Image1;
  QPlainTextEdit* MemoMsg;
  QPushButton* btnDetails;
  QPushButton* btnPrint;
  QPushButton* Button1;
  QPushButton* btnOK;
  QFrame* Panel1;
  QPlainTextEdit* memoMsgDetails;
  QSplitter* Splitter1;
  QPlainTextEdit* mnoUser;

  bool expandAtShow() const { return expand_; }
  const QString& detailText() const { return detail_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void btnDetailsClick();
  void btnPrintClick();
  void Button1Click();

 private:
  QString detail_;
  bool expand_ = false;
  bool shownOnce_ = false;
};

// The one-line input box.
class TfrmInputDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmInputDialog(const QString& prompt, const QString& initial = {}, QWidget* parent = nullptr);

  QLabel* LblPrompt;
  QLineEdit* edtInput;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  // What the box hands back: the trimmed text after OK, empty after Cancel.
  const QString& resultText() const { return result_; }
  bool okPressed() const { return ok_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private slots:
  void BtnOKClick();
  void BtnCancelClick();

 private:
  QString result_;
  bool ok_ = false;
};

// The self-closing notice over the main window. Each notice counts its own
// seconds, so several can be visible at once without cutting each other short.
class TFrmMsgBox : public QWidget {
  Q_OBJECT
 public:
  // Position "1": the bottom right corner of the main window; otherwise centred on it
  // (on the screen without a main window). Seconds below 1 count as 1.
  TFrmMsgBox(QWidget* mainWindow, const QString& text, const QString& position, int seconds);

  QTextEdit* mmo1;
  QTimer* tmr1;

  int countdown() const { return countdown_; }

 public slots:
  // One tick of the timer: shows the seconds left, closes after the last.
  void tmr1Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void place();

  QPointer<QWidget> mainWindow_;
  QString position_;
  int countdown_ = 1;
};

}  // namespace his

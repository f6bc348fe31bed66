/*
 * Shows the presenter's messages, questions and input boxes as modal Qt windows, and notices as
 * windows that do not block. The modal calls ask AskingWindow for a parent, run the box to its end
 * and translate the outcome into the presenter's return values. Plain boxes and questions are
 * widened by KeepTitleWhole before they open. InstallQtMessagePresenter puts this presenter in
 * use, and InstallQtTranslations separately supplies Chinese texts for the standard buttons.
 */
#include "core/messages/qt_message_presenter.h"

#include <QLineEdit>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPointer>
#include <QSpacerItem>
#include <QTranslator>

#include "core/messages/message_dialogs.h"

namespace his {

namespace {

QMessageBox::Icon IconOf(int kind) {
  switch (kind) {
    case BoxWarning: return QMessageBox::Warning;
    case BoxError: return QMessageBox::Critical;
    case BoxInfo: return QMessageBox::Information;
    case BoxQuestion: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// A short text makes a narrow box whose title bar cuts its own caption
// ("退出确… dfold"): the box is kept wide enough for the whole title, the
// program's name the window system adds after it and the title bar's buttons.
void KeepTitleWhole(QMessageBox& box) {
  QString title = box.windowTitle();
  if (!QGuiApplication::applicationDisplayName().isEmpty())
    title += QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
  constexpr int kTitleBarButtons = 160;
  const int wanted = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + kTitleBarButtons;
  // QMessageBox sizes itself from its layout, so a spacer row across all columns sets the least
  // width: a 200 pixel title asks for 360. The grid takes ownership of the spacer. This must run
  // before exec.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

QWidget* AskingWindow() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  if (QWidget* f = QApplication::focusWidget()) return f->window();
  QWidget* best = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Popups and tooltips close on their own and would take a box opened over them along; the
    // system message pop-up is a Tool window and is passed over here too.
    if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
        w->windowType() == Qt::Tool)
      continue;
    if (w->isModal()) return w;
    // A main window replaces an earlier choice, while another window counts only as long as
    // nothing has been found.
    if (qobject_cast<QMainWindow*>(w)) best = w;
    else if (!best) best = w;
  }
  return best;
}

bool InstallQtTranslations() {
  // Per application: the translator goes with the application that owns it.
  static QPointer<QTranslator> installed;
  // The pointer clears itself when the application deletes its translator, so a later application
  // in the same process loads again while repeated calls under one application do nothing.
  if (installed) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  // The interface speaks Chinese whatever the desktop's own language is.
  if (!t->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Nothing is remembered after a failed load, so the next call tries again.
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  installed = t;
  return true;
}

void QtMessagePresenter::messageDialog(const QString& caption, const QString& summary, const QString& detail,
                                       bool expand) {
  TfrmMessage dialog(caption, summary, detail, expand, AskingWindow());
  dialog.exec();
}

void QtMessagePresenter::messageBox(const QString& caption, const QString& text, int kind) {
  QMessageBox box(IconOf(kind), caption, text, QMessageBox::Ok, AskingWindow());
  KeepTitleWhole(box);
  box.exec();
}

bool QtMessagePresenter::askYesNo(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                  AskingWindow());
  // Enter answers Yes; Escape answers No, since Qt takes the only button with the No role as the
  // escape button.
  box.setDefaultButton(QMessageBox::Yes);
  KeepTitleWhole(box);
  return box.exec() == QMessageBox::Yes;
}

YesNoCancel QtMessagePresenter::askYesNoCancel(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  AskingWindow());
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  KeepTitleWhole(box);
  const int answer = box.exec();
  if (answer == QMessageBox::Yes) return YesNoCancel::Yes;
  // Anything other than Yes or No counts as Cancel, so closing the box never passes for an answer.
  return answer == QMessageBox::No ? YesNoCancel::No : YesNoCancel::Cancel;
}

bool QtMessagePresenter::inputBox(const QString& prompt, const QString& initial, QString* text) {
  TfrmInputDialog dialog(prompt, initial, AskingWindow());
  dialog.exec();
  if (text) *text = dialog.resultText();
  return dialog.okPressed();
}

bool QtMessagePresenter::passwordBox(const QString& prompt, QString* text) {
  TfrmInputDialog dialog(prompt, QString(), AskingWindow());
  // Masks only what is displayed; resultText still holds the real text. It has to be set before
  // exec shows the edit.
  dialog.edtInput->setEchoMode(QLineEdit::Password);
  dialog.exec();
  if (text) *text = dialog.resultText();
  return dialog.okPressed();
}

void QtMessagePresenter::toast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) {
  if (text.isEmpty()) return;
  // Created on the heap because show returns at once; a local object would vanish with this call.
  auto* notice = new TFrmMsgBox(mainWindow, text, position, seconds);
  notice->show();
}

void InstallQtMessagePresenter() {
  // Static because SetMessagePresenter keeps only the pointer.
  static QtMessagePresenter presenter;
  SetMessagePresenter(&presenter);
}

}  // namespace his

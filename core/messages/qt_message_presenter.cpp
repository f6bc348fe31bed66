#include "core/messages/qt_message_presenter.h"

#include <QApplication>
#include <QMessageBox>

#include "core/messages/message_dialogs.h"

namespace his {

namespace {

QMessageBox::Icon IconOf(int kind) {
  switch (kind) {
    case BoxWarning: return QMessageBox::Warning;
    case BoxError: return QMessageBox::Critical;
    case BoxInfo: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void QtMessagePresenter::messageDialog(const QString& caption, const QString& summary, const QString& detail,
                                       bool expand) {
  TfrmMessage dialog(caption, summary, detail, expand, QApplication::activeWindow());
  dialog.exec();
}

void QtMessagePresenter::messageBox(const QString& caption, const QString& text, int kind) {
  QMessageBox box(IconOf(kind), caption, text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool QtMessagePresenter::askYesNo(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

bool QtMessagePresenter::inputBox(const QString& prompt, const QString& initial, QString* text) {
  TfrmInputDialog dialog(prompt, initial, QApplication::activeWindow());
  dialog.exec();
  if (text) *text = dialog.resultText();
  return dialog.okPressed();
}

bool QtMessagePresenter::passwordBox(const QString& prompt, QString* text) {
  TfrmInputDialog dialog(prompt, QString(), QApplication::activeWindow());
  dialog.edtInput->setEchoMode(QLineEdit::Password);
  dialog.exec();
  if (text) *text = dialog.resultText();
  return dialog.okPressed();
}

void QtMessagePresenter::toast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) {
  if (text.isEmpty()) return;
  auto* notice = new TFrmMsgBox(mainWindow, text, position, seconds);
  notice->show();
}

void InstallQtMessagePresenter() {
  static QtMessagePresenter presenter;
  SetMessagePresenter(&presenter);
}

}  // namespace his

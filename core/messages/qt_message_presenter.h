#pragma once
// The presenter the program uses: real Qt dialogs and boxes.

#include "core/messages/messages.h"

namespace his {

class QtMessagePresenter : public MessagePresenter {
 public:
  void messageDialog(const QString& caption, const QString& summary, const QString& detail,
                     bool expand) override;
  void messageBox(const QString& caption, const QString& text, int kind) override;
  bool askYesNo(const QString& text, const QString& caption) override;
  YesNoCancel askYesNoCancel(const QString& text, const QString& caption) override;
  bool inputBox(const QString& prompt, const QString& initial, QString* text) override;
  bool passwordBox(const QString& prompt, QString* text) override;
  void toast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) override;
};

// Makes the Qt dialogs the program's presenter (called once by main).
void InstallQtMessagePresenter();

// The window a box opens over: the modal dialog in front, else the active
// window, else the window holding the focus, else the program's visible
// window (a modal one first, then the main window). nullptr when none is shown.
QWidget* AskingWindow();

// Loads Qt's own Chinese texts (the standard buttons "是", "否", "确定" and the
// standard dialogs) from the Qt translation files; false when none is found.
bool InstallQtTranslations();

}  // namespace his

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
  bool inputBox(const QString& prompt, const QString& initial, QString* text) override;
  bool passwordBox(const QString& prompt, QString* text) override;
  void toast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) override;
};

// Makes the Qt dialogs the program's presenter (called once by main).
void InstallQtMessagePresenter();

}  // namespace his

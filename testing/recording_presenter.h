#pragma once
// A message presenter for tests: records what would have been shown and
// answers questions from a script, so no test ever waits on a dialog.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

#include "core/messages/messages.h"

namespace his::testing {

struct Shown {
  QString what;  // "dialog", "box", "ask", "input", "toast"
  QString caption;
  QString text;  // the summary of a dialog, the text of a box, the prompt
  QString detail;
  int kind = -1;
  bool expand = false;
};

class RecordingPresenter : public MessagePresenter {
 public:
  RecordingPresenter();
  ~RecordingPresenter() override;

  QList<Shown> shown;
  std::deque<bool> yesNoAnswers;          // consumed in order; then defaultYes
  // Answers of the three-way questions, consumed in order; then Yes or No by defaultYes.
  std::deque<YesNoCancel> yesNoCancelAnswers;
  bool defaultYes = false;
  std::deque<std::pair<bool, QString>> inputAnswers;  // OK flag and text

  void messageDialog(const QString& caption, const QString& summary, const QString& detail, bool expand) override;
  void messageBox(const QString& caption, const QString& text, int kind) override;
  bool askYesNo(const QString& text, const QString& caption) override;
  YesNoCancel askYesNoCancel(const QString& text, const QString& caption) override;
  bool inputBox(const QString& prompt, const QString& initial, QString* text) override;
  void toast(QWidget* mainWindow, const QString& text, const QString& position, int seconds) override;

  // The texts shown, in order (summaries for dialogs).
  QStringList texts() const;
  bool sawText(const QString& fragment) const;
  void clear() { shown.clear(); }
};

}  // namespace his::testing

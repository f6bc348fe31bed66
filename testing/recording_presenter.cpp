/*
 * Stands in as the program's message presenter while the object lives. Each call first appends an
 * entry to the shared list; a question then takes the front of its own answer queue or falls back
 * to a default, so control returns at once.
 */
#include "testing/recording_presenter.h"

namespace his::testing {

RecordingPresenter::RecordingPresenter() { SetMessagePresenter(this); }
// Leaves no presenter set, not the one from before, so two of these should not overlap.
RecordingPresenter::~RecordingPresenter() { SetMessagePresenter(nullptr); }

void RecordingPresenter::messageDialog(const QString& caption, const QString& summary, const QString& detail,
                                       bool expand) {
  shown.append({"dialog", caption, summary, detail, -1, expand});
}

void RecordingPresenter::messageBox(const QString& caption, const QString& text, int kind) {
  shown.append({"box", caption, text, {}, kind, false});
}

bool RecordingPresenter::askYesNo(const QString& text, const QString& caption) {
  shown.append({"ask", caption, text, {}, -1, false});
  // With one queued true and defaultYes false, the first question gets yes and the second no.
  if (yesNoAnswers.empty()) return defaultYes;
  const bool a = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return a;
}

YesNoCancel RecordingPresenter::askYesNoCancel(const QString& text, const QString& caption) {
  shown.append({"ask", caption, text, {}, -1, false});
  // The default never gives Cancel; a test that needs it must queue it.
  if (yesNoCancelAnswers.empty()) return defaultYes ? YesNoCancel::Yes : YesNoCancel::No;
  const YesNoCancel a = yesNoCancelAnswers.front();
  yesNoCancelAnswers.pop_front();
  return a;
}

bool RecordingPresenter::inputBox(const QString& prompt, const QString& initial, QString* text) {
  shown.append({"input", {}, prompt, initial, -1, false});
  // An empty queue acts like a cancelled box: the text is cleared and false returned.
  if (inputAnswers.empty()) {
    if (text) text->clear();
    return false;
  }
  const auto a = inputAnswers.front();
  inputAnswers.pop_front();
  if (text) *text = a.second;
  return a.first;
}

void RecordingPresenter::toast(QWidget*, const QString& text, const QString& position, int seconds) {
  // The seconds are kept as detail too, so sawText also matches their digits.
  shown.append({"toast", position, text, QString::number(seconds), seconds, false});
}

QStringList RecordingPresenter::texts() const {
  QStringList out;
  for (const Shown& s : shown) out << s.text;
  return out;
}

bool RecordingPresenter::sawText(const QString& fragment) const {
  for (const Shown& s : shown)
    if (s.text.contains(fragment) || s.detail.contains(fragment)) return true;
  return false;
}

}  // namespace his::testing

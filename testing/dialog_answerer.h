#pragma once
// Answers the modal dialogs a form opens, in order, as the person at the desk
// would: each new modal dialog gets the next answer; one with no answer left
// is cancelled. The titles of the dialogs seen are kept.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace his::testing {

class DialogAnswerer {
 public:
  using Answer = std::function<void(QDialog*)>;

  DialogAnswerer() {
    QObject::connect(&watch_, &QTimer::timeout, &watch_, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || d == last_) return;
      last_ = d;
      titles << d->windowTitle();
      if (answers_.empty()) return d->reject();
      const Answer answer = std::move(answers_.front());
      answers_.pop_front();
      answer(d);
    });
  }
  ~DialogAnswerer() { stop(); }

  void answer(std::deque<Answer> answers) {
    answers_ = std::move(answers);
    titles.clear();
    watch_.start(5);
  }
  void stop() { watch_.stop(); }

  static void accept(QDialog* d) { d->accept(); }
  static void reject(QDialog* d) { d->reject(); }

  QStringList titles;

 private:
  QTimer watch_;
  QPointer<QDialog> last_;  // null again once it is gone: the next one may take its address
  std::deque<Answer> answers_;
};

}  // namespace his::testing

#pragma once
// A cashier at the running program: the scenario is a coroutine that the
// program's own event loops resume, whichever of them (the login's, a desk's,
// a message box's) is running at the time. Every keystroke goes through QTest
// to the widget holding the focus from a fresh pass of the event loop, and
// the loop runs between keys as it does while a person types; the scenario
// waits for what a person waits for (a window, a box, a field) and answers a
// box by finding the modal window in front.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QAbstractItemView;
class QAction;

namespace his::acceptance {

// Thrown through the scenario when a wait never ends or a step cannot go on;
// the harness then ends the program.
struct ScenarioStopped {
  QString why;
};

// A step of a scenario that other steps await (co_await).
//
// Await a step or a wait through HIS_STEP, never as `co_await f(...)`: the
// compiler in use destroys the temporaries of a co_await expression (a
// QString made from a literal, a lambda's std::function) twice. HIS_STEP
// makes them in a declaration of their own and awaits the named result.
#define HIS_STEP(...)               \
  do {                              \
    auto his_step_ = (__VA_ARGS__); \
    co_await his_step_;             \
  } while (false)

template <typename T = void>
class Step;

namespace detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct Final {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto c = h.promise().continuation;
      return c ? c : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  Final final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Step<T> get_return_object();
  void return_value(T v) { value = std::move(v); }
};

template <>
struct Promise<void> : PromiseBase {
  Step<void> get_return_object();
  void return_void() {}
};

}  // namespace detail

template <typename T>
class Step {
 public:
  using promise_type = detail::Promise<T>;
  explicit Step(std::coroutine_handle<promise_type> h) : h_(h) {}
  Step(Step&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Step(const Step&) = delete;
  ~Step() {
    if (h_) h_.destroy();
  }
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> c) {
    h_.promise().continuation = c;
    return h_;
  }
  T await_resume() {
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
    if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
  }
  std::coroutine_handle<promise_type> handle() const { return h_; }

 private:
  std::coroutine_handle<promise_type> h_;
};

namespace detail {
template <typename T>
Step<T> Promise<T>::get_return_object() {
  return Step<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Step<void> Promise<void>::get_return_object() {
  return Step<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

// The box or dialog a cashier answers: its caption and every text it shows.
struct BoxSeen {
  QString caption;
  QString text;
};

class Cashier {
 public:
  Cashier();
  ~Cashier();

  // Starts the scenario; it runs as soon as the program's event loop does.
  void start(Step<void> scenario);
  bool finished() const;
  // The reason the scenario stopped early, empty when it ran to its end.
  QString stoppedBecause() const { return stopped_; }
  // Called once when the scenario has ended, early or not.
  std::function<void()> onEnd;
  // How long a wait may last before the scenario is taken to hang: generous,
  // for a loaded machine and a sanitizer build (not a measure of speed).
  static qint64 hangGuardMs();

  // Waits until `ready` holds; stops the scenario, naming `what`, when it
  // never does (a guard against a hang, not a measure of speed).
  struct Wait {
    Cashier* c;
    QString what;
    std::function<bool()> ready;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume();
  };
  Wait until(QString what, std::function<bool()> ready);
  // Lets the event loop run a few passes.
  Wait settle(int passes = 2);

  // Keystrokes to the widget holding the focus, one event-loop pass apart.
  Step<> key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
  Step<> type(QString text);
  // Waits for the focus to rest on a widget `accept` takes, pressing `advance` (Tab, Enter) until it does.
  Step<> walkTo(QString what, std::function<bool(QWidget*)> accept, int advance = Qt::Key_Tab,
                int maxPresses = 160);
  // A click on a button as the mouse gives it.
  Step<> click(QAbstractButton* button);
  // A click of the mouse at a spot of a widget (a list's row, a box's arrow).
  Step<> clickAt(QWidget* widget, QPoint at);
  // A double click on a row of a list, as the mouse gives it: on its first
  // shown cell, or on the cell of `column`.
  Step<> doubleClick(QAbstractItemView* view, int row, int column = -1);
  // A menu item of the main window, as the cashier picks it from its menu.
  Step<> pick(QAction* item);

  // The modal window in front once one of type T is, with its texts.
  template <typename T>
  Step<T*> modal(QString what) {
    T* found = nullptr;
    HIS_STEP(until(what, [&] {
      found = qobject_cast<T*>(activeModal());
      return found != nullptr && found->isVisible();
    }));
    co_return found;
  }
  // Answers the message box in front with the button of that text (是, 否, 确定 ...);
  // returns what it said. The last answer of a scenario (the one that ends
  // the program) does not wait for the box to go.
  Step<BoxSeen> answer(QString button, bool last = false);
  // Answers every box whose text holds `text` with `button` while the
  // scenario goes on, for boxes a step may or may not raise.
  void answerWhenever(QString text, QString button);

  static QWidget* activeModal();
  static QWidget* focused();
  static BoxSeen read(QWidget* box);
  static QAbstractButton* buttonOf(QWidget* window, const QString& text);

 private:
  friend struct Wait;
  void tick();
  void resumeNow();
  void post(std::function<void()> action);

  QTimer poll_;
  std::optional<Step<void>> scenario_;
  std::coroutine_handle<> waiting_;
  std::function<bool()> ready_;
  QString waitingFor_;
  qint64 deadline_ = 0;
  bool running_ = false;
  bool timedOut_ = false;
  int passes_ = 0;
  QString stopped_;
  struct StandingAnswer {
    QString text, button;
  };
  QList<StandingAnswer> standing_;
};

}  // namespace his::acceptance

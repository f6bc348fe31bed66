#pragma once
// Runs a form's activation step each time the form becomes the window the
// cashier works in: as a child window of the main window's MDI area, when it
// becomes the active child window (not when the whole program comes back to
// the front, nor when it becomes active again after the area lost its active
// window); as a window of its own, when that window is activated. A box
// the step itself shows takes the activation away and gives it back; that
// return does not run the step again.
#include <QObject>
#include <QPointer>
#include <functional>

class QMdiSubWindow;
class QWidget;

namespace his::patients {

class FormActivation : public QObject {
  Q_OBJECT
 public:
  FormActivation(QWidget* form, std::function<void()> step);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Run();
  void WatchSubWindow();

  QWidget* form_;
  std::function<void()> step_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<QMdiSubWindow> lastActive_;  // the area's child window activated last
  bool running_ = false;
  bool skipNext_ = false;
};

}  // namespace his::patients

#include "patients/form_activation.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace his::patients {

FormActivation::FormActivation(QWidget* form, std::function<void()> step)
    : QObject(form), form_(form), step_(std::move(step)) {
  form_->installEventFilter(this);
}

void FormActivation::WatchSubWindow() {
  auto* sub = qobject_cast<QMdiSubWindow*>(form_->parentWidget());
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (!area || sub == sub_) return;
  sub_ = sub;
  lastActive_ = area->activeSubWindow();
  // Only a change of the active child window counts: the program coming back
  // to the front activates the same child again.
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (!w) return;
    const bool again = w == lastActive_;
    lastActive_ = w;
    if (w == sub_ && !again) Run();
  });
  // Added to the area after it was already made active: that was its first activation.
  if (lastActive_ == sub_) Run();
}

void FormActivation::Run() {
  if (running_) {
    // The box of the step gave the activation back while the step still runs.
    skipNext_ = false;
    return;
  }
  if (skipNext_) {
    skipNext_ = false;
    return;
  }
  running_ = true;
  const QPointer<QObject> alive(this);
  step_();
  if (alive) running_ = false;
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
      WatchSubWindow();
      break;
    case QEvent::WindowActivate:
      // Inside the MDI area the child window's own state says when it becomes active.
      if (!sub_ && form_->isWindow()) Run();
      break;
    case QEvent::WindowDeactivate:
      // A box of the step takes the window's activation away; its return is not a new activation.
      if (running_ && !sub_) skipNext_ = true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace his::patients

#include "core/widgets/window_fitting.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace his {

namespace {

// Asks for the whole body when there is room, so a window that fits opens
// as large as it always did; the area shrinks it with scroll bars when not.
class BodyScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const QSize body = widget() ? widget()->sizeHint() : QSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return body + QSize(2 * frameWidth() + bar, 2 * frameWidth() + bar);
  }
};

constexpr const char* kScrolledProperty = "hisScrolledBody";

// In a scrolling body the wheel scrolls the body: a drop-down or a spin box
// the pointer passes over without the focus would otherwise take the turn
// as a new value (入院途径 门诊 becoming 转院) unseen. With the focus it
// still takes it, as the cashier means.
class WheelScrollsTheBody : public QObject {
 public:
  explicit WheelScrollsTheBody(QScrollArea* scroll) : QObject(scroll), scroll_(scroll) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->hasFocus()) return false;
    QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
    return true;
  }

 private:
  QScrollArea* scroll_;
};

void KeepTheWheelForTheBody(QScrollArea* scroll, QWidget* content) {
  auto* filter = new WheelScrollsTheBody(scroll);
  for (QWidget* w : content->findChildren<QWidget*>()) {
    if (!qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w)) continue;
    // Clicked or tabbed into it takes the wheel; passed over, not.
    if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    w->installEventFilter(filter);
  }
}

void ScrollBody(QWidget* form) {
  QLayout* body = form->layout();
  if (!body || form->property(kScrolledProperty).toBool()) return;
  form->setProperty(kScrolledProperty, true);
  auto* content = new QWidget;
  content->setObjectName(form->objectName() + QStringLiteral("_body"));
  // Takes the layout, and the widgets it holds, off the form.
  content->setLayout(body);
  auto* scroll = new BodyScrollArea(form);
  scroll->setObjectName(QStringLiteral("hisBodyScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  KeepTheWheelForTheBody(scroll, content);
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}

class WindowCentring : public QObject {
 public:
  explicit WindowCentring(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType() || !main_ || !main_->isVisible()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w == main_ || w->property("hisCentred").toBool()) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    // A window over another dialog stays where Qt puts it, over that dialog.
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && owner != main_) return false;
    w->setProperty("hisCentred", true);
    const QRect frame = main_->frameGeometry();
    const QSize size = w->frameGeometry().size().isEmpty() ? w->sizeHint() : w->frameGeometry().size();
    w->move(frame.center() - QPoint(size.width() / 2, size.height() / 2));
    return false;
  }

 private:
  QPointer<QWidget> main_;
};

// A maximized child takes the area's whole room: a body that cannot shrink
// to it scrolls, or its lower fields and buttons would lie below the screen.
void ScrollMaximizedBody(QMdiSubWindow* sub) {
  QMdiArea* area = sub->mdiArea();
  QWidget* form = sub->widget();
  if (!area || !form || !sub->isMaximized()) return;
  const QSize room = area->viewport()->size();
  const QSize least = form->minimumSizeHint();
  if (room.isEmpty() || (least.width() <= room.width() && least.height() <= room.height())) return;
  const QPointer<QWidget> focus = form->focusWidget();
  ScrollBody(form);
  if (focus) focus->setFocus(Qt::OtherFocusReason);
  // The frame grew past the area for the body it had; it takes the room now.
  sub->setGeometry(QRect(QPoint(0, 0), room));
}

}  // namespace

void FitChildIntoArea(QMdiSubWindow* sub, QSize formSize) {
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  QWidget* form = sub ? sub->widget() : nullptr;
  if (!area || !form || !area->isVisible()) return;
  // Over maximized windows a new child opens maximized as well, now or when
  // it is activated; the cashier may maximize it later too.
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                   [sub](Qt::WindowStates, Qt::WindowStates now) {
                     if (now & Qt::WindowMaximized) ScrollMaximizedBody(sub);
                   });
  if (sub->isMaximized()) return ScrollMaximizedBody(sub);
  const QSize room = area->viewport()->size();
  if (room.isEmpty()) return;
  QSize wanted = sub->sizeHint().expandedTo(sub->size());
  if (wanted.width() > room.width() || wanted.height() > room.height()) {
    // Moving the fields into the scroll area takes the focus off the one that had it.
    const QPointer<QWidget> focus = form->focusWidget();
    ScrollBody(form);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    wanted = sub->sizeHint();
  }
  // The size the desk was made at, as far as the area has room for it: a
  // list made wide enough for its columns is not opened at its least size.
  if (formSize.isValid()) wanted = wanted.expandedTo(formSize + (sub->size() - form->size()));
  sub->resize(wanted.boundedTo(room));
  const QPoint at(qBound(0, sub->x(), room.width() - sub->width()), qBound(0, sub->y(), room.height() - sub->height()));
  sub->move(at);
}

void CentreWindowsOn(QWidget* mainWindow) {
  if (mainWindow && qApp) new WindowCentring(mainWindow);
}

}  // namespace his

#include "core/widgets/base_forms.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "core/widgets/input_controls.h"
#include "core/widgets/mnemonics.h"

namespace his {

TfrmRootModel::TfrmRootModel(QWidget* parent) : QWidget(parent) {
  QFont f(QStringLiteral("宋体"));
  f.setStyleHint(QFont::System);
  f.setPixelSize(14);
  setFont(f);
  SetKeyPreview(this, true);
  FormKeyHandlers h;
  h.onKeyDown = [this](int& key, Qt::KeyboardModifiers m) { FormKeyDown(key, m); };
  SetFormKeyHandlers(this, h);
}

TfrmRootModel::~TfrmRootModel() = default;

void TfrmRootModel::FormKeyDown(int&, Qt::KeyboardModifiers) {}

TfrmOperateModel::TfrmOperateModel(QWidget* parent) : TfrmRootModel(parent) {
  setWindowTitle(QStringLiteral("子窗体模板--业务类"));
  setAttribute(Qt::WA_DeleteOnClose);
}

TfrmOperateModel::~TfrmOperateModel() = default;

QMdiSubWindow* TfrmOperateModel::ShowInMdiArea(QMdiArea* area) {
  if (!area) return nullptr;
  QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub || sub->mdiArea() != area) {
    sub = area->addSubWindow(this);
    CloseFrameWithForm(sub, this);
  }
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // Inside the main window its menu bar holds Alt letters too (系统维护(&U),
  // 查询(&B)): the desk's own 查询(&U) is the one the cashier means.
  KeepOwnMnemonics(this);
  sub->showMaximized();
  area->setActiveSubWindow(sub);
  return sub;
}

void CloseFrameWithForm(QMdiSubWindow* frame, QWidget* form) {
  QPointer<QMdiSubWindow> kept(frame);
  // The area, not the main window: a form also goes while the main window is
  // taken apart. The frame goes one pass later: when the frame's own close
  // took the form, the frame is gone by then.
  QObject* context = frame->mdiArea() ? static_cast<QObject*>(frame->mdiArea()) : frame;
  QObject::connect(form, &QObject::destroyed, context, [context, kept] {
    QTimer::singleShot(0, context, [kept] {
      if (kept && !kept->widget() && !kept->isHidden()) kept->close();
    });
  });
}

}  // namespace his

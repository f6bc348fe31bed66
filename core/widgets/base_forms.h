#pragma once
// The base forms of the working windows: TfrmRootModel sees its controls'
// keys first (key preview) and passes them to FormKeyDown, which descendants
// override; TfrmOperateModel is the business child window of the main
// window's MDI area.

#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

namespace his {

class TfrmRootModel : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmRootModel(QWidget* parent = nullptr);
  ~TfrmRootModel() override;

 protected:
  // Every key of the form's controls passes here first; set the key to 0 to
  // keep it from the control. Does nothing here.
  virtual void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers);
};

class TfrmOperateModel : public TfrmRootModel {
  Q_OBJECT
 public:
  explicit TfrmOperateModel(QWidget* parent = nullptr);
  ~TfrmOperateModel() override;

  // Shows the form maximized as a child window of the area (freed when it
  // closes) and brings it to the front.
  QMdiSubWindow* ShowInMdiArea(QMdiArea* area);
};

// A child window's frame goes with its form: a form that closes itself (its
// own 退出, the end of its work, a declined question) leaves no empty frame
// behind, nor a tab on the window bar.
void CloseFrameWithForm(QMdiSubWindow* frame, QWidget* form);

}  // namespace his

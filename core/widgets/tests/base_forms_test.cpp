// The business child window in the main window's area: a form that closes
// itself takes its frame along, whichever way it was opened.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include "core/widgets/base_forms.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

TEST(OperateModelTest, AFormThatClosesItselfLeavesNoEmptyFrame) {
  his::testing::ensureApplication();
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "beside another window" : "alone");
    auto* form = new TfrmOperateModel;
    QPointer<QMdiSubWindow> frame(form->ShowInMdiArea(&area));
    ASSERT_TRUE(frame);
    form->close();  // its own 退出
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(frame.isNull() || frame->isHidden());
    int shown = 0;
    for (QMdiSubWindow* s : area.subWindowList())
      if (!s->isHidden()) ++shown;
    EXPECT_EQ(shown, second ? 1 : 0);
    if (!second) (new TfrmOperateModel)->ShowInMdiArea(&area);
  }
}

}  // namespace
}  // namespace his

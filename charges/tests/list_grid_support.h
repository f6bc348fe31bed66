#pragma once
// The tests of the charge lists: their fixture (the forms registered, the
// demo cashier signed in, the main window gone at the end), what they read
// off a grid and how they open a list window from the main window's menu.
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QStringList>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

#include "charges/list_grid.h"
#include "core/db/money.h"
#include "core/session/app_control.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his::charges {
void RegisterChargesForms();
}

namespace his::charges::testing {

// A field of every row shown, trimmed.
inline QStringList GridColumn(TDBGridEh* grid, const char* field) {
  QStringList out;
  for (int r = 0; r < ListRowCount(grid); ++r) out << ListValueAt(grid, r, QString::fromLatin1(field)).toString().trimmed();
  return out;
}

// An amount field of every row shown, with two decimals.
inline QStringList GridAmounts(TDBGridEh* grid, const char* field) {
  QStringList out;
  for (int r = 0; r < ListRowCount(grid); ++r)
    out << Money::fromVariant(ListValueAt(grid, r, QString::fromLatin1(field))).toString(2);
  return out;
}

// A main window shown (its start checks' boxes dropped), the command's menu
// item picked, and the window it opened in front; nullptr when it is not a W.
template <class W>
W* OpenFromMenu(std::unique_ptr<TfrmMain>& main, his::testing::RecordingPresenter& messages, const char* action) {
  main = std::make_unique<TfrmMain>();
  main->show();
  main->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
  // The start checks of a main window without a login's parameters say so
  // and ask the program to end, which would end every modal dialog at once.
  messages.clear();
  ClearTerminateRequest();
  main->refreshRights(true);
  QAction* a = main->action(action);
  EXPECT_TRUE(a && a->isEnabled()) << action;
  if (!a) return nullptr;
  a->trigger();
  QApplication::processEvents();
  return main->activeChild() ? qobject_cast<W*>(main->activeChild()->widget()) : nullptr;
}

class ChargeListTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    RegisterChargesForms();
    Session().OperatorId = 1001;
    Session().DeptId = 101;
    Session().LoginOK = true;
  }
  void TearDown() override {
    main_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DbTest::TearDown();
  }
  template <class W>
  W* Open(const char* action) {
    return OpenFromMenu<W>(main_, messages, action);
  }

  std::unique_ptr<TfrmMain> main_;
};

}  // namespace his::charges::testing

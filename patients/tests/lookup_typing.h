#pragma once
// Typing into a lookup edit as the cashier does: the first letter typed into
// the edit opens its list, the rest narrows it, Enter takes the first row.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include <QInputMethodEvent>

namespace his::patients::testing_support {

inline void Settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

inline void PickInLookup(TInputEditBDE* edit, const QString& typed) {
  edit->setFocus();
  Settle();
  // Backspace empties the edit and its earlier choice.
  if (!edit->text().isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
  // The first key opens the list; the rest goes to the list's own search text.
  QTest::keyClicks(edit, typed.left(1));
  Settle();
  ASSERT_TRUE(edit->Popup()->isVisible()) << typed.toStdString();
  QTest::keyClicks(edit->Popup()->EditInput, typed.mid(1));
  Settle();
  ASSERT_GT(edit->Popup()->rowCount(), 0) << typed.toStdString();
  QTest::keyClick(edit->Popup()->EditInput, Qt::Key_Return);
  Settle();
}

// Chinese arrives through the input method's committed text.
inline void CommitText(QWidget* edit, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(edit, &e);
}

}  // namespace his::patients::testing_support

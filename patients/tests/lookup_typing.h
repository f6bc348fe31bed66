#pragma once
// Typing into a lookup edit as the cashier does: the first letter typed into
// the edit opens its list, the rest narrows it, Enter takes the first row.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "core/db/database.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include <QInputMethodEvent>
#include <tuple>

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

// The doctors (employee numbers 11 to 14, of 内科) and the diagnoses the
// desks' tests pick by pinyin: wzz 王主治, lzr 李主任, zzy 张住院, zsz 周收治;
// fy 肺炎 (J18.9), gxy 高血压 (I10).
inline void AddPickableDoctorsAndDiagnoses(Database& db) {
  for (const auto& [no, name, py] : {std::tuple{11, "王主治", "WZZ"}, std::tuple{12, "李主任", "LZR"},
                                     std::tuple{13, "张住院", "ZZY"}, std::tuple{14, "周收治", "ZSZ"}})
    db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, PYSM00, BMBH00, CZBZ00) values (:n, :b, :m, :p, 201, '1')",
            {{":n", no}, {":b", QString("D%1").arg(no)}, {":m", QString::fromUtf8(name)}, {":p", QString(py)}});
  for (const auto& [code, name, py] : {std::tuple{"J18.9", "肺炎", "FY"}, std::tuple{"I10", "高血压", "GXY"}})
    db.exec("insert into ZS_ICD900 (ICD900, JBMC00, PYSM00, WBSM00) values (:c, :n, :p, '')",
            {{":c", QString(code)}, {":n", QString::fromUtf8(name)}, {":p", QString(py)}});
}

// Chinese arrives through the input method's committed text.
inline void CommitText(QWidget* edit, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(edit, &e);
}

}  // namespace his::patients::testing_support

#pragma once
// A window's own Alt+letter keys. The main window's menu bar holds Alt
// letters too (预交金管理(&V), 查询(&B), 报表(&Z)); inside a working window
// the letter the window itself underlines (复诊病人(&V)) is the one the
// cashier means. An Alt+letter that nothing in the window underlines still
// reaches the menu bar, and never types its letter into an edit.
class QWidget;

namespace his {

// Makes the underlined letters of the buttons, group boxes and labels with a
// buddy inside `window` win over the menu bar's while the focus is inside it.
// Every working window the main window shows keeps its own; a second call
// for a window changes nothing.
void KeepOwnMnemonics(QWidget* window);

}  // namespace his

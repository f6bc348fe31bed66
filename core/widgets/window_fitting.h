#pragma once
// Working windows and dialogs on a small screen (1280×800): a child window
// taller or wider than the main window's work area shows its body in a
// scroll area and opens no larger than the area, so every field and button
// can be reached; a dialog or separate window the program opens without a
// place of its own opens centred on the main window, not in a screen corner.
#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace his {

// Call once the child window has been added to its area and shown;
// `formSize` is the size the form gave itself before it was added, which it
// opens at as far as the area has room.
void FitChildIntoArea(QMdiSubWindow* sub, QSize formSize = {});

// From now on, windows opened at no chosen place are centred on `mainWindow`
// the first time they show (until the main window is gone).
void CentreWindowsOn(QWidget* mainWindow);

}  // namespace his

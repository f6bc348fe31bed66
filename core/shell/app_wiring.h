#pragma once
// Connects the application core's parts for the running program: the
// start-up steps of the run routine, the dialogs the main window opens by
// class name, and the main window itself.

namespace his {

void WireApplication();

}  // namespace his

#pragma once
// The forms of every subsystem the program is built with, registered in the
// form registry by each subsystem's own register.cpp. The build generates the
// definition from the subsystem folders present.

namespace his {
void RegisterSubsystemForms();
}  // namespace his

#pragma once
// Puts the admission, finder and charge-entry print routines of this
// subsystem into the core's print routine set (core/devices/print_routines.h).

namespace his::printing {

void InstallAdmissionPrintRoutines();

}  // namespace his::printing

#pragma once
// The working forms of the print platform, registered for the main window's
// commands "打印机设置" and "套打纸张设置".

namespace his::printing {

void RegisterPrintingForms();

}  // namespace his::printing

#pragma once
// The working forms of the cashier subsystem, registered for the main
// window's command "缴款截至时间设置".

namespace his::cashier {

void RegisterCashierForms();

}  // namespace his::cashier

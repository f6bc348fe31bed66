#pragma once
// The report framework's forms, registered by class name.
namespace his::report_framework {
void RegisterReportFrameworkForms();
}  // namespace his::report_framework

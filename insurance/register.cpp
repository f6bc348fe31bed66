// The insurance subsystem's dialogs are opened by their callers (the wait
// window, the certificate, bed-days and diagnosis-code dialogs); it has no
// working form of the main window to register yet.
namespace his::insurance {

void RegisterInsuranceForms() {}

}  // namespace his::insurance

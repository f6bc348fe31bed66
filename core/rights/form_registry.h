#pragma once
// The registry of working forms: a form class registers itself by class name
// with a factory and, when one form serves several commands, the setter that
// takes the command's mode word. The main window opens forms only through it;
// a command whose form is not registered is not offered.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace his {

using FormFactory = std::function<QWidget*()>;
// Called with the command's mode word right after the form is created.
// Boolean setters receive "1" or "0".
using FormModeSetter = std::function<void(QWidget* form, const QString& mode)>;

// Registers (or replaces) a form class. Class names compare without regard to case.
void RegisterForm(const QString& className, FormFactory factory, FormModeSetter setMode = {});
void UnregisterForm(const QString& className);
bool IsFormRegistered(const QString& className);
// A new instance, its object name set to the component name (the class name
// without its leading "T"); nullptr when the class is not registered.
QWidget* CreateRegisteredForm(const QString& className);
// Passes the mode word through the class's setter; false without a setter.
bool SetFormMode(const QString& className, QWidget* form, const QString& mode);
QStringList RegisteredFormClasses();

// A form that serves several commands by mode word may offer only some of
// them (a finder whose target form for a mode is not there yet): the filter
// answers for a mode. Without a filter every mode of a registered form is
// offered.
using FormModeFilter = std::function<bool(const QString& mode)>;
void SetFormModeFilter(const QString& className, FormModeFilter filter);
bool IsFormModeAvailable(const QString& className, const QString& mode);

// Registers a form class at static-initialisation time:
//   static his::FormRegistration reg("TfrmZYSF_X", [] { return new TfrmZYSF_X; });
// Only in a file the program references otherwise: the linker drops an
// object file of a static library that nothing refers to.
struct FormRegistration {
  FormRegistration(const QString& className, FormFactory factory, FormModeSetter setMode = {}) {
    RegisterForm(className, std::move(factory), std::move(setMode));
  }
};

}  // namespace his

/*
 * Keeps forms and mode filters in two maps under one normalised class name, so registering,
 * creating, mode setting and filtering all find the same form. The maps are independent: a filter
 * may be set before its form is registered, and unregistering the form leaves the filter in place.
 */
#include "core/rights/form_registry.h"

#include <QMap>
#include <QWidget>

#include "core/rights/command_table.h"

namespace his {

namespace {

struct Entry {
  QString className;
  FormFactory factory;
  FormModeSetter setMode;
};

QMap<QString, FormModeFilter>& modeFilters() {
  static QMap<QString, FormModeFilter> f;
  return f;
}

// Built on first call, so a FormRegistration running during static initialisation in another
// source file finds a constructed map.
QMap<QString, Entry>& registry() {
  static QMap<QString, Entry> r;
  return r;
}

// Both " tfrmX " and "TfrmX" give "TFRMX".
QString key(const QString& className) { return className.trimmed().toUpper(); }

}  // namespace

void RegisterForm(const QString& className, FormFactory factory, FormModeSetter setMode) {
  registry().insert(key(className), Entry{className.trimmed(), std::move(factory), std::move(setMode)});
}

void UnregisterForm(const QString& className) { registry().remove(key(className)); }

bool IsFormRegistered(const QString& className) {
  return !className.trimmed().isEmpty() && registry().contains(key(className));
}

QWidget* CreateRegisteredForm(const QString& className) {
  const auto it = registry().constFind(key(className));
  // An entry with an empty factory counts as registered, yet creating it gives nullptr.
  if (it == registry().constEnd() || !it->factory) return nullptr;
  QWidget* form = it->factory();
  if (form) form->setObjectName(ComponentName(it->className));
  return form;
}

bool SetFormMode(const QString& className, QWidget* form, const QString& mode) {
  const auto it = registry().constFind(key(className));
  if (it == registry().constEnd() || !it->setMode || !form) return false;
  it->setMode(form, mode);
  return true;
}

void SetFormModeFilter(const QString& className, FormModeFilter filter) {
  if (filter) modeFilters().insert(key(className), std::move(filter));
  else modeFilters().remove(key(className));
}

bool IsFormModeAvailable(const QString& className, const QString& mode) {
  if (!IsFormRegistered(className)) return false;
  const auto it = modeFilters().constFind(key(className));
  return it == modeFilters().constEnd() || it.value()(mode);
}

QStringList RegisteredFormClasses() {
  QStringList out;
  // Follows the map's key order, not the order of registration.
  for (const Entry& e : registry()) out << e.className;
  return out;
}

}  // namespace his

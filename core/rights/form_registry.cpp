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

QMap<QString, Entry>& registry() {
  static QMap<QString, Entry> r;
  return r;
}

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

QStringList RegisteredFormClasses() {
  QStringList out;
  for (const Entry& e : registry()) out << e.className;
  return out;
}

}  // namespace his

/*
 * Holds loaded shared libraries and calls two functions they export, one listing windows and one
 * operating on a window by name. Listing runs from each module's text through ParsePluginFormList
 * into name and caption pairs. An operation goes to every loaded module, because nothing records
 * which module offered which window. Exports are resolved on each call, and a module lacking one
 * is passed over without a message.
 */
#include "core/devices/plugin_manager.h"

#include "core/messages/messages.h"

namespace his {

namespace {

using FormListFn = void (*)(QStringList*);
using OperateFn = void (*)(const char*, int);

}  // namespace

TgtDllUtility::~TgtDllUtility() { FreeAllModules(); }

bool TgtDllUtility::LoadModule(const QString& path) {
  auto lib = std::make_unique<QLibrary>(path);
  if (!lib->load()) return false;
  TgtDllParamItem item;
  item.handle = std::move(lib);
  modules_.push_back(std::move(item));
  return true;
}

QString TgtDllUtility::GetModuleFormList(TgtDllParamItem& module) {
  if (!module.handle || !module.handle->isLoaded()) return {};
  auto fn = reinterpret_cast<FormListFn>(module.handle->resolve("DllNormalFormList"));
  if (!fn) return {};
  QStringList list;
  try {
    fn(&list);
  } catch (...) {
    ShowMessageBox(module.handle->errorString(), BoxPlain);
    return {};
  }
  return list.join('\n');
}

bool TgtDllUtility::OperateModuleForm(TgtDllParamItem& module, const QString& formName, int operation) {
  if (!module.handle || !module.handle->isLoaded()) return false;
  auto fn = reinterpret_cast<OperateFn>(module.handle->resolve("OperateDllNormalForm"));
  if (!fn) return false;
  try {
    // The module receives only a raw pointer, so this buffer has to live until the call returns.
    const QByteArray name = formName.toUtf8();
    fn(name.constData(), operation);
  } catch (...) {
    ShowMessageBox(module.handle->errorString(), BoxPlain);
    return false;
  }
  return true;
}

QStringList TgtDllUtility::CollectModuleFormLists() {
  QStringList out;
  for (TgtDllParamItem& m : modules_) {
    if (!m.handle) continue;
    const QString text = GetModuleFormList(m).trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

void TgtDllUtility::OperateAllModules(const QString& formName, int operation) {
  for (TgtDllParamItem& m : modules_)
    if (m.handle) OperateModuleForm(m, formName, operation);
}

// Destroying a QLibrary does not unload it, hence the explicit unload first. The emptied entry
// stays in the list, still counted by moduleCount, until FreeAllModules clears it; loops over the
// modules therefore test the handle.
void TgtDllUtility::FreeModule(TgtDllParamItem& module) {
  if (!module.handle) return;
  module.handle->unload();
  module.handle.reset();
}

void TgtDllUtility::FreeAllModules() {
  for (TgtDllParamItem& m : modules_) FreeModule(m);
  modules_.clear();
}

TListDataArray ParsePluginFormList(const QString& text) {
  TListDataArray out;
  for (const QString& line : text.split('\n')) {
    for (const QString& entry : line.split(',')) {
      const int eq = entry.indexOf('=');
      const QString name = (eq < 0 ? entry : entry.left(eq)).trimmed();
      QString caption = entry.trimmed();
      if (!name.isEmpty()) caption.remove(name + "=");
      caption = caption.trimmed();
      // An entry such as "frmA" without "=" has its whole text as both name and caption, so only
      // the eq test drops it. "frmA=Orders" gives frmA and Orders.
      if (!name.isEmpty() && !caption.isEmpty() && eq >= 0) out.append({name, caption});
    }
  }
  return out;
}

TListDataArray TgtDllUtilityManager::CollectPluginForms() {
  TListDataArray out;
  for (const QString& text : utility_.CollectModuleFormLists()) out += ParsePluginFormList(text);
  return out;
}

void TgtDllUtilityManager::OperatePluginForm(const QString& formName, int operation) {
  utility_.OperateAllModules(formName, operation);
}

TgtDllUtilityManager& PluginManager() {
  // Built on the first call and destroyed at program exit, when its utility unloads the modules
  // still held.
  static TgtDllUtilityManager manager;
  return manager;
}

}  // namespace his

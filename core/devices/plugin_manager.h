#pragma once
// Separately built modules (shared libraries) that add windows of their own.
// The window bar asks the manager which windows the modules offer and hands
// its operations on them back. Nothing in the program loads a module, so the
// manager answers with no windows and forwards nothing until one is loaded.
//
// A module exports, with C linkage:
//   void DllNormalFormList(QStringList* list);  // lines of "name=caption,name=caption"
//   void OperateDllNormalForm(const char* formName, int operation);  // 1 front, 2 close

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace his {

// One window a module reports.
struct Tlistdata {
  QString name;
  QString caption;
};
using TListDataArray = QList<Tlistdata>;

// A loaded module.
struct TgtDllParamItem {
  std::unique_ptr<QLibrary> handle;
};

class TgtDllUtility {
 public:
  ~TgtDllUtility();
  // Loads a module; false (and nothing kept) when it cannot be loaded.
  bool LoadModule(const QString& path);
  QString GetModuleFormList(TgtDllParamItem& module);
  bool OperateModuleForm(TgtDllParamItem& module, const QString& formName, int operation);
  QStringList CollectModuleFormLists();
  void OperateAllModules(const QString& formName, int operation);
  void FreeModule(TgtDllParamItem& module);
  void FreeAllModules();
  int moduleCount() const { return static_cast<int>(modules_.size()); }

 private:
  std::vector<TgtDllParamItem> modules_;
};

class TgtDllUtilityManager {
 public:
  TListDataArray CollectPluginForms();
  void OperatePluginForm(const QString& formName, int operation);
  TgtDllUtility& utility() { return utility_; }

 private:
  TgtDllUtility utility_;
};

// Splits one module's list text into windows (entries without both a name
// and a caption are dropped).
TListDataArray ParsePluginFormList(const QString& text);

// The manager of the program run; created on first use.
TgtDllUtilityManager& PluginManager();

}  // namespace his

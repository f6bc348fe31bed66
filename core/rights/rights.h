#pragma once
// The operator's rights: which commands are enabled, the menus the database
// defines (report templates, integrated reports, public modules, help
// entries), a single module right for forms, and the session values handed
// to plug-in modules.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/db/database.h"

class QAction;
class QMenuBar;
class QToolBar;

namespace his {

// The record of session values handed to plug-in modules and the integrated reports.
struct Tallvar {
  QString operatorName;
  QString operatorBadge;
  qint32 operatorId = 0;
  QString hospitalName;
  QString deptName;
  qint32 deptId = 0;
};
extern Tallvar PluginVars;
void FillPluginVars();

// A module row of XT_XTMK00.
struct ModuleRow {
  QString code;      // MKDM00
  QString internal;  // MKNBMC, trimmed
  QString caption;   // MKWBMC
};

// The modules of a system granted to an operator: every module of the
// system for operator 0 (switched-off ones included), otherwise those held
// through VW_XT_YHMKQX and not switched off. Throws DbError.
QList<ModuleRow> GrantedModules(Database& db, int operatorId, const QString& systemCode);
// The rights key of an action's name: the name cut before its first "(",
// or failing that its first "&".
QString RightKeyOfAction(const QString& actionName);
// True when the operator holds the module through one of the groups.
bool HasModuleRight(const QString& moduleCode);

// What ApplyRights works on and the handlers of the items it adds.
struct RightsTarget {
  QList<QAction*> actions;  // the action list
  QMenuBar* menuBar = nullptr;
  QList<QToolBar*> toolBars;
  std::function<void(const QPixmap&)> setBackground;
  std::function<void(int tag)> onTemplateReport;
  std::function<void()> onIntegratedReport;
  std::function<void()> onMessages;
  std::function<void()> onSkin;
  std::function<void(int tag)> onDbSwitch;
  std::function<void(const QString& moduleName)> onPublicModule;
  // Whether a handler added here can run (its form is registered); empty: yes.
  std::function<bool(const QString& what)> handlerAvailable;
};

// Property of an action that the main window sets false when the form of
// the command is not registered: such an action stays disabled.
inline constexpr char kAvailableProperty[] = "hisAvailable";

// Enables the actions by the operator's rights and builds the run-time menus.
// SQL errors other than those of the template menu pass to the caller.
void ApplyRights(const RightsTarget& target);

}  // namespace his

#pragma once
// The main window's menus by the operator's rights: enables the commands the
// operator holds, builds the menus the database defines (report templates,
// integrated reports, public modules, help entries) and hides what stays
// disabled. The rights themselves are read through core/rights/rights.h.

#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QToolBar;

namespace his {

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

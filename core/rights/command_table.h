#pragma once
// The program's commands: one entry per menu item of the main window (and per
// action that no menu item invokes), with what the command opens and how.
// The table is data; the main window builds its actions and menus from it
// and the rights decide which of them are enabled.

#include <QString>
#include <QStringList>
#include <vector>

namespace his {

// How a command opens its form.
enum class OpenMode {
  Child,        // a new MDI child each time
  SingleChild,  // the open child of that component name to the front, else a new one
  ByName,       // ChildShow with the component name
  Dialog,       // modal; the command returns when it closes
  Window,       // an ordinary window beside the main window
  Special,      // a handler of the main window's own (lock, exit, admission start...)
  None,         // no handler: a rights-only command or one without effect
};

enum CommandFlag {
  ClearCustomerDisplay = 1,  // the customer display is cleared before the form opens
  SilentOpenFailure = 2,     // a failure while opening is not reported
  PlainMenuItem = 4,         // a menu item bound to no action: no rights apply
  BooleanMode = 8,           // the mode word is a Boolean ("1"/"0") for the form's setter
};

struct CommandDef {
  const char* action;     // the action's name, which is also its rights key; or the item's name
  const char* caption;    // the text the menu shows
  const char* menu;       // menu path ("费用管理(&L)/住院费用变动处理"); empty: no menu item
  const char* key;        // short-cut key in QKeySequence's text form, or empty
  const char* formClass;  // the class the command opens ("TfrmZYSF_..."), or empty
  OpenMode open;
  const char* mode;       // the mode word passed to the form's setter, or nullptr
  int flags;
};

// Every menu item and every action, in menu order; an action bound to two
// menu items appears twice with the same name.
const std::vector<CommandDef>& CommandTable();

// The main menu's top-level captions, in order.
const QStringList& MainMenuCaptions();

// The first entry of an action (or plain item) name, or nullptr.
const CommandDef* FindCommand(const QString& action);

// The names of the distinct actions of the table (plain items excluded), in
// first-appearance order.
QStringList CommandActionNames();

// The component name of a form class: the class name without its leading "T".
QString ComponentName(const QString& className);

}  // namespace his

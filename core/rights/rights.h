#pragma once
// The operator's rights as the database keeps them: the modules of a system
// granted to an operator, a single module right held through the groups,
// the report templates, integrated reports and public modules the menus are
// built from, and the session values handed to plug-in modules. Reads only;
// the main window turns them into menus (core/shell/rights_menus.h).

#include <QList>
#include <QString>

#include "core/db/database.h"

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
// Whether the session's operator holds the module of a command (its rights
// key among his granted modules' internal names), as the main window
// enables it. Throws DbError.
bool HoldsCommand(Database& db, const QString& actionName);
// True when the operator holds the module through one of the groups. Throws DbError.
bool HoldsModuleRight(Database& db, const QString& systemCode, int operatorId, const QString& moduleCode);
// The same for the session's operator and system.
bool HasModuleRight(const QString& moduleCode);
// The module of the session's system that opens the report designer: the
// designer stores SQL every report viewer runs.
inline const QString kReportDesignerModule = QStringLiteral("BBSJ");
// The module that maintains which items count as income of the equipment
// worth ten thousand yuan: every equipment report reads that mapping.
inline const QString kEquipmentItemsModule = QStringLiteral("SBXMDY");

// A report template of the system with its type (the menu it belongs in).
struct TemplateRow {
  QString code;      // MKDM00, "<system>$<template id>"
  QString caption;   // MKWBMC
  QString typeName;  // F_TYPENAME, trimmed
};
// The switched-on report templates of a system, by type. Throws DbError.
QList<TemplateRow> TemplateReports(Database& db, const QString& systemCode);
// How many integrated reports the operator may open (operator 0: all). Throws DbError.
int CountIntegratedReports(Database& db, int operatorId);
// The public modules (system '+'), and those granted to the operator
// (operator 0: all). Throws DbError.
QList<ModuleRow> PublicModules(Database& db);
QList<ModuleRow> GrantedPublicModules(Database& db, int operatorId);

}  // namespace his

/*
 * Turns an operator's rights into the state of the menus and tool bars. ApplyRights shows
 * everything again, enables the granted actions and lets the helpers add database-defined entries
 * to the menu bar. Only then does it carry the enabled state up from items to their menus and hide
 * what is disabled, so an entry added after that step would be missed. The helpers find menus by a
 * piece of their caption, which makes the captions part of the logic.
 */
#include "core/shell/rights_menus.h"

#include <QDir>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

#include "core/base/app_paths.h"
#include "core/rights/rights.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his {

namespace {

// The number after the first "$" of a text; 0 when it is not a number.
int tagAfterDollar(const QString& text) {
  // A code such as "R$12" gives 12; "R$12a" and "R12" both give 0, which templateMenus treats as
  // no report to open.
  const int at = text.indexOf('$');
  if (at < 0) return 0;
  bool ok = false;
  const int n = text.mid(at + 1).trimmed().toInt(&ok);
  return ok ? n : 0;
}

// Actions placed on the bar without a menu are left out, so callers use menu() on the results
// unchecked.
QList<QAction*> topLevel(QMenuBar* bar) {
  QList<QAction*> out;
  for (QAction* a : bar->actions())
    if (a->menu()) out << a;
  return out;
}

QAction* firstTopLevelContaining(QMenuBar* bar, const QString& text) {
  for (QAction* a : topLevel(bar))
    if (a->text().contains(text)) return a;
  return nullptr;
}

// A new top-level menu before the last two (the window and help menus).
QAction* insertTopLevel(QMenuBar* bar, const QString& caption) {
  // With menus File, Window and Help the new one goes before index 1, Window; with fewer than two
  // menus it is appended.
  const QList<QAction*> tops = topLevel(bar);
  auto* menu = new QMenu(caption, bar);
  if (tops.size() >= 2) return bar->insertMenu(tops.at(tops.size() - 2), menu);
  return bar->addMenu(menu);
}

bool holdsItemContaining(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->text().contains(text)) return true;
  return false;
}

bool anyEnabledItem(QMenu* menu) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isEnabled()) return true;
  return false;
}

// A separator stays only if an enabled item stands between it and the previous separator. For A
// enabled, separator, B disabled, separator, C enabled, the first separator shows and the second
// goes, leaving one line between A and C. The recursive call passes false, so submenus one level
// down are handled and deeper ones are not.
void applyVisibility(QMenu* menu, bool recurse) {
  bool enabledSinceSeparator = false;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      a->setVisible(enabledSinceSeparator);
      enabledSinceSeparator = false;
      continue;
    }
    a->setVisible(a->isEnabled());
    if (a->isEnabled()) enabledSinceSeparator = true;
    if (recurse && a->menu()) applyVisibility(a->menu(), false);
  }
}

// Rows are expected in runs of equal typeName: the submenu is looked up again only when the type
// changes.
void templateMenus(const RightsTarget& t, const QStringList& reportList) {
  QList<TemplateRow> rows;
  try {
    rows = TemplateReports(HisDb(), Session().SystemCode);
  } catch (const DbError&) {
    return;  // no template entries
  }
  if (rows.isEmpty()) return;
  QAction* reports = firstTopLevelContaining(t.menuBar, "报表");
  if (reports) {
    reports->menu()->addSeparator();
  } else {
    reports = insertTopLevel(t.menuBar, "报表");
  }
  QMenu* sub = nullptr;
  QString previousType;
  // A first row with an empty type name equals the initial previousType, so this flag forces its
  // lookup.
  bool first = true;
  for (const TemplateRow& r : rows) {
    if (first || r.typeName != previousType) {
      first = false;
      previousType = r.typeName;
      sub = nullptr;
      for (QAction* top : topLevel(t.menuBar)) {
        if (top->text().contains(r.typeName)) {
          sub = top->menu();
          break;
        }
        for (QAction* item : top->menu()->actions()) {
          if (item->menu() && item->text().contains(r.typeName)) {
            sub = item->menu();
            break;
          }
        }
      }
      if (!sub) sub = reports->menu()->addMenu(r.typeName);
    }
    // reportList holds the trimmed captions of the granted REPORT modules, and the row's caption
    // must equal one exactly.
    const bool granted = reportList.contains(r.caption);
    bool found = false;
    // An entry already there keeps its handler and only takes the new right, so a repeated run
    // adds no second copy.
    for (QAction* item : sub->actions()) {
      if (!item->isSeparator() && item->text() == r.caption) {
        item->setEnabled(granted);
        found = true;
      }
    }
    if (found) continue;
    QAction* item = sub->addAction(r.caption);
    const int tag = tagAfterDollar(r.code);
    item->setData(tag);
    item->setEnabled(granted);
    // The lambda copies t, so the callbacks outlive the ApplyRights call; a tag of 0 opens
    // nothing.
    QObject::connect(item, &QAction::triggered, item, [t, tag] {
      if (tag > 0 && t.onTemplateReport) t.onTemplateReport(tag);
    });
  }
}

void integratedReportMenu(const RightsTarget& t) {
  const int count = CountIntegratedReports(HisDb(), Session().OperatorId);
  if (count <= 0) return;
  // An entry already in a report menu ends the work here, so repeated calls do not add another.
  for (QAction* top : topLevel(t.menuBar))
    if (top->text().contains("报表") && holdsItemContaining(top->menu(), "集成报表")) return;
  QAction* reports = firstTopLevelContaining(t.menuBar, "报表");
  QMenu* menu;
  if (reports) {
    menu = reports->menu();
    menu->addSeparator();
  } else {
    menu = insertTopLevel(t.menuBar, "报表")->menu();
  }
  QAction* item = menu->addAction("集成报表");
  item->setEnabled(!t.handlerAvailable || t.handlerAvailable("IntegratedReport"));
  QObject::connect(item, &QAction::triggered, item, [t] {
    if (t.onIntegratedReport) t.onIntegratedReport();
  });
}

// A help entry after a separator, unless the menu holds one of that caption.
void addHelpEntry(const RightsTarget& t, QMenu* menu, const QString& caption, const QString& what,
                  const std::function<void()>& handler) {
  if (holdsItemContaining(menu, caption)) return;
  menu->addSeparator();
  QAction* item = menu->addAction(caption);
  item->setEnabled(!t.handlerAvailable || t.handlerAvailable(what));
  QObject::connect(item, &QAction::triggered, item, [handler] {
    if (handler) handler();
  });
}

void helpEntries(const RightsTarget& t) {
  for (QAction* top : topLevel(t.menuBar)) {
    if (!top->text().contains("帮助")) continue;
    addHelpEntry(t, top->menu(), "消息查询", "Messages", t.onMessages);
    addHelpEntry(t, top->menu(), "系统换肤", "Skin", t.onSkin);
  }
}

void publicModuleMenus(const RightsTarget& t) {
  const QList<ModuleRow> all = PublicModules(HisDb());
  if (!all.isEmpty()) {
    QAction* pub = firstTopLevelContaining(t.menuBar, "公共");
    QMenu* menu;
    // Keeps the new entries behind a single separator, added only when the first of them is; a
    // menu made here needs none.
    bool separated = false;
    if (pub) {
      menu = pub->menu();
    } else {
      menu = insertTopLevel(t.menuBar, "公共模块")->menu();
      separated = true;
    }
    for (const ModuleRow& r : all) {
      bool exists = false;
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->text() == r.caption) exists = true;
      if (exists) continue;
      if (!separated) {
        menu->addSeparator();
        separated = true;
      }
      QAction* item = menu->addAction(r.caption);
      // The object name carries the internal module name, by which the rights pass below finds the
      // entry.
      item->setObjectName(r.internal);
      if (r.caption.trimmed() == QStringLiteral("正式库与查询库相互切换")) {
        const int tag = tagAfterDollar(r.caption);
        item->setData(tag);
        QObject::connect(item, &QAction::triggered, item, [t, tag] {
          if (t.onDbSwitch) t.onDbSwitch(tag);
        });
      } else {
        item->setData(tagAfterDollar(r.code));
        const QString name = r.internal;
        QObject::connect(item, &QAction::triggered, item, [t, name] {
          if (t.onPublicModule) t.onPublicModule(name);
        });
      }
    }
  }

  // Rights: every public item off, then those granted on with their menu.
  QList<QAction*> pubMenus;
  for (QAction* top : topLevel(t.menuBar))
    if (top->text().contains("公共")) pubMenus << top;
  for (QAction* top : pubMenus)
    for (QAction* a : top->menu()->actions())
      if (!a->isSeparator()) a->setEnabled(false);
  // The grants reach entries that were in the menus before as well as the new ones; an item whose
  // object name matches no grant stays disabled.
  for (const ModuleRow& granted : GrantedPublicModules(HisDb(), Session().OperatorId)) {
    const QString& name = granted.internal;
    for (QAction* top : pubMenus) {
      for (QAction* a : top->menu()->actions()) {
        if (!a->isSeparator() && !name.isEmpty() && a->objectName() == name) {
          a->setEnabled(true);
          top->setEnabled(true);
        }
      }
    }
  }
}

// The picture lies in the program folder, or beside the executable when that is empty, under the
// program's name: his.v2.exe looks for his.v2.jpg, since completeBaseName cuts only the last
// suffix.
QString backgroundPictureFile() {
  const QFileInfo program(QCoreApplication::applicationFilePath());
  return QFileInfo(programDir().isEmpty() ? program.absolutePath() : programDir(),
                   program.completeBaseName() + ".jpg")
      .absoluteFilePath();
}

}  // namespace

void ApplyRights(const RightsTarget& t) {
  // 1. The background picture.
  if (t.setBackground) {
    const QString file = backgroundPictureFile();
    if (QFileInfo::exists(file)) {
      QPixmap pic(file);
      if (!pic.isNull()) t.setBackground(pic);
    }
  }

  // A hidden action reads as disabled whatever it is set to: everything is
  // shown again first, and hidden again below by what it ends up as.
  for (QAction* a : t.actions) a->setVisible(true);
  if (t.menuBar) {
    for (QAction* top : topLevel(t.menuBar)) {
      top->setVisible(true);
      for (QAction* item : top->menu()->actions()) {
        item->setVisible(true);
        if (item->menu())
          for (QAction* sub : item->menu()->actions()) sub->setVisible(true);
      }
    }
  }

  // 2-3. The commands.
  const QList<ModuleRow> granted = GrantedModules(HisDb(), Session().OperatorId, Session().SystemCode);
  // Keys are put in upper case on both sides, so letter case does not matter for commands; the
  // REPORT test below is case-sensitive.
  QSet<QString> grantedKeys;
  QStringList reportList;
  for (const ModuleRow& r : granted) {
    grantedKeys.insert(r.internal.toUpper());
    if (r.internal == QLatin1String("REPORT")) reportList << r.caption.trimmed();
  }
  for (QAction* a : t.actions) {
    const QVariant available = a->property(kAvailableProperty);
    // An action without the property counts as available; only a value that reads as false blocks
    // it.
    const bool usable = !available.isValid() || available.toBool();
    a->setEnabled(usable && grantedKeys.contains(RightKeyOfAction(a->objectName()).toUpper()));
  }
  if (!t.menuBar) return;

  // 4-9. The menus the database defines.
  templateMenus(t, reportList);
  integratedReportMenu(t);
  helpEntries(t);
  publicModuleMenus(t);

  // 10. Parents follow their items.
  for (QAction* top : topLevel(t.menuBar)) {
    // Submenus come first because the menu above counts them among its enabled items. A submenu
    // that is empty or fully disabled turns its own entry off, and can thereby turn off the whole
    // menu.
    for (QAction* item : top->menu()->actions())
      if (item->menu()) item->setEnabled(anyEnabledItem(item->menu()));
    top->setEnabled(anyEnabledItem(top->menu()));
  }

  // 11. Visibility.
  for (QAction* top : topLevel(t.menuBar)) {
    top->setVisible(top->isEnabled());
    applyVisibility(top->menu(), true);
  }

  // 12. Tool-bar buttons.
  for (QToolBar* bar : t.toolBars)
    for (QAction* a : bar->actions())
      if (!a->isSeparator() && !qobject_cast<QLabel*>(bar->widgetForAction(a))) a->setVisible(a->isEnabled());
}

}  // namespace his

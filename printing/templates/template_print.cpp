/*
 * Brings rows and a print template together and sends the resulting pages to a preview window or
 * to a print function. A template gets the session's values and a parameter dialog from prepare,
 * is loaded by id and is drawn by a TemplateRenderer into a PreparedReport. The routes that bring
 * their own select share RowsBuild for the drawing and runRows for the choice between preview and
 * print, while ShowTemplateReport previews a template without a caller's select. Outcomes of the
 * select routes travel as text, where an empty string means success.
 */
#include "printing/templates/template_print.h"

#include <QApplication>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "printing/templates/template_param_form.h"
#include "printing/templates/template_preview_form.h"

namespace his::printing {

namespace {

// Readies a template for the session: its variables and its parameter dialog.
void prepare(Database& db, TPrintTemplate& t) {
  // The dialog callback keeps a reference to db, so the database must outlive the template.
  const SessionState& s = Session();
  t.session = {s.OperatorName, s.DeptName, s.HospitalShortName, s.OperatorId, s.DeptId};
  t.paramDialog = [&db](TemplateParamRequest& r) { return ShowTemplateParamDialog(db, r); };
}

// Spaces around the number are ignored, so " 12 " gives 12; empty or non-numeric text gives 0.
int templateIdOf(const QString& text) {
  bool ok = false;
  const int id = text.trimmed().toInt(&ok);
  return ok ? id : 0;
}

// BeginDoc puts a page into the report before anything is drawn, so a page count says nothing; a
// document is empty when none of its pages holds an item.
bool anythingDrawn(const PreparedReport& r) {
  for (const PreparedPage& p : r.pages)
    if (!p.items.empty()) return true;
  return false;
}

QString noPages(int id) { return QStringLiteral("打印模板%1没有可打印的内容").arg(id); }

// Why a loaded template draws nothing of its own: its load failed or a
// stored statement was refused (the refusal was shown already).
QString loadFailure(const TPrintTemplate& t, bool loaded) {
  if (!loaded) return t.loadError;
  if (!t.refusedSql.isEmpty()) return QStringLiteral("无效的SQL语句：") + t.refusedSql.front();
  return {};
}

GridRowSet fetch(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  return GridRowSet::FromQuery(q);
}

// The print routes: the caller's rows (and detail rows), one page set per row.
struct RowsBuild {
  Database& db;
  QString sql, detailSql;
  Binds binds, detailBinds;
  bool masterDetail = false;
  int id = 0;

  // Answers the reason for a failure, or an empty string when the pages are ready. With fetchNow
  // false the caller must have opened the rows in t already.
  QString operator()(TPrintTemplate& t, TemplateRenderer& r, bool fetchNow = true) const {
    prepare(db, t);
    if (fetchNow) {
      t.mainData.open(fetch(db, sql, binds));
      if (masterDetail) t.gridData.open(fetch(db, detailSql, detailBinds));
    }
    const bool loaded = t.LoadTemplate(Session().SystemCode, id);
    if (const QString why = loadFailure(t, loaded); !why.isEmpty()) return why;
    // Set before drawing, because the grid header and body fill the sheet while they draw.
    r.exportSheet = true;
    r.SetupPage();
    r.BeginDoc();
    t.printValues = QStringList(5, QString());
    // The cell position is carried from record to record, so on a sheet divided into two columns
    // the second record can land beside the first.
    int col = 0, row = 0;
    for (t.mainData.first(); !t.mainData.eof(); t.mainData.next()) {
      if (masterDetail) t.gridData.clearFilter();
      r.DrawRecordPages(col, row);
    }
    r.EndDoc();
    if (!anythingDrawn(r.report)) return noPages(id);
    return {};
  }
};

QString runRows(Database& db, const RowsBuild& build, const QString& mode,
                const std::function<QString(const PreparedReport&)>& print) {
  if (mode != QLatin1String("0")) {
    TPrintTemplate t(db);
    TemplateRenderer r(t);
    if (const QString why = build(t, r); !why.isEmpty()) return why;
    return print(r.report);
  }
  // The caller's select runs before any window, so a refusal reaches it as such.
  TPrintTemplate first(db);
  first.mainData.open(fetch(db, build.sql, build.binds));
  if (build.masterDetail) first.gridData.open(fetch(db, build.detailSql, build.detailBinds));
  TFrm_Tpl_Preview w(db, QApplication::activeWindow());
  // The first build takes over the rows fetched above; a later one runs the selects again. The
  // flag and the rows are captured by reference and must live until the window closes.
  bool firstRun = true;
  const QString why = w.Build([&build, &first, &firstRun](TPrintTemplate& t, TemplateRenderer& r) {
    if (firstRun) {
      firstRun = false;
      t.mainData = first.mainData;
      t.gridData = first.gridData;
      return build(t, r, false);
    }
    return build(t, r, true);
  });
  if (!why.isEmpty()) return why;
  // Maximised before it shows: a dialog already shown would not turn modal.
  w.setWindowState(Qt::WindowMaximized);
  w.exec();
  return {};
}

}  // namespace

bool ShowTemplateReport(Database& db, int templateId) {
  TFrm_Tpl_Preview w(db, QApplication::activeWindow());
  const QString why = w.Build([&db, templateId](TPrintTemplate& t, TemplateRenderer& r) -> QString {
    prepare(db, t);
    const bool loaded = t.LoadTemplate(Session().SystemCode, templateId);
    if (const QString failure = loadFailure(t, loaded); !failure.isEmpty()) return failure;
    // Unlike the routes with a caller's select, the sheet is filled here just when the template's
    // menuShow is 1.
    r.exportSheet = t.menuShow == 1;
    r.RenderTemplate();
    if (!anythingDrawn(r.report)) return noPages(templateId);
    return {};
  });
  if (!why.isEmpty()) {
    // A cancelled dialog shows nothing; a refused statement was shown already.
    if (!w.Template().cancelled && w.Template().refusedSql.isEmpty()) ShowWarningBox(why);
    return false;
  }
  // Maximised before it shows: a dialog already shown would not turn modal.
  w.setWindowState(Qt::WindowMaximized);
  w.exec();
  return true;
}

QString PrintSqlByTemplateTo(Database& db, const QString& sql, const Binds& binds, const QString& mode,
                             const QString& templateIdText,
                             const std::function<QString(const PreparedReport&)>& print) {
  RowsBuild b{db, sql, {}, binds, {}, false, templateIdOf(templateIdText)};
  return runRows(db, b, mode, print);
}

QString PrintSqlByTemplate(Database& db, const QString& sql, const Binds& binds, const QString& mode,
                           const QString& templateIdText) {
  return PrintSqlByTemplateTo(db, sql, binds, mode, templateIdText, PrintTemplatePages);
}

QString PrintMasterDetailByTemplate(Database& db, const QString& masterSql, const Binds& masterBinds,
                                    const QString& detailSql, const Binds& detailBinds, const QString& mode,
                                    const QString& templateIdText) {
  RowsBuild b{db, masterSql, detailSql, masterBinds, detailBinds, true, templateIdOf(templateIdText)};
  return runRows(db, b, mode, PrintTemplatePages);
}

QString PrintBASYByTemplate(Database& db, qint64 stayId) {
  const QString view = Params().ParamBASYDYZDYST.trimmed();
  QString sql;
  if (!view.isEmpty() && view != QLatin1String("0")) {
    // A table name cannot be a bind value and goes into the statement text, so this check has to
    // come before the text is built.
    requireSqlTable(view);
    sql = QStringLiteral(" select * from ") + view + QStringLiteral(" where zyid00=:ZYID00");
  } else {
    // The inner joins drop a stay that lacks one of the partner rows, and the route then finds
    // nothing to print. Table H is joined from the left, so a stay without a matching code is
    // kept, and its name stands in when RYZDMC is blank.
    sql = QStringLiteral(
        "select C.BMMC00 DQBQMC,G.BMMC00 RYKSMC,A.*,B.*,D.YBMC00,E.FBMC00 RYFBMC,F.YZCS00,F.YZYBJE,"
        "case when B.RYZDMC is null or B.RYZDMC = '' then H.JBMC00 else B.RYZDMC end RYZDQC"
        " from VW_SF_BRXX00 A join ZY_BRXXB0 B on A.BRID00 = B.BRID00"
        " join BM_BMBM00 C on B.RYBQ00 = C.BMBH00 join BM_BMBM00 G on B.RZKS00 = G.BMBH00"
        " join IC_YBBRLB D on A.YBLB00 = D.YBLB00 and A.FBBH00 = D.FBBH00"
        " join BM_BRFBB0 E on A.FBBH00 = E.FBBH00 join ZY_BRZHXX F on A.BRID00 = F.BRID00"
        " left join XT_ICD900 H on trim(H.ICD900) = trim(B.RYZD00)"
        " where B.ZYID00=:ZYID00");
  }
  return PrintSqlByTemplate(db, sql, {{QStringLiteral(":ZYID00"), stayId}}, QStringLiteral("0"),
                            QString::number(Params().ParamPRINTBASYZDY));
}

QString PrintYYFYMXZByTemplate(Database& db, const QString& patientLine, qint64 batch) {
  QString items;
  // Two digits with a leading zero: i = 7 adds ",A.SFXM07", and the last pass adds ",A.SFXM40".
  for (int i = 1; i <= 40; ++i) items += QStringLiteral(",A.SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
  const QString detail =
      QStringLiteral("select case when BMBH00=0 then ' ' else cast(BMBH00 as varchar(20)) end BMBH00,"
                     "case SFXM99 when 2 then '本月合计' when 3 then '本年累计' else '本日费用' end ZAIYAO,"
                     "XMHJ00,YPHJ00,SFXM98") +
      items + QStringLiteral(" from BM_YYSFTJ A where ID0000=:ID0000 order by SFXM97");
  // The master select yields one row that carries the patient line as a field, so the detail rows
  // are laid out for a single record.
  return PrintMasterDetailByTemplate(db, QStringLiteral("select :BRXX00 BRXX00 from DUAL"),
                                     {{QStringLiteral(":BRXX00"), patientLine}}, detail,
                                     {{QStringLiteral(":ID0000"), batch}}, QStringLiteral("0"),
                                     QString::number(Params().ParamPRINTYYFYMXZZDY));
}

void InstallTemplatePrinting() {
  // HisDb() is asked at each call, not at installation. The result is dropped because
  // ShowTemplateReport shows its own warnings.
  Services().showTemplateReport = [](int id) { ShowTemplateReport(HisDb(), id); };
}

}  // namespace his::printing

#include "printing/templates/template_model.h"

#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

#include "core/messages/messages.h"
#include "printing/templates/template_sql.h"

namespace his::printing {

// ---- small readers -------------------------------------------------------------

namespace {

using Rows = std::vector<QSqlRecord>;

Rows readAll(Database& db, const QString& sql, const QString& sysId, int tempId) {
  QSqlQuery q = db.select(sql, {{QStringLiteral(":f_sysid"), sysId}, {QStringLiteral(":f_tempid"), QString::number(tempId)}});
  Rows out;
  while (q.next()) out.push_back(q.record());
  return out;
}

QString text(const QSqlRecord& r, const char* name) {
  const int i = r.indexOf(QLatin1String(name));
  return i < 0 || r.isNull(i) ? QString() : r.value(i).toString();
}
int number(const QSqlRecord& r, const char* name) {
  const QString t = text(r, name).trimmed();
  bool ok = false;
  const int v = t.toInt(&ok);
  if (ok) return v;
  const double d = t.toDouble(&ok);
  return ok ? int(d) : 0;
}
bool yes(const QSqlRecord& r, const char* name) { return text(r, name) == QLatin1String("1"); }

TxxFont font(const QSqlRecord& r, const char* name, const char* size, const char* color, const char* style) {
  TxxFont f;
  f.name = text(r, name).trimmed();
  if (f.name.isEmpty()) f.name = QStringLiteral("宋体");
  f.size = number(r, size);
  if (f.size <= 0) f.size = 9;
  f.color = number(r, color);
  FontStyleFromFlags(text(r, style), &f);
  return f;
}

TxxLabel readLabel(const QSqlRecord& r, bool withCaption) {
  TxxLabel l;
  l.nameEG = text(r, "F_NameEG");
  if (withCaption) l.caption = text(r, "F_Caption");
  l.field = text(r, "F_Field");
  l.print = yes(r, "F_Print");
  l.visual = yes(r, "F_Visual");
  l.font = font(r, "F_FontName", "F_FontSize", "F_FontColor", "F_FontStyle");
  l.hAlign = number(r, "F_HAlign");
  l.vAlign = number(r, "F_VAlign");
  l.disperse = yes(r, "F_Disperse");
  l.mulLine = yes(r, "F_MulLine");
  l.left = number(r, "F_Left");
  l.top = number(r, "F_Top");
  l.width = number(r, "F_Width");
  l.height = number(r, "F_Height");
  return l;
}

}  // namespace

void FontStyleFromFlags(const QString& flags, TxxFont* font) {
  font->bold = flags.size() > 0 && flags.at(0) == '1';
  font->italic = flags.size() > 1 && flags.at(1) == '1';
}

bool TxxGridCol::lineTrigger() const {
  return !visual && !heads.empty() && heads.front().text.contains(QStringLiteral("打印横线"));
}

int TxxGrid::triggerColumn() const {
  for (int i = 0; i < int(cols.size()); ++i)
    if (cols[size_t(i)].lineTrigger()) return i;
  return -1;
}

// ---- the data sets ----------------------------------------------------------------

void TemplateDataSet::open(GridRowSet rows) {
  rows_ = std::move(rows);
  open_ = true;
  filtered_ = false;
  shown_.clear();
  pos_ = 0;
}

void TemplateDataSet::close() {
  rows_ = GridRowSet();
  open_ = false;
  filtered_ = false;
  shown_.clear();
  pos_ = 0;
}

QString TemplateDataSet::textAt(int row, int field) const {
  if (!open_ || field < 0 || row < 0 || row >= count()) return {};
  return rows_.text(fetched(row), field);
}
QString TemplateDataSet::text(int field) const { return textAt(pos_, field); }
QString TemplateDataSet::text(const QString& name) const { return text(fieldIndex(name)); }

bool TemplateDataSet::isNumeric(int field) const {
  if (field < 0 || field >= rows_.fieldCount()) return false;
  const GridValueType type = rows_.field(field).type;
  return type == GridValueType::Integer || type == GridValueType::Real || type == GridValueType::Money;
}

void TemplateDataSet::filterEquals(const QString& field, const QString& value) {
  shown_.clear();
  const int f = fieldIndex(field);
  if (f < 0) return;
  const bool numeric = isNumeric(f);
  bool ok = false;
  const double wanted = value.trimmed().toDouble(&ok);
  for (int r = 0; r < rows_.rowCount(); ++r) {
    bool match = false;
    if (numeric) {
      const std::optional<double> n = rows_.number(r, f);
      match = ok && n && std::abs(*n - wanted) < 1e-9;
    } else {
      match = !rows_.isNull(r, f) && rows_.text(r, f) == value;
    }
    if (match) shown_.push_back(r);
  }
  filtered_ = true;
  pos_ = 0;
}

void TemplateDataSet::clearFilter() {
  filtered_ = false;
  shown_.clear();
  pos_ = 0;
}

// ---- the template -----------------------------------------------------------------

struct TPrintTemplate::Tables {
  Rows header, temp1, labels, edits, dates, lines, gridCols, grids, params, sqlList;
};

TPrintTemplate::TPrintTemplate(Database& db) : db_(db) {
  today = [] { return QDate::currentDate(); };
}

bool TPrintTemplate::LoadTemplate(const QString& sys, int id) {
  sysId = sys;
  tempId = id;
  labels.clear();
  edits.clear();
  lines.clear();
  dates.clear();
  grids.clear();
  params.clear();
  sqlList.clear();
  alternativeGridSql.clear();
  loadError.clear();
  cancelled = false;
  refusedSql.clear();
  if (!OpenTemplateTables()) {
    if (loadError.isEmpty()) loadError = QStringLiteral("打印模板%1读取失败").arg(id);
    return false;
  }
  return BuildModel();
}

bool TPrintTemplate::OpenTemplateTables() {
  auto t = std::make_shared<Tables>();
  try {
    const QString where = QStringLiteral(" where f_sysid=:f_sysid and f_tempid=:f_tempid");
    const QString ordered = where + QStringLiteral(" order by F_Sequence");
    t->header = readAll(db_, QStringLiteral("select * from t_ctltemp") + where, sysId, tempId);
    t->temp1 = readAll(db_, QStringLiteral("select * from t_CtlTemp1") + ordered, sysId, tempId);
    t->labels = readAll(db_, QStringLiteral("select * from t_CtlLabel") + ordered, sysId, tempId);
    t->edits = readAll(db_, QStringLiteral("select * from t_CtlEdit") + ordered, sysId, tempId);
    t->dates = readAll(db_, QStringLiteral("select * from t_CtlDate") + ordered, sysId, tempId);
    t->lines = readAll(db_, QStringLiteral("select * from t_CtlLine") + ordered, sysId, tempId);
    t->gridCols = readAll(db_, QStringLiteral("select * from t_CtlGridCol") + ordered, sysId, tempId);
    t->grids = readAll(db_, QStringLiteral("select * from t_CtlGrid") + ordered, sysId, tempId);
    // Of several rows of one name the first in (F_Sequence, F_ParamID) order
    // counts; BuildModel keeps it.
    t->params = readAll(db_, QStringLiteral("select * from t_sqlparams") + where +
                                 QStringLiteral(" order by F_Sequence,F_ParamID"), sysId, tempId);
    t->sqlList = readAll(db_, QStringLiteral("select * from t_SQLlist") + ordered, sysId, tempId);
  } catch (const DbError&) {
    return false;
  }
  // A header row lacking the page columns is no template of ours.
  if (!t->header.empty()) {
    const QSqlRecord& h = t->header.front();
    for (const char* c : {"F_Sql", "F_Width", "F_Height", "F_DataSrc", "F_Model"})
      if (h.indexOf(QLatin1String(c)) < 0) return false;
  }
  // Rows per page: what the first grid's height holds below its caption rows.
  rowsPerPage = 20;
  if (!t->grids.empty()) {
    const QSqlRecord& g = t->grids.front();
    const int detail = number(g, "F_DETAILHEIGHT");
    if (detail > 0) rowsPerPage = (number(g, "F_HEIGHT") - number(g, "F_FIXROWS") * number(g, "F_FIXHEIGHT")) / detail;
  }
  tables_ = std::move(t);
  return true;
}

void TPrintTemplate::openStored(TemplateDataSet& data, const QString& text, const std::vector<TSqlParamList>& values) {
  try {
    data.open(RunStoredSelect(db_, text, values));
  } catch (const std::exception& e) {
    data.close();
    refusedSql << text;
    ShowCaptionedBox(QStringLiteral("报表"), QStringLiteral("无效的SQL语句：") + text + QStringLiteral("\n") +
                                               QString::fromUtf8(e.what()),
                     BoxWarning);
  }
}

bool TPrintTemplate::BuildModel() {
  const Tables& t = *tables_;
  // The header: an absent row reads as empty and zero.
  const QSqlRecord h = t.header.empty() ? QSqlRecord() : t.header.front();
  nameCn = text(h, "F_NameCn");
  sql = text(h, "F_Sql");
  paperWidth = number(h, "F_Width");
  paperHeight = number(h, "F_Height");
  orientation = number(h, "F_Orientation");
  dataSrc = number(h, "F_DataSrc");
  model = number(h, "F_Model");
  modelColCount = number(h, "F_ModelColCount");
  modelRowCount = number(h, "F_ModelRowCount");
  menuShow = number(h, "F_MENUSHOW");

  for (const QSqlRecord& r : t.sqlList) sqlList.push_back({text(r, "F_NAMECN"), text(r, "F_SQL")});
  if (dataSrc == 0 && !t.params.empty()) {
    bool needsOperator = false;
    QSet<QString> seen;
    for (const QSqlRecord& r : t.params) {
      if (seen.contains(text(r, "F_ParamName").trimmed())) continue;
      seen.insert(text(r, "F_ParamName").trimmed());
      TSqlParamList p;
      p.sequence = number(r, "F_Sequence");
      p.paramId = number(r, "F_ParamID");
      p.param.name = text(r, "F_ParamName").trimmed();
      p.param.editType = number(r, "F_EditType");
      p.param.valueType = number(r, "F_ValueType");
      p.param.comboStr = text(r, "F_ComboStr");
      if (!p.param.name.startsWith(QLatin1String("XT"))) needsOperator = true;
      params.push_back(std::move(p));
    }
    if (needsOperator) {
      TemplateParamRequest request;
      request.templateName = nameCn;
      request.templateId = tempId;
      request.params = &params;
      request.sqlList = sqlList;
      if (!paramDialog || !paramDialog(request)) {
        cancelled = true;
        loadError = QStringLiteral("已取消");
        return false;
      }
      alternativeGridSql = request.alternativeSql;
    }
    // After the dialog, so that a CS_ parameter sees what the operator chose.
    for (TSqlParamList& p : params)
      if (IsTemplateVariable(p.param.name)) p.param.sqlValue = EvalSystemVariable(p.param.name);
  }
  if (dataSrc == 0 && !sql.trimmed().isEmpty() && !mainData.isOpen()) openStored(mainData, sql, params);

  for (const QSqlRecord& r : t.labels) labels.push_back(readLabel(r, true));
  for (const QSqlRecord& r : t.lines) {
    TxxLine l;
    l.nameEG = text(r, "F_NameEG");
    l.color = number(r, "F_Color");
    l.print = yes(r, "F_Print");
    l.visual = yes(r, "F_Visual");
    l.left = number(r, "F_Left");
    l.top = number(r, "F_Top");
    l.length = number(r, "F_Length");
    l.direction = number(r, "F_Direction");
    l.thickness = number(r, "F_ThickNess");
    lines.push_back(l);
  }
  for (const QSqlRecord& r : t.edits) edits.push_back(readLabel(r, false));
  for (const QSqlRecord& r : t.dates) {
    TxxDate d;
    d.nameEG = text(r, "F_NameEG");
    d.field = text(r, "F_Field");
    d.print = yes(r, "F_Print");
    d.visual = yes(r, "F_Visual");
    d.font = font(r, "F_FontName", "F_FontSize", "F_FontColor", "F_FontStyle");
    d.left = number(r, "F_Left");
    d.top = number(r, "F_Top");
    d.width = number(r, "F_Width");
    d.height = number(r, "F_Height");
    dates.push_back(d);
  }
  LoadGrids();
  if (!loadError.isEmpty()) return false;
  return true;
}

void TPrintTemplate::LoadGrids() {
  const Tables& t = *tables_;
  for (const QSqlRecord& r : t.grids) {
    TxxGrid g;
    g.sequence = number(r, "F_Sequence");
    g.nameEG = text(r, "F_NameEG");
    g.sql = alternativeGridSql.isEmpty() ? text(r, "F_Sql") : alternativeGridSql;
    g.masterField = text(r, "F_MasterField").trimmed();
    g.visual = yes(r, "F_Visual");
    g.left = number(r, "F_Left");
    g.top = number(r, "F_Top");
    g.width = number(r, "F_Width");
    g.height = number(r, "F_Height");
    g.fixHeight = number(r, "F_FixHeight");
    g.detailHeight = number(r, "F_DetailHeight");
    g.headFont = font(r, "F_FontName1", "F_FontSize1", "F_FontColor1", "F_FontStyle1");
    g.detailFont = font(r, "F_FontName2", "F_FontSize2", "F_FontColor2", "F_FontStyle2");
    g.fixColor = number(r, "F_FixColor");
    g.lineColor = number(r, "F_LineColor");
    g.borderStyle = number(r, "F_BorderStyle");
    g.borderColor = number(r, "F_BorderColor");
    g.printHeader = yes(r, "F_PrintHeader");
    g.printDetail = yes(r, "F_PrintDetail");
    g.printVLine = yes(r, "F_PrintVLine");
    g.printHLine = yes(r, "F_PrintHLine");
    g.interval = number(r, "F_Interval");
    g.fillAll = yes(r, "F_FillAll");
    g.fixRows = number(r, "F_FixRows");

    std::vector<const QSqlRecord*> colRows;
    for (const QSqlRecord& c : t.gridCols)
      if (number(c, "F_Sequence") == g.sequence) colRows.push_back(&c);
    g.cols.resize(colRows.size());
    std::vector<bool> placed(colRows.size(), false);
    for (const QSqlRecord* c : colRows) {
      const int id = number(*c, "F_ColID");
      // The column array is indexed by F_ColID: a gap or a repeat would
      // leave a column undefined.
      if (id < 0 || id >= int(colRows.size()) || placed[size_t(id)]) {
        loadError = QStringLiteral("打印模板%1的表格列序号(F_ColID)%2不正确：应为0到%3且不重复")
                        .arg(tempId)
                        .arg(id)
                        .arg(int(colRows.size()) - 1);
        return;
      }
      placed[size_t(id)] = true;
      TxxGridCol& col = g.cols[size_t(id)];
      col.caption = text(*c, "F_ColCaption");
      for (const QString& part : col.caption.split(QLatin1Char('|'))) col.heads.push_back({part, false});
      col.field = text(*c, "F_ColField");
      col.align = number(*c, "F_ColAlign");
      col.width = number(*c, "F_ColWidth");
      col.visual = yes(*c, "F_ColVisual");
      col.print = yes(*c, "F_ColPrint");
      col.fixed = yes(*c, "F_ColFixed");
      col.pageType = number(*c, "F_ColPageType");
      col.dataType = number(*c, "F_ColDataType");
      const QString names = text(*c, "F_ColDataName");
      const int bar = names.indexOf(QLatin1Char('|'));
      col.page.text = bar < 0 ? names : names.left(bar);
      col.total.text = bar < 0 ? names : names.mid(bar + 1);
      const bool counted = col.dataType == 1 || col.dataType == 2;
      if ((col.pageType == 0 || col.pageType == 2) && (!col.page.text.isEmpty() || counted)) g.hasPageFooter = true;
      if ((col.pageType == 1 || col.pageType == 2) && (!col.total.text.isEmpty() || counted)) g.hasTotalFooter = true;
    }
    EqualizeHeadLevels(g);
    if (dataSrc == 0) {
      g.params = params;
      if (!g.sql.trimmed().isEmpty() && !gridData.isOpen()) {
        openStored(gridData, g.sql, g.params);
        gridData.first();
      }
    }
    grids.push_back(std::move(g));
  }
}

void TPrintTemplate::EqualizeHeadLevels(TxxGrid& grid) {
  size_t levels = 0;
  for (const TxxGridCol& c : grid.cols) levels = std::max(levels, c.heads.size());
  for (TxxGridCol& c : grid.cols) {
    if (c.heads.size() == levels) continue;
    c.heads.resize(levels);
    for (size_t k = 1; k < levels; ++k)
      if (c.heads[k].text.isEmpty()) c.heads[k].text = c.heads[k - 1].text;
  }
}

}  // namespace his::printing

#pragma once
// TPrintTemplate: a print template kept in the database (t_ctltemp and its
// element tables) read into memory: the page, the labels, edits, dates and
// lines, the one drawn grid with its multi-level captions and footer texts,
// the SQL parameters the operator fills and the alternative grid texts.
//
// A template reads its own data (F_DataSrc 0: its F_Sql and the grid's F_Sql,
// with the parameters) or draws the rows its caller hands it. Stored SQL is
// data: it runs on the session's read-only connection, one statement, and
// each ":name" of a parameter becomes a bind (template_sql.h), never pasted
// text. The texts a page shows come from variables and expressions over the
// current rows (EvalSystemVariable, EvalExpression).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::printing {

// One SQL parameter of a template and what the dialog made of it.
struct TSqlParam {
  QString name;
  int editType = 0;   // F_EditType: 0 text ... 6 look-up
  int valueType = 0;  // F_ValueType: 0 and 2 bind as text, others as numbers
  QString comboStr;   // F_ComboStr
  QString displayText;
  QString sqlValue;   // the value bound where ":name" stands (no quotes: it is a bind)
};
struct TSqlParamList {
  int sequence = 0, paramId = 0;
  TSqlParam param;
};
// An alternative grid SQL text (t_SQLlist).
struct TSqlListRow {
  QString nameCn, sql;
};

struct TxxFont {
  QString name;
  int size = 9;  // points
  int color = 0; // a Windows colour: red in the low byte
  bool bold = false, italic = false;
};
// "1" in the first character: bold; in the second: italic.
void FontStyleFromFlags(const QString& flags, TxxFont* font);

struct TxxLabel {
  QString nameEG, caption, field;
  bool print = false, visual = false, disperse = false, mulLine = false;
  TxxFont font;
  int hAlign = 0, vAlign = 0;
  int left = 0, top = 0, width = 0, height = 0;
};
using TxxEdit = TxxLabel;  // an edit is a label without a caption
struct TxxLine {
  QString nameEG;
  int color = 0;
  bool print = false, visual = false;
  int left = 0, top = 0, length = 0, direction = 1, thickness = 1;
};
struct TxxDate {
  QString nameEG, field;
  bool print = false, visual = false;
  TxxFont font;
  int left = 0, top = 0, width = 0, height = 0;
};

struct TGridHead {
  QString text;
  bool merged = false;
};
// One footer of a column: its text and what the drawing has counted so far.
struct TFooterValue {
  QString text;
  int count = 0;
  double sum = 0;
};
struct TxxGridCol {
  std::vector<TGridHead> heads;
  QString caption, field;
  int align = 0, width = 0, pageType = 0, dataType = 0;
  bool visual = false, print = false, fixed = false;
  TFooterValue page, total;
  // Drawn on a slice of a page: visible and printed.
  bool shown() const { return visual && print; }
  // An invisible column whose top caption holds "打印横线": a line between groups.
  bool lineTrigger() const;
};
struct TxxGrid {
  int sequence = 0;
  QString nameEG, sql, masterField;
  bool visual = false;
  int left = 0, top = 0, width = 0, height = 0, fixHeight = 0, detailHeight = 0;
  TxxFont headFont, detailFont;
  int fixColor = 0xFFFFFF, lineColor = 0, borderStyle = 0, borderColor = 0;
  bool printHeader = false, printDetail = false, printVLine = false, printHLine = false, fillAll = false;
  int interval = 0, fixRows = 0;
  std::vector<TSqlParamList> params;
  std::vector<TxxGridCol> cols;
  bool hasPageFooter = false, hasTotalFooter = false;
  int sliceFirst = 0, sliceLast = -1;  // the columns of the horizontal slice being drawn
  int levels() const { return cols.empty() ? 0 : int(cols.front().heads.size()); }
  int triggerColumn() const;  // -1 when no column triggers lines
};

// The rows of a main or grid data set, with a cursor and the master filter.
class TemplateDataSet {
 public:
  bool isOpen() const { return open_; }
  void open(GridRowSet rows);
  void close();
  const GridRowSet& rows() const { return rows_; }
  // Every fetched row, whatever the filter lets through.
  int totalRows() const { return rows_.rowCount(); }

  // Over the rows the filter lets through.
  int count() const { return filtered_ ? int(shown_.size()) : rows_.rowCount(); }
  int position() const { return pos_; }
  void setPosition(int p) { pos_ = p; }
  bool eof() const { return pos_ >= count(); }
  void first() { pos_ = 0; }
  void next() { ++pos_; }
  int fieldIndex(const QString& name) const { return open_ ? rows_.fieldIndex(name) : -1; }
  bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
  // Whether the field holds numbers (integers, reals, money); false for a missing one.
  bool isNumeric(int field) const;
  // The current row's field as text ("" past the end or for a missing field).
  QString text(const QString& name) const;
  QString text(int field) const;
  QString textAt(int row, int field) const;  // row among those shown

  // Shows only the rows whose field equals the value: numbers compare as
  // numbers, anything else as text (a quote in the value is just a quote).
  void filterEquals(const QString& field, const QString& value);
  void clearFilter();

 private:
  int fetched(int row) const { return filtered_ ? shown_[size_t(row)] : row; }
  GridRowSet rows_;
  bool open_ = false;
  bool filtered_ = false;
  std::vector<int> shown_;
  int pos_ = 0;
};

// What the parameter dialog is handed and hands back.
struct TemplateParamRequest {
  QString templateName;
  int templateId = 0;
  std::vector<TSqlParamList>* params = nullptr;
  std::vector<TSqlListRow> sqlList;
  QString alternativeSql;  // out: the chosen alternative grid text, "" for none
};
// Shows the dialog; false when the operator cancelled.
using TemplateParamDialog = std::function<bool(TemplateParamRequest&)>;

// The session values the variables show.
struct TemplateSession {
  QString operatorName, deptName, hospitalShortName;
  int operatorId = 0, deptId = 0;
};

class TPrintTemplate {
 public:
  explicit TPrintTemplate(Database& db);

  // The dialog for templates whose parameters need the operator; without
  // one such a template does not load.
  TemplateParamDialog paramDialog;
  TemplateSession session;
  // Today for the date variables (the clock by default).
  std::function<QDate()> today;

  // Reads the template; false (the reason in loadError) when its tables
  // cannot be read, its columns are out of order or the operator cancelled.
  bool LoadTemplate(const QString& sysId, int tempId);
  bool OpenTemplateTables();
  bool BuildModel();
  void LoadGrids();
  static void EqualizeHeadLevels(TxxGrid& grid);

  // ---- texts (template_text.cpp) ----
  static bool IsTemplateVariable(const QString& name);
  QString EvalSystemVariable(const QString& name);
  QString EvalExpression(const TemplateDataSet& data, const QString& expression) const;
  QString GetPrintValue(int n) const;
  QString GetLabelText(const TxxLabel& label);
  QString GetEditText(const TxxEdit& edit);
  QString GetCellText(const QString& field);

  // ---- identity and page (t_ctltemp) ----
  QString sysId;
  int tempId = 0;
  QString nameCn;
  QString sql;
  int paperWidth = 0, paperHeight = 0, orientation = 0;
  int dataSrc = 0, model = 0, modelColCount = 0, modelRowCount = 0, menuShow = 0;
  int rowsPerPage = 20;
  int pageCounter = 0;

  std::vector<TSqlParamList> params;
  std::vector<TSqlListRow> sqlList;
  QString alternativeGridSql;
  QStringList printValues;

  std::vector<TxxLabel> labels;
  std::vector<TxxEdit> edits;
  std::vector<TxxLine> lines;
  std::vector<TxxDate> dates;
  std::vector<TxxGrid> grids;

  TemplateDataSet mainData, gridData;

  // Why the last load failed, and the stored statements the database refused.
  QString loadError;
  bool cancelled = false;  // the operator cancelled the parameter dialog
  QStringList refusedSql;

 private:
  struct Tables;
  // Opens a stored statement's rows; a refusal is shown ("无效的SQL语句：")
  // and noted, and the data set stays closed.
  void openStored(TemplateDataSet& data, const QString& text, const std::vector<TSqlParamList>& values);
  Database& db_;
  std::shared_ptr<Tables> tables_;
};

// "15 significant digits, no trailing zeros": how the expressions write numbers.
QString TemplateNumberText(double v);
// x rounded to two decimals, halves to the even neighbour.
double RoundTwoEven(double v);
// A text read as a number; ok false when it is none.
double TemplateNumber(const QString& text, bool* ok = nullptr);

}  // namespace his::printing

/*
 * Seeds a test database with one print template, its parts and the rows it reads. A TemplateSeed
 * keeps a template id and system id and stamps both on each row it inserts, which ties header,
 * labels, edits, lines, grids, parameters and queries together. Grids and their columns are
 * further tied by a shared sequence number. The spec structs carry defaults, so a test sets only
 * the values it is about. CreateTemplateRows stands apart and fills the table the template's SQL
 * can select from.
 */
#pragma once
// Print templates written into the template tables the way the designer
// outside the system writes them, for the template tests.
#include <QString>

#include "core/db/database.h"

namespace his::printing::testing {

// One grid as the tables store it. The default box ends at 100 + 1800 = 1900 across and 400 + 2000
// = 2400 down, inside the 2100 by 2970 page that header() writes by default.
struct GridSpec {
  QString sql;
  QString master;
  int left = 100, top = 400, width = 1800, height = 2000, fixHeight = 60, detailHeight = 50;
  // The switches are text, "1" or "0", and are bound to the insert just as given.
  QString printHeader = "1", printDetail = "1", vline = "1", hline = "1", fillAll = "0", visual = "1";
  int interval = 0, fixRows = 1;
};

// One column of a grid. The id should be set for each column, since two left at the default would
// both be stored under F_ColID 0.
struct ColSpec {
  int id = 0;
  QString caption, field;
  int width = 300, align = 0, pageType = 0, dataType = 0;
  QString dataName;
  QString visual = "1", fixed = "0";
};

// Holds no record of what it has inserted: each method is one insert, so calling one twice with
// the same sequence number attempts a second row rather than changing the first.
class TemplateSeed {
 public:
  // Writes nothing itself. The database is kept by reference and must outlive the seed; a second
  // template needs another seed with its own id.
  TemplateSeed(Database& db, int id, QString sys = QStringLiteral("5")) : db_(db), id_(id), sys_(std::move(sys)) {}

  // The name fills both F_TEMPNAME and F_NameCn, and the orientation is fixed at 0. As type is the
  // last argument, a test that sets it must also spell out the sizes and counts before it.
  void header(const QString& name, const QString& sql, int dataSrc = 0, int model = 0, int cols = 0, int rows = 0,
              int menuShow = 0, int width = 2100, int height = 2970, const QString& type = QStringLiteral("1")) {
    db_.exec("insert into T_CTLTEMP (F_TEMPID, F_SYSID, F_TEMPTYPE, F_TEMPNAME, F_NameCn, F_Sql, F_Width, F_Height,"
             " F_Orientation, F_DataSrc, F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW)"
             " values (:id, :sys, :type, :name, :name2, :sql, :w, :h, 0, :ds, :m, :mc, :mr, :ms)",
             {{":id", QString::number(id_)}, {":sys", sys_}, {":type", type}, {":name", name}, {":name2", name},
              {":sql", sql}, {":w", width}, {":h", height}, {":ds", dataSrc}, {":m", model}, {":mc", cols},
              {":mr", rows}, {":ms", menuShow}});
  }
  // Caption and field are both stored as given, so a test can fill either one or both. The font
  // name is fixed; size and style can vary.
  void label(int seq, const QString& caption, const QString& field, int left, int top, int width = 600,
             int height = 50, const QString& style = QString(), int fontSize = 9, const QString& disperse = "0") {
    db_.exec("insert into t_CtlLabel (F_SYSID, F_TEMPID, F_Sequence, F_Caption, F_Field, F_FontName, F_FontSize,"
             " F_FontStyle, F_Disperse, F_Left, F_Top, F_Width, F_Height)"
             " values (:sys, :id, :seq, :cap, :f, '宋体', :fs, :st, :dis, :l, :t, :w, :h)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", seq}, {":cap", caption}, {":f", field},
              {":fs", fontSize}, {":st", style}, {":dis", disperse}, {":l", left}, {":t", top}, {":w", width},
              {":h", height}});
  }
  // Unlike label(), this sets only the font's name, with no size or style.
  void edit(int seq, const QString& field, int left, int top, int width = 600, int height = 50) {
    db_.exec("insert into t_CtlEdit (F_SYSID, F_TEMPID, F_Sequence, F_Field, F_FontName, F_Left, F_Top, F_Width,"
             " F_Height) values (:sys, :id, :seq, :f, '宋体', :l, :t, :w, :h)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", seq}, {":f", field}, {":l", left}, {":t", top},
              {":w", width}, {":h", height}});
  }
  // A line is stored as a start point, one length and a direction, not as two end points.
  void line(int seq, int left, int top, int length, int direction = 1) {
    db_.exec("insert into t_CtlLine (F_SYSID, F_TEMPID, F_Sequence, F_Left, F_Top, F_Length, F_Direction)"
             " values (:sys, :id, :seq, :l, :t, :len, :d)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", seq}, {":l", left}, {":t", top},
              {":len", length}, {":d", direction}});
  }
  // The sequence number given here is what col() must repeat to attach columns. Both of the grid's
  // fonts are fixed at the same name and size 9.
  void grid(int seq, const GridSpec& g) {
    db_.exec("insert into t_CtlGrid (F_SYSID, F_TEMPID, F_Sequence, F_Sql, F_MasterField, F_Visual, F_Left, F_Top,"
             " F_Width, F_Height, F_FixHeight, F_DetailHeight, F_FontName1, F_FontSize1, F_FontName2, F_FontSize2,"
             " F_PrintHeader, F_PrintDetail, F_PrintVLine, F_PrintHLine, F_Interval, F_FillAll, F_FixRows)"
             " values (:sys, :id, :seq, :sql, :mf, :vis, :l, :t, :w, :h, :fh, :dh, '宋体', 9, '宋体', 9,"
             " :ph, :pd, :pv, :phl, :iv, :fa, :fr)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", seq}, {":sql", g.sql}, {":mf", g.master},
              {":vis", g.visual}, {":l", g.left}, {":t", g.top}, {":w", g.width}, {":h", g.height},
              {":fh", g.fixHeight}, {":dh", g.detailHeight}, {":ph", g.printHeader}, {":pd", g.printDetail},
              {":pv", g.vline}, {":phl", g.hline}, {":iv", g.interval}, {":fa", g.fillAll}, {":fr", g.fixRows}});
  }
  // Adds a column to the grid whose sequence number is gridSeq: after grid(2, g), the call col(2,
  // c) belongs to that grid. F_ColPrint is fixed at '1', so a test can vary only F_ColVisual
  // through the spec.
  void col(int gridSeq, const ColSpec& c) {
    db_.exec("insert into t_CtlGridCol (F_SYSID, F_TEMPID, F_Sequence, F_ColID, F_ColCaption, F_ColField, F_ColAlign,"
             " F_ColWidth, F_ColVisual, F_ColPrint, F_ColFixed, F_ColPageType, F_ColDataType, F_ColDataName)"
             " values (:sys, :id, :seq, :cid, :cap, :f, :al, :w, :vis, '1', :fx, :pt, :dt, :dn)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", gridSeq}, {":cid", c.id}, {":cap", c.caption},
              {":f", c.field}, {":al", c.align}, {":w", c.width}, {":vis", c.visual}, {":fx", c.fixed},
              {":pt", c.pageType}, {":dt", c.dataType}, {":dn", c.dataName}});
  }
  void param(int seq, int paramId, const QString& name, int editType, int valueType, const QString& combo = {}) {
    db_.exec("insert into t_sqlparams (F_SYSID, F_TEMPID, F_Sequence, F_ParamID, F_ParamName, F_EditType,"
             " F_ValueType, F_ComboStr) values (:sys, :id, :seq, :pid, :n, :et, :vt, :c)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", seq}, {":pid", paramId}, {":n", name},
              {":et", editType}, {":vt", valueType}, {":c", combo}});
  }
  void sqlList(int seq, const QString& name, const QString& sql) {
    db_.exec("insert into t_SQLlist (F_SYSID, F_TEMPID, F_Sequence, F_NAMECN, F_SQL) values (:sys, :id, :seq, :n, :s)",
             {{":sys", sys_}, {":id", QString::number(id_)}, {":seq", seq}, {":n", name}, {":s", sql}});
  }

 private:
  Database& db_;
  int id_;
  QString sys_;
};

// A table of rows for the templates to read: GRP a group key, NO a number,
// NAME a text, AMOUNT an amount; `rows` rows numbered from 1, NAME "行n",
// AMOUNT n.5, GRP "G" + (n-1)/groupSize.
inline void CreateTemplateRows(Database& db, int rows, int groupSize = 1000) {
  db.exec("create table TPL_ROWS (GRP varchar(10), NO integer, NAME varchar(200), AMOUNT numeric(14, 2))");
  for (int n = 1; n <= rows; ++n)
    db.exec("insert into TPL_ROWS (GRP, NO, NAME, AMOUNT) values (:g, :n, :name, :a)",
            {{":g", QStringLiteral("G%1").arg((n - 1) / groupSize)}, {":n", n}, {":name", QStringLiteral("行%1").arg(n)},
             {":a", QStringLiteral("%1.5").arg(n)}});
}

}  // namespace his::printing::testing

// The demo's print templates as a hospital's designer would have laid them
// out: a menu template of the deposit payments of a period (dates, a ward
// list, a kind list and a cashier look-up; two caption levels, page and
// total footers; exported from the preview) granted to the cashiers, and the
// templates a hospital may switch its receipts, refund slips, front pages
// and charge ledgers to (their parameters left 0, so the fixed layouts print
// until the hospital chooses them).
#include "schema/schema.h"
#include "schema/seed/template_seed.h"

namespace his::schema {

namespace {

// Builds print templates as table rows: header writes the template itself, labels its texts, grid
// and columns a table, and param the parameters of the table's query. The system code '5' and the
// template id tie the rows together, so the same id has to go to every call for a template.
// seedTemplatesDemo adds the template type first, then the templates one by one, and last the menu
// module and its grants.
void header(Database& db, int id, const char* name, int dataSrc, int width, int height, int menuShow) {
  db.exec("insert into T_CTLTEMP (F_TEMPID, F_SYSID, F_TEMPTYPE, F_TEMPNAME, F_NameCn, F_Sql, F_Width, F_Height,"
          " F_Orientation, F_DataSrc, F_Model, F_ModelColCount, F_ModelRowCount, F_MENUSHOW)"
          " values (:id, '5', '51', :n, :n2, '', :w, :h, 0, :ds, 0, 0, 0, :ms)",
          {{":id", QString::number(id)}, {":n", QString::fromUtf8(name)}, {":n2", QString::fromUtf8(name)},
           {":w", width}, {":h", height}, {":ds", dataSrc}, {":ms", menuShow}});
}

// Fixed text goes in caption, the name of a data field in field. Entries are filled by position,
// so the font size comes after the height; the titles pass style "1" and alignment 2.
struct Label {
  const char* caption;
  const char* field;
  int left, top, width, height, size;
  const char* style;
  int hAlign;
};

// Numbers the labels from 1 in list order. The count restarts with each call, so a template's
// labels belong in one list; a second call for the same id would repeat the numbers.
void labels(Database& db, int id, std::initializer_list<Label> list) {
  int seq = 0;
  for (const Label& l : list)
    db.exec("insert into t_CtlLabel (F_SYSID, F_TEMPID, F_Sequence, F_Caption, F_Field, F_FontName, F_FontSize,"
            " F_FontStyle, F_HAlign, F_Left, F_Top, F_Width, F_Height)"
            " values ('5', :id, :s, :c, :f, '宋体', :fs, :st, :ha, :l, :t, :w, :h)",
            {{":id", QString::number(id)}, {":s", ++seq}, {":c", QString::fromUtf8(l.caption)},
             {":f", QString::fromUtf8(l.field)}, {":fs", l.size}, {":st", QString::fromLatin1(l.style)},
             {":ha", QString::number(l.hAlign)}, {":l", l.left}, {":t", l.top}, {":w", l.width}, {":h", l.height}});
}

// Takes top, height, width in that order, while header takes width before height; swapped
// arguments would still compile. Header rows are 60 high, detail rows 55, and two fixed rows make
// room for two caption levels. The callers work out height from these figures, so change them
// together.
void grid(Database& db, int id, const char* sql, int top, int height, int width) {
  db.exec("insert into t_CtlGrid (F_SYSID, F_TEMPID, F_Sequence, F_Sql, F_MasterField, F_Visual, F_Left, F_Top,"
          " F_Width, F_Height, F_FixHeight, F_DetailHeight, F_FontName1, F_FontSize1, F_FontStyle1, F_FontName2,"
          " F_FontSize2, F_FixColor, F_PrintHeader, F_PrintDetail, F_PrintVLine, F_PrintHLine, F_Interval,"
          " F_FillAll, F_FixRows)"
          " values ('5', :id, 1, :sql, '', '1', 100, :t, :w, :h, 60, 55, '宋体', 10, '10', '宋体', 9, 15790320,"
          " '1', '1', '1', '1', 0, '0', 2)",
          {{":id", QString::number(id)}, {":sql", QString::fromUtf8(sql)}, {":t", top}, {":w", width}, {":h", height}});
}

struct Col {
  const char* caption;
  const char* field;
  int width, align, pageType, dataType;
  const char* dataName;
};

// Column ids count from 0 in list order, while F_Sequence stays 1 to match the one grid that
// grid() writes for the template.
void columns(Database& db, int id, std::initializer_list<Col> list) {
  int n = 0;
  for (const Col& c : list)
    db.exec("insert into t_CtlGridCol (F_SYSID, F_TEMPID, F_Sequence, F_ColID, F_ColCaption, F_ColField, F_ColAlign,"
            " F_ColWidth, F_ColVisual, F_ColPrint, F_ColFixed, F_ColPageType, F_ColDataType, F_ColDataName)"
            " values ('5', :id, 1, :cid, :cap, :f, :al, :w, '1', '1', '0', :pt, :dt, :dn)",
            {{":id", QString::number(id)}, {":cid", n++}, {":cap", QString::fromUtf8(c.caption)},
             {":f", QString::fromUtf8(c.field)}, {":al", c.align}, {":w", c.width}, {":pt", c.pageType},
             {":dt", c.dataType}, {":dn", QString::fromUtf8(c.dataName)}});
}

// F_ParamID is 1 for every parameter, so seq tells a template's parameters apart. The name has to
// be spelled like the placeholder in the grid's select, without the colon.
void param(Database& db, int id, int seq, const char* name, int edit, int value, const char* combo) {
  db.exec("insert into t_sqlparams (F_SYSID, F_TEMPID, F_Sequence, F_ParamID, F_ParamName, F_EditType, F_ValueType,"
          " F_ComboStr) values ('5', :id, :s, 1, :n, :e, :v, :c)",
          {{":id", QString::number(id)}, {":s", seq}, {":n", QString::fromUtf8(name)}, {":e", edit}, {":v", value},
           {":c", QString::fromUtf8(combo)}});
}

}  // namespace

void seedTemplatesDemo(Database& db) {
  db.exec("insert into T_TEMPTYPE (F_TYPEID, F_SYSID, F_TYPENAME) values ('51', '5', '住院统计模板')");

  // 101: the deposit payments of a period, from the template menu.
  header(db, kDemoMenuTemplate, "预交金收款清单", 0, 2100, 2970, 1);
  // The CS_ fields carry the names of two parameters below, so a rename has to reach the label,
  // the select and the param call.
  labels(db, kDemoMenuTemplate,
         {{"预交金收款清单", "", 100, 100, 1900, 90, 16, "1", 2},
          {"", "CS_开始日期", 100, 230, 500, 50, 9, "", 0},
          {"", "CS_结束日期", 650, 230, 500, 50, 9, "", 0},
          {"", "XT_PAGE", 1500, 230, 250, 50, 9, "", 1},
          {"", "XT_TOTALPAGE", 1760, 230, 240, 50, 9, "", 1},
          {"制表人:", "", 100, 2820, 200, 50, 9, "", 0},
          {"", "XT_YGMC", 300, 2820, 400, 50, 9, "", 0},
          {"", "XT_DATE", 1500, 2820, 500, 50, 9, "", 1}});
  // Three filters have a value that turns them off: '%' for the ward, 0 for the kind and the
  // cashier. NVL turns a missing ward name into a blank, since NULL like '%' is not true and would
  // drop the row. An amount of -200 shows under kinds 0 and 2, zero under 0 and 1. The height is
  // 120 + 1100 = 1220, two header rows and twenty detail rows.
  grid(db, kDemoMenuTemplate,
       "select A.ZYH000, A.BRXM00, A.BQMC00, A.ZFFSMC, A.JFJE00, A.JFRQ00, A.CZYXM0 from VW_ZY_BRJFPJ A"
       " where A.JFLBID = 2 and A.JFRQ00 >= :开始日期 and A.JFRQ00 <= :结束日期 and NVL(A.BQMC00, ' ') like :病区"
       " and (:类型 = 0 or (:类型 = 1 and A.JFJE00 >= 0) or (:类型 = 2 and A.JFJE00 < 0))"
       " and (:收费员 = 0 or A.JFCZY0 = :收费员) order by A.JFRQ00, A.DJH000",
       320, 60 * 2 + 55 * 20, 1900);
  // The widths add up to 1900, the width given to the grid, so widening one column means narrowing
  // another. The date column's last text holds the two footer captions, page subtotal and total.
  columns(db, kDemoMenuTemplate,
          {{"日期", "JFRQ00", 220, 2, 2, 0, "本页小计|合计"},
           {"病人|住院号", "ZYH000", 260, 0, 0, 0, ""},
           {"病人|姓名", "BRXM00", 260, 0, 2, 1, ""},
           {"病区", "BQMC00", 320, 0, 0, 0, ""},
           {"缴款|方式", "ZFFSMC", 260, 2, 0, 0, ""},
           {"缴款|金额", "JFJE00", 300, 1, 2, 2, ""},
           {"收费员", "CZYXM0", 280, 2, 0, 0, ""}});
  param(db, kDemoMenuTemplate, 1, "开始日期", 4, 0, "");
  param(db, kDemoMenuTemplate, 2, "结束日期", 4, 0, "");
  // The ward name serves as both code and caption, because the select compares BQMC00, a name.
  param(db, kDemoMenuTemplate, 3, "病区", 2, 0,
        "select '%' BM, '全部病区' MC from DUAL union all select BMMC00, BMMC00 from BM_BMBM00 where BMXZ00 = '9'");
  // Values stand before the double bar and captions after it, paired by position: 0 全部, 1 收款, 2
  // 退款.
  param(db, kDemoMenuTemplate, 4, "类型", 3, 1, "0|1|2||全部|收款|退款");
  param(db, kDemoMenuTemplate, 5, "收费员", 6, 1, "select ZWXM00, YGBH00, PYSM00, WBSM00 from BM_YGBM00");

  // 201 and 202: a deposit receipt and a refund slip over the caller's payment row.
  for (const int id : {201, 202}) {
    header(db, id, id == 201 ? "住院预交金收据(模板)" : "住院预交金退款单(模板)", 1, 2100, 930, 0);
    // Receipt and refund slip share one layout and differ only in name and title. The last row
    // ends at 700 + 50 = 750, within the page height of 930.
    labels(db, id,
           {{id == 201 ? "住院预交金收据" : "住院预交金退款单", "", 100, 60, 1900, 80, 14, "1", 2},
            {"", "SFBD00", 1600, 70, 300, 60, 10, "", 1},
            {"票据号:", "", 100, 200, 200, 50, 9, "", 0}, {"", "PJXH00", 300, 200, 500, 50, 9, "", 0},
            {"住院号:", "", 100, 270, 200, 50, 9, "", 0}, {"", "ZYH000", 300, 270, 500, 50, 9, "", 0},
            {"姓名:", "", 900, 270, 200, 50, 9, "", 0},   {"", "BRXM00", 1100, 270, 500, 50, 9, "", 0},
            {"病区:", "", 100, 340, 200, 50, 9, "", 0},   {"", "BQMC00", 300, 340, 500, 50, 9, "", 0},
            {"床号:", "", 900, 340, 200, 50, 9, "", 0},   {"", "CWH000", 1100, 340, 500, 50, 9, "", 0},
            {"方式:", "", 100, 410, 200, 50, 9, "", 0},   {"", "ZFFSMC", 300, 410, 500, 50, 9, "", 0},
            {"金额:", "", 100, 480, 200, 50, 9, "", 0},   {"", "JFJE01", 300, 480, 1600, 50, 9, "", 0},
            {"余额:", "", 100, 550, 200, 50, 9, "", 0},   {"", "BRYE01", 300, 550, 600, 50, 9, "", 0},
            {"收款员:", "", 100, 700, 200, 50, 9, "", 0}, {"", "SFY001", 300, 700, 600, 50, 9, "", 0},
            {"日期:", "", 1100, 700, 200, 50, 9, "", 0},  {"", "JFRQ01", 1300, 700, 500, 50, 9, "", 0}});
  }

  // 203: the medical-record front page of a stay.
  header(db, 203, "病案首页(模板)", 1, 2100, 2970, 0);
  labels(db, 203,
         {{"住院病案首页", "", 100, 100, 1900, 100, 18, "1", 2},
          {"住院号:", "", 100, 300, 200, 50, 10, "", 0}, {"", "ZYH000", 300, 300, 500, 50, 10, "", 0},
          {"入院科室:", "", 100, 380, 200, 50, 10, "", 0}, {"", "RYKSMC", 300, 380, 500, 50, 10, "", 0},
          {"入院病区:", "", 900, 380, 200, 50, 10, "", 0}, {"", "DQBQMC", 1100, 380, 500, 50, 10, "", 0},
          {"费别:", "", 100, 460, 200, 50, 10, "", 0},     {"", "RYFBMC", 300, 460, 500, 50, 10, "", 0},
          {"医保类别:", "", 900, 460, 200, 50, 10, "", 0}, {"", "YBMC00", 1100, 460, 500, 50, 10, "", 0},
          {"入院诊断:", "", 100, 540, 200, 50, 10, "", 0}, {"", "RYZDQC", 300, 540, 1600, 50, 10, "", 0}});

  // 204: the charge ledger of a stay under its patient line.
  header(db, 204, "病人医院费用明细账(模板)", 1, 2970, 2100, 0);
  labels(db, 204, {{"病人医院费用明细账", "", 100, 80, 2700, 90, 16, "1", 2}, {"", "BRXX00", 100, 200, 2700, 50, 10, "", 0}});
  // The height is 120 + 1540 = 1660, so the grid starting at 300 ends at 1960, inside the page
  // height of 2100.
  grid(db, 204, "", 300, 60 * 2 + 55 * 28, 2770);
  // Debit, credit and balance are read from XMHJ00, YPHJ00 and SFXM98. Template 205 prints the
  // first two as the total and the drug total, so a field's meaning depends on the template.
  columns(db, 204,
          {{"日  期", "BMBH00", 260, 2, 0, 0, ""},
           {"摘  要", "ZAIYAO", 300, 0, 0, 0, ""},
           {"金额|借  方", "XMHJ00", 300, 1, 0, 0, ""},
           {"金额|贷  方", "YPHJ00", 300, 1, 0, 0, ""},
           {"金额|余  额", "SFXM98", 300, 1, 0, 0, ""}});

  // 205: one row of the unsettled-charges report (ZY_ZDY_ZYBRWJSFYBB), its
  // name, the moment and the main invoice items.
  header(db, 205, "在院病人未结算费用(模板)", 1, 2100, 1400, 0);
  labels(db, 205,
         {{"在院病人未结算费用", "", 100, 80, 1900, 90, 16, "1", 2},
          {"病区:", "", 100, 230, 200, 50, 10, "", 0},     {"", "BMMC00", 300, 230, 700, 50, 10, "", 0},
          {"统计时间:", "", 1100, 230, 250, 50, 10, "", 0}, {"", "TJRQ00", 1350, 230, 650, 50, 10, "", 0},
          {"床位费:", "", 100, 330, 250, 50, 10, "", 0},    {"", "SFXM01", 350, 330, 400, 50, 10, "", 1},
          {"诊查费:", "", 1100, 330, 250, 50, 10, "", 0},   {"", "SFXM02", 1350, 330, 400, 50, 10, "", 1},
          {"检查费:", "", 100, 410, 250, 50, 10, "", 0},    {"", "SFXM03", 350, 410, 400, 50, 10, "", 1},
          {"化验费:", "", 1100, 410, 250, 50, 10, "", 0},   {"", "SFXM04", 1350, 410, 400, 50, 10, "", 1},
          {"西药费:", "", 100, 490, 250, 50, 10, "", 0},    {"", "SFXM09", 350, 490, 400, 50, 10, "", 1},
          {"药品合计:", "", 1100, 490, 250, 50, 10, "", 0}, {"", "YPHJ00", 1350, 490, 400, 50, 10, "", 1},
          {"合计:", "", 100, 590, 250, 60, 12, "1", 0},     {"", "XMHJ00", 350, 590, 400, 60, 12, "1", 1},
          {"制表人:", "", 100, 1250, 200, 50, 9, "", 0},    {"", "XT_YGMC", 300, 1250, 400, 50, 9, "", 0},
          {"", "XT_DATE", 1500, 1250, 500, 50, 9, "", 1}});

  // The menu template is a report module of this system, granted to the cashiers.
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:c, '5', 'REPORT', '预交金收款清单', '1')",
          {{":c", QStringLiteral("5$%1").arg(kDemoMenuTemplate)}});
  // The grant has to name the module by the same code as the row above: "5$" and template 101 give
  // 5$101.
  for (const char* group : {"01", "02"})
    db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values (:g, '5', :c)",
            {{":g", QString::fromLatin1(group)}, {":c", QStringLiteral("5$%1").arg(kDemoMenuTemplate)}});
}

}  // namespace his::schema

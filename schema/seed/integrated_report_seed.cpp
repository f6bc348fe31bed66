/*
 * Seeds demo reports in two forms. An integrated report is spread over a header row, numbered SQL
 * pieces, parameter rows and a module row, all written by one helper; the seeding function then
 * patches the columns the helper leaves at a default, so those updates must follow the helper's
 * call. The spreadsheet report is built in memory as a workbook and stored as bytes beside its
 * query. Nothing here checks for existing rows or commits.
 */
#include "schema/seed/integrated_report_seed.h"

#include "core/rights/rights.h"
#include "printing/print_grid_service.h"

namespace his::schema {

namespace {

// One BB_CSMX00 row, filled by position in the calls below. Neighbouring fields share types, so
// reordering them would still compile and silently shift values into the wrong columns.
struct Param {
  int number;
  const char* name;
  const char* caption;
  int valueType, editorKind;
  // Either a select for a pick list, a keyword such as username, or empty.
  const char* lookup;
  const char* source;
  const char* required;
};

// Writes one integrated report. The id, type, state, pre, source and required texts are read as
// Latin-1 and so must stay ASCII; the names, SQL and layout may hold Chinese because they are read
// as UTF-8. An empty sql list simply leaves the report without BB_SQL000 rows.
void report(Database& db, const char* id, const char* name, const char* type, int order, const char* state,
            const char* pre, const char* layout, std::initializer_list<const char*> sql,
            std::initializer_list<Param> params) {
  db.exec("insert into BB_FR3BB0 (BBID00, BBMC00, BBNAME, ZT0000, MBLX00, BBBH00, SQLLX0, YCLPRO, bbdata)"
          " values (:id, :n, :n2, :zt, :t, :o, 0, :p, :l)",
          {{":id", QString::fromLatin1(id)}, {":n", QString::fromUtf8(name)}, {":n2", QString::fromUtf8(name)},
           {":zt", QString::fromLatin1(state)}, {":t", QString::fromLatin1(type)}, {":o", order},
           {":p", QString::fromLatin1(pre)}, {":l", QString::fromUtf8(layout)}});
  // Pieces are numbered from 1, so report 1 gets 1 to 4. They end without a blank: whatever joins
  // them needs a separator, or "A" and "where" would run together.
  int line = 0;
  for (const char* text : sql)
    db.exec("insert into BB_SQL000 (BBID00, XH0000, SQL000) values (:id, :x, :s)",
            {{":id", QString::fromLatin1(id)}, {":x", ++line}, {":s", QString::fromUtf8(text)}});
  for (const Param& p : params)
    db.exec("insert into BB_CSMX00 (BBID00, WBXH00, XH0000, CSMC00, CSWBMC, CSZLX0, CSBJLX, CSZSQL, SFXTCS, SFBT00)"
            " values (:id, :w, :x, :n, :c, :vt, :ek, :l, :s, :r)",
            {{":id", QString::fromLatin1(id)}, {":w", p.number}, {":x", p.number}, {":n", QString::fromUtf8(p.name)},
             {":c", QString::fromUtf8(p.caption)}, {":vt", p.valueType}, {":ek", p.editorKind},
             {":l", QString::fromUtf8(p.lookup)}, {":s", QString::fromLatin1(p.source)},
             {":r", QString::fromLatin1(p.required)}});
  // Each report is the module "0@" + its number of system "0".
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:m, '0', 'BB', :n, '1')",
          {{":m", QStringLiteral("0@") + QString::fromLatin1(id)}, {":n", QString::fromUtf8(name)}});
}

// Title fields carry the names of report parameters, while data= and sum= name columns of the
// select, so a rename has to be made on both sides. The 190 wide title is the 210 page less two
// margins of 10. Header and detail use the same x values to keep the columns aligned.
const char* kPaymentsLayout = R"(layout 预交金收款明细 caption="预交金收款明细"
page main width=210 height=297 top=10 left=10 right=10 bottom=10
band title height=22
text x=0 y=0 w=190 h=8 text="预交金收款明细" size=14 bold align=center
text x=0 y=10 w=20 h=5 text="日期:"
field 开始日期 x=20 y=10 w=30 h=5
text x=50 y=10 w=6 h=5 text="至"
field 结束日期 x=56 y=10 w=30 h=5
text x=120 y=10 w=20 h=5 text="制表人:"
field 员工姓名 x=140 y=10 w=40 h=5
band columnheader height=7
text x=0 y=1 w=30 h=5 text="住院号"
text x=30 y=1 w=30 h=5 text="姓名"
text x=60 y=1 w=50 h=5 text="病区"
text x=110 y=1 w=30 h=5 text="日期"
text x=140 y=1 w=40 h=5 text="金额" align=right
line x=0 y=6.5 w=190 h=0
band detail height=6
field ZYH000 x=0 y=0 w=30 h=5 data=ZYH000
field BRXM00 x=30 y=0 w=30 h=5 data=BRXM00
field BQMC00 x=60 y=0 w=50 h=5 data=BQMC00
field JFRQ00 x=110 y=0 w=30 h=5 data=JFRQ00
field JFJE00 x=140 y=0 w=40 h=5 data=JFJE00 format=0.00 align=right
band summary height=8
line x=0 y=0.5 w=190 h=0
text x=110 y=1 w=30 h=5 text="合计"
field HJ x=140 y=1 w=40 h=5 sum=JFJE00 format=0.00 align=right
band pagefooter height=6
text x=0 y=0 w=190 h=5 text="第{page}页 共{pages}页" align=center
)";

// Used by both report 2 and report 3. The select has to alias its columns BQMC00 and RS for the
// detail fields to match.
const char* kCensusLayout = R"(layout 在院人数统计 caption="在院人数统计"
page main width=210 height=297 top=10 left=10 right=10 bottom=10
band title height=16
text x=0 y=0 w=190 h=8 text="在院人数统计" size=14 bold align=center
text x=0 y=10 w=25 h=5 text="统计日期:"
field 统计日期 x=25 y=10 w=40 h=5
band detail height=6
field BQMC00 x=0 y=0 w=80 h=5 data=BQMC00
field RS x=80 y=0 w=30 h=5 data=RS format=0 align=right
band summary height=7
text x=0 y=1 w=80 h=5 text="合计"
field ZRS x=80 y=1 w=30 h=5 sum=RS format=0 align=right
)";

// The title fields bear the procedure's parameter names, AS_KSRQ and AS_JSRQ, not their captions.
// Only the amount JE is totalled, not the count BS.
const char* kCashierDepositsLayout = R"(layout 收费员预交金汇总 caption="收费员预交金汇总"
page main width=210 height=297 top=10 left=10 right=10 bottom=10
band title height=16
text x=0 y=0 w=190 h=8 text="收费员预交金汇总" size=14 bold align=center
field AS_KSRQ x=0 y=10 w=40 h=5
text x=40 y=10 w=6 h=5 text="至"
field AS_JSRQ x=46 y=10 w=40 h=5
band columnheader height=7
text x=0 y=1 w=60 h=5 text="收费员"
text x=60 y=1 w=30 h=5 text="笔数" align=right
text x=90 y=1 w=40 h=5 text="金额" align=right
band detail height=6
field SFYXM0 x=0 y=0 w=60 h=5 data=SFYXM0
field BS x=60 y=0 w=30 h=5 data=BS format=0 align=right
field JE x=90 y=0 w=40 h=5 data=JE format=0.00 align=right
band summary height=7
text x=0 y=1 w=60 h=5 text="合计"
field ZJE x=90 y=1 w=40 h=5 sum=JE format=0.00 align=right
)";

}  // namespace

// The order argument counts within a type: type 01 holds reports 1, 3 and 4 as 1, 2 and 3, and
// type 02 starts again at 1.
void seedIntegratedReportsDemo(Database& db) {
  db.exec("insert into BB_MBLX00 (MBLX00, MBMC00, MBBH00) values ('01', '收费报表', 1)");
  db.exec("insert into BB_MBLX00 (MBLX00, MBMC00, MBBH00) values ('02', '统计报表', 2)");
  // Both dates are inclusive. An empty :收费员 makes its condition true for every row, so no cashier
  // is filtered out; the name is matched with like, so wildcards work.
  report(db, "1", "预交金收款明细", "01", 1, "0", "", kPaymentsLayout,
         {"select A.ZYH000, A.BRXM00, A.BQMC00, A.JFRQ00, A.JFJE00 from VW_ZY_BRJFPJ A",
          "where A.JFLBID = 2 and A.JFRQ00 >= :开始日期 and A.JFRQ00 <= :结束日期",
          "and (:收费员 = '' or cast(A.JFCZY0 as varchar(20)) = :收费员) and A.BRXM00 like :姓名",
          "order by A.JFRQ00, A.DJH000"},
         {{1, "开始日期", "开始日期", 3, 3, "", "0", "N"},
          {2, "结束日期", "结束日期", 3, 3, "", "0", "N"},
          {3, "收费员", "收费员", 1, 5, "select ZWXM00, YGBH00, PYSM00, WBSM00 from VW_ZY_SFY000", "0", "N"},
          {4, "姓名", "病人姓名", 1, 1, "", "0", "Y"},
          {5, "操作员", "操作员", 1, 1, "username", "1", "N"}});
  // The left join keeps census rows without a matching department, and NVL labels them 未分病区. Only
  // rows of the batch :批次 are read.
  report(db, "2", "在院人数统计", "02", 1, "0", "SP_BB_ZYRS_YCL", kCensusLayout,
         {"select NVL(B.BMMC00, '未分病区') BQMC00, A.SFXM01 RS from BM_YYSFTJ A",
          "left join BM_BMBM00 B on B.BMBH00 = A.BMBH00 where A.ID0000 = :批次 order by B.BMMC00"},
         {{1, "统计日期", "统计日期", 3, 3, "", "0", "Y"}, {2, "批次", "批次", 2, 1, "", "2", "N"}});
  // The value refers to the report parameter by name, so renaming 统计日期 means changing this row,
  // the parameter row and the layout field together.
  db.exec("insert into BB_YCLPCS (BBID00, XH0000, CSMC00, CSLX00, OUTBZ0, CSZ000) values"
          " ('2', 1, 'AS_RQ0000', 'CHAR', 'IN', ':统计日期')");
  db.exec("insert into BB_YCLPCS (BBID00, XH0000, CSMC00, CSLX00, OUTBZ0, CSZ000) values"
          " ('2', 2, 'AD_ID0000', 'NUMBER', 'OUT', '')");
  // Its rows come from a registered procedure named by its parameter rows.
  report(db, "4", "收费员预交金汇总", "01", 3, "0", "", kCashierDepositsLayout, {},
         {{1, "AS_KSRQ", "开始日期", 3, 3, "", "0", "Y"}, {2, "AS_JSRQ", "结束日期", 3, 3, "", "0", "Y"}});
  // The helper writes SQLLX0 as 0, so this must run after it.
  db.exec("update BB_FR3BB0 set SQLLX0 = 1 where BBID00 = '4'");
  // Puts the procedure name on both parameter rows. With no SQL pieces stored, it stands nowhere
  // else, so a report of this kind needs at least one parameter.
  db.exec("update BB_CSMX00 set NAME00 = 'SP_BB_SFY_YJJHZ' where BBID00 = '4'");
  // Switched off: never listed.
  report(db, "3", "停用报表", "01", 2, "1", "", kCensusLayout, {"select 1 RS from DUAL"}, {});
  // The cashiers' group holds the first two.
  for (const char* id : {"1", "2", "4"})
    db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('02', '0', :m)",
            {{":m", QStringLiteral("0@") + QString::fromLatin1(id)}});
}

// Lays out the template completely before serializing it, then stores the report, its parameters,
// its modules and the designer's grant. The report number 1 links the rows.
void seedDatabaseReportsDemo(Database& db) {
  // Titles in rows 1 to 3, the data row 4 with its lines, a footnote block.
  printing::Workbook t;
  // Bracketed names are placeholders. [统计日期] and [备注] have parameter rows below with the same
  // CSMC00; the others, such as [医院名称], have none.
  t.cell(1, 1).text = QStringLiteral("[医院名称]在院病人一览");
  t.cell(1, 1).format.bold = true;
  t.cell(1, 1).format.fontSize = 14;
  t.cell(1, 1).format.hAlign = printing::CellHAlign::Center;
  t.merge({1, 1, 1, 3});
  t.cell(2, 1).text = QStringLiteral("统计日期:[统计日期]  制表:[制表人]");
  // Same order as the select's columns: ward, inpatient number, name. Cells count from 1, hence
  // heads[c - 1].
  const char* heads[] = {"病区", "住院号", "姓名"};
  for (int c = 1; c <= 3; ++c) {
    printing::Cell& head = t.cell(3, c);
    head.text = QString::fromUtf8(heads[c - 1]);
    head.format.bold = true;
    // head is still used after this call, so the code relies on cell() leaving earlier references
    // valid.
    printing::Cell& data = t.cell(4, c);
    head.left = head.top = head.right = head.bottom = data.left = data.top = data.right = data.bottom =
        printing::BorderStyle::Thin;
  }
  // The markers in rows 5 and 7 enclose the note in row 6 and have to stay a pair.
  t.cell(5, 1).text = QStringLiteral("{起始注脚}");
  t.cell(6, 1).text = QStringLiteral("注: 截至[报表日期] [报表时间], [备注]");
  t.cell(7, 1).text = QStringLiteral("{结束注脚}");
  // Row 7 is the closing marker and column 3 the last heading; a larger template must raise these,
  // and the title's merge with the columns.
  t.maxRow = 7;
  t.maxCol = 3;
  t.setColWidth(1, 4000);
  // QSHS00 4 and QSLS00 1 agree with the data cells, which begin at row 4, column 1. The query
  // takes a null or an empty CYRQ00 alike and sorts by ward, then inpatient number.
  db.exec("insert into XT_BBMC00 (BBXH00, BBMC00, BBLX00, BBMB00, MBMC00, SJLY00, XSSJY0, PXZD00, QSBT00, QSHS00,"
          " QSLS00, SYBZ00, XSLS00) values (1, :n, 0, :b, 'ZYBRYL.VTS', 'TEST', :sql, '', 1, 4, 1, '1', 0)",
          {{":n", QStringLiteral("在院病人一览")},
           {":b", t.toBytes()},
           {":sql", QStringLiteral("select NVL(B.BMMC00, '未分病区') BQMC00, A.ZYH000, A.XM0000 from ZY_BRXXB0 A"
                                   " left join BM_BMBM00 B on B.BMBH00 = A.DQBQ00"
                                   " where A.CYRQ00 is null or A.CYRQ00 = '' order by 1, 2")}});
  // BBCSXH counts from 0 but GCCSXH from 1, so this first parameter is 0 and 1, the next 1 and 2.
  db.exec("insert into XT_BBCS00 (BBXH00, BBCSXH, GCCSXH, CSMC00, ZDDM00, CSLX00, MRZ000, SFGL00) values"
          " (1, 0, 1, '统计日期', 'TJRQ', 'DATETIME', '', '0')");
  db.exec("insert into XT_BBCS00 (BBXH00, BBCSXH, GCCSXH, CSMC00, ZDDM00, CSLX00, MRZ000, SFGL00) values"
          " (1, 1, 2, '备注', 'BZ', 'CHAR', '', '0')");
  // Bound to the program's system, so the designer lists it there.
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000, BBXH00) values"
          " ('5R1', '5', 'XT_BBMC00', :n, '1', 1)",
          {{":n", QStringLiteral("在院病人一览")}});
  db.exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values (:m, '5', :m2, '报表设计', '1')",
          {{":m", kReportDesignerModule}, {":m2", kReportDesignerModule}});
  // Grants only the designer's module; 5R1 gets no group row here.
  db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) values ('01', '5', :m)", {{":m", kReportDesignerModule}});
}

}  // namespace his::schema

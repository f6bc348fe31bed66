// SP_ZY_PARAMS_SETUP0 and SP_SF_PAGE00_SETUP0: the operator's own settings of the inpatient-billing
// desk, written as rows of XT_YHCS00 under the codes the parameter loader
// reads. The values the form shows from system parameters (receipt numbers,
// record numbers, insurance invoices and refund slips) arrive as well; they
// belong to the whole hospital, so an operator's save leaves them alone.
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

struct SettingRow {
  const char* param;  // the procedure parameter
  const char* code;   // the operator-setting code
  const char* note;
};

const SettingRow kSettings[] = {
    {"AS_HZSRF0", "HZSRF0", "汉字输入法"},
    {"AS_FZSRF0", "FZSRF0", "辅助输入法查询方式"},
    {"AS_ZYFP00", "ZYFP00", "住院发票打印方式"},
    {"AS_ZYYJJD", "ZYYJJD", "住院预交金单打印方式"},
    {"AS_ZYJKD0", "ZYJKD0", "住院缴款单打印方式"},
    {"AS_ZYRQD0", "ZYRQD0", "住院日清单打印方式"},
    {"AS_QYKPXT", "QYKPXT", "启用财政开票系统"},
    {"AS_TBAR00", "XSTBAR", "显示快捷工具条"},
    {"AS_XHPP00", "IPTDRT", "向后模糊匹配"},
    {"AS_FHJLS0", "RTNRUM", "返回记录数"},
};

void paramsSetup(ProcCall& c) {
  Database& db = c.db();
  if (!c.has("AD_YGBH00") || c.text("AD_YGBH00").isEmpty()) {
    c.fail("操作员编号不能为空!", "SP_ZY_PARAMS_SETUP0: AD_YGBH00 missing");
    return;
  }
  const qint64 operatorId = c.integer("AD_YGBH00");
  // The loader converts the row count as a whole number at every log-in: a
  // value it cannot convert would stop every later log-in's parameter load.
  bool ok = false;
  const int rows = c.text("AS_FHJLS0").toInt(&ok);
  if (!ok || rows < 0) {
    c.fail("返回记录数必须是整数!", "SP_ZY_PARAMS_SETUP0: AS_FHJLS0 = " + c.rawText("AS_FHJLS0"));
    return;
  }
  for (const SettingRow& s : kSettings) {
    QString value = c.text(s.param);
    if (QLatin1String(s.param) == QLatin1String("AS_FHJLS0")) value = QString::number(rows);
    db.exec("delete from XT_YHCS00 where YGBH00 = :yg and NAME00 = :code",
            {{":yg", operatorId}, {":code", QString::fromLatin1(s.code)}});
    db.exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) values (:yg, :code, :v, :note)",
            {{":yg", operatorId},
             {":code", QString::fromLatin1(s.code)},
             {":v", value},
             {":note", QString::fromUtf8(s.note)}});
  }
}

// SP_SF_PAGE00_SETUP0: the operator's report paper, as the rows the login
// reads back (SF_USER_PageWidth, SF_USER_PageHeigh, SF_USER_PageDirect). A
// width or length that is no positive number would make every later report
// fail to lay out its pages: it is refused and nothing is written.
void pageSetup(ProcCall& c) {
  Database& db = c.db();
  if (!c.has("AD_YGBH00") || c.text("AD_YGBH00").isEmpty()) {
    c.fail("操作员编号不能为空!", "SP_SF_PAGE00_SETUP0: AD_YGBH00 missing");
    return;
  }
  const qint64 operatorId = c.integer("AD_YGBH00");
  const QString width = c.text("AS_PWIDTH").trimmed();
  const QString height = c.text("AS_PHEIGH").trimmed();
  bool okWidth = false, okHeight = false;
  const double w = width.toDouble(&okWidth), h = height.toDouble(&okHeight);
  if (!okWidth || !okHeight || w <= 0 || h <= 0) {
    c.fail("纸张的宽度和高度必须是大于0的数字!",
           "SP_SF_PAGE00_SETUP0: AS_PWIDTH = " + c.rawText("AS_PWIDTH") + ", AS_PHEIGH = " + c.rawText("AS_PHEIGH"));
    return;
  }
  const QString direction = c.text("AS_PDIREC").trimmed() == "0" ? QStringLiteral("0") : QStringLiteral("1");
  const std::pair<const char*, QString> rows[] = {
      {"SF_USER_PageWidth", width}, {"SF_USER_PageHeigh", height}, {"SF_USER_PageDirect", direction}};
  for (const auto& [code, value] : rows) {
    db.exec("delete from XT_YHCS00 where YGBH00 = :yg and NAME00 = :code",
            {{":yg", operatorId}, {":code", QString::fromLatin1(code)}});
    db.exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) values (:yg, :code, :v, :note)",
            {{":yg", operatorId}, {":code", QString::fromLatin1(code)}, {":v", value}, {":note", QStringLiteral("报表纸张设置")}});
  }
}

}  // namespace

void registerOperatorSettingsProcedures() {
  procs::registerProcedure({"SP_ZY_PARAMS_SETUP0", paramsSetup, true, false});
  procs::registerProcedure({"SP_SF_PAGE00_SETUP0", pageSetup, false, false});
}

}  // namespace his::schema::procedures

// The system parameters of the demo hospital (1001): the inpatient desk's
// own ('5'), those shared with the other modules ('999'), a few for the
// hospital only, the cashiers' own settings and the insurance reply keys.
#include "schema/seed/parameter_seed.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

struct ParamRow {
  const char* name;
  const char* value;
  const char* systems;
  const char* hospital;
  const char* note;
};

const ParamRow kParams[] = {
    {"XT_JEQZ00", "分", "999", "0", "金额取整单位（角/分）"},
    {"SF_ZHTYJE", "0", "999", "0", "病人账户停用金额"},
    {"SF_ZHBJJE", "500", "999", "0", "病人账户报警金额"},
    {"SF_PageWidth", "210", "999", "0", "报表纸张宽度"},
    {"SF_PageHeigh", "297", "999", "0", "报表纸张长度"},
    {"SF_PageDirect", "0", "999", "0", "报表纸张方向（0纵向）"},
    {"SF_SFCFFP", "N", "1,5", "0", "是否拆分发票"},
    {"SF_TJKSSJ", "08:00:00", "999", "0", "统计开始时间"},
    {"SF_TJJSSJ", "17:30:00", "999", "0", "统计结束时间"},
    {"SF_SFKQPJXT", "N", "999", "0", "是否开启评价系统"},
    {"ZY_PJHSC0", "1", "5", "0", "票据号从票据领用中取"},
    {"ZY_PJHXTOPLEFT", "10,10", "5", "0", "票据使用核销情况打印左边距,右边距(毫米)"},
    {"ZY_PJHXWIDTHHEIGH", "194,106.1", "5", "0", "票据使用核销情况打印纸张宽度,长度(毫米)"},
    {"ZY_SFDYBASY", "N", "5", "0", "入院登记是否打印病案首页"},
    {"ZY_YBJSTKD", "1", "5", "0", "医保结算后打印退款单"},
    {"ZY_WJZBNCY", "Y", "5", "0", "有未记账医嘱或未发药时不能出院结算"},
    {"ZY_PRINTSCALE", "Y", "5", "0", "报表列宽按纸张缩放"},
    {"ZY_XTDBQX", "30", "5", "0", "担保最长天数"},
    {"ZY_XTQFQX", "15", "5", "0", "欠费最长天数"},
    {"ZY_QXCYQX", "3", "5", "0", "出院后可取消出院的天数"},
    {"ZY_TKPAR0_CZY000", "Y", "5", "0", "退费前检查所选费用"},
    // The coded family, which prints straight on the daily-bill printer
    // (ZY_QDPRINTER, the demo's PDF folder) when ZY_QDDYSFMRQTDYJ says so.
    {"ZY_RQDZZ0_SETUP0", "YN", "5", "0", "日清单格式"},
    {"ZY_QDDYSFMRQTDYJ", "Y", "5", "0", "清单打印是否默认清单打印机"},
    {"ZY_TJKSSJ", "00:00:00", "5", "0", "报表统计开始时间"},
    {"ZY_TJJSSJ", "23:59:59", "5", "0", "报表统计结束时间"},
    // The unsettled-charges report prints one row through template 205.
    {"ZY_ZDY_ZYBRWJSFYBB", "205", "5", "0", "在院病人未结算费用报表自定义打印模板"},
    {"ZY_FPWidth", "241", "5", "0", "发票纸宽"},
    {"ZY_FPHeigh", "93.1", "5", "0", "发票纸高"},
    {"ZY_FPTOP", "8", "5", "0", "发票上边距"},
    {"ZY_FPLEFT", "12", "5", "0", "发票左边距"},
    {"ZY_ZYJKDGS0", "0", "5", "0", "缴款单格式"},
    {"ZY_JKSFAJJBSJ", "N", "5", "0", "缴款截止时间是否按交接班时间"},
    {"XT_JKTQSJ", "5", "5", "0", "缴款截止时间提前分钟数"},
    {"ZY_EJBBSFCF", "N", "5", "0", "二级报表是否拆分"},
    {"ZY_EJBBCFLS", "8", "5", "0", "二级报表拆分列数"},
    {"ZY_EJBBCFHS", "25", "5", "0", "二级报表拆分行数"},
    // 出院病人欠费报表（按项目） prints split at 8 item columns and 25 rows.
    {"ZY_CYBRQFMXBB_SFCF", "Y", "5", "0", "出院病人欠费明细报表是否拆分"},
    {"ZY_CYBRQFMXBBLS", "8", "5", "0", "出院病人欠费明细报表拆分列数"},
    {"ZY_CYBRQFMXBBHS", "25", "5", "0", "出院病人欠费明细报表拆分行数"},
    // 住院收入分科报表 splits with two fixed columns at 10 points;
    // 住院科室收入报表 splits its cross-tab at 8 columns and 25 rows.
    {"ZY_EJBBCFGDLSYJMXZTDX", "2,10", "5", "0", "住院收入分科报表拆分:固定列数,字号,横向"},
    {"ZY_SFTXICUSR", "Y", "5", "0", "住院收入是否按开单病区体现(ICU)"},
    {"ZY_JZSRKSSRSFCF", "Y,8,25", "5", "0", "住院科室收入报表拆分:是否,列数,行数"},
    {"ZY_JZSRKSSRSFZDZTJKD", "N,11,14", "5", "0", "住院科室收入报表自定格式:是否,字号,项目宽度,份数"},
    {"ZY_ZYKSSRBBSFXSKSBH", "N", "5", "0", "住院科室收入报表是否显示科室编号"},
    {"ZY_RYDJTCTS", "3", "5", "0", "入院日期最多可提前天数"},
    {"XT_ZYXTSFSYZLK", "0", "1,5", "0", "病人识别方式"},
    {"ZY_ZYXTSFSYZLK", "-1", "5", "0", "住院病人识别方式（-1按系统设置）"},
    {"ZY_ZYHSFZDSC", "Y", "5", "0", "住院号自动生成"},
    {"ZY_MRNZYH", "0", "5", "0", "住院号默认取病案号"},
    {"YF_AutoMatch", "Y", "5", "0", "药品自动匹配"},
    {"YF_ZYFJF_YPNM00", "0", "5", "0", "处方附加费药品内码"},
    {"YF_CFMXJE_CZFS", "0", "5", "0", "处方明细金额取整方式"},
    {"YF_CFMXJE_SRWS", "2", "5", "0", "处方明细金额小数位数"},
    {"YF_CFZJE_SRWS", "2", "5", "0", "处方总金额小数位数"},
    {"ZY_SFYDDYJ", "Y", "5", "0", "打印时切换到该单据的打印机"},
    // The demo prints what the README promises: the wristband of every
    // admission and the treatment slips of a saved charge document.
    {"ZYSF_SFDYBRSFBS", "Y", "5", "0", "入院登记是否打印病人身份标识"},
    {"ZY_SFDYZLD", "Y", "5", "0", "记帐后是否打印治疗单"},
    {"ZY_RQDGSCS", "210,297,10,10,10,10", "5", "0", "日清单汇总格式参数"},
    {"ZYSF_TDXMTDKS_YXQF", "N", "5", "0", "退费项目退到科室是否允许欠费"},
    {"ZY_PJWLYBNSY", "Y", "5", "0", "未领用票据不能使用"},
    {"ZY_YBJKSFJHZHDK", "N", "5", "0", "医保是否代扣个人账户"},
    {"ZYSF_RYDJMRBQ", "0", "5", "0", "入院登记默认病区"},
    {"ZYSF_RYDJMRKS", "0", "5", "0", "入院登记默认科室"},
    {"ZY_RQDSJD", "23:59:59", "5", "0", "日清单截止时间"},
    {"ZY_RQDBRPXFS", "3", "5", "0", "日清单病人排序方式"},
    {"ZY_RQDSFXS0XM", "N", "5", "0", "日清单是否显示金额为0的项目"},
    {"ZY_YJJFXJZFZDXE", "100", "5", "0", "预交金非现金支付最低限额"},
    {"ZY_YJJJKZGXE", "50000", "5", "0", "预交金单笔最高限额"},
    {"ZY_YJJDTOPLEFT", "8,12", "5", "0", "预交金单上边距,左边距"},
    {"ZY_SBGSJZFYSPTS", "5", "5", "0", "工伤审批天数"},
    {"ZY_YLJGBH", "440103000001", "5", "0", "医疗机构编号"},
    {"ZY_HZYL_SFQYHZYLJK", "N", "5", "0", "是否启用合作医疗接口"},
    {"ZY_HZYL_DATAPATH", "/var/lib/wardfold/hzyldata", "5", "0", "合作医疗数据目录"},
    {"ZY_YYIDPDDLKS", "Y", "5", "0", "登录科室须属于本院"},
    {"ZY_SFYXQXRYDJ", "Y", "5", "0", "是否允许取消入院登记"},
    {"ZY_SFYJKTJLS", "8", "5", "0", "收费员缴款统计拆分列数"},
    {"ZY_SFYJKTJHS", "25", "5", "0", "收费员缴款统计拆分行数"},
    {"ZY_RYDJZDCSDBJE", "0", "5", "0", "入院登记自动担保金额"},
    {"ZY_ZFBRXB", "0", "5", "0", "自费病人默认性别"},
    {"ZY_BASY_LEFTPAGE", "10", "5", "0", "病案首页左边距"},
    {"ZY_BASY_TOPPAGE", "10", "5", "0", "病案首页上边距"},
    {"ZY_YJJSKDJXSZLCK", "Y", "5", "0", "收预交金时显示找零窗口"},
    {"ZY_CYJSTKAYJJ", "Y", "5", "0", "出院结算是否打印汇总清单"},
    {"ZY_SFQYPOSJK", "Y", "5", "1001", "启用银行POS接口"},
    {"ZY_BRCYFPDYLX", "Y", "5", "0", "出院发票打印类型"},
    // The city centre's single diseases are settled by their quota, a stay's
    // charges split into the disease's part and the rest.
    {"ZY_YBDBZJSJK", "M", "5", "0", "医保单病种结算接口"},
    {"ZY_DBZCEFKJS", "M", "5", "0", "单病种超额分开结算"},
    {"ZY_CYJSYHKTC", "Y,3", "5", "1001", "出院结算银行卡退款,天数"},
    // A re-settlement that collects or pays back money prints its receipt.
    {"ZY_CXJSSFDYDJ", "Y", "5", "0", "重新结算是否打印单据"},
    {"ZY_YBNDJSLXJZRQ", "0,0", "5", "0", "医保年度结算方式,截止日期"},
    {"ZY_GSSYJKQY", "Y", "5", "0", "工伤生育接口"},
    {"ZY_SFFSDBZBM0", "Y", "5", "0", "是否发送单病种编码"},
    // The medical-record front page goes to the insurance client by file.
    {"ZY_SFQYBASYCSJK", "Y", "5", "0", "启用病案首页传送接口"},
    // The ward-side desks: a stay's diagnoses must name its main diagnosis;
    // a patient placed in a bed takes his resident's department, and the
    // placement shows the admission diagnosis without requiring it.
    {"ZY_BRJBZDJMBXZCYZDLR", "N", "5", "0", "病人疾病诊断界面不需要主要诊断录入"},
    {"BQ_SZYS_YSKS", "Y", "5", "0", "入住病区科室随住院医生"},
    {"BQ_SZYS_RYZD", "N", "5", "0", "入住病区必须录入入院诊断"},
    {"BQ_SZYS_RYZDSFXS", "Y", "5", "0", "入住病区是否显示入院诊断"},
};

struct SettingRow {
  int operatorId;
  const char* name;
  const char* value;
};

const SettingRow kSettings[] = {
    {0, "RTNRUM", "50"},
    {0, "XSTBAR", "Y"},
    {1001, "RTNRUM", "20"},
    {1001, "FZSRF0", "拼音码"},
    {1001, "XSTBAR", "Y"},
    {1001, "ZYFP00", "Y"},
    {1001, "ZYYJJD", "Y"},
    {1001, "ZYJKD0", "N"},
    {1001, "ZYRQD0", "Y"},
    {1001, "SF_FPPrinterM", "EPSON_LQ-630K"},
    // The demo's wristbands and daily bills go where its Login.INI sends the
    // other papers: PDF files in the folder prints/ of the program folder.
    {0, "SF_WDPrinterM", "pdf:prints"},
    {1001, "SF_WDPrinterM", "pdf:prints"},
    {0, "ZY_QDPRINTER", "pdf:prints"},
    {1001, "ZY_QDPRINTER", "pdf:prints"},
};

const char* const kReplyKeys[][3] = {
    {"YBYL01", "TCZF", "统筹基金支付"},
    {"YBYL02", "DEBZ", "大额医疗补助"},
    {"YBYL03", "GWYBZ", "公务员医疗补助"},
    {"YBSM01", "JSLSH", "医保结算流水号"},
    {"YBSM02", "BXLX", "报销类型"},
};

}  // namespace

void seedParameters(Database& db) {
  for (const ParamRow& p : kParams)
    db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values (:n, :v, :s, :y, :m)",
            {{":n", p.name}, {":v", QString::fromUtf8(p.value)}, {":s", p.systems}, {":y", p.hospital},
             {":m", QString::fromUtf8(p.note)}});
  for (const SettingRow& s : kSettings)
    db.exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (:g, :n, :v)",
            {{":g", s.operatorId}, {":n", s.name}, {":v", QString::fromUtf8(s.value)}});
  for (const auto& k : kReplyKeys)
    db.exec("insert into BM_YBBCLX (YBYLZD, YBBL00, SM0000) values (:f, :k, :m)",
            {{":f", k[0]}, {":k", k[1]}, {":m", QString::fromUtf8(k[2])}});
}

void seedDemoProgramParameters(Database& db) {
  // Every stay of the demo carries one number as its inpatient and its
  // record number, so each desk and paper names a stay alike whichever of
  // the two it shows; the admission desk numbers a new stay the same way.
  db.exec("update XT_XTCS00 set VALUE0 = '1' where NAME00 = 'ZY_MRNZYH'");
  db.commit();
}

}  // namespace his::schema

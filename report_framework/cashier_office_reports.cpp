#include "report_framework/cashier_office_reports.h"

#include "cashier/hand_in_print_routines.h"
#include "core/messages/messages.h"

namespace his::report_framework {

ReportSpec HandInSlipStatisticsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院收费员缴款统计");
  s.failureCaption = QStringLiteral("住院收费员缴款报表统计失败!");
  s.period = PeriodDefault::P1;
  s.periodLabel = QStringLiteral("缴款时间");
  s.operatorLookup = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.hasShow = true;
  s.showCaption = QStringLiteral("选项(&O)");
  s.layoutForm = QStringLiteral("frmZYSF_SFYJK_BaoBiao");
  s.procedure = QStringLiteral("SP_ZY_SFYJK0_RBB000");
  s.inputs = [](const TfrmReportWindow& w) {
    const QString who = w.operatorText();
    return std::vector<ProcInput>{{QStringLiteral("AS_YGXM00"), who.isEmpty() ? QStringLiteral("0") : who}};
  };
  s.select = QStringLiteral(
      "select GHRQ00, cast(GHKS04 as bigint) GHKS04, GHKS01, GHKS02, GHKS03, GHKS12, GHKS13, XMHJ00, GHKS09, GHKS10, GHKS14, GHKS15,"
      " GHKS16, GHKS11, GHKS17, BEIZHU from BM_GHKSTJ where ID0000 = :lvID0000 order by GHRQ00, BEIZHU");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("收费员")},
                      {QStringLiteral("GHKS04"), QStringLiteral("缴款单号")},
                      {QStringLiteral("GHKS01"), QStringLiteral("预交金收入")},
                      {QStringLiteral("GHKS02"), QStringLiteral("预交金退回")},
                      {QStringLiteral("GHKS03"), QStringLiteral("业务收入")},
                      {QStringLiteral("GHKS12"), QStringLiteral("应退还转帐")},
                      {QStringLiteral("GHKS13"), QStringLiteral("现金暂存")},
                      {QStringLiteral("XMHJ00"), QStringLiteral("缴款金额")},
                      {QStringLiteral("GHKS09"), QStringLiteral("银行收入")},
                      {QStringLiteral("GHKS10"), QStringLiteral("医保结算")},
                      {QStringLiteral("GHKS14"), QStringLiteral("支票收入")},
                      {QStringLiteral("GHKS15"), QStringLiteral("银行卡收入")},
                      {QStringLiteral("GHKS16"), QStringLiteral("记账金额")},
                      {QStringLiteral("GHKS11"), QStringLiteral("实交金额")},
                      {QStringLiteral("GHKS17"), QStringLiteral("应退还POS")},
                      {QStringLiteral("BEIZHU"), QStringLiteral("收费起止时间")}};
  s.listTitle = QStringLiteral("收入统计表");
  s.gridTitle = QStringLiteral("住院缴款统计表");
  s.printRoute = PrintRoute::L;
  s.specialRoute = PrintRoute::G;
  s.rowButtons = {{QStringLiteral("显示缴款单信息(&R)"), QStringLiteral("btnDetail"), [](TfrmReportWindow& w) {
                     const QString slip = w.CurrentValue(QStringLiteral("GHKS04"));
                     if (slip.isEmpty() || !cashier::HandInPrinters().printSFYDailyReport) return;
                     try {
                       cashier::HandInPrinters().printSFYDailyReport(slip, QStringLiteral("查询浏览"));
                     } catch (const DbError& e) {
                       ShowDbError(w.windowTitle(), QStringLiteral("显示缴款单信息失败!"), e.text());
                     } catch (const std::exception& e) {
                       ShowMessageDialog(w.windowTitle(), QStringLiteral("显示缴款单信息失败!"),
                                         QString::fromLocal8Bit(e.what()));
                     }
                   }}};
  return s;
}

ReportSpec CashHandInReportSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("收费员现金缴款报表");
  s.failureCaption = QStringLiteral("住院收费员交款日报表统计失败!");
  s.period = PeriodDefault::P1;
  s.periodLabel = QStringLiteral("操作日期");
  s.cashierCombo = true;
  s.hasSpecial = true;
  s.procedure = QStringLiteral("SP_ZY_SFYXJ0_JKRBB0");
  s.inputs = [](const TfrmReportWindow& w) {
    return std::vector<ProcInput>{{QStringLiteral("AS_SFY000"), w.cashierText()}};
  };
  s.select = QStringLiteral(
      "select XMMC00, XMHJ00, XMBH01, XMBH02, SFY001, SFY002, SFY003, SFY004, SFY005, SFY006, SFY007, SFY008, SFY009,"
      " SFY010, SFY011, SFY012, SFY013, SFY014, SFY015, SFY016, SFY017, SFY018, SFY019, SFY020, FJXMMC"
      " from BM_JKRBTJ where ID0000 = :lvID0000 order by SFY020");
  s.scratchTables = {QStringLiteral("BM_JKRBTJ")};
  s.captions.named = {{QStringLiteral("XMMC00"), QStringLiteral("项目"), 18},
                      {QStringLiteral("XMBH01"), QStringLiteral("金额(元)"), 20},
                      {QStringLiteral("XMBH02"), QStringLiteral("张数")},
                      {QStringLiteral("FJXMMC"), QStringLiteral("票据起止号"), 30}};
  s.captions.unformatted = {QStringLiteral("XMBH02")};
  s.captions.hidden = {QStringLiteral("XMHJ00")};
  for (int i = 1; i <= 20; ++i) s.captions.hidden << QStringLiteral("SFY%1").arg(i, 3, 10, QLatin1Char('0'));
  s.gridTitle = QStringLiteral("住院收费员现金缴款报表");
  s.listOperator = [](const TfrmReportWindow& w) { return w.cashierText(); };
  s.printRoute = PrintRoute::L;
  s.specialRoute = PrintRoute::G;
  return s;
}

TfrmReportWindow* NewHandInSlipStatistics(Database& db) {
  auto* w = new TfrmReportWindow(db, HandInSlipStatisticsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_SFYJK_BaoBiao"));
  return w;
}

TfrmReportWindow* NewCashHandInReport(Database& db) {
  auto* w = new TfrmReportWindow(db, CashHandInReportSpec());
  w->setObjectName(QStringLiteral("frmMZSF_SFYJKB_RBB000"));
  return w;
}

}  // namespace his::report_framework

/*
 * Lists the settlements made under a single-disease code in a period and prints them through the
 * grid printer. compose writes the SQL and its binds side by side, adding the branch and cashier
 * conditions only when they are chosen. The inner query yields one row per settlement with its
 * derived amounts, and the outer one sums them per stay, disease and quota. adjustColumns then
 * fixes the order, headings, footers and number format of the columns shown.
 */
#include "reports/income/single_disease_report.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// A settlement of a single disease counts once per stay, disease and quota;
// a cancelled settlement is none. The charges' total is the settlement's
// BRZJE0 (its HJJE00 is the patient's part).
void compose(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // With a quota YBYL04 of 5000 and a fund payment TCJJZF of 4200, YBTCCE is 800; it turns
  // negative when the fund pays more than the quota. With ZFJE00 1000 and YBYL19 300, YBDEZF is
  // 700. abs makes the sign in which the quota and the payment are stored irrelevant. The disease
  // name comes from a subselect with min, so a code listed more than once in BM_DBZDEB does not
  // multiply the settlement and its sums.
  sql = QStringLiteral(
      "select BMMC00, DBZBM0, DBZMC0, ZYH000, XM0000, YBMC00, HDJE00, sum(HJJE00) as HJJE00, sum(TCJJZF) as TCJJZF,"
      " sum(GRZHZF) as GRZHZF, sum(ZFJE00) as ZFJE00, sum(WQZFJE) as WQZFJE, sum(YYYHJE) as YYYHJE,"
      " sum(coalesce(ZFJE00, 0) - coalesce(WQZFJE, 0)) as YBDEZF, sum(YBTCCE) as YBTCCE"
      " from (select c.BMMC00, a.DBZBM0, (select min(cc.DBZMC0) from BM_DBZDEB cc where cc.DBZBM0 = a.DBZBM0) as DBZMC0,"
      " b.ZYH000, b.XM0000, h.YBMC00, abs(coalesce(a.YBYL04, 0)) as HDJE00, a.BRZJE0 as HJJE00, a.TCJJZF, a.GRZHZF,"
      " a.ZFJE00, coalesce(a.YBYL19, 0) as WQZFJE, coalesce(a.YBYL05, 0) as YYYHJE,"
      " abs(coalesce(a.YBYL04, 0)) - abs(coalesce(a.TCJJZF, 0)) as YBTCCE"
      " from ZY_JZB000 a join ZY_BRXXB0 b on b.ZYID00 = a.ZYID00 join BM_BMBM00 c on c.BMBH00 = b.DQBQ00"
      " join IC_YBBRLB h on h.FBBH00 = b.FBBH00 and h.YBLB00 = b.YBLB00"
      " where a.JZRQ00 >= :lvksrq00 and a.JZRQ00 <= :lvjsrq00 and coalesce(trim(a.DBZBM0), '') <> ''"
      " and coalesce(a.QXBZ00, '0') <> '1'");
  // Only the dates count: both end days are included whole and the time of day plays no part. 1
  // August 2031 is bound as "20310801".
  const report_framework::ReportPeriod p = w.period();
  binds.push_back({QStringLiteral(":lvksrq00"), p.fromDate.toString(QStringLiteral("yyyyMMdd"))});
  binds.push_back({QStringLiteral(":lvjsrq00"), p.toDate.toString(QStringLiteral("yyyyMMdd"))});
  const QString branch = w.as_YYID00();
  // An empty branch or "0" means no restriction. Otherwise the branch is that of the patient's
  // ward, since c is joined on DQBQ00, not that of the cashier.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" and c.BMBH00 in (select BMBH00 from BM_BMBM00 where trim(YYID00) = :lvyyid00)");
    binds.push_back({QStringLiteral(":lvyyid00"), branch.trimmed()});
  }
  const QString cashier = w.operatorText();
  if (!cashier.isEmpty()) {
    // The cashier by name; a name no active employee bears matches nothing.
    const QVariant id = w.db().scalar(QStringLiteral("select min(YGBH00) from BM_YGBM00 where ZWXM00 = :lvZWXM00 and CZBZ00 = '1'"),
                                      {{QStringLiteral(":lvZWXM00"), cashier}});
    // The condition is added even when the name was not found, so a mistyped cashier gives an
    // empty list and not everybody's settlements. min over no rows yields null, which is why null
    // is the case tested. If several active employees share the name, the lowest number is used.
    sql += QStringLiteral(" and a.JZY000 = :lvjzy000");
    binds.push_back({QStringLiteral(":lvjzy000"), id.isNull() ? QVariant(-1) : id});
  }
  // This closes the subquery, so every further condition on a, b, c or h must be appended before
  // it. HJJE00 in the where is the amount of a single settlement, as rows are filtered before
  // grouping: zero settlements drop out one by one, while a group whose settlements add up to zero
  // stays.
  sql += QStringLiteral(") X where HJJE00 <> 0 group by BMMC00, DBZBM0, DBZMC0, ZYH000, XM0000, YBMC00, HDJE00 order by ZYH000");
}

}  // namespace

ReportSpec SingleDiseaseSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院单病种结算报表");
  s.failureCaption = QStringLiteral("住院单病种结算报表统计失败!");
  s.period = report_framework::PeriodDefault::P3;
  s.periodLabel = QStringLiteral("开始日期");
  s.operatorLookup = true;
  s.branch = true;
  // There is no plain list print; the special print below is the one way to paper.
  s.hasPrint = false;
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印(&V)");
  s.run = report_framework::RunKind::R2;
  s.compose = compose;
  static const char* const money[] = {"HDJE00", "HJJE00", "TCJJZF", "GRZHZF", "ZFJE00", "WQZFJE", "YYYHJE", "YBDEZF", "YBTCCE"};
  for (const char* f : money) s.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // A new amount has to be added in four places: the select, the money list above, this list and
    // the list of fields shown as "0.00". The quota HDJE00 carries no footer sum, unlike the other
    // amounts.
    ShowListedColumns(columns,
                      {{"BMMC00", "病区名称", 69, GridFooter::StaticText, "合计"},
                       {"DBZBM0", "单病种编码", 88},
                       {"DBZMC0", "单病种名称", 86},
                       {"ZYH000", "住院号", 80},
                       {"XM0000", "病人姓名", 75},
                       {"YBMC00", "医保名称", 119},
                       {"HDJE00", "医保定额", 70},
                       {"HJJE00", "费用总额", 80, GridFooter::Sum},
                       {"TCJJZF", "统筹基金支付", 90, GridFooter::Sum},
                       {"GRZHZF", "医保账户支付", 90, GridFooter::Sum},
                       {"YBDEZF", "定额个人支付", 90, GridFooter::Sum},
                       {"WQZFJE", "完全自付金额", 90, GridFooter::Sum},
                       {"YYYHJE", "医院优惠金额", 90, GridFooter::Sum},
                       {"YBTCCE", "医保统筹差额", 90, GridFooter::Sum}},
                      {QStringLiteral("HDJE00"), QStringLiteral("HJJE00"), QStringLiteral("TCJJZF"), QStringLiteral("GRZHZF"),
                       QStringLiteral("YBDEZF"), QStringLiteral("WQZFJE"), QStringLiteral("YYYHJE"), QStringLiteral("YBTCCE")},
                      QStringLiteral("0.00"));
  };
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("收 费 员"), w.GroupBox1);
    label->setBuddy(w.edSFY000);
    box->addWidget(label);
  };
  s.special = [](TfrmReportWindow& w) {
    // The button's state is checked here as well, so nothing prints while it is disabled, however
    // the handler is reached.
    if (!w.BtnTSDY->isEnabled()) return;
    const report_framework::ReportPeriod p = w.period();
    QString subtitle = QStringLiteral("统计时间:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
                       p.toDate.toString(QStringLiteral("yyyy-MM-dd"));
    // The cashier is named only if one is entered, as in "统计时间:2031-08-01 至 2031-08-31   收费员:王收费".
    if (!w.operatorText().isEmpty()) subtitle += QStringLiteral("   收费员:") + w.operatorText();
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("住院单病种结算报表"), subtitle,
                        QStringLiteral("制表人:") + Session().OperatorName + QStringLiteral("              制表时间:") +
                            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("       审核:"),
                        QString(), QString(), QString());
  };
  return s;
}

// The window is set to open maximized before anyone shows it; it has no parent, so the caller owns
// it.
TfrmReportWindow* NewSingleDiseaseReport(Database& db) {
  auto* w = new TfrmReportWindow(db, SingleDiseaseSpec());
  w->setObjectName(QStringLiteral("FrmZYSF_DBZJSBB"));
  w->setWindowState(Qt::WindowMaximized);
  return w;
}

}  // namespace his::income

/*
 * Builds three windows that total what the cashiers took in a period. Each is described by a
 * ReportSpec naming a procedure and a select that reads one batch of a scratch table by ID0000.
 * The three specs start from takings() and then add their own columns, inputs and print handlers,
 * most of them lambdas that get the window when they are called. The report by way of payment
 * prints by reading its batch again, the other two from the grid. The insured report adds a combo
 * of its own, which has to exist before fillControls, inputs or the title look it up by name.
 */
#include "reports/income/cashier_takings_report.h"

#include <QComboBox>
#include <QLabel>
#include <QDate>
#include <QPushButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "printing/report_layouts.h"
#include "reports/income/income_lines.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::ItemColumns;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;
using report_framework::TypeItemColumnsAsMoney;

namespace {

// Serves both the grid and the printout, so the two show the same columns in the same order. A
// column added here also needs a caption and a type in TakingsByWaySpec.
const char* const kWaySelect =
    "select GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06 from BM_GHKSTJ where ID0000 = :lvID0000"
    " order by GHRQ00";

QString periodLine(const TfrmReportWindow& w) { return report_framework::PeriodText(QStringLiteral("统计时间"), w.period()); }

// The cashier sent: the edit's text as typed when it is not blank, else "0"
// (every cashier).
std::vector<report_framework::ProcInput> cashier(const TfrmReportWindow& w) {
  // A window without the edit counts as blank and so asks for every cashier too.
  const QString typed = w.edSFY000 ? w.edSFY000->text() : QString();
  return {{QStringLiteral("as_CZYXM0"), typed.trimmed().isEmpty() ? QStringLiteral("0") : typed}};
}

// Both windows' cashier edit, under its own name.
void nameCashierEdit(TfrmReportWindow& w) { w.edSFY000->setObjectName(QStringLiteral("edCZY000")); }

// Sets what the three specs share; both texts come in as UTF-8 bytes. fillControls is given here,
// so a spec that assigns its own replaces it and must call nameCashierEdit itself, as
// InsuredTakingsSpec does.
ReportSpec takings(const char* caption, const char* failure) {
  ReportSpec s;
  s.caption = QString::fromUtf8(caption);
  s.failureCaption = QString::fromUtf8(failure);
  s.period = report_framework::PeriodDefault::P1;
  s.operatorLookup = true;
  s.operatorView = QStringLiteral("VW_SF_YGBM00");
  s.run = report_framework::RunKind::R1;
  s.fillControls = nameCashierEdit;
  return s;
}

// The layout's rows: the run's batch read again.
printing::DataSet batchRows(Database& db, qint64 batch) {
  // The rollback is left to the caller, which does it both after a good read and after an
  // exception.
  QSqlQuery q = db.select(QString::fromLatin1(kWaySelect), {{QStringLiteral(":lvID0000"), batch}});
  return printing::ReadDataSet(q);
}

}  // namespace

// One row a cashier, with the total in XMHJ00 and the ways of payment in GHKS01 to GHKS06. Besides
// the cashier the procedure gets as_TJBZ00, which is fixed at "0" here and not offered to the
// user.
ReportSpec TakingsByWaySpec() {
  ReportSpec s = takings("收费员分支付方式统计", "收费员分支付方式统计失败!");
  s.procedure = QStringLiteral("SP_ZY_SFYSF0_RBB000");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.select = QString::fromLatin1(kWaySelect);
  s.inputs = [](const TfrmReportWindow& w) {
    std::vector<report_framework::ProcInput> in = cashier(w);
    in.push_back({QStringLiteral("as_TJBZ00"), QStringLiteral("0")});
    return in;
  };
  s.captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("收费员"), 10},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合计金额"), 13},
                      {QStringLiteral("GHKS01"), QStringLiteral("现金支付"), 10},
                      {QStringLiteral("GHKS02"), QStringLiteral("转账支付"), 10},
                      {QStringLiteral("GHKS03"), QStringLiteral("医疗保险|账户支付"), 10},
                      {QStringLiteral("GHKS04"), QStringLiteral("医疗保险|统筹基金"), 10},
                      {QStringLiteral("GHKS05"), QStringLiteral("商业保险|账户支付"), 11},
                      {QStringLiteral("GHKS06"), QStringLiteral("商业保险|商保基金"), 9}};
  // GHRQ00 is captioned as the cashier and is no amount, so it stays out of this list. A new way
  // of payment needs its name here as well as a caption above.
  for (const char* f : {"XMHJ00", "GHKS01", "GHKS02", "GHKS03", "GHKS04", "GHKS05", "GHKS06"})
    s.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  // The day's takings on the report's own layout, from the run's batch.
  s.print = [](TfrmReportWindow& w) {
    // The layout is filled from the batch and not from the grid, so batch 0 leaves nothing to read
    // and printing stops here.
    if (!w.BtnPrint->isEnabled() || w.batch() == 0) return;
    try {
      printing::ReportLayoutForm form(QStringLiteral("TfrmMZSF_SFYSF0_BBPrint"));
      // Clearing has to come before the labels are set, or it would take their new texts away
      // again.
      form.ClearValues();
      form.SetValue(QStringLiteral("qrlbYYMC"), Session().HospitalShortName + w.windowTitle() + QStringLiteral("表"));
      form.SetValue(QStringLiteral("qrlb_ZBRQ00"), periodLine(w));
      form.SetValue(QStringLiteral("qrlb_ZBR000"), Session().OperatorName);
      printing::PageSetup page;
      bool wide = false, long_ = false;
      // Each side of the page is judged alone: a text that is no number, or is 0 or less, leaves
      // the PageSetup's own value for that side, while the other side may still be taken from the
      // parameters.
      const double width = Params().PageWidth.toDouble(&wide), height = Params().PageHeight.toDouble(&long_);
      if (wide && width > 0) page.width = width;
      if (long_ && height > 0) page.height = height;
      // Only "0" gives portrait; an empty parameter means landscape too.
      page.landscape = Params().PageOrientation.trimmed() != QLatin1String("0");
      form.SetPageSetup(QStringLiteral("QuickRep1"), page);
      form.SetData(QStringLiteral("QuickRep1"), batchRows(w.db(), w.batch()));
      // The form has its rows by now, so the transaction ends before the preview opens and is not
      // held while the user looks at it.
      w.db().rollback();
      form.PreviewReport(QStringLiteral("QuickRep1"));
    } catch (const std::exception&) {
      // Reached when a step above threw, perhaps before its rollback. The read is ended first, so
      // that it does not stay open behind the message box.
      w.db().rollback();
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!"), BoxError);
    }
  };
  return s;
}

TfrmReportWindow* NewTakingsByWay(Database& db) {
  auto* w = new TfrmReportWindow(db, TakingsByWaySpec());
  w->setObjectName(QStringLiteral("frmMZSF_SFYSF0_BB"));
  return w;
}

// One row a cashier and one column an invoice item. The number 9999999999 marks the total row,
// which the order by puts first whatever the names are. Both printouts take the grid as it stands,
// so no batch is asked for.
ReportSpec TakingsByItemSpec() {
  ReportSpec s = takings("收费员分会计科目统计", "收费员分会计科目统计失败!");
  s.procedure = QStringLiteral("SP_ZY_SFYMX0_BB0000");
  s.scratchTables = {QStringLiteral("BM_YYSFTJ")};
  // The same 80 goes to TypeItemColumnsAsMoney below; change both together, so that the columns
  // read and the columns typed as money stay the same.
  const QStringList items = ItemColumns(QStringLiteral("A."), 80);
  // The cashier's name as the staff views show it, blank for a number of no
  // employee row; the total row " 合计 " first.
  s.select = QStringLiteral("select A.BMBH00, case when A.BMBH00 = 9999999999 then ' 合计 ' else coalesce(B.ZWXM00, B.XM0000) end"
                            " as ZWXM00, A.XMHJ00, ") +
             items.join(QLatin1Char(',')) +
             QStringLiteral(" from BM_YYSFTJ A left join BM_YGBM00 B on B.YGBH00 = A.BMBH00 where A.ID0000 = :lvID0000"
                            " order by case when A.BMBH00 = 9999999999 then 0 else 1 end, coalesce(B.ZWXM00, B.XM0000, '')");
  s.inputs = cashier;
  s.hasSpecial = true;
  s.captions.named = {{QStringLiteral("ZWXM00"), QStringLiteral("收费员"), 10}, {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0}};
  s.captions.items = report_framework::ItemCaptions::InvoiceItems;
  s.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  TypeItemColumnsAsMoney(s.captions, 80);
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    PrintIncomeList(w.DBGridEh1, Session().HospitalShortName + w.windowTitle() + QStringLiteral("表"), periodLine(w));
  };
  // The report's name is a fixed text here, while print takes it from windowTitle(); a new caption
  // does not change this heading.
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("收费员分会计科目统计表"), periodLine(w), w.Footer(),
                        QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewTakingsByItem(Database& db) {
  auto* w = new TfrmReportWindow(db, TakingsByItemSpec());
  w->setObjectName(QStringLiteral("frmMZSF_SFYMX0_BB"));
  return w;
}

// One row a cashier with the payers' shares first, then the total and the invoice items. An
// insurance centre can be chosen, and its name goes into both the procedure's inputs and the
// printed title.
ReportSpec InsuredTakingsSpec() {
  ReportSpec s = takings("医保收费分收费员统计", "医保收费分收费员统计失败,请稍侯再试!");
  s.periodLabel = QStringLiteral("结算时间");
  s.procedure = QStringLiteral("SP_ZY_YBSFMX_SFYTJ0");
  s.scratchTables = {QStringLiteral("BM_YYSFTJ")};
  // SFXM78 to SFXM84 hold the payers' shares in this report, so they are named one by one and the
  // item list stops at 77; with 80, as in the report above, 78 to 80 would come twice. A row
  // without a staff name, such as the total, sorts under ' 合计 '.
  s.select = QStringLiteral("select A.BMBH00, case when A.BMBH00 = 9999999999 then ' 合计 ' else coalesce(B.ZWXM00, B.XM0000) end"
                            " as ZWXM00, A.SFXM78, A.SFXM79, A.SFXM80, A.SFXM81, A.SFXM82, A.SFXM83, A.SFXM84, A.XMHJ00, ") +
             ItemColumns(QStringLiteral("A."), 77).join(QLatin1Char(',')) +
             QStringLiteral(" from BM_YYSFTJ A left join BM_YGBM00 B on B.YGBH00 = A.BMBH00 where A.ID0000 = :lvID0000"
                            " order by coalesce(B.ZWXM00, B.XM0000, ' 合计 ')");
  s.inputs = [](const TfrmReportWindow& w) {
    std::vector<report_framework::ProcInput> in = cashier(w);
    // The centre is sent by its name. The blank entry that fillControls puts first becomes "0".
    const QString centre = report_framework::Control<QComboBox>(w, "edYBZXMC")->currentText().trimmed();
    in.push_back({QStringLiteral("AS_YBZXMC"), centre.isEmpty() ? QStringLiteral("0") : centre});
    return in;
  };
  s.hasSpecial = true;
  s.captions.named = {{QStringLiteral("ZWXM00"), QStringLiteral("收费员"), 10},
                      {QStringLiteral("SFXM78"), QStringLiteral("现金支付"), 0},
                      {QStringLiteral("SFXM79"), QStringLiteral("账户支付"), 0},
                      {QStringLiteral("SFXM80"), QStringLiteral("统筹支付"), 0},
                      {QStringLiteral("SFXM81"), QStringLiteral("商保个人帐户"), 0},
                      {QStringLiteral("SFXM82"), QStringLiteral("商保统筹基金"), 0},
                      {QStringLiteral("SFXM83"), QStringLiteral("保健基金支付"), 0},
                      {QStringLiteral("SFXM84"), QStringLiteral("商业保险支付"), 0},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0}};
  s.captions.hidden = {QStringLiteral("BMBH00")};
  s.captions.items = report_framework::ItemCaptions::InvoiceItems;
  s.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  // 84 and not 77, because the payers' columns 78 to 84 are amounts as well and get their type
  // from this call.
  TypeItemColumnsAsMoney(s.captions, 84);
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* label = new QLabel(QStringLiteral("收费员"), w.GroupBox1);
    label->setBuddy(w.edSFY000);
    box->addWidget(label);
    auto* centreLabel = new QLabel(QStringLiteral("医保中心"), w.GroupBox1);
    auto* centre = new QComboBox(w.GroupBox1);
    // The inputs, fillControls and the title find the combo by this name, so it must be the same
    // in all of them.
    centre->setObjectName(QStringLiteral("edYBZXMC"));
    centreLabel->setBuddy(centre);
    box->addWidget(centreLabel);
    box->addWidget(centre);
  };
  // Takes the place of the base's fillControls, hence the call that names the edit. The combo is
  // cleared first, so that filling it again does not double the centres.
  s.fillControls = [](TfrmReportWindow& w) {
    nameCashierEdit(w);
    auto* centre = report_framework::Control<QComboBox>(w, "edYBZXMC");
    centre->clear();
    centre->addItem(QString());
    QSqlQuery q = w.db().select(QStringLiteral("select YBMC00 from IC_YBBRLB where YBLB00 <> '0' and YBLB00 = YBZXLB"));
    while (q.next()) centre->addItem(q.value(0).toString().trimmed());
    // The query is closed before the rollback, so no open cursor reaches over the end of its
    // transaction.
    q.finish();
    w.db().rollback();
    centre->setCurrentIndex(0);
  };
  // With the blank entry chosen, the title simply has no centre between the hospital and the
  // report. Both print handlers hold a copy of this lambda, since they outlive the function.
  const auto title = [](const TfrmReportWindow& w) {
    return Session().HospitalShortName + report_framework::Control<QComboBox>(w, "edYBZXMC")->currentText().trimmed() +
           w.windowTitle() + QStringLiteral("表");
  };
  s.print = [title](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // The callback changes the preview before it is shown: the two qrlbHJJE00 texts are emptied,
    // and lblSFY names the operator who is signed in, not a cashier from the rows.
    PrintIncomeList(w.DBGridEh1, title(w), periodLine(w), [](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L.clear();
      f.qrlbHJJE00_V.clear();
      f.lblSFY = Session().OperatorName;
    });
  };
  s.special = [title](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, title(w), periodLine(w), w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewInsuredTakings(Database& db) {
  auto* w = new TfrmReportWindow(db, InsuredTakingsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_YBSFMX_SFYTJ0"));
  return w;
}

}  // namespace his::income

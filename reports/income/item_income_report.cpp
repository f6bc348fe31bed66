/*
 * Sets up, for the report framework, a stored-procedure report whose choices are read from the
 * window's controls by object name. addControls creates the boxes and buttons, and fillControls
 * loads them from the database and the site's settings. Before a run the chosen wording is kept in
 * window properties, from which the titles and subtitles are later built. The run itself takes its
 * procedure and inputs from the controls, and the select reads the rows back from BM_GHKSTJ by run
 * number. Both prints go either to the split sheet or to the grid printer, depending on the split
 * settings.
 */
#include "reports/income/item_income_report.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/income/income_reports.h"
#include "reports/income/split_edits.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// Where the window is the site's settlement income by department.
const char* const kByDepartmentSwitch = "TDXMTJ_FKBB";

// These lookups depend on the object names given in addControls; a name changed there has to be
// changed here as well.
TExpandComboBox* levelBox(const TfrmReportWindow& w) { return Control<TExpandComboBox>(w, "ExpandComboBox1"); }
TExpandComboBox* itemBox(const TfrmReportWindow& w) { return Control<TExpandComboBox>(w, "ExpandComboBox2"); }
// False means the ordering departments, the other button of an exclusive pair.
bool executing(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "ckZXTJ")->isChecked(); }
bool byCharge(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "ckJZSJ")->isChecked(); }

// The texts of the last run: its time basis, item, level and grouping.
QString word(const TfrmReportWindow& w) { return w.property("word").toString(); }

QString instantText(const QDate& d, const QTime& t) {
  return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

// The flag is true for the first entry of the branch list and also when nothing is selected, where
// the index is -1.
QString branchText(const TfrmReportWindow& w) {
  return report_framework::BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
}

// With every item chosen and the settlement basis, the branch is followed by "(所有项目)住院结算收入分科报表".
// Item and basis are the last run's, not what the controls show now.
QString gridTitle(const TfrmReportWindow& w) {
  return branchText(w) + QLatin1Char('(') + w.property("itemText").toString() + QStringLiteral(")住院") + word(w) +
         QStringLiteral("收入分科报表");
}

// The grid printer's period line: the export's, or the special print's
// with its blanks.
QString gridSubtitle(const TfrmReportWindow& w, bool special) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("统计时间:") + instantText(p.fromDate, p.fromTime) + (special ? QStringLiteral(" 至 ") : QStringLiteral("至")) +
         instantText(p.toDate, p.toTime) + (special ? QStringLiteral("   按(") : QStringLiteral(" 按(")) +
         w.property("groupingText").toString() + QLatin1Char(' ') + w.property("levelText").toString() + QStringLiteral(")统计");
}

QString splitTitle(const TfrmReportWindow& w) {
  return branchText(w) + QLatin1Char('(') + w.property("itemText").toString() + QStringLiteral(")住院科室核算项目") + word(w) +
         QStringLiteral("收入报表 按(") + w.property("levelText").toString() + QStringLiteral(")统计");
}

QString splitSubtitle(const TfrmReportWindow& w) {
  const report_framework::ReportPeriod p = w.period();
  return QStringLiteral("统计时间:") + instantText(p.fromDate, p.fromTime) + QStringLiteral("至") + instantText(p.toDate, p.toTime);
}

void printGrid(TfrmReportWindow& w, bool special) {
  printing::PrintGrid(w.DBGridEh1, gridTitle(w), gridSubtitle(w, special),
                      report_framework::ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
}

// Holds addresses of the live parameters, not copies, so the split helpers given this value work
// on the same settings as the rest of the program.
SplitSession splitSession() {
  return {&Params().ParamJSSRTDXXTJBBSFCF, &Params().ParamJSSRTDXXTJBBCFLS, &Params().ParamJSSRTDXXTJBBCFHS};
}

// Reloads the item box for the chosen level, as the codes of one level mean nothing in another.
// Level 02 reads YJHSBH, 03 reads EJHSBH, and 01 or an empty level falls to the invoice items. If
// the reading fails, the box still gets "所有项目" and whatever was read before the error.
void refillItems(TfrmReportWindow& w) {
  const QString level = levelBox(w)->currentValue();
  const QString sql = level == QLatin1String("02")   ? QStringLiteral("select distinct HSXMMC as XMMC00, YJHSBH as BH0000 from VW_BM_YJHSXM order by BH0000")
                      : level == QLatin1String("03") ? QStringLiteral("select distinct HSXMMC as XMMC00, EJHSBH as BH0000 from VW_BM_EJHSXM order by BH0000")
                                                     : QStringLiteral("select XMMC00, BH0000 from BM_FPXM00 order by BH0000");
  // Names and codes grow in step, so the entry at an index has its code at the same index. Code 00
  // stands for all items and is sent to the procedure like the others.
  QStringList items{QStringLiteral("所有项目")}, values{QStringLiteral("00")};
  try {
    QSqlQuery q = w.db().select(sql);
    while (q.next()) {
      items << q.value(0).toString().trimmed();
      values << q.value(1).toString().trimmed();
    }
    q.finish();
    // Nothing was written; the rollback just ends the read.
    w.db().rollback();
  } catch (const DbError& e) {
    w.db().rollback();
    ShowDbError(w.spec().failureCaption, QStringLiteral("读取核算项目失败!"), e.text());
  }
  TExpandComboBox* box = itemBox(w);
  // Clearing and refilling would otherwise raise currentIndexChanged on the item box, and with it
  // stopPrints, several times for one reload. Callers that need the prints stopped call stopPrints
  // themselves.
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItems(items);
  box->setValues(values);
  box->setCurrentIndex(0);
}

// Called when a choice changes and the rows on show no longer answer to it. The print and special
// handlers test these same buttons first, so disabling them also stops a print started some other
// way.
void stopPrints(TfrmReportWindow& w) {
  w.BtnPrint->setEnabled(false);
  w.BtnTSDY->setEnabled(false);
}

// The signals are connected last, after the level box has its entries and the default buttons are
// checked, so building the window does not set off the handlers. The item box stays empty until
// fillControls.
void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  // Without a configured cut-off the period keeps these times.
  w.edFromTime->setTime(QTime(8, 0, 0));
  w.edToTime->setTime(QTime(17, 30, 0));
  const auto labelled = [&](const char* caption, QWidget* control) {
    auto* label = new QLabel(QString::fromUtf8(caption), w.GroupBox1);
    label->setBuddy(control);
    box->addWidget(label);
    box->addWidget(control);
  };
  auto* level = new TExpandComboBox(w.GroupBox1);
  level->setObjectName(QStringLiteral("ExpandComboBox1"));
  level->addItems({QStringLiteral("发票项目"), QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
  level->setValues({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
  labelled("项目级别", level);
  auto* item = new TExpandComboBox(w.GroupBox1);
  item->setObjectName(QStringLiteral("ExpandComboBox2"));
  labelled("核算项目", item);
  // Both pairs share one parent, where Qt would treat the four radio buttons as a single exclusive
  // set. A button group per pair keeps them apart; without it, picking a time basis would clear
  // the department choice.
  const auto pair = [&](const char* first, const char* firstName, const char* second, const char* secondName) {
    auto* group = new QButtonGroup(w.GroupBox1);
    for (const auto& [caption, name] : {std::pair{first, firstName}, std::pair{second, secondName}}) {
      auto* b = new QRadioButton(QString::fromUtf8(caption), w.GroupBox1);
      b->setObjectName(QString::fromLatin1(name));
      group->addButton(b);
      box->addWidget(b);
    }
    // The first button of a pair is its default: ordering departments and settlement time.
    Control<QRadioButton>(w, firstName)->setChecked(true);
  };
  pair("开单科室", "ckKDTJ", "执行科室", "ckZXTJ");
  auto* groups = new QCheckBox(QStringLiteral("医生组"), w.GroupBox1);
  groups->setObjectName(QStringLiteral("ChkYSZ"));
  box->addWidget(groups);
  pair("结算时间", "ckCYSJ", "记账时间", "ckJZSJ");

  // refillItems silences the item box, so the prints have to be stopped here explicitly.
  QObject::connect(level, &QComboBox::currentIndexChanged, &w, [&w] {
    refillItems(w);
    stopPrints(w);
  });
  QObject::connect(item, &QComboBox::currentIndexChanged, &w, [&w] { stopPrints(w); });
  // Watching one button of the pair is enough, since toggled fires both when it is checked and
  // when it is cleared.
  QObject::connect(Control<QRadioButton>(w, "ckZXTJ"), &QRadioButton::toggled, &w, [&w, groups](bool byExecuting) {
    // Doctor groups are the ordering doctors'.
    if (byExecuting) groups->setChecked(false);
    groups->setEnabled(!byExecuting);
    stopPrints(w);
  });
}

// Setting the level to the index it already has raises no signal, so the items are loaded by a
// direct call.
void fillControls(TfrmReportWindow& w) {
  if (SiteSwitchOn(QString::fromLatin1(kByDepartmentSwitch))) w.setWindowTitle(QStringLiteral("住院结算收入分科报表"));
  levelBox(w)->setCurrentIndex(0);
  refillItems(w);
  ShowSplitEdits(w, splitSession());
  w.mutableSpec().split.pageRepeatedToo = StoreParam(QStringLiteral("ZY_TDXMTJBBSFBXSDJH"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
}

}  // namespace

ReportSpec ItemIncomeSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("结算(记帐)收入特定项目统计报表");
  s.failureCaption = QStringLiteral("住院结算收入特定项目统计报表统计失败!");
  s.period = report_framework::PeriodDefault::P2;
  s.followCutOff = false;
  s.periodLabel = QStringLiteral("开始日期");
  s.resultLabel = QStringLiteral("结果列表:");
  s.branch = true;
  s.branchOwnersOnly = true;
  s.printCaption = QStringLiteral("导出Execl");
  s.hasSpecial = true;
  s.hasShow = true;
  s.run = report_framework::RunKind::R1c;
  // A starting value; prepareRun sets the procedure again from the department choice.
  s.procedure = QStringLiteral("SP_ZY_TDXMTJ_JSBB00");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  // DYID00 1 is the total and 0 the rows without a department; GHKS199 1 marks a department's own
  // row, other values a doctor group, indented by four blanks. PXXH orders them: the total gets -1
  // and comes first, a department with PXXH00 30 keeps 30, one without an order number gets
  // 999999998, and the rows without a department get 999999999 and come last. "无科室1" tells a
  // department whose name was not found from a row that has none.
  s.select = QStringLiteral(
      "select case when A.DYID00 = 1 then '合计'"
      " when A.DYID00 = 0 then case when A.GHKS199 = 1 then '无科室' else '    其他' end"
      " when A.GHKS199 = 1 then coalesce(B.BMMC00, '无科室1')"
      " else '    ' || coalesce(Z.YSZMC0, '其他') end as BMMC, A.*,"
      " case when A.DYID00 = 1 then -1 when A.DYID00 = 0 then 999999999 else coalesce(B.PXXH00, 999999998) end as PXXH"
      " from BM_GHKSTJ A left join BM_BMBM00 B on B.BMBH00 = A.DYID00 left join ZS_YSZ000 Z on Z.YSZID0 = A.GHKS200"
      " where A.ID0000 = :lvID0000 order by PXXH, A.GHRQ00, A.DYID00, A.GHKS199");
  s.captions.items = report_framework::ItemCaptions::DepartmentMap;
  s.captions.named = {{QStringLiteral("BMMC"), QStringLiteral("科室/病区"), 20},
                      {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 12},
                      {QStringLiteral("GHKS99"), QStringLiteral("其他"), 12}};
  // These columns serve the joins, the naming and the order of the rows and say nothing to the
  // reader.
  s.captions.hidden = {QStringLiteral("GHRQ00"), QStringLiteral("ID0000"), QStringLiteral("PXXH"), QStringLiteral("DYID00"),
                       QStringLiteral("GHKS199"), QStringLiteral("GHKS200"), QStringLiteral("DJH000")};
  s.beforeRun = [](TfrmReportWindow& w) {
    // Refused edits return before the properties are touched, so the texts of the previous run
    // stay with its rows.
    if (!ApplySplitEdits(w, splitSession())) return false;
    // The prints carry the texts of the run they print.
    w.setProperty("word", byCharge(w) ? QStringLiteral("记帐") : QStringLiteral("结算"));
    w.setProperty("itemText", itemBox(w)->currentText());
    w.setProperty("levelText", levelBox(w)->currentText());
    w.setProperty("groupingText", executing(w) ? QStringLiteral("执行科室") : QStringLiteral("开单科室"));
    return true;
  };
  s.prepareRun = [](const TfrmReportWindow& w, ReportSpec& spec) {
    spec.procedure = executing(w) ? QStringLiteral("SP_ZY_TDXMTJ_JSBB01") : QStringLiteral("SP_ZY_TDXMTJ_JSBB00");
  };
  s.inputs = [](const TfrmReportWindow& w) {
    // as_JSJZ00 is 1 for charge time and 0 for settlement time; as_BH0000 is 00 for all items.
    std::vector<report_framework::ProcInput> in{{QStringLiteral("as_JSJZ00"), byCharge(w) ? QStringLiteral("1") : QStringLiteral("0")},
                                                {QStringLiteral("as_BH0000"), itemBox(w)->currentValue()},
                                                {QStringLiteral("as_TJLB00"), levelBox(w)->currentValue()}};
    // The doctor-group flag goes with SP_ZY_TDXMTJ_JSBB00, which prepareRun picks under the same
    // test. The two conditions must stay alike, or a procedure gets an input list meant for the
    // other.
    if (!executing(w))
      in.push_back({QStringLiteral("as_YSZBZ0"), Control<QCheckBox>(w, "ChkYSZ")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    return in;
  };
  s.titleOf = splitTitle;
  s.gridSubtitle = splitSubtitle;
  s.split.repeatedColumns = 1;
  s.split.columnsCountRepeated = false;
  s.split.footer = QStringLiteral("分管院长:       科主任:       制单：       出纳：       会计：       复核：       制表时间:") +
                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  s.addControls = addControls;
  // Hands over the function itself rather than its result, so the session can be fetched again
  // later.
  s.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { AddSplitEdits(w, box, splitSession); };
  s.fillControls = fillControls;
  s.afterRun = [](TfrmReportWindow& w) { ShowSplitAfterRun(w, splitSession()); };
  // "导出Execl": the split sheet saved where it is shown, else the grid printer.
  s.print = [](TfrmReportWindow& w) {
    if (!w.BtnPrint->isEnabled()) return;
    // When the sheet is on show but its edits are refused, nothing is saved and there is no
    // fallback to the grid printer.
    if (SplitSheetShown(w, splitSession())) {
      if (ApplySplitEdits(w, splitSession())) w.SplitPrint(true);
      return;
    }
    printGrid(w, false);
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    // Asks whether splitting is switched on and applies to this result, rather than whether the
    // sheet is on show as the export does.
    if (splitSession().splits() && w.SplitApplies()) {
      if (ApplySplitEdits(w, splitSession())) w.SplitPrint(false);
      return;
    }
    printGrid(w, true);
  };
  return s;
}

TfrmReportWindow* NewItemIncomeReport(Database& db) {
  auto* w = new TfrmReportWindow(db, ItemIncomeSpec());
  w->setObjectName(QStringLiteral("frmZYSF_TDXMTJ_JSBB000"));
  return w;
}

}  // namespace his::income

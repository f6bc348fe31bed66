/*
 * Defines four cashier statistics windows as ReportSpec values. In each, inputs supplies the
 * values for a stored procedure, and the select reads a scratch table by the batch number bound as
 * :lvID0000. Two of them also use a per-batch map of the numbered GHKS columns, and adjustColumns
 * fits their columns to the current choices. The accounting format keeps its ticked cashiers and
 * its whole-hospital mode as dynamic properties of the window, set by the drop-down panel and by
 * SetAllSFYMode and read when the inputs are gathered.
 */
#include "report_framework/cashier_office_reports.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTimeEdit>
#include <algorithm>

#include "cashier/cut_off_times_service.h"
#include "cashier/hand_in_print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"

namespace his::report_framework {

// Lists hand-in figures by cashier and slip, with a button that opens the slip of the current row.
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
    // An empty operator is sent as "0", so the procedure gets a value either way.
    return std::vector<ProcInput>{{QStringLiteral("AS_YGXM00"), who.isEmpty() ? QStringLiteral("0") : who}};
  };
  // The cast gives GHKS04 as a whole number; it is the slip number the row button later passes on
  // as text.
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
                     // Without a slip on the current row, or without a print routine set, the
                     // button does nothing.
                     if (slip.isEmpty() || !cashier::HandInPrinters().printSFYDailyReport) return;
                     try {
                       cashier::HandInPrinters().printSFYDailyReport(slip, QStringLiteral("查询浏览"));
                     } catch (const DbError& e) {
                       // Handlers are tried in order, so a database error is caught here first and
                       // shown with its own text; the next one takes other standard exceptions.
                       ShowDbError(w.windowTitle(), QStringLiteral("显示缴款单信息失败!"), e.text());
                     } catch (const std::exception& e) {
                       ShowMessageDialog(w.windowTitle(), QStringLiteral("显示缴款单信息失败!"),
                                         QString::fromLocal8Bit(e.what()));
                     }
                   }}};
  return s;
}

// Cash hand-in report for the cashier chosen in the drop-down list. Of the columns read, four are
// shown: the item, the amount, the count and the range of receipt numbers.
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
  // Hides SFY001 to SFY020. Padding to three digits turns 7 into SFY007, the form used in the
  // select. The hidden SFY020 still sets the order of the rows.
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

namespace his::report_framework {

namespace {

// fillCashierKeys puts this entry first in the list, and CashIncomeAuditSpec compares with it to
// tell one cashier from all, so both must use this one text.
const QString kAllCashiers = QStringLiteral("所有收费员");

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QString param(const char* name, const char* fallback) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(fallback));
}

// The value counts only when it is a whole number above 0: "12" gives 12, while an empty text,
// "abc", "0" and "-3" give the fallback.
int paramNumber(const char* name, int fallback) {
  bool ok = false;
  const int n = param(name, "").trimmed().toInt(&ok);
  return ok && n > 0 ? n : fallback;
}

// The deposit takers' keys (name_badge) since a day, or within a period.
void fillCashierKeys(TfrmReportWindow& w, const QString& condition, const Binds& binds) {
  // condition is added to an existing where, so it must start with " and", and binds must hold a
  // value for each of its placeholders. The list is cleared before the query runs, so a DbError
  // leaves just 所有收费员 in it.
  QComboBox* box = w.edCZY000;
  box->clear();
  box->addItem(kAllCashiers);
  // distinct leaves one entry for a cashier with many payments, and XM0000 stands in where ZWXM00
  // is null.
  QSqlQuery q = w.db().select(QStringLiteral("select distinct NVL(B.ZWXM00, B.XM0000) || '_' || B.XKH000 from ZY_BRJFB0 A"
                                             " join BM_YGBM00 B on B.YGBH00 = A.JFCZY0 where A.ZFFS00 not in (3, 4)") +
                                  condition + QStringLiteral(" order by 1"),
                              binds);
  while (q.next()) box->addItem(q.value(0).toString().trimmed());
  // Shows the signed-in operator's key even if the query did not return it. setEditText works on
  // an editable box only.
  box->setEditText(Session().OperatorName.trimmed() + QStringLiteral("_") + Session().OperatorBadge.trimmed());
}

// Decides which column names SumColumn may put into its statement. GHKS07 and xmhj00 pass; GHKS7
// and BEIZHU do not.
bool valueColumn(const QString& field) {
  static const QRegularExpression value(QStringLiteral("^(GHKS[0-9]{2}|XMHJ00)$"), QRegularExpression::CaseInsensitiveOption);
  return value.match(field).hasMatch();
}

}  // namespace

// A caption belongs to one batch: the digits of the column name are looked up as BH0000 among that
// batch's entries. A name for which ItemColumnDigits finds none gives an empty text without a
// query.
QString GetColumnCaption(Database& db, qint64 batch, const QString& column) {
  const auto digits = ItemColumnDigits(column);
  if (!digits) return QString();
  return db.scalar(QStringLiteral("select GHKSMC from BM_GHKSTJ_KSDY00 where ID0000 = :id and BH0000 = :bh"),
                   {{QStringLiteral(":id"), batch}, {QStringLiteral(":bh"), *digits}})
      .toString()
      .trimmed();
}

// Adds up one column of a batch. Kind 0 takes the rows keyed 999999; another kind takes the rows
// with that DYID00 and leaves the 999999 rows out, so the two sets do not mix.
Money SumColumn(Database& db, qint64 batch, const QString& column, int kind) {
  // The column's name reaches the statement's text: only the batch's own
  // value columns are taken.
  if (!valueColumn(column)) return Money();
  const QString rows = kind == 0 ? QStringLiteral("GHRQ00 = '999999'") : QStringLiteral("GHRQ00 <> '999999' and DYID00 = :kind");
  Binds binds{{QStringLiteral(":id"), batch}};
  // Bound only when the text above contains :kind.
  if (kind != 0) binds.emplace_back(QStringLiteral(":kind"), kind);
  // A column name cannot be a bind, so it goes into the text through arg, after the check above.
  // NVL turns the null that a sum over no rows gives into 0.
  return Money::fromVariant(
      db.scalar(QStringLiteral("select NVL(sum(%1), 0) from BM_GHKSTJ where ID0000 = :id and ").arg(column.toUpper()) + rows,
                binds));
}

// Cash income for one cashier or for all. The choices act in two places: inputs passes the cashier
// and the first check box to the procedure, while the cash check box and the width only change the
// columns, in adjustColumns.
ReportSpec CashIncomeAuditSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("收费员现金收入审核表");
  s.failureCaption = QStringLiteral("收费员现金收入审核表统计失败!");
  s.period = PeriodDefault::P1;
  s.cashierCombo = true;
  s.branch = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.procedure = QStringLiteral("SP_ZY_JKKJXX_TJ0000");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    auto* amounts = new QCheckBox(QStringLiteral("显示有金额收费员"), w.GroupBox1);
    amounts->setObjectName(QStringLiteral("rbYJESFY"));
    amounts->setChecked(true);
    auto* cash = new QCheckBox(QStringLiteral("显示有现金收费员"), w.GroupBox1);
    cash->setObjectName(QStringLiteral("rbXSYXJSFY"));
    row->addWidget(amounts);
    row->addWidget(cash);
    row->addWidget(new QLabel(QStringLiteral("显示宽度"), w.GroupBox1));
    auto* width = new QLineEdit(QStringLiteral("15"), w.GroupBox1);
    width->setObjectName(QStringLiteral("edtXSKD"));
    // Keeps out everything but digits, yet an empty text and 0 still pass; the handler below deals
    // with those.
    width->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), width));
    width->setMaximumWidth(48);
    // A width that is none, or past 30, falls back to 15 on leaving the field.
    QObject::connect(width, &QLineEdit::editingFinished, width, [width] {
      // toInt gives 0 for an empty or too large number, so these fall back as well. 30 stays,
      // while 0 and 31 become 15.
      const int n = width->text().trimmed().toInt();
      if (n <= 0 || n > 30) width->setText(QStringLiteral("15"));
    });
    row->addWidget(width);
    auto* refresh = new QPushButton(QStringLiteral("刷新收费员"), w.GroupBox1);
    refresh->setObjectName(QStringLiteral("BtnSXSFY"));
    refresh->setAutoDefault(false);
    QObject::connect(refresh, &QPushButton::clicked, &w, [&w] {
      // Narrows the list to those who took payments in the period now set, whereas the first
      // filling goes back three months.
      const ReportPeriod p = w.period();
      QString sql;
      Binds binds;
      // sql starts empty, so it holds just the conditions that fillCashierKeys adds to its own
      // where.
      AddPeriodConditions(sql, binds, QStringLiteral("A.JFRQ00"), QStringLiteral("A.JFSJ00"), QStringLiteral("JFRQ"), p);
      try {
        fillCashierKeys(w, sql, binds);
        // Ends the transaction the list was read in. The query is local to fillCashierKeys and is
        // already destroyed at this point.
        w.db().rollback();
      } catch (const DbError& e) {
        // Rolled back before the message is shown, so the transaction does not stay open while the
        // operator reads it.
        w.db().rollback();
        ShowDbError(w.windowTitle(), QStringLiteral("刷新收费员失败!"), e.text());
      }
    });
    row->addWidget(refresh);
    box->addLayout(row);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // Three calendar months back, as yyyyMMdd text. From 2024-05-31 this gives 20240229, because
    // addMonths takes the last day of a shorter month.
    fillCashierKeys(w, QStringLiteral(" and A.JFRQ00 >= :since"),
                    {{QStringLiteral(":since"), QDate::currentDate().addMonths(-3).toString(QStringLiteral("yyyyMMdd"))}});
  };
  s.inputs = [](const TfrmReportWindow& w) {
    return std::vector<ProcInput>{
        {QStringLiteral("AS_SFY000"), w.cashierText()},
        {QStringLiteral("AS_TJFS00"), Control<QCheckBox>(w, "rbYJESFY")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}};
  };
  QStringList values;
  // Builds GHKS01 to GHKS99; 5 becomes GHKS05, the two-digit form valueColumn accepts.
  for (int i = 1; i <= 99; ++i) values << QStringLiteral("GHKS%1").arg(i, 2, 10, QLatin1Char('0'));
  // Rows keyed 999999 are kept out of the list; SumColumn reads them when asked for kind 0.
  s.select = QStringLiteral("select ID0000, GHRQ00, XMHJ00, %1, BEIZHU, DYID00 from BM_GHKSTJ"
                            " where ID0000 = :lvID0000 and GHRQ00 <> '999999' order by GHKS80")
                 .arg(values.join(QStringLiteral(", ")));
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.mapTables = {QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.captions.items = ItemCaptions::ColumnMap;
  s.captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("项目名称"), 30}};
  s.adjustColumns = [](const TfrmReportWindow& w, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    // With one cashier chosen the item columns are captioned 金额, the total is hidden and the
    // remarks are shown. For all cashiers the item columns keep their captions, the remarks are
    // hidden and the total can appear.
    const bool single = w.cashierText() != kAllCashiers;
    const bool cashOnly = Control<QCheckBox>(w, "rbXSYXJSFY")->isChecked();
    // The text can be read before the field is left and corrected, so the limits are applied again
    // here: 45 gives 30, and an empty text gives 1.
    const int width = std::clamp(Control<QLineEdit>(w, "edtXSKD")->text().toInt(), 1, 30);
    for (GridColumnSpec& c : columns) {
      const QString f = c.field.toUpper();
      // The item name keeps the caption and width given in captions.named.
      if (f == QLatin1String("GHRQ00")) continue;
      c.width = CharacterPixels(width);
      if (ItemColumnDigits(f)) {
        // visible and cashOnly are tested first, so the sum is queried only when it can change
        // something. A column whose rows of kind 35 add up to zero is hidden, and one already
        // hidden stays so.
        if (c.visible && cashOnly && SumColumn(db, batch, f, 35).isZero()) c.visible = false;
        if (c.visible && single) c.caption = QStringLiteral("金额");
      } else if (f == QLatin1String("XMHJ00")) {
        c.caption = QStringLiteral("合计");
        // A single cashier settles the result without a query. For all cashiers the total goes too
        // if cashOnly is ticked and its own sum is zero.
        c.visible = !single && !(cashOnly && SumColumn(db, batch, f, 35).isZero());
      } else if (f == QLatin1String("BEIZHU")) {
        c.caption = QStringLiteral("备注");
        c.visible = single;
        // Replaces the common width set above.
        if (single) c.width = CharacterPixels(43);
      }
    }
  };
  s.titleOf = [](const TfrmReportWindow&) { return Session().HospitalShortName + QStringLiteral("收费员现金收入审核表"); };
  s.listOperator = [](const TfrmReportWindow& w) { return w.cashierText(); };
  s.gridFooter = [](const TfrmReportWindow&) {
    return QStringLiteral("制表人签名:") + Session().OperatorName + QStringLiteral("   复核员签名:_________ 制表时间:") + today();
  };
  s.printRoute = PrintRoute::L;
  s.specialRoute = PrintRoute::G;
  s.rowButtons = {{QStringLiteral("生成财务接口"), QStringLiteral("btnCWJK"), [](TfrmReportWindow&) {
                     // No finance software is linked here: nothing is written, and the operator is told so.
                     ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有设置财务软件接口,未生成任何数据!"), BoxInfo);
                   }}};
  return s;
}

TfrmReportWindow* NewCashIncomeAudit(Database& db) {
  auto* w = new TfrmReportWindow(db, CashIncomeAuditSpec());
  w->setObjectName(QStringLiteral("frmZYSF_XJSRRBB_KJPZ00"));
  return w;
}

namespace {

// The ids for the procedure, separated by commas. A property not yet set reads as an empty text
// and is sent as -1, so the procedure gets a list in either case.
QString chosenCashiers(const TfrmReportWindow& w) {
  const QString chosen = w.property("selectedCashiers").toString();
  return chosen.isEmpty() ? QStringLiteral("-1") : chosen;
}

// A property that was not set reads as false, so a window starts out with chosen cashiers.
bool allMode(const TfrmReportWindow& w) { return w.property("allSFYMode").toBool(); }

// Runs its action when the widget it watches is clicked (a line edit has no
// click of its own).
class ClickHandler : public QObject {
 public:
  // The watched widget becomes the parent, so the handler is deleted with it.
  ClickHandler(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type is tested before the cast, which is valid for mouse events only.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      action_();
    // The base returns false, so the event still reaches the widget and the edit keeps its normal
    // behaviour.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

// Today's period by the weekday's hand-in cut-off: from a second after
// yesterday's to today's; the message when the weekday has none.
void applyCutOff(TfrmReportWindow& w) {
  // The one cut-off time serves both ends. With 17:30:00 on 2024-05-10 the period runs from
  // 2024-05-09 17:30:01 to 2024-05-10 17:30:00.
  const QDate day = QDate::currentDate();
  const auto cutOff = cashier::DailyHandInTime(w.db(), day, Session().DeptHospitalId.trimmed());
  if (!cutOff) {
    ShowMessageBox(QStringLiteral("缴款截止时间未正确设置！"), BoxWarning);
    // The period fields keep the values they had.
    return;
  }
  // A cut-off at the day's last second makes the period the calendar day, 00:00:00 to 23:59:59.
  if (*cutOff == QTime(23, 59, 59)) {
    w.edFromDate->setDate(day);
    w.edFromTime->setTime(QTime(0, 0, 0));
  } else {
    const QDateTime start = QDateTime(day.addDays(-1), *cutOff).addSecs(1);
    w.edFromDate->setDate(start.date());
    w.edFromTime->setTime(start.time());
  }
  w.edToDate->setDate(day);
  w.edToTime->setTime(*cutOff);
}

}  // namespace

// Switches between the whole hospital and chosen cashiers. Call it once the window's controls
// exist, as it hides or shows two of them. The property is read when inputs and columns are
// prepared, so the switch takes effect with the next run.
void SetAllSFYMode(TfrmReportWindow& w, bool all) {
  w.setProperty("allSFYMode", all);
  for (const char* name : {"lblSFY", "edt_SFY"})
    if (QWidget* c = Control<QWidget>(w, name)) c->setVisible(!all);
}

// Hand-in statistics laid out for the accountants. The cashiers come from a tick list, and the
// procedure gets the ids stored by 确定, not the names shown in edt_SFY.
ReportSpec AccountingFormatSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("收费员缴款统计(会计格式)");
  s.failureCaption = QStringLiteral("收费员现缴款清单统计失败!");
  s.period = PeriodDefault::P1;
  s.periodLabel = QStringLiteral("缴款时间");
  s.branch = true;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.specialCaption = QStringLiteral("特殊打印");
  s.procedure = QStringLiteral("SP_ZY_SFYJK0_TJ0000");
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* confirmed = new QCheckBox(QStringLiteral("按缴款确认时间统计"), w.GroupBox1);
    confirmed->setObjectName(QStringLiteral("chkJksj1"));
    // The other time basis gives other figures, so printing is disabled along with the new label;
    // the list on screen was made on the old basis.
    QObject::connect(confirmed, &QCheckBox::toggled, &w, [&w](bool on) {
      w.SetPeriodLabel(on ? QStringLiteral("确认时间") : QStringLiteral("缴款时间"));
      if (w.BtnPrint) w.BtnPrint->setEnabled(false);
    });
    box->addWidget(confirmed);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("收费员"), w.GroupBox1);
    label->setObjectName(QStringLiteral("lblSFY"));
    auto* edit = new QLineEdit(w.GroupBox1);
    edit->setObjectName(QStringLiteral("edt_SFY"));
    row->addWidget(label);
    row->addWidget(edit);
    box->addLayout(row);
    // The drop-down panel: the cashiers to tick, 全选 and 确定.
    auto* panel = new QFrame(&w, Qt::Popup);
    panel->setObjectName(QStringLiteral("pnlSFY"));
    auto* lay = new QVBoxLayout(panel);
    auto* list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("lst_SFY"));
    auto* all = new QCheckBox(QStringLiteral("全选"), panel);
    all->setObjectName(QStringLiteral("chk_QX"));
    auto* ok = new QPushButton(QStringLiteral("确定"), panel);
    ok->setObjectName(QStringLiteral("Button1"));
    lay->addWidget(list);
    lay->addWidget(all);
    lay->addWidget(ok);
    panel->hide();
    // textEdited comes from typing and not from setText, so the names written by 确定 do not pass
    // through here.
    QObject::connect(edit, &QLineEdit::textEdited, &w, [&w] {
      if (w.BtnPrint) w.BtnPrint->setEnabled(false);
    });
    QObject::connect(list, &QListWidget::itemChanged, all, [all] {
      // Without the blocker, clearing 全选 here would raise its toggled signal and untick every
      // cashier.
      const QSignalBlocker quiet(all);
      all->setChecked(false);
    });
    QObject::connect(all, &QCheckBox::toggled, list, [list](bool on) {
      // Without the blocker, setCheckState would raise itemChanged, whose handler would clear 全选
      // again while its own click is being handled.
      const QSignalBlocker quiet(list);
      for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    QObject::connect(ok, &QPushButton::clicked, &w, [&w, list, edit, panel] {
      // Starting with -1 lets each id follow after a comma. Ticking the ids 12 and 34 gives
      // -1,12,34; ticking none leaves -1.
      QString chosen = QStringLiteral("-1");
      QStringList names;
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
          chosen += QLatin1Char(',') + list->item(i)->data(Qt::UserRole).toString();
          names << list->item(i)->text();
        }
      w.setProperty("selectedCashiers", chosen);
      edit->setText(names.join(QLatin1Char(',')));
      panel->hide();
    });
    // The panel drops down under the edit when the edit is clicked; "…"
    // opens it from the keyboard too.
    const auto showPanel = [edit, panel] {
      // A popup is placed in screen coordinates, so the edit's lower left corner is mapped to them
      // first.
      panel->move(edit->mapToGlobal(QPoint(0, edit->height())));
      panel->show();
    };
    // No pointer is kept, because the handler makes the edit its parent and is deleted with it.
    new ClickHandler(edit, showPanel);
    auto* open = new QPushButton(QStringLiteral("…"), w.GroupBox1);
    open->setObjectName(QStringLiteral("btnSFY"));
    open->setAutoDefault(false);
    open->setMaximumWidth(28);
    QObject::connect(open, &QPushButton::clicked, panel, showPanel);
    row->addWidget(open);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The list below starts with nothing ticked, and the stored choice has to agree with it.
    w.setProperty("selectedCashiers", QStringLiteral("-1"));
    // At Y the operator cannot change the times. An AutoHandInTime that is no valid time leaves
    // the end time as it was, but both fields are still locked.
    const bool fixedTime = param("ZY_JKSFAJJBSJ", "N") == QLatin1String("Y");
    if (fixedTime) {
      const QTime fixed = QTime::fromString(Params().AutoHandInTime.trimmed(), QStringLiteral("HH:mm:ss"));
      if (fixed.isValid()) w.edToTime->setTime(fixed);
    }
    w.edFromTime->setEnabled(!fixedTime);
    w.edToTime->setEnabled(!fixedTime);
    auto* list = Control<QListWidget>(w, "lst_SFY");
    // Setting the check state of an item already in the list would raise itemChanged during the
    // filling.
    const QSignalBlocker quiet(list);
    list->clear();
    QSqlQuery q = w.db().select(QStringLiteral("select NVL(ZWXM00, XM0000), YGBH00 from BM_YGBM00"
                                               " where YGXZ00 like '%3%' order by YGBH00"));
    while (q.next()) {
      // Passing the list to the constructor inserts the item and gives the list ownership of it.
      auto* item = new QListWidgetItem(q.value(0).toString().trimmed(), list);
      // The id travels with the item, so two cashiers of the same name stay apart.
      item->setData(Qt::UserRole, q.value(1).toLongLong());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    q.finish();
    // Must run last: the day's cut-off replaces the fixed end time set above, and the start as
    // well. Setting them from code works on locked fields too.
    if (param("ZY_JKJZSJSZHZ", "N") == QLatin1String("Y")) applyCutOff(w);
  };
  s.inputs = [](const TfrmReportWindow& w) {
    // The whole hospital is sent as -1, the same text as when no cashier is ticked.
    return std::vector<ProcInput>{
        {QStringLiteral("AS_SFY000"), 0},
        {QStringLiteral("AS_TJLB00"), Control<QCheckBox>(w, "chkJksj1")->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("AS_SFYXZ0"), allMode(w) ? QStringLiteral("-1") : chosenCashiers(w)}};
  };
  s.select = QStringLiteral("select * from BM_GHKSTJ where ID0000 = :lvID0000 order by DYID00");
  s.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  s.mapTables = {QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.captions.items = ItemCaptions::ColumnMap;
  s.captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("项目名称"), 35}, {QStringLiteral("XMHJ00"), QStringLiteral("合计")}};
  s.captions.hidden = {QStringLiteral("DJH000")};
  s.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    for (GridColumnSpec& c : columns) {
      const QString f = c.field.toUpper();
      if (f.startsWith(QLatin1String("GHKS")) || f == QLatin1String("XMHJ00")) c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
      // The whole hospital lists the item names and totals only.
      if (allMode(w) && f.startsWith(QLatin1String("GHKS"))) c.visible = false;
    }
  };
  s.titleOf = [](const TfrmReportWindow& w) {
    // An index of 0 or below, the first entry or none at all, counts as no particular branch.
    return BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0, Session().HospitalShortName) +
           w.windowTitle();
  };
  s.print = [](TfrmReportWindow& w) {
    const QString title = BranchTitle(w.edYYJC00->currentText(), w.edYYJC00->currentIndex() <= 0,
                                      Session().HospitalShortName) +
                          QStringLiteral("住院") + w.windowTitle();
    const QString period = w.PeriodText();
    // The lambda holds references to title and period, which end with this function, so
    // PrintGridReport has to call it before returning.
    printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L.clear();
      f.qrlbHJJE00_V.clear();
      f.lblSFY = Session().OperatorName;
      f.lblYY = period;
      printing::BuildQuickRepFromGrid(w.DBGridEh1, f, title);
    });
  };
  s.gridFooter = [](const TfrmReportWindow&) {
    return QStringLiteral("制表人:") + Session().OperatorName + QStringLiteral("   审核人:          制表时间:") + today();
  };
  // Read when the spec is built, so a changed parameter counts for the next window opened. A value
  // other than N chooses the split print, with 8 columns and 25 rows per sheet unless the two
  // parameters give a positive number.
  if (param("ZY_SFYJKTJ_SFCF", "N") != QLatin1String("N")) {
    s.split.columnsPerSheet = paramNumber("ZY_SFYJKTJLS", 8);
    s.split.rowsPerSheet = paramNumber("ZY_SFYJKTJHS", 25);
    s.split.repeatedColumns = 1;
    s.split.columnsCountRepeated = false;
    s.split.footer = QStringLiteral("制单：       出纳：       会计：        复核：       制表时间:") + today();
    s.specialRoute = PrintRoute::S;
  } else {
    s.specialRoute = PrintRoute::G;
  }
  return s;
}

TfrmReportWindow* NewAccountingFormat(Database& db) {
  auto* w = new TfrmReportWindow(db, AccountingFormatSpec());
  w->setObjectName(QStringLiteral("frmZYSF_SFYJKTJ"));
  return w;
}

}  // namespace his::report_framework

/*
 * Builds the windows of six lists about stays: cancelled admissions and discharges, ward
 * transfers, admissions, absconded patients, fee category changes and kept beds. Each factory
 * takes a StatisticsSpec by its name, sets its hooks, columns and print choices, and moves it into
 * a new parentless window that it returns to the caller. The hooks get the window as a parameter
 * and find its inputs by object name, so a name set in addControls must match the one the other
 * hooks look up. Five lists compose a single select with named binds; the absconded list computes
 * its rows itself, because it joins the results of two reads.
 */
#include "reports/statistics/stay_lists.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/session/session_state.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/input_controls.h"
#include "reports/statistics/stay_days.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::ListedColumn;
using report_framework::TfrmReportWindow;

namespace {

// The text form of the stored days. With year first and fixed width, comparing two such texts
// orders them as dates, which the range conditions below rely on.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The period's days on a column: " and COL >= :lvFrom and COL <= :lvTo".
void addDays(const TfrmReportWindow& w, QString& sql, Binds& binds, const QString& column) {
  // The text starts with " and", so the caller's statement must already have a where clause; that
  // is why some selects here open with "where 1 = 1". Both end days belong to the period. The
  // column name goes into the SQL as it stands, so pass only fixed names, and call this once per
  // statement because the bind names are fixed.
  sql += QStringLiteral(" and %1 >= :lvFrom and %1 <= :lvTo").arg(column);
  binds.push_back({QStringLiteral(":lvFrom"), day(w.edFromDate->date())});
  binds.push_back({QStringLiteral(":lvTo"), day(w.edToDate->date())});
}

// The group box is the label's parent and so deletes it; the input must be created with a parent
// by the caller or get one from the layout.
QLabel* addLabelled(TfrmReportWindow& w, QBoxLayout* box, const QString& caption, QWidget* input) {
  auto* label = new QLabel(caption, w.GroupBox1);
  label->setBuddy(input);
  box->addWidget(label);
  box->addWidget(input);
  return label;
}

// The cast is unchecked. It holds only for windows created as TfrmStatisticsWindow, as the
// factories below do.
const TfrmStatisticsWindow& frame(const TfrmReportWindow& w) { return static_cast<const TfrmStatisticsWindow&>(w); }

// No filter dialog on a double click.
void noFilter(TfrmReportWindow&) {}

// ---- cancelled admissions and discharges ----------------------------------------------------------------------------

QString cancelKind(const TfrmReportWindow& w) { return Control<QComboBox>(w, "edTJLB00")->currentText().trimmed(); }

// With "取消入院" in the box the title is "取消入院病人信息统计表"; with a blank box, which selects both kinds,
// it is the general title.
QString cancelTitle(const TfrmStatisticsWindow& w) {
  const QString kind = cancelKind(w);
  return kind.isEmpty() ? QStringLiteral("病人取消出入院信息统计表") : kind + QStringLiteral("病人信息统计表");
}

// ---- ward transfers -------------------------------------------------------------------------------------------------

QString transferWard(const TfrmReportWindow& w) { return Control<QComboBox>(w, "edBQMC00")->currentText().trimmed(); }

// ---- absconded patients ---------------------------------------------------------------------------------------------

const char* const kAllWards = "所有科室";

// Both selects share one where text and one set of binds, so the invoice read covers exactly the
// stays that the first select lists. A new condition must go into that shared text before the
// first read, and its columns must exist in the view.
GridRowSet abscondedRows(const TfrmReportWindow& w, Database& db) {
  QString where = QStringLiteral(" where 1 = 1");
  Binds binds;
  addDays(w, where, binds, QStringLiteral("CYRQ00"));
  // The box's first choice stands for no ward condition; another entry is compared with BMMC00 as
  // a whole name, not as a part of it.
  if (const QString ward = Control<QComboBox>(w, "edBQMC00")->currentText(); ward != QString::fromUtf8(kAllWards)) {
    where += QStringLiteral(" and BMMC00 = :lvBMMC00");
    binds.push_back({QStringLiteral(":lvBMMC00"), ward});
  }
  // The amounts are typed as Money so that the grid can sum them for the footers and for plainSum;
  // the two ids are integers, and ZYID00 is the key that ties the invoice numbers to the rows.
  const QHash<QString, GridValueType> types{{QStringLiteral("HJJE00"), GridValueType::Money},
                                           {QStringLiteral("JFJE00"), GridValueType::Money},
                                           {QStringLiteral("QFJE00"), GridValueType::Money},
                                           {QStringLiteral("YTJE00"), GridValueType::Money},
                                           {QStringLiteral("ZYID00"), GridValueType::Integer},
                                           {QStringLiteral("BRID00"), GridValueType::Integer}};
  GridRowSet read = report_framework::RunComposedSelect(
      db,
      QStringLiteral("select XX0000, BMMC00, RYCWH0, CYDJRQ, CYRQ00, HJJE00, JFJE00, QFJE00, YTJE00, BRID00, ZYID00"
                     " from VW_SF_ZYSZBRCYTJ") +
          where + QStringLiteral(" order by BMMC00, ZYID00"),
      binds, types);
  // The invoice numbers of the listed stays' settlements, in one read.
  QHash<qint64, QString> invoices;
  // Settlements whose PJH000 is null or 0 are left out. The left join keeps a settlement with no
  // row in ZY_PJSYQK, and coalesce then falls back to PJH000 itself as text. The order by makes a
  // stay's numbers follow its settlements: PJXH00 values A1 and A2 collect as "/A1/A2", with a
  // slash before the first one too.
  QSqlQuery q = db.select(QStringLiteral("select J.ZYID00, coalesce(P.PJXH00, cast(J.PJH000 as varchar(40))) from ZY_JZB000 J"
                                         " left join ZY_PJSYQK P on P.PJH000 = J.PJH000"
                                         " where coalesce(J.PJH000, 0) <> 0 and J.ZYID00 in (select ZYID00 from VW_SF_ZYSZBRCYTJ") +
                              where + QStringLiteral(") order by J.ZYID00, J.JZDH00"),
                          binds);
  while (q.next()) invoices[q.value(0).toLongLong()] += QLatin1Char('/') + q.value(1).toString().trimmed();
  // The query is finished before its transaction ends. The rollback closes the transaction of the
  // two reads; this function has written nothing that it could undo.
  q.finish();
  db.rollback();
  // The calculated invoice numbers beside the view's columns.
  const int stayField = read.fieldIndex(QStringLiteral("ZYID00"));
  // One value per row, in row order, since addField matches the values to the rows by position. Do
  // not sort or filter the rows between this loop and addField.
  std::vector<QVariant> numbers;
  numbers.reserve(size_t(read.rowCount()));
  // A stay without an invoice gets an empty text, because value() returns a default for a missing
  // key and does not insert one. A stay listed in two rows gets the same numbers in both.
  for (int r = 0; r < read.rowCount(); ++r) numbers.push_back(invoices.value(read.text(r, stayField).toLongLong()));
  // The field name has to be the one that NewAbscondedList gives its invoice column, since the
  // view itself has no such field.
  read.addField(QStringLiteral("FPH000"), GridValueType::Text, numbers);
  return read;
}

// The grid's sum as a plain number: the shortest form, no grouping.
QString plainSum(const TfrmReportWindow& w, const char* field) {
  // A field without a column, or a column without a sum, falls back to a default Money instead of
  // failing.
  const int c = w.Result->columnOfField(QString::fromLatin1(field));
  const Money m = c < 0 ? Money() : w.Result->footerSum(c).value_or(Money());
  QString text = m.toString(4);
  // Zeros go first, then the point: "12.5000" becomes "12.5" and "100.0000" becomes "100". The
  // loop stops once the point is gone, so the zeros of a whole number stay.
  while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
    text.chop(1);
  return text;
}

// Prints the absconded list on its own form, with the record count and four totals taken from the
// grid. The button is off while this runs, so a second click cannot start another print.
void printAbsconded(TfrmReportWindow& w) {
  w.BtnPrint->setEnabled(false);
  const auto& s = frame(w);
  printing::TfrmMZSF_PreviewSZCYBR form;
  // The callback sets the labels through the captured form, not through its parameter, which has
  // the type TfrmMZSF_PreviewSFRBB. The form is a local variable, so the callback must not outlive
  // this call.
  printing::PrintGridReportOn(form, [&](printing::TfrmMZSF_PreviewSFRBB&) {
    form.qrlbHJJE00_V.clear();
    form.QRLabel8.clear();
    form.qrlbHJJE00_L.clear();
    form.lblSFY = Session().OperatorName;
    form.lblYY = PeriodLine(QStringLiteral("日期:"), w.edFromDate->date(), w.edToDate->date());
    form.qrlbSL = QStringLiteral("记录数:") + QString::number(w.Result->shownRowCount());
    form.qrlbHJJE = plainSum(w, "HJJE00");
    form.qrlbJFJE = plainSum(w, "JFJE00");
    form.qrlbQFJE = plainSum(w, "QFJE00");
    form.qrlbYTJE = plainSum(w, "YTJE00");
    printing::BuildQuickRepFromGridEh(w.DBGridEh1, form, Session().HospitalShortName.trimmed() + s.spec().caption);
  });
  // Enabled again only if the grid shows rows, so an empty list cannot be printed.
  w.BtnPrint->setEnabled(w.Result->shownRowCount() > 0);
}

// ---- kept beds ------------------------------------------------------------------------------------------------------

void composeKeptBeds(const TfrmReportWindow& w, QString& sql, Binds& binds) {
  // The period selects by the first day of the bed, so a bed kept since before the period is not
  // listed. For a bed with no JSRQ00 the days run to the period's last day: period 1 to 31 May,
  // kept from 30 May, gives 2. A bed that has an end day counts up to it, even when it lies after
  // the period.
  sql = QStringLiteral("select a.*, %1 as ZYTS00 from VW_ZY_BCXXCX a where a.QSRQ00 <= :lvTo and a.QSRQ00 >= :lvFrom")
            .arg(KeptBedDaysSql(QStringLiteral("a.QSRQ00"), QStringLiteral("a.JSRQ00"), QStringLiteral(":lvEnd")));
  // The same day as :lvTo under a second name, so that each placeholder occurs once in the
  // statement.
  binds.push_back({QStringLiteral(":lvEnd"), day(w.edToDate->date())});
  binds.push_back({QStringLiteral(":lvTo"), day(w.edToDate->date())});
  binds.push_back({QStringLiteral(":lvFrom"), day(w.edFromDate->date())});
}

}  // namespace

TfrmStatisticsWindow* NewCancellationList(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("病人取消出入院查询"));
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* kind = new QComboBox(w.GroupBox1);
    kind->setObjectName(QStringLiteral("edTJLB00"));
    // Editable, so the user can empty the box again to drop the condition. Typed text must equal a
    // BRZTMC value to find anything.
    kind->setEditable(true);
    kind->addItems({QStringLiteral("取消入院"), QStringLiteral("取消出院")});
    addLabelled(w, box, QStringLiteral("类别"), kind);
  };
  // Adding items to an empty combo box selects the first one; index -1 undoes that, so the list
  // starts with both kinds.
  s.report.fillControls = [](TfrmReportWindow& w) { Control<QComboBox>(w, "edTJLB00")->setCurrentIndex(-1); };
  s.report.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral("select * from VW_ZY_QXRCY0 where 1 = 1");
    addDays(w, sql, binds, QStringLiteral("CZRQ00"));
    // A blank box adds no condition and no bind; the two must go together, as a bind without its
    // placeholder would not fit the statement.
    if (const QString kind = cancelKind(w); !kind.isEmpty()) {
      sql += QStringLiteral(" and BRZTMC = :lvBRZTMC");
      binds.push_back({QStringLiteral(":lvBRZTMC"), kind});
    }
    sql += QStringLiteral(" order by CZRQ00, CZSJ00");
  };
  // The footer label under the first column and the count under the second read as one phrase, so
  // keep these columns side by side.
  s.columns = {{"CZRQ00", "操作日期", 0, GridFooter::StaticText, "合计数:"},
               {"CZSJ00", "操作时间", 62, GridFooter::Count},
               {"CZYXM0", "操作员", 60},
               {"BRZTMC", "类别", 87},
               {"MRN000", "病案号", 81},
               {"ZYH000", "住院号", 76},
               {"XM0000", "姓名", 57},
               {"XB0000", "性别", 36},
               {"FBMC00", "费别", 39},
               {"DQBQMC", "病区名称", 92},
               {"RYCWH0", "床位号", 49},
               {"RYRQ00", "入院日期", 0},
               {"RYSJ00", "入院时间", 0},
               {"RYCZXM", "入院操作员", 0},
               {"CYRQ00", "出院日期", 0},
               {"CYSJ00", "出院时间", 0},
               {"CYYGXM", "出院操作员", 0}};
  s.listTitle = cancelTitle;
  return new TfrmStatisticsWindow(db, std::move(s));
}

TfrmStatisticsWindow* NewTransferList(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("转区病人情况查询"));
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.resultLabel = QStringLiteral("查询结果列表:");
  s.report.layoutForm = QStringLiteral("TfrmZYSF_BQLDQK");
  s.titleSort = true;
  s.report.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* ward = new QComboBox(w.GroupBox1);
    ward->setObjectName(QStringLiteral("edBQMC00"));
    ward->setEditable(true);
    ward->setMinimumWidth(140);
    addLabelled(w, box, QStringLiteral("病区"), ward);
    auto* inHospital = new QCheckBox(QStringLiteral("在院病人(&Z)"), w.GroupBox1);
    inHospital->setObjectName(QStringLiteral("ckZYBR"));
    // Checked before the first run, so the list starts with the patients still in hospital.
    inHospital->setChecked(true);
    box->addWidget(inHospital);
  };
  s.report.fillControls = [](TfrmReportWindow& w) {
    auto* ward = Control<QComboBox>(w, "edBQMC00");
    FillWardList(w.db(), ward, QString());
    // Clearing the text would otherwise emit editTextChanged, which is the signal that reruns the
    // list. The blocker lasts to the end of this hook.
    const QSignalBlocker quiet(ward);
    ward->setEditText(QString());
  };
  s.report.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral("select * from VW_ZY_BRLDXX where 1 = 1");
    // A part of a ward's name is enough; a typed "%" stays a wildcard.
    if (const QString ward = transferWard(w); !ward.isEmpty()) {
      sql += QStringLiteral(" and BQMC00 like :lvBQMC00");
      binds.push_back({QStringLiteral(":lvBQMC00"), QLatin1Char('%') + ward + QLatin1Char('%')});
    }
    // The period tests the day the transfer ended, both ends included. A row with no JSRQ00 never
    // matches, because a comparison with null is not true in SQL.
    sql += QStringLiteral(" and JSRQ00 between :lvFrom and :lvTo");
    binds.push_back({QStringLiteral(":lvFrom"), day(w.edFromDate->date())});
    binds.push_back({QStringLiteral(":lvTo"), day(w.edToDate->date())});
    // Unchecked, the list holds discharged patients as well as those still in hospital.
    if (Control<QCheckBox>(w, "ckZYBR")->isChecked()) sql += QStringLiteral(" and CYRQ00 is null");
    sql += QStringLiteral(" order by ZYID00");
  };
  // The day count is read as a whole number, to suit the sum in its footer and its "0" format.
  s.report.captions.types = {{QStringLiteral("ZYTS00"), GridValueType::Integer}};
  s.columns = {{"MRN000", "病案号", 58, GridFooter::StaticText, "合计记录数:"},
               {"ZYH000", "住院号", 58, GridFooter::Count, "", Qt::AlignRight | Qt::AlignVCenter},
               {"XM0000", "姓名", 49},
               {"XB0000", "性别", 31},
               {"FBMC00", "费别", 31},
               {"DQBQMC", "当前病区", 59},
               {"RYCWH0", "床位号", 47},
               {"BQMC00", "流转病区", 138},
               {"QSRXM0", "转区人", 52},
               {"QSSJ00", "开始日期", 66},
               {"JSSJ00", "转出日期", 66, GridFooter::StaticText, "合计天数:"},
               {"ZYTS00", "天数", 42, GridFooter::Sum, "", Qt::AlignRight | Qt::AlignVCenter, "0"},
               {"RYRQ00", "入院日期", 66},
               {"CYSJ00", "出院日期", 66}};
  s.listTitle = [](const TfrmStatisticsWindow&) { return QStringLiteral("转区病人统计表"); };
  // The window must exist before the lines below, since they look up controls that the spec's
  // hooks add to it.
  auto* w = new TfrmStatisticsWindow(db, std::move(s));
  w->BtnQuery->setText(QStringLiteral("查询(&U)"));
  w->GroupBox1->setTitle(QStringLiteral("查询条件(&S)"));
  // The list follows the ward's text and the in-hospital box at once.
  const auto rerun = [w] {
    // Changes made to the box before the window is shown, such as filling it, must not start a
    // query.
    if (w->isVisible()) w->BtnQueryClick();
  };
  // Fires for each typed character as well as for a picked ward, so every edit runs the select
  // again.
  QObject::connect(Control<QComboBox>(*w, "edBQMC00"), &QComboBox::editTextChanged, w, rerun);
  // clicked comes only from the user; a setChecked in code does not rerun the list.
  QObject::connect(Control<QCheckBox>(*w, "ckZYBR"), &QCheckBox::clicked, w, rerun);
  return w;
}

TfrmStatisticsWindow* NewAdmissionList(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("病人住院情况统计"));
  s.report.periodLabel = QStringLiteral("入院日期");
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.special = SpecialPrint::None;
  s.close = CloseVariant::C3;
  s.periodPrefix = QStringLiteral("日期:");
  s.report.doubleClick = noFilter;
  s.report.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    // The column chooser stays at hand whatever the result holds.
    auto* show = report_framework::ReportButton(w.GroupBox1, QStringLiteral("显示设置(&O)"), "BitBtn1");
    box->addWidget(show);
    QObject::connect(show, &QPushButton::clicked, &w, [&w] {
      // The agent is created on each click before its options open, so the chooser does not depend
      // on an earlier run having set it up.
      w.DBgridEhAgent1->AgentCreate();
      w.DBgridEhAgent1->ShowOptions();
    });
  };
  s.report.addBelow = [](TfrmReportWindow& w, QBoxLayout* box) { report_framework::AddTotalsPanel(w, box); };
  s.report.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    sql = QStringLiteral("select * from VW_ZY_ZYDJB0 where 1 = 1");
    addDays(w, sql, binds, QStringLiteral("RYRQ00"));
    sql += QStringLiteral(" order by ZYH000");
  };
  s.report.afterRun = [](TfrmReportWindow& w) {
    // The label is the only place this count is kept: listLabels below reads it back for the
    // print. Twelve rows give "共 12 次".
    Control<QLabel>(w, "StatusPanel0")->setText(QStringLiteral("共 ") + QString::number(w.Result->shownRowCount()) +
                                               QStringLiteral(" 次"));
  };
  s.report.captions.types = {{QStringLiteral("PJJE00"), GridValueType::Money}};
  s.columns = {{"RYRQ00", "入院日期", 0}, {"ZYH000", "住院号", 0},      {"BRXM00", "姓名", 57},
               {"BRXB00", "性别", 35},    {"BRCSRQ", "出生日期", 0},    {"RYZDMC", "入院诊断", 76},
               {"BRLXDZ", "联系地址", 73}, {"BRLXDH", "联系电话", 72},   {"CYRQ00", "出院日期", 67},
               {"BQMC00", "病区名称", 75}, {"CYZYZD", "出院主要诊断", 76}, {"PJXH00", "票据序号", 67},
               {"PJJE00", "票据金额", 0},  {"FBMC00", "费别", 53},       {"BRDH00", "家庭电话", 70},
               {"BRJTDZ", "家庭地址", 78}};
  s.listTitle = [](const TfrmStatisticsWindow& w) { return Session().HospitalShortName.trimmed() + w.spec().caption; };
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    // Takes over the text that afterRun wrote, so screen and paper show the same count.
    f.qrlbHJJE00_L = Control<QLabel>(w, "StatusPanel0")->text().trimmed();
    f.QRLabel8 = QStringLiteral("单位: 次");
  };
  return new TfrmStatisticsWindow(db, std::move(s));
}

TfrmStatisticsWindow* NewAbscondedList(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("擅自出院病人统计"));
  s.report.periodLabel = QStringLiteral("出院日期");
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.special = SpecialPrint::None;
  s.close = CloseVariant::C3;
  s.report.doubleClick = noFilter;
  s.report.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* ward = new QComboBox(w.GroupBox1);
    // The box is not editable, so abscondedRows can only meet an entry of the list, never free
    // text.
    ward->setObjectName(QStringLiteral("edBQMC00"));
    ward->setMaxVisibleItems(12);
    ward->setMinimumWidth(140);
    addLabelled(w, box, QStringLiteral("病区"), ward);
  };
  s.report.fillControls = [](TfrmReportWindow& w) {
    // abscondedRows compares the choice with this same constant. If the two differed, the entry
    // for all wards would be searched for as a ward's name.
    FillWardList(w.db(), Control<QComboBox>(w, "edBQMC00"), QString::fromUtf8(kAllWards));
  };
  // Used in place of compose, because one column is filled from a second select.
  s.report.computeRows = abscondedRows;
  // printAbsconded finds the four summed amounts by these field names; renaming or removing one
  // here changes the printed totals.
  s.columns = {{"XX0000", "姓名", 72, GridFooter::StaticText, "记录数:"},
               {"BMMC00", "病区", 57},
               {"RYCWH0", "床号", 53, GridFooter::Count},
               {"CYDJRQ", "登记出院日期", 87},
               {"CYRQ00", "出院日期", 70, GridFooter::StaticText, "合计:"},
               {"HJJE00", "总费用", 67, GridFooter::Sum},
               {"JFJE00", "预缴金额", 66, GridFooter::Sum},
               {"QFJE00", "欠费金额", 61, GridFooter::Sum},
               {"YTJE00", "应退金额", 0, GridFooter::Sum},
               {"FPH000", "发票号码", 101}};
  s.report.print = printAbsconded;
  return new TfrmStatisticsWindow(db, std::move(s));
}

TfrmStatisticsWindow* NewFeeChangeList(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院病人费别修改查询"));
  s.report.periodLabel = QStringLiteral("操作日期");
  // A run that finds nothing tells the user so with the text and caption below.
  s.report.checkEmpty = true;
  s.report.emptyText = QStringLiteral("查找不到满足条件的信息,请重新输入查询条件!");
  s.report.emptyCaption = QStringLiteral("信息提示");
  // Only the fee-category changes, as the list's columns say.
  s.report.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    // The inner join drops log rows whose BRID00 has no patient row. The alias in the date
    // condition names the log's own day, and the order shows each patient's changes from oldest to
    // newest.
    sql = QStringLiteral("select b.*, a.BRXM00, a.BRXB00, a.MRN000 from BM_BRXXB0 a, BM_BRCZRZ b"
                         " where a.BRID00 = b.BRID00 and b.CZLB00 = 'FB'");
    addDays(w, sql, binds, QStringLiteral("b.CZRQ00"));
    sql += QStringLiteral(" order by a.MRN000, b.CZRQ00, b.CZSJ00");
  };
  s.columns = {{"MRN000", "病案号", 109}, {"BRXM00", "姓名", 81},   {"BRXB00", "性别", 53},   {"CZYXM0", "操作员", 75},
               {"CZRQ00", "操作日期", 95}, {"NEWXX0", "新费别", 77}, {"OLDXX0", "旧费别", 90}};
  s.listTitle = [](const TfrmStatisticsWindow&) { return QStringLiteral("住院病人费别修改查询报表"); };
  auto* w = new TfrmStatisticsWindow(db, std::move(s));
  w->BtnQuery->setText(QStringLiteral("查询(&U)"));
  return w;
}

TfrmStatisticsWindow* NewKeptBedList(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院包床明细查询"));
  s.report.periodLabel = QStringLiteral("统计日期:");
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.special = SpecialPrint::None;
  s.close = CloseVariant::C3;
  s.list = ListPrint::L4;
  s.report.doubleClick = noFilter;
  s.report.compose = composeKeptBeds;
  // ZYTS00 is not a field of the view's own row but the expression that composeKeptBeds adds to
  // the select, so its type is declared here.
  s.report.captions.types = {{QStringLiteral("ZYTS00"), GridValueType::Integer}};
  s.columns = {{"XM0000", "姓 名", 70},
               {"ZYH000", "住院号", 73},
               {"CH0000", "床 位 号", 62, GridFooter::None, "", Qt::AlignCenter},
               {"BQMC00", "病区名称", 97},
               {"KSMC00", "科室名称", 87},
               {"ZYTS00", "包床天数", 66},
               {"QSRQ00", "入住日期", 110},
               {"JSRQ00", "结束日期", 98}};
  // The print names the period's first day only.
  s.periodLine = [](const TfrmStatisticsWindow& w) {
    return QStringLiteral("统计时间:") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd"));
  };
  s.listTitle = [](const TfrmStatisticsWindow& w) { return Session().HospitalShortName.trimmed() + w.spec().caption; };
  // Blanks these labels of the shared print form, which this list leaves unused.
  s.listLabels = [](const TfrmStatisticsWindow&, printing::TfrmMZSF_PreviewSFRBB& f) {
    f.QRLabel8.clear();
    f.QRLabel9.clear();
    f.QRLabel10.clear();
    f.lblSFY.clear();
    f.lblFHY.clear();
  };
  return new TfrmStatisticsWindow(db, std::move(s));
}

}  // namespace his::statistics

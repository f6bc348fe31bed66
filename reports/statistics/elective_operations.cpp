/*
 * Lists the operations of a period with the days each patient spent in hospital beforehand, and
 * prints a summary of those days per department. electiveSpec gives the base window callbacks that
 * reach back into this one, so the list is read with the SQL of Compose, while the extra button
 * goes through BtnTJClick, Summary and the print layout. Both ways take the period from the date
 * boxes and the operation day from dayColumn, which turns the two check boxes into one view
 * column.
 */
#include "reports/statistics/elective_operations.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "printing/layout.h"
#include "printing/layout_form.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TfrmZYSF_ZQSSPJSQZYTS;

namespace {

// A file name, not a layout name: BtnTJClick converts it before it looks for the layout file.
const QString kTemplate = QStringLiteral("择期手术平均术前住院天数.fr3");

// The compact form is for the binds; the dashed one of shown is for titles and printouts.
QString day(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); }
QString shown(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyy-MM-dd")); }

// The object names are the keys by which dayColumn and the constructor find these controls again,
// so a rename here must be made there too.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  for (const auto& [caption, name] : {std::pair{"术前日期", "chk_SQRQ"}, std::pair{"术后日期", "chk_SHRQ"}}) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), g);
    box->setObjectName(QString::fromLatin1(name));
    row->addWidget(box);
  }
  // The other box stays clear, so the pair starts with exactly one chosen, which the click
  // handlers of the constructor then maintain.
  Control<QCheckBox>(w, "chk_SQRQ")->setChecked(true);
  row->addWidget(rf::ReportButton(g, QStringLiteral("统计(&U)"), "BtnTJ"));
  row->addStretch();
  layout->addLayout(row);
}

}  // namespace

// Called while the window is still being constructed, so self may only be stored in the callbacks
// here, not read through.
StatisticsSpec electiveSpec(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("择期手术平均术前住院天数查询"));
  s.period = PeriodDefault::D1;
  s.change = ConditionChange::K1;
  s.special = SpecialPrint::S2;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("手术日期");
  s.report.hasPrint = false;
  s.report.hasShow = false;
  s.report.specialCaption = QStringLiteral("特殊打印(&T)");
  s.report.addControls = addControls;
  // An empty handler, so a double click on a row does nothing.
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R2;
  // Compose is private; this lambda may call it because electiveSpec is a friend of the window.
  s.report.compose = [self](const TfrmReportWindow&, QString& sql, Binds& binds) { self->Compose(sql, binds); };
  s.report.captions.types.insert(QStringLiteral("PJZYTS"), GridValueType::Money);
  // The field names must match the column names of Compose's select. No column has a footer: the
  // subtotal rows lie in the same result, so a footer sum would count the days twice.
  s.columns = {{"MRN000", "病案号", 76, GridFooter::None, "", Qt::AlignCenter},
               {"XM0000", "病人姓名", 76, GridFooter::None, "", Qt::AlignCenter},
               {"RYRQ00", "入院日期", 80, GridFooter::None, "", Qt::AlignCenter},
               {"SSRQ00", "手术日期", 83, GridFooter::None, "", Qt::AlignCenter},
               {"SQTS00", "术前天数", 0, GridFooter::None, "", Qt::AlignCenter},
               {"CYRQ00", "出院日期", 0, GridFooter::None, "", Qt::AlignCenter},
               {"SQBQMC", "出院科别", 71, GridFooter::None, "", Qt::AlignCenter},
               {"SSMC00", "手术名称", 99, GridFooter::None, "", Qt::AlignCenter},
               {"MZMC00", "麻醉方式", 67, GridFooter::None, "", Qt::AlignCenter},
               {"YHDJMC", "愈合类型", 0, GridFooter::None, "", Qt::AlignCenter},
               {"QKDJMC", "切口类型", 0, GridFooter::None, "", Qt::AlignCenter},
               {"SSYSXM", "手术医师", 61, GridFooter::None, "", Qt::AlignCenter},
               {"MZYSXM", "麻醉医师", 59, GridFooter::None, "", Qt::AlignCenter},
               {"SXYSXM", "住院医师", 60, GridFooter::None, "", Qt::AlignCenter}};
  s.specialTitle = [](const TfrmStatisticsWindow&) { return QStringLiteral("择期手术平均术前住院天数一览表"); };
  s.periodLine = [self](const TfrmStatisticsWindow&) { return self->Conditions(); };
  // Operator and date are read whenever the text is asked for, so a window left open past midnight
  // gives the new day.
  s.report.gridFooter = [](const TfrmReportWindow&) {
    return QStringLiteral("制表人:") + Session().OperatorName + QStringLiteral("                                       ") +
           QStringLiteral("          打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  };
  return s;
}

TfrmZYSF_ZQSSPJSQZYTS::TfrmZYSF_ZQSSPJSQZYTS(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, electiveSpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZQSSPJSQZYTS"));
  setWindowTitle(QStringLiteral("择期手术平均术前住院天数查询"));
  BtnQuery->setText(QStringLiteral("查询(&C)"));
  resize(788, 472);
  setWindowState(windowState() | Qt::WindowMaximized);
  edFromDate->setObjectName(QStringLiteral("dtp_KSRQ"));
  edToDate->setObjectName(QStringLiteral("dtp_JSRQ"));
  // Exactly one of the two days chosen at any time.
  auto* before = Control<QCheckBox>(*this, "chk_SQRQ");
  auto* after = Control<QCheckBox>(*this, "chk_SHRQ");
  // clicked comes from the user's clicks and not from setChecked, so the two handlers don't set
  // each other off. Clearing the chosen box passes false and thereby checks the other.
  connect(before, &QCheckBox::clicked, this, [after](bool on) { after->setChecked(!on); });
  connect(after, &QCheckBox::clicked, this, [before](bool on) { before->setChecked(!on); });
  connect(Control<QPushButton>(*this, "BtnTJ"), &QPushButton::clicked, this, [this] { BtnTJClick(); });
}

TfrmZYSF_ZQSSPJSQZYTS::~TfrmZYSF_ZQSSPJSQZYTS() = default;

// Looking at one box is enough because the two are kept opposite. A column name can't be bound, so
// the callers put this result into the SQL text; it is one of two fixed names.
QString TfrmZYSF_ZQSSPJSQZYTS::dayColumn() const {
  return Control<QCheckBox>(*this, "chk_SHRQ")->isChecked() ? QStringLiteral("SSJSRQ") : QStringLiteral("SSQSRQ");
}

QString TfrmZYSF_ZQSSPJSQZYTS::Conditions() const {
  return QStringLiteral("统计条件:") + shown(edFromDate) + QStringLiteral("至") + shown(edToDate);
}

// Operation rows carry HZBZ00 0 and -1 in the two fields that only a subtotal fills; subtotal rows
// carry HZBZ00 1, which sorts them last in their department. Waits of 2, 3 and 5 days give three
// rows, then one with SQTS00 10, SSRS00 3 and PJZYTS 3.33. The factor 1.0 keeps the decimals where
// whole numbers would divide to a whole number.
void TfrmZYSF_ZQSSPJSQZYTS::Compose(QString& sql, Binds& binds) const {
  // The alias is part of the text here, whereas Summary writes it in its SQL and inserts the bare
  // column.
  const QString d = QStringLiteral("b.") + dayColumn();
  // Each half of the union has its own pair of names. Both pairs must hold the same days, or the
  // subtotals would cover other operations than those listed. Both ends of the period are
  // included.
  binds = {{QStringLiteral(":f"), day(edFromDate)}, {QStringLiteral(":t"), day(edToDate)},
           {QStringLiteral(":f2"), day(edFromDate)}, {QStringLiteral(":t2"), day(edToDate)}};
  // Each department's operations, then its subtotal row (the days summed,
  // the count and the days per operation), in that order whatever the days.
  sql = QStringLiteral(
            "select * from (select b.MRN000, b.XM0000, b.RYRQ00, %1 as SSRQ00, days_between(b.RYRQ00, %1) as SQTS00,"
            " b.CYRQ00, b.SQBQ00, b.SQBQMC, b.SSMC00, b.MZMC00, b.YHDJMC, b.QKDJMC, b.SSYSXM, b.MZYSXM, b.SXYSXM,"
            " -1 as SSRS00, -1 as PJZYTS, 0 as HZBZ00 from VW_ZY_ZQSSPJSQZYTS b where %1 >= :f and %1 <= :t"
            "  union all  select '', '', '', '', sum(days_between(b.RYRQ00, %1)), '', b.SQBQ00, '', '', '', '', '', '', '',"
            " '', count(*), round(sum(days_between(b.RYRQ00, %1)) * 1.0 / count(*), 2), 1 from VW_ZY_ZQSSPJSQZYTS b"
            " where %1 >= :f2 and %1 <= :t2 group by b.SQBQ00) r order by r.SQBQ00, r.HZBZ00, r.SQTS00")
            .arg(d);
}

printing::DataSet TfrmZYSF_ZQSSPJSQZYTS::Summary(printing::DataSet* total) {
  const QString d = dayColumn();
  // The name is looked up after the grouping, so a department without an entry in bm_bmbm00 keeps
  // its row, with an empty name.
  QSqlQuery q = db().select(
      QStringLiteral("select x.*, (select bmmc00 from bm_bmbm00 where bmbh00 = x.sqbq00) KSMC00 from (select b.SQBQ00,"
                     " sum(days_between(b.RYRQ00, b.%1)) SQZYTS, count(*) SSRS00 from VW_ZY_ZQSSPJSQZYTS b"
                     " where b.%1 >= :f and b.%1 <= :t group by b.SQBQ00) x order by x.SQBQ00")
          .arg(d),
      {{QStringLiteral(":f"), day(edFromDate)}, {QStringLiteral(":t"), day(edToDate)}});
  printing::DataSet rows;
  // The values below are pushed in this order, so a change here needs the same change there.
  rows.columns = {QStringLiteral("KSMC00"), QStringLiteral("SSRS00"), QStringLiteral("SQZYTS"), QStringLiteral("PJZYTS")};
  qint64 operations = 0, days = 0;
  while (q.next()) {
    const qint64 n = q.value(QStringLiteral("SSRS00")).toLongLong(), sum = q.value(QStringLiteral("SQZYTS")).toLongLong();
    operations += n;
    days += sum;
    // Both numbers are scaled by the same unit, which leaves the quotient as days per operation. n
    // is at least 1, since a group exists only where a row was found.
    rows.rows.push_back({q.value(QStringLiteral("KSMC00")).toString().trimmed(), n, sum,
                         QuotientText(Money::fromUnits(sum * Money::kUnit), Money::fromUnits(n * Money::kUnit))});
  }
  // Ends the read before the caller rolls the transaction back.
  q.finish();
  if (total) {
    // The total's average is the days over the operations, not the
    // departments' averages averaged.
    total->columns = {QStringLiteral("SSRS00"), QStringLiteral("SQZYTS"), QStringLiteral("PJZYTS")};
    // With 10 days over 3 operations and 6 days over 1, this gives 16 / 4 = 4, where averaging
    // 3.33 and 6 would give about 4.67.
    total->rows = {{operations, days,
                    QuotientText(Money::fromUnits(days * Money::kUnit), Money::fromUnits(operations * Money::kUnit))}};
  }
  return rows;
}

// Summary queries again with the period and the day chosen at the moment of the click; the listed
// rows serve only to tell whether there is anything to print.
void TfrmZYSF_ZQSSPJSQZYTS::BtnTJClick() {
  if (Result->shownRowCount() == 0) return;
  printing::DataSet total;
  printing::DataSet rows;
  try {
    rows = Summary(&total);
    // Nothing was written; the rollback just ends the transaction that the read was made in.
    db().rollback();
  } catch (const DbError& e) {
    // Done before the message, so the transaction isn't held open while the box waits for the
    // user.
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    return;
  }
  if (rows.rows.empty()) return;
  const QString layout = printing::TemplateLayoutName(kTemplate);
  if (!QFileInfo::exists(printing::LayoutFilePath(layout))) {
    ShowMessageBox(QStringLiteral("择期手术平均术前住院天数.fr3 打印模板不存在，请和管理员联系！"), BoxPlain);
    return;
  }
  try {
    printing::LayoutForm form(layout);
    form.ClearValues();
    // The data must be set under the name of the layout's own first page; the fixed name serves
    // only a layout without pages.
    const QString page = form.layout().pages.empty() ? QStringLiteral("Page1") : form.layout().pages.front().name;
    form.SetValue(QStringLiteral("Memo4"), shown(edFromDate) + QStringLiteral("至") + shown(edToDate));
    // rows and total are moved into the form and must not be used after this.
    form.SetData(page, std::move(rows));
    form.SetSubData(page, QStringLiteral("frxTotal"), std::move(total));
    form.Print(page);
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  }
}

}  // namespace his::statistics

/*
 * Describes two report windows that cross the charges of a period by item and department, mostly
 * as data and lambdas put into a StatisticsSpec rather than as window code. DeclareDepartmentCross
 * sets what both share; itemsSpec and materialsSpec call it first and then replace or wrap its
 * parts, so that call has to stay ahead of their own settings. Each constructor hands its finished
 * spec to TfrmStatisticsWindow, and the lambdas later read the controls by object name. The batch
 * number ties a run together: the selects read BM_YYSFTJ by it, and the column names come from
 * BM_GHKSTJ_KSDY00 by the same number.
 */
#include "reports/statistics/items_by_department.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "reports/income/income_lines.h"
#include "report_framework/report_run_service.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;

namespace {

const QString kTitle = QStringLiteral("住院科室项目报表");

// A department column: SFXM and its column number of two or three digits.
const QRegularExpression& departmentField() {
  // Anchored at both ends, so SFXM07 and SFXM123 match while SFXM7, SFXM1234 and SFXMID do not.
  // The captured digits keep their leading zero ("07"), and they are compared as text with the
  // column map.
  static const QRegularExpression field(QStringLiteral("^SFXM(\\d{2,3})$"), QRegularExpression::CaseInsensitiveOption);
  return field;
}

// The object name is the key under which Control finds the button again, so it must stay the same
// as the names used in the lookups below. The caption goes through UTF-8 because it holds Chinese
// text.
QRadioButton* radio(QWidget* parent, QBoxLayout* row, const char* caption, const char* name) {
  auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  row->addWidget(b);
  return b;
}

// Creates the list empty; each window's fillControls loads its own departments. The list is
// returned so that a caller can change it further, as materialsSpec does to make it editable.
QComboBox* departmentList(QWidget* parent, QBoxLayout* row) {
  row->addWidget(new QLabel(QStringLiteral("科室名称"), parent));
  auto* departments = new QComboBox(parent);
  departments->setObjectName(QStringLiteral("edZXKSMC"));
  departments->setMaxVisibleItems(15);
  row->addWidget(departments);
  return departments;
}

// "按开单科室统计数量": the side and the kind the run counts.
QString countedBy(const QWidget& w) {
  return (CountsByOrdering(w) ? QStringLiteral("按开单科室") : QStringLiteral("按执行科室")) +
         (CountsQuantities(w) ? QStringLiteral("统计数量") : QStringLiteral("统计收入"));
}

// Hours run from 00 to 23 and each part is padded with zeros, so 8:05 in the morning prints as
// 08:05:00.
QString instant(const QDate& d, const QTime& t) {
  return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// Only one button of the pair is read: false means income, since ckSRTJ is then the checked one.
// The radios must already have been added to the window.
bool CountsQuantities(const QWidget& w) { return Control<QRadioButton>(w, "ckSLTJ")->isChecked(); }

bool CountsByOrdering(const QWidget& w) { return Control<QRadioButton>(w, "rbKDKS")->isChecked(); }

void AddDepartmentCrossRadios(QWidget* parent, QBoxLayout* row) {
  // Qt makes radio buttons exclusive among those of one parent, so each pair gets a parent of its
  // own. With a shared parent, checking "收入" would uncheck "按执行科室".
  auto* sideBox = new QWidget(parent);
  auto* side = new QHBoxLayout(sideBox);
  side->setContentsMargins(0, 0, 0, 0);
  radio(sideBox, side, "按处方科室(&K)", "rbKDKS");
  radio(sideBox, side, "按执行科室(&Z)", "rbZXKS")->setChecked(true);
  row->addWidget(sideBox);
  auto* kind = new QGroupBox(QStringLiteral("统计类别"), parent);
  kind->setObjectName(QStringLiteral("GroupBox2"));
  auto* kinds = new QHBoxLayout(kind);
  radio(kind, kinds, "数量(&S)", "ckSLTJ");
  radio(kind, kinds, "收入(&R)", "ckSRTJ")->setChecked(true);
  row->addWidget(kind);
}

// Takes the digits out of the field name and looks them up in the batch's column map. Any other
// field returns empty before a query is made. The min() yields exactly one row even when nothing
// matches; its null then becomes an empty text. Department numbers are compared as text, hence the
// cast.
QString DepartmentColumnCaption(Database& db, qint64 batch, const QString& field) {
  const auto m = departmentField().match(field.trimmed());
  if (!m.hasMatch()) return {};
  return db.scalar(QStringLiteral("select min(B.BMMC00) from BM_GHKSTJ_KSDY00 A, BM_BMBM00 B"
                                  " where A.GHKSBH = cast(B.BMBH00 as varchar(20)) and A.ID0000 = :id and A.BH0000 = :bh"),
                   {{QStringLiteral(":id"), batch}, {QStringLiteral(":bh"), m.captured(1)}})
      .toString()
      .trimmed();
}

// Fills in the parts both windows have in common. Call it before taking copies of inputs,
// prepareRun or adjustColumns to wrap them: called afterwards, it would overwrite the wrappers and
// their extra inputs would be lost.
void DeclareDepartmentCross(StatisticsSpec& s) {
  s.period = PeriodDefault::D2;
  s.list = ListPrint::L1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C2;
  s.report.failureCaption = QStringLiteral("住院科室项目统计失败!");
  s.report.hasShow = false;
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.specialCaption = QStringLiteral("特殊打印(&V)");
  s.report.run = rf::RunKind::R1;
  s.report.scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.report.captions.hidden = {QStringLiteral("BMBH00")};
  s.report.captions.floatFormat = QStringLiteral("#,###.00");
  // The keys are the names the selects give out, not those of the table: SFJE00 is the alias of
  // YPHJ00.
  s.report.captions.types.insert(QStringLiteral("SFJE00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  // The procedure depends on a radio the user may switch between runs, so it is chosen anew for
  // each run instead of once when the spec is built.
  s.report.prepareRun = [](const TfrmReportWindow& w, rf::ReportSpec& spec) {
    spec.procedure = CountsQuantities(w) ? QStringLiteral("SP_ZY_ZYKSXM_RBB000") : QStringLiteral("SP_ZY_ZYKSSR_SRRBB0");
  };
  // A blank department runs as every department, and says so.
  s.report.beforeRun = [](TfrmReportWindow& w) {
    // A filter set on the previous result must not carry over to the rows of the new one.
    w.DbGridEhFilter1->ClearFilter();
    auto* departments = Control<QComboBox>(w, "edZXKSMC");
    // The inputs send the text of the list, not its index, so a blank text has to be replaced by
    // that of the first entry, the one for all departments.
    if (departments->currentText().trimmed().isEmpty()) {
      departments->setCurrentIndex(0);
      departments->setEditText(departments->itemText(0));
    }
    return true;
  };
  // as_TJLB00 is "0" for the ordering and "1" for the executing department, so a newly opened
  // window sends "1". The department goes by name, without surrounding blanks.
  s.report.inputs = [](const TfrmReportWindow& w) {
    return std::vector<rf::ProcInput>{
        {QStringLiteral("as_TJLB00"), CountsByOrdering(w) ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("as_KSMC00"), Control<QComboBox>(w, "edZXKSMC")->currentText().trimmed()}};
  };
  // Each department column under its department's name, hidden without
  // one; the cells as counted.
  s.report.adjustColumns = [](const TfrmReportWindow&, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    // One query loads the whole map, instead of one for each of up to 400 columns.
    QHash<QString, QString> names;
    QSqlQuery q = db.select(QStringLiteral("select trim(A.BH0000), B.BMMC00 from BM_GHKSTJ_KSDY00 A, BM_BMBM00 B"
                                           " where A.GHKSBH = cast(B.BMBH00 as varchar(20)) and A.ID0000 = :id"),
                            {{QStringLiteral(":id"), batch}});
    while (q.next()) names.insert(q.value(0).toString(), q.value(1).toString().trimmed());
    // For SFXM07 the key is "07", which must equal the trimmed BH0000 exactly; "7" would not be
    // found. A missing key gives an empty caption, and that hides the column. Fields that are not
    // department columns keep their settings.
    for (GridColumnSpec& c : columns) {
      const auto m = departmentField().match(c.field);
      if (!m.hasMatch()) continue;
      c.caption = names.value(m.captured(1));
      c.visible = !c.caption.isEmpty();
      c.displayFormat.clear();
    }
  };
  // The words in brackets come from the radios as they stand when the line is built, for example
  // "(按执行科室统计收入)".
  s.periodLine = [](const TfrmStatisticsWindow& w) {
    const rf::ReportPeriod p = w.period();
    return QStringLiteral("时间:") + instant(p.fromDate, p.fromTime) + QStringLiteral(" 至 ") + instant(p.toDate, p.toTime) +
           QLatin1Char('(') + countedBy(w) + QLatin1Char(')');
  };
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    const rf::ReportPeriod p = w.period();
    // The unit follows the same radio that chooses the procedure: times for quantities, yuan for
    // income.
    f.QRLabel8 = CountsQuantities(w) ? QStringLiteral("单位: 次") : QStringLiteral("单位: 元");
    f.lblYY = QStringLiteral("日期:") + instant(p.fromDate, p.fromTime) + QStringLiteral("至") + instant(p.toDate, p.toTime) +
              QLatin1Char('(') + countedBy(w) + QLatin1Char(')');
  };
  s.specialTitleWhole = true;
}

// ---- 住院科室项目报表 ------------------------------------------------------------

namespace {

StatisticsSpec itemsSpec() {
  StatisticsSpec s = StatisticsOf(kTitle);
  DeclareDepartmentCross(s);
  s.change = ConditionChange::K2;
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.branch = true;
  // This select depends on no control, so it is set once; the materials window builds its own at
  // each run.
  s.report.select = TfrmZYSF_ZYKSXM_BB::Select();
  s.report.addControls = [](TfrmReportWindow& w, QBoxLayout* layout) {
    QWidget* g = w.GroupBox1;
    auto* first = new QHBoxLayout;
    departmentList(g, first);
    first->addWidget(new QLabel(QStringLiteral("发票项目"), g));
    auto* items = new TExpandComboBox(g);
    items->setObjectName(QStringLiteral("edfpxm00"));
    first->addWidget(items);
    first->addStretch();
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    AddDepartmentCrossRadios(g, second);
    second->addStretch();
    layout->addLayout(second);
  };
  // Departments are listed by name alone, because the name is what the procedure receives. Invoice
  // items carry their FPXMID as a value beside the name, with "0" for the entry of all.
  s.report.fillControls = [](TfrmReportWindow& w) {
    FillListWithAll(w.db(), Control<QComboBox>(w, "edZXKSMC"), QStringLiteral("所有科室"), QString(),
                    QStringLiteral("select BMMC00 from BM_BMBM00 where FLAG00 = '1'"
                                   " and BMXZ00 in ('0', '1', '4', '5', '9', '3', '2') order by BH0000"));
    FillListWithAll(w.db(), Control<TExpandComboBox>(w, "edfpxm00"), QStringLiteral("全 部"), QStringLiteral("0"),
                    QStringLiteral("select XMMC00, FPXMID from BM_FPXM00 order by FPXMID"));
  };
  // The shared inputs are copied before the member is replaced. The lambda holds its own copy
  // because s is gone once this function returns. The procedure then gets as_TJLB00, as_KSMC00 and
  // as_FPXMID.
  auto inputs = s.report.inputs;
  s.report.inputs = [inputs](const TfrmReportWindow& w) {
    std::vector<rf::ProcInput> in = inputs(w);
    in.push_back({QStringLiteral("as_FPXMID"), Control<TExpandComboBox>(w, "edfpxm00")->currentValue()});
    return in;
  };
  s.report.captions.named = {{QStringLiteral("XMMC00"), QStringLiteral("项目名称"), 20},
                             {QStringLiteral("BH0000"), QStringLiteral("编码"), 15},
                             {QStringLiteral("HSXMMC"), QStringLiteral("核算类别(按核算项目）"), 20},
                             {QStringLiteral("SFJE00"), QStringLiteral("单价"), 8},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0}};
  // The filter serves the item names only.
  s.report.doubleClick = [](TfrmReportWindow& w) {
    // Without a current cell the index is invalid and its column is -1, so validity is tested
    // before the column is looked up.
    const QModelIndex at = w.DBGridEh1->currentIndex();
    if (at.isValid() && w.Result->column(at.column()).field.compare(QStringLiteral("XMMC00"), Qt::CaseInsensitive) == 0)
      w.DbGridEhFilter1->ShowFilterDialog();
  };
  s.listTitle = [](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName.trimmed() + kTitle + QLatin1Char('(') +
           Control<TExpandComboBox>(w, "edfpxm00")->currentText() + QLatin1Char(')');
  };
  // Copies the function just assigned, so it must come after listTitle.
  s.specialTitle = s.listTitle;
  return s;
}

// Changes that close the result until the next run.
void closeOnChange(TfrmStatisticsWindow* w, std::initializer_list<const char*> radios) {
  // Switching a pair toggles two buttons, one off and one on; reacting only to the one turned on
  // closes the result once. With w as the context, the connections end with the window.
  for (const char* name : radios)
    QObject::connect(Control<QRadioButton>(*w, name), &QRadioButton::toggled, w, [w](bool on) {
      if (on) w->CloseResult();
    });
}

}  // namespace

TfrmZYSF_ZYKSXM_BB::TfrmZYSF_ZYKSXM_BB(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, itemsSpec(), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYKSXM_BB"));
  setWindowTitle(kTitle);
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(770, 439);
  // The department, the side and the kind close the result; the branch and the item do not.
  connect(Control<QComboBox>(*this, "edZXKSMC"), &QComboBox::currentIndexChanged, this, [this] { CloseResult(); });
  // The prints take their side, kind and unit from these radios, so rows counted under the earlier
  // choice must not stay open beside the new words. The lookups work here because the base
  // constructor has already built the controls from the spec.
  closeOnChange(this, {"rbKDKS", "rbZXKS", "ckSLTJ", "ckSRTJ"});
}

TfrmZYSF_ZYKSXM_BB::~TfrmZYSF_ZYKSXM_BB() = default;

// An item is joined only to rows whose BMMC00 is null, and a row stays only if it is the total or
// found its item; a row with any other BMMC00 drops out. The sort key 0 puts the total before the
// items, which follow by descending code: total, 0203, 0101. The total is recognised by the exact
// text '总 计', inner blank included.
QString TfrmZYSF_ZYKSXM_BB::Select() {
  QString columns;
  // Asks for all 400 department columns; those the run gave no department are hidden later by
  // adjustColumns.
  for (int n = 1; n <= 400; ++n) columns += QStringLiteral(", A.SFXM%1").arg(income::ColumnDigits(n));
  // An item of no accounting item shows a blank one, so the total is the
  // sum of the rows shown.
  return QStringLiteral("select A.BMBH00, case when A.BMMC00 = '总 计' then ' 总 计' else B.XMMC00 end XMMC00,"
                        " case when A.BMMC00 = '总 计' then '' else B.BH0000 end BH0000, C.HSXMMC, A.YPHJ00 SFJE00,"
                        " A.XMHJ00") +
         columns +
         QStringLiteral(" from BM_YYSFTJ A left join BM_YYSFXM B on B.SFXMID = A.BMBH00 and A.BMMC00 is null"
                        " left join BM_YYHSXM C on C.HSXMID = B.HSXMID where A.ID0000 = :lvID0000"
                        " and (A.BMMC00 = '总 计' or B.SFXMID is not null)"
                        " order by case when A.BMMC00 = '总 计' then 0 else 1 end, B.BH0000 desc");
}

// The member has the same name as the free function and hides it, so the call needs the namespace
// in front.
QString TfrmZYSF_ZYKSXM_BB::DepartmentColumnCaption(const QString& field) const {
  return statistics::DepartmentColumnCaption(db(), batch(), field);
}

// ---- 医院材料项目查询 ------------------------------------------------------------

namespace {

StatisticsSpec materialsSpec() {
  StatisticsSpec s = StatisticsOf(QStringLiteral("医院材料项目查询"));
  DeclareDepartmentCross(s);
  s.change = ConditionChange::K1;
  s.report.periodLabel = QStringLiteral("统计开始时间");
  s.report.addControls = [](TfrmReportWindow& w, QBoxLayout* layout) {
    QWidget* g = w.GroupBox1;
    auto* first = new QHBoxLayout;
    // A name can be typed here, so the text may be blank or match no entry; beforeRun replaces
    // only the blank one.
    departmentList(g, first)->setEditable(true);
    first->addStretch();
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    AddDepartmentCrossRadios(g, second);
    auto* list = new QGroupBox(QStringLiteral("材料"), g);
    auto* lists = new QHBoxLayout(list);
    radio(list, lists, "常用材料", "RadioButton1")->setChecked(true);
    radio(list, lists, "所有材料", "RadioButton2");
    second->addWidget(list);
    second->addStretch();
    layout->addLayout(second);
  };
  s.report.fillControls = [](TfrmReportWindow& w) {
    FillListWithAll(w.db(), Control<QComboBox>(w, "edZXKSMC"), QStringLiteral("所有科室"), QString(),
                    QStringLiteral("select BMMC00 from VW_ZY_KSSRMC order by BH0000"));
  };
  // No branch is chosen here: every branch.
  auto inputs = s.report.inputs;
  s.report.inputs = [inputs](const TfrmReportWindow& w) {
    std::vector<rf::ProcInput> in = inputs(w);
    in.push_back({QStringLiteral("as_YYID00"), QStringLiteral("0")});
    return in;
  };
  // The capture copies the shared function before the assignment replaces it. The shared part sets
  // the procedure, and this one adds a select that depends on the material radios and so is
  // rebuilt at each run.
  s.report.prepareRun = [prepare = s.report.prepareRun](const TfrmReportWindow& w, rf::ReportSpec& spec) {
    prepare(w, spec);
    QString columns;
    for (int n = 1; n <= 98; ++n) columns += QStringLiteral(", A.SFXM%1").arg(income::ColumnDigits(n));
    // The material items of the batch, common or any; each once.
    const bool common = Control<QRadioButton>(w, "RadioButton1")->isChecked();
    // The arg() applies to the last literal alone, the only one with a placeholder for the item
    // list. Testing with "in" rather than a join keeps an item single even if the list names it
    // twice. A row without a BMBH00 cannot pass that test.
    spec.select = QStringLiteral("select A.BMBH00, coalesce(B.XMMC00, '总 计') XMMC00, A.YPHJ00 SFJE00, A.XMHJ00") + columns +
                  QStringLiteral(" from BM_YYSFTJ A left join BM_YYSFXM B on B.SFXMID = A.BMBH00 where A.ID0000 = :lvID0000"
                                 " and A.BMBH00 in (select SFXMID from %1) order by B.BH0000 desc")
                      .arg(common ? QStringLiteral("XT_CYCLXM") : QStringLiteral("vw_zy_clxm00_all"));
  };
  s.footerRow = true;
  s.report.captions.named = {{QStringLiteral("XMMC00"), QStringLiteral("项目名称"), 20},
                             {QStringLiteral("SFJE00"), QStringLiteral("单价"), 8},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0}};
  // Each captioned department column summed under itself, the whole too.
  s.report.adjustColumns = [adjust = s.report.adjustColumns](const TfrmReportWindow& w, Database& db, qint64 batch,
                                                             std::vector<GridColumnSpec>& columns) {
    // Must run first: the loop below reads the visibility it sets. With SFXM07 mapped and SFXM08
    // not, SFXM07 gets a sum in the footer, while SFXM08 is hidden and gets none. The unit price
    // SFJE00 is left without a sum.
    adjust(w, db, batch, columns);
    for (GridColumnSpec& c : columns) {
      if (c.field.compare(QStringLiteral("XMMC00"), Qt::CaseInsensitive) == 0) {
        c.footer = GridFooter::StaticText;
        c.footerText = QStringLiteral("合计:");
      } else if (c.field.compare(QStringLiteral("XMHJ00"), Qt::CaseInsensitive) == 0 ||
                 (departmentField().match(c.field).hasMatch() && c.visible)) {
        c.footer = GridFooter::Sum;
      }
    }
  };
  s.listTitle = [](const TfrmStatisticsWindow&) { return Session().HospitalShortName.trimmed() + kTitle; };
  s.specialTitle = s.listTitle;
  return s;
}

}  // namespace

Tfrm_clcxtj::Tfrm_clcxtj(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, materialsSpec(), parent) {
  setObjectName(QStringLiteral("frm_clcxtj"));
  setWindowTitle(QStringLiteral("医院材料项目查询"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
}

Tfrm_clcxtj::~Tfrm_clcxtj() = default;

// Reads the radio as it stands now, the same test prepareRun makes when it picks the item list.
bool Tfrm_clcxtj::commonOnly() const { return Control<QRadioButton>(*this, "RadioButton1")->isChecked(); }

// Answers from the column map of the current batch, so the same field can name another department
// after the next run.
QString Tfrm_clcxtj::GetDeptCaption(const QString& field) const {
  return statistics::DepartmentColumnCaption(db(), batch(), field);
}

}  // namespace his::statistics

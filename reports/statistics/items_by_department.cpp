#include "reports/statistics/items_by_department.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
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
using Self = TfrmZYSF_ZYKSXM_BB;

namespace {

constexpr int kDepartments = 400;
const QString kTitle = QStringLiteral("住院科室项目报表");

QRadioButton* radio(QWidget* parent, QBoxLayout* row, const char* caption, const char* name) {
  auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  row->addWidget(b);
  return b;
}

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* first = new QHBoxLayout;
  first->addWidget(new QLabel(QStringLiteral("科室名称"), g));
  auto* departments = new QComboBox(g);
  departments->setObjectName(QStringLiteral("edZXKSMC"));
  departments->setMaxVisibleItems(15);
  first->addWidget(departments);
  first->addWidget(new QLabel(QStringLiteral("发票项目"), g));
  auto* items = new TExpandComboBox(g);
  items->setObjectName(QStringLiteral("edfpxm00"));
  first->addWidget(items);
  first->addStretch();
  layout->addLayout(first);
  auto* second = new QHBoxLayout;
  auto* sideBox = new QWidget(g);
  auto* side = new QHBoxLayout(sideBox);
  side->setContentsMargins(0, 0, 0, 0);
  radio(sideBox, side, "按处方科室(&K)", "rbKDKS");
  radio(sideBox, side, "按执行科室(&Z)", "rbZXKS")->setChecked(true);
  second->addWidget(sideBox);
  auto* kind = new QGroupBox(QStringLiteral("统计类别"), g);
  kind->setObjectName(QStringLiteral("GroupBox2"));
  auto* kinds = new QHBoxLayout(kind);
  radio(kind, kinds, "数量(&S)", "ckSLTJ");
  radio(kind, kinds, "收入(&R)", "ckSRTJ")->setChecked(true);
  second->addWidget(kind);
  second->addStretch();
  layout->addLayout(second);
}

void fillControls(TfrmReportWindow& w) {
  Database& db = w.db();
  auto* departments = Control<QComboBox>(w, "edZXKSMC");
  {
    const QSignalBlocker quiet(departments);
    departments->clear();
    departments->addItem(QStringLiteral("所有科室"));
    QSqlQuery q = db.select(QStringLiteral("select BMMC00 from BM_BMBM00 where FLAG00 = '1'"
                                           " and BMXZ00 in ('0', '1', '4', '5', '9', '3', '2') order by BH0000"));
    while (q.next()) departments->addItem(q.value(0).toString().trimmed());
    q.finish();
    departments->setCurrentIndex(0);
  }
  auto* items = Control<TExpandComboBox>(w, "edfpxm00");
  const QSignalBlocker quiet(items);
  items->clear();
  items->addItem(QStringLiteral("全 部"));
  QStringList values{QStringLiteral("0")};
  QSqlQuery q = db.select(QStringLiteral("select XMMC00, FPXMID from BM_FPXM00 order by FPXMID"));
  while (q.next()) {
    items->addItem(q.value(0).toString().trimmed());
    values << q.value(1).toString().trimmed();
  }
  q.finish();
  items->setValues(values);
  items->setCurrentIndex(0);
}

// "(按开单科室统计数量)": the side and the kind the run counted.
QString countedBy(const Self& w) {
  return (w.byOrdering() ? QStringLiteral("按开单科室") : QStringLiteral("按执行科室")) +
         (w.quantities() ? QStringLiteral("统计数量") : QStringLiteral("统计收入"));
}

}  // namespace

StatisticsSpec itemsSpec(Self* self) {
  StatisticsSpec s = StatisticsOf(kTitle);
  s.report.failureCaption = QStringLiteral("住院科室项目统计失败!");
  s.period = PeriodDefault::D2;
  s.change = ConditionChange::K2;
  s.list = ListPrint::L1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C2;
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.branch = true;
  s.report.hasShow = false;
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.specialCaption = QStringLiteral("特殊打印(&V)");
  s.report.addControls = addControls;
  s.report.fillControls = fillControls;
  s.report.run = rf::RunKind::R1;
  s.report.select = Self::Select();
  s.report.scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  s.report.captions.named = {{QStringLiteral("XMMC00"), QStringLiteral("项目名称"), 20},
                             {QStringLiteral("BH0000"), QStringLiteral("编码"), 15},
                             {QStringLiteral("HSXMMC"), QStringLiteral("核算类别(按核算项目）"), 20},
                             {QStringLiteral("SFJE00"), QStringLiteral("单价"), 8},
                             {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 0}};
  s.report.captions.hidden = {QStringLiteral("BMBH00")};
  s.report.captions.floatFormat = QStringLiteral("#,###.00");
  s.report.captions.types.insert(QStringLiteral("SFJE00"), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("XMHJ00"), GridValueType::Money);
  s.report.prepareRun = [self](const TfrmReportWindow&, rf::ReportSpec& spec) {
    spec.procedure = self->quantities() ? QStringLiteral("SP_ZY_ZYKSXM_RBB000") : QStringLiteral("SP_ZY_ZYKSSR_SRRBB0");
  };
  s.report.beforeRun = [](TfrmReportWindow& w) {
    w.DbGridEhFilter1->ClearFilter();
    auto* departments = Control<QComboBox>(w, "edZXKSMC");
    if (departments->currentText().trimmed().isEmpty()) departments->setCurrentIndex(0);
    return true;
  };
  s.report.inputs = [self](const TfrmReportWindow&) {
    return std::vector<rf::ProcInput>{
        {QStringLiteral("as_TJLB00"), self->byOrdering() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("as_KSMC00"), Control<QComboBox>(*self, "edZXKSMC")->currentText().trimmed()},
        {QStringLiteral("as_FPXMID"), Control<TExpandComboBox>(*self, "edfpxm00")->currentValue()}};
  };
  // Each department column under its department's name, hidden without one;
  // the cells as they are counted.
  s.report.adjustColumns = [self](const TfrmReportWindow&, Database& db, qint64 batch, std::vector<GridColumnSpec>& columns) {
    self->runBatch_ = batch;
    QHash<QString, QString> names;
    QSqlQuery q = db.select(QStringLiteral("select trim(A.BH0000), B.BMMC00 from BM_GHKSTJ_KSDY00 A, BM_BMBM00 B"
                                           " where A.GHKSBH = cast(B.BMBH00 as varchar(20)) and A.ID0000 = :id"),
                            {{QStringLiteral(":id"), batch}});
    while (q.next()) names.insert(q.value(0).toString(), q.value(1).toString().trimmed());
    static const QRegularExpression department(QStringLiteral("^SFXM(\\d{2,3})$"), QRegularExpression::CaseInsensitiveOption);
    for (GridColumnSpec& c : columns) {
      const auto m = department.match(c.field);
      if (!m.hasMatch()) continue;
      c.caption = names.value(m.captured(1));
      c.visible = !c.caption.isEmpty();
      c.displayFormat.clear();
    }
  };
  // The filter serves the item names only.
  s.report.doubleClick = [](TfrmReportWindow& w) {
    const QModelIndex at = w.DBGridEh1->currentIndex();
    if (at.isValid() && w.Result->column(at.column()).field.compare(QStringLiteral("XMMC00"), Qt::CaseInsensitive) == 0)
      w.DbGridEhFilter1->ShowFilterDialog();
  };
  const auto title = [](const TfrmStatisticsWindow& w) {
    return Session().HospitalShortName.trimmed() + kTitle + QLatin1Char('(') +
           Control<TExpandComboBox>(w, "edfpxm00")->currentText() + QLatin1Char(')');
  };
  s.listTitle = title;
  s.specialTitle = title;
  s.specialTitleWhole = true;
  s.periodLine = [self](const TfrmStatisticsWindow& w) {
    const rf::ReportPeriod p = w.period();
    return QStringLiteral("时间:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" 至 ") + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('(') + countedBy(*self) + QLatin1Char(')');
  };
  s.listLabels = [self](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    const rf::ReportPeriod p = w.period();
    f.QRLabel8 = self->quantities() ? QStringLiteral("单位: 次") : QStringLiteral("单位: 元");
    f.lblYY = QStringLiteral("日期:") + p.fromDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
              p.fromTime.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("至") + p.toDate.toString(QStringLiteral("yyyy-MM-dd")) +
              QLatin1Char(' ') + p.toTime.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('(') + countedBy(*self) + QLatin1Char(')');
  };
  return s;
}

TfrmZYSF_ZYKSXM_BB::TfrmZYSF_ZYKSXM_BB(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, itemsSpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYKSXM_BB"));
  setWindowTitle(kTitle);
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  resize(770, 439);
  // The department, the side and the kind close the result; the branch and the item do not.
  connect(Control<QComboBox>(*this, "edZXKSMC"), &QComboBox::currentIndexChanged, this, [this] { CloseResult(); });
  for (const char* name : {"rbKDKS", "rbZXKS", "ckSLTJ", "ckSRTJ"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::toggled, this, [this](bool on) {
      if (on) CloseResult();
    });
}

TfrmZYSF_ZYKSXM_BB::~TfrmZYSF_ZYKSXM_BB() = default;

bool TfrmZYSF_ZYKSXM_BB::quantities() const { return Control<QRadioButton>(*this, "ckSLTJ")->isChecked(); }

bool TfrmZYSF_ZYKSXM_BB::byOrdering() const { return Control<QRadioButton>(*this, "rbKDKS")->isChecked(); }

QString TfrmZYSF_ZYKSXM_BB::Select() {
  QString columns;
  for (int n = 1; n <= kDepartments; ++n) columns += QStringLiteral(", A.SFXM%1").arg(income::ColumnDigits(n));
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

QString TfrmZYSF_ZYKSXM_BB::DepartmentColumnCaption(const QString& field) const {
  static const QRegularExpression department(QStringLiteral("^SFXM(\\d{2,3})$"), QRegularExpression::CaseInsensitiveOption);
  const auto m = department.match(field.trimmed());
  if (!m.hasMatch()) return {};
  return db().scalar(QStringLiteral("select min(B.BMMC00) from BM_GHKSTJ_KSDY00 A, BM_BMBM00 B"
                                    " where A.GHKSBH = cast(B.BMBH00 as varchar(20)) and A.ID0000 = :id and A.BH0000 = :bh"),
                     {{QStringLiteral(":id"), runBatch_ ? runBatch_ : batch()}, {QStringLiteral(":bh"), m.captured(1)}})
      .toString()
      .trimmed();
}

}  // namespace his::statistics

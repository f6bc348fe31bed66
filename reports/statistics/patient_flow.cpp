/*
 * Counts patient flow with a stored procedure that returns the id of a batch of figures, and shows
 * that batch on a day page or a period page through a view. flowSpec describes the window to the
 * base class by callbacks that lead back to the window object. Run makes the batch for the page
 * shown and keeps its id in batches_, where the page's compose callback finds it, so Run has to
 * come before the page's query. Closing the window drops the batches still held.
 */
#include "reports/statistics/patient_flow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::ListedColumn;
using rf::TfrmReportWindow;
using GF = GridFooter;
using Self = TfrmBq_Brldtj;

namespace {

// The callbacks get a const base reference but need this class's members. The static_cast checks
// nothing at run time, so flowSpec may serve only a TfrmBq_Brldtj.
Self& window(const TfrmStatisticsWindow& w) { return const_cast<Self&>(static_cast<const Self&>(w)); }

// The object names set here are the keys by which Control finds the inputs later, in the
// constructor, Run and the getters, so a rename has to be made in all of them.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  auto* kind = new TExpandComboBox(g);
  kind->setObjectName(QStringLiteral("ExpandComboBox1"));
  kind->addItems({QStringLiteral("全部病人"), QStringLiteral("正常住院病人"), QStringLiteral("临时住院病人")});
  // Values run parallel to the captions above: the second caption gives "1", which procedure()
  // tests.
  kind->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
  row->addWidget(kind);
  auto* grouping = new QGroupBox(QStringLiteral("统计方式"), g);
  auto* inner = new QHBoxLayout(grouping);
  for (const auto& [caption, name] : {std::pair{"病区", "RadioButton1"}, std::pair{"科室", "RadioButton2"},
                                      std::pair{"病区-科室", "RadioButton3"}}) {
    auto* b = new QRadioButton(QString::fromUtf8(caption), grouping);
    b->setObjectName(QString::fromLatin1(name));
    inner->addWidget(b);
  }
  Control<QRadioButton>(w, "RadioButton1")->setChecked(true);
  row->addWidget(grouping);
  auto* branch = new TExpandComboBox(g);
  branch->setObjectName(QStringLiteral("edYYJC00"));
  auto* label = new QLabel(QStringLiteral("分院"), g);
  label->setBuddy(branch);
  row->addWidget(label);
  row->addWidget(branch);
  row->addStretch();
  layout->addLayout(row);
}

// One field can hold different figures on the two pages: TEMP06 is open beds for a day but
// patients at the end for a period, and TEMP07 is empty beds or bed days. The bed days get no
// footer sum.
std::vector<ListedColumn> pageColumns(bool period) {
  if (!period)
    return {{"BMMC00", "病区名称", 117, GF::StaticText, "合计："}, {"KSMC00", "科室名称", 100},
            {"TEMP01", "在院人数", 109, GF::Sum, "", {}, "0"},      {"TEMP02", "入院人数", 73, GF::Sum, "", {}, "0"},
            {"TEMP03", "出院登记人数", 93, GF::Sum, "", {}, "0"},   {"TEMP04", "转入人数", 70, GF::Sum, "", {}, "0"},
            {"TEMP05", "转出人数", 69, GF::Sum, "", {}, "0"},       {"TEMP06", "开放床位数", 77, GF::Sum, "", {}, "0"},
            {"TEMP07", "空床数", 53, GF::Sum, "", {}, "0"},         {"TEMP08", "加床数", 55, GF::Sum, "", {}, "0"}};
  return {{"BMMC00", "病区名称", 150, GF::StaticText, "合计："}, {"KSMC00", "科室名称", 100},
          {"TEMP01", "期初在院人数", 137, GF::Sum, "", {}, "0"}, {"TEMP02", "入院人数", 69, GF::Sum, "", {}, "0"},
          {"TEMP03", "出院人数", 69, GF::Sum, "", {}, "0"},      {"TEMP04", "转入人数", 69, GF::Sum, "", {}, "0"},
          {"TEMP05", "转出人数", 69, GF::Sum, "", {}, "0"},      {"TEMP06", "期末在院人数", 96, GF::Sum, "", {}, "0"},
          {"TEMP07", "床日数", 69, GF::None, "", {}, "0"}};
}

}  // namespace

// Called before the base class is constructed, so self may only be stored in the callbacks here,
// not used.
StatisticsSpec flowSpec(Self* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("病人流动统计"));
  s.period = PeriodDefault::D1;
  s.change = ConditionChange::K1;
  s.list = ListPrint::L4;
  s.special = SpecialPrint::None;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("统计日期");
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.printAlways = true;
  s.report.hasShow = false;
  s.report.hasSpecial = false;
  s.report.addControls = addControls;
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.beforeRun = [self](TfrmReportWindow&) { return self->CheckPeriod(); };
  // The order false, true puts the day page at index 0 and the period page at 1, matching kDay and
  // kPeriod, which also index batches_.
  for (const bool period : {false, true}) {
    ResultPage p;
    p.caption = period ? QStringLiteral("区间统计(&Q)") : QStringLiteral("日统计(&T)");
    p.gridName = period ? QStringLiteral("DBGridEh2") : QStringLiteral("Dbgrideh1");
    p.compose = [period](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
      const Self& r = window(w);
      // Ward-and-department differs from department alone in the view read here and in what
      // Retitle sets; the procedure gets grouping "1" for both.
      sql = r.byWardAndDepartment()
                ? QStringLiteral("select * from vw_zy_bq_brldtj where ID0000 = :lvID0000 order by BMBH00, KSBH00")
                : QStringLiteral("select * from vw_bq_brldtj where ID0000 = :lvID0000 order by PXXH00, BH0000, BMBH00");
      binds = {{QStringLiteral(":lvID0000"), r.pageBatch(period ? Self::kPeriod : Self::kDay)}};
    };
    p.columns = pageColumns(period);
    p.adjustColumns = [](const TfrmStatisticsWindow& w, Database&, std::vector<GridColumnSpec>& columns) {
      window(w).Retitle(columns);
    };
    s.pages.push_back(std::move(p));
  }
  s.runBatches = [self](TfrmStatisticsWindow&) { return self->Run(); };
  s.periodLine = [](const TfrmStatisticsWindow& w) {
    const QString from = w.edFromDate->date().toString(QStringLiteral("yyyy.MM.dd"));
    return QStringLiteral("统计日期: ") + from +
           (w.currentPage() == Self::kPeriod ? QStringLiteral(" 至 ") + w.edToDate->date().toString(QStringLiteral("yyyy.MM.dd"))
                                             : QString());
  };
  s.listTitle = [](const TfrmStatisticsWindow&) { return Session().HospitalShortName.trimmed() + QStringLiteral("病人流动统计"); };
  s.listLabels = [](const TfrmStatisticsWindow&, printing::TfrmMZSF_PreviewSFRBB& f) { f.QRLabel8.clear(); };
  return s;
}

TfrmBq_Brldtj::TfrmBq_Brldtj(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, flowSpec(this), parent) {
  setObjectName(QStringLiteral("frmBq_Brldtj"));
  setWindowTitle(QStringLiteral("病人流动统计"));
  BtnQuery->setText(QStringLiteral("查询(&U)"));
  BtnQuery->setObjectName(QStringLiteral("TBtnQuery"));
  resize(727, 450);
  // Unless the parameter is Y this choice stays hidden, which leaves ward, checked by addControls,
  // and department.
  Control<QRadioButton>(*this, "RadioButton3")->setVisible(Params().ParamBRLDTJ_BQ_KS.trimmed() == QLatin1String("Y"));
  // "至" and the last day only on the period page.
  auto* until = findChild<QLabel*>(QStringLiteral("lblUntil"));
  const auto pageShown = [this, until](int page) {
    edToDate->setVisible(page == kPeriod);
    if (until) until->setVisible(page == kPeriod);
  };
  connect(PageControl1, &QTabBar::currentChanged, this, pageShown);
  // Called by hand because the tab signal comes only on a change, and the end date must be hidden
  // from the start.
  pageShown(kDay);
  auto* branch = Control<TExpandComboBox>(*this, "edYYJC00");
  try {
    // Values and captions grow in step: "0" for all branches, then one YYID00 per row. They are
    // joined after the loop, once both are complete.
    QStringList values{QStringLiteral("0")};
    branch->addItem(QStringLiteral("全 部"));
    QSqlQuery q = db.select(QStringLiteral(" select * from XT_YYXX00 where 1=1"));
    // The query selects every column, so the positions are looked up by name, once, before the
    // rows are walked.
    const int id = q.record().indexOf(QStringLiteral("YYID00")), shortName = q.record().indexOf(QStringLiteral("YYJC00"));
    while (q.next()) {
      branch->addItem(q.value(shortName).toString().trimmed());
      values << q.value(id).toString().trimmed();
    }
    q.finish();
    db.rollback();
    branch->setValues(values);
    branch->setCurrentIndex(0);
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
}

TfrmBq_Brldtj::~TfrmBq_Brldtj() = default;

bool TfrmBq_Brldtj::CheckPeriod() {
  // Equal dates pass, so a period of one day can be run.
  if (edToDate->date() < edFromDate->date()) {
    ShowWarningBox(QStringLiteral("开始日期大于或等于终止日期！"));
    return false;
  }
  return true;
}

QString TfrmBq_Brldtj::groupingCode() const {
  return Control<QRadioButton>(*this, "RadioButton1")->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
}

bool TfrmBq_Brldtj::byWardAndDepartment() const { return Control<QRadioButton>(*this, "RadioButton3")->isChecked(); }

QString TfrmBq_Brldtj::procedure() const {
  // All stays ("0") and temporary ones ("2") share the second procedure; Run tells them apart with
  // AS_TJFS00, "0" for all and "1" for temporary.
  return Control<TExpandComboBox>(*this, "ExpandComboBox1")->currentValue() == QLatin1String("1") ? QStringLiteral("SP_ZY_BQ_BRLDTJ")
                                                                                                    : QStringLiteral("SP_ZY_ZY_BRLDTJ");
}

QString TfrmBq_Brldtj::branchValue() const {
  const QString v = Control<TExpandComboBox>(*this, "edYYJC00")->currentValue();
  return v.isEmpty() ? QStringLiteral("0") : v;
}

void TfrmBq_Brldtj::Retitle(std::vector<GridColumnSpec>& columns) const {
  const bool departments = Control<QRadioButton>(*this, "RadioButton2")->isChecked();
  // The bed days where this site counts them, titled as the second site titles them.
  const bool bedDays = rf::HospitalSwitchOn(QStringLiteral("BRLDTJ_CRS"), Session().HospitalId) ||
                       rf::HospitalSwitchOn(QStringLiteral("BRLDTJ_QMLJRS"), Session().HospitalId);
  for (GridColumnSpec& c : columns) {
    const QString f = c.field.toUpper();
    if (f == QLatin1String("BMMC00")) c.caption = departments ? QStringLiteral("科室名称") : QStringLiteral("病区名称");
    if (f == QLatin1String("KSMC00")) c.visible = byWardAndDepartment();
    // The page is tested too, because on the day page TEMP07 is empty beds and stays as it is. On
    // the period page it shows if either switch is on: BRLDTJ_QMLJRS changes its caption, while
    // BRLDTJ_CRS alone leaves it as 床日数.
    if (f == QLatin1String("TEMP07") && currentPage() == kPeriod) {
      c.visible = bedDays;
      if (rf::HospitalSwitchOn(QStringLiteral("BRLDTJ_QMLJRS"), Session().HospitalId)) c.caption = QStringLiteral("期末累计人数");
    }
  }
}

bool TfrmBq_Brldtj::Run() {
  // Read once, so the end date sent and the slot filled belong to the same page.
  const int page = currentPage();
  const auto day = [](const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); };
  try {
    TransactionGuard tx(db());
    // Both pages' earlier figures go: only the page shown is read again.
    for (qint64& b : batches_)
      if (b > 0) db().exec(QStringLiteral("delete from ZY_BRLDTJ00 where ID0000 = :id"), {{QStringLiteral(":id"), b}});
    batches_ = {};
    StoredProc p(db(), procedure());
    p.set(QStringLiteral("PSTARTRQ"), day(edFromDate));
    // The day page sends an empty end date, whatever the hidden edit holds.
    p.set(QStringLiteral("PENDRQ00"), page == kPeriod ? day(edToDate) : QString());
    p.set(QStringLiteral("PBQKSBZ0"), groupingCode().toDouble());
    p.set(QStringLiteral("PYYID00"), branchValue());
    if (procedure() == QLatin1String("SP_ZY_ZY_BRLDTJ"))
      p.set(QStringLiteral("AS_TJFS00"),
            Control<TExpandComboBox>(*this, "ExpandComboBox1")->currentValue() == QLatin1String("2") ? QStringLiteral("1")
                                                                                                      : QStringLiteral("0"));
    p.exec();
    const QString flag = p.get(QStringLiteral("PFLAG00")).toString().trimmed();
    // Anything but "0" is taken as the procedure's own message: its work is undone and the text is
    // shown as it came.
    if (flag != QLatin1String("0")) {
      tx.rollback();
      ShowMessageDialog(spec().failureCaption, flag);
      return false;
    }
    const qint64 batch = p.get(QStringLiteral("AD_ID0000")).toLongLong();
    tx.commit();
    // Kept only after the commit, so a batch whose commit threw is not remembered.
    batches_[size_t(page)] = batch;
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  return true;
}

void TfrmBq_Brldtj::closeEvent(QCloseEvent* event) {
  // The last run's rows are still in ZY_BRLDTJ00 when the window closes, as Run deletes only those
  // of earlier runs.
  DropBatches(db(), QStringLiteral("ZY_BRLDTJ00"), {&batches_[kDay], &batches_[kPeriod]});
  TfrmStatisticsWindow::closeEvent(event);
}

}  // namespace his::statistics

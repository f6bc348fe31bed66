/*
 * Describes the report as a StatisticsSpec whose callbacks read the window's controls at the
 * moment they are called. The controls made by addControls are known only by their object names,
 * and the three small getters find them again by those names. From the getters' answers prepareRun
 * picks the headings and inputs picks the procedure's arguments, so both must go on reading the
 * same getters or the headings will not match the rows.
 */
#include "reports/statistics/borrowed_beds.h"

#include <QBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "core/widgets/input_controls.h"
#include "report_framework/report_run_service.h"
#include "reports/income/income_lines.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TfrmZYSF_ZYBRJCFYTJ;

namespace {

constexpr int kColumns = 80;

// The cast is unchecked; it holds because specOf is local to this file and is passed only to the
// constructor of this class.
const Self& window(const TfrmReportWindow& w) { return static_cast<const Self&>(w); }

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  // Each pair gets a box of its own because Qt makes radio buttons under one parent exclude each
  // other. With all four directly in the group box, choosing "结算时间" would clear the choice between
  // detail and summary.
  const auto pair = [&](const char* first, const char* firstName, const char* second, const char* secondName, bool firstOn) {
    auto* box = new QWidget(g);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* a = new QRadioButton(QString::fromUtf8(first), box);
    a->setObjectName(QLatin1String(firstName));
    auto* b = new QRadioButton(QString::fromUtf8(second), box);
    b->setObjectName(QLatin1String(secondName));
    (firstOn ? a : b)->setChecked(true);
    l->addWidget(a);
    l->addWidget(b);
    row->addWidget(box);
  };
  pair("记账时间", "ckJZSJ", "结算时间", "ckJSSJ", true);
  row->addWidget(new QLabel(QStringLiteral("统计类别"), g));
  auto* level = new TExpandComboBox(g);
  level->setObjectName(QStringLiteral("ExpandComboBox1"));
  level->addItems({QStringLiteral("一级核算项目"), QStringLiteral("二级核算项目")});
  // Runs parallel to the captions above: index 0 yields "1", which itemLevel() returns, inputs
  // sends as AS_HSLB00 and prepareRun compares with "2".
  level->setValues({QStringLiteral("1"), QStringLiteral("2")});
  level->setCurrentIndex(0);
  row->addWidget(level);
  pair("费用明细表", "rb_FYMXB", "费用汇总表", "rb_fyhzb", false);
  row->addStretch();
  layout->addLayout(row);
}

StatisticsSpec specOf() {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院病人借床费用统计"));
  s.report.failureCaption = QStringLiteral("住院病人借床费用统计报表失败!");
  s.period = PeriodDefault::D2;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  s.report.hasPrint = false;
  s.report.hasShow = false;
  s.report.hasSpecial = true;
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.addControls = addControls;
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_JCFYTJBB");
  s.report.scratchTables = {QStringLiteral("BM_YYSFTJ"), QStringLiteral("BM_GHKSTJ_KSDY00")};
  QString items;
  // Each piece starts with its own comma, so the list can follow XMHJ00 directly at %1.
  for (int n = 1; n <= kColumns; ++n) items += QStringLiteral(", A.SFXM") + income::ColumnDigits(n);
  s.report.select = QStringLiteral("select A.BZSM01, A.BZSM02, A.BZSM03, A.XMHJ00%1 from BM_YYSFTJ A"
                                   " where A.ID0000 = :lvID0000 order by A.YSZID0, A.BZSM01, A.BZSM02")
                        .arg(items);
  s.report.captions.itemWidth = 12;
  // The columns BZSM01 to BZSM03 carry different things in the two layouts, so their headings are
  // set anew for the run: the first is "所在科室" in the summary but "住院号" in the detail.
  s.report.prepareRun = [](const TfrmReportWindow& w, rf::ReportSpec& spec) {
    const Self& r = window(w);
    const bool summary = r.summary();
    spec.captions.named = {{QStringLiteral("BZSM01"), summary ? QStringLiteral("所在科室") : QStringLiteral("住院号"), 10},
                           {QStringLiteral("BZSM02"), summary ? QStringLiteral("借用病区") : QStringLiteral("所在科室"), 10},
                           {QStringLiteral("BZSM03"), summary ? QStringLiteral("人次") : QStringLiteral("借用科室"), 10},
                           {QStringLiteral("XMHJ00"), QStringLiteral("合 计"), 14}};
    spec.captions.items = r.itemLevel() == QLatin1String("2") ? rf::ItemCaptions::SecondLevelMap : rf::ItemCaptions::FirstLevelMap;
  };
  // AS_CXFS00 is fixed at "0", while AD_CXFS00, one letter apart, carries the summary choice. With
  // the controls as first built, AS_TJLB00 is "0", AS_HSLB00 "1" and AD_CXFS00 "1".
  s.report.inputs = [](const TfrmReportWindow& w) {
    const Self& r = window(w);
    return std::vector<rf::ProcInput>{{QStringLiteral("AS_KSBH00"), -1},
                                      {QStringLiteral("AS_TJLB00"), r.bySettlement() ? QStringLiteral("1") : QStringLiteral("0")},
                                      {QStringLiteral("AS_BBLB00"), QStringLiteral("0")},
                                      {QStringLiteral("AS_HSLB00"), r.itemLevel()},
                                      {QStringLiteral("AS_CXFS00"), QStringLiteral("0")},
                                      {QStringLiteral("ad_YSZID0"), -1},
                                      {QStringLiteral("AD_CXFS00"), r.summary() ? QStringLiteral("1") : QStringLiteral("0")}};
  };
  s.periodLine = [](const TfrmStatisticsWindow& w) { return rf::PeriodText(QStringLiteral("统计时间"), w.period()); };
  return s;
}

}  // namespace

// specOf() is evaluated before the base window exists, so whatever depends on a control has to sit
// in a callback.
TfrmZYSF_ZYBRJCFYTJ::TfrmZYSF_ZYBRJCFYTJ(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(), parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYBRJCFYTJ"));
  setWindowTitle(QStringLiteral("住院病人借床费用统计"));
  BtnQuery->setText(QStringLiteral("统计"));
  setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmZYSF_ZYBRJCFYTJ::~TfrmZYSF_ZYBRJCFYTJ() = default;

QString TfrmZYSF_ZYBRJCFYTJ::itemLevel() const { return Control<TExpandComboBox>(*this, "ExpandComboBox1")->currentValue(); }
bool TfrmZYSF_ZYBRJCFYTJ::bySettlement() const { return Control<QRadioButton>(*this, "ckJSSJ")->isChecked(); }
bool TfrmZYSF_ZYBRJCFYTJ::summary() const { return Control<QRadioButton>(*this, "rb_fyhzb")->isChecked(); }

QString TfrmZYSF_ZYBRJCFYTJ::AccountingItemCaption(const QString& field, qint64 batch) const {
  // The namespace must be spelled out, since the bare name would find this member and not the free
  // function.
  return statistics::AccountingItemCaption(db(), field.trimmed(), itemLevel() == QLatin1String("2"), batch);
}

}  // namespace his::statistics

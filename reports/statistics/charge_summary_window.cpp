/*
 * Builds the itemised charge query for inpatients as a specification for the generic statistics
 * window: controls, procedure inputs, one page with its select, and a print action. The inputs are
 * created under object names and looked up again by those names when the lists are filled, a run
 * starts or the heading is printed, so a renamed control has to be renamed in its readers too. A
 * run passes the inputs to SP_ZY_JZSFMXCX, and the page then reads the rows of a single ID0000
 * from BM_YYSFTJ. Printing hands the grid to the grid printer with a heading put together from the
 * same controls.
 */
#include "reports/statistics/charge_summary_window.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "patients/unit_picker_form.h"
#include "printing/print_grid_form.h"

namespace his::statistics {

using report_framework::Control;
using report_framework::TfrmReportWindow;

namespace {

QLineEdit* edit(const TfrmReportWindow& w, const char* name) { return Control<QLineEdit>(w, name); }
TExpandComboBox* combo(const TfrmReportWindow& w, const char* name) { return Control<TExpandComboBox>(w, name); }

// The space bar in the unit's name opens the contracted-unit picker.
class UnitKey : public QObject {
 public:
  // The box is both the parent and the watched object, so the filter is deleted together with it
  // and box_ cannot outlive it.
  explicit UnitKey(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Other events return false and reach the edit as usual. A space is swallowed even when no
    // unit is picked, so it never enters the name by key.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) return false;
    if (const auto unit = patients::PickContractedUnit(box_->window())) box_->setText(unit->value(QStringLiteral("DWMC00")).toString().trimmed());
    return true;
  }

 private:
  QLineEdit* box_;
};

void addControls(TfrmReportWindow& w, QBoxLayout* box) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  const auto labelled = [&](const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, g);
    label->setBuddy(input);
    row->addWidget(label);
    row->addWidget(input);
  };
  auto* number = new QLineEdit(g);
  number->setObjectName(QStringLiteral("ZYH000"));
  labelled(QStringLiteral("住院号"), number);
  auto* centre = new TExpandComboBox(g);
  centre->setObjectName(QStringLiteral("edYBZXMC"));
  labelled(QStringLiteral("医保中心"), centre);
  auto* unit = new QLineEdit(g);
  unit->setObjectName(QStringLiteral("edTYDWMC"));
  labelled(QStringLiteral("单位名称"), unit);
  // Not kept anywhere: the edit owns the filter from here on.
  new UnitKey(unit);
  auto* branch = new TExpandComboBox(g);
  branch->setObjectName(QStringLiteral("edYYJC00"));
  labelled(QStringLiteral("医院简称"), branch);
  // The card edit is hidden and left out of the layout, but the inputs still read it for the
  // patient number, so it has to exist.
  auto* card = new QLineEdit(g);
  card->setObjectName(QStringLiteral("edICKH00"));
  card->hide();
  auto* kinds = new QGroupBox(g);
  kinds->setObjectName(QStringLiteral("RadioGroupTJFS"));
  auto* kindRow = new QHBoxLayout(kinds);
  auto* group = new QButtonGroup(kinds);
  for (auto [name, caption] : {std::pair{"rb_GHH000", "住院号"}, {"rb_DJH000", "单据号"}}) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), kinds);
    r->setObjectName(QString::fromLatin1(name));
    group->addButton(r);
    kindRow->addWidget(r);
  }
  // The lookup by name needs the button to hang under the window already, hence after the loop.
  // The group is hidden next, so AS_TJFS00 goes out as "1" unless code checks the other button.
  Control<QRadioButton>(w, "rb_DJH000")->setChecked(true);
  kinds->hide();
  row->addWidget(kinds);
  box->addLayout(row);
}

// Keeps rows and values parallel: row 0 is the fixed choice with firstValue, then each record adds
// its first column as text and its second as value. For the branches row 0 is 全部 with "0", and the
// first record is row 1 with its YYID00.
void fillList(Database& db, TExpandComboBox* box, const QString& first, const QString& firstValue, const QString& sql) {
  // Holds back the combo's signals while its texts and values are out of step.
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItem(first);
  QStringList values{firstValue};
  QSqlQuery q = db.select(sql);
  while (q.next()) {
    box->addItem(q.value(0).toString().trimmed());
    values << q.value(1).toString().trimmed();
  }
  q.finish();
  box->setValues(values);
  box->setCurrentIndex(0);
}

QString subtitle(const TfrmReportWindow& w) {
  QString text = QStringLiteral("统计时间:") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
                 w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("    医保中心:") +
                 combo(w, "edYBZXMC")->currentText().trimmed();
  // The unit appears only when one was entered, whereas the insurance centre is named even when it
  // is 全部.
  if (!edit(w, "edTYDWMC")->text().trimmed().isEmpty())
    text += QStringLiteral("    单位名称:") + edit(w, "edTYDWMC")->text().trimmed();
  return text;
}

void print(TfrmReportWindow& w) {
  // With batch 0 there is no result to print, and the action ends here.
  if (w.batch() == 0) return;
  TExpandComboBox* branch = combo(w, "edYYJC00");
  // Row 0 stands for all branches, so only rows from 1 on head the print with their own name. Row
  // 0, or no row at all (-1), takes the session's hospital name with (全部) behind it.
  const QString hospital = branch->currentIndex() > 0 ? branch->currentText().trimmed()
                                                      : Session().HospitalShortName.trimmed() + QStringLiteral("(全部)");
  printing::PrintGrid(w.DBGridEh1, hospital + QStringLiteral("住院明细费用清单"), subtitle(w),
                      QStringLiteral("审核人:                制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") +
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                      QString(), QString(), QString());
}

}  // namespace

// An answer that is null or no number becomes 0 through toLongLong, so a caller cannot tell it
// from a real 0.
qint64 GetPatientIdByCard(Database& db, const QString& card) {
  return callFunction(db, QStringLiteral("SF_SF_GETBRID"), {card.trimmed()}).toLongLong();
}

TfrmStatisticsWindow* NewChargeSummaryQuery(Database& db) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("住院病人费用综合查询"));
  s.period = PeriodDefault::D1;
  s.close = CloseVariant::C3;
  s.special = SpecialPrint::None;
  s.report.hasSpecial = false;
  s.report.hasShow = false;
  s.report.periodLabel = QStringLiteral("开始日期");
  s.report.printCaption = QStringLiteral("打印(&P)");
  s.report.printAlways = true;
  s.report.run = report_framework::RunKind::R1;
  s.report.procedure = QStringLiteral("SP_ZY_JZSFMXCX");
  // Evaluated at each run, so the values are those on the window at that moment; the card lookup
  // costs a database call even when the card edit is empty.
  s.report.inputs = [](const TfrmReportWindow& w) {
    const qint64 patient = GetPatientIdByCard(w.db(), edit(w, "edICKH00")->text());
    // The centre goes out by its shown text, 全部 for row 0, but the branch by its value, "0" for
    // row 0. Changing the first list's caption therefore changes what the procedure receives.
    return std::vector<report_framework::ProcInput>{
        {QStringLiteral("AS_YBMC00"), combo(w, "edYBZXMC")->currentText().trimmed()},
        {QStringLiteral("AS_TYDWMC"), edit(w, "edTYDWMC")->text().trimmed()},
        {QStringLiteral("AS_BRID00"), patient},
        {QStringLiteral("AS_TJFS00"), Control<QRadioButton>(w, "rb_GHH000")->isChecked() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("AS_YYID00"), combo(w, "edYYJC00")->currentValue()},
        {QStringLiteral("AS_ZYH000"), edit(w, "ZYH000")->text().trimmed()}};
  };
  s.report.addControls = addControls;
  s.report.fillControls = [](TfrmReportWindow& w) {
    fillList(w.db(), combo(w, "edYBZXMC"), QStringLiteral("全部"), QStringLiteral("-1"),
             QStringLiteral("select YBMC00, YBZXLB from IC_YBBRLB order by YBLB00, FBBH00"));
    fillList(w.db(), combo(w, "edYYJC00"), QStringLiteral("全部"), QStringLiteral("0"),
             QStringLiteral("select YYQC00, YYID00 from XT_YYXX00 order by YYID00"));
    // The lists were only read; the rollback ends the transaction those selects may have opened,
    // so that it does not stay open while the window waits.
    w.db().rollback();
  };
  for (const char* f : {"SFXM02", "SFXM03"}) s.report.captions.types.insert(QString::fromLatin1(f), GridValueType::Money);
  s.report.captions.types.insert(QStringLiteral("SFXM01"), GridValueType::Real);
  s.report.print = print;
  s.report.doubleClick = [](TfrmReportWindow&) {};
  // BMBH00, XMHJ00 and YPHJ00 are selected for the order of the rows and have no entry in the
  // column list.
  s.pages = {{QStringLiteral("费用明细清单"),
              QStringLiteral("select ID0000, BMBH00, XMHJ00, YPHJ00, BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06, SFXM01, SFXM02,"
                             " SFXM03, SFXM04 from BM_YYSFTJ where 1 = 1 and ID0000 = :lvID0000 order by BMBH00, XMHJ00, YPHJ00"),
              {},
              {{"BZSM01", "病历号\\姓名\\医保名称\\收据号", 285, GridFooter::None, "", Qt::AlignCenter},
               {"BZSM02", "类别", 65},
               {"BZSM04", "项目名称", 261},
               {"BZSM05", "规格", 56},
               {"BZSM06", "单位", 49},
               {"SFXM01", "数量", 53, GridFooter::None, "", {}, "0.##"},
               {"SFXM02", "单价", 57, GridFooter::None, "", {}, "0.00"},
               {"SFXM03", "金额", 73, GridFooter::None, "", {}, "0.00"}},
              {}}};
  // The widgets exist only once the window is constructed, so names, button text and dates are set
  // on it afterwards, and these dates replace those the constructor left. s has been moved from
  // and must not be read after this. No parent is given here, so the caller takes charge of the
  // window.
  auto* w = new TfrmStatisticsWindow(db, std::move(s));
  w->setObjectName(QStringLiteral("FrmMZSF_FYZHCX"));
  w->BtnQuery->setText(QStringLiteral("查询(&U)"));
  w->PageControl1->setObjectName(QStringLiteral("PgZHCX"));
  w->DBGridEh1->setObjectName(QStringLiteral("DBEH_ZHFYCX"));
  // Today from the window's making.
  w->edFromDate->setDate(QDate::currentDate());
  w->edToDate->setDate(QDate::currentDate());
  return w;
}

}  // namespace his::statistics

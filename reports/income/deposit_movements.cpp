/*
 * Defines two report windows by filling ReportSpec callbacks: the account movements of patients in
 * hospital or discharged, and a deposit summary of the stays discharged in a period. The first
 * adds its own number, bed and patient-kind controls, which the later callbacks find again by
 * object name. Its ward box has a change handler that clears the number, so code that sets the
 * ward must take care not to set it off. The second needs only the period and gets its total as a
 * row of the query.
 */
#include "reports/income/deposit_movements.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/messages/messages.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "reports/income/list_print.h"

namespace his::income {

using report_framework::Control;
using report_framework::ReportSpec;
using report_framework::TfrmReportWindow;

namespace {

// The list print: the grid on the generic report form.
void printList(TfrmReportWindow& w, const QString& title, const QString& line) {
  // A disabled print button makes this do nothing, so callers need no check of their own.
  if (w.BtnPrint->isEnabled()) PrintIncomeList(w.DBGridEh1, title, line);
}

bool discharged(const TfrmReportWindow& w) { return Control<QRadioButton>(w, "RadioButton2")->isChecked(); }
QLineEdit* number(const TfrmReportWindow& w) { return Control<QLineEdit>(w, "edZYH000"); }
QLineEdit* bed(const TfrmReportWindow& w) { return Control<QLineEdit>(w, "EdtCH"); }

// Enter in the ward box moves to the bed; Enter in the bed runs.
class EnterKeys : public QObject {
 public:
  // Being a child of the window, the filter is deleted with it, so nobody else has to free it.
  explicit EnterKeys(TfrmReportWindow& w) : QObject(&w), w_(w) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // Returning true consumes the key, so neither the edit nor the window handles Enter a second
    // time.
    if (watched == bed(w_)) {
      w_.BtnQueryClick();
      return true;
    }
    // The key can arrive at the combo box or at the line edit inside it, so both are recognised.
    // It is consumed even when the bed box is hidden and the focus stays where it is.
    if (watched == w_.edZXKSMC || watched == w_.edZXKSMC->lineEdit()) {
      if (bed(w_)->isVisible()) bed(w_)->setFocus();
      return true;
    }
    return false;
  }

 private:
  TfrmReportWindow& w_;
};

void showDates(TfrmReportWindow& w, bool on) {
  for (QWidget* x : {static_cast<QWidget*>(w.lblPeriod), static_cast<QWidget*>(w.edFromDate), static_cast<QWidget*>(w.edToDate)})
    x->setVisible(on);
  // The label between the two dates is looked up by its text, as there is no pointer to it here.
  // Any other label in the group with exactly this text would be shown and hidden too, and
  // changing its wording would leave it visible.
  for (QLabel* l : w.GroupBox1->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("至")) l->setVisible(on);
}

QString dischargePeriod(const TfrmReportWindow& w) {
  return QStringLiteral("出院时间:") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  至 ") +
         w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

ReportSpec AccountMovementsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("住院病人帐户业务流水查询");
  s.failureCaption = QStringLiteral("住院病人帐户业务流水查询失败!");
  s.period = report_framework::PeriodDefault::P3;
  s.periodLabel = QStringLiteral("出院日期:");
  s.ward = ReportSpec::Ward::Wards;
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  s.addControls = [](TfrmReportWindow& w, QBoxLayout* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("住院号"), w.GroupBox1));
    auto* no = new QLineEdit(w.GroupBox1);
    no->setObjectName(QStringLiteral("edZYH000"));
    row->addWidget(no);
    row->addWidget(new QLabel(QStringLiteral("床号"), w.GroupBox1));
    auto* bedEdit = new QLineEdit(w.GroupBox1);
    bedEdit->setObjectName(QStringLiteral("EdtCH"));
    row->addWidget(bedEdit);
    box->addLayout(row);
    auto* kinds = new QHBoxLayout;
    auto* in = new QRadioButton(QStringLiteral("在院病人(&Z)"), w.GroupBox1);
    in->setObjectName(QStringLiteral("RadioButton1"));
    // Checked before the signal is connected, so the handler does not run while the controls are
    // still being built; fillControls sets the first state of the dates.
    in->setChecked(true);
    auto* out = new QRadioButton(QStringLiteral("出院病人(&C)"), w.GroupBox1);
    out->setObjectName(QStringLiteral("RadioButton2"));
    auto* choice = new QButtonGroup(w.GroupBox1);
    choice->addButton(in);
    choice->addButton(out);
    kinds->addWidget(in);
    kinds->addWidget(out);
    box->addLayout(kinds);
    // The discharge dates only for the discharged.
    const auto dates = [&w, out] { showDates(w, out->isChecked()); };
    // One button's signal is enough: in an exclusive pair the first changes with every switch. The
    // other button's state is already settled when the signal comes.
    QObject::connect(in, &QRadioButton::toggled, &w, dates);
    auto* keys = new EnterKeys(w);
    bedEdit->installEventFilter(keys);
    w.edZXKSMC->installEventFilter(keys);
    // A combo box has a line edit only when it is editable, hence the test.
    if (w.edZXKSMC->lineEdit()) w.edZXKSMC->lineEdit()->installEventFilter(keys);
  };
  s.fillControls = [](TfrmReportWindow& w) {
    // The window starts with the patients in hospital chosen, and the discharge dates do not apply
    // to them.
    showDates(w, false);
    // Another ward of patients in hospital is another patient.
    QObject::connect(w.edZXKSMC, &QComboBox::currentTextChanged, &w, [&w] {
      if (!discharged(w)) number(w)->clear();
    });
  };
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    // The prefix is session state and outlives the query. Without clearing it, a run for all wards
    // would build bed keys with the prefix of the ward chosen before.
    Session().BedNoPrefix.clear();
    const QString ward = w.wardText().trimmed();
    if (ward != QStringLiteral("所有病区")) LoadBedNoPrefix(ward, QString());
    // Movements are matched by patient, not by stay: VW_ZY_ZYID00 gives the stay whose number,
    // name, bed and ward appear beside them.
    sql = QStringLiteral("select V.*, S.ZYH000, S.XM0000, S.RYCWH0, W.BMMC00 from VW_ZY_YJJFHZ V"
                         " join VW_ZY_ZYID00 L on L.BRID00 = V.BRID00 join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00"
                         " left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00 where 1 = 1");
    // The bed key: the ward's bed prefix and the bed, as the bed table keeps it.
    const QString bedKey = (Session().BedNoPrefix + bed(w)->text().trimmed()).trimmed();
    if (!discharged(w)) {
      sql += QStringLiteral(" and S.BRZT00 like '2%'");
      if (!bed(w)->text().trimmed().isEmpty()) {
        // For patients in hospital the bed table tells who is in the bed now. The equals sign
        // needs the subquery to give at most one stay. For the discharged the bed is compared with
        // the one recorded on the stay itself.
        sql += QStringLiteral(" and S.ZYID00 = (select C.ZYID00 from BM_CWK000 C where C.CH0000 = :bed)");
        binds.emplace_back(QStringLiteral(":bed"), bedKey);
      }
    } else {
      // Both days are included. The yyyyMMdd form is compared as text, which sorts the same way as
      // the dates do.
      sql += QStringLiteral(" and S.CYRQ00 >= :from and S.CYRQ00 <= :to");
      binds.emplace_back(QStringLiteral(":from"), w.edFromDate->date().toString(QStringLiteral("yyyyMMdd")));
      binds.emplace_back(QStringLiteral(":to"), w.edToDate->date().toString(QStringLiteral("yyyyMMdd")));
      if (!bed(w)->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and S.RYCWH0 = :bed");
        binds.emplace_back(QStringLiteral(":bed"), bedKey);
      }
    }
    if (ward != QStringLiteral("所有病区")) {
      // Stays whose department has no match are left out here, though the left join keeps them
      // when all wards are asked for.
      sql += QStringLiteral(" and W.BMMC00 = :ward");
      binds.emplace_back(QStringLiteral(":ward"), ward);
    }
    if (!number(w)->text().trimmed().isEmpty()) {
      sql += QStringLiteral(" and S.ZYH000 = :zyh");
      binds.emplace_back(QStringLiteral(":zyh"), number(w)->text());
    }
    sql += QStringLiteral(" order by S.ZYH000, V.DJH000, V.XH0000");
  };
  s.captions.types = {{QStringLiteral("SRJE00"), GridValueType::Money},
                      {QStringLiteral("TCJE00"), GridValueType::Money},
                      {QStringLiteral("BRYE00"), GridValueType::Money}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    ShowListedColumns(columns,
                      {{"ZYH000", "住院号", 52, GridFooter::StaticText, "合计:"},
                       {"XM0000", "姓名", 50, GridFooter::Count},
                       {"RYCWH0", "床号", 37},
                       {"CZRQ00", "操作日期", 61},
                       {"CZSJ00", "操作时间", 62},
                       {"ZAIYAO", "摘要", 62},
                       {"SRJE00", "收入金额", 71, GridFooter::Sum},
                       {"TCJE00", "退出金额", 71, GridFooter::Sum},
                       {"ZFFSMC", "支付方式", 68},
                       {"PJXH00", "票据序号", 59},
                       {"CZYXM0", "操作员", 56}},
                      {QStringLiteral("SRJE00"), QStringLiteral("TCJE00")});
  };
  // A number typed with every ward: the ward box shows his.
  s.afterRun = [](TfrmReportWindow& w) {
    // Without a number the rows may belong to several wards, and without rows there is no ward to
    // show, so the box is left alone.
    if (number(w)->text().trimmed().isEmpty() || w.Result->rowCount() == 0) return;
    // Without the blocker the new text would fire the handler from fillControls, which clears the
    // number just searched for when patients in hospital are chosen.
    const QSignalBlocker quiet(w.edZXKSMC);
    // The ward comes from the first row. BMMC00 is not among the listed columns, but it has to
    // stay in the select for this line.
    w.edZXKSMC->setEditText(w.Result->editText(0, w.Result->columnOfField(QStringLiteral("BMMC00"))));
  };
  s.print = [](TfrmReportWindow& w) {
    printList(w, Session().HospitalShortName + QStringLiteral("住院病人帐户业务流水查询"),
              QStringLiteral("病区名称:") + w.edZXKSMC->currentText());
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + QStringLiteral("住院病人分户明细统计表"),
                        QStringLiteral("病区名称: ") + w.edZXKSMC->currentText(), w.Footer(), QString(), QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewAccountMovements(Database& db) {
  auto* w = new TfrmReportWindow(db, AccountMovementsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_ZYYJJFHZ_TJ0000"));
  return w;
}

ReportSpec DischargedDepositsSpec() {
  ReportSpec s;
  s.caption = QStringLiteral("出院病人预交金明细账汇总表");
  s.failureCaption = QStringLiteral("出院病人预交金明细账汇总表统计失败!");
  s.period = report_framework::PeriodDefault::P3;
  s.periodLabel = QStringLiteral("出院日期");
  s.printCaption = QStringLiteral("打印列表(&P)");
  s.hasSpecial = true;
  s.run = report_framework::RunKind::R2;
  // The total row first, then each stay discharged in the period.
  s.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    const QString from = w.edFromDate->date().toString(QStringLiteral("yyyyMMdd"));
    const QString to = w.edToDate->date().toString(QStringLiteral("yyyyMMdd"));
    // Column 1 is 0 for the total and 1 for the stays, so "order by 1, 2" puts the total on top
    // and sorts the rest by number. A sum without grouping always yields a row, so an empty period
    // still shows the total line, with null amounts.
    sql = QStringLiteral("select 0 as XH0000, ' ' as ZYH000, '合计' as XM0000, sum(ZFJE00) as ZFJE00, sum(JFJE00) as JFJE00,"
                         " sum(TFJE00) as TFJE00 from VW_ZY_CYBRYJJMXZ where CYRQ00 >= :f1 and CYRQ00 <= :t1"
                         " union all select 1, ZYH000, XM0000, ZFJE00, JFJE00, TFJE00 from VW_ZY_CYBRYJJMXZ"
                         " where CYRQ00 >= :f2 and CYRQ00 <= :t2 order by 1, 2");
    // Each half of the union has its own pair of placeholders, filled with the same two dates. A
    // change to one half's period has to be made in the other as well.
    binds = {{QStringLiteral(":f1"), from}, {QStringLiteral(":t1"), to}, {QStringLiteral(":f2"), from}, {QStringLiteral(":t2"), to}};
  };
  s.captions.types = {{QStringLiteral("JFJE00"), GridValueType::Money},
                      {QStringLiteral("ZFJE00"), GridValueType::Money},
                      {QStringLiteral("TFJE00"), GridValueType::Money}};
  s.adjustColumns = [](const TfrmReportWindow&, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    // No column has a Sum footer because the total is already a row. With stays of 100 and 50 the
    // total row holds 150, and a footer would add up to 300.
    ShowListedColumns(columns,
                      {{"ZYH000", "住院号", 112},
                       {"XM0000", "姓  名", 137},
                       {"JFJE00", "预交金总额", 176},
                       {"ZFJE00", "自付金额", 161},
                       {"TFJE00", "退费金额", 111}},
                      {QStringLiteral("JFJE00"), QStringLiteral("ZFJE00"), QStringLiteral("TFJE00")}, QStringLiteral("#,##0.00"));
  };
  s.print = [](TfrmReportWindow& w) {
    printList(w, Session().HospitalShortName + w.windowTitle(), dischargePeriod(w));
  };
  s.special = [](TfrmReportWindow& w) {
    if (!w.BtnTSDY->isEnabled()) return;
    printing::PrintGrid(w.DBGridEh1, Session().HospitalShortName + w.windowTitle(), dischargePeriod(w), w.Footer(), QString(),
                        QString(), QString());
  };
  return s;
}

TfrmReportWindow* NewDischargedDeposits(Database& db) {
  auto* w = new TfrmReportWindow(db, DischargedDepositsSpec());
  w->setObjectName(QStringLiteral("frmZYSF_BB_YJJMXHZB"));
  return w;
}

}  // namespace his::income

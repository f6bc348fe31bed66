/*
 * Reports the average charges of discharged inpatients beside those of the year before, by
 * department or by attending doctor. Run() calls the procedure itself inside a transaction and
 * keeps the number of the resulting batch in batch_, from which the composed select then reads.
 * The growth threshold works in that select alone, so OpenBatch() can show the same batch under
 * another threshold, with reopening_ telling the run to leave the procedure out. A changed period,
 * department or category goes through Forget(), which closes the result and sets batch_ to -1, the
 * mark for no batch.
 */
#include "reports/statistics/discharge_averages.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::TfrmReportWindow;
using Self = TFrmZYSF_CYBRCJFYXX;

namespace {

const QString kCaption = QStringLiteral("出院病人次均费用报表");
const QString kDefaultGrowth = QStringLiteral("2.5");

// The downcast is unchecked. It holds because the specification using it is handed only to the
// constructor of this very class.
Self& window(const TfrmReportWindow& w) { return const_cast<Self&>(static_cast<const Self&>(w)); }

// The growth edit keeps a number: a text that is none becomes 2.5 at once.
class GrowthEdit : public QLineEdit {
 public:
  explicit GrowthEdit(QWidget* parent) : QLineEdit(kDefaultGrowth, parent) {
    // Lets digits, dots and minus signs through in any order, so "-" or "1.2.3" gets past it and
    // is caught by the number check below.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this));
    // Connected in the constructor and so called before slots added later, which means that those
    // read a valid number from text(). Clearing the edit gives "", which is no number; setText
    // then puts 2.5 there and sends the signal a second time from within this slot.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
      bool ok = false;
      text.toDouble(&ok);
      if (!ok) setText(kDefaultGrowth);
    });
  }
  std::function<void()> onEnter;

 protected:
  // With a handler set, Enter goes to it alone and the base never sees the key, so returnPressed
  // is not sent. Without one the key takes its normal way.
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) return onEnter();
    QLineEdit::keyPressEvent(e);
  }
};

void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  // row is captured by reference: once it points to the second layout further down, the same
  // helper fills the second line.
  const auto labelled = [&](const QString& caption, QWidget* input, const char* name) {
    input->setObjectName(QString::fromLatin1(name));
    if (!caption.isEmpty()) {
      auto* label = new QLabel(caption, g);
      label->setBuddy(input);
      row->addWidget(label);
    }
    row->addWidget(input);
  };
  auto* dept = new TExpandComboBox(g);
  // An editable combo accepts text that matches no row, which is why Run() compares the text with
  // the list before using the value.
  dept->setEditable(true);
  dept->setMinimumWidth(120);
  labelled(QStringLiteral("科室名称"), dept, "edksmc");
  auto* category = new TExpandComboBox(g);
  category->setEditable(true);
  category->setMinimumWidth(120);
  labelled(QStringLiteral("病人类别"), category, "edYBZXLB");
  labelled(QString(), new QCheckBox(QStringLiteral("按主治医生统计"), g), "chkSFYSTJ");
  auto* doctor = new TInputEditBDE(g);
  doctor->setDatabase(&w.db());
  // The list describes each lookup column by four entries: field, caption, width in pixels as
  // text, and 是 or 否. Leaving one out would shift all that follow.
  doctor->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_BQ_CFYS00"),
      {QStringLiteral("ZWXM00"), QStringLiteral("医生姓名"), QString::number(rf::CharacterPixels(40)), QStringLiteral("是"),
       QStringLiteral("YGBH00"), QStringLiteral("员工编号"), QString::number(rf::CharacterPixels(20)), QStringLiteral("否"),
       QStringLiteral("XKH000"), QStringLiteral("胸卡号"), QString::number(rf::CharacterPixels(30)), QStringLiteral("是"),
       QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QString::number(rf::CharacterPixels(40)), QStringLiteral("是"),
       QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QString::number(rf::CharacterPixels(40)), QStringLiteral("是")},
      QStringLiteral("YGBH00"), QStringLiteral("ZWXM00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  doctor->InputFieldIndex = svPYM;
  // Starts disabled to fit the unticked 按主治医生统计; the toggle handler in the constructor switches it
  // from then on.
  doctor->setEnabled(false);
  labelled(QStringLiteral("医生姓名"), doctor, "edtYSXM");
  layout->addLayout(row);
  row = new QHBoxLayout;
  labelled(QString(), new QCheckBox(QStringLiteral("是否含两费保健"), g), "CBLFBJ");
  labelled(QString(), new QCheckBox(QStringLiteral("是否含制剂草药"), g), "chkSFZJCY");
  labelled(QString(), new QCheckBox(QStringLiteral("是否含慢性病费用"), g), "chkMCB");
  auto* growth = new QGroupBox(QStringLiteral("人均增长比例"), g);
  auto* inner = new QHBoxLayout(growth);
  auto* all = new QRadioButton(QStringLiteral("全部"), growth);
  all->setObjectName(QStringLiteral("rbqb"));
  all->setChecked(true);
  auto* atLeast = new QRadioButton(QStringLiteral(">=       %"), growth);
  atLeast->setObjectName(QStringLiteral("RBQT"));
  // Has to stay a GrowthEdit, as the constructor casts the control of this name back to that type.
  auto* edit = new GrowthEdit(growth);
  edit->setObjectName(QStringLiteral("edt_RJZZBL"));
  edit->setMaximumWidth(60);
  inner->addWidget(all);
  inner->addWidget(atLeast);
  inner->addWidget(edit);
  row->addWidget(growth);
  row->addStretch();
  layout->addLayout(row);
}

StatisticsSpec specOf(Self* self) {
  StatisticsSpec s = StatisticsOf(kCaption);
  s.report.failureCaption = kCaption + QStringLiteral("!");
  s.period = PeriodDefault::D1;
  s.change = ConditionChange::K2;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C3;
  s.report.periodLabel = QStringLiteral("开始日期");
  s.report.hasPrint = false;
  s.report.hasShow = true;
  s.report.showCaption = QStringLiteral("显示设置(&O)");
  s.report.specialCaption = QStringLiteral("打印(&T)");
  s.report.addControls = addControls;
  s.report.fillControls = [self](TfrmReportWindow&) { self->SetPreviousMonth(QDate::currentDate()); };
  s.report.doubleClick = [](TfrmReportWindow&) {};
  s.report.run = rf::RunKind::R2;
  // A reopening answers true at once, and the batch already in batch_ is selected again. Otherwise
  // Run() has to produce a new batch, and its success or failure is the answer.
  s.report.beforeRun = [self](TfrmReportWindow&) { return self->reopening() || self->Run(); };
  s.report.compose = [](const TfrmReportWindow& w, QString& sql, Binds& binds) {
    const Self& r = window(w);
    const bool doctors = r.byDoctor();
    // Both variants return the same field names, so one column list serves both and BMMC00 holds
    // either the doctor or the department. The key 999999999 marks the total, and -1 charges
    // without a known doctor. The left joins keep such rows, which have no partner in the name
    // table; an inner join would lose them.
    sql = doctors ? QStringLiteral(
                        "select case when B.BMBH00 = 999999999 then '合计' when B.BMBH00 = -1 then '未知医生' else Y.ZWXM00"
                        " end as BMMC00, B.SFXM01 as BQCYRC, B.SFXM02 as BQFYHJ, B.SFXM03 as BQYPJE, B.SFXM04 as BQYPBL,"
                        " B.SFXM05 as BQPJFY, B.SFXM06 as BQYPPJ, B.SFXM07 as QNCYRC, B.SFXM08 as QNFYHJ, B.SFXM09 as QNYPJE,"
                        " B.SFXM10 as QNPJFY, B.SFXM11 as QNYPPJ, B.SFXM12 as RJZZBL, B.SFXM13 as YPZZBL, B.SFXM16 as NBYPBL,"
                        " B.SFXM17 as YBZFBL, B.BMBH00 from BM_YYSFTJ B left join BM_YGBM00 Y on Y.YGBH00 = B.BMBH00")
                  : QStringLiteral(
                        "select case when B.BMBH00 = 999999999 then '合计' else D.BMMC00 end as BMMC00, B.SFXM01 as BQCYRC,"
                        " B.SFXM02 as BQFYHJ, B.SFXM03 as BQYPJE, B.SFXM04 as BQYPBL, B.SFXM05 as BQPJFY, B.SFXM06 as BQYPPJ,"
                        " B.SFXM07 as QNCYRC, B.SFXM08 as QNFYHJ, B.SFXM09 as QNYPJE, B.SFXM10 as QNPJFY, B.SFXM11 as QNYPPJ,"
                        " B.SFXM12 as RJZZBL, B.SFXM13 as YPZZBL, B.SFXM16 as NBYPBL, B.SFXM17 as YBZFBL, B.BMBH00"
                        " from BM_YYSFTJ B left join BM_BMBM00 D on D.BMBH00 = B.BMBH00");
    sql += QStringLiteral(" where B.ID0000 = :lv_ID0000 and B.SFXM99 = 99");
    binds = {{QStringLiteral(":lv_ID0000"), r.batchNumber()}};
    // With 2.5 entered, a row whose SFXM12 is 2.5 stays and one at 2.4 goes. A row without a
    // growth figure goes too, since a null fails the comparison. The cast makes it a comparison of
    // decimals and not of floating point numbers.
    if (Control<QRadioButton>(w, "RBQT")->isChecked()) {
      sql += QStringLiteral(" and B.SFXM12 >= cast(:threshold as numeric(14, 4))");
      binds.push_back({QStringLiteral(":threshold"), Control<QLineEdit>(w, "edt_RJZZBL")->text().toDouble()});
    }
    // The rows of no name (the doctor-less row, the total) after the others.
    sql += doctors ? QStringLiteral(" order by case when B.BMBH00 = 999999999 then 2 when Y.YGBH00 is null then 1 else 0 end,"
                                    " Y.XKH000, B.BMBH00")
                   : QStringLiteral(" order by case when D.BMBH00 is null then 1 else 0 end, D.BH0000");
  };
  s.columns = {{"BMMC00", "住院科室", 0},        {"BQCYRC", "出院病人数", 0},        {"BQFYHJ", "当期总费用", 0},
               {"BQYPJE", "其中:药品费", 0},     {"BQYPBL", "药占比率(%)", 0},      {"BQPJFY", "出院病人次均费用", 0},
               {"BQYPPJ", "其中:药品费", 0},     {"QNPJFY", "上年出院病人次均费用", 0}, {"QNYPPJ", "其中:上年药品费", 0},
               {"RJZZBL", "人均增长比率(%)", 0}, {"YPZZBL", "其中:药品增长比率(%)", 0}, {"NBYPBL", "农保病人自费药品比率(%)", 72},
               {"YBZFBL", "医保病人自费比率(%)", 60}, {"QNCYRC", "上年出院人次", 0},  {"QNFYHJ", "上年费用合计", 0},
               {"QNYPJE", "去年药品金额", 0}};
  // The previous year's head count and sums are selected but hidden, while its averages stay
  // visible. Field names are compared in upper case, so the case in which the database returns
  // them does not matter.
  s.report.adjustColumns = [](const TfrmReportWindow& w, Database&, qint64, std::vector<GridColumnSpec>& columns) {
    for (GridColumnSpec& c : columns) {
      const QString f = c.field.toUpper();
      if (f == QLatin1String("QNCYRC") || f == QLatin1String("QNFYHJ") || f == QLatin1String("QNYPJE")) c.visible = false;
      if (f == QLatin1String("BMMC00") && window(w).byDoctor()) c.caption = QStringLiteral("主治医生");
      if (f != QLatin1String("NBYPBL") && f != QLatin1String("YBZFBL")) c.alignment = Qt::AlignCenter;
    }
  };
  s.specialTitle = [](const TfrmStatisticsWindow&) { return Session().HospitalShortName.trimmed() + kCaption; };
  s.specialTitleWhole = true;
  s.periodLine = [self](const TfrmStatisticsWindow&) { return self->Subtitle(); };
  s.report.gridFooter = [](const TfrmReportWindow&) {
    return QStringLiteral("单位负责人:            财务负责人:            审核:             制表人: ") + Session().OperatorName +
           QStringLiteral("        打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  };
  return s;
}

}  // namespace

TFrmZYSF_CYBRCJFYXX::TFrmZYSF_CYBRCJFYXX(Database& db, QWidget* parent) : TfrmStatisticsWindow(db, specOf(this), parent) {
  setObjectName(QStringLiteral("FrmZYSF_CYBRCJFYXX"));
  setWindowTitle(kCaption);
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  setWindowState(windowState() | Qt::WindowMaximized);
  ApplyFrameLookupDefaults(this);
  // Set once more after the frame's defaults, so that svPYM holds whatever that call put there.
  Control<TInputEditBDE>(*this, "edtYSXM")->InputFieldIndex = svPYM;
  auto* dept = Control<TExpandComboBox>(*this, "edksmc");
  auto* category = Control<TExpandComboBox>(*this, "edYBZXLB");
  try {
    // The blockers last to the end of the try block, so the choice of row 0 is silent as well.
    const QSignalBlocker quiet1(dept), quiet2(category);
    QStringList values{QStringLiteral("-1")};
    dept->addItem(QStringLiteral("所有科室"));
    QSqlQuery q = db.select(QStringLiteral(
        "select BMBH00,BMMC00 from BM_BMBM00 where BMXZ00='0' and flag00='1' and CZBZ00 <> '2' order by BH0000 "));
    while (q.next()) {
      values << q.value(0).toString().trimmed();
      dept->addItem(q.value(1).toString().trimmed());
    }
    q.finish();
    dept->setValues(values);
    values = {QStringLiteral("-1")};
    category->addItem(QStringLiteral("所有类别"));
    q = db.select(QStringLiteral("select YBZXLB,YBMC00 from IC_YBBRLB where YBZXLB=YBLB00 order by FBBH00,YBZXLB "));
    while (q.next()) {
      values << q.value(0).toString().trimmed();
      category->addItem(q.value(1).toString());
    }
    q.finish();
    category->setValues(values);
    dept->setCurrentIndex(0);
    category->setCurrentIndex(0);
    db.rollback();
  } catch (const DbError& e) {
    // A failed load does not stop the window from being built: the transaction is ended, the error
    // shown, and the connections below are still made.
    db.rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
  }
  // A changed period, department or category forgets the batch.
  for (QDateEdit* d : {edFromDate, edToDate}) connect(d, &QDateEdit::dateChanged, this, [this] { Forget(); });
  for (QComboBox* box : {static_cast<QComboBox*>(dept), static_cast<QComboBox*>(category)})
    connect(box, &QComboBox::currentTextChanged, this, [this] { Forget(); });
  auto* doctors = Control<QCheckBox>(*this, "chkSFYSTJ");
  // Department and doctor exclude each other. Turning the box on locks the department on 所有科室, and
  // turning it off empties and locks the doctor.
  connect(doctors, &QCheckBox::toggled, this, [this, dept](bool on) {
    auto* doctor = Control<TInputEditBDE>(*this, "edtYSXM");
    dept->setEnabled(!on);
    // If another department was shown, this changes the combo's text and thereby forgets the batch
    // through the connection above.
    if (on) dept->setCurrentIndex(0);
    doctor->setEnabled(on);
    if (!on) {
      doctor->clear();
      // The fields of the last choice are held apart from the text, so they are emptied too, or an
      // old doctor could remain behind an empty edit.
      doctor->ResultFields.clear();
    }
    // Renames the heading at once on a copy of the columns, which takes effect only through
    // setColumns. At the next run adjustColumns sets the doctors' caption again.
    std::vector<GridColumnSpec> columns = Result->columns();
    for (GridColumnSpec& c : columns)
      if (c.field.compare(QLatin1String("BMMC00"), Qt::CaseInsensitive) == 0)
        c.caption = on ? QStringLiteral("主治医生") : QStringLiteral("住院科室");
    Result->setColumns(columns);
  });
  for (const char* name : {"rbqb", "RBQT"})
    connect(Control<QRadioButton>(*this, name), &QRadioButton::clicked, this, [this] { OpenBatch(batch_); });
  auto* growth = static_cast<GrowthEdit*>(Control<QLineEdit>(*this, "edt_RJZZBL"));
  // Every change of the text selects the batch again, keystroke by keystroke. Before the first run
  // batch_ is -1 and nothing happens.
  connect(growth, &QLineEdit::textChanged, this, [this] { OpenBatch(batch_); });
  growth->onEnter = [this] { BtnQuery->setFocus(); };
}

TFrmZYSF_CYBRCJFYXX::~TFrmZYSF_CYBRCJFYXX() = default;

// Both ends are counted from the first of the current month: on 15 March 2024 that gives 1
// February to 29 February, and in January it reaches back into December. batch_ is reset here as
// well, because dateChanged stays silent when the dates were already these.
void TFrmZYSF_CYBRCJFYXX::SetPreviousMonth(const QDate& today) {
  const QDate first(today.year(), today.month(), 1);
  edFromDate->setDate(first.addMonths(-1));
  edToDate->setDate(first.addDays(-1));
  batch_ = -1;
}

bool TFrmZYSF_CYBRCJFYXX::byDoctor() const { return Control<QCheckBox>(*this, "chkSFYSTJ")->isChecked(); }

// Three outcomes: no value when the edit holds something not chosen from the list, on which Run()
// stops; "-1" when no doctor is named; otherwise the number of the chosen doctor.
std::optional<QString> TFrmZYSF_CYBRCJFYXX::doctorNumber() const {
  const auto number = ChosenLookupValue(Control<TInputEditBDE>(*this, "edtYSXM"), 1);
  return number && number->isEmpty() ? QStringLiteral("-1") : number;
}

// Checks the inputs, then deletes the old batch and has the new one made in a single transaction.
// On a refusal or an error the rollback brings the old rows back, and batch_ still names them.
bool TFrmZYSF_CYBRCJFYXX::Run() {
  const auto doctor = doctorNumber();
  auto* dept = Control<TExpandComboBox>(*this, "edksmc");
  auto* category = Control<TExpandComboBox>(*this, "edYBZXLB");
  // Typing into an editable combo can leave currentIndex on the row chosen before. Comparing the
  // text with that row's text catches this; otherwise the procedure would get the value of a
  // department no longer shown.
  if (!doctor || dept->currentIndex() < 0 || dept->currentText() != dept->itemText(dept->currentIndex()) ||
      category->currentIndex() < 0 || category->currentText() != category->itemText(category->currentIndex())) {
    ShowInfoBox(!doctor ? QStringLiteral("请从列表中选择医生!") : QStringLiteral("请从列表中选择科室和病人类别!"));
    return false;
  }
  const auto yes = [this](const char* box) { return Control<QCheckBox>(*this, box)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
  try {
    TransactionGuard tx(db());
    // Neither -1 nor 0 names a batch, so there is nothing to delete for them.
    if (batch_ > 0) db().exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :id"), {{QStringLiteral(":id"), batch_}});
    StoredProc p(db(), QStringLiteral("SP_ZY_CYBRCJFYXX"));
    p.set(QStringLiteral("AS_KSRQ00"), edFromDate->date().toString(QStringLiteral("yyyyMMdd")));
    p.set(QStringLiteral("AS_JSRQ00"), edToDate->date().toString(QStringLiteral("yyyyMMdd")));
    p.set(QStringLiteral("AS_KSBH00"), dept->currentValue());
    p.set(QStringLiteral("AS_YBZXLB"), category->currentValue());
    p.set(QStringLiteral("AS_SFBH00"), yes("CBLFBJ"));
    p.set(QStringLiteral("AS_SFBHZJ"), yes("chkSFZJCY"));
    p.set(QStringLiteral("AS_SFMXB0"), yes("chkMCB"));
    p.set(QStringLiteral("AS_KSYS00"), yes("chkSFYSTJ"));
    p.set(QStringLiteral("AS_YSBH00"), *doctor);
    p.exec();
    // The procedure can refuse through its message without raising an error, so a message that is
    // not blank counts as failure. The rollback comes before the dialog, so no transaction stays
    // open while the user reads it.
    if (!p.userMessage().trimmed().isEmpty()) {
      tx.rollback();
      ShowMessageDialog(spec().failureCaption, p.userMessage(), p.systemMessage());
      return false;
    }
    // Kept in a local until the commit has gone through; if that throws, batch_ is left as it was.
    const qint64 batch = p.get(QStringLiteral("AD_ID0000")).toLongLong();
    tx.commit();
    batch_ = batch;
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(spec().failureCaption, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  return true;
}

// Goes through the normal query click, with the flag raised only for its duration so that
// beforeRun skips Run(). Left raised, it would make the next real query show the old batch instead
// of computing a new one.
void TFrmZYSF_CYBRCJFYXX::OpenBatch(qint64 batch) {
  if (batch == -1) return;
  batch_ = batch;
  reopening_ = true;
  BtnQueryClick();
  reopening_ = false;
}

// With batch_ at -1, a later change of the threshold opens nothing, so rows of the former
// conditions cannot come back under the new ones before the next run.
void TFrmZYSF_CYBRCJFYXX::Forget() {
  CloseResult();
  batch_ = -1;
}

// Reads the controls at the moment it is asked. This fits the rows shown because a changed period,
// department or category closes the result, and a changed threshold selects it again.
QString TFrmZYSF_CYBRCJFYXX::Subtitle() const {
  const bool atLeast = Control<QRadioButton>(*this, "RBQT")->isChecked();
  return QStringLiteral("统计时间:") + edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
         edToDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 住院科室：") +
         Control<QComboBox>(*this, "edksmc")->currentText() + QStringLiteral(" 病人类别:") +
         Control<QComboBox>(*this, "edYBZXLB")->currentText() +
         (atLeast ? QStringLiteral(" 人均增长比例>= ") + Control<QLineEdit>(*this, "edt_RJZZBL")->text() + QStringLiteral(" %")
                  : QStringLiteral(" 人均增长比例: 全部"));
}

// The batch is handed over for dropping before the base handles the close. Resetting batch_ keeps
// a second close from passing the same number again.
void TFrmZYSF_CYBRCJFYXX::closeEvent(QCloseEvent* event) {
  DropBatches(db(), QStringLiteral("BM_YYSFTJ"), {&batch_});
  batch_ = -1;
  TfrmStatisticsWindow::closeEvent(event);
}

}  // namespace his::statistics

/*
 * Searches discharged inpatients by the filled inputs, lists them, and previews a survey form with
 * charges for one listed stay or for the whole list. A search turns the inputs into bound SQL
 * conditions; when it finds rows it keeps those conditions and the stay ids, and a print works
 * from these and not from the inputs, so a search has to come first. For a print, a stored
 * procedure computes a batch of charges inside a transaction, the batch is joined to the patients'
 * form data and read out, and the transaction is rolled back. The rows then go to the layout's
 * first page.
 */
#include "reports/statistics/discharge_survey.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QUrl>
#include <QVBoxLayout>

#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/db/transaction_guard.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/lookup_popup.h"
#include "printing/layout.h"
#include "printing/layout_form.h"
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

namespace {

const QString kTemplate = QStringLiteral("医院出院病人调查表.fr3");
const QString kCaption = QStringLiteral("医院出院病人调查表");

// The print's charge fields and the batch's columns they come from.
const std::pair<const char*, const char*> kCharges[] = {
    {"hjje00", "XMHJ00"}, {"xyf000", "SFXM01"}, {"cyf000", "SFXM02"}, {"zyf000", "SFXM03"}, {"ghf000", "SFXM04"},
    {"cwf000", "SFXM05"}, {"zcf000", "SFXM06"}, {"hlf000", "SFXM07"}, {"jcf000", "SFXM08"}, {"hyf000", "SFXM09"},
    {"zlf000", "SFXM10"}, {"ssf000", "SFXM11"}, {"jhf000", "SFXM12"}, {"qtylf0", "SFXM13"}, {"MRI000", "SFXM14"},
    {"CT0000", "SFXM15"}, {"ccf000", "SFXM16"}, {"syf000", "SFXM17"}, {"sxf000", "SFXM18"}, {"mzf000", "SFXM19"},
    {"mzxgf0", "SFXM20"}, {"qtfy00", "SFXM21"}};

// Gives 5 March 2024 as "20240305". The fixed width makes text order equal date order, and the
// list's conditions and the procedure's period both take this form, so the two must change
// together.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
// The procedure takes "-1" for a condition left blank, whereas the list's SQL simply leaves such a
// condition out.
QString orNone(const QString& s) { return s.isEmpty() ? QStringLiteral("-1") : s; }

TInputEditBDE* departmentLookup(QWidget* parent, Database& db, const QString& view, const char* name) {
  return NewLookup(parent, db, view, name,
                   {{"BMMC00", "部门名称", 150}, {"BMBH00", "部门编码", 80}, {"PYSM00", "拼音编码", 100}, {"WBSM00", "五笔编码", 100}},
                   QStringLiteral("BMBH00"), QStringLiteral("BMMC00"));
}

}  // namespace

// Each piece starts with " and", so the caller's SQL needs a where clause already, and the binds
// are appended to what the caller holds. With alias "A", prefix "s" and record number "123" the
// text gains " and A.MRN000 = :sMRN000" and the binds gain that name with "123".
QString SurveyStaysCondition(const SurveySearch& s, const QString& alias, Binds& binds, const QString& prefix) {
  QString sql;
  // Column names come from the literals below and go into the SQL text; the user's value goes in
  // as a bind alone. A blank value adds neither text nor bind, which keeps the two in step.
  const auto exact = [&](const QString& column, const QString& value) {
    if (value.isEmpty()) return;
    const QString name = QLatin1Char(':') + prefix + column;
    sql += QStringLiteral(" and %1.%2 = %3").arg(alias, column, name);
    binds.emplace_back(name, value);
  };
  exact(QStringLiteral("MRN000"), s.recordNo);
  exact(QStringLiteral("ZYH000"), s.inpatientNo);
  exact(QStringLiteral("XM0000"), s.name);
  exact(QStringLiteral("FBMC00"), s.feeCategory);
  exact(QStringLiteral("DQBQMC"), s.ward);
  exact(QStringLiteral("DQKSMC"), s.department);
  const QString day = alias + (s.byDischarge ? QStringLiteral(".CYRQ00") : QStringLiteral(".RYRQ00"));
  // Both ends of the period count, so equal dates select a single day, and a start after the end
  // matches nothing. The period and the state condition are added even when all texts are blank.
  sql += QStringLiteral(" and %1 >= :%2From and %1 <= :%2To and %3.BRZT00 in ('4', '5')").arg(day, prefix, alias);
  binds.emplace_back(QLatin1Char(':') + prefix + QStringLiteral("From"), dayText(s.from));
  binds.emplace_back(QLatin1Char(':') + prefix + QStringLiteral("To"), dayText(s.to));
  return sql;
}

TFrmZYSF_CYBRDCB::TFrmZYSF_CYBRDCB(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  setObjectName(QStringLiteral("FrmZYSF_CYBRDCB"));
  setWindowTitle(kCaption);
  resize(900, 560);
  auto* root = new QVBoxLayout(this);
  auto* inputs = new QGridLayout;
  root->addLayout(inputs);
  int column = 0, row = 0;
  // Fills a grid of four caption and input pairs to a row: the fourth pair brings column to 8,
  // which starts the next row. The six inputs placed below thus take row 0 for the first four and
  // row 1 for the ward and the department.
  const auto place = [&](const char* caption, QWidget* w) {
    inputs->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column);
    inputs->addWidget(w, row, column + 1);
    column += 2;
    if (column >= 8) {
      column = 0;
      ++row;
    }
  };
  const auto edit = [&](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  edZYH000 = edit("edZYH000");
  place("住 院 号", edZYH000);
  edBRXM00 = edit("edBRXM00");
  edBRXM00->setToolTip(QStringLiteral("按空格键可选择病人"));
  place("姓    名", edBRXM00);
  edMRN000 = edit("edMRN000");
  place("病 案 号", edMRN000);
  edBRFBMC = new QComboBox(this);
  edBRFBMC->setObjectName(QStringLiteral("edBRFBMC"));
  edBRFBMC->setEditable(true);
  place("费    别", edBRFBMC);
  edBQMC = departmentLookup(this, db_, QStringLiteral("VW_ZY_BQMC00"), "edBQMC");
  place("病   区", edBQMC);
  edKSMC = departmentLookup(this, db_, QStringLiteral("VW_ZY_KSMC00"), "edKSMC");
  place("科   室", edKSMC);
  RBRYRQ = new QRadioButton(QStringLiteral("入院日期"), this);
  RBRYRQ->setObjectName(QStringLiteral("RBRYRQ"));
  RBCYRQ = new QRadioButton(QStringLiteral("出院日期"), this);
  RBCYRQ->setObjectName(QStringLiteral("RBCYRQ"));
  // Both radio buttons have the window as parent, so Qt makes them exclusive: checking one clears
  // the other. Search() reads only RBRYRQ, and the discharge day is the default.
  RBCYRQ->setChecked(true);
  auto* period = new QHBoxLayout;
  period->addWidget(RBRYRQ);
  period->addWidget(RBCYRQ);
  edFromDate = new QDateEdit(this);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate = new QDateEdit(this);
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* d : {edFromDate, edToDate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  period->addWidget(edFromDate);
  period->addWidget(new QLabel(QStringLiteral("至"), this));
  period->addWidget(edToDate);
  period->addStretch();
  root->addLayout(period);

  auto* buttons = new QHBoxLayout;
  BtnQuery = new QPushButton(QStringLiteral("查询"), this);
  BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
  BtnPrint = new QPushButton(QStringLiteral("单个打印"), this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  BtallPrint = new QPushButton(QStringLiteral("全部打印"), this);
  BtallPrint->setObjectName(QStringLiteral("BtallPrint"));
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, BtnPrint, BtallPrint, BtnExit}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  root->addLayout(buttons);
  // Nothing to print before a search has found a stay.
  BtnPrint->setEnabled(false);
  BtallPrint->setEnabled(false);

  // The model and the grid are children of the window and are freed with it. The model stays the
  // same for the window's life; each search replaces its rows and columns.
  Result = new GridModel(this);
  DBGrid1 = new TDBGridEh(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setGridModel(Result);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  root->addWidget(DBGrid1, 1);

  connect(BtnQuery, &QPushButton::clicked, this, &TFrmZYSF_CYBRDCB::BtnQueryClick);
  connect(BtnPrint, &QPushButton::clicked, this, &TFrmZYSF_CYBRDCB::BtnPrintClick);
  connect(BtallPrint, &QPushButton::clicked, this, &TFrmZYSF_CYBRDCB::BtallPrintClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // The default opens the layout in the desktop's own program for that file type. FormKeyDown
  // passes the member on at each key press, so a replacement set after construction takes effect.
  openInEditor = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  // Enter moves on from every input, whichever child has the key.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
        qobject_cast<QRadioButton*>(w))
      w->installEventFilter(this);
}

TFrmZYSF_CYBRDCB::~TFrmZYSF_CYBRDCB() = default;

// The first show centres the window on its parent and fills the inputs; later shows leave both
// alone. At 900 by 560 the window's own centre is (449, 279), so a parent centred on (960, 540)
// puts the top left corner at (511, 261).
void TFrmZYSF_CYBRDCB::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  if (QWidget* main = parentWidget()) move(main->geometry().center() - rect().center());
  FormShow();
}

// Sets shown_ itself, so a direct call before the window is shown also keeps showEvent from moving
// the window and resetting the inputs again.
void TFrmZYSF_CYBRDCB::FormShow() {
  shown_ = true;
  edZYH000->setFocus();
  edFromDate->setDate(QDate::currentDate());
  edToDate->setDate(QDate::currentDate());
  ApplyFrameLookupDefaults(this);
  edBRFBMC->clear();
  try {
    // The query is finished before the rollback that ends the read's transaction. On a database
    // error the window stays usable: the box is editable, so a fee category can still be typed.
    QSqlQuery q = db_.select(QStringLiteral("select FBMC00 from vw_bm_brfbb0"));
    while (q.next()) edBRFBMC->addItem(q.value(0).toString().trimmed());
    q.finish();
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(kCaption, QStringLiteral("读取费别失败!"), e.text());
  }
  // Adding the first item to an empty combo box selects it. Without this reset the first fee
  // category would silently narrow every search the user starts.
  edBRFBMC->setCurrentIndex(-1);
  edBRFBMC->setEditText(QString());
}

// Takes the texts as displayed, so the ward and the department are searched by name and not by the
// code their lookups also carry.
SurveySearch TFrmZYSF_CYBRDCB::Search() const {
  SurveySearch s;
  s.recordNo = edMRN000->text().trimmed();
  s.inpatientNo = edZYH000->text().trimmed();
  s.name = edBRXM00->text().trimmed();
  s.feeCategory = edBRFBMC->currentText().trimmed();
  s.ward = edBQMC->text().trimmed();
  s.department = edKSMC->text().trimmed();
  s.from = edFromDate->date();
  s.to = edToDate->date();
  s.byDischarge = !RBRYRQ->isChecked();
  return s;
}

void TFrmZYSF_CYBRDCB::BtnQueryClick() {
  const SurveySearch s = Search();
  Binds binds;
  // "where 1 = 1" gives the appended " and" conditions something to follow. The order by stay id
  // is also the order SurveyRows uses, so the forms come out in the order the search returned.
  const QString sql = QStringLiteral("select * from VW_ZY_BRZY00 A where 1 = 1") +
                      SurveyStaysCondition(s, QStringLiteral("A"), binds, QStringLiteral("s")) +
                      QStringLiteral(" order by A.ZYID00");
  GridRowSet rows;
  try {
    QSqlQuery q = db_.select(sql, binds);
    rows = GridRowSet::FromQuery(q);
    q.finish();
    db_.rollback();
  } catch (const DbError& e) {
    // Leaving here, before listed_ and the model are touched, keeps the previous list together
    // with the conditions it was found by, so it can still be printed.
    db_.rollback();
    ShowDbError(kCaption, QStringLiteral("查询失败!"), e.text());
    return;
  }
  listed_.clear();
  // The ids have to be collected before the rows are moved into the model, since rows must not be
  // read after that.
  const int stay = rows.fieldIndex(QStringLiteral("ZYID00"));
  for (int r = 0; r < rows.rowCount(); ++r) listed_.insert(rows.value(r, stay).toLongLong());
  Result->setRows(std::move(rows));
  std::vector<GridColumnSpec> columns;
  const std::tuple<const char*, const char*, int> shown[] = {
      {"ZYH000", "住院号", 75},   {"MRN000", "病案号", 76},   {"YBZYH0", "医保住院号", 85}, {"XM0000", "姓名", 75},
      {"XB0000", "性别", 50},     {"FBMC00", "费别名称", 74}, {"RYRQ00", "入院日期", 77},   {"CYRQ00", "出院日期", 81},
      {"DQBQMC", "病区名称", 87}, {"DQKSMC", "科室名称", 78}, {"RYCWH0", "床位号", 86}};
  for (const auto& [field, caption, width] : shown) {
    GridColumnSpec c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    columns.push_back(c);
  }
  Result->setColumns(columns);
  // kept_ changes only when there are rows. After an empty search it still holds older conditions,
  // but both print buttons are off and listed_ is empty.
  const bool found = !listed_.isEmpty();
  BtnPrint->setEnabled(found);
  BtallPrint->setEnabled(found);
  if (found) {
    kept_ = s;
    // Selects the first row, so that a single print straight after a search has a stay to work on.
    DBGrid1->setCurrentIndex(Result->index(0, 0));
  } else {
    ShowCaptionedBox(QStringLiteral("记录未找到"), QStringLiteral("系统查找不到满足条件的记录,请重新输入条件进行查询！"),
                     BoxQuestion);
  }
}

// Without a current cell the first shown row is taken. The grid's row is mapped to its source row
// before the stay id is read, because the two numbers can differ; with no row shown nothing is
// printed.
void TFrmZYSF_CYBRDCB::BtnPrintClick() {
  const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  if (row >= Result->shownRowCount()) return;
  const GridRowSet& rows = Result->rows();
  PrintSurvey(QStringLiteral("0"), rows.value(Result->sourceRow(row), rows.fieldIndex(QStringLiteral("ZYID00"))).toLongLong());
}

void TFrmZYSF_CYBRDCB::BtallPrintClick() {
  // A single shown row goes the one-stay way, where the SQL itself is limited to that stay.
  // Otherwise the stay is passed as 0 and SurveyRows picks the rows by listed_.
  if (Result->shownRowCount() == 1) {
    BtnPrintClick();
    return;
  }
  PrintSurvey(QStringLiteral("1"), 0);
}

printing::DataSet TFrmZYSF_CYBRDCB::SurveyRows(const QString& mode, qint64 stay) {
  // The conditions of the search whose stays the list shows, whatever the
  // inputs hold now.
  const SurveySearch& s = kept_;
  // The procedure call and the select that reads its batch must share this transaction, and the
  // rows have to be copied out before the rollback below removes the batch.
  TransactionGuard tx(db_);
  StoredProc p(db_, QStringLiteral("SP_ZY_CYBRDC"));
  p.set(QStringLiteral("AS_MRN000"), orNone(s.recordNo))
      .set(QStringLiteral("AS_ZYH000"), orNone(s.inpatientNo))
      .set(QStringLiteral("AS_XM0000"), orNone(s.name))
      .set(QStringLiteral("AS_FBMC00"), orNone(s.feeCategory))
      .set(QStringLiteral("AS_DQBQMC"), orNone(s.ward))
      .set(QStringLiteral("AS_DQKSMC"), orNone(s.department))
      .set(QStringLiteral("AS_KSRQ00"), dayText(s.from))
      .set(QStringLiteral("AS_JSRQ00"), dayText(s.to))
      .set(QStringLiteral("AS_RQFS00"), s.byDischarge ? QStringLiteral("1") : QStringLiteral("0"))
      .set(QStringLiteral("AS_ZYID00"), mode == QLatin1String("0") ? stay : 0)
      .set(QStringLiteral("AS_DYFS00"), mode);
  p.exec();
  // The batch number is an output of the procedure, so it can be read only after exec(). It is
  // what ties the select to this run's charges.
  const qint64 batch = p.get(QStringLiteral("AD_ID0000")).toLongLong();
  QString charges;
  // Builds ", T.XMHJ00 as hjje00, T.SFXM01 as xyf000" and so on, so the layout finds the charges
  // under its own field names.
  for (const auto& [field, column] : kCharges)
    charges += QStringLiteral(", T.%1 as %2").arg(QLatin1String(column), QLatin1String(field));
  Binds binds{{QStringLiteral(":batch"), batch}};
  // An inner join: a stay for which the batch has no charge row yields no form.
  QString sql = QStringLiteral("select V.*%1 from VW_ZY_BRXXDC V join BM_YYSFTJ T on T.BMBH00 = V.ZYID00 and T.ID0000 = :batch")
                    .arg(charges);
  if (mode == QLatin1String("0")) {
    sql += QStringLiteral(" where V.ZYID00 = :stay");
    binds.emplace_back(QStringLiteral(":stay"), stay);
  }
  QSqlQuery q = db_.select(sql + QStringLiteral(" order by V.ZYID00"), binds);
  printing::DataSet rows = printing::ReadDataSet(q);
  // The batch goes with the transaction: nothing of it outlives the print.
  tx.rollback();
  // The procedure applies the conditions afresh, so it can return stays that came to match after
  // the search. With 11 and 12 listed and 11, 12 and 13 returned, 13 is dropped, and the print
  // holds no stay the user has not been shown.
  if (mode != QLatin1String("0")) {
    const int column = rows.column(QStringLiteral("ZYID00"));
    std::erase_if(rows.rows, [&](const QVariantList& r) { return !listed_.contains(r.at(column).toLongLong()); });
  }
  return rows;
}

// Reads the data first and looks for the template afterwards; either failure shows its message and
// ends the print before a form is opened.
void TFrmZYSF_CYBRDCB::PrintSurvey(const QString& mode, qint64 stay) {
  printing::DataSet rows;
  try {
    rows = SurveyRows(mode, stay);
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(kCaption, QStringLiteral("读取调查表数据失败!"), e.text());
    return;
  }
  const QString layout = printing::TemplateLayoutName(kTemplate);
  if (!QFileInfo::exists(printing::LayoutFilePath(layout))) {
    ShowMessageBox(QStringLiteral("[医院出院病人调查表.FR3]打印模板不存在，请和管理员联系！"), BoxPlain);
    return;
  }
  try {
    printing::LayoutForm form(layout);
    form.ClearValues();
    // The data and the preview must name the same page: the layout's first one, or "Page1" when it
    // has none.
    const QString page = form.layout().pages.empty() ? QStringLiteral("Page1") : form.layout().pages.front().name;
    const QString hospital = Session().HospitalName;
    form.SetValue(QStringLiteral("Memo_HospitalName"), hospital + QStringLiteral("出院病人调查表"));
    form.SetValue(QStringLiteral("Memo_jgdm"), Params().SiteIdCopy);
    form.SetValue(QStringLiteral("Memo_yymc"), hospital);
    form.SetValue(QStringLiteral("Memo_tbr"), QStringLiteral("填表人：") + Session().OperatorName);
    form.SetData(page, std::move(rows));
    form.Preview(page, printing::BillPreviewRequest{});
  } catch (const printing::LayoutError&) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("打印失败，请重试或者联系管理员！"), BoxInfo);
  }
}

void TFrmZYSF_CYBRDCB::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Tests for the Ctrl bit alone, so Ctrl+Shift+F12 counts as well.
  if (key != Qt::Key_F12 || !(modifiers & Qt::ControlModifier)) return;
  printing::OpenTemplateDesigner(kTemplate, openInEditor, QLatin1Char('[') + kTemplate + QLatin1Char(']'));
}

void TFrmZYSF_CYBRDCB::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key(), event->modifiers());
  QWidget::keyPressEvent(event);
}

bool TFrmZYSF_CYBRDCB::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // A lookup edit's list takes Enter to choose its row.
      if (auto* lookup = qobject_cast<TInputEditBDE*>(watched); lookup && lookup->Popup() && lookup->Popup()->isVisible()) return false;
      // Returning true keeps Enter from the input itself once the focus has moved. Both the main
      // and the keypad key do this; other keys go on to the input as usual.
      focusNextChild();
      return true;
    }
    FormKeyDown(key->key(), key->modifiers());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace his::statistics

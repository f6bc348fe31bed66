/*
 * Opens a spreadsheet report stored in the database, asks for its parameters if it has some, and
 * renders it into a workbook on screen. OpenReportByName loads the definition into the shared
 * ReportInfo and empties the shared ReportParams; LoadReport and storeValue fill the parameters
 * from the form's controls, and BuildWorkbook reads both back. The viewer thus takes its SQL,
 * layout and values from that shared state and not from arguments, so the state must be filled
 * before the viewer is shown.
 */
#include "report_framework/database_report_form.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "printing/templates/template_sql.h"

namespace his::report_framework {

namespace {

// The hourglass while a report window is made, rendered and shown.
struct Hourglass {
  // Override cursors stack, and the destructor takes one off however the scope is left. A viewer
  // opened from the parameter form nests two of these.
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

// The table gives a height in units of 60 pixels by number of parameters: 3 gives (1.5 + 1) * 60 =
// 150. None, or more than 10, gives 420.
int formHeight(int count) {
  static const double x[] = {0.8, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
  const double f = count >= 1 && count <= 10 ? x[count - 1] : 6;
  return int(std::lround((f + 1) * 60));
}

}  // namespace

TfrmShowReport::TfrmShowReport(Database& db, QWidget* parent) : printing::TfrmPrintGrid(parent), db_(db) {
  setObjectName(QStringLiteral("frmShowReport"));
  setWindowState(Qt::WindowMaximized);
}

void TfrmShowReport::BuildWorkbook() {
  const TPrivateReportInfo& info = ReportInfo();
  setWindowTitle(info.name);
  // Starts from an empty book, so a failure before the template loads shows an empty sheet, while
  // a failing query after it leaves the bare template. Each way out calls ShowBook for that
  // reason.
  Book() = printing::Workbook();
  std::optional<DatabaseReport> report;
  try {
    report = ReadDatabaseReport(db_, info.name);
    // The rollback ends the read on both paths before a dialog can wait for the user, so no
    // transaction is held open meanwhile.
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(info.name, QStringLiteral("读取报表失败!"), e.text());
    return ShowBook();
  }
  if (!report) {
    ShowErrorBox(QStringLiteral("无此报表！请退出！"));
    return ShowBook();
  }
  QString why;
  const auto path = WriteReportTemplate(programDir(), *report, &why);
  if (!path) {
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("创建模板文件时出错。"), why);
    return ShowBook();
  }
  ReportInfo().templatePath = *path;
  const auto templ = printing::Workbook::load(*path, &why);
  if (!templ) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("找不到模板！"), why);
    return ShowBook();
  }
  Book() = *templ;
  GridRowSet rows;
  try {
    // The report's SQL is data: it runs alone on the read-only connection.
    rows = printing::RunStoredSelect(db_, info.sql);
  } catch (const DbError& e) {
    ShowDbError(info.name, QStringLiteral("统计失败!"), e.text());
    return ShowBook();
  } catch (const printing::TemplateSqlError& e) {
    ShowDbError(info.name, QStringLiteral("统计失败!"), e.text());
    return ShowBook();
  }
  const RenderOutcome out = RenderDatabaseReport(*templ, rows, info.name, info.firstRow, info.firstColumn,
                                                 info.columnsShown, PlaceholderList(ReportParams(), ConstParams()));
  Book() = out.book;
  ShowBook();
  if (!out.error.isEmpty()) ShowErrorBox(out.error);
}

TfrmParamForm::TfrmParamForm(Database& db, const QString& reportName, QWidget* parent)
    : QDialog(parent), db_(db), name_(reportName.trimmed()) {
  setObjectName(QStringLiteral("frmParamForm"));
  setWindowTitle(name_.isEmpty() ? QStringLiteral("请输入报表参数") : name_);
  pnlParams = new QWidget(this);
  pnlParams->setObjectName(QStringLiteral("pnlParams"));
  cmbReportName = new QComboBox(pnlParams);
  cmbReportName->setObjectName(QStringLiteral("cmbReportName"));
  QFont bold = cmbReportName->font();
  bold.setBold(true);
  cmbReportName->setFont(bold);
  cmbReportName->setGeometry(8, 6, 237, 22);
  cmbReportName->addItem(name_);
  btnYes = new QPushButton(QStringLiteral("确定(&Q)"), this);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnYes);
  buttons->addWidget(btnExit);
  buttons->addStretch(1);
  auto* root = new QHBoxLayout(this);
  root->addWidget(pnlParams, 1);
  root->addLayout(buttons);
  connect(btnYes, &QPushButton::clicked, this, &TfrmParamForm::btnYesClick);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmbReportName, &QComboBox::activated, this, [this] { LoadReport(); });
}

QWidget* TfrmParamForm::Control(int number) const {
  const auto it = controls_.find(number);
  return it == controls_.end() ? nullptr : it->second;
}

// Rebuilds the panel from the database. The old controls and labels are deleted first, so choosing
// the name again does not stack a second set on the first.
bool TfrmParamForm::LoadReport() {
  for (auto& [n, w] : controls_) delete w;
  controls_.clear();
  for (QLabel* l : pnlParams->findChildren<QLabel*>()) delete l;
  std::optional<DatabaseReport> report;
  try {
    report = ReadDatabaseReport(db_, name_);
    if (report) rows_ = ReadReportParams(db_, report->number, report->name);
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(name_, QStringLiteral("读取报表参数失败!"), e.text());
    return false;
  } catch (const std::invalid_argument& e) {
    db_.rollback();
    ShowErrorBox(QString::fromUtf8(e.what()));
    return false;
  }
  if (!report) {
    ShowErrorBox(QStringLiteral("无此报表！请退出！"));
    return false;
  }
  // Passes the definition to the viewer, which takes the SQL and the layout from here and not from
  // its own reading of the report.
  TPrivateReportInfo& info = ReportInfo();
  info.sql = report->sql;
  info.firstRow = report->firstRow;
  info.firstColumn = report->firstColumn;
  info.columnsShown = report->columnsShown;
  QString why;
  if (const auto path = WriteReportTemplate(programDir(), *report, &why))
    info.templatePath = *path;
  else
    ShowMessageDialog(QStringLiteral("出错"), QStringLiteral("创建模板文件时出错。"), why);
  ReportParamTable& table = ReportParams();
  const int count = int(rows_.size());
  resize(362, formHeight(count));
  const int panelHeight = formHeight(count) - 12;
  // Spreads the rows over the panel: 3 parameters give a panel of 138 and a step of (138 - 60) / 2
  // = 39, so captions start at 36, 75 and 114. Counting at least 2 keeps a single parameter from
  // dividing by zero.
  const int step = int(std::lround(double(panelHeight - 60) / double(std::max(count, 2) - 1)));
  int top = 36;
  QWidget* first = nullptr;
  for (const ReportParamRow& r : rows_) {
    TParamType& slot = table[size_t(r.number)];
    slot = {r.number, r.procedureNumber, r.caption, r.type, QString()};
    auto* caption = new QLabel(r.caption, pnlParams);
    caption->setObjectName(QStringLiteral("_Lalel%1").arg(r.number));
    caption->setGeometry(8, top, 80, 21);
    caption->show();
    QWidget* control = nullptr;
    const QString type = r.type.toUpper();
    if (r.list || type == QLatin1String("COMBOBOX")) {
      auto* box = new QComboBox(pnlParams);
      box->setObjectName(QStringLiteral("COMBOBOX_%1").arg(r.number));
      try {
        const GridRowSet items = printing::RunStoredSelect(db_, r.listSql);
        const int column = items.fieldIndex(r.listColumn);
        // A list column that the query does not return falls back to the first one.
        for (int i = 0; i < items.rowCount(); ++i) box->addItem(items.text(i, std::max(0, column)).trimmed());
      } catch (const std::exception&) {
        // A failing list query costs just its own list: the box stays empty with index -1, and the
        // other parameters are still laid out.
        ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("无效的SQL语句：") + r.listSql, BoxWarning);
      }
      const int chosen = box->findText(r.defaultValue);
      box->setCurrentIndex(box->count() == 0 ? -1 : std::max(0, chosen));
      control = box;
    } else {
      auto* edit = new QLineEdit(pnlParams);
      // The kind starts the object's name, by which storeValue later knows a date edit. An unknown
      // type becomes CHAR, which btnYesClick does not check.
      const QString kind = type == QLatin1String("DATETIME") ? QStringLiteral("DATETIME")
                           : type == QLatin1String("NUMBER") ? QStringLiteral("NUMBER")
                                                             : QStringLiteral("CHAR");
      edit->setObjectName(kind + QStringLiteral("_%1").arg(r.number));
      edit->setText(kind == QLatin1String("DATETIME") ? GetServerDateText() : r.defaultValue);
      control = edit;
    }
    control->setGeometry(90, top - 3, 155, 21);
    control->installEventFilter(this);
    control->show();
    controls_[r.number] = control;
    // Stores the starting value at once, so a parameter the user never touches has one too.
    // storeValue finds the control through controls_, so the entry must be made first.
    storeValue(r.number);
    if (r.number == 1) first = control;
    top += step;
  }
  if (first) first->setFocus();
  // Without parameters there is nothing to ask, so the report is shown straight away, before this
  // returns.
  if (rows_.empty()) btnYesClick();
  return true;
}

// A number without a control stores an empty text. A date edit's text goes through
// NormalizeDateText first, so btnYesClick checks the result and not what was typed.
void TfrmParamForm::storeValue(int number) {
  QWidget* w = Control(number);
  TParamType& slot = ReportParams()[size_t(number)];
  QString text;
  if (auto* box = qobject_cast<QComboBox*>(w)) text = box->currentText().trimmed();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text().trimmed();
  slot.value = w && w->objectName().startsWith(QLatin1String("DATETIME_")) ? NormalizeDateText(QString(), text) : text;
}

// Watches the parameter controls. Leaving one stores its value and lets the event go on; Enter
// moves to the next control like Tab and is swallowed, since the dialog would otherwise press its
// default button.
bool TfrmParamForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    for (const auto& [n, w] : controls_)
      if (w == watched) storeValue(n);
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Stores the values again, so the checks see what is on screen even if the focus never left a
// control. The first bad row stops the run and gets the focus; the viewer opens once all rows
// pass.
void TfrmParamForm::btnYesClick() {
  for (const ReportParamRow& r : rows_) {
    storeValue(r.number);
    const QString value = ReportParams()[size_t(r.number)].value;
    // The check follows the control: a date edit's value is checked whatever
    // the case the type is stored in.
    if (r.type.toUpper() == QLatin1String("DATETIME") && !IsValidDateText(value)) {
      ShowMessageDialog(QStringLiteral("提示"), r.caption + QStringLiteral("输入有误(非法日期)！"),
                        QStringLiteral("日期输入有误(非法日期)！"));
      if (QWidget* w = Control(r.number)) w->setFocus();
      return;
    }
    if (r.type.toUpper() == QLatin1String("NUMBER") && (value.isEmpty() || !IsDigitsOnly(value))) {
      ShowMessageDialog(QStringLiteral("提示"), r.caption + QStringLiteral("输入非法数字！"), QStringLiteral("非法数字！"));
      if (QWidget* w = Control(r.number)) w->setFocus();
      return;
    }
  }
  if (viewer_)
    viewer_(name_);
  else
    ShowReportViewer(db_, name_);
}

// True means that the report was found and its window run, not that it rendered: the two functions
// called at the end return nothing.
bool OpenReportByName(Database& db, const QString& name) {
  const SessionState& s = Session();
  std::optional<DatabaseReport> report;
  bool hasParams = false;
  try {
    InitReportSession(db, s.HospitalName, s.OperatorName);
    report = ReadDatabaseReport(db, name);
    if (report)
      hasParams = db.scalar("select count(*) from XT_BBCS00 where BBXH00 = :n", {{":n", report->number}}).toInt() > 0;
    db.rollback();
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(name, QStringLiteral("打开报表失败!"), e.text());
    return false;
  }
  if (!report) {
    ShowMessageDialog(QString(), QStringLiteral("无此报表，请退出！"));
    return false;
  }
  TPrivateReportInfo& info = ReportInfo();
  info.name = report->name;
  info.sql = report->sql + QLatin1Char(' ');
  info.firstRow = report->firstRow;
  info.firstColumn = report->firstColumn;
  info.columnsShown = report->columnsShown;
  // Clears what an earlier report left, as BuildWorkbook passes the whole table on as
  // placeholders.
  ReportParams() = ReportParamTable();
  if (hasParams)
    ShowReportParams(db, report->name);
  else
    ShowReportViewer(db, report->name);
  return true;
}

void ShowReportViewer(Database& db, const QString& name) {
  Hourglass wait;
  // BuildWorkbook finds the report by this name, so it is set before the viewer runs.
  ReportInfo().name = name.trimmed();
  TfrmShowReport viewer(db);
  viewer.setWindowTitle(name.trimmed());
  viewer.exec();
}

void ShowReportParams(Database& db, const QString& name) {
  Hourglass wait;
  TfrmParamForm form(db, name);
  if (!form.LoadReport()) return;
  form.exec();
}

}  // namespace his::report_framework

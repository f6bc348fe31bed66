/*
 * Builds a window that lists issued receipt number ranges and prints them. The first show fills
 * the branch and kind boxes from the database; the query button then gathers the inputs into a
 * ReceiptIssueFilter, has its number range checked and passes it to the service, whose rows go
 * into the grid model Result. Printing takes the grid as it stands together with the filter texts
 * shown at that moment. Database errors end in a message box, after a rollback on the shared
 * connection.
 */
#include "report_framework/receipt_issue_query_form.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "report_framework/report_run_service.h"
#include "report_framework/report_window.h"

namespace his::report_framework {

namespace {

// The edit owns its validator, so both go together. Up to 18 digits are accepted, which fits a
// qint64 (its largest value has 19 digits), so Filter() can convert the text without overflow; an
// empty text is allowed as well.
QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // Digits only: a number range of the stock.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,18}")), e));
  return e;
}

}  // namespace

TFrmMZSF_MZPJLYCX::TFrmMZSF_MZPJLYCX(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  setObjectName(QStringLiteral("FrmMZSF_MZPJLYCX"));
  setWindowTitle(QStringLiteral("住院票据领用查询"));
  auto* root = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout;
  root->addLayout(filters);
  // Puts the caption and its input side by side in the filter row, so the order of the calls below
  // is the order on screen and no widget has to be placed separately.
  auto labelled = [&](const QString& caption, QWidget* w) {
    filters->addWidget(new QLabel(caption, this));
    filters->addWidget(w);
  };
  edYYJC00 = new TExpandComboBox(this);
  edYYJC00->setObjectName(QStringLiteral("edYYJC00"));
  labelled(QStringLiteral("医院简称"), edYYJC00);
  edPJLXMC = new TExpandComboBox(this);
  edPJLXMC->setObjectName(QStringLiteral("edPJLXMC"));
  labelled(QStringLiteral("票据类型"), edPJLXMC);
  edPJSYR0 = new TInputEditBDE(this);
  edPJSYR0->setObjectName(QStringLiteral("edPJSYR0"));
  // The holder is picked from the staff in VW_SF_SFY000; the query later uses the text of this
  // box, which is a name and not a number.
  edPJSYR0->QueryOption = StaffLookupOver(QStringLiteral("VW_SF_SFY000"));
  labelled(QStringLiteral("领用人"), edPJSYR0);
  edPJZT00 = new QComboBox(this);
  edPJZT00->setObjectName(QStringLiteral("edPJZT00"));
  // These texts are compared literally in the service's QueryIssues, so a changed wording here
  // must be changed there too.
  edPJZT00->addItems({QStringLiteral("所有"), QStringLiteral("已用"), QStringLiteral("在用"), QStringLiteral("未用")});
  labelled(QStringLiteral("状态"), edPJZT00);
  UMEdtQspjh = NumberEdit(this, "UMEdtQspjh");
  labelled(QStringLiteral("起始号"), UMEdtQspjh);
  UMEdtZzpjh = NumberEdit(this, "UMEdtZzpjh");
  labelled(QStringLiteral("终止号"), UMEdtZzpjh);
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
  BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  // Printing stays off until a query has brought rows.
  BtnPrint->setEnabled(false);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit}) {
    b->setAutoDefault(false);
    filters->addWidget(b);
  }
  Result = new GridModel(this);
  DBGridEh1 = new TDBGridEh(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setGridModel(Result);
  DBGridEh1->verticalHeader()->hide();
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  root->addWidget(DBGridEh1, 1);
  connect(BtnQuery, &QPushButton::clicked, this, [this] { QueryIssues(); });
  connect(BtnPrint, &QPushButton::clicked, this, &TFrmMZSF_MZPJLYCX::BtnPrintClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // Enter in a number moves on, as in every query box.
  for (QLineEdit* e : {UMEdtQspjh, UMEdtZzpjh})
    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

void TFrmMZSF_MZPJLYCX::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing the window again after hiding it keeps the filters the user chose, since FormShow runs
  // for the first show only.
  if (!shown_) FormShow();
}

// Fills both boxes and keeps a value list beside each: entry 0 is the "全 部" item with value "-1",
// and every item added from a query adds its value at the same position. The lists are handed over
// at the end, also after a failed read, so the entry for everything remains usable.
void TFrmMZSF_MZPJLYCX::FormShow() {
  // Set before the reading starts, so a failed read is not repeated when the window is shown
  // again.
  shown_ = true;
  edYYJC00->clear();
  edPJLXMC->clear();
  QStringList branches{QStringLiteral("-1")}, kinds{QStringLiteral("-1")};
  edYYJC00->addItem(QStringLiteral("全 部"));
  edPJLXMC->addItem(QStringLiteral("全 部"));
  try {
    QSqlQuery q = db_.select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 order by YYID00"));
    while (q.next()) {
      edYYJC00->addItem(q.value(0).toString().trimmed());
      branches << q.value(1).toString().trimmed();
    }
    // The case expression fixes the order in the box as kinds 3, 6, 4, 8 and 10, which sorting by
    // number would not give.
    q = db_.select(QStringLiteral("select PLMC00, PLBH00 from VW_BM_PJLXB0 where PLBH00 in (3, 6, 4, 8, 10)"
                                  " order by case PLBH00 when 3 then 1 when 6 then 2 when 4 then 3 when 8 then 4 else 5 end"));
    while (q.next()) {
      edPJLXMC->addItem(q.value(0).toString().trimmed());
      kinds << q.value(1).toString().trimmed();
    }
    // Nothing was written; the rollback just ends the transaction the two reads ran in.
    db_.rollback();
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取查询条件失败!"), e.text());
  }
  edYYJC00->setValues(branches);
  edPJLXMC->setValues(kinds);
  edYYJC00->setCurrentIndex(0);
  edPJLXMC->setCurrentIndex(0);
  edPJZT00->setCurrentIndex(0);
  // The holder starts as the logged-in operator, so a first query shows that person's ranges until
  // the box is cleared or changed.
  edPJSYR0->setText(Session().OperatorName);
}

ReceiptIssueFilter TFrmMZSF_MZPJLYCX::Filter() const {
  ReceiptIssueFilter f;
  f.branch = edYYJC00->currentValue();
  f.kind = edPJLXMC->currentValue();
  f.holder = edPJSYR0->text();
  f.state = edPJZT00->currentText();
  // An empty box converts to 0. Both empty means no number filter, an empty start with end 50
  // means 0 to 50, and start 100 with an empty end is refused because 0 is below 100.
  f.start = UMEdtQspjh->text().trimmed().toLongLong();
  f.end = UMEdtZzpjh->text().trimmed().toLongLong();
  return f;
}

// Returns false just for a refused range; a database error is reported here and still returns
// true.
bool TFrmMZSF_MZPJLYCX::QueryIssues() {
  const ReceiptIssueFilter f = Filter();
  if (const auto refused = CheckIssueRange(f)) {
    ShowErrorBox(*refused);
    // The focus goes to the end number, the one the message asks to correct.
    UMEdtZzpjh->setFocus();
    return false;
  }
  try {
    // The qualified name is needed: inside the class, plain QueryIssues would find this member,
    // which hides the service's function of the same name.
    GridRowSet rows = report_framework::QueryIssues(db_, f);
    // The rows are already copied into a GridRowSet, so the read transaction can end before the
    // grid shows them.
    db_.rollback();
    Result->setRows(std::move(rows));
    std::vector<GridColumnSpec> columns;
    // The order of these pairs is the column order of the grid. SYBZ00 has a caption but is made
    // invisible in the loop.
    const std::pair<const char*, const char*> captions[] = {
        {"SLPJID", "申领单号"}, {"PJLXMC", "票据类别"}, {"PJQZMC", "票据前缀"}, {"PJQSH0", "起始号"},
        {"PJZZH0", "终止号"},   {"PJDQH0", "当前号"},   {"PJFFRQ", "发放日期"}, {"PJTZRQ", "停止日期"},
        {"SYRXM0", "领用人"},   {"CZYXM0", "保管员"},   {"PJZT00", "是否使用"}, {"SYBZ00", "是否使用"}};
    for (const auto& [field, caption] : captions) {
      GridColumnSpec c;
      c.field = QString::fromLatin1(field);
      c.caption = QString::fromUtf8(caption);
      c.visible = c.field != QLatin1String("SYBZ00");
      columns.push_back(c);
    }
    Result->setColumns(columns);
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("查询失败!"), e.text());
    return true;
  }
  // Enabled once rows were found; a later empty result leaves it as it is.
  if (Result->rowCount() > 0) BtnPrint->setEnabled(true);
  return true;
}

void TFrmMZSF_MZPJLYCX::BtnPrintClick() {
  // Index 0 is the entry for all branches, and -1 means nothing is selected; both print the
  // session's hospital name with "(全部)" instead of the box text.
  const QString branch = edYYJC00->currentIndex() <= 0 ? Session().HospitalShortName + QStringLiteral("(全部)")
                                                        : edYYJC00->currentText().trimmed();
  const QString subtitle = QStringLiteral("     票据类型:") + edPJLXMC->currentText().trimmed() +
                           QStringLiteral("      领用人:") + edPJSYR0->text().trimmed() +
                           QStringLiteral("         状态:") + edPJZT00->currentText().trimmed();
  printing::PrintGrid(DBGridEh1, branch + QStringLiteral("住院票据领用查询报表"), subtitle,
                      ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(), QString());
}

}  // namespace his::report_framework

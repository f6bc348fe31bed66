/*
 * Lists inpatients whose deposit balance has reached the alarm limit and prints reminders for
 * them. Refresh gathers the search fields, has the service write a scratch batch under a new
 * number and reads the list back into rows_ and the grid. A grid row index is also the index into
 * rows_; printing and the patient window rely on that, so sorting runs a new query instead of
 * moving grid rows. batch_ names the scratch rows this window has to discard when it goes. The
 * chosen test steers both the query and the notices.
 */
#include "deposits/reminder_list_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/base/text_helpers.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "core/widgets/grid_filter.h"
#include "deposits/deposit_desk_service.h"
#include "insurance/yb_rules_service.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"

namespace his::deposits {

namespace {

const QList<GridColumn> kColumns = {
    {"病区名称", "DQBQMC"}, {"床号", "RYCWH0"},     {"住院号", "ZYH000"},     {"姓名", "XM0000"},   {"性别", "XB0000"},
    {"费别", "FBMC00"},     {"入院途径", "RYTJ00"}, {"预交金总额", "YJZJE0"}, {"费用总额", "WJSJE0"}, {"总余额", "SJZYE0"},
    {"医保预结", "YBYJS0"}, {"医保预支", "YBYZF0"}, {"未记帐处方", "WSFCFE"}, {"未记帐医技", "WSFYJE"},
    {"许可欠费", "YXQFJE"}, {"报警额", "BJJE00"},   {"停用额", "TYJE00"},     {"入院类别", "RYLB00"},
    {"入院日期", "RYRQ00"}, {"入院时间", "RYSJ00"}, {"账户名称", "JFLBMC"}};

bool IsAmount(const char* field) {
  static const QStringList amounts = {"YJZJE0", "WJSJE0", "SJZYE0", "YBYJS0", "YBYZF0", "WSFCFE",
                                      "WSFYJE", "YXQFJE", "BJJE00", "TYJE00"};
  return amounts.contains(QString::fromLatin1(field));
}

}  // namespace

TfrmZYSF_YJJCJ0_LIST00::TfrmZYSF_YJJCJ0_LIST00(QWidget* parent) : TfrmOperateModel(parent), columns_(kColumns) {
  setObjectName("TfrmZYSF_YJJCJ0_LIST00");
  setWindowTitle(QStringLiteral("预交金催交病人列表"));
  // Closing also deletes the object, so closeEvent runs first and the destructor after it, and
  // both look at batch_.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  chkRQQY = new QCheckBox(QStringLiteral("按日期查询 入院日期"), this);
  edFromDate = new QDateEdit(QDate::currentDate(), this);
  edToDate = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* d : {edFromDate, edToDate}) {
    d->setDisplayFormat("yyyy-MM-dd");
    d->setEnabled(false);
  }
  E_brzyh = new QLineEdit(this);
  edBQMC00 = new QComboBox(this);
  EdtCH = new QLineEdit(this);
  edZYE0 = new QLineEdit(this);
  edRYLB00 = new QComboBox(this);
  edBRRYTJ = new QComboBox(this);
  int col = 0;
  // A labelled widget takes two cells, an unlabelled one takes one, with twelve cells to a row.
  // The two unlabelled widgets fill cells 0 and 1, so pairs start at even cells and are not split
  // by a row end: edZYE0 has its label at 10 and itself at 11, and the label of edRYLB00 at 12
  // opens row 1 at column 0.
  for (const auto& [label, w] :
       {std::pair{"", static_cast<QWidget*>(chkRQQY)}, std::pair{"", static_cast<QWidget*>(edFromDate)},
        std::pair{"至", static_cast<QWidget*>(edToDate)}, std::pair{"住院号", static_cast<QWidget*>(E_brzyh)},
        std::pair{"病区(&B)", static_cast<QWidget*>(edBQMC00)}, std::pair{"床号", static_cast<QWidget*>(EdtCH)},
        std::pair{"总余额", static_cast<QWidget*>(edZYE0)}, std::pair{"入院类别", static_cast<QWidget*>(edRYLB00)},
        std::pair{"入院途径", static_cast<QWidget*>(edBRRYTJ)}}) {
    if (*label) search->addWidget(new QLabel(QString::fromUtf8(label), this), col / 12, col % 12), ++col;
    search->addWidget(w, col / 12, col % 12);
    ++col;
  }
  root->addLayout(search);
  auto* tests = new QHBoxLayout;
  rbSJYECK = new QRadioButton(QStringLiteral("按实际余额催款(&S)"), this);
  rbSJYECK->setToolTip(QStringLiteral("病人总余额<报警金额"));
  rbKYJECK = new QRadioButton(QStringLiteral("按可用金额催款(&K)"), this);
  rbKYJECK->setToolTip(QStringLiteral("病人总余额-未收费处方单-未收费医技单<报警金额"));
  rbXKJE00 = new QRadioButton(QStringLiteral("按许可金额催款(&J)"), this);
  rbXKJE00->setToolTip(QStringLiteral("病人总余额+许可欠费<报警金额"));
  rbyjyzfy = new QRadioButton(QStringLiteral("预计到明天长期医嘱(&I)"), this);
  // The four buttons share one parent, so Qt keeps just one checked. This default agrees with the
  // fallback in test().
  rbKYJECK->setChecked(true);
  for (QRadioButton* r : {rbSJYECK, rbKYJECK, rbXKJE00, rbyjyzfy}) {
    tests->addWidget(r);
    // clicked is not emitted by setChecked, so preselecting a button, here or in showEvent, runs
    // no query.
    connect(r, &QRadioButton::clicked, this, &TfrmZYSF_YJJCJ0_LIST00::Refresh);
  }
  root->addLayout(tests);
  DBGridEh1 = NewPaymentGrid(this, "DBGridEh1", columns_);
  DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  root->addWidget(DBGridEh1);
  // The patient detail window belongs to the admission desk; the item shows once it is there.
  N1 = new QAction(QStringLiteral("显示病人详细信息..."), this);
  N1->setObjectName(QStringLiteral("N1"));
  // Looked up once, here, so the detail form has to be registered before this window is built for
  // the item to show.
  N1->setVisible(IsFormRegistered(QStringLiteral("TfrmMZSF_BRXX00_ZHXX00")));
  DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGridEh1->addAction(N1);
  connect(N1, &QAction::triggered, this, &TfrmZYSF_YJJCJ0_LIST00::N1Click);
  root->addWidget(new QLabel(QStringLiteral("黑色:非医保未欠费,亮绿:医保未欠费,紫色:非医保已欠费,红色:医保已欠费"), this));
  filter_ = new TDbGridEhFilter(DBGridEh1);
  connect(DBGridEh1, &QTableWidget::cellDoubleClicked, filter_, &TDbGridEhFilter::ShowFilterDialog);
  connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmZYSF_YJJCJ0_LIST00::sortBy);
  auto* buttons = new QHBoxLayout;
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
  BtnPrint = new QPushButton(QStringLiteral("单条(&P)"), this);
  btnAll = new QPushButton(QStringLiteral("全部(&A)"), this);
  btnany = new QPushButton(QStringLiteral("部分(&B)"), this);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  buttons->addStretch();
  for (QPushButton* b : {BtnRefresh, BtnPrint, btnAll, btnany, BtnExit}) buttons->addWidget(b);
  for (QPushButton* b : {BtnPrint, btnAll, btnany}) b->setEnabled(false);
  root->addLayout(buttons);
  connect(chkRQQY, &QCheckBox::toggled, this, [this](bool on) {
    edFromDate->setEnabled(on);
    edToDate->setEnabled(on);
  });
  connect(BtnRefresh, &QPushButton::clicked, this, &TfrmZYSF_YJJCJ0_LIST00::Refresh);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmZYSF_YJJCJ0_LIST00::BtnPrintClick);
  connect(btnAll, &QPushButton::clicked, this, &TfrmZYSF_YJJCJ0_LIST00::btnAllClick);
  connect(btnany, &QPushButton::clicked, this, &TfrmZYSF_YJJCJ0_LIST00::btnanyClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

TfrmZYSF_YJJCJ0_LIST00::~TfrmZYSF_YJJCJ0_LIST00() {
  try {
    // After a close that deleted the batch, batch_ is 0 and this does nothing. It matters when
    // closeEvent did not run or its delete failed, since batch_ then still holds the number. An
    // exception must not leave a destructor, hence the catch.
    DiscardReminderBatch(database(), batch_);
  } catch (const std::exception&) {
    // The rows of a batch left behind are no one else's: the next refresh of
    // another window never reads them.
  }
}

Database& TfrmZYSF_YJJCJ0_LIST00::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_YJJCJ0_LIST00::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (event->spontaneous()) return;
  FillWardCombo(edBQMC00, QStringLiteral("所有病区"), ListWards(database()));
  insurance::FillYBAdmissionCategoryCombo(database(), edRYLB00, QStringLiteral("1"));
  // With no categories to offer, the combo still needs a text that the service takes as no
  // condition, and "全部" is one.
  if (edRYLB00->count() == 0) edRYLB00->addItem(QStringLiteral("全部"));
  // The clear keeps a second show from adding the routes twice.
  edBRRYTJ->clear();
  edBRRYTJ->addItem(QStringLiteral("全部"));
  QSqlQuery q = database().select(
      "select MC0000 from BM_TYZD00 where ZDMC00 = '入院途径' and YXBZ00 = '1' order by XSXH00");
  while (q.next()) edBRRYTJ->addItem(q.value(0).toString().trimmed());
  // The configured hospital starts on the actual-balance test (nothing is
  // listed until asked), selects cells rather than rows, and shows fee
  // category 1 by its name before "(".
  const QString hospital = StoreParam(QStringLiteral("ZY_YJJCJYYID"), QString()).trimmed();
  configuredHospital_ = !hospital.isEmpty() && hospital == Session().DeptHospitalId.trimmed();
  if (configuredHospital_) {
    rbSJYECK->setChecked(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
  }
}

void TfrmZYSF_YJJCJ0_LIST00::closeEvent(QCloseEvent* event) {
  try {
    DiscardReminderBatch(database(), batch_);
    // Zeroed only after the delete went through; after a DbError the number stays, so the
    // destructor tries again. The window closes in both cases.
    batch_ = 0;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("清除催款临时数据失败!"), e.text());
  }
  TfrmOperateModel::closeEvent(event);
}

ReminderTest TfrmZYSF_YJJCJ0_LIST00::test() const {
  if (rbSJYECK->isChecked()) return ReminderTest::ActualBalance;
  if (rbXKJE00->isChecked()) return ReminderTest::PermittedAmount;
  if (rbyjyzfy->isChecked()) return ReminderTest::LongTermOrders;
  return ReminderTest::AvailableAmount;
}

void TfrmZYSF_YJJCJ0_LIST00::sortBy(int column) {
  const QString chosen = ReminderSortColumns().value(column);
  // A second click on the same column turns the direction round, and a new column starts
  // ascending: three clicks on one heading give ascending, descending, ascending. value() returns
  // an empty name for a position past the list, which leaves the default order.
  sortDescending_ = chosen == sortColumn_ ? !sortDescending_ : false;
  sortColumn_ = chosen;
  Refresh();
}

void TfrmZYSF_YJJCJ0_LIST00::Refresh() {
  ReminderSearch s;
  s.test = test();
  s.stayNo = E_brzyh->text();
  s.category = edRYLB00->currentText();
  s.route = edBRRYTJ->currentText();
  s.ward = ChosenWard(edBQMC00);
  s.byAdmissionDate = chkRQQY->isChecked();
  s.from = edFromDate->date().toString("yyyyMMdd");
  s.to = edToDate->date().toString("yyyyMMdd");
  s.sortColumn = sortColumn_;
  s.sortDescending = sortDescending_;
  s.shortFeeName = configuredHospital_;
  if (const QString bound = edZYE0->text().trimmed(); !bound.isEmpty()) {
    // An empty field sets no bound. Text that does not parse, or an amount that fitsEntry() turns
    // down, ends the refresh before the batch, rows_ or the grid is touched.
    s.balanceBound = Money::parse(bound);
    if (!s.balanceBound || !s.balanceBound->fitsEntry()) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("总余额必须是数字!"), BoxInfo);
      edZYE0->setFocus();
      return;
    }
  }
  try {
    if (!EdtCH->text().trimmed().isEmpty()) {
      // The prefix belongs to a ward, so with all wards chosen (-1), or none on record, the bed is
      // padded with an empty one.
      const QString prefix = s.ward == -1 ? QString() : WardBedPrefix(database(), s.ward).value_or(QString()).trimmed();
      s.bed = PaddedBed(prefix, EdtCH->text()).trimmed();
    }
    // The old number goes in and the new one comes out, so the service removes the window's
    // earlier rows along with the insert. If it throws, batch_ keeps the old number.
    batch_ = FillReminderBatch(database(), s, batch_);
    // The filter was chosen on the old list, so it is dropped before the new rows come in.
    filter_->ClearFilter();
    rows_ = LoadReminders(database(), batch_, s);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查找催款病人失败!"), e.text());
    return;
  }
  FillPaymentGrid(DBGridEh1, columns_, rows_, ReminderRowColour);
  // rows_ and columns_ index the grid just filled. Each cell must have an item by now, because
  // item() returns null for a cell without one.
  for (int c = 0; c < columns_.size(); ++c)
    if (IsAmount(columns_[c].field))
      for (int r = 0; r < rows_.size(); ++r)
        DBGridEh1->item(r, c)->setText(
            Money::fromVariant(rows_[r].value(QString::fromLatin1(columns_[c].field))).toString(2));
  for (QPushButton* b : {BtnPrint, btnAll, btnany}) b->setEnabled(!rows_.isEmpty());
  if (rows_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("查找不到要进行催款的病人!"), BoxInfo);
    return;
  }
  DBGridEh1->setCurrentCell(0, 0);
  DBGridEh1->setFocus();
}

void TfrmZYSF_YJJCJ0_LIST00::BtnPrintClick() {
  const int r = DBGridEh1->currentRow();
  // The current row can be -1 in an empty grid, or one that the filter has hidden; neither is
  // printed.
  if (r >= 0 && r < rows_.size() && !DBGridEh1->isRowHidden(r)) print({r});
}

void TfrmZYSF_YJJCJ0_LIST00::btnAllClick() { print(VisibleRows(DBGridEh1)); }

void TfrmZYSF_YJJCJ0_LIST00::btnanyClick() {
  QList<int> chosen;
  // Starting from the visible rows leaves out selected rows that the filter has hidden.
  // isRowSelected counts a row only when it is selected across all its columns.
  for (int r : VisibleRows(DBGridEh1))
    if (DBGridEh1->selectionModel()->isRowSelected(r, {})) chosen << r;
  if (chosen.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有选取打印的记录,请选取打印记录!"), BoxInfo);
    return;
  }
  print(chosen);
}

void TfrmZYSF_YJJCJ0_LIST00::print(const QList<int>& chosen) {
  if (rows_.isEmpty() || chosen.isEmpty()) return;
  QList<qint64> ids;
  for (int r : chosen) ids << rows_[r].value("ZYID00").toLongLong();
  const bool longTerm = test() == ReminderTest::LongTermOrders;
  const bool byTemplate = StoreParam("BQ_BRYJJCJDY", "N") == "Y";
  try {
    // The template always reads the plain notices; the layout may name the
    // unsettled charges too.
    const Rows notices = LoadReminderNotices(database(), ids, longTerm,
                                             !byTemplate && StoreParam("ZY_YJJCKDGS", "0") == "1");
    printing::PreparedReport report;
    // missing is filled when the template file or a field it needs is not there; the text is then
    // shown and no preview opens. The ward name comes from the last chosen row, and last() is
    // valid because an empty choice has already returned.
    if (byTemplate) {
      QString missing;
      report = BuildReminderTemplate(notices, rows_[chosen.last()].value("DQBQMC").toString().trimmed(), &missing);
      if (!missing.isEmpty()) return ShowInfoBox(missing);
    } else {
      const SystemParamValues& p = Params();
      report = BuildReminderNotices(notices, {p.PageWidth, p.PageHeight, p.PageOrientation});
    }
    printing::BillPreviewRequest request;
    request.hideOverprintBox = true;
    // notices_ is a QPointer and turns null when the preview is destroyed, so notices() does not
    // hand out a dangling pointer.
    notices_ = printing::OpenBillPreview(request, std::move(report));
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("催款单打印失败!"), e.text());
  }
}

void TfrmZYSF_YJJCJ0_LIST00::N1Click() {
  const int row = DBGridEh1->currentRow();
  if (row < 0 || row >= rows_.size()) return;
  QVariantMap patient;
  try {
    patient = ReminderPatient(database(), rows_[row].value("BRID00").toLongLong());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人信息失败!"), e.text());
    return;
  }
  QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmMZSF_BRXX00_ZHXX00"));
  if (!w) return;
  const std::pair<const char*, QString> edits[] = {
      {"edBRXM00", patient.value("BRXM00").toString()},
      {"edBRXB00", patient.value("BRXB00").toString()},
      {"edBRCSRQ", FormatDateCn(patient.value("BRCSRQ").toString())},
      {"edMRN000", rows_[row].value("MRN000").toString().trimmed()}};
  for (const auto& [name, text] : edits)
    if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(text);
  // Calls LoadBR by name, so the form's header is not needed here. Qt matches the argument type,
  // so the method must take one double; the direct connection has it finished before the window is
  // shown.
  QMetaObject::invokeMethod(w, "LoadBR", Qt::DirectConnection,
                            Q_ARG(double, rows_[row].value("BRID00").toDouble()));
  // The form opens inside the main window's MDI area when it is a TfrmOperateModel and that area
  // exists, otherwise as a window of its own.
  if (auto* child = qobject_cast<TfrmOperateModel*>(w); child && frmMain && frmMain->mdiArea())
    child->ShowInMdiArea(frmMain->mdiArea());
  else
    w->show();
}

}  // namespace his::deposits

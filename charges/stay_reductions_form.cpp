/*
 * Finds an inpatient stay, lists its charge lines and records reductions or discounts on them: on
 * one line, by one ratio over several lines, or as one total. QueryStay is the hub: it clears the
 * former stay, fills the fields and both grids, and enables the action buttons last. The two
 * dialogs and DiscountSelected check what was typed and hand a request to the service; after a
 * recording the list is queried again, so the new amounts come from the database. mode_ steers the
 * search, the captions and the path a click on btnJianMian takes.
 */
#include "charges/stay_reductions_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/mnemonics.h"
#include "core/widgets/picker_keys.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"

namespace his::charges {

namespace {

const QString kAllWards = QStringLiteral("<全部>");
const QString kHint = QStringLiteral("提示");
const QString kInfo = QStringLiteral("信息提示");
const QString kFailed = QStringLiteral("操作失败");

// "批 准 人": an employee picked by name, pinyin or wubi; the name is kept.
TInputEditBDE* ApproverEdit(QWidget* parent) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QStringLiteral("edPZR000"));
  e->setDatabaseSource([]() -> Database& { return HisDb(); });
  e->QueryOption = TQueryOption::Over(QStringLiteral("VW_ZY_YGBM00"),
                                      {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码",
                                       "60", "是", "WBSM00", "五笔编码", "60", "是", "YGBH00", "员工编码", "0", "否"},
                                      "XKH000", "ZWMC00", "PYSM00", "WBSM00");
  TakeSessionLookupDefaults(e);
  return e;
}

// Starts at today. The format set here is for display; DialogRequest turns the chosen date into
// yyyyMMdd itself.
QDateEdit* ApprovalDate(QWidget* parent) {
  auto* d = new QDateEdit(QDate::currentDate(), parent);
  d->setObjectName(QStringLiteral("edPZSJ00"));
  d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  d->setCalendarPopup(true);
  return d;
}

// Enter moves to the next control in both dialogs, and their own Alt
// letters work wherever the focus is in them.
void MoveOnWithEnter(QDialog* dialog) {
  auto* keys = new TFormKey(dialog);
  keys->Active = true;
  keys->Options = moEnter;
  KeepOwnMnemonics(dialog);
}

// What a dialog asks its procedure to record: the operator, the amount,
// approver, approval day and reason as typed.
// The operator's request, dated today.
ReductionRequest OperatorRequest() {
  ReductionRequest r;
  r.operatorId = Session().OperatorId;
  r.operatorName = Session().OperatorName;
  r.operatorDept = Session().DeptId;
  r.day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  return r;
}

// The approval day replaces the day OperatorRequest put in, so that call has to come first.
// Approver and reason are trimmed but not checked: either may go out empty.
ReductionRequest DialogRequest(qint64 line, Money amount, const QLineEdit* approver, const QLineEdit* reason,
                               const QDateEdit* day, const QString& code) {
  ReductionRequest r = OperatorRequest();
  r.line = line;
  r.amount = amount;
  r.approver = approver->text().trimmed();
  r.reason = reason->text().trimmed();
  r.day = day->date().toString(QStringLiteral("yyyyMMdd"));
  r.code = code;
  return r;
}

// Runs one recording; a refusal is shown in the error dialog, a database
// error as such. True when it was recorded.
bool Recorded(const std::function<ReductionRefusal()>& record, const QString& failure) {
  try {
    const ReductionRefusal refusal = record();
    if (!refusal.refused()) return true;
    ShowMessageDialog(kFailed, refusal.message, refusal.detail);
  } catch (const DbError& e) {
    ShowDbError(kFailed, failure, e.text());
  }
  return false;
}

}  // namespace

// ---- the list ------------------------------------------------------------------

TfrmZYSF_FYXX00_JianMian::TfrmZYSF_FYXX00_JianMian(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_JianMian"));
  resize(1000, 640);
  edICKH00 = NamedLineEdit(this, "edICKH00");
  // Masks the card number on the screen; QueryStay still reads the plain text.
  edICKH00->setEchoMode(QLineEdit::Password);
  edZYH000 = NamedLineEdit(this, "edZYH000");
  EdtCH = NamedLineEdit(this, "EdtCH");
  EcombBQ = new QComboBox(this);
  EcombBQ->setObjectName(QStringLiteral("EcombBQ"));
  btnReadCard = NamedButton(this, QStringLiteral("读卡(&R)"), "btnReadCard");
  btnQuery = NamedButton(this, QStringLiteral("查询(&U)"), "btnQuery");
  btnExit = NamedButton(this, QStringLiteral("退出(&X)"), "btnExit");
  btnJianMian = NamedButton(this, QStringLiteral("分项目减免(&O)"), "btnJianMian");
  btnZJEJM0 = NamedButton(this, QStringLiteral("按总金额减免(&T)"), "btnZJEJM0");
  // Shows the number of the stay that was found, apart from edZYH000, where a number is typed to
  // search for.
  edStayZYH000 = ReadOnlyLineEdit(this, "edStayZYH000");
  edDQKSMC = ReadOnlyLineEdit(this, "edDQKSMC");
  edDQBQMC = ReadOnlyLineEdit(this, "edDQBQMC");
  edRYCWH0 = ReadOnlyLineEdit(this, "edRYCWH0");
  DBGridEh1 = NewListGrid(this, "DBGridEh1",
                          {ListColumn("CZRQ00", "操作日期", 80), ListColumn("CZSJ00", "操作时间", 70),
                           ListColumn("XMMC00", "项目名称", 180), AmountColumn("HJJE00", "合计金额"),
                           AmountColumn("ZFJE00", "现金自付"), AmountColumn("JMJE00", "累计免收"),
                           ListColumn("JMSHR0", "审核人", 70), ListColumn("JMYY00", "免收原因", 120),
                           ListColumn("DJH000", "单据号", 90)});
  // Several rows can be marked together for DiscountSelected. Whole-row selection matters too:
  // selectedRows(), which SelectedRows relies on, reports a row when every column of it is
  // selected.
  DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ColourListRows(DBGridEh1, [this](int row) { return RowColour(row); });
  DBGridEh2 = NewListGrid(this, "DBGridEh2",
                          {ListColumn("XMMC00", "项目", 140, GridFooter::StaticText, "合计"),
                           AmountColumn("JE0000", "原总金额", 90, GridFooter::Sum),
                           AmountColumn("JMJE00", "减免优惠金额", 90, GridFooter::Sum)});
  lblSummaryFooter = NewFooterLabel(this, "lblSummaryFooter", DBGridEh2);
  StatusBar1 = new QLabel(QStringLiteral("提示：红色是减免费用，蓝色是优惠费用。"), this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

  auto* search = new QGridLayout;
  search->addWidget(BuddyLabel(this, QStringLiteral("就诊卡号"), edICKH00), 0, 0);
  search->addWidget(edICKH00, 0, 1);
  search->addWidget(btnReadCard, 0, 2);
  search->addWidget(BuddyLabel(this, QStringLiteral("住院号"), edZYH000), 0, 3);
  search->addWidget(edZYH000, 0, 4);
  search->addWidget(BuddyLabel(this, QStringLiteral("病区"), EcombBQ), 0, 5);
  search->addWidget(EcombBQ, 0, 6);
  search->addWidget(BuddyLabel(this, QStringLiteral("床号"), EdtCH), 0, 7);
  search->addWidget(EdtCH, 0, 8);
  search->addWidget(btnQuery, 0, 9);
  auto* group = new QGroupBox(QStringLiteral("病人住院信息"), this);
  auto* stay = new QGridLayout(group);
  const std::pair<const char*, QLineEdit*> shown[] = {
      {"住院号", edStayZYH000}, {"科室", edDQKSMC}, {"病区", edDQBQMC}, {"床号", edRYCWH0}};
  for (int i = 0; i < 4; ++i) {
    stay->addWidget(BuddyLabel(group, QString::fromUtf8(shown[i].first), shown[i].second), 0, i * 2);
    stay->addWidget(shown[i].second, 0, i * 2 + 1);
  }
  auto* grids = new QHBoxLayout;
  grids->addWidget(DBGridEh1, 3);
  grids->addWidget(StackedPanel(this, {}, {{DBGridEh2, 1}, {lblSummaryFooter, 0}}), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(StatusBar1);
  buttons->addStretch();
  for (QPushButton* b : {btnJianMian, btnZJEJM0, btnExit}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search);
  layout->addWidget(group);
  layout->addLayout(grids, 1);
  layout->addLayout(buttons);
  setTabOrder(edICKH00, edZYH000);
  setTabOrder(edZYH000, EcombBQ);
  setTabOrder(EcombBQ, EdtCH);

  connect(btnQuery, &QPushButton::clicked, this, [this] { QueryStay(); });
  connect(btnReadCard, &QPushButton::clicked, this, [this] { btnReadCardClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(btnJianMian, &QPushButton::clicked, this, [this] { btnJianMianClick(); });
  connect(btnZJEJM0, &QPushButton::clicked, this, [this] { btnZJEJM0Click(); });
  // Enter in these four search controls is handled by eventFilter, which either queries or moves
  // on to the next field.
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edZYH000, EcombBQ, EdtCH}) w->installEventFilter(this);
  ClearStay();
  SetMode(kModeReduce);
}

// Reduction by total amount exists in reduction mode alone, so its button is hidden otherwise.
// Nothing is queried again here: a stay already on the screen remains as it was found under the
// former mode, so set the mode before searching.
void TfrmZYSF_FYXX00_JianMian::SetMode(const QString& mode) {
  mode_ = mode;
  const bool reduce = mode == kModeReduce;
  setWindowTitle(reduce ? QStringLiteral("病人费用减免处理") : QStringLiteral("病人费用优惠处理"));
  btnJianMian->setText(reduce ? QStringLiteral("分项目减免(&O)") : QStringLiteral("分项目优惠(&O)"));
  btnZJEJM0->setVisible(reduce);
}

// The setup below runs once, at the first show; later shows keep the wards and the enabled fields
// as they are.
void TfrmZYSF_FYXX00_JianMian::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  SetupCardNoEdit(btnReadCard, edICKH00);
  // A failure to read the wards is reported and the setup goes on, so searching by card or stay
  // number can still be prepared.
  try {
    deposits::FillWardCombo(EcombBQ, kAllWards, deposits::ListWards(HisDb()));
  } catch (const DbError& e) {
    ShowDbError(kFailed, QStringLiteral("读取病区信息出错!"), e.text());
  }
  // The parameter held in memory goes first; the stored one is asked for when it is blank. "1"
  // switches off the stay number, "2" the card number along with its read button, and other values
  // leave both open. FocusSearch depends on this: it goes to the stay number when the card edit is
  // disabled.
  QString ident = Params().ParamZYXTSFSYZLK.trimmed();
  if (ident.isEmpty()) ident = StoreParam(QStringLiteral("XT_ZYXTSFSYZLK"), QStringLiteral("0")).trimmed();
  const QString grey = QStringLiteral("background-color: palette(button)");
  if (ident == QLatin1String("1")) {
    edZYH000->setEnabled(false);
    edZYH000->setStyleSheet(grey);
  } else if (ident == QLatin1String("2")) {
    edICKH00->setEnabled(false);
    edICKH00->setStyleSheet(grey);
    btnReadCard->setVisible(false);
  }
  const bool byItem = StoreParam(QStringLiteral("ZY_JMXMFS"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
  for (int c = 0; c < 3; ++c) SetGridColumnVisible(DBGridEh1, c, !byItem);
}

// Brings the form to the state of having no stay: ids 0, nothing reducible, empty grids, both
// action buttons off. The search fields are left alone, so QueryStay can call this first and still
// read what was typed.
void TfrmZYSF_FYXX00_JianMian::ClearStay() {
  stayId_ = 0;
  patientId_ = 0;
  reducible_ = Money();
  for (QLineEdit* e : {edStayZYH000, edDQKSMC, edDQBQMC, edRYCWH0}) e->clear();
  ClearListRows(DBGridEh1);
  ClearListRows(DBGridEh2);
  btnJianMian->setEnabled(false);
  btnZJEJM0->setEnabled(false);
}

void TfrmZYSF_FYXX00_JianMian::FocusSearch() {
  if (edICKH00->isEnabled())
    edICKH00->setFocus();
  else
    edZYH000->setFocus();
}

// Loads one stay by card number, stay number, ward and bed. Each early return below comes before
// the action buttons are enabled, so they are on only after a complete load.
void TfrmZYSF_FYXX00_JianMian::QueryStay() {
  // ChosenWard gives -1 when no single ward is picked. With the three edits blank as well there is
  // nothing to search by, and the stay on the screen is kept.
  if (edICKH00->text().trimmed().isEmpty() && edZYH000->text().trimmed().isEmpty() &&
      EdtCH->text().trimmed().isEmpty() && deposits::ChosenWard(EcombBQ) == -1) {
    edZYH000->setFocus();
    return;
  }
  // Cleared before the search, so a stay not found or a database error cannot leave the former
  // patient's lines on the screen with live buttons.
  ClearStay();
  // The prefix is session-wide state. It is emptied first so that a search without a ward, or with
  // a ward that has no prefix, does not carry over the one from an earlier search.
  Session().BedNoPrefix.clear();
  Database& db = HisDb();
  try {
    ReductionSearch s;
    s.mode = mode_;
    s.anyFeeCategory = StoreParam(QStringLiteral("ZY_LXBRSFKYYF"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
    s.cardNo = edICKH00->text();
    s.stayNo = edZYH000->text();
    s.bedNo = EdtCH->text();
    s.ward = deposits::ChosenWard(EcombBQ);
    if (s.ward != -1)
      if (const auto prefix = deposits::WardBedPrefix(db, s.ward)) Session().BedNoPrefix = prefix->trimmed();
    s.bedPrefix = Session().BedNoPrefix;
    const std::optional<QVariantMap> stay = FindReductionStay(db, s);
    if (!stay) {
      ShowCaptionedBox(kHint,
                       mode_ == kModeReduce
                           ? QStringLiteral("查找不到该病人的住院信息,该病人已出院或该病人未登记或是医保病人!")
                           : QStringLiteral("查找不到该病人的住院信息,该病人已出院或该病人未登记!"),
                       0);
      FocusSearch();
      return;
    }
    stayId_ = stay->value("ZYID00").toLongLong();
    patientId_ = stay->value("BRID00").toLongLong();
    edStayZYH000->setText(stay->value("ZYH000").toString().trimmed());
    edDQKSMC->setText(stay->value("DQKSMC").toString().trimmed());
    edDQBQMC->setText(stay->value("DQBQMC").toString().trimmed());
    edRYCWH0->setText(stay->value("RYCWH0").toString().trimmed());
    // The summary is filled before the lines are looked at, so a stay with no line to list still
    // shows its fields and its totals.
    SetListRows(DBGridEh2, ReductionSummary(db, patientId_, stayId_));
    // The hospitals listed order the lines as they were entered.
    const QStringList byTimeSites =
        StoreParam(QStringLiteral("ZY_JMMXASJPXYYID"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool byTime = std::any_of(byTimeSites.begin(), byTimeSites.end(),
                                    [](const QString& id) { return id.trimmed() == Params().SiteIdCopy.trimmed(); });
    // Decides whether a row stands for an item or for a single charge line; btnJianMianClick tests
    // the same parameter in the same way before it picks the line to record on.
    const bool byItem = StoreParam(QStringLiteral("ZY_JMXMFS"), QStringLiteral("N")).trimmed() != QLatin1String("N");
    SetListRows(DBGridEh1, ReductionLines(db, stayId_, byItem, byTime));
    // An empty list ends here with the buttons still off. stayId_ is already set by now, which is
    // why the click handlers test the row count as well as the id.
    if (ListRowCount(DBGridEh1) == 0) {
      ShowCaptionedBox(kHint, QStringLiteral("该病人没有可以免收的费用!"), 0);
      FocusSearch();
      return;
    }
    DBGridEh1->setFocus();
    // Read before the buttons are enabled: both dialogs are opened with this total, and a DbError
    // here skips the enabling.
    reducible_ = StayReducibleTotal(db, stayId_);
    btnJianMian->setEnabled(true);
    btnZJEJM0->setEnabled(true);
  } catch (const DbError& e) {
    ShowDbError(kFailed, QStringLiteral("查询病人费用信息出错!"), e.text());
  }
}

// Mark "1" is a reduction and "2" a discount, as the status line explains to the user. Other marks
// give an invalid QColor, meaning no colour of its own.
QColor TfrmZYSF_FYXX00_JianMian::RowColour(int row) const {
  const QString mark = ListValueAt(DBGridEh1, row, QStringLiteral("JMBZ00")).toString().trimmed();
  if (mark == QLatin1String("1")) return QColor(Qt::red);
  if (mark == QLatin1String("2")) return QColor(Qt::blue);
  return {};
}

// Gives grid row numbers, which hold until the list is filled again; what has to outlast a query
// must be kept as a line id, as PutCurrentOn takes it.
QList<int> TfrmZYSF_FYXX00_JianMian::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows()) rows << i.row();
  return rows;
}

// Finds the line again by its id after a query, since its row number may have changed. If no row
// carries the id, the current row stays as it is.
void TfrmZYSF_FYXX00_JianMian::PutCurrentOn(qint64 line) {
  for (int r = 0; r < ListRowCount(DBGridEh1); ++r)
    if (ListValueAt(DBGridEh1, r, QStringLiteral("MXID00")).toLongLong() == line) {
      DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(r, 0));
      return;
    }
}

// Records on one line through the dialog, or on several at once in discount mode. The row comes
// from the grid's current index, not from the selection, unless the ratio path is taken.
void TfrmZYSF_FYXX00_JianMian::btnJianMianClick() {
  if (stayId_ == 0 || ListRowCount(DBGridEh1) == 0) return;
  const QList<int> rows = SelectedRows();
  // Two or more marked rows go by ratio. A single marked row, and any number of them in reduction
  // mode, goes on to the dialog with the current row.
  if (mode_ == kModeDiscount && rows.size() >= 2) return DiscountSelected(rows);
  const int row = DBGridEh1->currentIndex().row();
  if (row < 0) return;
  const auto value = [&](const char* f) { return ListValueAt(DBGridEh1, row, QString::fromLatin1(f)); };
  const Money amount = Money::fromVariant(value("HJJE00"));
  // Negative amounts stop here. An amount of 0.00 passes, but the dialog then refuses it, because
  // the smallest reduction of 0.01 already exceeds the line.
  if (amount < Money()) {
    ShowCaptionedBox(kInfo, QStringLiteral("病人的金额为负的,没有必要进行免收操作!"), 0);
    DBGridEh1->setFocus();
    return;
  }
  // A row already marked as reduced or discounted is not taken again; the click ends without a
  // message.
  if (value("JMBZ00").toString().trimmed() != QLatin1String("0")) return;
  qint64 line = value("MXID00").toLongLong();
  // With rows standing for items, the recording needs one real charge line, so the latest line of
  // the row's item takes the place of the row's own id.
  if (StoreParam(QStringLiteral("ZY_JMXMFS"), QStringLiteral("N")).trimmed() != QLatin1String("N")) {
    try {
      line = LatestLineOfItem(HisDb(), stayId_, value("XMBH00").toLongLong());
    } catch (const DbError& e) {
      ShowDbError(kFailed, QStringLiteral("查询费用明细出错!"), e.text());
      return;
    }
  }
  auto* d = new TfrmZYSF_JianMian_REG000(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->Reducible = reducible_;
  // The reason starts out as the mode's own text, which the user may overwrite.
  d->edJMYY00->setText(mode_);
  d->SetMode(mode_);
  d->edPZSJ00->setDate(QDate::currentDate());
  d->edXMMC00->setText(value("XMMC00").toString().trimmed());
  d->edHJJE00->setText(amount.toString(2));
  d->edSHR000->setText(Session().OperatorName);
  d->edJMJE00->setText(QStringLiteral("0"));
  // Setting the amount to "0" above has already run AmountChanged, before this figure was known.
  // The running total is therefore written by hand on the next line.
  d->ReducedSoFar = Money::fromVariant(value("JMJE00"));
  d->edLJJM00->setText(d->ReducedSoFar.toString(2));
  d->LineId = line;
  // exec deletes a dialog that has WA_DeleteOnClose set, so d must not be touched after this; the
  // line id is kept in a local variable for PutCurrentOn.
  if (d->exec() != QDialog::Accepted) return;
  QueryStay();
  PutCurrentOn(line);
}

// Gives the marked rows one common discount ratio, such as 0.1 for 10%. The steps are: read the
// ratio, collect the rows, check them, show the totals for a yes or no, record, and query again.
void TfrmZYSF_FYXX00_JianMian::DiscountSelected(const QList<int>& rows) {
  QString typed;
  QString refusal;
  // Cancelling the box counts as empty text and goes through the same parser, whose refusal is
  // what the user then sees.
  const bool given = ShowInputBox(QStringLiteral("请输入优惠比例值(如10%则输入0.1):"), &typed);
  const std::optional<ExactDecimal> ratio = ParseDiscountRatio(given ? typed.trimmed() : QString(), &refusal);
  if (!ratio) {
    ShowCaptionedBox(kInfo, refusal, 0);
    return;
  }
  QList<RatioLine> lines;
  Money sum;
  // The rows are copied out of the grid up front, so the check, the total and the recording all
  // work on the same figures.
  for (int row : rows) {
    RatioLine l;
    l.line = ListValueAt(DBGridEh1, row, QStringLiteral("MXID00")).toLongLong();
    l.document = ListValueAt(DBGridEh1, row, QStringLiteral("DJH000")).toString().trimmed();
    l.amount = Money::fromVariant(ListValueAt(DBGridEh1, row, QStringLiteral("HJJE00")));
    l.reduced = Money::fromVariant(ListValueAt(DBGridEh1, row, QStringLiteral("JMJE00")));
    l.mark = ListValueAt(DBGridEh1, row, QStringLiteral("JMBZ00")).toString().trimmed();
    lines << l;
    sum += l.amount;
  }
  // CheckRatioLines answers with a message when something is wrong and an empty text when the
  // lines may go on; it runs before the user is asked to confirm.
  if (const QString bad = CheckRatioLines(lines, *ratio); !bad.isEmpty()) {
    ShowCaptionedBox(kInfo, bad, 0);
    DBGridEh1->setFocus();
    return;
  }
  // Added up line by line instead of applying the ratio to the sum, so whatever RatioAmount does
  // to a single line is already in the total the user confirms.
  Money total;
  for (const RatioLine& l : lines) total += RatioAmount(*ratio, l.amount);
  // The ratio is cut to two places for this question alone; DiscountLines receives it as parsed.
  const QString question = QStringLiteral("%1个项目合计金额%2元,优惠比例为%3\r本次免收总金额%4元,确认吗?")
                               .arg(lines.size())
                               .arg(sum.toString(2), RoundHalfEven(*ratio, 2).toString(2), total.toString(2));
  // Answering no skips the recording but still queries again. A recording that failed returns at
  // once, which leaves the list and the marked rows as they were for another try.
  if (AskYesNo(question, QStringLiteral("优惠确认")) &&
      !Recorded([&] { return DiscountLines(HisDb(), lines, *ratio, OperatorRequest()); },
                QStringLiteral("优惠处理失败!")))
    return;
  QueryStay();
}

// Opens the dialog that takes one amount off the whole stay. The checks run from the general to
// the particular: a stay with lines, the charge item the reduction is booked under, and enough
// left to reduce.
void TfrmZYSF_FYXX00_JianMian::btnZJEJM0Click() {
  if (stayId_ == 0 || ListRowCount(DBGridEh1) == 0) return;
  try {
    if (!TotalReductionItemExists(HisDb())) {
      ShowMessageDialog(QStringLiteral("收费项目不完整"),
                        QStringLiteral("系统查找不到收费项目名称为:<项目总额减免费>的收费项目,请与系统维护人员联系,"
                                       "添加该收费项目!"),
                        QStringLiteral("收费项目不完整,请与系统维护人员联系!"));
      DBGridEh1->setFocus();
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(kFailed, QStringLiteral("查询收费项目出错!"), e.text());
    return;
  }
  // The threshold is ten cents: a stay with 0.09 left to reduce is turned away, one with 0.10 goes
  // on.
  if (reducible_ < Money::fromCents(10)) {
    ShowCaptionedBox(kHint, QStringLiteral("该病人没有可减少的项目!"), 0);
    return;
  }
  auto* d = new TfrmZYSF_FYXX00_ZJEJM0(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->edKJMJE0->setText(reducible_.toString(2));
  // Without a current row the index is -1, which max turns into the first row. That row exists, as
  // an empty list has returned above.
  const int row = std::max(0, DBGridEh1->currentIndex().row());
  d->LineId = ListValueAt(DBGridEh1, row, QStringLiteral("MXID00")).toLongLong();
  if (d->LineId == 0)
    d->LineId = LatestLineOfItem(HisDb(), stayId_, ListValueAt(DBGridEh1, row, QStringLiteral("XMBH00")).toLongLong());
  // The result is not looked at: the stay is queried again after a cancel too, which also
  // refreshes reducible_.
  d->exec();
  QueryStay();
}

void TfrmZYSF_FYXX00_JianMian::btnReadCardClick() {
  if (deposits::ReadCardInto(edICKH00)) QueryStay();
}

// Turns Enter into a walk through the search: stay number, ward, bed, query. Returning true keeps
// the key from being handled a second time by the control or the form.
bool TfrmZYSF_FYXX00_JianMian::eventFilter(QObject* watched, QEvent* event) {
  // The card reader's keys are offered first, ahead of the Enter handling below; a key it took
  // goes no further.
  if (deposits::CardReaderTookKey(watched, event, edICKH00)) return true;
  if (event->type() != QEvent::KeyPress || !IsEnterKey(static_cast<QKeyEvent*>(event)->key()))
    return TfrmOperateModel::eventFilter(watched, event);
  // A typed stay number is enough to search by; an empty one leads on to the ward.
  if (watched == edZYH000) {
    if (!edZYH000->text().trimmed().isEmpty())
      QueryStay();
    else
      EcombBQ->setFocus();
    return true;
  }
  if (watched == EcombBQ) {
    EdtCH->setFocus();
    return true;
  }
  // The last field of the walk queries even when it is empty. If nothing else is filled in either,
  // QueryStay puts the focus back on the stay number.
  if (watched == EdtCH) {
    QueryStay();
    return true;
  }
  // Enter in an empty card field is swallowed and the focus stays where it is.
  if (watched == edICKH00) {
    if (!edICKH00->text().trimmed().isEmpty()) QueryStay();
    return true;
  }
  // Reached for a watched object other than the four search controls, since each of those has
  // returned above.
  focusNextChild();
  return true;
}

// ---- the one-line dialog ------------------------------------------------------

TfrmZYSF_JianMian_REG000::TfrmZYSF_JianMian_REG000(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_JianMian_REG000"));
  edXMMC00 = ReadOnlyLineEdit(this, "edXMMC00");
  edHJJE00 = ReadOnlyLineEdit(this, "edHJJE00");
  edJMJE00 = NamedLineEdit(this, "edJMJE00");
  edLJJM00 = ReadOnlyLineEdit(this, "edLJJM00");
  edSHR000 = ReadOnlyLineEdit(this, "edSHR000");
  edJMYY00 = NamedLineEdit(this, "edJMYY00");
  rbAmount = new QRadioButton(QStringLiteral("按金额免收(&J)"), this);
  rbAmount->setObjectName(QStringLiteral("rbAmount"));
  rbAmount->setChecked(true);
  rbRatio = new QRadioButton(QStringLiteral("按比例免收(&B)"), this);
  rbRatio->setObjectName(QStringLiteral("rbRatio"));
  seRatio = new QSpinBox(this);
  seRatio->setObjectName(QStringLiteral("seRatio"));
  seRatio->setRange(1, 100);
  seRatio->setValue(100);
  lblRatio = new QLabel(QStringLiteral("比例"), this);
  edPZR000 = ApproverEdit(this);
  edPZSJ00 = ApprovalDate(this);
  btnOK = NamedButton(this, QStringLiteral("确定(&Q)"), "btnOK");
  btnCancel = NamedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a captioned control in the next free grid row and moves row on, so the calls below stand
  // in the order the fields appear.
  const auto add = [&](const QString& caption, QWidget* w) {
    grid->addWidget(BuddyLabel(this, caption, w), row, 0);
    grid->addWidget(w, row++, 1, 1, 3);
  };
  add(QStringLiteral("项目名称"), edXMMC00);
  add(QStringLiteral("合计金额"), edHJJE00);
  grid->addWidget(rbAmount, row, 0);
  grid->addWidget(rbRatio, row, 1);
  grid->addWidget(lblRatio, row, 2);
  grid->addWidget(seRatio, row++, 3);
  add(QStringLiteral("本次免收"), edJMJE00);
  add(QStringLiteral("累计免收"), edLJJM00);
  add(QStringLiteral("审 核 人"), edSHR000);
  add(QStringLiteral("批 准 人"), edPZR000);
  add(QStringLiteral("批准时间"), edPZSJ00);
  add(QStringLiteral("免收原因"), edJMYY00);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // rbAmount was checked before toggled is connected, so ratioShown has not run yet and the ratio
  // controls are hidden by hand.
  seRatio->setVisible(false);
  lblRatio->setVisible(false);

  connect(edJMJE00, &QLineEdit::textChanged, this, [this] { AmountChanged(); });
  const auto ratioShown = [this] {
    seRatio->setVisible(rbRatio->isChecked());
    lblRatio->setVisible(rbRatio->isChecked());
  };
  connect(rbAmount, &QRadioButton::toggled, this, ratioShown);
  connect(rbRatio, &QRadioButton::toggled, this, ratioShown);
  // Works out the amount from a percentage while the ratio button is on. ExactDecimal{percent, 2}
  // is the percentage with two decimals: on a line of 120.50, 30 becomes 0.30 and the amount
  // 36.15. Writing that into edJMJE00 runs AmountChanged, which brings the running total along.
  connect(seRatio, &QSpinBox::valueChanged, this, [this](int percent) {
    if (!rbRatio->isChecked()) return;
    const std::optional<ExactDecimal> line = ParseExactDecimal(edHJJE00->text());
    if (!line) return;
    const ExactDecimal share = Multiply(*line, ExactDecimal{percent, 2});
    edJMJE00->setText(ReductionCents(share).toString(2));
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  MoveOnWithEnter(this);
}

// Has to run before OK is pressed: btnOKClick goes on with mode code "1" or "2" and refuses
// everything else.
void TfrmZYSF_JianMian_REG000::SetMode(const QString& mode) {
  setWindowTitle(QStringLiteral("病人费用处理 - ") + mode);
  ModeCode = ReductionModeCode(mode);
}

// Keeps the running total in step with the amount being typed: with 5.00 reduced earlier, typing
// 12.5 shows 17.50. It is for display; btnOKClick rounds and adds up again for itself.
void TfrmZYSF_JianMian_REG000::AmountChanged() {
  // Setting "0" fires textChanged and so calls this method again. That inner call writes the
  // total, which is why the outer one can return.
  if (edJMJE00->text().isEmpty()) {
    edJMJE00->setText(QStringLiteral("0"));
    return;
  }
  const std::optional<ExactDecimal> typed = ParseExactDecimal(edJMJE00->text());
  if (!typed) {
    ShowCaptionedBox(kHint, QStringLiteral("您所输入的减免金额不是有效的数值,请重新输入!"), 0);
    edJMJE00->setFocus();
    return;
  }
  edLJJM00->setText((RoundHalfEven(*typed, 4) + ReducedSoFar).toString(2));
}

// Checks the amount from form to size, then the mode, and records last. A refusal keeps the dialog
// open with its entries.
void TfrmZYSF_JianMian_REG000::btnOKClick() {
  const QString text = edJMJE00->text().trimmed();
  const auto refuse = [this](const QString& message) {
    ShowCaptionedBox(kHint, message, 0);
    edJMJE00->setFocus();
  };
  if (text.isEmpty()) return refuse(QStringLiteral("请输入减免金额!"));
  const std::optional<ExactDecimal> typed = ParseExactDecimal(text);
  if (!typed) return refuse(QStringLiteral("您所输入的减免金额不是有效的数值,请重新输入!"));
  // Rounded to the cent before it is judged: an amount that comes to 0.00
  // would record nothing.
  const Money amount = ReductionCents(*typed);
  if (amount <= Money()) return refuse(QStringLiteral("减免金额应为大于零的数值,请重新输入!"));
  // If the line's amount cannot be read it counts as 0.00, so the comparison below refuses the
  // reduction instead of letting it through unchecked.
  const Money line = Money::parse(edHJJE00->text()).value_or(Money());
  // The limit is on all reductions of the line together. On a line of 100.00 with 30.00 reduced
  // earlier, 70.00 passes and 70.01 is refused.
  if (amount + ReducedSoFar > line) {
    ShowMessageDialog(kFailed, QStringLiteral("减免的累计金额不能大于原合计金额!"),
                      QStringLiteral("历史累计的减免金额为:") + ReducedSoFar.toString(2));
    edJMJE00->setFocus();
    return;
  }
  if (ModeCode != QLatin1String("1") && ModeCode != QLatin1String("2")) {
    ShowCaptionedBox(kInfo, QStringLiteral("非法操作,系统无法判断您所操作的类型!"), 0);
    return;
  }
  const ReductionRequest r = DialogRequest(LineId, amount, edPZR000, edJMYY00, edPZSJ00, ModeCode);
  try {
    // The procedure judges the self-paid share against the reducible total
    // under the stay's lock, with the same message.
    const ReductionRefusal refusal = ReduceLine(HisDb(), r);
    if (refusal.refused()) {
      // Recognised by its exact text: this one refusal is about the amount, so it returns the
      // focus to that field. If the wording here and in the service differ, the refusal falls
      // through to the general error dialog.
      if (refusal.message == QStringLiteral("减免金额超过可减免数值,请重新输入!")) return refuse(refusal.message);
      ShowMessageDialog(kFailed, refusal.message, refusal.detail);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(kFailed, QStringLiteral("减免处理失败!"), e.text());
    return;
  }
  // Reached once the reduction is recorded; the accepted result is what makes the opener query the
  // stay again.
  accept();
}

// ---- the total-amount dialog ----------------------------------------------------

TfrmZYSF_FYXX00_ZJEJM0::TfrmZYSF_FYXX00_ZJEJM0(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_ZJEJM0"));
  setWindowTitle(QStringLiteral("按总金额减免"));
  edKJMJE0 = ReadOnlyLineEdit(this, "edKJMJE0");
  edKJMJE0->setEnabled(false);
  edSJJM00 = NamedLineEdit(this, "edSJJM00");
  edJMYY00 = NamedLineEdit(this, "edJMYY00");
  edPZR000 = ApproverEdit(this);
  edPZSJ00 = ApprovalDate(this);
  btnOK = NamedButton(this, QStringLiteral("确定(&Q)"), "btnOK");
  btnCancel = NamedButton(this, QStringLiteral("取消(&C)"), "btnCancel");
  // OK starts disabled and follows the amount field: it is on while that holds something other
  // than blanks. Whether the text is a number is judged on the click.
  btnOK->setEnabled(false);
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& [caption, w] : {std::pair<const char*, QWidget*>{"可减免总额", edKJMJE0}, {"实际减免", edSJJM00},
                                   {"免收原因", edJMYY00}, {"批 准 人", edPZR000}, {"批准时间", edPZSJ00}}) {
    grid->addWidget(BuddyLabel(this, QString::fromUtf8(caption), w), row, 0);
    grid->addWidget(w, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(edSJJM00, &QLineEdit::textChanged, this,
          [this] { btnOK->setEnabled(!edSJJM00->text().trimmed().isEmpty()); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  MoveOnWithEnter(this);
}

// Records one reduction against the whole stay. Apart from success, each way out leaves the dialog
// open, so the entries can be corrected and sent again.
void TfrmZYSF_FYXX00_ZJEJM0::btnOKClick() {
  // Line ids start at 1 here; 0 means the opener found no charge line to hang the reduction on.
  if (LineId < 1) {
    ShowCaptionedBox(kHint, QStringLiteral("非法操作,系统无法得到要减免的费用对应的信息,请稍候再试!"), 0);
    return;
  }
  const auto refuse = [this](const QString& message) {
    ShowCaptionedBox(kHint, message, 0);
    edSJJM00->setFocus();
  };
  const std::optional<ExactDecimal> typed = ParseExactDecimal(edSJJM00->text().trimmed());
  if (!typed) return refuse(QStringLiteral("您所输入的减免金额不是有效的数值,请重新输入!"));
  // Rounded as every reduction is; nothing at or below 0.00 is recorded.
  const Money amount = ReductionCents(*typed);
  if (amount <= Money()) return refuse(QStringLiteral("减免金额应为大于零的数值,请重新输入!"));
  // An amount equal to the limit passes. An unreadable limit counts as 0.00, and as the amount is
  // above zero by now, it is refused.
  if (amount > Money::parse(edKJMJE0->text()).value_or(Money()))
    return refuse(QStringLiteral("您所输入的减免金额不能大于可减免的总额,请重新输入!"));
  // A day before today is allowed after a yes, because it changes reports of earlier days. Today
  // or a later day passes without a question.
  if (edPZSJ00->date() < QDate::currentDate() &&
      !AskYesNo(QStringLiteral("您所输入的批准时间(既执行时间)比当前时间早,这将影响以前的报表,是否继续吗?"),
                QStringLiteral("确认")))
    return;
  // The mode code is fixed to reduction, in line with the list form, which hides the button for
  // this dialog in discount mode.
  const ReductionRequest r =
      DialogRequest(LineId, amount, edPZR000, edJMYY00, edPZSJ00, ReductionModeCode(kModeReduce));
  // Recorded has already shown a refusal or database error, so there is no else branch.
  if (Recorded([&] { return ReduceTotal(HisDb(), r); }, QStringLiteral("减免处理失败!"))) accept();
}

}  // namespace his::charges

/*
 * Maintains what the non-tax invoice interface needs, on a window of tabs: the cashiers' interface
 * accounts, the registration data of invoice ranges, the codes of invoice items, and a view of the
 * interface log. ReloadPage loads the page in front through its load method, which keeps the rows
 * in a member list, fills the grid from it and selects a row. The grid's selection signal then
 * copies that row into the editors. A save takes the key from the selected row and the values from
 * the editors, then reloads with that key so that the same row is selected again.
 */
#include "cashier/nontax_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/hand_in_grids.h"
#include "cashier/nontax_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"

namespace his::cashier {

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// The row whose field holds the value, else the first; -1 without rows.
int rowOf(const QList<QVariantMap>& rows, const char* field, qint64 value) {
  // With several matches the first row wins. Callers without a wish pass -1, which is meant to
  // match no id and so ends on the first row.
  for (int r = 0; r < rows.size(); ++r)
    if (rows[r].value(QString::fromLatin1(field)).toLongLong() == value) return r;
  return rows.isEmpty() ? -1 : 0;
}

// The grid's row number is used as the index into the list, so the grid must show the rows in the
// list's order; sorting the grid alone would pair a row with another one's data. Without a
// selected row the map is empty, which the save handlers test for.
QVariantMap current(QTableWidget* grid, const QList<QVariantMap>& rows) {
  const int r = grid->currentRow();
  return r >= 0 && r < rows.size() ? rows[r] : QVariantMap();
}

}  // namespace

TFrmMZSF_FSFPZHCX::TFrmMZSF_FSFPZHCX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmMZSF_FSFPZHCX"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  // ReloadPage picks its load method by the tab's index, so the order of the addTab calls below
  // has to match its switch.
  PageControl1 = new QTabWidget(this);

  // The accounts.
  auto* accounts = new QWidget(PageControl1);
  auto* al = new QVBoxLayout(accounts);
  ckAllAccounts = new QCheckBox(QStringLiteral("全部收费员"), accounts);
  al->addWidget(ckAllAccounts);
  gridAccounts = NewHandInGrid(accounts, "gridAccounts",
                               {{"员工编码", "YGBH00"}, {"收费员姓名", "ZWXM00"}, {"性别", "XB0000"}, {"胸卡号", "XKH000"},
                                {"部门", "BMMC00"}, {"非税接口账号", "FPUSER"}});
  al->addWidget(gridAccounts);
  auto* af = new QHBoxLayout;
  edFPUSER = edit(accounts, "edFPUSER");
  edFPPWD0 = edit(accounts, "edFPPWD0");
  edFPPWD0->setEchoMode(QLineEdit::Password);
  edFPPWD0->setPlaceholderText(QStringLiteral("不修改请留空"));
  // The name only shows whose account is being edited; the save passes the interface user and the
  // password.
  edZWXM00 = edit(accounts, "edZWXM00");
  edZWXM00->setReadOnly(true);
  BtnSaveAccount = new QPushButton(QStringLiteral("修改保存"), accounts);
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"收费员姓名", edZWXM00}, {"非税接口账号", edFPUSER},
                                 {"非税接口密码", edFPPWD0}}) {
    af->addWidget(new QLabel(QString::fromUtf8(label), accounts));
    af->addWidget(w);
  }
  af->addWidget(BtnSaveAccount);
  al->addLayout(af);
  PageControl1->addTab(accounts, QStringLiteral("非税开票账户维护"));

  // The ranges.
  auto* ranges = new QWidget(PageControl1);
  auto* rl = new QVBoxLayout(ranges);
  ckAllRanges = new QCheckBox(QStringLiteral("全部收费员"), ranges);
  rl->addWidget(ckAllRanges);
  gridRanges = NewHandInGrid(ranges, "gridRanges",
                             {{"领用ID", "PJLYID"}, {"发票名称", "PJLXMC"}, {"领用人", "SYRXM0"}, {"起始号", "PJQSH0"},
                              {"终止号", "PJZZH0"}, {"当前号", "PJDQH0"}, {"非税发票编码", "FSPJLX"},
                              {"非税发票名称", "FSPJMC"}, {"非税发票注册号", "FSZCH0"}});
  rl->addWidget(gridRanges);
  auto* rf = new QHBoxLayout;
  // These three editors are what SaveRangeClick stores for the selected range. The other columns
  // of the grid are for reading only.
  edFSPJLX = edit(ranges, "edFSPJLX");
  edFSPJMC = edit(ranges, "edFSPJMC");
  edFSZCH0 = edit(ranges, "edFSZCH0");
  BtnSaveRange = new QPushButton(QStringLiteral("修改保存"), ranges);
  BtnSync = new QPushButton(QStringLiteral("发票同步"), ranges);
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"票据类型", edFSPJLX}, {"票据名称", edFSPJMC},
                                 {"票据注册号", edFSZCH0}}) {
    rf->addWidget(new QLabel(QString::fromUtf8(label), ranges));
    rf->addWidget(w);
  }
  rf->addWidget(BtnSaveRange);
  rf->addWidget(BtnSync);
  rl->addLayout(rf);
  PageControl1->addTab(ranges, QStringLiteral("非税发票票据同步"));

  // The invoice items.
  auto* items = new QWidget(PageControl1);
  auto* il = new QVBoxLayout(items);
  auto* grids = new QHBoxLayout;
  gridItems = NewHandInGrid(items, "gridItems", {{"发票编码", "BH0000"}, {"发票名称", "XMMC00"}, {"非税发票编码", "KPXMMC"}});
  // The codes are a list to look things up in: choosing one fills no editor, and the code for an
  // item is typed into edKPXMMC.
  gridCodes = NewHandInGrid(items, "gridCodes", {{"非税发票编码", "BH0000"}, {"非税发票名称", "MC0000"}});
  grids->addWidget(gridItems);
  grids->addWidget(gridCodes);
  il->addLayout(grids);
  auto* itf = new QHBoxLayout;
  edItemCode = edit(items, "edItemCode");
  edItemName = edit(items, "edItemName");
  // Read-only, because only the code assigned to the item can be changed here.
  for (QLineEdit* e : {edItemCode, edItemName}) e->setReadOnly(true);
  edKPXMMC = edit(items, "edKPXMMC");
  BtnSaveItem = new QPushButton(QStringLiteral("修改保存"), items);
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"发票编码", edItemCode}, {"发票名称", edItemName},
                                 {"非税发票编码", edKPXMMC}}) {
    itf->addWidget(new QLabel(QString::fromUtf8(label), items));
    itf->addWidget(w);
  }
  itf->addWidget(BtnSaveItem);
  il->addLayout(itf);
  PageControl1->addTab(items, QStringLiteral("发票项目对应维护"));

  // The platform's log.
  auto* log = new QWidget(PageControl1);
  auto* ll = new QVBoxLayout(log);
  auto* lf = new QHBoxLayout;
  // Both dates start at today. Changing one does not reload the log by itself; it takes effect
  // with the next query.
  dtpKSRQ = new QDateEdit(QDate::currentDate(), log);
  dtpJSRQ = new QDateEdit(QDate::currentDate(), log);
  for (QDateEdit* d : {dtpKSRQ, dtpJSRQ}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edBRXM00 = edit(log, "edBRXM00");
  edCZYXM0 = new TInputEditBDE(log);
  edCZYXM0->setObjectName(QStringLiteral("edCZYXM0"));
  edCZYXM0->QueryOption = TQueryOption::Over(QStringLiteral("VW_ZY_SFY000"),
                                             {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00",
                                              "拼音编码", "60", "是", "WBSM00", "五笔编码", "60", "是"},
                                             "XKH000", "ZWXM00", "PYSM00", "WBSM00");
  TakeSessionLookupDefaults(edCZYXM0);
  // The log opens on the operator's own entries. As with the dates, another name counts only from
  // the next reload.
  edCZYXM0->setText(Session().OperatorName);
  cbJKLX = new QComboBox(log);
  // loadLog passes the chosen text on, not its index, so rewording an entry here changes the
  // filter the service receives.
  cbJKLX->addItems({QStringLiteral("全部"), QStringLiteral("住院票据打印"), QStringLiteral("已使用票据作废"),
                    QStringLiteral("空白票据作废"), QStringLiteral("票据领用查询")});
  // The first pair spells out its type and so fixes it for the rest of the list. QWidget* lets
  // date, text, lookup and combo fields share one loop.
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"操作日期", dtpKSRQ}, {"至", dtpJSRQ},
                                 {"病人姓名", edBRXM00}, {"操作员", edCZYXM0}, {"接口", cbJKLX}}) {
    lf->addWidget(new QLabel(QString::fromUtf8(label), log));
    lf->addWidget(w);
  }
  ll->addLayout(lf);
  gridLog = NewHandInGrid(log, "gridLog",
                          {{"操作日期", "CZRQ00"}, {"操作时间", "CZSJ00"}, {"操作员", "CZYXM0"}, {"病人姓名", "BRXM00"},
                           {"住院号", "ZYH000"}, {"接口类型", "JKLXMC"}, {"结账单号", "JZDH00"}, {"发票号", "FPXH00"},
                           {"金额", "HJJE00"}, {"票据状态", "PJZTMC"}, {"是否发送", "SFFSJK"}, {"返回结果", "FHJGMC"},
                           {"返回信息", "FHXX00"}, {"电子票号", "JDPH00"}});
  gridLogDetails = NewHandInGrid(log, "gridLogDetails",
                                 {{"编码", "ZDBH00"}, {"发送值", "VALUE0"}, {"说明", "ZDSM00"}, {"XML值", "XML000"}});
  // Stretch 2 to 1: the log gets about two thirds of the spare height, the details of the selected
  // entry the rest.
  ll->addWidget(gridLog, 2);
  ll->addWidget(gridLogDetails, 1);
  PageControl1->addTab(log, QStringLiteral("非税发票接口日志"));
  // An empty page with index 4, for which ReloadPage falls to its default and loads nothing.
  PageControl1->addTab(new QWidget(PageControl1), QStringLiteral("其他"));
  root->addWidget(PageControl1);

  auto* buttons = new QHBoxLayout;
  BtnQuery = new QPushButton(QStringLiteral("查询"), this);
  BtnBlankVoid = new QPushButton(QStringLiteral("空白发票作废"), this);
  BtnBlankVoid->setEnabled(false);  // nothing is defined behind it
  auto* exit = new QPushButton(QStringLiteral("关闭"), this);
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, BtnBlankVoid, exit}) buttons->addWidget(b);
  root->addLayout(buttons);

  // The signals are connected only after all pages are built. Adding the first tab and filling the
  // combo box emit change signals too, and a reload at that point would reach widgets not created
  // yet.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ReloadPage(); });
  connect(BtnQuery, &QPushButton::clicked, this, &TFrmMZSF_FSFPZHCX::ReloadPage);
  for (QCheckBox* b : {ckAllAccounts, ckAllRanges}) connect(b, &QCheckBox::toggled, this, [this] { ReloadPage(); });
  // editingFinished comes on Enter or when the field loses focus, so typing a name does not start
  // a query with each letter.
  connect(edBRXM00, &QLineEdit::editingFinished, this, [this] { ReloadPage(); });
  connect(cbJKLX, &QComboBox::currentIndexChanged, this, [this] { ReloadPage(); });
  // Runs when the user moves in the grid and also when loadAccounts selects a row. With no row
  // selected the map is empty and the editors are cleared.
  connect(gridAccounts, &QTableWidget::currentCellChanged, this, [this] {
    const QVariantMap m = current(gridAccounts, accounts_);
    edFPUSER->setText(m.value(QStringLiteral("FPUSER")).toString());
    edFPPWD0->clear();  // a kept password never comes back; typing replaces it
    edZWXM00->setText(m.value(QStringLiteral("ZWXM00")).toString());
  });
  // The same pattern for the ranges: the editors follow the selected row, and what was typed but
  // not saved is lost on moving to another row.
  connect(gridRanges, &QTableWidget::currentCellChanged, this, [this] {
    const QVariantMap m = current(gridRanges, ranges_);
    edFSPJLX->setText(m.value(QStringLiteral("FSPJLX")).toString());
    edFSPJMC->setText(m.value(QStringLiteral("FSPJMC")).toString());
    edFSZCH0->setText(m.value(QStringLiteral("FSZCH0")).toString());
  });
  connect(gridItems, &QTableWidget::currentCellChanged, this, [this] {
    const QVariantMap m = current(gridItems, items_);
    edItemCode->setText(m.value(QStringLiteral("BH0000")).toString());
    edItemName->setText(m.value(QStringLiteral("XMMC00")).toString());
    edKPXMMC->setText(m.value(QStringLiteral("KPXMMC")).toString());
  });
  connect(gridLog, &QTableWidget::currentCellChanged, this, [this] {
    const QVariantMap m = current(gridLog, log_);
    // Caught here because the selection can also change by a click, outside the try of ReloadPage,
    // and an exception must not pass through Qt's signal handling. Without a selected entry the
    // details are emptied and no query is made.
    try {
      FillHandInGrid(gridLogDetails, m.isEmpty() ? QList<QVariantMap>()
                                                 : NonTaxLogDetails(HisDb(), m.value(QStringLiteral("ID0000")).toLongLong()));
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询失败!"), e.text());
    }
  });
  connect(BtnSaveAccount, &QPushButton::clicked, this, &TFrmMZSF_FSFPZHCX::SaveAccountClick);
  connect(BtnSaveRange, &QPushButton::clicked, this, &TFrmMZSF_FSFPZHCX::SaveRangeClick);
  connect(BtnSync, &QPushButton::clicked, this, &TFrmMZSF_FSFPZHCX::SyncClick);
  connect(BtnSaveItem, &QPushButton::clicked, this, &TFrmMZSF_FSFPZHCX::SaveItemClick);
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  setWindowTitle(GetNonTaxMonitorText(QStringLiteral("住院非税发票综合功能")));
  resize(1000, 640);
  // The first page is loaded by hand, as its tab became current before the signal was connected.
  ReloadPage();
}

// Answers whether a page may cover all cashiers: only with the box ticked and the keeper's right
// held. Without the right it unticks the box, warns and answers false, so the caller carries on
// with the operator's own rows. The right is looked up anew on every call with the box ticked.
bool TFrmMZSF_FSFPZHCX::allCashiers(QCheckBox* box) {
  if (!box->isChecked()) return false;
  if (HoldsNonTaxKeeperRight(HisDb(), Session().SystemCode, Session().OperatorId)) return true;
  // Unticking would otherwise emit toggled and start a second ReloadPage inside the one that is
  // asking.
  const QSignalBlocker quiet(box);
  box->setChecked(false);
  ShowWarningBox(QStringLiteral("您没有票据领用管理的权限,只能维护自己的账户和票据!"));
  return false;
}

void TFrmMZSF_FSFPZHCX::ReloadPage() {
  try {
    switch (PageControl1->currentIndex()) {
      // Each page has its own wish for the first selection: the operator's own account here, and
      // -1 for no particular range or item below.
      case 0: loadAccounts(Session().OperatorId); break;
      case 1: loadRanges(-1); break;
      case 2: loadItems(-1); break;
      case 3: loadLog(); break;
      default: break;
    }
  } catch (const DbError& e) {
    // Rolled back before the message, so the failed query leaves no transaction open while the box
    // waits for an answer.
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询失败!"), e.text());
  }
}

// The list is replaced before the grid is filled, because the selection handler reads accounts_ by
// row number. Selecting the employee's row then brings their data into the editors; if they are
// not listed, the first row is taken.
void TFrmMZSF_FSFPZHCX::loadAccounts(int employee) {
  accounts_ = NonTaxAccounts(HisDb(), allCashiers(ckAllAccounts), Session().OperatorId);
  FillHandInGrid(gridAccounts, accounts_);
  const int r = rowOf(accounts_, "YGBH00", employee);
  if (r >= 0) gridAccounts->setCurrentCell(r, 0);
  BtnSaveAccount->setEnabled(!accounts_.isEmpty());
}

void TFrmMZSF_FSFPZHCX::loadRanges(qint64 range) {
  ranges_ = NonTaxRanges(HisDb(), allCashiers(ckAllRanges), Session().OperatorId);
  FillHandInGrid(gridRanges, ranges_);
  // After a save or a sync the given range is selected again. With -1 it is the first range whose
  // PJSYR0 is the operator, and if they have none, the first row of the list.
  int r = range > 0 ? rowOf(ranges_, "PJLYID", range) : rowOf(ranges_, "PJSYR0", Session().OperatorId);
  if (r >= 0) gridRanges->setCurrentCell(r, 0);
  for (QPushButton* b : {BtnSaveRange, BtnSync}) b->setEnabled(!ranges_.isEmpty());
}

void TFrmMZSF_FSFPZHCX::loadItems(qint64 item) {
  items_ = NonTaxInvoiceItems(HisDb());
  FillHandInGrid(gridItems, items_);
  FillHandInGrid(gridCodes, NonTaxItemCodes(HisDb()));
  // The id is looked up again after each load, since the item may stand in another row than
  // before.
  const int r = rowOf(items_, "FPXMID", item);
  if (r >= 0) gridItems->setCurrentCell(r, 0);
  BtnSaveItem->setEnabled(!items_.isEmpty());
}

// Reads the filter fields at the moment of the call. The two dates go over as "yyyyMMdd" texts and
// the patient's name without outer blanks.
void TFrmMZSF_FSFPZHCX::loadLog() {
  NonTaxLogFilter f;
  f.patientName = edBRXM00->text().trimmed();
  f.from = dtpKSRQ->date().toString(QStringLiteral("yyyyMMdd"));
  f.to = dtpJSRQ->date().toString(QStringLiteral("yyyyMMdd"));
  f.operatorName = edCZYXM0->text();
  f.interfaceName = cbJKLX->currentText();
  log_ = NonTaxLog(HisDb(), f);
  FillHandInGrid(gridLog, log_);
  // Entries whose PJZT00 is "1" are written in red across the whole row. This has to follow the
  // filling of the grid, which creates the cells; a place without a cell is passed over.
  for (int r = 0; r < log_.size(); ++r)
    if (log_[r].value(QStringLiteral("PJZT00")).toString() == QLatin1String("1"))
      for (int c = 0; c < gridLog->columnCount(); ++c)
        if (QTableWidgetItem* i = gridLog->item(r, c)) i->setForeground(Qt::red);
  // Selecting the first entry also loads its details through the selection signal.
  if (!log_.isEmpty()) gridLog->setCurrentCell(0, 0);
}

void TFrmMZSF_FSFPZHCX::SaveAccountClick() {
  const QVariantMap m = current(gridAccounts, accounts_);
  if (m.isEmpty()) return;
  // The employee comes from the selected row and not from an editor, so the permission check and
  // the save concern the same person.
  const int employee = m.value(QStringLiteral("YGBH00")).toInt();
  // A cashier keeps their own account; the others need the keeper's right.
  if (employee != Session().OperatorId && !HoldsNonTaxKeeperRight(HisDb(), Session().SystemCode, Session().OperatorId))
    return ShowWarningBox(QStringLiteral("您没有票据领用管理的权限,只能维护自己的账户和票据!"));
  try {
    SaveNonTaxAccount(HisDb(), employee, edFPUSER->text(), edFPPWD0->text());
    ShowInfoBox(QStringLiteral("修改成功!"));
  } catch (const DbError& e) {
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowErrorBox(e.text());
  }
  // Cleared after a failure too, so that a typed password does not stay in the field.
  edFPPWD0->clear();
  loadAccounts(employee);
}

void TFrmMZSF_FSFPZHCX::SaveRangeClick() {
  const QVariantMap m = current(gridRanges, ranges_);
  if (m.isEmpty()) return;
  const qint64 range = m.value(QStringLiteral("PJLYID")).toLongLong();
  // The range's user decides: one's own range needs no further right, anyone else's needs the
  // keeper's. The check is made here again because the box may be ticked or not by the time of the
  // save.
  if (m.value(QStringLiteral("PJSYR0")).toInt() != Session().OperatorId &&
      !HoldsNonTaxKeeperRight(HisDb(), Session().SystemCode, Session().OperatorId))
    return ShowWarningBox(QStringLiteral("您没有票据领用管理的权限,只能维护自己的账户和票据!"));
  try {
    SaveNonTaxRange(HisDb(), range, edFSPJLX->text(), edFSPJMC->text(), edFSZCH0->text());
    ShowInfoBox(QStringLiteral("修改成功!"));
  } catch (const DbError& e) {
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowErrorBox(e.text());
  }
  loadRanges(range);
}

void TFrmMZSF_FSFPZHCX::SyncClick() {
  // Without the keeper's right this warns and unticks the box, and the question that follows then
  // speaks of a single cashier. The scope is settled once here, so the question and the call
  // agree.
  const bool all = allCashiers(ckAllRanges);
  if (!AskYesNo(all ? QStringLiteral("是否同步全部收费员住院发票非税票据注册号？")
                    : QStringLiteral("是否同步该收费员住院发票非税票据注册号？"),
                QStringLiteral("非税票据同步提示")))
    return;
  const QVariantMap m = current(gridRanges, ranges_);
  try {
    // For all cashiers the range id goes over empty; otherwise it is the PJLYID of the selected
    // row.
    const int result = SyncNonTaxRegistrations(HisDb(), SessionNonTaxSettings(),
                                               all ? QString() : m.value(QStringLiteral("PJLYID")).toString());
    // A refusal by the interface comes back as a result other than 0, not as an exception, and its
    // text is fetched from NonTaxCallInfo. Exceptions are reported separately below.
    if (result == 0)
      ShowInfoBox(QStringLiteral("非税票据注册号同步成功!"));
    else
      ShowInfoBox(QStringLiteral("非税票据注册号同步失败,错误:") + NonTaxCallInfo().ErrorText);
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()));
  }
  loadRanges(m.value(QStringLiteral("PJLYID")).toLongLong());
}

void TFrmMZSF_FSFPZHCX::SaveItemClick() {
  const QVariantMap m = current(gridItems, items_);
  if (m.isEmpty()) return;
  // FPXMID is the key of the item and is not shown in the grid; the visible BH0000 is not used for
  // saving.
  const qint64 item = m.value(QStringLiteral("FPXMID")).toLongLong();
  try {
    SaveNonTaxItemCode(HisDb(), item, edKPXMMC->text());
    ShowInfoBox(QStringLiteral("修改成功!"));
  } catch (const DbError& e) {
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowErrorBox(e.text());
  }
  // The list is read again after a failure as well, so the grid shows what the database holds and
  // not what was typed.
  loadItems(item);
}

}  // namespace his::cashier

/*
 * Two dialogs for electronic invoices: one maintains the mapping of invoice fields, the other
 * lists send records and uploads chosen ones. Both work the same way: a query fills rows_, the
 * grid is drawn from it, and the current grid row is used as the index into rows_ to show the
 * details. The two must therefore be refilled together. Saving, deleting and uploading go through
 * service functions and are followed by a new query; a failed save keeps the typed values instead.
 */
#include "cashier/ebill_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/ebill_records_service.h"
#include "cashier/hand_in_grids.h"
#include "cashier/hand_in_print_routines.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"

namespace his::cashier {

namespace {

// Date format of the query filter, which takes its dates as text; the pickers display a different
// one.
const QString kDay = QStringLiteral("yyyyMMdd");

// Builds a cashier lookup over VW_SF_SFY000. The column list goes in groups of four starting with
// field and caption, so an entry left out would shift all that follow.
TInputEditBDE* cashierLookup(QWidget* parent, const char* name) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->QueryOption = TQueryOption::Over(QStringLiteral("VW_SF_SFY000"),
                                      {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码",
                                       "60", "是", "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是"},
                                      "XKH000", "ZWXM00", "PYSM00", "WBSM00");
  TakeSessionLookupDefaults(e);
  // Starts with the operator's own name. The filter reads this text as it stands, so the first
  // query already carries that name.
  e->setText(Session().OperatorName);
  return e;
}

}  // namespace

// --- the field mapping ------------------------------------------------------------

TFrmPJFPDY::TFrmPJFPDY(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmPJFPDY"));
  setWindowTitle(QStringLiteral("发票明细对应"));
  auto* root = new QVBoxLayout(this);
  // Each pair is a caption and the key under which the value is found in the maps of rows_.
  DBGrid1 = NewHandInGrid(this, "DBGrid1",
                          {{"票据编号", "PJBH00"}, {"字段编号", "ZDBH00"}, {"字段名称", "ZDMC00"}, {"字段类型", "ZDLXMC"},
                           {"是否发送", "SFFSMC"}, {"字段来源", "SJLYMC"}, {"序号", "PXXH00"}});
  root->addWidget(DBGrid1);
  auto* fields = new QGridLayout;
  cbPJBH00 = new QComboBox(this);
  cbPJBH00->addItems({QStringLiteral("otherInfo"), QStringLiteral("chrgDetail"), QStringLiteral("itemOtherInfo")});
  edZDBH00 = new QLineEdit(this);
  edZDMC00 = new QLineEdit(this);
  cbZDLX00 = new QComboBox(this);
  cbZDLX00->addItems({QStringLiteral("字符型"), QStringLiteral("数字型")});
  edSJLYMC = new QLineEdit(QStringLiteral("VW_SF_FP0000"), this);
  ckSFFS00 = new QCheckBox(QStringLiteral("是否发送"), this);
  ckSFFS00->setChecked(true);
  edPXXH00 = new QLineEdit(this);
  int col = 0;
  // Lays out three pairs to a row, each taking a label column and a field column: the fifth pair,
  // with col at 4, lands in row 1, columns 2 and 3. Six pairs fill rows 0 and 1, and the check box
  // goes into row 2.
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"票据编号", cbPJBH00}, {"字段编号", edZDBH00},
                                 {"字段名称", edZDMC00}, {"字段类型", cbZDLX00}, {"字段来源", edSJLYMC},
                                 {"排序序号", edPXXH00}}) {
    fields->addWidget(new QLabel(QString::fromUtf8(label), this), col / 3, (col % 3) * 2);
    fields->addWidget(w, col / 3, (col % 3) * 2 + 1);
    ++col;
  }
  fields->addWidget(ckSFFS00, 2, 0, 1, 2);
  root->addLayout(fields);
  auto* buttons = new QHBoxLayout;
  BtnAdd = new QPushButton(QStringLiteral("增加(&A)"), this);
  BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
  BtnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
  BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
  buttons->addStretch();
  for (QPushButton* b : {BtnAdd, BtnSave, BtnDelete, BtnRefresh, BtnPrint, exit}) buttons->addWidget(b);
  root->addLayout(buttons);
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { RowChanged(); });
  connect(BtnAdd, &QPushButton::clicked, this, &TFrmPJFPDY::BtnAddClick);
  connect(BtnSave, &QPushButton::clicked, this, &TFrmPJFPDY::BtnSaveClick);
  connect(BtnDelete, &QPushButton::clicked, this, &TFrmPJFPDY::BtnDeleteClick);
  // Passes the id of the shown record, so that a refresh stays on it if it still exists.
  connect(BtnRefresh, &QPushButton::clicked, this, [this] { Reload(currentId_); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { PrintGrid(DBGrid1, QString(), QString(), QString()); });
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  resize(900, 560);
  // Needs the grid, the fields and the buttons, and the row signal connected, so it comes last.
  Reload();
}

// Queries the mappings again and picks the row to show. With last set, the final row is chosen and
// keepId is not looked at; otherwise the row with keepId, and the first row if that id is not
// found or not positive.
void TFrmPJFPDY::Reload(qint64 keepId, bool last) {
  try {
    rows_ = EBillMappings(HisDb());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询失败!"), e.text());
    // An empty list keeps rows_ in step with the grid after a failed query, and also switches the
    // buttons off below.
    rows_.clear();
  }
  FillHandInGrid(DBGrid1, rows_);
  // With no rows this is -1 and no cell is selected. With five rows it starts at 4 or 0, depending
  // on last.
  int at = rows_.isEmpty() ? -1 : (last ? int(rows_.size()) - 1 : 0);
  for (int r = 0; r < rows_.size() && keepId > 0 && !last; ++r)
    if (rows_[r].value(QStringLiteral("ID0000")).toLongLong() == keepId) at = r;
  if (at >= 0) DBGrid1->setCurrentCell(at, 0);
  // Saving is switched off for an empty list, as there is no record to change; BtnAddClick
  // switches it on again for a new one.
  for (QPushButton* b : {BtnPrint, BtnDelete, BtnSave}) b->setEnabled(!rows_.isEmpty());
  // Called directly because the signal does not fire when the current cell stays the same, as when
  // row 0 is selected again after its values have changed.
  RowChanged();
}

// Copies the current record into the edit fields and remembers its id as the target of the next
// save or delete.
void TFrmPJFPDY::RowChanged() {
  const int r = DBGrid1->currentRow();
  // While the grid is being refilled the current row can be -1; the fields are then left as they
  // are.
  if (r < 0 || r >= rows_.size()) return;
  const QVariantMap& m = rows_[r];
  currentId_ = m.value(QStringLiteral("ID0000")).toLongLong();
  const int section = cbPJBH00->findText(m.value(QStringLiteral("PJBH00")).toString().trimmed());
  // A stored section that is not in the list gives -1 and is shown as the first entry.
  cbPJBH00->setCurrentIndex(section < 0 ? 0 : section);
  edZDBH00->setText(m.value(QStringLiteral("ZDBH00")).toString());
  edZDMC00->setText(m.value(QStringLiteral("ZDMC00")).toString());
  // The list position stands for the stored code: "1" is the second entry, and any other value
  // shows the first.
  cbZDLX00->setCurrentIndex(m.value(QStringLiteral("ZDLX00")).toString() == QLatin1String("1") ? 1 : 0);
  edSJLYMC->setText(m.value(QStringLiteral("SJLYMC")).toString());
  ckSFFS00->setChecked(m.value(QStringLiteral("SFFS00")).toString() == QLatin1String("1"));
  edPXXH00->setText(m.value(QStringLiteral("PXXH00")).toString());
  // Moving to a row gives up a started addition, so the next save updates the selected record
  // instead of inserting one.
  adding_ = false;
}

// Clears only number, name and order. Section, type, source and the send flag stay from the record
// shown before, which helps when entering several similar fields.
void TFrmPJFPDY::BtnAddClick() {
  for (QLineEdit* e : {edZDBH00, edZDMC00, edPXXH00}) e->clear();
  adding_ = true;
  BtnSave->setEnabled(true);
}

void TFrmPJFPDY::BtnSaveClick() {
  // Id 0 marks a new record; otherwise the id remembered by RowChanged is used.
  EBillFieldMapping m{adding_ ? 0 : currentId_, cbPJBH00->currentText(), edZDBH00->text(),  edZDMC00->text(),
                      cbZDLX00->currentText(),  edSJLYMC->text(),         ckSFFS00->isChecked(), edPXXH00->text()};
  const QString refusal = EBillMappingRefusal(m);
  // A refused mapping never reaches the database, and the fields keep what was typed.
  if (!refusal.isEmpty()) return ShowWarningBox(refusal);
  try {
    const qint64 id = SaveEBillMapping(HisDb(), m);
    // The flag is passed by value, so it still decides the row to select although RowChanged
    // resets adding_ during the call. After an addition the last row is selected, after a change
    // the row with the saved id.
    Reload(id, adding_);
  } catch (const DbError& e) {
    // The error may arrive with the transaction still open or already ended, so the rollback
    // depends on its state.
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存失败!"), e.text());
  }
}

void TFrmPJFPDY::BtnDeleteClick() {
  // The id is tested first, so without a selected record no question is asked.
  if (currentId_ <= 0 || !AskYesNo(QStringLiteral("是否删除改记录!"), QStringLiteral("警告"))) return;
  try {
    DeleteEBillMapping(HisDb(), currentId_);
  } catch (const DbError& e) {
    if (HisDb().inTransaction()) HisDb().rollback();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("删除失败!"), e.text());
  }
  // Runs after a failed delete as well, and without an id to keep, so the first row is selected.
  Reload();
}

// --- the send records --------------------------------------------------------------

TFrmSF_PJFSXX::TFrmSF_PJFSXX(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmSF_PJFSXX"));
  setWindowTitle(QStringLiteral("票据发送情况查询"));
  auto* root = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  // Builds the part both pages share, two dates and a cashier. The widgets go back through the
  // pointers, and the row layout is returned so that the caller can add more controls to it.
  const auto datePage = [this](const QString& title, QDateEdit** from, QDateEdit** to, TInputEditBDE** cashier,
                               const char* cashierName) {
    auto* page = new QWidget(PageControl1);
    auto* row = new QHBoxLayout(page);
    *from = new QDateEdit(QDate::currentDate(), page);
    *to = new QDateEdit(QDate::currentDate(), page);
    // The signal is connected after the picker has been given today's date, so building the page
    // starts no query. From then on each change of either date does.
    for (QDateEdit* d : {*from, *to}) {
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      connect(d, &QDateEdit::dateChanged, this, [this] { Query(); });
    }
    *cashier = cashierLookup(page, cashierName);
    row->addWidget(new QLabel(QStringLiteral("操作日期"), page));
    row->addWidget(*from);
    row->addWidget(new QLabel(QStringLiteral("至"), page));
    row->addWidget(*to);
    row->addWidget(new QLabel(QStringLiteral("收费员"), page));
    row->addWidget(*cashier);
    PageControl1->addTab(page, title);
    return row;
  };
  datePage(QStringLiteral("数据查询"), &dtpKSRQ1, &dtpJSRQ1, &edSFY1, "edSFY1")->addStretch();
  // No stretch is added yet, as the kind list must follow the cashier directly and the stretch
  // separates it from the buttons.
  QHBoxLayout* upload = datePage(QStringLiteral("应急开票数据上传"), &dtpKSRQ2, &dtpJSRQ2, &edSFY2, "edSFY2");
  cbJKLX = new QComboBox(this);
  // The order of these three entries is tied to the code lists "1", "12", "13" in Query and
  // upload. Adding or moving one means changing all three places.
  cbJKLX->addItems({QStringLiteral("应急开票票据"), QStringLiteral("应急作废票据"), QStringLiteral("应急空白票据")});
  BtnUpload = new QPushButton(QStringLiteral("上传"), this);
  BtnUploadAll = new QPushButton(QStringLiteral("全部上传"), this);
  upload->addWidget(cbJKLX);
  upload->addStretch();
  upload->addWidget(BtnUpload);
  upload->addWidget(BtnUploadAll);
  root->addWidget(PageControl1);
  auto* buttons = new QHBoxLayout;
  BtnQuery = new QPushButton(QStringLiteral("查询"), this);
  auto* exit = new QPushButton(QStringLiteral("退出"), this);
  buttons->addStretch();
  buttons->addWidget(BtnQuery);
  buttons->addWidget(exit);
  root->addLayout(buttons);
  DBGrid1 = NewHandInGrid(this, "DBGrid1",
                          {{"状态", "FSZTMC"}, {"操作日期", "CZRQ00"}, {"操作时间", "CZSJ00"}, {"病人姓名", "BRXM00"},
                           {"操作员", "CZYXM0"}, {"结账单号", "JZDH00"}, {"票据号", "PJH000"}, {"类型", "JKBHMC"},
                           {"返回状态", "FHZT00"}, {"错误信息", "FHJG00"}, {"票据序号", "FHPJH0"}});
  root->addWidget(DBGrid1, 2);
  PageDetail = new QTabWidget(this);
  auto* details = new QWidget(PageDetail);
  auto* detailRow = new QHBoxLayout(details);
  DBGridMX = NewHandInGrid(details, "DBGridMX",
                           {{"项目名称", "XMMC00"}, {"类型", "XMLX00"}, {"字符值", "ZFZ000"}, {"数字值", "SZZ000"}});
  DBGridFP = NewHandInGrid(details, "DBGridFP",
                           {{"本院发票名称", "XMMC00"}, {"开票系统发票名称", "KPXMMC"}, {"收费金额", "SFJE00", true}});
  detailRow->addWidget(DBGridMX);
  detailRow->addWidget(DBGridFP);
  PageDetail->addTab(details, QStringLiteral("明细内容"));
  auto* content = new QWidget(PageDetail);
  auto* contentRow = new QHBoxLayout(content);
  mmPJNR00 = new QPlainTextEdit(content);
  mmPJFHNR = new QPlainTextEdit(content);
  for (QPlainTextEdit* m : {mmPJNR00, mmPJFHNR}) m->setReadOnly(true);
  contentRow->addWidget(new QLabel(QStringLiteral("发送票据内容"), content));
  contentRow->addWidget(mmPJNR00);
  contentRow->addWidget(new QLabel(QStringLiteral("返回票据内容"), content));
  contentRow->addWidget(mmPJFHNR);
  PageDetail->addTab(content, QStringLiteral("发送内容"));
  root->addWidget(PageDetail, 1);
  // Connected only now because adding the first tab already emits currentChanged, and Query uses
  // the grids and buttons created in between.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { Query(); });
  connect(cbJKLX, &QComboBox::currentIndexChanged, this, [this] { Query(); });
  connect(BtnQuery, &QPushButton::clicked, this, &TFrmSF_PJFSXX::Query);
  connect(BtnUpload, &QPushButton::clicked, this, &TFrmSF_PJFSXX::BtnUploadClick);
  connect(BtnUploadAll, &QPushButton::clicked, this, &TFrmSF_PJFSXX::BtnUploadAllClick);
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { RowChanged(); });
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  resize(1000, 640);
  Query();
}

// Reads the filter from the page in front, fills the grid and selects the first record. It is the
// common end of date, tab and kind changes, the query button and uploads.
void TFrmSF_PJFSXX::Query() {
  const bool uploading = PageControl1->currentIndex() == 1;
  EBillRecordFilter f;
  f.from = (uploading ? dtpKSRQ2 : dtpKSRQ1)->date().toString(kDay);
  f.to = (uploading ? dtpJSRQ2 : dtpJSRQ1)->date().toString(kDay);
  f.cashier = (uploading ? edSFY2 : edSFY1)->text();
  // The kind narrows the upload page only and is left at its default on the other. Position 1
  // gives "12"; a position outside the list gives an empty string instead of failing.
  if (uploading) f.kind = QStringList{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("13")}.value(cbJKLX->currentIndex());
  try {
    rows_ = EBillSendRecords(HisDb(), f);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询失败!"), e.text());
    rows_.clear();
  }
  FillHandInGrid(DBGrid1, rows_);
  // Uploading needs both the upload page and at least one record; on the query page both buttons
  // stay off.
  for (QPushButton* b : {BtnUpload, BtnUploadAll}) b->setEnabled(uploading && !rows_.isEmpty());
  if (!rows_.isEmpty()) DBGrid1->setCurrentCell(0, 0);
  // Needed for an empty result, where no cell is selected and the details of the previous record
  // have to be cleared.
  RowChanged();
}

// Shows the values, invoice items and message texts of the selected record. Without one, an empty
// map stands in, so the same lines blank the grids and texts.
void TFrmSF_PJFSXX::RowChanged() {
  const int r = DBGrid1->currentRow();
  const bool any = r >= 0 && r < rows_.size();
  const QVariantMap m = any ? rows_[r] : QVariantMap();
  const qint64 id = m.value(QStringLiteral("ID0000")).toLongLong();
  try {
    // The service is asked only when a record is selected; otherwise the grid is filled from an
    // empty list.
    FillHandInGrid(DBGridMX, any ? EBillSentValues(HisDb(), id) : QList<QVariantMap>());
    FillHandInGrid(DBGridFP, any ? EBillSentItems(HisDb(), id) : QList<QVariantMap>());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询失败!"), e.text());
  }
  mmPJNR00->setPlainText(m.value(QStringLiteral("PJNR00")).toString());
  mmPJFHNR->setPlainText(m.value(QStringLiteral("PJFHNR")).toString());
  const QString kind = m.value(QStringLiteral("JKLXBH")).toString().trimmed();
  // Kinds "0", "10" and "1" open the page with the detail grids. Other kinds, and no record at
  // all, open the page with the sent and returned texts.
  PageDetail->setCurrentIndex(kind == QLatin1String("0") || kind == QLatin1String("10") || kind == QLatin1String("1") ? 0 : 1);
}

// Common route of both upload buttons. The caller supplies the text for a refused upload, because
// it differs between one record and all of them.
void TFrmSF_PJFSXX::upload(const QList<qint64>& ids, const QString& refusal) {
  if (ids.isEmpty()) return;
  // The same list as in Query. Changing the kind queries again, so the records shown and the kind
  // sent with them belong together.
  const QString kind = QStringList{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("13")}.value(cbJKLX->currentIndex());
  try {
    const EBillUpload up = UploadEBills(HisDb(), SessionEBillSettings(), ids, kind);
    // Three outcomes: a refusal shows the caller's text, a result other than 0 shows its number,
    // and 0 shows no message.
    if (up.refused) ShowCaptionedBox(QStringLiteral("错误"), refusal, BoxError);
    else if (up.result != 0)
      ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("新财政发票上传失败,返回值:") + QString::number(up.result), BoxError);
  } catch (const std::exception& e) {
    // Catches std::exception and not just DbError, so other errors from the upload also end in a
    // message.
    ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("新财政发票上传失败!"), QString::fromUtf8(e.what()));
  }
  // Runs after a failure too, since the records may have changed by then; the selection returns to
  // the first row.
  Query();
}

// Sends the one selected record as a list of one id; without a current row it does nothing.
void TFrmSF_PJFSXX::BtnUploadClick() {
  const int r = DBGrid1->currentRow();
  if (r < 0 || r >= rows_.size()) return;
  upload({rows_[r].value(QStringLiteral("ID0000")).toLongLong()},
         QStringLiteral("新财政发票远程连接失败,无法上传发票信息！"));
}

void TFrmSF_PJFSXX::BtnUploadAllClick() {
  // Takes the ids from rows_, which is every record the filter returned, whatever is selected in
  // the grid.
  QList<qint64> ids;
  for (const QVariantMap& m : rows_) ids << m.value(QStringLiteral("ID0000")).toLongLong();
  upload(ids, QStringLiteral("新财政发票远程连接失败,无法批量上传发票信息！"));
}

}  // namespace his::cashier

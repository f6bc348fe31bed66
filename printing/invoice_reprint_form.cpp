/*
 * Lets a cashier list inpatient invoices, see the selected one as a picture, and reprint it, merge
 * it or print related slips; a certificate flag turns the same form into a proof-of-invoice
 * printer. A query fills rows_, whose indexes match the grid rows, and a row change loads the
 * split invoices and then the picture. The picture step sets the button states and resets
 * shownSplit_, which the split buttons depend on. Reprinting runs its checks first, stores the new
 * paper, prints it, and then queries again so that list and serial are current.
 */
#include "printing/invoice_reprint_form.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/hzyl_data_file.h"
#include "cashier/ebill_service.h"
#include "cashier/nontax_service.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/settlement_bill_call.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/invoice_form_parts.h"
#include "printing/invoice_merge_form.h"
#include "printing/invoicing_link.h"
#include "printing/invoice_templates.h"
#include "printing/layout.h"
#include "printing/layout_form.h"
#include "printing/query_data_set.h"
#include "printing/settlement_invoice_data.h"
#include "printing/stored_invoice_print.h"
#include "printing/settlement_invoice_print.h"

namespace his::printing {

namespace {

// Gives a column as trimmed text. A missing or null column comes out as an empty string, so tests
// such as PJZT00 against "0" treat it as not equal.
QString text(const QVariantMap& row, const char* field) {
  return row.value(QString::fromLatin1(field)).toString().trimmed();
}

// The object name does more than identify the label: InvoiceImagePanel::Clear empties named labels
// and leaves unnamed ones alone, so a value label created without a name would keep the previous
// invoice's text.
QLabel* imageLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// Ties a heading to the query column shown under it. Captions are read as UTF-8 and field names as
// Latin-1, so field has to stay plain ASCII while caption may be Chinese.
struct ListColumn {
  const char* caption;
  const char* field;
};
// The order here is the column order on screen, and the array size sets the grid's column count.
// The first entry is special: FillInvoiceListGrid replaces its field for certificates, so another
// column moved to the front would be replaced instead.
const ListColumn kListColumns[] = {{"票据序号", "PJXH00_1"}, {"住院号", "ZYH000"},   {"姓名", "XM0000"},
                                   {"合计金额", "BRZJE1"},   {"操作日期", "JZRQ00"}, {"操作员", "JZYXM0"}};

}  // namespace

// Rebuilds the grid so that grid row r shows rows[r]; the form relies on that match when it turns
// the current grid row into an index. It does not block the grid's signals itself, so the caller
// does that around the call.
void FillInvoiceListGrid(QTableWidget* grid, const InvoiceRows& rows, bool certificate) {
  // One repaint for the whole list, not one a cell.
  grid->setUpdatesEnabled(false);
  // Going through zero rows drops the old cells first, so no text or red colour from the previous
  // list survives.
  grid->setRowCount(0);
  grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QVariantMap& row = rows[r];
    // Whatever is not exactly "0" counts as voided and is drawn red, including an empty state.
    const bool voided = text(row, "PJZT00") != "0";
    for (int c = 0; c < int(std::size(kListColumns)); ++c) {
      // The certificate form lists PJXH00 where the reprint form lists PJXH00_1.
      // srcGetZYFPDataChange makes the same choice for the picture's serial, so the two have to
      // change together.
      const QString field = certificate && c == 0 ? QStringLiteral("PJXH00") : QString::fromLatin1(kListColumns[c].field);
      QString value = row.value(field).toString().trimmed();
      // A null amount skips the Money conversion and stays blank, so it can be told apart from a
      // real zero.
      if (field == "BRZJE1" && !row.value(field).isNull()) value = Money::fromVariant(row.value(field)).toString(2);
      auto* item = new QTableWidgetItem(value);
      if (voided) item->setForeground(Qt::red);
      grid->setItem(r, c, item);
    }
  }
  grid->setUpdatesEnabled(true);
}

// Lays the picture out on a four-column grid, with row as the running line number. Wide fields
// span two or four columns; the others go in as caption and value pairs, two pairs to a line.
InvoiceImagePanel::InvoiceImagePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("InvoiceImage"));
  auto* grid = new QGridLayout(this);
  int row = 0;
  Label2 = imageLabel(this, "Label2");
  Label2->setAlignment(Qt::AlignCenter);
  grid->addWidget(Label2, row++, 0, 1, 4);
  lb_PJXH00 = imageLabel(this, "lb_PJXH00");
  Label13 = imageLabel(this, "Label13");
  grid->addWidget(lb_PJXH00, row, 0, 1, 2);
  grid->addWidget(Label13, row++, 2, 1, 2);
  // Puts a caption at col and its value label at col + 1 of the current line. It does not advance
  // row, so calls with 0 and 2 share a line and the ++row after them starts the next. The caption
  // gets no object name, which is what keeps it on screen when Clear runs.
  const auto pair = [&](const QString& caption, QLabel*& label, const char* name, int col) {
    label = imageLabel(this, name);
    grid->addWidget(new QLabel(caption, this), row, col);
    grid->addWidget(label, row, col + 1);
  };
  pair(QStringLiteral("姓名:"), lb_XM0000, "lb_XM0000", 0);
  pair(QStringLiteral("住院号:"), lb_ZYH000, "lb_ZYH000", 2);
  ++row;
  pair(QStringLiteral("结算单号:"), lb_FPH000, "lb_FPH000", 0);
  pair(QStringLiteral("科别:"), lb_KSMC00, "lb_KSMC00", 2);
  ++row;
  // Row 0 carries the headings, which leaves 7 rows of 3 name and amount pairs, or 21 places for
  // items. A larger kImageItems would need more rows here.
  StringGrid = new QTableWidget(8, 6, this);
  StringGrid->setObjectName(QStringLiteral("StringGrid"));
  StringGrid->horizontalHeader()->hide();
  StringGrid->verticalHeader()->hide();
  StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 6; ++c)
    StringGrid->setItem(0, c, new QTableWidgetItem(c % 2 == 0 ? QStringLiteral("项目") : QStringLiteral("金额")));
  grid->addWidget(StringGrid, row++, 0, 1, 4);
  pair(QStringLiteral("预收现金:"), lb_YSXJ00, "lb_YSXJ00", 0);
  pair(QStringLiteral("预收转账:"), lb_ZZYSJE, "lb_ZZYSJE", 2);
  ++row;
  pair(QStringLiteral("应补交现金:"), lb_YBXJ00, "lb_YBXJ00", 0);
  pair(QStringLiteral("应补交转账:"), lb_YBZZ00, "lb_YBZZ00", 2);
  ++row;
  pair(QStringLiteral("应退还现金:"), lb_YTXJ00, "lb_YTXJ00", 0);
  pair(QStringLiteral("应退还转账:"), lb_YTZZ00, "lb_YTZZ00", 2);
  ++row;
  pair(QStringLiteral("统筹基金支付:"), lb_TJJJZF, "lb_TJJJZF", 0);
  pair(QStringLiteral("个人账户支付:"), lb_YBZHZF, "lb_YBZHZF", 2);
  ++row;
  pair(QStringLiteral("自付:"), lb_ZFJE00, "lb_ZFJE00", 0);
  // Created without a caption because insuranceLine fills the whole double-width cell by itself.
  qrlbSBZFE0 = imageLabel(this, "qrlbSBZFE0");
  grid->addWidget(qrlbSBZFE0, row++, 2, 1, 2);
  pair(QStringLiteral("合计(大写):"), lb_HJDXJE, "lb_HJDXJE", 0);
  pair(QStringLiteral("合计:"), lb_HJJE00, "lb_HJJE00", 2);
  ++row;
  pair(QStringLiteral("收款员:"), lb_SFY000, "lb_SFY000", 0);
  pair(QStringLiteral("日期:"), lb_CZRQ00, "lb_CZRQ00", 2);
}

// Empties the values but keeps the fixed parts: unnamed captions are skipped, and the item loop
// starts at row 1 so the headings in row 0 stay. Setting a null item deletes the one that was
// there.
void InvoiceImagePanel::Clear() {
  for (QLabel* l : findChildren<QLabel*>())
    if (!l->objectName().isEmpty()) l->clear();
  for (int r = 1; r < StringGrid->rowCount(); ++r)
    for (int c = 0; c < 6; ++c) StringGrid->setItem(r, c, nullptr);
}

// Clears first because the item loop writes just as many cells as the new invoice has; after a
// longer invoice, the extra items would otherwise remain visible.
void InvoiceImagePanel::Show(const InvoiceImage& im) {
  Clear();
  lb_PJXH00->setText(im.serialLine);
  Label2->setText(im.title);
  Label13->setText(im.insuranceNoLine);
  lb_XM0000->setText(im.name);
  lb_ZYH000->setText(im.inpatientNo);
  lb_FPH000->setText(im.settlementNo);
  lb_KSMC00->setText(im.ward);
  lb_SFY000->setText(im.cashier);
  lb_CZRQ00->setText(im.date);
  lb_YSXJ00->setText(im.cashReceived);
  lb_ZZYSJE->setText(im.transferReceived);
  lb_YTXJ00->setText(im.cashRefund);
  lb_YTZZ00->setText(im.transferRefund);
  lb_YBXJ00->setText(im.cashToCollect);
  lb_YBZZ00->setText(im.transferToCollect);
  lb_TJJJZF->setText(im.fund);
  lb_YBZHZF->setText(im.account);
  qrlbSBZFE0->setText(im.insuranceLine);
  lb_ZFJE00->setText(im.selfPaid);
  lb_HJJE00->setText(im.total);
  lb_HJDXJE->setText(im.capitals);
  // Reading order: row 1 columns 0-1, 2-3, 4-5, then row 2.
  for (size_t i = 0; i < im.items.size() && i < size_t(kImageItems); ++i) {
    // Three pairs fit in a row. Item 4, for example, gives r = 1 + 4 / 3 = 2 and c = 2 * (4 % 3) =
    // 2, so its name goes to row 2 column 2 and its amount to column 3.
    const int r = 1 + int(i) / 3, c = 2 * (int(i) % 3);
    StringGrid->setItem(r, c, new QTableWidgetItem(im.items[i].first));
    StringGrid->setItem(r, c + 1, new QTableWidgetItem(im.items[i].second));
  }
}

TfrmZYSF_PrintZYFP::TfrmZYSF_PrintZYFP(QWidget* parent) : TfrmZYSF_PrintZYFP(false, parent) {}

// Builds one set of widgets for both uses of the form. certificate_ is fixed here and consulted
// later by the query, the picture, the print button and the destructor, so the two modes differ by
// that flag and by which controls are hidden.
TfrmZYSF_PrintZYFP::TfrmZYSF_PrintZYFP(bool certificate, QWidget* parent)
    : TfrmOperateModel(parent), certificate_(certificate) {
  setObjectName(certificate ? QStringLiteral("frmZYSF_PrintZYFPZMDY") : QStringLiteral("frmZYSF_PrintZYFP"));
  setWindowTitle(certificate ? QStringLiteral("住院病人发票证明打印") : QStringLiteral("补打住院票据"));
  resize(1100, 640);
  const auto edit = [this](const char* name) { return NamedLineEdit(this, name); };
  const auto button = [this](const QString& caption, const char* name) { return InvoiceFormButton(this, caption, name); };
  const auto date = [this](const char* name) { return InvoiceFormDate(this, name); };
  edZYH = edit("edZYH");
  edPJSYR0 = new TInputEditBDE(this);
  edPJSYR0->setObjectName(QStringLiteral("edPJSYR0"));
  edPJSYR0->QueryOption = TQueryOption::Over(QStringLiteral("VW_ZY_SFY000"),
                                             {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00",
                                              "拼音编码", "60", "是", "WBSM00", "五笔编码", "60", "是"},
                                             "XKH000", "ZWXM00", "PYSM00", "WBSM00");
  edFPXH00 = edit("edFPXH00");
  edCZRQ00 = date("edCZRQ00");
  edCZRQ00_End = date("edCZRQ00_End");
  cb_XSZFFP = new QCheckBox(QStringLiteral("显示作废发票"), this);
  cb_XSZFFP->setObjectName(QStringLiteral("cb_XSZFFP"));
  CBBSJK = new QCheckBox(QStringLiteral("不发送开票系统冲销请求"), this);
  CBBSJK->setObjectName(QStringLiteral("CBBSJK"));
  BtnQuery = button(QStringLiteral("查询(&U)"), "BtnQuery");
  BtnPrint = button(QStringLiteral("补打票据"), "BtnPrint");
  btnShow = button(QStringLiteral("清单信息"), "btnShow");
  Button1 = button(QStringLiteral("收退款单补打"), "Button1");
  BT_POSTKD = button(QStringLiteral("POS退款单补打"), "BT_POSTKD");
  btnHBDY00 = button(QStringLiteral("合并打印"), "btnHBDY00");
  BtnExit = button(QStringLiteral("退出(&X)"), "BtnExit");
  // These wait for a selected row; srcGetZYFPDataChange turns them on. BT_POSTKD is not in the
  // list, and its handler simply returns when no row is selected.
  for (QPushButton* b : {BtnPrint, btnShow, Button1, btnHBDY00}) b->setEnabled(false);

  DBGrid1 = new QTableWidget(0, int(std::size(kListColumns)), this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->verticalHeader()->hide();
  QStringList captions;
  for (const ListColumn& c : kListColumns) captions << QString::fromUtf8(c.caption);
  DBGrid1->setHorizontalHeaderLabels(captions);
  Image = new InvoiceImagePanel(this);
  GB_DBZPJCF = new QGroupBox(QStringLiteral("单病种拆分发票"), this);
  GB_DBZPJCF->setObjectName(QStringLiteral("GB_DBZPJCF"));
  DBGridEh1 = new QTableWidget(0, 3, GB_DBZPJCF);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridEh1->verticalHeader()->hide();
  DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("票据号"), QStringLiteral("票据序号"), QStringLiteral("合计金额")});
  Button2 = new QPushButton(QStringLiteral("打印发票"), GB_DBZPJCF);
  Button2->setObjectName(QStringLiteral("Button2"));
  // Without this, Return pressed inside a dialog could trigger the button, which here would start
  // a reprint.
  Button2->setAutoDefault(false);
  Button2->setEnabled(false);
  Button3 = new QPushButton(QStringLiteral("打印清单"), GB_DBZPJCF);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setAutoDefault(false);
  Button3->setEnabled(false);
  auto* splitLayout = new QVBoxLayout(GB_DBZPJCF);
  splitLayout->addWidget(DBGridEh1);
  auto* splitButtons = new QHBoxLayout;
  splitButtons->addWidget(Button2);
  splitButtons->addWidget(Button3);
  splitLayout->addLayout(splitButtons);
  // The split group stays out of sight until LoadSplitInvoices finds split invoices for the
  // selected row.
  GB_DBZPJCF->hide();

  auto* search = new QGridLayout;
  search->addWidget(new QLabel(QStringLiteral("住院号"), this), 0, 0);
  search->addWidget(edZYH, 0, 1);
  search->addWidget(new QLabel(QStringLiteral("收费员"), this), 0, 2);
  search->addWidget(edPJSYR0, 0, 3);
  search->addWidget(new QLabel(QStringLiteral("操作日期"), this), 1, 0);
  search->addWidget(edCZRQ00, 1, 1);
  search->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
  search->addWidget(edCZRQ00_End, 1, 3);
  search->addWidget(cb_XSZFFP, 2, 0, 1, 2);
  search->addWidget(CBBSJK, 2, 2, 1, 2);
  auto* serialCaption = new QLabel(QStringLiteral("新票据号"), this);
  search->addWidget(serialCaption, 3, 0);
  search->addWidget(edFPXH00, 3, 1);
  if (certificate) {
    // One action and nothing to renumber: the serial and the reprint's
    // buttons stay off the certificate form.
    BtnPrint->setText(QStringLiteral("打印发票证明"));
    btnShow->setText(QStringLiteral("显示清单信息(&S)"));
    for (QWidget* w : std::initializer_list<QWidget*>{serialCaption, edFPXH00, cb_XSZFFP, CBBSJK, btnShow, Button1,
                                                      BT_POSTKD, btnHBDY00})
      w->hide();
  }
  auto* left = new QVBoxLayout;
  left->addLayout(search);
  left->addWidget(DBGrid1, 1);
  left->addWidget(GB_DBZPJCF);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addWidget(Image, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, BtnPrint, btnShow, Button1, BT_POSTKD, btnHBDY00, BtnExit}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addLayout(body, 1);
  root->addLayout(buttons);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  // Showing or hiding voided invoices is part of the database filter, so a click on the box runs
  // the query again instead of hiding grid rows.
  connect(cb_XSZFFP, &QCheckBox::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(BT_POSTKD, &QPushButton::clicked, this, [this] { BT_POSTKDClick(); });
  connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
  connect(btnHBDY00, &QPushButton::clicked, this, [this] { btnHBDY00Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  // Shows one split invoice in the picture, using mode "2". The stay comes from the selected list
  // row, or is 0 when none is selected. shownSplit_ is set after ShowInvoiceImage because that
  // call resets it to -1; set earlier, it would be lost and Button2 and Button3 would do nothing.
  connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
    if (r < 0 || r >= splits_.size()) return;
    const int list = CurrentRow();
    const QVariantMap& split = splits_[r];
    try {
      ShowInvoiceImage(text(split, "PJXH00"), QStringLiteral("2"), list >= 0 ? rows_[list].value("ZYID00").toLongLong() : 0,
                       split.value("JZDH00").toLongLong(), split.value("PJH000").toLongLong(),
                       split.value("PLBH00").toInt(), QString());
      shownSplit_ = r;
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("错误"), QStringLiteral("读取发票信息出错."), e.text());
    }
  });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // Moving sideways within a row also raises this signal, so the row numbers are compared to avoid
  // loading the same invoice again.
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (row != previous) srcGetZYFPDataChange();
  });
  // A double click reloads the row that is already current, which brings the list invoice back
  // after a split invoice has been shown in the picture.
  connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { srcGetZYFPDataChange(); });
  // These three fields pass Return on to the next control through eventFilter, whose final else
  // branch takes edCZRQ00 for granted; a further watched field needs its own branch there.
  for (QWidget* w : {static_cast<QWidget*>(edZYH), static_cast<QWidget*>(edPJSYR0), static_cast<QWidget*>(edCZRQ00)})
    w->installEventFilter(this);
  // While open, the invoice road prints the voided-number note with this serial.
  if (!certificate_)
    SetReprintSerialSource([this]() -> std::optional<QString> { return edFPXH00->text().trimmed(); });
}

// The serial source registered by the constructor captures this, so it has to be withdrawn before
// the form goes away. Left in place, a later invoice print would call into a destroyed object. The
// certificate form registers nothing and so leaves the source alone.
TfrmZYSF_PrintZYFP::~TfrmZYSF_PrintZYFP() {
  if (!certificate_) SetReprintSerialSource({});
}

// Sets the starting values and the optional buttons on the first showing; shown_ keeps later
// showings from resetting the dates and cashier the user has entered.
void TfrmZYSF_PrintZYFP::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  TakeSessionLookupDefaults(edPJSYR0);
  edPJSYR0->setText(Session().OperatorName);
  const QDate today = InvoiceFormToday();
  edCZRQ00->setDate(today);
  edCZRQ00_End->setDate(today);
  ReadNewSerial();
  // Has to return before the setVisible calls below, which could bring back controls that the
  // constructor hid on the certificate form.
  if (certificate_) {
    edZYH->setFocus();
    return;
  }
  Button1->setVisible(StoreParam("ZY_CXJSSFDYDJ", "N") == "Y");
  BT_POSTKD->setVisible(StoreParam("ZY_YHKTKYXCSSZ", "0") == "Y" && StoreParam("ZY_SFQYPOSJK", "N") == "Y");
  const bool invoicing = SessionKPSettings().inUse();
  CBBSJK->setVisible(invoicing);
  CBBSJK->setChecked(false);
  // Runs after the invoicing test and overrides it: with invoicing not in use but ZY_SFQYXPJJK set
  // to "Y", the box was just hidden and is now shown again, with another caption and ticked.
  if (StoreParam("ZY_SFQYXPJJK", "N") != "N" || Session().NonTaxBillOn == "Y" || Session().NonTaxBillOn == "M") {
    CBBSJK->setText(QStringLiteral("是否作废财政发票"));
    CBBSJK->setVisible(true);
    CBBSJK->setChecked(true);
  }
  GB_DBZPJCF->hide();
  Image->Clear();
  edZYH->setFocus();
}

// Walks Return or Enter from edZYH to edPJSYR0, then to edCZRQ00, then to the query button.
// Returning true consumes the key, so the field itself does not handle it as well; other events go
// to the base class.
bool TfrmZYSF_PrintZYFP::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edZYH) edPJSYR0->setFocus();
      else if (watched == edPJSYR0) edCZRQ00->setFocus();
      else BtnQuery->setFocus();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// Fetches the next serial for this operator and keeps issuedFlag_ with it, which BtnPrintClick
// later hands to the service checks. With ZY_PJHSC0 equal to "1" the serial cannot be edited.
// Reading again overwrites a serial typed by hand.
void TfrmZYSF_PrintZYFP::ReadNewSerial() {
  const NextInvoiceSerial next =
      ReadNextInvoiceSerial(HisDb(), StoreParam("ZY_PJHSC0", "0") == "1", Session().OperatorId);
  edFPXH00->setReadOnly(StoreParam("ZY_PJHSC0", "0") == "1");
  edFPXH00->setText(next.serial);
  issuedFlag_ = next.issuedFlag;
}

// Reads the serial before the list, so both are fresh after a reprint as well. When loading the
// list fails, rows_ and the grid both still hold the previous result, because neither is touched
// until LoadInvoiceList has returned.
void TfrmZYSF_PrintZYFP::BtnQueryClick() {
  try {
    ReadNewSerial();
    runQuery();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询住院发票出错."), e.text());
  }
  if (rows_.isEmpty()) edZYH->setFocus();
  else DBGrid1->setFocus();
}

void TfrmZYSF_PrintZYFP::runQuery() {
  InvoiceListFilter f;
  f.showVoided = cb_XSZFFP->isChecked();
  // Certificates are requested with validOnly set, whatever the hidden box for voided invoices
  // says.
  f.validOnly = certificate_;
  f.cashier = edPJSYR0->text();
  f.ward = int(Session().OperWardNo);
  f.stayNo = edZYH->text();
  f.from = edCZRQ00->date().toString(QStringLiteral("yyyyMMdd"));
  f.to = edCZRQ00_End->date().toString(QStringLiteral("yyyyMMdd"));
  rows_ = LoadInvoiceList(HisDb(), f);
  {
    // Emptying and refilling the grid can change its current cell. With signals blocked, no
    // picture is loaded for a half-filled list; the block ends before the first row is selected.
    const QSignalBlocker block(DBGrid1);
    FillInvoiceListGrid(DBGrid1, rows_, certificate_);
  }
  if (!rows_.isEmpty()) DBGrid1->setCurrentCell(0, 0);
  // Called directly because an empty list selects no cell and so raises no signal; this call then
  // disables the buttons and clears the picture.
  srcGetZYFPDataChange();
}

// Turns the grid's current row into an index for rows_, or -1 when there is none or it lies
// outside the list. Callers have to test for -1 before indexing.
int TfrmZYSF_PrintZYFP::CurrentRow() const {
  const int r = DBGrid1->currentRow();
  return r >= 0 && r < rows_.size() ? r : -1;
}

// Selecting the row that is already current raises no change signal, so the refresh is called
// directly to cover that case too.
void TfrmZYSF_PrintZYFP::SelectRow(int row) {
  DBGrid1->setCurrentCell(row, 0);
  srcGetZYFPDataChange();
}

// Brings buttons, split list and picture in line with the current row. It runs on a row change, on
// a double click, after a query and from SelectRow, so it must also cope with no row being
// selected.
void TfrmZYSF_PrintZYFP::srcGetZYFPDataChange() {
  const int r = CurrentRow();
  const bool any = r >= 0;
  BtnPrint->setEnabled(any);
  btnShow->setEnabled(any);
  if (Button1->isVisible()) Button1->setEnabled(any);
  // Merging takes two or more of the operator's own invoices.
  QList<qint64> mine;
  // Counts distinct settlements, not rows, and skips voided invoices and those of other operators.
  // Own valid rows with JZDH00 7, 7 and 9 give two entries and enable merging; 7 and 7 give one
  // and do not. btnHBDY00Click applies the same filter when it fills the dialog.
  for (const QVariantMap& row : rows_)
    if (row.value("JZY000").toLongLong() == Session().OperatorId && text(row, "PJZT00") == "0" &&
        !mine.contains(row.value("JZDH00").toLongLong()))
      mine << row.value("JZDH00").toLongLong();
  btnHBDY00->setEnabled(mine.size() >= 2);
  if (!any) {
    Image->Clear();
    return;
  }
  const QVariantMap& row = rows_[r];
  try {
    // Has to come before ShowInvoiceImage, which looks at whether the split group is visible to
    // decide if the whole invoice may be reprinted.
    if (!certificate_) LoadSplitInvoices(row.value("ZYID00").toLongLong(), row.value("PJH001").toLongLong());
    ShowInvoiceImage(text(row, certificate_ ? "PJXH00" : "PJXH00_1"), QStringLiteral("1"), row.value("ZYID00").toLongLong(),
                     row.value("JZDH00").toLongLong(), row.value("PJH001").toLongLong(), row.value("PLBH00").toInt(),
                     text(row, "BDBZ00"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取发票信息出错."), e.text());
  }
}

// Builds and shows the picture for a list invoice (mode "1") or a split invoice (mode "2"), then
// sets the buttons to suit. A DbError passes to the caller before image_, the panel or the buttons
// have changed, so the previous picture stays complete.
void TfrmZYSF_PrintZYFP::ShowInvoiceImage(const QString& serial, const QString& mode, qint64 stay, qint64 settlement,
                                          qint64 paper, int paperKind, const QString& reprintMark) {
  InvoiceImageSettings s;
  s.SF_SFCFFP = StoreParam("SF_SFCFFP", "N");
  s.ZY_SFXMYBJK = StoreParam("ZY_SFXMYBJK", "N");
  s.ZY_FPGE00 = StoreParam("ZY_FPGE00", "");
  InvoiceImageRequest r;
  r.certificate = certificate_;
  r.serial = serial;
  r.mode = mode;
  r.stay = stay;
  r.settlement = settlement;
  r.paper = paper;
  r.paperKind = paperKind;
  r.reprintMark = reprintMark;
  // Kept as a member because printCertificate takes its deposit amounts from here.
  image_ = BuildInvoiceImage(HisDb(), s, r);
  Image->Show(image_);
  // When split invoices exist, the whole invoice cannot be reprinted from here; the parts are
  // reprinted one at a time through Button2. The certificate form does not have this limit.
  BtnPrint->setEnabled(certificate_ || (mode == "1" && !GB_DBZPJCF->isVisible()));
  btnShow->setEnabled(mode == "1");
  Button2->setEnabled(mode == "2");
  Button3->setEnabled(mode == "2");
  // No split is selected until the double-click handler says so, which it does after this method
  // returns.
  shownSplit_ = -1;
}

void TfrmZYSF_PrintZYFP::focusList() { DBGrid1->setFocus(); }

// Shows a refusal and returns true, so callers can write the check and their own return in one
// line. The caption also picks the icon: the one meaning "error" gives the error icon, others a
// warning.
bool TfrmZYSF_PrintZYFP::refuse(const ReprintRefusal& r) {
  if (!r.refused()) return false;
  ShowCaptionedBox(r.caption, r.text, r.caption == QStringLiteral("错误") ? BoxError : BoxWarning);
  if (r.focusList) focusList();
  return true;
}

// Reprints the selected invoice. Owner, user confirmation, amount, outside services and template
// are checked in that order, and a refusal at one of them returns before ReprintInvoice is called.
// What follows a successful ReprintInvoice can fail without undoing the reprint.
void TfrmZYSF_PrintZYFP::BtnPrintClick() {
  if (certificate_) return printCertificate();
  const int r = CurrentRow();
  if (r < 0) return;
  // Copied rather than referenced, so the row stays valid should rows_ be replaced while this
  // method is still running.
  const QVariantMap row = rows_[r];
  if (refuse(CheckReprintOwner(row, Session().OperatorId, StoreParam("SF_MZFPPDSFXYBR", "Y") == "Y"))) return;
  if (!AskYesNo(QStringLiteral(" 在补打发票之前,请确认已收回病人手中的旧发票! 确定要进行发票补打吗?"),
                QStringLiteral("补打确认")))
    return;
  if (refuse(CheckReprintAmount(row))) return;
  ReprintRequest req;
  try {
    req.eBill = cashier::SessionEBillSettings();
    req.eBillState = cashier::GetEBillState(HisDb(), req.eBill);
    // Also stored in the shared call info, so that cashier code reading it sees the same state as
    // this request.
    cashier::CallBillInfo().BillState = req.eBillState;
    req.kp = SessionKPSettings();
    ReprintServiceState state;
    state.eBillState = req.eBillState;
    state.issuedFlag = issuedFlag_;
    state.newSerial = edFPXH00->text();
    state.invoicingInUse = req.kp.inUse();
    // The connection is tried only when invoicing is in use; otherwise connected stays false and
    // CheckReprintServices gets both facts to judge by.
    state.invoicingConnected = state.invoicingInUse && ConnectKP(HisDb(), req.kp) != 0;
    if (refuse(CheckReprintServices(state))) return;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("发票补打失败,请重新打印发票!"), e.text());
    return;
  }
  // Asked before ReprintInvoice, so that a template problem stops the job while the old invoice is
  // still unchanged.
  if (refuse(CheckSplitTemplate(text(row, "BDBZ00")))) return;
  const qint64 settlement = row.value("JZDH00").toLongLong();
  // The row carries two paper numbers: PJH001 goes in as the paper and PJH000, below, as the old
  // receipt. Swapping them would compile without complaint.
  req.paper = row.value("PJH001").toLongLong();
  req.serial = edFPXH00->text();
  req.operatorId = Session().OperatorId;
  req.operatorName = Session().OperatorName;
  req.patient = row.value("BRID00").toLongLong();
  req.stay = row.value("ZYID00").toLongLong();
  req.settlement = settlement;
  req.oldReceipt = row.value("PJH000").toLongLong();
  req.oldSerial = text(row, "PJXH00");
  // A hidden box counts as not ticked, whatever its stored state, so the user is not bound by an
  // option that was not on screen.
  req.voidOld = CBBSJK->isVisible() && CBBSJK->isChecked();
  req.nonTax = cashier::SessionNonTaxSettings();
  ReprintOutcome out;
  try {
    out = ReprintInvoice(HisDb(), req);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("发票补打失败,请重新打印发票!"), e.text());
    return;
  }
  // A message with its detail takes precedence over the plain failure text; when both are empty
  // the method ends without a box. The list is not queried again in this case.
  if (!out.ok) {
    if (!out.message.isEmpty()) ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
    else if (!out.failureText.isEmpty()) ShowCaptionedBox(out.failureCaption, out.failureText, BoxInfo);
    return;
  }
  // The rural scheme's data file names the invoice: it is written again
  // with the new serial; a failure leaves the reprint as it is.
  try {
    cashier::WriteHZYLDataFile(text(row, "BRID00"), text(row, "ZYID00"), QString::number(settlement));
  } catch (const std::exception&) {
    ShowMessageBox(QStringLiteral("生成农村合作医疗数据接口文件失败!,请到票据使用稽核窗口重新生成。"), BoxPlain);
  }
  // Committed: the invoice goes onto the paper drawn, and a failed print
  // offers that serial again; the paper stays unprinted until it prints.
  try {
    if (out.printPaper) printReprinted(settlement, text(row, "BDBZ00"), out);
    // The print routines called here report no result back, so success is read from the paper's
    // own SFDY00 mark. A ZYFP00 of "N" is accepted as well, because printReprinted leaves the
    // paper unmarked on its own preview path.
    const bool printed =
        HisDb().scalar(QStringLiteral("select SFDY00 from ZY_PJSYQK where PJH000 = :p"), {{":p", out.paper}})
                .toString()
                .trimmed() == "Y" ||
        SessionInvoicePrintSettings(HisDb()).ZYFP00 == "N";
    if (printed && IsEvaluationModuleOn(QStringLiteral("25")))
      LogEvaluationEvent(GetLocalIPAddress(), QStringLiteral("住院发票补打"), row.value("BRID00").toDouble(),
                         Session().OperatorId, double(settlement));
    // Replaces the list and fetches the next serial, since the one on screen has now been used.
    BtnQueryClick();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询住院发票出错."), e.text());
  }
}

// Opens the certificate preview for the selected row. The six deposit figures are copied from
// image_, the picture built when the row was selected, and are not read from the database again.
void TfrmZYSF_PrintZYFP::printCertificate() {
  const int r = CurrentRow();
  if (r < 0) return;
  const QVariantMap& row = rows_[r];
  CertificateDeposits d;
  d.cashReceived = image_.cashReceived;
  d.cashToCollect = image_.cashToCollect;
  d.cashRefund = image_.cashRefund;
  d.transferReceived = image_.transferReceived;
  d.transferToCollect = image_.transferToCollect;
  d.transferRefund = image_.transferRefund;
  try {
    PreviewFPCertificate(HisDb(), SessionInvoicePrintSettings(HisDb()), text(row, "PJXH00"), QStringLiteral("2"),
                         row.value("JZDH00").toLongLong(), row.value("PJH000").toLongLong(), d);
    // What the certificate read must not hold another desk's work open.
    if (HisDb().inTransaction() && !HisDb().holdsWrites()) HisDb().commit();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("打印发票证明出错."), e.text());
  }
}

// Chooses among three print routes: split paper through its template, an ordinary invoice through
// the settlement print, and a merged invoice from its stored print record. The order matters,
// since marks "8" and "9" are settled before the merge lookup is made.
void TfrmZYSF_PrintZYFP::printReprinted(qint64 settlement, const QString& reprintMark, const ReprintOutcome& out) {
  // An insured-items split paper through its template, marked as a reprint.
  if (reprintMark == "8" || reprintMark == "9") {
    // Mark "8" is passed as part 1 and "9" as part 2; the if above lets no other mark get here.
    // With ZYFP00 set to "N" the paper is not marked as printed.
    const InvoicePrintSettings settings = SessionInvoicePrintSettings(HisDb());
    PrintSplitFP(HisDb(), settings.templ, QString::number(settlement), QString::number(out.paper), out.serial,
                 settings.ZYFP00, reprintMark == "8" ? 1 : 2, QStringLiteral("补打"));
    if (settings.ZYFP00.trimmed() != QLatin1String("N")) MarkPaperPrinted(HisDb(), out.paper);
    return;
  }
  // A merged invoice prints from its print record; any other invoice through
  // the settlement's own print, which offers the same serial again on failure.
  if (HisDb().scalar(QStringLiteral("select count(*) from BM_DYPJQK where PJH000 = :p"), {{":p", out.paper}}).toInt() == 0) {
    PrintJSFPAtDesk(HisDb(), out.serial, QString(), QStringLiteral("0"), settlement, out.paper);
    return;
  }
  // With "N" the stored invoice is merely previewed and the paper stays unmarked. Otherwise it is
  // printed, and marked as printed only when no failure text came back, so a failed print does not
  // pass for a finished one.
  const InvoicePrintSettings settings = SessionInvoicePrintSettings(HisDb());
  QString failure;
  if (settings.ZYFP00.trimmed() == QLatin1String("N")) {
    failure = PreviewStoredFP(HisDb(), settings, out.serial, out.paper);
  } else {
    failure = PrintStoredFP(HisDb(), settings, out.serial, out.paper);
    if (failure.isEmpty()) MarkPaperPrinted(HisDb(), out.paper);
  }
  if (!failure.isEmpty())
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("发票补打失败,请重新打印发票!"), BoxInfo);
}

// Reloads the split invoices of one receipt, with grid row r showing splits_[r]. The list is
// emptied first, so it stays empty when the parameter is off or the load throws, and no split of
// another invoice can be picked.
void TfrmZYSF_PrintZYFP::LoadSplitInvoices(qint64 stay, qint64 receipt) {
  splits_.clear();
  // The comparison ignores case and surrounding blanks, and a value other than "N" turns splitting
  // on. The printing:: prefix is needed because this method has the same name and would otherwise
  // hide the free function.
  if (StoreParam("ZY_DBZCEFKJS", "N").trimmed().toUpper() != "N")
    splits_ = printing::LoadSplitInvoices(HisDb(), stay, receipt);
  DBGridEh1->setRowCount(0);
  DBGridEh1->setRowCount(int(splits_.size()));
  for (int r = 0; r < splits_.size(); ++r) {
    DBGridEh1->setItem(r, 0, new QTableWidgetItem(text(splits_[r], "PJH000")));
    DBGridEh1->setItem(r, 1, new QTableWidgetItem(text(splits_[r], "PJXH00")));
    DBGridEh1->setItem(r, 2, new QTableWidgetItem(Money::fromVariant(splits_[r].value("XJJE00")).toString(2)));
  }
  GB_DBZPJCF->setVisible(!splits_.isEmpty());
  // A split has to be double-clicked into the picture before it can be printed, so a fresh list
  // starts with both buttons off.
  Button2->setEnabled(false);
  Button3->setEnabled(false);
}

// Reprints the split invoice now in the picture, as recorded in shownSplit_, not the row merely
// highlighted in the split grid. The reprint is stored first and printed afterwards, so an error
// while printing is reported without undoing it.
void TfrmZYSF_PrintZYFP::Button2Click() {
  const int list = CurrentRow();
  if (shownSplit_ < 0 || shownSplit_ >= splits_.size() || list < 0) return;
  // A copy, because BtnQueryClick at the end reloads splits_.
  const QVariantMap split = splits_[shownSplit_];
  if (!AskYesNo(QStringLiteral(" 在补打发票之前,请确认已收回病人手中的旧发票! 确定要进行发票补打吗?"),
                QStringLiteral("补打确认")))
    return;
  // part is the split's own JZDH00, not the one in the list row; the stay comes from the list row.
  const qint64 stay = rows_[list].value("ZYID00").toLongLong(), part = split.value("JZDH00").toLongLong();
  ReprintOutcome out;
  try {
    out = ReprintSplitInvoice(HisDb(), split.value("PJH000").toLongLong(), part, stay, Session().OperatorId);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("发票补打失败,请重新打印发票!"), e.text());
    return;
  }
  if (!out.ok) {
    ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
    return;
  }
  // Committed before the preview, so the window holds nothing open.
  try {
    PrintDBZFP(HisDb(), SessionInvoicePrintSettings(HisDb()), QStringLiteral("Y"), QStringLiteral("0"), stay, part,
               QStringLiteral("N"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("打印发票出错."), e.text());
  }
  // Runs after a failed print too, because the reprint has already been stored and the list on
  // screen is out of date.
  BtnQueryClick();
}

// Previews the daily cost list of the split in the picture. The header and the detail lines are
// two queries sharing the same binds, so both describe the same stay and split settlement.
void TfrmZYSF_PrintZYFP::Button3Click() {
  const int list = CurrentRow();
  if (shownSplit_ < 0 || shownSplit_ >= splits_.size() || list < 0) return;
  const Binds part{{":lvzyid00", rows_[list].value("ZYID00")}, {":lvjzdh00", splits_[shownSplit_].value("JZDH00")}};
  try {
    DataSet header = QueryDataSet(HisDb(), QStringLiteral("select a.* from VW_ZY_DBZFP0 a where ZYID00 = :lvzyid00 and "
                                                          "JZDH00 = :lvjzdh00"),
                                  part);
    // With no header row there is nothing to preview, and the method ends without a message.
    if (header.rows.empty()) return;
    const QString name = QStringLiteral("单病种住院日清单");
    // Tested before LayoutForm is built, so a missing template gives a message naming the file to
    // ask for instead of a general layout error.
    if (!QFileInfo::exists(LayoutFilePath(name))) {
      ShowInfoBox(QStringLiteral("[单病种住院日清单.fr3]打印模板不存在，请和管理员联系！"));
      return;
    }
    DataSet lines = QueryDataSet(HisDb(), QStringLiteral("select a.* from VW_ZY_RQDMX0_DBZ000 a where ZYID00 = :lvzyid00 "
                                                         "and JZDH00 = :lvjzdh00 order by MXID00"),
                                 part);
    LayoutForm form(name);
    // The page name is taken from the template itself, so header, detail and preview refer to the
    // same first page even if it is renamed.
    const QString page = form.layout().pages.front().name;
    form.SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员: ") + Session().OperatorName);
    form.SetValue(QStringLiteral("M_Title"), Session().HospitalName + QStringLiteral("住院费用日清单"));
    form.SetData(page, std::move(header));
    form.SetSubData(page, QStringLiteral("QDMX"), std::move(lines));
    BillPreviewRequest r;
    r.kind = QStringLiteral("1");
    r.hideOverprintBox = true;
    form.Preview(page, r);
  } catch (const LayoutError& e) {
    ShowLayoutError(e);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("打印清单出错."), e.text());
  }
}

// Opens the merge dialog with the operator's own valid invoices. The button being enabled shows
// that two such invoices exist, not that the selected one is among them, so the owner of the
// current row is checked here.
void TfrmZYSF_PrintZYFP::btnHBDY00Click() {
  const int r = CurrentRow();
  if (r < 0) return;
  if (rows_[r].value("JZY000").toLongLong() != Session().OperatorId) {
    ShowCaptionedBox(QStringLiteral("非法操作"), QStringLiteral("发票补打应该由该发票的所有人补打,您的身份不合法!"),
                     BoxWarning);
    focusList();
    return;
  }
  auto* dialog = new TfrmMZSF_FPHBPrint(this);
  dialog->edPJXH00_NEW000->setText(edFPXH00->text());
  // Settlements already handed over. Several rows can share one JZDH00, and without this the
  // dialog would receive the same settlement more than once.
  QList<qint64> listed;
  for (const QVariantMap& row : rows_) {
    const qint64 settlement = row.value("JZDH00").toLongLong();
    if (text(row, "PJZT00") != "0" || row.value("JZY000").toLongLong() != Session().OperatorId ||
        listed.contains(settlement))
      continue;
    listed << settlement;
    dialog->AddInvoice(settlement, text(row, "XM0000"));
  }
  // A cancelled dialog leaves list and serial as they are; an accepted one makes both out of date.
  if (dialog->exec() == QDialog::Accepted) BtnQueryClick();
}

void TfrmZYSF_PrintZYFP::Button1Click() {
  const int r = CurrentRow();
  if (r < 0) return;
  // A row whose HJJE00 is not above an empty Money amount has no slip to print, so the user is
  // told and the print routine is not called.
  if (Money::fromVariant(rows_[r].value("HJJE00")) <= Money()) {
    ShowInfoBox(QStringLiteral("没有重新结算收退款单可打印！"));
    return;
  }
  try {
    PrintCXJSReceipt(HisDb(), SessionInvoicePrintSettings(HisDb()), rows_[r].value("JZDH00").toLongLong());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("打印收退款单出错."), e.text());
  }
}

// Prints the refund slip from the stay and settlement of the selected row. The no-row test matters
// here because this button is not switched off when the list is empty.
void TfrmZYSF_PrintZYFP::BT_POSTKDClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  try {
    PrintPOSRefundSlip(HisDb(), SessionInvoicePrintSettings(HisDb()), rows_[r].value("ZYID00").toLongLong(),
                       rows_[r].value("JZDH00").toLongLong(), 1);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("打印POS退款单出错."), e.text());
  }
}

// Opens the cost list of the selected settlement, and logs the event only if the bill was actually
// opened.
void TfrmZYSF_PrintZYFP::btnShowClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  const QVariantMap& row = rows_[r];
  SettlementBillRequest b;
  b.inpatientNo = text(row, "ZYH000");
  b.name = text(row, "XM0000");
  b.stayId = row.value("ZYID00").toLongLong();
  b.settlementNo = row.value("JZDH00").toLongLong();
  // Ward and bed are extras: a failed lookup is swallowed and the bill opens without them. Both
  // share one try block, so a failure on the ward skips the bed as well.
  try {
    b.ward = HisDb()
                 .scalar(QStringLiteral("select W.BMMC00 from ZY_BRXXB0 Z join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00 "
                                        "where Z.ZYID00 = :z"),
                         {{":z", b.stayId}})
                 .toString()
                 .trimmed();
    b.bed = HisDb().scalar(QStringLiteral("select RYCWH0 from ZY_BRXXB0 where ZYID00 = :z"), {{":z", b.stayId}})
                .toString()
                .trimmed();
  } catch (const DbError&) {
  }
  if (!OpenSettlementBill(b)) return;
  // The bill has already been opened by now, so an error in logging is reported separately and
  // does not affect it.
  try {
    if (IsEvaluationModuleOn(QStringLiteral("28")))
      LogEvaluationEvent(GetLocalIPAddress(), QStringLiteral("住院清单打印"), row.value("BRID00").toDouble(),
                         Session().OperatorId, row.value("JZDH00").toDouble());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("插入评价数据失败"), e.text());
  }
}

}  // namespace his::printing

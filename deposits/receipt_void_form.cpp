/*
 * Lets a cashier search inpatient deposit payments and void one of them. A search, started by the
 * button or by Enter in certain fields, ends in LoadPayments, which replaces rows_, repaints the
 * grid and footer and decides whether the void button can be pressed. The void handler works on
 * the selected row of that list: it asks for an approver, tests the row, asks for confirmation and
 * a reason, and then hands over to VoidDepositPayment. After a success it runs LoadPayments again,
 * so the grid shows what the database now holds.
 */
#include "deposits/receipt_void_form.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/approval_prompt_form.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"
#include "insurance/devices/card_reading_service.h"

namespace his::deposits {

namespace {

const QList<GridColumn> kColumns = {{"票据序号", "PJXH00"}, {"住院号", "MRN000"},   {"姓名", "BRXM00"},
                                    {"交款日期", "JFRQ00"}, {"交款时间", "JFSJ00"}, {"收费员", "CZYXM0"},
                                    {"交款金额", "JFJE00"}, {"支付方式", "ZFFSMC"}, {"支票单位", "ZPDWMC"},
                                    {"支票号", "ZPH000"},   {"开户银行", "ZPKHYH"}, {"流水号", "DJH000"}};

// A missing or null field gives an empty text, which differs from "0", so the tests against "0" in
// BtnZFYJJClick refuse such a row instead of letting it pass.
QString text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }

}  // namespace

TfrmZYSF_YJJ000_TSCL00::TfrmZYSF_YJJ000_TSCL00(QWidget* parent)
    : PaymentSearchForm("TfrmZYSF_YJJ000_TSCL00", QStringLiteral("住院预交金作废登记"), parent) {
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  edFromDate = newDateEdit();
  edFromDate->setObjectName("edFromDate");
  edToDate = newDateEdit();
  edToDate->setObjectName("edToDate");
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName("edICKH00");
  BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  BitBtn1->setObjectName("BitBtn1");
  edXM0000 = new QLineEdit(this);
  edXM0000->setObjectName("edXM0000");
  edMRN000 = new QLineEdit(this);
  edMRN000->setObjectName("edMRN000");
  edTOMRN = new QLineEdit(this);
  edTOMRN->setObjectName("edTOMRN");
  edSFY000 = newCashierLookup();
  edSFY000->setObjectName("edSFY000");
  EcombBQ = new QComboBox(this);
  EcombBQ->setObjectName("EcombBQ");
  EdtCH = new QLineEdit(this);
  EdtCH->setObjectName("EdtCH");
  BitBtn2 = new QPushButton(QStringLiteral("查询(&U)"), this);
  BitBtn2->setObjectName("BitBtn2");
  int col = 0;
  const auto add = [&](int row, const char* label, QWidget* w) { place(search, row, col, label, w); };
  add(0, "交款日期", edFromDate);
  add(0, "至", edToDate);
  add(0, "就诊卡号", edICKH00);
  add(0, nullptr, BitBtn1);
  col = 0;
  add(1, "姓  名", edXM0000);
  add(1, "住院号", edMRN000);
  add(1, "至", edTOMRN);
  add(1, "收费员", edSFY000);
  col = 0;
  add(2, "病区", EcombBQ);
  add(2, "床号", EdtCH);
  add(2, nullptr, BitBtn2);
  root->addLayout(search);
  root->addWidget(new QLabel(QStringLiteral("住院病人预交金交、退款信息:"), this));
  DBGridEh1 = NewPaymentGrid(this, "DBGridEh1", kColumns);
  // grid_ is inherited; the base class reaches the table through it, while this class uses
  // DBGridEh1 for the same object.
  grid_ = DBGridEh1;
  root->addWidget(DBGridEh1);
  lblFooter = new QLabel(this);
  lblFooter->setObjectName("lblFooter");
  root->addWidget(lblFooter);
  auto* bottom = new QHBoxLayout;
  BtnZFYJJ = new QPushButton(QStringLiteral("作废该预交金信息(&F)"), this);
  BtnZFYJJ->setObjectName("BtnZFYJJ");
  BtnZFYJJ->setEnabled(false);
  BitBtn3 = new QPushButton(QStringLiteral("退出(&X)"), this);
  BitBtn3->setObjectName("BitBtn3");
  bottom->addStretch();
  bottom->addWidget(BtnZFYJJ);
  bottom->addWidget(BitBtn3);
  root->addLayout(bottom);

  connect(BitBtn1, &QPushButton::clicked, this, &TfrmZYSF_YJJ000_TSCL00::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmZYSF_YJJ000_TSCL00::BitBtn2Click);
  connect(BtnZFYJJ, &QPushButton::clicked, this, &TfrmZYSF_YJJ000_TSCL00::BtnZFYJJClick);
  connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
  // These five widgets pass their keys through eventFilter. The name field is not among them, so
  // Enter there starts no search from here.
  for (QWidget* w : std::initializer_list<QWidget*>{edMRN000, edTOMRN, EcombBQ, EdtCH, edICKH00}) w->installEventFilter(this);
}

void TfrmZYSF_YJJ000_TSCL00::showEvent(QShowEvent* event) {
  PaymentSearchForm::showEvent(event);
  // A spontaneous show comes from the window system, for instance on restoring a minimised window.
  // Leaving early then keeps the search fields from being prepared again over what the user
  // entered.
  if (event->spontaneous()) return;
  prepareSearch(edICKH00, BitBtn1, edMRN000, EcombBQ, QStringLiteral("<全部>"), edFromDate, edToDate);
}

bool TfrmZYSF_YJJ000_TSCL00::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
      // The card field hands over each key press, not just Enter; true means the reader routine
      // dealt with the key and it goes no further.
      if (insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key)) return true;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Null when watched is EcombBQ, so edit may be used only in the branch for the two number
      // fields.
      auto* edit = qobject_cast<QLineEdit*>(watched);
      if (watched == edMRN000 || watched == edTOMRN) {
        // A typed number searches at once. With nothing typed, Enter walks on from edMRN000 to
        // edTOMRN, then EcombBQ, then EdtCH, where it searches whatever the fields hold.
        if (!edit->text().trimmed().isEmpty())
          LoadPayments();
        else
          (watched == edMRN000 ? static_cast<QWidget*>(edTOMRN) : EcombBQ)->setFocus();
        return true;
      }
      if (watched == EcombBQ) {
        EdtCH->setFocus();
        return true;
      }
      if (watched == EdtCH) {
        LoadPayments();
        return true;
      }
    }
  }
  return PaymentSearchForm::eventFilter(watched, event);
}

void TfrmZYSF_YJJ000_TSCL00::BitBtn1Click() { edICKH00->setText(readCard()); }

void TfrmZYSF_YJJ000_TSCL00::BitBtn2Click() {
  try {
    LoadPayments();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人预交金信息失败!"), e.text());
  }
}

void TfrmZYSF_YJJ000_TSCL00::LoadPayments() {
  PaymentSearch s;
  fillSearch(s, edFromDate, edToDate, EcombBQ, EdtCH, edSFY000);
  s.name = edXM0000->text();
  s.cardNo = edICKH00->text();
  s.recordFrom = edMRN000->text();
  s.recordTo = edTOMRN->text();
  // rows_ is replaced only once the query has returned; if it throws, the old rows and the old
  // grid still belong together.
  rows_ = LoadVoidablePayments(database(), s);
  // Black marks a receipt in state "0", red one in another state; BtnZFYJJClick tests the same
  // field before voiding.
  FillPaymentGrid(DBGridEh1, kColumns, rows_, [](const QVariantMap& r) {
    return text(r, "PJZT00") == "0" ? QColor(Qt::black) : QColor(Qt::red);
  });
  lblFooter->setText(PaymentFooter(QStringLiteral("记录数:"), QStringLiteral("合计:"), rows_));
  BtnZFYJJ->setEnabled(!rows_.isEmpty());
  if (rows_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("信息框"), QStringLiteral("查找不到满足条件的病人预交金的信息!"), BoxInfo);
    return;
  }
  DBGridEh1->selectRow(0);
  DBGridEh1->setFocus();
}

void TfrmZYSF_YJJ000_TSCL00::BtnZFYJJClick() {
  const auto picked = selectedRow();
  if (!picked) return;
  const QVariantMap row = *picked;
  Database& db = database();
  try {
    // The approver is asked first; without a yes the handler ends before the row is even tested.
    if (!AskApproverCode(db)) return;
    const auto refuse = [this](const QString& message) {
      ShowCaptionedBox(QStringLiteral("系统提示"), message, BoxInfo);
      DBGridEh1->setFocus();
    };
    if (text(row, "JZDH00") != "0")
      return refuse(QStringLiteral("该预交金已做过结算,系统不允许对该预交金信息进行作废!"));
    // The row's operator number has to equal the session's, so a payment taken by a colleague is
    // refused. A field that is not a number converts to 0.
    if (row.value("JFCZY0").toLongLong() != Session().OperatorId)
      return refuse(QStringLiteral("非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"));
    if (text(row, "PJZT00") != "0") return refuse(QStringLiteral("该预交金对应的票据已作废,非法操作!"));
    // With the parameter at "Y" the payment date must equal this computer's date as yyyyMMdd text;
    // at the default "N" the age of the payment is not looked at.
    if (StoreParam("ZY_ZFYJJSFXZDTZF", "N") == "Y" && text(row, "JFRQ00") != QDate::currentDate().toString("yyyyMMdd")) {
      ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("此预交金发票不是当天交的预交金发票，不能作废!"), BoxInfo);
      return;
    }
    if (!AskYesNo(QStringLiteral("确定作废该预交金票据吗?若确认,请收回病人手中的预交金单据!"), QStringLiteral("作废确认")))
      return;
    const auto approval = AskApproval(this, QStringLiteral("作废"));
    if (!approval) {
      DBGridEh1->setFocus();
      return;
    }
    // The prompts and tests above all come before this call, so leaving at one of them voids
    // nothing.
    const CorrectionResult r = VoidDepositPayment(db, row.value("DJH000").toLongLong(), *approval);
    if (!r.ok) {
      ShowMessageDialog(QStringLiteral("住院病人预交金单据作废操作失败!"), r.message, r.detail);
      return;
    }
    // Runs with the search fields as they stand now; if nothing matches any more, the user gets
    // the "not found" box and the void button goes off.
    LoadPayments();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统未知错误,操作失败!"), e.text());
  }
}

}  // namespace his::deposits

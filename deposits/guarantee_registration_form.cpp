/*
 * Registers a new guarantee or allowed arrears for a stay. The user first finds the stay by card
 * or inpatient number, picks an account if several come back, then names the guarantor through a
 * lookup and types password, amount and end. The widgets feed the checks shared with the admission
 * dialog; behind them stand patientId_, accountCategory_ and guarantorNo_, filled by showStay and
 * edZWXM00Exit, which BitBtn1Click writes into the record. SetMode must be called before the
 * dialog is shown. After a guarantee is registered, a notice can be previewed for printing.
 */
#include "deposits/guarantee_registration_form.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/guarantee_entry_form.h"
#include "deposits/guarantee_entry_service.h"
#include "deposits/guarantee_service.h"
#include "deposits/payment_grid.h"
#include "printing/layout_form.h"

namespace his::deposits {

namespace {

QString text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }

// The lookup's columns: what the list shows, then the employee number it
// hands back. The password never travels with a row.
TQueryOption GuarantorLookup() {
  // Columns come in groups of four strings: field, caption, width and whether it is shown ("是" or
  // "否"). Their order is also the order of ResultFields, which edZWXM00Exit reads by position, so
  // moving a column here means changing the indexes there.
  return TQueryOption::Over("VW_ZY_DBQXB0",
                            {"ZWXM00", "姓名", "70", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是",
                             "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是", "YGBH00", "员工编码",
                             "0", "否"},
                            "XKH000", "ZWMC00", "PYSM00", "WBSM00");
}

}  // namespace

// Fills the notice from finished texts and reads nothing from the database. For 2024-03-01 10:00
// the second line starts "您于2024-03-01 10:00为", followed by ward, bed and "床".
printing::PreparedReport BuildGuaranteeNotice(const GuaranteeNoticeTexts& t) {
  printing::LayoutForm form(QStringLiteral("TfrmZYSF_PrintDanBaoTZS"));
  form.ClearValues();
  const QString to = t.guarantor + QStringLiteral("同志：");
  const QString when = QStringLiteral("您于") + t.at.toString("yyyy-MM-dd HH:mm") + QStringLiteral("为") + t.wardName +
                       t.bed + QStringLiteral("床");
  const QString who = QStringLiteral("姓名为") + t.patientName + QStringLiteral("住院号为") + t.stayNo + QStringLiteral("的病人");
  const QString amount = QStringLiteral("担保了") + t.amount + QStringLiteral("元！");
  // The layout carries each sentence twice, so each text goes into a pair of fields.
  for (const auto& [a, b, v] : {std::tuple{"qrlbXM1", "qrlbXM2", to}, std::tuple{"qrlbMC01", "qrlbMC02", when},
                                std::tuple{"qrlbMC21", "qrlbMC22", who}, std::tuple{"qrlbJE01", "qrlbJE02", amount}}) {
    form.SetValue(QString::fromLatin1(a), v);
    form.SetValue(QString::fromLatin1(b), v);
  }
  return form.Prepare(QStringLiteral("QuickRep1"));
}

// Builds the stay, guarantor and amount blocks. The object names of the name, password, amount and
// end date fields have to equal those in the admission dialog, because PassesGuaranteeChecks finds
// the refused field by name; the search is recursive, so a field inside a group box is found too.
TfrmZYSF_DanBao_ADD000::TfrmZYSF_DanBao_ADD000(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName("TfrmZYSF_DanBao_ADD000");
  setWindowTitle(QStringLiteral("添加新的担保欠费信息"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QHBoxLayout;
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName("edICKH00");
  SpeedButton1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  edZYH000 = new QLineEdit(this);
  edZYH000->setObjectName("edZYH000");
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  search->addWidget(new QLabel(QStringLiteral("就诊卡号"), this));
  search->addWidget(edICKH00);
  search->addWidget(SpeedButton1);
  search->addWidget(new QLabel(QStringLiteral("住院号"), this));
  search->addWidget(edZYH000);
  search->addWidget(BtnQuery);
  root->addLayout(search);

  auto* stayBox = new QGroupBox(QStringLiteral("病人住院信息"), this);
  auto* sg = new QGridLayout(stayBox);
  // Each col takes two grid columns, label and field: row 1, col 2 puts the label in grid column 4
  // and the field in column 5.
  const auto readOnly = [&](const char* name, const char* label, int row, int col) {
    auto* e = new QLineEdit(stayBox);
    e->setObjectName(name);
    e->setReadOnly(true);
    sg->addWidget(new QLabel(QString::fromUtf8(label), stayBox), row, col * 2);
    sg->addWidget(e, row, col * 2 + 1);
    return e;
  };
  edZYH000_1 = readOnly("edZYH000_1", "住院号", 0, 0);
  edMRN000 = readOnly("edMRN000", "病案号", 0, 1);
  edXM0000 = readOnly("edXM0000", "姓名", 0, 2);
  edXB0000 = readOnly("edXB0000", "性别", 1, 0);
  edFBMC00 = readOnly("edFBMC00", "费别", 1, 1);
  edBRZHMC = readOnly("edBRZHMC", "账户名称", 1, 2);
  edDQBQMC = readOnly("edDQBQMC", "病区", 2, 0);
  edDQKSMC = readOnly("edDQKSMC", "科室", 2, 1);
  edCWH000 = readOnly("edCWH000", "床号", 2, 2);
  DBGridZHMC = new QTableWidget(stayBox);
  DBGridZHMC->setObjectName("DBGridZHMC");
  DBGridZHMC->setColumnCount(1);
  DBGridZHMC->setHorizontalHeaderLabels({QStringLiteral("账户名称")});
  DBGridZHMC->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridZHMC->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridZHMC->hide();
  // Lies over the same three rows and six columns as the stay fields. It is hidden until a search
  // returns several accounts, when BtnQueryClick raises it above them.
  sg->addWidget(DBGridZHMC, 0, 0, 3, 6);
  root->addWidget(stayBox);

  gbGuarantor = new QGroupBox(QStringLiteral("担保审核人信息"), this);
  auto* gg = new QGridLayout(gbGuarantor);
  lblName = new QLabel(QStringLiteral("姓    名"), gbGuarantor);
  edZWXM00 = new TInputEditBDE(gbGuarantor);
  edZWXM00->setObjectName("edZWXM00");
  // The lookup reads through the dialog's own database. SetMode later adds the filter that limits
  // it to people of the right kind.
  edZWXM00->setDatabase(&db_);
  edZWXM00->QueryOption = GuarantorLookup();
  TakeSessionLookupDefaults(edZWXM00);
  edXKH000 = new QLineEdit(gbGuarantor);
  edXKH000->setObjectName("edXKH000");
  edXKH000->setReadOnly(true);
  edBMMC00 = new QLineEdit(gbGuarantor);
  edBMMC00->setObjectName("edBMMC00");
  edBMMC00->setReadOnly(true);
  edDBKL00 = new QLineEdit(gbGuarantor);
  edDBKL00->setObjectName("edDBKL00");
  edDBKL00->setEchoMode(QLineEdit::Password);
  gg->addWidget(lblName, 0, 0);
  gg->addWidget(edZWXM00, 0, 1);
  gg->addWidget(new QLabel(QStringLiteral("胸卡号"), gbGuarantor), 0, 2);
  gg->addWidget(edXKH000, 0, 3);
  gg->addWidget(new QLabel(QStringLiteral("部门"), gbGuarantor), 1, 0);
  gg->addWidget(edBMMC00, 1, 1);
  gg->addWidget(new QLabel(QStringLiteral("口令"), gbGuarantor), 1, 2);
  gg->addWidget(edDBKL00, 1, 3);
  root->addWidget(gbGuarantor);

  auto* amounts = new QGridLayout;
  lblAmount = new QLabel(QStringLiteral("担保金额"), this);
  edDBJE00 = new QLineEdit(this);
  edDBJE00->setObjectName("edDBJE00");
  edBEIZHU = new QLineEdit(this);
  edBEIZHU->setObjectName("edBEIZHU");
  edEndDate = new QDateEdit(this);
  edEndDate->setObjectName("edEndDate");
  edEndDate->setDisplayFormat("yyyy-MM-dd");
  edEndTime = new QTimeEdit(this);
  edEndTime->setObjectName("edEndTime");
  edEndTime->setDisplayFormat("HH:mm:ss");
  amounts->addWidget(lblAmount, 0, 0);
  amounts->addWidget(edDBJE00, 0, 1);
  amounts->addWidget(new QLabel(QStringLiteral("备    注"), this), 0, 2);
  amounts->addWidget(edBEIZHU, 0, 3);
  amounts->addWidget(new QLabel(QStringLiteral("担保截止时间"), this), 1, 0);
  amounts->addWidget(edEndDate, 1, 1);
  amounts->addWidget(edEndTime, 1, 2);
  root->addLayout(amounts);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
  // Without this, Enter in a field could press one of these buttons and register or search before
  // the user is done.
  for (QPushButton* b : {BitBtn1, BitBtn2, BtnQuery, SpeedButton1}) b->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  root->addLayout(buttons);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_DanBao_ADD000::BtnQueryClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_DanBao_ADD000::SpeedButton1Click);
  // editingFinished comes on Enter as well as on losing the focus, so the picked person is taken
  // over either way.
  connect(edZWXM00, &QLineEdit::editingFinished, this, &TfrmZYSF_DanBao_ADD000::edZWXM00Exit);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmZYSF_DanBao_ADD000::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // Double-clicking an account picks it, as Enter does in eventFilter.
  connect(DBGridZHMC, &QTableWidget::cellDoubleClicked, this, [this](int row) {
    if (row >= 0 && row < stays_.size()) showStay(stays_[row]);
  });
  for (QWidget* w : {static_cast<QWidget*>(edICKH00), static_cast<QWidget*>(edZYH000), static_cast<QWidget*>(DBGridZHMC)})
    w->installEventFilter(this);
  SetupCardNoEdit(SpeedButton1, edICKH00);
}

// Switches the dialog between guarantee and arrears; a mode other than "担保" means arrears. kind_
// comes first, since the lookup filter and the proposed end are taken from it.
void TfrmZYSF_DanBao_ADD000::SetMode(const QString& mode) {
  const bool guarantee = mode == QStringLiteral("担保");
  kind_ = guarantee ? QStringLiteral("1") : QStringLiteral("2");
  setWindowTitle(guarantee ? QStringLiteral("添加新的病人担保信息") : QStringLiteral("添加新的病人欠费信息"));
  gbGuarantor->setTitle(guarantee ? QStringLiteral("担保审核人信息") : QStringLiteral("欠费审核人信息"));
  lblAmount->setText(guarantee ? QStringLiteral("担保金额") : QStringLiteral("欠费金额"));
  // The kind is bound as a parameter. Both filter members are assigned anew, so calling SetMode
  // again replaces the earlier filter and does not add to it.
  edZWXM00->QueryOption.FilterStr = QStringLiteral("BZ0000 = :lvBZ0000");
  edZWXM00->QueryOption.FilterBinds = {{":lvBZ0000", kind_}};
  ShowGuaranteeEnd(edEndDate, edEndTime, kind_, now());
}

// After the card reader has had its turn, Enter in the inpatient number searches, or goes to the
// card field if the number is blank. In the account list it takes the current row, and in the card
// field it moves on. The key is consumed in each case, so the dialog does not see it.
bool TfrmZYSF_DanBao_ADD000::eventFilter(QObject* watched, QEvent* event) {
  if (CardReaderTookKey(watched, event, edICKH00)) return true;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edZYH000) {
        if (edZYH000->text().trimmed().isEmpty())
          edICKH00->setFocus();
        else
          BtnQueryClick();
        return true;
      }
      if (watched == DBGridZHMC) {
        const int row = DBGridZHMC->currentRow();
        if (row >= 0 && row < stays_.size()) showStay(stays_[row]);
        return true;
      }
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmZYSF_DanBao_ADD000::SpeedButton1Click() {
  // The search runs when the card was read, with whatever inpatient number is already typed.
  if (ReadCardInto(edICKH00)) BtnQueryClick();
}

// Forgets the stay, both what is shown and the numbers behind it. The blank edZYH000_1 is what
// tells BitBtn1Click that no stay is chosen.
void TfrmZYSF_DanBao_ADD000::clearStay() {
  for (QLineEdit* e : {edZYH000_1, edMRN000, edXM0000, edXB0000, edFBMC00, edBRZHMC, edDQBQMC, edDQKSMC, edCWH000})
    e->clear();
  patientId_ = 0;
  accountCategory_ = 2;
}

// Takes over one found row. Shown fields, patient number and account category come from the same
// row, so the record is registered for the stay the user sees.
void TfrmZYSF_DanBao_ADD000::showStay(const QVariantMap& row) {
  edZYH000_1->setText(text(row, "ZYH000"));
  edMRN000->setText(text(row, "MRN000"));
  edXM0000->setText(text(row, "XM0000"));
  edXB0000->setText(text(row, "XB0000"));
  edFBMC00->setText(text(row, "FBMC00"));
  edBRZHMC->setText(text(row, "JFLBMC"));
  edDQBQMC->setText(text(row, "DQBQMC"));
  edDQKSMC->setText(text(row, "DQKSMC"));
  edCWH000->setText(text(row, "RYCWH0"));
  // The category is read from LBBH00, while the account name shown comes from JFLBMC. Text that is
  // no number gives 0.
  patientId_ = row.value("BRID00").toLongLong();
  accountCategory_ = text(row, "LBBH00").toInt();
  DBGridZHMC->hide();
  edZWXM00->setFocus();
}

// Searches by card, inpatient number or both; with neither it asks for one and runs no query. No
// hit clears the stay, a single hit is shown at once, and several are offered by account name.
void TfrmZYSF_DanBao_ADD000::BtnQueryClick() {
  if (edICKH00->text().trimmed().isEmpty() && edZYH000->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("查询提示"), QStringLiteral("请先输入查询条件后再进行查询操作！"), BoxInfo);
    edZYH000->setFocus();
    return;
  }
  stays_ = FindGuaranteeStays(db_, edICKH00->text(), edZYH000->text());
  if (stays_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("系统查找不到该病人的详细信息!"), BoxInfo);
    clearStay();
    return;
  }
  if (stays_.size() == 1) return showStay(stays_.first());
  // List row r stands for stays_[r]; both ways of picking an account rely on that.
  DBGridZHMC->setRowCount(int(stays_.size()));
  for (int r = 0; r < stays_.size(); ++r) DBGridZHMC->setItem(r, 0, new QTableWidgetItem(text(stays_[r], "JFLBMC")));
  DBGridZHMC->show();
  // The list shares its cells with the stay fields, so it has to be brought to the front to be
  // seen and clicked.
  DBGridZHMC->raise();
  DBGridZHMC->setCurrentCell(0, 0);
  DBGridZHMC->setFocus();
}

// Takes over the person picked in the lookup: positions 0, 1, 4 and 5 are name, badge, department
// and employee number. With fewer than six results, or a blank name, it changes nothing.
void TfrmZYSF_DanBao_ADD000::edZWXM00Exit() {
  const QStringList& r = edZWXM00->ResultFields;
  if (r.size() < 6 || edZWXM00->text().trimmed().isEmpty()) return;
  edZWXM00->setText(r.value(0).trimmed());
  edXKH000->setText(r.value(1).trimmed());
  edBMMC00->setText(r.value(4).trimmed());
  guarantorNo_ = r.value(5).trimmed().toInt();
}

// Checks the entry, registers it and, for a guarantee, offers the notice. Before the record is
// written, a refusal or an error returns with the dialog open and the input kept, so the user can
// correct it and press OK again.
void TfrmZYSF_DanBao_ADD000::BitBtn1Click() {
  if (edZYH000_1->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先输入病人信息！"), BoxInfo);
    edZYH000->setFocus();
    return;
  }
  std::optional<Guarantor> chosen;
  // A blank name or a negative number counts as nobody chosen. The stored password is left empty,
  // since ShownGuaranteeEntry sets a callback that checks the typed one against the database.
  if (guarantorNo_ >= 0 && !edZWXM00->text().trimmed().isEmpty())
    chosen = Guarantor{guarantorNo_, edZWXM00->text().trimmed(), edXKH000->text(), edBMMC00->text(), QString()};
  GuaranteeEntry e = ShownGuaranteeEntry(db_, kind_, lblName, chosen, edDBKL00, edDBJE00, edEndDate, edEndTime);
  // ShownGuaranteeEntry leaves this false; it selects the registration wording for a bad amount
  // and for an end beyond the limit.
  e.registration = true;
  if (!PassesGuaranteeChecks(this, e, now())) return;
  GuaranteeRegistration r;
  r.employeeNo = guarantorNo_;
  r.accountCategory = accountCategory_;
  r.patientId = patientId_;
  // Dereferenced without a test because the checks above have just parsed the same text. The line
  // has to stay behind them.
  r.amount = *ParseGuaranteeAmount(edDBJE00->text());
  r.operatorId = Session().OperatorId;
  r.operatorName = Session().OperatorName;
  r.kind = kind_;
  r.remark = edBEIZHU->text().trimmed();
  // The same text forms the checks compare, for example "20240331" and "09:05:00".
  r.endDate = edEndDate->date().toString("yyyyMMdd");
  r.endTime = edEndTime->time().toString("HH:mm:ss");
  ProcResult result;
  try {
    // A DbError means the call itself failed, while result.ok false is an answer from the
    // procedure with its own message. The two are reported separately.
    result = RegisterGuaranteeRecord(db_, r);
  } catch (const DbError& ex) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("担保欠费信息登记失败!"), ex.text());
    return;
  }
  if (!result.ok) {
    ShowMessageDialog(QStringLiteral("操作失败"), result.message, result.detail);
    return;
  }
  // By now the record is registered, so nothing from here on may keep the dialog from accepting: a
  // declined print or a layout error still ends in accept(), and the calling list loads the new
  // record. Arrears get no notice.
  if (kind_ == "1" &&
      AskYesNo(QStringLiteral("恭喜！担保操作成功，是否要打印担保责任通知单吗?"), QStringLiteral("打印确认"))) {
    try {
      // Filled by position: guarantor, ward, bed, patient, inpatient number, amount and time. Ward
      // and bed are those shown for the stay, and the time is that of printing.
      GuaranteeNoticeTexts t{edZWXM00->text().trimmed(), edDQBQMC->text(), edCWH000->text(), edXM0000->text(),
                             edZYH000_1->text(), edDBJE00->text().trimmed(), now()};
      printing::BillPreviewRequest request;
      request.hideOverprintBox = true;
      notice_ = printing::OpenBillPreview(request, BuildGuaranteeNotice(t));
    } catch (const printing::LayoutError& ex) {
      printing::ShowLayoutError(ex);
    }
  }
  accept();
}

}  // namespace his::deposits

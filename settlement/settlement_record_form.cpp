/*
 * Fills three grids in a chain: ShowJZXX loads the settlement row and the patient's head fields,
 * and the current row's JZDH00 and PJH000 then select the invoice items and the receipt.
 * ShowItemDetail goes one level deeper, from the current item to a separate window found by its
 * registered name. It relies on patient_, so ShowJZXX has to run first. Database errors are caught
 * in each of these steps and shown to the user, not passed on to the opener.
 */
#include "settlement/settlement_record_form.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/shell/main_window.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "settlement/settlement_record_service.h"

namespace his::settlement {

using charges::AmountColumn;
using charges::ListColumn;
using charges::ListValue;

namespace {

const char* const kDetailForm = "TfrmZYSF_ZYBRFY_TJMX00";

}  // namespace

void ShowChildForm(QWidget* form) {
  // Set before either way of showing, so the form frees itself on closing; a caller that keeps the
  // pointer longer needs a QPointer.
  form->setAttribute(Qt::WA_DeleteOnClose);
  // The cast gives null for a form of another class, which then opens as a plain window even when
  // the main window has an area.
  if (auto* child = qobject_cast<TfrmOperateModel*>(form); child && frmMain && frmMain->mdiArea()) {
    child->ShowInMdiArea(frmMain->mdiArea());
    return;
  }
  form->show();
  form->raise();
}

TfrmZYSF_SHOW00_JZXX00::TfrmZYSF_SHOW00_JZXX00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_SHOW00_JZXX00"));
  setWindowTitle(QStringLiteral("病人结账信息显示"));
  resize(960, 620);
  edBRXM00 = ReadOnlyLineEdit(this, "edBRXM00");
  edBRXB00 = ReadOnlyLineEdit(this, "edBRXB00");
  edBRCSRQ = ReadOnlyLineEdit(this, "edBRCSRQ");
  edMRN000 = ReadOnlyLineEdit(this, "edMRN000");
  auto* head = new QHBoxLayout;
  const std::pair<const char*, QLineEdit*> edits[] = {
      {"姓名", edBRXM00}, {"性别", edBRXB00}, {"出生日期", edBRCSRQ}, {"病案号", edMRN000}};
  for (const auto& [caption, edit] : edits) {
    // The captions are narrow literals with Chinese text, hence fromUtf8; fromLatin1 would turn
    // each byte into a character of its own.
    head->addWidget(BuddyLabel(this, QString::fromUtf8(caption), edit));
    head->addWidget(edit);
  }

  DBGrid6 = charges::NewListGrid(
      this, "DBGrid6",
      {AmountColumn("BRZJE0", "总金额"), AmountColumn("HJJE00", "合计应收"), AmountColumn("JMJE00", "减免金额"),
       AmountColumn("ZFJE00", "自付金额"), AmountColumn("GRZHZF", "个人账户支付"), AmountColumn("TCJJZF", "统筹基金支付"),
       ListColumn("ZWXM00", "操作员"), ListColumn("PJXH00", "票据序号"), ListColumn("JZRQ00", "结账日期"),
       ListColumn("JZSJ00", "结账时间")});
  DBGrid7 = charges::NewListGrid(
      this, "DBGrid7",
      {ListColumn("XMBH00", "项目编码"), ListColumn("XMMC00", "项目名称", 140), AmountColumn("XMJE00", "收费标准"),
       AmountColumn("JMJE00", "减免金额"), ListColumn("JMYY00", "减免原因", 140), ListColumn("JMSHR0", "减免审核人")});
  DBGrid8 = charges::NewListGrid(
      this, "DBGrid8",
      {ListColumn("PJH000", "票据ID"), ListColumn("PJXH00", "票据序号"), ListColumn("XM0000", "姓名"),
       ListColumn("XB0000", "性别", 50), ListColumn("PLMC00", "票据名称", 120), AmountColumn("XJJE00", "现金金额"),
       AmountColumn("ZZJE00", "转账金额"), ListColumn("CZYXM0", "操作员"), ListColumn("SFDY00", "是否打印", 60),
       ListColumn("PJZT00", "状态", 50)});

  actItemDetail = new QAction(QStringLiteral("显示该发票项目明细..."), DBGrid7);
  actItemDetail->setObjectName(QStringLiteral("N1"));
  DBGrid7->addAction(actItemDetail);
  // With this policy Qt builds the pop-up menu from the grid's own actions, which is why
  // actItemDetail is added to DBGrid7 and not only connected.
  DBGrid7->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(actItemDetail, &QAction::triggered, this, [this] { ShowItemDetail(); });
  connect(DBGrid7, &QAbstractItemView::doubleClicked, this, [this] { ShowItemDetail(); });

  BitBtn1 = new QPushButton(QStringLiteral("退出(&X)"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGrid6, 2);
  layout->addWidget(DBGrid7, 3);
  auto* receiptLabel = new QLabel(QStringLiteral("票据使用情况:"), this);
  layout->addWidget(receiptLabel);
  layout->addWidget(DBGrid8, 1);
  layout->addLayout(buttons);
  // Tied to the selection model the grid has now. Calling setModel on DBGrid6 later would give it
  // a new one, and row changes would no longer reach SettlementRowChanged.
  connect(DBGrid6->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { SettlementRowChanged(); });
}

void TfrmZYSF_SHOW00_JZXX00::ShowJZXX(double settlement) {
  // A double holds whole numbers exactly up to 2^53 (9007199254740992), so settlement numbers up
  // to there survive the cast; the integer overload passes through here too.
  settlement_ = qint64(settlement);
  try {
    GridRowSet rows = SettlementRecordRows(HisDb(), settlement_);
    charges::SetListRows(DBGrid6, std::move(rows));
    // The patient comes from the settlement row itself, so the opener passes only the settlement
    // number. It is kept because ShowItemDetail looks the stay up by stay and patient together.
    patient_ = ListValue(DBGrid6, QStringLiteral("BRID00")).toLongLong();
    const SettlementPatient p = ReadSettlementPatient(HisDb(), patient_);
    edBRXM00->setText(p.name);
    edBRXB00->setText(p.sex);
    edBRCSRQ->setText(FormatDateCn(p.birthDate));
    edMRN000->setText(p.recordNo);
    // Called outright so that the lower grids are filled even if loading the rows gave no row
    // change signal. It handles its own database errors, so a failure there is not reported a
    // second time below.
    SettlementRowChanged();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取结账信息出错."), e.text());
  }
}

void TfrmZYSF_SHOW00_JZXX00::SettlementRowChanged() {
  // A missing value converts to 0, and the items query returns nothing for settlement 0, so
  // DBGrid7 is then empty.
  const qint64 jzdh = ListValue(DBGrid6, QStringLiteral("JZDH00")).toLongLong();
  const qint64 receipt = ListValue(DBGrid6, QStringLiteral("PJH000")).toLongLong();
  try {
    charges::SetListRows(DBGrid7, SettlementRecordItems(HisDb(), jzdh));
    charges::SetListRows(DBGrid8, SettlementRecordReceipt(HisDb(), receipt));
  } catch (const DbError& e) {
    // Both are cleared because the failure may come between the two loads: DBGrid7 would show the
    // new settlement's items while DBGrid8 still held the receipt of the row before.
    charges::ClearListRows(DBGrid7);
    charges::ClearListRows(DBGrid8);
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取结账信息出错."), e.text());
  }
}

QWidget* TfrmZYSF_SHOW00_JZXX00::ShowItemDetail() {
  // Both grids must have rows: the item's name comes from DBGrid7, the settlement and stay numbers
  // from DBGrid6.
  if (charges::ListRowCount(DBGrid7) == 0 || charges::ListRowCount(DBGrid6) == 0) return nullptr;
  const QString item = ListValue(DBGrid7, QStringLiteral("XMMC00")).toString();
  const qint64 jzdh = ListValue(DBGrid6, QStringLiteral("JZDH00")).toLongLong();
  const qint64 stay = ListValue(DBGrid6, QStringLiteral("ZYID00")).toLongLong();
  SettlementStayHead head;
  try {
    // Read before the window is created, so that a database error leaves no half-filled window to
    // dispose of.
    head = ReadSettlementStayHead(HisDb(), stay, patient_);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取结账信息出错."), e.text());
    return nullptr;
  }
  // A QPointer, since the window may delete itself during the calls below; it then turns null and
  // the check after ShowByJZDH sees it.
  QPointer<QWidget> w = CreateRegisteredForm(QString::fromLatin1(kDetailForm));
  if (!w) return nullptr;
  const std::pair<const char*, QString> edits[] = {
      {"edZYH000", head.inpatientNo}, {"edXM0000", head.name}, {"edCWH000", head.bed}, {"edHZFY00", item}};
  // The fields are found by object name, and a name the window lacks is skipped without a message.
  // Renaming one there would just leave it blank.
  for (const auto& [name, value] : edits)
    if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(value);
  // The item's name reaches the lines' condition bound, never in the text.
  QMetaObject::invokeMethod(w, "SetStayId", Qt::DirectConnection, Q_ARG(qint64, stay));
  // The key ":fpxmmc" must match the placeholder in InvoiceItemNameCondition, colon included. The
  // stay and this condition are set before ShowByJZDH, which does the loading.
  QMetaObject::invokeMethod(w, "SetExtraCondition", Qt::DirectConnection, Q_ARG(QString, InvoiceItemNameCondition()),
                            Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral(":fpxmmc"), item}})),
                            Q_ARG(QStringList, QStringList()));
  // Starts false because invokeMethod leaves it untouched when the window has no matching
  // ShowByJZDH; that case then ends as nothing shown. The direct connection makes the answer
  // available as soon as the call returns.
  bool shown = false;
  QMetaObject::invokeMethod(w, "ShowByJZDH", Qt::DirectConnection, Q_RETURN_ARG(bool, shown), Q_ARG(qint64, jzdh));
  // A drill-down that found nothing has said so and closed itself.
  if (!shown || !w) return nullptr;
  ShowChildForm(w);
  return w;
}

}  // namespace his::settlement

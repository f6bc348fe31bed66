/*
 * Lets a cashier exchange the serials of two papers: she picks a kind, types both serials, sees
 * the patients' names and confirms. BtnConfirmClick sets the order: find a, find b, end the read
 * transaction, compare the hand-ins, ask, swap. The look-ups and the swap belong to the service,
 * which reports a refusal as text and a database failure as DbError. A refusal or failure keeps
 * the dialog open; only a committed swap closes it with accept.
 */
#include "cashier/receipt_swap_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "cashier/receipt_swap_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::cashier {

TfrmZYSF_PJXHZH_REG000::TfrmZYSF_PJXHZH_REG000(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_PJXHZH_REG000"));
  setWindowTitle(QStringLiteral("票据序号互换"));
  auto* grid = new QGridLayout(this);
  lbNotice = new QLabel(QStringLiteral("注意:互换的票据序号应属于同一个操作员( ") + Session().OperatorName +
                            QStringLiteral(" )!"),
                        this);
  lbNotice->setObjectName(QStringLiteral("lbNotice"));
  edHHPJLX = new QComboBox(this);
  edHHPJLX->setObjectName(QStringLiteral("edHHPJLX"));
  // The two name fields are filled by the program, so they are read-only and take no focus: Tab
  // goes from serial a straight to serial b.
  const auto edit = [this](const char* name, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  edPJXH00_1 = edit("edPJXH00_1", false);
  edXM0000_1 = edit("edXM0000_1", true);
  edPJXH00_2 = edit("edPJXH00_2", false);
  edXM0000_2 = edit("edXM0000_2", true);
  grid->addWidget(lbNotice, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("互换的票据类型:"), this), 1, 0);
  grid->addWidget(edHHPJLX, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("互换的票据序号a:"), this), 2, 0);
  grid->addWidget(edPJXH00_1, 2, 1);
  grid->addWidget(edXM0000_1, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("互换的票据序号b:"), this), 3, 0);
  grid->addWidget(edPJXH00_2, 3, 1);
  grid->addWidget(edXM0000_2, 3, 2);
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  grid->addLayout(buttons, 4, 0, 1, 3);
  // The blank first item is what the box starts on, so BtnConfirmClick refuses until a kind is
  // really picked.
  edHHPJLX->addItem(QString());
  try {
    // The trimmed name is the key for FindPaperToSwap later on; no code is kept with the item.
    // After a failed read the dialog still opens, with whatever was added before the error.
    QSqlQuery q = HisDb().select(
        QStringLiteral("select PLMC00 from VW_BM_PJLXB0 where PLBH00 in (3, 4, 6, 8) order by PLMC00"));
    while (q.next()) edHHPJLX->addItem(q.value(0).toString().trimmed());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取票据类型出错."), e.text());
  }
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_PJXHZH_REG000::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmZYSF_PJXHZH_REG000::BtnConfirmClick() {
  // Returns nothing, so each check can leave the handler with "return refuse(...)". The window is
  // activated after the box closes, before the focus is set on the field to correct.
  const auto refuse = [this](const QString& text, QWidget* focus) {
    ShowCaptionedBox(QStringLiteral("提示"), text, BoxInfo);
    activateWindow();
    focus->setFocus();
  };
  const QString kind = edHHPJLX->currentText().trimmed();
  if (kind.isEmpty()) return refuse(QStringLiteral("请输入要互换的票据类型!"), edHHPJLX);
  if (edPJXH00_1->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入要互换的票据序号a!"), edPJXH00_1);
  if (edPJXH00_2->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入要互换的票据序号b!"), edPJXH00_2);
  Database& db = HisDb();
  PaperToSwap a, b;
  try {
    a = FindPaperToSwap(db, kind, edPJXH00_1->text(), Session().OperatorId, QStringLiteral("a"));
    if (!a.refusal.isEmpty()) return refuse(a.refusal, edPJXH00_1);
    edXM0000_1->setText(a.patient);
    b = FindPaperToSwap(db, kind, edPJXH00_2->text(), Session().OperatorId, QStringLiteral("b"));
    // Which field gets the focus is decided by the opening words of FindPaperToSwap's message for
    // duplicates: "系统找到" goes to a, not found goes to b. Rewording that message changes the focus
    // here.
    if (!b.refusal.isEmpty()) return refuse(b.refusal, b.refusal.startsWith(QStringLiteral("系统找到")) ? edPJXH00_1 : edPJXH00_2);
    edXM0000_2->setText(b.patient);
    // Nothing read may hold the papers while the cashier answers.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("错误"), QStringLiteral("查询票据出错."), e.text());
  }
  // This compares the values just read and saves a pointless question; SwapSerials compares again
  // under the row locks, since the answer may take a while.
  if (const QString other = CheckSameHandIn(a, b); !other.isEmpty()) return refuse(other, edPJXH00_2);
  if (!AskYesNo(QStringLiteral("确定要将票据序号: ") + a.serial.trimmed() + QStringLiteral(" 与 ") + b.serial.trimmed() +
                    QStringLiteral(" 进行互换吗?"),
                QStringLiteral("互换确认")))
    return;
  StockOutcome o;
  try {
    o = SwapSerials(db, a, b, Session().OperatorId);
  } catch (const DbError& e) {
    return ShowDbError(QStringLiteral("操作失败"), QStringLiteral("票据序号互换失败!"), e.text());
  }
  if (!o.ok()) return refuse(o.message, edPJXH00_1);
  ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("恭喜，您已成功互换了票据序号！"), BoxInfo);
  accept();
}

}  // namespace his::cashier

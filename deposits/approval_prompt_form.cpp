/*
 * Asks the cashier for a reason, an approver and, for some operations, a date before a correction
 * goes on, and separately checks an approver's password. AskApproval builds the dialog, passes the
 * mother/baby choice and then the operation word, runs it and copies the three answers out.
 * SetMode must come after the mother/baby choice because it reads it while setting the texts and
 * locking the reason. AskApproverCode does not use the dialog; it compares a typed password with
 * the stored code.
 */
#include "deposits/approval_prompt_form.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"

namespace his::deposits {

namespace {

// The combo box is not editable, so setCurrentText in SetMode has an effect just when its text is
// one of these entries. A wording changed here must be changed there and in kRunaway too. The
// first entry is the one SetMode falls back to.
const char* const kReasons[] = {"退款", "病人余额足够", "病人现金发生短缺", "病人挂床",
                                "重新结算", "重新结算并出院登记", "出院登记", "逃跑病人重新结算并出院"};
const QString kRunaway = QStringLiteral("逃跑病人重新结算并出院");

}  // namespace

TfrmZYSF_YJJTK0_TKSH00_REG000::TfrmZYSF_YJJTK0_TKSH00_REG000(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmZYSF_YJJTK0_TKSH00_REG000");
  setWindowTitle(QStringLiteral("退款审核提示"));
  setModal(true);
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(QStringLiteral("退款原因:"), this);
  Label1->setObjectName("Label1");
  edTKYY00 = new QComboBox(this);
  edTKYY00->setObjectName("edTKYY00");
  for (const char* r : kReasons) edTKYY00->addItem(QString::fromUtf8(r));
  Label2 = new QLabel(QStringLiteral("审 核 人:"), this);
  Label2->setObjectName("Label2");
  edTKSHR0 = new QLineEdit(this);
  edTKSHR0->setObjectName("edTKSHR0");
  Label3 = new QLabel(QStringLiteral("审核时间:"), this);
  Label3->setObjectName("Label3");
  edTKSHSJ = new QDateEdit(QDate::currentDate(), this);
  edTKSHSJ->setObjectName("edTKSHSJ");
  edTKSHSJ->setCalendarPopup(true);
  edTKSHSJ->setDisplayFormat("yyyy-MM-dd");
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(edTKYY00, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(edTKSHR0, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(edTKSHSJ, 2, 1);
  auto* buttons = new QHBoxLayout;
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName("BtnConfirm");
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName("BtnExit");
  // With autoDefault off, Enter does not press either button, which leaves the key free for moving
  // between the fields; the mouse, Space or the Alt shortcut still work.
  BtnConfirm->setAutoDefault(false);
  BtnExit->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnExit);
  grid->addLayout(buttons, 3, 0, 1, 2);
  for (QWidget* w : std::initializer_list<QWidget*>{edTKYY00, edTKSHR0, edTKSHSJ}) w->installEventFilter(this);
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_TKSH00_REG000::BtnConfirmClick);
  // Esc presses "退出(&X)": QDialog rejects on Esc.
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Fits the dialog to one operation word: title, reason label, proposed approver, date row and
// preset reason. The logged-in operator is proposed as approver and can be overwritten.
void TfrmZYSF_YJJTK0_TKSH00_REG000::SetMode(const QString& word) {
  word_ = word;
  setWindowTitle(word + QStringLiteral("审核"));
  Label1->setText(word + QStringLiteral("原因:"));
  edTKSHR0->setText(Session().OperatorName);
  // Just refunds and voidings show the date. For other words the row is hidden, yet ApprovalDate
  // still returns a value, the day the dialog was shown.
  const bool dated = word == QStringLiteral("退款") || word == QStringLiteral("作废");
  Label3->setVisible(dated);
  edTKSHSJ->setVisible(dated);
  // Resets choice and lock first, so that calling SetMode again with another word does not keep
  // the previous one's reason or disabled box.
  edTKYY00->setCurrentIndex(0);
  edTKYY00->setEnabled(true);
  if (word == QStringLiteral("重新结算")) {
    // For a resettlement, a patient already discharged by the ward gets the reason that includes
    // the discharge registration; the cashier may still choose another.
    edTKYY00->setCurrentText(wardDischarged_ ? QStringLiteral("重新结算并出院登记") : QStringLiteral("重新结算"));
  } else if (word == kRunaway) {
    Label1->setText(kRunaway + QStringLiteral("重新结算原因:"));
    edTKYY00->setCurrentText(kRunaway);
    edTKYY00->setEnabled(false);
  }
  // Comes last so that it overrides the choices above: for any value other than empty, 全部 or 母亲
  // the reason is fixed to 重新结算, even when the word was the runaway one.
  if (!motherBaby_.isEmpty() && motherBaby_ != QStringLiteral("全部") && motherBaby_ != QStringLiteral("母亲")) {
    edTKYY00->setCurrentText(QStringLiteral("重新结算"));
    edTKYY00->setEnabled(false);
  }
}

QString TfrmZYSF_YJJTK0_TKSH00_REG000::Reason() const { return edTKYY00->currentText(); }
QString TfrmZYSF_YJJTK0_TKSH00_REG000::Approver() const { return edTKSHR0->text(); }
QString TfrmZYSF_YJJTK0_TKSH00_REG000::ApprovalDate() const { return edTKSHSJ->date().toString("yyyy-MM-dd"); }

void TfrmZYSF_YJJTK0_TKSH00_REG000::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The date is set again on showing, so a dialog built earlier, for instance before midnight,
  // does not offer a stale day.
  edTKSHSJ->setDate(QDate::currentDate());
}

// Checks run in field order, and the first that fails shows its message, puts the focus on its
// field and leaves the dialog open. Accepting is reached when all have passed.
void TfrmZYSF_YJJTK0_TKSH00_REG000::BtnConfirmClick() {
  if (edTKYY00->currentText().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入") + word_ + QStringLiteral("原因!"), BoxInfo);
    edTKYY00->setFocus();
    return;
  }
  if (edTKSHR0->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入审核人!"), BoxInfo);
    edTKSHR0->setFocus();
    return;
  }
  // The approver is stored where every correction keeps it (CXPJR0,
  // JFSHR0, JMSHR0): a longer name is refused here, naming the field,
  // rather than failing the whole correction with a column's name.
  constexpr int kApproverWidth = 40;
  // Length is counted in QString characters after trimming, not in bytes: 40 Chinese characters
  // pass and 41 are refused.
  if (edTKSHR0->text().trimmed().size() > kApproverWidth) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("审核人不能超过%1个字!").arg(kApproverWidth), BoxInfo);
    edTKSHR0->setFocus();
    edTKSHR0->selectAll();
    return;
  }
  accept();
}

// Moves the focus on Enter for the three fields it is installed on. When the date is hidden, as
// for 重新结算, Enter on the approver goes straight back to the reason.
bool TfrmZYSF_YJJTK0_TKSH00_REG000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter goes round: reason, approver, date, reason.
      if (watched == edTKYY00)
        edTKSHR0->setFocus();
      else if (watched == edTKSHR0)
        (edTKSHSJ->isVisible() ? static_cast<QWidget*>(edTKSHSJ) : edTKYY00)->setFocus();
      else
        edTKYY00->setFocus();
      // Consumes the key, so neither the field nor the dialog handles Enter as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Blocks until the dialog closes. Leaving it gives nullopt, which the caller must treat as not
// approved; otherwise the answers are copied out before the local dialog is destroyed.
std::optional<Approval> AskApproval(QWidget* parent, const QString& word, const QString& motherBaby) {
  TfrmZYSF_YJJTK0_TKSH00_REG000 prompt(parent);
  if (!motherBaby.isEmpty()) prompt.SetMotherBaby(motherBaby);
  prompt.SetMode(word);
  if (prompt.exec() != QDialog::Accepted) return std::nullopt;
  return Approval{prompt.Reason(), prompt.Approver(), prompt.ApprovalDate()};
}

}  // namespace his::deposits

namespace his::deposits {

// When ApproverCode yields no code, nothing is asked and the answer is true.
bool AskApproverCode(Database& db) {
  const auto stored = ApproverCode(db);
  if (!stored) return true;
  QString typed;
  // The typed text is compared just when the password box was confirmed. Cancelling it and typing
  // a wrong code end the same way, with the message below and false.
  if (ShowPasswordBox(QStringLiteral("请输入审核人授权的口令:"), &typed) && ApproverCodeMatches(*stored, typed)) return true;
  ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("你所输入的口令不等于授权人所给的口令,请重新确认"), BoxInfo);
  return false;
}

}  // namespace his::deposits

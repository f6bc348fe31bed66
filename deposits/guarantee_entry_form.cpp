/*
 * Collects a guarantee, or an approval of allowed arrears, in a dialog at admission and hands the
 * typed values to the caller. SetMode has to run first: it fixes the kind, and from it the
 * captions, the people offered and the proposed end. OK gathers the widgets into a GuaranteeEntry
 * through ShownGuaranteeEntry, PassesGuaranteeChecks runs the rules of CheckGuaranteeEntry on it,
 * and the dialog accepts once no refusal comes back. The free functions take their widgets as
 * arguments, so the registration dialog goes through the same path.
 */
#include "deposits/guarantee_entry_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "deposits/guarantee_service.h"

namespace his::deposits {

// A kind other than "1", an empty one included, falls to the arrears limit without an error.
int GuaranteeDayLimit(const QString& kind) { return kind == "1" ? Params().ParamXTDBQX : Params().ParamXTQFQX; }

void ShowGuaranteeEnd(QDateEdit* endDate, QTimeEdit* endTime, const QString& kind, const QDateTime& now) {
  // With a limit of 30, 2024-03-01 10:00:00 proposes 2024-03-31 10:00:00, the last day
  // CheckGuaranteeEntry accepts under that limit.
  const QDateTime end = now.addDays(GuaranteeDayLimit(kind));
  endDate->setDate(end.date());
  endTime->setTime(end.time());
}

GuaranteeEntry ShownGuaranteeEntry(Database& db, const QString& kind, const QLabel* nameLabel,
                                   std::optional<Guarantor> chosen, const QLineEdit* password,
                                   const QLineEdit* amount, const QDateEdit* endDate, const QTimeEdit* endTime) {
  GuaranteeEntry e;
  e.kind = kind;
  e.nameLabel = nameLabel->text();
  if (chosen) {
    // Copied out before chosen is moved into the entry below. The lambda holds db by reference, so
    // the entry must not outlive the database. With nobody chosen the callback stays unset, and
    // CheckGuaranteeEntry refuses the blank name before it would need one.
    const int employee = chosen->employeeNo;
    e.passwordCheck = [&db, employee, kind](const QString& typed) {
      return GuarantorPasswordMatches(db, employee, kind, typed);
    };
  }
  e.chosen = std::move(chosen);
  e.typedPassword = password->text();
  e.amountText = amount->text();
  e.endDate = endDate->date();
  e.endTime = endTime->time();
  return e;
}

bool PassesGuaranteeChecks(QWidget* dialog, const GuaranteeEntry& entry, const QDateTime& now) {
  const GuaranteeRefusal r = CheckGuaranteeEntry(entry, now, GuaranteeDayLimit(entry.kind));
  if (r.ok()) return true;
  ShowCaptionedBox(r.caption, r.text, BoxInfo);
  // The field is found by object name, so the names set in the dialogs' constructors have to match
  // those CheckGuaranteeEntry returns. Without a match the message still appears and the focus
  // stays where it was.
  if (auto* w = dialog->findChild<QWidget*>(r.field)) w->setFocus();
  return false;
}

TfrmZYSF_BRDBQF_SETUP0::TfrmZYSF_BRDBQF_SETUP0(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName("frmZYSF_BRDBQF_SETUP0");
  setWindowTitle(QStringLiteral("病人入院"));
  auto* g = new QGridLayout(this);
  lblName = new QLabel(QStringLiteral("担保人"), this);
  edZWXM00 = new QComboBox(this);
  edZWXM00->setObjectName("edZWXM00");
  edDBKL00 = new QLineEdit(this);
  edDBKL00->setObjectName("edDBKL00");
  edDBKL00->setEchoMode(QLineEdit::Password);
  lblAmount = new QLabel(QStringLiteral("担保金额"), this);
  edDBJE00 = new QLineEdit(this);
  edDBJE00->setObjectName("edDBJE00");
  edEndDate = new QDateEdit(this);
  edEndDate->setObjectName("edEndDate");
  edEndDate->setDisplayFormat("yyyy-MM-dd");
  edEndDate->setCalendarPopup(true);
  edEndTime = new QTimeEdit(this);
  edEndTime->setObjectName("edEndTime");
  edEndTime->setDisplayFormat("HH:mm:ss");
  g->addWidget(lblName, 0, 0);
  g->addWidget(edZWXM00, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("口令"), this), 1, 0);
  g->addWidget(edDBKL00, 1, 1);
  g->addWidget(lblAmount, 2, 0);
  g->addWidget(edDBJE00, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("截止时间"), this), 3, 0);
  auto* end = new QHBoxLayout;
  end->addWidget(edEndDate);
  end->addWidget(edEndTime);
  g->addLayout(end, 3, 1);
  BitBtn1 = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  g->addLayout(buttons, 4, 0, 1, 2);
  // An auto-default button in a QDialog takes Enter as a click; switched off, Enter is left to
  // keyPressEvent, which moves the focus on.
  BitBtn1->setAutoDefault(false);
  BitBtn2->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmZYSF_BRDBQF_SETUP0::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// A mode other than "担保" is taken as arrears. kind_ is set before the people and the end are
// filled in, since both depend on it.
void TfrmZYSF_BRDBQF_SETUP0::SetMode(const QString& mode) {
  const bool guarantee = mode == QStringLiteral("担保");
  kind_ = guarantee ? QStringLiteral("1") : QStringLiteral("2");
  setWindowTitle(guarantee ? QStringLiteral("添加入院病人担保信息") : QStringLiteral("添加入院病人欠费信息"));
  lblName->setText(guarantee ? QStringLiteral("担保人") : QStringLiteral("欠费审核人"));
  lblAmount->setText(guarantee ? QStringLiteral("担保金额") : QStringLiteral("欠费金额"));
  guarantors_ = ListGuarantors(db_, kind_);
  edZWXM00->clear();
  // The blank first item shifts the combo by one against guarantors_: combo index 3 is
  // guarantors_[2]. guarantorNo and BitBtn1Click subtract that one again.
  edZWXM00->addItem(QString());
  for (const Guarantor& g : guarantors_) edZWXM00->addItem(g.name);
  ShowGuaranteeEnd(edEndDate, edEndTime, kind_, now());
}

QString TfrmZYSF_BRDBQF_SETUP0::amountText() const { return edDBJE00->text().trimmed(); }

// Gives 0 when the blank item, or nothing, is selected.
int TfrmZYSF_BRDBQF_SETUP0::guarantorNo() const {
  const int i = edZWXM00->currentIndex() - 1;
  return i >= 0 && i < guarantors_.size() ? guarantors_[i].employeeNo : 0;
}

QString TfrmZYSF_BRDBQF_SETUP0::endDateText() const { return edEndDate->date().toString("yyyyMMdd"); }
QString TfrmZYSF_BRDBQF_SETUP0::endTimeText() const { return edEndTime->time().toString("HH:mm:ss"); }

void TfrmZYSF_BRDBQF_SETUP0::BitBtn1Click() {
  const int i = edZWXM00->currentIndex() - 1;
  std::optional<Guarantor> chosen;
  if (i >= 0 && i < guarantors_.size()) chosen = guarantors_[i];
  const GuaranteeEntry e =
      ShownGuaranteeEntry(db_, kind_, lblName, chosen, edDBKL00, edDBJE00, edEndDate, edEndTime);
  if (PassesGuaranteeChecks(this, e, now())) accept();
}

// Enter steps through the fields as Tab does and is not passed to QDialog. An index of 0 (blank
// item) or -1 (no item) counts as no name.
void TfrmZYSF_BRDBQF_SETUP0::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QWidget* w = focusWidget();
    // An empty name or amount keeps the focus.
    if ((w == edZWXM00 && edZWXM00->currentIndex() <= 0) || (w == edDBJE00 && edDBJE00->text().trimmed().isEmpty()))
      return;
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace his::deposits

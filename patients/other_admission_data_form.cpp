/*
 * Runs two small modal dialogs and returns their answers as plain text values. The first takes two
 * numbers: the confirm button opens once both edits hold text, and the numbers are checked when it
 * is pressed. The second takes a start and an end date and begins from a date text given by the
 * caller. The Ask functions build each dialog on the stack, run it and read its edits after it
 * closes, with fixed fallback values when it is cancelled.
 */
#include "patients/other_admission_data_form.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"

namespace his::patients {

TfrmZYSF_BRRYDJ_ADD000::TfrmZYSF_BRRYDJ_ADD000(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_BRRYDJ_ADD000"));
  setWindowTitle(QStringLiteral("入院其它登记 "));
  auto* grid = new QGridLayout;
  Label1 = new QLabel(QStringLiteral("已住院次数"), this);
  Label2 = new QLabel(QStringLiteral("医保已统筹支付"), this);
  edYZYCS0 = new QLineEdit(this);
  edYZYCS0->setObjectName(QStringLiteral("edYZYCS0"));
  edYBZFJE = new QLineEdit(this);
  edYBZFJE->setObjectName(QStringLiteral("edYBZFJE"));
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(edYZYCS0, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(edYBZFJE, 1, 1);
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Enter moves between the edits; it must never press a button by itself.
  BtnConfirm->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(edYZYCS0, &QLineEdit::textChanged, this, [this] { EditChange(); });
  connect(edYBZFJE, &QLineEdit::textChanged, this, [this] { EditChange(); });
  connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  // The dialog itself filters the keys of both edits, which is how eventFilter sees Enter before
  // the edit does.
  edYZYCS0->installEventFilter(this);
  edYBZFJE->installEventFilter(this);
  // Both edits start empty, so this first call disables the confirm button before anything is
  // typed.
  EditChange();
}

void TfrmZYSF_BRRYDJ_ADD000::EditChange() {
  // The text is tested untrimmed: blanks alone enable the button, and AcceptNumber then turns them
  // into "0".
  BtnConfirm->setEnabled(!edYZYCS0->text().isEmpty() && !edYBZFJE->text().isEmpty());
}

bool TfrmZYSF_BRRYDJ_ADD000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edYZYCS0 && edYBZFJE->isEnabled()) edYBZFJE->setFocus();
      if (watched == edYBZFJE && BtnConfirm->isEnabled()) BtnConfirm->setFocus();
      // Enter is swallowed even when the focus cannot move on. With the first edit empty, Enter in
      // the second finds the confirm button disabled and the focus stays where it is.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A blank edit is filled with "0" and passes. Otherwise the trimmed text must convert as a whole:
// "12.5" passes, "12a" is refused. A refusal clears the edit, which runs EditChange and disables
// the confirm button until something is typed again.
bool TfrmZYSF_BRRYDJ_ADD000::AcceptNumber(QLineEdit* edit, const QLabel* label) {
  if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
  bool ok = false;
  edit->text().trimmed().toDouble(&ok);
  if (ok) return true;
  ShowCaptionedBox(QStringLiteral("提示"), label->text() + QStringLiteral("必须输入的是数值!"), BoxWarning);
  edit->clear();
  edit->setFocus();
  return false;
}

void TfrmZYSF_BRRYDJ_ADD000::BtnConfirmClick() {
  // The checks stop at the first refusal, so one press shows at most one message and the focus
  // rests on the edit it names.
  if (!AcceptNumber(edYZYCS0, Label1)) return;
  if (!AcceptNumber(edYBZFJE, Label2)) return;
  accept();
}

void TfrmZYSF_BRRYDJ_ADD000::BtnCancelClick() { reject(); }

OtherAdmissionData AskOtherAdmissionData(QWidget* parent) {
  TfrmZYSF_BRRYDJ_ADD000 dialog(parent);
  OtherAdmissionData data;
  if (dialog.exec() == QDialog::Accepted) {
    data.stays = dialog.edYZYCS0->text();
    data.paidByInsurance = dialog.edYBZFJE->text();
  }
  return data;
}

TFrmZYSF_ZRRQ00::TFrmZYSF_ZRRQ00(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmZYSF_ZRRQ00"));
  setWindowTitle(QStringLiteral("择日住院日期输入"));
  auto* grid = new QGridLayout;
  DateKSRQ = new QDateEdit(QDate::currentDate(), this);
  DateKSRQ->setObjectName(QStringLiteral("DateKSRQ"));
  DateJSRQ = new QDateEdit(QDate::currentDate(), this);
  DateJSRQ->setObjectName(QStringLiteral("DateJSRQ"));
  for (QDateEdit* d : {DateKSRQ, DateJSRQ}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  grid->addWidget(new QLabel(QStringLiteral("起始日期"), this), 0, 0);
  grid->addWidget(DateKSRQ, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("截止日期"), this), 1, 0);
  grid->addWidget(DateJSRQ, 1, 1);
  Button1 = new QPushButton(QStringLiteral("确定"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("取消"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmZYSF_ZRRQ00::SetStartDate(const QString& ymd) {
  startDateText_ = ymd;
  // The text is cut by position: four characters of year, two of month, two of day. Parts that are
  // missing or not numeric become 0, so an empty text gives 0, 0, 0, which is no valid date.
  const QDate d(ymd.mid(0, 4).toInt(), ymd.mid(4, 2).toInt(), ymd.mid(6, 2).toInt());
  // A text that is no date leaves today, the date the callers fall back to.
  if (d.isValid()) DateKSRQ->setDate(d);
}

ScheduledAdmissionDates AskScheduledAdmissionDates(QWidget* parent, const QString& startDate) {
  // The dialog hangs on the top-level window of the caller's widget, or on none when no parent is
  // given.
  TFrmZYSF_ZRRQ00 dialog(parent ? parent->window() : nullptr);
  dialog.SetStartDate(startDate);
  if (dialog.exec() == QDialog::Accepted)
    return {dialog.DateKSRQ->date().toString("yyyyMMdd"), dialog.DateJSRQ->date().toString("yyyyMMdd")};
  // A cancel does not return startDate, even when it was a valid day that the dialog showed.
  const QString today = QDate::currentDate().toString("yyyyMMdd");
  return {today, today};
}

}  // namespace his::patients

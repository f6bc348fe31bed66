#pragma once
// TfrmZYSF_BRRYDJ_ADD000 "入院其它登记 ": for an insured patient whose
// insurance is not settled through the hospital, how many stays the patient
// already had this year and how much the insurance has already paid; the
// admission passes both to its procedure (AD_YZCS00, AD_YZYBJE).
// TFrmZYSF_ZRRQ00 "择日住院日期输入": the start and end date of a scheduled
// admission, which go to the insurer as zyqsrq and zyjzrq.
// Both are small modal dialogs the admission forms create, show and read.
#include <QDate>
#include <QDialog>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his::patients {

class TfrmZYSF_BRRYDJ_ADD000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRRYDJ_ADD000(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* edYZYCS0 = nullptr;  // 已住院次数
  QLineEdit* edYBZFJE = nullptr;  // 医保已统筹支付
  QPushButton* BtnConfirm = nullptr;
  QPushButton* BtnCancel = nullptr;

  void BtnConfirmClick();
  void BtnCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditChange();
  // False (with the refusal shown) when the edit holds no number.
  bool AcceptNumber(QLineEdit* edit, const QLabel* label);
};

// The two values of the dialog: the typed ones after OK, "0" and "0" when
// the cashier cancels.
struct OtherAdmissionData {
  QString stays = QStringLiteral("0");
  QString paidByInsurance = QStringLiteral("0");
};
OtherAdmissionData AskOtherAdmissionData(QWidget* parent);

class TFrmZYSF_ZRRQ00 : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_ZRRQ00(QWidget* parent = nullptr);

  QDateEdit* DateKSRQ = nullptr;  // 起始日期
  QDateEdit* DateJSRQ = nullptr;  // 截止日期
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  // The start date from a 'YYYYMMDD' text, which the dialog keeps.
  void SetStartDate(const QString& ymd);
  QString StartDateText() const { return startDateText_; }

 private:
  QString startDateText_;
};

// The scheduled admission's dates as 'YYYYMMDD': those chosen after OK,
// today for both otherwise.
struct ScheduledAdmissionDates {
  QString from;
  QString to;
};
ScheduledAdmissionDates AskScheduledAdmissionDates(QWidget* parent, const QString& startDate);

}  // namespace his::patients

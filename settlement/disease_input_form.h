#pragma once
// TfrmZYSF_InputBox "请输入病种名称": the small modal dialog through which the
// settlement and the insurance exchanges obtain, before a request is sent or
// a reply booked, one single disease of the stay's list (page "0"), the
// personal and hospital parts of a single-disease settlement (page "1"), or
// any number of special diseases or diagnoses (LoadTSBZList, no page). The
// caller creates it, hands over its data through the setters, prepares it,
// runs it modally and reads the results after OK.
// The two parts of page "1" always add up to what the split gave exactly:
// the cashier moves money between them, never adds any.
#include <QDialog>
#include <QString>

#include "core/db/money.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace his::settlement {

class TfrmZYSF_InputBox : public QDialog {
  Q_OBJECT
  // Charge entry reaches the dialog through the form registry only, so the
  // special-disease choice is offered to it by name.
  Q_PROPERTY(QString SpecialDiseaseCodes READ SpecialDiseaseCodes)
 public:
  explicit TfrmZYSF_InputBox(QWidget* parent = nullptr);

  void SetDBZPage(const QString& page) { page_ = page; }
  void SetDBZBM0(const QString& code) { presetCode_ = code; }
  void SetDBZTitle(const QString& title) { title_ = title; }
  void SetDBZHDJE(const Money& m) { quota_ = m; }
  void SetBCBXF0(const Money& m) { insurerTotal_ = m; }
  void SetJJZFE0(const Money& m) { fund_ = m; }
  void SetZHZFE0(const Money& m) { account_ = m; }
  void SetGRZFE0(const Money& m) { personal_ = m; }
  void SetBCYLJZ(const Money& m) { assistance_ = m; }
  void SetYNZFJE(const Money& m) { inHospital_ = m; }
  void SetHJJE00(const Money& m) { chargeTotal_ = m; }
  qint64 DiagZYID00 = 0;

  void PrepareDBZPage(qint64 stay);
  Q_INVOKABLE void LoadTSBZList(const QString& categoryCode);
  void BtnConfirmClick();
  void BtnCancelClick();

  // Results.
  QString ChosenDBZBM0, ChosenDBZMC0;
  Money NewGRZFE0, NewYYZFJE;
  QString ListCaption;
  // The special diseases ticked at the last OK, joined by ";"; empty after Cancel.
  QString SpecialDiseaseCodes() const { return specialCodes_; }

  QTabWidget* PageControl_DBZ;
  QWidget *TabSheet_DBZXZ, *TabSheet_DBZJE;
  QListWidget* ckTSBZ00;
  QLineEdit *ed_DBZHDJE, *ed_jjzfe0, *ed_zhzfe0, *ed_bcbxf0, *ed_BCYLJZ, *ed_grzfe0, *ed_YNZFJE, *ed_yyzfje, *ed_HJJE00;
  QPushButton *BtnConfirm, *BtnCancel;

  // The personal (P0) and hospital (H0) parts the split gave.
  Money SplitPersonal() const { return p0_; }
  Money SplitHospital() const { return h0_; }

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ed_yyzfjeChange(const QString& text);
  void ShowPage(QWidget* page, const QString& caption = {});
  bool AmountKeyPress(QLineEdit* edit, int key, const QString& text);

  QString page_, presetCode_, title_;
  Money quota_, insurerTotal_, fund_, account_, personal_, assistance_, inHospital_, chargeTotal_;
  Money p0_, h0_;
  qint64 stay_ = 0;
  QString lastHospitalText_;
  QString specialCodes_;
  bool closing_ = false;
};

}  // namespace his::settlement

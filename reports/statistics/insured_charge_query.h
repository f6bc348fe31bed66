#pragma once
// 住院医保病人费用查询 (TfrmZYSF_ZYYBBRFYCX): every insured patient still in
// the ward with the charges booked up to a moment, the drug charges and how
// much of each he pays himself and the insurance carries, as amounts and
// shares (insured_charge_shares.h); printed on the template
// "医保病人费用查询.fr3" with the rows and one row of what was asked.
#include <QString>

#include "reports/statistics/statistics_window.h"

class QLineEdit;
class QRadioButton;

namespace his {
class TExpandComboBox;
}

namespace his::printing {
struct DataSet;
}

namespace his::statistics {

struct InsuredShareQuery;

class TfrmZYSF_ZYYBBRFYCX : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYYBBRFYCX(Database& db, QWidget* parent = nullptr);

  // What the inputs ask.
  InsuredShareQuery Query() const;
  // "打印(&P)": the template's preview.
  void BtnFR3Click();
  // The one row of what was asked ("frxDBDataset2"); the server's date and
  // time read in the caller's transaction.
  printing::DataSet AskedRow(Database& db) const;

  QDateEdit *DtpKSRQ = nullptr, *DtpJZRQ = nullptr;
  QTimeEdit *DtpKSSJ = nullptr, *DtpJZSJ = nullptr;
  QLineEdit* edZYH = nullptr;
  TExpandComboBox *EcbBQMC = nullptr, *EcbYBZX = nullptr;
  QRadioButton *RBquanbu = nullptr, *RByibao = nullptr, *RBNH = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace his::statistics

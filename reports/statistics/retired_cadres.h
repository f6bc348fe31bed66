#pragma once
// 本院离休病人统计: the charges of retired cadres by invoice item in a period
// from the daily hand-in cut-off; by stay in a grid (TFrmZYSF_TJ_BYLXBRTJBR,
// SP_ZY_BRLXBRTJ) or by ward turned on its side, a column per ward
// (TFrmZYSF_TJ_BYLXBRTJBQ, SP_ZY_BYLXBRTJBQ).
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TFrmZYSF_TJ_BYLXBRTJBR : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_TJ_BYLXBRTJBR(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_TJ_BYLXBRTJBR() override;
  QString ItemCaption(const QString& field) const { return InvoiceItemCaption(db(), field); }
};

class TFrmZYSF_TJ_BYLXBRTJBQ : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_TJ_BYLXBRTJBQ(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_TJ_BYLXBRTJBQ() override;
  QString ItemCaption(const QString& field) const { return InvoiceItemCaption(db(), field); }

  // The sheet of the last run: the wards across, the items down.
  const printing::Workbook& Sheet() const { return F1Book1; }
  int resultRows() const { return rows_; }
  int listedColumns() const { return columns_; }
  // Lays the last run's rows out on the sheet and shows it.
  void FillSheet();
  // "打印(&P)": rows 3 to the signature row, columns 1 to the last ward,
  // printed at once on the current printer; "" when printed, else why not
  // (the button shows it).
  QString PrintSheet();

 private:
  int rows_ = 0, columns_ = 0;
};

}  // namespace his::statistics

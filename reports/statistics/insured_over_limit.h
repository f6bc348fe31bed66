#pragma once
// 医保病人费用超界查询 (TFrmZYSF_YBBRFYCJCX, opened by name): the insured
// stays whose charges so far (all the stay's documents) reached a limit, the
// ordinary schemes' or, for the rural cooperative scheme (SFXNH0 '1'), the
// rural one, both defaulted from ZS_YBBRFYTSJE and ZS_NBBRFYTSJE; narrowed
// by ward, number, bed, admission or discharge period and centre. A double
// click opens the patient's order query (TfrmBQ_CYBRFYLSCX) on the stay.
#include <QString>

#include "reports/statistics/statistics_window.h"

class QCheckBox;
class QLineEdit;

namespace his {
class TExpandComboBox;
}

namespace his::statistics {

class TFrmZYSF_YBBRFYCJCX : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YBBRFYCJCX(Database& db, QWidget* parent = nullptr);

  void InitConditions();
  void FillCentreList();
  // The checks before a run; false (said, the focus on the offending input)
  // stops it.
  bool CheckConditions();
  // The result's rows in the order of the grid's title marks.
  void SortByTitles();
  // Opens the order query on the current row.
  void DBGridEh1DblClick();
  // The special print's subtitle.
  QString Subtitle() const;

  // The run's select and its binds, and its rows (the age from the birth
  // date); the select is kept for the title sort.
  void Compose(QString& sql, Binds& binds) const;
  GridRowSet Read(Database& db, const QString& sql, const Binds& binds) const;

  TExpandComboBox *EcbBQMC = nullptr, *edYBZXMC = nullptr;
  QLineEdit *edtZYH = nullptr, *EdtCWH = nullptr, *EdtYBFYZE = nullptr, *EdtNBFYZE = nullptr;
  QCheckBox *chkRYRQ = nullptr, *chkCYRQ = nullptr, *chk_DZX = nullptr, *chkYBFYZE = nullptr, *chkNBFYZE = nullptr;
  QDateEdit *QSRQ = nullptr, *ZZRQ = nullptr;

 private:
  mutable QString sql_;
  mutable Binds binds_;
};

}  // namespace his::statistics

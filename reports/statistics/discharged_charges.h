#pragma once
// 出院病人费用报表 (TfrmZYSF_CYBRFY_BB): the charges of the patients
// discharged in a period, a row per patient with the amount of every
// medical-record, invoice or accounting item, the drug share and the
// self-paid, billed and reduced parts, and the total row with the patients
// and their days; SP_ZY_CYBRFY or SP_ZY_CYBRFY_BABB00 read through
// vw_zy_brjsbb_0000001.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

// Blue the insured scheme's patients (fee category 3), green the rural
// cooperative scheme's (their insurance category's SFXNH0 '1').
report_framework::RowColours DischargedRowColours(const GridModel& m, int row);

class TfrmZYSF_CYBRFY_BB : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CYBRFY_BB(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_CYBRFY_BB() override;

  enum class Items { Invoice, MedicalRecord, Accounting };
  Items items() const;
  // "1" first-level accounting items unless the second is chosen.
  QString accountingLevel() const;
  bool byWard() const;
  // The unit sent: the ward's or the department's name, or "所有病区",
  // "所有科室" when blank.
  QString unitText() const;
  // The caption of an item column of the last run; empty when none.
  QString GetItemCaption(const QString& field) const;
  // The patients of the last run.
  int patients() const { return patients_; }
  void ChooseWards(bool wards);

 private:
  friend StatisticsSpec dischargedSpec(TfrmZYSF_CYBRFY_BB* self);
  QString Select() const;
  int patients_ = 0;
  qint64 runBatch_ = 0;  // the batch a run's columns are captioned from
};

}  // namespace his::statistics

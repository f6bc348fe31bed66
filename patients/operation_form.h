#pragma once
// TfrmBQ_SsMzXx "病人手术麻醉信息" (住院手术麻醉信息, Action_ZY_SSMZXX): the
// operations of a stay with their anaesthesia method and date, in the record
// editor of the diagnoses. Any key typed on the operation's code or on the
// anaesthesia opens its lookup over the cell with that key; a pick dates an
// undated row today. A save writes a missing date as the nearest one above
// it; every row may be deleted.
#include "patients/record_editor_form.h"

namespace his::patients {

class TfrmBQ_SsMzXx : public WardRecordEditor {
  Q_OBJECT
 public:
  explicit TfrmBQ_SsMzXx(QWidget* parent = nullptr);

  // The operation lookup (vw_bq_sszd00) and the anaesthesia lookup (bm_mzzd00).
  TInputEditBDE* IedtZDM000 = nullptr;
  TInputEditBDE* IedtZDLB00 = nullptr;

 protected:
  QList<RecordRow> ReadRecords(Database& db, qint64 stayId) override;
  QList<RecordRefusal> CheckRecords(QList<RecordRow>& rows, const WardStay& stay) override;
  void WriteRecords(Database& db, const WardStay& stay, const QList<RecordRow>& rows,
                    const QList<RecordRow>& deleted) override;
  void AfterInsert(RecordRow& row) const override;
  TInputEditBDE* LookupForKey(const QString& field, QChar ch, bool* consumed) override;
  void TakeLookupRow(TInputEditBDE* lookup, int row) override;
};

}  // namespace his::patients

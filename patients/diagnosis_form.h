#pragma once
// TfrmBQ_Diagnose "病人诊断信息" (住院病人疾病诊断, Action_ZY_BRZDXX): the
// diagnoses of a stay kept at the ward side of the cashier's office: the
// category, the ICD code and name, the date and time, the treatment result
// and whether the diagnosis is only suspected. The category, the code, the
// result and the suspected flag come from lookups the space key opens over
// their cells; the date and the time are typed. A new row is of category "4"
// with today's date and time; the main diagnosis ("3") is not deleted on its
// own, and a save needs one (unless ZY_BRJBZDJMBXZCYZDLR says otherwise) and
// never takes two.
#include "patients/record_editor_form.h"

namespace his::patients {

class TfrmBQ_Diagnose : public WardRecordEditor {
  Q_OBJECT
 public:
  explicit TfrmBQ_Diagnose(QWidget* parent = nullptr);

  TInputEditBDE* IedtZDLB00 = nullptr;
  TInputEditBDE* IedtZDM000 = nullptr;
  TInputEditBDE* IedtZLXG00 = nullptr;
  TInputEditBDE* IedtSFYZ00 = nullptr;

 protected:
  QList<RecordRow> ReadRecords(Database& db, qint64 stayId) override;
  QList<RecordRefusal> CheckRecords(QList<RecordRow>& rows, const WardStay& stay) override;
  void WriteRecords(Database& db, const WardStay& stay, const QList<RecordRow>& rows,
                    const QList<RecordRow>& deleted) override;
  void AfterInsert(RecordRow& row) const override;
  void AddDefaults(RecordRow& row) override;
  bool MayDeleteInBrowse(const RecordRow& row) override;
  TInputEditBDE* LookupForKey(const QString& field, QChar ch, bool* consumed) override;
  void TakeLookupRow(TInputEditBDE* lookup, int row) override;
};

}  // namespace his::patients

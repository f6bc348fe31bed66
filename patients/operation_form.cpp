/*
 * Supplies the ward record editor with what is particular to a stay's operations. The constructor
 * gives the base class the grid columns and the other record fields, and registers two lookups.
 * Reading, checking and writing pass straight to free functions on the operation records. While a
 * row is edited, LookupForKey chooses the lookup for a column and TakeLookupRow copies the picked
 * row back into the grid.
 */
#include "patients/operation_form.h"

#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/widgets/lookup_edit.h"

namespace his::patients {

TfrmBQ_SsMzXx::TfrmBQ_SsMzXx(QWidget* parent)
    : WardRecordEditor(QStringLiteral("frmBQ_SsMzXx"), QStringLiteral("病人手术麻醉信息"),
                       {{"SSBH00", "手术编码", true, 20},
                        {"SSMC00", "手术名称"},
                        {"MZMC00", "麻醉方式", true, 40},
                        {"SSRQ00", "手术日期", true, 10}},
                       {"ID0000", "BRID00", "ZYID00", "MZBH00", "YGBH00"}, parent) {
  IedtZDM000 = new TInputEditBDE(this);
  IedtZDM000->setObjectName(QStringLiteral("IedtZDM000"));
  // The order of the columns listed here is the order TakeLookupRow reads them in: code at 0, name
  // at 1. Change both places together.
  IedtZDM000->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_BQ_SSZD00"),
      {"SSBH00", "手术编码", "80", "是", "SSMC00", "手术名称", "180", "是", "PYSM00", "拼音首码", "70", "是", "WBSM00",
       "五笔首码", "70", "是"},
      "SSBH00", "SSMC00", "PYSM00", "WBSM00");
  IedtZDM000->QueryOption.RecordNumber = 30;
  IedtZDLB00 = new TInputEditBDE(this);
  IedtZDLB00->setObjectName(QStringLiteral("IedtZDLB00"));
  // The name comes first here, the reverse of the operation lookup, so TakeLookupRow takes the
  // name from 0 and the code from 1.
  IedtZDLB00->QueryOption = TQueryOption::Over(
      QStringLiteral("BM_MZZD00"),
      {"MZMC00", "麻醉名称", "120", "是", "MZBH00", "编号", "60", "是", "PYSM00", "拼音首码", "70", "是", "WBSM00",
       "五笔首码", "70", "是"},
      "MZBH00", "MZMC00", "PYSM00", "WBSM00");
  IedtZDLB00->QueryOption.RecordNumber = 15;
  IedtZDLB00->InputFieldIndex = svMC;
  AddLookup(IedtZDM000);
  AddLookup(IedtZDLB00);
}

QList<RecordRow> TfrmBQ_SsMzXx::ReadRecords(Database& db, qint64 stayId) { return LoadOperations(db, stayId); }

QList<RecordRefusal> TfrmBQ_SsMzXx::CheckRecords(QList<RecordRow>& rows, const WardStay& stay) {
  return ValidateOperations(rows, stay, Session().OperatorId);
}

void TfrmBQ_SsMzXx::WriteRecords(Database& db, const WardStay&, const QList<RecordRow>& rows,
                                 const QList<RecordRow>& deleted) {
  SaveOperations(db, rows, deleted);
}

void TfrmBQ_SsMzXx::AfterInsert(RecordRow& row) const { row.values["SSMC00"] = QStringLiteral(" "); }

TInputEditBDE* TfrmBQ_SsMzXx::LookupForKey(const QString& field, QChar, bool* consumed) {
  *consumed = false;
  // Columns without a lookup get nullptr; consumed stays false in all cases, so the typed key is
  // not reported as used up.
  if (field == QLatin1String("SSBH00")) return IedtZDM000;
  if (field == QLatin1String("MZMC00")) return IedtZDLB00;
  return nullptr;
}

void TfrmBQ_SsMzXx::TakeLookupRow(TInputEditBDE* lookup, int row) {
  const QStringList& r = lookup->ResultFields;
  // A pick dates a row that has no date yet; an operation already dated
  // keeps its day.
  if (Records()->row(row).text("SSRQ00").isEmpty()) Records()->setField(row, "SSRQ00", GetServerDateText());
  if (lookup == IedtZDM000) {
    Records()->setField(row, "SSBH00", r.value(0).trimmed());
    Records()->setField(row, "SSMC00", r.value(1).trimmed());
  } else {
    Records()->setField(row, "MZBH00", r.value(1).trimmed());
    Records()->setField(row, "MZMC00", r.value(0).trimmed());
  }
}

}  // namespace his::patients

/*
 * Supplies the diagnosis-specific parts of the ward record editor: columns, lookups, defaults and
 * the rules for saving and deleting. Loading, validation and writing are handed to the diagnosis
 * service functions, while this class adds the session's operator and a system parameter to the
 * check. A picked lookup row is written back as a pair, the code in one column and its name in
 * another, so the two have to be changed together.
 */
#include "patients/diagnosis_form.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/widgets/lookup_edit.h"

namespace his::patients {

namespace {

// A lookup over a code table of the schema: name and code shown, searched by code.
TInputEditBDE* CodeLookup(QWidget* form, const char* name, const QString& table) {
  auto* e = new TInputEditBDE(form);
  e->setObjectName(QString::fromLatin1(name));
  // The column list runs in fours: column, heading, width and a flag. MC0000 stands before DM0000,
  // so the result holds the name at 0 and the code at 1; TakeLookupRow depends on that order.
  e->QueryOption = TQueryOption::Over(table, {"MC0000", "名称", "120", "是", "DM0000", "代码", "60", "是"}, "DM0000",
                                      "MC0000", "DM0000", "DM0000");
  e->QueryOption.RecordNumber = 15;
  e->InputFieldIndex = svBM;
  return e;
}

}  // namespace

TfrmBQ_Diagnose::TfrmBQ_Diagnose(QWidget* parent)
    : WardRecordEditor(QStringLiteral("frmBQ_Diagnose"), QStringLiteral("病人诊断信息"),
                       {{"ZDLBMC", "诊断类别"},
                        {"ZDM000", "诊断码"},
                        {"ZDMC00", "诊断名称"},
                        {"ZDRQ00", "诊断日期", true, 10},
                        {"ZDSJ00", "诊断时间", true, 8},
                        {"ZLXGMC", "治疗效果"},
                        {"SFYZMC", "是否疑诊"}},
                       {"ZWXM00", "ID0000", "BRID00", "ZYID00", "ZDLB00", "ZLXG00", "SFYZ00", "YGBH00"}, parent) {
  IedtZDLB00 = CodeLookup(this, "IedtZDLB00", QStringLiteral("XT_ZDLB00"));
  IedtZLXG00 = CodeLookup(this, "IedtZLXG00", QStringLiteral("XT_ZLXG00"));
  IedtSFYZ00 = CodeLookup(this, "IedtSFYZ00", QStringLiteral("XT_SFYZ00"));
  IedtZDM000 = new TInputEditBDE(this);
  IedtZDM000->setObjectName(QStringLiteral("IedtZDM000"));
  // Here the code comes first and the name second, the reverse of CodeLookup, which is why
  // TakeLookupRow treats this lookup in a branch of its own.
  IedtZDM000->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_XT_ICD000"),
      {"ICD900", "ICD9码", "80", "是", "JBMC00", "疾病名称", "160", "是", "PYSM00", "拼音首码", "70", "是", "WBSM00",
       "五笔首码", "70", "是"},
      "ICD900", "JBMC00", "PYSM00", "WBSM00");
  IedtZDM000->QueryOption.RecordNumber = 30;
  for (TInputEditBDE* e : {IedtZDLB00, IedtZDM000, IedtZLXG00, IedtSFYZ00}) AddLookup(e);
}

QList<RecordRow> TfrmBQ_Diagnose::ReadRecords(Database& db, qint64 stayId) { return LoadDiagnoses(db, stayId); }

QList<RecordRefusal> TfrmBQ_Diagnose::CheckRecords(QList<RecordRow>& rows, const WardStay& stay) {
  // A missing parameter counts as "N", which makes the main diagnosis required; any other value
  // drops that demand.
  const bool mainRequired = StoreParam(QStringLiteral("ZY_BRJBZDJMBXZCYZDLR"), QStringLiteral("N")) == QLatin1String("N");
  return ValidateDiagnoses(rows, stay, Session().OperatorId, mainRequired);
}

void TfrmBQ_Diagnose::WriteRecords(Database& db, const WardStay& stay, const QList<RecordRow>& rows,
                                   const QList<RecordRow>& deleted) {
  SaveDiagnoses(db, stay.stayId, rows, deleted);
}

void TfrmBQ_Diagnose::AfterInsert(RecordRow& row) const {
  // The name is only a blank while the code is already set, so the row has a category before the
  // cashier picks one; the category lookup later replaces both.
  row.values["ZDLBMC"] = QStringLiteral(" ");
  row.values["ZDLB00"] = QString::fromLatin1(kNewDiagnosisCategory);
}

void TfrmBQ_Diagnose::AddDefaults(RecordRow& row) {
  // One reading of the server clock feeds both fields, so a row added around midnight cannot pair
  // one day's date with the next day's time. 5 March 2024, 09:07:03 gives "20240305" and
  // "09:07:03".
  const QDateTime now = database().serverNow();
  row.values["ZDRQ00"] = now.toString(QStringLiteral("yyyyMMdd"));
  row.values["ZDSJ00"] = now.toString(QStringLiteral("HH:mm:ss"));
}

bool TfrmBQ_Diagnose::MayDeleteInBrowse(const RecordRow& row) {
  // The category code decides, not the name shown in the cell.
  if (row.text("ZDLB00") != QLatin1String(kMainDiagnosis)) return true;
  ShowErrorBox(QStringLiteral("主要诊断不能删除!"));
  return false;
}

TInputEditBDE* TfrmBQ_Diagnose::LookupForKey(const QString& field, QChar ch, bool* consumed) {
  // Other characters leave *consumed untouched. A space is consumed in whatever column it is
  // typed, even where no lookup exists and null is returned.
  if (ch != QLatin1Char(' ')) return nullptr;
  *consumed = true;
  if (field == QLatin1String("ZDLBMC")) return IedtZDLB00;
  if (field == QLatin1String("ZDM000")) return IedtZDM000;
  if (field == QLatin1String("ZLXGMC")) return IedtZLXG00;
  if (field == QLatin1String("SFYZMC")) return IedtSFYZ00;
  return nullptr;
}

void TfrmBQ_Diagnose::TakeLookupRow(TInputEditBDE* lookup, int row) {
  const QStringList& r = lookup->ResultFields;
  if (lookup == IedtZDM000) {
    // Code and name are set together so that a new code never stands beside the old name. value()
    // yields an empty string for a field the lookup did not return, which then clears the cell.
    Records()->setField(row, "ZDM000", r.value(0).trimmed());
    Records()->setField(row, "ZDMC00", r.value(1).trimmed());
    return;
  }
  // The code tables give the name first, then the code.
  const QString code = r.value(1).trimmed(), name = r.value(0).trimmed();
  if (lookup == IedtZDLB00) {
    Records()->setField(row, "ZDLB00", code);
    Records()->setField(row, "ZDLBMC", name);
  } else if (lookup == IedtZLXG00) {
    Records()->setField(row, "ZLXG00", code);
    Records()->setField(row, "ZLXGMC", name);
  } else if (lookup == IedtSFYZ00) {
    Records()->setField(row, "SFYZ00", code);
    Records()->setField(row, "SFYZMC", name);
  }
}

}  // namespace his::patients

#pragma once
// Single-value reads of master data and of the schema's functions, and the
// recording of service-evaluation events. Database errors pass to the caller
// as DbError unless a routine says otherwise; every value reaches SQL bound.

#include <QString>

namespace his {

// Session().BedNoPrefix := the trimmed CHQZ00 of the department with that name
// and/or number; empty when both are blank or no row matches. A number that
// is no number throws DbError.
void LoadBedNoPrefix(const QString& deptName, const QString& deptNo);
// BMMC00 of the department; empty without a row.
QString GetDeptName(double deptNo);
// The operator's payment-method restriction (SF_ZY_YGXZZF): "Y" for none,
// else the allowed method codes as a list of quoted codes ("'1','2'").
QString GetOperatorPayLimit(double operatorId, double kind);
// A second-level parameter (SF_ZY_GETTWOCS): its value for the first-level
// value, or the default.
QString GetTwoLevelParam(const QString& firstValue, const QString& name, const QString& defaultValue);
// A general-dictionary value (SF_SF_TYZD00); empty without an entry.
QString GetDictValue(const QString& dictName, const QString& key);
// Session().NonTaxBillOn := the dictionary switch of the non-tax bill interface.
void LoadNonTaxBillFlag();

// The value of a system parameter read directly by its name (the first row),
// as the working forms read single parameters; empty without a row.
QString ReadSystemParamByName(const QString& name);

// When SF_SFKQPJXT is "Y": records one evaluation event through SP_SF_PJXTSJ.
// A refusal shows "插入评价数据失败". The event never commits or rolls back the
// caller's open transaction: on PostgreSQL it is written and committed on a
// connection of its own; on SQLite it joins the caller's open transaction (or
// commits at once when none is open).
void LogEvaluationEvent(const QString& address, const QString& kind, double patientId, double operatorId,
                        double documentNo);
// Whether the evaluation module is switched on ('评价系统模块维护', YXBZ00 "1");
// false unless SF_SFKQPJXT is "Y".
bool IsEvaluationModuleOn(const QString& moduleNo);

}  // namespace his

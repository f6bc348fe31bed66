#pragma once
// TfrmZYSF_ZYRiQingDanCir_KS "住院病人费用明细信息查询": service half. The
// listing of the daily bills (the filter is the special summary's bound
// prefixes), one bill's lines with their ordering and executing departments,
// and that bill on TfrmZYSF_RQDKSMX_Preview.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>

#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"

namespace his::daily_bills {

// One listed bill: a stay's list number, and in the mother-and-baby mode the
// row's YEXM00 ("全部" the mother's own charges).
struct DepartmentBillKey {
  QString listNo;
  QString inpatientNo;
  qint64 stayId = 0;
  bool motherInfant = false;
  QString infant;
};
// QueryBills' statement over `view`: the filter, in the mother-and-baby mode
// the choice (0 全部, 1 母亲, 2 婴儿), ordered by ward, list number and number.
BillListingSql DepartmentBillsSql(const QString& view, const BillWhere& where, bool motherInfant, int choice);
// The bill's lines of VW_ZY_FYMXKS, ordered by invoice item and executing
// department.
BillListingSql DepartmentBillLinesSql(const DepartmentBillKey& key);
// The bill on TfrmZYSF_RQDKSMX_Preview, on the operator's paper.
FilledBill FillDepartmentDetail(Database& db, const BillPrintSettings& settings, const QString& view,
                                const DepartmentBillKey& key);

}  // namespace his::daily_bills

#pragma once
// The lists of stays over a period of days, each a window on the statistics
// frame:
//   病人取消出入院查询  the cancelled admissions and discharges (VW_ZY_QXRCY0);
//   转区病人情况查询    the ward transfers (VW_ZY_BRLDXX), re-run as the ward's
//                       text or "在院病人(&Z)" changes;
//   病人住院情况统计    the admissions (VW_ZY_ZYDJB0) with "共 n 次";
//   擅自出院病人统计    the patients who left without settling
//                       (VW_SF_ZYSZBRCYTJ) with their own settlements'
//                       invoice numbers ("/A001/A002"), printed with a boxed
//                       total row;
//   住院病人费别修改查询 the fee-category changes (BM_BRCZRZ);
//   住院包床明细查询    the kept beds that start in the period (VW_ZY_BCXXCX),
//                       their days counted at both ends.
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

TfrmStatisticsWindow* NewCancellationList(Database& db);   // TfrmZYSF_QXRCY0_TJ0000
TfrmStatisticsWindow* NewTransferList(Database& db);       // TfrmZYSF_BQLDQK
TfrmStatisticsWindow* NewAdmissionList(Database& db);      // TfrmZYSF_BRZYQK_BB0000
TfrmStatisticsWindow* NewAbscondedList(Database& db);      // TfrmZYSF_SZCYBR_TJ0000
TfrmStatisticsWindow* NewFeeChangeList(Database& db);      // TfrmZYSF_BRFBXG_CX
TfrmStatisticsWindow* NewKeptBedList(Database& db);        // TFrmZYSF_bcmxcx

}  // namespace his::statistics

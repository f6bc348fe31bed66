#pragma once
// POS刷卡流水账查询 (TFrmMZSF_POSLSZCX): the bank terminal's journal of the
// deposits paid and refunded by card, by period, cashier, branch, kind of
// transaction and outcome; cancelled rows red, completed black, pending blue.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec PosJournalSpec();
report_framework::TfrmReportWindow* NewPosJournal(Database& db);

// The kind and state codes a transaction-kind choice selects ("-1": any); a
// text that is none of the choices selects nothing (both empty).
std::pair<QString, QString> PosChoiceCodes(const QString& choice);

}  // namespace his::income

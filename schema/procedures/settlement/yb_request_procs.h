#pragma once
// The batch of prepared insurance lines that the request procedures share.
#include <QString>

#include <QStringList>

#include "core/db/database.h"
#include "core/db/stored_proc.h"
#include "settlement/yb_settle_request.h"

namespace his::schema::procedures {

// Which charges of a stay one batch carries (the request writer's range).
using settlement::YBBatchRange;

// The rule of the approval check, which the list of a stay's charges that
// need approval shares: the stay's unsettled charge lines (a, of the
// documents d) whose items (c) the insurer pays only under an approval
// (JSXM00 '2') priced from ZY_CLXMSPDJSX up. The text from "from" on; its
// binds (:lvZYID00, :lvDJ) go into `b`.
QString LinesNeedingApproval(Database& db, qint64 stay, Binds& b);

// Fills BM_ZYCFMX_TEMP00 (one line per charge line) and BM_ZYCF00_TEMP00
// (totals per invoice item and coverage) under a new batch number.
qint64 PrepareYBBatch(Database& db, const YBBatchRange& range);

// The insurer's answer as columns of an insert: the named amounts (AD_ +
// the column), then YBYL01..YBYL49 and YBSM01..YBSM08, all bound.
void AddInsurerAnswer(ProcCall& c, const QStringList& amounts, QStringList& cols, QStringList& vals, Binds& b);

}  // namespace his::schema::procedures

#pragma once
// "参保人员费用结算表": the insured inpatient's statement of one settlement
// that the insurance scheme asks for, found by the invoice's printed serial:
// identity, stay, the costs by fee item split into insured and self-paid
// parts, the payers, and the insured cost of the calendar year to date. It
// is the hospital's template "参保人员住院费用结算报表" (a layout of
// layouts/), its memos filled by name and previewed; printing is done from
// the preview.
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his::printing {
class LayoutForm;
class TFormRpPreview;
}  // namespace his::printing

namespace his::settlement {

extern const QString kInsuredStatementTemplate;  // "参保人员住院费用结算报表"

// Every memo the statement fills, in the order of the statement.
QStringList InsuredStatementMemos();

// The memos' texts for the settlement whose invoice has that serial: dates
// "YYYY-MM-DD", amounts "0.00"; a fee item's pair only when a charge line's
// trimmed name is one of the statement's (the last such line wins). Empty
// when no settlement has that invoice.
QHash<QString, QString> InsuredStatementValues(Database& db, const QString& serial, const QString& hospitalName);

// Fills the template with the values.
void FillInsuredStatement(printing::LayoutForm& form, const QHash<QString, QString>& values);

// The statement's window: the template missing shows "模板不存在，请与管理员联系";
// a template lacking a memo is refused naming it; otherwise the filled
// statement in the bill preview window (nullptr when nothing is shown).
printing::TFormRpPreview* PreviewInsuredStatement(Database& db, const QString& serial, const QString& hospitalName);

}  // namespace his::settlement

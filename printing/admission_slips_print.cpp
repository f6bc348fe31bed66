#include "printing/admission_slips_print.h"

#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "printing/admission_slips_service.h"
#include "printing/layout_form.h"
#include "printing/print_job.h"
#include "printing/printer_roles_service.h"

namespace his::printing {

namespace {

const char kSlipLayout[] = "TfrmZYSF_PrintSZLYTZSheet";
const char kFrontPageLayout[] = "TfrmZYSF_PrintCYTZD0";

// The notice, the front page and the charge slip are reports: no overprint.
void PreviewPlain(const LayoutForm& form, const QString& page) {
  BillPreviewRequest r;
  r.kind = QStringLiteral("9");
  r.hideOverprintBox = true;
  form.Preview(page, r);
}

void SetValues(LayoutForm& form, const QHash<QString, QString>& values) {
  for (auto it = values.begin(); it != values.end(); ++it) form.SetValue(it.key(), it.value());
}

}  // namespace

void PrintSZLYNotice(Database& db, qint64 stay, const QString& operatorName) {
  std::optional<SZLYNoticeLines> lines;
  try {
    lines = ReadSZLYNotice(db, stay);
  } catch (const DbError& e) {
    ShowErrorBox(QStringLiteral("擅自离院通知单无法打印：") + e.text());
    return;
  }
  if (!lines) {
    ShowErrorBox(QStringLiteral("擅自离院通知单无法打印：没有找到该病人的住院记录！"));
    return;
  }
  auto form = OpenLayoutForm<LayoutForm>(QString::fromLatin1(kSlipLayout));
  if (!form) return;
  form->ClearValues();
  form->SetValue(QStringLiteral("qrlbCZY000"), operatorName);
  form->SetValue(QStringLiteral("QRLabel5"), lines->stayLine);
  form->SetValue(QStringLiteral("QRLabel6"), lines->settlementLine);
  PreviewPlain(*form, QStringLiteral("QuickRep1"));
}

void PrintBASYPatientInfo(Database& db, qint64 stay, const FrontPageSettings& settings) {
  std::optional<QHash<QString, QString>> values;
  try {
    values = ReadFrontPageValues(db, stay, settings.siteId, settings.insuranceIdSites);
  } catch (const DbError& e) {
    ShowErrorBox(QStringLiteral("病案首页无法打印：") + e.text());
    return;
  }
  if (!values) {
    ShowErrorBox(QStringLiteral("病案首页无法打印：没有找到该病人的住院信息！"));
    return;
  }
  auto form = OpenLayoutForm<LayoutForm>(QString::fromLatin1(kFrontPageLayout));
  if (!form) return;
  const FrontPageMargins m = FrontPageMarginsOf(settings.sfdybasy);
  PageSetup setup;
  setup.top = m.top;
  setup.left = m.left;
  form->SetPageSetup(QStringLiteral("QuickRep2"), setup);
  form->ClearValues();
  SetValues(*form, *values);
  PreviewPlain(*form, QStringLiteral("QuickRep2"));
}

namespace {

// Prints one slip per accounting item, each in a transaction of its own: the
// serial row stays locked from its read until the printed slip's serial is
// raised and committed. A slip that fails leaves its serial unused and stops
// the run, saying how many were printed.
void PrintTreatmentSlips(Database& db, LayoutForm& form, PatientId patient, ChargeDocumentNo document,
                         const QString& operatorBadge) {
  QStringList groups;
  try {
    groups = ReadSlipGroups(db, patient, document);
  } catch (const DbError& e) {
    ShowErrorBox(QStringLiteral("诊疗单无法打印：") + e.text());
    return;
  }
  if (groups.isEmpty()) return;
  ShowInfoBox(QStringLiteral("请准备好打印机,放入诊疗单打印( 共%1 张)!").arg(groups.size()));
  int printed = 0;
  for (const QString& item : groups) {
    QString error;
    try {
      TransactionGuard tx(db);
      const auto slip = LockSlip(db, patient, document, item, operatorBadge);
      if (!slip) continue;
      form.ClearValues();
      SetValues(form, *slip);
      error = PrintOnCurrentPrinter(form.Prepare(QStringLiteral("QuickRep2")));
      if (error.isEmpty()) {
        AdvanceSlipSerial(db, item);
        tx.commit();
        ++printed;
        continue;
      }
    } catch (const DbError& e) {
      error = e.text();
    }
    ShowErrorBox(QStringLiteral("诊疗单打印失败（共 %1 张，已打印 %2 张）：%3").arg(groups.size()).arg(printed).arg(error));
    return;
  }
}

}  // namespace

void PrintJZDSlips(Database& db, PatientId patient, ChargeDocumentNo document, const ChargeSlipSettings& settings) {
  if (settings.printSlips) {
    auto slips = OpenLayoutForm<LayoutForm>(QString::fromLatin1(kSlipLayout));
    if (!slips) return;
    // The slips are papers of the other-documents printer.
    PrintWithRolePrinter(Session().OtherPrinter,
                         [&] { PrintTreatmentSlips(db, *slips, patient, document, settings.operatorBadge); });
  }
  if (!settings.previewChargeSlip) return;
  // A form of its own: blanking the slips' labels blanks every value field,
  // and the charge slip's lines and total are value fields filled from its
  // data set.
  auto form = OpenLayoutForm<LayoutForm>(QString::fromLatin1(kSlipLayout));
  if (!form) return;
  std::optional<ChargeSlip> slip;
  try {
    slip = ReadChargeSlip(db, patient, document, settings.hospitalName);
  } catch (const DbError& e) {
    ShowErrorBox(QStringLiteral("住院记帐单无法预览：") + e.text());
    return;
  }
  if (!slip) {
    ShowErrorBox(QStringLiteral("住院记帐单无法预览：没有找到单据 %1 的记帐信息！").arg(document.value));
    return;
  }
  SetValues(*form, slip->header);
  form->SetData(QStringLiteral("QuickRep3"), slip->lines);
  PreviewPlain(*form, QStringLiteral("QuickRep3"));
}

}  // namespace his::printing

/*
 * Lets the user tick which of a stay's bills go into one summary and prints it. The caller
 * supplies the request and the offered bills; showing the dialog ticks them all, and the OK button
 * turns the ticks into the selection. The print mode then chooses between the coded summary, which
 * asks for a discharge date and may switch printers, and the template, which does neither.
 */
#include "daily_bills/summary_bill_form.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_window_widgets.h"
#include "printing/layout.h"

namespace his::daily_bills {

TfrmZYSF_SelectHZZYRQDNo::TfrmZYSF_SelectHZZYRQDNo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_SelectHZZYRQDNo"));
  setWindowTitle(QStringLiteral("选择汇总打印的清单号"));
  // The dialog is deleted when it ends, so the caller can't read the selection from it afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  CKListBox = new QListWidget(this);
  CKListBox->setObjectName(QStringLiteral("CKListBox"));
  main->addWidget(CKListBox);
  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton(QStringLiteral("全选"), this);
  Button2 = new QPushButton(QStringLiteral("全弃"), this);
  btnSelectOK = new QPushButton(QStringLiteral("确定(&S)"), this);
  BitBtn2 = new QPushButton(QStringLiteral("取消(&Q)"), this);
  for (QPushButton* b : {Button1, Button2, btnSelectOK, BitBtn2}) buttons->addWidget(b);
  main->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(btnSelectOK, &QPushButton::clicked, this, [this] { btnSelectOKClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

// The list items and offered_ must keep the same order and length, because btnSelectOKClick
// matches ticks to bills by position alone.
void TfrmZYSF_SelectHZZYRQDNo::SetOfferedBills(const std::vector<OfferedBill>& bills) {
  offered_ = bills;
  CKListBox->clear();
  for (const OfferedBill& b : bills) {
    auto* item = new QListWidgetItem(b.itemText(), CKListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TfrmZYSF_SelectHZZYRQDNo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

// Runs at each show, so ticks changed before the dialog was hidden are all set again. SortByGJBM
// is read here and used only by PrintHZQD.
void TfrmZYSF_SelectHZZYRQDNo::FormShow() {
  SortByGJBM = StoreParam(QStringLiteral("ZY_HZRQDDYMXYXAGJBMPX"), QStringLiteral("Y"));
  Button1Click();
}

void TfrmZYSF_SelectHZZYRQDNo::Button1Click() {
  for (int i = 0; i < CKListBox->count(); ++i) CKListBox->item(i)->setCheckState(Qt::Checked);
}

void TfrmZYSF_SelectHZZYRQDNo::Button2Click() {
  for (int i = 0; i < CKListBox->count(); ++i) CKListBox->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmZYSF_SelectHZZYRQDNo::btnSelectOKClick() {
  std::vector<bool> ticked;
  for (int i = 0; i < CKListBox->count(); ++i) ticked.push_back(CKListBox->item(i)->checkState() == Qt::Checked);
  selection = BuildSummarySelection(offered_, ticked);
  // With nothing ticked the dialog stays open for another try.
  if (selection.empty()) {
    ShowCaptionedBox(QStringLiteral("打印错误"), QStringLiteral("请先选择一个清单号!"), BoxPlain);
    return;
  }
  try {
    if (printMode_ == QLatin1String("1")) PrintHZQDNew();
    else PrintHZQD();
  } catch (const printing::LayoutError& e) {
    // After a layout error the dialog still closes through accept below, whereas a database error
    // returns and keeps it open with its ticks.
    printing::ShowLayoutError(e);
  } catch (const DbError& e) {
    ShowDbError(windowTitle(), QStringLiteral("打印汇总清单失败"), e.text());
    return;
  }
  accept();
}

void TfrmZYSF_SelectHZZYRQDNo::PrintHZQD() {
  // The discharge date is asked before anything is read or printed, until
  // it is a date or left blank (a cancelled prompt leaves it out).
  QString typed;
  for (;;) {
    QString answer;
    if (!ShowInputBox(kDischargePrompt, &answer)) break;
    // An empty optional means the answer was refused and the question is put again; a blank answer
    // comes back as a date text that is empty, which ends the loop.
    if (const std::optional<QString> date = DischargeDateOf(answer)) {
      typed = *date;
      break;
    }
    ShowCaptionedBox(QStringLiteral("提示"), kDischargeDateRefused, BoxWarning);
  }
  // Works on a copy, so the centre and sort settings of this print don't stay in the caller's
  // request.
  SummaryRequest r = request;
  r.byInsuranceCentre = r.byInsuranceCentre || byYBZX_;
  r.sortByNationalCode = SortByGJBM.trimmed() == QLatin1String("Y");
  const BillPrintSettings settings = SessionBillPrintSettings();
  const QString discharge = DischargeText(HisDb(), r.stayId, typed);
  FilledBill bill = FillSummaryBill(HisDb(), settings, r, selection, discharge);
  const QString& family = settings.layoutFamily;
  // The summary of codes and ratios goes to the daily-bill printer when
  // asked (a failed switch prints on the printer before it), and that
  // printer comes back also when the print fails.
  BillPrintRun run = BillPrinterRun(settings);
  // This list is wider than QueryBillUsesBillPrinter: BVNRK switches printers for the summary too,
  // though not for the single bill.
  run.useBillPrinter = settings.billPrinterFirst && (family == QLatin1String("YN") || family == QLatin1String("YNNOZFBL") ||
                                                     family == QLatin1String("BVNRK"));
  // The bill is moved out, so the output may run only once, and it refers to a local, so it must
  // run before this method returns.
  run.output = [&](bool direct) { OutputBill(std::move(bill), direct); };
  RunBillPrint(run);
}

// The request goes on unchanged: byYBZX_ and SortByGJBM have no effect on the template. The false
// asks for no direct output.
void TfrmZYSF_SelectHZZYRQDNo::PrintHZQDNew() {
  // Templates lie in the program's layouts folder, never the working folder.
  OutputBill(FillSummaryTemplate(HisDb(), SessionBillPrintSettings(), request, selection), false);
}

}  // namespace his::daily_bills

#pragma once
// PrintJZDSlips(charge document, patient): the treatment and charge slips of
// a saved charge document. Receipt and invoice printing installs the printer;
// until it does, nothing is printed. Charge entry calls it after the commit,
// so a printing failure never undoes a charge.
#include <QtGlobal>
#include <functional>

namespace his::charges {

using JZDSlipPrinter = std::function<void(qint64 document, qint64 patient)>;
void SetJZDSlipPrinter(JZDSlipPrinter printer);
void PrintJZDSlips(qint64 document, qint64 patient);

}  // namespace his::charges

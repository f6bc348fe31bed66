#pragma once
// How the charge forms open one another: a working form goes into the main
// window's MDI area when there is one (else it is shown as a window of its
// own); the charge finder is reopened by charge entry after a save; the
// finder hands a stay to charge entry.
#include <QString>
#include <QVariantMap>

class QWidget;

namespace his {
class TfrmOperateModel;
}

namespace his::charges {

void ShowWorkingForm(TfrmOperateModel* form);
// A new charge finder in the given mode, shown.
QWidget* OpenChargeFinder(const QString& mode);

}  // namespace his::charges

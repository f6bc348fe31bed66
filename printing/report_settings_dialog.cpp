/*
 * Shows a prepared report's title, page count and paper in a small form where the title can be
 * edited. The values are copied in when the dialog is built and the report itself is not written
 * to: the caller reads Title() after an accepted exec() and stores it.
 */
#include "printing/report_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::printing {

namespace {
// The first page stands for the whole report. A size of 210 by 297 reads "210.0 x 297.0 毫米"; a
// report without pages gives "无".
QString paperText(const PreparedReport& report) {
  if (report.pages.empty()) return QStringLiteral("无");
  const QSizeF s = report.pages.front().size;
  return QStringLiteral("%1 x %2 毫米").arg(s.width(), 0, 'f', 1).arg(s.height(), 0, 'f', 1);
}
}  // namespace

ReportSettingsDialog::ReportSettingsDialog(const PreparedReport& report, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReportSettingsDialog"));
  setWindowTitle(QStringLiteral("报表设置"));
  auto* form = new QFormLayout;
  edTitle = new QLineEdit(report.title, this);
  lbPages = new QLabel(QString::number(report.pages.size()), this);
  lbPaper = new QLabel(paperText(report), this);
  form->addRow(QStringLiteral("标题:"), edTitle);
  form->addRow(QStringLiteral("页数:"), lbPages);
  form->addRow(QStringLiteral("纸张:"), lbPaper);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定(&Y)"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Outer blanks are dropped, so a title of blanks alone comes back empty.
QString ReportSettingsDialog::Title() const { return edTitle->text().trimmed(); }

}  // namespace his::printing

#pragma once
// ReportSettingsDialog "报表设置": the settings of a prepared report that can
// still change once its pages are made. The title is the document's name in
// the printer's queue, in a PDF and in a saved ".QR" file.

#include <QDialog>

#include "printing/prepared_report.h"

class QLineEdit;
class QLabel;

namespace his::printing {

class ReportSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReportSettingsDialog(const PreparedReport& report, QWidget* parent = nullptr);

  QString Title() const;

  QLineEdit* edTitle = nullptr;
  QLabel* lbPages = nullptr;
  QLabel* lbPaper = nullptr;
};

}  // namespace his::printing

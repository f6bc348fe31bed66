#pragma once
// "系统参数设置": the operator's own settings (input method, lookup
// behaviour, print modes, tool bar, invoicing system) beside a few system
// parameters shown for reference. Saved through SP_ZY_PARAMS_SETUP0.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/db/database.h"

namespace his {

// The values the form shows and saves, as the session holds them.
struct OperatorSettings {
  QString ImeName;
  QString LookupCodeKindText;
  QString LookupMatchModeText;  // "Y": prefix match
  int LookupRowLimit = 10;
  QString ReceiptNoMode;        // ZY_PJHSC0
  QString ShowToolbar;          // "Y"/"N"
  QString InvoicePrintMode;     // "N": preview first
  QString YJJReceiptPrintMode;
  QString HandInSlipMode = "N";
  QString DailyBillForm;
  QString ParamMRNZYH;          // ZY_MRNZYH
  QString PrintYBInvoice;       // ZY_DYYBFP: "0" prints
  QString ParamYBJSTKD;         // ZY_YBJSTKD
  QString InvoicingSystemOn = "N";
  QString StatStartTime;
  QString StatEndTime;
  QString YBExchangeDir;
  QString CardPortInUse = "0";
  QString ParamZYJKDGS0 = "0";
};

// The lookup kind captions in order of their numbers 0 to 3.
const QStringList& LookupCodeKindCaptions();
int LookupCodeKindFromText(const QString& text);
// The match of lookup edits: prefix for "Y", contains otherwise.
enum class LookupMatch { Prefix, Contains };
LookupMatch LookupMatchFromText(const QString& yn);

// What the form shows: the session's values of the operator settings and
// of the few system parameters beside them.
OperatorSettings SessionOperatorSettings();
// The session's lookup match number (0 prefix, 1 contains) of a match text.
int LookupMatchModeOf(const QString& yn);

// The input methods of this desktop (never empty).
QStringList InstalledInputMethods();

// The command: the form on the session's settings, shown modally;
// true when the settings were saved (the caller then refreshes the tool bar).
bool ShowOperatorSettings(QWidget* mainWindow);

class TfrmZYSF_SysParams : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SysParams(const OperatorSettings& current, QWidget* parent = nullptr);
  // On the session's settings.
  explicit TfrmZYSF_SysParams(QWidget* parent = nullptr);

  QComboBox* edInputMethod;
  QComboBox* edInputMethodType;
  QComboBox* edPPFX00;
  QSpinBox* edJLS000;
  QCheckBox* ckPJHSC0;
  QCheckBox* ckShowKJ;
  QRadioButton* ckFPPreview;
  QRadioButton* RadioButton1;
  QRadioButton* ckMZYJJPreview;
  QRadioButton* RadioButton6;
  QRadioButton* ckJKDPreview;
  QRadioButton* ckJKDPrint;
  QRadioButton* ckRQDPreview;
  QRadioButton* RadioButton3;
  QCheckBox* ckMRN000;
  QCheckBox* ckPrintYBFP;
  QCheckBox* ckYBJSTKD;
  QCheckBox* ckQYKPXT;
  QLineEdit* edTJFromTime;
  QLineEdit* edTJToTime;
  QLabel* lb_YBDir;
  QCheckBox* ckICKDK;
  QRadioButton* ckMRGE;
  QRadioButton* ckJKDGS;
  QRadioButton* ckNewGS;
  QPushButton* BtnConfirm;
  QPushButton* BtnCancel;

  void FormShow();
  // Saves and closes; false (window open) after a refusal or a failure.
  bool BtnConfirmClick();
  // The values after a successful save.
  const OperatorSettings& settings() const { return values_; }

 signals:
  // Changes the session takes at once without a save.
  void cardPortChanged(const QString& value);
  void handInSlipFormatChanged(const QString& value);
  void settingsSaved(const OperatorSettings& values);

 private:
  bool SaveSettings();
  OperatorSettings values_;
};

}  // namespace his

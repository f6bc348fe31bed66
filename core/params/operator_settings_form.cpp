/*
 * Builds the operator settings dialog, fills it from the session's values and stores the edits
 * through a database procedure. SessionOperatorSettings takes a snapshot into values_, FormShow
 * copies it to the widgets, and a confirm brings the edits back through BtnConfirmClick and
 * SaveSettings. SaveSettings checks the two editable boxes, builds a new set and calls the
 * procedure; only when that reports no message does it change values_ and Params() and emit
 * settingsSaved. The card port box and the slip format buttons bypass this path: a click updates
 * values_ at once, so cancelling does not take it back.
 */
#include "core/params/operator_settings_form.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/session/data_module.h"
#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/params/system_params.h"

namespace his {

const QStringList& LookupCodeKindCaptions() {
  static const QStringList captions{"编码", "名称", "拼音码", "五笔码"};
  return captions;
}

// A caption's position is its number, so "拼音码" gives 2. A text that is not exactly one of the
// captions gives 0, the number of "编码", so the result is an index into the caption list in either
// case.
int LookupCodeKindFromText(const QString& text) {
  const int i = LookupCodeKindCaptions().indexOf(text);
  return i < 0 ? 0 : i;
}

LookupMatch LookupMatchFromText(const QString& yn) {
  return yn == "Y" ? LookupMatch::Prefix : LookupMatch::Contains;
}

int LookupMatchModeOf(const QString& yn) { return LookupMatchFromText(yn) == LookupMatch::Prefix ? 0 : 1; }

// Copies from two places: Params() for the parameters, Session() for the exchange folder and the
// card port. The result is a snapshot, so later changes to the session do not show in an open
// form.
OperatorSettings SessionOperatorSettings() {
  const SystemParamValues& p = Params();
  OperatorSettings s;
  s.ImeName = p.ImeName;
  s.LookupCodeKindText = p.LookupCodeKindText;
  s.LookupMatchModeText = p.LookupMatchModeText;
  s.LookupRowLimit = p.LookupRowLimit;
  s.ReceiptNoMode = p.ReceiptNoMode;
  s.ShowToolbar = p.ShowToolbar;
  s.InvoicePrintMode = p.InvoicePrintMode;
  s.YJJReceiptPrintMode = p.YJJReceiptPrintMode;
  s.HandInSlipMode = p.HandInSlipMode;
  s.DailyBillForm = p.DailyBillForm;
  s.ParamMRNZYH = p.ParamMRNZYH;
  s.PrintYBInvoice = p.PrintYBInvoice;
  s.ParamYBJSTKD = p.ParamYBJSTKD;
  s.InvoicingSystemOn = p.InvoicingSystemOn;
  s.StatStartTime = p.StatStartTime;
  s.StatEndTime = p.StatEndTime;
  s.ParamZYJKDGS0 = p.ParamZYJKDGS0;
  s.YBExchangeDir = Session().YBExchangeDir;
  s.CardPortInUse = Session().CardPortInUse;
  return s;
}

// What the environment names comes first, then the daemons found on the search path, then the
// desktop entry. With QT_IM_MODULE=ibus, XMODIFIERS=@im=ibus and only ibus-daemon installed, the
// list is "ibus", "系统默认": the daemon is listed under its short name so that the duplicate test
// catches it.
QStringList InstalledInputMethods() {
  QStringList out;
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  auto add = [&](const QString& name) {
    const QString n = name.trimmed();
    if (!n.isEmpty() && !out.contains(n, Qt::CaseInsensitive)) out << n;
  };
  add(env.value("QT_IM_MODULE"));
  const QString xmod = env.value("XMODIFIERS");
  if (xmod.startsWith("@im=")) add(xmod.mid(4));
  for (const char* exe : {"fcitx5", "fcitx", "ibus-daemon"})
    if (!QStandardPaths::findExecutable(QString::fromLatin1(exe)).isEmpty())
      add(QString::fromLatin1(exe) == QLatin1String("ibus-daemon") ? QStringLiteral("ibus") : QString::fromLatin1(exe));
  // The desktop's own keyboard is always there.
  add("系统默认");
  return out;
}

namespace {

// Adding the buttons to the box's layout makes the box their parent, and the box owns the button
// group too. The group makes the two buttons exclusive, which is why printMode can tell the mode
// from the preview button alone.
QWidget* printGroup(const QString& caption, QRadioButton* preview, QRadioButton* direct, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  auto* l = new QHBoxLayout(box);
  l->addWidget(preview);
  l->addWidget(direct);
  auto* group = new QButtonGroup(box);
  group->addButton(preview);
  group->addButton(direct);
  return box;
}

QString yn(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }
QString oneZero(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// A print group: "N" for the preview, "Y" for printing directly.
QString printMode(QRadioButton* preview) { return preview->isChecked() ? QStringLiteral("N") : QStringLiteral("Y"); }

}  // namespace

// A cancelled form gives false, although a card port click made before the cancel has already
// changed the session.
bool ShowOperatorSettings(QWidget* mainWindow) {
  TfrmZYSF_SysParams form(SessionOperatorSettings(), mainWindow);
  return form.exec() == QDialog::Accepted;
}

TfrmZYSF_SysParams::TfrmZYSF_SysParams(QWidget* parent) : TfrmZYSF_SysParams(SessionOperatorSettings(), parent) {}

TfrmZYSF_SysParams::TfrmZYSF_SysParams(const OperatorSettings& current, QWidget* parent)
    : QDialog(parent), values_(current) {
  setObjectName("frmZYSF_SysParams");
  setWindowTitle("系统参数设置");
  // ShowOperatorSettings keeps the form on the stack, so closing it must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  edInputMethod = new QComboBox(this);
  // Free text lets FormShow display a stored name that this desktop does not list; SaveSettings
  // refuses a text it cannot find in the list.
  edInputMethod->setEditable(true);
  edInputMethod->addItems(InstalledInputMethods());
  edInputMethodType = new QComboBox(this);
  edInputMethodType->setEditable(true);
  edInputMethodType->addItems(LookupCodeKindCaptions());
  edPPFX00 = new QComboBox(this);
  edPPFX00->addItems({"向后模糊匹配", "前后模糊匹配"});
  // Whole numbers only: the loader reads the row count as a number at every log-in.
  edJLS000 = new QSpinBox(this);
  // The box clamps what FormShow puts in: a stored limit of 250 is shown, and on confirm saved, as
  // 100.
  edJLS000->setRange(0, 100);
  edJLS000->setValue(10);

  ckPJHSC0 = new QCheckBox("系统票据号系统自动生成", this);
  ckShowKJ = new QCheckBox("显示快捷工具条", this);
  ckFPPreview = new QRadioButton("先预览再打印", this);
  RadioButton1 = new QRadioButton("直接打印", this);
  ckMZYJJPreview = new QRadioButton("先预览再打印", this);
  RadioButton6 = new QRadioButton("直接打印", this);
  ckJKDPreview = new QRadioButton("先预览再打印", this);
  ckJKDPrint = new QRadioButton("直接打印", this);
  ckRQDPreview = new QRadioButton("先预览再打印", this);
  RadioButton3 = new QRadioButton("直接打印", this);
  ckMRN000 = new QCheckBox("住院号与病案号相同", this);
  ckPrintYBFP = new QCheckBox("打印医保发票", this);
  ckYBJSTKD = new QCheckBox("医保结算是否打印退款单", this);
  ckQYKPXT = new QCheckBox("启用财政开票系统", this);
  edTJFromTime = new QLineEdit(this);
  edTJFromTime->setReadOnly(true);
  edTJToTime = new QLineEdit(this);
  edTJToTime->setReadOnly(true);
  lb_YBDir = new QLabel(this);
  ckICKDK = new QCheckBox("端口占用", this);
  ckMRGE = new QRadioButton("按默认格式打印", this);
  ckJKDGS = new QRadioButton("按新格式打印", this);
  ckNewGS = new QRadioButton("按会计格式打印", this);

  auto* lookup = new QFormLayout;
  lookup->addRow("汉字输入法", edInputMethod);
  lookup->addRow("查询方式", edInputMethodType);
  lookup->addRow("匹配方向", edPPFX00);
  auto* rows = new QHBoxLayout;
  rows->addWidget(edJLS000);
  rows->addWidget(new QLabel("数", this));
  lookup->addRow("返回记录", rows);

  auto* prints = new QVBoxLayout;
  prints->addWidget(printGroup("住院发票设置", ckFPPreview, RadioButton1, this));
  prints->addWidget(printGroup("住院预交金单设置", ckMZYJJPreview, RadioButton6, this));
  prints->addWidget(printGroup("住院缴款单设置", ckJKDPreview, ckJKDPrint, this));
  prints->addWidget(printGroup("住院日清单设置", ckRQDPreview, RadioButton3, this));

  // These three buttons have no button group. They exclude one another because the layout makes
  // this box their common parent, apart from the print mode buttons in their own boxes.
  auto* format = new QGroupBox("住院缴款单格式：", this);
  auto* fl = new QHBoxLayout(format);
  fl->addWidget(ckMRGE);
  fl->addWidget(ckJKDGS);
  fl->addWidget(ckNewGS);

  auto* switches = new QGridLayout;
  switches->addWidget(ckPJHSC0, 0, 0);
  switches->addWidget(ckShowKJ, 0, 1);
  switches->addWidget(ckMRN000, 1, 0);
  switches->addWidget(ckPrintYBFP, 1, 1);
  switches->addWidget(ckYBJSTKD, 2, 0);
  switches->addWidget(ckQYKPXT, 2, 1);
  switches->addWidget(ckICKDK, 3, 0);

  auto* other = new QFormLayout;
  other->addRow("统计开始时间:", edTJFromTime);
  other->addRow("统计截止时间:", edTJToTime);
  other->addRow("医保目录：", lb_YBDir);
  other->addRow("财务软件接口目录:", new QLabel(this));

  auto* buttons = new QDialogButtonBox(this);
  BtnConfirm = buttons->addButton("确定(&Q)", QDialogButtonBox::AcceptRole);
  BtnCancel = buttons->addButton("取消(&C)", QDialogButtonBox::RejectRole);
  BtnConfirm->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addLayout(lookup);
  top->addLayout(prints);
  layout->addLayout(top);
  layout->addLayout(switches);
  layout->addWidget(format);
  layout->addLayout(other);
  layout->addWidget(buttons);

  // The click runs the save, and the window closes from there only if the save succeeds; the
  // button's accept role alone closes nothing.
  connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Qt sends clicked for the user's clicks and not for setChecked, so FormShow can set the box
  // without writing the session or sending the signal. values_ has to be updated too, because
  // SaveSettings starts from a copy of it.
  connect(ckICKDK, &QCheckBox::clicked, this, [this](bool on) {
    values_.CardPortInUse = oneZero(on);
    Session().CardPortInUse = values_.CardPortInUse;
    emit cardPortChanged(values_.CardPortInUse);
  });
  for (QRadioButton* b : {ckMRGE, ckJKDGS, ckNewGS}) {
    connect(b, &QRadioButton::clicked, this, [this] {
      values_.ParamZYJKDGS0 = ckMRGE->isChecked() ? "0" : (ckJKDGS->isChecked() ? "1" : "2");
      emit handInSlipFormatChanged(values_.ParamZYJKDGS0);
    });
  }
  FormShow();
}

void TfrmZYSF_SysParams::FormShow() {
  const OperatorSettings& v = values_;
  edInputMethod->setCurrentText(v.ImeName);
  edInputMethodType->setCurrentText(v.LookupCodeKindText);
  // This box is not editable, so setCurrentText selects the entry with exactly that text. The two
  // captions must stay identical here, in the constructor and in SaveSettings.
  edPPFX00->setCurrentText(v.LookupMatchModeText == "Y" ? "向后模糊匹配" : "前后模糊匹配");
  edJLS000->setValue(v.LookupRowLimit);
  ckPJHSC0->setChecked(v.ReceiptNoMode == "1");
  ckShowKJ->setChecked(v.ShowToolbar == "Y");
  // An empty mode is not "N": it prints directly.
  (v.InvoicePrintMode == "N" ? ckFPPreview : RadioButton1)->setChecked(true);
  (v.YJJReceiptPrintMode == "N" ? ckMZYJJPreview : RadioButton6)->setChecked(true);
  (v.HandInSlipMode == "N" ? ckJKDPreview : ckJKDPrint)->setChecked(true);
  (v.DailyBillForm == "N" ? ckRQDPreview : RadioButton3)->setChecked(true);
  ckMRN000->setChecked(v.ParamMRNZYH == "1");
  // Reversed against the other flags: "0" is the checked state, and SaveSettings writes it back
  // the same way.
  ckPrintYBFP->setChecked(v.PrintYBInvoice == "0");
  ckYBJSTKD->setChecked(v.ParamYBJSTKD == "1");
  ckQYKPXT->setChecked(v.InvoicingSystemOn == "Y");
  edTJFromTime->setText(v.StatStartTime);
  edTJToTime->setText(v.StatEndTime);
  lb_YBDir->setText(v.YBExchangeDir);
  ckICKDK->setChecked(v.CardPortInUse == "1");
  (v.ParamZYJKDGS0 == "1" ? ckJKDGS : (v.ParamZYJKDGS0 == "2" ? ckNewGS : ckMRGE))->setChecked(true);
  // Disabled boxes are still read by SaveSettings, so a text that is neither flag value is written
  // back as a plain flag: an empty ParamMRNZYH shows unchecked and is saved as "0".
  for (QCheckBox* c : {ckPJHSC0, ckMRN000, ckPrintYBFP, ckYBJSTKD}) c->setEnabled(false);
}

// Exceptions from the save end here and do not travel into Qt's event handling. DbError is caught
// first so that its own text is shown even if it also counts as a std::exception.
bool TfrmZYSF_SysParams::BtnConfirmClick() {
  try {
    if (!SaveSettings()) return false;
  } catch (const DbError& e) {
    ShowDbError("操作失败", "系统操作失败!", e.text());
    return false;
  } catch (const std::exception& e) {
    ShowDbError("操作失败", "系统操作失败!", QString::fromUtf8(e.what()));
    return false;
  }
  accept();
  return true;
}

bool TfrmZYSF_SysParams::SaveSettings() {
  const QString ime = edInputMethod->currentText();
  const QString kind = edInputMethodType->currentText();
  // Trimming serves the blank test alone. The text goes on untrimmed, so " ibus" passes here but
  // fails the search of the list below.
  if (ime.trimmed().isEmpty()) {
    ShowCaptionedBox("系统提示", "请输入汉字输入法的内容!", BoxInfo);
    edInputMethod->setFocus();
    return false;
  }
  if (kind.trimmed().isEmpty()) {
    ShowCaptionedBox("系统提示", "请输入辅助输入法的查询方式!", BoxInfo);
    edInputMethodType->setFocus();
    return false;
  }
  if (edInputMethod->findText(ime) < 0) {
    ShowCaptionedBox("提示", "您所选择的汉字输入法不是有效的输入法,请重新输入!", BoxPlain);
    edInputMethod->setFocus();
    return false;
  }
  if (edInputMethodType->findText(kind) < 0) {
    ShowCaptionedBox("提示", "您所选择的辅助输入法的查询方式不是有效的方式,请重新输入!", BoxPlain);
    edInputMethodType->setFocus();
    return false;
  }
  const QString prefix = edPPFX00->currentText() == "向后模糊匹配" ? "Y" : "N";
  // Starting from values_ carries over what is not set below: the statistics times, the exchange
  // folder, the card port and the slip format.
  OperatorSettings v = values_;
  v.ImeName = ime;
  v.LookupCodeKindText = kind;
  v.LookupMatchModeText = prefix;
  v.LookupRowLimit = edJLS000->value();
  v.ReceiptNoMode = oneZero(ckPJHSC0->isChecked());
  v.InvoicePrintMode = printMode(ckFPPreview);
  v.YJJReceiptPrintMode = printMode(ckMZYJJPreview);
  v.HandInSlipMode = printMode(ckJKDPreview);
  v.DailyBillForm = printMode(ckRQDPreview);
  v.ParamMRNZYH = oneZero(ckMRN000->isChecked());
  v.PrintYBInvoice = ckPrintYBFP->isChecked() ? "0" : "1";
  v.ShowToolbar = yn(ckShowKJ->isChecked());
  v.ParamYBJSTKD = oneZero(ckYBJSTKD->isChecked());
  v.InvoicingSystemOn = yn(ckQYKPXT->isChecked());

  StoredProc sp(HisDb(), "SP_ZY_PARAMS_SETUP0");
  sp.set("AD_YGBH00", Session().OperatorId)
      .set("AS_HZSRF0", v.ImeName)
      .set("AS_FZSRF0", v.LookupCodeKindText)
      .set("AS_PJHSC0", v.ReceiptNoMode)
      .set("AS_ZYFP00", v.InvoicePrintMode)
      .set("AS_ZYYJJD", v.YJJReceiptPrintMode)
      .set("AS_ZYJKD0", v.HandInSlipMode)
      .set("AS_ZYRQD0", v.DailyBillForm)
      .set("AS_MRNZYH", v.ParamMRNZYH)
      .set("AS_DYYBFP", v.PrintYBInvoice)
      .set("AS_QYKPXT", v.InvoicingSystemOn)
      .set("AS_TBAR00", v.ShowToolbar)
      .set("AS_XHPP00", v.LookupMatchModeText)
      .set("AS_FHJLS0", QString::number(v.LookupRowLimit))
      .set("AS_YBJSTKD", v.ParamYBJSTKD);
  sp.exec();
  // The procedure reports a refusal as a message, so a return from exec() is not yet a success.
  // Leaving here keeps values_ and the session as they were.
  if (!sp.userMessage().isEmpty()) {
    ShowMessageDialog("操作失败", sp.userMessage(), sp.systemMessage());
    return false;
  }
  values_ = v;
  // The session follows the saved settings at once, so lookup edits opened
  // from now on search the chosen column with the chosen match.
  SystemParamValues& p = Params();
  p.LookupRowLimit = v.LookupRowLimit;
  p.LookupMatchModeText = v.LookupMatchModeText;
  // The session holds the match both as text and as number, and the code kind likewise. They must
  // change together: "Y" goes with 0, and "五笔码" with 3.
  p.LookupMatchMode = LookupMatchModeOf(v.LookupMatchModeText);
  p.ImeName = v.ImeName;
  p.LookupCodeKindText = v.LookupCodeKindText;
  p.LookupCodeKind = LookupCodeKindFromText(v.LookupCodeKindText);
  p.ReceiptNoMode = v.ReceiptNoMode;
  p.InvoicePrintMode = v.InvoicePrintMode;
  p.YJJReceiptPrintMode = v.YJJReceiptPrintMode;
  p.DailyBillForm = v.DailyBillForm;
  p.HandInSlipMode = v.HandInSlipMode;
  p.ParamMRNZYH = v.ParamMRNZYH;
  p.PrintYBInvoice = v.PrintYBInvoice;
  p.ShowToolbar = v.ShowToolbar;
  p.ParamYBJSTKD = v.ParamYBJSTKD;
  p.InvoicingSystemOn = v.InvoicingSystemOn;
  // Sent last, so a receiver that reads Params() already finds the new values.
  emit settingsSaved(values_);
  return true;
}

}  // namespace his

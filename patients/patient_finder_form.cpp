/*
 * Finds a patient by card, personal details, outpatient number or admission request, and passes
 * the chosen row to the window that fits the current mode. Buttons, card readers and the Enter key
 * lead to Search, which packs the inputs with currentSearch and fills the grid. OpenSelected then
 * checks the chosen patient, opens the admission, information or blood window and accepts the
 * dialog. SetMode has to be called before the first show, because showEvent arranges the tabs by
 * mode. Closing through done gives back an inpatient number that is still reserved.
 */
#include "patients/patient_finder_form.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/devices/print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/shell/main_window.h"
#include "core/widgets/base_forms.h"
#include "core/widgets/input_controls.h"
#include "insurance/devices/card_reading_service.h"
#include "patients/admission_service.h"
#include "patients/blood_info_form.h"
#include "patients/stay_helpers_service.h"

namespace his::patients {

namespace {

// Class names under which the form registry creates these windows, so this unit needs no header
// for them. They must match the registered names exactly.
const char kAdmissionForm[] = "TfrmZYSF_BRRYDJ";
const char kPatientInfoForm[] = "TfrmMZSF_ShowPsnInfo";
const char kBuyCardForm[] = "TfrmMZSF_BuyCardInfo";

// The order matters: the constructor hides the last column by its index, so a column added after
// YBID00 would be hidden in its place.
const PickListDialog::Columns kFinderColumns = {
    {"病案号", "MRN000"}, {"病历号", "BRBLH0"},   {"姓名", "BRXM00"},     {"性别", "BRXB00"},   {"出生年月", "BRCSRQ"},
    {"费别", "FBMC00"},   {"证件编号", "BRZJBH"}, {"联系电话", "BRDH00"}, {"医保ID", "YBID00"},
};

// Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
// take Enter instead of the default button btnSelect.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString text(const QVariantMap& row, const char* column) { return row.value(column).toString().trimmed(); }

// A working form as a child of the main window's area, or as a window of
// its own without one.
void showWorkingForm(QWidget* form) {
  if (auto* child = qobject_cast<TfrmOperateModel*>(form); child && frmMain && frmMain->mdiArea()) {
    child->ShowInMdiArea(frmMain->mdiArea());
    return;
  }
  form->show();
  form->raise();
}

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// Takes the parameters once, when the dialog is constructed; later changes to them do not reach an
// open finder. The switches lean different ways: prescriptionCheck is on just for "Y", while
// publicFundedAllowed is off just for "N", so an empty parameter leaves the check off and the
// admission allowed.
FinderSettings FinderSettings::FromSession() {
  FinderSettings s;
  s.requestOnly = StoreParam(QStringLiteral("ZY_BRRYDJSFBXZYSQ"), QStringLiteral("N")) == QLatin1String("Y");
  s.defaultTab = StoreParam(QStringLiteral("ZY_CZBRMRYM"), QStringLiteral("0"));
  s.requestCardEnabled = StoreParam(QStringLiteral("ZY_RYSQDKGNSFKY"), QStringLiteral("N")) == QLatin1String("Y");
  s.deskWard = Session().OperWardNo;
  s.checks.prescriptionCheck = Params().ParamYYBRSFYWFY == QLatin1String("Y");
  s.checks.prescriptionDays = Params().ParamMZCFBLTS;
  s.checks.publicFundedAllowed = Params().ParamGFMZFYWJSSFYXRY != QLatin1String("N");
  return s;
}

// The Absconded text ends in a question and therefore goes to a yes/no box in OpenSelected; the
// other refusals are plain notices. None gives an empty string.
QString FinderRefusalText(FinderRefusal refusal) {
  switch (refusal) {
    case FinderRefusal::OpenPrescriptions:
      return QStringLiteral("有未发药门诊处方，请处理完后再办理入院登记。");
    case FinderRefusal::InHospital:
      return QStringLiteral("该病人已在院,不能再进行入院登记!");
    case FinderRefusal::PublicFundedCharges:
      return QStringLiteral("该病人是公费病人,门诊收费处有未结算的费用，请先结算后再操作!");
    case FinderRefusal::Absconded:
      return QStringLiteral("该病人是擅自离院病人,系统无法进行入院登记!\n\r是否打印通知单通知财务科处理?");
    case FinderRefusal::None:
      break;
  }
  return {};
}

// The tabs are added in the order card, personal details, outpatient, request. Their indexes 0 to
// 3 are used as FinderTab values and by the default tab setting, so a tab cannot be moved or
// inserted without adapting those. The grid comes from PickListDialog and is merely placed in this
// layout.
TfrmMZSF_SearchPerson::TfrmMZSF_SearchPerson(QWidget* parent)
    : PickListDialog(kFinderColumns, parent), settings(FinderSettings::FromSession()) {
  setObjectName(QStringLiteral("frmMZSF_SearchPerson"));
  setWindowTitle(QStringLiteral("查找病人"));
  // Held as a replaceable function so that openBloodForm can be run without entering a real modal
  // loop.
  runModal = [](QDialog* d) { d->exec(); };
  auto* root = new QVBoxLayout(this);

  PageControl = named(new QTabWidget(this), "PageControl");
  auto* cardTab = named(new QWidget, "TabSheetICKH");
  auto* cardLayout = new QHBoxLayout(cardTab);
  edICKH00 = named(new QLineEdit(cardTab), "edICKH00");
  edICKH00->setReadOnly(true);
  SpeedButton1 = named(new QToolButton(cardTab), "SpeedButton1");
  SpeedButton1->setText(QStringLiteral("读卡(&R)"));
  btnFindByICKH = button(cardTab, "btnFindByICKH", "查找(&U)");
  cardLayout->addWidget(new QLabel(QStringLiteral("就诊卡号"), cardTab));
  cardLayout->addWidget(edICKH00, 1);
  cardLayout->addWidget(SpeedButton1);
  cardLayout->addWidget(btnFindByICKH);
  PageControl->addTab(cardTab, QStringLiteral("按就诊卡(&I) "));

  auto* infoTab = named(new QWidget, "TabSheet2");
  auto* infoLayout = new QGridLayout(infoTab);
  edBRXM00 = named(new QLineEdit(infoTab), "edBRXM00");
  edMRN000 = named(new QLineEdit(infoTab), "edMRN000");
  RBZYH = named(new QRadioButton(QStringLiteral("住院号"), infoTab), "RBZYH");
  RBBAH = named(new QRadioButton(QStringLiteral("病案号"), infoTab), "RBBAH");
  RBZYH->setChecked(true);
  EdtSFZH = named(new QLineEdit(infoTab), "EdtSFZH");
  btnFidnByTwo = button(infoTab, "btnFidnByTwo", "查找(&U)");
  infoLayout->addWidget(new QLabel(QStringLiteral("姓名"), infoTab), 0, 0);
  infoLayout->addWidget(edBRXM00, 0, 1);
  infoLayout->addWidget(RBZYH, 0, 2);
  infoLayout->addWidget(RBBAH, 0, 3);
  infoLayout->addWidget(edMRN000, 0, 4);
  infoLayout->addWidget(new QLabel(QStringLiteral("证件号"), infoTab), 1, 0);
  infoLayout->addWidget(EdtSFZH, 1, 1, 1, 4);
  infoLayout->addWidget(btnFidnByTwo, 1, 5);
  PageControl->addTab(infoTab, QStringLiteral("按病人信息(&P) "));

  auto* outTab = named(new QWidget, "TabSheet1");
  auto* outLayout = new QHBoxLayout(outTab);
  edBRBLH0 = named(new QLineEdit(outTab), "edBRBLH0");
  BtnBRBLH0 = button(outTab, "BtnBRBLH0", "查询(&U)");
  outLayout->addWidget(new QLabel(QStringLiteral("门诊病历号"), outTab));
  outLayout->addWidget(edBRBLH0, 1);
  outLayout->addWidget(BtnBRBLH0);
  PageControl->addTab(outTab, QStringLiteral("按门诊信息(&M) "));

  auto* requestTab = named(new QWidget, "TabSheet3");
  auto* requestLayout = new QHBoxLayout(requestTab);
  edSQRQ00 = named(new QDateEdit(QDate::currentDate(), requestTab), "edSQRQ00");
  edSQRQ01 = named(new QDateEdit(QDate::currentDate(), requestTab), "edSQRQ01");
  BitBtn1 = button(requestTab, "BitBtn1", "查询");
  edICKH01 = named(new QLineEdit(requestTab), "edICKH01");
  edICKH01->setReadOnly(true);
  TBtnReadICK = named(new QToolButton(requestTab), "TBtnReadICK");
  TBtnReadICK->setText(QStringLiteral("读卡"));
  TBtnReadICK->setToolTip(QStringLiteral("Alt+I"));
  TBtnReadICK->setShortcut(QKeySequence(QStringLiteral("Alt+I")));
  requestLayout->addWidget(new QLabel(QStringLiteral("申请日期"), requestTab));
  requestLayout->addWidget(edSQRQ00);
  requestLayout->addWidget(new QLabel(QStringLiteral("至"), requestTab));
  requestLayout->addWidget(edSQRQ01);
  requestLayout->addWidget(BitBtn1);
  requestLayout->addWidget(edICKH01, 1);
  requestLayout->addWidget(TBtnReadICK);
  PageControl->addTab(requestTab, QStringLiteral("按住院申请(&V) "));
  root->addWidget(PageControl);

  Grid()->setColumnHidden(kFinderColumns.size() - 1, true);
  root->addWidget(Grid(), 1);
  auto* buttons = new QHBoxLayout;
  btnShowCZ = button(this, "btnShowCZ", "初诊病人入院(&C)");
  btnShowCZ->hide();
  btnSelect = button(this, "btnSelect", "选定(&O)");
  btnSelect->setDefault(true);
  BitBtn4 = button(this, "BitBtn4", "退出(&X)");
  buttons->addWidget(btnShowCZ);
  buttons->addStretch();
  buttons->addWidget(btnSelect);
  buttons->addWidget(BitBtn4);
  root->addLayout(buttons);
  btnFindByICKH->setEnabled(false);
  btnFidnByTwo->setEnabled(false);
  BtnBRBLH0->setEnabled(false);
  btnSelect->setEnabled(false);

  // The list chooses through OpenSelected, never by closing on its own.
  Grid()->disconnect(this);
  // The button state serves as the guard for the mouse as well: btnSelect is disabled while the
  // list has no rows.
  connect(Grid(), &QTableView::doubleClicked, this, [this] {
    if (btnSelect->isEnabled()) OpenSelected();
  });
  connect(btnSelect, &QPushButton::clicked, this, [this] { OpenSelected(); });
  connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnShowCZ, &QPushButton::clicked, this, &TfrmMZSF_SearchPerson::showBuyCardForm);
  connect(btnFindByICKH, &QPushButton::clicked, this, [this] { Search("0"); });
  connect(btnFidnByTwo, &QPushButton::clicked, this, [this] { Search("0"); });
  connect(BtnBRBLH0, &QPushButton::clicked, this, [this] { Search("0"); });
  // A search by dates drops the card number read earlier, because currentSearch would otherwise
  // pass it along with the dates.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    edICKH01->clear();
    Search("0");
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { readCard(edICKH00, "0"); });
  // Kind "1" marks a request search started by a card; the other searches started here pass "0".
  connect(TBtnReadICK, &QToolButton::clicked, this, [this] { readCard(edICKH01, "1"); });
  // The card edit is read-only for the user, but setText still emits textChanged, so a card read
  // enables its button too.
  for (QLineEdit* e : {edICKH00, edBRXM00, edMRN000, EdtSFZH, edBRBLH0})
    connect(e, &QLineEdit::textChanged, this, &TfrmMZSF_SearchPerson::updateButtons);
  connect(PageControl, &QTabWidget::currentChanged, this, &TfrmMZSF_SearchPerson::updateButtons);
  for (QObject* o : std::initializer_list<QObject*>{edICKH00, edICKH01, edBRXM00, edMRN000, EdtSFZH, edBRBLH0,
                                                     edSQRQ00, edSQRQ01})
    o->installEventFilter(this);
}

TfrmMZSF_SearchPerson::~TfrmMZSF_SearchPerson() = default;

// A database set on the dialog takes precedence; without one the session's HisDb is used.
Database& TfrmMZSF_SearchPerson::database() const { return db_ ? *db_ : HisDb(); }

// Applies the default tab when it is a number within the tab range: "2" opens the outpatient tab,
// while "x" or "7" leaves the current tab as it is. The buy-card button appears just for
// admission, and then just when its window is registered.
void TfrmMZSF_SearchPerson::SetMode(const QString& mode) {
  mode_ = mode;
  setWindowTitle(QStringLiteral("查找病人 -> ") + mode);
  bool ok = false;
  const int tab = settings.defaultTab.trimmed().toInt(&ok);
  if (ok && tab >= 0 && tab < PageControl->count()) PageControl->setCurrentIndex(tab);
  btnShowCZ->setVisible(mode == kFinderAdmission && IsFormRegistered(kBuyCardForm));
  // When editing patient data, the search by request dates is switched off.
  const bool requestDates = mode != kFinderEditPatient;
  edSQRQ00->setEnabled(requestDates);
  edSQRQ01->setEnabled(requestDates);
  BitBtn1->setEnabled(requestDates);
}

// The set-up waits for the first show because it needs the mode given by SetMode. The shownOnce_
// flag keeps a later show from resetting dates the user has changed.
void TfrmMZSF_SearchPerson::showEvent(QShowEvent* event) {
  PickListDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  edSQRQ00->setDate(QDate::currentDate());
  edSQRQ01->setDate(QDate::currentDate());
  if (settings.requestOnly && mode_ == kFinderAdmission) {
    // With requestOnly an admission must start from a request, so the three other tabs disappear
    // and the request tab is selected, overriding the default tab chosen in SetMode.
    for (int i : {0, 1, 2}) PageControl->setTabVisible(i, false);
    PageControl->setCurrentIndex(int(FinderTab::Request));
    btnShowCZ->hide();
  }
  edICKH01->setEnabled(settings.requestCardEnabled);
  TBtnReadICK->setEnabled(settings.requestCardEnabled);
  updateButtons();
}

// Depends on the texts alone, not on the tab in front. For the personal details one filled field
// is enough, and blanks do not count. btnSelect is left out because it follows the rows in the
// grid.
void TfrmMZSF_SearchPerson::updateButtons() {
  btnFindByICKH->setEnabled(!edICKH00->text().trimmed().isEmpty());
  btnFidnByTwo->setEnabled(!edBRXM00->text().trimmed().isEmpty() || !edMRN000->text().trimmed().isEmpty() ||
                           !EdtSFZH->text().trimmed().isEmpty());
  BtnBRBLH0->setEnabled(!edBRBLH0->text().trimmed().isEmpty());
}

// Copies the inputs of all tabs, not just the current one; the tab field tells FindPatients where
// the search was started. Dates are passed as eight digits, 5 March 2024 as "20240305".
FinderSearch TfrmMZSF_SearchPerson::currentSearch(const QString& kind) const {
  FinderSearch s;
  s.mode = mode_;
  s.deskWard = settings.deskWard;
  s.kind = kind;
  s.tab = FinderTab(PageControl->currentIndex());
  s.cardNo = edICKH00->text();
  s.requestCardNo = edICKH01->text();
  s.name = edBRXM00->text();
  s.number = edMRN000->text();
  s.byRecordNo = RBBAH->isChecked();
  s.idNumber = EdtSFZH->text();
  s.outpatientNo = edBRBLH0->text();
  s.fromDate = edSQRQ00->date().toString(QStringLiteral("yyyyMMdd"));
  s.toDate = edSQRQ01->date().toString(QStringLiteral("yyyyMMdd"));
  return s;
}

// When nothing is found, the old rows are removed and btnSelect is disabled before the message
// appears, so a patient from the previous search cannot be opened by mistake. Otherwise the grid
// takes the focus, and Enter then chooses the current row.
void TfrmMZSF_SearchPerson::Search(const QString& kind) {
  PickRows rows = FindPatients(database(), currentSearch(kind));
  if (rows.size() == 0) {
    ShowRows(PickRows{});
    btnSelect->setEnabled(false);
    ShowCaptionedBox(QStringLiteral("提示"), kFinderNothingFound, BoxInfo);
    return;
  }
  ShowPatients(std::move(rows));
  Grid()->setFocus();
}

void TfrmMZSF_SearchPerson::ShowPatients(PickRows rows) {
  ShowRows(std::move(rows));
  btnSelect->setEnabled(RowCount() > 0);
}

// The number must be in the edit before Search runs, since currentSearch reads it from there. An
// empty read clears the edit and starts no search.
void TfrmMZSF_SearchPerson::readCard(QLineEdit* edit, const QString& kind) {
  QString card;
  insurance::ReadPatientCard(QStringLiteral("1"), &card);
  edit->setText(card);
  if (!card.trimmed().isEmpty()) Search(kind);
}

// The card reader routine gets the key first, so the tests below see the text it left in the
// field. Its exceptions end here because they must not pass through Qt's event handling.
void TfrmMZSF_SearchPerson::cardKey(QLineEdit* edit, int key) {
  try {
    insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), edit, key);
  } catch (const std::exception&) {
    edICKH00->clear();
  }
  if (!isEnter(key)) return;
  if (!edICKH00->text().trimmed().isEmpty()) {
    if (btnFindByICKH->isEnabled()) Search("0");
  } else if (edICKH00->isEnabled() && edICKH00->isVisible()) {
    edICKH00->setFocus();
  }
}

// Returning true consumes the key. Without that, Enter in an edit would travel on to the dialog
// and press its default button, opening the selected patient instead of searching.
bool TfrmMZSF_SearchPerson::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == Grid()) {
    // Both keys are consumed even when btnSelect is disabled, so the dialog does not react to
    // them.
    if (isEnter(key) || key == Qt::Key_Space) {
      if (btnSelect->isEnabled()) OpenSelected();
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  if (watched == edICKH00 || watched == edICKH01) {
    cardKey(static_cast<QLineEdit*>(watched), key);
    // Keys other than Enter still go on to the edit after cardKey has seen them.
    return isEnter(key);
  }
  if (!isEnter(key)) return QDialog::eventFilter(watched, event);
  if (watched == edSQRQ00 || watched == edSQRQ01) {
    Search("0");
    return true;
  }
  if (watched == edBRBLH0) {
    if (BtnBRBLH0->isEnabled()) Search("0");
    return true;
  }
  if (watched == edBRXM00 || watched == edMRN000 || watched == EdtSFZH) {
    if (btnFidnByTwo->isEnabled()) {
      Search("0");
    } else {
      // Reached when name, ID number and record number are all blank, since one filled field
      // enables the button. Enter then moves the focus in a circle: name, ID number, record
      // number, name.
      QLineEdit* next = watched == edBRXM00 ? EdtSFZH : watched == EdtSFZH ? edMRN000 : edBRXM00;
      next->setFocus();
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Does nothing without a reserved number, so it can be called repeatedly. The member is cleared
// before the database call, which keeps a second call, or one after an exception, from giving the
// same number back twice.
void TfrmMZSF_SearchPerson::giveBackReservedNumber() {
  if (ReservedZYH.trimmed().isEmpty()) return;
  const QString number = ReservedZYH;
  ReservedZYH.clear();
  GiveBackDrawnNumber(database(), QStringLiteral("ZYH000"), number, ReservedZYHHolder);
}

// QDialog sends both accept and reject through done, so choosing a patient and leaving the dialog
// both give the number back.
void TfrmMZSF_SearchPerson::done(int result) {
  giveBackReservedNumber();
  PickListDialog::done(result);
}

// Returns true once the dialog has been accepted. An empty selection, a refusal or an admission
// that could not be opened returns false and leaves the finder open for another choice.
bool TfrmMZSF_SearchPerson::OpenSelected() {
  const QVariantMap row = CurrentRow();
  if (row.isEmpty()) return false;
  const FinderCheck check = CheckChosenPatient(database(), mode_, row, settings.checks);
  switch (check.refusal) {
    case FinderRefusal::None:
      break;
    case FinderRefusal::InHospital:
      ShowCaptionedBox(QStringLiteral("系统提示"), FinderRefusalText(check.refusal), BoxInfo);
      return false;
    case FinderRefusal::OpenPrescriptions:
      ShowMessageBox(FinderRefusalText(check.refusal), BoxPlain);
      return false;
    case FinderRefusal::PublicFundedCharges:
      ShowCaptionedBox(QStringLiteral("系统提示"), FinderRefusalText(check.refusal), BoxWarning);
      return false;
    case FinderRefusal::Absconded:
      // The answer decides just whether the notice is printed; the admission is refused in either
      // case.
      if (AskYesNo(FinderRefusalText(check.refusal), QStringLiteral("系统提示"))) {
        if (CanPrintSZLYNotice())
          PrintSZLYNotice(check.abscondedStay);
        else
          ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("擅自离院通知单暂时不能打印,请另行通知财务科处理!"),
                           BoxWarning);
      }
      return false;
  }
  // Modes other than editing and blood information are treated as admission, the one path that can
  // still keep the finder open here.
  if (mode_ == kFinderEditPatient) {
    openPatientInfo(row);
  } else if (mode_ == kFinderBlood) {
    openBloodForm(row);
  } else if (!openAdmission(row)) {
    return false;
  }
  accept();
  return true;
}

// Registration is tested first, so that a missing admission window is reported before the user is
// asked anything and before the reserved number is given back.
bool TfrmMZSF_SearchPerson::openAdmission(const QVariantMap& row) {
  if (!IsFormRegistered(kAdmissionForm)) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("病人入院登记窗口尚不可用,不能办理入院登记!"), BoxWarning);
    return false;
  }
  const qint64 patient = row.value("BRID00").toLongLong();
  // Coming from the request tab, the request is looked up within the dates shown there; from the
  // other tabs it is looked up by patient alone.
  const OpenRequest request =
      PageControl->currentIndex() == int(FinderTab::Request)
          ? ReadOpenRequest(database(), patient, edSQRQ00->date().toString(QStringLiteral("yyyyMMdd")),
                            edSQRQ01->date().toString(QStringLiteral("yyyyMMdd")))
          : ReadOpenRequest(database(), patient);
  // An empty text means there is nothing to ask, and scheduledFlag_ keeps its value.
  const QString scheduled = GetZRZYFYText(database(), QString(), QString::number(patient), 1);
  if (!scheduled.isEmpty())
    scheduledFlag_ = AskYesNo(scheduled, QStringLiteral("择日入院登记")) ? QStringLiteral("Y") : QStringLiteral("N");
  // Done before the admission form is created. When accept later reaches done, the number is
  // already cleared and is not given back again.
  giveBackReservedNumber();
  // The admission form takes the values through its invokable setters, in
  // the desk's order, and loads the patient last; loading may already close
  // it (an absconded patient the cashier does not admit).
  QPointer<QWidget> form = CreateRegisteredForm(kAdmissionForm);
  if (!form) return false;
  // The calls are resolved by name at run time, so the argument types must match the invokable
  // signatures; this is why doctorId is cast to int below. Qt::DirectConnection runs each call at
  // once and so keeps their order.
  QMetaObject::invokeMethod(form, "SetPhones", Qt::DirectConnection, Q_ARG(QString, text(row, "GZDWDH")),
                            Q_ARG(QString, text(row, "BRGRDH")));
  QMetaObject::invokeMethod(form, "SetAdmissionRequest", Qt::DirectConnection, Q_ARG(QString, request.ward),
                            Q_ARG(QString, request.department), Q_ARG(QString, request.bed),
                            Q_ARG(QString, request.diagnosisName), Q_ARG(QString, request.diagnosisCode),
                            Q_ARG(int, int(request.doctorId)), Q_ARG(QString, request.doctorName));
  QMetaObject::invokeMethod(form, "SetScheduledFlag", Qt::DirectConnection, Q_ARG(QString, scheduledFlag_));
  SetFormMode(kAdmissionForm, form, mode_);
  QMetaObject::invokeMethod(form, "LoadPatient", Qt::DirectConnection, Q_ARG(qint64, patient));
  // The QPointer turns null if the form was deleted during LoadPatient. There is then nothing to
  // show, but the admission counts as handled and the finder closes.
  if (form) showWorkingForm(form);
  return true;
}

// Hands over the whole row as a map, so LoadFinderRow depends on the column names that
// FindPatients returns.
void TfrmMZSF_SearchPerson::openPatientInfo(const QVariantMap& row) {
  QWidget* form = CreateRegisteredForm(kPatientInfoForm);
  if (!form) return;
  // The information form fills its edits, insurance category, identity
  // source and check boxes from the chosen row.
  QMetaObject::invokeMethod(form, "LoadFinderRow", Qt::DirectConnection, Q_ARG(QVariantMap, row));
  showWorkingForm(form);
}

// The stay number and inpatient number come from the first row of PatientStays, the personal data
// from the chosen row. The form runs modally on top of the finder, which is accepted after it
// ends; deleting it here frees it at once instead of with its parent.
void TfrmMZSF_SearchPerson::openBloodForm(const QVariantMap& row) {
  const PickRows stays = PatientStays(database(), row.value("BRID00").toLongLong());
  auto* form = new TFrmZYSF_XYBRXX(this);
  form->setDatabase(db_);
  form->SetPatientId(row.value("BRID00").toLongLong());
  form->SetPatientName(text(row, "BRXM00"));
  form->SetIdNumber(text(row, "BRZJBH"));
  form->SetPhone(text(row, "BRLXDH"));
  form->SetStayId(stays.value(0, "ZYID00").toLongLong());
  form->SetInpatientNo(stays.value(0, "ZYH000").toString().trimmed());
  runModal(form);
  delete form;
}

// The main window knows its children by the class name without the leading T:
// "TfrmMZSF_BuyCardInfo" becomes "frmMZSF_BuyCardInfo". A window already open is brought forward
// instead of creating a second one. The finder is then rejected, which also gives back a reserved
// number.
void TfrmMZSF_SearchPerson::showBuyCardForm() {
  const QString component = QString::fromLatin1(kBuyCardForm).mid(1);
  if (frmMain && frmMain->IsChildOpen(component)) {
    frmMain->ChildShow(component);
  } else if (QWidget* form = CreateRegisteredForm(kBuyCardForm)) {
    SetFormMode(kBuyCardForm, form, QStringLiteral("住院病人购卡"));
    showWorkingForm(form);
  }
  reject();
}

}  // namespace his::patients

/*
 * Runs two dialogs that change the fee category of a stay: a general one, and one that switches
 * between self-pay and the district's insurance. Both search stays into a grid, take a new
 * category and centre, check them, and pass the selected row to a service function that makes the
 * change; they close as accepted only when it succeeded. The save reads the stay from the grid's
 * current row, so a search has to come first. The general dialog also gathers parameters, insurer
 * connections and questions for the service, and puts back the session's exchange folder
 * afterwards.
 */
#include "patients/fee_category_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/ini_file.h"
#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "insurance/yb_wait_form.h"
#include "patients/admission_desk_service.h"
#include "patients/desk_widgets.h"
#include "patients/discharge_cancel_service.h"
#include "patients/other_admission_data_form.h"

namespace his::patients {

namespace {

// Only what is shown. BtnSaveClick reads further columns of the same records, such as BRID00,
// DQKS00 and GSDJH0, so the query must return more than this list names.
const QList<RecordListColumn> kColumns = {
    {"住院号", "ZYH000"}, {"姓名", "XM0000"},     {"性别", "XB0000"},   {"床号", "RYCWH0"},       {"出生日期", "CSRQ00"},
    {"费别名称", "FBMC00"}, {"证件编号", "BRZJBH"}, {"病案号", "MRN000"}, {"医保住院号", "YBZYH0"},
};

// Trimmed so that a stored "Y " still equals "Y" in the comparisons below; `def` is the value
// handed on for a parameter that is not set.
QString P(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

// The cashier's questions as message boxes; the railway folder the cashier
// chooses serves this change only.
class SessionFeePrompts : public FeeChangePrompts {
 public:
  // The folder and the railway flag are remembered at construction, so the object must exist
  // before ChangeFeeCategory can ask its first question.
  explicit SessionFeePrompts(QWidget* parent)
      : parent_(parent), dir_(Session().YBExchangeDir), railway_(insurance::RailwayYBConfirmed()) {}
  // Restoring in the destructor covers every way out of the change, an exception included;
  // otherwise later exchanges of the session would go on using the folder chosen for this one
  // stay.
  ~SessionFeePrompts() override {
    Session().YBExchangeDir = dir_;
    insurance::RailwayYBConfirmed() = railway_;
  }
  // The arguments change places: the interface passes the caption first, AskYesNo takes the text
  // first.
  bool askYesNo(const QString& caption, const QString& text) override { return AskYesNo(text, caption); }
  std::optional<QString> input(const QString& prompt) override {
    QString text;
    // A cancelled box gives nullopt, which the caller can tell from an empty text that was
    // confirmed.
    if (!ShowInputBox(prompt, &text)) return std::nullopt;
    return text;
  }
  std::optional<std::pair<QString, QString>> scheduledDates(const QString& from) override {
    const ScheduledAdmissionDates d = AskScheduledAdmissionDates(parent_, from);
    return std::make_pair(d.from, d.to);
  }
  void railwayChosen(bool railway) override { insurance::PointRailwayYB(railway); }

 private:
  QWidget* parent_;
  QString dir_;
  bool railway_;
};

}  // namespace

TfrmZYSF_FBEDIT::TfrmZYSF_FBEDIT(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_FBEDIT"));
  setWindowTitle(kGeneralFeeMode);
  auto* root = new QVBoxLayout(this);
  auto* search = new QGroupBox(QStringLiteral("查询在院病人信息"), this);
  auto* g = new QGridLayout(search);
  edICKH00 = NamedEdit(search, "edICKH00", true);
  SpeedButton1 = NamedButton(search, "SpeedButton1", "读卡(&R)");
  edMRN000 = NamedEdit(search, "edMRN000");
  edBRXM00 = NamedEdit(search, "edBRXM00");
  edZYH000 = NamedEdit(search, "edZYH000");
  edCH0000 = NamedEdit(search, "edCH0000");
  cbbRYBQ00 = new QComboBox(search);
  cbbRYBQ00->setObjectName(QStringLiteral("cbbRYBQ00"));
  // Hidden carrier of the ward's number: the combo shows names, cbbRYBQ00Change writes the
  // matching number here and QueryStays searches with it.
  Edit1 = NamedEdit(search, "Edit1", true);
  Edit1->hide();
  BtnQuery = NamedButton(search, "BtnQuery", "查询(&U)");
  const QList<QPair<const char*, QWidget*>> boxes = {{"就诊卡号", edICKH00}, {"病 案 号", edMRN000}, {"姓  名", edBRXM00},
                                                     {"住院号", edZYH000},   {"病  区", cbbRYBQ00},  {"床  号", edCH0000}};
  // Three label and box pairs to a row: for i = 4, the ward, row 4 / 3 = 1, label in column 2 and
  // box in column 3. The pairs end at column 5, so the buttons stand in column 6.
  for (int i = 0; i < boxes.size(); ++i) {
    g->addWidget(new QLabel(QString::fromUtf8(boxes[i].first), search), i / 3, (i % 3) * 2);
    g->addWidget(boxes[i].second, i / 3, (i % 3) * 2 + 1);
  }
  g->addWidget(SpeedButton1, 0, 6);
  g->addWidget(BtnQuery, 1, 6);
  root->addWidget(search);
  model_ = new RecordListModel(kColumns, this);
  DBEHbrxx = NewRecordGrid(this, "DBEHbrxx", model_);
  root->addWidget(DBEHbrxx, 1);

  auto* change = new QGridLayout;
  edFBMC00_NEW = new QComboBox(this);
  edFBMC00_NEW->setObjectName(QStringLiteral("edFBMC00_NEW"));
  edYBZXMC = new TInputEditBDE(this);
  edYBZXMC->setObjectName(QStringLiteral("edYBZXMC"));
  // A function rather than a reference, so a database set after construction is still the one the
  // lookup uses.
  edYBZXMC->setDatabaseSource([this]() -> Database& { return database(); });
  // The braced list runs in groups of four, beginning with column and caption, so an entry is
  // added or removed as a whole group.
  edYBZXMC->QueryOption = TQueryOption::Over("VW_SF_YBBRLB",
                                             {"YBMC00", "医保名称", "120", "是", "PYSM00", "拼音编码", "80", "是", "WBSM00",
                                              "五笔编码", "80", "是", "FBBH00", "费别编号", "60", "是", "YBLB00",
                                              "医保类别", "60", "是"},
                                             "FBBH00", "YBMC00", "PYSM00", "WBSM00");
  EDRYLB00 = new QComboBox(this);
  EDRYLB00->setObjectName(QStringLiteral("EDRYLB00"));
  CB_CSLX00 = new QComboBox(this);
  CB_CSLX00->setObjectName(QStringLiteral("CB_CSLX00"));
  // The blank entry must stay first: edFBMC00_NEWChange selects index 0 to clear the transfer
  // type.
  CB_CSLX00->addItems({QString(), QStringLiteral("实时结算"), QStringLiteral("传送明细")});
  CB_SFFSYB = new QCheckBox(QStringLiteral("不发送医保"), this);
  CB_SFFSYB->setObjectName(QStringLiteral("CB_SFFSYB"));
  CB_SFFSYB->setStyleSheet(QStringLiteral("color: red"));
  CB_SFFSYB->hide();
  change->addWidget(new QLabel(QStringLiteral("新费别"), this), 0, 0);
  change->addWidget(edFBMC00_NEW, 0, 1);
  change->addWidget(new QLabel(QStringLiteral("投保中心"), this), 0, 2);
  change->addWidget(edYBZXMC, 0, 3);
  change->addWidget(new QLabel(QStringLiteral("入院类别"), this), 1, 0);
  change->addWidget(EDRYLB00, 1, 1);
  change->addWidget(new QLabel(QStringLiteral("传送类型"), this), 1, 2);
  change->addWidget(CB_CSLX00, 1, 3);
  change->addWidget(CB_SFFSYB, 2, 0, 1, 2);
  root->addLayout(change);
  auto* buttons = new QHBoxLayout;
  BtnSave = NamedButton(this, "BtnSave", "保存(&S)");
  BtnCancel = NamedButton(this, "BtnCancel", "取消(&C)");
  BtnSave->setEnabled(false);
  buttons->addStretch();
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_FBEDIT::QueryStays);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_FBEDIT::SpeedButton1Click);
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cbbRYBQ00, &QComboBox::currentTextChanged, this, &TfrmZYSF_FBEDIT::cbbRYBQ00Change);
  connect(edFBMC00_NEW, &QComboBox::currentTextChanged, this, &TfrmZYSF_FBEDIT::edFBMC00_NEWChange);
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmZYSF_FBEDIT::srcGetBRXX00DataChange);
  // Tied to the selection model the grid has now. A view given another model gets a new selection
  // model, and this connection would have to be made again.
  connect(DBEHbrxx->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmZYSF_FBEDIT::srcGetBRXX00DataChange);
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edZYH000, edCH0000, cbbRYBQ00}) w->installEventFilter(this);
}

Database& TfrmZYSF_FBEDIT::database() const { return db_ ? *db_ : HisDb(); }

// Any text other than kAllStaysFeeMode selects the general mode. The mode changes the title and
// the tsbz_ mark, "1" or "2", that the save passes to ChangeFeeCategory.
void TfrmZYSF_FBEDIT::SetMode(const QString& mode) {
  const bool all = mode == kAllStaysFeeMode;
  setWindowTitle(all ? kAllStaysFeeMode : kGeneralFeeMode);
  tsbz_ = all ? QStringLiteral("1") : QStringLiteral("2");
}

// A switch is on when its entry under SWITCHES in Login.INI equals the session's hospital id, both
// trimmed: entry "12" is on for hospital "12" and off for "13". A missing or blank entry is off
// even if the session has no id either.
bool HospitalSwitchOn(const QString& key) {
  const QString id = IniFile(programFile(QStringLiteral("Login.INI"))).value(QStringLiteral("SWITCHES"), key).trimmed();
  return !id.isEmpty() && id == Session().HospitalId.trimmed();
}

// The hospital that keeps fee category 10 off this form.
bool TfrmZYSF_FBEDIT::HospitalSwitchOn() const { return patients::HospitalSwitchOn(QStringLiteral("FEEEDITWITHOUT10")); }

// Fills the lists once, at the first showing. The categories must be in place before QueryStays,
// which reads the selected one. A database error is reported and the dialog opens with the lists
// filled so far.
void TfrmZYSF_FBEDIT::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  Database& db = database();
  try {
    const QString allowed = GetTwoLevelParam(Session().OperatorBadge, QStringLiteral("ZY_BRFBBHXSKZ"), QStringLiteral("-1"));
    {
      // Clearing and filling would otherwise fire edFBMC00_NEWChange, with its own database read,
      // in the middle of loading. That handler is called once by hand at the end instead.
      const QSignalBlocker block(edFBMC00_NEW);
      edFBMC00_NEW->clear();
      edFBMC00_NEW->addItems(FeeCategoryNames(db, allowed, HospitalSwitchOn()));
    }
    insurance::FillYBAdmissionCategoryCombo(db, EDRYLB00, QStringLiteral("0"));
    {
      const QSignalBlocker block(cbbRYBQ00);
      cbbRYBQ00->clear();
      // The blank first entry is the selected one after loading, so no ward is chosen until the
      // cashier picks one. With the signals blocked, Edit1 is not touched either.
      cbbRYBQ00->addItem(QString());
      cbbRYBQ00->addItems(StayWardNames(db));
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取费别信息失败!"), e.text());
  }
  // A number placed in the box before the dialog is shown is searched for at once.
  if (!edZYH000->text().trimmed().isEmpty()) QueryStays();
  TakeSessionLookupDefaults(edYBZXMC);
  // Runs last because it sets the centre that belongs to the selected category, replacing what the
  // session's defaults may have put there.
  edFBMC00_NEWChange();
}

// Enter leads through the search: inpatient number, ward, bed, record number. A filled inpatient
// number or bed searches at once instead of moving on. Keys other than Enter are left to the box
// unless the card box takes them.
bool TfrmZYSF_FBEDIT::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == edICKH00 && CardBoxKey(edICKH00, key)) return true;
  if (!IsEnterKey(key)) return false;
  if (watched == edZYH000) {
    if (!edZYH000->text().trimmed().isEmpty())
      QueryStays();
    else
      cbbRYBQ00->setFocus();
    return true;
  }
  if (watched == cbbRYBQ00) {
    edCH0000->setFocus();
    return true;
  }
  if (watched == edCH0000) {
    if (!edCH0000->text().trimmed().isEmpty())
      QueryStays();
    else
      edMRN000->setFocus();
    return true;
  }
  // Of the boxes filtered here only the card box gets this far; the other three have returned
  // above.
  MoveFocusInForm(this, false);
  return true;
}

void TfrmZYSF_FBEDIT::SpeedButton1Click() {
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  if (!card.trimmed().isEmpty()) QueryStays();
}

void TfrmZYSF_FBEDIT::cbbRYBQ00Change() {
  try {
    Edit1->setText(WardNoOfName(database(), cbbRYBQ00->currentText()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区失败!"), e.text());
  }
}

// Loads the stays that match the boxes and makes the form ready for the first of them. When the
// read fails the old list stays; when nothing is found the focus goes back to the card box.
void TfrmZYSF_FBEDIT::QueryStays() {
  FeeStaySearch s;
  s.cardNo = edICKH00->text();
  s.name = edBRXM00->text();
  s.recordNo = edMRN000->text();
  s.inpatientNo = edZYH000->text();
  s.bed = edCH0000->text();
  s.wardNo = Edit1->text().trimmed();
  s.operWard = int(Session().OperWardNo);
  s.withoutCategory10 = HospitalSwitchOn();
  Database& db = database();
  try {
    // The reset this causes runs srcGetBRXX00DataChange, which enables the save button for a
    // non-empty list. The check of open ward work below must therefore come after it, or its
    // disabling would be undone.
    model_->setRecords(QueryFeeStays(db, s));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询在院病人信息失败!"), e.text());
    return;
  }
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("没有满足条件的住院病人信息!"), BoxInfo);
    edICKH00->setFocus();
    return;
  }
  DBEHbrxx->selectRow(0);
  edFBMC00_NEW->setFocus();
  const QString next = edFBMC00_NEW->currentText().trimmed();
  // Under this parameter the centre of an insured patient is not preset, so whatever the lookup
  // held before is emptied. edFBMC00_NEWChange applies the same rule when the category changes.
  if (P("ZY_ZYBRFBXGYB", "N") == QLatin1String("Y") && next == kInsuredCategory) edYBZXMC->clear();
  if (P("ZY_FBZHXTYZ", "N") == QLatin1String("Y")) {
    try {
      // The stay changed is the one the warning is about, not merely the list's first.
      const QString open = OpenWardWork(db, Value("ZYID00").toLongLong());
      if (!open.isEmpty()) {
        ShowCaptionedBox(QStringLiteral("警告"),
                         QStringLiteral("该病人存在病区未停的") + open + QStringLiteral("，请先停后才能做费别修改!"),
                         BoxWarning);
        BtnSave->setEnabled(false);
        return;
      }
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病区医嘱失败!"), e.text());
      BtnSave->setEnabled(false);
      return;
    }
  }
  // Needed here because srcGetBRXX00DataChange refreshes the box only while the grid has the
  // focus, and the search has just sent the focus to the category.
  UpdateNoSendBox(Value("FBBH00").toInt(), next);
}

// Row in the records behind the selected line, the first row when nothing is selected, -1 for an
// empty list.
int TfrmZYSF_FBEDIT::currentRow() const {
  const QModelIndex i = DBEHbrxx->currentIndex();
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

// With no row the result is an invalid QVariant, which converts to 0 or an empty text, so callers
// may ask before any search was made.
QVariant TfrmZYSF_FBEDIT::Value(const char* column) const {
  const int row = currentRow();
  return row < 0 ? QVariant() : model_->records().value(row, QString::fromLatin1(column));
}

void TfrmZYSF_FBEDIT::srcGetBRXX00DataChange() {
  BtnSave->setEnabled(model_->rowCount() > 0);
  // Moving through the grid changes the current category, and with it whether an exchange is
  // possible. The focus test limits this to rows the cashier walks through.
  if (DBEHbrxx->hasFocus()) UpdateNoSendBox(Value("FBBH00").toInt(), edFBMC00_NEW->currentText().trimmed());
}

// Brings the fields that depend on the new category into line: the centre, the transfer type and
// the box for not sending.
void TfrmZYSF_FBEDIT::edFBMC00_NEWChange() {
  const QString next = edFBMC00_NEW->currentText().trimmed();
  if (P("ZY_ZYBRFBXGYB", "N") == QLatin1String("Y") && next == kInsuredCategory) {
    edYBZXMC->clear();
  } else {
    try {
      edYBZXMC->setText(DefaultCentreOfCategory(database(), next));
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取投保中心失败!"), e.text());
    }
  }
  const bool insured = next == kInsuredCategory;
  CB_CSLX00->setEnabled(insured);
  // The transfer type belongs to the insured category only. It is blanked as well as disabled,
  // because the save reads the combo's text even when it is disabled.
  if (!insured) CB_CSLX00->setCurrentIndex(0);
  UpdateNoSendBox(Value("FBBH00").toInt(), next);
}

// Where no exchange is possible the box is ticked and hidden, and the hidden tick still counts:
// the save reads it as noSend. Otherwise it is shown unticked, so a tick the cashier made earlier
// is dropped with each new row or category and must be set again.
void TfrmZYSF_FBEDIT::UpdateNoSendBox(int currentFeeNo, const QString& newCategory) {
  const bool none = NoExchangePossible(currentFeeNo, newCategory);
  CB_SFFSYB->setChecked(none);
  CB_SFFSYB->setVisible(!none);
}

// Saves in stages, each of which may stop with false and leave the dialog open: check the input,
// ask the supervisor if needed, read the server's time, then change the category. Only a completed
// change accepts the dialog and returns true.
bool TfrmZYSF_FBEDIT::BtnSaveClick() {
  // Cleared first, so a save that stops early does not leave the outcome of an earlier try behind.
  last_ = FeeChangeOutcome();
  FeeCheckInput in;
  in.newCategory = edFBMC00_NEW->currentText();
  in.centre = edYBZXMC->text();
  for (int i = 0; i < edFBMC00_NEW->count(); ++i) in.offered << edFBMC00_NEW->itemText(i).trimmed();
  in.stayChosen = currentRow() >= 0;
  in.currentCategory = Value("FBMC00").toString();
  in.currentFeeNo = Value("FBBH00").toInt();
  in.swipeGivesCentre = P("ZY_ZYBRFBXGYB", "N") == QLatin1String("Y");
  in.selfPayFirst = P("ZY_FZFZYBSFXZ", "N") == QLatin1String("Y");
  if (const FeeCheck check = CheckFeeChange(in); check.failed != 0) {
    ShowCaptionedBox(check.caption, check.text, BoxInfo);
    // Indexed by the number of the failed check: 2 puts the focus on the centre, 4 on the query
    // button. Entry 0 is unused because 0 means passed. The checks must stay within 1 to 6, and a
    // new one needs its entry here.
    QWidget* focus[] = {nullptr, edFBMC00_NEW, edYBZXMC, edFBMC00_NEW, BtnQuery, edFBMC00_NEW, edFBMC00_NEW};
    focus[check.failed]->setFocus();
    return false;
  }
  FeeChangeRequest r;
  // Copied from the selected row as the search read it. Missing numbers become 0 and texts are
  // trimmed, so the service receives no padding from fixed-width columns.
  FeeStay& s = r.stay;
  s.patientId = Value("BRID00").toLongLong();
  s.stayId = Value("ZYID00").toLongLong();
  s.inpatientNo = Value("ZYH000").toString().trimmed();
  s.name = Value("XM0000").toString().trimmed();
  s.currentFeeNo = in.currentFeeNo;
  s.currentCategory = in.currentCategory.trimmed();
  s.admissionDay = Value("RYRQ00").toString().trimmed();
  s.admissionTime = Value("RYSJ00").toString().trimmed();
  s.diagnosis = Value("RYZD00").toString().trimmed();
  s.visitCount = Value("YBZYCS").toString().trimmed();
  s.deptNo = Value("DQKS00").toInt();
  s.wardNo = Value("DQBQ00").toInt();
  s.serial = Value("YBZYH0").toString().trimmed();
  s.workInjuryNo = Value("GSDJH0").toString().trimmed();
  s.ruralFlag = Value("SFXNH0").toString().trimmed();
  r.newCategory = in.newCategory.trimmed();
  r.centre = edYBZXMC->text().trimmed();
  r.admissionCategory = EDRYLB00->currentText().trimmed();
  r.transferType = CB_CSLX00->currentText().trimmed();
  r.tsbz = tsbz_;
  r.noSend = CB_SFFSYB->isChecked();
  r.cashier = Operator{Session().OperatorId, Session().OperatorName, Session().DeptId};
  // Leaving the insurer uninformed of an insured change is a supervisor's decision.
  if (r.noSend && (r.newCategory == kInsuredCategory || s.currentCategory == kInsuredCategory)) {
    // The log is written on the connection the callback receives, not on database(), so the
    // supervisor's consent stays recorded even if the change itself fails afterwards. The stay's
    // id is captured by value.
    const bool allowed =
        supervisor_ ? supervisor_(s.stayId)
                    : insurance::SupervisorAllowsKeepingInsurer(this, [stay = s.stayId](Database& own, int supervisor) {
                        RecordKeptInsurerStay(own, Session().OperatorId, supervisor, stay,
                                              QStringLiteral("费别修改不发送医保"));
                      });
    if (!allowed) return false;
  }
  Database& db = database();
  // These go on as the stored texts, not as booleans, and each has its default for a parameter
  // that is not set: "3" for the rural date rule, "N" for the others.
  FeeChangeSettings settings;
  settings.swipeGivesCentre = P("ZY_ZYBRFBXGYB", "N");
  settings.askWithDiagnosis = P("ZY_FBXGSFXSRYZD", "N");
  settings.workInjury = P("ZY_SFXMYBJK", "N");
  settings.refuseNameMismatch = P("ZY_ZFZYBXMTSSB", "N");
  settings.plainRuralCategory = P("ZY_NHSYBRSFAPTLBRY", "N");
  settings.admittedToday = P("ZY_YBRYSFSYDT", "N");
  settings.ruralDateRule = P("ZY_XNHCSRQ", "3");
  settings.deptFromWard = P("ZY_YBFSRYKSSFSYBQ", "N");
  settings.hasRailway = Params().HasRailwayYB;
  try {
    // Day and time come from a single reading of the server's clock. Two readings could fall on
    // either side of midnight and pair the old day with "0000"; the workstation's own clock may be
    // wrong.
    const QDateTime now = db.serverNow();
    settings.today = now.date();
    settings.nowHhmm = now.time().toString(QStringLiteral("HHmm"));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取服务器时间失败!"), e.text());
    return false;
  }
  FeeChangePeers peers;
  // A supplied factory replaces all the peers together; otherwise they are built from the session
  // on the same database the change will use.
  if (peers_) {
    peers = peers_(db);
  } else {
    peers.exchange = MakeStayExchanger(db);
    peers.reverseUploads = [](const QString& card, qint64 stay) { return insurance::ReverseYBUploads(card, 0, stay); };
    peers.yb = insurance::SessionYBSettings();
  }
  {
    // The inner block ends the prompts' life right after the change, so the session's folder and
    // railway flag are back before any message is shown or the event logged.
    SessionFeePrompts sessionPrompts(this);
    last_ = ChangeFeeCategory(db, r, settings, peers, prompts_ ? *prompts_ : sessionPrompts);
  }
  if (!last_.ok) {
    // This caption marks a failure that carries a technical detail, shown in the larger dialog.
    // Other refusals get a plain box, and one with an empty message ends without any box.
    if (last_.caption == QStringLiteral("操作失败"))
      ShowMessageDialog(last_.caption, last_.message, last_.detail);
    else if (!last_.message.isEmpty())
      ShowCaptionedBox(last_.caption, last_.message, last_.caption == QStringLiteral("医保住院号错误提示") ? BoxError : BoxInfo);
    return false;
  }
  ShowCaptionedBox(QStringLiteral("修改成功"),
                   QStringLiteral("恭喜,在院病人") + s.inpatientNo + QStringLiteral("的费别修改成功！新投保中心:") + last_.centre,
                   BoxInfo);
  // Reached only after a successful change, so refused or failed tries are not logged as events.
  if (IsEvaluationModuleOn(QStringLiteral("29")))
    LogEvaluationEvent(GetLocalIP(), QStringLiteral("住院费别修改"), double(s.patientId), Session().OperatorId, 0);
  accept();
  return true;
}

// ---------------------------------------------------------------- TfrmZYSF_ZFZQYB

namespace {
const QList<RecordListColumn> kSwitchColumns = {
    {"病案号", "MRN000"},   {"住院号", "ZYH000"},   {"姓名", "XM0000"},     {"性别", "XB0000"},
    {"出生日期", "CSRQ00"}, {"费别名称", "FBMC00"}, {"证件编号", "BRZJBH"}, {"医保住院号", "YBZYH0"},
};
}  // namespace

// Builds the smaller dialog by hand. Saving starts disabled and follows the model: each reset
// enables it for a non-empty list and disables it for an empty one.
TfrmZYSF_ZFZQYB::TfrmZYSF_ZFZQYB(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZFZQYB"));
  setWindowTitle(QStringLiteral("住院病人自费与区医保互转"));
  auto* root = new QVBoxLayout(this);
  auto* search = new QGroupBox(QStringLiteral("查询在院病人信息"), this);
  auto* g = new QGridLayout(search);
  edICKH00 = NamedEdit(search, "edICKH00", true);
  SpeedButton1 = NamedButton(search, "SpeedButton1", "读卡(&R)");
  edMRN000 = NamedEdit(search, "edMRN000");
  edBRXM00 = NamedEdit(search, "edBRXM00");
  edBRXB00 = new QComboBox(search);
  edBRXB00->setObjectName(QStringLiteral("edBRXB00"));
  edBRXB00->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
  edZYH000 = NamedEdit(search, "edZYH000");
  BtnQuery = NamedButton(search, "BtnQuery", "查询(&U)");
  const QList<QPair<const char*, QWidget*>> boxes = {{"就诊卡号", edICKH00}, {"病 案 号", edMRN000}, {"姓  名", edBRXM00},
                                                     {"性 别", edBRXB00},    {"住院号", edZYH000}};
  // Same arithmetic as in the other dialog: the fifth box, i = 4, lands in row 1 with its label in
  // column 2.
  for (int i = 0; i < boxes.size(); ++i) {
    g->addWidget(new QLabel(QString::fromUtf8(boxes[i].first), search), i / 3, (i % 3) * 2);
    g->addWidget(boxes[i].second, i / 3, (i % 3) * 2 + 1);
  }
  g->addWidget(SpeedButton1, 0, 6);
  g->addWidget(BtnQuery, 1, 6);
  root->addWidget(search);
  model_ = new RecordListModel(kSwitchColumns, this);
  DBGrid1 = NewRecordGrid(this, "DBGrid1", model_);
  root->addWidget(DBGrid1, 1);
  auto* bottom = new QHBoxLayout;
  SpeedButton2 = NamedButton(this, "SpeedButton2", "新费别(&N)");
  edFBMC00_NEW = new QComboBox(this);
  edFBMC00_NEW->setObjectName(QStringLiteral("edFBMC00_NEW"));
  edYBZXMC = new QComboBox(this);
  edYBZXMC->setObjectName(QStringLiteral("edYBZXMC"));
  // Editable, so a centre that is not in the list can be typed; the save asks only that the text
  // is not blank.
  edYBZXMC->setEditable(true);
  edYBZXMC->setMaxVisibleItems(20);
  BtnSave = NamedButton(this, "BtnSave", "保存(&S)");
  BtnCancel = NamedButton(this, "BtnCancel", "取消(&C)");
  BtnSave->setEnabled(false);
  bottom->addWidget(SpeedButton2);
  bottom->addWidget(edFBMC00_NEW);
  bottom->addWidget(new QLabel(QStringLiteral("投保中心"), this));
  bottom->addWidget(edYBZXMC);
  bottom->addStretch();
  bottom->addWidget(BtnSave);
  bottom->addWidget(BtnCancel);
  root->addLayout(bottom);
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_ZFZQYB::BtnQueryClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_ZFZQYB::SpeedButton1Click);
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { edFBMC00_NEW->setFocus(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edFBMC00_NEW, &QComboBox::currentTextChanged, this, &TfrmZYSF_ZFZQYB::edFBMC00_NEWChange);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { BtnSave->setEnabled(model_->rowCount() > 0); });
  // The two combos and the sex box are not watched, so Enter there keeps the widgets' own
  // behaviour.
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edMRN000, edBRXM00, edZYH000}) w->installEventFilter(this);
}

Database& TfrmZYSF_ZFZQYB::database() const { return db_ ? *db_ : HisDb(); }

void TfrmZYSF_ZFZQYB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  try {
    // Signals are not blocked here: the first item added to the empty combo becomes current and
    // fires edFBMC00_NEWChange, which loads the centres without a further call.
    edFBMC00_NEW->addItems(SwitchCategoryNames(database()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取费别信息失败!"), e.text());
  }
}

// Unlike in the other dialog, Enter never searches from here; it moves to the next field, and the
// search waits for the query button or a card read.
bool TfrmZYSF_ZFZQYB::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == edICKH00 && CardBoxKey(edICKH00, key)) return true;
  if (!IsEnterKey(key)) return false;
  MoveFocusInForm(this, false);
  return true;
}

void TfrmZYSF_ZFZQYB::BtnQueryClick() { SearchStays(); }

void TfrmZYSF_ZFZQYB::SpeedButton1Click() {
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  if (!card.trimmed().isEmpty()) SearchStays();
}

// Bed and ward have no box here and keep the defaults of FeeStaySearch; the sex is passed
// separately because the structure is not given it.
void TfrmZYSF_ZFZQYB::SearchStays() {
  FeeStaySearch s;
  s.cardNo = edICKH00->text();
  s.name = edBRXM00->text();
  s.recordNo = edMRN000->text();
  s.inpatientNo = edZYH000->text();
  try {
    model_->setRecords(SearchSwitchStays(database(), s, edBRXB00->currentText()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询在院病人信息失败!"), e.text());
    return;
  }
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("没有满足条件的住院病人信息!"), BoxInfo);
    edICKH00->setFocus();
    return;
  }
  DBGrid1->selectRow(0);
  edFBMC00_NEW->setFocus();
}

void TfrmZYSF_ZFZQYB::edFBMC00_NEWChange() {
  const QString category = edFBMC00_NEW->currentText().trimmed();
  // An empty combo, as before the categories are loaded, has no centres to look up.
  if (category.isEmpty()) return;
  try {
    const QStringList centres = CentresOfCategory(database(), category);
    edYBZXMC->clear();
    edYBZXMC->addItems(centres);
    // The first centre is preset. value(0) yields an empty text for an empty list, where an index
    // would run past its end.
    if (edYBZXMC->isEnabled()) edYBZXMC->setCurrentText(centres.value(0));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取投保中心失败!"), e.text());
  }
}

int TfrmZYSF_ZFZQYB::currentRow() const {
  const QModelIndex i = DBGrid1->currentIndex();
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

QVariant TfrmZYSF_ZFZQYB::Value(const char* column) const {
  const int row = currentRow();
  return row < 0 ? QVariant() : model_->records().value(row, QString::fromLatin1(column));
}

// The checks run from the hospital's switch through the typed fields to the selected stay, and the
// first that fails ends the save. The earlier stays are asked for only after all of them have
// passed.
bool TfrmZYSF_ZFZQYB::btnSaveClick() {
  // Switched off while the save runs, so every path that ends without success has to switch it on
  // again: `refuse` does so for the checks, and the two failure branches below do it themselves.
  BtnSave->setEnabled(false);
  const auto refuse = [this](const QString& caption, const QString& text, QWidget* focus) {
    ShowCaptionedBox(caption, text, BoxInfo);
    if (focus) focus->setFocus();
    BtnSave->setEnabled(true);
    return false;
  };
  if (!patients::HospitalSwitchOn(QStringLiteral("ZFZQYB")))
    return refuse(QStringLiteral("信息提示"), QStringLiteral("本功能只能应用于Brostel医院!"), edFBMC00_NEW);
  const QString category = edFBMC00_NEW->currentText().trimmed();
  if (category.isEmpty()) return refuse(QStringLiteral("信息提示"), QStringLiteral("请先输入病人的新费别名称!"), edFBMC00_NEW);
  if (edYBZXMC->currentText().trimmed().isEmpty())
    return refuse(QStringLiteral("信息提示"), QStringLiteral("请先输入病人的投保类别!"), edYBZXMC);
  // findText compares the whole text and its case by default, so the trimmed name must stand in
  // the list exactly.
  if (edFBMC00_NEW->findText(category) < 0)
    return refuse(QStringLiteral("提示"), QStringLiteral("您所选择的病人的新费别名称不是有效的费别名称,请重新输入!"),
                  edFBMC00_NEW);
  if (currentRow() < 0) return refuse(QStringLiteral("提示"), QStringLiteral("没有可修改的病人信息,请重新选择病人!"), BtnQuery);
  if (category == Value("FBMC00").toString().trimmed())
    return refuse(QStringLiteral("提示"), QStringLiteral("该病人的费用名称已是正确的,请重新选择该病人的新费别名称!"),
                  edFBMC00_NEW);
  // Number and amount of the earlier stays. Cancelling the dialog does not stop the save; it goes
  // on with zeros. Text that is no number counts as zero too: "2" with an unreadable amount gives
  // 2 and a zero amount.
  std::pair<int, Money> earlier{0, Money()};
  if (earlier_) {
    if (const auto v = earlier_()) earlier = *v;
  } else {
    TfrmZYSF_BRRYDJ_ADD000 dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
      earlier.first = dialog.edYZYCS0->text().trimmed().toInt();
      earlier.second = Money::parse(dialog.edYBZFJE->text().trimmed()).value_or(Money());
    }
  }
  const QString number = Value("ZYH000").toString().trimmed();
  // Failure can arrive in two ways, as an outcome that is not ok or as a DbError. Both show a
  // message, enable the button again and keep the dialog open for another try.
  try {
    const SwitchOutcome out = SwitchSelfPayDistrict(
        database(), Value("BRID00").toLongLong(), Value("ZYID00").toLongLong(), category, edYBZXMC->currentText(),
        Value("BRRYCS").toString().trimmed(), Value("XM0000").toString().trimmed(), earlier.first, earlier.second,
        Operator{Session().OperatorId, Session().OperatorName, Session().DeptId});
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
      BtnSave->setEnabled(true);
      return false;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("费别修改失败!"), e.text());
    BtnSave->setEnabled(true);
    return false;
  }
  ShowCaptionedBox(QStringLiteral("修改成功"), QStringLiteral("恭喜,在院病人") + number + QStringLiteral("的费用修改成功!"),
                   BoxInfo);
  accept();
  return true;
}

}  // namespace his::patients

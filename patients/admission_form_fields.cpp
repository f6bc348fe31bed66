// The new-patient desk's field behaviours: where Enter goes and which blank
// fields it refuses to leave, the lists picked by Space (address dictionary,
// service range, relation, contracted unit), what leaving the name or the
// identity number looks up, the scheduled-admission question after a card
// read, and the window's first activation.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/rights/rights.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "patients/address_form.h"
#include "patients/address_service.h"
#include "patients/admission_desk_service.h"
#include "patients/admission_fields_service.h"
#include "patients/admission_form.h"
#include "patients/field_lookup_form.h"
#include "patients/field_rules_form.h"
#include "patients/identity_service.h"
#include "patients/stay_helpers_service.h"
#include "patients/unit_picker_form.h"

namespace his::patients {

namespace {

const QString kYes = QStringLiteral("Y");
// The birthplace a new patient starts with when the dictionary names none.
const QString kDefaultBirthplace = QStringLiteral("Varnesh省");

QString P(const char* name, const char* def) { return StoreParam(QString::fromLatin1(name), QString::fromUtf8(def)); }

// The form's control a focused widget belongs to (the edit inside a combo
// box or a date edit stands for the box).
QWidget* ControlOf(QWidget* w, const QWidget* form) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p && p != form; p = p->parentWidget()) {
    if (p->isWindow()) break;
    if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return p;
  }
  return w;
}

// The unit written after an age edit in its row.
QWidget* UnitAfter(QWidget* field) {
  auto* row = qobject_cast<QBoxLayout*>(field->parentWidget() ? field->parentWidget()->layout() : nullptr);
  const int index = row ? row->indexOf(field) : -1;
  QLayoutItem* item = index >= 0 ? row->itemAt(index + 1) : nullptr;
  return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

TInputEditBDE* HiddenLookup(QWidget* form, const char* name) {
  auto* e = new TInputEditBDE(form);
  e->setObjectName(QString::fromLatin1(name));
  e->hide();
  return e;
}

}  // namespace

// Sees the events of the form and of the fields whose leaving or keys matter.
class FieldEvents : public QObject {
 public:
  explicit FieldEvents(TfrmMZSF_BuyCardInfo* form) : QObject(form), form_(form) {
    // The form deletes it by this name before its own members go.
    setObjectName(QStringLiteral("FieldEvents"));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return form_->FieldEvent(watched, event) || QObject::eventFilter(watched, event);
  }

 private:
  TfrmMZSF_BuyCardInfo* form_;
};

void TfrmMZSF_BuyCardInfo::SetUpFieldBehaviours() {
  EditZCMC1 = HiddenLookup(this, "EditZCMC1");
  EditZCMC = HiddenLookup(this, "EditZCMC");
  edEditDYFW = HiddenLookup(this, "edEditDYFW");
  edtgxbde = HiddenLookup(this, "edtgxbde");
  addresses_ = new AddressPicker(EditZCMC1, this);
  addresses_->AddChain({edBRDZSF, edBRDZS0, edBRDZZ0, edBRDZC0}, edBRJTDZ);
  addresses_->AddChain({edXZZSF0, edXZZS00, edXZZZ00, edXZZC00}, edBRXZZ0);
  places_ = new AddressPicker(EditZCMC, this);
  places_->AddChain({edBRDYFW, edDQ0000}, nullptr, AddressPicker::ChainKind::BirthplaceArea);
  serviceRange_ = new FieldLookup(edEditDYFW, edBRFWBJ, ServiceRangeList(), 0, this);
  relation_ = new FieldLookup(edtgxbde, edBRLXGX, RelationList(), 1, this);
  // The occupation lookup sits where the free-text occupation is and takes
  // its turn in the Tab order; the show event decides which of the two shows.
  edBRZY01 = new TInputEditBDE(edBRZY00->parentWidget());
  edBRZY01->setObjectName(QStringLiteral("edBRZY01"));
  ConfigureLookup(edBRZY01, OccupationList());
  if (auto* grid = qobject_cast<QGridLayout*>(edBRZY00->parentWidget()->layout())) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(edBRZY00), &row, &column, &rows, &columns);
    grid->addWidget(edBRZY01, row, column);
  }
  setTabOrder(edBRZY00, edBRZY01);
  edBRZY01->hide();

  auto* events = new FieldEvents(this);
  for (QObject* o : {static_cast<QObject*>(this), static_cast<QObject*>(edTYDWMC), static_cast<QObject*>(edHZDWMC),
                     static_cast<QObject*>(edBRZJBH), static_cast<QObject*>(edBRXM00), static_cast<QObject*>(edZYCH00)})
    o->installEventFilter(events);

  // The form's own key handlers keep running first.
  FormKeyHandlers h = GetFormKeyHandlers(this);
  const auto keyDown = h.onKeyDown;
  const auto keyPress = h.onKeyPress;
  h.onKeyDown = [this, keyDown](int& key, Qt::KeyboardModifiers m) {
    if (keyDown) keyDown(key, m);
    if (key != 0) FieldKeyDown(key, m);
  };
  h.onKeyPress = [this, keyPress](QChar& ch) {
    if (keyPress) keyPress(ch);
    if (!ch.isNull()) FieldKeyPress(ch);
  };
  SetFormKeyHandlers(this, h);
  connect(edBRZFFS, &QComboBox::activated, this, [this] { PayMethodChosen(); });
  for (QPushButton* b : {btnYBZHCX, RzBitBtn1})
    connect(b, &QPushButton::clicked, this, &TfrmMZSF_BuyCardInfo::btnYBZHCXClick);
}

void TfrmMZSF_BuyCardInfo::ShowFieldDefaults() {
  Database& db = database();
  for (TInputEditBDE* lookup : {EditZCMC1, EditZCMC, edEditDYFW, edtgxbde, edBRZY01}) lookup->setDatabase(&db);
  addresses_->ResetIds();
  places_->ResetIds();
  const AddressEntry birthplace = DefaultAddressEntry(db, 1);
  edBRDYFW->setText(birthplace.found ? birthplace.name : kDefaultBirthplace);
  places_->SetId(0, 0, birthplace.found ? birthplace.id : QStringLiteral("0"));
  const AddressEntry area = DefaultAddressEntry(db, 2);
  edDQ0000->setText(area.found ? area.name : QString());
  places_->SetId(0, 1, area.found ? area.id : QStringLiteral("0"));
  edBRFWBJ->setText(DefaultServiceRange(db));
  ShowListsAndAge();
  if (P("ZY_FYBBRRYDJSFQBDK", "N") == kYes) {
    // Self-pay patients too are admitted from their card only.
    TBtnReadICK->setEnabled(true);
    edBRXM00->setReadOnly(true);
    edBRFBMC->setEnabled(false);
    edYBZXMC->setEnabled(false);
  }
  if (P("ZYSF_RYDJMS", "0") == "1") {
    for (QWidget* w : std::initializer_list<QWidget*>{
             edBRZJBH, edBRHYZK, edBRZY00, edBRZY01, edBRMZ00, edBRXX00, edYBH000, edYBICKH, edBRDYFW, edBRJKQK,
             edBRZTQK, edTYDWMC, edtdwdh, edtbrdh, edBRDH00, edBRYB01, edBRJTDZ, edBRLXGX, edBRLXXM, edBRGFZH,
             edGSDJH0, edZYCH00, edZRYSXM, edSZYSXM})
      w->setEnabled(false);
  }
  if (Panel18->isVisibleTo(this)) {
    // The green channel is for operators holding its module.
    const int op = Session().OperatorId;
    const QList<ModuleRow> granted = GrantedModules(db, op, Session().SystemCode);
    CB_LSTD->setVisible(op == 0 ? !granted.isEmpty()
                                : std::any_of(granted.begin(), granted.end(),
                                              [](const ModuleRow& m) { return m.code == QLatin1String("5LSTD"); }));
  }
  UpdateIDCardButton(QStringLiteral("0"));
}

void TfrmMZSF_BuyCardInfo::ShowListsAndAge() {
  edTSSXLB->clear();
  for (const OtherAttribute& a : OtherAttributes(database())) edTSSXLB->addItem(a.name, a.code);
  edTSSXLB->setCurrentIndex(edTSSXLB->count() > 0 ? 0 : -1);
  const bool occupations = P("ZY_BRRYDJZYDJ", "N") == kYes;
  edBRZY01->setVisible(occupations);
  edBRZY00->setVisible(!occupations);
  if (!Params().ParamBRNLSFXSDY) {
    // The age in years only: the years edit takes the cell of the three.
    for (QWidget* w : {static_cast<QWidget*>(edBRYY00_2), static_cast<QWidget*>(edBRTT00_2)}) {
      w->hide();
      if (QWidget* unit = UnitAfter(w)) unit->hide();
    }
    edBRLL00_2->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

QString TfrmMZSF_BuyCardInfo::occupationText() const {
  return edBRZY01->isHidden() ? edBRZY00->text() : edBRZY01->text();
}

void TfrmMZSF_BuyCardInfo::SetOccupation(const QString& occupation) {
  edBRZY00->setText(occupation);
  edBRZY01->ResultFields.clear();
  edBRZY01->setText(occupation);
}

QString TfrmMZSF_BuyCardInfo::addressId(int which) const {
  if (which < 3) return addresses_->Id(0, which);
  if (which < 6) return addresses_->Id(1, which - 3);
  return places_->Id(0, which - 6);
}

bool TfrmMZSF_BuyCardInfo::FieldEvent(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (watched == this && !movedUp_) {
        // The desk opens a little higher than its place, once.
        movedUp_ = true;
        QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : isWindow() ? this : nullptr;
        // Never above the top of the work area, where its title bar could not be reached.
        if (frame) frame->move(frame->x(), std::max(0, frame->y() - 20));
      }
      return false;
    case QEvent::KeyPress: {
      const auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() != Qt::Key_Space || (watched != edTYDWMC && watched != edHZDWMC)) return false;
      if (!static_cast<QWidget*>(watched)->isEnabled()) return false;
      PickUnit(watched == edTYDWMC);
      return true;
    }
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A message box or a list opening over the field is no leaving.
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
      if (watched == edBRZJBH) {
        TakeBirthDateFromIdentityNo();
        if (P("ZY_RYDJSFPDSFZTSFZRY", "N") == kYes && !edBRZJBH->text().trimmed().isEmpty())
          CheckSameIdentityNumber();
      } else if (watched == edBRXM00)
        CheckSameName();
      return false;
    }
    case QEvent::FocusIn:
      // The focus coming back from the bed list's own drop-down: the bed
      // chosen there stands, and the list it came from stays.
      if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
          reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
      if (watched == edZYCH00 && !edRZBQMC->currentText().trimmed().isEmpty() &&
          !edRZKSMC->currentText().trimmed().isEmpty()) {
        // Another desk may have taken a bed since the ward was chosen.
        const QString keep = edZYCH00->currentText();
        const QSignalBlocker quiet(edZYCH00);
        edZYCH00->clear();
        edZYCH00->addItem(QString());
        edZYCH00->addItems(FreeBedsOfWard(database(), edRZBQMC->currentText().trimmed()));
        const int i = edZYCH00->findText(keep);
        if (i >= 0)
          edZYCH00->setCurrentIndex(i);
        else
          edZYCH00->setEditText(keep);
      }
      return false;
    default:
      return false;
  }
}

void TfrmMZSF_BuyCardInfo::FieldKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if ((key != Qt::Key_Return && key != Qt::Key_Enter) || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
    return;
  QWidget* focus = QApplication::focusWidget();
  // Keys of an open list or another window are theirs.
  if (!focus || focus->window() != window() || !isAncestorOf(focus)) return;
  QWidget* control = ControlOf(focus, this);
  // The lists shown over an edit by Space take their own Enter; the stay's
  // lookups (doctors, diagnosis) go on like any field.
  const bool overEdit = control == EditZCMC1 || control == EditZCMC || control == edEditDYFW || control == edtgxbde;
  if (qobject_cast<QPushButton*>(control) || overEdit) return;
  const auto blank = [](const QWidget* w) {
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().trimmed().isEmpty();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().trimmed().isEmpty();
    return false;
  };
  if ((control == edRZBQMC || control == edRZKSMC) && blank(control)) {
    ShowCaptionedBox(QStringLiteral("警告！"),
                     control == edRZBQMC ? QStringLiteral("请先选择入院病区") : QStringLiteral("请先选择入院科室"),
                     BoxWarning);
    control->setFocus(Qt::OtherFocusReason);
    key = 0;
    return;
  }
  key = 0;
  if ((control == edBRXM00 || control == edMRN000 || control == edYJJE00) && blank(control)) return;
  if (!FocusNextField(this, FieldRules::LoadFromProgramDir(), control->objectName())) MoveFocusInForm(this, false);
  if (auto* combo = qobject_cast<QComboBox*>(ControlOf(QApplication::focusWidget(), this))) combo->showPopup();
}

void TfrmMZSF_BuyCardInfo::FieldKeyPress(QChar& ch) {
  // A transfer unit is picked from its list, never typed.
  QWidget* focus = QApplication::focusWidget();
  if (focus && ControlOf(focus, this) == edZZDW00 && edZZDW00->count() > 0 && ch != QChar('\r')) ch = QChar();
}

void TfrmMZSF_BuyCardInfo::PickUnit(bool withId) {
  const std::optional<QVariantMap> unit = PickContractedUnit(this);
  if (!unit) return;
  const QString name = unit->value("DWMC00").toString().trimmed();
  if (withId) {
    edTYDWID->setText(unit->value("DWID00").toString().trimmed());
    edTYDWMC->setText(name);
  } else {
    edHZDWMC->setText(name);
  }
}

void TfrmMZSF_BuyCardInfo::PayMethodChosen() {
  const QString m = edBRZFFS->currentText();
  if (m == QStringLiteral("现金"))
    edBJJE00->setFocus(Qt::OtherFocusReason);
  else if (m != QStringLiteral("转账"))
    edZPH000->setFocus(Qt::OtherFocusReason);
}

void TfrmMZSF_BuyCardInfo::CheckSameIdentityNumber() {
  Database& db = database();
  const QString kind = edBRZJLX->currentText();
  const QString number = edBRZJBH->text();
  const QString question = SameIdentityQuestion(db, kind, number);
  if (question.isEmpty() || !AskYesNo(question, QStringLiteral("系统提示"))) return;
  const PickRows rows = PatientsWithIdentity(db, kind, number);
  OpenPatientFinder(false, &rows);
}

void TfrmMZSF_BuyCardInfo::TakeBirthDateFromIdentityNo() {
  const QString number = edBRZJBH->text().trimmed();
  if (number.isEmpty() || edBRZJLX->currentText().trimmed() != QStringLiteral("身份证")) return;
  if (CheckSFZHCode(database(), number) != SfzhValid) return;
  const QDate birth = QDate::fromString(BirthDateFromIdentityNo(number), "yyyyMMdd");
  if (birth.isValid() && birth != edBRCSRQ->date()) edBRCSRQ->setDate(birth);
}

void TfrmMZSF_BuyCardInfo::CheckSameName() {
  if (P("ZY_RYDJSFPDTMBR", "N") != kYes || edBRXM00->text().trimmed().isEmpty()) return;
  const PickRows rows = StaysOfPatientsNamed(database(), edBRXM00->text());
  if (rows.size() > 0) OpenPatientFinder(false, &rows);
}

void TfrmMZSF_BuyCardInfo::AskScheduledAdmission() {
  const QString text = GetZRZYFYText(database(), QString(), QString::number(patientId_), ZrzyfyCardAdmission);
  const QString message = text.mid(2);
  if (message.trimmed().isEmpty()) return;
  const QString caption = QStringLiteral("择日入院登记");
  if (text.left(1) != "N") {
    BtnConfirm->setEnabled(true);
    const bool scheduled = AskYesNo(message, caption);
    const int i = edRYLB00->findText(scheduled ? QStringLiteral("择日住院") : QStringLiteral("普通"));
    if (i >= 0) edRYLB00->setCurrentIndex(i);
    scheduledFlag_ = scheduled ? kYes : QStringLiteral("N");
  } else {
    ShowCaptionedBox(caption, message, BoxWarning);
    scheduledFlag_ = QStringLiteral("N");
    BtnConfirm->setEnabled(false);
    GBoxYJJ->setEnabled(false);
  }
}

void TfrmMZSF_BuyCardInfo::ShowTransferTypeBox(const QString& mode) {
  // The transfer type matters for rural schemes and for cards that are their
  // holder's insured number.
  const bool shown = mode != "0" && (IsRuralCentre(database(), edYBZXMC->currentText()) ||
                                     (haveReply_ && lastReply_.cardNo.trimmed() == lastReply_.insuredId.trimmed()));
  LB_CSLX00->setVisible(shown);
  CB_CSLX00->setVisible(shown);
  edRYZD00->setMinimumWidth(shown ? 256 : 434);
}

void TfrmMZSF_BuyCardInfo::btnYBZHCXClick() {
  const QString queryClass = QStringLiteral("TfrmMZSF_YBBRZH_CIR000");
  QWidget* query = CreateRegisteredForm(queryClass);
  if (!query) return;
  // The desk asks the centre with the outpatient swipe.
  SetFormMode(queryClass, query, QStringLiteral("门诊挂号_刷卡"));
  query->setAttribute(Qt::WA_DeleteOnClose);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
    QMdiSubWindow* child = sub->mdiArea()->addSubWindow(query);
    child->setAttribute(Qt::WA_DeleteOnClose);
    query->show();
    child->show();
    sub->mdiArea()->setActiveSubWindow(child);
  } else {
    query->setParent(window(), Qt::Window);
    query->show();
  }
}

void TfrmMZSF_BuyCardInfo::UpdateIDCardButton(const QString& mode) {
  if (Session().IDCardReaderOn != kYes || P("ZY_RYDJSFBFYBFYB", "N") != kYes || P("ZY_FYBBRRYDJSFQBDK", "N") != kYes)
    return;
  if (mode == "0" || mode == "1")
    btnEDZ->setEnabled(CB_LSTD->isChecked() || !TBtnReadICK->isEnabled());
  else
    btnEDZ->setEnabled(!edBRXM00->text().trimmed().isEmpty());
}

}  // namespace his::patients

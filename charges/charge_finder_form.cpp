/*
 * Finds an inpatient stay by card or by stay data and opens the working form that belongs to the
 * finder's mode. Search and OpenSelected both read the mode that SetMode stores, so it has to be
 * set before them. Search fills the grid, or empties it on a refusal; OpenSelected then hands the
 * current grid row to the opener of the mode. An opener yields a form, no form, or a stop, and
 * only a form closes the finder. The settlement windows are created by class name and driven
 * through invokable methods, so a wrong method name shows up only at run time.
 */
#include "charges/charge_finder_form.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "charges/charge_correction_form.h"
#include "charges/charge_entry_form.h"
#include "charges/document_finder_form.h"
#include "charges/pick_grid.h"
#include "charges/working_forms.h"
#include "core/devices/card_reader.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "core/widgets/lookup_edit.h"
#include "core/widgets/picker_keys.h"

namespace his::charges {

TfrmZYSF_FYXX00_Search::TfrmZYSF_FYXX00_Search(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_Search"));
  setWindowTitle(QStringLiteral("查询"));
  // Closing destroys the finder, so it has to be created on the heap and callers must not keep a
  // plain pointer to it.
  setAttribute(Qt::WA_DeleteOnClose);
  PageControl1 = new QTabWidget(this);
  TabCard = new QWidget;
  TabStay = new QWidget;
  edICKH00 = new QLineEdit(TabCard);
  edICKH00->setObjectName(QStringLiteral("edICKH00"));
  btnReadCard = new QPushButton(QStringLiteral("读卡(&R)"), TabCard);
  btnFindCard = new QPushButton(QStringLiteral("查找(&U)"), TabCard);
  btnFindCard->setObjectName(QStringLiteral("btnFindCard"));
  auto* cardLayout = new QHBoxLayout(TabCard);
  cardLayout->addWidget(new QLabel(QStringLiteral("就诊卡号"), TabCard));
  cardLayout->addWidget(edICKH00);
  cardLayout->addWidget(btnReadCard);
  cardLayout->addWidget(btnFindCard);
  edZYH000 = new QLineEdit(TabStay);
  edZYH000->setObjectName(QStringLiteral("edZYH000"));
  edMRN000 = new QLineEdit(TabStay);
  edMRN000->setObjectName(QStringLiteral("edMRN000"));
  edCWH000 = new QLineEdit(TabStay);
  edCWH000->setObjectName(QStringLiteral("edCWH000"));
  edSZBQ = new TInputEditBDE(TabStay);
  edSZBQ->setObjectName(QStringLiteral("edSZBQ"));
  {
    TQueryOption& o = edSZBQ->QueryOption;
    o.TableName = QStringLiteral("VW_ZY_BQMC00");
    // FieldList holds four entries for each field, so 4 fields make its 16 strings; a field added
    // there needs this number raised too. Search reads the second result field as the ward number,
    // so the order of the fields matters as well.
    o.FieldNumber = 4;
    o.FieldList = {"BMMC00", "部门名称", "120", "是", "BMBH00", "部门编号", "60", "否",
                   "PYSM00", "拼音首码", "80", "是", "WBSM00", "五笔首码", "80", "是"};
    o.InputFieldBM = "BMBH00";
    o.InputFieldMC = "BMMC00";
    o.InputFieldPYM = "PYSM00";
    o.InputFieldWBM = "WBSM00";
  }
  btnFindStay = new QPushButton(QStringLiteral("查找(&U)"), TabStay);
  btnFindStay->setObjectName(QStringLiteral("btnFindStay"));
  auto* stayLayout = new QGridLayout(TabStay);
  stayLayout->addWidget(new QLabel(QStringLiteral("住院号"), TabStay), 0, 0);
  stayLayout->addWidget(edZYH000, 0, 1);
  stayLayout->addWidget(new QLabel(QStringLiteral("病案号"), TabStay), 0, 2);
  stayLayout->addWidget(edMRN000, 0, 3);
  stayLayout->addWidget(new QLabel(QStringLiteral("床位号"), TabStay), 1, 0);
  stayLayout->addWidget(edCWH000, 1, 1);
  stayLayout->addWidget(new QLabel(QStringLiteral("病区"), TabStay), 1, 2);
  stayLayout->addWidget(edSZBQ, 1, 3);
  stayLayout->addWidget(btnFindStay, 1, 4);
  // showEvent addresses the pages by index: 0 is the card page, 1 the stay page. Adding or
  // reordering pages means changing the indexes there.
  PageControl1->addTab(TabCard, QStringLiteral(" 按就诊卡(&I) "));
  PageControl1->addTab(TabStay, QStringLiteral(" 按住院信息(&P) "));
  DBGrid1 = new PickGrid({{"住院号", "ZYH000"}, {"入院日期", "RYRQ00"}, {"入院病区", "DQBQMC"}, {"床位号", "RYCWH0"},
                          {"病案号", "MRN000"}, {"姓名", "XM0000"}, {"性别", "XB0000"}, {"医保住院号", "YBZYH0"}},
                         this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  btnSelect = new QPushButton(QStringLiteral("选定(&O)"), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnDJH = new QPushButton(QStringLiteral("按单据号(&D)"), this);
  // Stays hidden until SetMode selects the charge mode; the interim cutoff panel below waits for
  // its own mode in the same way.
  btnDJH->hide();
  btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  PanelJZRQ = new QWidget(this);
  edJZRQ00 = new QDateEdit(PanelJZRQ);
  edJZRQ00->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edJZSJ00 = new QTimeEdit(PanelJZRQ);
  auto* cut = new QHBoxLayout(PanelJZRQ);
  auto* cutLabel = new QLabel(QStringLiteral("结算截止日期(&J):"), PanelJZRQ);
  cutLabel->setBuddy(edJZRQ00);
  cut->addWidget(cutLabel);
  cut->addWidget(edJZRQ00);
  cut->addWidget(new QLabel(QStringLiteral("结算截止时间:"), PanelJZRQ));
  cut->addWidget(edJZSJ00);
  PanelJZRQ->hide();
  // Inside a dialog an auto-default button would answer Enter by itself; here eventFilter decides
  // what Enter does in each field.
  for (QPushButton* b : {btnReadCard, btnFindCard, btnFindStay, btnSelect, btnDJH, btnExit}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PanelJZRQ);
  buttons->addStretch();
  for (QPushButton* b : {btnDJH, btnSelect, btnExit}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(buttons);
  resize(860, 480);
  // All three start disabled because the fields and the grid are empty; the signals connected
  // below enable them.
  btnSelect->setEnabled(false);
  btnFindCard->setEnabled(false);
  btnFindStay->setEnabled(false);

  for (QLineEdit* e : {edICKH00, edZYH000, edMRN000, edCWH000, static_cast<QLineEdit*>(edSZBQ)})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateFindButtons(); });
  // Both find buttons run the same search; the page in front, not the button, tells Search whether
  // to look by card.
  connect(btnFindCard, &QPushButton::clicked, this, [this] { Search(); });
  connect(btnFindStay, &QPushButton::clicked, this, [this] { Search(); });
  connect(btnSelect, &QPushButton::clicked, this, [this] { OpenSelected(); });
  connect(btnDJH, &QPushButton::clicked, this, [this] { btnDJHClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
  // A row chosen in the grid opens only while the select button is enabled, so both ways of
  // opening obey the same condition.
  connect(DBGrid1, &PickGrid::chosen, this, [this] {
    if (btnSelect->isEnabled()) OpenSelected();
  });
  connect(DBGrid1, &PickGrid::currentChanged2, this, [this] { btnSelect->setEnabled(DBGrid1->currentIndex() >= 0); });
  connect(btnReadCard, &QPushButton::clicked, this, [this] {
    CardData card;
    QString message;
    // A failed read shows the reader's message, or nothing when the message is empty. A successful
    // read with a blank card number still replaces the field's text but starts no search.
    if (CreateCardReader()->readCard(&card, &message)) {
      edICKH00->setText(card.cardNo);
      if (!card.cardNo.trimmed().isEmpty()) Search();
    } else if (!message.isEmpty()) {
      ShowWarningBox(message);
    }
  });
  // Only these six widgets pass their keys through eventFilter; a new search field has to be added
  // here to get the arrow and Enter handling.
  for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edZYH000, edMRN000, edCWH000, edSZBQ, btnSelect})
    w->installEventFilter(this);
  TabSetting = StoreParam(QStringLiteral("XT_ZYXTSFSYZLK"), QStringLiteral("0"));
  if (frmMain) {
    // The right is read from the main window's action once, while the finder is built, so a later
    // change of the action is not noticed. A missing action counts as no right.
    const QAction* right = frmMain->findChild<QAction*>(QStringLiteral("Action_YW_FYDJYXQF"));
    AllowArrearsRight = right && right->isEnabled();
  }
  OperWardNo = int(Session().OperWardNo);
}

void TfrmZYSF_FYXX00_Search::SetMode(const QString& mode) {
  mode_ = mode;
  setWindowTitle(FinderCaption(mode));
  PanelJZRQ->setVisible(mode == kModeInterim);
  btnDJH->setVisible(mode == kModeCharge);
  if (mode == kModeInterim) {
    // The cutoff is prefilled from the database server's clock, so a wrong clock on the
    // workstation does not shift it.
    const QDateTime now = HisDb().serverNow();
    edJZRQ00->setDate(now.date());
    edJZSJ00->setTime(now.time());
  }
}

void TfrmZYSF_FYXX00_Search::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The page choice and the first focus happen on the first show only; hiding and showing the
  // finder again keeps the page the cashier was on.
  if (shown_) return;
  shown_ = true;
  ApplySessionLookupDefaults(this);
  const QString t = TabSetting.trimmed();
  // Setting "1" leaves only the card page and "2" only the stay page. With "0" both are there and
  // the card page comes first; with another value both are there and the stay page comes first.
  PageControl1->setTabVisible(1, t != QLatin1String("1"));
  PageControl1->setTabVisible(0, t != QLatin1String("2"));
  if (t == QLatin1String("0") || t == QLatin1String("1")) {
    PageControl1->setCurrentIndex(0);
    edICKH00->setFocus();
  } else {
    PageControl1->setCurrentIndex(1);
    edZYH000->setFocus();
  }
}

void TfrmZYSF_FYXX00_Search::UpdateFindButtons() {
  btnFindCard->setEnabled(!edICKH00->text().isEmpty());
  // One filled stay field is enough, and blanks do not count as filled.
  btnFindStay->setEnabled(!edZYH000->text().trimmed().isEmpty() || !edMRN000->text().trimmed().isEmpty() ||
                          !edCWH000->text().trimmed().isEmpty() || !edSZBQ->text().trimmed().isEmpty());
}

void TfrmZYSF_FYXX00_Search::Search() {
  StayQuery q;
  q.mode = mode_;
  q.operWardNo = OperWardNo;
  // The prefix lives in the session and outlasts this search, so it is cleared first; otherwise a
  // search without a ward would still use the prefix of the ward searched before.
  Session().BedNoPrefix.clear();
  // The prefix is looked up only when the picker holds at least two result fields, since the ward
  // number is taken from index 1. Otherwise the prefix stays empty while the ward text still goes
  // into the query.
  if (!edSZBQ->text().trimmed().isEmpty() && edSZBQ->ResultFields.size() >= 2) {
    Session().BedNoPrefix = WardBedPrefix(HisDb(), edSZBQ->ResultFields.at(1).trimmed().toInt());
  }
  q.bedPrefix = Session().BedNoPrefix;
  // The fields of both pages are copied into the query, whichever page is in front; this flag
  // tells SearchStays which kind of search is meant.
  q.byCard = PageControl1->currentWidget() == TabCard;
  q.cardNo = edICKH00->text();
  q.inpatientNo = edZYH000->text();
  q.recordNo = edMRN000->text();
  q.bed = edCWH000->text();
  q.ward = edSZBQ->text();
  const PickRows rows = SearchStays(HisDb(), q);
  const FinderRefusal refusal = FirstRowRefusal(mode_, rows);
  // A refusal drops the whole result, not just one row, and disables the select button, so no row
  // of an earlier search can be opened by mistake.
  if (refusal != FinderRefusal::None) {
    DBGrid1->setRows({});
    btnSelect->setEnabled(false);
    ShowCaptionedBox(QStringLiteral("提示"), FinderRefusalText(refusal), BoxInfo);
    return;
  }
  DBGrid1->setRows(rows);
  DBGrid1->setCurrent(PreselectedRow(q, rows));
  // Set explicitly after the preselection, so the button is right even when no row becomes
  // current.
  btnSelect->setEnabled(DBGrid1->currentIndex() >= 0);
}

QWidget* TfrmZYSF_FYXX00_Search::OpenChargeEntry(const QVariantMap& row) {
  return OpenChargeEntryForStay(row, mode_, AllowArrearsRight);
}

TfrmZYSF_FYXX00_Search::Opened TfrmZYSF_FYXX00_Search::OpenInterimSettlement(const QVariantMap& row) {
  const QString target = FinderTargetClass(kModeInterim);
  // The settlement form lives above the charges: it is reached by class
  // name, takes the row through its invokable setters in the opener's order,
  // and runs the interim checks of the row itself (its lookups are there).
  QPointer<QWidget> form = CreateRegisteredForm(target);
  if (!form) return {};
  // The check and the later hand-over get the same text, for example "20240305" for 5 March 2024,
  // so both work with one cutoff date.
  const QString cutoff = edJZRQ00->date().toString(QStringLiteral("yyyyMMdd"));
  // Starts as a refusal: if the call cannot be made, the value stays 1 and the stay is not
  // settled. 0 lets the settlement go on, 2 leads to the correction form, and other values just
  // stop.
  int verdict = 1;
  QMetaObject::invokeMethod(form, "CheckInterimStay", Qt::DirectConnection, Q_RETURN_ARG(int, verdict),
                            Q_ARG(QVariantMap, row), Q_ARG(QString, cutoff));
  if (verdict != 0) {
    // The form has not been shown yet, so it is deleted at once, before a correction form may open
    // in its place.
    delete form.data();
    // Open orders to correct first: the correction form takes the stay.
    if (verdict == 2) {
      QWidget* correction = OpenCorrectionForStay(row);
      // A missing correction form counts as a stop, which keeps OpenSelected from adding its own
      // message; an opened one is returned like a settlement form and closes the finder.
      return {correction, correction == nullptr};
    }
    return {nullptr, true};
  }
  SetFormMode(target, form, kModeInterim);
  QMetaObject::invokeMethod(form, "TakeFinderStay", Qt::DirectConnection, Q_ARG(QVariantMap, row),
                            Q_ARG(QString, cutoff));
  QMetaObject::invokeMethod(form, "LoadJSPatient", Qt::DirectConnection,
                            Q_ARG(qint64, row.value("BRID00").toLongLong()));
  // Checked again because the load may have destroyed the form.
  if (!form) return {};
  if (auto* f = qobject_cast<TfrmOperateModel*>(form.data())) ShowWorkingForm(f);
  else form->show();
  return {form, false};
}

// Serves three modes, re-settlement, absconded patients and refund approval; the mode picks the
// target class and is also passed on to the form before the row and the load.
QWidget* TfrmZYSF_FYXX00_Search::OpenResettlement(const QVariantMap& row) {
  // The re-settlement window lives with the settlement, above the charges:
  // it takes the mode, the row and the load through invokable setters.
  const QString target = FinderTargetClass(mode_);
  QPointer<QWidget> form = CreateRegisteredForm(target);
  if (!form) return nullptr;
  SetFormMode(target, form, mode_);
  QMetaObject::invokeMethod(form, "TakeFinderStay", Qt::DirectConnection, Q_ARG(QVariantMap, row));
  QMetaObject::invokeMethod(form, "LoadCXJSPatient", Qt::DirectConnection,
                            Q_ARG(qint64, row.value("BRID00").toLongLong()));
  if (!form) return nullptr;
  if (auto* f = qobject_cast<TfrmOperateModel*>(form.data())) ShowWorkingForm(f);
  else form->show();
  return form;
}

TfrmZYSF_FYXX00_Search::Opened TfrmZYSF_FYXX00_Search::OpenRefund(const QVariantMap& row) {
  // The refund form lives with the settlement, above the charges: it takes
  // the insurance stay number, the row and the load in the opener's order
  // sets them; a load that refuses the stay has told the cashier and closes.
  const QString target = FinderTargetClass(kModeRefund);
  QPointer<QWidget> form = CreateRegisteredForm(target);
  if (!form) return {};
  // Set before the row and the load, so the insurance stay number is already on the form when
  // LoadBR runs.
  form->setProperty("YBZYH0", row.value("YBZYH0").toString().trimmed());
  QMetaObject::invokeMethod(form, "TakeFinderStay", Qt::DirectConnection, Q_ARG(QVariantMap, row));
  // Starts as false, so a call that cannot be made is treated like a refused stay.
  bool loaded = false;
  QMetaObject::invokeMethod(form, "LoadBR", Qt::DirectConnection, Q_RETURN_ARG(bool, loaded),
                            Q_ARG(qint64, row.value("BRID00").toLongLong()));
  if (!loaded || !form) {
    // Deletion is deferred so that events still pending for the form can finish; a form already
    // gone is skipped through the guarded pointer.
    if (form) form->deleteLater();
    return {nullptr, true};
  }
  if (auto* f = qobject_cast<TfrmOperateModel*>(form.data())) ShowWorkingForm(f);
  else form->show();
  return {form, false};
}

// Returns true only when a working form was opened and the finder closed. On false the finder
// stays with its grid, so the cashier can pick another stay.
bool TfrmZYSF_FYXX00_Search::OpenSelected() {
  const QVariantMap row = DBGrid1->currentRowValues();
  if (row.isEmpty()) return false;
  QWidget* opened = nullptr;
  try {
    if (mode_ == kModeCharge) opened = OpenChargeEntry(row);
    if (mode_ == kModeApprovedCharge) opened = OpenApprovedChargeEntryForStay(row);
    if (mode_ == kModeResettle || mode_ == kModeAbsconded || mode_ == kModeRefundApproval)
      opened = OpenResettlement(row);
    if (mode_ == kModeRefund) {
      const Opened o = OpenRefund(row);
      // A stop ends here without a message; going on would show the "not provided" box below for a
      // stay that was merely refused.
      if (o.stopped) return false;
      opened = o.form;
    }
    if (mode_ == kModeCorrection) {
      // A refusal of the stay was told by the form itself.
      opened = OpenCorrectionForStay(row);
      if (!opened) return false;
    }
    if (mode_ == kModeInterim) {
      const Opened o = OpenInterimSettlement(row);
      if (o.stopped) return false;
      opened = o.form;
    }
  } catch (const DbError& e) {
    // A failure opening the working form is shown; the finder stays.
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("打开窗口失败！"), e.text());
    return false;
  }
  // Reached without a form when the opener returned none or when the mode matches no branch above.
  if (!opened) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该功能的窗口尚未提供!"), BoxInfo);
    return false;
  }
  close();
  return true;
}

bool TfrmZYSF_FYXX00_Search::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // The arrows move the grid's current row while the focus stays in the field. The key is
      // consumed, so it reaches neither the field nor the ward picker.
      DBGrid1->moveCurrent(key == Qt::Key_Down ? 1 : -1);
      return true;
    }
    if (IsEnterKey(key)) {
      // A search leaves the focus on 选定: Enter there opens the stay, as a
      // push button with the focus answers Enter on the cashier's desktop.
      if (watched == btnSelect) {
        if (btnSelect->isEnabled()) OpenSelected();
        return true;
      }
      // The focus stays in the card field after this search, unlike after a search from the two
      // number fields below.
      if (watched == edICKH00) {
        if (btnFindCard->isEnabled()) Search();
        return true;
      }
      if (watched == edZYH000) {
        if (btnFindStay->isEnabled()) {
          Search();
          // A disabled button does not take the focus, so after a refused search the cashier stays
          // in the field.
          btnSelect->setFocus();
        } else {
          // With all four stay fields empty, Enter walks in a circle: stay number, ward, bed,
          // record number and back to the stay number.
          edSZBQ->setFocus();
        }
        return true;
      }
      if (watched == edMRN000) {
        if (btnFindStay->isEnabled()) {
          Search();
          btnSelect->setFocus();
        } else {
          edZYH000->setFocus();
        }
        return true;
      }
      if (watched == edCWH000) {
        // Looks at the bed alone: with a ward filled but no bed, Enter moves on to the record
        // number, where the next Enter searches because the find button is enabled.
        if (!edCWH000->text().trimmed().isEmpty()) Search();
        else edMRN000->setFocus();
        return true;
      }
      if (watched == edSZBQ) {
        if (btnFindStay->isEnabled()) Search();
        edCWH000->setFocus();
        // Not consumed, so the ward picker still gets the Enter itself, after the search has run
        // and the focus has moved on to the bed.
        return false;
      }
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmZYSF_FYXX00_Search::btnDJHClick() {
  TfrmZYSF_SelectDJH000 dialog(this);
  // Has to be set before exec, which returns only once the dialog is finished. Accepting closes
  // the finder too; cancelling returns to it.
  dialog.AllowArrearsRight = AllowArrearsRight;
  if (dialog.exec() == QDialog::Accepted) close();
}

}  // namespace his::charges

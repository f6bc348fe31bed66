/*
 * Runs one modal dialog in three modes chosen by page_: "0" takes at most one ticked entry, "1"
 * shares an amount between patient and hospital, and other values take whatever is ticked in the
 * list. The setters store the caller's data, PrepareDBZPage or LoadTSBZList puts it into the
 * widgets, and BtnConfirmClick reads the answer back from the widgets into the results. On page
 * "1" p0_ and h0_ keep the computed split, and ed_yyzfjeChange only redistributes their sum.
 * closeEvent ignores a close until confirm or cancel has set closing_.
 */
#include "settlement/disease_input_form.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/widgets/picker_keys.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"

namespace his::settlement {

namespace {

QLineEdit* AmountEdit(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(readOnly);
  return e;
}

// Constructing the item with the list as its parent also appends it. The check state is set for
// unticked items too, since an item without one shows no box.
void AddItem(QListWidget* list, const QString& text, bool ticked) {
  auto* item = new QListWidgetItem(text, list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

TfrmZYSF_InputBox::TfrmZYSF_InputBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_InputBox"));
  setWindowTitle(QStringLiteral("请输入病种名称"));
  setModal(true);
  // No title-bar buttons: the dialog ends through its own buttons only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  PageControl_DBZ = new QTabWidget(this);
  TabSheet_DBZXZ = new QWidget;
  TabSheet_DBZJE = new QWidget;
  ckTSBZ00 = new QListWidget(TabSheet_DBZXZ);
  ckTSBZ00->setObjectName(QStringLiteral("ckTSBZ00"));
  (new QVBoxLayout(TabSheet_DBZXZ))->addWidget(ckTSBZ00);
  ed_DBZHDJE = AmountEdit(TabSheet_DBZJE, "ed_DBZHDJE", true);
  ed_jjzfe0 = AmountEdit(TabSheet_DBZJE, "ed_jjzfe0", true);
  ed_zhzfe0 = AmountEdit(TabSheet_DBZJE, "ed_zhzfe0", true);
  ed_bcbxf0 = AmountEdit(TabSheet_DBZJE, "ed_bcbxf0", true);
  ed_BCYLJZ = AmountEdit(TabSheet_DBZJE, "ed_BCYLJZ", true);
  ed_grzfe0 = AmountEdit(TabSheet_DBZJE, "ed_grzfe0", true);
  ed_YNZFJE = AmountEdit(TabSheet_DBZJE, "ed_YNZFJE", true);
  ed_yyzfje = AmountEdit(TabSheet_DBZJE, "ed_yyzfje", false);
  ed_HJJE00 = AmountEdit(TabSheet_DBZJE, "ed_HJJE00", true);
  auto* amounts = new QFormLayout(TabSheet_DBZJE);
  amounts->addRow(QStringLiteral("医保病种限额:"), ed_DBZHDJE);
  amounts->addRow(QStringLiteral("统筹基金支付:"), ed_jjzfe0);
  amounts->addRow(QStringLiteral("医保账户支付:"), ed_zhzfe0);
  amounts->addRow(QStringLiteral("医保返回总额:"), ed_bcbxf0);
  amounts->addRow(QStringLiteral("民政救助支付:"), ed_BCYLJZ);
  amounts->addRow(QStringLiteral("个人支付:"), ed_grzfe0);
  amounts->addRow(QStringLiteral("院内病种支付:"), ed_YNZFJE);
  amounts->addRow(QStringLiteral("医院支付:"), ed_yyzfje);
  amounts->addRow(QStringLiteral("院内费用总额："), ed_HJJE00);
  PageControl_DBZ->addTab(TabSheet_DBZXZ, QStringLiteral("特殊病种列表"));
  PageControl_DBZ->addTab(TabSheet_DBZJE, QStringLiteral("单病种金额"));
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  // Buttons in a QDialog are auto-default, so Enter pressed in the list would click one and could
  // end the dialog.
  BtnConfirm->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl_DBZ, 1);
  layout->addLayout(buttons);
  resize(460, 420);
  for (QLineEdit* e : {ed_DBZHDJE, ed_jjzfe0, ed_zhzfe0, ed_bcbxf0, ed_BCYLJZ, ed_grzfe0, ed_YNZFJE, ed_yyzfje, ed_HJJE00})
    e->installEventFilter(this);
  // textEdited fires for the user's typing and not for setText, so the corrections ed_yyzfjeChange
  // writes back do not call it again.
  connect(ed_yyzfje, &QLineEdit::textEdited, this, [this](const QString& t) { ed_yyzfjeChange(t); });
  connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

void TfrmZYSF_InputBox::ShowPage(QWidget* page, const QString& caption) {
  const int index = PageControl_DBZ->indexOf(page);
  if (!caption.isEmpty()) PageControl_DBZ->setTabText(index, caption);
  PageControl_DBZ->setTabVisible(PageControl_DBZ->indexOf(TabSheet_DBZXZ), page == TabSheet_DBZXZ);
  PageControl_DBZ->setTabVisible(PageControl_DBZ->indexOf(TabSheet_DBZJE), page == TabSheet_DBZJE);
  PageControl_DBZ->setCurrentIndex(index);
}

// The setters must have run first, page_ above all, as it selects the branch. The results of an
// earlier run are emptied before anything can fail, so a database error cannot leave an old choice
// behind.
void TfrmZYSF_InputBox::PrepareDBZPage(qint64 stay) {
  stay_ = stay;
  ChosenDBZBM0.clear();
  ChosenDBZMC0.clear();
  NewGRZFE0 = Money();
  NewYYZFJE = Money();
  Database& db = HisDb();
  try {
    const QString flag = GetDBZInterfaceFlag(db, stay);
    if (page_ == QLatin1String("0")) {
      setWindowTitle(QStringLiteral("请选择单病种名称"));
      ShowPage(TabSheet_DBZXZ, QStringLiteral("单病种列表"));
      // With the parameter at "N" the list and Cancel are both disabled: a preset disease stays
      // ticked and confirming is the way out. SingleDiseaseItems gets true as its last argument
      // only if there is also a preset code.
      const bool fixed = StoreParam(QStringLiteral("ZY_DBZXZJMXZ"), QStringLiteral("Y")) == QLatin1String("N");
      ckTSBZ00->setEnabled(!fixed);
      BtnCancel->setEnabled(!fixed);
      ckTSBZ00->clear();
      const QString preset = presetCode_.trimmed();
      for (const QString& item : SingleDiseaseItems(db, flag, preset, fixed && !preset.isEmpty()))
        AddItem(ckTSBZ00, item, !preset.isEmpty() && ItemCode(item) == preset);
    } else if (page_ == QLatin1String("1")) {
      setWindowTitle(QStringLiteral("病种支付:[") + title_ + QStringLiteral("]"));
      ShowPage(TabSheet_DBZJE);
      BtnCancel->setEnabled(false);
      ed_bcbxf0->setText(insurerTotal_.toString(2));
      ed_DBZHDJE->setText(quota_.toString(2));
      ed_jjzfe0->setText(fund_.toString(2));
      ed_zhzfe0->setText(account_.toString(2));
      ed_BCYLJZ->setText(assistance_.toString(2));
      ed_YNZFJE->setText(inHospital_.toString(2));
      ed_HJJE00->setText(chargeTotal_.toString(2));
      const Money total = Money::parse(ed_HJJE00->text()).value_or(Money());
      // The civil-servant subsidy is always 0 here.
      DBZSettleInputs in{insurerTotal_, fund_, account_, personal_, Money(), assistance_, personal_, quota_, total};
      // The order matters: the call with 0 gives the patient's part p0_, which replaces the
      // personal amounts in the inputs, and the call with 1 then derives the hospital's part h0_
      // from them. Swapped, h0_ would rest on the amount from SetGRZFE0.
      p0_ = GetYBDBZSettleAmount(db, stay, 0, in, presetCode_);
      in.grzfe0 = p0_;
      in.sjgrzf = p0_;
      h0_ = GetYBDBZSettleAmount(db, stay, 1, in, presetCode_);
      ed_grzfe0->setText(PlainAmountText(p0_));
      ed_yyzfje->setText(PlainAmountText(h0_));
      lastHospitalText_ = ed_yyzfje->text();
      // Only a positive hospital part leaves the cashier something to move; at zero or below the
      // split stands as computed.
      ed_yyzfje->setReadOnly(!(h0_ > Money()));
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取单病种信息失败！"), e.text());
  }
}

// page_ is left alone, so it must be neither "0" nor "1" if BtnConfirmClick is to treat the ticks
// as special diseases. DiagZYID00 must be set before the call. After a failed read the page still
// appears, with an empty list.
void TfrmZYSF_InputBox::LoadTSBZList(const QString& categoryCode) {
  ckTSBZ00->clear();
  try {
    const bool rural = StoreParam(QStringLiteral("ZY_NHBRSFCSJBZD"), QStringLiteral("N")) == QLatin1String("Y");
    const SpecialDiseaseList list = SpecialDiseaseItems(HisDb(), categoryCode, DiagZYID00, rural);
    ListCaption = list.caption;
    for (int i = 0; i < list.items.size(); ++i) AddItem(ckTSBZ00, list.items[i], list.tickFirst && i == 0);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取特殊病种失败！"), e.text());
  }
  ShowPage(TabSheet_DBZXZ);
}

void TfrmZYSF_InputBox::BtnConfirmClick() {
  if (page_ == QLatin1String("0")) {
    QString chosen;
    for (int i = 0; i < ckTSBZ00->count(); ++i) {
      if (ckTSBZ00->item(i)->checkState() != Qt::Checked) continue;
      if (!chosen.isEmpty()) {
        ShowMessageBox(QStringLiteral("只能选择一个单病种名称！"), BoxPlain);
        return;
      }
      chosen = ckTSBZ00->item(i)->text();
    }
    if (!chosen.isEmpty()) {
      if (!AskYesNo(QStringLiteral("选择的单病种为:(") + chosen + QStringLiteral(")是否继续结算?"), QStringLiteral("确认")))
        return;
      ChosenDBZBM0 = ItemCode(chosen);
      // The limit counts GBK bytes, not characters: 60 bytes hold 30 Chinese characters of two
      // bytes each.
      ChosenDBZMC0 = CutToGbkBytes(ItemName(chosen), 60);
    } else {
      if (!AskYesNo(QStringLiteral("未选择单病种是否继续结算？"), QStringLiteral("确认"))) return;
      ChosenDBZBM0.clear();
      ChosenDBZMC0.clear();
    }
    closing_ = true;
    accept();
    return;
  }
  if (page_ == QLatin1String("1")) {
    const std::optional<Money> personal = Money::parse(ed_grzfe0->text());
    const std::optional<Money> hospital = Money::parse(ed_yyzfje->text());
    if (!personal || *personal < Money() || !hospital) {
      ShowMessageBox(QStringLiteral("新个人支付金额输入错误,请重新输入！"), BoxPlain);
      ed_grzfe0->setFocus();
      return;
    }
    NewGRZFE0 = *personal;
    NewYYZFJE = *hospital;
    closing_ = true;
    accept();
    return;
  }
  QStringList codes;
  for (int i = 0; i < ckTSBZ00->count(); ++i)
    if (ckTSBZ00->item(i)->checkState() == Qt::Checked) codes << ItemCode(ckTSBZ00->item(i)->text());
  // Ticked codes 12 and 15 are stored as "12;15", and no tick stores an empty string without a
  // question. Storing comes before the question, so after a No the codes stay until the next
  // confirm overwrites them or Cancel clears them.
  SettleSession().SpecialDiseaseCodes = codes.join(';');
  specialCodes_ = codes.join(';');
  if (!codes.isEmpty() &&
      !AskYesNo(QStringLiteral("确认您所输入的") + ListCaption + QStringLiteral("编码:") + codes.join(';') +
                    QStringLiteral(",确认?"),
                QStringLiteral("确认")))
    return;
  closing_ = true;
  accept();
}

void TfrmZYSF_InputBox::BtnCancelClick() {
  SettleSession().SpecialDiseaseCodes.clear();
  specialCodes_.clear();
  closing_ = true;
  // The base class is named on purpose: the overridden reject() would call this method again
  // without end.
  QDialog::reject();
}

void TfrmZYSF_InputBox::reject() {
  // Escape ends the dialog only where Cancel may.
  if (BtnCancel->isEnabled()) BtnCancelClick();
}

void TfrmZYSF_InputBox::closeEvent(QCloseEvent* event) {
  if (closing_) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
}

// Keeps patient plus hospital equal to p0_ + h0_ while the hospital part is typed. With p0_ 300
// and h0_ 200 the whole is 500: typing 120 gives the patient 380, while typing 600 would give
// -100, so the patient gets 0 and the hospital edit is set back to 500.
void TfrmZYSF_InputBox::ed_yyzfjeChange(const QString& text) {
  const std::optional<Money> typed = Money::parse(text);
  const Money whole = p0_ + h0_;
  if (text.trimmed().isEmpty()) {
    // Cleared while typing: the whole goes to the patient until a part is typed.
    ed_grzfe0->setText(PlainAmountText(whole));
    lastHospitalText_ = text;
    return;
  }
  if (!typed || *typed < Money()) {
    // Pasted text that is no amount: the last part typed stays.
    const int caret = ed_yyzfje->cursorPosition();
    ed_yyzfje->setText(lastHospitalText_);
    ed_yyzfje->setCursorPosition(std::min(caret, int(lastHospitalText_.size())));
    return;
  }
  const Money personal = whole - *typed;
  if (personal >= Money()) {
    ed_grzfe0->setText(PlainAmountText(personal));
  } else {
    ed_grzfe0->setText(QStringLiteral("0"));
    ed_yyzfje->setText(PlainAmountText(whole));
  }
  // Read from the edit, not from the parameter, because an amount above the whole has just been
  // replaced there.
  lastHospitalText_ = ed_yyzfje->text();
}

// Returns true to swallow the key. Enter moves to the confirm button instead of acting in the
// edit.
bool TfrmZYSF_InputBox::AmountKeyPress(QLineEdit* edit, int key, const QString& text) {
  if (IsEnterKey(key)) {
    BtnConfirm->setFocus();
    return true;
  }
  // Backspace carries a control character as its text, which the digit test below would refuse.
  if (key == Qt::Key_Backspace) return false;
  // Keys that type nothing (arrows, Tab) are the edit's own.
  if (text.isEmpty()) return false;
  const QChar c = text.at(0);
  if (!c.isDigit() && c != QLatin1Char('.')) return true;
  const QString current = edit->text();
  const int point = int(current.indexOf(QLatin1Char('.')));
  if (c == QLatin1Char('.')) return point >= 0;
  // Holds the amount to two decimals but lets the whole part grow. In "12.34" the point is at 2
  // and 5 - 2 - 1 = 2 decimals are present, so a digit typed at caret 4 is refused, while a 5 at
  // caret 1 gives "152.34".
  if (point >= 0 && edit->cursorPosition() > point && current.size() - point - 1 >= 2) return true;
  return false;
}

bool TfrmZYSF_InputBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (AmountKeyPress(edit, k->key(), k->text())) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace his::settlement

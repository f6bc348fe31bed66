/*
 * Lets the operator edit the workstation's reader setup, working on copies until it is confirmed.
 * Showing the window copies the parsed reader tables into ports_ and kindTexts_, and fillReaders
 * builds the four pages from them. The filling_ flag separates the program's own combo changes
 * from the operator's, because only the latter may mark a card kind as touched. Confirming gathers
 * the controls into one settings value, applies it to the session, parses the reader tables again
 * and then writes the session's values to the ini file.
 */
#include "insurance/devices/card_reader_settings_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/devices/card_reader_settings_service.h"
#include "insurance/devices/card_reading_service.h"

namespace his::insurance {

namespace {

QButtonGroup* radioGroup(QWidget* parent, QLayout* into, const QString& title, const QStringList& items) {
  auto* box = new QGroupBox(title, parent);
  auto* lay = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    lay->addWidget(b);
    // The button id is the item's position, and the code reading checkedId relies on that.
    // Reordering the items changes the meaning of the choice.
    group->addButton(b, i);
  }
  into->addWidget(box);
  return group;
}

void fillCombo(QComboBox* c, const QList<CodeName>& rows, const QString& current) {
  c->clear();
  for (const CodeName& r : rows) c->addItem(r.name, r.code);
  // A text that matches no single code, such as "ALL", falls back to the first entry. The combo
  // may therefore show something other than the stored text, which is why kindTouched_ exists.
  const int at = c->findData(current.trimmed());
  c->setCurrentIndex(at >= 0 ? at : (c->count() > 0 ? 0 : -1));
}

// With nothing selected this gives an empty string.
QString codeOf(const QComboBox* c) { return c->currentData().toString(); }

}  // namespace

TfrmICK_DKJXX::TfrmICK_DKJXX(QWidget* parent) : QWidget(parent) {
  setObjectName("frmICK_DKJXX");
  setWindowTitle("读卡设置");
  auto* main = new QVBoxLayout(this);
  RdGroupCOMIN = radioGroup(this, main, "串口占用状态", {"关闭", "占用"});
  RdGroupKJS = radioGroup(this, main, "卡具数", {"1", "2", "3", "4"});
  PageControl1 = new QTabWidget(this);
  main->addWidget(PageControl1);
  for (int i = 0; i < 4; ++i) {
    auto* page = new QWidget(PageControl1);
    auto* lay = new QVBoxLayout(page);
    RadioGroupKJ[i] = radioGroup(page, lay, "串口", {"COM1", "COM2", "COM3", "COM4", "USB"});
    auto* form = new QFormLayout;
    EpCmbBoxKJ[i] = new QComboBox(page);
    EpCmbBoxBRK[i] = new QComboBox(page);
    form->addRow("卡具：", EpCmbBoxKJ[i]);
    form->addRow("病人卡：", EpCmbBoxBRK[i]);
    lay->addLayout(form);
    PageControl1->addTab(page, "卡具" + QString::number(i + 1));
    connect(EpCmbBoxKJ[i], &QComboBox::currentIndexChanged, this, [this, i] {
      if (!filling_) EpCmbBoxKJChange(i);
    });
    connect(EpCmbBoxBRK[i], &QComboBox::currentIndexChanged, this, [this, i] {
      if (!filling_) kindTouched_[i] = true;
    });
  }
  auto* kinds = new QFormLayout;
  EpCmbBoxYBK = new QComboBox(this);
  EpCmbBoxYGK = new QComboBox(this);
  kinds->addRow("医保卡：", EpCmbBoxYBK);
  kinds->addRow("员工卡：", EpCmbBoxYGK);
  main->addLayout(kinds);
  auto* buttons = new QHBoxLayout;
  BitBtn3 = new QPushButton("确定", this);
  BitBtn4 = new QPushButton("取消", this);
  buttons->addStretch();
  buttons->addWidget(BitBtn3);
  buttons->addWidget(BitBtn4);
  main->addLayout(buttons);
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  // idClicked comes from clicks, not from setChecked, so fillReaders can check a count button
  // without calling itself again.
  connect(RdGroupKJS, &QButtonGroup::idClicked, this, [this] { RdGroupKJSClick(); });
}

void TfrmICK_DKJXX::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Each show event reloads from the session, so choices left over from a cancelled use are
  // dropped.
  FormShow();
}

// Button ids 0 to 3 stand for one to four readers.
int TfrmICK_DKJXX::chosenCount() const { return RdGroupKJS->checkedId() + 1; }

void TfrmICK_DKJXX::FormShow() {
  SessionState& s = Session();
  CardReading reading(HisDb(), nullptr, s, CardState());
  try {
    reading.EnsureParsed();
  } catch (const DbError& e) {
    // After a failed read the window still opens, filled from whatever the tables hold.
    ShowDbError("读卡设置", "读取卡类型失败", e.text());
  }
  const ReaderTables& t = CardState().tables;
  RdGroupCOMIN->button(s.CardPortInUse == "1" ? 1 : 0)->setChecked(true);
  // A count outside 1 to 4 is shown as one reader, which keeps the button and page indexes in
  // range.
  const int count = t.count >= 1 && t.count <= 4 ? t.count : 1;
  for (int i = 0; i < 4; ++i) {
    ports_[i] = t.ports[i];
    kindTexts_[i] = t.kindTexts[i];
  }
  fillReaders(count);
}

void TfrmICK_DKJXX::fillReaders(int count) {
  filling_ = true;
  shownCount_ = count;
  RdGroupKJS->button(count - 1)->setChecked(true);
  // The loop starts at 1 because the first page stays visible for any count.
  for (int i = 1; i < 4; ++i) PageControl1->setTabVisible(i, i < count);
  const ReaderTables& t = CardState().tables;
  const SessionState& s = Session();
  try {
    Database& db = HisDb();
    // Hidden pages are filled as well, so all four sets of controls are handled alike.
    for (int i = 0; i < 4; ++i) {
      int port = ports_[i];
      int choice = 0;
      // Port 3 checks button 2, "COM3", and any port from 5 up becomes the USB choice. Zero or
      // less shows COM1, but is stored as 1 only for a reader in use.
      if (port >= 1 && port <= 4) {
        choice = port - 1;
      } else if (port >= 5) {
        choice = 4;
        port = kUsbPort;
      } else {
        port = i < count ? 1 : 0;
      }
      ports_[i] = port;
      RadioGroupKJ[i]->button(choice)->setChecked(true);
      // The combined reader is the last of the readers in use.
      fillCombo(EpCmbBoxKJ[i], LoadReaderTypes(db, i >= count - 1), t.types[i]);
      kindTouched_[i] = false;
      fillKinds(i);
    }
    fillCombo(EpCmbBoxYBK, LoadCardKinds(db, true), s.InsuranceCardKind);
    fillCombo(EpCmbBoxYGK, LoadCardKinds(db, false), s.StaffCardKind);
  } catch (const DbError& e) {
    ShowDbError("读卡设置", "读取卡具和卡类型失败", e.text());
  }
  PageControl1->setCurrentIndex(0);
  // Placed after the catch, so a database error does not leave the operator's later changes
  // ignored.
  filling_ = false;
}

void TfrmICK_DKJXX::fillKinds(int reader) {
  // The combined reader is offered insurance card kinds only; other readers get the full list.
  const bool combined = codeOf(EpCmbBoxKJ[reader]) == CombinedReaderType();
  // When fillReaders is the caller, the flag must still be true on return, or its remaining fills
  // would count as operator changes.
  const bool wasFilling = filling_;
  filling_ = true;
  fillCombo(EpCmbBoxBRK[reader], LoadCardKinds(HisDb(), combined), kindTexts_[reader]);
  filling_ = wasFilling;
}

void TfrmICK_DKJXX::EpCmbBoxKJChange(int reader) {
  try {
    fillKinds(reader);
  } catch (const DbError& e) {
    ShowDbError("读卡设置", "读取卡类型失败", e.text());
  }
  // The stored kind text belonged to the previous reader type, so from here on the kind shown in
  // the combo is the one saved.
  kindTouched_[reader] = true;
}

void TfrmICK_DKJXX::RdGroupKJSClick() {
  // The count is the window's until "确定": a cancelled window changes nothing.
  fillReaders(chosenCount());
}

void TfrmICK_DKJXX::BitBtn3Click() {
  ReaderSettings r;
  r.portInUse = RdGroupCOMIN->checkedId() == 1 ? "1" : "0";
  r.count = chosenCount();
  for (int i = 0; i < r.count; ++i) {
    const int choice = RadioGroupKJ[i]->checkedId();
    // This reverses the mapping in fillReaders: button 0 gives port 1, and button 4 gives the USB
    // port.
    r.ports[i] = choice == 4 ? kUsbPort : choice + 1;
    r.types[i] = codeOf(EpCmbBoxKJ[i]);
    // A kind the operator did not touch keeps the reader's list ("ALL",
    // several kinds) instead of being cut to the one shown.
    r.kinds[i] = kindTouched_[i] || kindTexts_[i].trimmed().isEmpty() ? codeOf(EpCmbBoxBRK[i]) : kindTexts_[i];
  }
  r.employeeKind = codeOf(EpCmbBoxYGK);
  r.insuranceKind = codeOf(EpCmbBoxYBK);
  SessionState& s = Session();
  // The session must have the new values before the tables are parsed again and before
  // SaveToLoginIni, which writes from the session.
  ApplyReaderSettings(s, r);
  try {
    CardReading reading(HisDb(), nullptr, s, CardState());
    // The tables still describe the old readers, so the flag is cleared to have them parsed again.
    CardState().parsed = false;
    reading.EnsureParsed();
  } catch (const DbError& e) {
    // A failed parse is reported, but the settings are still written and the window closes.
    ShowDbError("读卡设置", "读取卡类型失败", e.text());
  }
  SaveToLoginIni();
  close();
}

void TfrmICK_DKJXX::SaveToLoginIni() {
  if (!WriteReaderSettings(programFile("Login.INI"), Session())) ShowWarningBox("写Login.INI失败！");
}

void TfrmICK_DKJXX::BitBtn4Click() { close(); }

}  // namespace his::insurance

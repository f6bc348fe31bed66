// The patient-record desks on the demo as shipped, reached from the main
// window as a cashier reaches them: 病人基本信息修改 (the finder, the
// information form, the self-pay link and the insurance card change through
// the insurance client), the patient detail window from interim settlement
// (F7) and from the deposit reminder list, 病人住院号修改 with its
// admitting-doctor change, and 病人ID转换. The database is looked at after each
// step; the patient card on the demo's reader is changed in card.ini as a
// cashier changes the card in the reader.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "app/tests/cashier_desks.h"
#include "core/base/ini_file.h"
#include "deposits/reminder_list_form.h"
#include "patients/patient_detail_form.h"
#include "patients/patient_finder_form.h"

namespace his::acceptance {
namespace {

class PatientRecords : public CashierDesks {
 protected:
  // The card on the demo's patient-card reader (port 2).
  void cardInReader(const QString& number) {
    const QString ini = programDir() + "/card.ini";
    IniFile::writeValue(ini, "PORT2", "DATA1", number);
    IniFile::writeValue(ini, "PORT2", "DATA2", number);
  }
  template <typename T>
  static T* part(QWidget* desk, const char* name) {
    T* w = desk ? desk->findChild<T*>(name) : nullptr;
    if (!w) throw ScenarioStopped{QString("no ") + name + " on the desk"};
    return w;
  }
  // 病人基本信息修改: the finder (mode 修改病人信息), the patient found by
  // name and his row chosen, the information form in front.
  Step<QWidget*> openInformation(Cashier& c, QString name, qlonglong patient) {
    HIS_STEP(c.pick(frmMain->action("Action_BR_editbr")));
    auto finder_step = c.modal<patients::TfrmMZSF_SearchPerson>("the patient finder");
    patients::TfrmMZSF_SearchPerson* finder = co_await finder_step;
    // Alt+P: the tab of the patient's data.
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(fill(c, "edBRXM00", name));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the patient's rows", [finder] { return finder->RowCount() > 0; }));
    for (int i = 0; i < finder->RowCount() && finder->CurrentRow().value("BRID00").toLongLong() != patient; ++i)
      HIS_STEP(c.key(Qt::Key_Down));
    if (finder->CurrentRow().value("BRID00").toLongLong() != patient) throw ScenarioStopped{"the patient is not listed"};
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the information form", [] { return desk("frmMZSF_ShowPsnInfo") || Cashier::activeModal(); }));
    QWidget* form = desk("frmMZSF_ShowPsnInfo");
    if (!form) throw ScenarioStopped{"a box instead of the information form: " + Cashier::read(Cashier::activeModal()).text};
    co_return form;
  }
};

// 刘芳 at 病人基本信息修改: her own self-pay record (card Z0102) linked to
// her insured record, her contact changed and saved; then the blank card
// P0900 becomes her card and the insurance client's swipe gives her record
// its insurance card.
TEST_P(PatientRecords, ThePatientsRecordIsCorrectedLinkedAndGetsANewCard) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openInformation(c, "刘芳", 90002);
    QWidget* form = co_await open_step;
    EXPECT_EQ(part<QLineEdit>(form, "edYBZXMC")->text(), "市医保");
    // The self-pay record: its card in the reader, 读卡 and 账户对应.
    cardInReader("Z0102");
    HIS_STEP(c.click(part<QAbstractButton>(form, "BitBtn1")));
    HIS_STEP(c.until("the self-pay card", [form] { return part<QLineEdit>(form, "edICKH00_1")->text() == "Z0102"; }));
    HIS_STEP(c.click(part<QAbstractButton>(form, "BtnZFZHDY")));
    auto linked_step = c.answer("确定");
    const BoxSeen linked = co_await linked_step;
    EXPECT_EQ(linked.text, "对应成功！");
    EXPECT_EQ(value("select ZFBRID from BM_BRXTB0 where BRID00 = 90002").toLongLong(), 90201);
    // The contact, typed over, and 确定.
    HIS_STEP(fill(c, "edBRLXXM", "刘大伟"));
    HIS_STEP(fill(c, "edBRLXDH", "13911112222"));
    // Her stay's admission category, which the demo stay leaves open: the first of the list.
    HIS_STEP(tabTo(c, "edRYLB00"));
    HIS_STEP(c.key(Qt::Key_Down));
    const QString category = part<QComboBox>(form, "edRYLB00")->currentText();
    EXPECT_FALSE(category.isEmpty());
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto saved_step = boxesUntil(c, "the information to be saved", [] { return desk("frmMZSF_ShowPsnInfo") == nullptr; });
    const QStringList saved = co_await saved_step;
    EXPECT_TRUE(saved.isEmpty()) << saved.join(" | ").toStdString();
    EXPECT_EQ(value("select BRLXXM from BM_BRXXB0 where BRID00 = 90002").toString().trimmed(), "刘大伟");
    EXPECT_EQ(value("select BRLXDH from BM_BRXXB0 where BRID00 = 90002").toString().trimmed(), "13911112222");
    EXPECT_EQ(value("select RYLB00 from ZY_BRXXB0 where ZYID00 = 502").toString().trimmed(), category);

    // 医保卡更换: the blank card in the reader, the insurance card in the insurer's.
    auto again_step = openInformation(c, "刘芳", 90002);
    form = co_await again_step;
    cardInReader("P0900");
    HIS_STEP(c.click(part<QAbstractButton>(form, "btnHK")));
    auto ready_step = c.answer("是");
    const BoxSeen ready = co_await ready_step;
    EXPECT_EQ(ready.text, "确认已将医保病人的医保卡放入医保读卡器中,确认吗?");
    // The insurance client's swipe asks first whether she is a rural-scheme patient: she is not.
    auto rural_step = c.answer("否");
    const BoxSeen rural = co_await rural_step;
    EXPECT_EQ(rural.text, "是农村合作医疗病人吗？");
    auto swiped_step = boxesUntil(c, "the insurance card swipe", [this] {
      return value("select YBKH00 from BM_BRXXB0 where BRID00 = 90002").toString().trimmed() == "YB3301000001";
    });
    const QStringList swiped = co_await swiped_step;
    EXPECT_TRUE(swiped.isEmpty()) << swiped.join(" | ").toStdString();
    EXPECT_EQ(value("select BRID00 from IC_YHXX00 where ICKH00 = 'P0900' and ZT0000 = '1'").toLongLong(), 90002);
    EXPECT_EQ(value("select ZT0000 from IC_YHXX00 where ICKH00 = 'P0102'").toString().trimmed(), "0");
    EXPECT_EQ(part<QLineEdit>(form, "edYBICKH")->text(), "YB3301000001");
    HIS_STEP(c.key(Qt::Key_Escape));
    HIS_STEP(c.until("the form to close", [] { return desk("frmMZSF_ShowPsnInfo") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 孙丽 at F7 (住院病人中途结算): the settlement form's 病人详情信息 opens
// the patient detail window on her stay, with her open charges listed.
TEST_P(PatientRecords, TheDetailWindowOpensFromInterimSettlement) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openStay(c, Qt::Key_F7, "0000000106"));
    auto form_step = boxesUntil(c, "the settlement form", [] {
      QWidget* f = desk("frmZYSF_FYJS00");
      auto* details = f ? f->findChild<QAbstractButton*>("BitBtn2") : nullptr;
      return details && details->isVisible();
    });
    co_await form_step;
    HIS_STEP(c.click(part<QAbstractButton>(desk("frmZYSF_FYJS00"), "BitBtn2")));
    HIS_STEP(c.until("the detail window", [] { return desk("frmMZSF_BRXX00_ZHXX00") != nullptr; }));
    auto* w = static_cast<patients::TfrmMZSF_BRXX00_ZHXX00*>(desk("frmMZSF_BRXX00_ZHXX00"));
    EXPECT_EQ(w->edZYH000->text(), "0000000106");
    EXPECT_EQ(w->edBRXM00->text(), "孙丽");
    EXPECT_EQ(w->edBRZT00->text(), "在院");
    EXPECT_GT(w->openDocuments->rowCount(), 0);
    EXPECT_EQ(w->accounts->rowCount(), 1);
    HIS_STEP(c.click(w->BitBtn1));
    HIS_STEP(c.until("the detail window to close", [] { return desk("frmMZSF_BRXX00_ZHXX00") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 病人住院号修改: 陈明's stay found by its number and given 0000000201;
// 病人ID转换: 何军's card P0121 and the record number M0000000122 of his
// earlier stay, joined under the card's record.
TEST_P(PatientRecords, ANumberAndARecordAreCorrectedFromTheMenu) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_XT_ZYHXG0")));
    auto dialog_step = c.modal<QDialog>("the inpatient-number dialog");
    QDialog* dialog = co_await dialog_step;
    HIS_STEP(fill(c, "edZYH000", "0000000101"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("the stay in the list", [dialog] {
      return Cashier::activeModal() != dialog || QApplication::focusWidget() == dialog->findChild<QWidget*>("newzyh");
    }));
    HIS_STEP(c.type("0000000201"));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "恭喜,在院病人0000000101的住院号修改成功!");
    HIS_STEP(c.until("the dialog to close", [] { return Cashier::activeModal() == nullptr; }));
    EXPECT_EQ(value("select ZYH000 from ZY_BRXXB0 where ZYID00 = 501").toString().trimmed(), "0000000201");

    HIS_STEP(c.pick(frmMain->action("Action_ZH_BRIDZH")));
    HIS_STEP(c.until("the id change", [] { return desk("FrmZYSF_ChangeBrid") != nullptr; }));
    QWidget* change = desk("FrmZYSF_ChangeBrid");
    cardInReader("P0121");
    HIS_STEP(c.click(part<QAbstractButton>(change, "Button1")));
    HIS_STEP(c.until("the card's record", [change] { return part<QLineEdit>(change, "edBRID00")->text() == "90203"; }));
    HIS_STEP(fill(c, "edMRN000", "M0000000122"));
    HIS_STEP(c.click(part<QAbstractButton>(change, "BtnQuery")));
    HIS_STEP(c.until("the record's id", [change] { return part<QLineEdit>(change, "edBRID01")->text() == "90202"; }));
    HIS_STEP(c.click(part<QAbstractButton>(change, "btnIDCHANGE")));
    auto ask_step = c.answer("是");
    const BoxSeen ask = co_await ask_step;
    EXPECT_EQ(ask.text, "是否要转换!");
    auto joined_step = c.answer("确定");
    const BoxSeen joined = co_await joined_step;
    EXPECT_EQ(joined.text, "病人ID修改成功");
    EXPECT_EQ(value("select BRID00 from ZY_BRXXB0 where ZYID00 = 522").toLongLong(), 90203);
    EXPECT_EQ(value("select count(*) from IC_YHXX00 where BRID00 = 90202").toInt(), 0);
    EXPECT_EQ(value("select SFYX00 from BM_BRXXB0 where BRID00 = 90202").toString().trimmed(), "N");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 病人住院号修改 → 修改收治医生: 陈明's stay found by its number and given
// 张华 (picked by his pinyin) as its admitting doctor instead of 李明.
TEST_P(PatientRecords, TheAdmittingDoctorIsChangedFromTheNumberDesk) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_XT_ZYHXG0")));
    auto dialog_step = c.modal<QDialog>("the inpatient-number dialog");
    QDialog* dialog = co_await dialog_step;
    HIS_STEP(fill(c, "edZYH000", "0000000101"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("the stay in the list", [dialog] {
      return Cashier::activeModal() != dialog || QApplication::focusWidget() == dialog->findChild<QWidget*>("newzyh");
    }));
    HIS_STEP(c.key(Qt::Key_G, Qt::AltModifier));
    HIS_STEP(c.until("the doctor dialog", [dialog] {
      QWidget* m = Cashier::activeModal();
      return m && m != dialog && m->objectName() == "frmZYSF_SZYSEDIT";
    }));
    QWidget* doctor = Cashier::activeModal();
    EXPECT_EQ(part<QLineEdit>(doctor, "old_SZYSXM")->text(), "李明");
    HIS_STEP(c.until("the new doctor's box", [doctor] {
      return QApplication::focusWidget() == doctor->findChild<QWidget*>("edSZYSXM");
    }));
    HIS_STEP(c.type("zh"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("张华 chosen", [doctor] { return part<QLineEdit>(doctor, "edSZYSXM")->text() == "张华"; }));
    // Enter goes on to 确定, and presses it.
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("确定 in focus", [doctor] {
      return QApplication::focusWidget() == doctor->findChild<QWidget*>("BtnConfirm");
    }));
    HIS_STEP(c.key(Qt::Key_Space));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "修改成功！");
    HIS_STEP(c.until("back at the number dialog", [dialog] { return Cashier::activeModal() == dialog; }));
    EXPECT_EQ(value("select SZYS00 from ZY_BRXXB0 where ZYID00 = 501").toInt(), 3002);
    HIS_STEP(c.click(part<QAbstractButton>(dialog, "BtnCancel")));
    HIS_STEP(c.until("the dialog to close", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 住院病人预交金催缴 (the office's login): the list refreshed, a patient's
// row chosen and its pop-up item "显示病人详细信息..." opens the patient
// detail window on him, his accounts and open payments listed.
TEST_P(PatientRecords, TheDetailWindowOpensFromTheDepositReminderList) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_CJ")));
    HIS_STEP(c.until("the reminder list", [] { return deskOf("TfrmZYSF_YJJCJ0_LIST00") != nullptr; }));
    auto* list = static_cast<deposits::TfrmZYSF_YJJCJ0_LIST00*>(deskOf("TfrmZYSF_YJJCJ0_LIST00"));
    // The list opens on 按可用金额催款; 刷新 lists the stays short of money.
    HIS_STEP(c.click(list->BtnRefresh));
    HIS_STEP(c.until("the patients to remind", [list] { return !list->rows().isEmpty(); }));
    int row = 0;
    while (row < list->rows().size() && list->rows()[row].value("BRID00").toLongLong() != 90011) ++row;
    if (row == list->rows().size()) throw ScenarioStopped{"吴刚 is not listed"};
    QTableWidget* grid = list->DBGridEh1;
    HIS_STEP(c.clickAt(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center()));
    HIS_STEP(c.until("吴刚's row", [grid, row] { return grid->currentRow() == row; }));
    // The grid's pop-up item, as the right button's menu offers it.
    EXPECT_TRUE(list->N1->isVisible() && list->N1->isEnabled());
    list->N1->trigger();
    HIS_STEP(c.until("the detail window", [] { return desk("frmMZSF_BRXX00_ZHXX00") != nullptr; }));
    auto* w = static_cast<patients::TfrmMZSF_BRXX00_ZHXX00*>(desk("frmMZSF_BRXX00_ZHXX00"));
    EXPECT_EQ(w->edBRXM00->text(), "吴刚");
    EXPECT_EQ(w->edBRXB00->text(), "男");
    EXPECT_EQ(w->edBRCSRQ->text(), "1970年03月03日");
    EXPECT_EQ(w->edMRN000->text(), "0000000111");
    EXPECT_EQ(w->accounts->rowCount(), 1);
    HIS_STEP(c.click(w->BitBtn1));
    HIS_STEP(c.until("the detail window to close", [] { return desk("frmMZSF_BRXX00_ZHXX00") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(PatientRecords);

}  // namespace
}  // namespace his::acceptance

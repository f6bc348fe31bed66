/*
 * Checks the keeping of blood donation records at three levels: the stored procedure that adds or
 * changes a row, the service functions that list, look up and check, and the form that joins them.
 * The first fixture commits an extra donation under another inpatient number, and the second
 * builds on it with a visible form for patient 90002. Form tests click real buttons, then compare
 * button states, entry boxes, recorded messages and table rows. The procedure leaves the commit to
 * its caller, so the tests use rollbacks to tell open changes from committed ones.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "patients/blood_info_form.h"
#include "patients/blood_info_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

// The demo's insured stay 502 (刘芳, patient 90002, inpatient number 0000000102) carries
// one donation by her husband; a second stay of the same patient with the
// same number and a stay of another number show that the list goes by number.
class BloodInfoTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it has to be
    // tested again here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("insert into ZY_XYBRXX (ID0000, BRID00, ZYID00, ZYH000, XM0000, BRZJBH, BRJSGX, XXSL00, XXDW00, XXRQ00)"
              " values (77001, 90003, 503, '0000000103', '别人', '1', '朋友', 200, 'ml', '20260301')");
    // Committed, so that a rollback inside a test takes back only what the test itself wrote.
    db().commit();
  }
  // Keeps the order in which LoadDonations returns the rows, so a comparison covers order as well
  // as content.
  QStringList Names(const QString& zyh) {
    const PickRows rows = LoadDonations(db(), zyh);
    QStringList names;
    for (int i = 0; i < rows.size(); ++i) names << rows.value(i, "XM0000").toString().trimmed();
    return names;
  }
  // Counts the whole table rather than one stay, so a row written by mistake under another number
  // shows up too.
  qint64 Count() { return db().scalar("select count(*) from ZY_XYBRXX").toLongLong(); }
};

TEST_P(BloodInfoTest, TheProcedureAddsAndChangesRowsAndRefusesWithoutWriting) {
  // Calls the procedure with fixed patient data; only mode, id, name and quantity vary. The first
  // text returned is empty on success and holds the refusal otherwise. The number goes in with two
  // trailing blanks to show that they are not stored.
  auto call = [this](const char* mode, qint64 id, const char* name, double quantity) {
    StoredProc sp(db(), "SP_ZY_XYBRXXDJ");
    sp.set("P_ID0000", id).set("P_BRID00", 90002).set("P_ZYH000", "0000000102  ").set("P_ZYID00", 502);
    sp.set("P_XM0000", QString::fromUtf8(name)).set("P_BRZJBH", "330106198502020022").set("P_BRLXDH", "139");
    sp.set("P_BRJSGX", "父母").set("P_XXSL00", quantity).set("P_XXDW00", "cc").set("P_XXRQ00", "20260306");
    sp.set("P_BXRQ00", QVariant()).set("P_CZZT00", mode);
    sp.exec();
    return std::make_pair(sp.text("P_YHMSG0"), sp.text("P_SYSMSG"));
  };
  EXPECT_EQ(call("0", 0, "刘父", 250.5).first, "");
  // Mode 0 was called with id 0, so the key of the new row has to be read back by name before mode
  // 1 can address it.
  const qint64 id = db().scalar("select ID0000 from ZY_XYBRXX where XM0000 = '刘父'").toLongLong();
  QSqlQuery q = db().select("select ZYH000, ZYID00, BRID00, XXSL00, XXDW00, XXRQ00, BXRQ00 from ZY_XYBRXX"
                            " where ID0000 = :id", {{":id", id}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "0000000102") << "stored without the blanks";
  EXPECT_EQ(q.value(1).toLongLong(), 502);
  EXPECT_EQ(q.value(2).toLongLong(), 90002);
  EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 250.5);
  EXPECT_EQ(q.value(4).toString(), "cc");
  EXPECT_EQ(q.value(5).toString(), "20260306");
  EXPECT_TRUE(q.value(6).isNull());
  q.finish();

  EXPECT_EQ(call("1", id, "刘母", 300).first, "");
  EXPECT_EQ(db().scalar("select XM0000 from ZY_XYBRXX where ID0000 = :id", {{":id", id}}).toString(), "刘母");

  // Taken after the add, so it includes the still uncommitted row; the rollback at the end relies
  // on that.
  const qint64 before = Count();
  struct Refusal {
    const char* mode;
    qint64 id;
    const char* name;
    const char* message;
  };
  // Each entry breaks one rule: an id that no row has, a mode other than 0 or 1, and an empty
  // name.
  const Refusal refusals[] = {
      {"1", 999999, "无此行", "该献血记录已不存在,请刷新后再修改!"},
      {"2", 0, "错模式", "操作状态不对,只能是增加或修改!"},
      {"0", 0, "", "献血人姓名不能为空!"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(call(r.mode, r.id, r.name, 1).first, QString::fromUtf8(r.message)) << r.mode << " " << r.id;
    EXPECT_EQ(Count(), before);
  }
  // Takes back the one row added by mode 0, hence before - 1. Had the procedure committed, the
  // count would still equal before.
  db().rollback();
  EXPECT_EQ(Count(), before - 1) << "the procedure left the commit to its caller";
}

TEST_P(BloodInfoTest, DonationsAreListedByInpatientNumberAndTheLatestStayIsHandedOn) {
  // Stay 512 shares patient and inpatient number with 502 but has no donation of its own, so a
  // list going by stay would come out differently from one going by number.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, BRZT00) values (512, 90002, '0000000102', '9')");
  db().commit();
  EXPECT_EQ(Names("0000000102"), QStringList{"张伟"});
  // Blanks on either side of the number must not matter, while the shorter 00000001 below must
  // match nothing.
  EXPECT_EQ(Names(" 0000000102  "), QStringList{"张伟"});
  EXPECT_EQ(Names("0000000103"), QStringList{"别人"});
  EXPECT_EQ(Names("00000001"), QStringList{}) << "the whole number, no prefix";

  // Both 502 and 512 belong to this patient; 512 is expected although its BRZT00 is '9' and it
  // carries no donation.
  const auto latest = LatestStay(db(), 90002);
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(latest->stayId, 512);
  EXPECT_EQ(latest->inpatientNo, "0000000102");
  // An unknown patient gives an empty optional, not a stay with id 0, so a caller has to test it
  // before reading.
  EXPECT_FALSE(LatestStay(db(), 424242).has_value());
}

TEST_P(BloodInfoTest, TheEntryCheckNamesTheFirstMissingValueAndRefusesAQuantityThatIsNoNumber) {
  // The values are positional and must follow the order in which DonationEntry declares its
  // fields.
  const DonationEntry good{"父母", "刘父", "330106", "139", "250.5", "ml", "20260306"};
  struct Case {
    DonationEntry entry;
    const char* message;
  };
  // Changes a copy of the valid entry, so each case differs from it only in what its lambda sets.
  auto with = [&good](auto change) {
    DonationEntry e = good;
    change(e);
    return e;
  };
  // With two bad fields the earlier one is named: relation, then name, then id number, then
  // quantity. Blanks alone count as missing. The quantity may be empty or padded, as in " 400 ",
  // but must otherwise be a finite number: "inf" is refused although QString's own double
  // conversion accepts it.
  const Case cases[] = {
      {good, ""},
      {with([](DonationEntry& e) { e.quantity = ""; }), ""},
      {with([](DonationEntry& e) { e.quantity = " 400 "; }), ""},
      {with([](DonationEntry& e) { e.relation = " "; e.name = ""; }), "患者关系不能为空！"},
      {with([](DonationEntry& e) { e.name = "  "; e.idNumber = ""; }), "姓   名不能为空！"},
      {with([](DonationEntry& e) { e.idNumber = ""; e.quantity = "x"; }), "身份证号不能为空！"},
      {with([](DonationEntry& e) { e.quantity = "四百"; }), "献血量[四百]不是有效的数字,请重新输入！"},
      {with([](DonationEntry& e) { e.quantity = "400ml"; }), "献血量[400ml]不是有效的数字,请重新输入！"},
      {with([](DonationEntry& e) { e.quantity = "inf"; }), "献血量[inf]不是有效的数字,请重新输入！"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckDonationEntry(c.entry), QString::fromUtf8(c.message)) << c.entry.quantity.toStdString();
}

class BloodFormTest : public BloodInfoTest {
 protected:
  void SetUp() override {
    BloodInfoTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Widgets need an application object first, which is why the form is created here and not as a
    // plain member.
    testing::ensureApplication();
    form = std::make_unique<TFrmZYSF_XYBRXX>();
    // The form gets its context through setters before it is shown. Stay, patient and inpatient
    // number end up in the rows it saves; name, id number and phone are what the relation 本人 fills
    // in.
    form->setDatabase(&db());
    form->SetPatientId(90002);
    form->SetPatientName("刘芳");
    form->SetIdNumber("330106198506200021");
    form->SetPhone("13800000002");
    form->SetStayId(502);
    form->SetInpatientNo("0000000102");
    form->show();
    // A fatal failure here keeps the test body from running, so no clicks go to a window that
    // never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // QTest types ASCII only: the Chinese names are put in whole.
  void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }
  // Phone, unit and date stay as they are. A relation that is not in the list gives index -1,
  // which clears the selection; the refusal test uses "" to leave the relation empty.
  void Fill(const char* relation, const char* name, const char* id, const char* quantity) {
    form->Cb_BRJSGX->setCurrentIndex(form->Cb_BRJSGX->findText(QString::fromUtf8(relation)));
    Type(form->ED_BRXM00, QString::fromUtf8(name));
    Type(form->Ed_BRZJBH, QString::fromUtf8(id));
    Type(form->Ed_XXSL00, QString::fromUtf8(quantity));
  }
  // Order: relation, name, id number, phone, quantity, unit. So mid(1, 3) gives the three personal
  // fields. The date is not included and has to be checked separately.
  QStringList Entry() const {
    return {form->Cb_BRJSGX->currentText(), form->ED_BRXM00->text(), form->Ed_BRZJBH->text(),
            form->Ed_BRLXDH->text(), form->Ed_XXSL00->text(), form->CB_XXDW00->currentText()};
  }
  std::unique_ptr<TFrmZYSF_XYBRXX> form;
};

TEST_P(BloodFormTest, ModesSwitchTheButtonsAndTheEntryBox) {
  EXPECT_EQ(form->windowTitle(), "病人血液信息登记");
  EXPECT_EQ(form->Rows().size(), 1);
  EXPECT_FALSE(form->Ed_ZYH000->isVisible());
  EXPECT_EQ(form->Ed_ZYH000->text(), "0000000102");
  EXPECT_EQ(form->CB_XXDW00->currentText(), "ml");
  EXPECT_EQ(form->Dp_XXRQ00->date(), QDate::currentDate());
  // Add, edit, refresh, exit, save, cancel, then the entry box; the two expected lists below
  // follow this order and are exact opposites.
  auto state = [this] {
    return QList<bool>{form->TBtnAdd->isEnabled(),    form->TBtnEdit->isEnabled(), form->TBtnRefresh->isEnabled(),
                       form->TBtnExit->isEnabled(),   form->TBtnSave->isEnabled(), form->TBtnCancel->isEnabled(),
                       form->GBXXXG->isEnabled()};
  };
  const QList<bool> browsing{true, true, true, true, false, false, false};
  const QList<bool> editing{false, false, false, false, true, true, true};
  EXPECT_EQ(state(), browsing);
  QTest::mouseClick(form->TBtnAdd, Qt::LeftButton);
  EXPECT_EQ(form->EditMode(), 1);
  EXPECT_EQ(state(), editing);
  QTest::mouseClick(form->TBtnCancel, Qt::LeftButton);
  EXPECT_EQ(state(), browsing);
  QTest::mouseClick(form->TBtnEdit, Qt::LeftButton);
  EXPECT_EQ(form->EditMode(), 2);
  EXPECT_EQ(state(), editing);
  // Edit loads the current row without the test selecting one, including its own date, 5 March
  // 2026. Cancel then empties the boxes and sets the date back to today.
  EXPECT_EQ(Entry(), QStringList({"夫妻", "张伟", "330106198301015513", "13800000102", "400", "ml"}));
  EXPECT_EQ(form->Dp_XXRQ00->date(), QDate(2026, 3, 5));
  QTest::mouseClick(form->TBtnCancel, Qt::LeftButton);
  EXPECT_EQ(Entry(), QStringList({"", "", "", "", "", ""}));
  EXPECT_EQ(form->Dp_XXRQ00->date(), QDate::currentDate());
}

TEST_P(BloodFormTest, SelfFillsThePatientsDataAndParentsEmptiesIt) {
  QTest::mouseClick(form->TBtnAdd, Qt::LeftButton);
  form->Cb_BRJSGX->setCurrentText("本人");
  EXPECT_EQ(Entry().mid(1, 3), QStringList({"刘芳", "330106198506200021", "13800000002"}));
  form->Cb_BRJSGX->setCurrentText("父母");
  EXPECT_EQ(Entry().mid(1, 3), QStringList({"", "", ""}));

  // Without an inpatient number the relation leaves the boxes alone.
  TFrmZYSF_XYBRXX bare;
  // This form gets no inpatient number, and SetEditMode replaces the click on the add button. If
  // the relation still filled the boxes, 手填 would turn into 刘芳.
  bare.setDatabase(&db());
  bare.SetPatientName("刘芳");
  bare.SetEditMode(1);
  bare.ED_BRXM00->setText("手填");
  bare.Cb_BRJSGX->setCurrentText("本人");
  EXPECT_EQ(bare.ED_BRXM00->text(), "手填");
}

TEST_P(BloodFormTest, AddChangeAndDeleteThroughTheForm) {
  QTest::mouseClick(form->TBtnAdd, Qt::LeftButton);
  Fill("父母", "刘父", "330106195501010011", "300");
  form->CB_XXDW00->setCurrentText("u");
  // A day other than the default, so that the later check can tell a kept date from one set back
  // to today.
  form->Dp_XXRQ00->setDate(QDate(2026, 3, 7));
  QTest::mouseClick(form->TBtnSave, Qt::LeftButton);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(form->EditMode(), 0);
  ASSERT_EQ(form->Rows().size(), 2);
  EXPECT_EQ(Entry(), QStringList({"", "", "", "", "", ""}));
  EXPECT_EQ(form->Dp_XXRQ00->date(), QDate(2026, 3, 7)) << "the date stays for the next row";
  QSqlQuery q = db().select("select XM0000, XXSL00, XXDW00, XXRQ00, ZYID00, BRID00, ZYH000 from ZY_XYBRXX"
                            " where XM0000 = '刘父'");
  ASSERT_TRUE(q.next());
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 300);
  EXPECT_EQ(q.value(2).toString(), "u");
  EXPECT_EQ(q.value(3).toString(), "20260307");
  EXPECT_EQ(q.value(4).toLongLong(), 502);
  EXPECT_EQ(q.value(5).toLongLong(), 90002);
  EXPECT_EQ(q.value(6).toString(), "0000000102");
  q.finish();

  // Change the new row (the second) by a double click.
  const QModelIndex second = form->DBGridEh1->model()->index(1, 1);
  form->DBGridEh1->setCurrentIndex(second);
  // A view takes a double click only on the row the first click pressed.
  const QPoint at = form->DBGridEh1->visualRect(second).center();
  QTest::mouseClick(form->DBGridEh1->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(form->DBGridEh1->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(form->EditMode(), 2);
  EXPECT_EQ(form->ED_BRXM00->text(), "刘父");
  Type(form->Ed_XXSL00, "350");
  QTest::mouseClick(form->TBtnSave, Qt::LeftButton);
  EXPECT_EQ(form->EditMode(), 0);
  EXPECT_DOUBLE_EQ(db().scalar("select XXSL00 from ZY_XYBRXX where XM0000 = '刘父'").toDouble(), 350);
  // Still 2, so saving in mode 2 updated the row instead of adding another.
  EXPECT_EQ(db().scalar("select count(*) from ZY_XYBRXX where ZYH000 = '0000000102'").toInt(), 2);

  // Delete asks; No keeps the row, Yes removes the current one.
  form->DBGridEh1->setCurrentIndex(form->DBGridEh1->model()->index(1, 1));
  // The answers are used up in order, one for each of the two clicks below. TBtnRefresh is the
  // button that deletes, whatever its name suggests.
  messages.yesNoAnswers = {false, true};
  QTest::mouseClick(form->TBtnRefresh, Qt::LeftButton);
  EXPECT_EQ(form->Rows().size(), 2);
  form->DBGridEh1->setCurrentIndex(form->DBGridEh1->model()->index(1, 1));
  QTest::mouseClick(form->TBtnRefresh, Qt::LeftButton);
  ASSERT_EQ(form->Rows().size(), 1);
  EXPECT_EQ(form->Rows().value(0, "XM0000").toString(), "张伟");
  EXPECT_EQ(messages.texts(), QStringList({"您真的要删除当前记录吗？", "您真的要删除当前记录吗？"}));
  // With the added row committed, a delete left open would be undone here and the count would be 2
  // again.
  db().rollback();
  EXPECT_EQ(db().scalar("select count(*) from ZY_XYBRXX where ZYH000 = '0000000102'").toInt(), 1) << "committed";
}

TEST_P(BloodFormTest, ARefusedOrFailedSaveKeepsTheTypedValuesAndTheMode) {
  struct Case {
    const char* relation;
    const char* name;
    const char* id;
    const char* quantity;
    const char* message;
  };
  const Case cases[] = {
      {"", "刘父", "330106", "300", "患者关系不能为空！"},
      {"父母", "", "330106", "300", "姓   名不能为空！"},
      {"父母", "刘父", "", "300", "身份证号不能为空！"},
      {"父母", "刘父", "330106", "三百", "献血量[三百]不是有效的数字,请重新输入！"},
  };
  const qint64 before = Count();
  // Runs the four refusals in both modes, 1 for adding and 2 for changing, since the same checks
  // must hold for each.
  for (int mode : {1, 2}) {
    for (const Case& c : cases) {
      messages.clear();
      QTest::mouseClick(mode == 1 ? form->TBtnAdd : form->TBtnEdit, Qt::LeftButton);
      Fill(c.relation, c.name, c.id, c.quantity);
      // Taken just before the save, so the later comparison shows that a refusal neither clears
      // nor reloads a box.
      const QStringList typed = Entry();
      QTest::mouseClick(form->TBtnSave, Qt::LeftButton);
      EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(form->EditMode(), mode);
      EXPECT_EQ(Entry(), typed);
      EXPECT_EQ(Count(), before);
      // Add and edit are disabled while editing, so without this cancel the next round's click
      // would have no effect.
      QTest::mouseClick(form->TBtnCancel, Qt::LeftButton);
    }
  }

  // The procedure refuses a change of a row another desk deleted meanwhile:
  // the error dialog, nothing written, the values and the mode stay.
  messages.clear();
  QTest::mouseClick(form->TBtnEdit, Qt::LeftButton);
  Type(form->Ed_XXSL00, "450");
  // Deletes the row behind the form's back after edit has loaded it, so the entry passes the
  // form's checks and only the procedure can refuse it.
  db().exec("delete from ZY_XYBRXX where ZYH000 = '0000000102'");
  db().commit();
  QTest::mouseClick(form->TBtnSave, Qt::LeftButton);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].what, "dialog");
  EXPECT_EQ(messages.shown[0].caption, "操作失败");
  EXPECT_EQ(messages.shown[0].text, "该献血记录已不存在,请刷新后再修改!");
  EXPECT_EQ(form->EditMode(), 2);
  EXPECT_EQ(form->Ed_XXSL00->text(), "450");
  EXPECT_EQ(form->ED_BRXM00->text(), "张伟");
  // The one missing row is the test's own delete; the refused save neither added nor restored
  // anything.
  EXPECT_EQ(Count(), before - 1);
}

// A parameterized suite runs only where it is instantiated, and a derived fixture forms a suite of
// its own, so each needs its line.
HIS_INSTANTIATE_DB_TEST(BloodInfoTest);
HIS_INSTANTIATE_DB_TEST(BloodFormTest);

}  // namespace
}  // namespace his::patients

// The prescription desks on the demo as shipped, reached from the main
// window's menu as a cashier reaches them: a sporadic prescription priced
// for 周静 and charged at once through charge entry; the refund application
// of 刘芳's charged prescription; 黄强's two narcotic prescriptions charged in
// one press; and 刘芳's medical-tech documents confirmed at F6. The database
// is looked at after each step.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

#include "app/tests/cashier_desks.h"
#include "charges/medtech_confirmation_form.h"
#include "charges/pick_grid.h"
#include "charges/prescription_pricing_form.h"

namespace his::acceptance {
namespace {

class PrescriptionDesks : public CashierDesks {};

// 病人零星处方估价: 周静's inpatient number loads her open desk prescription;
// 增加 starts a new one, 张华 is chosen as its doctor, amoxicillin through the
// drug lookup, quantity 2, 保存(&S) and 是 to "收费确认": charge entry opens
// on her stay, End takes the new prescription and F12 charges it.
TEST_P(PrescriptionDesks, APricedPrescriptionIsChargedAtOnce) {
  const qlonglong zyid = 504;
  QString serial;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_FY_BRLXCFGJ", "frmYF_ZYLXCFGJ"));
    auto* pricing = static_cast<charges::TfrmYF_ZYLXCFGJ*>(desk("frmYF_ZYLXCFGJ"));
    HIS_STEP(fill(c, "UEdtGHH", "0000000104"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("周静's open prescription", [pricing] {
      return Cashier::activeModal() || (pricing->EdtXM->text() == "周静" && !pricing->Lines().empty());
    }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box on the pricing desk: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(c.key(Qt::Key_A, Qt::AltModifier));
    HIS_STEP(c.until("a new prescription", [pricing] { return pricing->EditStateNow() == charges::TfrmYF_ZYLXCFGJ::Adding; }));
    serial = pricing->UEdtCFH->text();
    HIS_STEP(pickDoctor(c, "IEdtYS", "zh"));
    HIS_STEP(c.until("the drug column", [pricing] { return Cashier::focused() == pricing->DBGridEh1; }));
    HIS_STEP(c.type("amx"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the drug's line", [pricing] {
      return !pricing->Lines().empty() && pricing->Lines()[0].name == "阿莫西林胶囊" &&
             Cashier::focused() == pricing->DBGridEh1;
    }));
    HIS_STEP(c.type("2"));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    auto handed_step = boxesUntil(c, "charge entry", [] { return desk("frmZYSF_FYXX00_REG000") != nullptr; });
    const QStringList said = co_await handed_step;
    EXPECT_TRUE(said.contains("恭喜,处方划价保存成功,处方总金额: 0.80 元,是否进行收费登记吗?")) << said.join(" | ").toStdString();
    QWidget* entry = desk("frmZYSF_FYXX00_REG000");
    EXPECT_EQ(part<QLineEdit>(entry, "edBRXM00")->text(), "周静");
    // End: her uncharged prescriptions, the new one last.
    HIS_STEP(c.key(Qt::Key_End));
    HIS_STEP(c.until("the prescription picker", [] {
      QWidget* m = Cashier::activeModal();
      return m && m->objectName() == "TfrmZYSF_YFCFXX_ADD000";
    }));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the prescription in the grid", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(c.key(Qt::Key_F12));
    auto charged_step = boxesUntil(c, "the prescription to be charged", [&] {
      return value("select CFZT00 from YF_ZYCF00 where CFLSH0 = :s", {{":s", serial.toLongLong()}}).toString() == "1";
    });
    co_await charged_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const Binds key{{":s", serial.toLongLong()}};
  EXPECT_EQ(value("select CFSRBZ from YF_ZYCF00 where CFLSH0 = :s", key).toString(), "2");
  EXPECT_EQ(value("select CFZT00 from YF_ZYCF00 where CFLSH0 = :s", key).toString(), "1");
  EXPECT_EQ(money("select CFZJE0 from YF_ZYCF00 where CFLSH0 = :s", key), "0.80");
  EXPECT_EQ(money("select f.HJJE00 from ZY_BRFY00 f join YF_ZYCF00 c on c.DJH000 = f.DJH000 where c.CFLSH0 = :s", key),
            "0.80");
  EXPECT_EQ(value("select f.ZYID00 from ZY_BRFY00 f join YF_ZYCF00 c on c.DJH000 = f.DJH000 where c.CFLSH0 = :s", key)
                .toLongLong(),
            zyid);
  // The desk's earlier prescription of hers stays uncharged.
  EXPECT_EQ(value("select count(*) from YF_ZYCF00 where ZYID00 = :z and CFZT00 = '0'", {{":z", zyid}}).toInt(), 1);
}

// 零星处方退费申请 for 刘芳, 住院毒麻处方记账 for 黄强, and 诊疗单记帐确认 (F6)
// for 刘芳's three charged documents.
TEST_P(PrescriptionDesks, RefundNarcoticsAndConfirmationFromTheMenu) {
  const qlonglong charged = value("select CFLSH0 from YF_ZYCF00 where ZYID00 = 502 and CFZT00 = '1'").toLongLong();
  ASSERT_GT(charged, 0);
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_FY_LXCFTFSQ", "frmYF_ZYCFTYKD"));
    QWidget* refund = desk("frmYF_ZYCFTYKD");
    HIS_STEP(fill(c, "UEdtZYH", "0000000102"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("刘芳's charged prescription", [refund] {
      return Cashier::activeModal() || part<QAbstractItemView>(refund, "DBGridEh2")->model()->rowCount() == 1;
    }));
    HIS_STEP(c.key(Qt::Key_K, Qt::AltModifier));
    auto applied_step = boxesUntil(c, "the refund application", [&] {
      return value("select count(*) from YF_ZYCF00 where BCCFH0 = :s", {{":s", charged}}).toInt() == 1 &&
             part<QAbstractItemView>(refund, "DBGridEh2")->model()->rowCount() == 0;
    });
    const QStringList applied = co_await applied_step;
    EXPECT_EQ(applied, QStringList{"退费申请成功!"});

    HIS_STEP(openDesk(c, "Action_FY_DMJZ00", "FrmZYSF_DMCFQFJZ"));
    QWidget* narcotic = desk("FrmZYSF_DMCFQFJZ");
    HIS_STEP(fill(c, "edtZYH000", "0000000103"));
    HIS_STEP(c.key(Qt::Key_Return));
    auto* list = part<QAbstractItemView>(narcotic, "DBGridEh1");
    HIS_STEP(c.until("黄强's narcotic prescriptions", [list] { return Cashier::activeModal() || list->model()->rowCount() == 2; }));
    HIS_STEP(tabTo(c, "DBGridEh1"));
    HIS_STEP(c.key(Qt::Key_A, Qt::ControlModifier));
    HIS_STEP(c.key(Qt::Key_F, Qt::AltModifier));
    auto charged_step = boxesUntil(c, "the narcotic prescriptions to be charged", [list] { return list->model()->rowCount() == 0; });
    const QStringList narcotics = co_await charged_step;
    EXPECT_EQ(narcotics, QStringList{"毒麻处方记账成功"});

    HIS_STEP(c.key(Qt::Key_F6));
    auto dialog_step = c.modal<charges::TfrmZysf_YJDSFQR>("the confirmation dialog");
    auto* confirm = co_await dialog_step;
    HIS_STEP(fill(c, "edZYH000", "0000000102"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("刘芳's documents", [confirm] { return confirm->DBGridEh1->model()->rowCount() == 3; }));
    HIS_STEP(tabTo(c, "DBGridEh1"));
    HIS_STEP(c.key(Qt::Key_A, Qt::ControlModifier));
    HIS_STEP(c.key(Qt::Key_O, Qt::AltModifier));
    HIS_STEP(c.until("the documents to be confirmed", [confirm] { return confirm->DBGridEh1->model()->rowCount() == 0; }));
    HIS_STEP(c.key(Qt::Key_Escape));
    HIS_STEP(c.until("the main window", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(money("select CFZJE0 from YF_ZYCF00 where BCCFH0 = :s", Binds{{":s", charged}}), "-34.00");
  // Each narcotic prescription on a document of its own department.
  const auto documents = rows("select f.CZYKS0, f.HJJE00 from YF_ZYCF00 c join ZY_BRFY00 f on f.DJH000 = c.DJH000 "
                              "where c.ZYID00 = 503 and c.CFXZ00 = '1' order by c.CFLSH0");
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0].value("CZYKS0").toInt(), 202);
  EXPECT_EQ(documents[1].value("CZYKS0").toInt(), 201);
  EXPECT_EQ(QString::number(documents[0].value("HJJE00").toDouble() + documents[1].value("HJJE00").toDouble(), 'f', 2),
            "48.00");
  EXPECT_EQ(value("select count(*) from YJ_YW0000 where ZYID00 = 502 and JZQRR0 = 1001").toInt(), 4);
}

HIS_INSTANTIATE_DB_TEST(PrescriptionDesks);

}  // namespace
}  // namespace his::acceptance

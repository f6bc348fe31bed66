// The charges needing approval from the menu on the demo: 赵军 chosen by his
// exact name without the picker, two patients of one name through it, the
// warning without a patient; his head CT approved in the editor coming back
// approved, in teal; an approved drug that cannot be opened; the batch gone
// after each read, and work another form left open not committed by it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

#include "charges/approval_charges_form.h"
#include "charges/approval_charges_service.h"
#include "charges/list_grid.h"
#include "charges/tests/list_grid_support.h"
#include "core/session/session_state.h"
#include "insurance/approval_editor_form.h"
#include "insurance/approval_patient_picker_form.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

namespace his::charges {
namespace {

using testing::GridColumn;
using testing::ChargeListTest;

constexpr qint64 kZhaoJun = 507;

class ApprovalChargesTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedSettlementStays(db());
    schema::seedInsuranceAdministrationDemo(db());
    schema::seedChargeViewsDemo(db());
  }
  TFrmZYSF_SHFYCX* Open() { return ChargeListTest::Open<TFrmZYSF_SHFYCX>("Action_CX_BRXSHFYMX"); }
  // The row of the list naming that charge; -1 when none does.
  static int RowOf(TFrmZYSF_SHFYCX* f, const QString& name) {
    return int(GridColumn(f->DBGridEh1, "XMMC00").indexOf(name));
  }
  static void Select(TFrmZYSF_SHFYCX* f, int row) {
    f->DBGridEh1->setCurrentIndex(f->DBGridEh1->gridModel()->index(row, 0));
  }
  int Batches() { return db().scalar("select count(*) from BM_YYSFTJ").toInt(); }

};

TEST_P(ApprovalChargesTest, AnItemApprovedInTheEditorComesBackApproved) {
  TFrmZYSF_SHFYCX* f = Open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "病人需审批费用明细");
  EXPECT_FALSE(f->BtnSP->isEnabled());
  // His name alone, exactly: chosen without the picker, then listed.
  f->EditBRXM->setFocus();
  f->EditBRXM->setText("赵军");
  QTest::keyClick(f->EditBRXM, Qt::Key_Return);
  EXPECT_EQ(f->ChosenStay(), QString::number(kZhaoJun));
  EXPECT_EQ(f->EditZYH->text(), "0000000107");
  EXPECT_EQ(f->EditBQMC->text(), "内科病区");
  EXPECT_EQ(f->EditRYRQ->text(), "2026.03.01");
  EXPECT_EQ(QApplication::focusWidget(), f->BtnCX);
  f->BtnCXClick();
  EXPECT_EQ(Batches(), 0);
  const QStringList states = GridColumn(f->DBGridEh1, "SPBZ00");
  const int ct = RowOf(f, "头颅CT平扫"), appendectomy = RowOf(f, "阑尾切除术"), drug = RowOf(f, "头孢曲松钠");
  ASSERT_TRUE(ct >= 0 && appendectomy >= 0 && drug >= 0) << GridColumn(f->DBGridEh1, "XMMC00").join(",").toStdString();
  EXPECT_EQ(states[ct], "未审批");
  EXPECT_EQ(states[appendectomy], "已审批");
  EXPECT_EQ(states[drug], "已审批");
  // Items first, drugs after them.
  EXPECT_LT(std::max(ct, appendectomy), drug);
  EXPECT_EQ(f->RowColour(appendectomy), QColor(Qt::darkCyan));
  EXPECT_NE(f->RowColour(ct), QColor(Qt::darkCyan));
  EXPECT_EQ(ListValueAt(f->DBGridEh1, appendectomy, "SPJE00").toString().toDouble(), 800.0);
  EXPECT_EQ(ListValueAt(f->DBGridEh1, ct, "ZFJE00").toString().toDouble(), 200.0);

  // An approved drug cannot be opened, an approved item can.
  Select(f, drug);
  EXPECT_FALSE(f->BtnSP->isEnabled());
  Select(f, appendectomy);
  EXPECT_TRUE(f->BtnSP->isEnabled());

  // The CT approved in the editor, whose amount starts as the charge's.
  his::testing::DialogAnswerer dialogs;
  Select(f, ct);
  ASSERT_TRUE(f->BtnSP->isEnabled());
  QString amount;
  dialogs.answer({[&](QDialog* d) {
    auto* editor = qobject_cast<insurance::TfrmYK_BRYBMLSPBJ*>(d);
    ASSERT_NE(editor, nullptr);
    amount = editor->EditSPJE->text();
    editor->btnApproveClick();
  }});
  f->BtnSPClick();
  dialogs.stop();
  EXPECT_EQ(dialogs.titles, QStringList{"病人医保目录审批编辑"}) << messages.texts().join("|").toStdString();
  EXPECT_EQ(amount.toDouble(), 200.0);
  EXPECT_EQ(GridColumn(f->DBGridEh1, "SPBZ00")[RowOf(f, "头颅CT平扫")], "已审批");
  EXPECT_EQ(f->RowColour(RowOf(f, "头颅CT平扫")), QColor(Qt::darkCyan));
  EXPECT_EQ(db().scalar("select count(*) from YK_YBMLSP where ZYID00 = 507 and SFXMID = 9 and ZFRQ00 = '20991231'").toInt(), 1);
  EXPECT_EQ(Batches(), 0);
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(ApprovalChargesTest, ThePatientIsChosenExactlyOrInThePicker) {
  // 赵军华 starts with 赵军's name; another 赵军 is a second patient of it.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBLB00, RYRQ00, DQBQ00, BRZT00) "
            "values (580, 90080, '0000000180', '赵军华', '男', 3, '01', '20260310', 302, '2')");
  db().commit();
  TFrmZYSF_SHFYCX* f = Open();
  ASSERT_NE(f, nullptr);
  his::testing::DialogAnswerer dialogs;
  dialogs.answer({});
  f->EditBRXM->setText("赵军");
  f->BtnCXClick();
  dialogs.stop();
  EXPECT_TRUE(dialogs.titles.isEmpty());
  EXPECT_EQ(f->ChosenStay(), QString::number(kZhaoJun));

  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBLB00, RYRQ00, DQBQ00, BRZT00) "
            "values (581, 90081, '0000000181', '赵军', '男', 3, '01', '20260311', 302, '2')");
  db().commit();
  // Editing the name forgets the choice; two 赵军 go to the picker, which
  // lists every name starting so; the cashier takes the second.
  f->EditBRXM->clear();
  f->EditBRXM->setText("赵军");
  EXPECT_TRUE(f->ChosenStay().isEmpty());
  EXPECT_TRUE(f->EditXB->text().isEmpty());
  int listed = 0;
  dialogs.answer({[&](QDialog* d) {
    auto* picker = qobject_cast<insurance::TFrmZYSF_BRXZ*>(d);
    ASSERT_NE(picker, nullptr);
    listed = picker->RowCount();
    picker->Grid()->setCurrentIndex(picker->Grid()->model()->index(2, 0));
    QTest::keyClick(picker->Grid(), Qt::Key_Return);
  }});
  f->BtnCXClick();
  dialogs.stop();
  EXPECT_EQ(dialogs.titles, QStringList{"病人选择"});
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(f->ChosenStay(), "581");
  EXPECT_EQ(f->EditZYH->text(), "0000000181");
  EXPECT_EQ(f->EditBQMC->text(), "外科病区");

  // A cancelled picker chooses nobody.
  f->EditZYH->setText("");
  f->EditBRXM->setText("赵军");
  dialogs.answer({});  // cancels
  messages.clear();
  f->BtnCXClick();
  dialogs.stop();
  EXPECT_TRUE(f->ChosenStay().isEmpty());
  EXPECT_EQ(messages.texts(), QStringList{"请先选择病人!"});
}

TEST_P(ApprovalChargesTest, WithoutAPatientThereIsNothingToList) {
  TFrmZYSF_SHFYCX* f = Open();
  ASSERT_NE(f, nullptr);
  f->BtnCXClick();
  EXPECT_EQ(messages.texts(), QStringList{"请先选择病人!"});
  EXPECT_EQ(QApplication::focusWidget(), f->EditBRXM);
  messages.clear();
  f->EditZYH->setText("9999999999");
  f->BtnCXClick();
  EXPECT_EQ(messages.texts(), QStringList{"请先选择病人!"});
  EXPECT_EQ(ListRowCount(f->DBGridEh1), 0);
}

// The batch is read and removed; with another form's work open, it is
// removed without a commit that would end that work.
TEST_P(ApprovalChargesTest, TheBatchIsGoneAndOnlyItsOwnWorkIsCommitted) {
  EXPECT_EQ(ApprovalCharges(db(), kZhaoJun).rowCount(), 3);
  EXPECT_EQ(Batches(), 0);
  EXPECT_FALSE(db().holdsWrites());

  db().exec("update ZY_BRXXB0 set RYSJ00 = '10:00:00' where ZYID00 = 507");  // another form's open work
  EXPECT_EQ(ApprovalCharges(db(), kZhaoJun).rowCount(), 3);
  EXPECT_TRUE(db().holdsWrites());
  db().rollback();
  EXPECT_EQ(db().scalar("select RYSJ00 from ZY_BRXXB0 where ZYID00 = 507").toString(), "09:00:00");
  EXPECT_EQ(Batches(), 0);

  // A stay without such charges lists none.
  EXPECT_EQ(ApprovalCharges(db(), 501).rowCount(), 0);
  EXPECT_EQ(Batches(), 0);
  EXPECT_TRUE(ApprovalOpenable("未审批", 0));
  EXPECT_TRUE(ApprovalOpenable("已审批", 9));
  EXPECT_FALSE(ApprovalOpenable("已审批", 0));
}

HIS_INSTANTIATE_DB_TEST(ApprovalChargesTest);

}  // namespace
}  // namespace his::charges

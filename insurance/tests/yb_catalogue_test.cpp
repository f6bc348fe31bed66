// The insurance item catalogue lookup: the fee and insurance categories it
// offers, the drugs or the medical items it lists for them (self-pay never),
// and the window reached from the main window's menu with its keys.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "insurance/yb_catalogue_form.h"
#include "insurance/yb_catalogue_service.h"
#include "schema/schema.h"
#include "insurance/tests/office_desk_support.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

class CatalogueTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    schema::seedSettlementStays(db());
    schema::seedPrescriptionDemo(db());
    schema::seedInsuranceAdministrationDemo(db());
    // A self-pay mapping the lookup never shows.
    db().exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, XMJE00, ZFBL00) values (1, 'N', 1, '0', 30, 100)");
    db().commit();
  }
  void TearDown() override {
    Session() = saved_;
    DbTest::TearDown();
  }
  QStringList Names(CatalogueKind kind, const QString& fee, const QString& insurance) {
    const GridRowSet rows = QueryCatalogue(db(), kind, fee, insurance);
    const int name = rows.fieldIndex("XMMC00"), category = rows.fieldIndex("YBMC00");
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, name) + "/" + rows.text(r, category);
    out.sort();
    return out;
  }
  const SessionState saved_ = Session();
};

TEST_P(CatalogueTest, TheCategoriesLeaveSelfPayOut) {
  QStringList fees;
  for (const CatalogueFeeCategory& f : CatalogueFeeCategories(db())) fees << f.name;
  EXPECT_TRUE(fees.contains("公费") && fees.contains("医保")) << fees.join(',').toStdString();
  EXPECT_FALSE(fees.contains("自费"));
  EXPECT_EQ(CatalogueInsuranceCategories(db(), " 医保 "), QStringList({"新农合", "省医保", "市医保"}));
  EXPECT_EQ(CatalogueInsuranceCategories(db(), "公费"), QStringList({"公费"}));
  EXPECT_TRUE(CatalogueInsuranceCategories(db(), "自费").isEmpty());
  EXPECT_TRUE(CatalogueInsuranceCategories(db(), "").isEmpty());
}

TEST_P(CatalogueTest, TheLookupListsTheKindForTheCategories) {
  struct Case {
    const char* what;
    CatalogueKind kind;
    QString fee, insurance;
    QStringList rows;
  } cases[] = {
      {"every drug", CatalogueKind::Drugs, "", "",
       {"复方丹参滴丸/市医保", "头孢曲松钠/市医保", "头孢曲松钠/省医保", "氯化钠注射液/市医保", "阿莫西林胶囊/市医保"}},
      {"the city insurer's drugs", CatalogueKind::Drugs, "医保", "市医保",
       {"复方丹参滴丸/市医保", "头孢曲松钠/市医保", "氯化钠注射液/市医保", "阿莫西林胶囊/市医保"}},
      {"the province's drugs", CatalogueKind::Drugs, "", "省医保", {"头孢曲松钠/省医保"}},
      {"every item", CatalogueKind::Items, "", "",
       {"一级护理/市医保", "普通床位费/公费", "普通床位费/市医保", "普通床位费/省医保", "换药/市医保", "血常规/市医保",
        "阑尾切除术/市医保"}},
      {"the free-care items", CatalogueKind::Items, "公费", "", {"普通床位费/公费"}},
      {"a category of no mapping", CatalogueKind::Items, "公费", "省医保", {}},
      {"self-pay", CatalogueKind::Items, "自费", "", {}},
      {"a quote is a character", CatalogueKind::Items, "医保' or '1'='1", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList expected = c.rows;
    expected.sort();
    EXPECT_EQ(Names(c.kind, c.fee, c.insurance), expected);
  }
  const GridRowSet rows = QueryCatalogue(db(), CatalogueKind::Items, "医保", "市医保");
  for (int r = 0; r < rows.rowCount(); ++r) {
    if (rows.text(r, rows.fieldIndex("XMMC00")) != "阑尾切除术") continue;
    EXPECT_EQ(rows.money(r, rows.fieldIndex("XMJE00"))->toString(2), "800.00");
    EXPECT_EQ(rows.text(r, rows.fieldIndex("FBMC00")), "医保");
    EXPECT_EQ(rows.text(r, rows.fieldIndex("PYSM00")), "LWQCS");
  }
}

// From the main window's menu: the window opens with the fee categories and
// 药品; a query lists drugs, then items; the keys walk the boxes and cells.
TEST_P(CatalogueTest, TheMenuListsDrugsAndItems) {
  insurance::testing::OfficeMainWindow office;
  auto* f = office.Open<TfrmMZSF_YBSFXM>("Action_CX_SFXMDY");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isWindow());
  EXPECT_TRUE(f->rbYP->isChecked());
  ASSERT_GE(f->cmbFB->count(), 2);
  EXPECT_EQ(f->cmbFB->findText("自费"), -1);
  EXPECT_EQ(f->cmbFB->currentIndex(), -1);
  EXPECT_EQ(f->cmbYBLB->count(), 0);
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  EXPECT_EQ(f->model->rowCount(), 5);
  f->rbXM->setChecked(true);
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  EXPECT_EQ(f->model->rowCount(), 7);
  // 医保 offers its insurers, the first selected; the query narrows.
  f->cmbFB->setCurrentIndex(f->cmbFB->findText("医保"));
  EXPECT_EQ(f->cmbYBLB->count(), 3);
  EXPECT_EQ(f->cmbYBLB->currentText(), "新农合");
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  EXPECT_EQ(f->model->rowCount(), 0);
  f->cmbYBLB->setCurrentIndex(f->cmbYBLB->findText("省医保"));
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  EXPECT_EQ(f->model->rowCount(), 1);
  f->cmbYBLB->setCurrentIndex(f->cmbYBLB->findText("市医保"));
  QTest::mouseClick(f->btnQuery, Qt::LeftButton);
  ASSERT_EQ(f->model->rowCount(), 5);
  // Enter on the fee category goes on to the insurer; Left comes back.
  f->activateWindow();
  f->cmbFB->setFocus();
  QTest::keyClick(f->cmbFB, Qt::Key_Return);
  EXPECT_TRUE(f->cmbYBLB->hasFocus() || !f->isActiveWindow());
  QTest::keyClick(f->cmbYBLB, Qt::Key_Left);
  EXPECT_TRUE(f->cmbFB->hasFocus() || !f->isActiveWindow());
  // Tab walks the cells: past the last column to the next row's first, and
  // on the last row back to its own first; Shift+Tab the other way.
  const int last = f->model->columnCount() - 1, lastRow = f->model->rowCount() - 1;
  f->DBGridEh1->setCurrentIndex(f->model->index(0, last));
  QTest::keyClick(f->DBGridEh1, Qt::Key_Tab);
  EXPECT_EQ(f->DBGridEh1->currentIndex(), f->model->index(1, 0));
  QTest::keyClick(f->DBGridEh1, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(f->DBGridEh1->currentIndex(), f->model->index(0, last));
  f->DBGridEh1->setCurrentIndex(f->model->index(lastRow, last));
  QTest::keyClick(f->DBGridEh1, Qt::Key_Tab);
  EXPECT_EQ(f->DBGridEh1->currentIndex(), f->model->index(lastRow, 0));
  // A fee category of no insurer leaves the insurer box empty.
  db().exec("insert into BM_BRFBB0 (FBBH00, FBMC00, SFYX00, XH0000) values (10, '优惠', 'Y', 10)");
  db().commit();
  f->cmbFB->addItem("优惠", 10);
  f->cmbFB->setCurrentIndex(f->cmbFB->findText("优惠"));
  EXPECT_EQ(f->cmbYBLB->count(), 0);
  EXPECT_EQ(f->cmbYBLB->currentIndex(), -1);
  f->close();
}

HIS_INSTANTIATE_DB_TEST(CatalogueTest);

}  // namespace
}  // namespace his::insurance

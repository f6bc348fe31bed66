// The deposit query driven as the cashier drives it, on both engines: the
// list under its boxes, sorts and colours, and the reprint of a receipt on
// the cashier's next paper, refused where it must be.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "correction_test_support.h"
#include "core/widgets/lookup_edit.h"
#include "deposits/deposit_query_form.h"
#include "core/widgets/grid_filter.h"
#include "printing/rp_preview_form.h"
#include <QDate>
#include "testing/dialog_answerer.h"

namespace his::deposits {
namespace {

using namespace testing_support;

class QueryFormTest : public CorrectionDbTest {
 protected:
  void TearDown() override {
    delete form.data();
    CorrectionDbTest::TearDown();
  }
  TfrmMZSF_MZYJJ0_Cir000* open() {
    auto* f = new TfrmMZSF_MZYJJ0_Cir000;
    f->setDatabase(&db());
    f->show();
    form = f;
    return f;
  }
  QList<qint64> listed() const {
    QList<qint64> out;
    for (const QVariantMap& r : form->rows()) out << r.value("DJH000").toLongLong();
    return out;
  }
  QPointer<TfrmMZSF_MZYJJ0_Cir000> form;
};

TEST_P(QueryFormTest, TheListFollowsItsBoxesAndSortsAndColoursRefundsAndVoids) {
  const qint64 paid = pay(kStayNew, "现金", 10000);
  const qint64 refunded = pay(kStayCash, "现金", 20000);
  const qint64 voided = pay(kStayNew, "现金", 30000);
  ReceiptRefund r{refunded, kCashier, QStringLiteral("王收费"), stockAt(4), {"退款", "王收费", "2026-12-15"}, true};
  const CorrectionResult back = RefundDepositReceipt(db(), r);
  ASSERT_TRUE(back.ok);
  ASSERT_TRUE(VoidDepositPayment(db(), voided, {"退款", "王收费", "2026-12-15"}).ok);
  open();
  EXPECT_EQ(form->edYJJPJH->text(), stockAt(8));
  EXPECT_TRUE(form->edYJJPJH->isReadOnly());
  form->RunSearch();
  EXPECT_EQ(listed(), (QList<qint64>{voided, refunded, paid}));
  EXPECT_EQ(form->DBGridEh1->item(0, 0)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(form->DBGridEh1->item(1, 9)->text(), "回收");
  EXPECT_TRUE(form->btnPrint->isEnabled());
  form->ckYJJTK->click();
  EXPECT_EQ(listed(), (QList<qint64>{back.newDocument, voided, refunded, paid}));
  EXPECT_EQ(form->DBGridEh1->item(0, 0)->foreground().color(), QColor(Qt::blue));
  form->ckYJJSK->click();
  form->ckYJJZF->click();
  EXPECT_EQ(listed(), QList<qint64>{back.newDocument});
  form->ckYJJSK->click();
  form->ckYJJZF->click();
  form->pm_MRN->trigger();
  EXPECT_TRUE(form->pm_MRN->isChecked());
  EXPECT_FALSE(form->pm_DJH->isChecked());
  // MT19001 (张一) before MT19002 (李二).
  EXPECT_EQ(form->rows().first().value("BRXM00").toString().trimmed(), "张一");
  form->edXM0000->setText("李");
  form->RunSearch();
  EXPECT_EQ(form->rows().size(), 2);
  form->edXM0000->clear();
  // The cashier field looks the cashiers up; the list keeps to the one named.
  auto* cashier = qobject_cast<TInputEditBDE*>(form->edSFY000);
  ASSERT_NE(cashier, nullptr);
  EXPECT_EQ(cashier->QueryOption.TableName, "VW_SF_SFY000");
  EXPECT_EQ(db().scalar("select ZWXM00 from VW_SF_SFY000 where XKH000 = '1001'").toString().trimmed(), "王收费");
  form->edSFY000->setText("王收费");
  form->RunSearch();
  EXPECT_EQ(form->rows().size(), 4);  // every box ticked
  form->edSFY000->setText("李收费");
  form->RunSearch();
  EXPECT_TRUE(form->rows().isEmpty());
  form->edSFY000->clear();
  form->edFromJE->setText("abc");
  form->RunSearch();
  EXPECT_TRUE(messages.sawText("交款金额必须是数字"));
}

TEST_P(QueryFormTest, AReprintIsRefusedWhereItMustBe) {
  const qint64 doc = pay(kStayNew, "现金", 10000);
  struct Case {
    const char* what;
    const char* change;  // a statement on the payment (:d) or its paper
    const char* text;
  };
  const Case cases[] = {
      // Changed after the list showed it: the reprint searches again first and
      // no longer finds it.
      {"another category", "update ZY_BRJFB0 set JFLBID = 1 where DJH000 = :d", nullptr},
      {"another cashier", "update ZY_BRJFB0 set JFCZY0 = 1002 where DJH000 = :d",
       "补打预交金票据需要原操作员进行补打,你的身份不合法!"},
      {"printed on an invoice",
       "update ZY_PJSYQK set PLBH00 = 3 where PJH000 = (select PJH000 from ZY_BRJFB0 where DJH000 = :d)",
       nullptr},  // an invoice paper is not listed by the query at all
      {"voided", "update ZY_BRJFB0 set JFBZ00 = '2' where DJH000 = :d",
       "您所要补打的预交金票据已作废,系统不能再进行票据补打!"},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec("update ZY_BRJFB0 set JFLBID = 2, JFCZY0 = 1001, JFBZ00 = '0' where DJH000 = :d", {{":d", doc}});
    db().exec("update ZY_PJSYQK set PLBH00 = 8");
    db().commit();
    form->RunSearch();
    ASSERT_TRUE(form->selectDocument(doc));
    db().exec(c.change, {{":d", doc}});
    db().commit();
    const int written = rowsWritten();
    const QString stock = stockAt(8);
    messages.clear();
    form->BtnPrintClick();
    if (c.text) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(rowsWritten(), written);
    EXPECT_EQ(stockAt(8), stock);
    EXPECT_TRUE(printed.empty());
  }
}

// A receipt whose print failed at the desk is reprinted on the stock's next
// serial; the new paper counts as printed only once a page reached the
// printer, and a refusing printer leaves it unprinted with the reprint's
// own message.
TEST_P(QueryFormTest, AReprintTakesTheNextSerialAndCountsAsPrintedOnlyOncePrinted) {
  Params().ParamYJJDJGS = QStringLiteral("17");
  for (const bool printerWorks : {true, false}) {
    SCOPED_TRACE(printerWorks ? "printed" : "printer refuses");
    const qint64 doc = pay(kStayNew, "现金", 10000);
    const QString oldPaper = at("select PJH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}});
    EXPECT_EQ(at("select SFDY00 from ZY_PJSYQK where PJH000 = :p", {{":p", oldPaper}}), "N");
    const QString serial = stockAt(8);
    printed.clear();
    printerRefusal = printerWorks ? QString() : QStringLiteral("打印机缺纸");
    messages.clear();
    open();
    form->edZYH000->setText("T19002");
    form->RunSearch();
    ASSERT_TRUE(form->selectDocument(doc));
    form->BtnPrintClick();
    const QString newPaper = at("select PJH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}});
    EXPECT_NE(newPaper, oldPaper);
    EXPECT_EQ(at("select PJZT00 || NEWPJH from ZY_PJSYQK where PJH000 = :p", {{":p", oldPaper}}), "1" + newPaper);
    EXPECT_EQ(at("select PJXH00 || SFBD00 || SFDY00 from ZY_PJSYQK where PJH000 = :p", {{":p", newPaper}}),
              serial + "Y" + (printerWorks ? "Y" : "N"));
    EXPECT_EQ(form->edYJJPJH->text(), stockAt(8));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(drawnTexts().contains("补打:" + serial)) << drawnTexts().join('|').toStdString();
    // The stay's record number (MT19002, not its inpatient number T19002),
    // ward and bed, as the desk's receipt printed them.
    for (const char* shown : {"MT19002", "测试六病区", "12"})
      EXPECT_TRUE(drawnTexts().contains(shown)) << shown << ": " << drawnTexts().join('|').toStdString();
    EXPECT_FALSE(drawnTexts().contains("T19002")) << drawnTexts().join('|').toStdString();
    EXPECT_EQ(messages.sawText("预交金票据补打失败,请重新补打!"), !printerWorks);
    EXPECT_EQ(printing::DepositReprintFlag(), "N");
    EXPECT_EQ(printing::RefundReprintFlag(), "N");
    delete form.data();
  }
}

TEST_P(QueryFormTest, TheListPrintsOnTheOperatorsPaperWithItsCountAndSum) {
  for (int i = 0; i < 3; ++i) pay(kStayNew, "现金", 10000 * (i + 1));
  Session().HospitalShortName = QStringLiteral("市一院");
  Params().PageWidth = "210";
  Params().PageHeight = "297";
  Params().PageOrientation = "0";
  open();
  EXPECT_FALSE(form->btnPrintLB->isEnabled());
  form->RunSearch();
  ASSERT_TRUE(form->btnPrintLB->isEnabled());
  form->btnPrintLBClick();
  auto* preview = qobject_cast<printing::TFormRpPreview*>(form->listPreview());
  ASSERT_NE(preview, nullptr);
  const printing::PreparedReport& report = preview->Pages();
  ASSERT_EQ(report.pages.size(), 1u);
  const printing::PreparedPage& page = report.pages[0];
  EXPECT_EQ(page.size, QSizeF(210, 297));
  const QStringList texts = page.texts();
  for (const QString& t : {QStringLiteral("市一院住院病人预交金信息列表"), QStringLiteral("单据号"), QStringLiteral("300.00"),
                           QStringLiteral("次数:  3     合计:   600.00元"), Session().OperatorName,
                           QStringLiteral("  制表时间:") + QDate::currentDate().toString("yyyy-MM-dd")})
    EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join('|').toStdString();
  ASSERT_NE(page.find("qrlbZGYS"), nullptr);
  EXPECT_EQ(page.find("qrlbZGYS")->text, "1");
  EXPECT_EQ(page.find("qrlbHJJE00_L"), nullptr);  // the total label is blanked; the count and sum stand above
  Params().PageOrientation = "1";
  form->btnPrintLBClick();
  auto* landscape = qobject_cast<printing::TFormRpPreview*>(form->listPreview());
  ASSERT_NE(landscape, nullptr);
  EXPECT_EQ(landscape->Pages().pages.at(0).size, QSizeF(297, 210));
  delete landscape;
  delete preview;
}

// A double click narrows the list to a range of amounts; the footer, the
// buttons and the list print follow the rows shown, and a new search shows
// them all again.
TEST_P(QueryFormTest, TheGridFilterNarrowsTheListItsFooterAndItsPrint) {
  for (int i = 1; i <= 3; ++i) pay(kStayNew, "现金", 10000 * i);
  // A name holding a comma stays one field of the saved list.
  db().exec("update BM_BRXXB0 set BRXM00 = '李,四' where BRID00 = (select BRID00 from ZY_BRXXB0 where ZYID00 = :z)",
            {{":z", kStayNew}});
  db().commit();
  open();
  form->RunSearch();
  ASSERT_EQ(form->rows().size(), 3);
  const auto filterAmounts = [this](const char* from, const char* to) {
    testing::DialogAnswerer answerer;
    answerer.answer({[from, to](QDialog* d) {
      auto* f = static_cast<TFrmLookFor_GridEh*>(d);
      f->edFrom->setText(QString::fromLatin1(from));
      f->edTo->setText(QString::fromLatin1(to));
      f->btnOK->click();
    }});
    const QModelIndex amount = form->DBGridEh1->model()->index(VisibleRows(form->DBGridEh1).first(), 3);
    form->DBGridEh1->setCurrentIndex(amount);
    // A view takes a double click only on the row the first click pressed.
    const QPoint at = form->DBGridEh1->visualRect(amount).center();
    QTest::mouseClick(form->DBGridEh1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form->DBGridEh1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(answerer.titles, QStringList{"查询条件"});
  };
  filterAmounts("150", "400");
  EXPECT_EQ(VisibleRows(form->DBGridEh1).size(), 2);
  EXPECT_EQ(form->lblFooter->text(), "次数:2    合计:500.00");
  QStringList printedTexts;
  form->btnPrintLBClick();
  auto* preview = qobject_cast<printing::TFormRpPreview*>(form->listPreview());
  ASSERT_NE(preview, nullptr);
  for (const auto& page : preview->Pages().pages) printedTexts << page.texts();
  // "保存报表" as CSV and as text holds the rows shown.
  QTemporaryDir dir;
  QString saveAs;
  preview->SetFileChooser([&](bool) { return saveAs; });
  for (const char* name : {"list.csv", "list.txt"}) {
    saveAs = dir.filePath(QString::fromLatin1(name));
    preview->SpeedButton1Click();
    QFile f(saveAs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split("\r\n");
    const QStringList shown = lines.filter("李,四");
    EXPECT_EQ(shown.size(), 2) << name;
    EXPECT_EQ(lines.filter("200.00").size(), 1) << name;
    EXPECT_EQ(lines.filter("100.00").size(), 0) << name;
    if (QString::fromLatin1(name).endsWith("csv"))
      for (const QString& line : shown) EXPECT_TRUE(line.contains(",\"李,四\",")) << line.toStdString();
  }
  delete preview;
  EXPECT_TRUE(printedTexts.contains("200.00"));
  EXPECT_FALSE(printedTexts.contains("100.00"));
  filterAmounts("1000", "2000");
  EXPECT_FALSE(form->btnPrint->isEnabled());  // nothing shown: nothing to reprint
  form->RunSearch();
  EXPECT_EQ(VisibleRows(form->DBGridEh1).size(), 3);
  EXPECT_EQ(form->lblFooter->text(), "次数:3    合计:600.00");
}

// A voided receipt is listed in red but adds nothing to the footer's sum
// nor to the list print's; its counter-row is never listed.
TEST_P(QueryFormTest, AVoidedReceiptIsListedButNotSummed) {
  for (int i = 1; i <= 3; ++i) pay(kStayNew, "现金", 10000 * i);
  const qint64 voided = pay(kStayNew, "现金", 40000);
  ASSERT_TRUE(VoidDepositPayment(db(), voided, {"退款", "王收费", "2026-12-15"}).ok);
  open();
  form->RunSearch();
  ASSERT_EQ(form->rows().size(), 4);
  EXPECT_EQ(form->lblFooter->text(), "次数:4    合计:600.00");
  form->btnPrintLBClick();
  auto* preview = qobject_cast<printing::TFormRpPreview*>(form->listPreview());
  ASSERT_NE(preview, nullptr);
  QStringList printedTexts;
  for (const auto& page : preview->Pages().pages) printedTexts << page.texts();
  delete preview;
  EXPECT_TRUE(printedTexts.contains("次数:  4     合计:   600.00元")) << printedTexts.join('|').toStdString();
}

HIS_INSTANTIATE_DB_TEST(QueryFormTest);

}  // namespace
}  // namespace his::deposits

// The settlement query and the insured settlements' list on the demo as
// shipped, reached from the 查询 and 报表 menus as a cashier reaches them:
// today's settlements of the demo cashier, a paper invoice ticked taken back
// and saved, both prints, the insured person's statement read from its
// preview, and a reimbursement confirmed and seen in the list.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/tests/cashier_desks.h"
#include "charges/list_grid.h"
#include "printing/print_grid_form.h"
#include "printing/rp_preview_form.h"
#include "settlement/insured_list_form.h"
#include "settlement/settle_query_form.h"
#include "testing/pdf_words.h"

namespace his::acceptance {
namespace {

class SettlementQuery : public CashierDesks {
 protected:
  // The preview windows shown, newest last.
  static QList<printing::TFormRpPreview*> previews() {
    QList<printing::TFormRpPreview*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) shown << p;
    return shown;
  }
  static int rowOf(const TDBGridEh* grid, const QString& inpatientNo) {
    for (int r = 0; r < charges::ListRowCount(grid); ++r)
      if (charges::ListValueAt(grid, r, "ZYH000").toString() == inpatientNo) return r;
    throw ScenarioStopped{"no row of " + inpatientNo};
  }
  QString lastPrint() const {
    const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    return jobs.isEmpty() ? QString() : pdfText(jobs.last());
  }
  // Prints the preview in front on the demo's printer and waits for the PDF.
  Step<> printPreview(Cashier& c, printing::TFormRpPreview* preview, QString what) {
    const int before = printed();
    QPointer<QWidget> shown(preview);
    HIS_STEP(c.click(part<QAbstractButton>(preview, "BtnPrint")));
    auto step = boxesUntil(c, what, [&] { return printed() > before; });
    const QStringList said = co_await step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    HIS_STEP(c.until(what + "'s preview to close", [shown] { return !shown || !shown->isVisible(); }));
  }
};

// 住院结算情况查询: today's six settlements of the demo (王收费's three,
// 周收费's three, one of them taken back again), both pages with
// their footers, the item panel, 邓军's invoice ticked taken back and saved
// (red), 打印 and 特殊打印, and 邓军's statement previewed.
TEST_P(SettlementQuery, TheCashierListsTodaysSettlementsMarksAnInvoiceAndPrints) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_JSQKCX", "frmZYSF_BRJSCX"));
    auto* d = static_cast<settlement::TfrmZYSF_BRJSCX*>(desk("frmZYSF_BRJSCX"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("today's settlements", [d] { return Cashier::activeModal() || d->RowCount() >= 6; }));
    const GridModel* m = d->DBGridEhGetJZQK->gridModel();
    EXPECT_EQ(m->footerValue(m->columnOfField("ZYH000")), "6");
    EXPECT_EQ(m->footerValue(m->columnOfField("PJXH00")), "共：");
    EXPECT_EQ(m->footerValue(m->columnOfField("HJJE00")), "1379.20");
    EXPECT_EQ(m->footerValue(m->columnOfField("ZFJE00")), "1093.24");
    // 何平's invoice was taken back already: his row is red.
    const int heping = rowOf(d->DBGridEhGetJZQK, "0000000170");
    EXPECT_EQ(d->FlagAt(heping), "1");
    // The detail page, its footer summing the drug totals too.
    QTabBar* tabs = d->PageControl1->tabBar();
    HIS_STEP(c.clickAt(tabs, tabs->tabRect(1).center()));
    HIS_STEP(c.until("the detail page", [d] { return d->ShownGrid() == d->DBGridEhGetJZQKMX; }));
    const GridModel* mx = d->DBGridEhGetJZQKMX->gridModel();
    EXPECT_EQ(mx->footerValue(mx->columnOfField("ZYH000")), "6");
    EXPECT_EQ(mx->footerValue(mx->columnOfField("YPHJJE")), "89.20");
    HIS_STEP(c.clickAt(tabs, tabs->tabRect(0).center()));
    HIS_STEP(c.until("the first page", [d] { return d->ShownGrid() == d->DBGridEhGetJZQK; }));

    // 邓军's row: his invoice items in the panel, then his invoice ticked.
    const int dengjun = rowOf(d->DBGridEhGetJZQK, "0000000172");
    HIS_STEP(c.click(d->CheckBox1));
    HIS_STEP(c.clickAt(d->DBGridEhGetJZQK->viewport(),
                       d->DBGridEhGetJZQK->visualRect(d->DBGridEhGetJZQK->model()->index(dengjun, 2)).center()));
    HIS_STEP(c.until("邓军's items", [d] { return d->StringGrid->item(0, 0) != nullptr; }));
    QStringList items;
    for (int col = 0; col < 8; col += 2)
      if (auto* i = d->StringGrid->item(0, col)) items << i->text() + " " + d->StringGrid->item(0, col + 1)->text();
    EXPECT_EQ(items.join(", "), "床位费 60.00, 治疗费 30.00, 西药费 16.80");
    // Back to the grid, on 回收 of his row, and Space ticks it.
    HIS_STEP(tabTo(c, "DBGridEhGetJZQK"));
    HIS_STEP(c.until("邓军's row current", [d, dengjun] { return d->DBGridEhGetJZQK->currentIndex().row() == dengjun; }));
    HIS_STEP(c.key(Qt::Key_Home));
    HIS_STEP(c.key(Qt::Key_Space));
    EXPECT_EQ(d->FlagAt(dengjun), "1");
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    auto saved_step = boxesUntil(c, "the flags to be saved",
                                 [&] { return value("select FPHSBZ from ZY_JZB000 where ZYH000 = '0000000172'") == "1"; });
    const QStringList saved = co_await saved_step;
    EXPECT_EQ(saved, QStringList{"发票回收标志修改成功！"});
    HIS_STEP(c.until("the list again", [d] { return d->RowCount() == 6 && !Cashier::activeModal(); }));
    const int again = rowOf(d->DBGridEhGetJZQK, "0000000172");
    EXPECT_EQ(d->DBGridEhGetJZQK->model()->index(again, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // 打印: the list on the report form, printed from its preview.
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(c.until("the list's preview", [] { return !previews().isEmpty(); }));
    HIS_STEP(printPreview(c, previews().last(), "the list"));
    const QString pdf = lastPrint();
    for (const char* shown : {"市一院住院病人结算情况表", "结算时间:", "何平", "马丽", "邓军", "1379.20", "王收费"})
      EXPECT_TRUE(pdf.contains(QString::fromUtf8(shown))) << shown << ": " << pdf.toStdString();
    // Nineteen columns are wider than the paper: none of the texts lies over another.
    const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    const QStringList overlaps = testing::OverlappingWords(testing::PdfWords(programDir() + "/prints/" + jobs.last()));
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.mid(0, 5).join(" | ").toStdString();

    // 特殊打印: the grid printer holds the list with its titles and footer line.
    HIS_STEP(c.key(Qt::Key_T, Qt::AltModifier));
    auto grid_step = c.modal<printing::TfrmPrintGrid>("the grid printer");
    printing::TfrmPrintGrid* printer = co_await grid_step;
    QStringList cells;
    const printing::Workbook& book = printer->Book();
    for (int r = 0; r <= book.maxRow; ++r)
      for (int col = 0; col <= book.maxCol; ++col) cells << book.text(r, col);
    const QString sheet = cells.join("|");
    for (const char* shown : {"市一院住院病人结算情况表", "邓军", "审核人:_________    制表人: 王收费"})
      EXPECT_TRUE(sheet.contains(QString::fromUtf8(shown))) << shown << ": " << sheet.toStdString();
    // The sheet shows each value whole, not "…".
    const int margin = printer->F1Book1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, printer->F1Book1) + 1;
    for (int r = 4; r <= book.maxRow; ++r)
      for (int col = 1; col <= book.maxCol; ++col) {
        const QModelIndex at = printer->F1Book1->model()->index(r - 1, col - 1);
        const QString text = at.data().toString();
        if (text.isEmpty() || printer->F1Book1->columnSpan(r - 1, col - 1) > 1) continue;
        const int room = printer->F1Book1->columnWidth(col - 1) - 2 * margin;
        EXPECT_EQ(QFontMetrics(at.data(Qt::FontRole).value<QFont>()).elidedText(text, Qt::ElideRight, room), text)
            << text.toStdString();
      }
    HIS_STEP(c.key(Qt::Key_Escape));
    HIS_STEP(c.until("the grid printer to close", [] { return !Cashier::activeModal(); }));

    // 参保人员费用结算表 of 邓军's settlement, previewed.
    HIS_STEP(c.click(d->BitBtn2));
    HIS_STEP(c.until("the statement's preview", [] { return !previews().isEmpty(); }));
    const QStringList drawn = previews().last()->Pages().pages.at(0).texts();
    for (const char* shown : {"参保人员住院费用结算表", "演示市第一人民医院", "邓军", "0000000172", "西药费", "106.80"})
      EXPECT_TRUE(drawn.contains(QString::fromUtf8(shown))) << shown << ": " << drawn.join("|").toStdString();
    previews().last()->close();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 住院医保病人结算明细报表: today's insured settlements, 马丽 reimbursed
// already; 邓军's reimbursement confirmed in 报销确认 and shown when the list
// runs again.
TEST_P(SettlementQuery, TheCashierConfirmsAReimbursement) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_BB_BYZGBXCXBB", "frmZYSF_BYZGBXCXBB"));
    auto* d = static_cast<settlement::TfrmZYSF_BYZGBXCXBB*>(desk("frmZYSF_BYZGBXCXBB"));
    EXPECT_FALSE(d->BtnBXQR->isEnabled());
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("today's insured settlements", [d] { return Cashier::activeModal() || d->RowCount() == 2; }));
    const GridModel* m = d->DBGridEhGetJZQK->gridModel();
    EXPECT_EQ(m->footerValue(m->columnOfField("BXJE00")), "30.00");
    const int dengjun = rowOf(d->DBGridEhGetJZQK, "0000000172");
    HIS_STEP(c.clickAt(d->DBGridEhGetJZQK->viewport(),
                       d->DBGridEhGetJZQK->visualRect(d->DBGridEhGetJZQK->model()->index(dengjun, 1)).center()));
    HIS_STEP(c.key(Qt::Key_B, Qt::AltModifier));
    HIS_STEP(c.until("报销确认", [] { return desk("frmZYSF_BYZGBXQR") != nullptr; }));
    HIS_STEP(c.until("the amount box", [] { return Cashier::focused() && Cashier::focused()->objectName() == "edBXJE00"; }));
    HIS_STEP(c.type("10.5"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    HIS_STEP(c.until("the list again", [d] {
      return Cashier::activeModal() || desk("frmZYSF_BYZGBXCXBB") != nullptr;
    }));
    EXPECT_EQ(value("select count(*) from ZY_BXQRB0 where ZYH000 = '0000000172'").toInt(), 1);
    const int row = rowOf(d->DBGridEhGetJZQK, "0000000172");
    EXPECT_EQ(charges::ListValueAt(d->DBGridEhGetJZQK, row, "BXJE00").toString().left(4), "10.5");
    EXPECT_EQ(m->footerValue(m->columnOfField("BXJE00")), "40.50");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(SettlementQuery);

}  // namespace
}  // namespace his::acceptance

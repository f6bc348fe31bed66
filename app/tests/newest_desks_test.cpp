// The newest desks on the demo as shipped, reached from the main window as a
// cashier reaches them: the discharge settlement of a self-pay and of an
// insured stay, the daily bills and their summary, and the day's hand-in with
// the finance office's confirmation. The database is looked at after each
// step, and every print is a PDF of the demo's printer folder.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QCheckBox>
#include <QStringDecoder>

#include "app/tests/cashier_desks.h"
#include "core/db/money.h"
#include "cashier/ebill_forms.h"
#include "cashier/hand_in_query_form.h"
#include "cashier/nontax_form.h"
#include "daily_bills/bill_query_form.h"
#include "daily_bills/summary_window_form.h"
#include "core/params/system_params.h"
#include "printing/page_setup_form.h"
#include "printing/rp_preview_form.h"
#include "report_framework/receipt_audit_form.h"
#include "report_framework/statistics_items_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::acceptance {
namespace {

class NewestDesks : public CashierDesks {
 protected:
  // The words of a printed PDF's first page with their boxes (points), the
  // first place of each word.
  QMap<QString, QRectF> pdfWords(const QString& job) const {
    QProcess text;
    text.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", programDir() + "/prints/" + job, "-"});
    text.waitForFinished();
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QMap<QString, QRectF> out;
    for (auto it = word.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); it.hasNext();) {
      const auto m = it.next();
      if (out.contains(m.captured(5))) continue;
      out.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return out;
  }
  // A date a day earlier, as the cashier moves it: Tab to its day and one
  // step down (on the first of a month, the month a step down instead).
  static Step<> dayBack(Cashier& c, QDateEdit* date) {
    HIS_STEP(c.walkTo("the date", [date](QWidget* w) { return w == date; }));
    const QDateTimeEdit::Section section = date->date().day() > 1 ? QDateTimeEdit::DaySection : QDateTimeEdit::MonthSection;
    const QDate before = date->date();
    for (int i = 0; i < 3 && date->currentSection() != section; ++i) HIS_STEP(c.key(Qt::Key_Tab));
    HIS_STEP(c.key(Qt::Key_Down));
    if (!(date->date() < before)) throw ScenarioStopped{"the date " + date->objectName() + " did not move back"};
  }
  Step<QStringList> dischargeAtF8(Cashier& c, QString zyh, qlonglong zyid);
  // 重新结算(&Q) on the open re-settlement window: the invoice number's
  // question answered, the settlement picked, the reason 重新结算 given and
  // every box answered until the stay is settled again and the window
  // closed; the boxes it raised.
  Step<QStringList> resettleAtWindow(Cashier& c, qlonglong zyid);
  // 冯梅's discharge with one outside bill service switched on.
  struct BillServiceDischarge {
    QString title;  // the main window's, once logged in
    qlonglong paper = 0;
    int jobs = 0;  // the print jobs the settlement left
  };
  BillServiceDischarge dischargeWithBillService(const std::function<void()>& switchOn);
  void setParam(const char* name, const char* value) {
    execute("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    execute("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
            {{":n", name}, {":v", value}});
  }
  // 陈明's 血常规 (20.00) charged at F5 and saved with F12.
  Step<> chargeChenAtF5(Cashier& c) {
    HIS_STEP(openStay(c, Qt::Key_F5, "0000000101"));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") || Cashier::activeModal(); }));
    HIS_STEP(chargeRow(c, "xcg"));
    HIS_STEP(c.key(Qt::Key_F12));
    auto charged_step = boxesUntil(c, "the charge to be saved", [this] { return charges(501) == "20.00"; });
    co_await charged_step;
  }
  // A re-settlement action's finder, the stay found by its inpatient number
  // and opened in the re-settlement window.
  static Step<> resettleWindow(Cashier& c, const char* action, QString zyh) {
    HIS_STEP(openDesk(c, action, "frmZYSF_FYXX00_Search"));
    HIS_STEP(openInFinder(c, zyh));
    HIS_STEP(c.until("the re-settlement window", [] { return desk("frmZYSF_FYXX00_CXJS00") || Cashier::activeModal(); }));
    if (!desk("frmZYSF_FYXX00_CXJS00"))
      throw ScenarioStopped{"a box instead of the window: " + Cashier::read(Cashier::activeModal()).text};
  }
  // 住院病人退费审批: the first line of the stay's settled charge lines
  // approved on their tab and confirmed (审批确定), the window closed.
  Step<> approveFirstChargeLine(Cashier& c, QString zyh, qlonglong zyid) {
    HIS_STEP(resettleWindow(c, "Action_FY_ZYBRTFSH", zyh));
    QWidget* form = desk("frmZYSF_FYXX00_CXJS00");
    auto* tabs = part<QTabWidget>(form, "PageControl1");
    HIS_STEP(c.clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(2).center()));
    HIS_STEP(c.doubleClick(part<QAbstractItemView>(form, "DBGridEh3"), 0));
    HIS_STEP(c.click(part<QAbstractButton>(form, "btnSPOK")));
    auto confirmed_step = boxesUntil(c, "the approval to be confirmed", [this, zyid] {
      return value("select count(*) from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '#'", {{":z", zyid}}).toInt() == 1 &&
             !Cashier::activeModal();
    });
    co_await confirmed_step;
    HIS_STEP(c.click(part<QAbstractButton>(form, "BitBtn2")));
    HIS_STEP(c.until("the approval window closed", [] { return desk("frmZYSF_FYXX00_CXJS00") == nullptr; }));
  }
  // The first page of each preview shown (a re-settlement's receipt), the
  // previews closed.
  static QStringList previewedPages() {
    QStringList pages;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) {
        pages << p->Pages().pages.front().texts().join(" ");
        p->close();
      }
    return pages;
  }
  // A stay its ward discharged settled at F8, then its discharge of today
  // taken back at 取消病人出院记录; the stay's state after the cancel (see
  // stayState) goes to `state`, the boxes after the cancel's question are
  // returned.
  Step<QStringList> dischargedAndCancelled(Cashier& c, QString zyh, qlonglong zyid, QString& state) {
    auto settled_step = dischargeAtF8(c, zyh, zyid);
    co_await settled_step;
    auto cancelled_step = cancelTodaysDischarge(c, zyh);
    const DischargeCancelled cancelled = co_await cancelled_step;
    state = stayState(zyid);
    co_return cancelled.said;
  }
  // A stay settled once and then again in one re-settlement, told without
  // a failure: the old settlement and the new one that replaced it, in the
  // order booked (none when the stay holds other settlements).
  std::vector<QVariantMap> settledAgain(qlonglong zyid, const QStringList& said) {
    for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    const auto settlements =
        rows("select JZDH00, BRZJE0, TCJJZF, GRZHZF, ZFJE00, QXBZ00, CXJZDH, PJH000, XJYE00, YBDJH0 from ZY_JZB000 "
             "where ZYID00 = :z order by JZDH00",
             {{":z", zyid}});
    EXPECT_EQ(settlements.size(), 2u);
    if (settlements.size() != 2) return {};
    EXPECT_EQ(settlements[0].value("QXBZ00").toString().trimmed(), "1");
    EXPECT_EQ(settlements[1].value("CXJZDH").toLongLong(), settlements[0].value("JZDH00").toLongLong());
    return settlements;
  }
  // A stay's state and the office's discharge day, "-" when it has none.
  QString stayState(qlonglong zyid) {
    const auto r = rows("select BRZT00, CYRQ00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}});
    if (r.empty()) return "no stay";
    const QString day = r.front().value("CYRQ00").toString().trimmed();
    return r.front().value("BRZT00").toString().trimmed() + "/" + (day.isEmpty() ? QString("-") : day);
  }
  // A settlement's total and the insurer's split of it: pooled fund,
  // personal account, the patient's own part.
  static QString insurerSplit(const QVariantMap& settlement) {
    const auto amount = [&](const char* column) { return Money::fromVariant(settlement.value(column)).toString(2); };
    return amount("BRZJE0") + " = " + amount("TCJJZF") + " + " + amount("GRZHZF") + " + " + amount("ZFJE00");
  }
  // Of a stay's settlement and the one that replaced it through the
  // insurer: the insurer's new document, not the old one, and its reversal
  // of the old one kept and used.
  void expectReversedAndSettledAgain(qlonglong zyid, const std::vector<QVariantMap>& settlements) {
    const QString oldDocument = settlements[0].value("YBDJH0").toString().trimmed();
    const QString newDocument = settlements[1].value("YBDJH0").toString().trimmed();
    EXPECT_TRUE(newDocument.startsWith("JS")) << newDocument.toStdString();
    EXPECT_NE(newDocument, oldDocument);
    const auto reversal = rows("select JSZT00, YBDJH0 from BM_YBJS00 where ZYID00 = :z"
                               " and trim(CZLBMC) = '住院重新结算_住院收费_住院收费冲销'",
                               {{":z", zyid}});
    EXPECT_EQ(reversal.size(), 1u);
    if (reversal.size() != 1) return;
    EXPECT_EQ(reversal[0].value("JSZT00").toString().trimmed(), "2");
    EXPECT_EQ(reversal[0].value("YBDJH0").toString().trimmed(), oldDocument);
  }
  // The patient's settlements and account balance as one settlement of the
  // corrected charges would leave them.
  void expectBooksAgree(qlonglong patient) {
    settlement::testing::SettleStaySpec s;
    s.patient = patient;
    settlement::testing::ExpectBooksAgree(checker(), s);
  }
  template <typename T>
  static T* part(QWidget* desk, const char* name) {
    T* w = desk ? desk->findChild<T*>(name) : nullptr;
    if (!w) throw ScenarioStopped{QString("no ") + name + " on the desk"};
    return w;
  }
};

// F8 and a stay its ward discharged: the list found by the inpatient number,
// 病人出院结算 hands the stay to the settlement form, 出院结算 and every box
// answered as the cashier answers it, the money due back paid in cash, until
// the settlement is booked and its form closed; the boxes it raised.
Step<QStringList> NewestDesks::dischargeAtF8(Cashier& c, QString zyh, qlonglong zyid) {
  QStringList said;
  HIS_STEP(c.key(Qt::Key_F8));
  HIS_STEP(c.until("the discharge list", [] { return desk("frmZYSF_ChuYuanJieSuan") || Cashier::activeModal(); }));
  QWidget* list = desk("frmZYSF_ChuYuanJieSuan");
  if (!list) throw ScenarioStopped{"a box instead of the discharge list: " + Cashier::read(Cashier::activeModal()).text};
  HIS_STEP(fill(c, "edZYH000", zyh));
  HIS_STEP(c.key(Qt::Key_Return));
  auto listed_step = boxesUntil(c, "the stay in the discharge list", [list] {
    auto* grid = list->findChild<QAbstractItemView*>("DBGrid1");
    return grid && grid->model()->rowCount() > 0;
  });
  said << co_await listed_step;
  HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
  auto form_step = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
  said << co_await form_step;
  QWidget* form = desk("frmZYSF_FYJS00");
  HIS_STEP(c.until("the stay's totals", [form] {
    auto* confirm = form->findChild<QAbstractButton*>("BtnConfirm");
    return Cashier::activeModal() || (confirm && confirm->isEnabled());
  }));
  if (Cashier::activeModal()) throw ScenarioStopped{"a box on the settlement form: " + Cashier::read(Cashier::activeModal()).text};
  HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
  auto settled_step = boxesUntil(c, "the discharge settlement", [&] {
    return value("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", zyid}}).toInt() > 0 &&
           desk("frmZYSF_FYJS00") == nullptr;
  }, "0");
  said << co_await settled_step;
  for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
  co_return said;
}

Step<QStringList> NewestDesks::resettleAtWindow(Cashier& c, qlonglong zyid) {
  QStringList said;
  HIS_STEP(c.click(part<QAbstractButton>(desk("frmZYSF_FYXX00_CXJS00"), "btnOK")));
  for (;;) {
    HIS_STEP(c.until("the settlement picker", [] { return Cashier::activeModal() != nullptr; }));
    QWidget* m = Cashier::activeModal();
    if (m->objectName() == "frmZYSF_YJJTK0_CXJS00_REG000") break;
    said << Cashier::read(m).text;
    HIS_STEP(c.answer("是"));
  }
  HIS_STEP(c.answer("确定"));
  HIS_STEP(c.until("the audit prompt", [] {
    QWidget* m = QApplication::activeModalWidget();
    return m && m->findChild<QComboBox*>("edTKYY00");
  }));
  part<QComboBox>(QApplication::activeModalWidget(), "edTKYY00")->setCurrentText("重新结算");
  HIS_STEP(c.answer("确定"));
  auto resettled_step = boxesUntil(c, "the re-settlement", [this, zyid] {
    return value("select count(*) from ZY_JZB000 where ZYID00 = :z and CXJZDH <> 0", {{":z", zyid}}).toInt() == 1 &&
           desk("frmZYSF_FYXX00_CXJS00") == nullptr;
  }, "0");
  said << co_await resettled_step;
  co_return said;
}

// 冯梅 (self-pay, 500.00 paid, 182.60 charged), whom her ward discharged, at
// F8: settled at once, 317.40 given back in cash, the invoice printed on the
// demo's printer, the stay discharged and its bed given back.
TEST_P(NewestDesks, ASelfPayStayIsSettledAtDischarge) {
  const qlonglong zyid = 510;
  const int before = printed();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled_step = dischargeAtF8(c, "0000000110", zyid);
    const QStringList said = co_await settled_step;
    // 是 to "是否打印汇总清单?": the stay's bills in the summary window, a desk of the main window.
    EXPECT_TRUE(said.contains("是否打印汇总清单?")) << said.join(" | ").toStdString();
    auto* summary = static_cast<daily_bills::TfrmZYSF_PrintZYHuiZongRQD*>(desk("frmZYSF_PrintZYHuiZongRQD"));
    if (!summary) throw ScenarioStopped{"the summary window is not the desk in front"};
    EXPECT_EQ(summary->edZYH->text(), "0000000110");
    EXPECT_EQ(summary->Listing().rows.size(), 1u);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const auto settlement = rows("select JZDH00, HJJE00, CYYTK0, PJH000 from ZY_JZB000 where ZYID00 = :z", {{":z", zyid}});
  ASSERT_EQ(settlement.size(), 1u);
  const qlonglong jzdh = settlement[0].value("JZDH00").toLongLong();
  EXPECT_EQ(QString::number(settlement[0].value("HJJE00").toDouble(), 'f', 2), "182.60");
  EXPECT_EQ(QString::number(settlement[0].value("CYYTK0").toDouble(), 'f', 2), "317.40");
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toString().trimmed(), "4");
  // Every charge and the deposit went into the settlement; the account is empty.
  EXPECT_EQ(value("select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 <> :j", {{":z", zyid}, {":j", jzdh}}).toInt(), 0);
  EXPECT_EQ(value("select count(*) from ZY_BRJFB0 where ZYID00 = :z and JZDH00 = 0", {{":z", zyid}}).toInt(), 0);
  EXPECT_EQ(money("select ZYE000 from ZY_BRZHXX where BRID00 = 90010 and JFLBID = 2", Binds{}), "0.00");
  // The cash refund slip, then the invoice on the first paper of the stock, both PDFs.
  EXPECT_EQ(value("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", settlement[0].value("PJH000")}})
                .toString().trimmed(), "00000001");
  const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
  ASSERT_EQ(jobs.size(), before + 2);
  EXPECT_TRUE(pdfText(jobs[before]).contains("(￥317.40) 现金")) << pdfText(jobs[before]).toStdString();
  EXPECT_TRUE(pdfText(jobs[before + 1]).contains("00000001 冯梅"));
  EXPECT_TRUE(pdfText(jobs[before + 1]).contains("182.60"));
}

// 冯梅 settled at F8, then 住院病人票据补打: her invoice listed and shown as
// the paper reads, "补打票据" asking whether the old paper was taken back,
// the invoice printed again on the stock's next serial, and the old paper
// listed in red under 显示作废发票.
TEST_P(NewestDesks, AnIssuedInvoiceIsReprintedOnTheNextPaper) {
  const qlonglong zyid = 510;
  int before = 0;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled_step = dischargeAtF8(c, "0000000110", zyid);
    co_await settled_step;
    HIS_STEP(openDesk(c, "Action_ZY_FP", "frmZYSF_PrintZYFP"));
    QWidget* form = desk("frmZYSF_PrintZYFP");
    HIS_STEP(fill(c, "edZYH", "0000000110"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto* grid = part<QTableWidget>(form, "DBGrid1");
    HIS_STEP(c.until("her invoice in the list", [grid] { return Cashier::activeModal() || grid->rowCount() == 1; }));
    EXPECT_EQ(part<QLabel>(form, "lb_PJXH00")->text(), "NO: 00000001");
    EXPECT_EQ(part<QLabel>(form, "lb_XM0000")->text(), "冯梅");
    EXPECT_EQ(part<QLabel>(form, "lb_HJJE00")->text(), "182.60");
    EXPECT_EQ(part<QLineEdit>(form, "edFPXH00")->text(), "00000002");
    // The list's 合计金额: the lines her invoice paper was printed with.
    const auto total = [grid] {
      for (int col = 0; col < grid->columnCount(); ++col)
        if (grid->horizontalHeaderItem(col)->text() == "合计金额")
          return grid->item(0, col) ? grid->item(0, col)->text() : QString("<empty>");
      return QString("<no column>");
    };
    EXPECT_EQ(total(), "182.60");
    before = printed();
    HIS_STEP(c.click(part<QPushButton>(form, "BtnPrint")));
    auto asked_step = c.answer("是");
    const BoxSeen asked = co_await asked_step;
    EXPECT_TRUE(asked.text.contains("请确认已收回病人手中的旧发票")) << asked.text.toStdString();
    auto reprinted_step = boxesUntil(c, "the invoice on its new paper", [this, grid] {
      return value("select count(*) from ZY_PJSYQK where PJXH00 = '00000002' and SFDY00 = 'Y'").toInt() == 1 &&
             grid->rowCount() == 1;
    });
    co_await reprinted_step;
    // Reprinted, the lines went with the invoice to its new paper.
    EXPECT_EQ(total(), "182.60");
    HIS_STEP(c.click(part<QCheckBox>(form, "cb_XSZFFP")));
    HIS_STEP(c.until("the voided paper too", [grid] { return grid->rowCount() == 2; }));
    EXPECT_EQ(grid->item(0, 0)->text(), "00000002");
    EXPECT_EQ(grid->item(1, 0)->text(), "00000001");
    EXPECT_EQ(grid->item(1, 0)->foreground().color(), QColor(Qt::red));
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the reprint form to close", [] { return desk("frmZYSF_PrintZYFP") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const qlonglong jzdh = value("select JZDH00 from ZY_JZB000 where ZYID00 = :z", {{":z", zyid}}).toLongLong();
  EXPECT_EQ(value("select PJXH00 from ZY_PJSYQK P join ZY_JZB000 J on J.PJH000 = P.PJH000 where J.JZDH00 = :j",
                  {{":j", jzdh}}).toString().trimmed(), "00000002");
  EXPECT_EQ(value("select PJZT00 from ZY_PJSYQK where PJXH00 = '00000001' and PLBH00 = 3").toString().trimmed(), "1");
  EXPECT_EQ(value("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toString().trimmed(), "00000003");
  const QStringList jobs = printedSince(before);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_TRUE(jobs[0].contains("00000002 冯梅")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[0].contains("182.60"));
}

// 冯梅 settled at F8, then 住院病人发票证明打印: her invoice listed and shown
// with the certificate's title, "打印发票证明" previewing the certificate
// without using a paper; then 自定义发票打印: 新增, the particulars and one
// item's amount typed, the payments worked out, "打印(&P)" storing the
// invoice on the stock's next paper and printing it.
TEST_P(NewestDesks, ACertificateAndAHandWrittenInvoiceFromTheMenu) {
  const qlonglong zyid = 510;
  int before = 0;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled_step = dischargeAtF8(c, "0000000110", zyid);
    co_await settled_step;
    HIS_STEP(openDesk(c, "Action_ZY_BRFPZMDY", "frmZYSF_PrintZYFPZMDY"));
    QWidget* certificate = desk("frmZYSF_PrintZYFPZMDY");
    HIS_STEP(fill(c, "edZYH", "0000000110"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto* list = part<QTableWidget>(certificate, "DBGrid1");
    HIS_STEP(c.until("her invoice in the list", [list] { return Cashier::activeModal() || list->rowCount() == 1; }));
    EXPECT_EQ(part<QLabel>(certificate, "lb_XM0000")->text(), "冯梅");
    EXPECT_EQ(part<QLabel>(certificate, "Label13")->text(), "保险号:0");
    const auto previews = [] {
      int n = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) ++n;
      return n;
    };
    HIS_STEP(c.click(part<QPushButton>(certificate, "BtnPrint")));
    HIS_STEP(c.until("the certificate's preview", [&] { return Cashier::activeModal() || previews() == 1; }));
    EXPECT_EQ(previews(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) p->close();

    HIS_STEP(openDesk(c, "Action_FY_ZDYFPDY", "frmZYSF_PrintZYFP_ZDY"));
    QWidget* form = desk("frmZYSF_PrintZYFP_ZDY");
    HIS_STEP(c.key(Qt::Key_A, Qt::AltModifier));
    HIS_STEP(c.until("entry mode", [form] { return part<QPushButton>(form, "BtnPrint")->isEnabled(); }));
    HIS_STEP(fill(c, "edXM0000", "王自定"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.type("0000000999"));
    HIS_STEP(c.key(Qt::Key_Return));
    // In the grid on 床位费's amount: 35 and Enter.
    auto* items = part<QTableWidget>(form, "tsGrid1");
    HIS_STEP(c.until("the first amount", [items] { return items->currentColumn() == 1 && items->currentRow() == 0; }));
    HIS_STEP(c.type("35"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the figures", [form] { return part<QLabel>(form, "lb_HJJE00")->text() == "￥35.00"; }));
    EXPECT_EQ(part<QLineEdit>(form, "edYSXJ00")->text(), "35.00");
    EXPECT_EQ(part<QLineEdit>(form, "edZFJE00")->text(), "35.00");
    before = printed();
    HIS_STEP(c.click(part<QPushButton>(form, "BtnPrint")));
    auto stored_step = boxesUntil(c, "the invoice stored and printed", [this, form] {
      return value("select count(*) from BM_DYPJQK").toInt() == 1 && !part<QPushButton>(form, "BtnPrint")->isEnabled();
    });
    const QStringList said = co_await stored_step;
    EXPECT_TRUE(said.contains("请确认在打印机中已放好发票? 共打印一张发票")) << said.join(" | ").toStdString();
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  // The certificate used no paper: the settlement's and the hand-written one only.
  EXPECT_EQ(value("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toString().trimmed(), "00000003");
  EXPECT_EQ(value("select PJXH00 from BM_DYPJQK").toString().trimmed(), "00000002");
  EXPECT_EQ(money("select HJJE00 from BM_DYPJQK", Binds{}), "35.00");
  EXPECT_EQ(value("select XMMC00 from BM_DYPJMX").toString().trimmed(), "床位费");
  EXPECT_EQ(value("select count(*) from BM_PJHXMX where PJQSH0 = '00000002'").toInt(), 1);
  const QStringList jobs = printedSince(before);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_TRUE(jobs[0].contains("王自定")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[0].contains("35.00"));
}

// 郑华 (city insurance, 500.00 paid, 140.00 charged), whom his ward
// discharged, at F8 with the insurance client running as run-demo.sh starts
// it: the insurer settles his charges, the settlement books the insurer's
// parts, the cash refund slip prints, the stay is discharged.
TEST_P(NewestDesks, AnInsuredStayIsSettledThroughTheInsuranceClient) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const qlonglong zyid = 509;
  const int before = printed();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled_step = dischargeAtF8(c, "0000000109", zyid);
    const QStringList said = co_await settled_step;
    // The bed days the insurer's request carries are asked on the way.
    EXPECT_EQ(said.count("普通病床天数\n传染病床天数"), 1) << said.join(" | ").toStdString();
    // The insurer's client prints his invoice: the cashier is told so.
    EXPECT_TRUE(said.join("\n").contains("该医保病人的住院发票由医保接口程序打印")) << said.join(" | ").toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const auto settlement = rows("select BRZJE0, TCJJZF, GRZHZF, ZFJE00, YSZJE0, CYYTK0, YBDJH0 from ZY_JZB000 "
                               "where ZYID00 = :z", {{":z", zyid}});
  ASSERT_EQ(settlement.size(), 1u);
  const auto amount = [&](const char* column) {
    return QString::number(settlement[0].value(column).toDouble(), 'f', 2);
  };
  // The simulator's split of 140.00: 84.00 pooled fund, 14.00 personal
  // account, 42.00 the patient's; of the 500.00 paid, 458.00 goes back.
  EXPECT_EQ(insurerSplit(settlement[0]), "140.00 = 84.00 + 14.00 + 42.00");
  EXPECT_EQ(amount("YSZJE0"), "500.00");
  EXPECT_EQ(amount("CYYTK0"), "458.00");
  EXPECT_TRUE(settlement[0].value("YBDJH0").toString().startsWith("JS"));
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toString().trimmed(), "4");
  // The cash refund slip; the invoice of an insured stay is the insurer's,
  // not the desk's.
  const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_TRUE(pdfText(jobs[before]).contains("(￥458.00) 现金")) << pdfText(jobs[before]).toStdString();
}

// 赵军 (city insurance, in hospital) settled at F7 through the insurance
// client, then 住院病人重新结算 with nothing approved: the settlement picked
// and the reason given, the insurer takes the old settlement back and
// settles the same charges again, one commit books the new settlement with
// the insurer's parts, and nothing is collected or paid out.
TEST_P(NewestDesks, AnInsuredStayIsSettledAgainThroughTheInsuranceClient) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const qlonglong zyid = 507;
  const QString settled = "select count(*) from ZY_JZB000 where ZYID00 = 507";
  QStringList said;
  int receipts = 0;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openStay(c, Qt::Key_F7, "0000000107"));
    auto form_step = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
    co_await form_step;
    QWidget* settle = desk("frmZYSF_FYJS00");
    auto* confirm = part<QAbstractButton>(settle, "BtnConfirm");
    HIS_STEP(c.until("中途结算 to be offered", [confirm] { return confirm->isEnabled(); }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto booked_step = boxesUntil(c, "the interim settlement", [&] { return value(settled).toInt() > 0; }, "0");
    said << co_await booked_step;
    HIS_STEP(c.until("the settlement form to close or wait", [] { return Cashier::activeModal() == nullptr; }));
    if (desk("frmZYSF_FYJS00")) HIS_STEP(c.key(Qt::Key_Escape));

    HIS_STEP(resettleWindow(c, "Action_FY_CXJS", "0000000107"));
    auto resettled_step = resettleAtWindow(c, zyid);
    said << co_await resettled_step;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) ++receipts;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << said.join(" | ").toStdString();
  const auto settlements = settledAgain(zyid, said);
  if (settlements.empty()) return;
  // The same charges, the insurer's same split of them.
  for (const char* column : {"BRZJE0", "TCJJZF", "GRZHZF", "ZFJE00"})
    EXPECT_EQ(QString::number(settlements[1].value(column).toDouble(), 'f', 2),
              QString::number(settlements[0].value(column).toDouble(), 'f', 2))
        << column;
  EXPECT_GT(settlements[1].value("TCJJZF").toDouble(), 0);
  expectReversedAndSettledAgain(zyid, settlements);
  // Nothing to collect or pay out: no amount message, no receipt.
  EXPECT_FALSE(said.join("|").contains("重新结算操作成功")) << said.join(" | ").toStdString();
  EXPECT_EQ(receipts, 0);
}

// 吴芳 (city insured and in the health-care scheme, 2000.00 paid, 170.00
// charged), whom her ward discharged, at F8: the form offers 保健结算, the
// ordinary insurer settles in the demo's exchange folder, the health-care
// scheme registers her stay and settles in its own, and one settlement books
// the two insurers' parts together.
TEST_P(NewestDesks, AHealthCareStayIsSettledWithBothInsurers) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const qlonglong zyid = 530;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled_step = dischargeAtF8(c, "0000000130", zyid);
    const QStringList said = co_await settled_step;
    EXPECT_EQ(said.count("普通病床天数\n传染病床天数"), 1) << said.join(" | ").toStdString();
    // The health-record options follow the insured settlement, confirmed as offered.
    EXPECT_EQ(said.count("居民健康档案选项"), 1) << said.join(" | ").toStdString();
    EXPECT_EQ(said.count("是否确认所选上传内容？"), 1) << said.join(" | ").toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  // Each invoice item of her settlement, then the settlement with her data.
  const int items = value("select count(*) from ZY_JZMX00 where JZDH00 in (select JZDH00 from ZY_JZB000 where ZYID00 = :z)",
                          {{":z", zyid}}).toInt();
  EXPECT_GT(items, 0);
  EXPECT_EQ(value("select count(*) from JK_MZZYSC where MZZYID = :z and FLAG00 = '0' and MXSCBZ = '1'", {{":z", zyid}})
                .toInt(), items);
  EXPECT_EQ(value("select count(*) from JK_MZZYSC where MZZYID = :z and FLAG00 = '1' and BRSCBZ = '1'", {{":z", zyid}})
                .toInt(), 1);
  const auto settlement = rows("select TCJJZF, GRZHZF, ZFJE00, YBYL27, CYYTK0 from ZY_JZB000 where ZYID00 = :z",
                               {{":z", zyid}});
  ASSERT_EQ(settlement.size(), 1u);
  const auto amount = [&](const char* column) {
    return QString::number(settlement[0].value(column).toDouble(), 'f', 2);
  };
  // The ordinary insurer's 102.00 from its fund and 17.00 from her account,
  // the scheme's 34.00 from its own; 17.00 is hers.
  EXPECT_EQ(amount("TCJJZF"), "136.00");
  EXPECT_EQ(amount("GRZHZF"), "17.00");
  EXPECT_EQ(amount("YBYL27"), "34.00");
  EXPECT_EQ(amount("ZFJE00"), "17.00");
  EXPECT_EQ(amount("CYYTK0"), "1983.00");
  EXPECT_FALSE(value("select BJZYH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toString().trimmed().isEmpty());
  // Each insurer's answer is in the exchange ledger.
  EXPECT_EQ(value("select count(*) from ZY_YBLSZ0 where ZYID00 = :z and YBJSZT = '1'", {{":z", zyid}}).toInt(), 2);
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toString().trimmed(), "4");
}

// 田野 of the rural cooperative scheme (500.00 paid, 140.00 charged), whom
// his ward discharged, at F8: settled, and the scheme's data file of his
// settlement written into hzyldata of the program folder, in GBK with CR LF:
// his discharge day and invoice, then his charges in the order charged.
// Lost afterwards, the file is written again from his invoice at
// 住院票据使用稽核 (生成合作医疗数据接口).
TEST_P(NewestDesks, ARuralSchemeStaysDataFileFollowsItsSettlement) {
  const qlonglong zyid = 540;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto settled_step = dischargeAtF8(c, "0000000140", zyid);
    const QStringList said = co_await settled_step;
    EXPECT_EQ(said.count("农村合作医疗接口文件生成成功！"), 1) << said.join(" | ").toStdString();
    EXPECT_FALSE(said.join("").contains("合作医疗接口提示")) << said.join(" | ").toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  QFile file(programDir() + "/hzyldata/HZ330131/HZ330131_田野.hzyl");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringDecoder gbk("GBK");
  const QStringList lines = QString(gbk(file.readAll())).split("\r\n");
  ASSERT_EQ(lines.size(), 5);  // the head, three charges, and the end of the last line
  const QString serial = value("select P.PJXH00 from ZY_PJSYQK P join ZY_JZB000 J on P.PJH000 = J.PJH000 where J.ZYID00 = :z",
                               {{":z", zyid}}).toString().trimmed();
  EXPECT_TRUE(lines[0].endsWith(";" + serial)) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("普通床位费;1;床位费;01;")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(";0.2;Y;20260302 10:00:00")) << lines[1].toStdString();
  EXPECT_TRUE(lines[3].startsWith("血常规;10;化验费;03;")) << lines[3].toStdString();
  EXPECT_TRUE(lines[4].isEmpty());
  file.close();

  ASSERT_TRUE(QFile::remove(file.fileName()));
  const qlonglong invoice = value("select PJH000 from ZY_JZB000 where ZYID00 = :z", {{":z", zyid}}).toLongLong();
  QString said;
  const int again = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    auto listed_step = receiptAuditInvoices(c, QStringLiteral("有效"));
    auto* w = co_await listed_step;
    const int paper = w->Result->columnOfField("PJH000");
    for (int r = 0; r < w->Result->rowCount(); ++r)
      if (w->Result->editText(r, paper).toLongLong() == invoice) w->DBGridEh1->setCurrentIndex(w->Result->index(r, 0));
    if (w->CurrentPaper().paper != invoice) throw ScenarioStopped{"his invoice is not listed"};
    HIS_STEP(c.pick(w->N_HZYL));
    auto said_step = c.answer("确定", true);
    said = (co_await said_step).text;
    HIS_STEP(c.click(w->BtnExit));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(again, 0) << stopped().toStdString();
  EXPECT_EQ(said, "农村合作医疗接口文件生成成功！");
  EXPECT_TRUE(file.exists());
}

// The README's charge without an account: 陈明's 血常规 at F5 with the
// category 无账户 is settled in cash at F12 on the cashier's next invoice,
// the change counted in the 现金找零 window; the treatment slip and the
// invoice are PDF files of the demo's printer, the health-record options
// follow the settlement, and the stay keeps no open charge.
TEST_P(NewestDesks, AChargeWithoutAnAccountIsSettledAtOnceAndItsPapersPrinted) {
  const qlonglong chen = 501;
  const int before = printed();
  const QString invoice =
      value("select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toString().trimmed();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openStay(c, Qt::Key_F5, "0000000101"));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") || Cashier::activeModal(); }));
    QWidget* entry = desk("frmZYSF_FYXX00_REG000");
    if (!entry) throw ScenarioStopped{"a box instead of charge entry: " + Cashier::read(Cashier::activeModal()).text};
    // The mouse on the account category, 无账户 from its list, then on the grid's first item cell.
    auto* category = part<QComboBox>(entry, "edYJJZH0");
    HIS_STEP(c.clickAt(category, QPoint(category->width() - 6, category->height() / 2)));
    HIS_STEP(c.until("the category list", [category] { return category->view()->isVisible(); }));
    HIS_STEP(c.key(Qt::Key_Home));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the list to close", [category] { return !category->view()->isVisible(); }));
    auto balance_step = boxesUntil(c, "the category's balance", [] { return true; });
    co_await balance_step;
    EXPECT_EQ(category->currentText(), "无账户");
    auto* grid = part<QTableWidget>(entry, "SGridSFXM00");
    HIS_STEP(c.clickAt(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center()));
    HIS_STEP(chargeRow(c, "xcg"));
    HIS_STEP(c.key(Qt::Key_F12));
    auto settled_step = boxesUntil(c, "the charge to be settled, printed and offered to the health records", [&] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = 501").toInt() > 0 && printed() >= before + 2 &&
             value("select count(*) from JK_MZZYSC where MZZYID = 501 and FLAG00 = '1'").toInt() > 0;
    }, "50");
    const QStringList said = co_await settled_step;
    for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    EXPECT_TRUE(said.join("\n").contains("请准备好打印机,放入诊疗单打印( 共1 张)!")) << said.join(" | ").toStdString();
    // The health-record options follow the settlement, confirmed as offered.
    EXPECT_EQ(said.count("居民健康档案选项"), 1) << said.join(" | ").toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(charges(chen), "20.00");
  EXPECT_EQ(money("select HJJE00 from ZY_JZB000 where ZYID00 = 501", Binds{}), "20.00");
  EXPECT_EQ(value("select count(*) from ZY_FYMX00 where ZYID00 = 501 and JZDH00 = 0").toInt(), 0);
  // Her one invoice line and the settlement went to the health records.
  EXPECT_EQ(value("select count(*) from JK_MZZYSC where MZZYID = 501 and FLAG00 = '0' and MXSCBZ = '1'").toInt(), 1);
  EXPECT_EQ(value("select count(*) from JK_MZZYSC where MZZYID = 501 and FLAG00 = '1' and BRSCBZ = '1'").toInt(), 1);
  const QStringList papers = printedSince(before);
  EXPECT_EQ(papers.size(), 2) << papers.join(" | ").toStdString();
  // The slip names the item's accounting item (化验), the invoice its invoice item and amount in words.
  EXPECT_TRUE(papers.join("|").contains("项目: 化验")) << papers.join(" | ").toStdString();
  EXPECT_TRUE(papers.join("|").contains("化验费") && papers.join("|").contains("贰拾元整")) << papers.join(" | ").toStdString();
  EXPECT_TRUE(papers.join("|").contains(invoice)) << invoice.toStdString() << ": " << papers.join(" | ").toStdString();
}

// 陈明, charged at F5, in the interim settlement at F7: the cashier closes
// the deposit list with Esc (nothing is booked and 中途结算 is offered
// again at once), then settles with the list confirmed.
TEST_P(NewestDesks, AnInterimSettlementClosedAtItsDepositListIsSettledAfterwards) {
  const qlonglong chen = 501;
  const QString settled = "select count(*) from ZY_JZB000 where ZYID00 = 501";
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(chargeChenAtF5(c));
    HIS_STEP(openStay(c, Qt::Key_F7, "0000000101"));
    auto form_step = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
    co_await form_step;
    QWidget* form = desk("frmZYSF_FYJS00");
    auto* confirm = part<QAbstractButton>(form, "BtnConfirm");
    for (const bool closeTheList : {true, false}) {
      HIS_STEP(c.until("中途结算 to be offered", [confirm] { return confirm->isEnabled(); }));
      HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
      // The boxes on the way are answered as always, up to the deposit list.
      for (;;) {
        HIS_STEP(c.until("the deposit list", [] { return Cashier::activeModal() != nullptr; }));
        QWidget* m = Cashier::activeModal();
        if (m->windowTitle() == "病人未结算的预交金列表") break;
        if (!Cashier::buttonOf(m, "是") && !Cashier::buttonOf(m, "确定"))
          throw ScenarioStopped{"a window in the way of the deposit list: " + Cashier::read(m).text};
        HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
      }
      if (closeTheList) {
        QPointer<QWidget> list(Cashier::activeModal());
        HIS_STEP(c.key(Qt::Key_Escape));
        HIS_STEP(c.until("the deposit list to close", [list] { return !list || !list->isVisible(); }));
        EXPECT_EQ(value(settled).toInt(), 0);
        EXPECT_EQ(charges(chen), "20.00");
        continue;
      }
      HIS_STEP(c.answer("确定"));
      auto booked_step = boxesUntil(c, "the interim settlement", [&] { return value(settled).toInt() > 0; }, "0");
      const QStringList said = co_await booked_step;
      for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    }
    EXPECT_EQ(value(settled).toInt(), 1);
    EXPECT_EQ(money("select HJJE00 from ZY_JZB000 where ZYID00 = 501", Binds{}), "20.00");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 孙丽 (city insurance) in the settlement form at F7, 预结算 through the
// insurance client: the cashier reads every part of the total in an
// information box, the parts adding up to it, and nothing is kept.
TEST_P(NewestDesks, TheInsuredPreSettlementNamesEveryPartOfTheTotal) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const int settlements = value("select count(*) from ZY_JZB000").toInt();
  BoxSeen result;
  int icon = -1;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openStay(c, Qt::Key_F7, "0000000106"));
    auto form_step = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
    co_await form_step;
    QWidget* form = desk("frmZYSF_FYJS00");
    auto* preSettle = part<QAbstractButton>(form, "btnYJS000");
    HIS_STEP(c.until("预结算 to be offered", [preSettle] { return preSettle->isVisible() && preSettle->isEnabled(); }));
    HIS_STEP(c.click(preSettle));
    for (;;) {
      HIS_STEP(c.until("the pre-settlement's result", [] { return Cashier::activeModal() != nullptr; }));
      QWidget* m = Cashier::activeModal();
      if (QString(m->metaObject()->className()).endsWith("TfrmZYSF_Splash")) {
        QPointer<QWidget> waiting(m);
        HIS_STEP(c.until("the insurance client's answer", [waiting] { return !waiting || !waiting->isVisible(); }));
        continue;
      }
      const BoxSeen seen = Cashier::read(m);
      if (seen.caption.startsWith("医保预结算")) {
        result = seen;
        if (auto* box = qobject_cast<QMessageBox*>(m)) icon = box->icon();
        HIS_STEP(c.answer("确定"));
        break;
      }
      if (!Cashier::buttonOf(m, "是") && !Cashier::buttonOf(m, "确定"))
        throw ScenarioStopped{"a window in the way of the pre-settlement: " + seen.text};
      HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result.caption, "医保预结算成功") << result.text.toStdString();
  EXPECT_EQ(icon, int(QMessageBox::Information));
  // 本次总费用 against the parts the cashier reads.
  const auto amount = [&](const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + R"re(\s*([-\d.]+))re");
    const auto m = re.match(result.text);
    return m.hasMatch() ? Money::parse(m.captured(1)).value_or(Money()) : Money();
  };
  Money parts;
  for (const char* label : {"个人现金支付：", "统筹基金：", "帐户支付：", "公务员补助:", "保健基金:", "医院支付:"})
    parts += amount(QString::fromUtf8(label));
  EXPECT_FALSE(amount("本次总费用：").isZero()) << result.text.toStdString();
  EXPECT_EQ(parts.toString(2), amount("本次总费用：").toString(2)) << result.text.toStdString();
  EXPECT_EQ(value("select count(*) from ZY_JZB000").toInt(), settlements);
}

// The day's bill of 陈明 after a charge at F5: 住院日清单查询 finds it by
// the inpatient number, 补打清单 prints it, a double click opens its detail
// window; then 住院日清单汇总查询 lists 孙丽's bills over her stay's period.
// The bill is a PDF of the demo's daily-bill printer.
TEST_P(NewestDesks, TheDailyBillsArePrintedFromTheirWindows) {
  int before = printed();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(chargeChenAtF5(c));
    before = printed();

    HIS_STEP(c.pick(frmMain->action("Action_TJ_RQD")));
    HIS_STEP(c.until("the daily-bill query", [] { return desk("frmZYSF_ZYRiQingDanCir") || Cashier::activeModal(); }));
    auto* query = static_cast<daily_bills::TfrmZYSF_ZYRiQingDanCir*>(desk("frmZYSF_ZYRiQingDanCir"));
    if (!query) throw ScenarioStopped{"a box instead of the daily-bill query: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(fill(c, "edZYH", "0000000101"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "today's bill", [query] { return !query->Listing().rows.empty(); });
    co_await listed_step;
    EXPECT_EQ(query->Listing().rows.size(), 1u);
    HIS_STEP(c.click(query->btnPrintZYRQD));
    auto bill_step = boxesUntil(c, "the bill to be printed", [&] { return printed() > before; });
    const QStringList billSaid = co_await bill_step;
    EXPECT_TRUE(billSaid.isEmpty()) << billSaid.join(" | ").toStdString();
    EXPECT_EQ(printed(), before + 1);
    HIS_STEP(c.doubleClick(query->DBGridEh2, 0));
    HIS_STEP(c.until("the bill's detail window", [] { return desk("frmZYSF_showRQDDetail") || Cashier::activeModal(); }));
    if (!desk("frmZYSF_showRQDDetail"))
      throw ScenarioStopped{"a box instead of the detail window: " + Cashier::read(Cashier::activeModal()).text};

    HIS_STEP(c.pick(frmMain->action("Action_TJ_RQDHZ")));
    HIS_STEP(c.until("the summary window", [] { return desk("frmZYSF_PrintZYHuiZongRQD") || Cashier::activeModal(); }));
    auto* summary = static_cast<daily_bills::TfrmZYSF_PrintZYHuiZongRQD*>(desk("frmZYSF_PrintZYHuiZongRQD"));
    if (!summary) throw ScenarioStopped{"a box instead of the summary window: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(fill(c, "edZYH", "0000000106"));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto sun_step = boxesUntil(c, "孙丽's bills", [summary] { return !summary->Listing().rows.empty(); });
    co_await sun_step;
    EXPECT_EQ(summary->Listing().rows.size(), 2u);
    // 打印汇总单: both bills ticked (确定), the discharge date left blank
    // (确定); the summary goes to the daily-bill printer and the window stays.
    before = printed();
    HIS_STEP(c.click(summary->btnPrintZYRQD));
    auto summary_step = boxesUntil(c, "the summary bill to be printed", [&] { return printed() > before; });
    const QStringList summarySaid = co_await summary_step;
    EXPECT_EQ(summarySaid.size(), 2) << summarySaid.join(" | ").toStdString();
    EXPECT_EQ(printed(), before + 1);
    {
      // Read back: the first item line lies below the column captions, not on them.
      const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
      const QMap<QString, QRectF> words = pdfWords(jobs.last());
      if (!words.contains("项目编码") || !words.contains("普通床位费"))
        throw ScenarioStopped{"the summary bill lacks its captions or its first item: " + pdfText(jobs.last())};
      EXPECT_GE(words["普通床位费"].top(), words["项目编码"].bottom()) << pdfText(jobs.last()).toStdString();
    }
    // The window stays after its print; 退出 closes it and its frame.
    EXPECT_NE(desk("frmZYSF_PrintZYHuiZongRQD"), nullptr);
    HIS_STEP(c.click(part<QAbstractButton>(summary, "BtnExit")));
    HIS_STEP(c.until("the summary window to close", [] { return desk("frmZYSF_PrintZYHuiZongRQD") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 收费员缴款设置: the cashier's open payments listed and handed in on the
// next slip of his stock, the slip printed; then, at the finance office
// (ADMIN), the hand-in confirmed and found again in the hand-in query.
TEST_P(NewestDesks, TheCashiersDayIsHandedInConfirmedAndFound) {
  const int open = value("select count(*) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0").toInt();
  ASSERT_GT(open, 0);
  const QString slip = value("select PJDQH0 from BM_PJLYQK where PJLXBM = 6 and PJSYR0 = 1001").toString().trimmed();
  QString handIn;
  int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_FY_JK")));
    HIS_STEP(c.until("the hand-in desk", [] { return deskOf("TfrmZYSF_SFY000_Settle") || Cashier::activeModal(); }));
    QWidget* d = deskOf("TfrmZYSF_SFY000_Settle");
    if (!d) throw ScenarioStopped{"a box instead of the hand-in desk: " + Cashier::read(Cashier::activeModal()).text};
    EXPECT_EQ(part<QLineEdit>(d, "edYJJXH0")->text(), slip);
    // The cut-off offered is today at the demo hospital's hand-in time
    // (17:30) once that lies five minutes behind the clock, the clock less
    // five minutes until then: the cashier hands in at the cut-off offered.
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "the open payments", [d] { return part<QTableWidget>(d, "DBGrid1")->rowCount() > 0; });
    const QStringList listed = co_await listed_step;
    EXPECT_TRUE(listed.isEmpty()) << listed.join(" | ").toStdString();
    EXPECT_EQ(part<QTableWidget>(d, "DBGrid1")->rowCount(), open);
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto done_step = boxesUntil(c, "the hand-in to be registered", [] { return deskOf("TfrmZYSF_SFY000_Settle") == nullptr; });
    const QStringList said = co_await done_step;
    for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    // 是 to the detail lists: the deposit income list is previewed too.
    EXPECT_TRUE(said.contains("是否要打印预交金的收入、退出明细信息吗?")) << said.join(" | ").toStdString();
    handIn = value("select max(JKBID0) from ZY_BRJFB0 where JFCZY0 = 1001").toString();
    EXPECT_EQ(value("select count(*) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0").toInt(), 0);
    EXPECT_EQ(value("select count(*) from BM_JKB000 where SFY000 = 1001").toInt(), 1);
    EXPECT_EQ(value("select PJXH00 from BM_JKB000 where SFY000 = 1001").toString().trimmed(), slip);
    // The demo cashier's hand-in document is previewed (his ZYJKD0 "N"): the
    // cashier's daily report, then the deposit lists he asked for. 打印 with
    // 套打 ticked prints the slip of the hand-in; 退出 closes the lists.
    QList<printing::TFormRpPreview*> previews;
    printing::TFormRpPreview* report = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(w); p && p->isVisible()) {
        previews << p;
        if (p->StatusText(3) == "缴款单据") report = p;
      }
    // The report, the income list and the withdrawal list (the day's
    // settlements took deposits back).
    EXPECT_EQ(previews.size(), 3);
    if (!report) throw ScenarioStopped{"no preview of the hand-in's report"};
    // The income list's 打印(P) prints on the workstation's default printer:
    // a PDF of the demo's printer folder, and its preview closes.
    printing::TFormRpPreview* list = nullptr;
    for (printing::TFormRpPreview* p : previews)
      if (p != report && p->Pages().title.endsWith("住院预交金收入明细表")) list = p;
    if (!list) throw ScenarioStopped{"no preview of the deposit income list"};
    QPointer<QWidget> listShown(list);
    HIS_STEP(c.click(part<QAbstractButton>(list, "BtnPrint")));
    auto list_step = boxesUntil(c, "the income list to be printed", [&] { return printed() > before; });
    const QStringList listSaid = co_await list_step;
    EXPECT_TRUE(listSaid.isEmpty()) << listSaid.join(" | ").toStdString();
    EXPECT_EQ(printed(), before + 1);
    {
      const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
      EXPECT_TRUE(pdfText(jobs.last()).contains("住院预交金收入明细表")) << pdfText(jobs.last()).toStdString();
    }
    HIS_STEP(c.until("the income list's preview to close", [listShown] { return !listShown || !listShown->isVisible(); }));
    auto* slipBox = part<QAbstractButton>(report, "cdPrintPart");
    EXPECT_TRUE(slipBox->isEnabled() && slipBox->isChecked());
    HIS_STEP(c.click(part<QAbstractButton>(report, "BtnPrint")));
    auto slip_step = boxesUntil(c, "the slip to be printed", [&] { return printed() > before + 1; });
    const QStringList slipSaid = co_await slip_step;
    EXPECT_TRUE(slipSaid.isEmpty()) << slipSaid.join(" | ").toStdString();
    EXPECT_EQ(printed(), before + 2);
    // His hand-in in the hand-in query.
    HIS_STEP(c.pick(frmMain->action("Action_TJ_JKCir")));
    HIS_STEP(c.until("the hand-in query", [] { return deskOf("TfrmZYSF_SFY000_Cir000") || Cashier::activeModal(); }));
    QWidget* q = deskOf("TfrmZYSF_SFY000_Cir000");
    if (!q) throw ScenarioStopped{"a box instead of the hand-in query: " + Cashier::read(Cashier::activeModal()).text};
    // His own hand-ins of today are offered. Within five minutes after
    // midnight the cut-off offered, and so the hand-in's date, is still
    // yesterday's: the cashier moves the period's start back a day.
    auto* from = static_cast<cashier::TfrmZYSF_SFY000_Cir000*>(q)->edFromDate;
    const QString handedInOn = value("select JKRQ00 from BM_JKB000 where SFY000 = 1001").toString().trimmed();
    if (handedInOn < from->date().toString("yyyyMMdd")) HIS_STEP(dayBack(c, from));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto found_step = boxesUntil(c, "the hand-in in the query", [q] { return part<QTableWidget>(q, "DBGrid1")->rowCount() > 0; });
    co_await found_step;
    // A row per kind of paper the hand-in took, each of this hand-in.
    for (const QVariantMap& row : static_cast<cashier::TfrmZYSF_SFY000_Cir000*>(q)->rows())
      EXPECT_EQ(row.value("JKDH00").toString().trimmed(), handIn);
    // The lists stay open until the program ends with them.
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);

  code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(c.pick(frmMain->action("Action_FY_JkQR")));
    HIS_STEP(c.until("the confirmation desk", [] { return deskOf("TfrmZYSF_BRJKQR_EDIT00") || Cashier::activeModal(); }));
    QWidget* d = deskOf("TfrmZYSF_BRJKQR_EDIT00");
    if (!d) throw ScenarioStopped{"a box instead of the confirmation desk: " + Cashier::read(Cashier::activeModal()).text};
    // The office's period starts after yesterday's cut-off; the hand-in up
    // to yesterday's lies a day earlier.
    QList<QDateEdit*> dates = d->findChildren<QDateEdit*>();
    dates.removeIf([](QDateEdit* e) { return !e->isVisible(); });
    if (dates.size() != 2) throw ScenarioStopped{"the confirmation page shows no period"};
    HIS_STEP(dayBack(c, dates.front()));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    auto listed_step = boxesUntil(c, "the hand-ins awaiting confirmation", [d] {
      for (QTableWidget* t : d->findChildren<QTableWidget*>())
        if (t->isVisible() && t->rowCount() > 0) return true;
      return false;
    });
    co_await listed_step;
    HIS_STEP(c.key(Qt::Key_D, Qt::AltModifier));
    auto confirmed_step = boxesUntil(c, "the hand-in to be confirmed", [&] {
      return value("select count(*) from BM_JKB000 where SFY000 = 1001 and JKQRBZ = '1'").toInt() == 1;
    });
    co_await confirmed_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// The cashier sets the report paper from the menu (B4, landscape, saved for
// the next log-in); the administrator takes an accounting item off the
// statistics' columns.
TEST_P(NewestDesks, TheReportPaperAndTheStatisticsItemsAreSetFromTheMenu) {
  const QString paper = "select VALUE0 from XT_YHCS00 where YGBH00 = 1001 and NAME00 = :n";
  int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_XT_PageSetup")));
    auto dialog_step = c.modal<printing::TfrmZYSF_PageSetup>("the paper dialog");
    auto* d = co_await dialog_step;
    HIS_STEP(c.walkTo("the paper list", [d](QWidget* w) { return w == d->cmbpage; }));
    HIS_STEP(c.key(Qt::Key_Down));  // A4
    EXPECT_EQ(d->edHeight->text(), "290.7");
    EXPECT_TRUE(d->edHeight->isReadOnly());
    HIS_STEP(c.key(Qt::Key_Down));  // B4
    HIS_STEP(c.key(Qt::Key_L, Qt::AltModifier));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    HIS_STEP(c.until("the paper saved", [] { return Cashier::activeModal() == nullptr; }));
    EXPECT_EQ(value(paper, {{":n", "SF_USER_PageWidth"}}).toString(), "250.7");
    EXPECT_EQ(value(paper, {{":n", "SF_USER_PageDirect"}}).toString(), "1");
    EXPECT_EQ(Params().PageHeight, "360.4");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);

  code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(c.pick(frmMain->action("Action_ZH_HSTJXM")));
    auto dialog_step = c.modal<report_framework::TFormZYSF_SetParams>("the statistics items");
    auto* d = co_await dialog_step;
    EXPECT_EQ(d->ChosenCodes().size(), 12);
    HIS_STEP(c.clickAt(d->lbChosen->viewport(), d->lbChosen->visualItemRect(d->lbChosen->item(0)).center()));
    HIS_STEP(c.click(d->SpeedButton3));  // 删除
    // Beside the item taken off, the demo's two drug items of the second
    // level, which the set-up does not list yet.
    EXPECT_EQ(d->AvailableCodes(), (QStringList{"01", "0901", "0902"}));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    HIS_STEP(c.until("the items saved", [] { return Cashier::activeModal() == nullptr; }));
    EXPECT_EQ(value("select count(*) from BM_PARAMS").toInt(), 11);
    EXPECT_EQ(value("select BH0000 from BM_PARAMS where XLH000 = '01'").toString().trimmed(), "02");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// 何洁 (0000000114), settled, with reversed charges of her settlement: 住院病人退费审批
// opens her in refund-approval mode; the cashier approves a reversing
// prescription (its sibling comes along), the medical-tech order, a charge
// line and the ward's drug return, withdraws the charge line and confirms;
// 住院病人重新结算 then shows the confirmed items on its only tab.
TEST_P(NewestDesks, RefundApprovalConfirmsReversedChargesForTheReSettlement) {
  const auto findStay = [](Cashier& c, const char* action) { return resettleWindow(c, action, "0000000114"); };
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(findStay(c, "Action_FY_ZYBRTFSH"));
    QWidget* form = desk("frmZYSF_FYXX00_CXJS00");
    EXPECT_EQ(form->windowTitle(), "住院病人退费审批处理");
    auto* tabs = part<QTabWidget>(form, "PageControl1");
    const char* grids[] = {"DBGridEh1", "DBGridEh2", "DBGridEh3", "DBGridEh4"};
    for (int page = 0; page < 4; ++page) {
      HIS_STEP(c.clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(page).center()));
      HIS_STEP(c.doubleClick(part<QAbstractItemView>(form, grids[page]), 0));
    }
    auto* approved = part<QTableWidget>(form, "SGridSFXM00");
    EXPECT_EQ(approved->rowCount(), 6);
    HIS_STEP(c.clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(4).center()));
    int chargeRow = -1;
    for (int r = 0; r < approved->rowCount(); ++r)
      if (approved->item(r, 8) && approved->item(r, 0) && !approved->item(r, 8)->text().endsWith("退款")) chargeRow = r;
    if (chargeRow < 0) throw ScenarioStopped{"no charge line among the approved items"};
    HIS_STEP(c.doubleClick(approved, chargeRow, 1));
    EXPECT_EQ(approved->rowCount(), 5);
    HIS_STEP(c.click(part<QAbstractButton>(form, "btnSPOK")));
    auto confirmed_step = boxesUntil(c, "the approval to be confirmed", [&] {
      return value("select count(*) from YF_ZYCF00 where ZYID00 = 514 and CFZT00 = '7'").toInt() == 2 &&
             !Cashier::activeModal();
    });
    const QStringList said = co_await confirmed_step;
    EXPECT_TRUE(said.contains("审批确定成功！")) << said.join(" | ").toStdString();
    HIS_STEP(c.click(part<QAbstractButton>(form, "BitBtn2")));
    HIS_STEP(findStay(c, "Action_FY_CXJS"));
    QWidget* again = desk("frmZYSF_FYXX00_CXJS00");
    auto* tabs2 = part<QTabWidget>(again, "PageControl1");
    EXPECT_EQ(tabs2->currentIndex(), 4);
    for (int page = 0; page < 4; ++page) EXPECT_FALSE(tabs2->isTabVisible(page));
    EXPECT_EQ(part<QTableWidget>(again, "SGridSFXM00")->rowCount(), 5);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select count(*) from YJ_YW0000 where ZYID00 = 514 and XMZT00 = '8'").toInt(), 1);
  EXPECT_EQ(value("select count(*) from YF_YZYPSQ where ZYID00 = 514 and QLZT00 = '9'").toInt(), 1);
  EXPECT_EQ(value("select count(*) from ZY_FYMX00 where ZYID00 = 514 and CXBZ00 = '#'").toInt(), 0);
}

// 何洁 (0000000114), settled on an inpatient invoice: a charge line of her
// settlement approved and confirmed at 住院病人退费审批, then 住院病人重新结算
// settles her again: the settlement picked, the reason given, one commit,
// the line's amount paid back in cash with its message, the old invoice
// void and the new one printed.
TEST_P(NewestDesks, ASettledStayIsSettledAgainWithoutItsRefundedLine) {
  const qlonglong zyid = 514;
  int before = 0;
  QStringList said, receipts;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(approveFirstChargeLine(c, "0000000114", zyid));

    before = printed();
    HIS_STEP(resettleWindow(c, "Action_FY_CXJS", "0000000114"));
    QWidget* again = desk("frmZYSF_FYXX00_CXJS00");
    EXPECT_EQ(part<QTableWidget>(again, "SGridSFXM00")->rowCount(), 2);
    auto resettled_step = resettleAtWindow(c, zyid);
    said << co_await resettled_step;
    // The refund receipt of the difference follows the message, previewed.
    receipts = previewedPages();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
  const auto settlements =
      rows("select JZDH00, BRZJE0, QXBZ00, CXJZDH, PJH000, XJYE00 from ZY_JZB000 where ZYID00 = :z order by JZDH00",
           {{":z", zyid}});
  ASSERT_EQ(settlements.size(), 2u);
  const qlonglong old = settlements[0].value("JZDH00").toLongLong();
  EXPECT_EQ(settlements[0].value("QXBZ00").toString().trimmed(), "1");
  EXPECT_EQ(settlements[1].value("CXJZDH").toLongLong(), old);
  const double refunded = value("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '-' and HJJE00 > 0",
                                {{":z", zyid}}).toDouble();
  EXPECT_GT(refunded, 0);
  EXPECT_NEAR(settlements[1].value("BRZJE0").toDouble(), 100.0 - refunded, 0.001);
  EXPECT_NEAR(settlements[1].value("XJYE00").toDouble(), 100.0 + refunded, 0.001);
  // The difference paid back in cash, told to the cashier.
  const QString told = QStringLiteral("重新结算操作成功,请退还病人现金:") + QString::number(refunded, 'f', 2) +
                       QStringLiteral("元! 同时请病人在票据上签字! ");
  EXPECT_TRUE(said.contains(told)) << said.join(" | ").toStdString();
  ASSERT_EQ(receipts.size(), 1) << receipts.join(" | ").toStdString();
  EXPECT_TRUE(receipts[0].contains("退款收据")) << receipts[0].toStdString();
  EXPECT_TRUE(receipts[0].contains(QString::number(refunded, 'f', 2))) << receipts[0].toStdString();
  // The old invoice void, the new one on a paper of its own, printed.
  EXPECT_EQ(value("select PJZT00 from ZY_PJSYQK where PJH000 = :p", {{":p", settlements[0].value("PJH000")}})
                .toString().trimmed(), "1");
  EXPECT_NE(settlements[1].value("PJH000").toLongLong(), 0);
  EXPECT_GT(printed(), before);
  // The cash of the settlements: the new one's money documents pay out what
  // it gives back, the old one's taken back with it.
  EXPECT_EQ(money("select -sum(JFJE00) from ZY_BRJFB0 where ZYID00 = :z and JFLBID = 0", {{":z", zyid}}),
            QString::number(100.0 + refunded, 'f', 2));
}

// 冯梅 (0000000110, self-pay, 182.60 charged) settled at F8, her discharge
// of today taken back at 取消病人出院记录, a charge line of her settlement
// approved at 住院病人退费审批, then 住院病人重新结算: one commit settles her
// again without the line, its amount paid back in cash with the message and
// the refund receipt, the old invoice paper void and the new invoice printed.
TEST_P(NewestDesks, ASelfPayStaySettledAtDischargeIsSettledAgainWithoutItsRefundedLine) {
  const qlonglong zyid = 510, patient = 90010;
  const Money charged = Money::fromCents(18260);
  int before = 0;
  QString cancelledState;
  QStringList said, receipts;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto cancelled_step = dischargedAndCancelled(c, "0000000110", zyid, cancelledState);
    const QStringList cancelled = co_await cancelled_step;
    EXPECT_TRUE(cancelled.isEmpty()) << cancelled.join(" | ").toStdString();
    HIS_STEP(approveFirstChargeLine(c, "0000000110", zyid));
    before = printed();
    HIS_STEP(resettleWindow(c, "Action_FY_CXJS", "0000000110"));
    auto resettled_step = resettleAtWindow(c, zyid);
    said << co_await resettled_step;
    receipts = previewedPages();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << said.join(" | ").toStdString();
  // The cancel takes her back to her ward's discharge, where the finders reach her.
  EXPECT_EQ(cancelledState, "3/-");
  const auto settlements = settledAgain(zyid, said);
  if (settlements.empty()) return;
  const qlonglong renewed = settlements[1].value("JZDH00").toLongLong();
  // The approved line refunded: a line of its opposite amount beside it,
  // both in the new settlement, which so holds none of it.
  const auto refundedLine =
      rows("select XMMC00, HJJE00 from ZY_FYMX00 where ZYID00 = :z and CXBZ00 = '-' and HJJE00 > 0", {{":z", zyid}});
  ASSERT_EQ(refundedLine.size(), 1u);
  const QString item = refundedLine[0].value("XMMC00").toString().trimmed();
  const Money refunded = Money::fromVariant(refundedLine[0].value("HJJE00"));
  EXPECT_GT(refunded, Money());
  EXPECT_EQ(money("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where ZYID00 = :z and HJJE00 < 0", zyid),
            (-refunded).toString(2));
  EXPECT_EQ(money("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where JZDH00 = :j and XMMC00 = :x",
                  Binds{{":j", renewed}, {":x", item}}),
            "0.00");
  EXPECT_EQ(Money::fromVariant(settlements[1].value("BRZJE0")), charged - refunded);
  // The difference paid back in cash, told and on its receipt.
  const QString told = QStringLiteral("重新结算操作成功,请退还病人现金:") + refunded.toString(2) +
                       QStringLiteral("元! 同时请病人在票据上签字! ");
  EXPECT_TRUE(said.contains(told)) << said.join(" | ").toStdString();
  ASSERT_EQ(receipts.size(), 1) << receipts.join(" | ").toStdString();
  EXPECT_TRUE(receipts[0].contains("退款收据")) << receipts[0].toStdString();
  EXPECT_TRUE(receipts[0].contains(refunded.toString(2))) << receipts[0].toStdString();
  // The old invoice void, the new one on the stock's next paper, printed
  // after the cash slip of what the new settlement gives back of her 500.00
  // (the whole of it, as at a discharge; the cashier pays out the
  // difference the message and the receipt name).
  EXPECT_EQ(value("select PJZT00 from ZY_PJSYQK where PJH000 = :p", {{":p", settlements[0].value("PJH000")}})
                .toString().trimmed(), "1");
  EXPECT_EQ(value("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", settlements[1].value("PJH000")}})
                .toString().trimmed(), "00000002");
  const QStringList jobs = printedSince(before);
  ASSERT_EQ(jobs.size(), 2) << jobs.join(" | ").toStdString();
  const Money dueBack = Money::fromCents(50000) - charged + refunded;
  EXPECT_TRUE(jobs[0].contains("(￥" + dueBack.toString(2) + ") 现金")) << jobs[0].toStdString();
  EXPECT_TRUE(jobs[1].contains("00000002 冯梅")) << jobs[1].toStdString();
  EXPECT_TRUE(jobs[1].contains((charged - refunded).toString(2))) << jobs[1].toStdString();
  expectBooksAgree(patient);
  // Settled again without a discharge, she waits at her ward's discharge.
  EXPECT_EQ(stayState(zyid), "3/-");
}

// 郑华 (0000000109, city insured, 140.00 charged) settled at F8 through the
// insurance client, his discharge of today taken back at 取消病人出院记录 (the
// insurer told first), then 住院病人重新结算 through the client: the insurer
// reverses the old settlement and settles the charges again, one commit
// books the new settlement with the insurer's parts, each exchange in the
// ledger, and the books agree.
TEST_P(NewestDesks, ADischargedInsuredStayIsSettledAgainThroughTheInsuranceClient) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const qlonglong zyid = 509, patient = 90009;
  QString cancelledState;
  QStringList said;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto cancelled_step = dischargedAndCancelled(c, "0000000109", zyid, cancelledState);
    said << co_await cancelled_step;
    HIS_STEP(resettleWindow(c, "Action_FY_CXJS", "0000000109"));
    auto resettled_step = resettleAtWindow(c, zyid);
    said << co_await resettled_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << said.join(" | ").toStdString();
  EXPECT_EQ(cancelledState, "3/-");
  const auto settlements = settledAgain(zyid, said);
  if (settlements.empty()) return;
  // The same charges, the insurer's same split of them.
  EXPECT_EQ(insurerSplit(settlements[1]), "140.00 = 84.00 + 14.00 + 42.00");
  expectReversedAndSettledAgain(zyid, settlements);
  // The client took the discharge's cancel, reversed the old document and
  // settled the new one; the new settlement in the exchange ledger.
  const QString client = insuranceClientSaid();
  EXPECT_TRUE(client.contains("request [cydjcx]")) << client.toStdString();
  EXPECT_TRUE(client.contains("reversed " + settlements[0].value("YBDJH0").toString().trimmed())) << client.toStdString();
  EXPECT_TRUE(client.contains("settled " + settlements[1].value("YBDJH0").toString().trimmed())) << client.toStdString();
  EXPECT_EQ(value("select count(*) from ZY_YBLSZ0 where ZYID00 = :z and YBJSZT = '2' and JZDH00 = :j",
                  {{":z", zyid}, {":j", settlements[1].value("JZDH00")}}).toInt(), 1);
  // The old invoice paper void; the new settlement's paper is the insurer's
  // client's to print, as the cashier is told.
  EXPECT_EQ(value("select PJZT00 from ZY_PJSYQK where PJH000 = :p", {{":p", settlements[0].value("PJH000")}})
                .toString().trimmed(), "1");
  EXPECT_NE(settlements[1].value("PJH000").toLongLong(), settlements[0].value("PJH000").toLongLong());
  EXPECT_TRUE(said.join("\n").contains("该医保病人的住院发票由医保接口程序打印")) << said.join(" | ").toStdString();
  expectBooksAgree(patient);
  EXPECT_EQ(stayState(zyid), "3/-");
}

// 何洁 (0000000114), settled on an inpatient invoice, whose stay is marked
// absconded after she left: 逃跑病人重新结算并出院 finds her, settles her
// again with nothing approved, and her stay ends settled out ('4').
TEST_P(NewestDesks, AnAbscondedStayIsSettledAgainAndSettledOut) {
  const qlonglong zyid = 514;
  execute("update ZY_BRXXB0 set BRZT00 = '5', CYRQ00 = '20261201' where ZYID00 = 514");
  QStringList said;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(resettleWindow(c, "Action_FYGL_TPBRCXJS", "0000000114"));
    auto resettled_step = resettleAtWindow(c, zyid);
    said << co_await resettled_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << said.join(" | ").toStdString();
  for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
  EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = 514 and CXJZDH <> 0").toInt(), 1);
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 514").toString().trimmed(), "4");
}

// 冯梅's discharge with one outside bill service switched on, the service
// being the demo's stand-in.
NewestDesks::BillServiceDischarge NewestDesks::dischargeWithBillService(const std::function<void()>& switchOn) {
  switchOn();
  BillServiceDischarge out;
  const int before = printed();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    out.title = frmMain->windowTitle();
    auto settled_step = dischargeAtF8(c, "0000000110", 510);
    co_await settled_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  out.paper = value("select PJH000 from ZY_JZB000 where ZYID00 = 510").toLongLong();
  out.jobs = printed() - before;
  return out;
}

// The electronic-bill service issues the invoice (kind 0) and keeps its
// mark on the paper; no paper invoice prints, only the cash refund slip.
TEST_P(NewestDesks, TheElectronicBillServiceIssuesTheDischargeInvoice) {
  const BillServiceDischarge d = dischargeWithBillService([this] {
    setParam("ZY_SFQYXPJJK", "Y");
    // The cashier's invoice range was issued to the service.
    execute("update BM_PJLYQK set FSJKBZ = '1' where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'");
  });
  ASSERT_GT(d.paper, 0);
  EXPECT_EQ(value("select count(*) from ZY_PJFSXX where JKLXBH = '0' and FSZT00 = '1' and PJH000 = :p",
                  {{":p", d.paper}}).toInt(), 1);
  EXPECT_EQ(value("select FSJKBZ from ZY_PJSYQK where PJH000 = :p", {{":p", d.paper}}).toString(), "1");
  EXPECT_EQ(d.jobs, 1);
}

// The non-tax platform is told of the print ("100048"); no paper invoice.
TEST_P(NewestDesks, TheNonTaxPlatformIsToldOfTheDischargeInvoice) {
  const BillServiceDischarge d = dischargeWithBillService([this] {
    execute("update BM_TYZD00 set MC0000 = 'Y' where ZDMC00 = '非税收入医疗票据开票接口' and BH0000 = 'Open_ZY'");
  });
  EXPECT_EQ(value("select count(*) from ZY_FSFP00 where JKLXBH = '100048' and FHJG00 = 0 and JZDH00 = "
                  "(select JZDH00 from ZY_JZB000 where ZYID00 = 510)").toInt(), 1);
  EXPECT_EQ(d.jobs, 1);
}

// The invoicing system issues the invoice under its own number, which the
// paper takes; its attempt is kept; the main window's title says it is
// connected.
TEST_P(NewestDesks, TheInvoicingSystemIssuesTheDischargeInvoice) {
  const BillServiceDischarge d = dischargeWithBillService([this] {
    setParam("ZY_SFQYCZPJKPJK", "Y");
    setParam("ZY_KP_ZYFPDYPLBH", "3");
    execute("delete from XT_YHCS00 where YGBH00 = 1001 and NAME00 = 'QYKPXT'");
    execute("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (1001, 'QYKPXT', 'Y')");
  });
  EXPECT_TRUE(d.title.contains("-连接开票系统成功！")) << d.title.toStdString();
  EXPECT_EQ(value("select count(*) from ZY_ZRKPQK where PJZT00 = '0' and CGBZ00 = '1' and JZDH00 = "
                  "(select JZDH00 from ZY_JZB000 where ZYID00 = 510)").toInt(), 1);
  EXPECT_EQ(value("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", d.paper}}).toString().trimmed(),
            "00000101");
  QFile calls(programDir() + "/kpjk_calls.txt");
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  const QString said = QString::fromUtf8(calls.readAll());
  EXPECT_TRUE(said.contains("PZrPj|1|3|<&票据><&票据头>流水号=")) << said.toStdString();
}

// 陈明 charged at F5 and settled at F7 with the electronic-bill service on:
// the service issues the invoice (kind 0). Then 取消病人结算记录 from the
// menu finds the settlement by his inpatient number and cancels it: the
// service voids the bill (kind 2), the paper is voided and the charge open
// again.
TEST_P(NewestDesks, AnInterimSettlementIsIssuedAndVoidedThroughTheElectronicBillService) {
  setParam("ZY_SFQYXPJJK", "Y");
  execute("update BM_PJLYQK set FSJKBZ = '1' where PJLXBM = 3 and PJSYR0 = 1001 and SYBZ00 = 'Y'");
  const QString settled = "select count(*) from ZY_JZB000 where ZYID00 = 501";
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(chargeChenAtF5(c));
    HIS_STEP(openStay(c, Qt::Key_F7, "0000000101"));
    auto form_step = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
    co_await form_step;
    auto* confirm = part<QAbstractButton>(desk("frmZYSF_FYJS00"), "BtnConfirm");
    HIS_STEP(c.until("中途结算 to be offered", [confirm] { return confirm->isEnabled(); }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto booked_step = boxesUntil(c, "the interim settlement", [&] { return value(settled).toInt() > 0; }, "0");
    const QStringList said = co_await booked_step;
    for (const QString& box : said) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    HIS_STEP(c.until("the settlement form to close", [] { return desk("frmZYSF_FYJS00") == nullptr || Cashier::activeModal(); }));

    HIS_STEP(openDesk(c, "Action_ZY_QXJSJL", "frmZYSF_CANCEL_JS0000"));
    QWidget* cancel = desk("frmZYSF_CANCEL_JS0000");
    HIS_STEP(fill(c, "edZYH000", "0000000101"));
    HIS_STEP(c.key(Qt::Key_R, Qt::AltModifier));
    HIS_STEP(c.until("the settlement listed", [cancel] {
      return part<QAbstractItemView>(cancel, "DBGrid1")->model()->rowCount() > 0 || Cashier::activeModal();
    }));
    EXPECT_TRUE(part<QCheckBox>(cancel, "ChBSFZYFP")->isChecked());
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto cancelled_step = boxesUntil(c, "the cancel", [&] {
      return value("select count(*) from ZY_JZB000 where ZYID00 = 501 and QXBZ00 = '1'").toInt() > 0;
    });
    const QStringList asked = co_await cancelled_step;
    for (const QString& box : asked) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const QString paper = "(select PJH000 from ZY_JZB000 where ZYID00 = 501)";
  EXPECT_EQ(value("select count(*) from ZY_PJFSXX where JKLXBH = '0' and FSZT00 = '1' and PJH000 = " + paper).toInt(), 1);
  EXPECT_EQ(value("select count(*) from ZY_PJFSXX where JKLXBH = '2' and FSZT00 = '1' and PJH000 = " + paper).toInt(), 1);
  EXPECT_EQ(value("select FSJKBZ from ZY_PJSYQK where PJH000 = " + paper).toString().trimmed(), "2");
  EXPECT_EQ(value("select PJZT00 from ZY_PJSYQK where PJH000 = " + paper).toString().trimmed(), "1");
  EXPECT_EQ(value("select count(*) from ZY_FYMX00 where ZYID00 = 501 and JZDH00 <> 0").toInt(), 0);
}

// The windows of the bill services from the main window, each showing the
// demo's rows: the re-transfer list, the field mapping, the send records and
// the non-tax window's log.
TEST_P(NewestDesks, TheBillServiceWindowsShowTheDemosRows) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c, "ADMIN", "Admin@2026"));
    HIS_STEP(c.pick(frmMain->action("Action_SF_PJFPDY")));
    auto mapping_step = c.modal<cashier::TFrmPJFPDY>("the field mapping");
    auto* mapping = co_await mapping_step;
    EXPECT_EQ(mapping->DBGrid1->rowCount(), 5);
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the mapping closed", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  const int cashier = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_SF_PJFSXX")));
    auto records_step = c.modal<cashier::TFrmSF_PJFSXX>("the send records");
    auto* records = co_await records_step;
    EXPECT_EQ(records->DBGrid1->rowCount(), 2);
    records->close();
    HIS_STEP(c.until("the records closed", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(openDesk(c, "Action_FY_ZYPJCXZR", "frmZYSF_ZYPJCXZR"));
    QWidget* retransfer = desk("frmZYSF_ZYPJCXZR");
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("the failed attempts", [retransfer] {
      return part<QTableWidget>(retransfer, "DBGrid1")->rowCount() == 2 || Cashier::activeModal();
    }));
    EXPECT_EQ(part<QTableWidget>(retransfer, "DBGrid1")->rowCount(), 2);
    HIS_STEP(openDesk(c, "Act_ZY_FSFPZHCX", "FrmMZSF_FSFPZHCX"));
    auto* nonTax = static_cast<cashier::TFrmMZSF_FSFPZHCX*>(desk("FrmMZSF_FSFPZHCX"));
    EXPECT_EQ(nonTax->gridAccounts->rowCount(), 1);  // her own account only
    nonTax->PageControl1->setCurrentIndex(3);
    HIS_STEP(c.settle());
    EXPECT_EQ(nonTax->gridLog->rowCount(), 2);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(cashier, 0);
}

HIS_INSTANTIATE_DB_TEST(NewestDesks);

}  // namespace
}  // namespace his::acceptance

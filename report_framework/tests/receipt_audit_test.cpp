// The receipt usage audit over seeded papers of one day: what showing each
// paper again takes, by kind (valid and voided invoices, split sets "8" and
// "9", a deposit of cash 100 and card -20, a hand-in slip, and each missing
// link with its message); the audit mark set and cleared, the auditor's own
// slip and a voided one refused; the branch filter and the colours; and the
// window listing, sorting by a title and showing a paper without writing.
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "cashier/hand_in_print_routines.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "report_framework/receipt_audit_form.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

// Checks the receipt audit against thirteen papers seeded on one day, first through its service
// functions and then through its window. Most tests read a paper with row() and hand that copy to
// a function that resolves, marks or targets it, so a copy can be older than the database. The
// window tests list the day's invoices, pick one by serial and replace the shared printer hooks,
// which have to be put back afterwards. The printer function lets failed comparisons show QString
// values as readable text; it sits outside the namespaces because the test library finds it
// through QString's own, global scope.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::report_framework {
namespace {

class ReceiptAuditTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it is asked
    // for here before the database is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    session_ = Session();
    // The only two settlements: 7001 belongs to paper 60001 and 7002 to paper 60010. An invoice
    // finds its settlement through its main paper or, once voided, through the old settlement it
    // names.
    for (auto [settlement, paper] : {std::pair{7001, 60001}, std::pair{7002, 60010}})
      db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, PJH000, FZPJH0) values (:j, 0, 0, :p, :p)",
                {{":j", settlement}, {":p", paper}});
    // A zero in main or old is stored as null. The minute of the print time is the id modulo 60,
    // so 60012 gets 10:12:00 and the times rise with the ids.
    struct Paper {
      int id, kind;
      const char* serial;
      int main;
      const char *state, *split;
      int old;
      double cash, card;
      int dept;
    };
    // Seven invoices (kind 3), two deposits (kind 8) and four hand-in slips (kind 6). 60002 points
    // to a main paper without a settlement, and 60004 is voided without naming an old one, while
    // 60003 and 60012 are voided but do name one. 60011 and 60012 are split "8" papers under the
    // "9" paper 60010. Their department 9999 sets them apart from the others, in 101, for the
    // branch filter.
    for (const Paper& p : {Paper{60001, 3, "F0001", 60001, "0", "", 0, 50, 0, 101}, Paper{60002, 3, "F0002", 69999, "0", "", 0, 0, 0, 101},
                           Paper{60003, 3, "F0003", 60003, "1", "", 7001, 0, 0, 101}, Paper{60004, 3, "F0004", 60004, "1", "", 0, 0, 0, 101},
                           Paper{60010, 3, "F0010", 60010, "0", "9", 0, 0, 0, 101}, Paper{60011, 3, "F0011", 60010, "0", "8", 0, 0, 0, 9999},
                           Paper{60012, 3, "F0012", 60010, "1", "8", 7002, 0, 0, 9999},
                           Paper{60020, 8, "Y0020", 0, "0", "", 0, 100, -20, 101}, Paper{60021, 8, "Y0021", 0, "0", "", 0, 5, 0, 101},
                           Paper{60030, 6, "JK9001", 0, "0", "", 0, 0, 0, 101}, Paper{60031, 6, "JK9002", 0, "0", "", 0, 0, 0, 101},
                           Paper{60032, 6, "JK9003", 0, "1", "", 0, 0, 0, 101}, Paper{60033, 6, "JK9004", 0, "0", "", 0, 0, 0, 101}})
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJBH00, FZPJH0, PJZT00, BDBZ00, OLDPJH, XJJE00, YHKJE0, CZYKS0,"
                " CZYXM0, XM0000, DYRQ00, DYSJ00) values (:id, :k, :s, :s, :m, :z, :b, :o, :x, :y, :d, '王收费', '稽核丙',"
                " '20310110', :t)",
                {{":id", p.id}, {":k", p.kind}, {":s", QString::fromLatin1(p.serial)}, {":m", p.main ? QVariant(p.main) : QVariant()},
                 {":z", QString::fromLatin1(p.state)}, {":b", QString::fromLatin1(p.split)},
                 {":o", p.old ? QVariant(p.old) : QVariant()}, {":x", p.cash}, {":y", p.card}, {":d", p.dept},
                 {":t", QStringLiteral("10:%1:00").arg(p.id % 60, 2, 10, QLatin1Char('0'))}});
    // The deposit's amount of 80 equals its paper's cash 100 and card -20. Paper 60021 gets no
    // such row and so has nothing to show.
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, JFBZ00, JFJE00, JFRQ00, JFSJ00, PJH000) values"
              " (880900, 0, 2, 1, '0', 80, '20310110', '10:00:00', 60020)");
    // Paper 60031 is left without a slip, 60032 is voided, and the slip of 60033 belongs to
    // cashier 4242, who is the auditor in the marking test. The slip number is read from the paper
    // so that both agree.
    for (auto [slip, paper, cashier] : {std::tuple{7801, 60030, 1001}, std::tuple{7802, 60032, 1001}, std::tuple{7803, 60033, 4242}})
      db().exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, SFYXM0, MZBZ00, PJH000, PJBH00, QRBZ00) values"
                " (:j, '20310110', '12:00:00', :c, '王收费', 1, :p, :b, '0')",
                {{":j", slip}, {":p", paper}, {":c", cashier},
                 {":b", db().scalar("select PJBH00 from ZY_PJSYQK where PJH000 = :p", {{":p", paper}})}});
    db().commit();
  }
  void TearDown() override {
    Session() = session_;
    DbTest::TearDown();
  }
  // Reads a paper through the view into the form the audit functions take. A null main paper
  // becomes the paper itself, and an unknown id gives a default row. It ends with a rollback, so
  // call it before making changes that are not yet committed, never between such a change and its
  // check.
  PaperRow row(qint64 paper) {
    QSqlQuery q = db().select("select PLBH00, PJH000, FZPJH0, OLDPJH, PJXH00, PJBH00, PJZT00, BDBZ00, XM0000, QRBZ00"
                              " from VW_ZY_PJSYQK where PJH000 = :p", {{":p", paper}});
    PaperRow r;
    if (q.next()) {
      r.kind = q.value(0).toInt();
      r.paper = q.value(1).toLongLong();
      r.mainPaper = q.value(2).isNull() ? r.paper : q.value(2).toLongLong();
      r.oldSettlement = q.value(3).toLongLong();
      r.serial = q.value(4).toString();
      r.number = q.value(5).toString();
      r.state = q.value(6).toString();
      r.split = q.value(7).toString().trimmed();
      r.name = q.value(8).toString();
      r.auditMark = q.value(9).toString().trimmed();
    }
    // The query is closed first, so that no open cursor is left when the transaction ends.
    q.finish();
    db().rollback();
    return r;
  }
  // The window shows the day's invoices of every state.
  static void listInvoices(TfrmZYSF_PJ0000_JH0000& w) {
    // The window is a local variable of the test, so closing it must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    w.edFromDate->setDate(QDate(2031, 1, 10));
    w.edToDate->setDate(QDate(2031, 1, 10));
    w.edFromTime->setTime(QTime(0, 0, 0));
    w.edToTime->setTime(QTime(23, 59, 59));
    w.edPJZTMC->setCurrentText(QStringLiteral("所有"));
    w.edPLMC00->setCurrentText(QStringLiteral("住院发票"));
    w.BtnQueryClick();
  }
  // Makes the paper of that serial the current row.
  static void pick(TfrmZYSF_PJ0000_JH0000& w, const char* serial) {
    // Looks through the rows in their displayed order, so it also works after sorting. If the
    // serial is not listed, the current row stays as it was.
    const int c = w.Result->columnOfField("PJXH00");
    for (int r = 0; r < w.Result->rowCount(); ++r)
      if (w.Result->displayText(r, c) == QLatin1String(serial)) w.DBGridEh1->setCurrentIndex(w.Result->index(r, 0));
  }
  SessionState session_;
};

TEST_P(ReceiptAuditTest, EachPaperKindShowsItsDocumentOrSaysWhatIsMissing) {
  using K = PaperDocument::Kind;
  const QString gone = QStringLiteral("该票据已作废,系统不再显示其详细信息!");
  struct Case {
    qint64 paper;
    K kind;
    const char* message;
    qint64 settlement;
    const char* text;  // number text, split mark and mode, deposits or slip
  };
  // 60011 reaches settlement 7002 through its main paper, and 60012, being voided, through the old
  // settlement it names. Split "9" gives mode 2 and split "8" mode 1. Voided papers change their
  // mark to 作废 and lose the public expense copy, shown here as "gf".
  const Case cases[] = {
      {60001, K::Invoice, "", 7001, "NO: F0001 gf"},
      {60002, K::Refused, "该票据已作废,系统不再显示其详细信息!", 0, ""},
      {60003, K::Invoice, "", 7001, "[作废]F0003"},
      {60004, K::Refused, "系统错误,查找不到对应的发票信息!", 0, ""},
      {60010, K::SplitInvoice, "", 7002, "稽核 2 gf"},
      {60011, K::SplitInvoice, "", 7002, "稽核 1 gf"},
      {60012, K::SplitInvoice, "", 7002, "作废 1"},
      {60020, K::Deposit, "", 0, "现金 100.00;银行卡 -20.00"},
      {60021, K::Refused, "该票据已作废,系统不再显示其详细信息!", 0, ""},
      {60030, K::Slip, "", 0, "7801"},
      {60031, K::Refused, "该票据已作废,系统不再显示其详细信息!", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    const PaperDocument d = ResolvePaperDocument(db(), row(c.paper), false);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.message, QString::fromUtf8(c.message));
    EXPECT_EQ(d.settlement, c.settlement);
    // Brings the fields that matter for each kind into one text. A refused paper sets none of them
    // and must compare equal to the empty text.
    QString text;
    if (d.kind == K::Invoice) text = d.numberText + (d.publicExpense ? " gf" : "");
    if (d.kind == K::SplitInvoice) text = d.mark + " " + QString::number(d.splitMode) + (d.publicExpense ? " gf" : "");
    if (d.kind == K::Deposit) {
      QStringList parts;
      for (const auto& dep : d.deposits) parts << dep.method + " " + dep.amount.toString();
      text = parts.join(';');
    }
    if (d.kind == K::Slip) text = d.slip;
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
  // The audit copy's mark before the serial.
  EXPECT_EQ(ResolvePaperDocument(db(), row(60001), true).numberText, QStringLiteral("(稽核)NO: F0001"));
  // The audit mark goes before whatever the plain copy shows: an invoice keeps its "NO: ", a
  // deposit has only its serial.
  EXPECT_EQ(ResolvePaperDocument(db(), row(60020), true).numberText, QStringLiteral("(稽核)Y0020"));
  (void)gone;
  // The settlement behind an invoice.
  EXPECT_EQ(SettlementOfInvoice(db(), row(60001), gone).settlement, 7001);
  EXPECT_EQ(SettlementOfInvoice(db(), row(60003), gone).settlement, 7001);
  // The caller's own text comes back for a valid invoice without a settlement; a voided one
  // without an old settlement and a paper of another kind have fixed messages instead.
  EXPECT_EQ(SettlementOfInvoice(db(), row(60002), gone).message, gone);
  EXPECT_EQ(SettlementOfInvoice(db(), row(60004), gone).message, QStringLiteral("查看发票信息失败!原因:发票对应的结算单号已无效!"));
  EXPECT_EQ(SettlementOfInvoice(db(), row(60020), gone).message,
            QStringLiteral("您所选择的票据不是住院发票,请选择住院发票类型后再进行本操作!"));
}

TEST_P(ReceiptAuditTest, AuditMarksRefuseOwnAndVoidedSlips) {
  // Gives mark and auditor as one text, such as "1/4242". NVL keeps a missing auditor from making
  // the whole text null on an engine where joining with null gives null.
  const auto mark = [&](qint64 slip) {
    return db().scalar("select QRBZ00 || '/' || NVL(QRRY00, '') from BM_JKB000 where JKDH00 = :j", {{":j", slip}}).toString();
  };
  struct Case {
    qint64 paper;
    bool audited;
    const char* refusal;
    qint64 slip;
    const char* after;
  };
  // The refusals check the slip as well as the message: it must still read "0/". For invoice
  // 60001, which has no slip, 7801 is looked at to see that it was not touched.
  const Case cases[] = {
      {60030, true, "", 7801, "1/4242"},
      {60030, false, "", 7801, "0/"},
      {60032, true, "您所选择的住院缴款发票已作废,不能进行审核!", 7802, "0/"},
      {60032, false, "您所选择的住院缴款发票已作废,不能进行取消审核!", 7802, "0/"},
      {60033, true, "不能审核自己的缴款单!", 7803, "0/"},
      {60001, true, "您所选择的票据不是住院缴款发票,请选择住院缴款发票类型后再进行本操作!", 7801, "0/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paper) + (c.audited ? " audit" : " cancel"));
    // row() is evaluated before the marking starts, so its rollback cannot undo the mark that the
    // next line reads.
    EXPECT_EQ(MarkSlipAudited(db(), row(c.paper), c.audited, 4242), QString::fromUtf8(c.refusal));
    EXPECT_EQ(mark(c.slip), QString::fromLatin1(c.after));
    db().rollback();
  }
  // Voided after the list was read: the update itself refuses it.
  PaperRow stale = row(60030);
  // The copy taken above still says state "0", so a check of the copy alone would let it pass. The
  // refusal therefore has its own text, telling the user to list again, and not the one for a
  // paper known to be voided.
  db().exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = 60030");
  db().commit();
  EXPECT_EQ(MarkSlipAudited(db(), stale, true, 4242), QStringLiteral("该缴款单已被修改,请重新统计后再操作!"));
  EXPECT_EQ(mark(7801), QStringLiteral("0/"));
  db().rollback();
}

TEST_P(ReceiptAuditTest, TheListFiltersByBranchAndColoursItsPapers) {
  // Goes the window's way without the window: the filter is composed into SQL with binds, run, and
  // reduced to the serials in the order returned.
  const auto papers = [&](const QString& kind, const QString& state, const QString& branch) {
    PaperFilter f;
    f.period.fromDate = f.period.toDate = QDate(2031, 1, 10);
    f.period.fromTime = QTime(0, 0, 0);
    f.period.toTime = QTime(23, 59, 59);
    f.kindName = kind;
    f.state = state;
    f.branch = branch;
    QString sql;
    Binds binds;
    ComposePapers(f, sql, binds);
    const GridRowSet rows = RunComposedSelect(db(), sql, binds);
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, rows.fieldIndex("PJXH00"));
    return out;
  };
  // Branch "0" does not restrict the departments, so the two papers of department 9999 are
  // counted.
  EXPECT_EQ(papers("住院发票", "所有", "0").size(), 7);
  EXPECT_EQ(papers("住院发票", "有效", "0"), (QStringList{"F0001", "F0002", "F0010", "F0011"}));
  // Three invoices are voided, but F0012 belongs to department 9999 and drops out for this branch.
  EXPECT_EQ(papers("住院发票", "作废", "1001"), (QStringList{"F0003", "F0004"}));  // the branch's departments only
  // 7 invoices, 2 deposits and 4 slips.
  EXPECT_EQ(papers("所有票据", "所有", "0").size(), 13);
  struct Case {
    const char *settlement, *insurer, *name, *state, *stateName;
    int kind;
    const char* audit;
    QColor background, text;
  };
  // An invalid QColor means that the row keeps its normal colour. The pairs also fix which rule
  // wins: insurer "1" colours the background of a valid invoice, but once the name reads 票据作废 the
  // text turns purple, with no background and not the red of other voided papers.
  const Case cases[] = {
      {"0", "0", "甲", "0", "有效", 3, "", QColor(), QColor()},
      // An invoice's own settlement is no take-back; a deposit receipt's is.
      {"7001", "0", "甲", "0", "有效", 3, "", QColor(), QColor()},
      {"7001", "0", "甲", "0", "有效", 10, "", QColor(), QColor()},
      {"7001", "0", "甲", "0", "有效", 4, "", QColor(0, 255, 255), QColor()},
      {"7001", "0", "甲", "0", "有效", 8, "", QColor(0, 255, 255), QColor()},
      {"7001", "1", "甲", "0", "有效", 3, "", QColor(128, 128, 255), QColor()},
      {"0", "1", "票据作废", "1", "作废", 3, "", QColor(), QColor(128, 0, 128)},
      {"0", "0", "甲", "1", "作废", 3, "", QColor(), QColor(Qt::red)},
      {"0", "0", "甲", "2", "虚拟", 3, "", QColor(), QColor(Qt::gray)},
      {"0", "0", "", "0", "有效", 6, "1", QColor(), QColor(255, 0, 255)},
  };
  for (const Case& c : cases) {
    const PaperColours got = PaperRowColours(c.settlement, c.insurer, QString::fromUtf8(c.name), c.state,
                                             QString::fromUtf8(c.stateName), c.kind, c.audit);
    EXPECT_EQ(got.background, c.background) << c.settlement << c.insurer << c.state;
    EXPECT_EQ(got.text, c.text) << c.settlement << c.insurer << c.state;
  }
}

TEST_P(ReceiptAuditTest, TheWindowListsSortsAndShowsAPaperWithoutWriting) {
  TfrmZYSF_PJ0000_JH0000 w(db());
  listInvoices(w);
  ASSERT_EQ(w.Result->rowCount(), 7);
  EXPECT_TRUE(w.BtnDetail->isEnabled());
  // A title click sorts the list by that column, descending on the second.
  const int serial = w.Result->columnOfField("PJXH00");
  // Marker and signal are set by hand in place of a real title click; the signal is what makes the
  // window sort again.
  w.Result->setSortMarker(serial, SortMarker::Descending);
  emit w.DBGridEh1->sortMarkingChanged();
  // F0012 is the highest of the seven serials.
  EXPECT_EQ(w.Result->displayText(0, serial), QStringLiteral("F0012"));
  // Showing a paper again writes nothing.
  const auto fingerprint = [&] {
    return db().scalar("select count(*) || '/' || sum(length(NVL(PJZT00, '')) + length(NVL(SFDY00, ''))) from ZY_PJSYQK").toString() +
           db().scalar("select count(*) from BM_JKB000").toString();
  };
  const QString before = fingerprint();
  QStringList shown;
  // The printers are shared by the whole program, so they are copied here and restored right after
  // the click. The replacements refer to the local list and must not outlive this test.
  PaperPrinters saved = AuditPaperPrinters();
  AuditPaperPrinters().previewInvoice = [&](qint64 s, qint64 p, const QString& t) { shown << QString("invoice %1 %2 %3").arg(s).arg(p).arg(t); };
  AuditPaperPrinters().printPublicExpense = [&](const QString& t, qint64 s) { shown << QString("public %1 %2").arg(t).arg(s); };
  pick(w, "F0001");
  w.BtnDetailClick();
  AuditPaperPrinters() = saved;
  // The order counts: first the invoice, then its public expense copy, which carries the bare
  // serial with its own mark.
  EXPECT_EQ(shown, (QStringList{"invoice 7001 60001 NO: F0001", "public [稽核]F0001 7001"}));
  EXPECT_EQ(fingerprint(), before);
  db().rollback();
}

// The rural scheme's data file of an invoice: written for the settlement the
// invoice stands for (a voided one by the settlement it names), refused with
// its message for any other paper, and a failure of the writing told as the
// failure to make the file.
TEST_P(ReceiptAuditTest, TheRuralSchemeFileIsWrittenForTheInvoicesSettlement) {
  // The seed leaves both numbers at 0; distinct values show whether patient and stay are taken
  // from the settlement and not swapped.
  db().exec("update ZY_JZB000 set BRID00 = 90, ZYID00 = 91 where JZDH00 = 7001");
  db().commit();
  // No seeded paper has state "2", so the state is changed in the copy only; the database still
  // holds a valid paper.
  PaperRow reversing = row(60001);
  reversing.state = QStringLiteral("2");
  struct Case {
    PaperRow row;
    const char* message;
    qint64 patient, stay, settlement;
  };
  const Case cases[] = {
      {row(60001), "", 90, 91, 7001},
      {row(60003), "", 90, 91, 7001},  // voided: the settlement it names
      {row(60002), "该票据已作废!", 0, 0, 0},
      {row(60004), "发票对应的结算单号已无效!", 0, 0, 0},
      {reversing, "该票据为冲销票据!", 0, 0, 0},
      {row(60020), "您所选择的票据不是住院发票,请选择住院发票类型后再进行本操作!", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.serial.toStdString() + " " + c.row.state.toStdString());
    const HZYLTarget t = HZYLTargetOfInvoice(db(), c.row);
    EXPECT_EQ(t.message, QString::fromUtf8(c.message));
    EXPECT_EQ(t.patient, c.patient);
    EXPECT_EQ(t.stay, c.stay);
    EXPECT_EQ(t.settlement, c.settlement);
    // The lookup has to close its own read transaction. The rows were read when the table was
    // built, so no rollback of row() can hide one left open.
    EXPECT_FALSE(db().inTransaction());
  }

  // Through the window's pop-up item.
  his::testing::RecordingPresenter messages;
  TfrmZYSF_PJ0000_JH0000 w(db());
  listInvoices(w);
  PaperPrinters saved = AuditPaperPrinters();
  // Checks that a writer is installed by default before it is replaced.
  ASSERT_TRUE(saved.writeHZYLDataFile);
  QStringList written;
  AuditPaperPrinters().writeHZYLDataFile = [&](qint64 p, qint64 s, qint64 j) { written << QString("%1 %2 %3").arg(p).arg(s).arg(j); };
  messages.clear();
  pick(w, "F0001");
  // The first click must reach the writer and the second must stop at its message, so one file and
  // one message are expected from the two.
  w.HZYLClick();
  pick(w, "F0002");
  w.HZYLClick();
  EXPECT_EQ(written, QStringList{"90 91 7001"});
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该票据已作废!")});
  // The failure is raised inside the writer, so F0003 must first resolve to its old settlement
  // 7001. The user sees the general text, and the cause goes into the detail.
  AuditPaperPrinters().writeHZYLDataFile = [](qint64, qint64, qint64) { throw DbError(QStringLiteral("磁盘已满")); };
  messages.clear();
  pick(w, "F0003");
  w.HZYLClick();
  // Restored before the checks, since a failed ASSERT leaves the test at once and would keep the
  // throwing writer in place for later tests.
  AuditPaperPrinters() = saved;
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, QStringLiteral("操作失败"));
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("生成农村合作医疗数据接口文件失败!,请与管理员联系"));
  EXPECT_TRUE(messages.shown[0].detail.contains(QStringLiteral("磁盘已满"))) << messages.shown[0].detail.toStdString();
  EXPECT_FALSE(db().inTransaction());
}

// Enter walks the query box in reading order, as Tab does.
TEST_P(ReceiptAuditTest, EnterMovesThroughTheQueryBox) {
  TfrmZYSF_PJ0000_JH0000 w(db());
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  // Qt reports a focus widget only for the active window.
  QApplication::setActiveWindow(&w);
  const QStringList names{"edFromDate", "edFromTime", "edToDate", "edToTime", "edPLMC00",
                          "edCZYXM0",   "edPJZTMC",   "edYYJC00", "BtnQuery"};
  // The focus can sit on an inner part of a control, such as the line edit of a combo box, so the
  // parents are climbed until a listed name turns up. An empty text means the focus is outside the
  // query box.
  const auto focused = [&] {
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
      if (names.contains(f->objectName())) return f->objectName();
    return QString();
  };
  w.edFromDate->setFocus();
  QStringList walked{focused()};
  // Eight presses lead through nine controls. Each goes to whatever has the focus at that moment,
  // so one wrong step shows in the rest of the walk.
  for (int i = 1; i < names.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    walked << focused();
  }
  EXPECT_EQ(walked, names);
  db().rollback();
}

// Needed for the parameterized tests above to run at all.
HIS_INSTANTIATE_DB_TEST(ReceiptAuditTest);

}  // namespace
}  // namespace his::report_framework

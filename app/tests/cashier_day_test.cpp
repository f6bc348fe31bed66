// A cashier's day on the demo as shipped, through the program's own start-up
// and main window: the log-in, the desks reached by their menu items and
// F-keys, keystrokes at the focus, the boxes answered, the database looked at
// after each step, and the end through 退出.
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>

#include "app/tests/demo_workstation.h"
#include "core/login/login_dialog.h"
#include "core/messages/system_message_forms.h"
#include "core/shell/main_window.h"

namespace his::acceptance {
namespace {

class CashierDay : public DemoWorkstation {
 protected:
  // The login dialog as the cashier meets it: badge, Enter, password, Enter.
  Step<> logIn(Cashier& c) {
    auto login_step = c.modal<TfrmLogin>("the login dialog");
    auto* login = co_await login_step;
    HIS_STEP(c.walkTo("the badge", [login](QWidget* w) { return w == login->edtUser; }));
    HIS_STEP(c.type("1001"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.walkTo("the password", [login](QWidget* w) { return w == login->edtPasswd; }));
    HIS_STEP(c.type("Zysf@1001"));
    HIS_STEP(c.key(Qt::Key_Return));
    // The office's notices come first; the cashier reads and closes them.
    for (;;) {
      HIS_STEP(c.until("the main window", [] {
        return qobject_cast<TFrmXT_Message*>(Cashier::activeModal()) ||
               (frmMain && frmMain->isVisible() && !Cashier::activeModal());
      }));
      if (!qobject_cast<TFrmXT_Message*>(Cashier::activeModal())) break;
      HIS_STEP(c.answer("关闭"));
    }
  }
  // Tabs to the field of that name (or the field inside it) and leaves the focus there.
  static Step<> tabTo(Cashier& c, QString field) {
    HIS_STEP(c.walkTo(field, [field](QWidget* w) {
      return w->objectName() == field || (w->parentWidget() && w->parentWidget()->objectName() == field);
    }));
  }
  // Tabs to a field and types over what it holds.
  static Step<> fill(Cashier& c, QString field, QString text) {
    HIS_STEP(tabTo(c, field));
    HIS_STEP(c.key(Qt::Key_A, Qt::ControlModifier));
    HIS_STEP(c.type(text));
  }
  // A doctor looked up by the pinyin letters of the name: the first letter
  // opens the list, the rest narrow it, Enter takes the first row.
  static Step<> pickDoctor(Cashier& c, QString field, QString pinyin) {
    HIS_STEP(tabTo(c, field));
    HIS_STEP(c.type(pinyin));
    HIS_STEP(c.key(Qt::Key_Return));
  }
  // The boxes a step raises, answered with their default (是, 确定) and kept,
  // until `done` holds with no box in front.
  static Step<QStringList> boxesUntil(Cashier& c, QString what, std::function<bool()> done, QString cash = {}) {
    QStringList seen;
    for (;;) {
      try {
        HIS_STEP(c.until(what, [&] { return Cashier::activeModal() || done(); }));
      } catch (const ScenarioStopped& e) {
        throw ScenarioStopped{e.why + (seen.isEmpty() ? QString() : " after the boxes \"" + seen.join("\", \"") + "\"")};
      }
      QWidget* m = Cashier::activeModal();
      if (!m) break;
      const BoxSeen box = Cashier::read(m);
      seen << box.text;
      if (m->objectName() == "TfrmMZSF_CASH00") {
        // The cash the patient hands over, then Enter.
        HIS_STEP(c.until("the cash box's field", [m] { return QApplication::focusWidget() && m->isAncestorOf(QApplication::focusWidget()); }));
        HIS_STEP(c.type(cash));
        HIS_STEP(c.key(Qt::Key_Return));
        continue;
      }
      if (!Cashier::buttonOf(m, "是") && !Cashier::buttonOf(m, "确定"))
        throw ScenarioStopped{"a window in the way of " + what + ": " + m->metaObject()->className() + " " + box.text};
      HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
    }
    co_return seen;
  }
  // F4: the deposit desk, the stay found by its inpatient number, the amount
  // typed and Alt+Q; the boxes that follow are the caller's.
  static Step<> depositAtF4(Cashier& c, QString zyh, QString name, QString amount) {
    HIS_STEP(c.key(Qt::Key_F4));
    HIS_STEP(c.until("the deposit desk", [] { return desk("frmMZSF_MZYJJ0_Reg000") != nullptr; }));
    HIS_STEP(fill(c, "edMRN000_1", zyh));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the stay at the deposit desk", [name] {
      auto* shown = desk("frmMZSF_MZYJJ0_Reg000")->findChild<QLineEdit*>("edBRXM00");
      return Cashier::activeModal() || (shown && shown->text() == name);
    }));
    HIS_STEP(fill(c, "edYJJE00", amount));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
  }
  // The charge finder of an F-key, the stay found by its inpatient number and
  // opened with Enter.
  static Step<> openStay(Cashier& c, Qt::Key fkey, QString zyh) {
    HIS_STEP(c.key(fkey));
    HIS_STEP(c.until("the charge finder", [] { return desk("frmZYSF_FYXX00_Search") != nullptr; }));
    // The finder opens on its card tab; Alt+P is the tab of the inpatient
    // number (Ctrl+Tab walks the main window's windows).
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(fill(c, "edZYH000", zyh));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the stay in the finder's list", [] {
      auto* list = desk("frmZYSF_FYXX00_Search")->findChild<QAbstractItemView*>("DBGrid1");
      // The typed number's own stay is chosen and the focus waits on the list or on 选定.
      QWidget* f = QApplication::focusWidget();
      return list && list->model() && list->model()->rowCount() > 0 && f &&
             (f == list || f->objectName() == "btnSelect");
    }));
    HIS_STEP(c.key(Qt::Key_Return));
  }
  // One row at charge entry: the item's letters and Enter (the picker takes
  // the first match), Enter to the quantity, Enter to the executing
  // department, which its picker gives (space opens it, its letters narrow
  // it, Enter takes it), Enter to the doctor the stay gives, Enter to the
  // next row.
  static Step<> chargeRow(Cashier& c, QString letters) {
    HIS_STEP(c.type(letters));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Space));
    HIS_STEP(c.type("nk"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
  }
  // Money read back as text with two decimals, so a cent shows.
  QString money(const QString& sql, const Binds& binds) {
    return QString::number(value(sql, binds).toDouble(), 'f', 2);
  }
  QString money(const QString& sql, qlonglong zyid) { return money(sql, Binds{{":z", zyid}}); }
  QString deposits(qlonglong zyid) { return money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :z", zyid); }
  QString charges(qlonglong zyid) { return money("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where ZYID00 = :z", zyid); }
  QString items(qlonglong zyid) {
    QStringList out;
    for (const auto& r : rows("select XMMC00, HJJE00 from ZY_FYMX00 where ZYID00 = :z order by HJJE00 desc", {{":z", zyid}}))
      out << r.value("XMMC00").toString() + " " + QString::number(r.value("HJJE00").toDouble(), 'f', 2);
    return out.join(", ");
  }
  // The working window in front, by its form's name.
  static QWidget* desk(const QString& name) {
    if (!frmMain || !frmMain->activeChild()) return nullptr;
    QWidget* w = frmMain->activeChild()->widget();
    return w && w->objectName() == name ? w : nullptr;
  }
  // 系统 → 退出 and 是 to "确定要退出系统吗?".
  Step<> exitProgram(Cashier& c) {
    HIS_STEP(c.pick(frmMain->action("Action_XT_exit00")));
    auto asked_step = c.answer("是", true);
    const BoxSeen asked = co_await asked_step;
    EXPECT_EQ(asked.text, "确定要退出系统吗?");
  }
};

TEST_P(CashierDay, LogsInAndLeavesThroughExit) {
  const int code = runProgram([this](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    EXPECT_EQ(value("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt(), 1);
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt(), 0);
}

// The day: a new self-pay patient admitted with 500.00 cash, then 300.00
// collected at F4 by the inpatient number, then three items charged at F5 by
// their pinyin letters typed at speed; the balances are exact to the cent.
TEST_P(CashierDay, TheDay) {
  QString zyh;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    // F2: the new patient's admission.
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    HIS_STEP(fill(c, "edBRXM00", "李秀英"));
    HIS_STEP(fill(c, "edBRLXDH", "13800000001"));
    HIS_STEP(tabTo(c, "edRZBQMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(tabTo(c, "edRZKSMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    // The stay's doctors: charge entry gives each item the resident doctor.
    HIS_STEP(pickDoctor(c, "edZYYSXM", "lm"));
    HIS_STEP(pickDoctor(c, "edSZYSXM", "lm"));
    HIS_STEP(fill(c, "edMRN000", "B0000901"));
    HIS_STEP(fill(c, "edYJJE00", "500"));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto said_step = boxesUntil(c, "the admission to be saved", [this] {
      return value("select count(*) from ZY_BRXXB0 where XM0000 = '李秀英'").toInt() == 1;
    });
    const QStringList said = co_await said_step;
    const auto stay =
        rows("select ZYID00, BRID00, ZYH000, YBLB00, SXYSXM, SZYSXM from ZY_BRXXB0 where XM0000 = '李秀英'").front();
    zyh = stay.value("ZYH000").toString();
    const qlonglong zyid = stay.value("ZYID00").toLongLong();
    // A self-pay stay carries the code of its insurance category, as the demo's patients do.
    EXPECT_EQ(stay.value("YBLB00").toString(), "0");
    EXPECT_EQ(stay.value("SXYSXM").toString(), "李明");
    EXPECT_EQ(stay.value("SZYSXM").toString(), "李明");
    EXPECT_EQ(deposits(zyid), "500.00");
    // The cashier is told the inpatient number and the receipt's number.
    EXPECT_TRUE(said.join("\n").contains(zyh)) << said.join(" | ").toStdString();

    // F4: 300.00 more, found by the inpatient number.
    HIS_STEP(depositAtF4(c, zyh, "李秀英", "300"));
    auto paid_step = boxesUntil(c, "the deposit to be taken", [&] { return deposits(zyid) == "800.00"; }, "300");
    const QStringList paid = co_await paid_step;
    EXPECT_EQ(deposits(zyid), "800.00");
    // Both receipts printed (to the demo's PDF folder): no box says a print failed.
    for (const QString& box : said + paid) EXPECT_FALSE(box.contains("失败")) << box.toStdString();
    EXPECT_EQ(value("select count(*) from ZY_PJSYQK where ZYID00 = :z and SFDY00 = 'Y'", {{":z", zyid}}).toInt(), 2);
    EXPECT_GE(QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size(), 2);

    // F5: three items by their pinyin letters, typed at speed, then F12.
    HIS_STEP(openStay(c, Qt::Key_F5, zyh));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") != nullptr; }));
    for (const char* letters : {"syq", "xcg", "jmsy"}) HIS_STEP(chargeRow(c, letters));
    HIS_STEP(c.key(Qt::Key_F12));
    auto charged_step = boxesUntil(c, "the charges to be saved", [&] { return charges(zyid) != "0.00"; });
    co_await charged_step;
    EXPECT_EQ(charges(zyid), "28.50");
    EXPECT_EQ(items(zyid), "血常规 20.00, 静脉输液 5.00, 输液器 3.50");
    // The account: the 800.00 paid is kept whole and the charges are held
    // against it until the stay is settled.
    const Binds account{{":b", stay.value("BRID00")}};
    EXPECT_EQ(money("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", account), "800.00");
    EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", account), "771.50");

    // F7: the same stay in the interim settlement, its totals up to today.
    HIS_STEP(openStay(c, Qt::Key_F7, zyh));
    HIS_STEP(c.until("the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr || Cashier::activeModal(); }));
    QWidget* settle = desk("frmZYSF_FYJS00");
    if (!settle) throw ScenarioStopped{"a box instead of the settlement form: " + Cashier::read(Cashier::activeModal()).text};
    auto edit = [settle](const char* name) { return settle->findChild<QLineEdit*>(name)->text(); };
    EXPECT_EQ(settle->windowTitle(), "中途结算");
    EXPECT_EQ(edit("edZYH000"), zyh);
    EXPECT_EQ(edit("edBRXM00"), "李秀英");
    EXPECT_EQ(edit("edHJJE00"), "28.50");
    EXPECT_EQ(edit("edXJJE00"), "28.50");
    EXPECT_EQ(edit("edQFJE00"), "0.00");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// One of the demo's own stays charged at F5 as it stands: its account and
// its resident doctor come from the stay, so one item and F12 save without
// a choice made by hand.
TEST_P(CashierDay, ASeededStayIsChargedAtF5) {
  const QString zyh = "0000000101";
  const qlonglong zyid = value("select ZYID00 from ZY_BRXXB0 where ZYH000 = :z", {{":z", zyh}}).toLongLong();
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openStay(c, Qt::Key_F5, zyh));
    HIS_STEP(c.until("charge entry", [] { return desk("frmZYSF_FYXX00_REG000") != nullptr || Cashier::activeModal(); }));
    if (!desk("frmZYSF_FYXX00_REG000"))
      throw ScenarioStopped{"a box instead of charge entry: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(chargeRow(c, "xcg"));
    HIS_STEP(c.key(Qt::Key_F12));
    auto charged_step = boxesUntil(c, "the charge to be saved", [&] { return charges(zyid) != "0.00"; });
    co_await charged_step;
    EXPECT_EQ(items(zyid), "血常规 20.00");
    EXPECT_EQ(value("select ZXYS00 from ZY_FYMX00 where ZYID00 = :z", {{":z", zyid}}).toLongLong(),
              value("select SXYS00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", zyid}}).toLongLong());
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// A returning patient: 复诊病人 on the admission desk, the patient found by
// name, a new stay on the 病人入院登记 desk with its lists filled and the
// deposit account the stay's own.
TEST_P(CashierDay, AReturningPatient) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    HIS_STEP(c.key(Qt::Key_V, Qt::AltModifier));
    auto finder_step = c.modal<QDialog>("the patient finder");
    QDialog* finder = co_await finder_step;
    HIS_STEP(c.key(Qt::Key_P, Qt::AltModifier));
    HIS_STEP(fill(c, "edBRXM00", "吴磊"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the patient's row", [finder] { return !finder->isVisible() || QApplication::focusWidget() != finder->findChild<QWidget*>("edBRXM00"); }));
    if (finder->isVisible()) HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the returning patient's desk", [] {
      return !Cashier::activeModal() && frmMain->activeChild() && frmMain->activeChild()->widget()->objectName() != "frmMZSF_BuyCardInfo";
    }));
    const QString deskName = frmMain->activeChild()->widget()->objectName();
    QWidget* d = frmMain->activeChild()->widget();
    auto* category = d->findChild<QComboBox*>("edRYLB00");
    if (!category || category->count() == 0) throw ScenarioStopped{"the 入院类别 list of " + deskName + " is empty"};
    auto* account = d->findChild<QComboBox*>("edJFLBMC");
    EXPECT_TRUE(account && account->currentText() == "住院预交金") << (account ? account->currentText().toStdString() : "");
    HIS_STEP(tabTo(c, "edRZBQMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    HIS_STEP(tabTo(c, "edRZKSMC"));
    HIS_STEP(c.key(Qt::Key_Down));
    // The contact phone is the patient's stored one, shown and not typed.
    EXPECT_EQ(d->findChild<QLineEdit*>("edBRLXDH")->text(), "13900000105");
    HIS_STEP(fill(c, "edYJJE00", "200"));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    const QVariant patient = value("select BRID00 from BM_BRXXB0 where BRXM00 = '吴磊'");
    auto saved_step = boxesUntil(c, "the returning patient's stay to be saved", [this, patient] {
      return value("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", patient}}).toInt() == 2;
    }, "200");
    co_await saved_step;
    const auto stay =
        rows("select ZYID00, YBLB00 from ZY_BRXXB0 where BRID00 = :b order by ZYID00 desc", {{":b", patient}}).front();
    EXPECT_EQ(stay.value("YBLB00").toString(), "0");
    EXPECT_EQ(deposits(stay.value("ZYID00").toLongLong()), "200.00");
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

// Bad input at the desks, as a cashier types it: what each field keeps (or
// what it makes of it) once the cashier has left it.
TEST_P(CashierDay, BadInputAtTheDesks) {
  struct Case {
    const char* what;
    const char* field;
    QString typed;
    const char* shownIn;  // the field that shows the result
    QString shown;
  };
  const Case cases[] = {
      {"a name longer than the stored 40 characters", "edBRXM00", QString(60, QChar(u'张')), "edBRXM00",
       QString(40, QChar(u'张'))},
      {"an 18-digit identity number gives the birth date", "edBRZJBH", "330106196207070012", "edBRCSRQ", "19620707"},
      // A number with a wrong check digit is no identity number: the birth date stays.
      {"a wrong check digit gives no birth date", "edBRZJBH", "330106197003120010", "edBRCSRQ", "19620707"},
      // The box stays open to a typed number; a letter stands for that
      // letter's next number (the demo has none of X yet: X0).
      {"a letter typed into the inpatient number", "edZYH000", "X", "edZYH000", "X0"},
  };
  std::vector<QString> seen;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F2));
    HIS_STEP(c.until("the admission desk", [] { return desk("frmMZSF_BuyCardInfo") != nullptr; }));
    for (const Case& k : cases) {
      HIS_STEP(fill(c, k.field, k.typed));
      HIS_STEP(c.key(Qt::Key_Tab));
      // A box the input raises is read and closed as the cashier would.
      while (QWidget* m = Cashier::activeModal()) {
        HIS_STEP(c.answer(Cashier::buttonOf(m, "是") ? "是" : "确定"));
      }
      QWidget* f = desk("frmMZSF_BuyCardInfo")->findChild<QWidget*>(k.shownIn);
      if (auto* e = qobject_cast<QLineEdit*>(f))
        seen.push_back(e->text());
      else if (auto* d = qobject_cast<QDateEdit*>(f))
        seen.push_back(d->date().toString("yyyyMMdd"));
      else
        seen.push_back("(no field " + QString(k.shownIn) + ")");
    }
    // Nothing of it is stored: the desk is left with 退出 and its question answered 是.
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    auto left_step = boxesUntil(c, "the admission desk to close", [] { return desk("frmMZSF_BuyCardInfo") == nullptr; });
    co_await left_step;
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select count(*) from ZY_BRXXB0").toInt(), 9);  // the demo program's nine stays
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], cases[i].shown) << cases[i].what;
}

// The deposit corrections reached by their menu items: a 500.00 cash deposit
// taken at F4 is given back whole at "住院预交金退款登记" (confirmation and
// the reason prompt; the demo keeps no approver's code), on the next serial
// of the cashier's refund receipts, which the receipt prints as
// "serial(old serial)"; then the void form and the deposit query open.
TEST_P(CashierDay, ADepositRefundedAndTheCorrectionsFromTheMenu) {
  const QString zyh = "0000000101";
  const Binds patient{{":z", zyh}};
  const QString refundSerial =
      value("select PJDQH0 from BM_PJLYQK where PJLXBM = 4 and PJSYR0 = 1001 and SYBZ00 = 'Y'").toString().trimmed();
  const QString account = "select ZYE000 from ZY_BRZHXX where JFLBID = 2 and BRID00 = "
                          "(select BRID00 from ZY_BRXXB0 where ZYH000 = :z)";
  const QString before = money(account, patient);
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(depositAtF4(c, zyh, "陈明", "500"));
    const QString paid = QString::number(before.toDouble() + 500, 'f', 2);
    auto taken_step = boxesUntil(c, "the deposit to be taken", [&] { return money(account, patient) == paid; }, "500");
    co_await taken_step;
    const QString oldSerial = value("select p.PJXH00 from ZY_BRJFB0 a, ZY_PJSYQK p where a.PJH000 = p.PJH000 "
                                    "order by a.DJH000 desc limit 1")
                                  .toString()
                                  .trimmed();

    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_BACK")));
    HIS_STEP(c.until("the refund form", [] { return desk("frmZYSF_YJJTK0_REG000") != nullptr; }));
    HIS_STEP(fill(c, "edMRN000", zyh));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the receipts listed", [] {
      auto* list = desk("frmZYSF_YJJTK0_REG000")->findChild<QAbstractItemView*>("DBGridEh1");
      return Cashier::activeModal() || (list && list->model()->rowCount() > 0);
    }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto refunded_step = boxesUntil(c, "the refund to be booked", [] { return desk("frmZYSF_YJJTK0_REG000") == nullptr; });
    const QStringList refunded = co_await refunded_step;
    EXPECT_TRUE(refunded.join("\n").contains("确定收回病人陈明手中的预交金吗?")) << refunded.join(" | ").toStdString();
    EXPECT_EQ(money(account, patient), before);
    EXPECT_EQ(value("select p.PJXH00 || p.PLBH00 || p.SFDY00 from ZY_BRJFB0 a, ZY_PJSYQK p where a.PJH000 = p.PJH000 "
                    "and a.JFBZ00 = '1' and a.JFJE00 = -500")
                  .toString()
                  .trimmed(),
              refundSerial + "4Y");
    // The refund receipt, the newest print, names the refunded receipt.
    QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    if (jobs.isEmpty()) throw ScenarioStopped{"no refund receipt printed"};
    QProcess text;
    text.start("pdftotext", {programDir() + "/prints/" + jobs.last(), "-"});
    text.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(refundSerial + "(" + oldSerial + ")"));

    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_ZF")));
    HIS_STEP(c.until("the void form", [] { return desk("frmZYSF_YJJ000_TSCL00") != nullptr; }));
    HIS_STEP(c.pick(frmMain->action("Action_BR_YYJ_Cir")));
    HIS_STEP(c.until("the deposit query", [] { return desk("frmMZSF_MZYJJ0_Cir000") != nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
}

HIS_INSTANTIATE_DB_TEST(CashierDay);

}  // namespace
}  // namespace his::acceptance

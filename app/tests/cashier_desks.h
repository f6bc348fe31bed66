#pragma once
// The cashier's moves at the demo workstation that every scenario shares:
// the log-in, a field reached by Tab and typed over, the boxes of a step
// answered, the desks reached by their F-keys, the end through 退出, and
// money read back from the database to the cent.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimeEdit>

#include "app/tests/demo_workstation.h"
#include "core/login/login_dialog.h"
#include "core/messages/system_message_forms.h"
#include "core/shell/main_window.h"
#include "core/widgets/grid_model.h"
#include "patients/discharge_cancel_form.h"
#include "report_framework/receipt_audit_form.h"

namespace his::acceptance {

class CashierDesks : public DemoWorkstation {
 protected:
  // The login dialog as the cashier meets it: badge, Enter, password, Enter.
  Step<> logIn(Cashier& c, QString badge = "1001", QString password = "Zysf@1001") {
    auto login_step = c.modal<TfrmLogin>("the login dialog");
    auto* login = co_await login_step;
    HIS_STEP(c.walkTo("the badge", [login](QWidget* w) { return w == login->edtUser; }));
    HIS_STEP(c.type(badge));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.walkTo("the password", [login](QWidget* w) { return w == login->edtPasswd; }));
    HIS_STEP(c.type(password));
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
      if (m->objectName() == "TfrmMZSF_CASH00" || QString(m->metaObject()->className()).endsWith("::TfrmZYSF_CASH00")) {
        // The cash the patient hands over (the deposit desk's or charge
        // entry's change window), then Enter.
        HIS_STEP(c.until("the cash box's field", [m] { return QApplication::focusWidget() && m->isAncestorOf(QApplication::focusWidget()); }));
        HIS_STEP(c.type(cash));
        HIS_STEP(c.key(Qt::Key_Return));
        continue;
      }
      if (QString(m->metaObject()->className()).endsWith("TfrmZYSF_Splash")) {
        // "正在与医保接口交换数据": the cashier waits for the insurance client's answer.
        QPointer<QWidget> waiting(m);
        HIS_STEP(c.until("the insurance client's answer", [waiting] { return !waiting || !waiting->isVisible(); }));
        seen.removeLast();
        continue;
      }
      if (QString(m->metaObject()->className()).endsWith("TFrmMZSF_JMJKDAOP")) {
        // "居民健康档案选项" after an insured settlement: everything ticked
        // is confirmed as offered (Alt+Q), its question answered below.
        seen.last() = QStringLiteral("居民健康档案选项");
        QPointer<QWidget> options(m);
        HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
        HIS_STEP(c.until("the health-record options' question", [options] {
          return !options || !options->isVisible() || Cashier::activeModal() != options;
        }));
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
    HIS_STEP(openInFinder(c, zyh));
  }
  // The stay of the charge finder in front found by its inpatient number and
  // opened with Enter.
  static Step<> openInFinder(Cashier& c, QString zyh) {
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
  // department, which its picker gives (its first letter opens it, every
  // letter typed behind reaches it, Enter takes 内科), Enter to the doctor
  // the stay gives, Enter to the next row.
  static Step<> chargeRow(Cashier& c, QString letters) {
    HIS_STEP(c.type(letters));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.type("nk"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
  }
  // The PDFs the demo's printers have made so far.
  int printed() const { return int(QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files).size()); }
  // What a printed PDF of the demo's printer folder says.
  QString pdfText(const QString& job) const {
    QProcess text;
    text.start("pdftotext", {programDir() + "/prints/" + job, "-"});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
  }
  // What the PDFs printed since the first `before` say, one text each.
  QStringList printedSince(int before) const {
    QStringList out;
    const QStringList jobs = QDir(programDir() + "/prints").entryList({"job-*.pdf"}, QDir::Files, QDir::Name);
    for (int i = before; i < jobs.size(); ++i) out << pdfText(jobs[i]);
    return out;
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
  // A part of a desk by its name; the scenario stops when the desk lacks it.
  template <typename T>
  static T* part(QWidget* desk, const char* name) {
    T* w = desk ? desk->findChild<T*>(name) : nullptr;
    if (!w) throw ScenarioStopped{QString("no ") + name + " on the desk"};
    return w;
  }
  // F8 and a stay its ward discharged: found in the discharge list by its
  // inpatient number and handed to the settlement form (Alt+Q), the boxes
  // on the way answered; the form.
  static Step<QWidget*> settlementFormAtF8(Cashier& c, QString zyh) {
    HIS_STEP(c.key(Qt::Key_F8));
    HIS_STEP(c.until("the discharge list", [] { return desk("frmZYSF_ChuYuanJieSuan") || Cashier::activeModal(); }));
    QWidget* list = desk("frmZYSF_ChuYuanJieSuan");
    if (!list) throw ScenarioStopped{"no discharge list: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(fill(c, "edZYH000", zyh));
    HIS_STEP(c.key(Qt::Key_Return));
    auto listed = boxesUntil(c, zyh + " in the list", [list] {
      auto* grid = list->findChild<QAbstractItemView*>("DBGrid1");
      return grid && grid->model()->rowCount() > 0;
    });
    co_await listed;
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto opened = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
    co_await opened;
    co_return desk("frmZYSF_FYJS00");
  }
  // A desk opened from its menu item, in front.
  static Step<> openDesk(Cashier& c, const char* action, QString name) {
    HIS_STEP(c.pick(frmMain->action(action)));
    HIS_STEP(c.until(name, [name] { return desk(name) || Cashier::activeModal(); }));
    if (!desk(name)) throw ScenarioStopped{"a box instead of " + name + ": " + Cashier::read(Cashier::activeModal()).text};
  }
  // 取消病人出院记录 from the menu: the stay the office discharged today
  // found by its inpatient number, 取消出院状态 and 是 to its question, every
  // box after it answered until the desk closes.
  struct DischargeCancelled {
    QString asked;    // the question before the cancel
    QStringList said; // the boxes after it
  };
  static Step<DischargeCancelled> cancelTodaysDischarge(Cashier& c, QString zyh) {
    HIS_STEP(openDesk(c, "Action_ZY_QXCY00", "frmZYSF_CYDJ00_Cancel"));
    auto* form = static_cast<patients::TfrmZYSF_CYDJ00_Cancel*>(desk("frmZYSF_CYDJ00_Cancel"));
    HIS_STEP(fill(c, "edZYH000", zyh));
    // Enter goes on to 刷新, Space presses it.
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Space));
    HIS_STEP(c.until(zyh + " listed", [form] { return Cashier::activeModal() || form->RowCount() == 1; }));
    if (form->RowCount() != 1) throw ScenarioStopped{zyh + " not listed: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(c.click(form->btnOK));
    DischargeCancelled out;
    auto ask_step = c.answer("是");
    out.asked = (co_await ask_step).text;
    auto done_step = boxesUntil(c, "the discharge cancel desk to close", [] { return desk("frmZYSF_CYDJ00_Cancel") == nullptr; });
    out.said = co_await done_step;
    co_return out;
  }
  // 住院票据使用稽核 from the audit menu, listing the invoices of that state
  // printed on any day since 2000.
  static Step<report_framework::TfrmZYSF_PJ0000_JH0000*> receiptAuditInvoices(Cashier& c, QString state) {
    HIS_STEP(openDesk(c, "Action_JE_PJ", "frmZYSF_PJ0000_JH0000"));
    auto* w = static_cast<report_framework::TfrmZYSF_PJ0000_JH0000*>(desk("frmZYSF_PJ0000_JH0000"));
    w->edFromDate->setDate(QDate(2000, 1, 1));
    w->edToDate->setDate(QDate::currentDate().addYears(1));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
    w->edPJZTMC->setCurrentText(state);
    w->edPLMC00->setCurrentText(QStringLiteral("住院发票"));
    HIS_STEP(c.click(w->BtnQuery));
    HIS_STEP(c.until("the invoices", [w] { return Cashier::activeModal() || w->Result->rowCount() > 0; }));
    co_return w;
  }
  // The working window in front, by its form's name.
  static QWidget* desk(const QString& name) {
    if (!frmMain || !frmMain->activeChild()) return nullptr;
    QWidget* w = frmMain->activeChild()->widget();
    return w && w->objectName() == name ? w : nullptr;
  }
  // The working window in front, by its form's class.
  static QWidget* deskOf(const char* className) {
    if (!frmMain || !frmMain->activeChild()) return nullptr;
    QWidget* w = frmMain->activeChild()->widget();
    return w && QString(w->metaObject()->className()).endsWith(QString("::") + className) ? w : nullptr;
  }
  // 系统 → 退出 and 是 to "确定要退出系统吗?".
  // Every walk ends here, so no desk closed on the way may have left its
  // frame standing empty in the main window.
  Step<> exitProgram(Cashier& c) {
    for (QMdiSubWindow* s : frmMain->mdiArea()->subWindowList())
      EXPECT_TRUE(s->isHidden() || (s->widget() && s->widget()->isVisibleTo(s)))
          << "an empty frame titled " << s->windowTitle().toStdString();
    HIS_STEP(c.pick(frmMain->action("Action_XT_exit00")));
    auto asked_step = c.answer("是", true);
    const BoxSeen asked = co_await asked_step;
    EXPECT_EQ(asked.text, "确定要退出系统吗?");
  }
};

}  // namespace his::acceptance

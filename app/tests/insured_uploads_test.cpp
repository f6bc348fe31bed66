// The insured charge uploads outside a settlement on the demo as shipped,
// reached from the main window's menus as the demo cashier reaches them, the
// insurance client simulator answering: the daily bill of the whole
// hospital, and a stay's charges uploaded and reversed from the regional
// scheme's upload list. The database is looked at after each step.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/tests/cashier_desks.h"
#include "settlement/yb_charge_list_form.h"
#include "settlement/yb_period_send_form.h"
#include "settlement/yb_upload_records_form.h"

namespace his::acceptance {
namespace {

class InsuredUploads : public CashierDesks {
 protected:
  static Step<QWidget*> openDeskOf(Cashier& c, const char* action, const char* form) {
    QAction* a = frmMain->action(action);
    if (!a || !a->isVisible() || !a->isEnabled()) throw ScenarioStopped{QString("no menu item ") + action};
    HIS_STEP(openDesk(c, action, form));
    co_return desk(form);
  }
  // A stay found in the upload list's unsent list by its inpatient number
  // and sent: the disease and bed-day dialogs confirmed as they come, the
  // send dialog's log read and the dialog left by 退出.
  static Step<QString> sendFromList(Cashier& c, settlement::TfrmZYSF_ShowBRXX00_VKYB_NEW* f, QString number) {
    HIS_STEP(c.until("the search field", [f] { return Cashier::focused() == f->edSRM; }));
    HIS_STEP(c.type(number));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the stay unsent", [f] { return f->Unsent().size() == 1 || Cashier::activeModal(); }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box instead of the list: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(c.click(f->BitBtn1));
    QString log;
    for (;;) {
      HIS_STEP(c.until("the send", [] { return Cashier::activeModal() != nullptr; }));
      QWidget* m = Cashier::activeModal();
      if (auto* d = qobject_cast<settlement::TfrmZYSF_YBBRRQDFS_VKYB_NEW*>(m)) {
        // The dialog sends once it stands and stays open with its log.
        HIS_STEP(c.until("the send's result", [d] { return !d->Memo->toPlainText().isEmpty() && d->BitBtn2->isEnabled(); }));
        log = d->Memo->toPlainText();
        HIS_STEP(c.click(d->BtnExit));
        break;
      }
      if (QString(m->metaObject()->className()).endsWith("TfrmZYSF_Splash")) {
        QPointer<QWidget> waiting(m);
        HIS_STEP(c.until("the insurance client's answer", [waiting] { return !waiting || !waiting->isVisible(); }));
        continue;
      }
      if (!Cashier::buttonOf(m, "确定") && !Cashier::buttonOf(m, "是"))
        throw ScenarioStopped{QString("a window in the way of the send: ") + m->metaObject()->className()};
      HIS_STEP(c.answer(Cashier::buttonOf(m, "确定") ? "确定" : "是"));
    }
    co_return log;
  }
  static Step<> leave(Cashier& c, const char* form) {
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    const QString name = form;
    HIS_STEP(c.until(name + " to close", [name] { return desk(name) == nullptr; }));
  }
};

// 全院医保日清单发送 twice: the first run sends the three stays charged today
// and records each, the second finds them sent.
TEST_P(InsuredUploads, TheWholeHospitalsDailyBillGoesOnceADay) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList first, second;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDeskOf(c, "Action_FY_YBRQDFS", "frmZYSF_YBBRRQDFS");
    QWidget* f = co_await open_step;
    auto* memo = part<QPlainTextEdit>(f, "Memo");
    QAbstractButton* all = nullptr;
    for (auto* b : f->findChildren<QAbstractButton*>())
      if (b->text() == "全院医保日清单发送") all = b;
    if (!all) throw ScenarioStopped{"no 全院医保日清单发送"};
    for (QStringList* log : {&first, &second}) {
      memo->clear();
      HIS_STEP(c.click(all));
      auto run_step = boxesUntil(c, "the run", [all, memo] { return all->isEnabled() && !memo->toPlainText().isEmpty(); });
      const QStringList boxes = co_await run_step;
      EXPECT_EQ(boxes, QStringList{"确定对全院的医保病人进行日清单发送处理吗?"});
      *log = memo->toPlainText().split('\n');
    }
    HIS_STEP(leave(c, "frmZYSF_YBBRRQDFS"));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  for (const char* number : {"0000000150", "0000000151", "0000000152"}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(first.contains(QString("◆√ 恭喜! 住院号: ") + number + "医保病人日清单发送成功!")) << first.join("\n").toStdString();
    EXPECT_FALSE(second.join("\n").contains(number)) << second.join("\n").toStdString();
    EXPECT_EQ(value(QString("select count(*) from BM_RQDFS0 r join ZY_BRXXB0 z on z.ZYID00 = r.ZYID00"
                            " where z.ZYH000 = '%1' and r.QDRQ00 = SERVER_DATE() and r.JSPC00 <> ''")
                        .arg(number))
                  .toInt(),
              1);
  }
}

// 何平 found in the unsent list by his inpatient number, 发送 (the disease
// and bed-day dialogs confirmed as they come), the upload seen in the sent
// list and taken back with 全部冲销.
TEST_P(InsuredUploads, AStaysChargesAreUploadedAndReversedFromTheList) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  const QString stamped = "select count(*) from ZY_BRFY00 where ZYID00 = 550 and YBFSDH <> '0'";
  int stampedAfterSend = -1;
  QString sendLog;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDeskOf(c, "Action_FY_YBRQDFS_NEW", "frmZYSF_ShowBRXX00_VKYB_NEW");
    auto* f = static_cast<settlement::TfrmZYSF_ShowBRXX00_VKYB_NEW*>(co_await open_step);
    HIS_STEP(c.until("the search field", [f] { return Cashier::focused() == f->edSRM; }));
    auto send_step = sendFromList(c, f, "0000000150");
    sendLog = co_await send_step;
    stampedAfterSend = value(stamped).toInt();
    HIS_STEP(c.until("the list again", [f] { return Cashier::activeModal() == nullptr && f->Unsent().empty(); }));
    HIS_STEP(c.click(f->RBYFS));
    HIS_STEP(c.until("何平's upload", [f] { return f->Sent().size() == 1; }));
    HIS_STEP(c.click(f->BitBtn1));
    auto reversed_step = boxesUntil(c, "the reversal", [f] { return f->Sent().size() == 1 && f->Sent()[0].CXBZ01 == "1"; });
    const QStringList boxes = co_await reversed_step;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    HIS_STEP(c.click(f->BitBtn3));
    HIS_STEP(c.until("the desk to close", [] { return desk("frmZYSF_ShowBRXX00_VKYB_NEW") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(sendLog.contains("住院号: 0000000150医保发送成功!")) << sendLog.toStdString();
  EXPECT_EQ(stampedAfterSend, 2);
  EXPECT_EQ(value("select count(*) from ZY_YBFS00 where ZYID00 = 550 and CXBZ00 = '1'").toInt(), 1);
  EXPECT_EQ(value(stamped).toInt(), 0);
}

// 罗敏's charges sent from the upload list, then taken back from the send
// records window (医保日清单发送记录查询(新)) by 冲销.
TEST_P(InsuredUploads, TheSendRecordsReverseAStaysUploads) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QString sendLog;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDeskOf(c, "Action_FY_YBRQDFS_NEW", "frmZYSF_ShowBRXX00_VKYB_NEW");
    auto* f = static_cast<settlement::TfrmZYSF_ShowBRXX00_VKYB_NEW*>(co_await open_step);
    auto send_step = sendFromList(c, f, "0000000151");
    sendLog = co_await send_step;
    HIS_STEP(c.until("the list again", [f] { return Cashier::activeModal() == nullptr && f->Unsent().empty(); }));
    HIS_STEP(c.click(f->BitBtn3));
    HIS_STEP(c.until("the list to close", [] { return desk("frmZYSF_ShowBRXX00_VKYB_NEW") == nullptr; }));
    auto records_step = openDeskOf(c, "Action_CX_RQDFSJL_VKYB", "frmZYSF_RQDFSJL_VKYB");
    auto* r = static_cast<settlement::TfrmZYSF_RQDFSJL_VKYB*>(co_await records_step);
    HIS_STEP(c.until("the search field", [r] { return Cashier::focused() == r->edSRM; }));
    HIS_STEP(c.type("0000000151"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("罗敏's upload", [r] { return r->Records().size() == 1; }));
    HIS_STEP(c.key(Qt::Key_C, Qt::AltModifier));
    auto reversed_step = boxesUntil(c, "the reversal", [r] { return r->Records().size() == 1 && r->Records()[0].CXBZ01 == "1"; });
    const QStringList boxes = co_await reversed_step;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    HIS_STEP(leave(c, "frmZYSF_RQDFSJL_VKYB"));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_TRUE(sendLog.contains("住院号: 0000000151医保发送成功!")) << sendLog.toStdString();
  EXPECT_EQ(value("select count(*) from ZY_YBFS00 where ZYID00 = 551 and CXBZ00 = '1'").toInt(), 1);
  EXPECT_EQ(value("select count(*) from ZY_BRFY00 where ZYID00 = 551 and YBFSDH <> '0'").toInt(), 0);
}

// The older send (Pelvost医保日清单发送): 蒋秀英, a rural stay, chosen in
// the picker for today's charges; the charges of two days before stay
// unsent.
TEST_P(InsuredUploads, TheOlderFormSendsAStaysChargesOfItsDates) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QString log;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDeskOf(c, "Action_FY_YBRQDFS_VKYB", "frmZYSF_YBBRRQDFS_VKYB");
    auto* f = static_cast<settlement::TfrmZYSF_YBBRRQDFS_VKYB*>(co_await open_step);
    HIS_STEP(c.click(f->BitBtn2));
    auto picker_step = c.modal<settlement::TfrmZYSF_ShowBRXX00_VKYB>("the picker");
    auto* p = co_await picker_step;
    HIS_STEP(c.until("the search field", [p] { return Cashier::focused() == p->edSRM; }));
    HIS_STEP(c.type("0000000152"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("蒋秀英 listed", [p] { return p->Stays().size() == 1; }));
    HIS_STEP(c.click(p->BitBtn1));
    auto sent_step = boxesUntil(c, "the send", [f] { return f->BitBtn2->isEnabled() && !f->Memo->toPlainText().isEmpty(); });
    const QStringList boxes = co_await sent_step;
    log = f->Memo->toPlainText();
    HIS_STEP(leave(c, "frmZYSF_YBBRRQDFS_VKYB"));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(log, "住院号: 0000000152医保发送成功!");
  EXPECT_EQ(value("select count(*) from ZY_YBFS00 where ZYID00 = 552 and CXBZ00 = '0'").toInt(), 1);
  EXPECT_EQ(value("select count(*) from ZY_BRFY00 where ZYID00 = 552 and YBFSDH <> '0' and CZRQ00 = SERVER_DATE()").toInt(), 1);
  EXPECT_EQ(value("select count(*) from ZY_BRFY00 where ZYID00 = 552 and YBFSDH = '0'").toInt(), 1);
}

// 医保指定日期费用发送: 蒋秀英, the rural stay, found by her inpatient number
// with today's charges, her lines looked at, and sent: the certificate
// number and the scheme's serial typed into their boxes, the disease and
// bed-day dialogs confirmed. The insurer's answer is reported and nothing
// about the send is recorded.
TEST_P(InsuredUploads, ARuralStaysChargesOfThePeriodAreSent) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList boxes;
  QString cls;
  size_t lines = 0;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDeskOf(c, "Action_ZY_ZYYBZDFYFS", "frmZYSF_ZYYBZDFYFS");
    auto* f = static_cast<settlement::TfrmZYSF_ZYYBZDFYFS*>(co_await open_step);
    HIS_STEP(c.clickAt(f->edZYH, f->edZYH->rect().center()));
    HIS_STEP(c.type("0000000152"));
    HIS_STEP(c.click(f->BtnQuery));
    HIS_STEP(c.until("蒋秀英 listed", [f] { return f->Stays().size() == 1 || Cashier::activeModal(); }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box instead of the list: " + Cashier::read(Cashier::activeModal()).text};
    cls = f->EXP_BRLB->currentText();
    HIS_STEP(c.click(f->CBShowDetail));
    HIS_STEP(c.until("her lines", [f] { return !f->Lines().empty(); }));
    lines = f->Lines().size();
    HIS_STEP(c.click(f->btnPrintZYRQD));
    for (;;) {
      HIS_STEP(c.until("the send", [] { return Cashier::activeModal() != nullptr; }));
      QWidget* m = Cashier::activeModal();
      if (QString(m->metaObject()->className()).endsWith("TfrmZYSF_Splash")) {
        QPointer<QWidget> waiting(m);
        HIS_STEP(c.until("the insurance client's answer", [waiting] { return !waiting || !waiting->isVisible(); }));
        continue;
      }
      const BoxSeen box = Cashier::read(m);
      boxes << box.text;
      if (box.text.contains("医疗证号")) HIS_STEP(c.type("NH52001"));
      if (box.text.contains("住院流水号")) HIS_STEP(c.type("YB260052"));
      if (!Cashier::buttonOf(m, "确定"))
        throw ScenarioStopped{QString("a window in the way of the send: ") + m->metaObject()->className()};
      HIS_STEP(c.answer("确定"));
      if (box.text == "医保费用发送成功！!" || box.text == "医保接口文件生成失败!") break;
    }
    EXPECT_FALSE(f->btnPrintZYRQD->isEnabled());
    HIS_STEP(leave(c, "frmZYSF_ZYYBZDFYFS"));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  EXPECT_EQ(cls, "新农合普通");
  EXPECT_EQ(lines, 3u);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.first(), "请输入该农保病人的医疗证号!");
  EXPECT_EQ(boxes.last(), "医保费用发送成功！!") << boxes.join(" | ").toStdString();
  EXPECT_EQ(value("select count(*) from ZY_YBFS00 where ZYID00 = 552").toInt(), 0);
  EXPECT_EQ(value("select count(*) from ZY_BRFY00 where ZYID00 = 552 and YBFSDH <> '0'").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(InsuredUploads);

}  // namespace
}  // namespace his::acceptance

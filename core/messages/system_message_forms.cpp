/*
 * Shows system messages in two ways: an inbox dialog that lists them under a filter, and a pop-up
 * with a tray icon that steps through the unread ones. The poller's timer fetches unread rows
 * through its service, hands them to the pop-up and lights the tray; opening the pop-up then
 * displays and logs them one by one, or logs them together on closing when it opens by itself. The
 * inbox fills its controls first and afterwards reloads on each change of a filter. Database
 * errors leave the inbox with defaults or an empty list, and polling swallows them.
 */
#include "core/messages/system_message_forms.h"
#include "core/messages/qt_message_presenter.h"

#include <QTextDocumentFragment>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his {

// ---------------------------------------------------------------- inbox

TFrmXT_Message::TFrmXT_Message(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmXT_Message");
  setWindowTitle("系统消息提示");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // ShowInboxDialog keeps the dialog on the stack, so it must not delete itself on closing.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(720, 520);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("发布科室", this));
  ComKS = new QComboBox(this);
  ComKS->setObjectName("ComKS");
  ComKS->setMinimumWidth(140);
  top->addWidget(ComKS);
  ckbQYFBRQ = new QCheckBox("分布日期", this);
  top->addWidget(ckbQYFBRQ);
  StartDate = new QDateEdit(this);
  EndDate = new QDateEdit(this);
  for (QDateEdit* d : {StartDate, EndDate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("yyyy-MM-dd");  // as every date edit of the program
    top->addWidget(d);
  }
  cdSfgq = new QCheckBox("过期消息", this);
  top->addWidget(cdSfgq);
  cbbXXLX = new QComboBox(this);
  cbbXXLX->addItems({"全部", "通知", "消息"});
  // Even while hidden, this box takes part in the filter through its current text; FormShow
  // decides whether it appears.
  cbbXXLX->setVisible(false);
  top->addWidget(cbbXXLX);
  top->addStretch(1);
  BtnExit = new QPushButton("关闭(&C)", this);
  top->addWidget(BtnExit);

  RichEdit1 = new QTextEdit(this);
  RichEdit1->setReadOnly(true);
  // Never shown: LoadMessages uses it to turn a message's HTML into a document it can copy from.
  RedtXXNR = new QTextEdit(this);
  RedtXXNR->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(RichEdit1, 1);

  // Serves signals that carry a bool, an index or a date; Qt drops the arguments a slot does not
  // take.
  auto reloadChecked = [this] {
    if (!loading_) LoadMessages(Session().SystemCode, cdSfgq->isChecked());
  };
  connect(cdSfgq, &QCheckBox::toggled, this, reloadChecked);
  connect(ComKS, &QComboBox::currentIndexChanged, this, reloadChecked);
  connect(StartDate, &QDateEdit::dateChanged, this, reloadChecked);
  connect(EndDate, &QDateEdit::dateChanged, this, reloadChecked);
  connect(ckbQYFBRQ, &QCheckBox::toggled, this, [this, reloadChecked](bool on) {
    StartDate->setEnabled(on);
    EndDate->setEnabled(on);
    reloadChecked();
  });
  // The type box shows the current messages whatever the expired box says.
  connect(cbbXXLX, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) LoadMessages(Session().SystemCode, false);
  });
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmXT_Message::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can be shown more than once, for instance after being hidden. Running FormShow only
  // the first time keeps the operator's filter choices.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

InboxFilter TFrmXT_Message::filter(bool expired) const {
  InboxFilter f;
  f.systemCode = Session().SystemCode;
  f.deptId = Session().DeptId;
  f.today = QDate::currentDate();
  f.expired = expired;
  f.kind = cbbXXLX->currentText();
  // The entry "--全部--" carries 0, and an empty box also converts to 0, so 0 stands for no
  // particular department.
  f.publishingDept = ComKS->currentData().toInt();
  // The two dates are passed on even when the date box is off; byDate tells whether they are meant
  // to count.
  f.byDate = ckbQYFBRQ->isChecked();
  f.from = StartDate->date();
  f.to = EndDate->date();
  f.newestFirst = MessageSortDesc == "Y";
  return f;
}

void TFrmXT_Message::FormShow() {
  // Setting the controls below fires their change signals. The flag holds those reloads back, so
  // opening the dialog runs one query at the end instead of one per control.
  loading_ = true;
  Database& db = HisDb();
  cdSfgq->setChecked(false);
  StartDate->setDate(QDate::currentDate().addDays(-7));
  EndDate->setDate(QDate::currentDate());
  // This stays the kind asked for unless the parameter below is "Y"; only then does the operator
  // see the type box, starting at "全部". A failed read counts as not set.
  cbbXXLX->setCurrentText("通知");
  try {
    if (MessageParam("XT_SFTPTSXXGN", "N") == "Y") {
      cbbXXLX->setVisible(true);
      cbbXXLX->setCurrentText("全部");
    }
  } catch (const DbError&) {
  }
  StartDate->setEnabled(ckbQYFBRQ->isChecked());
  EndDate->setEnabled(ckbQYFBRQ->isChecked());

  ComKS->clear();
  ComKS->addItem("--全部--", 0);
  try {
    // The filter is built once, before a department is added, so it still carries department 0. If
    // the query fails, the box keeps just its first entry.
    for (const auto& [no, name] : LoadPublishingDepartments(db, filter(false))) ComKS->addItem(name, no);
  } catch (const DbError&) {
  }
  ComKS->setCurrentIndex(0);

  // If the read fails, the setting's own default values are used.
  InboxFontSetting font;
  try {
    font = ReadInboxFontSetting(db);
  } catch (const DbError&) {
  }
  RichEdit1->setTextColor(ParseMessageColor(font.colour));
  ApplyMessageFont(RichEdit1, font.fontText);

  // Set before the final load, because filter() reads it to choose the order. Only "Y" puts the
  // newest first.
  MessageSortDesc = "N";
  try {
    MessageSortDesc = ReadInboxSortDesc(db);
  } catch (const DbError&) {
  }
  loading_ = false;
  LoadMessages(Session().SystemCode, false);
}

void TFrmXT_Message::ApplyMessageFont(QTextEdit* area, const QString& fontText) {
  const QFont f = ParseMessageFont(fontText);
  area->setFont(f);
  area->setCurrentFont(f);
}

void TFrmXT_Message::LoadMessages(const QString& systemCode, bool expired) {
  InboxFilter f = filter(expired);
  f.systemCode = systemCode;
  try {
    shown_ = LoadInboxMessages(HisDb(), f);
  } catch (const DbError&) {
    // Old rows would no longer match the filter on screen, so a failed query empties the list.
    shown_.clear();
  }
  const QColor colour = RichEdit1->textColor();
  RichEdit1->setReadOnly(false);
  RichEdit1->clear();
  QTextCursor c(RichEdit1->document());
  QTextCharFormat plain;
  plain.setFont(RichEdit1->font());
  plain.setForeground(colour);
  for (const SystemMessage& m : shown_) {
    QTextCharFormat title = plain;
    title.setForeground(Qt::blue);
    title.setFontPointSize(RichEdit1->font().pointSizeF() + 1);
    c.insertText(m.title, title);
    c.insertBlock();
    c.insertText("发布科室:" + m.publisher, plain);
    c.insertBlock();
    c.insertText(m.text, plain);
    c.insertBlock();
    RedtXXNR->setHtml(m.richText);
    // HTML may hold tags without text; testing the parsed result instead of the source avoids an
    // empty paragraph for such messages.
    if (!RedtXXNR->toPlainText().isEmpty()) {
      c.insertFragment(QTextDocumentFragment(RedtXXNR->document()));
      c.insertBlock();
    }
    // The inserted fragment can leave its own format at the cursor; this stops it from carrying on
    // into the following lines.
    c.setCharFormat(plain);
    c.insertText(m.footer, plain);
    c.insertBlock();
    c.insertText(QString(73, '-'), plain);
    c.insertBlock();
  }
  RichEdit1->moveCursor(QTextCursor::Start);
  RichEdit1->setReadOnly(true);
}

void ShowInboxDialog(QWidget* parent) {
  if (!parent) parent = AskingWindow();
  TFrmXT_Message dlg(parent);
  dlg.exec();
}

// ---------------------------------------------------------------- pop-up

namespace {

QIcon messageIcon() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(255, 196, 0));
  painter.setPen(QColor(120, 90, 0));
  painter.drawRect(1, 3, 13, 10);
  painter.drawLine(1, 3, 8, 9);
  painter.drawLine(14, 3, 8, 9);
  return QIcon(p);
}

// Blinking swaps in this transparent picture instead of hiding the tray icon, so the icon keeps
// its place in the tray.
QIcon blankIcon() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  return QIcon(p);
}

}  // namespace

// The service is held by reference and must outlive this window. The Tool flag keeps the window
// out of the task bar.
TFrmUserMessage::TFrmUserMessage(MessageService& service, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), service_(service) {
  setObjectName("FrmUserMessage");
  setWindowTitle("系统消息");
  resize(320, 220);
  setAutoFillBackground(true);

  LblTitle = new QLabel(this);
  redtMSG = new QTextEdit(this);
  redtMSG->setFrameShape(QFrame::NoFrame);
  redtMSG->setReadOnly(true);
  LblSender = new QLabel(this);
  LblSender->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ImgNext = new QPushButton("下一条", this);
  // A disabled twin of the button above; ReadMsgWriteLog shows one and hides the other.
  ImgNextDisable = new QPushButton("下一条", this);
  ImgNextDisable->setEnabled(false);
  ImgClose = new QPushButton("×", this);
  ImgClose->setFlat(true);
  ImgClose->setFixedWidth(24);
  LblMessage = new QLabel(this);
  LblMessage->setVisible(false);

  auto* head = new QHBoxLayout;
  head->addWidget(LblTitle, 1);
  head->addWidget(ImgClose);
  auto* foot = new QHBoxLayout;
  foot->addWidget(LblSender, 1);
  foot->addWidget(ImgNext);
  foot->addWidget(ImgNextDisable);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addLayout(head);
  layout->addWidget(redtMSG, 1);
  layout->addLayout(foot);

  icon_ = messageIcon();
  TrayIcon = new QSystemTrayIcon(this);
  TrayIcon->setToolTip("系统消息");
  TrayIcon->setIcon(icon_);
  connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) TrayIconDblClick();
  });
  blink_.setInterval(400);
  connect(&blink_, &QTimer::timeout, this, [this] {
    blinkOn_ = !blinkOn_;
    TrayIcon->setIcon(blinkOn_ ? icon_ : blankIcon());
  });
  connect(ImgNext, &QPushButton::clicked, this, [this] { ImgNextClick(); });
  connect(ImgClose, &QPushButton::clicked, this, [this] { ImgCloseClick(); });
}

void TFrmUserMessage::setTrayLit(bool lit) {
  lit_ = lit;
  if (lit) {
    // Blinking may have stopped on the blank picture, so the real icon is put back before the tray
    // icon is shown.
    TrayIcon->setIcon(icon_);
    if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon->show();
    blink_.start();
  } else {
    blink_.stop();
    TrayIcon->hide();
  }
}

// Replaces the previous batch and starts again at its first row. From here on pos_ + remaining_
// equals the number of rows; the tray is left to the caller.
void TFrmUserMessage::setMessages(const QList<SystemMessage>& rows) {
  rows_ = rows;
  pos_ = 0;
  open_ = true;
  remaining_ = rows_.size();
}

// Null when the batch is closed or read to its end. The pointer leads into rows_ and is invalid
// after the next setMessages or ImgCloseClick.
const SystemMessage* TFrmUserMessage::current() const {
  return open_ && pos_ >= 0 && pos_ < rows_.size() ? &rows_[pos_] : nullptr;
}

void TFrmUserMessage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TFrmUserMessage::FormShow() {
  // The available area ends above the task bar, wherever the desktop keeps it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last column inside the area, hence the + 1: with a last column of 1919
    // and a width of 320 the window starts at 1600 and ends exactly at 1919.
    move(area.right() - width() + 1, area.bottom() - height() + 1);
  }
  LblTitle->setText(Session().OperatorName + "（" + Session().OperatorBadge + "），您好");
}

void TFrmUserMessage::TrayIconDblClick() {
  show();
  raise();
  // After ImgCloseClick there is no batch, so a click on the tray icon would only show the window.
  if (open_) {
    remaining_ = rows_.size() - pos_;
    ReadMsgWriteLog();
    // Opening the window ends the blinking even if messages are left; the operator reaches those
    // with the next button.
    setTrayLit(false);
  }
}

// Displays the row at pos_ and moves on. With three rows, the first two calls leave the next
// button enabled; the third finds remaining_ at 1, disables it and darkens the tray. A further
// call finds nothing left and returns early.
void TFrmUserMessage::ReadMsgWriteLog() {
  if (remaining_ <= 0 || !current()) {
    ImgNext->setVisible(false);
    ImgNextDisable->setVisible(true);
    setTrayLit(false);
    return;
  }
  if (remaining_ > 1) {
    ImgNext->setVisible(true);
    ImgNextDisable->setVisible(false);
  } else {
    ImgNext->setVisible(false);
    ImgNextDisable->setVisible(true);
    setTrayLit(false);
  }
  ReadMessage();
  // Must come before pos_ moves on, or the wrong row would be logged. When the window opens by
  // itself, being displayed does not yet count as read, and ImgCloseClick does the logging.
  if (!autoPopUp_) WriteMessageLog(rows_[pos_].number, rows_[pos_].system);
  ++pos_;
  --remaining_;
}

void TFrmUserMessage::ReadMessage() {
  const SystemMessage* m = current();
  if (!m) return;
  LblSender->setText(m->sender + "    " + m->date);
  LblMessage->setText(m->text);
  redtMSG->setReadOnly(false);
  redtMSG->clear();
  QTextCursor c(redtMSG->document());
  QTextCharFormat first;
  first.setForeground(palette().windowText());
  first.setFontPointSize(9);
  c.insertText(m->text, first);
  // The rich text is added below the plain text; a blank one adds no empty paragraph.
  if (!m->richText.trimmed().isEmpty()) {
    c.insertBlock();
    c.insertHtml(m->richText);
  }
  redtMSG->moveCursor(QTextCursor::Start);
  redtMSG->verticalScrollBar()->setValue(0);
  redtMSG->setReadOnly(true);
}

bool TFrmUserMessage::WriteMessageLog(qint64 number, const QString& system) {
  return service_.WriteMessageLog(number, system);
}

void TFrmUserMessage::ImgCloseClick() {
  // Has to run before rows_ is cleared. Here every row of the batch is logged, including those the
  // operator did not step to.
  if (autoPopUp_ && open_) {
    for (const SystemMessage& m : rows_) WriteMessageLog(m.number, m.system);
  }
  open_ = false;
  rows_.clear();
  pos_ = 0;
  remaining_ = 0;
  // Hidden, not destroyed: the poller fills the same window again on its next round.
  hide();
}

// ---------------------------------------------------------------- polling

namespace {
// Clears itself when the poller is deleted along with its parent, so the functions below never
// follow a dangling pointer.
QPointer<MessagePoller> g_poller;
}

MessagePoller::MessagePoller(QObject* parent) : QObject(parent) {
  connect(&MessageTimer, &QTimer::timeout, this, [this] { PollSystemMessages(); });
  // The pop-up is a window of its own: it goes when the program's loop ends,
  // while the application can still take a window apart. A poller owned by
  // the application itself would otherwise delete it among the application's
  // last children, after the window system is gone (a crash at exit).
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
      // Stopped first, since another tick would create the pop-up anew.
      MessageTimer.stop();
      delete popup_;
    });
}

// Deleted here, before the poller's own members go, because the pop-up refers to its service_.
MessagePoller::~MessagePoller() { delete popup_; }

void MessagePoller::PollSystemMessages() {
  try {
    if (!popup_) popup_ = new TFrmUserMessage(service_);
    service_.FlushPending();
    // Both reads that may throw come before setMessages, so a failed round leaves the pop-up's
    // current batch as it was.
    const QList<SystemMessage> rows = service_.UnreadMessages();
    popup_->setAutoPopUp(MessageParam("JY_XTXXSFZDTC", "N") == "Y");
    popup_->setMessages(rows);
    if (rows.isEmpty()) {
      popup_->setTrayLit(false);
      return;
    }
    popup_->setTrayLit(true);
    // The auto pop-up flag is already set at this point; ReadMsgWriteLog needs it to decide
    // whether to log the first message now.
    if (popup_->autoPopUp()) popup_->TrayIconDblClick();
  } catch (...) {
    // A broken view or a lost connection never interrupts the operator.
  }
}

MessagePoller* StartMessagePolling(QWidget* mainWindow) {
  MessagePoller* poller = g_poller;
  bool created = false;
  if (!poller) {
    // The parent owns the poller, so polling ends with the main window or, without one, with the
    // application.
    poller = new MessagePoller(mainWindow ? static_cast<QObject*>(mainWindow) : QCoreApplication::instance());
    created = true;
  }
  PollingSetting setting;
  try {
    Database& db = poller->service().connection();
    setting = ReadPollingSetting(db);
    // Ends the transaction the read may have opened, so none stays open between polls.
    db.rollback();
  } catch (...) {
    setting = PollingSetting();
  }
  const QString on = setting.on;
  const int interval = setting.interval;
  if (on != "Y") {
    if (created) delete poller;
    return nullptr;
  }
  g_poller = poller;
  // A repeated call reuses the poller and restarts its timer with the interval just read, in
  // milliseconds. The first timed poll comes after one full interval; PollSystemMessages can be
  // called for an earlier one.
  poller->MessageTimer.setInterval(interval);
  poller->MessageTimer.start();
  return poller;
}

MessagePoller* CurrentMessagePoller() { return g_poller; }

void PollSystemMessages() {
  if (g_poller) g_poller->PollSystemMessages();
}

}  // namespace his

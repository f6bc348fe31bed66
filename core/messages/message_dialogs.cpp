/*
 * Builds the program's message windows: an error dialog that unfolds to show details and a remark,
 * a one-line input dialog, and a notice that closes itself. In the error dialog, text passes
 * through TextLines for display and again on its way to PrintDetailLines, while saving hands the
 * original detail and the remark to SaveErrorMessage, which stores them in XT_ERROR0. Printing
 * reports failure by exception and the dialog turns it into a box; saving shows its own box and
 * returns false. The input dialog hands its answer over in members that are valid once it has
 * closed. The notice is positioned when created and again when shown, and only then does its
 * countdown begin.
 */
#include "core/messages/message_dialogs.h"

#include "core/db/transaction_guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/db/database.h"
#include "core/messages/messages.h"
#include "core/devices/printer_setup.h"
#include "core/session/session_state.h"
#include "core/session/data_module.h"
#include "core/session/sql_routines.h"

namespace his {

namespace {

// The caption doubles as the state of the dialog: btnDetailsClick compares the button's text with
// this constant to decide whether to unfold or fold.
const QString kShowDetails = QStringLiteral("详细情况>>>");
const QString kHideDetails = QStringLiteral("<<<详细情况");

// Centres by the size without the window frame. An odd remainder is rounded: 1024 - 301 = 723
// gives an offset of 362.
void CentreOn(QWidget* w, const QRect& area) {
  w->move(area.left() + qRound((area.width() - w->width()) / 2.0),
          area.top() + qRound((area.height() - w->height()) / 2.0));
}

// The available geometry leaves out taskbars and the like; the fixed rectangle is used only when
// no screen is known at all.
QRect ScreenArea(QWidget* w) {
  QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// Accepts all three kinds of line break; "\r\n" stands first in the pattern so that it counts as
// one break and not two. "a\r\nb\n" gives a and b, while "a\n\n" keeps one empty line after a.
// Empty text gives no lines, where split alone would give one.
QStringList TextLines(const QString& text) {
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QRegularExpression("\r\n|\r|\n"));
  // A closing line break does not start another line.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void PrintDetailLines(QPrinter& printer, const QStringList& lines) {
  if (!HasPrintDevice(printer)) throw std::runtime_error(QStringLiteral("没有可用的打印机").toStdString());
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error(QStringLiteral("无法开始打印任务").toStdString());
  painter.setFont(QFont(QStringLiteral("宋体"), 11, QFont::Bold));
  const int pageHeight = painter.viewport().height();
  const int lineHeight = painter.fontMetrics().height();
  int row = 0;  // line index on the current page
  for (const QString& line : lines) {
    const int y = 100 + 150 * row;
    // Paper sizes are small (the dialog prints on 15 mm): rather than drop
    // the lines below the paper's edge, carry on on a new page.
    if (row > 0 && y + lineHeight > pageHeight) {
      if (!printer.newPage()) {
        painter.end();
        throw std::runtime_error(QStringLiteral("无法开始新的一页").toStdString());
      }
      row = 0;
    }
    // The position is worked out again because row may just have been reset, which leaves y stale.
    // drawText expects the baseline, hence the added ascent.
    painter.drawText(50, 100 + 150 * row + painter.fontMetrics().ascent(), line);
    ++row;
  }
  if (!painter.end()) throw std::runtime_error(QStringLiteral("打印任务未能完成").toStdString());
}

// A blank remark is left out, so the stored text is then the detail alone. Returns true only after
// the commit; on a DbError the user has already seen the box when false comes back, so callers
// need not report it again.
bool SaveErrorMessage(const QString& remark, const QString& detail) {
  const SessionState& s = Session();
  const QString text = remark.trimmed().isEmpty() ? detail : remark + "\n" + "\r" + detail;
  try {
    TransactionGuard tx(HisDb());
    const qint64 id = GetSequenceNextVal(QStringLiteral("SQ_XT_ERROR0_E_ID00"));
    ExecSql(QStringLiteral(" Insert into XT_ERROR0(E_ID00,E_YGBH,E_NAME,E_JSJ0,E_XTDM,E_MSG0) ") +
                QStringLiteral(" Values(:E_ID00,:E_YGBH,:E_NAME,:E_JSJ0,:E_XTDM,:E_MSG0)"),
            {{":E_ID00", id},
             {":E_YGBH", s.OperatorId},
             {":E_NAME", s.OperatorName},
             {":E_JSJ0", s.HostName},
             {":E_XTDM", s.SystemCode},
             {":E_MSG0", text}});
    tx.commit();
    return true;
  } catch (const DbError& e) {
    ShowErrorBox(e.text());
    return false;
  }
}

// --- TfrmMessage -----------------------------------------------------------

TfrmMessage::TfrmMessage(const QString& caption, const QString& summary, const QString& detail, bool expand,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), detail_(detail), expand_(expand) {
  setObjectName("frmMessage");
  setWindowTitle(caption);
  setFixedSize(kWidth, kCollapsedHeight);

  Image1 = new QLabel(this);
  Image1->setGeometry(10, 12, 32, 32);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

  MemoMsg = new QPlainTextEdit(this);
  MemoMsg->setObjectName("MemoMsg");
  MemoMsg->setGeometry(50, 8, 278, 88);
  MemoMsg->setReadOnly(true);
  MemoMsg->setFrameShape(QFrame::NoFrame);
  MemoMsg->setFocusPolicy(Qt::NoFocus);
  QPalette memoPalette = MemoMsg->palette();
  // Gives the read-only field the window's colour, so that the summary looks like a label.
  memoPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
  MemoMsg->setPalette(memoPalette);
  MemoMsg->setPlainText(TextLines(summary).join('\n'));

  auto button = [this](const QString& name, const QString& text, int x, int w) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(x, 104, w, 28);
    return b;
  };
  btnDetails = button("btnDetails", kShowDetails, 8, 96);
  btnPrint = button("btnPrint", QStringLiteral("打印(&P)"), 108, 70);
  Button1 = button("Button1", QStringLiteral("保存(&S)"), 182, 70);
  btnOK = button("btnOK", QStringLiteral("确定(&Q)"), 256, 72);
  btnOK->setDefault(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Placed just below the folded height, so the panel comes into view only when the dialog grows.
  Panel1->setGeometry(4, kCollapsedHeight, kWidth - 8, kExpandedHeight - kCollapsedHeight - 4);
  Panel1->hide();
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(2, 2, 2, 2);
  Splitter1 = new QSplitter(Qt::Vertical, Panel1);
  memoMsgDetails = new QPlainTextEdit(Splitter1);
  memoMsgDetails->setObjectName("memoMsgDetails");
  memoMsgDetails->setReadOnly(true);
  memoMsgDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoMsgDetails->setPlainText(TextLines(detail).join('\n'));
  mnoUser = new QPlainTextEdit(Splitter1);
  mnoUser->setObjectName("mnoUser");
  mnoUser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette remarkPalette = mnoUser->palette();
  remarkPalette.setColor(QPalette::Text, QColor(128, 0, 0));
  mnoUser->setPalette(remarkPalette);
  Splitter1->setStretchFactor(0, 2);
  Splitter1->setStretchFactor(1, 1);
  layout->addWidget(Splitter1);

  connect(btnDetails, &QPushButton::clicked, this, &TfrmMessage::btnDetailsClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmMessage::btnPrintClick);
  connect(Button1, &QPushButton::clicked, this, &TfrmMessage::Button1Click);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmMessage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events can come again, for instance after hiding. Without this check the dialog would
  // fold up and jump back to the centre each time.
  if (shownOnce_) return;
  shownOnce_ = true;
  setFixedSize(kWidth, kCollapsedHeight);
  CentreOn(this, ScreenArea(this));
  btnOK->setFocus();
  // Goes through the button so that caption, size and panel change together. The dialog was
  // centred at its folded size, so it grows downwards from there.
  if (expand_) btnDetails->click();
}

void TfrmMessage::btnDetailsClick() {
  if (btnDetails->text() == kShowDetails) {
    btnDetails->setText(kHideDetails);
    setFixedSize(kWidth, kExpandedHeight);
    Panel1->show();
    // Filled in only when blank, so a remark already typed survives folding and unfolding. Once
    // unfolded, the remark is no longer blank and is saved along with the detail.
    if (mnoUser->toPlainText().trimmed().isEmpty()) mnoUser->setPlainText(QStringLiteral("建议："));
  } else {
    btnDetails->setText(kShowDetails);
    Panel1->hide();
    setFixedSize(kWidth, kCollapsedHeight);
  }
}

void TfrmMessage::btnPrintClick() {
  // Has to come before printing starts, because PrintDetailLines takes the page height from the
  // painter and breaks pages by it.
  SetPrinterPaperSize(150, 150);
  try {
    PrintDetailLines(CurrentPrinter(), TextLines(memoMsgDetails->toPlainText()));
  } catch (const std::exception& e) {
    ShowErrorBox(QStringLiteral("打印时出错！") + QString::fromStdString(e.what()));
  }
}

// Saves detail_ as it was passed in, not the memo's text with its normalised line breaks.
void TfrmMessage::Button1Click() { SaveErrorMessage(mnoUser->toPlainText(), detail_); }

// --- TfrmInputDialog -------------------------------------------------------

TfrmInputDialog::TfrmInputDialog(const QString& prompt, const QString& initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmInputDialog");
  setWindowTitle(QStringLiteral("输入框"));

  LblPrompt = new QLabel(prompt, this);
  LblPrompt->setObjectName("LblPrompt");
  LblPrompt->setWordWrap(true);
  edtInput = new QLineEdit(initial, this);
  edtInput->setObjectName("edtInput");
  BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  BtnCancel->setObjectName("BtnCancel");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblPrompt);
  layout->addWidget(edtInput);
  layout->addLayout(buttons);
  // Keeps the dialog at the size its layout asks for, so it follows the length of the prompt and
  // the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  edtInput->setMinimumWidth(260);

  // A new charge count is a number of times: digits only, however it is
  // entered (typed, pasted or through the input method).
  if (prompt.trimmed().contains(QStringLiteral("新收费次数")))
    edtInput->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtInput));
  edtInput->installEventFilter(this);

  connect(BtnOK, &QPushButton::clicked, this, &TfrmInputDialog::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TfrmInputDialog::BtnCancelClick);
}

// Enter in the field would otherwise press the default button at once. Here it only moves the
// focus to OK and is swallowed, so a second Enter is needed to confirm.
bool TfrmInputDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtInput && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      BtnOK->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ok_ is kept apart from the text so that a confirmed empty answer differs from a cancelled one.
void TfrmInputDialog::BtnOKClick() {
  result_ = edtInput->text().trimmed();
  ok_ = true;
  accept();
}

void TfrmInputDialog::BtnCancelClick() { reject(); }

// Escape and closing the window end up here as well as the cancel button, so each way out other
// than OK leaves an empty result.
void TfrmInputDialog::reject() {
  result_.clear();
  ok_ = false;
  QDialog::reject();
}

// --- TFrmMsgBox ------------------------------------------------------------

TFrmMsgBox::TFrmMsgBox(QWidget* mainWindow, const QString& text, const QString& position, int seconds)
    : QWidget(mainWindow ? mainWindow->window() : nullptr, Qt::Tool) {
  setObjectName("FrmMsgBox");
  // The window deletes itself on closing, so it must be created with new and not used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // The cashier keeps typing where he was while the notice is up.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QStringLiteral("友情提示"));
  resize(604, 220);

  mmo1 = new QTextEdit(this);
  mmo1->setObjectName("mmo1");
  mmo1->setReadOnly(true);
  mmo1->setFrameShape(QFrame::NoFrame);
  mmo1->setFont(QFont(QStringLiteral("幼圆"), 20, QFont::Bold));
  QPalette p = mmo1->palette();
  p.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Button));
  mmo1->setPalette(p);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mmo1);
  mmo1->setPlainText(text);
  // Alignment applies to the selected paragraphs, so everything is selected first; moving the
  // cursor afterwards removes the selection.
  mmo1->selectAll();
  mmo1->setAlignment(Qt::AlignCenter);
  mmo1->moveCursor(QTextCursor::Start);

  tmr1 = new QTimer(this);
  tmr1->setInterval(1000);
  connect(tmr1, &QTimer::timeout, this, &TFrmMsgBox::tmr1Timer);
  // Zero or negative values count as one second.
  countdown_ = seconds < 1 ? 1 : seconds;

  mainWindow_ = mainWindow ? mainWindow->window() : nullptr;
  position_ = position;
  place();
}

// Places the window, frame included, on the main window's frame (on the
// screen without a main window). Called again once shown, when the frame
// of the window is known.
void TFrmMsgBox::place() {
  const QRect area = mainWindow_ ? mainWindow_->frameGeometry() : ScreenArea(this);
  const QSize size = frameGeometry().size();
  // QRect::right() is left + width - 1, hence the + 1. On an area from 0 with width 1000, a window
  // 604 wide goes to 999 + 1 - 604 = 396 and ends exactly at the edge.
  if (position_ == QLatin1String("1"))
    move(area.right() + 1 - size.width(), area.bottom() + 1 - size.height());
  else
    move(area.left() + qRound((area.width() - size.width()) / 2.0),
         area.top() + qRound((area.height() - size.height()) / 2.0));
}

void TFrmMsgBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  place();
  setWindowTitle(QStringLiteral("友情提示 "));
  // A repeated show event does not restart the running timer.
  if (!tmr1->isActive()) tmr1->start();
}

// The title shows the number before it is lowered, and the window closes on the tick that shows 0.
// Starting from 3, the ticks show 3, 2, 1 and 0, so it closes on the fourth.
void TFrmMsgBox::tmr1Timer() {
  setWindowTitle(QStringLiteral("友情提示 ") + QString::number(countdown_) + QStringLiteral(" 秒"));
  if (countdown_ > 0)
    --countdown_;
  else
    close();
}

void TFrmMsgBox::closeEvent(QCloseEvent* event) {
  // Deletion on closing happens later, from the event loop; stopping the timer keeps another tick
  // from arriving before then.
  tmr1->stop();
  QWidget::closeEvent(event);
}

}  // namespace his

/*
 * Counts the receipts used and voided within a number range and prints the result as a report. The
 * constructor loads the receipt types and the paper size, the query fills the read-only fields,
 * and the print copies what is on screen into a layout. The Print button ties the steps together:
 * a successful query enables it, and a change of type or range disables it, so the printed counts
 * belong to the range shown.
 */
#include "printing/receipt_usage_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"

namespace his::printing {

TfrmZYSF_ZYPJSYHXQK::TfrmZYSF_ZYPJSYHXQK(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYPJSYHXQK"));
  setWindowTitle(QStringLiteral("住院收费票据使用核销情况"));
  // The window is deleted when closed, so no pointer to it may be kept beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("住院收费票据使用核销情况"), this);
  title->setAlignment(Qt::AlignCenter);
  root->addWidget(title);
  auto* grid = new QGridLayout;
  ECbBox = new QComboBox(this);
  ECbBox->setObjectName(QStringLiteral("ECbBox"));
  // The object name equals the member name, so a field can be found by name from outside the
  // class. Read-only fields are filled by code alone.
  const auto edit = [this](const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
  };
  edYear = edit("edYear");
  edYue = edit("edYue");
  Edit3 = edit("Edit3");
  Edit4 = edit("Edit4");
  edTZR = edit("edTZR", true);
  edQSPJH = edit("edQSPJH");
  edZZPJH = edit("edZZPJH");
  // Letters and digits only; the pattern also accepts an empty field, so a blank number reaches
  // the query and has to be judged there.
  for (QLineEdit* e : {edQSPJH, edZZPJH})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), e));
  edPJSYS = edit("edPJSYS", true);
  edPJSYJE = edit("edPJSYJE", true);
  edPJZFS = edit("edPJZFS", true);
  mPJZFHM = new QPlainTextEdit(this);
  mPJZFHM->setObjectName(QStringLiteral("mPJZFHM"));
  mPJZFHM->setReadOnly(true);
  int row = 0;
  // Places label and field pairs side by side and then moves to the next row. The line with the
  // year has four pairs and fills columns 0 to 7. The row counter is captured by reference, so the
  // order of the calls below is the order on screen.
  const auto line = [&](std::initializer_list<std::pair<const char*, QWidget*>> items) {
    int col = 0;
    for (const auto& [label, w] : items) {
      grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, col++);
      grid->addWidget(w, row, col++);
    }
    ++row;
  };
  line({{"票据类型", ECbBox}});
  line({{"年", edYear}, {"月", edYue}, {"共", Edit3}, {"册,第", Edit4}});
  line({{"填制人", edTZR}});
  line({{"收费票据起讫号", edQSPJH}, {"号 至", edZZPJH}});
  line({{"使用", edPJSYS}, {"份 金额", edPJSYJE}});
  line({{"作废", edPJZFS}, {"份 号码", mPJZFHM}});
  root->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
  BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
  BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit}) buttons->addWidget(b);
  root->addLayout(buttons);
  // Nothing has been counted yet, so there is nothing to print.
  BtnPrint->setEnabled(false);

  // A database error does not stop the window from opening. It is turned into the same error text
  // that ReadReturnPaper can deliver in its result, so one message box below covers both cases.
  try {
    // The type's number is stored as the item's data and its name as the visible text: the query
    // reads the number back, the report title uses the name.
    QSqlQuery q = HisDb().select(
        QStringLiteral("select PLBH00, PLMC00 from BM_PJLXB0 where PLBH00 in (3, 8) order by PLBH00"));
    while (q.next()) ECbBox->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    paper_ = cashier::ReadReturnPaper(HisDb());
  } catch (const DbError& e) {
    paper_.error = QStringLiteral("参数设置错误，请与管理员联系!");
    Q_UNUSED(e);
  }
  if (!paper_.error.isEmpty()) ShowCaptionedBox(QStringLiteral("错误"), paper_.error, BoxError);
  edTZR->setText(Session().OperatorName);
  // Connected only after the box was filled, so loading the types does not trigger it. Print is
  // disabled explicitly because clearing a field that is already empty sends no textChanged
  // signal.
  connect(ECbBox, &QComboBox::currentIndexChanged, this, [this] {
    edQSPJH->clear();
    edZZPJH->clear();
    BtnPrint->setEnabled(false);
  });
  // The counts hold only for the range they were made for, so any edit of either end calls for a
  // new query. The old figures stay visible but cannot be printed.
  for (QLineEdit* e : {edQSPJH, edZZPJH})
    connect(e, &QLineEdit::textChanged, this, [this] { BtnPrint->setEnabled(false); });
  connect(BtnQuery, &QPushButton::clicked, this, &TfrmZYSF_ZYPJSYHXQK::BtnQueryClick);
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  edYear->setFocus();
}

void TfrmZYSF_ZYPJSYHXQK::BtnQueryClick() {
  cashier::ReceiptUsage u;
  try {
    u = cashier::CountReceiptUsage(HisDb(), ECbBox->currentData().toInt(), edQSPJH->text(), edZZPJH->text());
  } catch (const DbError& e) {
    // Returns before any result field is touched, so the figures of an earlier query remain.
    return ShowDbError(QStringLiteral("错误"), QStringLiteral("统计票据使用情况出错."), e.text());
  }
  // A refusal is a rejected input, not a database error. The result also says which end of the
  // range is at fault, and the cursor goes there.
  if (!u.refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("错误！"), u.refusal, BoxError);
    (u.focusLast ? edZZPJH : edQSPJH)->setFocus();
    return;
  }
  edPJSYS->setText(u.usedCount);
  edPJSYJE->setText(u.usedAmount);
  edPJZFS->setText(QString::number(u.voidedCount));
  // One voided number per line; the print takes this text over with its line breaks.
  mPJZFHM->setPlainText(u.voided.join(QLatin1Char('\n')));
  // The only place that enables printing, reached only after every result field has been filled.
  BtnPrint->setEnabled(true);
}

TFormRpPreview* TfrmZYSF_ZYPJSYHXQK::BtnPrintClick() {
  try {
    LayoutForm form(QStringLiteral("TfrmZYSF_ZYPJSYHXQK_print"));
    // The first page of the layout is the one printed, so the layout must have at least one; its
    // name addresses both the page setup and the preview.
    const QString page = form.layout().pages.front().name;
    // The size and side margins were read when the window opened, so a changed setting takes
    // effect after reopening it. The remaining setup fields keep their defaults.
    PageSetup setup;
    setup.width = paper_.width;
    setup.height = paper_.height;
    setup.left = paper_.left;
    setup.right = paper_.right;
    form.SetPageSetup(page, setup);
    form.SetValue(QStringLiteral("qrlbTitle"), Session().HospitalName + ECbBox->currentText() + QStringLiteral("使用核销情况"));
    // Year "2024" and month "5" give "2024年5月". Both are free text that is not checked and plays
    // no part in the count, so editing them does not disable Print.
    form.SetValue(QStringLiteral("qrlbNY"), edYear->text().trimmed() + QStringLiteral("年") + edYue->text().trimmed() +
                                                QStringLiteral("月"));
    form.SetValue(QStringLiteral("qrlbGC"), Edit3->text().trimmed());
    form.SetValue(QStringLiteral("qrlbDC"), Edit4->text().trimmed());
    form.SetValue(QStringLiteral("qrlbTZR"), Session().OperatorName);
    form.SetValue(QStringLiteral("qrlbQSH"), edQSPJH->text());
    form.SetValue(QStringLiteral("qrlbZZH"), edZZPJH->text());
    // The figures come from the screen and are not counted again, so the report shows what the
    // operator saw.
    form.SetValue(QStringLiteral("qrlbSYS"), edPJSYS->text());
    form.SetValue(QStringLiteral("qrlbSYJE"), edPJSYJE->text());
    form.SetValue(QStringLiteral("qrlbZFS"), edPJZFS->text());
    form.SetValue(QStringLiteral("qrrtZFS"), mPJZFHM->toPlainText());
    BillPreviewRequest r;
    r.kind = QStringLiteral("1");
    r.hideOverprintBox = true;
    return form.Preview(page, r);
  } catch (const LayoutError& e) {
    // Only layout errors are handled here; the caller then receives nullptr instead of a preview
    // window.
    ShowLayoutError(e);
  }
  return nullptr;
}

}  // namespace his::printing

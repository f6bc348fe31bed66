/*
 * Shows the cashier both halves of a split and records the choice. The caller's setters hold the
 * amounts, code and document numbers until LoadDBZSplit puts them on screen and reads the name,
 * quota and item lines through LoadDBZSplitView. Each button ends in finishWith, but settling
 * apart first has to pass the check that the two parts add up to the total.
 */
#include "settlement/dbz_split_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "settlement/dbz_split_service.h"

namespace his::settlement {

namespace {

QTableWidget* LinesGrid(QWidget* parent) {
  auto* grid = new QTableWidget(0, 2, parent);
  grid->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("金额")});
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->hide();
  return grid;
}

// The row count is set first, so loading again leaves no rows of an earlier split. The grid owns
// the items it is given.
void FillLines(QTableWidget* grid, const QList<DBZSplitLine>& lines) {
  grid->setRowCount(lines.size());
  for (int r = 0; r < lines.size(); ++r) {
    grid->setItem(r, 0, new QTableWidgetItem(lines[r].name));
    auto* amount = new QTableWidgetItem(lines[r].amount.toString(2));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(r, 1, amount);
  }
}

// Document numbers arrive as text and are rounded to a whole number, so "101" gives 101.
qint64 DocumentNo(const QString& text) { return qRound64(StrToFloatSafe(text)); }

}  // namespace

TFrmZYSF_DBZSJCF::TFrmZYSF_DBZSJCF(QWidget* parent, Database* db) : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("单病种数据拆分"));
  auto* fields = new QGridLayout;
  // Each logical column takes two grid columns, the caption and its field: column 2 puts the
  // caption at 4 and the field at 5.
  const auto edit = [&](const char* caption, int row, int column) {
    auto* e = new QLineEdit(this);
    e->setReadOnly(true);
    fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column * 2);
    fields->addWidget(e, row, column * 2 + 1);
    return e;
  };
  Ed_DBZBM0 = edit("单病种编码:", 0, 0);
  Ed_DBZMC0 = edit("单病种名称:", 0, 1);
  Ed_DBZDE0 = edit("医保定额:", 0, 2);
  Ed_BRZFY0 = edit("总费用:", 1, 0);
  Ed_DBZFY0 = edit("单病种费用:", 1, 1);
  Ed_FBZFY0 = edit("非单病种费用:", 1, 2);

  Grid_DBZ = LinesGrid(this);
  Grid_FDBZ = LinesGrid(this);
  auto* lists = new QHBoxLayout;
  for (auto [caption, grid] : {std::pair{"单病种费用列表", Grid_DBZ}, std::pair{"非单病种费用列表", Grid_FDBZ}}) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), this);
    (new QVBoxLayout(box))->addWidget(grid);
    lists->addWidget(box);
  }

  Button_FKJS = new QPushButton(QStringLiteral("分开结算"), this);
  Button_HBJS = new QPushButton(QStringLiteral("合并结算"), this);
  Button_TC = new QPushButton(QStringLiteral("取消结算"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {Button_FKJS, Button_HBJS, Button_TC}) {
    // Without this, QDialog could make one of the buttons the default that Enter presses, and a
    // stray key would choose how to settle.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(lists);
  layout->addLayout(buttons);
  resize(760, 460);

  connect(Button_FKJS, &QPushButton::clicked, this, &TFrmZYSF_DBZSJCF::Button_FKJSClick);
  // Settling together or cancelling needs no check of the amounts, so both close the dialog at
  // once.
  connect(Button_HBJS, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("1")); });
  connect(Button_TC, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("0")); });
}

// Call it after the setters: it shows their values as they are now and does not follow later
// changes.
void TFrmZYSF_DBZSJCF::LoadDBZSplit(qint64 stayId) {
  Ed_DBZBM0->setText(code_);
  Ed_BRZFY0->setText(total_.toString(2));
  Ed_DBZFY0->setText(diseaseAmount_.toString(2));
  Ed_FBZFY0->setText(otherAmount_.toString(2));
  const DBZSplitView v = LoadDBZSplitView(db_ ? *db_ : HisDb(), stayId, code_, DocumentNo(diseaseDoc_),
                                          DocumentNo(otherDoc_));
  // A disease that was not found leaves name and quota blank, so a missing quota does not look
  // like a quota of 0.
  Ed_DBZMC0->setText(v.diseaseFound ? v.diseaseName : QString());
  Ed_DBZDE0->setText(v.diseaseFound ? PlainAmountText(v.quota) : QString());
  FillLines(Grid_DBZ, v.diseaseLines);
  FillLines(Grid_FDBZ, v.otherLines);
}

void TFrmZYSF_DBZSJCF::Button_FKJSClick() {
  // With a total of 1000.00 and parts of 600.00 and 399.99 the difference is 0.01, so the message
  // appears and the dialog stays open for another choice. The message shows the unrounded
  // difference.
  if (!DBZSplitDifference(total_, diseaseAmount_, otherAmount_).isZero()) {
    ShowMessageBox(QStringLiteral("总费用<>单病种费用+非单病种费用,无法分开结算！") +
                       PlainAmountText(total_ - diseaseAmount_ - otherAmount_),
                   BoxPlain);
    return;
  }
  finishWith(QStringLiteral("2"));
}

void TFrmZYSF_DBZSJCF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Button_FKJS->setFocus();
}

void TFrmZYSF_DBZSJCF::finishWith(const QString& result) {
  // All three buttons accept the dialog, the cancelling one too, so callers must go by Result()
  // and not by the dialog's return code.
  result_ = result;
  accept();
}

}  // namespace his::settlement

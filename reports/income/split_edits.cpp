/*
 * Adds the split sizes and a check box above a report's grid and keeps the edits, the session and
 * the window's spec in step. ShowSplitEdits carries the session's values out to the window,
 * ApplySplitEdits checks the edits and carries them back. AddSplitEdits must have run first,
 * because the other functions find its controls by name.
 */
#include "reports/income/split_edits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/messages/messages.h"

namespace his::income {

using report_framework::Control;
using report_framework::TfrmReportWindow;

// Only "N" turns splitting off; a blank setting counts as on.
bool SplitSession::splits() const { return on->trimmed() != QLatin1String("N"); }

void AddSplitEdits(TfrmReportWindow& w, QBoxLayout* box, SplitSession (*session)()) {
  auto* row = new QWidget(&w);
  row->setObjectName(QStringLiteral("SplitPanel"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new QLabel(QStringLiteral("拆分列数        拆分行数"), row));
  for (const char* name : {"edcfls", "edcfhs"}) {
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QString::fromLatin1(name));
    // The pattern also accepts a blank and zeros, which is why ApplySplitEdits has to test for
    // both.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setMaximumWidth(50);
    line->addWidget(edit);
  }
  auto* shown = new QCheckBox(QStringLiteral("显示拆分后数据"), row);
  shown->setObjectName(QStringLiteral("CBCFHSJ"));
  line->addWidget(shown);
  line->addStretch(1);
  // Inserting at the grid's index puts the row just above it. The grid must already be in `box`;
  // otherwise the index is -1 and the row lands at the end.
  box->insertWidget(box->indexOf(w.DBGridEh1), row);
  // clicked comes from the user and not from setChecked, so ShowSplitAfterRun can set the box
  // without starting this handler.
  QObject::connect(shown, &QCheckBox::clicked, &w, [&w, session](bool on) {
    const SplitSession s = session();
    const bool show = on && s.splits() && w.SplitApplies();
    if (show && (!ApplySplitEdits(w, s) || !w.FillSplitSheet())) return;
    w.ShowSplitSheet(show);
  });
}

void ShowSplitEdits(TfrmReportWindow& w, const SplitSession& s) {
  Control<QWidget>(w, "SplitPanel")->setVisible(s.splits());
  Control<QLineEdit>(w, "edcfls")->setText(QString::number(*s.columns));
  Control<QLineEdit>(w, "edcfhs")->setText(QString::number(*s.rows));
  w.mutableSpec().split.columnsPerSheet = s.splits() ? *s.columns : 0;
  w.mutableSpec().split.rowsPerSheet = *s.rows;
}

bool ApplySplitEdits(TfrmReportWindow& w, const SplitSession& s) {
  if (!s.splits()) return true;
  const struct {
    const char* name;
    const char *blank, *zero;
    int* value;
  } edits[] = {{"edcfls", "拆分列数不能为空，请重新输入！", "拆分列数不能为0，请重新输入！", s.columns},
               {"edcfhs", "拆分行数不能为空，请重新输入！", "拆分行数不能为0，请重新输入！", s.rows}};
  // Both edits are checked before either is stored, so 12 columns with blank rows leaves the
  // session and the spec as they were.
  int values[2] = {0, 0};
  for (size_t i = 0; i < 2; ++i) {
    QLineEdit* edit = Control<QLineEdit>(w, edits[i].name);
    const QString text = edit->text().trimmed();
    values[i] = text.toInt();
    if (text.isEmpty() || values[i] == 0) {
      ShowInfoBox(QString::fromUtf8(text.isEmpty() ? edits[i].blank : edits[i].zero));
      edit->setFocus();
      return false;
    }
  }
  *s.columns = values[0];
  *s.rows = values[1];
  w.mutableSpec().split.columnsPerSheet = values[0];
  w.mutableSpec().split.rowsPerSheet = values[1];
  return true;
}

void ShowSplitAfterRun(TfrmReportWindow& w, const SplitSession& s) {
  auto* shown = Control<QCheckBox>(w, "CBCFHSJ");
  const bool split = s.splits() && w.Result->rowCount() > 0 && w.SplitApplies();
  // If the sheet cannot be filled, the box is cleared and the grid is shown, so box and display
  // agree.
  if (split && w.FillSplitSheet()) {
    shown->setChecked(true);
    w.ShowSplitSheet(true);
  } else {
    shown->setChecked(false);
    w.ShowSplitSheet(false);
  }
}

bool SplitSheetShown(const TfrmReportWindow& w, const SplitSession& s) {
  return s.splits() && w.SplitApplies() && Control<QCheckBox>(w, "CBCFHSJ")->isChecked();
}

}  // namespace his::income

/*
 * Presents the stored reports as a tree, builds an input control for each parameter row that takes
 * one, runs the chosen report and passes its rows to the printing code. Choosing a node empties
 * the panel, loads report_ and fills controls_, which is keyed by the parameter's number. Focus
 * moves, value checks and reading all walk report_.params and look the widget up in that map, so
 * report_ and controls_ must change together. A run goes from the check through the reading of
 * values and RunIntegratedReport to preview; a missing value or a failed run ends it with a
 * message.
 */
#include "report_framework/integrated_report_form.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/layout.h"
#include "printing/layout_form.h"
#include "printing/report_filler.h"
#include "printing/rp_preview_form.h"
#include "printing/templates/template_param_form.h"
#include "printing/templates/template_sql.h"

namespace his::report_framework {

namespace {

// Holds the report's id on a report node and an empty string on a group node. It is kept apart
// from Qt::UserRole, where the expand and collapse handlers store 2 or 1.
constexpr int kReportRole = Qt::UserRole + 1;

QFont songti() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSize(9);
  return f;
}

// A caption of ten characters: longer ones cut, shorter ones right-aligned by blanks.
QString tenCharacters(const QString& caption) { return caption.left(10).rightJustified(10, QLatin1Char(' ')); }

}  // namespace

TFrmBB_FORM::TFrmBB_FORM(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  setObjectName(QStringLiteral("FrmBB_FORM"));
  setWindowTitle(QStringLiteral("集成报表"));
  // Closing destroys the window, so a pointer to it must not be used after 取消.
  setAttribute(Qt::WA_DeleteOnClose);
  Treereport = new QTreeWidget(this);
  Treereport->setObjectName(QStringLiteral("Treereport"));
  Treereport->setHeaderHidden(true);
  Treereport->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Treereport->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The filter sees the tree's keys before the tree does, which is how Enter can choose a node and
  // the arrows can empty the panel.
  Treereport->installEventFilter(this);
  GroupBox1 = new QGroupBox(QStringLiteral("报表参数"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setMinimumSize(320, 300);
  auto* Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  BitBtn1 = new QPushButton(QStringLiteral("确定"), Panel2);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(QStringLiteral("取消"), Panel2);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn1->setEnabled(false);
  auto* buttons = new QHBoxLayout(Panel2);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* right = new QVBoxLayout;
  right->addWidget(GroupBox1, 1);
  right->addWidget(Panel2);
  auto* root = new QHBoxLayout(this);
  root->addWidget(Treereport, 1);
  root->addLayout(right, 2);
  connect(Treereport, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreereportChoose(item); });
  connect(Treereport, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) { item->setData(0, Qt::UserRole, 2); });
  connect(Treereport, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setData(0, Qt::UserRole, 1); });
  connect(BitBtn1, &QPushButton::clicked, this, &TFrmBB_FORM::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

// A window can be shown many times; shown_ lets only the first showing load the list. FormShow
// sets the flag itself, so a direct call before the window appears also prevents a second load.
void TFrmBB_FORM::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) FormShow();
}

void TFrmBB_FORM::FormShow() {
  shown_ = true;
  Treereport->clear();
  report_ = {};
  // clear() has deleted the nodes, so a pointer to one of them must not be kept.
  currentNode_ = nullptr;
  clearPanel();
  try {
    // Groups are made by comparing neighbours only, which relies on the list's order: types A, A,
    // B give two groups.
    QTreeWidgetItem* group = nullptr;
    QString previous;
    for (const IntegratedReportEntry& e : ListIntegratedReports(db_, Session().OperatorId)) {
      // A type that comes again after another starts a group of its own.
      if (!group || e.type != previous) {
        group = new QTreeWidgetItem(Treereport, {e.typeName});
        // The empty id is what TreereportChoose recognises a group by.
        group->setData(0, kReportRole, QString());
        previous = e.type;
      }
      auto* node = new QTreeWidgetItem(group, {e.name});
      node->setData(0, kReportRole, e.id);
    }
    db_.rollback();
  } catch (const DbError& e) {
    // Rolled back before the message appears, so the transaction is not held while the user reads
    // it.
    db_.rollback();
    ShowDbError(QStringLiteral("集成报表"), QStringLiteral("读取报表目录失败!"), e.text());
  }
  Treereport->expandAll();
}

void TFrmBB_FORM::clearPanel() {
  for (QObject* child : GroupBox1->children())
    if (child->isWidgetType()) delete child;
  // The map holds plain pointers to widgets owned by GroupBox1, so its entries must go whenever
  // those widgets do.
  controls_.clear();
  GroupBox1->setTitle(QStringLiteral("报表参数"));
}

// A number without a control gives nullptr, which callers take as a parameter with nothing to
// enter.
QWidget* TFrmBB_FORM::Control(int number) const {
  const auto it = controls_.find(number);
  return it == controls_.end() ? nullptr : it->second;
}

// The old panel and report go first, so that a load that fails leaves no earlier report behind to
// be run. Each failing path also disables 确定 again, and BitBtn1Click checks report_.found besides.
void TFrmBB_FORM::TreereportChoose(QTreeWidgetItem* item, bool byEnter) {
  if (!item) return;
  clearPanel();
  report_ = {};
  const QString id = item->data(0, kReportRole).toString();
  if (id.isEmpty()) {
    BitBtn1->setEnabled(false);
    // The event filter consumes Enter, so folding a group by keyboard has to be done here; a click
    // leaves the folding to the tree.
    if (byEnter) item->setExpanded(!item->isExpanded());
    return;
  }
  currentNode_ = item;
  BitBtn1->setEnabled(true);
  try {
    report_ = LoadIntegratedReport(db_, id);
    db_.rollback();
  } catch (const IntegratedReportError& e) {
    db_.rollback();
    BitBtn1->setEnabled(false);
    ShowWarningBox(e.text());
    return;
  } catch (const DbError& e) {
    db_.rollback();
    BitBtn1->setEnabled(false);
    ShowDbError(QStringLiteral("集成报表"), QStringLiteral("读取报表失败!"), e.text());
    return;
  }
  if (!report_.found) {
    BitBtn1->setEnabled(false);
    ShowWarningBox(QStringLiteral("自定义报表不存在!"));
    return;
  }
  GroupBox1->setTitle(report_.name);
  buildPanel();
}

// Places the rows by fixed coordinates, 30 pixels apart: the first label stands at 30, the second
// at 60, each control 5 pixels above its label. A parameter without a control takes up no space.
void TFrmBB_FORM::buildPanel() {
  int top = 30;
  QWidget* first = nullptr;
  for (const IntegratedParam& p : report_.params) {
    if (!p.hasControl()) continue;
    auto* caption = new QLabel(tenCharacters(p.caption), GroupBox1);
    caption->setFont(songti());
    caption->setGeometry(50, top, 75, 21);
    // The panel is normally visible already, and Qt keeps a child added to a visible parent hidden
    // until it is shown.
    caption->show();
    QWidget* control = nullptr;
    switch (p.editorKind) {
      case 1:
      case 2:
        control = new QLineEdit(GroupBox1);
        break;
      case 3: {
        // Starts at today and always holds a date, which is why satisfied() passes date edits
        // unchecked.
        auto* d = new QDateEdit(QDate::currentDate(), GroupBox1);
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
        control = d;
        break;
      }
      // The first column is the value handed to the report, the second the text shown; a single
      // column serves as both. A row "01", "内科" shows 内科 and sends "01". Values and items are
      // added in step, so an item's index finds its value.
      case 4: {
        auto* box = new TExpandComboBox(GroupBox1);
        try {
          const GridRowSet rows = printing::RunStoredSelect(db_, p.lookup);
          QStringList values;
          for (int r = 0; r < rows.rowCount(); ++r) {
            values << rows.text(r, 0).trimmed();
            box->addItem(rows.fieldCount() > 1 ? rows.text(r, 1).trimmed() : rows.text(r, 0).trimmed());
          }
          box->setValues(values);
          // Adding items to an empty combo box selects the first one. Clearing the choice makes
          // the user pick, and lets the required check notice when nobody did.
          box->setCurrentIndex(-1);
        } catch (const std::exception& e) {
          ShowCaptionedBox(QStringLiteral("辅助框编辑"), QStringLiteral("无效的SQL语句：") + p.lookup, BoxWarning);
        }
        control = box;
        break;
      }
      case 5: {
        auto* e = new TInputEditBDE(GroupBox1);
        e->setFrame(false);
        e->setDataBaseName(QStringLiteral("His_DB"));
        e->InputFieldIndex = svPYM;
        // An empty answer means the look-up was set up. Otherwise the stored SQL is shown and the
        // control still goes on the panel.
        if (const QString why = printing::SetUpStoredLookup(db_, e, p.lookup); !why.isEmpty())
          ShowCaptionedBox(QStringLiteral("辅助框编辑"), QStringLiteral("无效的SQL语句：") + p.lookup, BoxWarning);
        control = e;
        break;
      }
      default:
        break;
    }
    if (control) {
      control->setObjectName(QStringLiteral("param%1").arg(p.number));
      control->setFont(songti());
      control->setGeometry(125, top - 5, 161, 21);
      // Needed for Enter to move on to the next parameter and for the check when a look-up loses
      // focus.
      control->installEventFilter(this);
      control->show();
      // Numbers must be unique within a report, as a second row with the same number would take
      // over this entry.
      controls_[p.number] = control;
      // Focus is given only when the very first parameter row has a control of its own; otherwise
      // it stays where it was.
      if (!first && &p == &report_.params.front()) first = control;
    }
    top += 30;
  }
  if (first) first->setFocus();
}

// Returns a pair: the value goes to the report's SQL or procedure, the display text to the
// parameter row of the layout. 5 March 2024 gives "20240305" and "2024.03.05". A parameter without
// a control gives an empty pair.
IntegratedValue TFrmBB_FORM::readControl(const IntegratedParam& p) const {
  QWidget* w = Control(p.number);
  if (auto* d = qobject_cast<QDateEdit*>(w))
    return {d->date().toString(QStringLiteral("yyyyMMdd")), d->date().toString(QStringLiteral("yyyy.MM.dd"))};
  if (auto* box = qobject_cast<TExpandComboBox*>(w)) {
    if (box->currentText().trimmed().isEmpty()) return {};
    return {box->currentValue(), box->currentText()};
  }
  // Field 1 is the value and field 0 the text shown. With fewer than two fields there is no pair
  // to take, and the text in the edit is not used instead.
  if (auto* e = qobject_cast<TInputEditBDE*>(w)) {
    if (e->ResultFields.size() < 2) return {};
    return {e->ResultFields.at(1).trimmed(), e->ResultFields.at(0).trimmed()};
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) return {e->text(), e->text()};
  return {};
}

// Optional parameters, those without a control and dates pass at once. For a look-up the fields of
// the chosen row count, not the text typed; combo boxes and plain edits need something other than
// blanks.
bool TFrmBB_FORM::satisfied(const IntegratedParam& p) const {
  QWidget* w = Control(p.number);
  if (!p.required || !w || qobject_cast<QDateEdit*>(w)) return true;
  if (auto* e = qobject_cast<TInputEditBDE*>(w)) return e->ResultFields.size() >= 4;
  if (auto* box = qobject_cast<QComboBox*>(w)) return !box->currentText().trimmed().isEmpty();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->text().trimmed().isEmpty();
  return true;
}

// Goes in parameter order, so the user is sent to the topmost gap. A parameter without a control
// always satisfies the check, so nullptr can only mean that nothing is missing.
QWidget* TFrmBB_FORM::firstMissing() const {
  for (const IntegratedParam& p : report_.params)
    if (!satisfied(p)) return Control(p.number);
  return nullptr;
}

bool TFrmBB_FORM::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Treereport && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      TreereportChoose(Treereport->currentItem(), true);
      return true;
    }
    // The arrows move the highlight without choosing a report. The panel is emptied and 确定
    // disabled, as they would otherwise still belong to the node just left. The tree then handles
    // the key itself, because false is returned below.
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      clearPanel();
      report_ = {};
      BitBtn1->setEnabled(false);
    }
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // On to the next parameter's control, or to "确定".
      bool after = false;
      for (const IntegratedParam& p : report_.params) {
        if (after) {
          QWidget* next = Control(p.number);
          (next ? next : static_cast<QWidget*>(BitBtn1))->setFocus();
          return true;
        }
        // Becomes true at the row that owns the focused control, so the next turn of the loop
        // decides where focus goes.
        after = Control(p.number) == watched;
      }
      // Reached from the last parameter, which has no row after it.
      BitBtn1->setFocus();
      return true;
    }
  }
  if (event->type() == QEvent::FocusOut && qobject_cast<TInputEditBDE*>(watched)) {
    // Leaving a required look-up without a row, unless for 取消 or the tree.
    QWidget* to = QApplication::focusWidget();
    // When FocusOut arrives, Qt already names the new focus widget, so the target can be tested
    // here. Without the two exceptions a user with no valid value could neither cancel nor pick
    // another report.
    if (to != BitBtn2 && to != Treereport) {
      for (const IntegratedParam& p : report_.params)
        if (Control(p.number) == watched && !satisfied(p)) {
          ShowWarningBox(QStringLiteral("请输入正确的值!"));
          static_cast<QWidget*>(watched)->setFocus();
          break;
        }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFrmBB_FORM::BitBtn1Click() {
  if (!report_.found) return;
  if (QWidget* missing = firstMissing()) {
    ShowWarningBox(QStringLiteral("请输入正确的值!"));
    missing->setFocus();
    return;
  }
  std::vector<IntegratedValue> values;
  // Parameters without a control still add an empty value, because the service matches values to
  // parameters by index. With an edit, a system value and a date, the date must stay at index 2;
  // skipping the empty one would hand it to the system parameter.
  for (const IntegratedParam& p : report_.params) values.push_back(p.hasControl() ? readControl(p) : IntegratedValue{});
  const SessionState& s = Session();
  // Filled by position, so the order must follow the struct's fields; they are all strings, and a
  // swap would compile unnoticed.
  const IntegratedSystemValues system{s.OperatorName, s.OperatorBadge, QString::number(s.OperatorId), s.HospitalName,
                                      s.DeptName, QString::number(s.DeptId)};
  IntegratedRun run;
  try {
    run = RunIntegratedReport(db_, report_, values, system);
  } catch (const DbError& e) {
    db_.rollback();
    ShowDbError(QStringLiteral("集成报表"), QStringLiteral("统计失败!"), e.text());
    return;
  }
  // Failures that the service catches itself come back as texts in the run; only a DbError that
  // escapes it reaches the handler above.
  if (!run.ok()) {
    ShowMessageDialog(run.failureCaption, run.failureMessage, run.failureDetail);
    return;
  }
  preview(run);
}

// Parses the stored layout, copies the rows into the printing data set and fills the layout's
// first page from both. Layout errors from any of these steps end in the one handler at the
// bottom.
void TFrmBB_FORM::preview(const IntegratedRun& run) {
  try {
    const printing::Layout layout = printing::ParseLayout(report_.layoutText, report_.name);
    // front() below needs at least one page, so an empty layout is turned into a layout error
    // here.
    if (layout.pages.empty()) throw printing::LayoutError(QStringLiteral("报表“%1”没有版面").arg(report_.name));
    printing::DataSet main;
    for (int f = 0; f < run.main.fieldCount(); ++f) main.columns << run.main.field(f).name;
    main.rows.reserve(size_t(run.main.rowCount()));
    for (int r = 0; r < run.main.rowCount(); ++r) {
      QVariantList row;
      for (int f = 0; f < run.main.fieldCount(); ++f) row << run.main.value(r, f);
      main.rows.push_back(row);
    }
    printing::FieldValues values;
    // The parameter row, by its columns' names.
    if (run.hasParamRow)
      for (int c = 0; c < run.paramColumns.size(); ++c) values.set(run.paramColumns.at(c), run.paramValues.value(c));
    // The input only points at values and main, so both must live until FillPage returns.
    printing::FillInput in;
    in.values = &values;
    in.data = &main;
    pages_ = printing::FillPage(layout.pages.front(), in);
    // A sink replaces the preview window altogether, so no export table is built for it.
    if (sink_) return sink_(pages_);
    printing::TFormRpPreview* shown = printing::OpenBillPreview(printing::BillPreviewRequest{}, pages_);
    // The preview takes the rows away as a file too (.xlsx among them).
    if (shown) {
      // The export gets the rows as text, under the same columns as the data set, with the
      // report's name on top and one "name: value" line per parameter column below.
      printing::ReportTable table;
      table.headLines << report_.name;
      table.columns = main.columns;
      for (int r = 0; r < run.main.rowCount(); ++r) {
        QStringList row;
        for (int f = 0; f < run.main.fieldCount(); ++f) row << run.main.text(r, f);
        table.rows.push_back(row);
      }
      for (int c = 0; c < run.paramColumns.size(); ++c)
        table.footLines << run.paramColumns.at(c) + QStringLiteral(": ") + run.paramValues.value(c);
      shown->SetExportTable(table);
    }
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  }
}

}  // namespace his::report_framework

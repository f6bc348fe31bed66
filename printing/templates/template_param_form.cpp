/*
 * Builds an input for each print parameter that has to be asked, shows them in a modal dialog and
 * turns the answers into a text to show and a value for the selects. ShowTemplateParamDialog
 * drives the order: BuildParamControls lays out the inputs, the user confirms, and ReadParamValues
 * writes into the same vector. The two methods are tied by controls_, which holds the input of
 * params[i] at index i, and by editType, which picks both the widget created and the cast that
 * reads it. The vector must therefore keep its order and kinds between the two calls. A stored
 * select that fails gives a warning, and the dialog still opens.
 */
#include "printing/templates/template_param_form.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/adv_controls.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/templates/template_sql.h"

namespace his::printing {

namespace {

constexpr int kPanelHeight = 237;  // the control panel at the window's design size
// The first input starts at 100 because its label sits to the left of it, from left - 95 with a
// width of 90, which leaves a gap of 5.
constexpr int kFirstTop = 15, kFirstLeft = 100, kColumnStep = 240;

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 90) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPointSize(9);
  l->setFont(f);
  l->setGeometry(x, y, w, 21);
  return l;
}

// Shows the statement together with the reason it failed. Callers carry on afterwards, so one bad
// list does not stop the other parameters from being asked.
void refuseList(const QString& sql, const QString& why) {
  ShowCaptionedBox(QStringLiteral("下拉框编辑"), QStringLiteral("无效的SQL语句：") + sql + QStringLiteral("\n") + why,
                   BoxWarning);
}

// Proposes yesterday for templates named in the system parameter and today for the others. An
// entry is the session's system code followed directly by the template id.
QDate defaultDate(int templateId) {
  // Commas around both the list and the entry make the match exact: for code "A" and id 12 the
  // search is for ",A12,", which is found in ",A12,B3," but not in ",A123,". Blanks around an
  // entry in the stored list would prevent the match.
  const QString listed = QStringLiteral(",") + StoreParam(QStringLiteral("XT_ZDYBBMRRQWQYTDDBBID"), QStringLiteral("-1")) +
                         QStringLiteral(",");
  const QString me = QStringLiteral(",") + Session().SystemCode + QString::number(templateId) + QStringLiteral(",");
  return listed.contains(me) ? QDate::currentDate().addDays(-1) : QDate::currentDate();
}

QString chinese(const QDate& d) { return d.toString(QStringLiteral("yyyy年MM月dd日")); }

}  // namespace

TFrm_Tpl_ParamValue::TFrm_Tpl_ParamValue(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("Frm_Tpl_ParamValue"));
  QFont f(QStringLiteral("宋体"));
  setFont(f);
  resize(467, 316);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);
  scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrollCtrl"));
  scroll->setFrameShape(QFrame::NoFrame);
  PnlCtrl = new QWidget;
  PnlCtrl->setObjectName(QStringLiteral("PnlCtrl"));
  // The panel has a fixed size because its inputs are placed by coordinates, not by a layout;
  // BuildParamControls widens it when more columns are needed.
  PnlCtrl->setFixedSize(459, kPanelHeight);
  scroll->setWidget(PnlCtrl);
  outer->addWidget(scroll, 1);
  auto* panel2 = new QWidget(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  panel2->setFixedHeight(41);
  auto* row = new QHBoxLayout(panel2);
  EcmbOtherSQLs = new TExpandComboBox(panel2);
  EcmbOtherSQLs->setObjectName(QStringLiteral("EcmbOtherSQLs"));
  EcmbOtherSQLs->setMinimumWidth(180);
  BtnOk = new QPushButton(QStringLiteral("确定(&O)"), panel2);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), panel2);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  row->addWidget(EcmbOtherSQLs);
  row->addStretch(1);
  row->addWidget(BtnOk);
  row->addWidget(BtnCancel);
  outer->addWidget(panel2);
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs while PnlCtrl still exists. Deleting a child widget also removes it from its parent, so the
// later clean-up by QDialog does not delete it twice.
TFrm_Tpl_ParamValue::~TFrm_Tpl_ParamValue() { FreeParamControls(); }

QWidget* TFrm_Tpl_ParamValue::Control(int index) const {
  return index >= 0 && index < int(controls_.size()) ? controls_[size_t(index)] : nullptr;
}

// Clears any earlier inputs first, so it can be called again for another set. It reads the
// parameters without changing them; the defaults exist just in the widgets until ReadParamValues
// runs.
void TFrm_Tpl_ParamValue::BuildParamControls(std::vector<TSqlParamList>& params, int templateId) {
  FreeParamControls();
  // Starts with a null for each parameter, so skipped ones keep their place and the indexes stay
  // equal to those of params.
  controls_.assign(params.size(), nullptr);
  int top = kFirstTop, left = kFirstLeft, rightmost = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    const TSqlParam& p = params[i].param;
    if (TPrintTemplate::IsTemplateVariable(p.name)) continue;
    QWidget* control = nullptr;
    int step = 36;
    switch (p.editType) {
      case 0:
      case 1: {
        auto* e = new TCCAdvEdit(PnlCtrl);
        e->EditType_ = p.editType == 0 ? TCCAdvEdit::etString : TCCAdvEdit::etFloat;
        e->setGeometry(left, top, 140, 21);
        label(PnlCtrl, p.name, left - 95, top);
        control = e;
        break;
      }
      case 2:
      case 3: {
        auto* c = new TCCAdvComboBox(PnlCtrl);
        c->setGeometry(left, top, 140, 21);
        label(PnlCtrl, p.name, left - 95, top);
        QStringList ids, items;
        // Kind 2 runs comboStr as a select whose first column is the id and second the text;
        // further columns are ignored. If it fails, the combo box stays in place with an empty
        // list.
        if (p.editType == 2) {
          if (!p.comboStr.trimmed().isEmpty()) {
            try {
              const GridRowSet rows = RunStoredSelect(db_, p.comboStr);
              if (rows.fieldCount() < 2) throw TemplateSqlError(QStringLiteral("列表至少要有编码和名称两列"));
              for (int r = 0; r < rows.rowCount(); ++r) {
                ids << rows.text(r, 0);
                items << rows.text(r, 1);
              }
            } catch (const std::exception& e) {
              refuseList(p.comboStr, QString::fromUtf8(e.what()));
            }
          }
        } else {
          // The first "||" divides ids from texts: "1|2||Yes|No" gives the ids 1 and 2 and the
          // texts Yes and No. An empty id among the others would itself form a "||" and move that
          // division, so ids must not be blank.
          const int bar = p.comboStr.indexOf(QStringLiteral("||"));
          if (bar >= 0) {
            ids = p.comboStr.left(bar).split(QLatin1Char('|'));
            items = p.comboStr.mid(bar + 2).split(QLatin1Char('|'));
          } else {
            // A list written without its ids: the texts serve as their own ids.
            items = ids = p.comboStr.split(QLatin1Char('|'));
          }
        }
        c->addItems(items);
        c->setItemsId(ids);
        // Lets the drop-down show the whole list without scrolling; the lower bound of 1 covers an
        // empty list.
        c->setMaxVisibleItems(std::max(1, int(items.size())));
        if (!items.isEmpty()) c->setCurrentIndex(0);
        control = c;
        break;
      }
      case 4: {
        auto* d = new TCCAdvDatePicker(PnlCtrl);
        d->setGeometry(left, top, 140, 21);
        d->setDate(defaultDate(templateId));
        label(PnlCtrl, p.name, left - 95, top);
        control = d;
        break;
      }
      case 5: {
        // Date and time share one container, so they take a single slot in controls_. It starts 98
        // left of the column and its children sit at x = 98, which lines them up with the plain
        // inputs.
        auto* panel = new QWidget(PnlCtrl);
        panel->setGeometry(left - 98, top, 240, 57);
        auto* d = new TCCAdvDatePicker(panel);
        // ReadParamValues finds the two editors by the names "date" and "time"; renaming them here
        // has to be matched there, as the result of findChild is used without a null check.
        d->setObjectName(QStringLiteral("date"));
        d->setGeometry(98, 0, 140, 21);
        d->setDate(defaultDate(templateId));
        auto* t = new QTimeEdit(panel);
        t->setObjectName(QStringLiteral("time"));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setGeometry(98, 21, 140, 21);
        t->setTime(QTime(0, 0, 0));
        label(panel, p.name, 3, 0);
        control = panel;
        step = 72;
        break;
      }
      case 6: {
        auto* e = new TInputEditBDE(PnlCtrl);
        e->setGeometry(left, top, 140, 21);
        label(PnlCtrl, p.name, left - 48, top + 3, 40);
        e->setDataBaseName(QStringLiteral("His_DB"));
        e->InputFieldIndex = svPYM;
        // An empty comboStr leaves the edit without a look-up and gives no message. After a
        // refused select the edit also stays and is still read on confirming.
        if (!p.comboStr.trimmed().isEmpty())
          if (const QString why = SetUpStoredLookup(db_, e, p.comboStr); !why.isEmpty()) refuseList(p.comboStr, why);
        control = e;
        break;
      }
      default:
        break;
    }
    // An unknown kind takes no room on the panel and keeps its null slot, so its stored values are
    // left as they are.
    if (!control) continue;
    control->setObjectName(QStringLiteral("param%1").arg(i));
    controls_[i] = control;
    // Measured from inputs really placed, not from the next column's position, so a wrap after the
    // last input adds no blank column. One column gives 240 and the panel stays 459 wide; two give
    // 480 and a width of 500.
    rightmost = std::max(rightmost, left + 140);
    top += step;
    // Wraps when a further one-line input would pass the bottom. With steps of 36 the tops run 15,
    // 51, 87, 123, 159, 195; the next, 231, would end at 252, beyond 237, so a column holds six.
    if (top + 21 > kPanelHeight) {
      top = kFirstTop;
      left += kColumnStep;
    }
  }
  // Beyond the window's width the panel scrolls sideways.
  PnlCtrl->setFixedSize(std::max(459, rightmost + 20), kPanelHeight);
}

// Call after BuildParamControls with the same vector. Parameters with a null slot keep the texts
// they had, and the second bound means nothing is read before inputs have been built.
void TFrm_Tpl_ParamValue::ReadParamValues(std::vector<TSqlParamList>& params) {
  for (size_t i = 0; i < params.size() && i < controls_.size(); ++i) {
    QWidget* w = controls_[i];
    if (!w) continue;
    TSqlParam& p = params[i].param;
    switch (p.editType) {
      case 0:
      case 1:
        p.displayText = p.sqlValue = static_cast<TCCAdvEdit*>(w)->text();
        break;
      case 2:
      case 3: {
        auto* c = static_cast<TCCAdvComboBox*>(w);
        // With nothing selected the shown text is made empty explicitly, while the value comes
        // from the box's current id.
        p.displayText = c->currentIndex() >= 0 ? c->currentText() : QString();
        p.sqlValue = c->currentId();
        break;
      }
      case 4: {
        const QDate d = static_cast<TCCAdvDatePicker*>(w)->date();
        p.displayText = chinese(d);
        p.sqlValue = d.toString(QStringLiteral("yyyyMMdd"));
        break;
      }
      case 5: {
        const QDate d = w->findChild<TCCAdvDatePicker*>(QStringLiteral("date"))->date();
        const QString t = w->findChild<QTimeEdit*>(QStringLiteral("time"))->time().toString(QStringLiteral("HH:mm:ss"));
        p.displayText = chinese(d) + QLatin1Char(' ') + t;
        p.sqlValue = d.toString(QStringLiteral("yyyyMMdd")) + t;
        break;
      }
      case 6: {
        const QStringList& row = static_cast<TInputEditBDE*>(w)->ResultFields;
        // The first field of the chosen row is shown and the second is the value, the same
        // name-then-code order SetUpStoredLookup expects. With no row chosen, the text is empty
        // and the value is "0".
        p.displayText = row.value(0);
        p.sqlValue = row.size() > 1 ? row.at(1) : QStringLiteral("0");
        break;
      }
      default:
        break;
    }
  }
}

// Deletes the inputs before looking for labels: a date-and-time container takes its own label with
// it, and the remaining labels are direct children of PnlCtrl, found by type because no pointer to
// them is kept.
void TFrm_Tpl_ParamValue::FreeParamControls() {
  for (QWidget* w : controls_) delete w;
  controls_.clear();
  // The labels go with their controls' panel.
  for (QLabel* l : PnlCtrl->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) delete l;
}

// On cancel it returns before anything is written, so the parameters and alternativeSql keep their
// earlier contents. request.params must not be null.
bool ShowTemplateParamDialog(Database& db, TemplateParamRequest& request) {
  TFrm_Tpl_ParamValue d(db);
  d.setWindowTitle(request.templateName + QStringLiteral("_参数"));
  d.BuildParamControls(*request.params, request.templateId);
  d.EcmbOtherSQLs->clear();
  QStringList values;
  for (const TSqlListRow& r : request.sqlList) {
    // The first row also brings a blank entry at index 0, with an empty text in values, so the
    // user can go back to no alternative. Two rows give values of "", sql1, sql2, and index 2
    // picks sql2. Without rows the box stays empty and is hidden.
    if (d.EcmbOtherSQLs->count() == 0) {
      d.EcmbOtherSQLs->addItem(QString());
      values << QString();
    }
    d.EcmbOtherSQLs->addItem(r.nameCn);
    values << r.sql;
  }
  d.EcmbOtherSQLs->setValues(values);
  d.EcmbOtherSQLs->setCurrentIndex(-1);
  d.EcmbOtherSQLs->setVisible(d.EcmbOtherSQLs->count() > 0);
  if (d.exec() != QDialog::Accepted) return false;
  d.ReadParamValues(*request.params);
  const int chosen = d.EcmbOtherSQLs->currentIndex();
  // Index -1 (untouched) and index 0 (the blank entry) both clear the alternative.
  request.alternativeSql = d.EcmbOtherSQLs->count() > 0 && chosen > 0 ? values.value(chosen) : QString();
  return true;
}

// The edit's options are touched after the select has run and its columns were counted, so a
// refusal at either point leaves them unchanged. Errors come back as text for the caller to show.
QString SetUpStoredLookup(Database& db, TInputEditBDE* e, const QString& sql) {
  try {
    const GridRowSet rows = RunStoredSelect(db, sql);
    if (rows.fieldCount() < 4) throw TemplateSqlError(QStringLiteral("查找至少要有名称、编码、拼音码和五笔码四列"));
    TQueryOption& o = e->QueryOption;
    // Takes the word after the first "from", in any case: "select a,b,c,d FROM t1 where x=1" gives
    // "t1". That first "from" must be the one before the table, and a blank or the end of the text
    // must close the name.
    const int from = sql.indexOf(QStringLiteral("from"), 0, Qt::CaseInsensitive);
    o.TableName = from < 0 ? QString() : sql.mid(from + 4).trimmed().section(QLatin1Char(' '), 0, 0);
    o.InputFieldMC = rows.field(0).name;
    o.InputFieldBM = rows.field(1).name;
    o.InputFieldPYM = rows.field(2).name;
    o.InputFieldWBM = rows.field(3).name;
    o.FieldNumber = rows.fieldCount();
    const char* const captions[] = {"名称", "编码", "拼音码", "五笔码"};
    for (int c = 0; c < rows.fieldCount(); ++c) {
      // Appends four strings per column, so five columns add 20 entries. The first four columns
      // get fixed captions, later ones their field name. Because entries are appended, the edit
      // should be a fresh one, as it is in BuildParamControls.
      o.FieldList << rows.field(c).name << (c < 4 ? QString::fromUtf8(captions[c]) : rows.field(c).name)
                  << (c == 0 ? QStringLiteral("180") : QStringLiteral("80"))
                  << (c == 4 ? QStringLiteral("否") : QStringLiteral("是"));
    }
    return QString();
  } catch (const std::exception& ex) {
    return QString::fromUtf8(ex.what());
  }
}

}  // namespace his::printing

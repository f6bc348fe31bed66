/*
 * Turns typed text into a row of a lookup table, either directly or through a pop-up list. A key
 * press filters characters, and Enter tries LookupUnique when EnterBh is on; the release of a key
 * decides whether openPopup hands the text to the list. BuildLookupSql composes the bound
 * statement for the direct lookup. Press, release and focus loss share one LookupState, whose
 * flags keep one key from starting two lookups, even when the focus moves between them. The
 * functions at the end create edits for wards, departments and operators and apply session
 * defaults.
 */
#include "core/widgets/lookup_edit.h"

#include "core/params/system_params.h"

#include <QKeyEvent>
#include <tuple>
#include <QSqlRecord>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_popup.h"

namespace his {

namespace {

// The searched value as comparable text: any column type, without regard to case.
QString matchExpr(const QString& column) { return "lower(cast(" + column + " as varchar(400)))"; }

// A prefix search also bounds the value from both sides, so that an index on
// the searched expression finds the rows without reading the whole table.
QString likeTest(const QString& column, bool ranged) {
  const QString e = matchExpr(column);
  if (!ranged) return e + " like :BM0000";
  // For the prefix "ab" the value must be at least "ab", below "ac" and like "ab%". Each column
  // repeats the same placeholders, so one set of binds serves them all.
  return "(" + e + " >= :BMLO and " + e + " < :BMHI and " + e + " like :BM0000)";
}

// The first text after every text that begins with the prefix; "" when the
// last character cannot be stepped.
QString prefixUpperBound(const QString& prefix) {
  if (prefix.isEmpty()) return {};
  const QChar last = prefix.back();
  // An empty bound makes BuildLookupSql drop the range and keep the plain like test. Otherwise
  // "a9" gives "a:".
  if (last.isSurrogate() || last.unicode() == 0xFFFF) return {};
  return prefix.left(prefix.size() - 1) + QChar(char16_t(last.unicode() + 1));
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isLetterKey(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }
bool isDigitKey(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }

// The characters that reach the edit; everything else (Chinese characters
// included) is dropped.
bool isAllowedChar(QChar c) {
  return c == QLatin1Char('\r') || c == QLatin1Char(' ') || c == QLatin1Char('%') || c == QLatin1Char('.') ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Characters that open the pop-up when their key is released.
bool isSearchChar(QChar c) {
  return c == QLatin1Char('%') || c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Keys (without a typed character) the edit lets through.
bool keyPasses(const QKeyEvent* e) {
  const int k = e->key();
  if (isEnter(k) || k == Qt::Key_Space || k == Qt::Key_Left || k == Qt::Key_Down || k == Qt::Key_Delete) return true;
  if (isDigitKey(k) || isLetterKey(k)) return true;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return true;
  if (e->modifiers() & Qt::KeypadModifier)
    return k == Qt::Key_Asterisk || k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_Period ||
           k == Qt::Key_Slash || k == Qt::Key_Comma;
  return false;
}

QString searchColumn(const TQueryOption& o, TSRMValue field) {
  switch (field) {
    case svBM: return o.InputFieldBM;
    case svMC: return o.InputFieldMC;
    case svWBM: return o.InputFieldWBM;
    case svPYM:
    case svALL: break;
  }
  return o.InputFieldPYM;
}

}  // namespace

// An index helps the range test only if it is built on exactly this expression.
QString LookupIndexExpression(const QString& column) { return matchExpr(column); }

// One state for the lookup edits of the whole program: a press in one edit may be followed by its
// release in another. LookupJustDone is set by a hit or an opened pop-up and cleared by the next
// release.
LookupSharedState& LookupState() {
  static LookupSharedState s;
  return s;
}

// "abc" becomes "%a%b%c%", so the characters must occur in this order with anything between; an
// empty text gives "%".
QString MakeFullFuzzyPattern(const QString& text) {
  QString out = QStringLiteral("%");
  for (int i = 0; i < text.size(); ++i) {
    // A character outside the basic plane stays whole.
    const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    out += text.mid(i, n) + QLatin1Char('%');
    i += n - 1;
  }
  return out;
}

QString StripTablePrefix(const QString& field) {
  const QString f = field.trimmed();
  const int dot = f.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 ? f.mid(dot + 1) : f;
}

bool IsAllDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

LookupSql BuildLookupSql(const TQueryOption& o, TSRMValue field, TPPFXValue direction, const QString& orderField,
                         const QString& orderField1, const QString& rawText, bool forSearch) {
  LookupSql r;
  const QString text = rawText.trimmed().toLower();
  // Every name pasted below is a plain name and the filter's values are binds.
  requireSqlTable(o.TableName);
  for (const QString& name : {o.InputFieldBM, o.InputFieldMC, o.InputFieldPYM, o.InputFieldWBM, o.MemoFieldName,
                              o.ColorFieldName, orderField, orderField1})
    if (!name.trimmed().isEmpty()) requireSqlName(name);
  requireBoundCondition(o.FilterStr);
  QStringList list;
  // FieldList holds four entries per field, the column first: with 16 entries and FieldNumber 4,
  // entries 0, 4, 8 and 12 are selected. The second test stops at the end of a list shorter than
  // FieldNumber says.
  for (int i = 0; i < o.FieldNumber && i * 4 < o.FieldList.size(); ++i) {
    requireSqlName(o.FieldList.at(i * 4));
    list << o.FieldList.at(i * 4).trimmed();
  }
  QString select = list.join(',');
  // Memo and colour columns go last, so the listed fields keep their positions in ResultFields.
  if (o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty()) select += "," + o.MemoFieldName.trimmed();
  if (!o.ColorFieldName.trimmed().isEmpty()) select += "," + o.ColorFieldName.trimmed();

  const QString column = searchColumn(o, field);
  // Digits typed in a search by another field may be a code, so the code column is searched and
  // sorted as well.
  const bool alsoCode = IsAllDigits(text) && field != svBM;

  switch (direction) {
    // A "%" or "_" the operator types is a wildcard, as everywhere in the
    // system's searches; the text is bound, so it can never be more than that.
    case pvXHPP: r.pattern = text + "%"; break;
    case pvQHPP: r.pattern = "%" + text + "%"; break;
    case pvWQPP: r.pattern = MakeFullFuzzyPattern(text); break;
  }

  // The range holds only for a literal prefix.
  const bool literal = !text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('_'));
  // With "%" or "_" in the text the bounds would exclude rows the pattern matches, so only the
  // like test remains.
  const QString upper = direction == pvXHPP && literal ? prefixUpperBound(text) : QString();
  const bool ranged = !upper.isEmpty();
  if (ranged) {
    r.binds.push_back({":BMLO", text});
    r.binds.push_back({":BMHI", upper});
  }

  QString sql = "select " + select + " from " + o.TableName;
  if (field == svALL) {
    sql += " where (" + likeTest(o.InputFieldBM, ranged) + " or " + likeTest(o.InputFieldPYM, ranged) + " or " +
           likeTest(o.InputFieldWBM, ranged) + ")";
  } else {
    sql += " where (" + likeTest(column, ranged);
    if (alsoCode) sql += " or " + likeTest(o.InputFieldBM, ranged);
    sql += ")";
  }
  // The brackets keep an "or" in the filter from widening the search.
  if (!o.FilterStr.trimmed().isEmpty()) sql += " and (" + o.FilterStr + ")";

  // The sort keys are, in turn: orderField, the code for digits, the position of the text, the
  // searched column, and orderField1 descending. Digits "12" on InputFieldPYM with pvQHPP and
  // forSearch, without order fields, sort by code, position, then InputFieldPYM.
  sql += " order by ";
  if (!orderField.trimmed().isEmpty()) sql += orderField.trimmed() + ",";
  if (alsoCode) sql += o.InputFieldBM + ",";
  // Rows where the text occurs earlier come first.
  if (forSearch && direction == pvQHPP && !text.isEmpty()) {
    sql += "instr(" + matchExpr(column) + ", :BM0001),";
    r.binds.push_back({":BM0001", text});
  }
  sql += column;
  if (!orderField1.trimmed().isEmpty()) sql += "," + orderField1.trimmed() + " desc";
  sql += " limit :RN0000";

  r.binds.push_back({":BM0000", r.pattern});
  // A negative RecordNumber becomes 0, which returns no rows.
  r.binds.push_back({":RN0000", qMax(0, o.RecordNumber)});
  // FilterBinds must not reuse the placeholder names set above.
  for (const auto& b : o.FilterBinds) r.binds.push_back(b);
  r.sql = sql;
  return r;
}

// ---- TInputEditBDE -----------------------------------------------------

TInputEditBDE::TInputEditBDE(QWidget* parent) : QLineEdit(parent) {
  popup_ = new TfrmdisplayinputBDE(this);
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(14);
  setFont(f);
  // Input methods stay off and the preview filter stays out: keyPressEvent drops unwanted
  // characters first and calls RunFormKeyPreview itself.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setProperty("hisOwnKeyPreview", true);
}

TInputEditBDE::~TInputEditBDE() = default;

void TInputEditBDE::setDataBaseName(const QString& name) {
  if (!name.isEmpty()) dataBaseName_ = name;
}

void TInputEditBDE::setActAsEdit(bool on) {
  actAsEdit_ = on;
  // As a plain edit, keyPressEvent no longer calls the preview, so the property must change with
  // the mode or the form would miss its keys.
  setProperty("hisOwnKeyPreview", !on);
  setAttribute(Qt::WA_InputMethodEnabled, on);
}

TQueryOption TQueryOption::Over(const QString& table, const QStringList& fields, const QString& code,
                                const QString& name, const QString& pinyin, const QString& wubi) {
  TQueryOption o;
  o.TableName = table;
  o.FieldList = fields;
  o.FieldNumber = int(fields.size() / 4);
  std::tie(o.InputFieldBM, o.InputFieldMC, o.InputFieldPYM, o.InputFieldWBM) = std::tie(code, name, pinyin, wubi);
  return o;
}

Database& TInputEditBDE::database() const {
  // A set db_ wins, then dbSource_, which is asked anew on each call, then HisDb().
  if (db_) return *db_;
  return dbSource_ ? dbSource_() : HisDb();
}

// Succeeds on exactly one row: its trimmed columns fill ResultFields and the first becomes the
// edit's text. No row clears ResultFields; several rows, or a failed query, leave it as it was.
// The second row is enough to stop reading. LookupJustDone keeps the new text, often a name, from
// being searched again by the focus change that follows.
bool TInputEditBDE::LookupUnique(const QString& text) {
  if (!EnterBh) return false;
  LookupSharedState& s = LookupState();
  try {
    const LookupSql q = BuildLookupSql(QueryOption, InputFieldIndex, PPFX, OrderField, OrderField1, text, false);
    s.LookupSqlText = q.sql;
    QSqlQuery rows = database().select(q.sql, q.binds);
    int count = 0;
    QStringList first;
    while (rows.next()) {
      if (++count == 1) {
        const int n = rows.record().count();
        for (int i = 0; i < n; ++i) first << rows.value(i).toString().trimmed();
      } else {
        break;
      }
    }
    rows.finish();
    if (count == 0) ResultFields.clear();
    if (count != 1) return false;
    ResultFields = first;
    setText(first.value(0));
    s.LookupJustDone = true;
    return true;
  } catch (...) {
    return false;
  }
}

void TInputEditBDE::keyPressEvent(QKeyEvent* event) {
  if (actAsEdit_) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  LookupSharedState& s = LookupState();
  s.LookupLastHit = false;
  const int key = event->key();
  const QString typed = event->text();
  if (!typed.isEmpty()) s.LookupLastChar = typed.at(0);

  if (!typed.isEmpty() && typed.at(0).isPrint()) {
    if (!isAllowedChar(typed.at(0)) || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      event->accept();
      return;
    }
    if (RunFormKeyPreview(this, event)) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
    return;
  }

  // Either key empties the whole edit together with ResultFields, so the picked row does not
  // outlive its text. Backspace then ends at keyPasses, while Delete goes on to the form and the
  // base class.
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    ResultFields.clear();
    clear();
  }
  if (!keyPasses(event)) {
    // Not for the edit; dialog keys (Escape) still reach the window.
    event->ignore();
    return;
  }
  // The lookup runs before the form's preview, so that a TFormKey does not move the focus on when
  // no single row was found.
  if (isEnter(key) && EnterBh && !text().trimmed().isEmpty() && !s.LookupJustDone) {
    s.LookupLastHit = LookupUnique(text().trimmed());
    // No single row: the Enter stays here and its release opens the list.
    if (!s.LookupLastHit) {
      event->accept();
      return;
    }
  }
  if (RunFormKeyPreview(this, event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TInputEditBDE::keyReleaseEvent(QKeyEvent* event) {
  if (actAsEdit_) {
    QLineEdit::keyReleaseEvent(event);
    return;
  }
  LookupSharedState& s = LookupState();
  s.LookupJustDone = false;
  const int key = event->key();
  Qt::KeyboardModifiers held = event->modifiers();
  // The release of a modifier key itself does not count it as held.
  if (key == Qt::Key_Shift) held &= ~Qt::ShiftModifier;
  if (key == Qt::Key_Control) held &= ~Qt::ControlModifier;
  if (key == Qt::Key_Alt) held &= ~Qt::AltModifier;
  if (held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
    QLineEdit::keyReleaseEvent(event);
    return;
  }
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // With EnterBh on, digits and letters wait for Enter instead of opening the list at each
  // release.
  if (EnterBh && (isDigitKey(key) || isLetterKey(key) || (keypad && key == Qt::Key_Period))) {
    QLineEdit::keyReleaseEvent(event);
    return;
  }
  // An Enter that found its row does not open the list, even if the focus moved and another lookup
  // edit gets the release, as LookupLastHit is shared.
  const bool open = isSearchChar(s.LookupLastChar) || isDigitKey(key) || isLetterKey(key) || key == Qt::Key_Space ||
                    (isEnter(key) && EnterBh && !s.LookupLastHit);
  if (open) openPopup();
  s.LookupLastChar = QChar();
  QLineEdit::keyReleaseEvent(event);
}

void TInputEditBDE::openPopup() {
  LookupSharedState& s = LookupState();
  const QString t = text().trimmed();
  if (t.isEmpty()) ResultFields.clear();
  popup_->setSearchTextSilently(t);
  clear();
  repaint();
  popup_->Tag = 1;
  // Queued, so the pop-up acts only after the current key event is finished. The flag set below
  // keeps the focus change it may cause from starting a lookup.
  QMetaObject::invokeMethod(popup_, "ShowOrHide", Qt::QueuedConnection);
  s.LookupJustDone = true;
}

void TInputEditBDE::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (actAsEdit_) return;
  // Only a move to another control of the form is leaving the edit; the
  // pop-up or another window taking the keyboard is not.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  // After a hit or an opened pop-up no second lookup runs; otherwise, with EnterBh on, text typed
  // and left without Enter is looked up here.
  if (!LookupState().LookupJustDone) LookupUnique(text().trimmed());
}

void TInputEditBDE::inputMethodEvent(QInputMethodEvent* event) {
  if (actAsEdit_) QLineEdit::inputMethodEvent(event);
  else event->accept();  // composed (Chinese) text is not for this edit
}

void ApplyLookupDefaults(QWidget* form, int codeKind, int rowLimit, TPPFXValue matchMode) {
  if (!form) return;
  // Reaches only the edits that exist now, at whatever depth, so the form must be built first. A
  // codeKind outside 0 to 3 keeps each edit's own field, while rowLimit is set as given.
  for (TInputEditBDE* e : form->findChildren<TInputEditBDE*>()) {
    if (codeKind >= 0 && codeKind <= 3) e->InputFieldIndex = TSRMValue(codeKind);
    e->QueryOption.RecordNumber = rowLimit;
    e->PPFX = matchMode;
  }
}

void ApplySessionLookupDefaults(QWidget* form) {
  const SystemParamValues& p = Params();
  ApplyLookupDefaults(form, p.LookupCodeKind, p.LookupRowLimit, p.LookupMatchMode == 0 ? pvXHPP : pvQHPP);
}

void TakeSessionLookupDefaults(TInputEditBDE* edit) {
  const SystemParamValues& p = Params();
  if (p.LookupCodeKind >= 0 && p.LookupCodeKind <= 3) edit->InputFieldIndex = TSRMValue(p.LookupCodeKind);
  if (p.LookupRowLimit > 0) edit->QueryOption.RecordNumber = p.LookupRowLimit;
  edit->PPFX = p.LookupMatchMode == 0 ? pvXHPP : pvQHPP;
}

namespace {

TInputEditBDE* Lookup(QWidget* parent, const char* name, const QString& table, const QStringList& fields,
                      const QString& code, const QString& nameField) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QLatin1String(name));
  TQueryOption& o = e->QueryOption;
  o.TableName = table;
  o.FieldNumber = int(fields.size() / 4);
  o.FieldList = fields;
  o.InputFieldBM = code;
  o.InputFieldMC = nameField;
  // These two column names are fixed, so each table passed in must have them.
  o.InputFieldPYM = QStringLiteral("PYSM00");
  o.InputFieldWBM = QStringLiteral("WBSM00");
  return e;
}

QStringList DeptFields() {
  // Name first, code second: after a hit the name becomes the edit's text, and
  // LoadPickedWardBedPrefix reads the code as ResultFields.at(1).
  return {"BMMC00", "部门名称", "120", "是", "BMBH00", "部门编码", "60", "是",
          "PYSM00", "拼音编码", "80", "是", "WBSM00", "五笔编码", "80", "是"};
}

}  // namespace

TInputEditBDE* WardLookup(QWidget* parent, const char* name) {
  return Lookup(parent, name, QStringLiteral("VW_ZY_BQMC00"), DeptFields(), QStringLiteral("BMBH00"),
                QStringLiteral("BMMC00"));
}

TInputEditBDE* DepartmentLookup(QWidget* parent, const char* name) {
  return Lookup(parent, name, QStringLiteral("VW_ZY_KSMC00"), DeptFields(), QStringLiteral("BMBH00"),
                QStringLiteral("BMMC00"));
}

TInputEditBDE* OperatorLookup(QWidget* parent, const char* name) {
  return Lookup(parent, name, QStringLiteral("VW_ZY_SFY000"),
                {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "80", "是",
                 "WBSM00", "五笔编码", "80", "是", "BMMC00", "所在部门", "100", "是"},
                QStringLiteral("XKH000"), QStringLiteral("ZWXM00"));
}

void LoadPickedWardBedPrefix(const TInputEditBDE* ward, const QString& caption) {
  // Cleared first, so that no prefix of an earlier ward stays behind when no ward is picked.
  Session().BedNoPrefix.clear();
  if (ward->text().trimmed().isEmpty() || ward->ResultFields.size() < 2) return;
  try {
    LoadBedNoPrefix(QString(), ward->ResultFields.at(1));
  } catch (const DbError& e) {
    ShowDbError(caption, QStringLiteral("读取床号前缀失败"), e.text());
  }
}

}  // namespace his

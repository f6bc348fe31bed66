#pragma once
// The lookup edit: the operator types a code, a name or a pinyin or wubi
// abbreviation and picks a row of a code table (doctors, departments, wards,
// diagnoses, charge items) from the pop-up list under the edit. After a
// choice the edit's text is the chosen code and ResultFields holds every
// field of the chosen row as text, in select order.
//
// What the operator types reaches the database only as a bound parameter,
// and matches literally (a quote or "%" is a character like any other);
// codes, names and abbreviations match without regard to case on every
// engine. A form's extra condition comes with its own binds.

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "core/db/database.h"

namespace his {

class TfrmdisplayinputBDE;

enum TDBTValue { dvOracle, dvSQL, dvOther };
// Match direction: prefix ("向后"), contains ("前后"), every typed character
// in order with anything between ("完全").
enum TPPFXValue { pvXHPP, pvQHPP, pvWQPP };
// The column searched: code, name, pinyin, wubi, or code, pinyin and wubi.
enum TSRMValue { svBM, svMC, svPYM, svWBM, svALL };

class TQueryOption {
 public:
  int RecordNumber = 30;  // the most rows a search returns
  QString TableName;      // the table or view searched
  int FieldNumber = 0;    // how many fields FieldList describes
  // Four lines per field, in display order: the field expression, the column
  // caption, the column width in pixels, and "是" when the column is shown.
  QStringList FieldList;
  // A condition ANDed to every search, with the values it binds (bind names
  // other than :BM0000, :BM0001, :BMLO, :BMHI and :RN0000).
  QString FilterStr;
  Binds FilterBinds;
  QString InputFieldBM, InputFieldMC, InputFieldPYM, InputFieldWBM;
  QString MemoFieldName;
  bool DisplayMemo = false;
  QString ColorFieldName;  // a row's font colour when not empty and not "0"
  bool ShowAllFields = false;

  // An option over a table: its fields (four lines each, as FieldList) and
  // the columns searched for code, name, pinyin and wubi input.
  static TQueryOption Over(const QString& table, const QStringList& fields, const QString& code, const QString& name,
                           const QString& pinyin, const QString& wubi);
};

// The shared state of all lookup edits (there is one user-interface thread).
struct LookupSharedState {
  QString LookupSqlText;  // the select last built
  QChar LookupLastChar;
  bool LookupLastHit = false;
  bool LookupJustDone = false;
  QPointer<QWidget> LookupCurrentForm;
  int LookupCurrentRow = 0;
  bool LookupBoldFirstColumn = false;
  bool LookupBoldRead = false;
};
LookupSharedState& LookupState();

// One select of a lookup: the text, its binds and the LIKE pattern.
struct LookupSql {
  QString sql;
  Binds binds;
  QString pattern;
};

// The select of the rows that match the text. The unique form (Enter and
// leaving the edit) and the pop-up's search differ only in that the search
// sorts contains-matches by where the text occurs. Throws DbError when a
// table or field of the option is not a plain name or FilterStr holds a value
// in its text (its values go in FilterBinds) or a query of its own (see
// requireBoundCondition).
LookupSql BuildLookupSql(const TQueryOption& option, TSRMValue field, TPPFXValue direction,
                         const QString& orderField, const QString& orderField1, const QString& text, bool forSearch);
// The expression a lookup compares for a searched column. A large table
// searched by lookup edits wants, for each searched column, an index on it
// ("create index ... on T (<expression>)") for prefix searches and one on
// the column itself for the order of the list.
QString LookupIndexExpression(const QString& column);
// "%" then each character followed by "%" (a typed "%" stays a wildcard).
QString MakeFullFuzzyPattern(const QString& text);
QString StripTablePrefix(const QString& field);
bool IsAllDigits(const QString& text);

class TInputEditBDE : public QLineEdit {
  Q_OBJECT
 public:
  explicit TInputEditBDE(QWidget* parent = nullptr);
  ~TInputEditBDE() override;

  QString DataBaseName() const { return dataBaseName_; }
  void setDataBaseName(const QString& name);  // an empty name is ignored
  TDBTValue DataBaseType = dvOracle;
  TPPFXValue PPFX = pvXHPP;
  TSRMValue InputFieldIndex = svBM;
  TQueryOption QueryOption;
  bool EnterBh = false;
  bool ActAsEdit() const { return actAsEdit_; }
  void setActAsEdit(bool on);
  int DispWinWidth = 0;
  bool DispWinAutoFitColWidth = true;
  QString OrderField;
  QString OrderField1;

  // The chosen row, every field as text in select order.
  QStringList ResultFields;

  TfrmdisplayinputBDE* Popup() const { return popup_; }

  // The connection searched; the session's by default.
  void setDatabase(Database* db) { db_ = db; }
  // Or the connection a form names when the search runs, for a form whose
  // connection is set after its edits were made (setDatabase wins).
  void setDatabaseSource(std::function<Database&()> source) { dbSource_ = std::move(source); }
  Database& database() const;

  // With EnterBh: looks the text up and takes the row when exactly one
  // matches (true); no match clears ResultFields. Errors give false.
  bool LookupUnique(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void openPopup();

  QString dataBaseName_;
  bool actAsEdit_ = false;
  TfrmdisplayinputBDE* popup_ = nullptr;
  Database* db_ = nullptr;
  std::function<Database&()> dbSource_;
};

// Copies the operator's lookup defaults into every lookup edit of a form:
// the code kind (0 code, 1 name, 2 pinyin, 3 wubi), the row limit and the
// match direction.
void ApplyLookupDefaults(QWidget* form, int codeKind, int rowLimit, TPPFXValue matchMode);
// The same with the session's values (LookupCodeKind, LookupRowLimit, LookupMatchMode).
void ApplySessionLookupDefaults(QWidget* form);
// The session's values on one lookup edit as a desk's lookup takes them when
// it is made: the code kind, the row limit when one is set, the match direction.
void TakeSessionLookupDefaults(TInputEditBDE* edit);

// The ward and department lookups (VW_ZY_BQMC00, VW_ZY_KSMC00) and the
// operator lookup (VW_ZY_SFY000) of the list windows.
TInputEditBDE* WardLookup(QWidget* parent, const char* name);
TInputEditBDE* DepartmentLookup(QWidget* parent, const char* name);
TInputEditBDE* OperatorLookup(QWidget* parent, const char* name);

// BedNoPrefix of the ward picked in a ward lookup, by the ward's code (the
// lookup's second value); cleared when no ward is picked. A fault is said
// under `caption`.
void LoadPickedWardBedPrefix(const TInputEditBDE* ward, const QString& caption);

}  // namespace his

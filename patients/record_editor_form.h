#pragma once
// The record editor the ward-side forms share (TfrmBQ_Diagnose
// "病人诊断信息", TfrmBQ_SsMzXx "病人手术麻醉信息"): a stay chosen by its
// inpatient number, a grid of the stay's rows changed in memory, lookup
// edits shown over the grid's cells, browse and edit modes, and one
// transaction per save. The two forms give their columns, lookups, defaults
// and checks; this class holds the header, the tool bar, the navigator, the
// keys and the save.
//
// A failed save leaves the grid's rows as they were before it; a save another
// desk's work refuses writes nothing.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include "core/widgets/base_forms.h"
#include "patients/ward_records_service.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace his {
class TInputEditBDE;
}

namespace his::patients {

// A grid column: the field, its title, whether it may be typed into (in
// edit mode) and the most characters it takes.
struct RecordColumn {
  QString field;
  QString caption;
  bool editable = false;
  int maxLength = 0;
};

// The rows of a record editor: the visible columns first, then the hidden
// fields; what was deleted since the rows were read is kept for the save.
class RecordGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  RecordGridModel(QList<RecordColumn> visible, QStringList hidden, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  int visibleCount() const { return int(visible_.size()); }
  const RecordColumn& visibleColumn(int column) const { return visible_.at(column); }
  QString fieldOf(int column) const;
  int columnOf(const QString& field) const;

  void setRows(const QList<RecordRow>& rows);
  void clear();
  const QList<RecordRow>& rows() const { return rows_; }
  const QList<RecordRow>& deleted() const { return deleted_; }
  const RecordRow& row(int r) const { return rows_.at(r); }
  int appendRow(const RecordRow& row);
  void removeRecord(int r);
  void setField(int r, const QString& field, const QString& value);
  void setEditable(bool on) { editable_ = on; }

 private:
  QList<RecordColumn> visible_;
  QStringList hidden_;
  QList<RecordRow> rows_;
  QList<RecordRow> deleted_;
  bool editable_ = false;
};

class WardRecordEditor : public TfrmOperateModel {
  Q_OBJECT
 public:
  ~WardRecordEditor() override;

  // Finds the stay of the number in edtZYH000 and shows it; false (and the
  // grid emptied) when the number is empty or has no such stay.
  bool LoadPatient();
  void OpenRecords();
  // "BROWSE" (any case) or any other word for edit mode.
  void SetEditMode(const QString& mode);
  void ShowLookupOverCell(TInputEditBDE* edit);
  // The checks before a save; shows what they refuse and puts the focus on it.
  bool ValidateRecords(QList<RecordRow>& rows);

  void BtnAddClick();
  void BtnDeleteClick();
  void BtnEditClick();
  void BtnSaveClick();
  void BtnCancelClick();
  void BtnRefreshClick();

  bool Saved() const { return saved_; }
  bool InEditMode() const { return editMode_; }
  bool RecordsOpen() const { return open_; }
  qint64 StayId() const { return stay_.stayId; }
  qint64 PatientId() const { return stay_.patientId; }
  int CurrentColumn() const { return currentColumn_; }
  RecordGridModel* Records() const { return model_; }
  // The connection used; the session's by default.
  void setDatabase(Database* db) { db_ = db; }

  QLineEdit* edtZYH000 = nullptr;
  QLineEdit* edtRYCWH0 = nullptr;
  QLineEdit* edtName = nullptr;
  QLineEdit* edtXB0000 = nullptr;
  QPushButton* BtnAdd = nullptr;
  QPushButton* BtnDelete = nullptr;
  QPushButton* BtnEdit = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnRefresh = nullptr;
  QPushButton* BtnExit = nullptr;
  QPushButton* BtnHelp = nullptr;
  QPushButton* BtnSearch = nullptr;
  QWidget* DBNavigator1 = nullptr;
  QTableView* DBGrid1 = nullptr;

 protected:
  WardRecordEditor(const QString& objectName, const QString& caption, QList<RecordColumn> visible,
                   QStringList hidden, QWidget* parent);

  Database& database() const;
  // What the two forms differ in.
  virtual QList<RecordRow> ReadRecords(Database& db, qint64 stayId) = 0;
  virtual QList<RecordRefusal> CheckRecords(QList<RecordRow>& rows, const WardStay& stay) = 0;
  virtual void WriteRecords(Database& db, const WardStay& stay, const QList<RecordRow>& rows,
                            const QList<RecordRow>& deleted) = 0;
  // A new row's fields (the after-insert defaults), then the add button's.
  virtual void AfterInsert(RecordRow&) const {}
  virtual void AddDefaults(RecordRow&) {}
  // A row a browse-mode delete may take; false after saying why.
  virtual bool MayDeleteInBrowse(const RecordRow&) { return true; }
  // The lookup a typed character opens over the column's cell in edit mode
  // (nullptr: none), and whether the character goes no further (into the
  // lookup or the cell).
  virtual TInputEditBDE* LookupForKey(const QString& field, QChar ch, bool* consumed) = 0;
  // Copies the lookup's chosen row into the row.
  virtual void TakeLookupRow(TInputEditBDE* lookup, int row) = 0;

  // A lookup shown over cells: hidden until used, its keys and leaving watched.
  void AddLookup(TInputEditBDE* lookup);
  void HideLookups();
  // Moves to the cell of the row and field and gives the grid the focus.
  void FocusCell(int row, const QString& field);
  void FocusColumn(int column);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void EdtZYH000Exit();
  // Enter, Tab and Shift+Tab on the grid or in a cell's editor.
  bool GridKeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool GridKeyPress(QKeyEvent* event);
  bool UntouchedNewRow(int row) const;
  bool LookupKeyDown(TInputEditBDE* lookup, int key);
  void LookupExit(TInputEditBDE* lookup);
  void NextColumn();
  void ReopenUnlessEditing();
  void CommitPendingEdit();

  RecordGridModel* model_ = nullptr;
  QList<TInputEditBDE*> lookups_;
  Database* db_ = nullptr;
  WardStay stay_;
  bool open_ = false;
  bool editMode_ = false;
  bool saved_ = false;
  int currentColumn_ = 0;
  // The stay whose rows the grid holds: the checks and the writes are for it.
  WardStay opened_;
  int lookupRow_ = -1;
  bool lookupDefaultsTaken_ = false;
};

}  // namespace his::patients

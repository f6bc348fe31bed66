#pragma once
// TFrm_Tpl_ParamValue "自定义参数": the parameters of a print template that
// reads its own data, one input per parameter (text, number, a list from a
// stored select, a fixed list, a date, a date and time, a look-up edit), in
// columns on a panel that scrolls when more than fit, and the choice among
// the grid's alternative SQL texts. Confirming writes each parameter's
// display text (the CS_ variables) and its value (bound into the template's
// selects). List sources run read-only, like every stored text.
#include <QDialog>
#include <vector>

#include "core/db/database.h"
#include "printing/templates/template_model.h"

class QPushButton;
class QScrollArea;

namespace his {
class TExpandComboBox;
class TInputEditBDE;
}

namespace his::printing {

class TFrm_Tpl_ParamValue : public QDialog {
  Q_OBJECT
 public:
  TFrm_Tpl_ParamValue(Database& db, QWidget* parent = nullptr);
  ~TFrm_Tpl_ParamValue() override;

  void BuildParamControls(std::vector<TSqlParamList>& params, int templateId);
  void ReadParamValues(std::vector<TSqlParamList>& params);
  void FreeParamControls();
  // The control of a parameter (nullptr for a variable or an unknown kind).
  QWidget* Control(int index) const;

  QWidget* PnlCtrl = nullptr;
  QScrollArea* scroll = nullptr;
  TExpandComboBox* EcmbOtherSQLs = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 private:
  Database& db_;
  std::vector<QWidget*> controls_;
};

// Builds the dialog, shows it modally and reads it; false when cancelled.
bool ShowTemplateParamDialog(Database& db, TemplateParamRequest& request);

// A look-up edit over a stored select that lists the shown name, the code,
// the pinyin and the wubi code, then any further columns: the select runs
// once read-only to learn its columns, and the edit searches its table by
// them. "" when set up, else why not (the edit is left without a query).
QString SetUpStoredLookup(Database& db, TInputEditBDE* edit, const QString& sql);

}  // namespace his::printing

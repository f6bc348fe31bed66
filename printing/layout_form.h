#pragma once
// One layout with the values of one fill. A fill routine creates it (the
// layout file is read then, so an edited file takes effect at the next
// print), blanks and sets its fields by name, gives a page its data set and
// page set-up, and previews or prints one page.

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "printing/layout.h"
#include "printing/report_filler.h"
#include "printing/rp_preview_form.h"

namespace his::printing {

class LayoutForm {
 public:
  // Reads layouts/<layoutName>.layout. Throws LayoutError.
  explicit LayoutForm(const QString& layoutName);
  // A layout read already (the program's own copy of a missing file).
  explicit LayoutForm(Layout layout) : layout_(std::move(layout)) {}
  virtual ~LayoutForm() = default;

  const Layout& layout() const { return layout_; }
  QString Caption() const { return layout_.caption; }
  bool HasPage(const QString& page) const { return layout_.page(page) != nullptr; }

  // A field's text: the value set, else the layout's design text.
  QString Value(const QString& name) const;
  void SetValue(const QString& name, const QString& text) { values_.set(name, text); }
  void SetImage(const QString& name, const QImage& image) { values_.setImage(name, image); }
  // Blanks every value field of the layout that is not filled from a data
  // column or a sum (fill routines start from here).
  void ClearValues();

  // Changes of one print to this form's own copy of the layout (the file
  // stays as it is): an item by name, nullptr when the page has none.
  LayoutItem* EditItem(const QString& page, const QString& name);
  // A band by its name; a height of 0 turns it off.
  LayoutBand* EditBand(const QString& page, const QString& name);
  // Neither face draws the item.
  void HideItem(const QString& page, const QString& name);
  // Blanks the fixed texts of every page too (a template whose print shows
  // only what the program writes); lines, frames and pictures stay.
  void BlankFixedTexts();
  // Whether the layout has a value field of that name.
  bool HasField(const QString& name) const;

  void SetPageSetup(const QString& page, const PageSetup& setup) { setups_[page.toLower()] = setup; }
  PageSetup PageSetupOf(const QString& page) const { return setups_.value(page.toLower()); }
  void SetData(const QString& page, DataSet data) { data_[page.toLower()] = std::move(data); }
  // The page's detail band asks `handler` for each row instead of walking
  // its data set (the application-fed loop of FillInput).
  void SetNeedData(const QString& page, NeedData handler) { needData_[page.toLower()] = std::move(handler); }
  // The rows of a sub-detail band of the page, by the band's data-set name.
  void SetSubData(const QString& page, const QString& dataSet, DataSet data) {
    subData_[page.toLower()][dataSet.toLower()] = std::move(data);
  }

  // The page filled with the current values. Throws LayoutError for a page
  // the layout does not have.
  PreparedReport Prepare(const QString& page, Face face = Face::Preview) const;
  // Prints the page on the current printer without a dialog. Empty result:
  // printed; otherwise the reason (also shown to the operator).
  QString Print(const QString& page, Face face = Face::Preview) const;
  // Opens the bill preview window on the page.
  TFormRpPreview* Preview(const QString& page, BillPreviewRequest request) const;

 private:
  const LayoutPage& pageOf(const QString& name) const;

  Layout layout_;
  FieldValues values_;
  QHash<QString, PageSetup> setups_;
  QHash<QString, DataSet> data_;
  QHash<QString, QHash<QString, DataSet>> subData_;
  QHash<QString, NeedData> needData_;
};

void ShowLayoutError(const LayoutError& e);

// A print template is a layout named after the template without ".fr3".
QString TemplateLayoutName(const QString& templateName);
// Ctrl+F12 on a template: the layout handed to `openInEditor`; when the
// program's folder lacks it, a box says so, naming the template as `shown`
// (empty: its file name).
void OpenTemplateDesigner(const QString& templateName, const std::function<bool(const QString&)>& openInEditor,
                          const QString& shown = QString());
// Why a template cannot print: the first of `memos` (the fields the print
// writes) it lacks, named with the template's file; empty when it has all.
QString TemplateLacks(const LayoutForm& form, const QStringList& memos);

// Creates a layout form; a missing or malformed layout file is shown to the
// operator (the message names the file) and nullptr comes back, so nothing
// prints.
template <class Form, class... Args>
std::unique_ptr<Form> OpenLayoutForm(Args&&... args) {
  try {
    return std::make_unique<Form>(std::forward<Args>(args)...);
  } catch (const LayoutError& e) {
    ShowLayoutError(e);
    return nullptr;
  }
}

}  // namespace his::printing

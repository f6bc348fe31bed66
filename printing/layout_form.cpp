/*
 * Holds one layout with the values, data sets and page set-ups of a print, and turns a page of it
 * into a preview or a printout. Callers fill the form first; Prepare() then gathers what is stored
 * for that page and passes it to FillPage(), and both Print() and Preview() go through it. Edits
 * change layout_ in memory, so they must come before Prepare() to show. The free functions at the
 * end deal with template names and with a missing file or field.
 */
#include "printing/layout_form.h"

#include <QFileInfo>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "printing/print_job.h"

namespace his::printing {

LayoutForm::LayoutForm(const QString& layoutName) : layout_(LoadLayout(layoutName)) {}

// The pages are searched in file order, so the first page with an item of that name supplies the
// design text; an unknown name gives an empty string.
QString LayoutForm::Value(const QString& name) const {
  if (values_.has(name)) return values_.get(name);
  for (const LayoutPage& p : layout_.pages)
    if (const LayoutItem* i = p.item(name)) return i->text;
  return {};
}

// Stores an empty value for each plain field, because with no value at all Value() would fall back
// to the design text. Call it before SetValue(), whose values it drops.
void LayoutForm::ClearValues() {
  values_.clear();
  // Fields filled from a data column or a sum keep their fill: a value set
  // by name would hide it.
  for (const LayoutPage& p : layout_.pages)
    for (const LayoutItem* i : p.allItems())
      if (i->kind == ItemKind::Field && i->data.isEmpty() && i->sum.isEmpty()) values_.set(i->name, QString());
}

// Items placed directly on the page are found before those in bands, and the first match wins. The
// pointer leads into layout_, so it must not outlive the form.
LayoutItem* LayoutForm::EditItem(const QString& page, const QString& name) {
  for (LayoutPage& p : layout_.pages) {
    if (p.name.compare(page, Qt::CaseInsensitive) != 0) continue;
    for (LayoutItem& i : p.items)
      if (i.name.compare(name, Qt::CaseInsensitive) == 0) return &i;
    for (LayoutBand& b : p.bands)
      for (LayoutItem& i : b.items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) return &i;
  }
  return nullptr;
}

LayoutBand* LayoutForm::EditBand(const QString& page, const QString& name) {
  for (LayoutPage& p : layout_.pages)
    if (p.name.compare(page, Qt::CaseInsensitive) == 0)
      for (LayoutBand& b : p.bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
  return nullptr;
}

void LayoutForm::HideItem(const QString& page, const QString& name) {
  if (LayoutItem* i = EditItem(page, name)) i->onPreview = i->onOverprint = false;
}

void LayoutForm::BlankFixedTexts() {
  for (LayoutPage& p : layout_.pages) {
    for (LayoutItem& i : p.items)
      if (i.kind == ItemKind::Text) i.text.clear();
    for (LayoutBand& b : p.bands)
      for (LayoutItem& i : b.items)
        if (i.kind == ItemKind::Text) i.text.clear();
  }
}

bool LayoutForm::HasField(const QString& name) const {
  return layout_.fieldNames().contains(name, Qt::CaseInsensitive);
}

const LayoutPage& LayoutForm::pageOf(const QString& name) const {
  const LayoutPage* p = layout_.page(name);
  if (!p) throw LayoutError(QStringLiteral("%1 打印模板缺少页面 %2").arg(layout_.fileName, name));
  return *p;
}

PreparedReport LayoutForm::Prepare(const QString& page, Face face) const {
  const LayoutPage& p = pageOf(page);
  FillInput in;
  in.values = &values_;
  // The hashes match case exactly, so setters and lookups both lower the page name: data set for
  // "Bill" is found under "bill".
  const auto d = data_.find(page.toLower());
  if (d != data_.end()) in.data = &d.value();
  const auto sub = subData_.find(page.toLower());
  if (sub != subData_.end()) in.subData = &sub.value();
  in.setup = setups_.value(page.toLower());
  in.needData = needData_.value(page.toLower());
  in.face = face;
  PreparedReport r = FillPage(p, in);
  r.title = layout_.caption;
  return r;
}

// The operator has already seen a returned error, so callers need not show it again. A LayoutError
// from Prepare() passes through to them.
QString LayoutForm::Print(const QString& page, Face face) const {
  const QString error = PrintOnCurrentPrinter(Prepare(page, face));
  if (!error.isEmpty()) ShowErrorBox(error);
  return error;
}

TFormRpPreview* LayoutForm::Preview(const QString& page, BillPreviewRequest request) const {
  return OpenBillPreview(request, Prepare(page, Face::Preview));
}

void ShowLayoutError(const LayoutError& e) { ShowErrorBox(e.text()); }

QString TemplateLayoutName(const QString& templateName) {
  static const QString kSuffix = QStringLiteral(".fr3");
  return templateName.endsWith(kSuffix, Qt::CaseInsensitive) ? templateName.chopped(kSuffix.size()) : templateName;
}

void OpenTemplateDesigner(const QString& templateName, const std::function<bool(const QString&)>& openInEditor,
                          const QString& shown) {
  const QString path = LayoutFilePath(TemplateLayoutName(templateName));
  if (!QFileInfo::exists(path)) {
    ShowCaptionedBox(QStringLiteral("提示"),
                     QStringLiteral("系统找不到程序目录 ") + programDir() + QStringLiteral(" 下的 ") +
                         (shown.isEmpty() ? templateName : shown) + QStringLiteral(" 文件，请确认是否存在该文件！"),
                     BoxInfo);
    return;
  }
  if (openInEditor) openInEditor(path);
}

// Stops at the first missing field; a field on any page counts as present.
QString TemplateLacks(const LayoutForm& form, const QStringList& memos) {
  for (const QString& memo : memos)
    if (!form.HasField(memo))
      return QStringLiteral("%1 打印模板缺少项目 %2，不能打印，请和管理员联系！")
          .arg(QFileInfo(form.layout().fileName).fileName(), memo);
  return {};
}

}  // namespace his::printing

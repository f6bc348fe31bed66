#pragma once
// Print layouts: the pages of a printed document described in a text file of
// layouts/ and read at every print, so the finance office can move a field
// without a new build of the program.
//
// A layout holds one or more pages (paper size, orientation and margins in
// millimetres); a page holds bands (title, page header, column header, group
// header, detail, group footer, summary, page footer) and items (fixed texts,
// value fields, lines, frames, pictures) placed in millimetres. Names of
// layouts, pages, items and data columns match without regard to case.
// The file format is described in layouts/README.md.

#include <QFont>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace his::printing {

// A missing or malformed layout file; the text names the file.
class LayoutError : public std::runtime_error {
 public:
  explicit LayoutError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

enum class ItemKind { Text, Field, Line, Frame, Picture };

// Which face of a document an item belongs to: the preview face draws the
// captions and rulings as on plain paper; the overprint face only the values,
// because pre-printed stock already carries the rest.
enum class Face { Preview, Overprint };

struct LayoutItem {
  ItemKind kind = ItemKind::Text;
  QString name;
  double x = 0, y = 0, w = 0, h = 0;  // millimetres, relative to the band (or the page's margins)
  QString text;                       // design text (captions, a field's text before it is filled)
  QString data;                       // data column a field shows, row by row
  QString sum;                        // data column a field sums over its group or the whole report
  QString format;                     // number picture of data and sums: "0.00", "0.0000"
  QString family;                     // empty: the default font
  double size = 9;                    // points
  bool bold = false;
  bool italic = false;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool wrap = false;
  double lineWidth = 0.2;             // millimetres (lines and frames)
  QString file;                       // picture file, relative to the layout folder
  bool onPreview = true;              // drawn on the preview face
  bool onOverprint = false;           // drawn on the overprint face
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter };

struct LayoutBand {
  BandKind kind = BandKind::Detail;
  double height = 0;  // millimetres
  QString group;      // group header and footer: the column whose change starts a new group
  QString name;       // optional, for the print routines' changes
  QString dataSet;    // sub-detail: the data set it runs over (empty: printed once)
  QString link;       // sub-detail: the column whose value a sub row shares with the master row
  bool newPage = false;  // group header: each group starts on a new page
  bool repeat = false;   // group header: printed again at the top of each page its group runs on to
  int columns = 1;       // sub-detail: rows side by side, across then down, each column
                         // the page's printable width divided by the count
  std::vector<LayoutItem> items;
};

struct LayoutPage {
  QString name;
  double width = 210, height = 297;  // millimetres, as the paper lies in the printer
  bool landscape = false;
  QString paper = QStringLiteral("Custom");
  double top = 0, left = 0, right = 0, bottom = 0;
  QString dataSet;  // name of the data set its detail band runs over (empty: printed once)
  std::vector<LayoutItem> items;  // placed on every page, outside the bands
  std::vector<LayoutBand> bands;

  const LayoutBand* band(BandKind kind) const;
  // Every item of the page and its bands, in file order.
  std::vector<const LayoutItem*> allItems() const;
  const LayoutItem* item(const QString& name) const;
};

struct Layout {
  QString name;
  QString caption;
  QString fileName;  // where it was read from
  std::vector<LayoutPage> pages;

  const LayoutPage* page(const QString& name) const;
  // Names of the value fields of a page (all pages when pageName is empty).
  QStringList fieldNames(const QString& pageName = {}) const;
};

// The default font of printed documents (embedded in PDFs).
QString DefaultPrintFontFamily();

// Reads a layout from its text. fileName is only used in messages.
// Throws LayoutError naming the file and the line.
Layout ParseLayout(const QString& text, const QString& fileName);

// The folder of the program's layouts: layouts/ in the program folder.
QString LayoutDir();
// The file of a layout by name: LayoutDir()/<name>.layout, the file name
// matched without regard to case. Never a file of the working folder.
QString LayoutFilePath(const QString& name);
// Reads LayoutFilePath(name). Throws LayoutError (missing or malformed).
Layout LoadLayout(const QString& name);

}  // namespace his::printing

#pragma once
// Reads back what a test wrote as ".xlsx": the first sheet's cells (text or
// number, with the style's number format and font), merged ranges, column
// widths and hidden columns, frozen rows and the print names, through the
// file's own zip entries.
//
// The entries are read by QuaZip's unzip functions. QuaZip carries its own
// copy of minizip under minizip's names, and libxlsxwriter writes through the
// system's minizip: linked into one program the writer would call QuaZip's
// copy. So QuaZip is loaded apart (its own names bound to itself) and only
// its unzip entry points are taken.
#include <dlfcn.h>

#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace his::printing::testing {

struct XlsxCell {
  QString text;
  bool number = false;
  int style = 0;
};

struct XlsxSheet {
  bool ok = false;
  QMap<QString, XlsxCell> cells;  // "A1" -> cell
  QStringList merges;             // "A1:C1"
  QMap<int, double> widths;       // 1-based column -> width
  QList<int> hiddenColumns;       // 1-based
  QMap<int, double> rowHeights;   // 1-based row -> points
  int frozenRows = 0;
  QStringList definedNames;       // "_xlnm.Print_Titles=Sheet1!$1:$3"
  QStringList numberFormats;      // per style index: the format code ("" general)
  QList<bool> boldStyles;         // per style index
  QString text(const QString& ref) const { return cells.value(ref).text; }
  QString format(const QString& ref) const { return numberFormats.value(cells.value(ref).style); }
  bool bold(const QString& ref) const { return boldStyles.value(cells.value(ref).style); }
};

// QuaZip's unzip entry points; its zip handle reads from a QIODevice.
class QuaZipReader {
 public:
  explicit QuaZipReader(const QString& path) : file_(path) {
    lib_ = dlopen("libquazip1-qt6.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!lib_ || !file_.open(QIODevice::ReadOnly)) return;
    open_ = reinterpret_cast<Open>(dlsym(lib_, "unzOpen64"));
    locate_ = reinterpret_cast<Locate>(dlsym(lib_, "unzLocateFile"));
    openCurrent_ = reinterpret_cast<Handle>(dlsym(lib_, "unzOpenCurrentFile"));
    read_ = reinterpret_cast<Read>(dlsym(lib_, "unzReadCurrentFile"));
    closeCurrent_ = reinterpret_cast<Handle>(dlsym(lib_, "unzCloseCurrentFile"));
    close_ = reinterpret_cast<Handle>(dlsym(lib_, "unzClose"));
    if (open_ && locate_ && openCurrent_ && read_ && closeCurrent_ && close_) zip_ = open_(&file_);
  }
  ~QuaZipReader() {
    if (zip_) close_(zip_);
    if (lib_) dlclose(lib_);
  }
  bool ok() const { return zip_ != nullptr; }
  QByteArray entry(const char* name) {
    QByteArray data;
    if (!zip_ || locate_(zip_, name, 1) != 0 || openCurrent_(zip_) != 0) return data;
    char buffer[65536];
    for (int n; (n = read_(zip_, buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    closeCurrent_(zip_);
    return data;
  }

 private:
  using Open = void* (*)(void*);
  using Locate = int (*)(void*, const char*, int);
  using Handle = int (*)(void*);
  using Read = int (*)(void*, void*, unsigned);
  QFile file_;
  void* lib_ = nullptr;
  void* zip_ = nullptr;
  Open open_ = nullptr;
  Locate locate_ = nullptr;
  Handle openCurrent_ = nullptr, closeCurrent_ = nullptr, close_ = nullptr;
  Read read_ = nullptr;
};

inline QByteArray ReadEntry(QuaZipReader& zip, const char* name) { return zip.entry(name); }

inline int ColumnNumber(const QString& ref) {
  int n = 0;
  for (QChar ch : ref) {
    if (!ch.isLetter()) break;
    n = n * 26 + (ch.toUpper().unicode() - 'A' + 1);
  }
  return n;
}

inline XlsxSheet ReadXlsx(const QString& path) {
  XlsxSheet s;
  QuaZipReader zip(path);
  if (!zip.ok()) return s;
  QStringList shared;
  {
    QXmlStreamReader x(ReadEntry(zip, "xl/sharedStrings.xml"));
    QString current;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"si") current.clear();
      if (x.isStartElement() && x.name() == u"t") current += x.readElementText();
      if (x.isEndElement() && x.name() == u"si") shared << current;
    }
  }
  {
    // Number formats by id, then the cell styles' format ids and fonts.
    QHash<int, QString> custom;
    QList<bool> fontBold;
    QXmlStreamReader x(ReadEntry(zip, "xl/styles.xml"));
    bool inCellXfs = false, inFonts = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"numFmt")
        custom.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
      if (x.isStartElement() && x.name() == u"fonts") inFonts = true;
      if (x.isEndElement() && x.name() == u"fonts") inFonts = false;
      if (inFonts && x.isStartElement() && x.name() == u"font") fontBold << false;
      if (inFonts && x.isStartElement() && x.name() == u"b" && !fontBold.isEmpty()) fontBold.last() = true;
      if (x.isStartElement() && x.name() == u"cellXfs") inCellXfs = true;
      if (x.isEndElement() && x.name() == u"cellXfs") inCellXfs = false;
      if (inCellXfs && x.isStartElement() && x.name() == u"xf") {
        const int id = x.attributes().value("numFmtId").toInt();
        s.numberFormats << (id == 0 ? QString() : custom.value(id, QString::number(id)));
        s.boldStyles << fontBold.value(x.attributes().value("fontId").toInt());
      }
    }
  }
  {
    QXmlStreamReader x(ReadEntry(zip, "xl/worksheets/sheet1.xml"));
    QString ref;
    XlsxCell cell;
    QString type;
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) {
        if (x.isEndElement() && x.name() == u"c") s.cells.insert(ref, cell);
        continue;
      }
      const auto a = x.attributes();
      if (x.name() == u"c") {
        ref = a.value("r").toString();
        type = a.value("t").toString();
        cell = XlsxCell{};
        cell.style = a.value("s").toInt();
      } else if (x.name() == u"v") {
        const QString v = x.readElementText();
        if (type == "s") cell.text = shared.value(v.toInt());
        else if (type == "str") cell.text = v;
        else {
          cell.text = v;
          cell.number = true;
        }
        s.cells.insert(ref, cell);
      } else if (x.name() == u"t" && type == "inlineStr") {
        cell.text = x.readElementText();
        s.cells.insert(ref, cell);
      } else if (x.name() == u"mergeCell") {
        s.merges << a.value("ref").toString();
      } else if (x.name() == u"col") {
        for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c) {
          s.widths.insert(c, a.value("width").toDouble());
          if (a.value("hidden") == u"1") s.hiddenColumns << c;
        }
      } else if (x.name() == u"row" && a.hasAttribute("ht")) {
        s.rowHeights.insert(a.value("r").toInt(), a.value("ht").toDouble());
      } else if (x.name() == u"pane") {
        s.frozenRows = a.value("ySplit").toInt();
      }
    }
  }
  {
    QXmlStreamReader x(ReadEntry(zip, "xl/workbook.xml"));
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == u"definedName") {
        const QString name = x.attributes().value("name").toString();
        s.definedNames << name + "=" + x.readElementText();
      }
    }
  }
  s.ok = true;
  return s;
}

}  // namespace his::printing::testing

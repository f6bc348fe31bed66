#pragma once
// Filling a layout page: the values a print routine sets by name, the rows of
// a data set and the page set-up of the moment turn one page of a layout into
// prepared pages.
//
// Bands print as a banded report does: the page header (and column header)
// on every page, the title on the first, the detail band once per row, group
// headers and footers where a group column changes, the summary after the
// last row and the page footer at the bottom of every page. A band never
// splits: one that does not fit starts a new page. Group and summary sums are
// exact (Money). "{page}" and "{pages}" in any text become the page number
// and the page count, "{date}" and "{datetime}" the time of printing.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "printing/layout.h"
#include "printing/prepared_report.h"

class QSqlQuery;

namespace his::printing {

// Rows of named columns; column names match without regard to case.
struct DataSet {
  QStringList columns;
  std::vector<QVariantList> rows;

  int column(const QString& name) const;  // -1 when absent
  QVariant value(size_t row, const QString& column) const;
};

// Every row of a query, its columns named in upper case.
DataSet ReadDataSet(QSqlQuery& query);

// What the print routine changes on the page at run time (the invoice paper,
// for instance); unset values keep the layout's.
// A daily bill also sets the right and bottom margins and turns the paper:
// landscape lays the longer side across.
struct PageSetup {
  std::optional<double> width, height, top, left;
  std::optional<double> right, bottom;
  std::optional<bool> landscape;
};

// Values by item name, matched without regard to case.
class FieldValues {
 public:
  void set(const QString& name, const QString& text) { values_.insert(name.toLower(), text); }
  bool has(const QString& name) const { return values_.contains(name.toLower()); }
  QString get(const QString& name) const { return values_.value(name.toLower()); }
  void clear() { values_.clear(); }
  void setImage(const QString& name, const QImage& image) { images_.insert(name.toLower(), image); }
  QImage image(const QString& name) const { return images_.value(name.toLower()); }

 private:
  QHash<QString, QString> values_;
  QHash<QString, QImage> images_;
};

// An application-fed detail loop: before each detail band the engine asks
// the handler for the next row (`request` counts from 0); the handler sets
// the band's values by name and answers whether a row follows. `moreData`
// comes in true on the first request and false on every later one, so a
// handler that answers nothing prints the band once.
using NeedData = std::function<void(int request, FieldValues& values, bool& moreData)>;

struct FillInput {
  const FieldValues* values = nullptr;
  const DataSet* data = nullptr;  // rows of the detail band; none: the page's detail prints once
  PageSetup setup;
  Face face = Face::Preview;
  // The data sets of the sub-detail bands by name (case-insensitive keys in
  // lower case); a sub-detail whose set is missing prints no row.
  const QHash<QString, DataSet>* subData = nullptr;
  // With a handler the detail band runs on its answers instead of `data`'s
  // rows; the summary reads the values it left.
  NeedData needData;
};

// The page geometry after the set-up: size and margins in millimetres.
struct PageGeometry {
  double width = 0, height = 0, top = 0, left = 0, right = 0, bottom = 0;
};
PageGeometry ApplyPageSetup(const LayoutPage& page, const PageSetup& setup);

PreparedReport FillPage(const LayoutPage& page, const FillInput& input);

// A number written with a picture such as "0.00" (exact decimal rounding).
QString FormatNumber(const QVariant& value, const QString& picture);

}  // namespace his::printing

#include "printing/report_filler.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <unordered_map>

#include "core/db/money.h"

namespace his::printing {

int DataSet::column(const QString& name) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

DataSet ReadDataSet(QSqlQuery& query) {
  DataSet rows;
  const int count = query.record().count();
  for (int c = 0; c < count; ++c) rows.columns << query.record().fieldName(c).toUpper();
  while (query.next()) {
    QVariantList row;
    row.reserve(count);
    for (int c = 0; c < count; ++c) row << query.value(c);
    rows.rows.push_back(std::move(row));
  }
  query.finish();
  return rows;
}

QVariant DataSet::value(size_t row, const QString& name) const {
  const int c = column(name);
  if (c < 0 || row >= rows.size() || c >= rows[row].size()) return {};
  return rows[row][c];
}

QString FormatNumber(const QVariant& value, const QString& picture) {
  const int dot = picture.indexOf('.');
  const int decimals = dot < 0 ? 0 : int(picture.size() - dot - 1);
  return Money::fromVariant(value).rounded(decimals).toString(decimals);
}

PageGeometry ApplyPageSetup(const LayoutPage& page, const PageSetup& setup) {
  PageGeometry g{page.width, page.height, page.top, page.left, page.right, page.bottom};
  // Width and length apply only to a page of custom size; the margins to any.
  if (page.paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
    if (setup.width) g.width = *setup.width;
    if (setup.height) g.height = *setup.height;
  }
  if (setup.top) g.top = *setup.top;
  if (setup.left) g.left = *setup.left;
  if (setup.right) g.right = *setup.right;
  if (setup.bottom) g.bottom = *setup.bottom;
  if (setup.landscape && *setup.landscape != (g.width > g.height)) std::swap(g.width, g.height);
  return g;
}

namespace {

const QString kPagesMarker = QStringLiteral("{pages}");

class Filler {
 public:
  Filler(const LayoutPage& page, const FillInput& in) : page_(page), in_(in) {
    geo_ = ApplyPageSetup(page, in.setup);
    for (const LayoutBand& b : page.bands) {
      if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) {
        bool known = false;
        for (const QString& g : groups_) known = known || g.compare(b.group, Qt::CaseInsensitive) == 0;
        if (!known) groups_ << b.group;
      }
    }
    footer_ = page.band(BandKind::PageFooter);
  }

  PreparedReport run() {
    if (in_.needData) return runOnRequests();
    const size_t rowCount = in_.data ? in_.data->rows.size() : (page_.dataSet.isEmpty() ? 1 : 0);
    startPage(true);
    std::vector<size_t>& groupStart = groupStart_;
    groupStart.assign(groups_.size(), 0);
    for (size_t r = 0; r < rowCount; ++r) {
      int breakLevel = -1;
      if (r == 0) {
        breakLevel = 0;
      } else {
        for (int l = 0; l < groups_.size() && breakLevel < 0; ++l)
          if (groupKey(r, l) != groupKey(r - 1, l)) breakLevel = l;
      }
      if (breakLevel >= 0 && !groups_.isEmpty()) {
        if (r > 0) closeGroups(breakLevel, groupStart, r);
        for (int l = breakLevel; l < groups_.size(); ++l) {
          groupStart[l] = r;
          // Only the groups around this one repeat should its header start a page.
          openLevels_ = l;
          for (const LayoutBand& b : page_.bands)
            if (b.kind == BandKind::GroupHeader && b.group.compare(groups_[l], Qt::CaseInsensitive) == 0) {
              // A group that starts on a new page (each patient's bill on its own sheet).
              if (b.newPage && r > 0 && !freshPage()) {
                finishPage();
                startPage();
                repeatGroupHeaders();
              }
              placeBand(b, r, r, r + 1);
            }
          openLevels_ = l + 1;
        }
      }
      for (const LayoutBand& b : page_.bands)
        if (b.kind == BandKind::Detail) placeBand(b, r, r, r + 1);
      placeSubDetails(r);
    }
    if (rowCount > 0 && !groups_.isEmpty()) closeGroups(0, groupStart, rowCount);
    if (const LayoutBand* s = page_.band(BandKind::Summary))
      placeBand(*s, rowCount > 0 ? rowCount - 1 : noRow(), 0, rowCount);
    return finishReport();
  }

 private:
  // The detail band once per row the need-data handler answers, on the
  // values it sets; no data set, no groups.
  PreparedReport runOnRequests() {
    FieldValues live = in_.values ? *in_.values : FieldValues();
    values_ = &live;
    startPage(true);
    for (int request = 0;; ++request) {
      bool more = request == 0;
      in_.needData(request, live, more);
      // The handler changed the values: read them afresh.
      lookups_.clear();
      if (!more) break;
      for (const LayoutBand& b : page_.bands)
        if (b.kind == BandKind::Detail) placeBand(b, noRow(), 0, 0);
      placeSubDetails(noRow());
    }
    if (const LayoutBand* s = page_.band(BandKind::Summary)) placeBand(*s, noRow(), 0, 0);
    return finishReport();
  }

  PreparedReport finishReport() {
    finishPage();
    // The page count is known only now.
    const QString count = QString::number(report_.pages.size());
    for (PreparedPage& p : report_.pages)
      for (PreparedItem& i : p.items) i.text.replace(kPagesMarker, count, Qt::CaseInsensitive);
    return std::move(report_);
  }

  static size_t noRow() { return size_t(-1); }

  QString groupKey(size_t row, int level) const {
    return in_.data ? in_.data->value(row, groups_[level]).toString() : QString();
  }

  // Footers from the innermost group out to `level`, each summing its own rows.
  void closeGroups(int level, const std::vector<size_t>& groupStart, size_t end) {
    for (int l = int(groups_.size()) - 1; l >= level; --l) {
      openLevels_ = l + 1;
      for (const LayoutBand& b : page_.bands)
        if (b.kind == BandKind::GroupFooter && b.group.compare(groups_[l], Qt::CaseInsensitive) == 0)
          placeBand(b, end - 1, groupStart[l], end);
    }
    openLevels_ = level;
  }

  // The headers marked `repeat` of the groups still open, outermost first,
  // at the top of a page their rows run on to; they read the group's first
  // row even while a sub-detail prints.
  void repeatGroupHeaders() {
    const DataSet* saved = rows_;
    rows_ = in_.data;
    for (int l = 0; l < openLevels_ && l < groups_.size(); ++l)
      for (const LayoutBand& b : page_.bands)
        if (b.kind == BandKind::GroupHeader && b.repeat && b.group.compare(groups_[l], Qt::CaseInsensitive) == 0)
          putBand(b, groupStart_[l], groupStart_[l], groupStart_[l] + 1);
    rows_ = saved;
  }

  double bodyBottom() const { return geo_.height - geo_.bottom - (footer_ ? footer_->height : 0); }

  // The first page carries the title between the page header and the
  // column captions, as the captions head the rows below them.
  void startPage(bool first = false) {
    PreparedPage p;
    p.size = QSizeF(geo_.width, geo_.height);
    report_.pages.push_back(std::move(p));
    y_ = geo_.top;
    for (const LayoutItem& i : page_.items) placeItem(i, geo_.top, noRow(), 0, 0);
    if (const LayoutBand* h = page_.band(BandKind::PageHeader)) putBand(*h, noRow(), 0, 0);
    const double headings = y_;
    if (const LayoutBand* t = page_.band(BandKind::Title); t && first) putBand(*t, noRow(), 0, 0);
    const LayoutBand* c = page_.band(BandKind::ColumnHeader);
    if (c) putBand(*c, noRow(), 0, 0);
    // The title counts as body: a band too tall for what it leaves of the
    // first page goes to the next page, as below the rows of any page.
    bodyTop_ = headings + (c && c->height > 0 ? c->height : 0);
  }

  void finishPage() {
    if (footer_) {
      const double saved = y_;
      y_ = geo_.height - geo_.bottom - footer_->height;
      putBand(*footer_, noRow(), 0, 0);
      y_ = saved;
    }
  }

  // A band that does not fit goes whole onto the next page; on a fresh page
  // it is placed anyway (it can fit nowhere better).
  void placeBand(const LayoutBand& b, size_t row, size_t from, size_t to) {
    if (b.height <= 0) return;
    if (y_ + b.height > bodyBottom() + 1e-6 && !freshPage()) {
      finishPage();
      startPage();
      repeatGroupHeaders();
    }
    putBand(b, row, from, to);
  }

  // Nothing but the headings every page has is on the page yet.
  bool freshPage() const { return y_ <= bodyTop_ + 1e-6; }

  void putBand(const LayoutBand& b, size_t row, size_t from, size_t to) {
    // A print routine turns a band off by giving it no height.
    if (b.height <= 0) return;
    for (const LayoutItem& i : b.items) placeItem(i, y_, row, from, to);
    y_ += b.height;
  }

  // Each sub-detail after its master row: once per row of its own data set
  // (only the rows whose link column matches the master row's), or once
  // when it has no data set.
  void placeSubDetails(size_t masterRow) {
    for (const LayoutBand& b : page_.bands) {
      if (b.kind != BandKind::SubDetail) continue;
      if (b.dataSet.isEmpty()) {
        placeBand(b, noRow(), 0, 0);
        continue;
      }
      const auto found = in_.subData ? in_.subData->find(b.dataSet.toLower()) : QHash<QString, DataSet>::const_iterator();
      if (!in_.subData || found == in_.subData->cend()) continue;
      const DataSet& sub = found.value();
      const QVariant key = !b.link.isEmpty() && in_.data && masterRow != noRow() ? in_.data->value(masterRow, b.link)
                                                                                 : QVariant();
      const DataSet* saved = rows_;
      rows_ = &sub;
      std::vector<size_t> linked;
      for (size_t r = 0; r < sub.rows.size(); ++r)
        if (b.link.isEmpty() || sub.value(r, b.link).toString() == key.toString()) linked.push_back(r);
      // With columns, that many rows share one band line, across then down.
      const size_t across = size_t(std::max(1, b.columns));
      const double columnWidth = (geo_.width - geo_.left - geo_.right) / double(across);
      for (size_t i = 0; i < linked.size(); i += across) {
        placeBand(b, linked[i], linked[i], linked[i] + 1);
        if (across == 1 || b.height <= 0) continue;
        const double top = y_ - b.height;
        for (size_t k = 1; k < across && i + k < linked.size(); ++k) {
          xShift_ = columnWidth * double(k);
          for (const LayoutItem& item : b.items) placeItem(item, top, linked[i + k], linked[i + k], linked[i + k] + 1);
        }
        xShift_ = 0;
      }
      rows_ = saved;
    }
  }

  // What a field needs at every row, looked up once per fill: whether the
  // print routine set its value, and where its column lies in the rows it
  // reads (a long bill asks this for every field of every line).
  struct ColumnLookup {
    const DataSet* rows = nullptr;
    int column = -1;
  };
  struct FieldLookup {
    bool set = false;
    QString value;
    ColumnLookup data, sum;
  };
  FieldLookup& lookupOf(const LayoutItem& i) const {
    auto [it, fresh] = lookups_.try_emplace(&i);
    if (fresh && values_ && values_->has(i.name)) {
      it->second.set = true;
      it->second.value = values_->get(i.name);
    }
    return it->second;
  }
  int columnIn(ColumnLookup& l, const DataSet& rows, const QString& name) const {
    if (l.rows != &rows) {
      l.rows = &rows;
      l.column = rows.column(name);
    }
    return l.column;
  }
  static QVariant cell(const DataSet& rows, size_t row, int column) {
    if (column < 0 || row >= rows.rows.size() || column >= rows.rows[row].size()) return {};
    return rows.rows[row][column];
  }

  // A mask shapes numbers; an empty value stays empty and a text such as
  // "8.50[20%]" prints as it is.
  static QString shaped(const QVariant& v, const LayoutItem& i) {
    bool numeric = false;
    v.toString().trimmed().toDouble(&numeric);
    return i.format.isEmpty() || !numeric ? v.toString() : FormatNumber(v, i.format);
  }

  QString fieldText(const LayoutItem& i, size_t row, size_t from, size_t to) const {
    FieldLookup& lookup = lookupOf(i);
    if (lookup.set) return lookup.value;
    // "<set>.<column>": the first row of another data set the page was given
    // (a one-row set of the print's heading values), in any band.
    if (const int dot = i.data.indexOf(QLatin1Char('.')); dot > 0 && in_.subData) {
      const auto found = in_.subData->find(i.data.left(dot).toLower());
      if (found == in_.subData->cend() || found->rows.empty()) return {};
      return shaped(cell(*found, 0, found->column(i.data.mid(dot + 1))), i);
    }
    if (!i.data.isEmpty() && rows_ && row != noRow()) {
      return shaped(cell(*rows_, row, columnIn(lookup.data, *rows_, i.data)), i);
    }
    if (!i.sum.isEmpty()) {
      Money total;
      if (rows_) {
        const int column = columnIn(lookup.sum, *rows_, i.sum);
        for (size_t r = from; r < to && r < rows_->rows.size(); ++r) total += Money::fromVariant(cell(*rows_, r, column));
      }
      const QString picture = i.format.isEmpty() ? QStringLiteral("0.00") : i.format;
      return FormatNumber(total.toVariant(), picture);
    }
    return i.text;
  }

  void placeItem(const LayoutItem& i, double bandTop, size_t row, size_t from, size_t to) {
    if (in_.face == Face::Preview ? !i.onPreview : !i.onOverprint) return;
    PreparedItem p;
    p.name = i.name;
    p.value = i.kind == ItemKind::Field;
    p.rect = QRectF(geo_.left + xShift_ + i.x, bandTop + i.y, i.w, i.h);
    p.lineWidth = i.lineWidth;
    switch (i.kind) {
      case ItemKind::Line: p.kind = PreparedKind::Line; break;
      case ItemKind::Frame: p.kind = PreparedKind::Frame; break;
      case ItemKind::Picture: {
        p.kind = PreparedKind::Picture;
        p.image = values_ ? values_->image(i.name) : QImage();
        if (p.image.isNull() && !i.file.isEmpty() && !i.file.contains(QLatin1String("..")))
          p.image = QImage(QDir(LayoutDir()).filePath(i.file));
        if (p.image.isNull()) return;
        break;
      }
      case ItemKind::Text:
      case ItemKind::Field: {
        p.kind = PreparedKind::Text;
        p.text = i.kind == ItemKind::Field ? fieldText(i, row, from, to) : i.text;
        if (p.text.contains(QLatin1Char('{'))) {
          p.text.replace(QLatin1String("{page}"), QString::number(report_.pages.size()), Qt::CaseInsensitive);
          p.text.replace(QLatin1String("{datetime}"), printDateTime_, Qt::CaseInsensitive);
          p.text.replace(QLatin1String("{date}"), printDate_, Qt::CaseInsensitive);
        }
        p.family = i.family.isEmpty() ? DefaultPrintFontFamily() : i.family;
        p.size = i.size;
        p.bold = i.bold;
        p.italic = i.italic;
        p.align = int(i.align);
        p.wrap = i.wrap;
        break;
      }
    }
    report_.pages.back().items.push_back(std::move(p));
  }

  const LayoutPage& page_;
  const FillInput& in_;
  const DataSet* rows_ = in_.data;  // the rows the fields read: the page's, or a sub-detail's
  const FieldValues* values_ = in_.values;  // the print routine's, or the need-data handler's copy
  double xShift_ = 0;  // the column a sub-detail row of a band with columns stands in
  std::vector<size_t> groupStart_;  // each group level's first row
  int openLevels_ = 0;              // the group levels whose header has printed and footer not yet
  PageGeometry geo_;
  QStringList groups_;
  const LayoutBand* footer_ = nullptr;
  double y_ = 0;
  double bodyTop_ = 0;  // below the page header and the column captions
  PreparedReport report_;
  const QDateTime printTime_ = QDateTime::currentDateTime();
  const QString printDateTime_ = printTime_.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const QString printDate_ = printTime_.toString(QStringLiteral("yyyy-MM-dd"));
  mutable std::unordered_map<const LayoutItem*, FieldLookup> lookups_;
};

}  // namespace

PreparedReport FillPage(const LayoutPage& page, const FillInput& input) { return Filler(page, input).run(); }

}  // namespace his::printing

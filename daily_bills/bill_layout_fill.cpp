/*
 * Turns bill lines into the label texts and settings a print layout needs. TwoColumnOrder decides
 * which item rows share a printed row, SlotTexts renders a row in the order SlotLabels names its
 * labels, and TwoColumnData and FillTwoColumns use both, one for a data set and one for a layout
 * that asks for its rows while printing. The other functions adjust data or layout before
 * printing: unmasked numbers, wrapped names, page size, hidden captions and column widths. Data
 * sets are changed in place, so preparation has to run before the rows are handed to a filler.
 */
#include "daily_bills/bill_layout_fill.h"

#include <memory>

#include "core/db/money.h"
#include "daily_bills/bill_text_service.h"

namespace his::daily_bills {

// Row numbers here are zero-based. Five items give detail (0,1), (2,3) and the final row (4,
// blank); four give detail (0,1) and the final row (3,2).
TwoColumnRows TwoColumnOrder(int count) {
  TwoColumnRows r;
  if (count <= 2) {
    // No items give (kEmptyRead, blank), one gives (0, blank) and two give (0, 1). The final row
    // keeps its blank default in all three cases.
    r.detail.push_back({count >= 1 ? 0 : kEmptyRead, count == 2 ? 1 : kBlankSlot});
    return r;
  }
  // The request that reads the last row answers "no more": its one or two
  // rows go to the final row instead of the detail band.
  for (int k = 0; 2 * k + 2 < count; ++k) r.detail.push_back({2 * k, 2 * k + 1});
  // With an even count the last item goes left and the one before it right, because FillTwoColumns
  // puts the same rows in slots 3 and 4.
  r.final = count % 2 == 1 ? std::pair{count - 1, kBlankSlot} : std::pair{count - 1, count - 2};
  return r;
}

// Null and blank values come back empty, since an empty text does not parse as a number. A text
// with an "e", such as the code "12E3", would parse as a number in exponent form, so it is
// returned as text.
QString PlainText(const QVariant& value) {
  const QString text = value.isNull() ? QString() : value.toString().trimmed();
  bool ok = false;
  text.toDouble(&ok);
  if (!ok || text.contains('e', Qt::CaseInsensitive)) return text;
  // Four decimals are written and then cut back: "3.0000" becomes "3" and "0.5000" becomes "0.5".
  // The test for a point keeps the zeros of a whole number such as "100".
  QString s = Money::fromVariant(value).toString(4);
  while (s.contains('.') && (s.endsWith('0') || s.endsWith('.'))) s.chop(1);
  return s;
}

// Replaces the values by texts in place and skips a column the data set does not have.
void PlainColumns(printing::DataSet& data, const QStringList& columns) {
  for (const QString& name : columns) {
    const int c = data.column(name);
    if (c < 0) continue;
    for (QVariantList& row : data.rows) row[c] = PlainText(row[c]);
  }
}

// "12.5[10%]" becomes "12.5" when the ratio is not shown. PlainText leaves such a text whole
// because it is no number, so the bracket is still there to cut.
QString UnitPriceText(const QString& text, bool showRatio) {
  const QString t = text.trimmed();
  const int bracket = t.indexOf('[');
  return !showRatio && bracket >= 0 ? t.left(bracket) : t;
}

// Callers pair these labels with SlotTexts by index, so the order and number of entries must match
// it for each kind.
QStringList SlotLabels(SlotKind kind, int slot) {
  const QString n = QString::number(slot);
  switch (kind) {
    case SlotKind::InvoiceItem:
      return {"qrlbMC1_" + n, "qrlbJE1_" + n};
    case SlotKind::ItemWithCode:
      return {"qrlbBM_" + n, "qrlbMC_" + n, "qrlbGG_" + n, "qrlbDW_" + n, "qrlbDJ_" + n, "qrlbSL_" + n, "qrlbJE_" + n};
    case SlotKind::Item:
      break;
  }
  return {"qrlbMC_" + n, "qrlbGG_" + n, "qrlbDW_" + n, "qrlbDJ_" + n, "qrlbSL_" + n, "qrlbJE_" + n};
}

// kBlankSlot gives one empty text per label, while kEmptyRead gives empty texts with "0.00" as the
// amount. Any row from 0 up must exist in the data set.
QStringList SlotTexts(const printing::DataSet& rows, int row, SlotKind kind, bool showRatio) {
  const int width = int(SlotLabels(kind, 1).size());
  if (row == kBlankSlot) return QStringList(QList<QString>(width));
  const bool read = row >= 0;
  // Names and codes print as stored (a national code "0301" keeps its zero);
  // price and quantity unmasked.
  auto text = [&](const char* column) { return read ? rows.value(size_t(row), column).toString().trimmed() : QString(); };
  auto number = [&](const char* column) { return read ? PlainText(rows.value(size_t(row), column)) : QString(); };
  auto amount = [&](const char* column) {
    return read ? Money::fromVariant(rows.value(size_t(row), column)).rounded(2).toString(2) : QStringLiteral("0.00");
  };
  if (kind == SlotKind::InvoiceItem) return {text("XMMC00"), amount("XMJE00")};
  QStringList t{text("XMMC00"), text("XMGG00"), text("XMDW00"),
                kind == SlotKind::Item ? UnitPriceText(number("XMDJ00"), showRatio) : number("XMDJ00"),
                number("XMSL00"), amount("HJJE00")};
  // The code goes in front because the labels of this kind start with "qrlbBM_".
  if (kind == SlotKind::ItemWithCode) t.prepend(text("GJBM00"));
  return t;
}

// Builds one output row per detail pair, with 12 columns for Item, 14 for ItemWithCode and 4 for
// InvoiceItem. The final row's texts are appended to `finalTexts`, which is not cleared first;
// null skips them.
printing::DataSet TwoColumnData(const printing::DataSet& rows, SlotKind kind, bool showRatio,
                                std::vector<std::pair<QString, QString>>* finalTexts) {
  const TwoColumnRows order = TwoColumnOrder(int(rows.rows.size()));
  printing::DataSet out;
  out.columns = SlotLabels(kind, 1) + SlotLabels(kind, 2);
  for (const auto& [left, right] : order.detail) {
    QVariantList r;
    for (const QString& t : SlotTexts(rows, left, kind, showRatio) + SlotTexts(rows, right, kind, showRatio)) r << t;
    out.rows.push_back(r);
  }
  if (finalTexts) {
    const QStringList labels = SlotLabels(kind, 3) + SlotLabels(kind, 4);
    const QStringList texts =
        SlotTexts(rows, order.final.first, kind, showRatio) + SlotTexts(rows, order.final.second, kind, showRatio);
    for (int i = 0; i < labels.size(); ++i) finalTexts->push_back({labels[i], texts[i]});
  }
  return out;
}

void FillTwoColumns(printing::LayoutForm& form, const QString& page, const printing::DataSet& rows, SlotKind kind,
                    bool showRatio) {
  const int count = int(rows.rows.size());
  const TwoColumnRows order = TwoColumnOrder(count);
  auto setSlot = [kind, showRatio](printing::FieldValues& values, const printing::DataSet& from, int slot, int row) {
    const QStringList labels = SlotLabels(kind, slot);
    const QStringList texts = SlotTexts(from, row, kind, showRatio);
    for (int i = 0; i < labels.size(); ++i) values.set(labels[i], texts[i]);
  };
  // These values are fixed before the walk starts. With more than two items slots 1 and 2 are left
  // out here, and the `has` test below then leaves their labels alone.
  printing::FieldValues before;
  setSlot(before, rows, 3, order.final.first);
  setSlot(before, rows, 4, order.final.second);
  if (count <= 2) {
    setSlot(before, rows, 1, order.detail.front().first);
    setSlot(before, rows, 2, order.detail.front().second);
  }
  for (int slot = 1; slot <= 4; ++slot)
    for (const QString& label : SlotLabels(kind, slot))
      if (before.has(label)) form.SetValue(label, before.get(label));
  // The walk's place in the items, started again by each preparation of the
  // report (the page count prepares it once more).
  auto cursor = std::make_shared<int>(0);
  // The handler runs after this function has returned, so it holds its own copy of the rows and
  // shares the cursor by pointer.
  form.SetNeedData(page, [rows, count, cursor, setSlot](int request, printing::FieldValues& values, bool& more) {
    if (request == 0) *cursor = 0;
    if (count <= 2) return;  // the one detail row was filled before printing
    more = true;
    for (int slot = 1; slot <= 2 && *cursor < count; ++slot) {
      setSlot(values, rows, slot, *cursor);
      // With five items the third request puts item 4 in slot 1, reaches the count and answers no
      // more. With four, the second request does so after items 2 and 3. Those items are the ones
      // already set in the final row.
      if (++*cursor == count) more = false;
    }
  });
}

void TwoColumnBeforePrint(printing::LayoutForm& form, const QString& page, const printing::DataSet& lines,
                          const TwoColumnBillSwitches& s) {
  form.SetValue(QStringLiteral("qrlb_qtxx"), s.invoiceLine);
  FillTwoColumns(form, page, lines, s.kind, s.showRatio);
  // The default category 0 matches neither number, so then printSelfPaid alone decides.
  if (s.feeCategory == 1 || s.feeCategory == 3 || !s.printSelfPaid) {
    form.SetValue(QStringLiteral("QRLabel23"), QString());
    form.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
}

// The amount is unmasked too, so 12.50 prints as "12.5".
void SmallBillLines(printing::DataSet& lines) {
  PlainColumns(lines, {QStringLiteral("XMDJ00"), QStringLiteral("XMSL00"), QStringLiteral("HJJE00")});
}

// Each amount is rounded to two decimals by itself; no items give an empty line.
QString InvoiceItemTotalsLine(const std::vector<std::pair<QString, QVariant>>& items) {
  QString line;
  for (const auto& [name, amount] : items)
    line += name.trimmed() + QStringLiteral(" : ") + YuanText(Money::fromVariant(amount).rounded(2)) + QStringLiteral("    ");
  return line;
}

// A length of n or less than 1 is returned unchanged, which also keeps the division below from
// dividing by zero.
QString InsertWrapBlanks(const QString& text, int n) {
  if (n <= 0) return text;
  // Counted in characters, a Chinese one counting one.
  QList<uint> chars = text.toUcs4();
  // Inserting from the end keeps the earlier positions valid. For 24 characters and n = 12 the
  // blanks go in at 24 and then at 12, giving 26 characters.
  for (int k = int(chars.size()) / n; k >= 1; --k) chars.insert(n * k, uint(' '));
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

BillLayoutPage PageFromRqdgscs(const QString& value) {
  BillLayoutPage page;
  const QString v = value.trimmed();
  if (v.isEmpty()) {
    page.setup.width = 210;
    page.setup.height = 270;
    page.setup.left = page.setup.right = page.setup.top = page.setup.bottom = 10;
    return page;
  }
  // The order of these pointers is the order of the numbers in the parameter.
  std::optional<double>* const fields[] = {&page.setup.width, &page.setup.height, &page.setup.left,
                                    &page.setup.right, &page.setup.top,    &page.setup.bottom};
  const QStringList parts = v.split(',');
  for (int i = 0; i < parts.size() && i < 6; ++i) {
    bool ok = false;
    const double n = parts[i].trimmed().toDouble(&ok);
    if (!ok) {
      // Numbers read before the bad part are dropped, so an error never comes with half a page.
      // "210,,10" stops at item 2, as an empty part is no number.
      page.setup = {};
      page.error = QStringLiteral("系统参数ZY_RQDGSCS的第%1项[%2]不是数字，请和管理员联系！").arg(i + 1).arg(parts[i].trimmed());
      return page;
    }
    *fields[i] = n;
  }
  return page;
}

// The empty case returns first because PageFromRqdgscs would answer it with the bill default.
// "200,260" changes width and height and leaves the margins.
QString ApplyRqdgscs(printing::PageSetup* page, const QString& rqdgscs) {
  if (rqdgscs.trimmed().isEmpty()) return {};
  const BillLayoutPage given = PageFromRqdgscs(rqdgscs);
  if (!given.error.isEmpty()) return given.error;
  for (auto [to, from] : {std::pair{&page->width, given.setup.width}, {&page->height, given.setup.height},
                          {&page->left, given.setup.left}, {&page->right, given.setup.right},
                          {&page->top, given.setup.top}, {&page->bottom, given.setup.bottom}})
    if (from) *to = from;
  return {};
}

void NewLayoutBeforePrint(printing::LayoutForm& form, const NewLayoutSwitches& switches) {
  if (!switches.reductionShown) {
    form.SetValue(QStringLiteral("QRLabel29"), QString());
    form.SetValue(QStringLiteral("QRLBJmJe"), QString());
  }
  if (!switches.printSelfPaid && switches.showSelfPaid != QLatin1String("Y"))
    for (const char* label : {"QRLabel28", "QRLabel42", "QRExpr2", "QRExpr1"}) form.SetValue(QLatin1String(label), QString());
}

void PrepareNewLayoutLines(printing::DataSet& lines, bool breakTexts) {
  const std::pair<const char*, int> wraps[] = {{"XMMC00", 12}, {"XMGG00", 11}, {"GJBM00", 12}};
  for (const auto& [column, n] : wraps) {
    const int c = lines.column(QLatin1String(column));
    if (c < 0 || !breakTexts) continue;
    for (QVariantList& row : lines.rows) row[c] = InsertWrapBlanks(row[c].toString().trimmed(), n);
  }
  const int amount = lines.column(QStringLiteral("HJJE00"));
  const int ratio = lines.column(QStringLiteral("ZFBL00"));
  // Column and values are appended together so every row stays as wide as the heading list. Run
  // this once per data set: a second run would add the column again and insert more blanks.
  lines.columns << QStringLiteral("ZFJE_RATIO");
  for (QVariantList& row : lines.rows)
    row << (amount < 0 || ratio < 0 ? QVariant()
                                    : Money::fromVariant(row[amount]).times(Money::fromVariant(row[ratio])).times(Money::fromUnits(100)).toVariant());
  PlainColumns(lines, {QStringLiteral("XMSL00")});
}

// Converts at 96 pixels to the inch of 25.4 mm, so 112 pixels become about 29.6 mm. A band that is
// not found is skipped.
void SetBandHeightPx(printing::LayoutForm& form, const QString& page, const char* band, int pixels) {
  if (printing::LayoutBand* b = form.EditBand(page, QLatin1String(band))) b->height = pixels * 25.4 / 96;
}

void NumberSummaryPagesOnce(printing::LayoutForm& form, const QString& page, bool everyPage, bool wide) {
  static const char* const kRuns[2][2][5] = {
      {{"QRLabel33", "QRSysData2", "QRLabel37", "qrlbZGYS", "QRLabel42"},
       {"QRLabel14", "QRSysData3", "QRLabel26", "QRLabel27", "QRLabel40"}},
      {{"QRLabel85", "QRSysData5", "QRLabel86", "qrlbZGYS_1", "QRLabel87"},
       {"QRLabel65", "QRSysData4", "QRLabel62", "QRLabel64", "QRLabel66"}},
  };
  // The first index is the wide layout, the second whether header and footer repeat; the five
  // pieces of that one run are hidden.
  for (const char* piece : kRuns[wide ? 1 : 0][everyPage ? 1 : 0]) form.HideItem(page, QLatin1String(piece));
}

void RemoveRatioColumn(printing::LayoutForm& form, const QString& page, const QString& heading,
                       const QString& field) {
  form.SetValue(heading, QString());
  form.HideItem(page, field);
  printing::LayoutItem* six = form.EditItem(page, QStringLiteral("QRShape6"));
  printing::LayoutItem* eight = form.EditItem(page, QStringLiteral("QRShape8"));
  // Widths 20 and 15 become 35 and 0. Setting the second to 0 means a repeated call widens nothing
  // further.
  if (six && eight) {
    six->w += eight->w;
    eight->w = 0;
    form.HideItem(page, QStringLiteral("QRShape8"));
  }
}

}  // namespace his::daily_bills

#pragma once
// The field map of insurance upload lines (ZY_XMFSDY): a prepared line of
// BM_ZYCFMX_TEMP00 becomes one request line per map row of the scheme's send
// type, in the map's order, each the value of the column the row names (its
// default when the value is empty), with no key: the insurer reads the values
// by position.
//
// A map row names a column by text typed in the map's dialog. The column is
// picked from the prepared row here, never written into SQL; a name that is
// no column of the prepared lines stops the request (it would shift every
// later value by one position at the insurer).

#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/base/code_page.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/row_cells.h"

namespace his::insurance {

struct YBFieldMapRow {
  QString column;        // ZDBH00, trimmed, upper-cased
  QString defaultValue;  // KZMRZ0, trimmed
};

// The flag column of ZY_XMFSDY for a send type: "1" YBFS00, "2" SYBFS0,
// "3" XNHFS0, "4" TLYB00, anything else MRFS00.
QString YBFieldMapFlagColumn(const QString& sendKind);

// The map rows sent for the send type, in PXXH00 order.
std::vector<YBFieldMapRow> ReadYBFieldMap(Database& db, const QString& sendKind);

// The columns of the prepared lines (BM_ZYCFMX_TEMP00), upper-cased.
QStringList YBPreparedLineColumns(Database& db);

// Empty when every map row names a column of the record; else the refusal
// naming the first that does not.
QString CheckYBFieldMap(const std::vector<YBFieldMapRow>& map, const QSqlRecord& record);

// The request lines of one prepared row come through YBFieldMapCursor.
// Numbers are written in plain decimal text without trailing zeros ("12.5",
// "3"), the same on both engines.

// The map resolved against the prepared lines' columns once, so that each
// row's lines are read by position (a batch holds tens of thousands).
class YBFieldMapCursor {
 public:
  YBFieldMapCursor(const std::vector<YBFieldMapRow>& map, const QSqlRecord& record);
  QStringList Lines(const RowCells& row) const;
  // The same lines added to the end of `lines`. `given`, when set, holds by
  // column index the texts that stand for the row's values (null: the row's).
  void AppendLines(const RowCells& row, QStringList& lines,
                   const std::vector<const QString*>* given = nullptr) const;
  // The same lines written at the end of `out` in the encoder's code page,
  // each ended by CR LF; false where a value cannot be written so (a line
  // break, a character the code page lacks), `out` then holding part of it.
  bool AppendEncoded(const RowCells& row, CodePageEncoder& encoder, ByteWriter& out,
                     const std::vector<const QString*>* given = nullptr) const;
  // One cell as its own line the same way, empty for none.
  bool AppendEncodedCell(const RowCells& row, int column, CodePageEncoder& encoder, ByteWriter& out) const;

 private:
  struct Column {
    int index;  // -1: not a column
    bool floating;
    QString defaultValue;
  };
  // A column's cells repeat a few texts (units, quantities, dates): each
  // text read from the result is made once and shared by the lines that
  // carry it, while a column shows few enough of them.
  struct Seen {
    QByteArray cell;
    QString text;
  };
  struct Repeats {
    std::vector<Seen> seen;
    int misses = 0;
  };
  // The column's entry of a cell read from the result, made now unless
  // the column keeps no more texts (nullptr then).
  static Seen* Remember(Repeats& repeats, QByteArrayView cell, const RowCells& row, int column, bool floating);
  QString Text(const RowCells& row, size_t at) const;
  // The text of a cell, `text`, or the column's default where either is
  // empty, written as a line at the end of `out`.
  bool Encode(const RowCells& row, int column, bool floating, const QString* text, const QString& defaultValue,
              CodePageEncoder& encoder, ByteWriter& out) const;

  std::vector<Column> columns_;
  mutable std::vector<Repeats> repeats_;
};

// The item lines of a prepared batch (BM_ZYCFMX_TEMP00, in document and line
// order) by the field map of the send type, each row followed by its charge
// date when withDate; the sum of the rows' XMJE00. `refusal` is set (and no
// line given) when the map names no column of the lines.
struct YBBatchLines {
  QStringList lines;
  // With a code page asked for: the lines in it, each ended by CR LF, and
  // `lines` left empty. Where a value cannot be written so (a line break, a
  // character the code page lacks) nothing is, and `unencoded` is set: the
  // lines read as text name the value the request refuses.
  QByteArray encoded;
  bool unencoded = false;
  Money total;
  int rows = 0;
  QString refusal;
  // With item totals asked: the rows' XMJE00 summed by invoice item
  // (FPXMMC), those the scheme covers (SFYB00 'Y') and the others, each in
  // the order of the item names' bytes, the value as the request writes it.
  std::vector<std::pair<QString, QString>> covered, uncovered;
};
YBBatchLines ReadYBBatchLines(Database& db, qint64 batch, const QString& sendKind, bool withDate);
// The same of rows read as a batch's lines (the prepared lines' columns, the
// map's among them), with the item totals when asked. Rows read in another
// order are put in document and line order (their DJH000 and MXID00).
// A charge item's catalogue values as a line carries them (trimmed), read
// apart from the lines (a batch's items in one read): XMBH00 its code (its
// number where it has none), YBBM00 its national code, FPXMMC its invoice
// item's name ("其他费" without one), SFYB00 'Y' where that invoice item is a
// medical one.
struct YBLineItem {
  QString code, nationalCode, invoiceItem;
  bool covered = false;
  bool known = false;  // false: the catalogue lacks the item
};
// The items of rows read twice (once to gather them, once to write them):
// each item once, in the order first met, and each row's item by its place
// among them, so that the second read looks none up.
struct YBLineItems {
  std::vector<qint64> ids;       // by place, the item's number
  std::vector<YBLineItem> items;  // by place, as the catalogue gives it
  std::vector<int> ofRow;        // by row read, its item's place; -1: none
};
struct YBLinesRead {
  bool withDate = false;
  bool itemTotals = false;
  bool inDocumentOrder = true;  // false: the rows come in any order
  // Set: the rows' XMBH00 is the item's number, and the four columns above
  // come from here (an item the catalogue lacks goes by its number).
  const YBLineItems* items = nullptr;
  // Set (a code page EncodesCharacterByCharacter accepts): the lines are
  // written in it straight from the cells, never made a list of texts.
  const QByteArray* codePage = nullptr;
};
YBBatchLines ReadYBLines(RowCells& rows, const std::vector<YBFieldMapRow>& map, const YBLinesRead& how);

// The summary sections of a prepared batch (BM_ZYCF00_TEMP00): "[yb0000]"
// ("[nh0000]" for a rural request) with the covered totals, or every
// uncovered name at 0 when none is covered, then "[fyb000]" ("[fnh000]")
// with the uncovered totals when there are any.
void AppendYBSummarySections(Database& db, qint64 batch, bool rural, QStringList& lines);
// The same of totals by name and value as the request writes them (a read's
// covered and uncovered item totals).
void AppendYBSummarySections(const std::vector<std::pair<QString, QString>>& covered,
                             const std::vector<std::pair<QString, QString>>& uncovered, bool rural,
                             QStringList& lines);

// One value of a prepared row as the request writes it.
QString YBPreparedValueText(const QSqlField& field);

}  // namespace his::insurance

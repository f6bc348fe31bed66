#include "settlement/yb_settle_request.h"

#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <QSqlRecord>

#include "core/base/text_helpers.h"
#include "core/db/row_cells.h"
#include "core/db/stored_proc.h"
#include "insurance/yb_field_map.h"
#include "insurance/yb_rules_service.h"

namespace his::settlement {

namespace {

const QString kNone = QStringLiteral("-1");

// From how many items on a batch's items are read by one pass over the
// catalogue rather than a search of its key each: about where the two took
// as long on a catalogue of a hundred thousand items.
constexpr size_t kItemsReadThrough = 8000;

}  // namespace

QString YBOwnerCondition(const QString& owner, const QString& alias, Binds& b) {
  if (owner.isEmpty() || owner == QStringLiteral("全部")) return {};
  if (owner == QStringLiteral("母亲")) return QStringLiteral(" and nvl(%1.YEXM00, '') = ''").arg(alias);
  b.push_back({":lvYEXM00", owner});
  return QStringLiteral(" and %1.YEXM00 = :lvYEXM00").arg(alias);
}

YBPreparedLinesSql YBPreparedLinesOf(Engine engine, const YBBatchRange& r, Binds& b, const QStringList& wanted,
                                     bool itemsApart) {
  YBPreparedLinesSql out;
  // Each column with the item (c), invoice item (f), doctor (y) or
  // department (k) it needs besides the line and its document. An empty
  // code or name counts as none, as nvl has it; written out, SQLite
  // evaluates it without calling a function for every line.
  const struct {
    const char *name, *expression, *needs;
  } columns[] = {{"ZYID00", "d.ZYID00", ""},
                 {"DJH000", "d.DJH000", ""},
                 {"MXID00", "a.MXID00", ""},
                 {"XMBH00", "coalesce(nullif(c.BH0000, ''), cast(a.XMBH00 as varchar(40)))", "c"},
                 {"SFYB00", "case when f.SFYLXM = 'Y' then 'Y' else 'N' end", "f"},
                 {"FPXMMC", "coalesce(nullif(f.XMMC00, ''), '其他费')", "f"},
                 {"XMMC00", "a.XMMC00", ""},
                 {"XMGG00", "a.XMGG00", ""},
                 {"XMDW00", "a.XMDW00", ""},
                 {"XMDJ00", "a.XMDJ00", ""},
                 {"XMSL00", "a.XMSL00", ""},
                 {"XMJE00", "a.HJJE00", ""},
                 {"ZFBL00", "a.ZFBL00", ""},
                 {"ZFJE00", "a.ZFJE00", ""},
                 {"YSXM00", "y.ZWXM00", "y"},
                 {"KSMC00", "k.BMMC00", "k"},
                 {"YBBM00", "c.GJBM00", "c"},
                 {"YEXM00", "d.YEXM00", ""},
                 {"CZRQ00", "d.CZRQ00", ""},
                 {"CZSJ00", "d.CZSJ00", ""}};
  QString needed;
  for (const auto& c : columns) {
    const QString name = QString::fromLatin1(c.name);
    const bool read = wanted.isEmpty() || wanted.contains(name, Qt::CaseInsensitive);
    const QString needs = QString::fromLatin1(c.needs);
    out.columns << name;
    if (itemsApart && name == QLatin1String("XMBH00"))
      out.expressions << QStringLiteral("a.XMBH00");
    else if (itemsApart && (needs == QLatin1String("c") || needs == QLatin1String("f")))
      out.expressions << QStringLiteral("null");
    else
      out.expressions << (read ? QString::fromUtf8(c.expression) : QStringLiteral("null"));
    if (read && !(itemsApart && (needs == QLatin1String("c") || needs == QLatin1String("f")))) needed += needs;
  }
  const bool invoiceItem = needed.contains('f');
  b.push_back({":lvZYID00", r.stay});
  b.push_back({":lvJZDH00", r.settlement});
  QString where = " where d.ZYID00 = :lvZYID00 and d.JZDH00 = :lvJZDH00";
  if (r.firstDoc > 0 || r.lastDoc > 0) {
    where += " and d.DJH000 between :lvQS and :lvZZ";
    b.push_back({":lvQS", r.firstDoc});
    b.push_back({":lvZZ", r.lastDoc});
  }
  if (r.unsentOnly) {
    // A document whose upload was reversed is to be sent again.
    where +=
        " and (d.YBFSDH = '0' or not exists (select 1 from ZY_YBFS00 f where f.ZYID00 = d.ZYID00"
        " and f.YBFSDH = d.YBFSDH and f.CXBZ00 = '0'))";
  }
  if (r.splitDocument != 0) {
    // A split takes each document's lines of an item to one part, so the
    // part's lines are found by their document and item: a re-settlement's
    // refund lines are written anew, under new line ids, at each of its
    // passes, and their document is the same at each.
    where += " and (a.DJH000, coalesce(a.XMBH00, 0)) in (select s.YSDJH0, coalesce(s.XMBH00, 0)"
             " from ZY_FYMX00_DBZ000 s where s.DJH000 = :lvSPLIT)";
    b.push_back({":lvSPLIT", r.splitDocument});
  }
  if (!r.fromDate.isEmpty() && r.fromDate != "0") {
    where += " and d.CZRQ00 >= :lvKS";
    b.push_back({":lvKS", r.fromDate});
  }
  if (!r.toDate.isEmpty() && r.toDate != "0") {
    where += " and d.CZRQ00 <= :lvJS";
    b.push_back({":lvJS", r.toDate});
  }
  where += YBOwnerCondition(r.owner, QStringLiteral("d"), b);
  out.from = " from ZY_FYMX00 a join ZY_BRFY00 d on d.DJH000 = a.DJH000";
  // Every column read of the item is in BM_YYSFXM_YBXM: on SQLite one search
  // of it per line, where the unique key would take two.
  if (invoiceItem || needed.contains('c'))
    out.from += engine == Engine::SQLite ? " left join BM_YYSFXM c indexed by BM_YYSFXM_YBXM on c.SFXMID = a.XMBH00"
                                         : " left join BM_YYSFXM c on c.SFXMID = a.XMBH00";
  if (invoiceItem) out.from += " left join BM_FPXM00 f on f.FPXMID = c.ZYFPID";
  if (needed.contains('y')) out.from += " left join BM_YGBM00 y on y.YGBH00 = a.KDYS00";
  if (needed.contains('k')) out.from += " left join BM_BMBM00 k on k.BMBH00 = a.KDKS00";
  out.from += where;
  return out;
}

YBSettleRequestWriter::YBSettleRequestWriter(Database& db, insurance::YBExchangeService& exchange,
                                             const insurance::YBExchangeSettings& settings,
                                             const YBSettleRequestParams& params, const YBSettleRequestUi& ui,
                                             YBLedgerRowWriter ledger)
    : db_(db), exchange_(exchange), s_(settings), p_(params), ui_(ui), ledger_(std::move(ledger)) {}

bool YBSettleRequestWriter::IsCardInsured(const YBSettleRequestStay& stay) {
  return stay.YBKH00.trimmed() != stay.YBID00.trimmed() && stay.SFXNH0.trimmed() != "1";
}

QString YBSettleRequestWriter::Section(const QString& name) const { return "[" + s_.interfaceKind + name + "]"; }

QString YBSettleRequestWriter::SettleSection(const YBSettleRequestStay& stay, const YBSettleRequestState& state) const {
  if (state.PreSettleFlag != "1" || (!IsCardInsured(stay) && p_.XNHBRYJSSFSYXJKBZ == "Y")) return Section("zysf");
  return Section("zysfyjs");
}

bool YBSettleRequestWriter::SaveSettleRequest(insurance::YBRequestParts& request, const YBSettleRequestStay& stay,
                                              const YBSettleRequestContext& ctx, YBSettleRequestState& state) {
  if (ctx.BillState >= 0 || ctx.PrintYBInvoice == "1") request.tail << "[sfdyfp]" << "fpsfdy=N";
  const QString folder = IsCardInsured(stay) ? s_.ybDir : s_.nhDir;
  if (!exchange_.SaveRequest(request, folder)) {
    state.SentDetailTotal = Money();
    return false;
  }
  state.Folder = folder;
  if (p_.YBBRCYJSSFBCWJ == "Y")
    exchange_.LogYBRequest(request, QStringLiteral("[zysf]"), stay.inpatientNo, stay.patientName);
  return true;
}

YBSettleRequestWriter::Count YBSettleRequestWriter::SettlementCount(const YBSettleRequestStay& stay) {
  // A reversal row cancels itself and the settlement it reverses; a baby's
  // own settlements are not the stay's.
  QSqlQuery q = db_.select(
      "select count(*) ZJL, nvl(sum(case when B.HJJE00 < 0 then 1 else 0 end), 0) CXJL"
      " from ZY_BRXXB0 A, ZY_JZB000 B where A.BRID00 = B.BRID00 and A.ZYID00 = B.ZYID00"
      " and A.BRID00 = :lvBRID and A.ZYH000 = :lvZYH"
      " and (nvl(B.YEXM00, '') = '' or B.YEXM00 = '全部' or B.YEXM00 = '母亲')",
      {{":lvBRID", stay.BRID00}, {":lvZYH", stay.inpatientNo.trimmed()}});
  Count c;
  if (q.next()) {
    c.zjl = q.value(0).toInt();
    c.cxjl = q.value(1).toInt();
  }
  return c;
}

bool YBSettleRequestWriter::PrepareBatch(const QString& variant, bool check, const YBSettleRequestStay& stay,
                                         const YBSettleRequestContext& ctx, YBSettleRequestState& state) {
  const bool upload = variant == "1";
  if (check) {
    StoredProc p(db_, "SP_ZY_WSPYPTS");
    p.set("AD_JZDH00", stay.JZDH00)
        .set("AS_QSRQ00", state.UploadQSRQ00)
        .set("AS_ZZRQ00", state.UploadZZRQ00)
        .set("AS_YBMC00", stay.YBMC00.trimmed())
        .set("as_CLJKGC", upload ? "SP_ZY_VKYBFS_YBJK00" : "SP_ZY_ZYSF00_YBJK01")
        .set("AD_YEXM00", stay.ownerText)
        .set("AD_ZYID00", stay.ZYID00)
        .set("AD_QSDJH0", upload ? state.UploadQSDJH0 : stay.QSDJH0)
        .set("AD_ZZDJH0", upload ? state.UploadZZDJH0 : stay.ZZDJH0)
        .set("V_RETURN", 0)
        .set("V_ERROR0", QString());
    p.exec();
    const int result = p.get("V_RETURN").toInt();
    const QString text = p.get("V_ERROR0").toString();
    if (result == 2 || result == 3) {
      if (ui_.errorBox) ui_.errorBox(text);
      return false;
    }
    if (result == 1 && ui_.notice) ui_.notice(text);
  }
  if (upload) {
    // The upload's lines go from one read of the charge lines into the
    // request (ReadUploadLines); nothing reads them from a batch later.
    state.RequestBatchId = db_.nextVal("SQ_ZY_TEMP00_ID0000");
    state.DetailBatchId = QString::number(state.RequestBatchId);
    return true;
  }
  StoredProc b(db_, "SP_ZY_ZYSF00_YBJK01");
  b.set("AD_QSDJH0", stay.QSDJH0)
      .set("AD_ZZDJH0", stay.ZZDJH0)
      .set("AD_JZDH00", stay.JZDH00)
      .set("AS_YBMC00", stay.YBMC00.trimmed());
  b.set("AD_ID0000", 0)
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString())
      .set("ad_YEXM00", stay.ownerText)
      .set("ad_DBZBM0", ctx.DBZChosenCode.trimmed());
  b.exec();
  state.RequestBatchId = b.get("AD_ID0000").toLongLong();
  if (!b.userMessage().isEmpty()) {
    if (ui_.dialog) ui_.dialog(QStringLiteral("医保接口文件生成失败!"), b.userMessage(), b.systemMessage());
    return false;
  }
  state.DetailBatchId = QString::number(state.RequestBatchId);
  return true;
}

void YBSettleRequestWriter::AppendRuralIdentity(QStringList& l, const YBSettleRequestStay& stay, bool withSerial,
                                                const YBSettleRequestState& state) {
  if (p_.XNHBRSFCSICKH == "Y") {
    l << "cardno=" + stay.YBKH00 << "id0000=" + stay.YBID00 << "yy_xming0=" + stay.patientName;
  } else {
    l << "id0000=" + stay.YBID00;
  }
  if (withSerial) l << "yy_djlsh0=" + state.RequestSerial;
  if (p_.XNHCSLX == "YN") l << "cslx00=" + stay.CSLX00;
}

QString YBSettleRequestWriter::ItemSection(const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                                           const YBSettleRequestState& state) const {
  if (state.PreSettleFlag != "1") return Section("zysfmx");
  if (!IsCardInsured(stay) && p_.XNHBRYJSSFSYXJKBZ == "Y") return Section("zysfmx");
  if (ctx.IsRailwayYB || p_.ZYYBYJSXJKSFQY != "N") return Section("zysfmx");
  return Section("zysfyjsmx");
}

insurance::YBBatchLines YBSettleRequestWriter::ReadUploadLines(const YBSettleRequestStay& stay,
                                                                const YBSettleRequestContext& ctx,
                                                                const YBSettleRequestState& state, bool withDate,
                                                                bool encoded) {
  YBBatchRange range;
  range.stay = stay.ZYID00;
  range.firstDoc = state.UploadQSDJH0;
  range.lastDoc = state.UploadZZDJH0;
  range.fromDate = state.UploadQSRQ00;
  range.toDate = state.UploadZZRQ00;
  range.owner = stay.ownerText;
  range.unsentOnly = true;
  return ReadYBRangeLines(db_, range, ctx.YBSendKind, state.RequestBatchId, withDate,
                          encoded ? &s_.codePage : nullptr);
}

insurance::YBBatchLines ReadYBRangeLines(Database& db, const YBBatchRange& range, const QString& sendKind,
                                         qint64 batch, bool withDate, const QByteArray* codePage) {
  // What the field map sends, what the totals and the order need: a line
  // carries nothing else here.
  const std::vector<insurance::YBFieldMapRow> map = insurance::ReadYBFieldMap(db, sendKind);
  QStringList wanted{"DJH000", "MXID00", "XMJE00", "FPXMMC", "SFYB00"};
  if (withDate) wanted << "CZRQ00";
  for (const insurance::YBFieldMapRow& m : map) wanted << m.column;
  Binds b;
  // On PostgreSQL the planner, expecting a stay's few dozen lines, would look
  // each line's item up in the catalogue one at a time (a long stay has tens
  // of thousands of lines of as many items): the lines are read without the
  // catalogue, and their items in one read of the catalogue by their numbers.
  const bool itemsApart = db.engine() == Engine::PostgreSQL;
  const YBPreparedLinesSql lines = YBPreparedLinesOf(db.engine(), range, b, wanted, itemsApart);
  // The prepared lines' columns the map names besides: the batch's number,
  // and none for a column these lines do not fill. A name that is no column
  // of the prepared lines stays out, and the map's check refuses it.
  QStringList select;
  for (int i = 0; i < lines.columns.size(); ++i) {
    const bool filledApart = itemsApart && wanted.contains(lines.columns[i], Qt::CaseInsensitive);
    if (lines.expressions[i] != QLatin1String("null") || filledApart)
      select << lines.expressions[i] + " as " + lines.columns[i];
  }
  for (const QString& column : insurance::YBPreparedLineColumns(db)) {
    if (!wanted.contains(column, Qt::CaseInsensitive) || lines.columns.contains(column, Qt::CaseInsensitive)) continue;
    requireSqlName(column);
    select << (column == QLatin1String("ID0000") ? QString::number(batch) : QStringLiteral("null")) +
                  " as " + column;
  }
  // Put in document and line order as they are read: an order by would
  // sort every line's values in the database first.
  QSqlQuery q = db.select("select " + select.join(", ") + lines.from, b);
  RowCells rows(q);
  insurance::YBLinesRead how;
  how.withDate = withDate;
  how.itemTotals = true;
  how.inDocumentOrder = false;
  how.codePage = codePage;
  insurance::YBLineItems items;
  if (itemsApart) {
    // The rows are at hand on this engine: their items are gathered, read,
    // and the rows read again from the first.
    YBLineItemsOf(db, rows, rows.indexOf(QStringLiteral("XMBH00")), items, "select a.XMBH00" + lines.from, b);
    how.items = &items;
  }
  return insurance::ReadYBLines(rows, map, how);
}

void YBLineItemsOf(Database& db, RowCells& rows, int column, insurance::YBLineItems& items, const QString& itemsOf,
                   const Binds& itemsBinds) {
  // By item, its place plus one (none yet: zero).
  QHash<qint64, int> placed;
  if (rows.size() > 0) {
    items.ofRow.reserve(size_t(rows.size()));
    placed.reserve(rows.size());
  }
  while (rows.next()) {
    if (rows.isNull(column)) {
      items.ofRow.push_back(-1);
      continue;
    }
    const qint64 item = rows.number(column);
    int& place = placed[item];
    if (place == 0) {
      items.ids.push_back(item);
      place = int(items.ids.size());
    }
    items.ofRow.push_back(place - 1);
  }
  rows.rewind();
  items.items.assign(items.ids.size(), insurance::YBLineItem());
  if (items.ids.empty()) return;
  // By place, the item's invoice item (-1 none). The invoice items, a dozen
  // or so, are read apart: their names cross once, not once an item.
  std::vector<qint64> invoiceItemOf(items.ids.size(), -1);
  QSet<qint64> invoiceItemIds;
  // The catalogue's values of the items this connection has read, for as
  // long as the catalogue keeps the version they were read at: a long
  // stay's eighteen thousand items take the server longer to find than the
  // stay's lines take to read, and the next stays charge mostly the same
  // items. An item the catalogue lacks is not kept: it is looked up again.
  struct KeptItem {
    QString code, nationalCode;
    qint64 invoiceItem = -1;
  };
  struct KeptItems {
    QVariant version;
    QHash<qint64, KeptItem> byId;
  };
  KeptItems& kept = db.keptWithConnection<KeptItems>();
  // Read before the items are: a change made after it moves the version on,
  // and the items read meanwhile are dropped at the next read.
  const QVariant version = db.scalar(QStringLiteral("select max(BB0000) from BM_YYSFXM_BB"));
  if (version.isNull() || kept.version != version) {
    kept.byId.clear();
    kept.version = version;
  }
  // As many as a catalogue holds: past that the kept ones start over.
  constexpr qsizetype kKeptItemsAtMost = 500000;
  const bool keeping = !version.isNull();
  auto known = [&](size_t place, const KeptItem& value) {
    insurance::YBLineItem& item = items.items[place];
    item.code = value.code;
    item.nationalCode = value.nationalCode;
    item.known = true;
    if (value.invoiceItem >= 0) {
      invoiceItemOf[place] = value.invoiceItem;
      invoiceItemIds.insert(value.invoiceItem);
    }
  };
  auto take = [&](RowCells& catalogue) {
    while (catalogue.next()) {
      const qint64 id = catalogue.number(0);
      const auto at = placed.constFind(id);
      if (at == placed.cend()) continue;
      const size_t place = size_t(*at - 1);
      if (items.items[place].known) continue;
      // As the lines' join gives them (trimmed as the request writes them):
      // an empty code is none.
      KeptItem value;
      QString code = catalogue.text(1);
      value.code = code.isEmpty() ? QString::number(id) : std::move(code).trimmed();
      value.nationalCode = catalogue.text(2).trimmed();
      if (!catalogue.isNull(3)) value.invoiceItem = catalogue.number(3);
      known(place, value);
      if (keeping) {
        if (kept.byId.size() >= kKeptItemsAtMost) kept.byId.clear();
        kept.byId.insert(id, std::move(value));
      }
    }
  };
  std::vector<qint64> wanted;
  for (size_t i = 0; i < items.ids.size(); ++i) {
    const auto at = kept.byId.constFind(items.ids[i]);
    if (at != kept.byId.cend()) known(i, *at);
    else wanted.push_back(items.ids[i]);
  }
  const QString columns = QStringLiteral("select c.SFXMID, c.BH0000, c.GJBM00, c.ZYFPID from BM_YYSFXM c where ");
  // Many items are found as the catalogue is read through, each tested
  // against a hash of the numbers: the planner, not knowing how many there
  // are, would search the key once an item, and eighteen thousand searches
  // took twice as long as the read; the key is kept out of reach by
  // comparing the number as a sum. Where the statement that read the rows
  // is given, the server gathers the numbers again itself: handed over as
  // one array of thousands, they took longer to plan than to read.
  if (wanted.size() >= kItemsReadThrough && !itemsOf.isEmpty()) {
    QSqlQuery q = db.select(columns + "c.SFXMID + 0 in (" + itemsOf + ")", itemsBinds);
    RowCells catalogue(q);
    take(catalogue);
    // An item not found so (the catalogue lacks it, or its line is gone
    // since) is looked up by its number below, as a few are.
    wanted.clear();
    for (size_t i = 0; i < items.ids.size(); ++i)
      if (!items.items[i].known) wanted.push_back(items.ids[i]);
  }
  if (!wanted.empty()) {
    QByteArray list;
    list.reserve(qsizetype(wanted.size()) * 8 + 2);
    list += '{';
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (i > 0) list += ',';
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, wanted[i]);
      list.append(digits, written.ptr - digits);
    }
    list += '}';
    // One statement for the items however many, the numbers bound as one
    // array, where joined to the numbers the whole catalogue would be hashed
    // first (a long stay's thousands of items of a catalogue of a hundred
    // thousand took twice as long). A few are looked up by key.
    QSqlQuery q = db.select(columns + (wanted.size() >= kItemsReadThrough ? "c.SFXMID + 0" : "c.SFXMID") +
                                " = any(cast(:lvIDS as bigint[]))",
                            {{":lvIDS", QString::fromLatin1(list)}});
    RowCells catalogue(q);
    take(catalogue);
  }
  struct InvoiceItem {
    QString name = QStringLiteral("其他费");
    bool covered = false;
  };
  QHash<qint64, InvoiceItem> invoiceItems;
  if (!invoiceItemIds.isEmpty()) {
    QStringList ids;
    for (const qint64 id : invoiceItemIds) ids << QString::number(id);
    QSqlQuery f = db.select("select FPXMID, SFYLXM, XMMC00 from BM_FPXM00 where FPXMID = any(cast(:lvIDS as bigint[]))",
                            {{":lvIDS", "{" + ids.join(',') + "}"}});
    while (f.next()) {
      // An empty invoice item's name is none.
      const QString name = f.value(2).toString();
      invoiceItems[f.value(0).toLongLong()] = {name.isEmpty() ? QStringLiteral("其他费") : name.trimmed(),
                                              f.value(1).toString() == QLatin1String("Y")};
    }
  }
  const InvoiceItem none;
  for (size_t i = 0; i < items.items.size(); ++i) {
    insurance::YBLineItem& item = items.items[i];
    if (!item.known) continue;
    const auto found = invoiceItemOf[i] < 0 ? invoiceItems.cend() : invoiceItems.constFind(invoiceItemOf[i]);
    const InvoiceItem& invoiceItem = found == invoiceItems.cend() ? none : *found;
    // Shared by the invoice item's items.
    item.invoiceItem = invoiceItem.name;
    item.covered = invoiceItem.covered;
  }
}

bool YBSettleRequestWriter::AppendBody(insurance::YBRequestParts& request, bool bj, bool upload,
                                       const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                                       YBSettleRequestState& state, const QString& itemSection) {
  QStringList& l = request.head;
  const bool cardInsured = IsCardInsured(stay);
  l << "bcsfcs=" + state.Bcsfcs;
  const QString diag = ChooseSettleDiagCode(db_, p_.diag, bj ? ctx.SpecialDiseaseCodes : ctx.YBDiagCode,
                                            ctx.DBZCode, stay.BRID00, stay.ZYID00);
  state.BQBM00Value = insurance::GetYBDiagnosisCode(
      db_, insurance::GetYBDiseaseCode(db_, diag, "0", stay.BRID00), stay.BRID00, stay.ZYID00);
  l << "bqbm00=" + state.BQBM00Value;
  if (p_.SFFSDBZBM0 == "Y" && !p_.hospitalsWithoutDBZLine.contains(p_.hospitalId.trimmed()))
    l << "dbzbm0=" + insurance::GetYBDiseaseCode(db_, ctx.DBZCode, "2", stay.BRID00);
  l << "ptbcts=" + state.OrdinaryBedDays << "crbcts=" + state.InfectiousBedDays;
  if (p_.YBSFFSGHKSBM == "Y") l << "Yyksbm=" + ctx.YBDeptCode << "Yszjhm=" + ctx.YBDoctorIdNo;
  l << "ksbm00=" + ctx.YBDeptCode;
  const Binds batch{{":lvID0000", state.RequestBatchId}};
  // The batch's lines are read once: their count heads the summary that
  // comes before them.
  const bool withDate = !cardInsured &&
                        (p_.XNHCSLX == "Y" || (p_.XNHCSLX == "YN" && p_.XNHCSLX_SFRQ == "Y")) &&
                        !(p_.CYJSSFTSSNBBR == "Y" && stay.ProvincialRural != "N");
  // The upload's lines go into the file's code page as they are read (tens
  // of thousands of them on a long stay), unless a value cannot be written
  // so: read again as text, the lines name it for the refusal.
  insurance::YBBatchLines items =
      upload ? ReadUploadLines(stay, ctx, state, withDate, EncodesCharacterByCharacter(s_.codePage))
             : insurance::ReadYBBatchLines(db_, state.RequestBatchId, ctx.YBSendKind, withDate);
  if (items.unencoded) items = ReadUploadLines(stay, ctx, state, withDate, false);
  if (!items.refusal.isEmpty()) {
    if (ui_.errorBox) ui_.errorBox(items.refusal);
    return false;
  }
  l << "cfxms0=" + QString::number(items.rows);

  if (!ctx.IsRailwayYB) {
    auto rows = [&](const char* flag) {
      QSqlQuery q = db_.select(QStringLiteral("select NAME00, VALUE0 from BM_ZYCF00_TEMP00 where ID0000 = :lvID0000"
                                              " and BZ0000 = '%1' order by NAME00")
                                   .arg(QLatin1String(flag)),
                               batch);
      std::vector<std::pair<QString, QString>> r;
      while (q.next())
        r.emplace_back(q.value(0).toString().trimmed(), insurance::YBPreparedValueText(q.record().field(1)));
      return r;
    };
    const auto covered = upload ? items.covered : rows("Y");
    const auto uncovered = upload ? items.uncovered : rows("N");
    l << (cardInsured ? "[yb0000]" : "[nh0000]");
    if (!covered.empty()) {
      for (const auto& [name, value] : covered) l << name + "=" + value;
    } else {
      for (const auto& [name, value] : uncovered) l << name + "=0";
    }
    if (!uncovered.empty()) {
      l << (cardInsured ? "[fyb000]" : "[fnh000]");
      for (const auto& [name, value] : uncovered) l << name + "=" + value;
    }
  }

  if (items.rows > 0) {
    l << itemSection;
    l.append(std::move(items.lines));
    request.encoded = std::move(items.encoded);
  }
  const Money total = items.total;
  state.SentDetailTotal = total;
  return true;
}

bool YBSettleRequestWriter::WriteYBSettleRequest(const QString& variant, const QString& settleType,
                                                 const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                                                 YBSettleRequestState& state) {
  if (state.RequestCount >= 1) return false;
  state.SentDetailTotal = Money();
  const Count count = SettlementCount(stay);
  state.RequestSerial = QString::number(stay.ZYID00) + "-" + QString::number(count.zjl);
  state.Bcsfcs = ToPositiveNumberText(QString::number(count.zjl - 2 * count.cxjl + 1));
  if (!PrepareBatch(variant, true, stay, ctx, state)) return false;

  const bool cardInsured = IsCardInsured(stay);
  const bool pre = state.PreSettleFlag == "1";
  insurance::YBRequestParts request{{SettleSection(stay, state), QStringLiteral("request=TRUE")}, {}, {}};
  QStringList& l = request.head;
  if (cardInsured) {
    l << "cardno=" + stay.YBKH00 << "yy_djlsh0=" + state.RequestSerial;
  } else {
    AppendRuralIdentity(l, stay, true, state);
    if (p_.XNHBRYJSSFSYXJKBZ == "Y") l << (pre ? "sfyjs0=Y" : "sfyjs0=N");
  }
  l << "zylsh0=" + stay.YBZYH0;
  const Money before = state.SentDetailTotal;
  if (!AppendBody(request, false, variant == "1", stay, ctx, state, ItemSection(stay, ctx, state))) {
    state.SentDetailTotal = before;
    return false;
  }
  if (!SaveSettleRequest(request, stay, ctx, state)) return false;
  state.DBZAmountsSet = !ctx.DBZCode.isEmpty();
  if (state.DBZAmountsSet) {
    state.DBZQuotaAmount = GetDBZAmount(db_, ctx.DBZCode, "1", stay.ZYID00);
    state.DBZHospitalPart = GetDBZAmount(db_, ctx.DBZCode, "4", stay.ZYID00);
  }
  state.RequestCount += 1;
  if (settleType != kNone && ledger_) ledger_(settleType);
  return true;
}

bool YBSettleRequestWriter::WriteDBZSettleRequest(const QString& part, qint64 document, const QString& settleType,
                                                 const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                                                 YBSettleRequestState& state) {
  state.SentDetailTotal = Money();
  const Count count = SettlementCount(stay);
  state.RequestSerial = QString::number(stay.ZYID00) + "-" + QString::number(count.zjl);
  if (part == QLatin1String("1")) state.RequestSerial += QStringLiteral("-1");
  state.Bcsfcs = ToPositiveNumberText(QString::number(count.zjl - 2 * count.cxjl + 1));
  StoredProc b(db_, "SP_ZY_YBJK00_FJ0000");
  b.set("AD_QSDJH0", document).set("AD_JSDJH0", document);
  b.set("as_QSRQ00", state.UploadQSRQ00).set("as_ZZRQ00", state.UploadZZRQ00);
  b.set("AS_YBMC00", stay.YBMC00.trimmed()).set("AD_ID0000", 0);
  b.set("as_FLAG00", part == QLatin1String("0") ? "5" : "6").set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  b.set("ad_YEXM00", stay.ownerText).set("ad_DBZBM0", ctx.DBZChosenCode.trimmed());
  b.exec();
  state.RequestBatchId = b.get("AD_ID0000").toLongLong();
  if (!b.userMessage().isEmpty()) {
    if (ui_.dialog) ui_.dialog(QStringLiteral("医保接口文件生成失败!"), b.userMessage(), b.systemMessage());
    return false;
  }
  state.DetailBatchId = QString::number(state.RequestBatchId);

  insurance::YBRequestParts request{{SettleSection(stay, state), QStringLiteral("request=TRUE")}, {}, {}};
  QStringList& l = request.head;
  if (IsCardInsured(stay))
    l << "cardno=" + stay.YBKH00;
  else
    AppendRuralIdentity(l, stay, true, state);
  l << "zylsh0=" + stay.YBZYH0;
  if (!AppendBody(request, false, false, stay, ctx, state, ItemSection(stay, ctx, state))) {
    state.SentDetailTotal = Money();
    return false;
  }
  if (!SaveSettleRequest(request, stay, ctx, state)) return false;
  if (settleType != kNone && ledger_) ledger_(settleType);
  return true;
}

bool YBSettleRequestWriter::WriteBJSettleRequest(const QString& variant, const QString& settleType,
                                                 const YBSettleRequestStay& stay, const YBSettleRequestContext& ctx,
                                                 YBSettleRequestState& state) {
  Q_UNUSED(variant);
  state.SentDetailTotal = Money();
  const Count count = SettlementCount(stay);
  state.RequestSerial = QString::number(stay.ZYID00) + "-" + QString::number(count.zjl);
  state.Bcsfcs = ToPositiveNumberText(QString::number(count.zjl - 2 * count.cxjl + 1));
  if (!PrepareBatch(QString(), false, stay, ctx, state)) return false;

  const bool cardInsured = IsCardInsured(stay);
  insurance::YBRequestParts request{
      {QStringLiteral("[zysf]"), QStringLiteral("request=TRUE"), "sfzhao=" + ctx.YBRequestSfzhao}, {}, {}};
  QStringList& l = request.head;
  if (cardInsured)
    l << "cardno=" + stay.YBKH00;
  else
    AppendRuralIdentity(l, stay, false, state);
  l << "zylsh0=" + stay.BJZYH0 << "yy_djlsh0=" + state.RequestSerial;
  if (!AppendBody(request, true, false, stay, ctx, state, QStringLiteral("[zysfmx]"))) {
    state.SentDetailTotal = Money();
    return false;
  }
  if (ctx.BillState >= 0 || settleType == "3" || ctx.PrintYBInvoice == "1") l << "[sfdyfp]" << "fpsfdy=N";
  const QString folder = settleType == "3" && !s_.bjDir.trimmed().isEmpty() ? s_.bjDir
                         : cardInsured                                        ? s_.ybDir
                                                                              : s_.nhDir;
  if (!exchange_.SaveRequest(request, folder)) {
    state.SentDetailTotal = Money();
    return false;
  }
  state.Folder = folder;
  if (settleType != kNone && ledger_) ledger_(settleType);
  return true;
}

}  // namespace his::settlement

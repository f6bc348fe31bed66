/*
 * Turns the text of a print template into a Layout of pages, bands and items, and answers lookups
 * on the result. LoadLayout checks the name, finds and reads the file as UTF-8 and hands the text
 * to ParseLayout, which runs a fresh Parser over it. The parser splits a line into tokens, takes
 * the first as keyword and passes the rest to that keyword's method. Line order carries the
 * structure: a band joins the page opened last, and an item joins that page's last band. A mistake
 * ends the parse with a LayoutError, so callers get a whole Layout or none.
 */
#include "printing/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "core/base/app_paths.h"

namespace his::printing {

namespace {

// Both strings are empty for a bare pair of quotes, so an empty key marks a bare word and an empty
// value alone tells nothing.
struct Token {
  QString key;    // empty for a bare word
  QString value;  // the word itself for a bare word
};

// Splits one line into bare words and key=value pairs; values may be written
// in double quotes with \" \\ and \n escapes.
std::vector<Token> tokenize(const QString& line, QString* error) {
  // The line: field total x=10 text="a b" gives two bare words, field and total, then the pairs x
  // with 10 and text with a b.
  std::vector<Token> out;
  int i = 0;
  const int n = line.size();
  while (i < n) {
    while (i < n && line[i].isSpace()) ++i;
    if (i >= n) break;
    Token t;
    QString word;
    bool inValue = false;
    while (i < n && !line[i].isSpace()) {
      const QChar c = line[i];
      // Only the first = outside quotes splits key from value; later ones belong to the value, so
      // format=a=b yields key format and value a=b.
      if (c == '=' && !inValue) {
        t.key = word;
        word.clear();
        inValue = true;
        ++i;
        continue;
      }
      // Quotes may open anywhere in a word and what follows the closing quote still joins it: ab"c
      // d"e reads as abc de. Spaces and = inside quotes are plain text.
      if (c == '"') {
        ++i;
        bool closed = false;
        while (i < n) {
          QChar q = line[i];
          // Taking two characters at once keeps an escaped quote from closing the value. Only n is
          // translated, to a line break; any other escaped character stands for itself.
          if (q == '\\' && i + 1 < n) {
            const QChar e = line[i + 1];
            word += e == 'n' ? QChar('\n') : e;
            i += 2;
            continue;
          }
          if (q == '"') {
            closed = true;
            ++i;
            break;
          }
          word += q;
          ++i;
        }
        if (!closed) {
          *error = QStringLiteral("引号未结束");
          return {};
        }
        continue;
      }
      word += c;
      ++i;
    }
    // Catches input such as =5, which would otherwise look like a bare word because its key is
    // empty.
    if (inValue && t.key.isEmpty()) {
      *error = QStringLiteral("缺少属性名");
      return {};
    }
    t.value = word;
    out.push_back(t);
  }
  return out;
}

// Holds the Layout under construction and serves one text only: the layout line of a second parse
// on the same object would be reported as a duplicate.
class Parser {
 public:
  Parser(QString fileName) : fileName_(std::move(fileName)) {}

  Layout parse(const QString& text) {
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      lineNo_ = i + 1;
      QString line = lines[i];
      if (line.endsWith('\r')) line.chop(1);
      const QString trimmed = line.trimmed();
      // A # starts a comment only at the beginning of a line; further along it is ordinary
      // content.
      if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
      QString err;
      std::vector<Token> tokens = tokenize(trimmed, &err);
      // Must come before the test for empty tokens: tokenize returns an empty list on an error,
      // and the bad line would be skipped silently.
      if (!err.isEmpty()) fail(err);
      if (tokens.empty()) continue;
      if (!tokens[0].key.isEmpty()) fail(QStringLiteral("行首应为关键字"));
      const QString keyword = tokens[0].value.toLower();
      // The keyword is removed so that the methods below see attributes only and can treat their
      // first bare word as a name or band kind.
      tokens.erase(tokens.begin());
      if (keyword == QLatin1String("layout")) {
        parseLayoutLine(tokens);
      } else if (keyword == QLatin1String("page")) {
        parsePage(tokens);
      } else if (keyword == QLatin1String("band")) {
        parseBand(tokens);
      } else if (keyword == QLatin1String("text") || keyword == QLatin1String("field") ||
                 keyword == QLatin1String("line") || keyword == QLatin1String("frame") ||
                 keyword == QLatin1String("picture")) {
        parseItem(keyword, tokens);
      } else {
        fail(QStringLiteral("未知关键字 %1").arg(keyword));
      }
    }
    // The remaining checks concern the whole text, so zero makes fail leave out the line number.
    // An empty text ends at the first of them.
    lineNo_ = 0;
    if (layout_.name.isEmpty()) fail(QStringLiteral("缺少 layout 行"));
    if (layout_.pages.empty()) fail(QStringLiteral("没有页面"));
    layout_.fileName = fileName_;
    return layout_;
  }

 private:
  // Being noreturn, it lets callers go on without an else, as parseBand does when it uses the
  // iterator right after testing it.
  [[noreturn]] void fail(const QString& what) const {
    const QString where = lineNo_ > 0 ? QStringLiteral("(第 %1 行)").arg(lineNo_) : QString();
    throw LayoutError(QStringLiteral("%1 打印模板格式错误%2: %3").arg(fileName_, where, what));
  }

  // Accepts negative numbers down to -10000, so callers that need a positive or non-negative value
  // test the sign themselves.
  double number(const Token& t) const {
    bool ok = false;
    const double v = t.value.toDouble(&ok);
    if (!ok || v < -10000 || v > 10000) fail(QStringLiteral("%1 不是有效的数值: %2").arg(t.key, t.value));
    return v;
  }

  void parseLayoutLine(const std::vector<Token>& tokens) {
    // A filled name serves as the sign that a layout line was already read; the check at the end
    // of this method guarantees it is filled.
    if (!layout_.name.isEmpty()) fail(QStringLiteral("layout 行重复"));
    for (const Token& t : tokens) {
      // The first bare word is the name, before or after caption; a second one falls through to
      // the unknown attribute error.
      if (t.key.isEmpty() && layout_.name.isEmpty()) {
        layout_.name = t.value;
      } else if (t.key.compare(QLatin1String("caption"), Qt::CaseInsensitive) == 0) {
        layout_.caption = t.value;
      } else {
        fail(QStringLiteral("未知属性 %1").arg(t.key.isEmpty() ? t.value : t.key));
      }
    }
    if (layout_.name.isEmpty()) fail(QStringLiteral("layout 缺少名称"));
  }

  void parsePage(const std::vector<Token>& tokens) {
    if (layout_.name.isEmpty()) fail(QStringLiteral("page 前缺少 layout 行"));
    LayoutPage p;
    bool hasWidth = false, hasHeight = false;
    for (const Token& t : tokens) {
      const QString k = t.key.toLower();
      if (k.isEmpty() && p.name.isEmpty()) p.name = t.value;
      else if (k == QLatin1String("width")) { p.width = number(t); hasWidth = true; }
      else if (k == QLatin1String("height")) { p.height = number(t); hasHeight = true; }
      else if (k == QLatin1String("top")) p.top = number(t);
      else if (k == QLatin1String("left")) p.left = number(t);
      else if (k == QLatin1String("right")) p.right = number(t);
      else if (k == QLatin1String("bottom")) p.bottom = number(t);
      else if (k == QLatin1String("data")) p.dataSet = t.value;
      else if (k == QLatin1String("paper")) p.paper = t.value;
      else if (k == QLatin1String("orientation")) {
        const QString v = t.value.toLower();
        if (v != QLatin1String("portrait") && v != QLatin1String("landscape"))
          fail(QStringLiteral("orientation 只能是 portrait 或 landscape"));
        p.landscape = v == QLatin1String("landscape");
      } else fail(QStringLiteral("未知属性 %1").arg(k.isEmpty() ? t.value : k));
    }
    if (p.name.isEmpty()) fail(QStringLiteral("page 缺少名称"));
    // Done after the loop so that paper, orientation and sizes may come in any order. Landscape A4
    // gives 297 by 210; with width=200 added it becomes 200 by 210. Without A4 both sizes must be
    // written, and orientation does not swap them.
    if (p.paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) {
      if (!hasWidth) p.width = p.landscape ? 297 : 210;
      if (!hasHeight) p.height = p.landscape ? 210 : 297;
    } else if (!hasWidth || !hasHeight) {
      fail(QStringLiteral("page 缺少 width 或 height"));
    }
    if (p.width <= 0 || p.height <= 0) fail(QStringLiteral("页面大小必须大于零"));
    // Page lookup ignores case and returns the first match, so a second page of the same name
    // could never be reached.
    if (layout_.page(p.name)) fail(QStringLiteral("页面 %1 重复").arg(p.name));
    layout_.pages.push_back(p);
  }

  void parseBand(const std::vector<Token>& tokens) {
    if (layout_.pages.empty()) fail(QStringLiteral("band 前缺少 page 行"));
    // The keys are lower case, which is why the word is lowered before the lookup.
    static const QHash<QString, BandKind> kinds = {
        {"title", BandKind::Title},         {"pageheader", BandKind::PageHeader},
        {"columnheader", BandKind::ColumnHeader}, {"groupheader", BandKind::GroupHeader},
        {"detail", BandKind::Detail},       {"subdetail", BandKind::SubDetail},
        {"groupfooter", BandKind::GroupFooter},
        {"summary", BandKind::Summary},     {"pagefooter", BandKind::PageFooter}};
    LayoutBand b;
    bool hasKind = false, hasHeight = false;
    for (const Token& t : tokens) {
      const QString k = t.key.toLower();
      // The first bare word must be the kind. The flags newpage and repeat are recognised only
      // after it; placed earlier they are reported as an unknown band.
      if (k.isEmpty() && !hasKind) {
        auto it = kinds.find(t.value.toLower());
        if (it == kinds.end()) fail(QStringLiteral("未知的带区 %1").arg(t.value));
        b.kind = it.value();
        hasKind = true;
      } else if (k == QLatin1String("height")) {
        b.height = number(t);
        hasHeight = true;
      } else if (k == QLatin1String("group")) {
        b.group = t.value;
      } else if (k == QLatin1String("data")) {
        b.dataSet = t.value;
      } else if (k == QLatin1String("name")) {
        b.name = t.value;
      } else if (k.isEmpty() && t.value.compare(QLatin1String("newpage"), Qt::CaseInsensitive) == 0) {
        b.newPage = true;
      } else if (k.isEmpty() && t.value.compare(QLatin1String("repeat"), Qt::CaseInsensitive) == 0) {
        b.repeat = true;
      } else if (k == QLatin1String("link")) {
        b.link = t.value;
      } else if (k == QLatin1String("columns")) {
        bool ok = false;
        b.columns = t.value.toInt(&ok);
        if (!ok || b.columns < 1) fail(QStringLiteral("columns 应为正整数: %1").arg(t.value));
      } else {
        fail(QStringLiteral("未知属性 %1").arg(k.isEmpty() ? t.value : k));
      }
    }
    if (!hasKind) fail(QStringLiteral("band 缺少种类"));
    if (!hasHeight || b.height <= 0) fail(QStringLiteral("band 缺少 height"));
    if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) && b.group.isEmpty())
      fail(QStringLiteral("分组带区缺少 group"));
    if (b.columns > 1 && b.kind != BandKind::SubDetail) fail(QStringLiteral("只有 subdetail 带区可以分栏"));
    LayoutPage& p = layout_.pages.back();
    // A page 297 high with top and bottom of 10 leaves 277: a band of 277 passes, one of 277.5
    // fails. The small tolerance absorbs rounding in the subtraction. Each band is measured alone,
    // not the sum of them.
    const double room = p.height - p.top - p.bottom;
    if (b.height > room + 1e-6) fail(QStringLiteral("带区高于页面可用高度"));
    p.bands.push_back(b);
  }

  void parseItem(const QString& keyword, const std::vector<Token>& tokens) {
    if (layout_.pages.empty()) fail(QStringLiteral("%1 前缺少 page 行").arg(keyword));
    LayoutItem it;
    if (keyword == QLatin1String("text")) it.kind = ItemKind::Text;
    else if (keyword == QLatin1String("field")) it.kind = ItemKind::Field;
    else if (keyword == QLatin1String("line")) it.kind = ItemKind::Line;
    else if (keyword == QLatin1String("frame")) it.kind = ItemKind::Frame;
    else it.kind = ItemKind::Picture;
    // Values go on both faces; captions, rulings and pictures only on the preview.
    it.onPreview = true;
    // Only the starting value; a face attribute later on the line replaces both flags.
    it.onOverprint = it.kind == ItemKind::Field;
    bool hasX = false, hasY = false, hasW = false, hasH = false;
    // Kept apart until the loop ends so that align and valign can come in either order without
    // wiping each other out.
    Qt::Alignment horizontal = Qt::AlignLeft, vertical = Qt::AlignVCenter;
    // A name counts only directly after the keyword. In "text bold total" the word bold is taken
    // as a style, and total then fails as unknown. For the same reason an item cannot be named
    // bold, italic or wrap.
    bool first = true;
    for (const Token& t : tokens) {
      const QString k = t.key.toLower();
      if (k.isEmpty()) {
        const QString v = t.value.toLower();
        if (v == QLatin1String("bold")) it.bold = true;
        else if (v == QLatin1String("italic")) it.italic = true;
        else if (v == QLatin1String("wrap")) it.wrap = true;
        else if (first && it.name.isEmpty()) it.name = t.value;
        else fail(QStringLiteral("未知属性 %1").arg(t.value));
      } else if (k == QLatin1String("x")) { it.x = number(t); hasX = true; }
      else if (k == QLatin1String("y")) { it.y = number(t); hasY = true; }
      else if (k == QLatin1String("w")) { it.w = number(t); hasW = true; }
      else if (k == QLatin1String("h")) { it.h = number(t); hasH = true; }
      else if (k == QLatin1String("text")) it.text = t.value;
      else if (k == QLatin1String("data")) it.data = t.value;
      else if (k == QLatin1String("sum")) it.sum = t.value;
      else if (k == QLatin1String("format")) it.format = t.value;
      else if (k == QLatin1String("font")) it.family = t.value;
      else if (k == QLatin1String("size")) {
        it.size = number(t);
        if (it.size <= 0) fail(QStringLiteral("size 必须大于零"));
      } else if (k == QLatin1String("width")) it.lineWidth = number(t);
      else if (k == QLatin1String("file")) it.file = t.value;
      else if (k == QLatin1String("align")) {
        const QString v = t.value.toLower();
        if (v == QLatin1String("left")) horizontal = Qt::AlignLeft;
        else if (v == QLatin1String("center")) horizontal = Qt::AlignHCenter;
        else if (v == QLatin1String("right")) horizontal = Qt::AlignRight;
        else fail(QStringLiteral("align 只能是 left、center 或 right"));
      } else if (k == QLatin1String("valign")) {
        const QString v = t.value.toLower();
        if (v == QLatin1String("top")) vertical = Qt::AlignTop;
        else if (v == QLatin1String("middle")) vertical = Qt::AlignVCenter;
        else if (v == QLatin1String("bottom")) vertical = Qt::AlignBottom;
        else fail(QStringLiteral("valign 只能是 top、middle 或 bottom"));
      } else if (k == QLatin1String("face")) {
        const QString v = t.value.toLower();
        if (v == QLatin1String("preview")) { it.onPreview = true; it.onOverprint = false; }
        else if (v == QLatin1String("overprint")) { it.onPreview = false; it.onOverprint = true; }
        else if (v == QLatin1String("all")) { it.onPreview = true; it.onOverprint = true; }
        else fail(QStringLiteral("face 只能是 preview、overprint 或 all"));
      } else fail(QStringLiteral("未知属性 %1").arg(k));
      first = false;
    }
    it.align = horizontal | vertical;
    // Position and size must be written even when zero, so a forgotten one is not mistaken for 0.
    if (!hasX || !hasY || !hasW || !hasH) fail(QStringLiteral("%1 缺少 x、y、w 或 h").arg(keyword));
    // Lines alone may have a negative w or h; zero is accepted for every kind.
    if (it.kind != ItemKind::Line && (it.w < 0 || it.h < 0)) fail(QStringLiteral("宽度和高度不能为负"));
    if ((it.kind == ItemKind::Field || it.kind == ItemKind::Picture) && it.name.isEmpty())
      fail(QStringLiteral("%1 缺少名称").arg(keyword));
    if (!it.sum.isEmpty() && !it.data.isEmpty()) fail(QStringLiteral("data 与 sum 不能同时使用"));
    LayoutPage& p = layout_.pages.back();
    if (!it.name.isEmpty()) {
      // Names are unique across the page's own items and those of its bands, ignoring case, while
      // another page may reuse them. The pointers are used up before the push_back below, which
      // can move the items.
      for (const LayoutItem* other : p.allItems())
        if (other->name.compare(it.name, Qt::CaseInsensitive) == 0) fail(QStringLiteral("名称 %1 重复").arg(it.name));
    }
    // Items written before the first band belong to the page itself; once a band exists, later
    // ones go to the newest band.
    if (p.bands.empty()) p.items.push_back(it);
    else p.bands.back().items.push_back(it);
  }

  QString fileName_;
  int lineNo_ = 0;
  Layout layout_;
};

}  // namespace

// Several bands of one kind are allowed, and this gives the first in file order, or nullptr. The
// pointer lasts only while bands is left unchanged.
const LayoutBand* LayoutPage::band(BandKind kind) const {
  for (const LayoutBand& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

// The page's own items come first, then those of the bands in file order. The pointers refer into
// this page, so they end with it or when its lists change.
std::vector<const LayoutItem*> LayoutPage::allItems() const {
  std::vector<const LayoutItem*> out;
  for (const LayoutItem& i : items) out.push_back(&i);
  for (const LayoutBand& b : bands)
    for (const LayoutItem& i : b.items) out.push_back(&i);
  return out;
}

const LayoutItem* LayoutPage::item(const QString& name) const {
  for (const LayoutItem* i : allItems())
    if (i->name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return nullptr;
}

const LayoutPage* Layout::page(const QString& name) const {
  for (const LayoutPage& p : pages)
    if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

// An empty pageName collects from all pages, where a name used on two pages appears twice. An
// unknown page gives an empty list.
QStringList Layout::fieldNames(const QString& pageName) const {
  QStringList out;
  for (const LayoutPage& p : pages) {
    if (!pageName.isEmpty() && p.name.compare(pageName, Qt::CaseInsensitive) != 0) continue;
    for (const LayoutItem* i : p.allItems())
      if (i->kind == ItemKind::Field) out << i->name;
  }
  return out;
}

QString DefaultPrintFontFamily() { return QStringLiteral("WenQuanYi Micro Hei"); }

Layout ParseLayout(const QString& text, const QString& fileName) { return Parser(fileName).parse(text); }

QString LayoutDir() { return programFile(QStringLiteral("layouts")); }

QString LayoutFilePath(const QString& name) {
  const QString wanted = name + QStringLiteral(".layout");
  const QDir dir(LayoutDir());
  const QString exact = dir.filePath(wanted);
  if (QFileInfo::exists(exact)) return exact;
  // Finds a file whose name differs only in case, which matters on case-sensitive file systems.
  for (const QString& entry : dir.entryList(QDir::Files))
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  // With no match the path of a file that was not found is returned, so the failure shows up when
  // the caller opens it.
  return exact;
}

Layout LoadLayout(const QString& name) {
  // A layout name is a plain name: nothing may lead the read out of layouts/.
  const QString shown = name + QStringLiteral(".layout");
  if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.'))
    throw LayoutError(shown + QStringLiteral(" 打印模板不存在，请和管理员联系！"));
  const QString path = LayoutFilePath(name);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw LayoutError(shown + QStringLiteral(" 打印模板不存在，请和管理员联系！"));
  Layout l = ParseLayout(QString::fromUtf8(f.readAll()), shown);
  // Refuses a file whose layout line carries another name, such as a copied template whose layout
  // line was not renamed; case differences pass.
  if (l.name.compare(name, Qt::CaseInsensitive) != 0)
    throw LayoutError(QStringLiteral("%1 打印模板格式错误: 文件中的名称是 %2").arg(shown, l.name));
  // Parsing used the short name for its messages; the finished Layout carries the real path
  // instead.
  l.fileName = path;
  return l;
}

}  // namespace his::printing

// What reaches paper: PDF files of filled layouts (texts, embedded font,
// millimetre positions, printer offsets), the "pdf:<folder>" printer and the
// ".QR" files of prepared pages.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "core/base/ini_file.h"
#include "printing/invoice_layouts.h"
#include "printing/page_painter.h"
#include "printing/print_job.h"
#include "printing/tests/printing_test_support.h"

namespace his::printing {
namespace {

using testing::ProgramDirTest;

// Gives back the standard output alone. A program that cannot be started gives an empty text, so
// the caller notices a failure by the words it misses. The wait ends after 30 seconds.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool haveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// Left and top edges (mm) of the first word of the PDF that equals `word`.
std::optional<QPointF> wordPosition(const QString& pdf, const QString& word) {
  // With -bbox the tool writes one element for each word with its box in points, and "-" sends the
  // result to standard output.
  const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  // Captures 1 and 2 are the left and top edges, capture 3 the word itself. The expression is
  // static so that it is built once.
  static const QRegularExpression re(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // A point is 1/72 inch and an inch is 25.4 mm, so 62.36 points become 22.0 mm. The word has to
    // match whole; a part of a longer word does not count.
    if (m.captured(3) == word) return QPointF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
  }
  return std::nullopt;
}

class PdfOutputTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    // A skip or fatal failure in the base SetUp does not stop this function by itself.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!haveTool("pdftotext") || !haveTool("pdffonts")) GTEST_SKIP() << "poppler-utils missing";
    // A new folder for each test, so the numbering of printed jobs starts at job-0001 again.
    out_ = testing::CleanTempDir();
  }

  // The same filled invoice for both faces: Preview carries the form's own texts and the values,
  // Overprint the values alone.
  PreparedReport invoice(Face face) {
    TfrmZYSF_PreviewZYZhiFeiSheet form;
    // Cleared first, because a value set before this call would be lost.
    form.ClearValues();
    // Paper of 193.4 x 99.22 mm with margins of 10 mm. The paper size and the position of the name
    // are checked against these numbers.
    form.SetPageSetup(QStringLiteral("QuickRep1"), PageSetup{193.4, 99.22, 10, 10});
    form.SetValue(QStringLiteral("qrlbName"), QStringLiteral("张三丰"));
    form.SetValue(QStringLiteral("qrlbHJDXJE"), QStringLiteral("壹佰贰拾元整"));
    form.SetValue(QStringLiteral("qrlbHJJE"), QStringLiteral("120.00"));
    return form.Prepare(QStringLiteral("QuickRep1"), face);
  }

  // Deletes the folder and the PDF files in it when the fixture goes.
  std::unique_ptr<QTemporaryDir> out_;
};

TEST_F(PdfOutputTest, ThePdfHoldsTheChineseTextsWithTheFontEmbedded) {
  const QString pdf = out_->filePath(QStringLiteral("invoice.pdf"));
  ASSERT_TRUE(WritePdf(invoice(Face::Preview), pdf));
  const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Varnesh省医疗机构住院收费票据")));
  EXPECT_TRUE(text.contains(QStringLiteral("张三丰")));
  EXPECT_TRUE(text.contains(QStringLiteral("壹佰贰拾元整")));
  const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
  // pdffonts writes one line for each font, so this keeps the lines of the family the layouts use,
  // and there must be at least one.
  const QStringList lines = fonts.split('\n').filter(QStringLiteral("WenQuanYi"));
  ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
  // pdffonts answers yes or no for embedded, subset and Unicode map; the expression asks for two
  // separate yes on each line.
  for (const QString& l : lines) EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("\\byes\\b.*\\byes\\b")))) << l.toStdString();
  // The page is the invoice paper.
  const QString info = run(QStringLiteral("pdfinfo"), {pdf});
  // pdfinfo gives the page size in points, so it is turned into millimetres below: 193.4 mm are
  // 548.2 points.
  const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  // One point is 0.35 mm, so the tolerance of 0.4 mm allows a size rounded to whole points.
  EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 193.4, 0.4);
  EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, 99.22, 0.4);
}

TEST_F(PdfOutputTest, TheOverprintCarriesOnlyValuesAndThePrinterOffsetMovesThemExactly) {
  // The part after "pdf:" is a folder, and each print adds a numbered file to it.
  const QString printer = QStringLiteral("pdf:") + out_->filePath(QStringLiteral("desk"));
  // An empty text means that the print succeeded. No offset is stored yet, so this job shows the
  // unmoved positions.
  ASSERT_EQ(PrintOnPrinter(invoice(Face::Overprint), printer), QString());
  // The key is the full printer name with its "pdf:" prefix, and the value is the x and y shift in
  // millimetres.
  IniFile::writeValue(programDir() + QStringLiteral("/Login.INI"), QStringLiteral("Printer"), printer,
                      QStringLiteral("3.5,-2"));
  EXPECT_EQ(PrinterOffset(printer), QPointF(3.5, -2));
  // The same pages again, with the stored offset as the one difference between the two jobs.
  ASSERT_EQ(PrintOnPrinter(invoice(Face::Overprint), printer), QString());
  const QString first = out_->filePath(QStringLiteral("desk/job-0001.pdf"));
  const QString second = out_->filePath(QStringLiteral("desk/job-0002.pdf"));
  ASSERT_TRUE(QFile::exists(first) && QFile::exists(second));
  const QString text = run(QStringLiteral("pdftotext"), {first, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("张三丰")));
  // A text of the printed form must be missing, since overprint paper already carries it.
  EXPECT_FALSE(text.contains(QStringLiteral("Varnesh")));
  EXPECT_FALSE(text.contains(QStringLiteral("合计人民币")));
  const auto a = wordPosition(first, QStringLiteral("张三丰"));
  const auto b = wordPosition(second, QStringLiteral("张三丰"));
  // A word that was not found has no position, so both are checked before they are read.
  ASSERT_TRUE(a && b);
  // The value sits at its layout place: left margin 10 + x 12 mm, top 10 + y 8 mm
  // (the glyph box starts a little inside the label box).
  EXPECT_NEAR(a->x(), 22, 0.6);
  EXPECT_NEAR(a->y(), 18, 1.2);
  // Comparing the two jobs cancels the gap between label box and glyph box, which allows a much
  // tighter tolerance: about 22 moves to 25.5 across and 18 to 16 down.
  EXPECT_NEAR(b->x() - a->x(), 3.5, 0.05);
  EXPECT_NEAR(b->y() - a->y(), -2, 0.05);
}

TEST_F(PdfOutputTest, AnOffsetThatIsNoPairOfNumbersCountsAsNone) {
  const QString ini = programDir() + QStringLiteral("/Login.INI");
  // One bad half discards the pair: "1,x" gives no offset at all, not a shift of 1 across.
  IniFile::writeValue(ini, QStringLiteral("Printer"), QStringLiteral("Desk A"), QStringLiteral("1,x"));
  // A single number is no pair, so it is not taken as the x shift.
  IniFile::writeValue(ini, QStringLiteral("Printer"), QStringLiteral("Desk B"), QStringLiteral("4"));
  // Spaces around either number are ignored.
  IniFile::writeValue(ini, QStringLiteral("Printer"), QStringLiteral("Desk C"), QStringLiteral(" -1.25 , 0.5 "));
  EXPECT_EQ(PrinterOffset(QStringLiteral("Desk A")), QPointF());
  EXPECT_EQ(PrinterOffset(QStringLiteral("Desk B")), QPointF());
  EXPECT_EQ(PrinterOffset(QStringLiteral("Desk C")), QPointF(-1.25, 0.5));
  // This printer has no entry, which gives a zero offset like the unreadable ones.
  EXPECT_EQ(PrinterOffset(QStringLiteral("Desk D")), QPointF());
}

TEST_F(PdfOutputTest, PreparedPagesSurviveAQrFileAndOtherFilesAreRefused) {
  const PreparedReport r = invoice(Face::Preview);
  const QString path = out_->filePath(QStringLiteral("bill.QR"));
  ASSERT_TRUE(SavePreparedReport(r, path));
  const auto back = LoadPreparedReport(path);
  ASSERT_TRUE(back.has_value());
  // The sizes are asserted first, because the checks below index into both lists.
  ASSERT_EQ(back->pages.size(), r.pages.size());
  EXPECT_EQ(back->pages[0].size, r.pages[0].size);
  ASSERT_EQ(back->pages[0].items.size(), r.pages[0].items.size());
  for (size_t i = 0; i < r.pages[0].items.size(); ++i) {
    EXPECT_EQ(back->pages[0].items[i].text, r.pages[0].items[i].text);
    EXPECT_EQ(back->pages[0].items[i].rect, r.pages[0].items[i].rect);
    EXPECT_EQ(back->pages[0].items[i].kind, r.pages[0].items[i].kind);
  }
  // A text file, a cut-off file and a missing file are no prepared pages.
  QFile other(out_->filePath(QStringLiteral("other.QR")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  // Readable words about a report do not make a file of prepared pages.
  other.write("QuickReport prepared report\n");
  // Closed so that the bytes are on disk before the loader opens the file.
  other.close();
  EXPECT_FALSE(LoadPreparedReport(other.fileName()).has_value());
  QFile whole(path);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QFile cut(out_->filePath(QStringLiteral("cut.QR")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // The first half still begins like a real file, so the loader has to notice that data runs out
  // and must not return the pages read so far.
  cut.write(bytes.left(bytes.size() / 2));
  cut.close();
  EXPECT_FALSE(LoadPreparedReport(cut.fileName()).has_value());
  EXPECT_FALSE(LoadPreparedReport(out_->filePath(QStringLiteral("none.QR"))).has_value());
}

}  // namespace
}  // namespace his::printing

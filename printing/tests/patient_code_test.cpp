// The wristband code: its picture, the stored code row, the band printed on
// the wristband printer and read back by a scanner, and every way it can
// fail, on both engines.
#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "core/devices/print_routines.h"
#include "printing/admission_print_routines.h"
#include "printing/patient_code.h"
#include "printing/patient_code_print.h"
#include "printing/patient_code_service.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/admission_print_test_support.h"

namespace his::printing {
namespace {

// A code library that hands back a fixed pattern, or fails.
class FixedPattern : public DataMatrixLibrary {
 public:
  // The rows are handed back as given, whatever text is asked for, so the tests know each module
  // of the expected picture beforehand.
  explicit FixedPattern(QStringList rows, bool fail = false) : rows_(std::move(rows)), fail_(fail) {}
  // The failure comes before the rows are looked at, so a failing library throws even when it was
  // given a pattern.
  QStringList Return2D(const QByteArray&) override {
    if (fail_) throw DataMatrixError(QStringLiteral("Return2D 不可用"));
    return rows_;
  }

 private:
  QStringList rows_;
  bool fail_;
};

// A pattern of side n whose module (r, c) is dark by a rule no row or column
// repeats: a wrong offset, a swapped axis or a mirror shows.
QStringList Pattern(int n) {
  // Worked values for the top corner: (0,0) gives 0 and is dark, (0,2) gives 6 % 5 = 1 and is
  // dark, (2,0) gives 14 % 5 = 4 and is light. Swapping row and column therefore changes the
  // picture.
  QStringList rows;
  for (int r = 0; r < n; ++r) {
    QString row;
    for (int c = 0; c < n; ++c) row += ((r * 7 + c * 3 + r * c) % 5 < 2) ? QLatin1Char('1') : QLatin1Char('0');
    rows << row;
  }
  return rows;
}

// Splits the grey scale in the middle, so a pixel counts as dark or light and nothing in between.
bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

TEST(PatientCodePicture, ModulesAreWholeSharpSquaresFromTheTopLeftCorner) {
  struct Case {
    int side;
    int modulePixels;
  } cases[] = {{10, 4}, {26, 4}, {32, 3}, {52, 2}};
  // The expected module is a whole number of pixels and at most 4 here: 10 modules cover 40 pixels
  // and 26 cover 104, while 32 modules drop to 3 pixels (96) and 52 to 2 (104). A small code is
  // not stretched to fill the picture.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.side);
    const QStringList rows = Pattern(k.side);
    FixedPattern lib(rows);
    const QImage img = BuildDataMatrixImage(lib, QStringLiteral("X"));
    ASSERT_EQ(img.size(), QSize(kCodePictureSide, kCodePictureSide));
    const int covered = k.side * k.modulePixels;
    ASSERT_LE(covered, kCodePictureSide);  // the whole code fits
    // Wrong pixels are counted and checked once, so a shifted picture gives one failure with its
    // size instead of thousands of messages.
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        // Pixels right of or below the code must be light. The test also guards the lookup that
        // follows: with 32 modules of 3 pixels, x = 95 reads module 31, and x = 96 would read past
        // the row.
        const bool inside = x < covered && y < covered;
        const bool want = inside && rows[y / k.modulePixels][x / k.modulePixels] == QLatin1Char('1');
        if (Dark(img, x, y) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PatientCodePicture, ALibraryWithoutAPatternIsAnError) {
  // This library answers without an error but with no rows. The builder has to turn that into the
  // same exception, not into a blank picture.
  FixedPattern empty({});
  EXPECT_THROW(BuildDataMatrixImage(empty, QStringLiteral("X")), DataMatrixError);
  // Here the library itself throws, and the exception has to reach the caller of the builder.
  FixedPattern failing({}, true);
  EXPECT_THROW(BuildDataMatrixImage(failing, QStringLiteral("X")), DataMatrixError);
}

TEST(PatientCodePicture, LibdmtxCodesOfEverySizeReadBack) {
  // The real library is required: if it cannot be loaded, the test fails instead of being skipped.
  const auto lib = LoadDataMatrixLibrary();
  ASSERT_TRUE(lib);
  struct Case {
    QString code;
    int side;  // 0: any square size
  } cases[] = {{QStringLiteral("ZY1001-1000"), 0},
               {QStringLiteral("A"), 10},
               {QStringLiteral("ZY123456789012-9876543210"), 0},
               // Upper-case text long enough for the 32 x 32 symbol, the first
               // one the picture cannot hold at four pixels a module.
               {QStringLiteral("WARDFOLD-WRISTBAND-CODE-OF-A-LONG-STAY-NUMBER-1234"), 32}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code.toStdString());
    const QStringList rows = lib->Return2D(k.code.toLatin1());
    ASSERT_FALSE(rows.isEmpty());
    for (const QString& r : rows) ASSERT_EQ(r.size(), rows.size());  // square, N texts of N
    // A side of 0 leaves the size to the library, and the code is then checked by its squareness
    // and by reading it back.
    if (k.side) {
      EXPECT_EQ(rows.size(), k.side);
    }
    // The full round trip: text to modules, modules to pixels, and the finished picture back to
    // text.
    EXPECT_EQ(testing::DecodePicture(BuildDataMatrixImage(*lib, k.code)), k.code);
  }
}

// Each test starts with one committed stay, 990001, lying in ward 99101 and department 99102, and
// with a wristband printer that writes PDF files into the folder "band".
class PatientCodeTest : public testing::AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    // A skip inside the base SetUp returns from that function alone, so it has to be asked for
    // here before the database is touched.
    if (IsSkipped()) return;
    db().exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (99101, '内科病区')"));
    db().exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00) values (99102, '内科')"));
    AddStay(990001, QStringLiteral("1"), QStringLiteral("Z0099001"), QStringLiteral("王小明"));
    // Committed, so that a rollback in a failing print cannot take the stay away with it.
    db().commit();
    Params().WristbandPrinter = PdfPrinter(QStringLiteral("band"));
    // The calls written his::PrintBRBSCode and his::CheckBRBSPrint go through the core's routine
    // set, which has to be filled before a test uses them.
    InstallAdmissionPrintRoutines();
  }
  void TearDown() override {
    // The loader outlives a test, so one that a test put in is taken out again before the next
    // test draws a code.
    SetDataMatrixLoader(nullptr);
    // Preview windows stay open after the print call returns. The list is a copy, so deleting a
    // window does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFormRpPreview*>(w)) delete w;
    AdmissionPrintTest::TearDown();
  }

  // Does not commit; the caller does that once its rows are in. The patient id is the stay id plus
  // one (990001 gives 990002), so using one in place of the other shows.
  void AddStay(qint64 stay, const QString& state, const QString& zyh, const QString& name) {
    db().exec(QStringLiteral("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00, CSRQ00, DQBQ00, DQKS00) "
                             "values (:id, :br, :zyh, :xm, :zt, '19800101', 99101, 99102)"),
              {{QStringLiteral(":id"), stay}, {QStringLiteral(":br"), stay + 1},
               {QStringLiteral(":zyh"), zyh}, {QStringLiteral(":xm"), name}, {QStringLiteral(":zt"), state}});
  }
  // Code rows as another workstation sees them (committed ones only).
  qint64 CodeRows() { return Committed(QStringLiteral("select count(*) from BQ_BRBSM0")); }
  // Reads the code of stay 990001 alone, and is meant for the moment when that stay has a single
  // code row.
  QString StoredCode() {
    return db().scalar(QStringLiteral("select BRBSM0 from BQ_BRBSM0 where ZYID00 = 990001")).toString();
  }
  // Counts the preview windows that exist, shown or not, by looking through the application's
  // top-level widgets.
  int Previews() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFormRpPreview*>(w)) ++n;
    return n;
  }
  // Stores the parameter the printing tests need as "Y"; they call it before their first print.
  void SwitchOn() { StoreParams({{QStringLiteral("ZY_SFYDDYJ"), QStringLiteral("Y")}}); }
};

TEST_P(PatientCodeTest, TheBandDueFollowsTheStaysState) {
  // State "20" stands next to "2" on purpose: the first gives "0" and the second "1", so the state
  // must be compared whole and not by its first character.
  const struct {
    const char* state;
    const char* due;
  } cases[] = {{"0", "1"}, {"1", "1"}, {"2", "1"}, {"20", "0"}, {"3", "0"}, {"4", "0"}, {"5", "0"}, {"8", "0"}, {"9", "0"}};
  // Raised before use, so the nine stays are 990101 to 990109, clear of the fixture's 990001.
  qint64 stay = 990100;
  for (const auto& k : cases) {
    ++stay;
    AddStay(stay, QString::fromLatin1(k.state), QStringLiteral("Z%1").arg(stay), QStringLiteral("甲"));
    db().commit();
    EXPECT_EQ(CheckBRBSPrint(db(), QString::number(stay)), QString::fromLatin1(k.due)) << k.state;
  }
  // A stay that does not exist answers "0", as one that needs no band does.
  EXPECT_EQ(CheckBRBSPrint(db(), QStringLiteral("424242")), QStringLiteral("0"));
  // A text that is no stay number, here with a quote inside, also gets a plain "0" and no error.
  EXPECT_EQ(CheckBRBSPrint(db(), QStringLiteral("x'1")), QStringLiteral("0"));
  // The desks ask through the core's routine set.
  EXPECT_EQ(his::CheckBRBSPrint(QStringLiteral("990001")), QStringLiteral("1"));
}

TEST_P(PatientCodeTest, AnAdmittedStaysBandCarriesTheStoredCodeForAScanner) {
  if (!testing::HaveTool("pdftoppm") || !testing::HaveTool("dmtxread") || !testing::HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils or dmtx-utils missing";
  SwitchOn();
  // The arguments are the stay, the reason for a reprint (empty on a first print) and the mode,
  // where "1" prints and "0" previews.
  his::PrintBRBSCode(QStringLiteral("990001"), QString(), QStringLiteral("1"));
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  ASSERT_EQ(CodeRows(), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from BQ_BRBSM0 where ZYID00 = 990001 and CZY000 = 7")), 1);
  const QStringList jobs = PdfJobs(QStringLiteral("band"));
  ASSERT_EQ(jobs.size(), 1);
  // The band must go to the wristband printer although another printer is the default one.
  EXPECT_TRUE(PdfJobs(QStringLiteral("default")).isEmpty());
  // Ties paper to database: what a scanner reads from the printed page is the code stored in the
  // row.
  EXPECT_EQ(testing::ScanPdf(jobs[0], pdfDir_->path()), StoredCode());
  const QString text = testing::PdfText(jobs[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("住院号："))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Z0099001")));
  EXPECT_TRUE(text.contains(QStringLiteral("姓名：")));
  EXPECT_TRUE(text.contains(QStringLiteral("王小明")));
  // The saved default printer is current again.
  EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);

  // Every print makes a code of its own.
  his::PrintBRBSCode(QStringLiteral("990001"), QStringLiteral("腕带损坏"), QStringLiteral("1"));
  // A reprint adds a row and leaves the first one in place.
  EXPECT_EQ(CodeRows(), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(distinct BRBSM0) from BQ_BRBSM0")), 2);
  // The reason given with the second call lands in ZFYY00, and the first call's empty reason does
  // not match.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from BQ_BRBSM0 where ZFYY00 = '腕带损坏'")), 1);
}

TEST_P(PatientCodeTest, ModeZeroPreviewsAndASiteLayoutReplacesTheBuiltInBand) {
  SwitchOn();
  his::PrintBRBSCode(QStringLiteral("990001"), QString(), QStringLiteral("0"));
  EXPECT_EQ(Previews(), 1);
  EXPECT_TRUE(PdfJobs(QStringLiteral("band")).isEmpty());
  // A preview already stores its code, although nothing has been printed yet.
  EXPECT_EQ(CodeRows(), 1);

  // The file name has to match the layout's name. It is written after the first call, so the next
  // one must pick it up without a restart.
  QFile site(QDir(programDir()).filePath(QStringLiteral("layouts/病人身份标识码.layout")));
  ASSERT_TRUE(site.open(QIODevice::WriteOnly));
  // The fields start at x = 30, clear of the picture that ends at 3 + 24 = 27. Their data names
  // fetch the ward name and the code, and the band has no captions.
  site.write(QStringLiteral("layout 病人身份标识码\npage Band width=200 height=30\nband detail height=30\n"
                            "  picture Picture1 x=3 y=3 w=24 h=24\n"
                            "  field f1 x=30 y=5 w=60 h=6 data=BQMC00\n  field f2 x=30 y=12 w=60 h=6 data=BRBSM0\n")
                 .toUtf8());
  // Closed before the layout is read, so that no text is still waiting in the buffer.
  site.close();
  const Layout l = PatientCodeLayout();
  EXPECT_EQ(l.pages.front().name, QStringLiteral("Band"));
  // The skip comes this late because the preview and layout checks above need no outside tool.
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
  his::PrintBRBSCode(QStringLiteral("990001"), QString(), QStringLiteral("1"));
  const QStringList jobs = PdfJobs(QStringLiteral("band"));
  ASSERT_EQ(jobs.size(), 1);
  const QString text = testing::PdfText(jobs[0]);
  // The ward name from BM_BMBM00 for 99101, which proves that the data names of a site layout are
  // filled.
  EXPECT_TRUE(text.contains(QStringLiteral("内科病区"))) << text.toStdString();
  // The code begins with "ZY" and the stay id, followed by a dash.
  EXPECT_TRUE(text.contains(QStringLiteral("ZY990001-")));
  // The built-in caption is gone, so the site layout replaces the built-in band and is not added
  // to it.
  EXPECT_FALSE(text.contains(QStringLiteral("住院号：")));
}

TEST_P(PatientCodeTest, EveryFailureIsShownAndACodeOnceStoredStays) {
  SwitchOn();
  const QString noLibrary = QStringLiteral("无法载入打印二维条码动态链接库!");
  const QString codeError = QStringLiteral("生成身份标识码错误！");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString stay;
    QString message;
    qint64 rows;  // code rows afterwards
  };
  // The row count tells how far each case got: 0 when it fails before a code is stored, 1 when
  // drawing or printing fails afterwards, because the stored code is kept.
  const Case cases[] = {
      {"no code library", [] { SetDataMatrixLoader([] { return std::shared_ptr<DataMatrixLibrary>(); }); },
       QStringLiteral("990001"), noLibrary, 0},
      {"the procedure refuses an unknown stay", [] {}, QStringLiteral("424242"), codeError, 0},
      {"the library cannot draw the stored code",
       [] { SetDataMatrixLoader([] { return std::make_shared<FixedPattern>(QStringList(), true); }); },
       QStringLiteral("990001"), codeError, 1},
      {"the printer cannot print",
       [this] {
         // A plain file takes the name "file", so the folder "file/band" below it cannot be made
         // and the printer has nowhere to write.
         QFile blocker(PdfFolder(QStringLiteral("file")));
         // An ASSERT leaves the lambda alone, not the test, and works here because the lambda
         // returns nothing.
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         Params().WristbandPrinter = PdfPrinter(QStringLiteral("file/band"));
       },
       QStringLiteral("990001"), QStringLiteral("病人腕带没有打印出来"), 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The rows of the case before are removed and the removal committed, because CodeRows counts
    // committed rows and each case states its own number.
    db().exec(QStringLiteral("delete from BQ_BRBSM0"));
    db().commit();
    SetDataMatrixLoader(nullptr);
    Params().WristbandPrinter = PdfPrinter(QStringLiteral("band"));
    messages.clear();
    // Runs after the resets, so that its loader or printer replaces the normal one.
    k.arrange();
    his::PrintBRBSCode(k.stay, QString(), QStringLiteral("1"));
    // One failure gives one message; a second one from a later step would be an error as well.
    ASSERT_EQ(messages.shown.size(), 1);
    // Only the beginning is compared, which leaves room for details after it.
    EXPECT_TRUE(messages.shown[0].text.startsWith(k.message)) << messages.shown[0].text.toStdString();
    EXPECT_EQ(CodeRows(), k.rows);
    EXPECT_TRUE(PdfJobs(QStringLiteral("band")).isEmpty());
    // The default printer has to be current again after a failure too, not just after a good
    // print.
    EXPECT_EQ(CurrentPrinterName(), Session().DefaultPrinterName);
  }
}

TEST_P(PatientCodeTest, AStatementFailingInsideTheProcedureLeavesNoRow) {
  // A statement failing inside the procedure (the code column refuses the
  // text) undoes the whole call.
  db().exec(QStringLiteral("drop index BQ_BRBSM0_BSM"));
  // This row already takes stay 990001. The unique index made next on ZYID00 allows one row for
  // each stay, so the procedure's own insert for the same stay must fail.
  db().exec(QStringLiteral("insert into BQ_BRBSM0 (ID0000, ZYID00, BRBSM0) values (1, 990001, 'x')"));
  db().commit();
  db().exec(QStringLiteral("create unique index BQ_BRBSM0_ZYX on BQ_BRBSM0 (ZYID00)"));
  db().commit();
  // Calls the service directly, so the parameter that the other printing tests store is not set
  // here.
  PrintBRBSLabel(db(), QStringLiteral("990001"), QStringLiteral("7"), QStringLiteral("1"), QString());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("生成身份标识码错误！")));
  // The one row left is the test's own; the failed call added nothing.
  EXPECT_EQ(CodeRows(), 1);
}

HIS_INSTANTIATE_DB_TEST(PatientCodeTest);

}  // namespace
}  // namespace his::printing

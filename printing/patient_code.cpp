/*
 * Turns a code text into a black-and-white picture in two steps. A DataMatrixLibrary computes the
 * module rows as texts of "0" and "1", and BuildDataMatrixImage scales them onto a white square.
 * The library comes from a replaceable loader shared through loader(), with libdmtx behind it when
 * none is set.
 */
#include "printing/patient_code.h"

#include <dmtx.h>

#include <QPainter>
#include <QRect>

namespace his::printing {

namespace {

// Data Matrix through libdmtx: ECC200 in the smallest square symbol that
// holds the text, read back one pixel a module with no margin.
class LibDmtxLibrary : public DataMatrixLibrary {
 public:
  QStringList Return2D(const QByteArray& code) override {
    if (code.isEmpty()) throw DataMatrixError(QStringLiteral("身份标识码为空"));
    DmtxEncode* enc = dmtxEncodeCreate();
    if (!enc) throw DataMatrixError(QStringLiteral("二维条码编码器无法创建"));
    // Frees the encoder on each way out, the throw below included. It holds a reference to enc
    // because dmtxEncodeDestroy takes the pointer's address.
    struct Release {
      DmtxEncode*& e;
      ~Release() { dmtxEncodeDestroy(&e); }
    } release{enc};
    dmtxEncodeSetProp(enc, DmtxPropSizeRequest, DmtxSymbolSquareAuto);
    dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
    dmtxEncodeSetProp(enc, DmtxPropModuleSize, 1);
    // A copy, because libdmtx takes a pointer to non-const bytes.
    QByteArray data = code;
    if (dmtxEncodeDataMatrix(enc, int(data.size()), reinterpret_cast<unsigned char*>(data.data())) != DmtxPass ||
        !enc->image)
      throw DataMatrixError(QStringLiteral("二维条码无法编码: ") + QString::fromLatin1(code));
    // With no margin and one pixel a module, the image's width and height are the module counts.
    const int width = dmtxImageGetProp(enc->image, DmtxPropWidth);
    const int height = dmtxImageGetProp(enc->image, DmtxPropHeight);
    QStringList rows;
    // libdmtx counts image rows from the bottom; the pattern's rows run
    // from the top.
    for (int r = 0; r < height; ++r) {
      QString row(width, QLatin1Char('0'));
      for (int x = 0; x < width; ++x) {
        // Starts as light, so a pixel that cannot be read counts as a white module.
        int value = 255;
        // In a symbol 10 high, pattern row 0 reads image row 9 and pattern row 9 reads image row
        // 0.
        dmtxImageGetPixelValue(enc->image, x, height - 1 - r, 0, &value);
        if (value < 128) row[x] = QLatin1Char('1');
      }
      rows << row;
    }
    return rows;
  }
};

DataMatrixLoader& loader() {
  static DataMatrixLoader l;
  return l;
}

}  // namespace

// A loader that was set decides alone: its nullptr goes to the caller and libdmtx does not step
// in.
std::shared_ptr<DataMatrixLibrary> LoadDataMatrixLibrary() {
  if (loader()) return loader()();
  static const auto library = std::make_shared<LibDmtxLibrary>();
  return library;
}

void SetDataMatrixLoader(DataMatrixLoader l) { loader() = std::move(l); }

void DrawCodeCell(QPainter& painter, const QRect& cell, QChar module) {
  painter.fillRect(cell, module == QLatin1Char('1') ? Qt::black : Qt::white);
}

QImage BuildDataMatrixImage(DataMatrixLibrary& library, const QString& code) {
  const QStringList rows = library.Return2D(code.toLatin1());
  const int n = int(rows.size());
  if (n == 0) throw DataMatrixError(QStringLiteral("二维条码没有模块"));
  // 26 modules need 104 pixels and keep 4 each; 32 would need 128, so they get 105 / 32 = 3 and
  // fill 96. Above 105 modules the division gives 0, qMax lifts it to 1, and the picture grows to
  // n pixels a side.
  const int cell = n * kCodeModulePixels <= kCodePictureSide ? kCodeModulePixels : qMax(1, kCodePictureSide / n);
  const int side = qMax(kCodePictureSide, n * cell);
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The number of rows sets both dimensions; a row shorter than that is filled up with white
  // modules.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      DrawCodeCell(painter, QRect(c * cell, r * cell, cell, cell), c < rows[r].size() ? rows[r][c] : QLatin1Char('0'));
  return image;
}

}  // namespace his::printing

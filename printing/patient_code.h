#pragma once
// The picture of a patient's wristband code: a Data Matrix symbol drawn from
// the module pattern that a code library computes for the code text.
//
// The library is one interface shaped like the hospital's outside code
// library: the code text goes in, N texts of N characters come out (N the
// side of the square symbol), "1" marking a dark module. The real one is
// libdmtx (ECC200, square symbols, one pixel a module, no margin); tests put
// in a library that is missing or fails.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class QPainter;
class QRect;

namespace his::printing {

// The code library could not make the pattern; the text says why.
class DataMatrixError : public std::runtime_error {
 public:
  explicit DataMatrixError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

class DataMatrixLibrary {
 public:
  virtual ~DataMatrixLibrary() = default;
  // Return2D: the module rows of the code (8-bit text), top row first.
  // Throws DataMatrixError.
  virtual QStringList Return2D(const QByteArray& code) = 0;
};

// The library in use; nullptr when it cannot be loaded.
std::shared_ptr<DataMatrixLibrary> LoadDataMatrixLibrary();
// Replaces the loader (tests); an empty function puts back libdmtx.
using DataMatrixLoader = std::function<std::shared_ptr<DataMatrixLibrary>()>;
void SetDataMatrixLoader(DataMatrixLoader loader);

// Side of the code picture in pixels, and of one module while the symbol
// fits at that size (up to 26 modules a side).
constexpr int kCodePictureSide = 105;
constexpr int kCodeModulePixels = 4;

// Paints one module: a filled square, black for "1", white otherwise.
void DrawCodeCell(QPainter& painter, const QRect& cell, QChar module);

// The picture of a code: the pattern from the top-left corner, 4 x 4 pixels
// a module; a wider symbol gets the largest whole number of pixels a module
// that keeps it whole inside the picture, so every module stays a sharp
// square. Throws DataMatrixError (the library failed or gave no pattern).
QImage BuildDataMatrixImage(DataMatrixLibrary& library, const QString& code);

}  // namespace his::printing

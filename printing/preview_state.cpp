/*
 * Keeps two values for the whole process, handed out as changeable references.
 */
#include "printing/preview_state.h"

namespace his::printing {

QString& PreviewBillKind() {
  static QString kind;
  return kind;
}

bool& FPNoOverprint() {
  static bool flag = false;
  return flag;
}

}  // namespace his::printing

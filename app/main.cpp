// The inpatient-billing client.
#include <QApplication>

#include "app/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return his::RunProgram();
}

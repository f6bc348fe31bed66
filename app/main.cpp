// The inpatient-billing client.
#include "app/program.h"
#include "core/shell/program_application.h"

int main(int argc, char** argv) {
  // Declared first, so it outlives everything RunProgram() sets up and runs.
  his::ProgramApplication app(argc, argv);
  return his::RunProgram();
}

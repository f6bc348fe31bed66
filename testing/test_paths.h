#pragma once
// Where the tests find the source tree and the helper programs of this build.
// The paths are compiled into one generated source of the test support, not
// into every test's compile line, so the compiler cache serves a test source
// compiled in another clone of the tree.
#include <QString>

namespace his::testing {

QString SourceDir();
QString InsuranceSimProgram();  // tools/his_insurance_sim of this build
QString DrawWorkerProgram();    // tools/his_draw_worker of this build
QString DbadminProgram();       // tools/his_dbadmin of this build
QString ReplayDayProgram();     // tools/his_replay_day of this build
QString ProgramDir();           // the folder of the built program, his_zysf

}  // namespace his::testing

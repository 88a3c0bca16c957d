#pragma once

#include <QString>

namespace gp::test {

// A program of this build by its place in the build folder ("tools/admin/gatepass-admin"), as the test
// programs start it. The Windows build keeps every program beside the test programs, in bin/.
QString builtProgram(const QString& placeInBuild);

} // namespace gp::test

#include "tests/support/BuiltProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace gp::test {

QString builtProgram(const QString& placeInBuild)
{
    const QDir here(QCoreApplication::applicationDirPath());
#ifdef Q_OS_WIN
    return here.absoluteFilePath(QFileInfo(placeInBuild).fileName() + QStringLiteral(".exe"));
#else
    return here.absoluteFilePath(QStringLiteral("../../") + placeInBuild);
#endif
}

} // namespace gp::test

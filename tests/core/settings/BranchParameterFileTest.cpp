#include "core/settings/BranchParameterFile.h"
#include "core/settings/SettingsError.h"
#include "tests/support/TempSettings.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace gp::settings;

namespace {

QString writeFile(const gp::test::TempSettings& temp, const QByteArray& bytes)
{
    const QString path = temp.filePath(QStringLiteral("PARAMCAB.TXT"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

} // namespace

TEST(BranchParameterFile, FirstLineWithoutLineEndOrBom)
{
    gp::test::TempSettings temp;
    struct Case {
        QByteArray bytes;
        QString line;
    };
    const Case cases[] = {
        {"CABANG JAKARTA\r\nsecond line\r\n", "CABANG JAKARTA"},
        {"CABANG JAKARTA\nsecond\n", "CABANG JAKARTA"},
        {"CABANG JAKARTA", "CABANG JAKARTA"},
        {"\xEF\xBB\xBF"
         "CABANG\r\n",
         "CABANG"},
        {"  spaced  \n", "  spaced  "},
        {"\r\nsecond", ""},
        {"Caf\xC3\xA9\n", QStringLiteral("Café")},
        {"Caf\xE9\r\n", QStringLiteral("Café")}, // Windows-1252 file of a Windows station
    };
    for (const Case& c : cases)
        EXPECT_EQ(readBranchParameterLine(writeFile(temp, c.bytes)), c.line) << c.bytes.toStdString();
}

TEST(BranchParameterFile, MissingOrEmptyFile)
{
    gp::test::TempSettings temp;
    const QString missing = temp.filePath(QStringLiteral("none.txt"));
    EXPECT_FALSE(branchParameterFileExists(missing));
    EXPECT_FALSE(branchParameterFileExists(temp.folder())) << "a folder is not the file";
    EXPECT_THROW(readBranchParameterLine(missing), SettingsError);
    const QString empty = writeFile(temp, QByteArray());
    EXPECT_TRUE(branchParameterFileExists(empty));
    EXPECT_THROW(readBranchParameterLine(empty), SettingsError);
#ifdef Q_OS_WIN
    EXPECT_EQ(branchParameterPath().toLower(),
              (qEnvironmentVariable("SystemRoot") + QStringLiteral("\\System32\\PARAMCAB.TXT")).toLower());
#else
    EXPECT_EQ(branchParameterPath(), QStringLiteral("/etc/PARAMCAB.TXT"));
#endif
}

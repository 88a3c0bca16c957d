#pragma once
// Puts the settings store (and the password key file) in a temporary folder for the
// lifetime of the object and sets gAppName; restores both afterwards.
//
//   gp::test::TempSettings settings;             // gAppName = "TESTCAB"
//   gp::pfiPARM::instance().setRParm("SERVER", "SQLITE:");

#include <QString>
#include <QTemporaryDir>

namespace gp::test {

class TempSettings
{
public:
    explicit TempSettings(const QString& appName = QStringLiteral("TESTCAB"));
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    QString folder() const { return m_dir.path(); }
    // Path of a file in the temporary folder (for parameter files and the like).
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previousAppName;
};

} // namespace gp::test

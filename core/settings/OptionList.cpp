#include "core/settings/OptionList.h"

namespace gp::settings {
namespace {

QString wholeNumber(const QString& value, int minimum)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (ok && number >= minimum)
        return {};
    return minimum == 0 ? QStringLiteral("a whole number of 0 or more is needed")
                        : QStringLiteral("a whole number of %1 or more is needed").arg(minimum);
}

QString count(const QString& value)
{
    return wholeNumber(value, 0);
}

QString positive(const QString& value)
{
    return wholeNumber(value, 1);
}

QString notEmpty(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("an empty value is not used") : QString();
}

// The driver name goes into the ODBC connection text as DRIVER={...}: characters that would end the value
// or add an attribute are refused.
QString driverName(const QString& value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("a driver name is needed");
    for (const QChar c : {u'{', u'}', u';', u'='})
        if (value.contains(c))
            return QStringLiteral("a driver name cannot contain %1").arg(c);
    return {};
}

QString anything(const QString&)
{
    return {};
}

} // namespace

const QList<OptionInfo>& optionList()
{
    static const QList<OptionInfo> list
    {
        {QStringLiteral("MaxFailedTouches"), QStringLiteral("5"),
         QStringLiteral("failed identifications in a row after which the station ignores touches for a while; "
                        "0 turns the pause off"),
         false, count},
            {QStringLiteral("FailedTouchPause"), QStringLiteral("30"),
             QStringLiteral("seconds the station then ignores touches, counting down on its result line; 0 turns "
                            "the pause off"),
             false, count},
            {QStringLiteral("DatabaseTimeout"), QStringLiteral("5000"),
             QStringLiteral("milliseconds one statement may wait for a row another connection holds, or run, "
                            "before the touch fails with no key shown"),
             false, positive},
#ifdef Q_OS_WIN
            {QStringLiteral("OdbcDriver"), QStringLiteral("SQL Server"),
#else
            {QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS"),
#endif
             QStringLiteral("ODBC driver name (odbcinst.ini) used for SQL Server"), false, driverName},
            {QStringLiteral("CipherKey"), QString(),
             QStringLiteral("key of the password cipher, shared with the finance applications: change it only "
                            "together with them"),
             true, notEmpty},
            {QStringLiteral("DefaultPassword"), QString(),
             QStringLiteral("database password the setup screen offers when none is stored"), true, anything},
    };
    return list;
}

const OptionInfo* findOption(const QString& key)
{
    for (const OptionInfo& option : optionList())
        if (option.key.compare(key, Qt::CaseInsensitive) == 0)
            return &option;
    return nullptr;
}

} // namespace gp::settings

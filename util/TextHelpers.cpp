#include "util/TextHelpers.h"

namespace gp::mdlUTILS {

QString levelName(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("ADMIN");
    case 1:
        return QStringLiteral("REGIONAL");
    case 2:
        return QStringLiteral("MANAGER");
    case 3:
        return QStringLiteral("SUPERVISOR");
    case 4:
        return QStringLiteral("STAFF");
    default:
        return QString();
    }
}

QString quote2MSSQL(const QString& text)
{
    const QChar apostrophe(u'\'');
    if (!text.contains(apostrophe))
        return QStringLiteral(" '") + text + QStringLiteral("' ");

    QString out(QStringLiteral(" "));
    bool insideLiteral = false;
    bool firstPart = true;
    for (const QChar c : text) {
        if (c == apostrophe) {
            if (insideLiteral)
                out += apostrophe;
            if (firstPart)
                firstPart = false;
            else
                out += QStringLiteral(" + ");
            out += QStringLiteral(" CHAR(39) ");
            insideLiteral = false;
        } else {
            if (!insideLiteral) {
                if (firstPart)
                    firstPart = false;
                else
                    out += QStringLiteral(" + ");
                out += apostrophe;
            }
            out += c;
            insideLiteral = true;
        }
    }
    if (insideLiteral)
        out += QStringLiteral("' ");
    return out;
}

QVariant getNonNull(const QVariant& value, const QVariant& fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    return value;
}

std::optional<QString> tooLong(const QString& what, const QString& value, int width)
{
    if (value.size() <= width)
        return std::nullopt;
    return QStringLiteral("%1 terlalu panjang (maksimal %2 karakter)").arg(what).arg(width);
}

} // namespace gp::mdlUTILS

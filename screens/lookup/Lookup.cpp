/*
 * Checks a typed code against its table and returns it unchanged when it exists; otherwise a modal
 * browse list opens and its choice is returned. Conditions travel as SQL text with their bound
 * values, and combining them must keep placeholders and values in the same order. Both lookups
 * build such conditions, test them with recordExists() and pass them on to showBrowse().
 */
#include "screens/lookup/Lookup.h"

#include "core/db/Dialect.h"
#include "core/db/SharedConnection.h"
#include "core/db/mdlFIELD.h"
#include "screens/lookup/formBROWSE.h"
#include "ui/ModalOpener.h"

#include <memory>

namespace gp::mdlUTILS {

namespace {

// "!" escapes the LIKE specials, so a typed %, _ or [ (and "!" itself) stands for itself on every backend.
QString likePrefix(const QString& typed)
{
    // "A_1" becomes "A!_1%", and empty text becomes "%". The result only works with the ESCAPE '!'
    // clause that startsWith() adds.
    QString out;
    out.reserve(typed.size() + 2);
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == u'[' || c == u'!')
            out += u'!';
        out += c;
    }
    return out + u'%';
}

} // namespace

QString browseTitle(int kind)
{
    return kind == KindKolektor ? QStringLiteral("TABLE KOLEKTOR") : QStringLiteral("TABLE CABANG");
}

lookup::BrowseQuery browseQuery(int kind, const lookup::BrowseCondition& condition, const QSqlDatabase& db)
{
    if (kind == KindKolektor) {
        return {QStringLiteral("SELECT kdkolektor AS KODE, keterangan AS KETERANGAN FROM TBLKOLEKTOR WHERE ") +
                    condition.sql + QStringLiteral(" ORDER BY kdkolektor"),
                condition.params};
    }
    // This kind ignores the condition, so callers may pass an empty one. The other kinds put it
    // straight after WHERE and need some SQL in it.
    if (kind == KindCabangAll) {
        return {QStringLiteral("SELECT kdcab AS KODE, keterangan AS KETERANGAN FROM TBLCABANG WHERE NOT ") +
                    db::dialectFor(db).firstCharIsDigit(QStringLiteral("kdcab")) + QStringLiteral(" ORDER BY kdcab"),
                {}};
    }
    return {QStringLiteral("SELECT kdcab AS KODE, keterangan AS KETERANGAN FROM TBLCABANG WHERE ") + condition.sql +
                QStringLiteral(" ORDER BY kdcab"),
            condition.params};
}

lookup::BrowseCondition startsWith(const QString& column, const QString& typed)
{
    // The column name goes into the SQL as it is, so it must be a name from our own code; the
    // typed text is only ever bound.
    return {column + QStringLiteral(" LIKE ? ESCAPE '!'"), {likePrefix(typed)}};
}

lookup::BrowseCondition branchNotDigit(const QSqlDatabase& db)
{
    return {QStringLiteral("NOT ") + db::dialectFor(db).firstCharIsDigit(QStringLiteral("kdcab")), {}};
}

lookup::BrowseCondition both(const lookup::BrowseCondition& a, const lookup::BrowseCondition& b)
{
    // No parentheses are added, so a part with a top-level OR would group wrongly with the AND.
    return {a.sql + QStringLiteral(" AND ") + b.sql, a.params + b.params};
}

QString showBrowse(int kind, const lookup::BrowseCondition& condition, QWidget* parent)
{
    auto form = std::make_unique<lookup::formBROWSE>(parent);
    form->BROWSE_TITLE = browseTitle(kind);
    form->BROWSE_SQL = browseQuery(kind, condition, gConn());
    form->load();
    ui::ModalOpener::exec(form.get());
    const QString result = form->BROWSE_RESULT;
    // Cancelling reaches the caller as an empty string.
    return result == u"cancel" ? QString() : result;
}

QString lookupKolektor(const QString& code, QWidget* parent)
{
    const QString typed = code.trimmed();
    if (mdlFIELD::recordExists(gConn(), QStringLiteral("TBLKOLEKTOR"), QStringLiteral("kdkolektor = ?"), {typed}))
        return code;
    return showBrowse(KindKolektor, startsWith(QStringLiteral("kdkolektor"), typed), parent);
}

QString lookupCabang(const QString& code, QWidget* parent)
{
    const QSqlDatabase db = gConn();
    // Part of both checks below, so a code such as "12" passes neither and leads to the full list.
    const lookup::BrowseCondition notDigit = branchNotDigit(db);
    const lookup::BrowseCondition exact = both({QStringLiteral("kdcab = ?"), {code}}, notDigit);
    if (mdlFIELD::recordExists(db, QStringLiteral("TBLCABANG"), exact.sql, exact.params))
        return code;
    const lookup::BrowseCondition prefix = both(startsWith(QStringLiteral("kdcab"), code.trimmed()), notDigit);
    // Tests for matches first, so that a prefix without any opens the full branch list instead of
    // an empty one.
    if (mdlFIELD::recordExists(db, QStringLiteral("TBLCABANG"), prefix.sql, prefix.params))
        return showBrowse(KindCabang, prefix, parent);
    return showBrowse(KindCabangAll, {}, parent);
}

} // namespace gp::mdlUTILS

#pragma once

#include <QString>
#include <QVariantList>

namespace gp::lookup {

// A statement that fills the browse list (columns KODE and KETERANGAN), with the values it binds.
struct BrowseQuery {
    QString sql;
    QVariantList params;
};

// A condition for a list kind: SQL text of our own with '?' placeholders, and their values.
struct BrowseCondition {
    QString sql;
    QVariantList params;
};

} // namespace gp::lookup

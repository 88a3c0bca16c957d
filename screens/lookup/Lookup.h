#pragma once
// Checking a typed branch or collector code against its master table, and letting the user pick one from the browse
// list when the code is unknown. A failing statement raises db::DbError to the caller.

#include "screens/lookup/BrowseQuery.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace gp::mdlUTILS {

// The lists the browse screen offers.
enum BrowseKind { KindKolektor = 1, KindCabang = 9, KindCabangAll = 25 };

// Title and statement for a list kind and its condition (kind 25 has a fixed condition of its own).
QString browseTitle(int kind);
lookup::BrowseQuery browseQuery(int kind, const lookup::BrowseCondition& condition, const QSqlDatabase& db);

// Condition "the column starts with `typed`": the text is bound, and its %, _ and [ match only themselves.
lookup::BrowseCondition startsWith(const QString& column, const QString& typed);
// Condition: a branch code that does not start with a digit.
lookup::BrowseCondition branchNotDigit(const QSqlDatabase& db);
lookup::BrowseCondition both(const lookup::BrowseCondition& a, const lookup::BrowseCondition& b);

// Shows the list modally and returns the chosen code; "" when the header row was chosen or the window was closed.
QString showBrowse(int kind, const lookup::BrowseCondition& condition, QWidget* parent = nullptr);

// The code itself when TBLKOLEKTOR has it (compared trimmed), else what the user picks from the codes that start
// with it.
QString lookupKolektor(const QString& code, QWidget* parent = nullptr);
// The code itself when TBLCABANG has it and it does not start with a digit; else what the user picks from the
// branches that start with it, or from all branches when none does. Codes starting with a digit are never offered.
QString lookupCabang(const QString& code, QWidget* parent = nullptr);

} // namespace gp::mdlUTILS

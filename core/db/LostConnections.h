#pragma once
// The QtSql connections whose server went away. The checked calls of Query.h mark a connection
// when one of its statements fails that way, and reopen it before its next statement, so every
// screen's next action after the server is back works without a restart; a successful reopen
// clears the mark. Each thread keeps its own connections, so the marks are guarded.

#include <QString>

namespace gp::db {

void markConnectionLost(const QString& connectionName);
bool connectionMarkedLost(const QString& connectionName);
void clearConnectionLost(const QString& connectionName);

// A lost connection whose server did not answer at all (a call or a login ran into its bound):
// reopening it on the caller's thread would only wait the same time again. For `holdMs` its
// statements fail at once; the background retries (Reconnector) try it on a thread of their own
// meanwhile. Cleared with the lost mark.
void markConnectionSilent(const QString& connectionName, int holdMs);
bool connectionSilent(const QString& connectionName);

// Connections that have been open once. The driver may close a session whose link broke without
// a failing statement to show for it; such a connection is lost, where one that never opened
// (a failed start-up or database switch) is merely not open.
void noteConnectionOpened(const QString& connectionName);
bool connectionWasOpened(const QString& connectionName);
// A connection made anew under the name starts with neither mark.
void forgetConnection(const QString& connectionName);

} // namespace gp::db

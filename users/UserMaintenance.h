#pragma once
// The state of the user maintenance screen and what it decides, without widgets: which grid keys act for the
// operator's level, the checks on leaving a field, and the save. formUSER renders it.

#include "users/UserRules.h"
#include "users/UserStore.h"

#include <QString>
#include <optional>

namespace gp::users {

// The result of a check on leaving a field: the text the field is left with and, when the check failed, the
// message to show (the focus then stays in the field).
struct FieldCheck {
    QString text;
    std::optional<QString> message;
    bool failed() const { return message.has_value(); }
};

struct PanelValues {
    QString name;
    QString password; // as typed (clear)
    bool levelChosen = false;
    QString share;
    QString branch;
    bool programChosen = false;
};

struct SaveResult {
    std::optional<SaveCheckFailure> refused; // a check failed: show it, focus the control, keep the panel
    std::optional<QString> error;            // the database failed: report it, keep the panel
    bool inserted = false;
    UserGridRow row; // what grid row curRow shows after the save
    bool ok() const { return !refused && !error; }
};

class UserMaintenance
{
public:
    enum class GridAction { None, Edit, New, Delete, Rights, Finger };

    explicit UserMaintenance(int operatorLevel) : m_operatorLevel(operatorLevel) {}
    int operatorLevel() const { return m_operatorLevel; }

    // The action a grid key stands for, given the name in the grid's current row. Reads rowLevel for the keys that
    // need it; None when the key does nothing (no name, or the seniority rule forbids it). Raises db::DbError.
    GridAction actionFor(int key, const QString& gridName);

    void clear(); // the state part of Clear_Text
    void beginEdit(int row);
    void beginNew(int row);
    std::array<bool, kLevelCount> levelOptions() const
    {
        return levelOptionsEnabled(m_operatorLevel, isEdit, rowLevel);
    }

    FieldCheck checkName(const QString& text) const; // only while isNew; raises db::DbError
    static FieldCheck checkPassword(const QString& text);
    static FieldCheck checkShare(const QString& text);

    // Checks, enciphers and writes the user. Never raises.
    SaveResult save(const PanelValues& values);

    int curRow = 0;
    int newLevel = -1;
    QString progCode = QStringLiteral("A");
    bool isNew = false;
    bool isEdit = false;
    int rowLevel = 0;

private:
    int m_operatorLevel;
};

QString nameExistsMessage(const QString& name);
// The user name as it is checked and stored: without blanks around it.
QString userName(const QString& typed);
// The refusal of a new user name too long for the tables that hold it; nothing when it fits.
std::optional<QString> nameTooLong(const QString& name);

} // namespace gp::users

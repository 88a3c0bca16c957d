#include "users/UserMaintenance.h"

#include "core/db/DbError.h"
#include "core/settings/ProgramOptions.h"
#include "util/Cipher.h"
#include "util/TextHelpers.h"

#include <Qt>

namespace gp::users {

QString nameExistsMessage(const QString& name)
{
    return QStringLiteral("Error, Nama User : ") + name + QStringLiteral(" ...sudah ada !!!");
}

// Blanks around a name are dropped before it is looked up or stored: SQL Server ignores trailing blanks when it
// compares, SQLite and PostgreSQL do not, and "BUDI " must be the same user as "BUDI" on every backend.
QString userName(const QString& typed)
{
    return typed.trimmed();
}

// GENERATE.USERID, where the station writes the name of each user it issues a key to, holds 30 characters. Only a
// new name is measured: an existing one is the key of its row and is never written.
std::optional<QString> nameTooLong(const QString& name)
{
    constexpr int kNameWidth = 30;
    return mdlUTILS::tooLong(QStringLiteral("Nama user"), name, kNameWidth);
}

UserMaintenance::GridAction UserMaintenance::actionFor(int key, const QString& gridName)
{
    if (key == Qt::Key_Insert)
        return GridAction::New;
    const bool needsName = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
                           key == Qt::Key_F1 || key == Qt::Key_F2;
    const QString name = userName(gridName);
    if (!needsName || name.isEmpty())
        return GridAction::None;
    rowLevel = storedLevel(name);
    switch (key) {
    case Qt::Key_Delete:
        return mayDelete(rowLevel, m_operatorLevel) ? GridAction::Delete : GridAction::None;
    case Qt::Key_F1:
        return mayEdit(rowLevel, m_operatorLevel) ? GridAction::Rights : GridAction::None;
    case Qt::Key_F2:
        return mayEdit(rowLevel, m_operatorLevel) ? GridAction::Finger : GridAction::None;
    default:
        return mayEdit(rowLevel, m_operatorLevel) ? GridAction::Edit : GridAction::None;
    }
}

void UserMaintenance::clear()
{
    isNew = false;
    isEdit = false;
    progCode = QStringLiteral("A");
}

void UserMaintenance::beginEdit(int row)
{
    clear();
    isEdit = true;
    curRow = row;
}

void UserMaintenance::beginNew(int row)
{
    clear();
    isNew = true;
    curRow = row;
}

FieldCheck UserMaintenance::checkName(const QString& text) const
{
    if (!isNew || text.isEmpty())
        return {text, std::nullopt};
    const QString name = userName(text);
    if (userExists(name))
        return {QString(), nameExistsMessage(name)};
    if (name.size() < 3)
        return {QString(), QStringLiteral("Minimum 3 character ...!")};
    if (const auto refusal = nameTooLong(name))
        return {QString(), refusal};
    return {name, std::nullopt};
}

FieldCheck UserMaintenance::checkPassword(const QString& text)
{
    if (!text.isEmpty() && text.trimmed().size() < 4)
        return {QString(), QStringLiteral("Minimun 4 character ....!")};
    return {text, std::nullopt};
}

FieldCheck UserMaintenance::checkShare(const QString& text)
{
    return {text == u"Y" || text == u"T" ? text : QStringLiteral("T"), std::nullopt};
}

SaveResult UserMaintenance::save(const PanelValues& values)
{
    SaveResult result;
    const QString name = userName(values.name);
    result.refused = checkSave({name, values.password, values.levelChosen, values.branch, values.programChosen});
    if (result.refused)
        return result;
    const UserWrite user{name,          mdlUTILS::encryptText(values.password.trimmed(), settings::cipherKey()),
                         newLevel,      values.share == u"Y",
                         values.branch, progCode};
    try {
        const bool exists = userExists(user.name);
        // The options already keep the operator within his rights; checked again here because the save overwrites
        // whatever row has this name.
        if (exists && isNew) {
            result.refused = SaveCheckFailure{nameExistsMessage(user.name), QStringLiteral("txtNMUSER")};
            return result;
        }
        if (const auto refusal = nameTooLong(user.name); refusal && !exists) {
            result.refused = SaveCheckFailure{*refusal, QStringLiteral("txtNMUSER")};
            return result;
        }
        if (!mayStoreLevel(m_operatorLevel, exists, exists ? storedLevel(user.name) : 0, user.level)) {
            result.refused = SaveCheckFailure{QStringLiteral("Anda tidak berhak menyimpan user dengan level ini ....!"),
                                              QStringLiteral("txtNMUSER")};
            return result;
        }
        if (exists) {
            updateUser(user);
        } else {
            insertUser(user);
            result.inserted = true;
        }
        result.row = {user.name, mdlUTILS::levelName(user.level), branchName(user.kodecab)};
    } catch (const db::DbError& error) {
        result.error = error.description();
    }
    return result;
}

} // namespace gp::users

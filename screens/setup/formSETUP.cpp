/*
 * Lets the operator view, change or clear the station's connection settings. The constructor
 * builds the boxes for the chosen variant and loadValues fills them with what is stored or,
 * failing that, with proposals. While the operator types, eventFilter upper-cases the boxes marked
 * for it, depending on what the server box holds at that moment. Nothing is written until update
 * has checked the entries and had them confirmed; clearSettings works on the store alone and
 * leaves the dialog open.
 */
#include "screens/setup/formSETUP.h"

#include "core/db/Connection.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/SettingsError.h"
#include "core/settings/StationSettings.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace gp::setup {
namespace {

using ui::MessageBox;

// Dynamic property that addBox sets on each box and eventFilter reads to decide whether typed
// letters are upper-cased.
const char* const kUpperCaseProperty = "gpUpperCase";
// Used only to measure how wide the server box must be; it is not offered as a value.
const QString kLongDataSource = QStringLiteral("SQLITE:/home/administrator/.local/share/gatepass/demo");

QLabel* caption(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Server names are upper-cased as typed, but the folder after "SQLITE:" is a file-system path, and on
// Linux its case matters.
bool insideSqliteFolder(const QLineEdit* box)
{
    // A typed character replaces the selection, so what stays before it is the text before the selection.
    const int at = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    // With "sqlite:/data" and the cursor at 7, the text before it is "sqlite:" and case is kept;
    // at 3 it is "sql" and letters are still raised. When the whole text is selected nothing stays
    // before the selection, so the first character typed over it is upper-cased.
    return box->objectName() == QLatin1String("txtSERVER") &&
           box->text().left(at).startsWith(QStringLiteral("SQLITE:"), Qt::CaseInsensitive);
}

// SQL Server compares database names without case, so they are upper-cased as typed; a PostgreSQL database and a
// SQLite file are found only by the name as it is (an unquoted PostgreSQL name is stored in lower case).
bool databaseNameKeepsCase(const QLineEdit* box, const QString& server)
{
    // The prefix covers all three database boxes. The server text is passed in at each key press,
    // so changing the server affects later typing but not a name already entered.
    return box->objectName().startsWith(QLatin1String("txtDBAR")) &&
           (server.startsWith(QStringLiteral("PGSQL:"), Qt::CaseInsensitive) ||
            server.startsWith(QStringLiteral("SQLITE:"), Qt::CaseInsensitive));
}

} // namespace

SetupVariant SetupVariant::gatepass()
{
    return {false, settings::defaultSetupPassword()};
}

SetupVariant SetupVariant::multi()
{
    return {true, QString()};
}

// Builds the widgets, then the tab order, then loads the values. In the one-database variant
// m_txtDBAR2 and m_txtDBAR3 stay null, so code that uses them must test threeDatabases or the
// pointer first.
formSETUP::formSETUP(const SetupVariant& variant, QWidget* parent) : QDialog(parent), m_variant(variant)
{
    setObjectName(QStringLiteral("formSETUP"));
    setWindowTitle(QStringLiteral("FORM SETUP"));

    auto* tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbrMain->addSeparator()->setObjectName(QStringLiteral("kSep1"));
    QAction* kCancel = tbrMain->addAction(style()->standardIcon(QStyle::SP_DialogCancelButton), QString());
    kCancel->setObjectName(QStringLiteral("kCancel"));
    kCancel->setToolTip(QStringLiteral("Cancel"));
    connect(kCancel, &QAction::triggered, this, &QDialog::reject);
    tbrMain->addSeparator()->setObjectName(QStringLiteral("kSep2"));
    QAction* kHelp = tbrMain->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Help"));
    kHelp->setObjectName(QStringLiteral("kHelp"));
    connect(kHelp, &QAction::triggered, this, &formSETUP::help);

    auto* frmSQL = new QGroupBox(QStringLiteral("SQL Connection"), this);
    frmSQL->setObjectName(QStringLiteral("frmSQL"));
    auto* sqlForm = new QFormLayout(frmSQL);
    m_txtSERVER = addBox(QStringLiteral("txtSERVER"), true);
    // A whole data source stays in view: an instance name with its port, or the folder of an embedded database.
    m_txtSERVER->setMinimumWidth(m_txtSERVER->fontMetrics().horizontalAdvance(kLongDataSource) + 16);
    sqlForm->addRow(caption(frmSQL, QStringLiteral("Label3"), QStringLiteral("SQL Server :")), m_txtSERVER);
    m_txtDBAR1 = addBox(QStringLiteral("txtDBAR1"), true);
    sqlForm->addRow(caption(frmSQL, QStringLiteral("Label4"), QStringLiteral("Nama DataBase AR1 :")), m_txtDBAR1);
    if (m_variant.threeDatabases) {
        m_txtDBAR2 = addBox(QStringLiteral("txtDBAR2"), true);
        sqlForm->addRow(caption(frmSQL, QStringLiteral("Label2"), QStringLiteral("Nama DataBase AR2 :")), m_txtDBAR2);
        m_txtDBAR3 = addBox(QStringLiteral("txtDBAR3"), true);
        sqlForm->addRow(caption(frmSQL, QStringLiteral("Label6"), QStringLiteral("Nama DataBase AR3 :")), m_txtDBAR3);
    }

    auto* frame3 = new QGroupBox(QStringLiteral("SQL Connection Authentication"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* authForm = new QFormLayout(frame3);
    m_txtUserId = addBox(QStringLiteral("txtUserId"), false);
    authForm->addRow(caption(frame3, QStringLiteral("lblUser"), QStringLiteral("Login ID :")), m_txtUserId);
    m_txtPWD = addBox(QStringLiteral("txtPWD"), false);
    // The database password is a secret: typed and shown masked.
    m_txtPWD->setEchoMode(QLineEdit::Password);
    authForm->addRow(caption(frame3, QStringLiteral("lblPWD"), QStringLiteral("Password :")), m_txtPWD);

    auto* frame1 = new QGroupBox(QStringLiteral("Modify the Windows registry"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* cmdUpdate = new QPushButton(QStringLiteral("Update Items"), frame1);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    auto* cmdClear = new QPushButton(QStringLiteral("Clear Items"), frame1);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    // Without this a button could become the dialog's default and be clicked by Enter pressed in a
    // text box.
    for (QPushButton* b : {cmdUpdate, cmdClear})
        b->setAutoDefault(false);
    connect(cmdUpdate, &QPushButton::clicked, this, &formSETUP::update);
    connect(cmdClear, &QPushButton::clicked, this, &formSETUP::clearSettings);
    auto* buttons = new QHBoxLayout(frame1);
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClear);

    auto* layout = new QVBoxLayout(this);
    // The menu bar slot puts the toolbar across the top of the dialog, outside the layout's
    // margins.
    layout->setMenuBar(tbrMain);
    layout->addWidget(frmSQL);
    layout->addWidget(frame3);
    layout->addWidget(frame1);

    // Tab order follows the boxes as listed, then the two buttons.
    QWidget* previous = nullptr;
    for (QWidget* w :
         {static_cast<QWidget*>(m_txtSERVER), static_cast<QWidget*>(m_txtDBAR1), static_cast<QWidget*>(m_txtDBAR2),
          static_cast<QWidget*>(m_txtDBAR3), static_cast<QWidget*>(m_txtUserId), static_cast<QWidget*>(m_txtPWD),
          static_cast<QWidget*>(cmdUpdate), static_cast<QWidget*>(cmdClear)}) {
        // The boxes for the second and third database are null in the one-database variant;
        // skipping them links the first database box straight to the login box.
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    loadValues();
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);
}

// Creates a box with the behaviour shared by all of them: selection on focus and optional
// upper-casing through eventFilter, and EnterAsTab. The dialog is only the first parent; adding
// the box to a form layout moves it under that layout's group box.
QLineEdit* formSETUP::addBox(const QString& name, bool upperCase)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setProperty(kUpperCaseProperty, upperCase);
    box->installEventFilter(this);
    ui::EnterAsTab::install(box);
    return box;
}

void formSETUP::loadValues()
{
    // What the screen proposes for a setting not stored yet.
    settings::StationSettings proposed;
    proposed.server = QStringLiteral("SQLPUSAT");
    proposed.database = QStringLiteral("VANTORA_AR");
    proposed.database2 = QStringLiteral("VANTORA_AR2");
    proposed.database3 = QStringLiteral("VANTORA_AR3");
    proposed.user = QStringLiteral("sa");
    // Empty in the three-database variant, so there the password box starts blank when none is
    // stored.
    proposed.password = m_variant.defaultPassword;
    const settings::StationSettings stored = settings::readStationSettings(
        m_variant.threeDatabases ? settings::Databases::Three : settings::Databases::One, proposed);
    // Setting the text in code sends no key events, so stored values appear in the case they were
    // saved in.
    m_txtSERVER->setText(stored.server);
    m_txtDBAR1->setText(stored.database);
    if (m_variant.threeDatabases) {
        // These two settings are optional values, so an absent one shows as an empty box.
        m_txtDBAR2->setText(stored.database2.value_or(QString()));
        m_txtDBAR3->setText(stored.database3.value_or(QString()));
    }
    m_txtUserId->setText(stored.user);
    m_txtPWD->setText(stored.password);
}

// Centres the dialog in the part of the screen not taken by panels, at each showing. For a free
// area of 1920 by 1040 at the origin the centre is (959, 519); a dialog of 500 by 400 has its own
// centre at (249, 199), so it moves to (710, 320).
void formSETUP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - rect().center());
    }
}

bool formSETUP::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    // Selecting the whole text lets the next typed character replace the old value. The box is the
    // timer's context object, so the call is dropped if the box is destroyed first.
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box] { box->setSelection(0, int(box->text().size())); });
    } else if (event->type() == QEvent::KeyPress && box->property(kUpperCaseProperty).toBool() &&
               !insideSqliteFolder(box) && !databaseNameKeepsCase(box, m_txtSERVER->text())) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const QString upper = text.toUpper();
        // Only text that upper-casing would change is handled here: "a" is inserted as "A", while
        // digits, capitals, editing keys and Ctrl shortcuts take the normal path.
        if (!text.isEmpty() && text.at(0).isPrint() && upper != text && !(key->modifiers() & Qt::ControlModifier)) {
            box->insert(upper);
            // The key must be consumed, or the box would add the lower-case letter as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks, asks, saves and closes, in that order. A refused entry, a declined question or a failed
// save returns early, leaving the dialog open with the typed text so that it can be corrected or
// tried again.
void formSETUP::update()
{
    // Only the databases the variant shows are checked, so the one-database program is not refused
    // for names it has no box for.
    QStringList databases{m_txtDBAR1->text()};
    if (m_variant.threeDatabases)
        databases << m_txtDBAR2->text() << m_txtDBAR3->text();
    // Settings the station could never log in with are refused here, not at the next start.
    const QString problem =
        db::sqlServerSettingsProblem(m_txtSERVER->text(), databases, m_txtUserId->text(), m_txtPWD->text());
    if (!problem.isEmpty()) {
        MessageBox::show(this, QStringLiteral("Setup"), problem, MessageBox::Icon::Critical);
        return;
    }
    if (MessageBox::show(this, QStringLiteral("Setup"), kUpdateQuestion, MessageBox::Icon::Exclamation,
                         MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok)
        return;
    // In the one-database variant the second and third database are left unset rather than stored
    // as empty names.
    settings::StationSettings typed;
    typed.server = m_txtSERVER->text();
    typed.database = m_txtDBAR1->text();
    if (m_variant.threeDatabases) {
        typed.database2 = m_txtDBAR2->text();
        typed.database3 = m_txtDBAR3->text();
    }
    typed.user = m_txtUserId->text();
    typed.password = m_txtPWD->text();
    try {
        // Key by key, completeness last: an interrupted save leaves the setup incomplete and the screen
        // is offered again.
        settings::saveStationSettings(typed);
    } catch (const settings::SettingsError& e) {
        MessageBox::show(this, QStringLiteral("Setup"), e.description(), MessageBox::Icon::Critical);
        return;
    }
    // Reached only after a successful save, so an accepted dialog tells the caller that the
    // settings were written.
    accept();
}

// Does not close the dialog, whether clearing succeeds or fails. As the boxes keep their text,
// pressing Update afterwards can store the same settings again.
void formSETUP::clearSettings()
{
    if (MessageBox::show(this, QStringLiteral("Setup"), kClearQuestion, MessageBox::Icon::Critical,
                         MessageBox::Buttons::OkCancel, MessageBox::Answer::Cancel) != MessageBox::Answer::Ok)
        return;
    try {
        settings::clearStationSettings();
    } catch (const settings::SettingsError& e) {
        MessageBox::show(this, QStringLiteral("Setup"), e.description(), MessageBox::Icon::Critical);
    }
}

void formSETUP::help()
{
    MessageBox::show(this, QString(), kHelpText, MessageBox::Icon::Information);
}

} // namespace gp::setup

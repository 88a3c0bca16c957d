#include "station/multi/formFINGER.h"

#include "station/StationLook.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace gp::multi {
namespace {

QLabel* label(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}

QRadioButton* option(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(objectName);
    return o;
}

void setPointSize(QWidget* widget, int points, bool bold)
{
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

formFINGER::formFINGER(QWidget* parent) : formFINGER(settings::readStationSettings(settings::Databases::Three), parent)
{
}

formFINGER::formFINGER(const settings::StationSettings& settings, QWidget* parent)
    : QDialog(parent), m_controller(DatabaseSwitch(settings), this)
{
    setObjectName(QStringLiteral("formFINGER"));
    setWindowTitle(kCaption);
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(500);
    build();
    connect(&m_controller, &MultiStationController::changed, this, &formFINGER::render);
    connect(&m_controller, &MultiStationController::workingChanged, this, &formFINGER::showWorking);
    render();
}

formFINGER::~formFINGER()
{
    unloadOnce();
}

void formFINGER::build()
{
    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* databaseRow = new QHBoxLayout(frame1);
    m_databases = new QButtonGroup(this);
    for (int i = 0; i < kDatabaseCount; ++i) {
        m_optAR[i] = option(QStringLiteral("optAR(%1)").arg(i), QStringLiteral("AR/%1").arg(i + 1), frame1);
        m_databases->addButton(m_optAR[i], i);
        databaseRow->addWidget(m_optAR[i]);
    }

    auto* frame2 = new QGroupBox(QStringLiteral(">> Bagian <<"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* departmentRow = new QHBoxLayout(frame2);
    m_departments = new QButtonGroup(this);
    m_optBAGIAN[0] = option(QStringLiteral("optBAGIAN(0)"), QStringLiteral("Finance"), frame2);
    m_optBAGIAN[1] = option(QStringLiteral("optBAGIAN(1)"), QStringLiteral("Marketing"), frame2);
    for (int i = 0; i < 2; ++i) {
        m_departments->addButton(m_optBAGIAN[i], i);
        departmentRow->addWidget(m_optBAGIAN[i]);
    }

    QLabel* title = label(QStringLiteral("Label2"), QStringLiteral("Generate Key"), this);
    setPointSize(title, 16, true);
    m_lblUser = label(QStringLiteral("lblUser"), QString(), this);
    setPointSize(m_lblUser, 12, true);
    station::styleUserLabel(m_lblUser);
    m_lblKEY = label(QStringLiteral("lblKEY"), QString(), this);
    station::styleKeyLabel(m_lblKEY);
    m_label1 = label(QStringLiteral("Label1"), QString(), this);
    station::styleStatusLabel(m_label1);
    m_label3 = label(QStringLiteral("Label3"), QString(), this);
    setPointSize(m_label3, 11, true);
    // A long message (a refused reader file) wraps instead of widening the window.
    station::styleEventLabel(m_label3);

    m_picture1 = label(QStringLiteral("Picture1"), QString(), this);
    m_picture1->setFixedSize(180, 220);
    m_picture1->setFrameShape(QFrame::Box);
    m_picture1->setAlignment(Qt::AlignCenter);
    m_controller.setPictureSize(m_picture1->size());

    m_cmdClear = new QPushButton(QStringLiteral("&Clear"), this);
    m_cmdClear->setObjectName(QStringLiteral("cmdClear"));
    m_cmdClear->setAutoDefault(false);
    m_cmdEXIT = new QPushButton(this);
    m_cmdEXIT->setObjectName(QStringLiteral("cmdEXIT"));
    m_cmdEXIT->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_cmdEXIT->setToolTip(QStringLiteral("Keluar"));
    m_cmdEXIT->setAutoDefault(false);

    auto* result = new QVBoxLayout;
    result->addWidget(title);
    result->addWidget(label(QStringLiteral("Label4"), QStringLiteral("USER NAME"), this));
    result->addWidget(m_lblUser);
    result->addWidget(label(QStringLiteral("Label5"), QStringLiteral("YOUR KEY"), this));
    result->addWidget(m_lblKEY);
    result->addStretch();
    result->addWidget(m_label3);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_picture1);
    middle->addLayout(result, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_label1, 1);
    buttons->addWidget(m_cmdClear);
    buttons->addWidget(m_cmdEXIT);

    auto* page = new QVBoxLayout(this);
    page->addWidget(frame1);
    page->addWidget(frame2);
    page->addLayout(middle);
    page->addLayout(buttons);
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);

    connect(m_databases, &QButtonGroup::idClicked, &m_controller, &MultiStationController::selectDatabase);
    connect(m_departments, &QButtonGroup::idClicked, this, [this](int id) {
        m_controller.selectDepartment(id == 1 ? station::Department::Marketing : station::Department::Finance);
    });
    connect(m_cmdClear, &QPushButton::clicked, &m_controller, &MultiStationController::clear);
    connect(m_cmdEXIT, &QPushButton::clicked, this, &formFINGER::close);
}

void formFINGER::load()
{
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 3);
    }
    m_loaded = true;
    m_controller.loadStation(this);
}

void formFINGER::done(int result)
{
    unloadOnce();
    QDialog::done(result);
}

void formFINGER::showWorking(bool working)
{
    m_working.show(working);
}

void formFINGER::keyPressEvent(QKeyEvent* event)
{
    // Closing withdraws every unused key of the database, so only Exit or the close box do it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void formFINGER::unloadOnce()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    m_controller.unloadStation();
}

void formFINGER::render()
{
    const int database = m_controller.databaseIndex();
    if (database >= 0 && !m_optAR[database]->isChecked())
        m_optAR[database]->setChecked(true);
    const int department = m_controller.department() == station::Department::Marketing ? 1 : 0;
    if (!m_optBAGIAN[department]->isChecked())
        m_optBAGIAN[department]->setChecked(true);

    m_label1->setText(m_controller.statusText());
    m_lblUser->setText(m_controller.userText());
    m_lblKEY->setText(m_controller.keyText());
    m_label3->setText(m_controller.eventText());
    QPalette palette = m_label3->palette();
    palette.setColor(QPalette::WindowText, m_controller.eventColour());
    m_label3->setPalette(palette);
    const QImage& picture = m_controller.picture();
    if (picture.isNull())
        m_picture1->clear();
    else
        m_picture1->setPixmap(QPixmap::fromImage(picture));
    // Draw the finger at once: the comparison that follows keeps the event loop busy.
    m_picture1->repaint();
}

} // namespace gp::multi

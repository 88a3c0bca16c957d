#include "station/formFINGER.h"

#include "station/StationLook.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "ui/UpperCaseTyping.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace gp::station {
namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

formFINGER::formFINGER(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formFINGER"));
    setWindowTitle(QStringLiteral("::. Vantora Finance"));
    build();
    connect(&m_controller, &StationController::changed, this, &formFINGER::render);
    connect(&m_controller, &StationController::workingChanged, this, &formFINGER::showWorking);
    render();
}

formFINGER::~formFINGER()
{
    m_controller.unload();
}

void formFINGER::build()
{
    auto* frame2 = new QGroupBox(QStringLiteral(">> Bagian <<"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    m_finance = new QRadioButton(QStringLiteral("Finance"), frame2);
    m_finance->setObjectName(QStringLiteral("optBAGIAN(0)"));
    m_marketing = new QRadioButton(QStringLiteral("Marketing"), frame2);
    m_marketing->setObjectName(QStringLiteral("optBAGIAN(1)"));
    m_bagian = new QButtonGroup(this);
    m_bagian->addButton(m_finance, 0);
    m_bagian->addButton(m_marketing, 1);
    auto* frameLayout = new QHBoxLayout(frame2);
    frameLayout->addWidget(m_finance);
    frameLayout->addWidget(m_marketing);
    connect(m_bagian, &QButtonGroup::idClicked, this,
            [this](int id) { m_controller.selectDepartment(id == 1 ? Department::Marketing : Department::Finance); });

    auto* label2 = label(this, QStringLiteral("Label2"), QStringLiteral("Generate Key"));
    QFont titleFont = label2->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    label2->setFont(titleFont);

    m_lblUSER = label(this, QStringLiteral("lblUSER"), QString());
    QFont userFont = m_lblUSER->font();
    userFont.setPointSize(userFont.pointSize() + 4);
    userFont.setBold(true);
    m_lblUSER->setFont(userFont);
    styleUserLabel(m_lblUSER);
    m_lblKEY = label(this, QStringLiteral("lblKEY"), QString());
    styleKeyLabel(m_lblKEY);
    m_label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Label1"));
    styleStatusLabel(m_label1);
    m_label3 = label(this, QStringLiteral("Label3"), QStringLiteral("Event"));
    styleEventLabel(m_label3);

    m_picture1 = label(this, QStringLiteral("Picture1"), QString());
    m_picture1->setFixedSize(180, 220);
    m_picture1->setFrameShape(QFrame::StyledPanel);
    m_picture1->setAlignment(Qt::AlignCenter);
    m_controller.setPictureSize(m_picture1->size());

    auto* cmdClear = new QPushButton(QStringLiteral("&Clear"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    connect(cmdClear, &QPushButton::clicked, &m_controller, &StationController::clear);
    m_cmdREGISTER = new QPushButton(QStringLiteral("&Register"), this);
    m_cmdREGISTER->setObjectName(QStringLiteral("cmdREGISTER"));
    m_cmdREGISTER->setVisible(false);
    connect(m_cmdREGISTER, &QPushButton::clicked, this, [this] { m_controller.openRegister(this); });
    auto* cmdEXIT = new QToolButton(this);
    cmdEXIT->setObjectName(QStringLiteral("cmdEXIT"));
    cmdEXIT->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdEXIT->setIconSize(QSize(32, 32));
    cmdEXIT->setToolTip(QStringLiteral("Exit"));
    connect(cmdEXIT, &QToolButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {cmdClear, m_cmdREGISTER})
        b->setAutoDefault(false);
    ui::reserveSpaceWhenHidden(m_cmdREGISTER);

    m_cmdNOPK = new QPushButton(QStringLiteral("USER NAME"), this);
    m_cmdNOPK->setObjectName(QStringLiteral("cmdNOPK"));
    m_cmdNOPK->setAutoDefault(false);
    m_cmdNOPK->setToolTip(QStringLiteral("Check-out"));
    connect(m_cmdNOPK, &QPushButton::clicked, &m_controller, &StationController::showCheckOutEntry);
    m_txtUSER = new QLineEdit(this);
    m_txtUSER->setObjectName(QStringLiteral("txtUSER"));
    m_txtUSER->setMaxLength(30);
    upperCaseAsTyped(m_txtUSER);
    ui::reserveSpaceWhenHidden(m_cmdNOPK);
    ui::reserveSpaceWhenHidden(m_txtUSER);
    // Enter runs the check-out and moves on; no button of the screen is a default one to press.
    connect(m_txtUSER, &QLineEdit::returnPressed, this, [this] {
        const QString name = m_txtUSER->text();
        m_txtUSER->clear();
        focusNextChild();
        m_controller.checkOut(name);
    });
    auto* lblAR = label(this, QStringLiteral("lblAR"), QString());
    m_timer1 = new QTimer(this); // the screen's Timer1; no handler is attached, so it is never started
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label2, 0, 0, 1, 3);
    grid->addWidget(frame2, 1, 0, 1, 2);
    grid->addWidget(cmdEXIT, 1, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_picture1, 2, 0, 5, 1);
    grid->addWidget(label(this, QStringLiteral("Label4"), QStringLiteral("USER NAME")), 2, 1, 1, 2);
    grid->addWidget(m_lblUSER, 3, 1, 1, 2);
    grid->addWidget(label(this, QStringLiteral("Label5"), QStringLiteral("YOUR KEY")), 4, 1, 1, 2);
    grid->addWidget(m_lblKEY, 5, 1, 1, 2);
    grid->addWidget(m_label3, 6, 1, 1, 2);
    grid->addWidget(m_label1, 7, 0, 1, 3);
    grid->addWidget(lblAR, 8, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClear);
    buttons->addWidget(m_cmdREGISTER);
    buttons->addWidget(m_cmdNOPK);
    buttons->addWidget(m_txtUSER);
    buttons->addStretch();
    grid->addLayout(buttons, 9, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);
}

void formFINGER::load()
{
    placeWindow();
    m_controller.load(this);
}

void formFINGER::placeWindow()
{
    adjustSize();
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect area = s->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
}

void formFINGER::render()
{
    const StationController& c = m_controller;
    QAbstractButton* chosen = c.department() == Department::Finance ? m_finance : m_marketing;
    if (!chosen->isChecked())
        chosen->setChecked(true);
    m_label1->setText(c.statusText());
    m_lblUSER->setText(c.userText());
    m_lblKEY->setText(c.keyText());
    m_label3->setText(c.eventText());
    QPalette palette = m_label3->palette();
    palette.setColor(QPalette::WindowText, c.eventColour());
    m_label3->setPalette(palette);
    if (c.picture().isNull())
        m_picture1->clear();
    else
        m_picture1->setPixmap(QPixmap::fromImage(c.picture()));
    m_cmdREGISTER->setVisible(c.registerVisible());
    m_cmdNOPK->setVisible(c.checkOutButtonVisible());
    m_txtUSER->setVisible(c.checkOutEntryVisible());
    if (c.checkOutEntryVisible() && !m_txtUSER->hasFocus())
        m_txtUSER->setFocus();
    // Draw the finger at once: the comparison that follows keeps the event loop busy.
    m_picture1->repaint();
}

void formFINGER::showWorking(bool working)
{
    m_working.show(working);
}

void formFINGER::keyPressEvent(QKeyEvent* event)
{
    // The station stays open on Esc; only Exit or the close box end it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void formFINGER::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        m_controller.unload();
    }
    QDialog::done(result);
}

} // namespace gp::station

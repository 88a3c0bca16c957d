#include "fingerprint/screens/EnrolmentScreen.h"

#include "fingerprint/biometrics/FPRegisterTemplateX.h"
#include "fingerprint/screens/ScreenParts.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "util/HexCodec.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace gp::fingerprint {

namespace {
const QString kSaved = QStringLiteral("DATA FINGER BERHASIL DISIMPAN");
const QString kNotSaved = QStringLiteral("Data finger belum tersimpan");
constexpr QSize kSampleBox(96, 128);
} // namespace

EnrolmentScreen::EnrolmentScreen(const QString& objectName, const QString& heading, QWidget* parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("::: Vantora Finance"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(screenparts::heading(heading, this));
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_fields = new QGridLayout;
    left->addLayout(m_fields);
    left->addWidget(screenparts::caption(QStringLiteral("Events"), this));
    m_lblEvents = screenparts::statusLine(QStringLiteral("lblEvents"), this);
    left->addWidget(m_lblEvents);
    // The guidance has a line of its own, in bold: it is what the person at the reader reads.
    m_lblProgress = new QLabel(this);
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));
    QFont guidanceFont = m_lblProgress->font();
    guidanceFont.setBold(true);
    m_lblProgress->setFont(guidanceFont);
    left->addWidget(m_lblProgress);
    left->addStretch(1);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    m_picSample = new QLabel(this);
    m_picSample->setObjectName(QStringLiteral("picSample"));
    m_picSample->setFixedSize(kSampleBox);
    m_picSample->setFrameShape(QFrame::Box);
    m_picSample->setAlignment(Qt::AlignCenter);
    right->addWidget(m_picSample);
    right->addStretch(1);
    body->addLayout(right);
    layout->addLayout(body);

    m_buttons = new QHBoxLayout;
    m_cmdSTART = screenparts::button(QStringLiteral("cmdSTART"), QStringLiteral("&START"), this);
    m_cmdCANCEL = screenparts::button(QStringLiteral("cmdCANCEL"), QStringLiteral("&CANCEL"), this);
    m_chameleonButton1 =
        screenparts::button(QStringLiteral("chameleonButton1"), QStringLiteral("Get Image Finger"), this);
    m_buttons->addWidget(m_cmdSTART);
    m_buttons->addWidget(m_cmdCANCEL);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_chameleonButton1);
    layout->addLayout(m_buttons);

    const int needed = biometrics::FPRegisterTemplateX::kSamplesNeeded;
    ui::reserveText(m_lblProgress,
                    {EnrolmentState::kPlaceFinger.arg(needed).arg(needed) + EnrolmentState::kPoorSample,
                     EnrolmentState::kPlaceFinger.arg(needed).arg(needed) + EnrolmentState::kOtherFinger});
    ui::reserveText(m_lblEvents, {EnrolmentState::kCanceled, kNotSaved});

    connect(&m_state, &EnrolmentState::changed, this, &EnrolmentScreen::render);
    connect(m_cmdSTART, &QPushButton::clicked, this, &EnrolmentScreen::start);
    connect(m_cmdCANCEL, &QPushButton::clicked, this, &EnrolmentScreen::cancel);
    connect(m_chameleonButton1, &QPushButton::clicked, this, &EnrolmentScreen::getImageFinger);
    connectControl();
    ui::pressFocusedButtonOnEnter(this);
    render();
}

void EnrolmentScreen::connectControl()
{
    using Control = biometrics::FPRegisterTemplateX;
    m_control = new Control(this);
    connect(m_control, &Control::SampleTaken, this, [this](int taken, int needed, const readers::RawSample& raw) {
        m_state.sampleTaken(taken, needed, raw.image);
    });
    connect(m_control, &Control::SamplePoor, this, [this](const QString&, const readers::RawSample& raw) {
        m_state.samplePoor(Control::kSamplesNeeded, raw.image);
    });
    connect(m_control, &Control::SampleRefused, this,
            [this](const readers::RawSample& raw) { m_state.sampleRefused(Control::kSamplesNeeded, raw.image); });
    connect(m_control, &Control::Done, this, [this](const biometrics::Template& pTemplate) {
        completed(pTemplate.isEmpty() ? std::nullopt : std::optional<QByteArray>(pTemplate.Export()));
    });
    connect(m_control, &Control::DevDisconnected, &m_state, &EnrolmentState::deviceDisconnected);
    connect(m_control, &Control::DevConnected, &m_state, &EnrolmentState::deviceConnected);
    connect(m_control, &Control::Error, &m_state, &EnrolmentState::error);
}

void EnrolmentScreen::render()
{
    if (m_state.enrolling() != m_enroleeLocked) {
        m_enroleeLocked = m_state.enrolling();
        lockEnrolee(m_enroleeLocked);
    }
    m_cmdSTART->setEnabled(m_state.startEnabled());
    m_cmdCANCEL->setEnabled(m_state.cancelEnabled());
    m_lblEvents->setText(m_state.status());
    m_lblProgress->setText(m_state.progress());
    if (m_state.lastSample().isNull())
        m_picSample->clear();
    else
        m_picSample->setPixmap(QPixmap::fromImage(m_state.lastSample())
                                   .scaled(m_picSample->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void EnrolmentScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        // Laid out once, with the fields the screen added, and kept at that size.
        ui::fixWindowSize(this);
        screenparts::placeOneThirdDown(this);
    }
}

void EnrolmentScreen::getIMGFINGER()
{
    bool stored = false;
    try {
        stored = imageStored();
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    m_state.setImageStored(stored);
}

void EnrolmentScreen::start()
{
    if (!readyToStart())
        return;
    m_enrolee = enrolee();
    // The state first: a control without a reader reports the disconnect from inside startEnrolment.
    m_state.start(biometrics::FPRegisterTemplateX::kSamplesNeeded);
    try {
        m_control->startEnrolment(this);
    } catch (const std::exception& e) {
        m_state.abort();
        screenparts::plainError(this, e);
    }
}

void EnrolmentScreen::cancel()
{
    m_control->cancelEnrolment();
    m_state.cancel();
}

void EnrolmentScreen::completed(const std::optional<QByteArray>& templateBytes)
{
    m_state.completed(templateBytes);
    if (!templateBytes)
        return;
    bool stored = false;
    try {
        stored = storeTemplate(m_enrolee, mdlUTILS::bytesToHex(*templateBytes));
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    if (!stored) {
        // The template stays held; the operator sees it was not kept and may enrol again.
        m_state.setStatus(kNotSaved);
        return;
    }
    screenparts::information(this, screenparts::kInformasi, kSaved);
    clearFields();
    accept();
}

void EnrolmentScreen::getImageFinger()
{
    if (!imageCaptureAllowed())
        return;
    openImageCapture();
    getIMGFINGER();
}

} // namespace gp::fingerprint

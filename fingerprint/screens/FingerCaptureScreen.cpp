#include "fingerprint/screens/FingerCaptureScreen.h"

#include "fingerprint/readers/CaptureOperation.h"
#include "fingerprint/screens/ScreenParts.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace gp::fingerprint {

namespace {
// The picture box keeps the proportions of a finger on the reader's window.
constexpr QSize kPictureBox(192, 256);
const QString kNotLoaded = QStringLiteral("Finger belum di Loading.....");
const QString kSaved = QStringLiteral("Finger berhasil disimpan");
const QString kTitle = QStringLiteral("Vantora");
} // namespace

FingerCaptureScreen::FingerCaptureScreen(const QString& objectName, const QString& heading,
                                         const QString& personCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("::: Vantora Finance"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(screenparts::heading(heading, this));
    auto* person = new QHBoxLayout;
    person->addWidget(screenparts::caption(personCaption, this));
    m_lblUSER = new QLabel(this);
    m_lblUSER->setObjectName(QStringLiteral("lblUSER"));
    person->addWidget(m_lblUSER, 1);
    layout->addLayout(person);

    auto* body = new QHBoxLayout;
    m_picSample = new QLabel(this);
    m_picSample->setObjectName(QStringLiteral("picSample"));
    m_picSample->setFixedSize(kPictureBox);
    m_picSample->setFrameShape(QFrame::Box);
    m_picSample->setAlignment(Qt::AlignCenter);
    body->addWidget(m_picSample);

    auto* side = new QVBoxLayout;
    side->addWidget(screenparts::caption(QStringLiteral("Events"), this));
    m_lblEvents = screenparts::statusLine(QStringLiteral("lblEvents"), this);
    side->addWidget(m_lblEvents);
    side->addStretch(1);
    m_cmdRUN = screenparts::button(QStringLiteral("cmdRUN"), QStringLiteral("RUN"), this);
    m_cmdCANCEL = screenparts::button(QStringLiteral("cmdCANCEL"), QStringLiteral("CANCEL"), this);
    m_cmdSAVE = screenparts::button(QStringLiteral("cmdSAVE"), QStringLiteral("Save"), this);
    m_cmdLOAD = screenparts::button(QStringLiteral("cmdLOAD"), QStringLiteral("Load Finger"), this);
    for (QPushButton* b : {m_cmdRUN, m_cmdCANCEL, m_cmdSAVE, m_cmdLOAD})
        side->addWidget(b);
    body->addLayout(side, 1);
    layout->addLayout(body);
    // Prompts run longer than the buttons are wide: a line of their own under the picture.
    m_lblMessages = screenparts::statusLine(QStringLiteral("lblMessages"), this);
    m_lblMessages->setWordWrap(true);
    ui::reserveLines(m_lblMessages, 2);
    layout->addWidget(m_lblMessages);
    // An AO's name as the list keeps it is shorter than a user name.
    ui::reserveText(m_lblUSER, {QString(ui::kLongestUserName, u'N')});

    connect(&m_state, &CaptureState::changed, this, &FingerCaptureScreen::render);
    connect(m_cmdRUN, &QPushButton::clicked, this, &FingerCaptureScreen::run);
    connect(m_cmdCANCEL, &QPushButton::clicked, this, &FingerCaptureScreen::cancel);
    connect(m_cmdSAVE, &QPushButton::clicked, this, &FingerCaptureScreen::save);
    connect(m_cmdLOAD, &QPushButton::clicked, this, &FingerCaptureScreen::load);
    renewOperation();
    render();
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);
}

FingerCaptureScreen::~FingerCaptureScreen() = default;

void FingerCaptureScreen::setPerson(const QString& text)
{
    m_lblUSER->setText(text);
}

void FingerCaptureScreen::setPrompt(const QString& text)
{
    m_state.setMessage(text);
}

void FingerCaptureScreen::renewOperation()
{
    using Operation = readers::CaptureOperation;
    m_op = std::make_unique<Operation>();
    connect(m_op.get(), &Operation::DevConnected, &m_state, &CaptureState::deviceConnected);
    connect(m_op.get(), &Operation::DevDisconnected, &m_state, &CaptureState::deviceDisconnected);
    connect(m_op.get(), &Operation::Error, &m_state, [this](int code, const QString&) { m_state.error(code); });
    connect(m_op.get(), &Operation::Done, this, [this](const readers::Sample& pSample) {
        readers::Sample sample = pSample;
        sample.PictureOrientation = 1;
        sample.PictureWidth = static_cast<float>(m_picSample->width());
        sample.PictureHeight = static_cast<float>(m_picSample->height());
        captured(sample.Picture());
    });
}

void FingerCaptureScreen::render()
{
    m_cmdSAVE->setEnabled(m_state.saveEnabled());
    m_lblEvents->setText(m_state.events());
    m_lblMessages->setText(m_state.messages());
    if (m_state.hasPicture()) {
        QPixmap picture = QPixmap::fromImage(m_state.picture());
        // A stored image from elsewhere may be larger than the box; it is shown whole.
        if (picture.width() > m_picSample->width() || picture.height() > m_picSample->height())
            picture = picture.scaled(m_picSample->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_picSample->setPixmap(picture);
    } else
        m_picSample->clear();
}

void FingerCaptureScreen::run()
{
    m_op->startCapture();
    m_state.run();
}

void FingerCaptureScreen::captured(const QImage& picture)
{
    m_state.captured(picture);
    if (!m_files.writeCaptured(picture))
        screenparts::plainError(this,
                                QStringLiteral("Gambar finger tidak dapat ditulis ke %1").arg(m_files.capturedPath()));
}

void FingerCaptureScreen::cancel()
{
    if (m_state.running()) {
        m_op->stopCapture();
        renewOperation();
    }
    m_state.cancel();
}

void FingerCaptureScreen::load()
{
    try {
        const std::optional<QByteArray> bytes = storedImage();
        if (!bytes)
            return;
        const QImage picture = m_files.showStored(*bytes);
        if (!picture.isNull())
            m_state.showStored(picture);
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
}

void FingerCaptureScreen::save()
{
    if (!m_state.hasPicture()) {
        screenparts::information(this, kTitle, kNotLoaded);
        return;
    }
    const QByteArray bytes = m_files.readCaptured();
    if (bytes.isEmpty()) {
        screenparts::plainError(this, QStringLiteral("Belum ada gambar finger yang diambil."));
        return;
    }
    try {
        if (!storeImage(bytes))
            return;
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
        return;
    }
    screenparts::information(this, kTitle, kSaved);
    m_state.stored();
}

} // namespace gp::fingerprint

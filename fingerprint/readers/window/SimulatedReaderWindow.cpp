#include "fingerprint/readers/window/SimulatedReaderWindow.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "fingerprint/readers/FingerImageFile.h"
#include "fingerprint/readers/SimulatedReader.h"

namespace gp::readers {
namespace {

constexpr int kThumbSide = 96;
constexpr int kPathRole = Qt::UserRole + 1;
// Two columns of thumbnails with the scroll bar and margins: the narrowest the window is made to fit beside.
constexpr int kMinimumWidth = 2 * (kThumbSide + 24) + 48;

} // namespace

void SimulatedReaderWindow::install()
{
    SimulatedBackend::setWindowFactory(
        [](SimulatedBackend* backend, const QString& fingers) -> std::unique_ptr<QObject> {
            return std::make_unique<SimulatedReaderWindow>(backend, fingers);
        });
}

SimulatedReaderWindow::SimulatedReaderWindow(SimulatedBackend* backend, const QString& fingersFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_backend(backend)
{
    setObjectName(QStringLiteral("SimulatedReaderWindow"));
    setWindowTitle(QStringLiteral("Simulated reader"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFINGERS"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(kThumbSide, kThumbSide));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_plug = new QPushButton(this);
    m_plug->setObjectName(QStringLiteral("cmdPLUG"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_plug);
    resize(4 * (kThumbSide + 24), 3 * (kThumbSide + 40));

    connect(m_list, &QListWidget::itemClicked, this, &SimulatedReaderWindow::placeFinger);
    connect(m_plug, &QPushButton::clicked, this, [this] {
        if (!m_backend)
            return;
        if (m_backend->isConnected())
            m_backend->disconnectReader();
        else
            m_backend->connectReader();
    });
    connect(backend, &ReaderBackend::readerConnected, this, &SimulatedReaderWindow::updatePlugButton);
    connect(backend, &ReaderBackend::readerDisconnected, this, &SimulatedReaderWindow::updatePlugButton);
    updatePlugButton();
    load(fingersFolder);
    show();
}

bool SimulatedReaderWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this)
            follow(modal->windowHandle());
    }
    return QWidget::event(event);
}

void SimulatedReaderWindow::follow(QWindow* modal)
{
    // A window is not blocked by a modal window it is a transient child of. Qt asks that again on every
    // click, but announces WindowBlocked only when a modal window opens: so when the one followed goes away,
    // the window must follow the modal window now on top, or the station under it blocks every click.
    if (!windowHandle() || modal == windowHandle())
        return;
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = modal;
    windowHandle()->setTransientParent(modal);
    if (!modal)
        return;
    placeBeside(modal);
    // Hidden first, removed from the modal windows after: look again once that is done.
    connect(modal, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            QMetaObject::invokeMethod(this, &SimulatedReaderWindow::followTopModal, Qt::QueuedConnection);
    });
    connect(modal, &QObject::destroyed, this,
            [this] { QMetaObject::invokeMethod(this, &SimulatedReaderWindow::followTopModal, Qt::QueuedConnection); });
}

void SimulatedReaderWindow::placeBeside(QWindow* modal)
{
    const QRect other = modal->frameGeometry();
    const QRect own = frameGeometry();
    if (m_placedBesideStation && !own.intersects(other))
        return;
    m_placedBesideStation = true;
    const QScreen* screen = modal->screen() ? modal->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect place = besideGeometry(other, own.size(), kMinimumWidth, screen->availableGeometry());
    // The frame's share of the width stays; the thumbnails flow into the columns that remain.
    resize(width() + place.width() - own.width(), height());
    move(place.topLeft());
    // Where it still overlaps, it is at least not hidden under the screen.
    if (frameGeometry().intersects(other))
        raise();
}

QRect SimulatedReaderWindow::besideGeometry(const QRect& other, const QSize& size, int minimumWidth,
                                            const QRect& screen)
{
    constexpr int kGap = 8;
    const int roomRight = screen.right() - other.right() - kGap;
    const int roomLeft = other.left() - screen.left() - kGap;
    int width = size.width();
    int x = 0;
    if (width <= roomRight) {
        x = other.right() + 1 + kGap;
    } else if (width <= roomLeft) {
        x = other.left() - kGap - width;
    } else if (std::max(roomRight, roomLeft) >= minimumWidth) {
        width = std::max(roomRight, roomLeft);
        x = roomRight >= roomLeft ? other.right() + 1 + kGap : screen.left();
    } else {
        x = std::max(screen.left(), screen.right() + 1 - width);
    }
    const int y = std::max(screen.top(), std::min(other.top(), screen.bottom() + 1 - size.height()));
    return {x, y, width, size.height()};
}

void SimulatedReaderWindow::followTopModal()
{
    QWindow* top = QGuiApplication::modalWindow();
    follow(top && top->isVisible() ? top : nullptr);
}

void SimulatedReaderWindow::load(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QImage image = readFingerImage(file.filePath());
        if (image.isNull())
            continue;
        auto* item =
            new QListWidgetItem(QIcon(QPixmap::fromImage(image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio))),
                                file.completeBaseName(), m_list);
        item->setData(kPathRole, file.filePath());
    }
}

void SimulatedReaderWindow::placeFinger(QListWidgetItem* item)
{
    if (!item || !m_backend || !m_backend->reader())
        return;
    m_backend->reader()->touchFile(item->data(kPathRole).toString());
}

void SimulatedReaderWindow::updatePlugButton()
{
    const bool plugged = m_backend && m_backend->isConnected();
    m_plug->setText(plugged ? QStringLiteral("Cabut reader") : QStringLiteral("Pasang reader"));
}

} // namespace gp::readers

#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWindow;

namespace gp::readers {

class SimulatedBackend;

// The "Simulated reader" window of the demo: the finger images of a folder as thumbnails; clicking one places
// that finger on the reader. A button plugs the reader in and out. The station and the screens over it run
// modally, which would block every other window; this one follows the top modal window so it stays usable.
class SimulatedReaderWindow : public QWidget
{
    Q_OBJECT
public:
    // Makes WINDOW=1 of the simulated reader show this window (the reader layer shows none itself).
    static void install();

    SimulatedReaderWindow(SimulatedBackend* backend, const QString& fingersFolder, QWidget* parent = nullptr);

    QListWidget* thumbnails() const { return m_list; }
    // Places the finger of that thumbnail (what a click does).
    void placeFinger(QListWidgetItem* item);

    // Where a window of `size` (frame included) goes beside `other` on `screen`: at its right edge, else at its
    // left edge; where neither side has room, narrowed to the wider side when that leaves `minimumWidth`, else at
    // the screen's right edge. Its top is the other's top, kept on the screen.
    static QRect besideGeometry(const QRect& other, const QSize& size, int minimumWidth, const QRect& screen);

protected:
    bool event(QEvent* event) override;

private:
    void follow(QWindow* modal);
    // Out from under the window the operator works in, so both stay in view. The first window followed (the
    // station) always gets the reader beside it; later screens only when they would cover it.
    void placeBeside(QWindow* modal);
    void followTopModal();
    void load(const QString& folder);
    void updatePlugButton();

    QPointer<SimulatedBackend> m_backend;
    QListWidget* m_list = nullptr;
    QPushButton* m_plug = nullptr;
    QPointer<QWindow> m_followed;
    bool m_placedBesideStation = false;
};

} // namespace gp::readers

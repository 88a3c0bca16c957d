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

protected:
    bool event(QEvent* event) override;

private:
    void follow(QWindow* modal);
    void followTopModal();
    void load(const QString& folder);
    void updatePlugButton();

    QPointer<SimulatedBackend> m_backend;
    QListWidget* m_list = nullptr;
    QPushButton* m_plug = nullptr;
    QPointer<QWindow> m_followed;
};

} // namespace gp::readers

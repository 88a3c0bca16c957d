#pragma once
// The wait cursor over every window of the program while the GUI thread is busy with database
// work, restored when the object goes. Nests: each one restores only its own.
//
//   { ui::BusyCursor busy; result = store.save(values); }   // then show what came of it

namespace gp::ui {

class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Whether a wait cursor is up (tests).
    static bool shown();

private:
    bool m_set = false;
};

} // namespace gp::ui

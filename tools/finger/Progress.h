#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace gp::finger {

// How far a long step has come, on standard error while that is a terminal: "<what> 42 % (1 min 5 s left)",
// rewritten in place a few times a second and erased when the step ends. Where standard error is a file or a pipe
// it writes nothing: a log or a pipe gets the results alone. advance() may be called from any thread.
class Progress
{
public:
    Progress(std::string what, std::size_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void advance(std::size_t steps = 1);
    // Erases the line; the destructor does so too. Nothing is drawn after it.
    void finish();

private:
    void draw(std::size_t done);

    using Clock = std::chrono::steady_clock;
    const std::string m_what;
    const std::size_t m_total;
    const bool m_shown;
    const Clock::time_point m_start = Clock::now();
    std::atomic<std::size_t> m_done{0};
    std::mutex m_drawing;
    Clock::time_point m_lastDrawn{};
    std::size_t m_width = 0; // of the line last drawn, to erase it
    bool m_finished = false;
};

// "1 min 5 s", "42 s": a duration as the progress line shows it.
std::string durationText(std::chrono::seconds left);

} // namespace gp::finger

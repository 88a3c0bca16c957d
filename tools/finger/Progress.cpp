#include "tools/finger/Progress.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace gp::finger {

namespace {

// Often enough to look alive, rarely enough that redrawing costs nothing next to the work.
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
// Before this much has passed, an estimate of the time left is mostly noise.
constexpr auto kEstimateAfter = std::chrono::seconds(1);

bool stderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

std::string durationText(std::chrono::seconds left)
{
    const long long s = left.count();
    if (s < 60)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

Progress::Progress(std::string what, std::size_t total)
    : m_what(std::move(what)), m_total(total), m_shown(total > 0 && stderrIsTerminal())
{
    if (m_shown) {
        const std::lock_guard lock(m_drawing);
        draw(0);
    }
}

Progress::~Progress()
{
    finish();
}

void Progress::finish()
{
    if (!m_shown)
        return;
    const std::lock_guard lock(m_drawing);
    if (m_finished)
        return;
    m_finished = true;
    std::fputs(("\r" + std::string(m_width, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
}

void Progress::advance(std::size_t steps)
{
    const std::size_t done = m_done += steps;
    if (!m_shown)
        return;
    // A thread that finds another drawing skips its turn: the next call draws a newer count anyway.
    const std::unique_lock lock(m_drawing, std::try_to_lock);
    if (!lock.owns_lock() || m_finished || Clock::now() - m_lastDrawn < kRedrawEvery)
        return;
    draw(done);
}

void Progress::draw(std::size_t done)
{
    const Clock::time_point now = Clock::now();
    m_lastDrawn = now;
    done = std::min(done, m_total);
    std::string line = m_what + " " + std::to_string(done * 100 / m_total) + " %";
    const auto elapsed = now - m_start;
    if (done > 0 && done < m_total && elapsed >= kEstimateAfter) {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(
            elapsed * static_cast<double>(m_total - done) / static_cast<double>(done));
        line += " (" + durationText(left) + " left)";
    }
    const std::size_t width = line.size();
    if (line.size() < m_width)
        line.append(m_width - line.size(), ' ');
    m_width = width;
    std::fputs(("\r" + line).c_str(), stderr);
    std::fflush(stderr);
}

} // namespace gp::finger

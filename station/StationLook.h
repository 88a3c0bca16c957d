#pragma once
// What the two station screens draw alike: the key in the monospace key face, and room reserved for the
// longest texts their result labels show, so the window keeps one size whatever is identified.

#include "ui/FixedWindowSize.h"

class QLabel;

namespace gp::station {

// lblUSER / lblUser make room for a whole user name.
inline constexpr int kLongestUserName = ui::kLongestUserName;
// An access key has 10 characters; an AO code, shown in its place, 5.
inline constexpr int kKeyLength = 10;

// lblUSER / lblUser: room for a whole 30-character name.
void styleUserLabel(QLabel* label);
// lblKEY: the key face, room for a whole key.
void styleKeyLabel(QLabel* label);
// Label1: room for every reader status text.
void styleStatusLabel(QLabel* label);
// Label3: wraps, with room for two lines.
void styleEventLabel(QLabel* label);

} // namespace gp::station

#pragma once
// A screen is laid out once, at a size that fits the longest texts it will show, and keeps that size: a name, a
// key or a message that arrives later never moves the buttons under the operator's hand.
//
//   ui::reserveText(m_lblUSER, {QString(30, u'W')});   // the widest a 30-character name can be
//   ui::reserveSpaceWhenHidden(m_cmdREGISTER);        // shown later: its place is kept from the start
//   ui::fixWindowSize(this);                          // after the layout is built

#include <QStringList>

class QLabel;
class QWidget;

namespace gp::ui {

// A user name has at most 30 characters (TBLUSER.namauser): the room every screen showing one reserves.
inline constexpr int kLongestUserName = 30;

// The label is never narrower than the widest of `texts` in its own font.
void reserveText(QLabel* label, const QStringList& texts);
// A word-wrapping label keeps room for `lines` lines of its font.
void reserveLines(QLabel* label, int lines);
// The widget's place stays in the layout while it is hidden.
void reserveSpaceWhenHidden(QWidget* widget);
// Fixes the window at the size its layout asks for now.
void fixWindowSize(QWidget* window);

} // namespace gp::ui

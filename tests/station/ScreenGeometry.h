#pragma once
// What the operator sees of a station screen's layout: the window's size, where its buttons are, and
// whether a label shows its whole text.

#include <QFontInfo>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

namespace gp::test {

struct ScreenGeometry {
    QSize size;
    QRect clear;
    QRect exit;
    bool operator==(const ScreenGeometry&) const = default;
};

inline ScreenGeometry geometryOf(QWidget* screen)
{
    const auto* clear = screen->findChild<QWidget*>(QStringLiteral("cmdClear"));
    const auto* exit = screen->findChild<QWidget*>(QStringLiteral("cmdEXIT"));
    EXPECT_TRUE(clear && exit);
    return {screen->size(), clear ? clear->geometry() : QRect(), exit ? exit->geometry() : QRect()};
}

inline std::ostream& operator<<(std::ostream& os, const ScreenGeometry& g)
{
    return os << g.size.width() << 'x' << g.size.height() << " clear@" << g.clear.x() << ',' << g.clear.y() << " exit@"
              << g.exit.x() << ',' << g.exit.y();
}

// The label's text is drawn whole: on one line within its width, or wrapped within its height.
inline void expectWholeText(QWidget* screen, const char* name)
{
    const auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    const QRect inside = label->contentsRect();
    if (label->wordWrap())
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << name << ": " << label->text().toStdString();
    else
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), inside.width())
            << name << ": " << label->text().toStdString();
}

inline void expectRoomFor(QWidget* screen, const char* name, const QString& text)
{
    const auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width()) << text.toStdString();
}

inline void expectKeyFace(QWidget* screen)
{
    const auto* key = screen->findChild<QLabel*>(QStringLiteral("lblKEY"));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(QFontInfo(key->font()).fixedPitch()) << QFontInfo(key->font()).family().toStdString();
}

} // namespace gp::test

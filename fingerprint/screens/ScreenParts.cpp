#include "fingerprint/screens/ScreenParts.h"

#include "core/db/DbError.h"
#include "fingerprint/readers/ReaderError.h"
#include "ui/EnterAsTab.h"
#include "ui/MessageBox.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace gp::screenparts {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QLineEdit* field(const QString& objectName, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* button(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* push = new QPushButton(text, parent);
    push->setObjectName(objectName);
    // Enter in a field moves the focus; it must never press a button of the dialog.
    push->setAutoDefault(false);
    push->setDefault(false);
    return push;
}

QLabel* statusLine(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumHeight(label->fontMetrics().height() + 6);
    return label;
}

void enterMovesFocus(QLineEdit* edit)
{
    ui::EnterAsTab::install(edit);
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    ui::MessageBox::show(parent, title, text, ui::MessageBox::Icon::Information);
}

QString describe(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&error))
        return dbError->description();
    if (const auto* readerError = dynamic_cast<const readers::ReaderError*>(&error))
        return readerError->description();
    return QString::fromStdString(error.what());
}

void plainError(QWidget* parent, const std::exception& error)
{
    plainError(parent, describe(error));
}

void plainError(QWidget* parent, const QString& text)
{
    ui::MessageBox::show(parent, QString(), text);
}

QString rightTrimmed(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString nameWithCode(const QString& name, const QString& code)
{
    return rightTrimmed(name) + QStringLiteral(" (") + code + QLatin1Char(')');
}

void placeOneThirdDown(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 3);
}

} // namespace gp::screenparts

#pragma once

#include <QString>

#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the enrolment, image capture and password screens share.
namespace gp::screenparts {

inline const QString kInformasi = QStringLiteral("Informasi");

QLabel* heading(const QString& text, QWidget* parent);
QLabel* caption(const QString& text, QWidget* parent);
// A text box; maxLength 0 sets no limit. A box that shows values read from the database takes no limit:
// QLineEdit::setText cuts a value to maxLength, and a save would then store the cut value. The width of the column
// such a value goes to is checked with mdlUTILS::tooLong() when it is saved.
QLineEdit* field(const QString& objectName, int maxLength, QWidget* parent);
QPushButton* button(const QString& objectName, const QString& text, QWidget* parent);
QLabel* statusLine(const QString& objectName, QWidget* parent);

// Enter moves the focus to the next control and is consumed.
void enterMovesFocus(QLineEdit* edit);

// An information box with the given title.
void information(QWidget* parent, const QString& title, const QString& text);
// A plain box (OK, no title of its own) with the failure's description.
void plainError(QWidget* parent, const std::exception& error);
void plainError(QWidget* parent, const QString& text);
QString describe(const std::exception& error);

QString rightTrimmed(const QString& text);
// "NAME (CODE)": the name right-trimmed.
QString nameWithCode(const QString& name, const QString& code);

// Horizontally centred and one third down the screen the window opens on.
void placeOneThirdDown(QWidget* window);

} // namespace gp::screenparts

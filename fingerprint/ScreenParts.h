#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the enrolment, image capture and password screens share.
namespace gp::screenparts {

QLabel* heading(const QString& text, QWidget* parent);
QLabel* caption(const QString& text, QWidget* parent);
QLineEdit* field(const QString& objectName, int maxLength, QWidget* parent);
QPushButton* button(const QString& objectName, const QString& text, QWidget* parent);
QLabel* statusLine(const QString& objectName, QWidget* parent);

// Typed characters become upper case as they are typed; the cursor stays where it was.
void upperCaseAsTyped(QLineEdit* edit);

// Horizontally centred and one third down the screen the window opens on.
void placeOneThirdDown(QWidget* window);

} // namespace gp::screenparts

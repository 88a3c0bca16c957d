#pragma once
// Every modal screen is opened through ModalOpener::exec. The program runs the dialog's real
// exec(); tests install a handler that drives or records the screen instead and returns the
// result the screen would have closed with.
//
//   ModalOpener::setHandler([&](QDialog* d) { opened << d->objectName(); return QDialog::Accepted; });
//   ... code under test ...
//   ModalOpener::resetHandler();

#include <functional>

class QDialog;

namespace gp::ui {

class ModalOpener
{
public:
    using Handler = std::function<int(QDialog*)>;

    // Shows `dialog` modally and returns its result code.
    static int exec(QDialog* dialog);

    static void setHandler(Handler handler);
    static void resetHandler();
};

} // namespace gp::ui

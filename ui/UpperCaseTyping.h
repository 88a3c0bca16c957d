#pragma once

class QLineEdit;

namespace gp {

// Characters typed into `edit` become upper case as they are typed; the cursor stays where it was.
void upperCaseAsTyped(QLineEdit* edit);

} // namespace gp

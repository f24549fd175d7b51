#pragma once

#include <QtCore/QString>

namespace platform {

// A new random UUID in upper case without braces, 36 characters
// ("6F9619FF-8B86-D011-B42D-00C04FC964FF").
QString uuidString();

} // namespace platform

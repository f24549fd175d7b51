#pragma once
// Percent-encoding of free text that a caller puts into a URL (a search
// text, a name): UTF-8, upper-case hex; ASCII letters, digits and
// - _ . ! ~ * ' ( ) / ? : @ = $ , [ ] stay as they are, so "a b&c" becomes
// "a%20b%26c" and "x/y?z=1" is unchanged. Any thread.

#include <QtCore/QString>

QString urlEncoding(const QString &text);

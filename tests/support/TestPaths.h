#pragma once
// Where a test finds the checkout and where it writes what it makes, read
// when it runs rather than compiled in, so no absolute path of a checkout
// reaches a compile command and a build in another folder reuses the
// compiler cache.
//
// - sourcePath: below the checkout's top folder, found through the
//   resources link every executable has beside it (QUIBLET_SOURCE_DIR in the
//   environment wins).
// - outputFolder: a folder CTest names in the environment (screenshots,
//   media samples); run by hand, a folder below the build's test-output.
// - siblingExecutable: a program built beside the test (a child process).

#include <QtCore/QString>

namespace quiblet::test {

QString sourcePath(const QString &relative = QString());
QString outputFolder(const char *variable);
QString siblingExecutable(const QString &name);

} // namespace quiblet::test

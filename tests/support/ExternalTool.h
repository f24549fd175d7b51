#pragma once
// Runs a tool we did not write (python3, ffprobe, unzip, xmllint, ...) and
// hands back what it printed, so tests can check our output against it.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quiblet::test {

struct ToolResult {
    int exitCode = -1;          // -1 when the tool could not be started
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

ToolResult runTool(const QString &program, const QStringList &arguments,
                   const QByteArray &input = {}, int timeoutMs = 120000);

// The Python 3 every test starts: the system's, with the Debian modules the
// scripted services need (botocore). A python3 found first on PATH may be a
// version manager's or a virtual environment's without them.
QString systemPython();

// Runs a Python 3 snippet with the given arguments (sys.argv[1:]).
ToolResult runPython(const QString &script, const QStringList &arguments = {});

} // namespace quiblet::test

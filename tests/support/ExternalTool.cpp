/*
 * Runs one child process to its end, blocking the caller, and collects its exit code and both
 * output streams; runPython is the same path with a script passed through -c.
 */
#include "tests/support/ExternalTool.h"

#include <QtCore/QProcess>

namespace quiblet::test {

ToolResult runTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                   int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(30000)) return result;
    if (!input.isEmpty()) process.write(input);
    // Ends the tool's standard input, without which a tool that reads to end of file would wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash gives -1, just like a failed start or a timeout, so ok() is false for each of them.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

ToolResult runPython(const QString &script, const QStringList &arguments)
{
    return runTool(systemPython(), QStringList{QStringLiteral("-c"), script} + arguments);
}

} // namespace quiblet::test

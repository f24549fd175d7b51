/*
 * Runs small Python scripts on files the model tests name, one to list the value types in a
 * property list with a parser other than the program's own, one to damage a stored project.
 */
#include "tests/model/ModelTestSupport.h"

#include "tests/support/ExternalTool.h"

namespace modeltest {

QString plistTypes(const QString &path)
{
    const auto result = quiblet::test::runPython(QStringLiteral(R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    root = plistlib.load(f)
out = []
def walk(prefix, value):
    if isinstance(value, list):
        out.append(prefix + '=list')
        for i, item in enumerate(value):
            if isinstance(item, dict):
                for k, v in item.items():
                    out.append('%s[%d].%s=%s' % (prefix, i, k, type(v).__name__))
    else:
        out.append(prefix + '=' + type(value).__name__)
for k, v in root.items():
    walk(k, v)
print('\n'.join(sorted(out)))
)"),
                                                 {path});
    // The error text is returned as the result, so a failed comparison shows its cause.
    if (!result.ok()) return QStringLiteral("python failed: ") + QString::fromUtf8(result.err);
    return QString::fromUtf8(result.out).trimmed();
}

// Flips one bit shortly after the plist tag, in place, so the file keeps its length.
bool damageStoredProjectFile(const QString &archive)
{
    return quiblet::test::runPython(QStringLiteral(R"PY(
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'<plist') + 20
data[at] ^= 0x01
open(sys.argv[1], 'wb').write(bytes(data))
)PY"),
                                    {archive})
        .ok();
}

} // namespace modeltest

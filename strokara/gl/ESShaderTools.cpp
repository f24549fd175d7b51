/*
 * Turns a resource name into a path and the path into UTF-8 text. A null string marks failure
 * throughout, so an empty shader file stays distinct from an unreadable one.
 */
#include "strokara/gl/ESShaderTools.h"

#include "strokara/gl/ResourceLocator.h"

#include <QtCore/QFile>

namespace strokara {

QString ESShaderTools::readFile(const QString &resourceName)
{
    const QString path = ResourceLocator::pathForResource(resourceName);
    if (path.isEmpty()) return {};
    return readFileWithPath(path);
}

QString ESShaderTools::readFileWithPath(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading breaks off, so the error state is checked
    // to keep partial text from passing as a whole shader.
    if (file.error() != QFileDevice::NoError) return {};
    QString text = QString::fromUtf8(bytes);
    if (text.isNull()) text = QString(QLatin1String("")); // an empty file is text, not a failure
    return text;
}

QString ESShaderTools::replacingBoolType(const QString &source)
{
    if (source.isNull()) return source;
    QString text = source;
    text.replace(QLatin1String("_Bool"), QLatin1String("bool"));
    return text;
}

} // namespace strokara

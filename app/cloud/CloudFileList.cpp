/*
 * Turns a list of file entries into an XML document and back. Writing builds a libxml tree, a root
 * holding the version and a container with one element per entry, and saves it to memory. Reading
 * parses the bytes, finds the container and makes one dictionary per file element; the version is
 * not read back. Failure gives an empty result in both directions, so a reader cannot tell a
 * malformed document from an empty list.
 */
#include "app/cloud/CloudFileList.h"

#include "app/cloud/CloudFileEntry.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace {

const char rootName[] = "CloudSyncData";
const char versionName[] = "version";
const char filesName[] = "Files";
const char fileName[] = "File";

void initialiseLibxml()
{
    static std::once_flag once;
    std::call_once(once, xmlInitParser);
}

const xmlChar *xml(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// XML 1.0 characters: tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD and the planes above (a lone surrogate is not one).
bool isXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A high surrogate counts only with a low one after it, and the pair is stepped over
        // together: U+1F600 is D83D DE00. A low surrogate met alone falls through to the range
        // test, which fails it because D800-DFFF lies in its gap.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode())) return false;
            ++i;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed) return false;
    }
    return true;
}

// The values of an entry in their element order; a null value has no element.
QList<std::pair<QString, QString>> entryValues(const QVariantMap &entry)
{
    QList<std::pair<QString, QString>> values;
    // Further keys of an entry are dropped here. An empty but non-null value still gets its
    // element.
    for (const QString &key : {CloudFileEntry::filePathKey, CloudFileEntry::md5Key, CloudFileEntry::fileSizeKey}) {
        const QString value = entry.value(key).toString();
        if (!value.isNull()) values.append({key, value});
    }
    return values;
}

bool isElementNamed(const xmlNode *node, const char *name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, xml(name));
}

QString textOf(const xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// The list never has a document type; meeting one stops the parser before
// any declaration in it is read.
void refuseDocumentType(void *context, const xmlChar *, const xmlChar *, const xmlChar *)
{
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

using DocumentPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

} // namespace

QByteArray CloudFileList::xmlDataWithFilesInfo(const QList<QVariantMap> &filesInfo, const QString &version)
{
    initialiseLibxml();
    const DocumentPtr document(xmlNewDoc(xml("1.0")), xmlFreeDoc);
    xmlNodePtr root = xmlNewDocNode(document.get(), nullptr, xml(rootName), nullptr);
    xmlDocSetRootElement(document.get(), root);
    // A version with a character XML cannot hold is written as an empty element; the files are
    // still listed.
    const QByteArray versionText = isXmlText(version) ? version.toUtf8() : QByteArray();
    xmlNewTextChild(root, nullptr, xml(versionName), xml(versionText.constData()));
    xmlNodePtr files = xmlNewChild(root, nullptr, xml(filesName), nullptr);
    for (const QVariantMap &entry : filesInfo) {
        const auto values = entryValues(entry);
        const bool carriable = std::all_of(values.begin(), values.end(),
                                           [](const auto &value) { return isXmlText(value.second); });
        // One bad value leaves out the whole entry, so no file is listed with a part missing.
        if (!carriable) continue;
        xmlNodePtr file = xmlNewChild(files, nullptr, xml(fileName), nullptr);
        // xmlNewTextChild escapes the value, so a path such as "a&b" survives; xmlNewChild would
        // take the "&" as the start of an entity reference.
        for (const auto &[key, value] : values)
            xmlNewTextChild(file, nullptr, xml(key.toUtf8().constData()), xml(value.toUtf8().constData()));
    }

    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), nullptr, XML_SAVE_NO_EMPTY);
    if (!save) return {};
    const bool written = xmlSaveDoc(save, document.get()) >= 0;
    // Closing flushes the output into the buffer, so it must come before the buffer is read; it
    // also frees the save context when writing failed.
    xmlSaveClose(save);
    if (!written) return {};
    return QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}

QList<QVariantMap> CloudFileList::filesInfoWithXMLData(const QByteArray &data)
{
    QList<QVariantMap> entries;
    // The parser takes the length as an int, so larger data is turned away before the cast below.
    if (data.isEmpty() || data.size() > INT_MAX) return entries;
    initialiseLibxml();
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser) return entries;
    // Must be set before parsing; it replaces the default handler, which would record the document
    // type.
    parser->sax->internalSubset = refuseDocumentType;
    const DocumentPtr document(
        xmlCtxtReadMemory(parser.get(), data.constData(), static_cast<int>(data.size()), nullptr, nullptr,
                          XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!document || document->intSubset || document->extSubset) return entries;
    const xmlNode *root = xmlDocGetRootElement(document.get());
    if (!root) return entries;

    // Only direct children of the root are searched, and the first match is used; the root's own
    // name is not checked.
    const xmlNode *files = root->children;
    while (files && !isElementNamed(files, filesName)) files = files->next;
    if (!files) return entries;
    for (const xmlNode *file = files->children; file; file = file->next) {
        if (!isElementNamed(file, fileName)) continue;
        QVariantMap entry;
        for (const xmlNode *field = file->children; field; field = field->next) {
            if (field->type != XML_ELEMENT_NODE) continue;
            // Unknown element names are kept as further keys, and of repeated names the last wins.
            // An absent element leaves its key out, so a missing MD5 reads as null again.
            entry.insert(QString::fromUtf8(reinterpret_cast<const char *>(field->name)), textOf(field));
        }
        entries.append(entry);
    }
    return entries;
}

#include "app/model/document/ProjectFileCodec.h"

#include "platform/foundation/DoubleTextCache.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListText.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxDepth = 512;
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kPlainDeclaration = "<?xml version=\"1.0\"?>";
constexpr std::string_view kDocumentType = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A recursive-descent reader of the XML property-list grammar. Every
// construct it does not know makes it fail, and the caller then asks the
// platform's reader.
class Reader {
public:
    explicit Reader(const QByteArray &bytes)
        : m_p(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {
    }

    QVariant document()
    {
        Tag tag;
        if (!skipMisc() || !readTag(tag) || tag.closing || tag.empty || tag.name != "plist")
            return {};
        if (!skipMisc() || !readTag(tag) || tag.closing || tag.attributes)
            return {};
        QVariant root = value(tag, 0);
        if (!root.isValid())
            return {};
        if (!skipMisc() || !readTag(tag) || !tag.closing || tag.name != "plist" || !skipMisc() || m_p != m_end)
            return {};
        return root;
    }

private:
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool empty = false;
        // Anything between the name and the end of the tag.
        bool attributes = false;
    };

    bool lookingAt(std::string_view text) const
    {
        return size_t(m_end - m_p) >= text.size() && std::memcmp(m_p, text.data(), text.size()) == 0;
    }

    bool skipExactly(std::string_view text)
    {
        if (!lookingAt(text))
            return false;
        m_p += text.size();
        return true;
    }

    bool skipPast(std::string_view terminator)
    {
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const size_t at = rest.find(terminator);
        if (at == std::string_view::npos)
            return false;
        m_p += at + terminator.size();
        return true;
    }

    // Blanks, the XML declaration, the document type and comments.
    bool skipMisc()
    {
        for (;;) {
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            // Nearly always the next element: no declaration or comment.
            if (m_end - m_p > 1 && m_p[0] == '<' && m_p[1] != '?' && m_p[1] != '!')
                return true;
            // The declaration and the document type only in the form every
            // writer of property lists gives them; anything else, damaged
            // or not, is the platform reader's to judge.
            if (lookingAt("<?")) {
                if (!skipExactly(kDeclaration) && !skipExactly(kPlainDeclaration))
                    return false;
            } else if (lookingAt("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (lookingAt("<!")) {
                if (!skipExactly(kDocumentType))
                    return false;
            } else {
                return true;
            }
        }
    }

    bool readTag(Tag &tag)
    {
        if (m_p >= m_end || *m_p != '<')
            return false;
        ++m_p;
        tag.closing = m_p < m_end && *m_p == '/';
        if (tag.closing)
            ++m_p;
        const char *name = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '/' && *m_p != '>')
            ++m_p;
        tag.name = std::string_view(name, size_t(m_p - name));
        if (tag.name.empty() || tag.name.front() == '!')
            return false;
        char quote = 0;
        tag.empty = false;
        tag.attributes = false;
        for (; m_p < m_end; ++m_p) {
            const char c = *m_p;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                tag.empty = m_p[-1] == '/';
                ++m_p;
                // A closing tag is its name alone.
                return !(tag.closing && (tag.empty || tag.attributes));
            }
            if (!isSpace(c) && !(c == '/' && m_p + 1 < m_end && m_p[1] == '>'))
                tag.attributes = true;
        }
        return false;
    }

    // Character data up to the closing tag of `name`, entities resolved.
    bool text(std::string_view name, QString &out)
    {
        const char *start = m_p;
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            return false;
        m_p = lt;
        const std::string_view raw(start, size_t(lt - start));
        if (raw.find('&') == std::string_view::npos) {
            out = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        } else {
            std::string decoded;
            if (!decodeEntities(raw, decoded))
                return false;
            out = QString::fromUtf8(decoded.data(), qsizetype(decoded.size()));
        }
        return closeTag(name);
    }

    // A dictionary key. The same few keys repeat in every record, so each
    // distinct key is made once and shared. Records of one kind list their
    // keys in the same order, so the key that followed `previous` last time
    // (or began the last dictionary) is tried before the table. `index` is
    // the key's place in m_known, or -1 for a key with entities.
    bool keyText(QString &out, int previous, int &index)
    {
        const char *start = m_p;
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            return false;
        const std::string_view raw(start, size_t(lt - start));
        index = -1;
        if (raw.find('&') != std::string_view::npos)
            return text("key", out);
        m_p = lt;
        const int expected = previous >= 0 ? m_known[size_t(previous)].next : m_firstKey;
        if (expected >= 0 && m_known[size_t(expected)].raw == raw) {
            index = expected;
        } else {
            const auto known = m_keys.find(raw);
            if (known != m_keys.end()) {
                index = known->second;
            } else {
                index = int(m_known.size());
                m_known.push_back({raw, QString::fromUtf8(raw.data(), qsizetype(raw.size())), -1});
                m_keys.emplace(raw, index);
            }
        }
        out = m_known[size_t(index)].key;
        if (previous >= 0)
            m_known[size_t(previous)].next = index;
        else
            m_firstKey = index;
        return closeTag("key");
    }

    // A string value. Geometry texts ("{1920, 1080}", "{{0, 0}, {1, 1}}")
    // repeat from record to record: each distinct one is made once and
    // shared, as keys are.
    bool stringText(QString &out)
    {
        constexpr size_t kLongestShared = 64;
        constexpr size_t kMostShared = 4096;
        const char *start = m_p;
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            return false;
        const std::string_view raw(start, size_t(lt - start));
        if (raw.empty() || raw.front() != '{' || raw.size() > kLongestShared || raw.find('&') != std::string_view::npos)
            return text("string", out);
        m_p = lt;
        const auto known = m_geometry.find(raw);
        if (known != m_geometry.end()) {
            out = known->second;
        } else {
            out = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            if (m_geometry.size() < kMostShared)
                m_geometry.emplace(raw, out);
        }
        return closeTag("string");
    }

    // The raw character data of a number element, trimmed.
    bool rawText(std::string_view name, std::string_view &out)
    {
        const char *start = m_p;
        const char *lt = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            return false;
        m_p = lt;
        const char *b = start;
        const char *e = lt;
        while (b < e && isSpace(*b))
            ++b;
        while (e > b && isSpace(e[-1]))
            --e;
        out = std::string_view(b, size_t(e - b));
        return closeTag(name);
    }

    bool closeTag(std::string_view name)
    {
        Tag tag;
        return readTag(tag) && tag.closing && tag.name == name;
    }

    static bool decodeEntities(std::string_view raw, std::string &out)
    {
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out.push_back(raw[i]);
                continue;
            }
            const size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos)
                return false;
            const std::string_view entity = raw.substr(i + 1, semi - i - 1);
            i = semi;
            if (entity == "amp")
                out.push_back('&');
            else if (entity == "lt")
                out.push_back('<');
            else if (entity == "gt")
                out.push_back('>');
            else if (entity == "quot")
                out.push_back('"');
            else if (entity == "apos")
                out.push_back('\'');
            else if (entity.size() > 1 && entity.front() == '#') {
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                const std::string_view digits = entity.substr(hex ? 2 : 1);
                uint32_t code = 0;
                const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
                if (error != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF
                    || (code >= 0xD800 && code <= 0xDFFF))
                    return false;
                const char32_t c = char32_t(code);
                out += QString::fromUcs4(&c, 1).toStdString();
            } else {
                return false;
            }
        }
        return true;
    }

    QVariant value(const Tag &open, int depth)
    {
        if (depth > kMaxDepth || open.attributes)
            return {};
        const std::string_view name = open.name;
        if (name == "dict")
            return open.empty ? QVariant(QVariantMap()) : dict(depth);
        if (name == "array")
            return open.empty ? QVariant(QVariantList()) : array(depth);
        if (name == "string") {
            QString s;
            if (!open.empty && !stringText(s))
                return {};
            return s;
        }
        if (name == "true" || name == "false") {
            if (!open.empty && !closeTag(name))
                return {};
            return name == "true";
        }
        if (name == "integer" && !open.empty)
            return integer();
        if (name == "real" && !open.empty)
            return real();
        if (name == "data") {
            std::string_view base64;
            if (!open.empty && !rawText(name, base64))
                return {};
            const auto bytes = platform::PropertyListText::data(base64);
            return bytes ? QVariant(*bytes) : QVariant();
        }
        return {};
    }

    QVariant dict(int depth)
    {
        // Filled as a standard map so that keys and values move in, then
        // handed to the dictionary whole.
        std::map<QString, QVariant> map;
        Tag tag;
        int previous = -1;
        for (;;) {
            if (!skipMisc() || !readTag(tag))
                return {};
            if (tag.closing)
                return tag.name == "dict" ? QVariant(QVariantMap(std::move(map))) : QVariant();
            if (tag.name != "key" || tag.attributes)
                return {};
            QString key;
            if (!tag.empty && !keyText(key, previous, previous))
                return {};
            if (tag.empty)
                previous = -1;
            if (!skipMisc() || !readTag(tag) || tag.closing)
                return {};
            QVariant item = value(tag, depth + 1);
            if (!item.isValid())
                return {};
            // Keys come sorted from our own writer: the hint makes each
            // insertion constant time. A repeated key keeps the last value.
            map.insert_or_assign(map.end(), std::move(key), std::move(item));
        }
    }

    QVariant array(int depth)
    {
        QVariantList list;
        Tag tag;
        for (;;) {
            if (!skipMisc() || !readTag(tag))
                return {};
            if (tag.closing)
                return tag.name == "array" ? QVariant(list) : QVariant();
            QVariant item = value(tag, depth + 1);
            if (!item.isValid())
                return {};
            list.append(std::move(item));
        }
    }

    QVariant integer()
    {
        std::string_view digits;
        if (!rawText("integer", digits))
            return {};
        return platform::PropertyListText::integer(digits);
    }

    QVariant real()
    {
        std::string_view digits;
        if (!rawText("real", digits) || digits.empty())
            return {};
        double v = 0;
        if (simpleDecimal(digits, v))
            return v;
        const std::optional<double> general = platform::PropertyListText::real(digits);
        return general ? QVariant(*general) : QVariant();
    }

    // Most reals are short decimals ("2.5", "0.75", "1234.5"): with at most
    // 15 digits and 22 decimals, digits / 10^decimals is one correctly
    // rounded division of two exact doubles, the value from_chars gives.
    // Anything else is left to from_chars.
    static bool simpleDecimal(std::string_view text, double &out)
    {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char *p = text.data();
        const char *end = p + text.size();
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return false;
        uint64_t mantissa = 0;
        int digits = 0;
        int decimals = 0;
        bool point = false;
        for (; p < end; ++p) {
            const char c = *p;
            if (c >= '0' && c <= '9') {
                if (++digits > 15)
                    return false;
                mantissa = mantissa * 10 + uint64_t(c - '0');
                decimals += point;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        if (decimals > 22)
            return false;
        const double value = double(mantissa) / kPowers[decimals];
        out = negative ? -value : value;
        return true;
    }

    const char *m_p;
    const char *m_end;
    // Views into the text being read, which outlives the reader.
    struct KnownKey {
        std::string_view raw;
        QString key;
        // The key that followed this one last time, or -1.
        int next;
    };
    std::vector<KnownKey> m_known;
    std::unordered_map<std::string_view, int> m_keys;
    // The first key of the last dictionary, or -1.
    int m_firstKey = -1;
    std::unordered_map<std::string_view, QString> m_geometry;
};

// The growing text of the writer: one buffer filled through raw copies.
class Buffer {
public:
    explicit Buffer(qsizetype capacity)
        : m_bytes(capacity, Qt::Uninitialized)
        , m_data(m_bytes.data())
    {
    }

    // Room for n more bytes; commit() then says how many were used.
    char *space(qsizetype n)
    {
        if (m_size + n > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n));
            m_data = m_bytes.data();
        }
        return m_data + m_size;
    }
    void commit(qsizetype n) { m_size += n; }
    qsizetype size() const { return m_size; }
    const char *data() const { return m_data; }
    void put(const char *text, qsizetype n)
    {
        std::memcpy(space(n), text, size_t(n));
        m_size += n;
    }
    void put(std::string_view text) { put(text.data(), qsizetype(text.size())); }
    void put(char c) { *space(1) = c, ++m_size; }
    void fill(qsizetype n, char c)
    {
        std::memset(space(n), c, size_t(n));
        m_size += n;
    }
    QByteArray take()
    {
        m_bytes.resize(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_data;
    qsizetype m_size = 0;
};

// The characters written as they are: printable ASCII but & < >.
constexpr std::array<bool, 0x80> kPlain = [] {
    std::array<bool, 0x80> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '&' && c != '<' && c != '>';
    return plain;
}();

// Writes the XML form with tab indentation, as the platform's writer does.
class Writer {
public:
    explicit Writer(qsizetype sizeHint)
        : m_out(std::max<qsizetype>(sizeHint + sizeHint / 8, 4096))
    {
    }

    bool document(const QVariant &root)
    {
        m_out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                  "<plist version=\"1.0\">\n");
        if (!value(root, 0))
            return false;
        m_out.put("</plist>\n");
        return true;
    }

    QByteArray take() { return m_out.take(); }

private:
    void indent(int depth) { m_out.fill(depth, '\t'); }

    bool escaped(const QString &text)
    {
        // Plain ASCII, by far the most common, is copied unit by unit.
        // (constData, not utf16: the latter copies literal strings to
        // terminate them.)
        const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype n = text.size();
        char *out = m_out.space(n);
        qsizetype i = 0;
#if defined(__SSE2__)
        // Sixteen units at a time while all are plain. Packing saturates:
        // units above 0xFF become 0xFF (or 0 from 0x8000 on), and the signed
        // compare counts every byte from 0x80 on as below the blank.
        const __m128i blank = _mm_set1_epi8(0x20);
        const __m128i amp = _mm_set1_epi8('&');
        const __m128i lt = _mm_set1_epi8('<');
        const __m128i gt = _mm_set1_epi8('>');
        for (; i + 16 <= n; i += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 8));
            const __m128i bytes = _mm_packus_epi16(low, high);
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, amp)),
                                                 _mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, gt)));
            if (_mm_movemask_epi8(special))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), bytes);
        }
#endif
        for (; i < n; ++i) {
            const char16_t c = units[i];
            if (c >= 0x80 || !kPlain[c])
                break;
            out[i] = char(c);
        }
        m_out.commit(i);
        return i == n || escapedRest(QStringView(text).mid(i));
    }

    // "<key>...</key>\n". The records of a project share their key
    // strings, so each distinct string is escaped once and then copied; a
    // string is known by its characters' address, which stays its own while
    // the value being written lives.
    bool keyLine(const QString &key)
    {
        KeyLine &line = m_keyLines[(quintptr(key.constData()) >> 3) % m_keyLines.size()];
        if (line.data == key.constData() && line.size == key.size()) {
            m_out.put(line.text);
            return true;
        }
        const qsizetype start = m_out.size();
        m_out.put("<key>");
        if (!escaped(key))
            return false;
        m_out.put("</key>\n");
        line.data = key.constData();
        line.size = key.size();
        line.text.assign(m_out.data() + start, size_t(m_out.size() - start));
        return true;
    }

    bool escapedRest(QStringView text)
    {
        const QByteArray utf8 = text.toUtf8();
        const char *run = utf8.constData();
        const char *end = run + utf8.size();
        for (const char *c = run; c < end; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte >= 0x20 && byte != '&' && byte != '<' && byte != '>')
                continue;
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
                // Control characters have no XML 1.0 form: the platform's
                // writer decides what becomes of them.
                return false;
            }
            m_out.put(run, qsizetype(c - run));
            run = c + 1;
            if (byte == '&')
                m_out.put("&amp;");
            else if (byte == '<')
                m_out.put("&lt;");
            else if (byte == '>')
                m_out.put("&gt;");
            else
                m_out.put(*c);
        }
        m_out.put(run, qsizetype(end - run));
        return true;
    }

    void element(int depth, std::string_view name, std::string_view content)
    {
        indent(depth);
        m_out.put('<');
        m_out.put(name);
        m_out.put('>');
        m_out.put(content);
        m_out.put("</");
        m_out.put(name);
        m_out.put(">\n");
    }

    bool value(const QVariant &v, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        switch (v.typeId()) {
        case QMetaType::QVariantMap: {
            // The values are read in place: no copies of shared containers.
            const QVariantMap &map = *static_cast<const QVariantMap *>(v.constData());
            indent(depth);
            if (map.isEmpty()) {
                m_out.put("<dict/>\n");
                return true;
            }
            m_out.put("<dict>\n");
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                indent(depth + 1);
                if (!keyLine(it.key()))
                    return false;
                if (!value(it.value(), depth + 1))
                    return false;
            }
            indent(depth);
            m_out.put("</dict>\n");
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList converted = v.typeId() == QMetaType::QStringList ? v.toList() : QVariantList();
            const QVariantList &list
                = v.typeId() == QMetaType::QStringList ? converted : *static_cast<const QVariantList *>(v.constData());
            indent(depth);
            if (list.isEmpty()) {
                m_out.put("<array/>\n");
                return true;
            }
            m_out.put("<array>\n");
            for (const QVariant &item : list) {
                if (!value(item, depth + 1))
                    return false;
            }
            indent(depth);
            m_out.put("</array>\n");
            return true;
        }
        case QMetaType::QString: {
            indent(depth);
            m_out.put("<string>");
            if (!escaped(*static_cast<const QString *>(v.constData())))
                return false;
            m_out.put("</string>\n");
            return true;
        }
        case QMetaType::Bool:
            indent(depth);
            m_out.put(v.toBool() ? std::string_view("<true/>\n") : std::string_view("<false/>\n"));
            return true;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            return number(depth, v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return number(depth, v.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (!(d == d) || d == std::numeric_limits<double>::infinity()
                || d == -std::numeric_limits<double>::infinity())
                return false;
            // Shortest form that reads back to the same double; a whole
            // number keeps a fraction so that it stays a real.
            const std::string_view text = m_numbers.text(d);
            indent(depth);
            m_out.put("<real>");
            m_out.put(text);
            if (text.find_first_of(".eEn") == std::string_view::npos)
                m_out.put(".0");
            m_out.put("</real>\n");
            return true;
        }
        case QMetaType::QByteArray: {
            const QByteArray base64 = v.toByteArray().toBase64();
            element(depth, "data", std::string_view(base64.constData(), size_t(base64.size())));
            return true;
        }
        default:
            return false;
        }
    }

    template<typename T>
    bool number(int depth, T n)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
        element(depth, "integer", std::string_view(buffer, size_t(result.ptr - buffer)));
        return true;
    }

    struct KeyLine {
        const QChar *data = nullptr;
        qsizetype size = -1;
        std::string text;
    };

    Buffer m_out;
    platform::DoubleTextCache m_numbers;
    std::array<KeyLine, 67> m_keyLines;
};

} // namespace

QVariant ProjectFileCodec::parseXml(const QByteArray &xml)
{
    return Reader(xml).document();
}

QByteArray ProjectFileCodec::xmlData(const QVariant &value, qsizetype sizeHint)
{
    Writer writer(sizeHint);
    if (!writer.document(value))
        return {};
    return writer.take();
}

QVariant ProjectFileCodec::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Parsed straight from the mapped file; the map lives until the file
    // object closes, after the values are made.
    const qint64 size = file.size();
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr)
        return readData(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)));
    return readData(file.readAll());
}

QVariant ProjectFileCodec::readData(const QByteArray &bytes)
{
    const QVariant fast = parseXml(bytes);
    if (fast.isValid())
        return fast;
    // The platform's reader gets its own copy: the bytes may be a mapped
    // file that goes away with it.
    return platform::PropertyList::readData(QByteArray(bytes.constData(), bytes.size()));
}

bool ProjectFileCodec::writeFile(const QString &path, const QVariant &value, qsizetype sizeHint)
{
    const QByteArray xml = xmlData(value, sizeHint);
    if (xml.isEmpty())
        return platform::PropertyList::writeFile(path, value);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(xml) != xml.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

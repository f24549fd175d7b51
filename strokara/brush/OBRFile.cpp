/*
 * Writes and reads brush files as a strictly sequential stream: header, then for each brush its
 * name and its records up to the one with id 0. AddValue and NextParamData mirror each other
 * through encodeValueField and decodeValueField, so a change to one side needs the same change to
 * the other. Numbers go through byte helpers, which keeps the format independent of the machine's
 * byte order and struct padding. On damage the reader releases what it holds and moves to the end
 * of the file, so later reads fail at once instead of starting in the middle of a record.
 */
#include "strokara/brush/OBRFile.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The field has the same width for every type, so a reader can step over a type it does not know.
// The largest use is 12 bytes, for the three numbers of a data block.
constexpr size_t kValueFieldSize = 16;

// --- little-endian bytes --------------------------------------------------

void putU32(unsigned char *out, uint32_t v)
{
    // Lowest byte first: 0x1001 is stored as 01 10 00 00.
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

void putU16(unsigned char *out, uint16_t v)
{
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
}

uint32_t getU32(const unsigned char *in)
{
    // Each byte is widened before the shift; a plain int shifted left by 24 could run into the
    // sign bit.
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

uint16_t getU16(const unsigned char *in) { return uint16_t(in[0] | in[1] << 8); }

int32_t getI32(const unsigned char *in) { return static_cast<int32_t>(getU32(in)); }

bool writeBytes(FILE *file, const void *bytes, size_t size)
{
    // A size of 0 succeeds without touching the pointer, which lets callers pass a null name or
    // text as an empty one.
    return size == 0 || fwrite(bytes, 1, size, file) == size;
}

bool writeI32(FILE *file, int32_t v)
{
    unsigned char bytes[4];
    putU32(bytes, static_cast<uint32_t>(v));
    return writeBytes(file, bytes, sizeof bytes);
}

bool readBytes(FILE *file, void *bytes, size_t size)
{
    return size == 0 || fread(bytes, 1, size, file) == size;
}

bool readI32(FILE *file, int32_t *v)
{
    unsigned char bytes[4];
    if (!readBytes(file, bytes, sizeof bytes))
        return false;
    *v = getI32(bytes);
    return true;
}

// Bytes between the stream's position and the end of the file; -1 when the
// stream cannot tell.
int64_t bytesLeft(FILE *file)
{
    // fstat reports the size of the file itself, so bytes still waiting in a write buffer are not
    // counted. After writing, seek or flush before reading; ReadOBRInfo seeks.
    struct stat status;
    const off_t here = ftello(file);
    // A stream that cannot seek gives -1. Callers that compare a length with the result then
    // refuse even a length of 0.
    if (here < 0 || fstat(fileno(file), &status) != 0 || status.st_size < here)
        return -1;
    return static_cast<int64_t>(status.st_size - here);
}

// A damaged file is read no further.
void skipToEnd(FILE *file) { fseeko(file, 0, SEEK_END); }

OBRParamData endRecord()
{
    // With type 0 and all pointers null, passing this record to OBRFreeParamData does nothing.
    OBRParamData data;
    memset(&data, 0, sizeof data);
    return data;
}

OBRParamData damaged(FILE *file, OBRParamData *partial)
{
    // Called before the text or data is allocated, this frees a null pointer, which is allowed,
    // because the value was zeroed first.
    OBRFreeParamData(partial);
    skipToEnd(file);
    return endRecord();
}

void encodeValueField(unsigned char *field, int32_t type, const OBRParamValue &value)
{
    // Bytes a type does not use are written as 0. A string record leaves the whole field 0, since
    // its length and text follow the field.
    memset(field, 0, kValueFieldSize);
    switch (type) {
    case kOBRTypeBool:
        field[0] = value.boolValue ? 1 : 0;
        break;
    case kOBRTypeInt:
        putU32(field, static_cast<uint32_t>(value.intValue));
        break;
    case kOBRTypeFloat: {
        // Copying the bits keeps the exact float: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
        uint32_t bits;
        memcpy(&bits, &value.floatValue, sizeof bits);
        putU32(field, bits);
        break;
    }
    case kOBRTypeDouble: {
        uint64_t bits;
        memcpy(&bits, &value.doubleValue, sizeof bits);
        putU32(field, static_cast<uint32_t>(bits));
        putU32(field + 4, static_cast<uint32_t>(bits >> 32));
        break;
    }
    case kOBRTypeColor:
        // Going through uint16_t keeps negative channels: -1 is stored as FF FF and decodes to -1
        // again.
        putU16(field, static_cast<uint16_t>(value.color.red));
        putU16(field + 2, static_cast<uint16_t>(value.color.green));
        putU16(field + 4, static_cast<uint16_t>(value.color.blue));
        putU16(field + 6, static_cast<uint16_t>(value.color.alpha));
        break;
    case kOBRTypeChar:
        field[0] = static_cast<unsigned char>(value.charValue);
        break;
    case kOBRTypeData:
        // Only the dimensions go into the field; the data pointer is never written.
        putU32(field, static_cast<uint32_t>(value.texture.size.width));
        putU32(field + 4, static_cast<uint32_t>(value.texture.size.height));
        putU32(field + 8, static_cast<uint32_t>(value.texture.bytesPerPixel));
        break;
    default:
        break;
    }
}

void decodeValueField(const unsigned char *field, int32_t type, OBRParamValue *value)
{
    // Needed before the switch: text and data pointers must be null until NextParamData allocates
    // them, and an unknown type must give a zero value.
    memset(value, 0, sizeof *value);
    switch (type) {
    case kOBRTypeBool:
        value->boolValue = field[0] != 0;
        break;
    case kOBRTypeInt:
        value->intValue = getI32(field);
        break;
    case kOBRTypeFloat: {
        const uint32_t bits = getU32(field);
        memcpy(&value->floatValue, &bits, sizeof bits);
        break;
    }
    case kOBRTypeDouble: {
        const uint64_t bits = uint64_t(getU32(field)) | uint64_t(getU32(field + 4)) << 32;
        memcpy(&value->doubleValue, &bits, sizeof bits);
        break;
    }
    case kOBRTypeColor:
        value->color.red = static_cast<int16_t>(getU16(field));
        value->color.green = static_cast<int16_t>(getU16(field + 2));
        value->color.blue = static_cast<int16_t>(getU16(field + 4));
        value->color.alpha = static_cast<int16_t>(getU16(field + 6));
        break;
    case kOBRTypeChar:
        value->charValue = static_cast<char>(field[0]);
        break;
    case kOBRTypeData:
        value->texture.size.width = getI32(field);
        value->texture.size.height = getI32(field + 4);
        value->texture.bytesPerPixel = getI32(field + 8);
        break;
    default:
        break;
    }
}

FILE *openPath(const char *path, const char *mode)
{
    if (!path) {
        printf("filename not NULL!\n");
        return nullptr;
    }
    FILE *file = fopen(path, mode);
    if (!file)
        printf("Open file(%s) error!\n", path);
    return file;
}

} // namespace

extern "C" {

// Before changing from writing to reading on this stream, or back, the C library requires a seek
// or flush.
FILE *OBRCreate(const char *path) { return openPath(path, "w+b"); }

FILE *OBROpen(const char *path) { return openPath(path, "rb"); }

// Closing writes out buffered bytes, so a full disk may show up only here; check the result after
// writing. A null stream gives EOF as well.
int OBRClose(FILE *file) { return file ? fclose(file) : EOF; }

bool AddOBRInfo(FILE *file, int32_t version, int32_t flag, int32_t count)
{
    // The stream is left at byte 12, where the first brush begins. Calling this again after
    // brushes were written replaces the header in place, but the next write would land on the
    // first brush unless the caller seeks first.
    if (!file || fseeko(file, 0, SEEK_SET) != 0)
        return false;
    return writeI32(file, version) && writeI32(file, flag) && writeI32(file, count);
}

OBRInfo ReadOBRInfo(FILE *file)
{
    OBRInfo info = {0, 0, 0};
    if (!file || fseeko(file, 0, SEEK_SET) != 0)
        return info;
    // Read into a separate struct, so a file that ends after the version gives all zeros and not a
    // half-filled header.
    OBRInfo read;
    if (readI32(file, &read.version) && readI32(file, &read.flag) && readI32(file, &read.count))
        info = read;
    return info;
}

bool AddBrushName(FILE *file, const char *name)
{
    if (!file)
        return false;
    const size_t length = name ? strlen(name) : 0;
    if (length > INT32_MAX)
        return false;
    return writeI32(file, static_cast<int32_t>(length)) && writeBytes(file, name, length);
}

char *ReadBrushName(FILE *file)
{
    if (!file)
        return nullptr;
    int32_t length = 0;
    // bytesLeft is called after the length was read, so it counts only what follows. The check
    // comes before malloc, so a false length cannot ask for a huge block.
    if (!readI32(file, &length) || length < 0 || length > bytesLeft(file)) {
        skipToEnd(file);
        return nullptr;
    }
    // One byte more than the length for the closing zero, which is not stored in the file.
    char *name = static_cast<char *>(malloc(size_t(length) + 1));
    if (!name || !readBytes(file, name, size_t(length))) {
        free(name);
        skipToEnd(file);
        return nullptr;
    }
    name[length] = '\0';
    return name;
}

bool AddValue(FILE *file, int32_t paramID, const char *method, int32_t type, OBRParamValue value)
{
    if (!file)
        return false;
    size_t methodLength = method ? strlen(method) : 0;
    if (methodLength > kOBRMaxMethodLength)
        methodLength = kOBRMaxMethodLength;
    // A data record without data is written as an empty block, so the
    // record never announces bytes that do not follow it.
    const OBRTexture &texture = value.texture;
    if (type == kOBRTypeData
        && (!texture.data || texture.size.width <= 0 || texture.size.height <= 0 || texture.bytesPerPixel <= 0)) {
        value.texture.size.width = 0;
        value.texture.size.height = 1;
        value.texture.bytesPerPixel = 1;
    }
    unsigned char field[kValueFieldSize];
    encodeValueField(field, type, value);
    // The order of the operands is the byte order of the record. Writing stops at the first
    // failure, and bytes already written stay in the file.
    bool ok = writeI32(file, paramID) && writeI32(file, static_cast<int32_t>(methodLength))
        && writeBytes(file, method, methodLength) && writeI32(file, type)
        && writeBytes(file, field, sizeof field);
    // The end record must be added with a type other than string or data: for id 0 the reader
    // stops after the field and would take a following length for the start of the next name.
    if (ok && type == kOBRTypeString) {
        const size_t length = value.stringValue ? strlen(value.stringValue) : 0;
        ok = length <= INT32_MAX && writeI32(file, static_cast<int32_t>(length))
            && writeBytes(file, value.stringValue, length);
    } else if (ok && type == kOBRTypeData) {
        if (texture.data && texture.size.width > 0) {
            // Widened before multiplying: 30000 x 30000 x 4 is 3600000000, too large for an
            // int32_t.
            const uint64_t size = uint64_t(texture.size.width) * uint64_t(texture.size.height)
                * uint64_t(texture.bytesPerPixel);
            ok = writeBytes(file, texture.data, size_t(size));
        }
    }
    return ok;
}

OBRParamData NextParamData(FILE *file)
{
    OBRParamData data = endRecord();
    if (!file)
        return data;

    int32_t methodLength = 0;
    // A plain end of file also lands here, so a list without an end record still finishes with id
    // 0.
    if (!readI32(file, &data.paramID) || !readI32(file, &methodLength))
        return damaged(file, &data);
    // Negative or overlong setter names never come from a writer: the rest
    // of the file cannot be trusted to be aligned on records.
    if (methodLength < 0 || methodLength > kOBRMaxMethodLength)
        return damaged(file, &data);
    if (!readBytes(file, data.method, size_t(methodLength)))
        return damaged(file, &data);
    data.method[methodLength] = '\0';

    unsigned char field[kValueFieldSize];
    if (!readI32(file, &data.type) || !readBytes(file, field, sizeof field))
        return damaged(file, &data);
    decodeValueField(field, data.type, &data.value);
    // Tested only after the type and field are read, so all 28 bytes (4 + 4 + 4 + 16) are consumed
    // and the stream stands at the next brush name.
    if (data.paramID == 0)
        return endRecord();

    if (data.type == kOBRTypeString) {
        int32_t length = 0;
        if (!readI32(file, &length) || length < 0 || length > bytesLeft(file))
            return damaged(file, &data);
        char *text = static_cast<char *>(malloc(size_t(length) + 1));
        if (!text)
            return damaged(file, &data);
        // Stored before the read, so that damaged frees the block if the read fails.
        data.value.stringValue = text;
        if (!readBytes(file, text, size_t(length)))
            return damaged(file, &data);
        text[length] = '\0';
    } else if (data.type == kOBRTypeData) {
        const int64_t width = data.value.texture.size.width;
        const int64_t height = data.value.texture.size.height;
        const int64_t depth = data.value.texture.bytesPerPixel;
        const int64_t left = bytesLeft(file);
        if (width < 0 || height < 0 || depth < 0 || left < 0)
            return damaged(file, &data);
        // Each partial product stays within the bytes left, so none overflows.
        if (width > left || (height != 0 && width * height > left))
            return damaged(file, &data);
        const int64_t area = width * height;
        // Dividing avoids the product. With 100 bytes left, an area of 25 and depth 4 pass, since
        // 100 / 4 is 25; depth 5 fails, since 100 / 5 is 20.
        if (depth != 0 && area > left / depth)
            return damaged(file, &data);
        const int64_t size = area * depth;
        // The extra byte keeps the request above 0, because malloc(0) may return null and an empty
        // block would then look damaged.
        data.value.texture.data = static_cast<unsigned char *>(malloc(size_t(size) + 1));
        if (!data.value.texture.data || !readBytes(file, data.value.texture.data, size_t(size)))
            return damaged(file, &data);
    }
    return data;
}

void OBRFreeParamData(OBRParamData *data)
{
    if (!data)
        return;
    // The type decides which union member holds the pointer, so it must not be changed between
    // reading and freeing. Clearing the pointer makes a second call harmless.
    if (data->type == kOBRTypeString) {
        free(data->value.stringValue);
        data->value.stringValue = nullptr;
    } else if (data->type == kOBRTypeData) {
        free(data->value.texture.data);
        data->value.texture.data = nullptr;
    }
}

} // extern "C"

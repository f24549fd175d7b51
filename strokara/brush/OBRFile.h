#pragma once
// Brush files ("brush_parameters.obr"): the exported record functions.
//
// Layout, little-endian and without padding: a 12-byte header (version,
// the word 0x1001, brush count), then per brush an int32 name length and
// the UTF-8 name, its parameter records and a 28-byte end record (id 0).
// A record is: int32 id, int32 setter-name length L (0..39) and L bytes,
// int32 value type, a 16-byte value field, then for type 0x1009 an int32 M
// and M bytes of hex text, for type 0x100A the w x h x b data bytes.
//
// The reader trusts nothing in the file: every length is checked against
// the bytes that are left, and a damaged record ends the brush's list and
// moves the stream to the end of the file, so nothing after it is read.
//
// Plain C functions on standard file streams; they keep no state and may be
// called from any thread, one thread per stream.

#include "strokara/StrokaraExport.h"

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// Value type codes of a record.
enum {
    kOBRTypeBool = 0x1001,
    kOBRTypeUndefined1 = 0x1002,
    kOBRTypeUndefined2 = 0x1003,
    kOBRTypeInt = 0x1004,
    kOBRTypeFloat = 0x1005,
    kOBRTypeDouble = 0x1006,
    kOBRTypeColor = 0x1007,
    kOBRTypeChar = 0x1008,
    kOBRTypeString = 0x1009,
    kOBRTypeData = 0x100A
};

// The second header word every writer puts down; readers ignore it.
enum { kOBRInfoFlag = 0x1001 };

// Longest setter name a record holds (the field is 40 bytes with its zero).
enum { kOBRMaxMethodLength = 39 };

typedef struct _OBRSize {
    int32_t width;
    int32_t height;
} OBRSize;

typedef struct _OBRTexture {
    OBRSize size;
    int32_t bytesPerPixel;
    unsigned char *data;    // width x height x bytesPerPixel bytes
} OBRTexture;

typedef struct _RGBAType {
    int16_t red;
    int16_t green;
    int16_t blue;
    int16_t alpha;
} RGBAType;

typedef union _OBRParamValue {
    bool boolValue;
    char charValue;
    int16_t shortValue;
    int32_t intValue;
    float floatValue;
    double doubleValue;
    unsigned char byteValue;
    char *stringValue;      // zero-terminated hex text (type 0x1009)
    RGBAType color;
    OBRTexture texture;
} OBRParamValue;

typedef struct _OBRParamData {
    int32_t paramID;        // 0 marks the end of a brush's list
    char method[kOBRMaxMethodLength + 1];
    int32_t type;
    OBRParamValue value;
} OBRParamData;

typedef struct _OBRInfo {
    int32_t version;
    int32_t flag;
    int32_t count;
} OBRInfo;

// Creates (or empties) the file for writing and reading. Prints
// "filename not NULL!" or "Open file(%s) error!" and returns NULL on failure.
STROKARA_EXPORT FILE *OBRCreate(const char *path);
// Opens an existing file for reading; NULL (with the same messages) on failure.
STROKARA_EXPORT FILE *OBROpen(const char *path);
STROKARA_EXPORT int OBRClose(FILE *file);

// Moves to the start of the file and writes the 12 header bytes.
STROKARA_EXPORT bool AddOBRInfo(FILE *file, int32_t version, int32_t flag, int32_t count);
// Moves to the start of the file and reads the header; all 0 when there is
// no file or the file is shorter than a header.
STROKARA_EXPORT OBRInfo ReadOBRInfo(FILE *file);

// Writes the name length and the name bytes (a NULL name is written empty).
STROKARA_EXPORT bool AddBrushName(FILE *file, const char *name);
// Reads a brush name into new memory the caller frees with free(). A length
// of 0 gives an empty name; a negative length, a length beyond the end of the
// file or a file that ends first give NULL and move to the end of the file.
STROKARA_EXPORT char *ReadBrushName(FILE *file);

// Writes one parameter record, followed by the text (type 0x1009: the hex
// text value.stringValue) or the data (type 0x100A) it carries. A setter
// name longer than 39 bytes is written as its first 39 bytes. The record
// does not take over the memory it points to.
STROKARA_EXPORT bool AddValue(FILE *file, int32_t paramID, const char *method, int32_t type,
                              OBRParamValue value);

// Reads the next parameter record. The text or data it carries is new
// memory owned by the caller (OBRFreeParamData releases it). Returns an end
// record (id 0) at the end of the list, with no file, and for a record that
// is damaged or cut short; in the last two cases the stream is moved to the
// end of the file.
STROKARA_EXPORT OBRParamData NextParamData(FILE *file);

// Releases the text or data a record read by NextParamData carries.
STROKARA_EXPORT void OBRFreeParamData(OBRParamData *data);

#ifdef __cplusplus
}
#endif

#pragma once
// File-level helpers of the promotion catalogue: where its files are looked up (the bundle's resource folder
// first, the Documents folder second; everything written goes to Documents), the data-file digest, the free
// versions' demo files and the trace output by channel.
#include "platform/Image.h"

#include <cstdio>
#include <memory>
#include <string>

// The scratch buffer through which pictures, pack texts, demo data and digests are read: any one of them is
// at most this many bytes.
constexpr int IGP_SCRATCH_SIZE = 524288;

// The two folders the catalogue uses; set by the shell before a catalogue is made (tests set their own).
void IGPSetFolders(const std::string& bundle, const std::string& documents);
const std::string& IGPBundleDir();
const std::string& IGPDocumentsDir();

// Whether a name taken from data may name a file of ours: a plain file name (no folder part, no "." or "..",
// no control characters), at most maxLength bytes. Names that fail never become a path.
bool IGPIsPlainFileName(const char* name, size_t maxLength = 255);

// Writes into path (256 bytes) the full path of name: with inDocuments the Documents folder joined with
// name; otherwise an absolute name unchanged, else the bundle's resource of that name (the name unchanged
// when the bundle has none).
void GetFileName(const char* name, bool inDocuments, char* path);
// The bundle's resource first, the Documents file second, opened "rb"; null when neither opens.
FILE* openFile(const char* name);
bool fileExists(const char* name);
// Writes a whole file into the Documents folder; false when the name is not a plain file name or the write
// fails.
bool writeDocumentsFile(const char* name, const void* data, size_t size);

// MD5 of bytes as 32 hexadecimal capitals and a NUL.
void IGPMD5Hex(const void* data, size_t size, char out[33]);
// Whether the file's MD5 digest equals the first 32 characters of expected. The file is read through the
// scratch buffer; a file larger than it cannot match and is not read.
bool MD5Matches(const char* name, const char* expected, char* scratch);

// The free version's demo files from the Documents folder; null or empty when missing.
std::unique_ptr<platform::Image> loadDemoIcon(const char* demoCode);
std::string loadDemoTitle(const char* demoCode, const char* language);
std::string loadDemoDescription(const char* demoCode, const char* language);

// Decodes PNG or JPEG bytes; null when they do not decode.
std::unique_ptr<platform::Image> imageFromBuffer(const char* data, int length);

// Debug output by channel bit (1 updater, 2 textures, 4 link grabber, 8 loading, 16 game records, 32
// configuration, 64 releases, 128 screens, 256 activity); traced for the channels of the enabled mask. The
// value of any "udid=" parameter in a line is masked: the install id is never written out.
constexpr int IGP_TRACE_MASK = 0x1F1;
void trace(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Traces are for whoever debugs the catalogue: standard output gets them only while printing is on, which
// it is when TESSIM_IGP_TRACE is set to anything but "" or "0" at the first trace.
void IGPSetTracePrinting(bool on);
bool IGPTracePrinting();
// A real fault (a damaged or missing file, data refused, a file that cannot be written): always written, to
// standard error as "Catalogue: <message>", whether traces print or not.
void IGPWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where traces and warnings go: the console unless a test catches them (null puts the console back); a
// test's sink gets the traces whether printing is on or not.
void IGPSetTraceSink(void (*sink)(const char* line, void* user), void* user);
// The line trace prints for a channel (without sending it anywhere); empty for a channel that is off.
std::string IGPTraceLine(int channel, const char* message);

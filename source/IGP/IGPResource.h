#pragma once
// The catalogue's resource files: small sequential readers, the indexed entry file ("strings.bar"), the text
// table and the picture records of the window file and the game packs. All integers are little-endian.
#include "platform/Image.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class IGPTexture;

class IGPIResourceReadI
{
public:
    virtual ~IGPIResourceReadI() { Release(); }
    virtual int Skip(int) { return 0; }
    virtual int FetchData() { return 0; }
    virtual int Read(void* buffer, unsigned int size) = 0;
    virtual void Release() { m_position = 0; }
    virtual void Close() { Release(); }

protected:
    long m_position = 0;
};

class IGPIFileReadI : public IGPIResourceReadI
{
public:
    ~IGPIFileReadI() override;
    int Skip(int n) override;
    int Read(void* buffer, unsigned int size) override;
    void Close() override;
    // Opens the path unchanged; null (after "file open err") when it cannot be opened.
    static IGPIFileReadI* Open(const char* name, int, int);

private:
    FILE* m_file = nullptr;
};

class IGPLZMAFile
{
public:
    static IGPLZMAFile* Open(const char* name, int a, int b, bool);
    // 0 when all n bytes were read, -1 otherwise.
    int read(void* buffer, int n);
    void skip(int n);
    // 32-bit and 16-bit (sign-extended) values; ok is cleared when the file ends first.
    int readInt(bool* ok = nullptr);
    int readShort(bool* ok = nullptr);
    static void Close(IGPLZMAFile*& file);

private:
    std::unique_ptr<IGPIResourceReadI> m_reader;
};

class IGPResLib
{
public:
    static IGPResLib* Open(const char* name, int a, int b, bool c);
    // Reads entry i (entries in increasing order only). With a null buffer one of the entry's size is
    // allocated (new[]; 0 bytes for an entry outside the table). 1 on success, 0 when nothing could be read.
    int ReadFile(char*& buffer, int i);
    // The size of entry i; 0 outside the table.
    int EntrySize(int i) const;
    int Count() const { return m_count; }
    static void Close(IGPResLib*& lib);
    ~IGPResLib();

private:
    IGPLZMAFile* m_file = nullptr;
    uint32_t* m_offsets = nullptr;
    int m_count = 0;
    int m_next = 0;
    long m_position = 0;
};

// One row of the text table's layout per catalogue language.
struct IGPLangInfo
{
    int entry;
    int strings;
    int textBytes;
    int indexBytes;
};
extern const IGPLangInfo LANG_INFO[6];

class IGPcStr
{
public:
    static constexpr int MaxChars = 2136;
    static constexpr int MaxStrings = 54;
    static void AllocStringBuffers();
    static void Free();
    // Reads the language's texts from "strings.bar" in the bundle; 1 when they were read, 0 when the file or
    // the language's entries are missing (the texts then stay empty).
    static int LoadTexts(int language);
    // Text id 0 to 53 as UTF-8; empty for an id outside the table or while nothing is loaded.
    static std::string GetNSString(int id);
    static std::string GetFileName(const char* name);

    static char32_t* _StrMgr_Packs;
    static int* _StrMgr_Offsets;
};

// Picture records: a kind byte; kind 0 is a 32-bit length and the encoded picture; any other kind a 32-bit
// absolute offset of a kind-0 record whose picture is used. Every length is checked against the scratch
// buffer and the file; false / null for a record that does not read.
bool readPictureRecord(FILE* file, char* scratch, int* length);
std::unique_ptr<platform::Image> loadImage(FILE* file, char* scratch);
IGPTexture* loadTexture(FILE* file, char* scratch, int landscape, int format);
bool skipTexture(FILE* file);
// One blob: a 32-bit length, then its bytes into buffer (at most the scratch size).
bool bufferFromFile(FILE* file, char* buffer, int* length);
// One text of a pack: a 32-bit byte length, then UTF-16LE; as UTF-8.
bool readPackText(FILE* file, char* scratch, std::string& text);

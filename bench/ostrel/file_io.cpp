// Reads every member of a 1,000-entry ZIP through the engine's archive reader and through zlib called
// directly, and parses a 1 MB XML text with both XML readers. Prints the figures.
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/CMemoryReadFile.h"
#include "ostrel/io/CZipReader.h"
#include "ostrel/io/IXMLReader.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
using Clock = std::chrono::steady_clock;

// msSince gives the milliseconds from t to now as a double.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The file is read in 64 KiB chunks. A file that cannot be opened yields an empty vector.
std::vector<u8> readWholeFile(const std::string& path)
{
    std::vector<u8> b;
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
    {
        u8 buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
            b.insert(b.end(), buf, buf + n);
        std::fclose(f);
    }
    return b;
}

// The script is fed to python3 through its standard input. Seed 7 makes the archive the same on
// every run: 1,000 deflated members, each of n // 5 words with n between 200 and 8,000.
bool makeArchive(const std::string& path)
{
    const std::string script =
        "import zipfile, random\n"
        "random.seed(7)\n"
        "words = [b'tile', b'board', b'corner', b'piece', b'score', b'colour', b'turn']\n"
        "with zipfile.ZipFile('" +
        path +
        "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(1000):\n"
        "        n = random.randint(200, 8000)\n"
        "        data = b' '.join(random.choice(words) for _ in range(n // 5))\n"
        "        z.writestr('data/member%04d.txt' % i, data)\n";
    std::FILE* p = popen("python3 -", "w");
    if (!p) return false;
    std::fputs(script.c_str(), p);
    // Success is reported only if python3 exits with status 0.
    return pclose(p) == 0;
}

std::string makeXml()
{
    std::string s = "<?xml version=\"1.0\"?>\n<scene>\n";
    int i = 0;
    // Node blocks are appended until the text reaches at least 1 MiB, so the last block may go a
    // little past that size.
    while (s.size() < 1024 * 1024)
    {
        s += "\t<node id=\"" + std::to_string(i) + "\" name=\"node &amp; " + std::to_string(i) +
             "\" pos=\"1.25 -3.5 " + std::to_string(i % 97) + ".75\">\n";
        s += "\t\t<float name=\"scale\" value=\"0." + std::to_string(i % 1000) + "\"/>\n";
        s += "\t\t<!-- comment " + std::to_string(i) + " -->\n\t\t<text>some text here</text>\n\t</node>\n";
        ++i;
    }
    s += "</scene>\n";
    return s;
}

// Every node the reader returns is counted, not just elements. Elements with at least two
// attributes add their second attribute, read as a float, to checksum.
template <class Reader> long parseAll(Reader* r, double& checksum)
{
    long nodes = 0;
    while (r->read())
    {
        ++nodes;
        if (r->getNodeType() == EXN_ELEMENT && r->getAttributeCount() > 1)
            checksum += r->getAttributeValueAsFloat(1);
    }
    return nodes;
}
} // namespace

int main()
{
    // mkdtemp replaces the XXXXXX part of tmpl in place with the name of the folder it creates.
    char tmpl[] = "/tmp/tessim-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const std::string zipPath = dir + "/members.zip";
    if (!makeArchive(zipPath))
    {
        std::printf("could not build the test archive (python3 needed)\n");
        return 1;
    }

    IReadFile* file = createReadFile(zipPath.c_str());
    CZipReader* zip = new CZipReader(file, true, true);
    // The local reference to the archive file is dropped once the reader has been built from it.
    file->drop();
    const s32 count = zip->getFileCount();
    std::vector<u8> buffer;
    u64 totalBytes = 0;
    const int rounds = 5;

    // The engine: open each member by name and read it whole.
    double engineMs = 1e30;
    // Each figure is the fastest of five rounds, kept as a running minimum.
    for (int round = 0; round < rounds; ++round)
    {
        totalBytes = 0;
        const Clock::time_point t = Clock::now();
        for (s32 i = 0; i < count; ++i)
        {
            // Members are opened by their simple names. A member that fails to open is skipped and
            // adds no bytes.
            IReadFile* m = zip->openFile(zip->getFileInfo(i)->simpleFileName.c_str());
            if (!m) continue;
            // One buffer is reused and resized to each member's size, so the timing includes no
            // new allocation once it has grown.
            buffer.resize(static_cast<size_t>(m->getSize()));
            // totalBytes adds up what read returns, not the stated sizes.
            totalBytes += static_cast<u64>(m->read(buffer.data(), static_cast<u32>(buffer.size())));
            m->drop();
        }
        engineMs = std::min(engineMs, msSince(t));
    }

    // zlib directly, over the archive held in memory, with the member offsets the scan found.
    const std::vector<u8> archive = readWholeFile(zipPath);
    double zlibMs = 1e30;
    u64 zlibBytes = 0;
    for (int round = 0; round < rounds; ++round)
    {
        zlibBytes = 0;
        const Clock::time_point t = Clock::now();
        for (s32 i = 0; i < count; ++i)
        {
            const SZipFileEntry* e = zip->getFileInfo(i);
            // The buffer is sized to the uncompressed size given in the member's header.
            buffer.resize(e->header.DataDescriptorUncompressedSize);
            z_stream s;
            std::memset(&s, 0, sizeof(s));
            s.next_in = const_cast<u8*>(archive.data() + e->fileDataPosition);
            // Input starts at the member's data offset within the archive held in memory and spans
            // its compressed size.
            s.avail_in = e->header.DataDescriptorCompressedSize;
            s.next_out = buffer.data();
            s.avail_out = static_cast<uInt>(buffer.size());
            // A negative window size makes zlib read raw deflate data, with no zlib header, which
            // is how ZIP stores its members.
            inflateInit2(&s, -MAX_WBITS);
            // One call with Z_FINISH is enough because the buffer already holds the whole
            // uncompressed member.
            inflate(&s, Z_FINISH);
            // total_out is the number of bytes inflate actually produced, and it is summed for the
            // byte count that gets printed.
            zlibBytes += s.total_out;
            inflateEnd(&s);
        }
        zlibMs = std::min(zlibMs, msSince(t));
    }
    // The reader is dropped only after the zlib rounds, which still read member offsets and sizes
    // from it.
    zip->drop();

    std::printf("ZIP, %d deflated members, %.1f MB uncompressed (best of %d rounds):\n", count,
                static_cast<double>(totalBytes) / (1024.0 * 1024.0), rounds);
    std::printf("  engine archive reader: %8.2f ms  (%.0f MB/s)\n", engineMs,
                static_cast<double>(totalBytes) / (1024.0 * 1024.0) / (engineMs / 1000.0));
    std::printf("  zlib inflate directly: %8.2f ms  (%.0f MB/s, %llu bytes)\n", zlibMs,
                static_cast<double>(zlibBytes) / (1024.0 * 1024.0) / (zlibMs / 1000.0),
                static_cast<unsigned long long>(zlibBytes));
    // A ratio above 1 means the engine's reader took longer than calling zlib directly.
    std::printf("  ratio engine / zlib:   %8.2f\n", engineMs / zlibMs);

    const std::string xml = makeXml();
    double narrowMs = 1e30, wideMs = 1e30, checksum = 0;
    long narrowNodes = 0, wideNodes = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // Each round builds its read file from a fresh copy of the text.
        c8* copy = new c8[xml.size()];
        std::memcpy(copy, xml.data(), xml.size());
        IReadFile* f = createMemoryReadFile(copy, static_cast<s32>(xml.size()), "bench.xml", true);
        // Timing starts after the copy is made, so it covers creating the reader and parsing.
        Clock::time_point t = Clock::now();
        IXMLReaderUTF8* n = createIXMLReaderUTF8(f);
        // checksum adds up across both readers and all five rounds, and is printed once at the
        // end.
        narrowNodes = parseAll(n, checksum);
        n->drop();
        narrowMs = std::min(narrowMs, msSince(t));

        // The same memory file is rewound, so the wide reader parses the same text from its start.
        f->seek(0);
        t = Clock::now();
        IXMLReader* w = createIXMLReader(f);
        wideNodes = parseAll(w, checksum);
        w->drop();
        wideMs = std::min(wideMs, msSince(t));
        f->drop();
    }
    // Sizes here are MiB: 1,048,576 bytes give 1.00.
    const double mb = static_cast<double>(xml.size()) / (1024.0 * 1024.0);
    std::printf("XML, %.2f MB text (best of %d rounds):\n", mb, rounds);
    std::printf("  narrow reader: %8.2f ms  (%.0f MB/s, %ld nodes)\n", narrowMs, mb / (narrowMs / 1000.0),
                narrowNodes);
    std::printf("  wide reader:   %8.2f ms  (%.0f MB/s, %ld nodes)\n", wideMs, mb / (wideMs / 1000.0),
                wideNodes);
    std::printf("  (checksum %.1f)\n", checksum);

    // The archive is removed first, so that rmdir then finds the folder empty.
    std::remove(zipPath.c_str());
    rmdir(dir.c_str());
    return 0;
}

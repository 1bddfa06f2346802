// Figures for attribute sets: lookups by name (linear scans in insertion order), number-list text reading,
// shader-parameter name guesses, and writing and reading a set in XML.
#include "BenchHarness.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IXMLWriter.h"
#include "ostrel/video/EShaderParameterType.h"
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
const bench::NsPerOpTable table(48, 12);

// Each measured lambda adds its result into this volatile, so the result of every call is stored.
volatile float g_sink;
} // namespace

int main()
{
    using namespace ostrel;
    io::CAttributes* set = new io::CAttributes();
    char name[32];
    // The set holds 64 vector3d attributes named Attribute0 to Attribute63, in insertion order.
    for (int i = 0; i < 64; ++i)
    {
        std::snprintf(name, sizeof(name), "Attribute%d", i);
        set->addVector3d(name, core::vector3df(static_cast<f32>(i), 1.5f, -2.25f));
    }

    // Attribute0 is the first name checked and Attribute63 the last. "Missing" is absent, so that
    // lookup passes all 64 names.
    table.measure("getFloat by name, first of 64", 2000000,
                  [&](int) { g_sink = g_sink + set->getFloat("Attribute0"); });
    table.measure("getFloat by name, last of 64", 2000000,
                  [&](int) { g_sink = g_sink + set->getFloat("Attribute63"); });
    table.measure("getFloat by name, absent of 64", 2000000,
                  [&](int) { g_sink = g_sink + set->getFloat("Missing"); });
    // i & 63 keeps the index in 0–63; i = 70 gives 6.
    table.measure("getVector3d by index", 2000000,
                  [&](int i) { g_sink = g_sink + set->getVector3d(i & 63).Y; });
    // The matrix is added after the 64 vectors, so it is found last in a name scan.
    set->addMatrix("m", core::matrix4());
    table.measure("setAttribute(name, text) on a matrix", 200000,
                  [&](int)
                  {
                      // The text holds 16 numbers. Element 12 read back is 10.5, the first of the
                      // last four.
                      set->setAttribute("m", L"1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.5, -20.25, 30, 1");
                      g_sink = g_sink + set->getMatrix("m")[12];
                  });
    table.measure("getStringW of a vector3d", 500000,
                  [&](int i) { g_sink = g_sink + set->getStringW(i & 63).size(); });
    // The parity of i switches between a long shader-style name and "x", so both are measured
    // equally often.
    table.measure("guessShaderParameterType", 1000000,
                  [&](int i) {
                      g_sink =
                          g_sink + video::guessShaderParameterType((i & 1) ? "WorldViewProjection" : "x");
                  });

    boost::intrusive_ptr<io::IFileSystem> fs = io::createFileSystem();
    char path[] = "/tmp/tessim_bench_attributesXXXXXX";
    // mkstemp creates the file and fills in the XXXXXX part of path. The descriptor is closed at
    // once because the XML writer and reader open the file again by path.
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    table.measure("write 66 attributes as XML (file)", 2000,
                  [&](int)
                  {
                      io::IXMLWriter* writer = fs->createXMLWriter(path);
                      // The attribute writer is a temporary that writes the whole set into the
                      // open writer, and the writer is dropped after it.
                      io::CXMLAttributesWriter(writer, true).write(set);
                      writer->drop();
                  });
    io::CAttributes* back = new io::CAttributes();
    table.measure("read 66 attributes from XML (file)", 2000,
                  [&](int)
                  {
                      io::IXMLReader* reader = fs->createXMLReader(path);
                      // Nodes before the first element are skipped, so the attribute reader starts
                      // at that element.
                      while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
                      {
                      }
                      io::CXMLAttributesReader(reader, true).read(back);
                      reader->drop();
                      g_sink = g_sink + back->getAttributeCount();
                  });
    // The temporary file is removed before both sets are dropped.
    unlink(path);
    back->drop();
    set->drop();
    return 0;
}

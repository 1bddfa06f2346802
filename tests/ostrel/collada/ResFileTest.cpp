// Scene-file images through the cache: relocation into checked references, the shared file, the cache's
// look-ups and unloading, the post-load pass, and the refusal of damaged files.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::collada;
using scene_file_test::runWriter;

namespace
{
// A file using every record the post-load pass converts.
const char* const FullScene = R"(
s = SceneFile()
s.add_image('wall', 'wall.png')
s.add_image_list('flip', ['a.png', 'b.png'])
s.add_effect('fx', ([('tex', 12, 0)], [], [], []))
s.add_effect('plain')
s.add_material('brick', 1, [('diffuse', 12, 0), ('shine', 3, 7)], 0, NONE)
s.add_geometry('g0')
s.add_geometry('g1')
s.add_morph('morph', [1, 0])
s.add_animation('slide', [0, 100], [1.5, 2.5])
s.add_visual_scene('scene', [{'id': 'top', 'position': (1, 2, 3), 'children': [{'id': 'leaf'}]}])
save('full.bdae', s.tobytes())
)";

class ResFiles : public scene_file_test::DeviceFixture
{
protected:
    void SetUp() override
    {
        // An assertion failing inside the base SetUp only returns from that function, so this
        // check stops here before the manager is touched.
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        // The cache manager is a global instance that must exist once the device is up.
        ASSERT_NE(CResFileManager::Inst, nullptr);
        manager = CResFileManager::Inst;
    }
    std::string path(const char* name) const { return dir.file(name); }

    CResFileManager* manager = nullptr;
};
} // namespace

TEST_F(ResFiles, PostLoadTurnsIndicesIntoReferences)
{
    ASSERT_TRUE(runWriter(dir, FullScene));
    tessim_test::RecordingLogger log;
    // The flag set to true lets get read the file when it is not cached yet.
    CResFile* file = manager->get(path("full.bdae").c_str(), true);
    ASSERT_NE(file, nullptr) << log.text();
    EXPECT_FALSE(log.contains("Scene file refused")) << log.text();
    const res::Ref root = file->getRoot();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root.textAt(0), "0,0,0,662");
    EXPECT_EQ(root.u32At(8), 1u) << "processed";

    // Root arrays sit at fixed offsets: images at 52 with 20-byte elements, effects at 60 with
    // 116, and materials at 68 with 64.
    const res::Ref images = root.arrayAt(52);
    const res::Ref effects = root.arrayAt(60);
    const res::Ref material = root.arrayAt(68).element(0, 64);
    EXPECT_STREQ(material.textAt(0), "brick");
    // The material's stored index 1 becomes a reference to the second effect.
    EXPECT_EQ(material.refAt(24), effects.element(1, 116)) << "effect index 1";
    EXPECT_EQ(material.refAt(36), images.element(0, 20));
    EXPECT_FALSE(material.refAt(40)) << "-1 is no image";
    // The texture parameter, of kind 12, has its value cell relocated to point at image 0.
    const res::Ref texture = material.arrayAt(16).element(0, 24);
    EXPECT_EQ(texture.refAt(20).refAt(0), images.element(0, 20)) << "the cell points at the image";
    const res::Ref shine = material.arrayAt(16).element(1, 24);
    // Kind 3 is not an image parameter, so its cell still holds the raw value 7.
    EXPECT_EQ(shine.refAt(20).refAt(0).u32At(0), 7u) << "other parameters keep their value";
    EXPECT_FALSE(effects.element(0, 116).arrayAt(16).element(0, 24).refAt(20).refAt(0))
        << "an effect's texture parameter holds no image";

    // Controllers sit at 84 with 12-byte elements, and field 8 is the morph record. Target indices
    // [1, 0] become references to geometries 1 and 0 in that order, the geometries lying at 76
    // with 16-byte elements.
    const res::Ref morph = root.arrayAt(84).element(0, 12).refAt(8);
    EXPECT_EQ(morph.arrayAt(16).element(0, 4).refAt(0), root.arrayAt(76).element(1, 16));
    EXPECT_EQ(morph.arrayAt(16).element(1, 4).refAt(0), root.arrayAt(76).element(0, 16));
    EXPECT_STREQ(root.arrayAt(76).element(1, 16).textAt(0), "g1");

    // Each animation sampler's fields 4 and 8 become references to the animation's sources 0 and
    // 1, and field 12 stays empty. Source 1's data holds [1.5, 2.5], so the float at byte 4 is
    // 2.5.
    const res::Ref animation = root.arrayAt(16).element(0, 36);
    const res::Ref sampler = animation.arrayAt(12).element(0, 20);
    EXPECT_EQ(sampler.refAt(4), animation.arrayAt(4).element(0, 16));
    EXPECT_EQ(sampler.refAt(8), animation.arrayAt(4).element(1, 16));
    EXPECT_FALSE(sampler.refAt(12));
    EXPECT_EQ(sampler.refAt(8).refAt(12).f32At(4), 2.5f);

    // Records by index stop at their counts.
    const CColladaDatabase database(file);
    EXPECT_EQ(database.getGeometry(1), root.arrayAt(76).element(1, 16));
    EXPECT_FALSE(database.getGeometry(2));
    EXPECT_EQ(database.getController(0), root.arrayAt(84).element(0, 12));
    EXPECT_FALSE(database.getController(1));
    EXPECT_EQ(database.getAnimation(0), animation);
    EXPECT_FALSE(database.getAnimation(1));

    // Visual scenes sit at 108, and field 12 is the top node. The float at byte 16 is the 2 of
    // position (1, 2, 3), and the children array at 56 uses 80-byte elements.
    const res::Ref node = root.arrayAt(108).element(0, 16).refAt(12);
    EXPECT_STREQ(node.textAt(0), "top");
    EXPECT_EQ(node.f32At(16), 2.f);
    EXPECT_STREQ(node.arrayAt(56).element(0, 80).textAt(0), "leaf");
}

TEST_F(ResFiles, CacheLookUpsAndUnloading)
{
    ASSERT_TRUE(runWriter(dir, FullScene));
    const std::string name = path("full.bdae");
    // Loading with true gives nothing here and caches nothing; only load with false reads the
    // file.
    EXPECT_EQ(manager->load(name.c_str(), true), nullptr);
    EXPECT_EQ(manager->getLoadedFileCount(), 0u);
    // Get with false never reads the file, so an uncached name gives null.
    EXPECT_EQ(manager->get(name.c_str(), false), nullptr);
    CResFile* file = manager->load(name.c_str(), false);
    ASSERT_NE(file, nullptr);
    // The same absolute path gives the same file, without reading it again.
    const std::string other = dir.path() + "/./full.bdae";
    EXPECT_EQ(manager->get(other.c_str(), true), file);
    // The file is deleted from disk, yet get still returns the cached object, which shows the disk
    // is not read again.
    ASSERT_EQ(std::remove(name.c_str()), 0);
    EXPECT_EQ(manager->get(name.c_str(), true), file);
    EXPECT_EQ(manager->getLoadedFileCount(), 1u);

    // The extra reference stands for a scene that holds the file.
    file->grab(); // a scene holding it
    // While another reference exists, unload with false returns 2 and leaves the entry cached.
    // Unload with true returns 1 and removes it anyway.
    EXPECT_EQ(manager->unload(name.c_str(), false), 2);
    EXPECT_EQ(manager->getLoadedFileCount(), 1u);
    EXPECT_EQ(manager->unload(name.c_str(), true), 1);
    EXPECT_EQ(manager->getLoadedFileCount(), 0u);
    EXPECT_TRUE(file->getRoot()) << "the holder's file stays valid";
    file->drop();
    // Unloading a name that is no longer cached returns 3.
    EXPECT_EQ(manager->unload(name.c_str(), false), 3);

    tessim_test::RecordingLogger log;
    // A file that cannot be read gives null and adds no cache entry.
    EXPECT_EQ(manager->get(path("missing.bdae").c_str(), true), nullptr);
    EXPECT_EQ(manager->getLoadedFileCount(), 0u);
}

TEST_F(ResFiles, OtherVersionsWarnAndStillLoad)
{
    // The version text 0,0,0,600 differs from the 0,0,0,662 that the other tests load.
    ASSERT_TRUE(runWriter(dir, "s = SceneFile(version='0,0,0,600')\nsave('old.bdae', s.tobytes())\n"));
    tessim_test::RecordingLogger log;
    CResFile* file = manager->get(path("old.bdae").c_str(), true);
    ASSERT_NE(file, nullptr);
    size_t warnings = 0;
    for (const auto& m : log.messages)
        warnings += m.level == ELL_WARNING;
    // A failed version check logs exactly seven warnings, yet the file is still processed.
    EXPECT_EQ(warnings, 7u) << log.text();
    EXPECT_TRUE(log.contains("- Error - Collada binary version check failed -----"));
    EXPECT_TRUE(log.contains("0,0,0,600"));
    EXPECT_EQ(file->getRoot().u32At(8), 1u);
}

TEST_F(ResFiles, SharedFileRecordsAndZipWrappedImages)
{
    // The script writes common.bdae as a shared file and main.bdae, whose root field 12 points at
    // text inside common.bdae. It also writes alone.bdae, which names no shared file, and
    // wrapped.bdae, an empty scene inside a zip wrapper.
    ASSERT_TRUE(runWriter(dir, R"(
shared = SceneFile(shared=True)
text = shared.w.text('from the shared file')
data = shared.tobytes()
save('common.bdae', data)
main = SceneFile(shared_name='common.bdae')
main.add_geometry('g')
main.w.blocks[-1]  # records exist only once written; point the geometry's id into the shared file
b = main.tobytes()
from tessim_data.scene_file import zipped
save('wrapped.bdae', zipped(SceneFile().tobytes()))
# A main file whose root's field 12 points at the shared text.
m = ImageWriter(shared_name='common.bdae')
root = m.block(148)
root.ptr(0, m.text('0,0,0,662'))
root.ptr(12, shared.w.ref(text))
m.set_root(root)
save('main.bdae', m.tobytes())
n = ImageWriter()
root = n.block(148)
root.ptr(0, n.text('0,0,0,662'))
n.set_root(root)
save('alone.bdae', n.tobytes())
)"));
    tessim_test::RecordingLogger log;
    CResFile* main = manager->get(path("main.bdae").c_str(), true);
    ASSERT_NE(main, nullptr) << log.text();
    // Loading main also loads and caches common.bdae, giving two entries.
    EXPECT_EQ(manager->getLoadedFileCount(), 2u) << "the shared file is cached too";
    EXPECT_STREQ(main->getRoot().textAt(12), "from the shared file");
    // The reference resolves into the shared file's image, not main's own.
    EXPECT_EQ(main->getRoot().refAt(12).file, main->getImage().getSharedFile());

    // Length 0 in the name record: no shared file.
    CResFile* alone = manager->get(path("alone.bdae").c_str(), true);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getImage().getSharedFile(), nullptr);
    // The cache now holds main, common and alone.
    EXPECT_EQ(manager->getLoadedFileCount(), 3u);

    CResFile* wrapped = manager->get(path("wrapped.bdae").c_str(), true);
    // The zip wrapper is removed before the image is checked, so the version text reads as usual.
    ASSERT_NE(wrapped, nullptr) << log.text();
    EXPECT_STREQ(wrapped->getRoot().textAt(0), "0,0,0,662");
}

// Damaged files are refused with a logged error and nothing is cached.
TEST_F(ResFiles, DamagedImagesAreRefused)
{
    // Each damaged file is good.bdae with one 32-bit word patched. The word at 16 is the
    // relocation count, and 0x40000001 times 4 wraps past 32 bits to 4. Table entries start at 40,
    // so target patches rewrite the word that the sixth entry relocates.
    ASSERT_TRUE(runWriter(dir, R"(
good = SceneFile()
good.add_image('i', 'i.png')
good.add_effect('e')
good.add_material('m', 0, [], 0)
good.add_geometry('g')
good.add_morph('mo', [0])
good.add_animation('a', [0, 10], [1, 2])
data = bytearray(good.tobytes())
save('good.bdae', data)
n = struct.unpack_from('<I', data, 16)[0]
def put(name, at, value, base=None):
    d = bytearray(base or data)
    struct.pack_into('<I', d, at, value)
    save(name, d)
save('magic.bdae', b'XRES' + data[4:])
put('table_too_big.bdae', 16, (len(data) - 36) // 4 + 1)
put('table_wraps.bdae', 16, 0x40000001)
put('entry_outside.bdae', 40 + 4 * 5, len(data) + 100)
first = struct.unpack_from('<I', data, 40 + 4 * 5)[0]
put('target_outside.bdae', first, len(data) + 64)
put('target_in_table.bdae', first, 44)
put('twice.bdae', 40 + 4 * 6, struct.unpack_from('<I', data, 40 + 4 * 5)[0])
def find_index(record_name):
    return None
long_name = ImageWriter.__new__(ImageWriter)
w = ImageWriter(shared_name='x' * 200)
r = w.block(148); r.ptr(0, w.text('0,0,0,662')); w.set_root(r)
d = bytearray(w.tobytes())
name_at = struct.unpack_from('<I', d, 36)[0]
struct.pack_into('<I', d, name_at, 300)
save('long_name.bdae', d)
save('short.bdae', data[:30])
)"));
    // Indices equal to their record counts, patched in the loaded layout by field search.
    ASSERT_TRUE(runWriter(dir, R"(
for label, build in [
    ('effect_index', lambda s: (s.add_effect('e'), s.add_material('m', 1))),
    ('morph_target', lambda s: (s.add_geometry('g'), s.add_morph('mo', [1]))),
    ('image_index', lambda s: (s.add_image('i', 'i.png'), s.add_effect('e'), s.add_material('m', 0, [], 1))),
    ('texture_image', lambda s: (s.add_image('i', 'i.png'), s.add_effect('e'), s.add_material('m', 0, [('t', 12, 1)]))),
]:
    s = SceneFile()
    build(s)
    save(label + '.bdae', s.tobytes())
s = SceneFile()
s.animations.append(('a', [(2, None), (2, None)], [(1, 0, 2, NONE, NONE)]))
save('sampler_source.bdae', s.tobytes())
)"));
    // With the good file cached, the count starts at 1, and every refusal below must leave it
    // there.
    ASSERT_NE(manager->get(path("good.bdae").c_str(), true), nullptr);
    const struct
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"magic.bdae", "not a BRES image"},
        {"table_too_big.bdae", "relocation table larger than the file"},
        {"table_wraps.bdae", "relocation table larger than the file"},
        {"entry_outside.bdae", "relocation entry outside the image"},
        {"target_outside.bdae", "target outside the image"},
        {"target_in_table.bdae", "target outside the image"},
        {"twice.bdae", "relocated twice"},
        {"long_name.bdae", "longer than 256 bytes"},
        {"short.bdae", "shorter than its header"},
        {"effect_index.bdae", "material names no effect"},
        {"morph_target.bdae", "morph target names no geometry"},
        {"image_index.bdae", "material names no image"},
        {"texture_image.bdae", "texture parameter names no image"},
        {"sampler_source.bdae", "sampler names no source"},
    };
    for (const auto& c : cases)
    {
        tessim_test::RecordingLogger log;
        // Each damaged file must give null, log its own message and leave the cache unchanged.
        EXPECT_EQ(manager->get(path(c.file).c_str(), true), nullptr) << c.file;
        EXPECT_TRUE(log.contains(c.message)) << c.file << ": " << log.text();
        EXPECT_EQ(manager->getLoadedFileCount(), 1u) << c.file;
    }
}

// References below the header and table are kept; those past them lose the table's bytes.
TEST_F(ResFiles, OffsetsBeforeAndAfterTheTable)
{
    // The root's field 20 points at the image's name record, a place past the relocation table.
    ASSERT_TRUE(runWriter(dir, R"(
w = ImageWriter()
root = w.block(148)
root.ptr(0, w.text('0,0,0,662'))
root.ptr(20, w.name_record)
w.set_root(root)
data = bytearray(w.tobytes())
save('plain.bdae', data)
)"));
    CResFile* file = manager->get(path("plain.bdae").c_str(), true);
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> stored = tessim_test::readAll(path("plain.bdae"));
    u32 n = 0;
    // The relocation count sits at byte 16 of the stored file.
    std::memcpy(&n, &stored[16], 4);
    const res::Ref root = file->getRoot();
    // The stored root offset, read from bytes 32 and 33, minus the table's 4 n bytes equals the
    // loaded offset. References past the table are moved down by the table's size.
    EXPECT_EQ(root.offset + 4 * n, stored[32] | (stored[33] << 8)) << "stored offset less the table";
    // The loaded image is the file without its relocation table.
    EXPECT_EQ(file->getImage().size() + 4 * n, stored.size());
    // The header itself is addressed unshifted.
    EXPECT_EQ(file->getImage().header().u32At(8), 40u);
    EXPECT_EQ(root.refAt(20).u32At(0), 0u) << "an empty name record";
}

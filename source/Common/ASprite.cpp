/*
 * Loads a sprite sheet whole into a byte buffer padded to whole words, checks it once, and then
 * answers every query by reading little-endian fields straight out of that buffer. Load reads the
 * bytes through the registry's file system and passes them to LoadFromMemory, which copies and
 * validates them, and empties the buffer again when they are refused. record and aframeRecord turn
 * a header table offset and an index into a pointer only when the whole record lies inside the
 * file, and the getters answer 0 when it does not. The shared material and its texture parameter
 * id are file-level state, built on first need for the registry's driver and kept until
 * ReleaseSharedMaterial.
 */
#include "ASprite.h"
#include "Root.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace ostrel;

namespace
{
// The renderer name is what buildMaterial looks up first, so a renderer made by an earlier build
// on the same driver is found again instead of being made twice.
const char* const kRendererName = "MaterialRendererforTssim#1";
const char* const kShaderName = "ShaderforTssim#1";

// Shared by every ASprite: the material, the driver it was built for, and the id of its texture
// parameter (0xffff when there is no material or no such parameter).
boost::intrusive_ptr<video::CMaterial> s_material;
video::IVideoDriver* s_materialDriver = nullptr;
u16 s_textureParameter = 0xffff;

// Little-endian readers. s16At sign-extends, so bytes FE FF give -2, while u16At gives 65534 for
// the same bytes.
int s16At(const unsigned char* p)
{
    return static_cast<s16>(static_cast<u16>(p[0] | (p[1] << 8)));
}
int u16At(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}
// The bytes are joined as unsigned 32-bit values first, so shifting the top byte into place never
// overflows a signed int.
int s32At(const unsigned char* p)
{
    return static_cast<s32>(static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) |
                            (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24));
}

// Null before the registry exists; GetSharedMaterial then builds nothing and tries again on a
// later call.
video::IVideoDriver* rootDriver()
{
    Root* root = Root::msSingleton;
    return root ? root->m_pVideoDriver : nullptr;
}

// Builds the sprite material for `driver`: texture times vertex colour, standard alpha blending,
// depth test "less" without depth writes, no culling. A renderer of that name made earlier on the same
// driver (the material was let go and is needed again) is used as it is.
boost::intrusive_ptr<video::CMaterial> buildMaterial(video::IVideoDriver* driver)
{
    video::CMaterialRendererManager& renderers = driver->getMaterialRendererManager();
    u16 id = renderers.getId(kRendererName);
    // 0xffff is the manager's answer for an unknown name; only then are a shader and a renderer
    // built.
    if (id == 0xffff)
    {
        boost::intrusive_ptr<const video::IShader> shader;
        // Only a driver whose type has one of the low three bits set is asked for a fixed-function
        // shader manager; otherwise, or when the cast fails, the pass is added with a null shader.
        video::CFixedGLShaderManager* shaders =
            (driver->getDriverType() & 7)
                ? dynamic_cast<video::CFixedGLShaderManager*>(driver->getShaderManager())
                : nullptr;
        if (shaders)
        {
            video::SFixedGLShaderVertexState vertex;
            vertex.setShadeModel(video::ESM_SMOOTH);
            video::SFixedGLShaderFragmentState fragment;
            fragment.setActiveUnitCount(1);
            fragment.TexEnv[0].EnvMode = video::ETEM_MODULATE;
            shader = shaders->createShader(kShaderName, vertex, fragment);
        }
        // On failure null is returned, so s_material stays empty and the next GetSharedMaterial
        // call that finds a driver builds again.
        if (!renderers.beginMaterialRenderer(kRendererName, true))
        {
            std::printf(
                "Error, a meterial renderer of this name already exists...\nThe scene won't be created.");
            return nullptr;
        }
        renderers.beginTechnique("Technique#1", true);
        const video::detail::renderpass::SRenderState state(0x08FF0076u, 0x00090007u, 0, 1.f, 1.f, 0.f, 1.f,
                                                            1.f);
        renderers.addRenderPass(shader, 0xffffffffu, state);
        renderers.endTechnique(true, 0);
        id = renderers.endMaterialRenderer();
        // An id of 0xffff from endMaterialRenderer means no renderer was registered; null is
        // returned the same way.
        if (id == 0xffff) return nullptr;
    }
    return video::CMaterial::allocate(renderers.get(id), nullptr);
}
} // namespace

void ASprite::ReleaseTexture(TexturePtr& texture)
{
    if (!texture) return;
    // The name is copied before the reset, since the string belongs to the texture object that the
    // reset may free.
    const std::string name = texture->getName().c_str();
    texture.reset();
    Root* root = Root::msSingleton;
    if (root && root->m_pTextureManager)
        root->m_pTextureManager->remove(root->m_pTextureManager->getId(name.c_str()), false);
}

// Builds the shared material at once when a driver is already registered; otherwise the first bind
// in a paint builds it.
ASprite::ASprite() : m_fileSize(0), m_badIndexReported(false)
{
    GetSharedMaterial();
}

// Clears whatever texture the shared material holds (not only this sheet's) before releasing this
// sheet's own, so that the material is not one of its holders when ReleaseTexture asks the manager
// to remove it.
ASprite::~ASprite()
{
    m_data.clear();
    clearCurTexture();
    ReleaseTexture(m_texture);
}

const boost::intrusive_ptr<video::CMaterial>& ASprite::GetSharedMaterial()
{
    video::IVideoDriver* driver = rootDriver();
    // When buildMaterial fails, s_material stays null and every later call with a driver tries to
    // build again.
    if (!s_material && driver)
    {
        s_material = buildMaterial(driver);
        s_materialDriver = driver;
        s_textureParameter =
            s_material ? s_material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0) : 0xffff;
    }
    return s_material;
}

void ASprite::ReleaseSharedMaterial()
{
    s_material.reset();
    s_materialDriver = nullptr;
    s_textureParameter = 0xffff;
}

int ASprite::clearCurTexture()
{
    if (!s_material) return 0;
    // With no known texture parameter the material is left as it is, yet 1 is still returned.
    if (s_textureParameter != 0xffff)
        s_material->setParameter(s_textureParameter, 0, boost::intrusive_ptr<video::ITexture>());
    return 1;
}

void ASprite::Load(const char* fileName)
{
    Root* root = Root::msSingleton;
    io::IReadFile* file = nullptr;
    // Each link is checked because Load can run before the registry, device or file system exists.
    if (fileName && root && root->m_pDevice && root->m_pDevice->getFileSystem())
        file = root->m_pDevice->getFileSystem()->createAndOpenFile(fileName);
    if (!file)
    {
        os::Printer::log("Could not open sprite sheet", fileName ? fileName : "(null)", ELL_ERROR);
        // The name is kept even on failure so that later bad-index reports can name the sheet.
        m_name = fileName ? fileName : "";
        return;
    }
    const s32 size = file->getSize();
    // The size is checked before anything is allocated, so a negative or huge size from the file
    // system never reaches the vector.
    if (size < 0 || size > MAX_FILE_SIZE)
    {
        os::Printer::log("Sprite sheet too large", fileName, ELL_ERROR);
        file->drop();
        m_name = fileName;
        return;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // A zero-byte file skips the read; got and size are then both 0, so it goes on to
    // LoadFromMemory, which refuses it as shorter than its header.
    const s32 got = size ? file->read(bytes.data(), static_cast<u32>(size)) : 0;
    file->drop();
    if (got != size)
    {
        os::Printer::log("Could not read sprite sheet", fileName, ELL_ERROR);
        m_name = fileName;
        return;
    }
    LoadFromMemory(bytes.data(), bytes.size(), fileName);
}

bool ASprite::LoadFromMemory(const unsigned char* data, size_t size, const char* fileName)
{
    // All earlier state is dropped first, so a refused load leaves the sheet empty rather than
    // still holding the previous sheet.
    m_name = fileName ? fileName : "";
    m_data.clear();
    m_fileSize = 0;
    m_badIndexReported = false;
    if (!data || size > MAX_FILE_SIZE)
    {
        os::Printer::log("Sprite sheet refused: no data or too large", m_name.c_str(), ELL_ERROR);
        return false;
    }
    // Held rounded up to whole words, the bytes past the file zero.
    m_data.assign((size + 3) & ~static_cast<size_t>(3), 0);
    // For example 57 bytes are held in 60, the last three zero; word and record still bound their
    // reads by m_fileSize, not by the padded length.
    if (size) std::memcpy(m_data.data(), data, size);
    m_fileSize = size;
    std::string why;
    if (!validate(why))
    {
        os::Printer::log(("Sprite sheet refused: " + why).c_str(), m_name.c_str(), ELL_ERROR);
        // Emptying m_data makes IsLoaded false, which is what turns the queries and paints into
        // no-ops.
        m_data.clear();
        m_fileSize = 0;
        return false;
    }
    return true;
}

// The byte offset is index times four, and a word reaching past m_fileSize reads as 0: word 14
// needs bytes 56 to 59, so a 56-byte file answers 0 for it.
unsigned int ASprite::word(int index) const
{
    const size_t at = static_cast<size_t>(index) * 4;
    if (at + 4 > m_fileSize) return 0;
    return static_cast<u32>(s32At(&m_data[at]));
}

// Offsets are unsigned and the sum is formed in 64 bits, so a huge header offset or index cannot
// wrap round to an address inside the file; offset 100, index 3 and size 10 ask for bytes 130 to
// 139.
const unsigned char* ASprite::record(int offsetWord, int size, long long index) const
{
    if (index < 0 || m_fileSize < HEADER_SIZE) return nullptr;
    const unsigned long long at = word(offsetWord) + static_cast<unsigned long long>(index) * size;
    if (at + size > m_fileSize) return nullptr;
    return &m_data[at];
}

// The animation record holds its frame count as an s16 at 0 and its first animation-frame index at
// 2; with count 3 and first 10, aframe 2 maps to record 12, and aframe 3 is refused.
const unsigned char* ASprite::aframeRecord(int anim, int aframe) const
{
    const unsigned char* a = record(WORD_ANIMS, ANIM_SIZE, anim);
    if (!a || aframe < 0 || aframe >= s16At(a)) return nullptr;
    return record(WORD_AFRAMES, AFRAME_SIZE, static_cast<long long>(s16At(a + 2)) + aframe);
}

namespace
{
// Half-open ranges of record indices, merged so that every index they cover is visited once.
typedef std::vector<std::pair<long long, long long>> Ranges;
// Sorted by start, each range that begins at or before the end of the last kept one is folded into
// it, in place: [0,3), [2,5), [5,6), [8,9) become [0,6), [8,9).
void mergeRanges(Ranges& ranges)
{
    std::sort(ranges.begin(), ranges.end());
    size_t out = 0;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        if (out > 0 && ranges[i].first <= ranges[out - 1].second)
            ranges[out - 1].second = std::max(ranges[out - 1].second, ranges[i].second);
        else
            ranges[out++] = ranges[i];
    }
    ranges.resize(out);
}
} // namespace

// A table offset past the end gives 0 instead of a negative count; a 100-byte file with the table
// at 40 and 9-byte records has room for 6.
long long ASprite::recordCapacity(int offsetWord, int size) const
{
    const unsigned long long at = word(offsetWord);
    return at > m_fileSize ? 0 : static_cast<long long>((m_fileSize - at) / size);
}

bool ASprite::validate(std::string& why) const
{
    if (m_fileSize < HEADER_SIZE)
    {
        why = "shorter than its header";
        return false;
    }
    // Each table must start inside the file; an offset equal to the file size passes and gives an
    // empty table.
    static const int tables[] = {WORD_MODULES, WORD_FRAMES, WORD_FMODULES, WORD_ANIMS, WORD_AFRAMES};
    for (int t : tables)
        if (word(t) > m_fileSize)
        {
            why = "a table offset lies past the end of the file";
            return false;
        }
    // The count is read signed so that a word with its top bit set is refused instead of being
    // taken as a huge count.
    const s32 anims = static_cast<s32>(word(WORD_ANIM_COUNT));
    if (anims < 0)
    {
        why = "negative number of animations";
        return false;
    }
    if (anims > recordCapacity(WORD_ANIMS, ANIM_SIZE))
    {
        why = "the animation table does not fit the file";
        return false;
    }
    // Animations, frames and their modules share records freely, so walking every animation's frames
    // and every frame's modules costs their product. Ranges are checked arithmetically instead, and each
    // record they reach is read once: the work grows with the file, not with how often records are shared.
    const long long aframeCount = recordCapacity(WORD_AFRAMES, AFRAME_SIZE);
    Ranges aframes;
    for (s32 a = 0; a < anims; ++a)
    {
        const unsigned char* rec = record(WORD_ANIMS, ANIM_SIZE, a);
        const long long first = s16At(rec + 2), count = s16At(rec);
        // An animation with a count of zero or less is skipped, since aframeRecord refuses every
        // aframe of such an animation anyway.
        if (count <= 0) continue;
        // first comes from an s16 and can be negative; first plus count must stay inside the
        // table's capacity.
        if (first < 0 || first + count > aframeCount)
        {
            why = "an animation's frames do not fit the file";
            return false;
        }
        aframes.push_back(std::make_pair(first, first + count));
    }
    mergeRanges(aframes);
    const long long frameCount = recordCapacity(WORD_FRAMES, FRAME_SIZE);
    // Frame indices are read as 16-bit unsigned values, so at most 65536 flags are needed; a
    // smaller table sizes the vector to frameCount, and the frameCount check below keeps every
    // index inside it.
    std::vector<bool> frameSeen(static_cast<size_t>(std::min<long long>(frameCount, 65536)), false);
    std::vector<int> frames;
    for (const auto& range : aframes)
        for (long long j = range.first; j < range.second; ++j)
        {
            // record cannot be null here, since every j lies inside the animation-frame table
            // checked above.
            const int frame = u16At(record(WORD_AFRAMES, AFRAME_SIZE, j));
            if (frame >= frameCount)
            {
                why = "an animation shows a frame the file does not hold";
                return false;
            }
            // Each distinct frame is collected once, so a frame shown by many animations has its
            // modules checked once.
            if (!frameSeen[frame])
            {
                frameSeen[frame] = true;
                frames.push_back(frame);
            }
        }
    const long long fmoduleCount = recordCapacity(WORD_FMODULES, FMODULE_SIZE);
    Ranges fmodules;
    for (int frame : frames)
    {
        const unsigned char* rec = record(WORD_FRAMES, FRAME_SIZE, frame);
        // Read as GetFrame reads them: the module count as an s16 at 0 and the first frame-module
        // index as an s32 at 20.
        const long long modules = s16At(rec), first = s32At(rec + 20);
        if (modules <= 0) continue;
        if (first < 0 || first + modules > fmoduleCount)
        {
            why = "a frame places modules the file does not hold";
            return false;
        }
        fmodules.push_back(std::make_pair(first, first + modules));
    }
    mergeRanges(fmodules);
    const long long moduleCount = recordCapacity(WORD_MODULES, MODULE_SIZE);
    // Each frame-module record starts with a u16 module index, which must name a module the file
    // holds.
    for (const auto& range : fmodules)
        for (long long k = range.first; k < range.second; ++k)
            if (u16At(record(WORD_FMODULES, FMODULE_SIZE, k)) >= moduleCount)
            {
                why = "a frame places modules the file does not hold";
                return false;
            }
    return true;
}

// m_badIndexReported is mutable so that const queries and paints can set it; LoadFromMemory clears
// it, so each load can log one report.
void ASprite::reportBadIndex(const char* what, int index) const
{
    if (m_badIndexReported) return;
    m_badIndexReported = true;
    char text[160];
    std::snprintf(text, sizeof text, "Sprite sheet %s has no %s %d", m_name.c_str(), what, index);
    os::Printer::log(text, ELL_ERROR);
}

int ASprite::GetNumberOfAnims() const
{
    return IsLoaded() ? static_cast<s32>(word(WORD_ANIM_COUNT)) : 0;
}

int ASprite::GetNumberOfAFrames(int anim) const
{
    // The anim test keeps out records that fit the file but lie past the animation count; a
    // negative anim is refused by record.
    const unsigned char* a = anim < GetNumberOfAnims() ? record(WORD_ANIMS, ANIM_SIZE, anim) : nullptr;
    return a ? s16At(a) : 0;
}

int ASprite::GetAFrameTime(int anim, int aframe) const
{
    const unsigned char* af = aframeRecord(anim, aframe);
    return af ? u16At(af + 2) : 0;
}

int ASprite::GetFrameFromAFrame(int anim, int aframe) const
{
    const unsigned char* af = aframeRecord(anim, aframe);
    return af ? u16At(af) : 0;
}

// Sums the aframe times; an unknown animation has a count of 0 and so a duration of 0.
int ASprite::GetAnimDuration(int anim) const
{
    const int n = GetNumberOfAFrames(anim);
    int total = 0;
    for (int j = 0; j < n; ++j)
        total += GetAFrameTime(anim, j);
    return total;
}

// All zero when the frame record lies outside the file; otherwise fields come from byte offsets 0,
// 4, 8, 12, 16 and 20.
ASprite::SFrame ASprite::GetFrame(int frame) const
{
    SFrame f = {0, 0, 0, 0, 0, 0};
    const unsigned char* rec = record(WORD_FRAMES, FRAME_SIZE, frame);
    if (!rec) return f;
    f.moduleCount = s16At(rec);
    f.left = s32At(rec + 4);
    f.top = s32At(rec + 8);
    f.right = s32At(rec + 12);
    f.bottom = s32At(rec + 16);
    f.firstModule = s32At(rec + 20);
    return f;
}

ASprite::SRect ASprite::GetFrameBoundingRect(int frame) const
{
    const SFrame f = GetFrame(frame);
    SRect r = {f.left, f.top, f.right, f.bottom};
    return r;
}

// Module record: x, y, w and h are s16 values at offsets 2, 4, 6 and 8; out is left untouched when
// the record lies outside the file.
bool ASprite::module(int index, SModule& out) const
{
    const unsigned char* rec = record(WORD_MODULES, MODULE_SIZE, index);
    if (!rec) return false;
    out.x = s16At(rec + 2);
    out.y = s16At(rec + 4);
    out.w = s16At(rec + 6);
    out.h = s16At(rec + 8);
    return true;
}

int ASprite::GetModuleWidth(int index) const
{
    SModule m;
    return module(index, m) ? m.w : 0;
}

int ASprite::GetModuleHeight(int index) const
{
    SModule m;
    return module(index, m) ? m.h : 0;
}

void ASprite::SetTexture(const char* fileName)
{
    Root* root = Root::msSingleton;
    TexturePtr texture;
    if (fileName && root && root->m_pTextureManager)
        texture = root->m_pTextureManager->getTexture(fileName, nullptr);
    // A failed lookup is logged and still replaces the current texture with null, unless the
    // current one is already null.
    if (!texture) os::Printer::log("Sprite sheet texture missing", fileName ? fileName : "(null)", ELL_ERROR);
    // The same texture is kept without releasing it, so it is never released and fetched again.
    if (texture == m_texture) return;
    ReleaseTexture(m_texture);
    m_texture = texture;
}

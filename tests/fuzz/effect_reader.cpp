// The effect reader on arbitrary bytes: a file it accepts is played for a few steps (emission,
// particles, affectors, clones) and scaled; a file it refuses leaves no emitter behind. Without a
// device the emitters stand alone, which keeps every input independent of the others.
#include "Efflib/EffectImpl.h"
#include "Efflib/IEmitter.h"
#include "ostrel/io/CMemoryReadFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    std::srand(1);
    char* copy = new char[size + 1];
    if (size) std::memcpy(copy, data, size);
    ostrel::io::IReadFile* file =
        new ostrel::io::CMemoryReadFile(copy, static_cast<ostrel::s32>(size), "fuzz.beff", true);
    EffectImpl* effect = new EffectImpl();
    if (effect->LoadEffect(file))
    {
        if (effect->m_emitters.size() > EffectImpl::MAX_EMITTERS) std::abort();
        for (int step = 0; step < 3; ++step)
            for (IEmitter* emitter : effect->m_emitters)
            {
                emitter->update(40);
                if (emitter->GetParticles().size() > IEmitter::MAX_PARTICLES) std::abort();
            }
        effect->SetScale(ostrel::core::vector3df(2, 2, 2));
        effect->SetPosition(ostrel::core::vector3df(1, 2, 3));
        (void)effect->IsFinished();
    }
    else if (!effect->m_emitters.empty() || !effect->m_nodes.empty())
        std::abort();
    delete effect;
    file->drop();
    return 0;
}

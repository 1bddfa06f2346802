/*
 * Holds up to 30 OpenAL sources with an in-use flag each. Lending and return are linear scans over
 * the first m_count entries.
 */
#include "Sounds/SourcesPool.h"

#include "Sounds/SoundLog.h"
#include <AL/al.h>

CSourcesPool g_OpenAlSourcesPool;

void CSourcesPool::GenerateSources()
{
    // A second call does nothing while sources exist; DestroySources resets the count so they can
    // be made again.
    if (m_count != 0) return;
    alGetError();
    for (int i = 0; i < MAX_SOURCES; ++i)
    {
        ALuint source = 0;
        alGenSources(1, &source);
        // Stops at the first failure, so m_count is the number of sources actually made.
        if (alGetError() != AL_NO_ERROR) break;
        m_sources[m_count] = source;
        m_inUse[m_count] = false;
        ++m_count;
    }
    // Only a short pool is worth a line on the console.
    if (m_count < MAX_SOURCES) SoundLog("Only %d of %d sound sources could be made\n", m_count, MAX_SOURCES);
}

void CSourcesPool::DestroySources()
{
    for (int i = 0; i < m_count; ++i)
    {
        alGetError();
        alDeleteSources(1, &m_sources[i]);
        if (ALenum err = alGetError()) SoundLog("alDeleteSources error %d\n", err);
        m_inUse[i] = false;
    }
    m_count = 0;
}

// The name is unused; the first free source in index order is lent.
uint32_t CSourcesPool::GetNextAvailableSource(const char*)
{
    for (int i = 0; i < m_count; ++i)
        if (!m_inUse[i])
        {
            m_inUse[i] = true;
            return m_sources[i];
        }
    SoundLog("not enough source ID !!");
    return NO_SOURCE;
}

void CSourcesPool::ReleaseSource(uint32_t source)
{
    for (int i = 0; i < m_count; ++i)
        if (m_sources[i] == source) m_inUse[i] = false;
}

int CSourcesPool::GetFreeCount() const
{
    int n = 0;
    for (int i = 0; i < m_count; ++i)
        n += m_inUse[i] ? 0 : 1;
    return n;
}

#pragma once
// The OpenAL sources that every loaded effect borrows while it plays: 30, created when the engine starts.
#include <cstdint>

class CSourcesPool
{
public:
    enum
    {
        MAX_SOURCES = 30
    };
    static const uint32_t NO_SOURCE = 0xFFFFFFFFu;

    void GenerateSources();
    void DestroySources();
    // The first free source in index order, now lent out; NO_SOURCE when none is free.
    uint32_t GetNextAvailableSource(const char* name);
    void ReleaseSource(uint32_t source);

    int GetCount() const { return m_count; }
    int GetFreeCount() const;

private:
    uint32_t m_sources[MAX_SOURCES] = {};
    bool m_inUse[MAX_SOURCES] = {};
    int m_count = 0;
};

extern CSourcesPool g_OpenAlSourcesPool;

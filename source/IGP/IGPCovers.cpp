// The covers' resting places and their drawing, nearer covers on top.
#include "IGP.h"
#include "IGPCoverFlow.h"

#include <cmath>
#include <cstdlib>

// d 1 gives 120, d 3 gives 220 and d −2 gives −170: 120 for the neighbour, then 50 for each
// further place, mirrored to the left.
float IGPRestingX(int d)
{
    if (d == 0) return 0;
    const int a = std::abs(d);
    const float x = a == 1 ? 120.0f : 120.0f + 50.0f * static_cast<float>(a - 1);
    return d < 0 ? -x : x;
}

// Puts every cover straight at its rest with no motion; here the shade uses the whole distance
// from the centre, not the part beyond 60.
void IGP::InitCoverStartPositions()
{
    if (!m_coverPos) return;
    int* count = nullptr;
    ListOfView(m_currentViewId, count);
    const int s = GetGameIndex();
    for (int i = 0; i < *count && i < MaxGames; ++i)
    {
        const int d = i - s;
        const float x = IGPRestingX(d);
        m_coverPos[2 * i] = x;
        m_coverPos[2 * i + 1] = 0;
        m_coverAngle[i] = d == 0 ? 0.0f : (d < 0 ? 55.0f : -55.0f);
        m_coverScale[i] = d == 0 ? 1.3f : 1.0f;
        m_coverShade[i] = parabolic(static_cast<float>(static_cast<int>(std::fabs(x))), 240, 1, 0);
    }
}

void IGP::paintCover(int i)
{
    int* count = nullptr;
    IGPGame** list = ListOfView(m_currentViewId, count);
    if (i < 0 || i >= *count || !list[i] || !m_coverPos) return;
    IGPTexture* splash = list[i]->GetSplash();
    if (!splash) return;
    float shade = m_coverShade[i];
    // The shade is clamped to 0..1; a shade of 0.5 passes 0.9 as the first shade argument.
    shade = shade < 0 ? 0 : (shade > 1 ? 1 : shade);
    splash->paint(m_coverPos[2 * i], m_coverPos[2 * i + 1], 1.0f, m_coverScale[i], m_coverAngle[i],
                  0.8f + 0.2f * shade, shade, true);
}

#pragma once
// One encoded picture (PNG or JPEG) as a square power-of-two GL ES texture, drawn as a cover with its mirror
// image; each draw leaves the cover's hit box in view coordinates. Also the easing functions of the cover
// animation and the small projection helpers the catalogue's views use.

class IGPTexture
{
public:
    struct Corner
    {
        float x, y, z, w;
    };

    // format: 0 RGBA bytes, 2 RGB bytes, 3 RGBA 5-5-5-1. Bytes that do not decode leave an invalid texture.
    IGPTexture(const char* data, int length, bool landscape, int format);
    ~IGPTexture();
    IGPTexture(const IGPTexture&) = delete;
    IGPTexture& operator=(const IGPTexture&) = delete;

    bool IsValid() const { return m_textureName != 0; }
    void paint(float x, float y, float z, float scale, float angle, float alpha, float grey, bool reflection,
               float stretch = 0.0f);
    void calcCollisionBox();
    bool pointInRect(float x, float y) const;

    float m_width = 0;
    float m_height = 0;
    bool m_landscape = false;
    unsigned m_textureName = 0;
    int m_side = 0;
    Corner m_corner[4] = {};
    int m_byteSize = 0;
    static int totalUsedMemory;
};

// Whether hit tests may find covers (false while the catalogue closes).
void IGPTextureSetHitTesting(bool enabled);

bool gluProject(float objX, float objY, float objZ, const float modelView[16], const float projection[16],
                const int viewport[4], float* winX, float* winY, float* winZ);
float lineal(float t, float T, float a, float b);
float parabolic(float t, float T, float a, float b);
float blendDif(float a, float b);
bool pointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy);

// Column-major 4 x 4 matrices multiplied onto the current GL matrix, as the fixed-function calls would.
void IGPFrustum(float l, float r, float b, float t, float n, float f);
void IGPOrtho(float l, float r, float b, float t, float n, float f);
void IGPTranslate(float x, float y, float z);
void IGPScale(float x, float y, float z);
void IGPRotateY(float degrees);

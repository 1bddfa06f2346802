#pragma once
// The overlay's 2D drawing: a 480 x 320 landscape layout with y downwards, turned onto the 320 x 480 portrait
// GL view. Clip rectangle, colour, image regions under eight transforms, rectangles, lines, triangles,
// scaling and rotation about a point and a 3D pass, over the fixed-function pipeline in 16.16 fixed point.
#include <cstdint>

namespace orvane
{
class COrvaneImage;

enum : int
{
    kOvnAnchorHCenter = 1,
    kOvnAnchorVCenter = 2,
    kOvnAnchorRight = 8,
    kOvnAnchorBottom = 32,
};

// Transform number to its bits: 1 mirror horizontally, 2 mirror vertically, 4 quarter turn; -1 outside 0..7.
int TransformToFlag(int transform);

// Cohen-Sutherland against the rectangle [left, right) x [top, bottom); false when nothing is left.
bool ClipLine(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom);

class COrvaneGraphics
{
public:
    virtual ~COrvaneGraphics() {}
    virtual void SetClip(int x, int y, int w, int h);
    virtual void ResetClip();
    virtual void SaveClip();
    virtual void LoadClip();
    virtual unsigned ToNativeColor(unsigned) { return 0; }
    virtual unsigned ToRGB24Color(unsigned) { return 0; }
    virtual void SetPixel(int, int, unsigned) {}
    virtual void DrawRegion(COrvaneImage* image, int sx, int sy, int w, int h, int transform, int x, int y,
                            unsigned flags);
    virtual void DrawImage(COrvaneImage* image, int x, int y, int anchor);
    virtual void DrawRegion_NoClip_NoTranslat(COrvaneImage*, int, int, int, int, int, int, int, unsigned) {}
    virtual void FillRect(int, int, int, int) {}
    virtual void DrawArc(int, int, int, int) {}
    virtual void DrawLine(int x1, int y1, int x2, int y2);
    virtual void DrawLine_NoClip_NoTranslat(int, int, int, int) {}
    virtual void DrawCircle(int, int, int) {}
    virtual void FillCircle(int, int, int) {}
    virtual void FillTriangle(int, int, int, int, int, int) {}
    virtual void BeginDraw2D(int, int) {}
    virtual void EndDraw2D() {}
    virtual void BeginScale(float, float, int, int) {}
    virtual void EndScale() {}
    virtual void BeginScaleIn3D(float, float, int, int) {}
    virtual void EndScaleIn3D() {}
    virtual void EnableBatch(bool) {}
    virtual void BeginDraw3D() {}
    virtual void EndDraw3D() {}
    virtual void BeginRotate(float, int, int) {}
    virtual void EndRotate() {}
    virtual void FillHLineT() {}

    int16_t m_clipLeft = 0;
    int16_t m_clipTop = 0;
    int16_t m_clipRight = 480;
    int16_t m_clipBottom = 320;
    int16_t m_savedLeft = 0;
    int16_t m_savedTop = 0;
    int16_t m_savedRight = 480;
    int16_t m_savedBottom = 320;
    int16_t m_translateX = 0;
    int16_t m_translateY = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_scaleOriginX = 0;
    float m_scaleOriginY = 0;
    // ARGB; screens write it directly before FillRect, DrawLine and FillTriangle.
    uint32_t m_color = 0xff000000;
    // Set: images are tinted with m_color. Clear: every image draw first makes m_color opaque white.
    bool m_bUseColor = false;
    // Set: every unbatched image draw adds a faint, mirrored, half-height copy below the image.
    bool m_bDrawReflection = false;
};

class COrvaneGraphicsGL : public COrvaneGraphics
{
public:
    static const int kGroups = 32;
    static const int kQuadsPerGroup = 512;

    COrvaneGraphicsGL();
    void DrawRegion(COrvaneImage* image, int sx, int sy, int w, int h, int transform, int x, int y,
                    unsigned flags) override;
    void DrawRegion_NoClip_NoTranslat(COrvaneImage* image, int sx, int sy, int w, int h, int transform, int x,
                                      int y, unsigned flags) override;
    void FillRect(int x, int y, int w, int h) override;
    void DrawLine_NoClip_NoTranslat(int x1, int y1, int x2, int y2) override;
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    void BeginDraw2D(int width, int height) override;
    void EndDraw2D() override;
    void BeginScale(float sx, float sy, int cx, int cy) override;
    void EndScale() override;
    void BeginScaleIn3D(float sx, float sy, int cx, int cy) override;
    void EndScaleIn3D() override;
    void EnableBatch(bool on) override { m_batch = on; }
    void BeginDraw3D() override;
    void EndDraw3D() override;
    void BeginRotate(float degrees, int cx, int cy) override;
    void EndRotate() override;

    bool IsBatching() const { return m_batch; }
    int GetGroupCount() const { return m_groupCount; }
    int GetGroupQuadCount(int group) const { return m_groups[group].quads; }
    int GetDepth() const { return m_depth; }

private:
    struct Group
    {
        int32_t positions[kQuadsPerGroup * 4 * 3];
        int32_t coords[kQuadsPerGroup * 4 * 2];
        uint16_t texture;
        uint16_t quads;
        uint32_t color;
    };
    void DrawBatch();
    // The z of the next shape; moves on by 1/256 while batching.
    int32_t NextDepth();
    void CarryClipIntoScale(float sx, float sy, float tx, float ty);

    Group m_groups[kGroups];
    int m_groupCount = 0;
    uint16_t m_indices[kQuadsPerGroup * 6];
    int32_t m_depth = 0;
    bool m_batch = false;
};

// Resets the GL state once when the host starts: flat 2D over the whole 320 x 480 view, and the model-view
// stack back at its bottom entry whatever depth the game left it at.
class COrvaneGL3DCamera;
class COrvaneGlRenderer
{
public:
    void Init(void* host, COrvaneImage* image);
    void InvertAspect(void* host, COrvaneImage* image) { Init(host, image); }
    void* m_host = nullptr;
    COrvaneGL3DCamera* m_camera = nullptr;
};

// A fixed view description nothing reads; kept because the host owns one.
class COrvaneGL3DCamera
{
public:
    virtual ~COrvaneGL3DCamera() {}
    virtual void Update(int) {}
    void Init(void* host, bool);
    void* m_host = nullptr;
    int32_t m_view[2][16] = {};
    int m_width = 0;
    int m_height = 0;
};

class COrvaneDisplay
{
public:
    bool InitializeScreen() { return true; }
    int GetDisplayMode() const { return 0; }
    int m_displayMode = 1;
};
} // namespace orvane

#pragma once
// The game's drawable 2D object: a sprite sheet shared through a cache by name, a texture of its own, a
// paint effect, and the playback state and screen position of every animation of the sheet.
#include "ASprite.h"
#include "ostrel/video/CTextureManager.h"
#include <map>
#include <memory>
#include <string>

class AnimObject2D
{
public:
    // One entry of the sheet cache: the number of objects holding the sheet, and the sheet while any does.
    struct ASpriteCnt
    {
        int count;
        ASprite* sprite;
    };

    AnimObject2D();
    virtual ~AnimObject2D();
    AnimObject2D(const AnimObject2D&) = delete;
    AnimObject2D& operator=(const AnimObject2D&) = delete;

    // Loads the texture and takes the sheet from the cache. 0 (logged) when the texture cannot be had:
    // the object then stays unloaded and paints nothing.
    virtual int Load(const char* sheetFile, const char* textureFile);
    // A sheet of its own, outside the cache, and no texture: the object stays unloaded for drawing.
    virtual int LoadFullPath(const char* sheetFile, const char* unused);
    virtual void Unload();
    virtual void Update(float dt);
    virtual void Update(float dt, int anim);
    virtual void DrawAll();
    virtual void Draw(int anim);

    void AddTime(float dt);
    void SetAnimation(int anim, int loops);
    bool HasEnded(int anim) const;
    int GetNumAnimations() const;
    void PaintFrame(int frame, float x, float y, int flags, ostrel::video::SColor colour);
    int GetModuleHeight(int module) const;
    int GetFrameWidth(int frame) const;
    int GetFrameHeight(int frame) const;
    RenderFX* GetRenderFX() { return &m_renderFX; }
    const TexturePtr& GetTexture() const { return m_texture; }
    ASprite* GetSprite() const { return m_pASprite; }
    bool IsLoaded() const { return m_texture != nullptr; }

    // The shared sheet of `fileName`, loaded on the first acquisition.
    static ASprite* AcquireSprite(const char* fileName);
    static void ReleaseSprite(const std::string& fileName);

    static std::map<std::string, ASpriteCnt> m_ASpriteRefCount;

    TexturePtr m_texture;
    ASprite* m_pASprite;
    int m_nCurAnim;
    std::unique_ptr<int[]> m_pAFrame;
    std::unique_ptr<unsigned int[]> m_pTime;
    std::unique_ptr<unsigned int[]> m_pLastTime;
    float m_fTickTime;
    std::unique_ptr<int[]> m_pLoop;
    std::unique_ptr<int[]> m_pPosX;
    std::unique_ptr<int[]> m_pPosY;
    RenderFX m_renderFX;
    std::unique_ptr<bool[]> m_pActive;
    bool m_bVisible;
    std::unique_ptr<int[]> m_pTicks;
    int m_nPaintFlags;

private:
    bool validAnim(int anim) const { return IsLoaded() && anim >= 0 && anim < m_nAnimCount; }

    // Number of animations the arrays were made for.
    int m_nAnimCount;
    // The sheet came from LoadFullPath and belongs to this object alone.
    bool m_bPrivateSheet;
};

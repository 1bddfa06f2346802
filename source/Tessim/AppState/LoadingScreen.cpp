/*
 * Draws the loading animation, made on first call into the caller's pointer, and the loading text
 * with cycling dots, centred on the 320-wide screen near its bottom.
 */
#include "AppState/LoadingScreen.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Root.h"
#include "Common/UString.h"
#include "TessimApp.h"

void DrawLoadingScreen(AnimObject2D*& anim, CTessimApp* app)
{
    if (!anim)
    {
        anim = new AnimObject2D();
        // A failed load still keeps and draws the object; its animations are set only on success.
        if (anim->Load("loading.bsprite", "loading.tga"))
        {
            anim->SetAnimation(0, -1);
            anim->SetAnimation(1, -1);
        }
    }
    anim->Update(static_cast<float>(app->GetTimeDiff()));
    if (anim->GetNumAnimations() > 0)
    {
        anim->m_pPosX[0] = 125;
        anim->m_pPosY[0] = 360;
    }
    anim->Draw(0);
    Root* root = Root::Get();
    CFont* font = root ? root->m_pFonts[0] : nullptr;
    if (!font) return;
    const unsigned short* text = root->GetString(112);
    static const unsigned short kDots[4][4] = {{0}, {'.', 0}, {'.', '.', 0}, {'.', '.', '.', 0}};
    unsigned short line[160];
    unsigned short format[5] = {'%', 's', '%', 's', 0};
    // The dot count cycles 0-3 with the load step; for example, step 6 gives two dots.
    const int dots = app->m_nInGameLoadStep % 4;
    // Skips the text if it plus three dots and the terminator would not fit the 160-slot line.
    if (_strlen(text) + 4 > static_cast<int>(sizeof(line) / sizeof(line[0]))) return;
    _sprintf(line, format, text, kDots[dots < 0 ? 0 : dots]);
    // Centred on the text width without dots, so the dots grow to the right.
    const int x = 160 - font->UpdateStringSize(text) / 2;
    font->DrawString(root->m_pGraphics, line, x, 445, 4);
}

// The shell's side of the promotion catalogue: it makes the catalogue with the platform's folders, country
// and device, and hands it frames and touches through the GL view.
#include "Common/Root.h"
#include "IGP.h"
#include "IGPCoverFlow.h"
#include "IGPLinkGrabber.h"
#include "IGPNetUpdater.h"
#include "IGPScreens.h"
#include "IGPSendInfo.h"
#include "IGPUtil.h"
#include "iPhone/ShareLink.h"
#include "iPhone/EAGLView.h"
#include "ostrel/IDevice.h"
#include "platform/Platform.h"

namespace
{
class CatalogueOnView : public CatalogueView
{
public:
    CatalogueOnView(const IGPEnvironment& env, int language) : Catalogue(env, language) {}
    // The tab screens are drawn every frame over whatever the catalogue drew (its covers on the cover tabs).
    bool MustRender() override { return Screens() != nullptr || Catalogue.MustRender() != 0; }
    int PaintIGP() override
    {
        int result = 0;
        if (Catalogue.MustRender())
        {
            Catalogue.SaveGameGL();
            result = Catalogue.PaintIGP();
            // The engine keeps its own record of the GL state: the game's state is back after every catalogue
            // frame, so what the engine draws over it (the screens, the shell's alerts) finds what it left.
            Catalogue.RestoreGameGL();
        }
        if (IGPScreens* screens = Screens()) screens->draw();
        return result;
    }
    void handleTouch(const platform::Touch& t) override
    {
        Touch touch;
        switch (t.phase)
        {
        case platform::TouchPhase::Began:
            touch.phase = 0;
            break;
        case platform::TouchPhase::Moved:
            touch.phase = 1;
            break;
        case platform::TouchPhase::Ended:
            touch.phase = 3;
            break;
        case platform::TouchPhase::Cancelled:
            touch.phase = 4;
            break;
        default:
            return;
        }
        touch.prevX = t.previousLocation.x;
        touch.prevY = t.previousLocation.y;
        touch.x = t.location.x;
        touch.y = t.location.y;
        touch.tapCount = t.tapCount;
        // The screens' buttons, lists and pages take their touches; the rest reaches the cover flow.
        if (IGPScreens* screens = Screens(); screens && screens->handleTouch(touch)) return;
        Catalogue.handleTouch(touch);
    }
    void HideNotify() override { Catalogue.HideNotify(); }
    void ShowNotify() override { Catalogue.ShowNotify(); }

private:
    IGPScreens* Screens() { return dynamic_cast<IGPScreens*>(Catalogue.m_tabs.get()); }
    IGP Catalogue;
};
} // namespace

void GNewIGP(int languageIndex)
{
    IGPEnvironment env;
    if (platform::Platform* p = platform::Platform::current())
    {
        env.shell = &p->shell();
        env.bundleDir = p->services().bundleDir();
        env.documentsDir = p->services().documentsDir();
        env.device = p->services().device();
    }
    env.country = IGPCountryFromLocale(platform::processEnvironment());
    // Every request names this installation by its anonymous id, never the device.
    env.udid = ShareAnonymousId();
    const IGPDeviceFacts facts{env.device.machine, env.device.systemVersion, env.udid};
    env.services.updater = [facts] { return IGPMakeNetUpdater(facts); };
    env.services.linkGrabber = [] { return IGPMakeNetLinkGrabber(); };
    env.services.coverFlow = [] { return IGPMakeCoverFlow(); };
    Root* root = Root::Get();
    if (root && root->m_pDevice) env.services.tabs = IGPScreensFactory(root->m_pDevice->getGUIEnvironment());
    GNewIGP(new CatalogueOnView(env, languageIndex));
}

void GSendInstallInfo(int languageIndex)
{
    IGPInstallFacts facts;
    if (platform::Platform* p = platform::Platform::current())
    {
        IGPSetFolders(p->services().bundleDir(), p->services().documentsDir());
        const platform::DeviceInfo device = p->services().device();
        facts.model = device.machine;
        facts.firmware = device.systemVersion;
    }
    const std::string country = IGPCountryFromLocale(platform::processEnvironment());
    facts.country = country == "XX" ? "" : country;
    // The service learns of this installation only, never of the device it runs on.
    facts.installId = ShareAnonymousId();
    IGPSendInfo(facts).IGPSendGameInfo(languageIndex, "1.0.0");
}

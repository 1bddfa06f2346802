// The shell's side of the promotion catalogue: it makes the catalogue with the platform's folders, country
// and device, and hands it frames and touches through the GL view.
#include "IGP.h"
#include "IGPLinkGrabber.h"
#include "IGPNetUpdater.h"
#include "IGPSendInfo.h"
#include "IGPUtil.h"
#include "iPhone/ShareLink.h"
#include "iPhone/EAGLView.h"
#include "platform/Platform.h"

namespace
{
class CatalogueOnView : public CatalogueView
{
public:
    CatalogueOnView(const IGPEnvironment& env, int language) : Catalogue(env, language) {}
    bool MustRender() override { return Catalogue.MustRender() != 0; }
    int PaintIGP() override
    {
        const int result = Catalogue.PaintIGP();
        // The engine keeps its own record of the GL state: the game's state is back after every catalogue
        // frame, so what the engine draws over it (the shell's alerts) and after it finds what it left.
        Catalogue.RestoreGameGL();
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
        Catalogue.handleTouch(touch);
    }
    void HideNotify() override { Catalogue.HideNotify(); }
    void ShowNotify() override { Catalogue.ShowNotify(); }

private:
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

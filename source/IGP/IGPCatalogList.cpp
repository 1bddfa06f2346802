// The catalogue tab: the list of every catalogue game on its paid side and of the free versions on its free
// side, with prices, stars, review counts and the "new" badge; a row opens the game's page.
#include "IGP.h"
#include "IGPResource.h"
#include "IGPScreenParts.h"
#include "IGPScreens.h"
#include "IGPUtil.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/video/C2DDriver.h"

#include <algorithm>
#include <cstdio>

using namespace ostrel;
using namespace igp_screens;

gui::IGUIImage* IGPPicture(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                           const IGPTexturePtr& t);
gui::IGUIButton* IGPImageButton(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                                const IGPTexturePtr& t);
gui::IGUIStaticText* IGPLabel(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                              gui::IGUIFont* font, SColor colour, bool centred);

namespace
{
// A movement of more than this many points makes a touch on the list a drag, not a tap.
constexpr int DragSlop = 8;

// Finds the image's texture by pointer with a linear scan of the table's cache. On a miss it asks
// the screens for one and stores it, so each image gets one texture until reloadData clears the
// cache. A null image yields null and is not stored.
IGPTexturePtr CachedTexture(IGPScreens& screens,
                            std::vector<std::pair<const platform::Image*, IGPTexturePtr>>& cache,
                            const platform::Image* image)
{
    if (!image) return nullptr;
    for (auto& [key, t] : cache)
        if (key == image) return t;
    IGPTexturePtr t = screens.texture(image);
    cache.emplace_back(image, t);
    return t;
}
} // namespace

namespace igp_screens
{
GameTable::GameTable(IGPScreens& screens, gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r)
    : IGUIElement(gui::EGUIET_ELEMENT, env, parent, -1, r), Screens(screens)
{
}

void GameTable::reloadData()
{
    // Icons may have been replaced with the lists: their pictures are made again when next drawn.
    Cache.clear();
    Rows = IGPCatalogRowCount(Screens.Igp(), Screens.m_leftSelected);
    // The largest offset puts the last row at the bottom edge, or is 0 when the rows fit. Clamping
    // keeps a list that shrank, as after a side switch, from showing past its end.
    const int most = std::max(0, Rows * RowHeight - RelativeRect.getHeight());
    Offset = std::clamp(Offset, 0, most);
}

bool GameTable::onEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT) return IGUIElement::onEvent(event);
    const int y = event.MouseInput.Y;
    const int most = std::max(0, Rows * RowHeight - RelativeRect.getHeight());
    switch (event.MouseInput.Event)
    {
    case EMIE_LMOUSE_PRESSED_DOWN:
    {
        Pressed = true;
        Dragged = false;
        PressY = LastY = y;
        // Rows count from the content's top: with Offset equal to one RowHeight, a press at the
        // table's top edge hits row 1. A press below the last row highlights nothing.
        const int row = (y - AbsoluteRect.UpperLeftCorner.Y + Offset) / RowHeight;
        Highlighted = row >= 0 && row < Rows ? row : -1;
        return true;
    }
    case EMIE_MOUSE_MOVED:
        if (!Pressed) return false;
        // Distance is measured from the press point, and Dragged stays set until the next press,
        // so coming back within the slop does not turn the drag back into a tap.
        if (std::abs(y - PressY) > DragSlop)
        {
            Dragged = true;
            Highlighted = -1;
        }
        // The offset moves against the finger: a finger moving down 10 points lowers Offset by 10.
        // LastY advances on every move, so each step applies only its own change.
        if (Dragged) Offset = std::clamp(Offset - (y - LastY), 0, most);
        LastY = y;
        return true;
    case EMIE_LMOUSE_LEFT_UP:
    {
        if (!Pressed) return false;
        Pressed = false;
        const bool inside = AbsoluteRect.isPointInside(core::position2d<s32>(event.MouseInput.X, y));
        // On a tap the highlight stays for the callback; the catalogue's callback clears it with
        // deselect after opening the page.
        if (!Dragged && inside && Highlighted >= 0 && selected)
            selected(Highlighted);
        else
            Highlighted = -1;
        return true;
    }
    case EMIE_MOUSE_WHEEL:
        // Each wheel unit is 35 points, and a positive value scrolls toward the first row.
        Offset = std::clamp(Offset - static_cast<int>(event.MouseInput.Wheel * 35), 0, most);
        return true;
    default:
        return false;
    }
}

void GameTable::draw()
{
    if (!IsVisible) return;
    // Starts at the first row the offset reaches, which may stick out above the top and is cut by
    // the clip. Stops at the first row whose top is at or below the bottom edge.
    const int first = Offset / RowHeight;
    for (int row = first; row < Rows; ++row)
    {
        const int top = AbsoluteRect.UpperLeftCorner.Y + row * RowHeight - Offset;
        if (top >= AbsoluteRect.LowerRightCorner.Y) break;
        drawRow(row, R(AbsoluteRect.UpperLeftCorner.X, top, AbsoluteRect.getWidth(), RowHeight),
                AbsoluteClippingRect);
    }
    const int h = RelativeRect.getHeight(), content = Rows * RowHeight;
    if (content > h)
    {
        // The bar's height is the visible share of the content, at least 20. With h 351 and
        // content 702 it is 175; at the largest Offset, 351, its top sits 176 down, so it ends at
        // the bottom.
        const int barH = std::max(20, h * h / content);
        const int y = AbsoluteRect.UpperLeftCorner.Y + (h - barH) * Offset / (content - h);
        const int x = AbsoluteRect.LowerRightCorner.X - 5;
        video::C2DDriver::draw2DRectangle(Environment->getVideoDriver(), SColor(110, 0, 0, 0),
                                          Rect(x, y + 2, x + 3, y + barH - 2), &AbsoluteClippingRect);
    }
    IGUIElement::draw();
}

// The paid side shows the game's name, price, icon, reviews and rating. The free side shows the
// demo title, free price, demo icon, and free reviews and rating. Pictures drawn later cover
// earlier ones.
void GameTable::drawRow(int row, const Rect& box, const Rect& clip)
{
    IGP& igp = Screens.Igp();
    const bool paid = Screens.m_leftSelected;
    const int entry = IGPCatalogEntryOfRow(igp, paid, row);
    // A row without its entry stays empty.
    if (entry < 0 || !igp.m_catalogGames[entry]) return;
    IGPGame* game = igp.m_catalogGames[entry];
    video::IVideoDriver* driver = Environment->getVideoDriver();
    const int x = box.UpperLeftCorner.X, y = box.UpperLeftCorner.Y;
    const bool lit = row == Highlighted;
    if (lit) video::C2DDriver::draw2DRectangle(driver, SColor(255, 0x8A, 0x8A, 0x8A), box, &clip);
    video::C2DDriver::draw2DRectangle(driver, SColor(60, 0, 0, 0), R(x, y + RowHeight - 1, box.getWidth(), 1),
                                      &clip);
    const SColor text = lit ? Cream : DarkRed;
    auto picture = [&](const IGPTexturePtr& t, const Rect& r)
    {
        if (!t) return;
        const core::dimension2d<s32>& size = t->getOriginalSize();
        const SColor white[4] = {White, White, White, White};
        video::C2DDriver::draw2DImage(driver, t, r, Rect(0, 0, size.Width, size.Height), &clip, white, true);
    };
    auto& cache = Cache;
    const std::string name = paid ? game->GetName() : game->GetDemoTitle();
    // Numbering is one-based: row 0 reads "1. " before the name.
    DrawText(Screens.font(14), std::to_string(row + 1) + ". " + name, R(x + 73, y + 23, 170, 20), text, false,
             &clip);
    const std::string& price = paid ? game->GetPrice() : game->GetFreePrice();
    // An empty price shows string 14 of IGPcStr instead.
    DrawText(Screens.font(12), price.empty() ? IGPcStr::GetNSString(14) : price, R(x + 245, y + 23, 50, 20),
             text, false, &clip);
    picture(CachedTexture(Screens, cache, IGP::m_iconHolderImage.get()), R(x + 2, y + 2, 64, 64));
    const platform::Image* icon = paid ? game->GetIcon() : game->GetDemoIcon();
    // The icon lies 4 points inside the holder frame drawn just before it; a game without an icon
    // shows the first rating-star image there.
    picture(CachedTexture(Screens, cache, icon ? icon : IGP::m_ratingStar[0].get()), R(x + 6, y + 6, 57, 57));
    if (game->m_isNew) picture(CachedTexture(Screens, cache, IGP::m_newIcon.get()), R(x + 42, y, 43, 23));
    if (!game->m_hideRating)
    {
        DrawText(Screens.font(12), IGPReviewText(paid ? game->m_reviewCount : game->m_freeReviewCount),
                 R(x + 170, y + 46, 100, 20), text, false, &clip);
        const int rating = paid ? game->m_rating : game->m_freeRating;
        // Five stars 18 points apart, each image picked by IGPStarImage from the rating and the
        // star's index.
        for (int k = 0; k < 5; ++k)
            picture(CachedTexture(Screens, cache, IGP::m_ratingStar[IGPStarImage(rating, k)].get()),
                    R(x + 73 + 18 * k, y + 46, 15, 14));
    }
    if (const platform::Image* arrow = IGP::m_arrowUpImage.get())
        picture(CachedTexture(Screens, cache, arrow), R(x + 300, y + 25, 12, 20));
}
} // namespace igp_screens

void IGPScreens::buildCatalogList()
{
    gui::IGUIEnvironment* env = m_env;
    m_listPanel = new Panel(env, m_root, R(0, 0, 320, 431));
    m_listPanel->drop();
    m_listPanel->clicked = [this](gui::IGUIElement* caller) { return onGui(caller); };
    m_listPanel->fill = SColor(255, 224, 224, 224);
    IGPTexturePtr bg = sharedTexture(IGP::m_bgImage);
    IGPPicture(env, m_listPanel, R(0, 0, 320, 480), bg);
    IGPPicture(env, m_listPanel, R(0, 6, 320, 43), sharedTexture(IGP::m_header));
    gui::IGUIStaticText* title = IGPLabel(env, m_listPanel, R(85, 9, 230, 25), font(22), LightGrey, true);
    title->setText(Wide(IGPcStr::GetNSString(13)).c_str());
    // The side switch: one button whose marked half is the side in force.
    m_changeTable = env->addButton(R(76, 41, 204, 33), m_listPanel);
    m_changeTable->setDrawBorder(true);
    // The image is half as wide as the 204-point switch; setLeftSelected moves it to x 0 for the
    // paid side and x 102 for the free side.
    m_selectionImage = IGPPicture(env, m_changeTable, R(0, 0, 102, 33), sharedTexture(IGP::m_selectionImage));
    m_listBack = IGPImageButton(env, m_listPanel, R(10, 5, 62, 61), sharedTexture(IGP::m_backButtonImage));
    IGPPicture(env, m_listPanel, R(0, 78, 320, 2), sharedTexture(IGP::m_line));
    // The sheet is added before the table, over the same rectangle.
    Panel* sheet = new Panel(env, m_listPanel, R(0, 80, 320, 351));
    sheet->drop();
    sheet->fill = SColor(235, 246, 244, 238);
    m_table = new GameTable(*this, env, m_listPanel, R(0, 80, 320, 351));
    m_table->drop();
    // Maps the row to an entry again for the side in force, then clears the highlight so the row
    // does not stay lit.
    m_table->selected = [this](int row)
    {
        const int entry = IGPCatalogEntryOfRow(m_igp, m_leftSelected, row);
        if (entry >= 0) pushGameInfo(entry);
        m_table->deselect();
    };
    // The labels start in the paid side's colours; setLeftSelected switches them along with the
    // side.
    m_paidLabel = IGPLabel(env, m_listPanel, R(86, 49, 80, 20), font(14), White, true);
    m_paidLabel->setText(Wide(IGPcStr::GetNSString(49)).c_str());
    m_freeLabel = IGPLabel(env, m_listPanel, R(184, 49, 80, 20), font(14), DarkRed, true);
    m_freeLabel->setText(Wide(IGPcStr::GetNSString(50)).c_str());
}

// Keeps the screens' and the catalogue's side flags equal, moves the marker and the label colours,
// then reloads the table for the new side. It uses the widgets made by buildCatalogList.
void IGPScreens::setLeftSelected(bool paid)
{
    m_leftSelected = paid;
    m_igp.m_catalogPaidSide = paid;
    m_selectionImage->setRelativeRect(R(paid ? 0 : 102, 0, 102, 33));
    m_paidLabel->setOverrideColor(paid ? White : DarkRed);
    m_freeLabel->setOverrideColor(paid ? DarkRed : White);
    m_table->reloadData();
}

void IGPScreens::changeTable()
{
    // toFree is true while the paid side is in force, so the call flips the side.
    const bool toFree = m_leftSelected;
    setLeftSelected(!toFree);
    // The new side starts at its first row when it has one.
    if (m_table->rowCount() > 0) m_table->scrollToTop();
}

// An index out of range or an empty slot does nothing. IGP's screenshots are freed before this
// game's are loaded.
void IGPScreens::pushGameInfo(int index)
{
    if (index < 0 || index >= m_igp.m_catalogCount || !m_igp.m_catalogGames[index]) return;
    IGPGame* game = m_igp.m_catalogGames[index];
    m_igp.FreeScreenshots();
    game->LoadScreenshots();
    m_currentFrom.clear();
    // The page gets the new-price flag before it is cleared, so the change can show once;
    // savePricesStates below saves the cleared flags.
    setPageGame(game, 2, game->m_newPrice);
    game->m_newPrice = false;
    ForgetNewMark(*game);
    if (game->m_isNew)
    {
        game->m_isNew = false;
        m_table->reloadData();
    }
    m_igp.savePricesStates();
    m_infoOwner = 2;
    showPanels();
}

// Does nothing in the link state; otherwise returns the tab bar to its first tab, disables the
// tabs and closes the catalogue.
void IGPScreens::quitFromList()
{
    if (m_igp.m_state == IGP_STATE_LINK) return;
    selectTab(0);
    m_tabsEnabled = false;
    refreshTabBar();
    m_igp.Close();
}

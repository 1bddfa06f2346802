// The menu class of every menu id. Ids without a class have no menu object.
#include "Menu.h"
#include "MenuFactory.h"

CMenu* CMenuFactory::CreateMenu(Menus id)
{
    switch (id)
    {
    default:
        return nullptr;
    }
}

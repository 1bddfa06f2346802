/*
 * Passes the static login-storage and trophy helpers straight through to COrvane's static
 * functions of the same purpose; saving always passes a login time stamp of 0.
 */
#include "PackLive/CPackLive.h"

#include "NEW_STYLE_Game/COrvane.h"

bool CPackLive::SaveVnUserInfo(bool remember, const char* name, const char* password)
{
    return COrvane::SaveUserInfo(remember, name, password, 0);
}

bool CPackLive::ReadVnUserInfo(char* name, int nameSize, char* password, int passwordSize, int* loginTime)
{
    return COrvane::ReadUserInfo(name, nameSize, password, passwordSize, loginTime);
}

bool CPackLive::NotifyTrophy(int index)
{
    return COrvane::NotifyTrophy(index);
}

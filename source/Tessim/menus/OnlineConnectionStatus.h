#pragma once
// The text of the panel that ends an online session after a lost or refused lobby connection, by the error
// code and the menu it shows on.
int OnlineConnectionStatusText(int code, int menu);

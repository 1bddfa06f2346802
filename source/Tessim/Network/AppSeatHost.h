#pragma once
// The seats' view of the application object, installed while the application lives.
class CTessimApp;

void InstallAppSeatHost(CTessimApp* app);
void UninstallAppSeatHost(CTessimApp* app);

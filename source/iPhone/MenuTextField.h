#pragma once
// The menus' text fields made real: the shell hands the menus native text-entry controls laid over the GL
// view (CMenu::s_pCreateTextField).
void InstallShellTextFields();
// Back to the menus' own stand-in fields (the view goes away).
void RemoveShellTextFields();

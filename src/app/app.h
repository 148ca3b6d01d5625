#pragma once
// The program's entry once the platform is chosen: returns 0 always.
int WinMain();

// jotter.h - the one function that jotter.dll (x86) and jotter64.dll (x64)
// export.
//
// A program loads the DLL (LoadLibrary) and calls JotterDlg on its GUI
// thread: it opens dialog 101, a modeless tool window owned by parent (null
// for none), in which one line of BASIC is run and stopped. The caller's
// message loop drives the dialog (IsDialogMessage, so that Enter runs and
// Tab moves), which destroys itself once it is closed (send it WM_CLOSE; a
// run in progress is stopped first). Returns the dialog, or null when it
// cannot be made.
//
// In the x86 DLL the function is stdcall, exported as _JotterDlg@4 like
// quill32's own exports; in the x64 DLL it is JotterDlg.
#pragma once

#include <windows.h>

extern "C" HWND WINAPI JotterDlg(HWND parent);

// The type to cast the GetProcAddress result to.
using JotterDlgFunction = HWND(WINAPI*)(HWND parent);

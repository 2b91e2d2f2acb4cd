// The Windows types, message numbers and styles the plug-in and its host use.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using LONG = long;
using DWORD = unsigned long;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPCTSTR = const char*;

// Window handles are opaque; a handle is never reused within a process, so a stale handle
// stays invalid.
struct HWND__;
using HWND = HWND__*;

struct Module_Instance;
using HINSTANCE = Module_Instance*;
using HMODULE = HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD INFINITE = 0xFFFFFFFFul;

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_APP = 0x8000;

constexpr DWORD WS_POPUP = 0x80000000ul;
constexpr DWORD WS_VISIBLE = 0x10000000ul;
constexpr DWORD WS_CAPTION = 0x00C00000ul;
constexpr DWORD WS_SYSMENU = 0x00080000ul;
constexpr DWORD WS_CHILD = 0x40000000ul;
constexpr DWORD WS_TABSTOP = 0x00010000ul;
constexpr DWORD DS_MODALFRAME = 0x80ul;
constexpr DWORD DS_SETFONT = 0x40ul;
constexpr DWORD BS_PUSHBUTTON = 0x0ul;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1ul;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
constexpr UINT QS_POSTMESSAGE = 0x0008;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

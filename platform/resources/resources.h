// The resources component (platform/resources): the program's numbered
// bitmaps, icons, dialog templates and menu templates, found by number at
// run time, and the names of a program's resource list (resource_names.h).
// The build step that compiles SVG sources and resource lists into them is
// cmake/platform_resources.cmake with resource_compiler.py. Stands on base.
//
// Resources compiled into the program: numbered bitmaps, icons, dialog
// templates and menu templates.
//
// Bitmaps and icons come from SVG sources rasterised at build time
// (add_bitmap_resources in cmake/platform_resources.cmake); the generated source
// registers them by number while the program starts, so nothing is read from
// files at run time. Dialog and menu templates are written in C++ by the
// program and registered the same way (DialogTemplateRegistration and
// MenuTemplateRegistration at namespace scope).
//
// Bitmaps, icons, dialog templates and menus are numbered independently of
// each other, as resource types are. The first registration of a number holds;
// a later one of the same number is refused (and said on the debug channel).
//
// Registration happens during static initialisation; lookups may come from
// any thread and return data that lives as long as the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/win_types.h"

// A resource number in the place of a resource name.
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCEW(i) \
    (reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) \
    (reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#ifdef _MBCS
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#else
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#endif
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)
#endif

namespace plat {

// A 24-bit uncompressed bitmap as the program holds it: rows of blue, green,
// red bytes, each row padded to a multiple of 4 bytes.
struct BitmapResource {
    int width = 0;
    int height = 0;
    int stride = 0;                      // bytes from one row to the next
    const std::uint8_t* bits = nullptr;  // row 0 is the bottom row unless topDown
    bool topDown = false;

    // The row y counted from the top of the picture.
    const std::uint8_t* Row(int y) const {
        return bits + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    }
    // 0x00RRGGBB of the pixel at x, y (y from the top).
    std::uint32_t RgbAt(int x, int y) const;
    // The picture as 5-6-5 pixels (red high), rows top-down, width per row;
    // each channel keeps its high bits.
    std::vector<std::uint16_t> ToRgb565() const;
};

// dib: a device-independent bitmap (40-byte header, then the rows) that stays
// valid for the program's life. False when it is not a 24-bit uncompressed
// bitmap whose rows fit in size, or when the number is taken.
bool RegisterBitmapResource(int id, const std::uint8_t* dib, std::size_t size);
// The bitmap of that number, or null.
const BitmapResource* FindBitmapResource(int id);

// One image of an icon: RGBA bytes, rows top-down, no padding.
struct IconImage {
    int width = 0;
    int height = 0;
    const std::uint8_t* rgba = nullptr;
};

struct IconResource {
    std::vector<IconImage> images;  // in the order registered
    // The image closest to size x size (the larger one on a tie), or null.
    const IconImage* ImageFor(int size) const;
};

// Adds one image to icon id (an icon holds one image per size). False when
// the icon already has an image of that size.
bool RegisterIconImage(int id, int width, int height, const std::uint8_t* rgba);
const IconResource* FindIconResource(int id);

// A dialog template: position and size in dialog units, styles and texts as
// a resource compiler would have stored them.
struct DialogItemTemplate {
    std::wstring className;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX", "SysListView32", ...
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    int id = 0;
};

struct DialogTemplate {
    std::wstring caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::wstring fontFace;  // with DS_SETFONT
    int pointSize = 0;
    std::vector<DialogItemTemplate> items;  // in creation order
};

bool RegisterDialogTemplate(int id, DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(int id);

// Registers a template while the program starts:
//   const plat::DialogTemplateRegistration kMain(102, {...});
// Define it in a source of the executable itself (or of an object library
// it links), since a linker drops unreferenced members of static libraries.
struct DialogTemplateRegistration {
    DialogTemplateRegistration(int id, DialogTemplate dialogTemplate) {
        RegisterDialogTemplate(id, std::move(dialogTemplate));
    }
};

// A menu template: the items of a menu bar, each a command or a popup with
// items of its own, as a resource compiler would have stored them.
struct MenuItemTemplate {
    std::wstring text;  // empty for a separator
    UINT id = 0;        // the command; 0 for a separator or a popup
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    std::vector<MenuItemTemplate> items;  // a popup's items
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

bool RegisterMenuTemplate(int id, MenuTemplate menuTemplate);
const MenuTemplate* FindMenuTemplate(int id);

// Registers a menu template while the program starts, as dialog templates
// are (the same rule on where to define it holds).
struct MenuTemplateRegistration {
    MenuTemplateRegistration(int id, MenuTemplate menuTemplate) {
        RegisterMenuTemplate(id, std::move(menuTemplate));
    }
};

// The number a resource "name" stands for: MAKEINTRESOURCE values only
// (named resources are not used); -1 for a real string.
int ResourceNumber(const void* name);

}  // namespace plat

/*
 * Keeps the program's numbered bitmaps, icons, dialog templates and menu templates in four maps
 * behind one mutex. The Register functions check their input and add an entry, and the Find
 * functions return a pointer to the stored entry. Bitmap and icon pixels are not copied: entries
 * point into the caller's bytes, which must outlive them. The bitmap methods then turn the stored
 * rows into colours, and ImageFor picks an icon image by size.
 */
#include "platform/resources/resources.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/debug_output.h"

namespace plat {

namespace {

// Registrations run during static initialisation, in whatever order the
// linker lays out the generated sources: the tables are built on first use.
struct Tables {
    std::mutex lock;
    // A std::map never moves its entries when others are added, and nothing here erases one, so
    // the pointers that Lookup returns stay valid after the lock is released.
    std::map<int, BitmapResource> bitmaps;
    std::map<int, IconResource> icons;
    std::map<int, DialogTemplate> dialogs;
    std::map<int, MenuTemplate> menus;
};

Tables& GetTables() {
    static Tables tables;
    return tables;
}

// Adds value to one of the tables unless its number is taken there; a
// number given twice is said on the debug channel.
template <typename T>
bool AddOnce(std::map<int, T> Tables::*table, int id, T value, const char* kind) {
    // The pointer to member selects the table, so one function serves each kind while the lock
    // covers them all. emplace leaves an existing entry as it was, which is how the first
    // registration holds.
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    if (!(tables.*table).emplace(id, std::move(value)).second) {
        DebugPrintfA("resources: %s %d registered twice\n", kind, id);
        return false;
    }
    return true;
}

template <typename T>
const T* Lookup(std::map<int, T> Tables::*table, int id) {
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    auto it = (tables.*table).find(id);
    return it == (tables.*table).end() ? nullptr : &it->second;
}

// Reading byte by byte works at any alignment and on any host byte order. The casts come before
// the shifts because a byte of 128 or more shifted by 24 would not fit a signed int.
std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::size_t kInfoHeaderSize = 40;
// Keeps the size arithmetic in ParseDib small: the widest row takes 49152 bytes, and 16384 such
// rows make 805306368 bytes.
constexpr int kLargestSide = 1 << 14;

// The header fields of a 24-bit uncompressed DIB; false for anything else.
bool ParseDib(const std::uint8_t* dib, std::size_t size, BitmapResource& out) {
    // The size test has to come before the header fields are read, and it also keeps the
    // subtraction further down from wrapping below zero.
    if (dib == nullptr || size < kInfoHeaderSize || ReadLe32(dib) != kInfoHeaderSize) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(ReadLe32(dib + 4));
    const auto height = static_cast<std::int32_t>(ReadLe32(dib + 8));
    const std::uint16_t planes = ReadLe16(dib + 12);
    const std::uint16_t bitCount = ReadLe16(dib + 14);
    const std::uint32_t compression = ReadLe32(dib + 16);
    if (planes != 1 || bitCount != 24 || compression != 0) {
        return false;
    }
    // A negative height means top-down rows. The range is checked before std::abs, which has no
    // valid result for the lowest 32-bit value.
    if (width <= 0 || width > kLargestSide || height == 0 || height > kLargestSide ||
        height < -kLargestSide) {
        return false;
    }
    out.width = width;
    out.height = std::abs(height);
    out.topDown = height < 0;
    // Rounds the row up to a multiple of 4 bytes: a width of 7 gives 21 bytes and a stride of 24,
    // while a width of 40 gives exactly 120.
    out.stride = (width * 3 + 3) / 4 * 4;
    if (size - kInfoHeaderSize < static_cast<std::size_t>(out.stride) * out.height) {
        return false;
    }
    out.bits = dib + kInfoHeaderSize;
    return true;
}

}  // namespace

// The bytes 0, 0, 255 give 0xFF0000. Nothing is checked here, so x and y must lie inside the
// picture.
std::uint32_t BitmapResource::RgbAt(int x, int y) const {
    const std::uint8_t* p = Row(y) + 3 * x;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

std::vector<std::uint16_t> BitmapResource::ToRgb565() const {
    std::vector<std::uint16_t> out(static_cast<std::size_t>(width) * height);
    std::uint16_t* dst = out.data();
    for (int y = 0; y < height; ++y) {
        // Starting again from Row for each line skips the padding and puts bottom-up pictures the
        // right way round. Red 200, green 100, blue 50 become 25, 25 and 6, packed as 0xCB26.
        const std::uint8_t* p = Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            *dst++ = static_cast<std::uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3);
        }
    }
    return out;
}

bool RegisterBitmapResource(int id, const std::uint8_t* dib, std::size_t size) {
    BitmapResource bitmap;
    if (!ParseDib(dib, size, bitmap)) {
        DebugPrintfA("resources: bitmap %d is not a 24-bit uncompressed bitmap\n", id);
        return false;
    }
    return AddOnce(&Tables::bitmaps, id, bitmap, "bitmap");
}

const BitmapResource* FindBitmapResource(int id) {
    return Lookup(&Tables::bitmaps, id);
}

// Only widths are compared. With images of 16 and 32, asking for 24 is a tie at 8 and gives 32. Of
// two images with the same width, the one registered first stays.
const IconImage* IconResource::ImageFor(int size) const {
    const IconImage* best = nullptr;
    for (const IconImage& image : images) {
        if (best == nullptr) {
            best = &image;
            continue;
        }
        const int distance = std::abs(image.width - size);
        const int bestDistance = std::abs(best->width - size);
        if (distance < bestDistance || (distance == bestDistance && image.width > best->width)) {
            best = &image;
        }
    }
    return best;
}

bool RegisterIconImage(int id, int width, int height, const std::uint8_t* rgba) {
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    Tables& tables = GetTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    // Creates the icon on its first image, which is why bad arguments are refused earlier: they
    // would otherwise leave an icon without images. AddOnce does not fit here, since a second size
    // must extend the existing entry.
    IconResource& icon = tables.icons[id];
    for (const IconImage& image : icon.images) {
        if (image.width == width && image.height == height) {
            DebugPrintfA("resources: icon %d has two %dx%d images\n", id, width, height);
            return false;
        }
    }
    icon.images.push_back(IconImage{width, height, rgba});
    return true;
}

const IconResource* FindIconResource(int id) {
    return Lookup(&Tables::icons, id);
}

bool RegisterDialogTemplate(int id, DialogTemplate dialogTemplate) {
    return AddOnce(&Tables::dialogs, id, std::move(dialogTemplate), "dialog template");
}

const DialogTemplate* FindDialogTemplate(int id) {
    return Lookup(&Tables::dialogs, id);
}

bool RegisterMenuTemplate(int id, MenuTemplate menuTemplate) {
    return AddOnce(&Tables::menus, id, std::move(menuTemplate), "menu template");
}

const MenuTemplate* FindMenuTemplate(int id) {
    return Lookup(&Tables::menus, id);
}

// Values up to 0xFFFF count as numbers, so a null pointer gives 0; from 0x10000 on the value is
// taken for a string address.
int ResourceNumber(const void* name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    return (value >> 16) == 0 ? static_cast<int>(value) : -1;
}

}  // namespace plat

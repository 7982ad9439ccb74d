/*
 * Keeps every live block in one set guarded by one mutex. A handle is the address of the block's
 * record, and each call looks it up in that set before reading the record, so an unknown or null
 * handle is rejected without being dereferenced. GlobalAlloc enters a block in the set, and
 * GlobalFree takes it out and destroys it.
 */
#include "platform/base/global_memory.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

struct HGLOBAL__ {
    std::unique_ptr<BYTE[]> bytes;
    SIZE_T size = 0;
    int locks = 0;
};

namespace {

// Nothing the programs keep comes near it; a larger request is refused
// rather than tried.
constexpr SIZE_T kLargestBlock = SIZE_T{1} << 30;

struct Blocks {
    std::mutex lock;
    std::unordered_set<HGLOBAL> live;
};

Blocks& TheBlocks() {
    // Never deleted, so code that frees blocks during static destruction still finds the set and
    // its mutex.
    static Blocks* blocks = new Blocks();  // lives to the very end of the process
    return *blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T dwBytes) {
    if (dwBytes == 0 || dwBytes > kLargestBlock) {
        return nullptr;
    }
    // Non-throwing allocation turns a shortage of memory into a null handle; the unique_ptr
    // releases the record if the bytes then fail.
    auto block = std::unique_ptr<HGLOBAL__>(new (std::nothrow) HGLOBAL__());
    if (!block) {
        return nullptr;
    }
    block->bytes.reset(new (std::nothrow) BYTE[dwBytes]());
    if (!block->bytes) {
        return nullptr;
    }
    block->size = dwBytes;
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    return *blocks.live.insert(block.release()).first;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    if (blocks.live.count(hMem) == 0) {
        return nullptr;
    }
    ++hMem->locks;
    // The mutex is released on return, so it does not protect the bytes themselves; users of the
    // pointer must coordinate among themselves.
    return hMem->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    if (blocks.live.count(hMem) == 0 || hMem->locks == 0) {
        return FALSE;
    }
    // After two GlobalLock calls the first unlock returns TRUE and the second FALSE.
    return --hMem->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    // The lock count is not consulted: a locked block is freed too, and pointers to its bytes end
    // with it.
    if (blocks.live.erase(hMem) == 0) {
        return hMem;
    }
    delete hMem;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    return blocks.live.count(hMem) != 0 ? hMem->size : 0;
}

namespace plat {

const BYTE* GlobalBytes(HGLOBAL hMem, SIZE_T* size) {
    Blocks& blocks = TheBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    if (blocks.live.count(hMem) == 0) {
        return nullptr;
    }
    // Written only for a live block; on failure the caller's size stays as it was.
    if (size != nullptr) {
        *size = hMem->size;
    }
    return hMem->bytes.get();
}

}  // namespace plat

/*
 * Seals and opens blobs with XChaCha20-Poly1305 under a key kept as a file in the device folder,
 * and turns bytes into Base64 text and back. Sealing and opening take the same path: check the
 * arguments, fetch the key through UserKey, build the additional data, then run the cipher into a
 * malloc'ed buffer that the caller gives back through LocalFree. The key is read from its file on
 * each call and made only when that file is missing. SodiumReady has to succeed before other
 * libsodium calls, so the sealing, opening and Base64 functions test it first.
 */
#include "platform/registry/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/device_folders.h"

namespace plat {
namespace {

constexpr BYTE kBlobVersion = 1;
constexpr size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Blob layout: version byte, nonce, then ciphertext with the tag at its end, so 1 + 24 + 16 = 41
// bytes beyond the data.
constexpr size_t kOverhead = 1 + kNonceSize + kTagSize;
static_assert(kOverhead == 41, "the header comment gives the blob's overhead");

using Key = std::array<unsigned char, kKeySize>;

// Wipes the key when it goes out of scope.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool SodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static runs it once, even with several threads calling.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::filesystem::path KeyPath() {
    return DeviceFolder() / "protect.key";
}

// Reads exactly one key from the file; false when it is missing (errno
// ENOENT) or not a key file.
bool ReadKey(const std::filesystem::path& path, Key& key) {
    // O_NOFOLLOW makes a symbolic link fail with an errno other than ENOENT, so UserKey stops
    // there instead of making a new key.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    size_t got = 0;
    bool ok = true;
    while (got < key.size()) {
        ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = false;
            break;
        }
        got += static_cast<size_t>(n);
    }
    unsigned char extra = 0;
    if (ok && ::read(fd, &extra, 1) != 0) {
        ok = false;  // longer than a key: not ours
    }
    ::close(fd);
    if (!ok) {
        // Set after close, which may change errno. UserKey takes ENOENT as leave to create a key,
        // so a file that exists but cannot be used must report something else.
        errno = EINVAL;
    }
    return ok;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the key file: a fresh key is written to a private file beside it
// and linked into place, so that the key file never exists half-written
// and a process that loses the race takes the winner's key.
bool CreateKey(const std::filesystem::path& path) {
    // The temporary file sits in the key's own folder because a hard link cannot cross file
    // systems.
    std::filesystem::path temp =
        path.parent_path() /
        (".protect.key." + std::to_string(::getpid()) + "." + std::to_string(randombytes_random()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    KeyHolder fresh;
    randombytes_buf(fresh.key.data(), fresh.key.size());
    // The umask can strip bits from the mode given to open, so fchmod sets it exactly. The fsync
    // comes before the link, so the final name does not appear ahead of the key's bytes on disk.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.key.data(), fresh.key.size()) &&
              ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    // link refuses to overwrite an existing name, which rename would not. EEXIST means another
    // process has put its key in place, and that counts as success here.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        ok = false;
    }
    ::unlink(temp.c_str());
    if (ok) {
        // Syncing the folder makes the new name durable. It is best effort: a failure here does
        // not change the result.
        int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return ok;
}

// Fetches the key into the caller's buffer, creating the file on first use. It relies on the errno
// that ReadKey leaves behind, so no call may come between the two.
bool UserKey(Key& key) {
    std::filesystem::path path = KeyPath();
    if (ReadKey(path, key)) {
        return true;
    }
    if (errno != ENOENT) {
        return false;  // a damaged key file is never replaced: its blobs would be lost
    }
    // The key is read back rather than taken from CreateKey, since the file may hold the key of
    // another process that linked first.
    return CreateKey(path) && ReadKey(path, key);
}

// The additional data bound into every blob: the format's version and the
// caller's entropy.
std::basic_string<unsigned char> AdditionalData(const DATA_BLOB* entropy) {
    // Entropy {1, 2, 3} gives the bytes 1, 1, 2, 3. A null entropy and an empty one both give the
    // version byte alone, so they are interchangeable.
    std::basic_string<unsigned char> ad(1, kBlobVersion);
    if (entropy != nullptr && entropy->pbData != nullptr) {
        ad.append(entropy->pbData, entropy->cbData);
    }
    return ad;
}

BYTE* Allocate(size_t size) {
    // malloc(0) may return null, which the callers would take for a lack of memory; opening a blob
    // of an empty secret asks for exactly 0 bytes.
    return static_cast<BYTE*>(std::malloc(size > 0 ? size : 1));
}

bool ValidIn(const DATA_BLOB* in) {
    return in != nullptr && (in->pbData != nullptr || in->cbData == 0);
}

}  // namespace

std::string Base64Encode(const void* data, size_t size) {
    if (!SodiumReady()) {
        return std::string();
    }
    // The length counts the terminating zero: 3 bytes give 5 here and 4 characters after the
    // resize.
    size_t length = sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL);
    std::string text(length, '\0');
    sodium_bin2base64(text.data(), length, static_cast<const unsigned char*>(data), size,
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(length - 1);  // the encoder's terminating zero
    return text;
}

bool Base64Decode(std::string_view text, std::vector<BYTE>& bytes) {
    bytes.clear();
    if (!SodiumReady() || text.size() % 4 != 0) {
        return false;
    }
    // The library's decoder takes bytes above 127 for digits: only the
    // alphabet and the padding reach it.
    for (char c : text) {
        const bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!digit && c != '=') {
            return false;
        }
    }
    if (text.empty()) {
        return true;
    }
    // Upper bound on the output: "Zg==" reserves 3 bytes and is cut to 1 below.
    std::vector<BYTE> out(text.size() / 4 * 3);
    size_t length = 0;
    const char* end = nullptr;
    int rc = sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length,
                               &end, sodium_base64_VARIANT_ORIGINAL);
    // Given an end pointer, the decoder reports where it stopped instead of failing on what
    // follows. "Zg==Zg==" stops after 4 of 8 characters and is refused here.
    if (rc != 0 || end != text.data() + text.size()) {
        return false;
    }
    out.resize(length);
    bytes = std::move(out);
    return true;
}

}  // namespace plat

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR, DATA_BLOB* optionalEntropy, PVOID,
                      CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* dataOut) {
    if (!plat::ValidIn(dataIn) || dataOut == nullptr || !plat::SodiumReady()) {
        return FALSE;
    }
    dataOut->cbData = 0;
    dataOut->pbData = nullptr;
    // Keeps the blob's size within a DWORD; without it the cast at the end would wrap for data
    // within 41 bytes of 4 GiB.
    if (dataIn->cbData > 0xFFFFFFFFu - plat::kOverhead) {
        return FALSE;
    }
    // Declared ahead of the returns below, so the key is wiped on all of them.
    plat::KeyHolder holder;
    if (!plat::UserKey(holder.key)) {
        return FALSE;
    }
    size_t size = plat::kOverhead + dataIn->cbData;
    BYTE* blob = plat::Allocate(size);
    if (blob == nullptr) {
        return FALSE;
    }
    blob[0] = plat::kBlobVersion;
    BYTE* nonce = blob + 1;
    randombytes_buf(nonce, plat::kNonceSize);
    auto ad = plat::AdditionalData(optionalEntropy);
    unsigned long long sealed = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(blob + 1 + plat::kNonceSize, &sealed, dataIn->pbData,
                                               dataIn->cbData, ad.data(), ad.size(), nullptr, nonce,
                                               holder.key.data());
    dataOut->cbData = static_cast<DWORD>(size);
    dataOut->pbData = blob;
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* optionalEntropy, PVOID,
                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* dataOut) {
    if (description != nullptr) {
        *description = nullptr;
    }
    if (!plat::ValidIn(dataIn) || dataOut == nullptr || !plat::SodiumReady()) {
        return FALSE;
    }
    dataOut->cbData = 0;
    dataOut->pbData = nullptr;
    // The length test must come first: ValidIn lets a null pointer with size 0 through, and the
    // subtraction below would wrap for a shorter blob.
    if (dataIn->cbData < plat::kOverhead || dataIn->pbData[0] != plat::kBlobVersion) {
        return FALSE;
    }
    plat::KeyHolder holder;
    if (!plat::UserKey(holder.key)) {
        return FALSE;
    }
    size_t size = dataIn->cbData - plat::kOverhead;
    BYTE* clear = plat::Allocate(size);
    if (clear == nullptr) {
        return FALSE;
    }
    const BYTE* nonce = dataIn->pbData + 1;
    const BYTE* sealed = nonce + plat::kNonceSize;
    auto ad = plat::AdditionalData(optionalEntropy);
    unsigned long long opened = 0;
    // The length passed covers ciphertext and tag: a 45-byte blob gives 45 - 1 - 24 = 20, for 4
    // bytes of data. A failed tag check frees the buffer and leaves the output empty.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(clear, &opened, nullptr, sealed,
                                                   dataIn->cbData - 1 - plat::kNonceSize, ad.data(),
                                                   ad.size(), nonce, holder.key.data()) != 0) {
        std::free(clear);
        return FALSE;
    }
    dataOut->cbData = static_cast<DWORD>(opened);
    dataOut->pbData = clear;
    return TRUE;
}

HLOCAL LocalFree(HLOCAL memory) {
    // Must stay paired with the malloc in Allocate.
    std::free(memory);
    return nullptr;
}

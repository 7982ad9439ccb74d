/*
 * Asks the processor once, on first use, which SIMD kernels it can run and keeps that list.
 * Entries go from the table kernel to the widest, so the best is the last.
 */
#include "video/color_kernel.h"

namespace {

// Null entries make the converter do every pixel through its own code.
const ColorKernel kTable = {"table", nullptr, nullptr, nullptr};
#if defined(__x86_64__) || defined(__i386__)
const ColorKernel kSsse3 = {"ssse3", &I420RowPairSsse3, &Bgr24ToRgb565Ssse3, &I420BothRowPairSsse3};
const ColorKernel kAvx2 = {"avx2", &I420RowPairAvx2, &Bgr24ToRgb565Avx2, &I420BothRowPairAvx2};
#endif

struct KernelSet {
    const ColorKernel* kernels[3];
    int count;
};

KernelSet Detect() {
    KernelSet set{{&kTable}, 1};
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) {
        set.kernels[set.count++] = &kSsse3;
    }
    if (__builtin_cpu_supports("avx2")) {
        set.kernels[set.count++] = &kAvx2;
    }
#endif
    return set;
}

const KernelSet& Available() {
    // Initialisation of a local static is thread-safe, so concurrent first calls detect once.
    static const KernelSet set = Detect();
    return set;
}

}  // namespace

const ColorKernel& BestColorKernel() {
    const KernelSet& set = Available();
    return *set.kernels[set.count - 1];
}

int ColorKernelCount() {
    return Available().count;
}

const ColorKernel& ColorKernelAt(int index) {
    const KernelSet& set = Available();
    if (index < 0 || index >= set.count) {
        return kTable;
    }
    return *set.kernels[index];
}

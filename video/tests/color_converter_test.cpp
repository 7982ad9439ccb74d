/*
 * Checks the colour conversions against a plain reference, fixed example colours and an integer
 * formula, for each kernel that ColorKernelAt lists. Convert runs the reference, then the kernels,
 * then the one-pass conversion through ExpectBothPictures, so a test that calls it covers all of
 * these at once. Outputs start out filled with 0xEE or 0xBEEF and mostly have spare elements at
 * the end, so a write past the picture shows up as a difference.
 */
#include "video/color_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "video/color_kernel.h"

namespace {

using Bytes = std::vector<BYTE>;

// The plane pointers are worked out from yuv at each call, so they stay right when a Picture is
// copied or moved. Chroma sizes round down, as in the packed layout of the decoder.
struct Picture {
    int width;
    int height;
    Bytes yuv;  // packed: Y, then U, then V
    const BYTE* Y() const { return yuv.data(); }
    const BYTE* U() const { return yuv.data() + width * height; }
    const BYTE* V() const { return U() + (width / 2) * (height / 2); }
};

Picture Uniform(int w, int h, BYTE y, BYTE u, BYTE v) {
    // The whole buffer starts as u, then the front is overwritten with y and the tail with v. A 2
    // x 2 picture has 6 bytes: four of Y, one of U, one of V.
    Picture p{w, h, Bytes(static_cast<size_t>(w * h + 2 * (w / 2) * (h / 2)), u)};
    std::fill(p.yuv.begin(), p.yuv.begin() + w * h, y);
    std::fill(p.yuv.begin() + w * h + (w / 2) * (h / 2), p.yuv.end(), v);
    return p;
}

Picture Random(int w, int h, std::mt19937& rng) {
    Picture p{w, h, Bytes(static_cast<size_t>(w * h + 2 * (w / 2) * (h / 2)))};
    for (BYTE& b : p.yuv) {
        b = static_cast<BYTE>(rng());
    }
    return p;
}

class ConverterTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so the tables are built anew each time. A
    // converter without them writes nothing, and the comparisons would then fail.
    void SetUp() override { m_conv.InitTables(); }

    // The output of the reference and of every kernel; they must agree.
    Bytes Convert(const Picture& p) {
        // The 16 bytes behind the picture must still be 0xEE afterwards. They stay in the returned
        // buffer, so the result is 16 bytes longer than the picture and can serve as bgrRef below.
        Bytes ref(static_cast<size_t>(p.width) * p.height * 3 + 16, 0xEE);
        m_conv.I420ToBGR24Reference(p.Y(), p.U(), p.V(), ref.data(), p.width, p.height);
        for (int k = 0; k < ColorKernelCount(); ++k) {
            Bytes out(ref.size(), 0xEE);
            m_conv.I420ToBGR24Using(ColorKernelAt(k), p.Y(), p.U(), p.V(), out.data(), p.width,
                                    p.height);
            EXPECT_EQ(out, ref) << ColorKernelAt(k).name << " " << p.width << "x" << p.height;
        }
        Bytes fast(ref.size(), 0xEE);
        m_conv.I420ToBGR24(p.Y(), p.U(), p.V(), fast.data(), p.width, p.height);
        EXPECT_EQ(fast, ref);
        // Strides equal to the plane widths: the packed layout, as the calls above read it.
        ExpectBothPictures(p, ref, p.width, p.width / 2, 0);
        return ref;
    }

    // The one-pass conversion through every kernel, from the picture's
    // planes laid out with the given strides and into outputs that begin
    // `offset` bytes past an aligned address: the reference's 24-bit
    // picture and the 5-6-5 values of it, nothing written beyond either;
    // with no 24-bit output, the 5-6-5 values alone; and both again with the
    // 5-6-5 rows top row first.
    void ExpectBothPictures(const Picture& p, const Bytes& bgrRef, int yStride, int uvStride,
                            int offset) {
        const int w = p.width;
        const int h = p.height;
        const size_t pixels = static_cast<size_t>(w) * h;
        std::vector<WORD> rgbRef(pixels + 8, 0xBEEF);
        m_conv.BGR24ToRGB565Reference(bgrRef.data(), rgbRef.data(), w, h);
        std::vector<WORD> topDownRef(rgbRef.size(), 0xBEEF);
        // Row r takes reference row h - 1 - r. The 8 spare values are not copied and stay 0xBEEF
        // in both references.
        for (int r = 0; r < h; ++r) {
            std::copy_n(rgbRef.begin() + static_cast<ptrdiff_t>(h - 1 - r) * w, w,
                        topDownRef.begin() + static_cast<ptrdiff_t>(r) * w);
        }
        // Padding of the strided planes holds bytes a kernel must not use.
        Bytes planes(static_cast<size_t>(yStride) * h + 2 * static_cast<size_t>(uvStride) * h / 2,
                     0x5A);
        // The planes lie one behind the other. With w = 6, h = 4 and strides 13 and 6, Y takes 52
        // bytes, U begins at 52 and V at 64, and the buffer ends at 76.
        BYTE* y = planes.data();
        BYTE* u = y + static_cast<size_t>(yStride) * h;
        BYTE* v = u + static_cast<size_t>(uvStride) * (h / 2);
        for (int r = 0; r < h; ++r) {
            std::copy_n(p.Y() + static_cast<size_t>(r) * w, w,
                        y + static_cast<size_t>(r) * yStride);
        }
        for (int r = 0; r < h / 2; ++r) {
            std::copy_n(p.U() + static_cast<size_t>(r) * (w / 2), w / 2, u + r * uvStride);
            std::copy_n(p.V() + static_cast<size_t>(r) * (w / 2), w / 2, v + r * uvStride);
        }
        for (int k = 0; k <= ColorKernelCount(); ++k) {
            // Past the last kernel: the plain name, which picks one itself.
            const char* name = k < ColorKernelCount() ? ColorKernelAt(k).name : "plain";
            // The store is counted in 8-byte words. The division drops up to 7 bytes and the two
            // extra words more than replace them, so the offset and the whole of bgrRef fit.
            std::vector<uint64_t> bgrStore((bgrRef.size() + offset) / 8 + 2);
            BYTE* bgr = reinterpret_cast<BYTE*>(bgrStore.data()) + offset;
            std::fill(bgr, bgr + bgrRef.size(), 0xEE);
            std::vector<WORD> rgb(rgbRef.size(), 0xBEEF);
            if (k < ColorKernelCount()) {
                m_conv.I420ToBGR24AndRGB565Using(ColorKernelAt(k), y, yStride, u, uvStride, v,
                                                 uvStride, bgr, rgb.data(), w, h);
            } else {
                m_conv.I420ToBGR24AndRGB565(y, yStride, u, uvStride, v, uvStride, bgr, rgb.data(),
                                            w, h);
            }
            // bgrRef carries its 0xEE bytes behind the picture, so this comparison also catches a
            // write past the last row.
            EXPECT_TRUE(std::equal(bgrRef.begin(), bgrRef.end(), bgr))
                << name << " " << w << "x" << h << " strides " << yStride << "/" << uvStride
                << " offset " << offset;
            EXPECT_EQ(rgb, rgbRef) << name << " " << w << "x" << h << " strides " << yStride << "/"
                                   << uvStride << " offset " << offset;
            // The checks from here on call the Using form, which needs a kernel by name; the plain
            // round takes the best one.
            const ColorKernel& kernel =
                k < ColorKernelCount() ? ColorKernelAt(k) : BestColorKernel();
            // Without a 24-bit output: the same 5-6-5 values alone.
            std::vector<WORD> alone(rgbRef.size(), 0xBEEF);
            m_conv.I420ToBGR24AndRGB565Using(kernel, y, yStride, u, uvStride, v, uvStride, nullptr,
                                             alone.data(), w, h);
            EXPECT_EQ(alone, rgbRef) << name << " without 24-bit output " << w << "x" << h;
            // Top row first: the 24-bit picture stays bottom-up.
            for (BYTE* out : {bgr, static_cast<BYTE*>(nullptr)}) {
                // Refilled because the first conversion left the right picture here; without this,
                // a kernel that wrote nothing would still pass.
                std::fill(bgr, bgr + bgrRef.size(), 0xEE);
                std::vector<WORD> topDown(rgbRef.size(), 0xBEEF);
                m_conv.I420ToBGR24AndRGB565Using(kernel, y, yStride, u, uvStride, v, uvStride, out,
                                                 topDown.data(), w, h,
                                                 CColorConverter::Rows::TopDown);
                EXPECT_EQ(topDown, topDownRef) << name << " top-down " << w << "x" << h;
                if (out != nullptr) {
                    EXPECT_TRUE(std::equal(bgrRef.begin(), bgrRef.end(), bgr))
                        << name << " top-down " << w << "x" << h;
                }
            }
        }
    }

    CColorConverter m_conv;
};

TEST_F(ConverterTest, ColourExamples) {
    struct Case {
        BYTE y, u, v;
        BYTE b, g, r;
    };
    // By the formula of EveryTripleMatchesTheFormula, Y = 126 with neutral chroma gives 110 *
    // 76309 >> 16 = 128. Y = 235 gives 219 * 76309 = 16711671, 9 short of 255 * 65536, so the
    // shift yields 254 and not 255. Y = 0 falls below zero and Y = 255 reaches 278; both are
    // clipped.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},        {126, 128, 128, 128, 128, 128},
        {235, 128, 128, 254, 254, 254}, {255, 128, 128, 255, 255, 255},
        {0, 128, 128, 0, 0, 0},         {81, 90, 240, 0, 0, 254},
        {145, 54, 34, 0, 255, 0},       {41, 240, 110, 255, 0, 0},
    };
    for (const Case& c : cases) {
        // A 2 x 2 picture has one sample of each chroma plane, so all four pixels must come out
        // alike.
        const Bytes out = Convert(Uniform(2, 2, c.y, c.u, c.v));
        for (int px = 0; px < 4; ++px) {
            EXPECT_EQ(out[px * 3 + 0], c.b) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(out[px * 3 + 1], c.g) << int(c.y) << "," << int(c.u) << "," << int(c.v);
            EXPECT_EQ(out[px * 3 + 2], c.r) << int(c.y) << "," << int(c.u) << "," << int(c.v);
        }
    }
}

// Row order and chroma sharing: the source's bottom row comes first, and
// pixels 4 and 5 of a 6-wide row use the third chroma sample.
TEST_F(ConverterTest, RowsBottomUpAndChromaPerBlock) {
    Picture p = Uniform(6, 2, 126, 128, 128);
    p.yuv[0] = 16;  // source top-left: black
    // Columns 4 and 5 of both source rows: the second row begins at index 6.
    for (int i : {4, 5, 10, 11}) {
        p.yuv[i] = 145;  // the last 2 x 2 block: the green of the examples...
    }
    // 12 luma bytes come first, then three Cb samples from index 12 and three Cr samples from 15.
    p.yuv[12 + 2] = 54;  // ...with the third Cb and Cr samples
    p.yuv[15 + 2] = 34;
    const Bytes out = Convert(p);
    // Rows are counted in output order, so row 0 is the bottom row of the source.
    auto pixel = [&](int row, int col) {
        return std::vector<int>{out[(row * 6 + col) * 3], out[(row * 6 + col) * 3 + 1],
                                out[(row * 6 + col) * 3 + 2]};
    };
    const std::vector<int> grey = {128, 128, 128};
    const std::vector<int> green = {0, 255, 0};
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{0, 0, 0}));  // output row 1: source top row
    EXPECT_EQ(pixel(0, 0), grey);
    for (int row : {0, 1}) {
        EXPECT_EQ(pixel(row, 3), grey);
        EXPECT_EQ(pixel(row, 4), green);
        EXPECT_EQ(pixel(row, 5), green);
    }
    EXPECT_EQ(out[36], 0xEE);  // 18 bytes per row, nothing behind them
}

TEST_F(ConverterTest, Rgb565Examples) {
    struct Case {
        BYTE b, g, r;
        WORD value;
    };
    // The low bits are cut off, not rounded: 8, 4, 8 leaves 1 in each field, 0x0800 + 0x0020 +
    // 0x0001 = 0x0821, while 7, 3, 7 leaves nothing.
    const Case cases[] = {{255, 255, 255, 0xFFFF}, {0, 0, 255, 0xF800}, {0, 255, 0, 0x07E0},
                          {255, 0, 0, 0x001F},     {8, 4, 8, 0x0821},   {7, 3, 7, 0x0000}};
    for (const Case& c : cases) {
        const BYTE in[3] = {c.b, c.g, c.r};
        WORD ref = 0xBEEF;
        m_conv.BGR24ToRGB565Reference(in, &ref, 1, 1);
        EXPECT_EQ(ref, c.value) << int(c.b) << "," << int(c.g) << "," << int(c.r);
        WORD fast = 0xBEEF;
        m_conv.BGR24ToRGB565(in, &fast, 1, 1);
        EXPECT_EQ(fast, c.value);
    }
}

TEST_F(ConverterTest, SizesOfZeroOrBelowWriteNothing) {
    const Picture p = Uniform(4, 4, 100, 100, 100);
    // The pair -2, -2 matters because its product is positive: a test of width times height alone
    // would let it through.
    const std::pair<int, int> sizes[] = {{0, 2}, {2, 0}, {-2, 2}, {2, -2}, {-2, -2}, {0, 0}};
    for (auto [w, h] : sizes) {
        for (int k = 0; k < ColorKernelCount(); ++k) {
            Bytes out(64, 0xEE);
            m_conv.I420ToBGR24Using(ColorKernelAt(k), p.Y(), p.U(), p.V(), out.data(), w, h);
            std::vector<WORD> values(16, 0xBEEF);
            // The source is the untouched 0xEE filler. Had it been converted, the values would
            // read 0xEF7D, so a write cannot hide behind the 0xBEEF fill.
            m_conv.BGR24ToRGB565Using(ColorKernelAt(k), out.data(), values.data(), w, h);
            EXPECT_EQ(out, Bytes(64, 0xEE)) << w << "x" << h;
            EXPECT_EQ(values, std::vector<WORD>(16, 0xBEEF)) << w << "x" << h;
        }
        Bytes out(64, 0xEE);
        m_conv.I420ToBGR24Reference(p.Y(), p.U(), p.V(), out.data(), w, h);
        EXPECT_EQ(out, Bytes(64, 0xEE)) << w << "x" << h;
    }
    // InitTables was not called on this one, so even a valid 2 x 2 size must leave the output
    // alone.
    CColorConverter unbuilt;
    Bytes out(64, 0xEE);
    unbuilt.I420ToBGR24(p.Y(), p.U(), p.V(), out.data(), 2, 2);
    EXPECT_EQ(out, Bytes(64, 0xEE));
}

int Clip(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Every (Y, U, V) triple once: each 2 x 2 block of a 1024 x 16384 picture
// holds one chroma pair and four of its 256 luma values. The result must be
// the formula's, and every kernel must give the reference's bytes.
TEST_F(ConverterTest, EveryTripleMatchesTheFormula) {
    // 1024 * 16384 is 2^24, the number of triples. The 512 x 8192 blocks make 65536 chroma pairs
    // of 64 blocks each, and 64 blocks of four pixels hold the 256 luma values.
    constexpr int kW = 1024;
    constexpr int kH = 16384;
    Picture p{kW, kH, Bytes(static_cast<size_t>(kW) * kH * 3 / 2)};
    BYTE* y = p.yuv.data();
    BYTE* u = y + kW * kH;
    BYTE* v = u + (kW / 2) * (kH / 2);
    for (int r = 0; r < kH / 2; ++r) {
        for (int c = 0; c < kW / 2; ++c) {
            const int block = r * (kW / 2) + c;
            // Block 130, for example, belongs to pair 2 and is third in its run: U = 0, V = 2 and
            // luma 8 to 11.
            const int pair = block / 64;
            const int luma = (block % 64) * 4;
            u[block] = static_cast<BYTE>(pair >> 8);
            v[block] = static_cast<BYTE>(pair & 0xFF);
            y[(2 * r) * kW + 2 * c] = static_cast<BYTE>(luma);
            y[(2 * r) * kW + 2 * c + 1] = static_cast<BYTE>(luma + 1);
            y[(2 * r + 1) * kW + 2 * c] = static_cast<BYTE>(luma + 2);
            y[(2 * r + 1) * kW + 2 * c + 1] = static_cast<BYTE>(luma + 3);
        }
    }
    const Bytes out = Convert(p);
    long long mismatches = 0;
    for (int row = 0; row < kH; ++row) {
        for (int col = 0; col < kW; ++col) {
            const int block = (row / 2) * (kW / 2) + col / 2;
            // The factors are fixed point with 16 fraction bits, so 76309 is about 1.164. The sums
            // are shifted once, after adding, and clipped last; shifting each product by itself
            // would round differently.
            const int l = (y[row * kW + col] - 16) * 76309;
            const int cu = u[block] - 128;
            const int cv = v[block] - 128;
            // The output is bottom-up, so source row 0 is found in the last output row.
            const BYTE* o = &out[(static_cast<size_t>(kH - 1 - row) * kW + col) * 3];
            // Mismatches are counted and checked once at the end, which keeps some 50 million
            // comparisons out of the gtest macros.
            mismatches += o[0] != Clip((l + cu * 132201) >> 16);
            mismatches += o[1] != Clip((l - cv * 53279 - cu * 25675) >> 16);
            mismatches += o[2] != Clip((l + cv * 104597) >> 16);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Random pictures at widths 2 mod 4 (2, 6, 10, ...), which no vector step
// divides, and at a few large ones; the 5-6-5 step over the same pixels.
TEST_F(ConverterTest, KernelsMatchTheReferenceOnRandomPictures) {
    // A fixed seed gives the same pictures on each run, so a failure can be repeated.
    std::mt19937 rng(20240305);
    std::vector<std::pair<int, int>> sizes;
    for (int w = 2; w <= 130; w += 4) {
        // The heights go round 6, 2 and 4 as the width grows: w = 2 gives 6, w = 6 gives 2, w = 10
        // gives 4.
        sizes.emplace_back(w, 2 + (w % 3) * 2);
    }
    for (int w : {32, 64, 96, 352, 704, 1278, 1282, 1922}) {
        sizes.emplace_back(w, 6);
    }
    for (auto [w, h] : sizes) {
        const Picture p = Random(w, h, rng);
        const Bytes bgr = Convert(p);
        // Random bytes as a 24-bit picture reach colour combinations that a conversion from YUV
        // may not produce.
        Bytes noisyBytes(bgr.size());
        for (BYTE& b : noisyBytes) {
            b = static_cast<BYTE>(rng());
        }
        const Bytes& noisy = noisyBytes;
        for (const Bytes* in : {&bgr, &noisy}) {
            // The 8 spare values are compared along with the picture, so a kernel that stores a
            // full vector past the last pixel fails.
            std::vector<WORD> ref(static_cast<size_t>(w) * h + 8, 0xBEEF);
            m_conv.BGR24ToRGB565Reference(in->data(), ref.data(), w, h);
            for (int k = 0; k < ColorKernelCount(); ++k) {
                std::vector<WORD> out(ref.size(), 0xBEEF);
                m_conv.BGR24ToRGB565Using(ColorKernelAt(k), in->data(), out.data(), w, h);
                EXPECT_EQ(out, ref) << ColorKernelAt(k).name << " " << w << "x" << h;
            }
        }
    }
}

// The one-pass conversion reads planes through their strides, as the
// decoder holds them, and writes outputs at any alignment (streamed where
// the rows allow it, stored plainly where not).
TEST_F(ConverterTest, BothPicturesFromStridedPlanesAtAnyAlignment) {
    std::mt19937 rng(7);
    const std::pair<int, int> sizes[] = {{2, 2},  {4, 2},   {6, 4},    {14, 2},  {16, 2},
                                         {18, 6}, {30, 4},  {32, 2},   {34, 8},  {48, 4},
                                         {62, 6}, {66, 10}, {176, 12}, {352, 8}, {1922, 4}};
    for (auto [w, h] : sizes) {
        const Picture p = Random(w, h, rng);
        Bytes bgr(static_cast<size_t>(w) * h * 3 + 16, 0xEE);
        m_conv.I420ToBGR24Reference(p.Y(), p.U(), p.V(), bgr.data(), w, h);
        // Packed planes, planes with wide padding, and an odd luma stride: w + 7 is odd for these
        // even widths, so the alignment of the luma rows changes from one row to the next.
        for (auto [yStride, uvStride] :
             {std::pair{w, w / 2}, std::pair{w + 32, w / 2 + 16}, std::pair{w + 7, w / 2 + 3}}) {
            // Offset 1 puts the 24-bit output at an odd address; 8 and 16 keep coarser alignments.
            for (int offset : {0, 1, 8, 16}) {
                ExpectBothPictures(p, bgr, yStride, uvStride, offset);
            }
        }
    }
}

TEST_F(ConverterTest, BothPicturesOfOddOrEmptySizesWriteNothing) {
    const Bytes planes(64, 0x80);
    // Besides empty and negative sizes, an odd width or height is refused as a whole: 3 x 2 must
    // not come out as a 2 x 2 picture. The buffers would have room for it, so a wrong write lands
    // inside them and is seen.
    for (auto [w, h] : {std::pair{0, 2}, {2, 0}, {-2, 2}, {3, 2}, {2, 3}}) {
        Bytes bgr(64, 0xEE);
        std::vector<WORD> rgb(32, 0xBEEF);
        m_conv.I420ToBGR24AndRGB565(planes.data(), 4, planes.data(), 2, planes.data(), 2,
                                    bgr.data(), rgb.data(), w, h);
        EXPECT_TRUE(std::all_of(bgr.begin(), bgr.end(), [](BYTE b) { return b == 0xEE; }));
        EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](WORD x) { return x == 0xBEEF; }));
    }
}

TEST(ColorKernelTest, BestIsTheLastAvailable) {
    ASSERT_GE(ColorKernelCount(), 1);
    EXPECT_STREQ(ColorKernelAt(0).name, "table");
    // Addresses are compared, so both functions must return references to the same kernel object,
    // not to equal copies.
    EXPECT_EQ(&BestColorKernel(), &ColorKernelAt(ColorKernelCount() - 1));
#if defined(__x86_64__)
    // Asked of the running processor, since a binary built for x86-64 may run on one without AVX2.
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_STREQ(BestColorKernel().name, "avx2");
    }
#endif
}

}  // namespace

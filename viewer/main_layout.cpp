// Built with floating-point contraction off (see CMakeLists.txt): a fused
// multiply-add would round once where these formulas round twice.
#include "viewer/main_layout.h"

namespace {

int I(float x) {
    return static_cast<int>(x);
}

RECT Rect(int left, int top, int right, int bottom) {
    return RECT{left, top, right, bottom};
}

}  // namespace

TitleBarLayout ComputeTitleBarLayout(int width, int height) {
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    const int c = I((hf * 6.25f) * 0.01f);
    const int d = I((wf * 8.333333f) * 0.01f);
    return TitleBarLayout{Rect(0, 0, width - d, c), Rect(width - d, 0, width, c)};
}

MainLayout ComputeMainLayout(int width, int height) {
    const float wf = static_cast<float>(width);
    const float hf = static_cast<float>(height);
    const float t = (hf * 6.25f) * 0.01f;       // title and status strip height
    const float u = (wf * 16.666666f) * 0.01f;  // bar button side
    const float p = (wf * 12.5f) * 0.01f;       // grid button side
    const float g = (wf - (p * 7.0f)) * 0.1f;   // grid gap
    const float q = (p * 2.0f) + (g * 2.0f);    // both grid rows with their gaps
    const float y = hf - u;                     // top of the bar
    const float a = ((((hf - q) - g) - u) - t) - t;
    const float v = a > wf ? wf : a;  // video window height

    MainLayout layout{};
    float s[7];
    s[0] = 0.0f;
    for (int i = 1; i <= 6; ++i) {
        s[i] = s[i - 1] + u;
    }
    for (int i = 0; i < 6; ++i) {
        layout.bar[i] = Rect(I(s[i]), I(y), I(s[i + 1]), height);
    }

    // Columns G apart, a double gap after the second and the fifth.
    float x[7];
    x[0] = g;
    x[1] = (g + p) + g;
    x[2] = ((g * 2.0f) + p) + x[1];
    x[3] = (g + p) + x[2];
    x[4] = (g + p) + x[3];
    x[5] = ((g * 2.0f) + p) + x[4];
    x[6] = (g + p) + x[5];
    const int rowTop[2] = {I(y - q), I((y - p) - g)};
    const int rowBottom[2] = {I((y - q) + p), I(y - g)};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 7; ++column) {
            layout.grid[row][column] =
                Rect(I(x[column]), rowTop[row], I(p + x[column]), rowBottom[row]);
        }
    }

    layout.status = Rect(0, I(((y - q) - t) - g), width, I((y - q) - g));
    layout.video = Rect(0, I(t), I(wf), I(v + t));
    return layout;
}

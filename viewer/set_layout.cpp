// Built with floating-point contraction off (see CMakeLists.txt): a fused
// multiply-add would round once where these formulas round twice.
#include "viewer/set_layout.h"

#include "viewer/main_layout.h"

namespace {

// The extent times the percentage, times 0.01, truncated.
int Measure(int extent, float percentage) {
    return static_cast<int>((static_cast<float>(extent) * percentage) * 0.01f);
}

}  // namespace

SetDialogLayout ComputeSetDialogLayout(int width, int height) {
    const int rowHeight = Measure(height, 6.25f);
    const int rowGap = Measure(height, 3.125f);
    const int margin = Measure(width, 4.1666665f);
    const int labelWidth = Measure(width, 33.333332f);
    const int buttonHeight = Measure(height, 7.8125f);
    const int buttonWidth = (width - 3 * margin) / 2;
    // The first row starts 10 pixels below the title strip, which is one
    // row height high.
    const int firstRow = rowHeight + 10;

    SetDialogLayout layout{};
    // The same title bar as the main dialog's.
    const TitleBarLayout bar = ComputeTitleBarLayout(width, height);
    layout.title = bar.title;
    layout.close = bar.close;
    const int fieldLeft = margin + labelWidth;
    for (int i = 0; i < 6; ++i) {
        const int y = firstRow + i * (rowHeight + rowGap);
        layout.labels[i] = RECT{margin, y, fieldLeft, y + rowHeight};
        layout.fields[i] = RECT{fieldLeft, y, width - margin, y + rowHeight};
        layout.dropped[i] = RECT{fieldLeft, y, width - margin, y + 5 * rowHeight};
    }
    const int yb = firstRow + 6 * (rowHeight + rowGap);
    layout.ok = RECT{margin, yb, margin + buttonWidth, yb + buttonHeight};
    layout.add = RECT{2 * margin + buttonWidth, yb, 2 * (margin + buttonWidth), yb + buttonHeight};
    const int yd = yb + buttonHeight + rowGap;
    layout.del = RECT{margin, yd, margin + buttonWidth, yd + buttonHeight};
    return layout;
}

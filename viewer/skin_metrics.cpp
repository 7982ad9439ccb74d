// Built with floating-point contraction off (see CMakeLists.txt): each
// product is rounded to single precision on its own.
#include "viewer/skin_metrics.h"

int CaptionBandHeight(int screenHeight) {
    return 6 * screenHeight / 100;
}

int LabelTextOffset(int screenHeight) {
    const float height = static_cast<float>(screenHeight);
    const float scaled = height * 0.625f;
    const float offset = scaled * 0.01f;
    return static_cast<int>(offset);
}

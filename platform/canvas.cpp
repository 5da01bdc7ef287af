#include "platform/canvas.h"

namespace tralindo {
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), 0) {}
void Canvas::SetClearColour(int r, int g, int b) { clear_ = Rgb(r, g, b); }
void Canvas::ClearBackBuffer() {}
void Canvas::SetDrawColour(int r, int g, int b) { r_ = r; g_ = g; b_ = b; }
void Canvas::SetBlendMode(int mode) { blendMode_ = mode; }
void Canvas::FillRect(float, float, float, float) {}
void Canvas::FillOval(float, float, float, float) {}
void Canvas::DrawLineSegment(float, float, float, float, int) {}
void Canvas::DrawImageAt(const Image*, float, float, int) {}
void Canvas::SelectFont(const Font* font) { font_ = font; }
void Canvas::DrawTextAt(const Text&, float, float) {}
int Canvas::MeasureTextWidth(const Text&) const { return 0; }
int Canvas::FontHeightPx() const { return 0; }
void Canvas::GetDrawScale(float& sx, float& sy) const { sx = 1.0f; sy = 1.0f; }
uint32_t Canvas::PixelAt(int, int) const { return 0; }
bool Canvas::SavePng(const std::string&) const { return false; }
}  // namespace tralindo

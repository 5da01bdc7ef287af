/*
 * Copies the canvas into the window's surface tile by tile and hands the changed area to the
 * window system. Show walks the damage marks one row of tiles at a time. It keeps a marked tile
 * only when its pixels differ from the surface, or every tile while the surface is not known to
 * hold the canvas. Runs of kept tiles become rectangles through AddSpan, which stacks a run onto
 * the one directly above when both cover the same columns. The rectangles are copied, cleared from
 * the damage and then presented, either alone or as the whole surface.
 */
#include "platform/sdl_tile_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace tralindo {

namespace {

// True when the surface keeps its pixels as the canvas does, 0x00RRGGBB in 32
// bits, so that rows can be compared and copied as they are.
bool HoldsCanvasPixels(const SDL_Surface& surface) {
  // Size and all three masks must match: a 32-bit surface ordered blue-green-red passes the size
  // test alone but would show swapped colours.
  const SDL_PixelFormat& f = *surface.format;
  return f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u && f.Gmask == 0x0000FF00u &&
         f.Bmask == 0x000000FFu;
}

uint8_t* SurfaceRow(SDL_Surface& surface, int y) {
  return static_cast<uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.pitch;
}

}  // namespace

SdlTilePresenter::SdlTilePresenter(Canvas& canvas) : canvas_(canvas) {}

SdlTilePresenter::~SdlTilePresenter() = default;

void SdlTilePresenter::Attach(SDL_Window* window, SDL_Surface* surface) {
  window_ = window;
  surface_ = surface;
  surfaceCurrent_ = false;
  needsRepaint_ = true;
}

void SdlTilePresenter::AddSpan(int tx0, int tx1, int ty, int width, int height) {
  const int x0 = tx0 * Canvas::kTile;
  const int x1 = std::min(width, tx1 * Canvas::kTile);
  const int y0 = ty * Canvas::kTile;
  const int y1 = std::min(height, y0 + Canvas::kTile);
  // Bounds are clipped to the area that canvas and surface share, so a span lying wholly past that
  // edge adds nothing.
  if (x0 >= x1 || y0 >= y1) return;
  // openRects_ holds the rectangles that reached the row above. For example, spans [2,5) on tile
  // rows 3 and 4 give one rectangle three tiles wide and two tall, because the second call grows
  // the first one's height.
  for (const size_t index : openRects_) {
    SDL_Rect& above = rects_[index];
    if (above.x == x0 && above.w == x1 - x0) {
      above.h += y1 - y0;
      nextOpenRects_.push_back(index);
      return;
    }
  }
  rects_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
  nextOpenRects_.push_back(rects_.size() - 1);
}

void SdlTilePresenter::Show() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // nothing to draw into this frame
  if (surface != surface_) {
    surface_ = surface;
    surfaceCurrent_ = false;
  }
  // Returning here keeps the damage marks, so those tiles are still copied on a later frame.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const int width = std::min(canvas_.Width(), surface->w);
  const int height = std::min(canvas_.Height(), surface->h);
  const bool direct = HoldsCanvasPixels(*surface);
  const std::vector<uint8_t>& damage = canvas_.Damage();
  const uint32_t* pixels = canvas_.Pixels().data();
  const auto canvasRow = [&](int y) {
    return pixels + static_cast<ptrdiff_t>(y) * canvas_.Width();
  };
  // A drawn tile changed when its pixels differ from what the window shows.
  const auto differs = [&](int tx, int ty) {
    // Pixels in another format cannot be compared byte for byte, so every marked tile counts as
    // changed.
    if (!direct) return true;
    const int x0 = tx * Canvas::kTile;
    const int x1 = std::min(width, x0 + Canvas::kTile);
    const int y1 = std::min(height, (ty + 1) * Canvas::kTile);
    if (x0 >= x1) return false;
    const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(uint32_t);
    for (int y = ty * Canvas::kTile; y < y1; ++y) {
      if (std::memcmp(canvasRow(y) + x0, SurfaceRow(*surface, y) + x0 * 4, bytes) != 0) return true;
    }
    return false;
  };

  rects_.clear();
  openRects_.clear();
  const int columns = canvas_.TileColumns();
  for (int ty = 0; ty < canvas_.TileRows(); ++ty) {
    nextOpenRects_.clear();
    const uint8_t* marks = damage.data() + static_cast<size_t>(ty) * static_cast<size_t>(columns);
    int spanStart = -1;
    // The extra pass at tx == columns is never changed, so a run reaching the row's end is closed
    // there.
    for (int tx = 0; tx <= columns; ++tx) {
      const bool changed =
          tx < columns && (!surfaceCurrent_ || (marks[tx] != 0 && differs(tx, ty)));
      if (changed && spanStart < 0) spanStart = tx;
      if (!changed && spanStart >= 0) {
        AddSpan(spanStart, tx, ty, width, height);
        spanStart = -1;
      }
    }
    // Only rectangles this row added or grew may be extended by the next row; the others stay
    // closed.
    std::swap(openRects_, nextOpenRects_);
  }

  int64_t copied = 0;
  for (const SDL_Rect& r : rects_) {
    if (direct) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        std::memcpy(SurfaceRow(*surface, y) + r.x * 4, canvasRow(y) + r.x,
                    static_cast<size_t>(r.w) * sizeof(uint32_t));
      }
    } else {
      SDL_ConvertPixels(
          r.w, r.h, SDL_PIXELFORMAT_RGB888, canvasRow(r.y) + r.x,
          canvas_.Width() * static_cast<int>(sizeof(uint32_t)), surface->format->format,
          SurfaceRow(*surface, r.y) + r.x * surface->format->BytesPerPixel, surface->pitch);
    }
    copied += static_cast<int64_t>(r.w) * r.h;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  canvas_.ClearDamage();
  if (copied > 0) {
    ++uploads_;
    uploadedPixels_ += copied;
  }

  // A full present is needed when the window system lost its picture or the surface was just
  // filled whole; otherwise only the copied rectangles are handed over.
  if (needsRepaint_ || !surfaceCurrent_) {
    SDL_UpdateWindowSurface(window_);
    ++presents_;
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    ++presents_;
  }
  needsRepaint_ = false;
  surfaceCurrent_ = true;
}

}  // namespace tralindo

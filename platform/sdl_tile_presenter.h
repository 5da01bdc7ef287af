// Shows the canvas in an SDL window, copying only what changed: of the tiles
// the canvas marks as drawn since the last frame, those whose pixels differ
// from what the window shows are copied into the window's surface and handed
// to the window system as rectangles. Everything is copied when the window's
// surface is new, and shown again when the window system asks for a repaint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace tralindo {

class SdlTilePresenter {
 public:
  explicit SdlTilePresenter(Canvas& canvas);
  ~SdlTilePresenter();  // where SDL_Rect is known
  SdlTilePresenter(const SdlTilePresenter&) = delete;
  SdlTilePresenter& operator=(const SdlTilePresenter&) = delete;

  // The window to show the canvas in, with the surface it was given; nothing
  // of the canvas is shown there yet.
  void Attach(SDL_Window* window, SDL_Surface* surface);
  // Copies what changed into the window's surface and hands it over.
  void Show();
  // The window system lost what it showed: hand everything over again.
  void RepaintRequested() { needsRepaint_ = true; }
  // The window got a new surface, which holds nothing yet.
  void SurfaceReplaced() {
    surfaceCurrent_ = false;
    needsRepaint_ = true;
  }

  // How many frames copied some part of the canvas to the window so far, and
  // how many pixels they copied together.
  int64_t Uploads() const { return uploads_; }
  int64_t UploadedPixels() const { return uploadedPixels_; }
  // How many times the window system was handed something to show.
  int64_t Presents() const { return presents_; }

 private:
  // Appends the pixel rectangle of tiles [tx0, tx1) of tile row ty, joining
  // it to the rectangle above when that one spans the same columns.
  void AddSpan(int tx0, int tx1, int ty, int width, int height);

  Canvas& canvas_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's surface as last seen
  bool surfaceCurrent_ = false;     // it holds the canvas as last shown
  bool needsRepaint_ = true;
  std::vector<SDL_Rect> rects_;
  std::vector<size_t> openRects_, nextOpenRects_;
  int64_t uploads_ = 0;
  int64_t uploadedPixels_ = 0;
  int64_t presents_ = 0;
};

}  // namespace tralindo

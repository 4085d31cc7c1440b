// The picture put into the X11 window from shared memory (MIT-SHM) without ever waiting for the
// server: each picture is drawn into one of two shared images and put with XShmPutImage, which
// asks the server for a completion event; an image is drawn into again only once the server
// has said that it finished reading it, and the request is only flushed. SDL's own window
// surface waits for the server (XSync) after every picture it sends: a round trip, and the
// program asleep until it comes back, 45 times a second while the rotor turns.
//
// Each image is kept whole: drawing into one brings it up to date with the changes the other took
// meanwhile, so that any part of it can be put. Where both are still being read (a server too
// busy to keep up), the change waits for the next refresh, which puts it (owes()).
//
// Our headers before any X11 header, whose macros (KeyPress among them) would rename the PC's
// types.
#include "platform/window/picture_drawing.h"
#include "platform/window/window_presenter.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#endif

namespace tavro {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib's error handlers take no context: whether attaching the shared memory failed (a server
// that cannot reach it) is kept here while the one round trip that tells it is made.
bool attachRefused = false;

int noteAttachRefused(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

// The bounding rectangle of two.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Where a channel's mask puts its eight bits; -1 when it is not eight bits in a byte.
int channelShift(unsigned long mask) {
  if (mask == 0 || mask > 0xFFFFFFFFul) return -1;
  const int shift = std::countr_zero(mask);
  return (mask >> shift) == 0xFFul && shift % 8 == 0 ? shift : -1;
}

// A shared image, and what it still lacks of the picture.
struct SharedImage {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int reading = 0;    // puts the server has not yet said it finished
  bool stale = true;  // all of it: nothing drawn yet, or a new layout
  PixelRect lacking;  // picture pixels changed since it was last drawn
};

class X11ShmPresenter final : public WindowPresenter {
 public:
  X11ShmPresenter(Display* display, Window window, Visual* visual, int depth, PictureScale scale,
                  PictureLook look)
      : display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        completion_(XShmGetEventBase(display) + ShmCompletion),
        drawing_(scale, look) {
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
  }
  ~X11ShmPresenter() override {
    freeImages();
    XFreeGC(display_, gc_);
    XFlush(display_);
  }
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  // Two images of at least `width` x `height` and their pixels' layout, with one round trip to
  // learn whether the server could attach them; false when it could not, or they are not of four
  // bytes a pixel that this host writes as they lie.
  bool makeImages(int width, int height) {
    freeImages();
    width = std::max(width, 1);
    height = std::max(height, 1);
    bool made = true;
    for (SharedImage& s : images_) {
      s = SharedImage{};
      s.image =
          XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                          &s.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
      if (s.image == nullptr) {
        made = false;
        break;
      }
      s.segment.shmid = shmget(IPC_PRIVATE,
                               static_cast<std::size_t>(s.image->bytes_per_line) *
                                   static_cast<std::size_t>(s.image->height),
                               IPC_CREAT | 0600);
      void* at =
          s.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(s.segment.shmid, nullptr, 0);
      if (at == reinterpret_cast<void*>(-1)) {
        if (s.segment.shmid >= 0) shmctl(s.segment.shmid, IPC_RMID, nullptr);
        s.segment.shmid = -1;
        made = false;
        break;
      }
      s.segment.shmaddr = s.image->data = static_cast<char*>(at);
      s.segment.readOnly = True;
    }
    if (made) {
      attachRefused = false;
      const XErrorHandler before = XSetErrorHandler(noteAttachRefused);
      for (SharedImage& s : images_) XShmAttach(display_, &s.segment);
      XSync(display_, False);
      XSetErrorHandler(before);
      attached_ = !attachRefused;
      made = attached_;
    }
    // Gone with its last user, the server or this process, whichever ends first.
    for (SharedImage& s : images_) {
      if (s.segment.shmid >= 0) shmctl(s.segment.shmid, IPC_RMID, nullptr);
    }
    if (made) made = readLayout(*images_[0].image);
    if (!made) {
      freeImages();
      return false;
    }
    imageWidth_ = width;
    imageHeight_ = height;
    return true;
  }

  bool show(const Frame& picture, int width, int height) override {
    if (width > imageWidth_ || height > imageHeight_) {
      // Bigger only, so that a window dragged to and fro makes them once.
      if (!makeImages(std::max(width, imageWidth_), std::max(height, imageHeight_))) {
        lost_ = true;
        return false;
      }
      owedWhole_ = true;
    }
    bool whole = picture.whole;
    if (drawing_.layOut(width, height, picture)) whole = true;
    width_ = width;
    height_ = height;
    // The pixels this picture changes, as far as they reach drawn.
    PixelRect change;
    if (whole) {
      change = {0, 0, picture.width, picture.height};
    } else if (!picture.changedRows.empty()) {
      const auto [left, right] = drawing_.reach(picture.changed.left, picture.changed.right);
      change = {left, picture.changedRows.front().first, right, picture.changedRows.back().end};
    }
    // The window lacks it until it is put; the images until they are drawn into.
    owedWhole_ = owedWhole_ || whole;
    owed_ = unite(owed_, change);
    SharedImage* ready = freeImage();
    if (ready == nullptr) {
      // SDL reads the completions with the window's events, at the first poll after each
      // refresh; one that came since is read only when it is needed.
      takeCompletions();
      ready = freeImage();
    }
    for (SharedImage& s : images_) {
      if (&s == ready) continue;
      s.stale = s.stale || whole;
      s.lacking = unite(s.lacking, change);
    }
    // Both still being read: the next refresh puts this change, with the picture's next one if
    // there is one (owes()).
    if (ready == nullptr) return true;
    draw(*ready, picture, whole);
    put(*ready);
    last_ = ready;
    return true;
  }

  void handle(const SDL_SysWMmsg& message) override {
    if (message.subsystem == SDL_SYSWM_X11) completed(message.msg.x11.event);
  }

  bool owes() const override { return owedWhole_ || !owed_.empty(); }
  bool lost() const override { return lost_; }

  const char* kind() const override { return "x11-shm"; }

 private:
  bool readLayout(const XImage& image) {
    constexpr int kHostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const int red = channelShift(image.red_mask);
    const int green = channelShift(image.green_mask);
    const int blue = channelShift(image.blue_mask);
    if (image.bits_per_pixel != 32 || image.byte_order != kHostOrder || red < 0 || green < 0 ||
        blue < 0) {
      return false;
    }
    // A visual of 32 bits keeps its alpha in the bits the colours leave.
    const auto colours = static_cast<uint32_t>(image.red_mask | image.green_mask | image.blue_mask);
    layout_ = PixelLayout{red, green, blue, image.depth == 32 ? ~colours : 0u};
    return true;
  }

  void freeImages() {
    for (SharedImage& s : images_) {
      if (s.image == nullptr) continue;
      // The server finishes what it was asked before it detaches.
      if (attached_) XShmDetach(display_, &s.segment);
      if (s.segment.shmaddr != nullptr) shmdt(s.segment.shmaddr);
      s.image->data = nullptr;  // not XDestroyImage's to free
      XDestroyImage(s.image);
      s = SharedImage{};
    }
    attached_ = false;
    last_ = nullptr;
    imageWidth_ = imageHeight_ = 0;
  }

  // The completion events the server sent since SDL last read the window's events: read without
  // waiting.
  void takeCompletions() {
    XEvent event;
    while (XCheckTypedWindowEvent(display_, window_, completion_, &event) != 0) completed(event);
  }

  void completed(const XEvent& event) {
    if (event.type != completion_) return;
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
    for (SharedImage& s : images_) {
      if (s.image != nullptr && s.segment.shmseg == done.shmseg && s.reading > 0) --s.reading;
    }
  }

  // The image drawn into last if the server is done with it (it lacks the least), else another.
  SharedImage* freeImage() {
    if (last_ != nullptr && last_->reading == 0) return last_;
    for (SharedImage& s : images_) {
      if (s.reading == 0) return &s;
    }
    return nullptr;
  }

  PixelTarget target(const SharedImage& s) const {
    return {reinterpret_cast<uint8_t*>(s.image->data), s.image->bytes_per_line, width_, height_,
            layout_};
  }

  // Brings the image up to date: what it lacked and what this picture changed.
  void draw(SharedImage& s, const Frame& picture, bool whole) {
    const PixelTarget t = target(s);
    if (whole || s.stale) {
      drawing_.clear(t);
      drawing_.draw(t, picture, {0, picture.height}, 0, picture.width);
    } else {
      if (!s.lacking.empty()) {
        drawing_.draw(t, picture, {s.lacking.top, s.lacking.bottom}, s.lacking.left,
                      s.lacking.right);
      }
      const auto [left, right] = drawing_.reach(picture.changed.left, picture.changed.right);
      for (const RowSpan& span : picture.changedRows) drawing_.draw(t, picture, span, left, right);
    }
    s.stale = false;
    s.lacking = {};
  }

  // Puts what the window lacks, the whole drawing area or the rectangle around the change, and
  // sends the request on without waiting for anything.
  void put(SharedImage& s) {
    int x = 0, y = 0, w = width_, h = height_;
    if (!owedWhole_) {
      if (owed_.empty()) return;
      x = drawing_.columnAt(owed_.left);
      y = drawing_.rowAt(owed_.top);
      w = drawing_.columnAt(owed_.right) - x;
      h = drawing_.rowAt(owed_.bottom) - y;
    }
    owed_ = {};
    owedWhole_ = false;
    if (w <= 0 || h <= 0) return;
    XShmPutImage(display_, window_, gc_, s.image, x, y, x, y, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), True);
    ++s.reading;
    XFlush(display_);
  }

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  int completion_;  // the event type of ShmCompletion
  GC gc_ = nullptr;
  PictureDrawing drawing_;
  PixelLayout layout_;
  std::array<SharedImage, 2> images_;
  SharedImage* last_ = nullptr;
  bool attached_ = false;
  bool lost_ = false;  // larger images could not be had
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  int width_ = 0;  // the drawing area
  int height_ = 0;
  // What the window still lacks: a change no image was free for, or everything.
  PixelRect owed_;
  bool owedWhole_ = true;
};

// Shared memory reaches a server on this machine only: a display named by its socket alone.
bool isLocal(Display* display) {
  const char* name = XDisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

std::unique_ptr<WindowPresenter> makeX11ShmPresenter(SDL_Window* window, PictureScale scale,
                                                     PictureLook look) {
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0 ||
      !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = info.info.x11.display;
  XWindowAttributes attributes{};
  if (!isLocal(display) || XShmQueryExtension(display) == False ||
      XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
    return nullptr;
  }
  auto presenter = std::make_unique<X11ShmPresenter>(
      display, info.info.x11.window, attributes.visual, attributes.depth, scale, look);
  if (!presenter->makeImages(attributes.width, attributes.height)) return nullptr;
  // Its completions come through SDL's events too, when SDL reads them first.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return presenter;
}

#else  // SDL without X11.

std::unique_ptr<WindowPresenter> makeX11ShmPresenter(SDL_Window*, PictureScale, PictureLook) {
  return nullptr;
}

#endif

}  // namespace tavro

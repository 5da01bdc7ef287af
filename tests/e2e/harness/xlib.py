"""The X server through libX11 itself: reading a window's pixels, noting
the windows that are mapped, and sending a close request as a window
manager would (there is none)."""

import ctypes
import ctypes.util
import functools
import select
import threading
import time

from .common import check


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _XClientMessageEvent), ("xmap", _XMapEvent),
                ("pad", ctypes.c_long * 24)]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@functools.lru_cache(maxsize=None)
def _libx11():
    """libX11 with the signatures of the calls made here, loaded once."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                 ctypes.POINTER(ctypes.c_ulong)] + [
                                     ctypes.POINTER(ctypes.c_int)] * 2 + [
                                     ctypes.POINTER(ctypes.c_uint)] * 4
    # XDestroyImage is a macro of Xutil.h that calls the image's own destroy
    # function; libX11 also exports it as a function that does just that,
    # which frees the pixels and the structure as the image was made.
    x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    return x11


class WindowGrabber:
    """Reads a window's pixels straight from the X server (XGetImage), in a
    few milliseconds and without starting a process, so a screenshot of a
    feedback that shows for two seconds comes in time on a busy machine.
    On request it also notes when top-level windows are mapped."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        x11 = _libx11()
        self.x11 = x11
        self.errors = 0

        def on_error(dpy, event):
            # Xlib's own handler would end the whole process (a window that
            # went away); count the error instead.
            self.errors += 1
            return 0

        self._handler = _X_ERROR_HANDLER(on_error)
        x11.XSetErrorHandler(self._handler)
        self.dpy = x11.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open display %s" % display)
        self.lock = threading.Lock()

    def _size(self, window):
        """(width, height) of the window, None when the server knows no such
        window. The caller holds the lock."""
        errors = self.errors
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        ok = self.x11.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x),
                                   ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                   ctypes.byref(border), ctypes.byref(depth))
        if not ok or self.errors != errors:
            return None
        return w.value, h.value

    def size(self, window):
        """(width, height) of the window, None when it has gone away."""
        with self.lock:
            return self._size(window)

    def grab(self, window, area=None):
        """(width, height, RGB bytes) of the window's contents, or of the
        part `area` (x, y, width, height) of them."""
        x11 = self.x11
        with self.lock:
            errors = self.errors
            if area is None:
                size = self._size(window)
                check(size is not None, "window %d has no geometry" % window)
                area = (0, 0) + size
            image = x11.XGetImage(self.dpy, window, area[0], area[1], area[2], area[3],
                                  0xFFFFFFFF, 2)
            x11.XSync(self.dpy, 0)
            check(bool(image) and self.errors == errors, "window %d could not be read" % window)
            try:
                im = image.contents
                check(im.bits_per_pixel == 32 and im.byte_order == 0
                      and im.red_mask == 0xFF0000 and im.blue_mask == 0xFF,
                      "unexpected pixel layout (%d bits)" % im.bits_per_pixel)
                width, height, stride = im.width, im.height, im.bytes_per_line
                raw = ctypes.string_at(im.data, stride * height)
            finally:
                x11.XDestroyImage(image)
        if stride != 4 * width:
            raw = b"".join(raw[r * stride:r * stride + 4 * width] for r in range(height))
        rgb = bytearray(3 * width * height)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return width, height, rgb

    def watch_maps(self):
        """From now on, next_map() tells of every top-level window mapped."""
        with self.lock:
            self.x11.XSelectInput(self.dpy, self.x11.XDefaultRootWindow(self.dpy),
                                  self.SUBSTRUCTURE_NOTIFY_MASK)
            self.x11.XSync(self.dpy, 0)

    def next_map(self, timeout):
        """(monotonic time it was seen, window) of the next top-level window
        mapped since watch_maps(), or None after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        event = _XEvent()
        fd = self.x11.XConnectionNumber(self.dpy)
        while True:
            with self.lock:
                while self.x11.XPending(self.dpy) > 0:
                    self.x11.XNextEvent(self.dpy, ctypes.byref(event))
                    if event.type == self.MAP_NOTIFY:
                        return time.monotonic(), event.xmap.window
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], min(left, 0.05))

    def close(self):
        with self.lock:
            if self.dpy:
                self.x11.XCloseDisplay(self.dpy)
                self.dpy = None


def send_close_request(display, window):
    """Sends WM_DELETE_WINDOW to the window, as a window manager does when
    the user closes it."""
    x11 = _libx11()
    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, "cannot open display %s" % display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        check(x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)

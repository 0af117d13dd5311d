// The end-to-end suite's view of the program through the window system, where WebDriver
// cannot look: the title the window manager shows, a close request like the close button's,
// whether the window's centre shows anything but one colour, keys typed as the keyboard types
// them, and the pointer moved out of the way.
//
//   velmora_x11_window find PID        each viewable top-level window of PID: "0xID TITLE"
//   velmora_x11_window close 0xID      asks the window to close (WM_DELETE_WINDOW)
//   velmora_x11_window colours 0xID    the number of colours in the window's lower half
//   velmora_x11_window keys 0xID K+K   focuses the window and presses the keys (X keysym names,
//                                      such as Control_L+z) in order, then releases them
//   velmora_x11_window park            moves the pointer to the screen's bottom right corner
//
// Exit code 0 on success, 1 when nothing was found, 2 on wrong use or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A window can go away between listing it and reading it (a dialog torn down while we look).
// Xlib's default handler ends the program on that BadWindow, which made a listing report no
// windows at all; with this one the call just fails and that window is skipped.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::optional<unsigned long> cardinal_property(Display* display, Window window, Atom name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
        Success) {
        return std::nullopt;
    }
    std::optional<unsigned long> value;
    if (data && type == XA_CARDINAL && format == 32 && count == 1) value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

std::string window_title(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False, utf8, &type,
                           &format, &count, &after, &data) == Success &&
        data && type == utf8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

int find_windows(Display* display, unsigned long pid) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 1;
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    int found = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (cardinal_property(display, children[i], pid_atom) != pid) continue;
        std::printf("0x%lx %s\n", children[i], window_title(display, children[i]).c_str());
        ++found;
    }
    if (children) XFree(children);
    return found ? 0 : 1;
}

int close_window(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event)) return 1;
    XSync(display, False);
    return 0;
}

int count_colours(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    // The display's contents are read where the window is: with the windows of programs started
    // after it on top, that would be theirs. Raised, it is drawn again on its own and the next
    // read shows it.
    XRaiseWindow(display, window);
    XSync(display, False);
    // The window's lower half, full width: the menu bar at the top is drawn before the page and
    // must not count as it, and a page's content need not reach its middle (a sidebar beside an
    // empty view).
    const int width = attributes.width, height = attributes.height / 2;
    if (width <= 0 || height <= 0) return 1;
    XImage* image = XGetImage(display, window, 0, attributes.height - height, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 1;
    std::set<unsigned long> colours;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    std::printf("%zu\n", colours.size());
    return 0;
}

int press_keys(Display* display, Window window, std::string_view spec) {
    std::vector<KeyCode> codes;
    while (!spec.empty()) {
        const auto plus = spec.find('+', 1);
        const std::string name(spec.substr(0, plus));
        spec = plus == std::string_view::npos ? std::string_view() : spec.substr(plus + 1);
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) return 2;
        codes.push_back(code);
    }
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
    return 0;
}

// The display's pointer starts in the middle of the screen, over the programs' windows: each
// window that appears or goes away above a program's view then sends that view a move of the
// pointer, which a test that steers the pointer through WebDriver does not expect.
int park_pointer(Display* display) {
    const int screen = DefaultScreen(display);
    XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) - 1,
                 DisplayHeight(display, screen) - 1);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_keys = argc == 4 && std::string_view(argv[1]) == "keys";
    const bool park = argc == 2 && std::string_view(argv[1]) == "park";
    if (argc != 3 && !with_keys && !park) {
        std::fprintf(stderr, "usage: %s find PID | close 0xID | colours 0xID | keys 0xID KEYS | park\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    const std::string_view command = argv[1];
    const unsigned long value = park ? 0 : std::strtoul(argv[2], nullptr, 0);
    int rc = 2;
    if (park) rc = park_pointer(display);
    if (command == "find") rc = find_windows(display, value);
    if (command == "close") rc = close_window(display, static_cast<Window>(value));
    if (command == "colours") rc = count_colours(display, static_cast<Window>(value));
    if (with_keys) rc = press_keys(display, static_cast<Window>(value), argv[3]);
    XCloseDisplay(display);
    return rc;
}

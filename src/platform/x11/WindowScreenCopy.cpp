#include "platform/x11/WindowScreenCopy.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/PixelRectParts.h"
#include "platform/x11/RootCopy.h"
#include "platform/x11/XResource.h"

namespace platform {

namespace {

using DamageObject = x11::XResource<XDamageDestroy>;

// A top-level window of another program that lies under one of ours.
struct Covered {
    Window id = None;
    PixelRect rect;  // its inside on the desktop (border excluded)
};

// Whether the server keeps the window's contents off the screen: only then is a read of the window
// its own picture, and not whatever the screen shows there (the view itself, above it). A window
// unmapped or gone since it was listed is neither.
enum class Contents { Kept, NotKept, Gone };
Contents ContentsOf(x11::XConnection& c, Window w) {
    c.Name("XCompositeNameWindowPixmap");
    const Pixmap p = XCompositeNameWindowPixmap(c.display(), w);
    const bool failed = c.Sync().has_value();
    if (p != None) XFreePixmap(c.display(), p);
    if (!failed) return Contents::Kept;
    XWindowAttributes a;
    c.Name("XGetWindowAttributes");
    const bool viewable = XGetWindowAttributes(c.display(), w, &a) && a.map_state == IsViewable;
    c.TakeError();
    return viewable ? Contents::NotKept : Contents::Gone;
}

// Rootless XWayland: its root is only a backdrop that no client can read (XGetImage answers BadMatch,
// a shared-memory copy "succeeds" with black). Said by the XWAYLAND extension or its outputs' names,
// and checked with one pixel, so that a rootful XWayland keeps the ordinary copy.
bool RootHoldsNoPicture(x11::XConnection& c) {
    Display* d = c.display();
    int opcode = 0, event = 0, error = 0;
    bool xwayland = XQueryExtension(d, "XWAYLAND", &opcode, &event, &error);
    if (!xwayland) {
        int count = 0;
        c.Name("XRRGetMonitors");
        if (XRRMonitorInfo* m = XRRGetMonitors(d, c.root(), True, &count)) {
            for (int i = 0; i < count && !xwayland; ++i) {
                char* name = XGetAtomName(d, m[i].name);
                xwayland = name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0;
                if (name != nullptr) XFree(name);
            }
            XRRFreeMonitors(m);
        }
    }
    c.TakeError();
    if (!xwayland) return false;
    c.Name("XGetImage");
    XImage* pixel = XGetImage(d, c.root(), 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (pixel != nullptr) XDestroyImage(pixel);
    c.TakeError();
    return pixel == nullptr;
}

// xfwm4 composites the screen. With its unredirect_overlays setting (on by default) it shows a
// full-screen override-redirect window directly and paints no window above it.
bool XfwmComposites(x11::XConnection& c) {
    Display* d = c.display();
    const std::string cm = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    if (XGetSelectionOwner(d, XInternAtom(d, cm.c_str(), False)) == None) return false;
    auto read = [&](Window w, const char* property, Atom type) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        c.Name("XGetWindowProperty");
        if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 64, False, type, &actual, &format,
                               &items, &after, &data) == Success &&
            data != nullptr && actual == type) {
            // Xlib hands 32-bit items over as longs.
            const unsigned long size = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
            value.assign(reinterpret_cast<const char*>(data), items * size);
        }
        if (data != nullptr) XFree(data);
        return value;
    };
    const std::string check = read(c.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    Window wm = None;
    if (check.size() >= sizeof(long)) wm = static_cast<Window>(*reinterpret_cast<const long*>(check.data()));
    const bool xfwm = wm != None && read(wm, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False)) == "Xfwm4";
    c.TakeError();  // a window manager going away meanwhile is simply not xfwm4
    return xfwm;
}

}  // namespace

struct WindowScreenCopy::Impl {
    x11::RootCopy root;                           // first member: its connection closes last
    std::set<uint64_t> own;                       // the program's windows
    std::map<Window, DamageObject> windowDamage;  // the windows under ours
    std::vector<Covered> covered;                 // bottom to top
    int damageEventBase = 0;
    int damageErrorBase = 0;
    bool windowsChanged = true;  // the list of windows under ours must be made again
    bool windowsOnly = false;    // the root holds no picture: every part comes from the windows
    CallFailure failure;
    bool notKept = false;  // a covered window whose contents the server does not keep
    bool notKeptTold = false;
    bool overlaysShownDirectly = false;  // xfwm4 composites: it shows full-screen overlays directly
    bool overlayUnder = false;           // and such a window lies under the view
    bool overlayTold = false;

    bool Init(const PixelRect& area, Source source, CallFailure* f);
    Result Fail(CallFailure f) {
        failure = std::move(f);
        root.CopyAllNext();
        return Result::Failed;
    }
    void ReadEvents();
    void FindCoveredWindows();
    std::vector<PixelRect> Holes() const;  // desktop coordinates, inside the area
    void CopyCoveredWindows(const std::vector<PixelRect>& parts);
};

bool WindowScreenCopy::Impl::Init(const PixelRect& area, Source source, CallFailure* f) {
    if (!root.Init(area, f)) return false;
    x11::XConnection& c = root.connection();
    Display* d = c.display();
    windowsOnly = source == Source::WindowsOnly || (source == Source::Detect && RootHoldsNoPicture(c));
    // The whole area lies "under" the program then: root damage is ignored, the windows' counts.
    if (windowsOnly) root.SetIgnoredAreas({area});
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XCompositeQueryExtension(d, &eventBase, &errorBase)) {
        *f = {"XCompositeQueryExtension", 0};
        return false;
    }
    if (!XCompositeQueryVersion(d, &major, &minor) || (major == 0 && minor < 2)) {
        *f = {"XCompositeQueryVersion", major * 100 + minor};
        return false;
    }
    XDamageQueryExtension(d, &damageEventBase, &damageErrorBase);  // known there: the root copy checked
    // Windows mapped, moved, restacked or gone change what lies under ours.
    c.Name("XSelectInput");
    XSelectInput(d, c.root(), SubstructureNotifyMask);

    // The windows' contents exist only where they show unless someone redirects them: keep each in a
    // pixmap of its own for as long as this copy lives (the server drops that with the connection).
    // Also beside a compositing manager's own redirection: one that unredirects a full-screen game, or
    // suspends itself for it, would otherwise leave nothing to read under the view but the view.
    c.Name("XCompositeRedirectSubwindows");
    XCompositeRedirectSubwindows(d, c.root(), CompositeRedirectAutomatic);
    overlaysShownDirectly = XfwmComposites(c);
    if (const auto e = c.Sync()) {
        *f = {e->call, e->code};
        return false;
    }
    return true;
}

void WindowScreenCopy::Impl::ReadEvents() {
    Display* d = root.connection().display();
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (root.HandleEvent(event)) continue;
        if (event.type == damageEventBase + XDamageNotify) {
            // Taken at once: report-non-empty damage tells again only once it was taken.
            const auto* n = reinterpret_cast<const XDamageNotifyEvent*>(&event);
            auto it = windowDamage.find(n->drawable);
            if (it == windowDamage.end()) continue;
            for (const Covered& w : covered) {
                if (w.id == n->drawable) root.AddDamage(it->second.get(), w.rect.left, w.rect.top);
            }
        } else if (event.type == MapNotify || event.type == UnmapNotify || event.type == ConfigureNotify ||
                   event.type == DestroyNotify || event.type == CirculateNotify ||
                   event.type == ReparentNotify) {
            windowsChanged = true;
            if (event.type == DestroyNotify) {
                // The server freed the window's damage with it: destroying it again would be an error.
                auto it = windowDamage.find(event.xdestroywindow.window);
                if (it != windowDamage.end()) {
                    it->second.Forget();
                    windowDamage.erase(it);
                }
                std::erase_if(covered, [&](const Covered& w) { return w.id == event.xdestroywindow.window; });
            }
        }
    }
}

std::vector<PixelRect> WindowScreenCopy::Impl::Holes() const {
    std::vector<PixelRect> holes;
    for (const PixelRect& r : root.ignoredAreas()) {
        const PixelRect c = r.Intersect(root.area());
        if (!c.empty()) holes.push_back(c);
    }
    return holes;
}

void WindowScreenCopy::Impl::FindCoveredWindows() {
    x11::XConnection& c = root.connection();
    Display* d = c.display();
    covered.clear();
    std::map<Window, DamageObject> keep;
    Window rootOfRoot = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    c.Name("XQueryTree");
    if (XQueryTree(d, c.root(), &rootOfRoot, &parent, &children, &count)) {
        std::unique_ptr<Window, decltype(&XFree)> owned(children, XFree);
        for (unsigned i = 0; i < count; ++i) {
            const Window w = children[i];
            if (own.count(w) != 0) continue;
            XWindowAttributes a;
            c.Name("XGetWindowAttributes");
            if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.c_class == InputOnly)
                continue;
            const PixelRect inside{a.x + a.border_width, a.y + a.border_width, a.x + a.border_width + a.width,
                                   a.y + a.border_width + a.height};
            bool underOurs = false;
            for (const PixelRect& hole : root.ignoredAreas()) {
                underOurs |= !inside.Intersect(hole).Intersect(root.area()).empty();
            }
            if (!underOurs) continue;
            if (overlaysShownDirectly && a.override_redirect && inside.Contains(root.area()))
                overlayUnder = true;
            auto it = windowDamage.find(w);
            if (it != windowDamage.end()) {
                // Known kept: this copy's own redirection holds for as long as it lives.
                covered.push_back({w, inside});
                keep.emplace(w, std::move(it->second));
                continue;
            }
            if (const Contents kept = ContentsOf(c, w); kept != Contents::Kept) {
                // Its read would be the screen there, the view included: the frame keeps what it had.
                notKept |= kept == Contents::NotKept;
                continue;
            }
            covered.push_back({w, inside});
            c.Name("XDamageCreate");
            keep.emplace(w, DamageObject(d, XDamageCreate(d, w, XDamageReportNonEmpty)));
        }
    }
    windowDamage = std::move(keep);
    // A window that went away between the query and its attributes is simply not there, and the damage
    // of one that went before its destroy was read is gone with it: neither is a failed copy.
    c.Sync();
    windowsChanged = false;
}

void WindowScreenCopy::Impl::CopyCoveredWindows(const std::vector<PixelRect>& parts) {
    x11::XConnection& c = root.connection();
    const PixelRect& area = root.area();
    const int w = area.width();
    uint32_t* frame = root.frame();
    std::vector<PixelRect> changedHoles;
    for (const PixelRect& hole : Holes()) {
        for (const PixelRect& p : parts) {
            if (const PixelRect r = hole.Intersect(p); !r.empty()) changedHoles.push_back(r);
        }
    }
    for (const PixelRect& hole : changedHoles) {
        for (const Covered& window : covered) {  // bottom to top: the upper ones paint over the lower
            const PixelRect part = window.rect.Intersect(hole);
            if (part.empty()) continue;
            c.Name("XGetImage");
            XImage* image = XGetImage(c.display(), window.id, part.left - window.rect.left,
                                      part.top - window.rect.top, static_cast<unsigned>(part.width()),
                                      static_cast<unsigned>(part.height()), AllPlanes, ZPixmap);
            if (image == nullptr) continue;  // gone or unmapped meanwhile: the next change says so
            const auto destroy = [](XImage* i) { XDestroyImage(i); };  // a macro of Xutil
            std::unique_ptr<XImage, decltype(destroy)> owned(image, destroy);
            if (image->bits_per_pixel != 32) continue;
            for (int y = 0; y < part.height(); ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) *
                                                                                      image->bytes_per_line);
                uint32_t* dst =
                    &frame[static_cast<size_t>(part.top - area.top + y) * w + (part.left - area.left)];
                for (int x = 0; x < part.width(); ++x) dst[x] = src[x] | 0xFF000000u;  // opaque
            }
        }
    }
    c.TakeError();  // windows that went meanwhile
}

WindowScreenCopy::WindowScreenCopy(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowScreenCopy::~WindowScreenCopy() = default;

std::unique_ptr<WindowScreenCopy> WindowScreenCopy::Create(const PixelRect& area, CallFailure* failure,
                                                           Source source) {
    auto impl = std::make_unique<Impl>();
    CallFailure f;
    if (!impl->Init(area, source, &f)) {
        if (failure != nullptr) *failure = f;
        return nullptr;
    }
    return std::make_unique<WindowScreenCopy>(std::move(impl));
}

IScreenCopy::Result WindowScreenCopy::Grab() {
    Impl& g = *impl_;
    x11::XConnection& c = g.root.connection();
    if (g.root.lost()) return Result::AccessLost;
    g.ReadEvents();
    if (g.root.lost()) return Result::AccessLost;
    if (const auto e = c.TakeError()) {
        // The damage of a window destroyed before its end was read: look at the windows again.
        if (e->code != g.damageErrorBase + BadDamage) return g.Fail({e->call, e->code});
        g.windowsChanged = true;
        g.root.CopyAllNext();
    }

    // A change of a window under ours is copied where it meets the watched parts, as the root's are.
    const std::vector<PixelRect> parts = g.root.PartsToCopy(g.windowsChanged);
    if (const auto e = c.TakeError()) return g.Fail({e->call, e->code});
    if (parts.empty()) return Result::NoChange;

    if (g.windowsChanged) g.FindCoveredWindows();
    // Damage taken first: whatever changes from here on makes the next frame. Under the program's own
    // windows the frame keeps what it had, unless another window is there to show.
    CallFailure f;
    const std::vector<PixelRect> holes = g.Holes();
    for (const PixelRect& part : parts) {
        if (!g.windowsOnly && !g.root.Copy(part, holes, &f)) return g.Fail(std::move(f));
    }
    g.CopyCoveredWindows(parts);
    g.root.Copied(parts);
    return Result::NewFrame;
}

CallFailure WindowScreenCopy::TakeFailure() { return std::exchange(impl_->failure, {}); }

bool WindowScreenCopy::TakeOverlayShownDirectly() {
    if (impl_->overlayTold || !impl_->overlayUnder) return false;
    impl_->overlayTold = true;
    return true;
}

bool WindowScreenCopy::TakeUnreadableWindow() {
    if (impl_->notKeptTold || !impl_->notKept) return false;
    impl_->notKeptTold = true;
    return true;
}

void WindowScreenCopy::SetIgnoredAreas(std::vector<PixelRect> areas) {
    if (impl_->windowsOnly) return;  // all of it comes from the windows; the program's are left out by id
    if (impl_->root.SetIgnoredAreas(std::move(areas))) impl_->windowsChanged = true;
}

bool WindowScreenCopy::windowsOnly() const { return impl_->windowsOnly; }

void WindowScreenCopy::SetOwnWindows(std::vector<uint64_t> ids) {
    std::set<uint64_t> own(ids.begin(), ids.end());
    if (own == impl_->own) return;
    impl_->own = std::move(own);
    impl_->windowsChanged = true;
    impl_->root.CopyAllNext();
}

void WindowScreenCopy::SetWatchedAreas(std::vector<PixelRect> areas) {
    impl_->root.SetWatchedAreas(std::move(areas));
}

const std::vector<PixelRect>& WindowScreenCopy::changedParts() const { return impl_->root.changedParts(); }
int WindowScreenCopy::EventFd() const { return impl_->root.EventFd(); }
bool WindowScreenCopy::ReadyToWait() { return impl_->root.ReadyToWait(); }

const PixelRect& WindowScreenCopy::area() const { return impl_->root.area(); }
const uint8_t* WindowScreenCopy::pixels() const {
    return reinterpret_cast<const uint8_t*>(impl_->root.frame());
}
int WindowScreenCopy::stride() const { return impl_->root.area().width() * 4; }

}  // namespace platform
